// Browsing with the real Velk program under Xvfb, a loopback server standing
// in for the sites: a tile opens the browser window on its address, the
// browser's back, forward and new-window links, the typed address, and an
// edit of the tiles file while Velk runs.
#include <gtest/gtest.h>

#include <algorithm>

#include "art/skins.h"
#include "platform/codepage.h"
#include "platform/files.h"
#include "tests/gui/velk_program.h"
#include "tests/toolkit/test_pictures.h"
#include "toolkit/app.h"

namespace velk {
namespace {

constexpr uint32_t kBlue = 0x2050C0, kPink = 0xE070A0, kGreen = 0x30A050;

// A page filled with one colour; `links` are blocks of 300x80 at the left,
// one under the other from y 100.
std::string page(uint32_t colour, const std::string& links = "") {
  char rgb[8];
  std::snprintf(rgb, sizeof rgb, "#%06X", colour);
  return "<html><head><title>page</title><style>body{margin:0;background:" + std::string(rgb) +
         "} a{display:block;width:300px;height:80px;margin-top:20px;background:#fff}</style></head>"
         "<body><div style='height:80px'></div>" + links + "</body></html>";
}

class Browsing : public VelkProgram {
 protected:
  Browsing() {
    site_.on("/one.html", HttpReply::ok(page(kBlue, "<a href='/two.html'>two</a>"
                                                    "<a href='/three.html' target='_blank'>three</a>")));
    site_.on("/two.html", HttpReply::ok(page(kPink)));
    site_.on("/three.html", HttpReply::ok(page(kGreen)));
    site_.on("/typed.html", HttpReply::ok(page(kGreen)));
    site_.on("/edited.html", HttpReply::ok(page(kPink)));
    vendor_.on("/marun.html", HttpReply::ok("2.0", "text/plain"));
  }

  // Tiles 1 and 2 lead to the loopback site.
  void write_tiles(const std::string& tile2_path) {
    Text tiles = "[标签1]\r\n标题=本地站点\r\n地址=" + site_.url("/one.html") + "\r\n[标签2]\r\n标题=第二\r\n地址=" +
                 site_.url(tile2_path) + "\r\n";
    ASSERT_TRUE(write_file(dir_.text() + "\\velkZui.t", tiles));
  }

  bool site_saw(const std::string& path) {
    auto r = site_.requests();
    return std::any_of(r.begin(), r.end(), [&](auto& q) { return q.path() == path; });
  }

  // The page area of the browser window, which spreads over the screen.
  static uint32_t page_pixel() { return GtkBackend::screen_pixel(1200, 700).value_or(0); }
  bool page_shows(uint32_t colour) {
    return wait_until([&] { return test::near_colour(page_pixel(), colour, 10); }, 15s);
  }

  // The white block of a link drawn at this place of the screen (the page's
  // body colour can show a moment before its links).
  bool link_shows(int x, int y) {
    return wait_until([&] { return test::near_colour(GtkBackend::screen_pixel(x, y).value_or(0), 0xFFFFFF, 10); }, 10s);
  }

  test::LoopbackHttpServer site_;
};

TEST_F(Browsing, TileOpensTheBrowserWindowAndItsButtonsWork) {
  ASSERT_NE(std::getenv("DISPLAY"), nullptr);
  tk::App reader(std::make_unique<GtkBackend>());
  write_tiles("/two.html");
  ASSERT_TRUE(write_file(dir_.text() + "\\velkEc.ec", "[Marun]\r\n皮肤=皮肤2\r\n"));
  // The pointer away from where the home window opens: resting on one of
  // its tiles would ready the engine at once.
  ASSERT_TRUE(run("xdotool mousemove 1500 900"));
  start(vendor_.base_url());
  ASSERT_TRUE(wait_for_window(10s));

  // Pointing at tile 1 shows the highlight bar over its lower edge, with the
  // tile's title in it: pixels of the title label's place change.
  const Shown face = tile_face(dir_, 1);
  auto changed_in_title_place = [&] {
    int changed = 0;
    for (int y = 57; y < 69; ++y)  // clear of the face's rounded corners
      for (int x = 8; x < 60; x += 2)
        if (!test::near_colour(screen(200 + x, 225 + y), face.at(x, y), 12)) ++changed;
    return changed;
  };
  EXPECT_LT(changed_in_title_place(), 5) << "the bare tile shows its face";
  // The home window runs without the web engine until the pointer rests on
  // something that opens a page.
  EXPECT_FALSE(maps("libwebkit2gtk")) << "the home window mapped the web engine";
  EXPECT_FALSE(maps("velk_web_engine"));
  ASSERT_TRUE(run("xdotool mousemove " + std::to_string(kWindowAt.x + 260) + " " + std::to_string(kWindowAt.y + 250)));
  EXPECT_TRUE(wait_until([&] { return changed_in_title_place() > 20; }, 3s)) << "no highlight over the tile";
  GtkBackend::save_screenshot("tile_highlight.png");
  // Resting on the tile readies the engine and a page process for the click.
  EXPECT_TRUE(wait_until([&] { return maps("velk_web_engine") && maps("libwebkit2gtk"); }, 5s))
      << "resting on a tile did not ready the web engine";

  // Its click opens the browser window on the tile's address.
  click(260, 250);
  EXPECT_TRUE(wait_until([&] { return site_saw("/one.html"); }, 10s));
  ASSERT_TRUE(page_shows(kBlue)) << std::hex << page_pixel();
  EXPECT_TRUE(maps("velk_web_engine"));
  EXPECT_TRUE(maps("libwebkit2gtk"));
  EXPECT_EQ(velk_windows(), 2);
  // The strip shows the saved skin ("皮肤2") at its own size from the top left.
  const Shown skin = shown_as_picture(art::skins::skin2);
  EXPECT_TRUE(test::near_colour(GtkBackend::screen_pixel(1300, 45).value_or(0), skin.at(1300, 45), 24));
  GtkBackend::save_screenshot("browser_window.png");

  // A link, then back and forward with the strip's buttons.
  ASSERT_TRUE(link_shows(150, 190));  // the first link block: page 100..180, the page starts at 50
  click_screen(150, 190);
  ASSERT_TRUE(page_shows(kPink));
  EXPECT_TRUE(site_saw("/two.html"));
  click_screen(136, 26);  // back
  EXPECT_TRUE(page_shows(kBlue));
  click_screen(177, 26);  // forward
  EXPECT_TRUE(page_shows(kPink));
  click_screen(136, 26);
  ASSERT_TRUE(page_shows(kBlue));

  // A link that asks for a new window opens in the same view.
  ASSERT_TRUE(link_shows(150, 290));  // the second link block: page 200..280
  click_screen(150, 290);
  EXPECT_TRUE(page_shows(kGreen));
  EXPECT_TRUE(site_saw("/three.html"));
  EXPECT_EQ(velk_windows(), 2) << "no second browser window";

  // Closing the browser window leaves the home window.
  click_screen(1877 + 20, 20);
  EXPECT_TRUE(wait_until([] { return velk_windows() == 1; }, 5s));
}

TEST_F(Browsing, TypedAddressOpensWithEnter) {
  ASSERT_NE(std::getenv("DISPLAY"), nullptr);
  tk::App reader(std::make_unique<GtkBackend>());
  start(vendor_.base_url());
  ASSERT_TRUE(wait_for_window(10s));
  click(200, 21);  // the hint over the address box enables and focuses it
  ASSERT_TRUE(run("xdotool type --delay 15 '" + site_.url("/typed.html") + "'"));
  ASSERT_TRUE(run("xdotool key Return"));
  EXPECT_TRUE(wait_until([&] { return site_saw("/typed.html"); }, 10s));
  EXPECT_TRUE(page_shows(kGreen));
}

TEST_F(Browsing, AnEditOfTheTilesFileChangesWhereATileLeads) {
  ASSERT_NE(std::getenv("DISPLAY"), nullptr);
  tk::App reader(std::make_unique<GtkBackend>());
  write_tiles("/two.html");
  start(vendor_.base_url());
  ASSERT_TRUE(wait_for_window(10s));
  write_tiles("/edited.html");  // while Velk runs
  std::this_thread::sleep_for(1500ms);
  click(127 + 260, 250);  // tile 2
  EXPECT_TRUE(wait_until([&] { return site_saw("/edited.html"); }, 10s));
  EXPECT_FALSE(site_saw("/two.html"));
}

TEST_F(Browsing, ABrokenWebEngineModuleLeavesTheBrowserWindowWithAnErrorText) {
  ASSERT_NE(std::getenv("DISPLAY"), nullptr);
  tk::App reader(std::make_unique<GtkBackend>());
  write_tiles("/two.html");
  std::ofstream(dir_.native() + "/velk_web_engine.so", std::ios::trunc) << "not a shared object";
  start(vendor_.base_url());
  ASSERT_TRUE(wait_for_window(10s));
  click(260, 250);
  ASSERT_TRUE(wait_until([] { return velk_windows() == 2; }, 10s)) << "no browser window";
  std::this_thread::sleep_for(500ms);
  EXPECT_EQ(wait_for_exit(0ms), -1) << "Velk ended";
  EXPECT_FALSE(site_saw("/one.html"));
  // The page area shows the error text: dark glyphs on the light ground.
  int dark = 0;
  for (uint32_t px : GtkBackend::screen_area({0, 200, 1920, 700}))
    if (test::near_colour(px, 0x000000, 90)) ++dark;
  EXPECT_GT(dark, 10);
  GtkBackend::save_screenshot("browser_window_without_engine.png");
  click_screen(1877 + 20, 20);  // and it closes as usual
  EXPECT_TRUE(wait_until([] { return velk_windows() == 1; }, 5s));
}

// A login lasts: a cookie set for a day is sent again after Velk was
// killed in the middle of browsing and started again.
TEST_F(Browsing, ACookieForADayIsSentAgainAfterVelkWasKilledAndRestarted) {
  ASSERT_NE(std::getenv("DISPLAY"), nullptr);
  tk::App reader(std::make_unique<GtkBackend>());
  // The login page keeps a cookie for a day and a value in local storage;
  // the check page names itself after the stored value.
  HttpReply login = HttpReply::ok(page(kBlue) + "<script>localStorage.setItem('who', 'stored-7')</script>");
  login.headers.push_back({"Set-Cookie", "session=kept-42; Max-Age=86400; Path=/; HttpOnly"});
  site_.on("/login.html", login);
  site_.on("/check.html",
           HttpReply::ok(page(kGreen) + "<script>document.title = localStorage.getItem('who') || 'none'</script>"));
  auto cookie_sent = [&](const std::string& path) {
    std::string cookies;
    for (const auto& q : site_.requests())
      if (q.path() == path) cookies = q.header("Cookie");
    return cookies;
  };
  Text tiles = "[标签1]\r\n标题=登录\r\n地址=" + site_.url("/login.html") + "\r\n[标签2]\r\n标题=查看\r\n地址=" +
               site_.url("/check.html") + "\r\n";
  ASSERT_TRUE(write_file(dir_.text() + "\\velkZui.t", tiles));
  ASSERT_TRUE(run("xdotool mousemove 1500 900"));

  start(vendor_.base_url());
  ASSERT_TRUE(wait_for_window(10s));
  click(260, 250);  // tile 1: the login
  ASSERT_TRUE(page_shows(kBlue));
  std::this_thread::sleep_for(500ms);
  kill(pid_, SIGKILL);
  waitpid(pid_, nullptr, 0);
  pid_ = -1;
  ASSERT_TRUE(wait_until([] { return velk_windows() == 0; }, 5s));

  start(vendor_.base_url());
  ASSERT_TRUE(wait_for_window(10s));
  click(127 + 260, 250);  // tile 2
  ASSERT_TRUE(wait_until([&] { return site_saw("/check.html"); }, 10s));
  EXPECT_EQ(cookie_sent("/check.html"), "session=kept-42");
  EXPECT_TRUE(wait_until([] { return run("xdotool search --onlyvisible --name '^stored-7 - Velk$' >/dev/null 2>&1"); }, 10s))
      << "local storage was lost";
}

// Where the sandbox cannot be made, pages still show, and Velk says once
// why they run without it: bubblewrap not to be found, or an accessibility
// bus that is gone (the engine would end the program trying to pass it
// into the sandbox).
TEST_F(Browsing, WithoutASandboxPagesShowAndVelkSaysWhy) {
  ASSERT_NE(std::getenv("DISPLAY"), nullptr);
  tk::App reader(std::make_unique<GtkBackend>());
  struct Case {
    const char* variable;
    std::string value;
    std::string note;
  } cases[] = {
      {"PATH", "/nonexistent", "web pages run without a sandbox: bubblewrap (bwrap) is not installed"},
      {"AT_SPI_BUS_ADDRESS", "unix:path=" + dir_.native() + "/gone/bus_0",
       "web pages run without a sandbox: the accessibility bus (" + dir_.native() + "/gone/bus_0) cannot be reached"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.variable);
    write_tiles("/two.html");
    const char* before = std::getenv(c.variable);
    const std::string kept = before ? before : "";
    setenv(c.variable, c.value.c_str(), 1);
    ASSERT_TRUE(run("/usr/bin/xdotool mousemove 1500 900"));
    start(vendor_.base_url());
    if (before) setenv(c.variable, kept.c_str(), 1); else unsetenv(c.variable);
    ASSERT_TRUE(wait_for_window(10s));
    click(260, 250);
    EXPECT_TRUE(page_shows(kBlue));
    EXPECT_EQ(wait_for_exit(0ms), -1) << "Velk ended: " << stderr_text();
    const std::string said = stderr_text();
    const size_t first = said.find(c.note);
    EXPECT_NE(first, std::string::npos) << said;
    EXPECT_EQ(said.find(c.note, first + 1), std::string::npos) << "said more than once: " << said;
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
    std::ofstream(dir_.native() + "/velk-stderr.txt", std::ios::trunc);
    ASSERT_TRUE(wait_until([] { return velk_windows() == 0; }, 5s));
  }
}

// A download still running when the user ends Velk leaves no partial file
// behind, not even under its hidden temporary name (the engine's network
// process drops it when the program is gone), and closing the browser
// window before does not end it.
TEST_F(Browsing, EndingVelkDuringADownloadLeavesNoPartialFile) {
  ASSERT_NE(std::getenv("DISPLAY"), nullptr);
  tk::App reader(std::make_unique<GtkBackend>());
  HttpReply stalled = HttpReply::stall_after_half(std::string(3000000, 'z'));
  stalled.headers.push_back({"Content-Type", "application/octet-stream"});
  site_.on("/big.bin", stalled);
  site_.on("/files.html", HttpReply::ok(page(kBlue, "<a href='/big.bin'>big</a>")));
  Text tiles = "[标签1]\r\n标题=文件\r\n地址=" + site_.url("/files.html") + "\r\n";
  ASSERT_TRUE(write_file(dir_.text() + "\\velkZui.t", tiles));
  // The user's download folder, as xdg-user-dir names it.
  const std::string downloads = dir_.native() + "/downloads";
  std::filesystem::create_directories(dir_.native() + "/xdg-config");
  std::ofstream(dir_.native() + "/xdg-config/user-dirs.dirs") << "XDG_DOWNLOAD_DIR=\"" << downloads << "\"\n";
  setenv("XDG_CONFIG_HOME", (dir_.native() + "/xdg-config").c_str(), 1);
  ASSERT_TRUE(run("xdotool mousemove 1500 900"));
  start(vendor_.base_url());
  unsetenv("XDG_CONFIG_HOME");
  ASSERT_TRUE(wait_for_window(10s));
  click(260, 250);
  ASSERT_TRUE(page_shows(kBlue));
  ASSERT_TRUE(link_shows(150, 50 + 100 + 40));
  click_screen(150, 50 + 100 + 40);  // the link, under the strip
  ASSERT_TRUE(wait_until([&] { return site_saw("/big.bin"); }, 10s));
  auto files = [&] {
    std::vector<std::string> names;
    std::error_code e;
    for (const auto& f : std::filesystem::directory_iterator(downloads, e)) names.push_back(f.path().filename());
    return names;
  };
  ASSERT_TRUE(wait_until([&] { return !files().empty(); }, 10s)) << "nothing written";
  std::this_thread::sleep_for(500ms);
  click_screen(1877 + 20, 20);  // the browser window closes; the download goes on
  ASSERT_TRUE(wait_until([] { return velk_windows() == 1; }, 5s));
  EXPECT_FALSE(files().empty()) << "the download ended with its window";
  click(880, 20);  // the home window's exit button
  EXPECT_EQ(wait_for_exit(10s), 0);
  EXPECT_TRUE(files().empty()) << files().front();
}

}  // namespace
}  // namespace velk
