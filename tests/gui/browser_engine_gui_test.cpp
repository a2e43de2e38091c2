// What a browser does around its page, on the real engine under X with
// sites on loopback: the keys (reload, back, stop, find, zoom), the strip's
// find bar, zoom level and downloads, the certificate error page, requests
// for permissions, the sandbox of the page's process and where site data
// is kept. The form is laid out like the browser window: a 50-pixel strip
// above the page. Driven with xdotool; the strip's bar is read from GTK.
#include <gtest/gtest.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/codepage.h"
#include "tests/gui/web_processes.h"
#include "tests/support/loopback_http_server.h"
#include "tests/support/private_home.h"
#include "tests/support/temp_dir.h"
#include "tests/toolkit/test_pictures.h"
#include "toolkit/app.h"
#include "toolkit/gtk/gtk_backend.h"

namespace velk::tk {
namespace {

namespace fs = std::filesystem;

const test::PrivateHome home;  // before anything starts
std::string downloads() { return home.path() + "/Downloads"; }

constexpr int kWidth = 1000, kHeight = 650, kStrip = 50;
constexpr uint32_t kRed = 0xCC2020, kBlue = 0x2040C0, kStripColour = 0x406080;

const FormDef& browser_like_form() {
  static const FormDef def = [] {
    FormDef d{"BrowserLike",
              {0, 0, kWidth, kHeight},
              {
                  {"皮肤", Kind::Label, 0, 0, kWidth, kStrip},
                  {"网页", Kind::WebView, -1, kStrip, kWidth + 1, kHeight - kStrip},
              },
              {},
              "Velk"};
    return d;
  }();
  return def;
}

std::string html(const std::string& title, const std::string& body, const std::string& head = "") {
  return "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>" + title + "</title>" + head +
         "<style>body{margin:0;font:20px sans-serif}</style></head><body>" + body + "</body></html>";
}

test::HttpReply page(const std::string& title, const std::string& body, const std::string& head = "") {
  test::HttpReply r = test::HttpReply::ok(html(title, body, head), "text/html; charset=utf-8");
  r.headers.push_back({"Cache-Control", "no-store"});
  return r;
}

// The program's literals are GBK; GTK speaks UTF-8.
std::string u(const char* gbk) { return gbk_to_utf8(gbk); }

bool xdotool(const std::string& args) { return std::system(("xdotool " + args).c_str()) == 0; }

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// ---- the GTK widgets of the program, as a user sees them ----

void collect(GtkWidget* w, std::vector<GtkWidget*>& out) {
  out.push_back(w);
  if (GTK_IS_CONTAINER(w))
    gtk_container_forall(
        GTK_CONTAINER(w), [](GtkWidget* child, gpointer list) { collect(child, *static_cast<std::vector<GtkWidget*>*>(list)); },
        &out);
}

std::vector<GtkWidget*> all_widgets() {
  std::vector<GtkWidget*> out;
  GList* tops = gtk_window_list_toplevels();
  for (GList* l = tops; l; l = l->next)
    if (gtk_widget_get_visible(GTK_WIDGET(l->data))) collect(GTK_WIDGET(l->data), out);
  g_list_free(tops);
  return out;
}

bool showing(GtkWidget* w) { return gtk_widget_is_visible(w) && gtk_widget_get_mapped(w); }

// The showing labels' and buttons' texts, joined by " | ".
std::string shown_texts() {
  std::string texts;
  for (GtkWidget* w : all_widgets()) {
    if (!showing(w)) continue;
    const char* t = GTK_IS_LABEL(w) ? gtk_label_get_text(GTK_LABEL(w)) : nullptr;
    if (t && *t) texts += std::string(t) + " | ";
  }
  return texts;
}

// The last showing widget for which `is` holds, or null.
GtkWidget* shown_widget(const std::function<bool(GtkWidget*)>& is) {
  GtkWidget* found = nullptr;
  for (GtkWidget* w : all_widgets())
    if (showing(w) && is(w)) found = w;
  return found;
}

// The showing button whose label is `text` (UTF-8), or null.
GtkWidget* button(const std::string& text) {
  for (GtkWidget* w : all_widgets())
    if (GTK_IS_BUTTON(w) && showing(w) && gtk_button_get_label(GTK_BUTTON(w)) &&
        text == gtk_button_get_label(GTK_BUTTON(w)))
      return w;
  return nullptr;
}

// The middle of a widget, on the screen.
std::string middle_of(GtkWidget* w) {
  GtkAllocation a;
  gtk_widget_get_allocation(w, &a);
  int x = 0, y = 0;
  gdk_window_get_origin(gtk_widget_get_window(w), &x, &y);
  if (!gtk_widget_get_has_window(w)) x += a.x, y += a.y;
  return std::to_string(x + a.width / 2) + " " + std::to_string(y + a.height / 2);
}

class BrowserEngine : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "needs an X display (the test command runs Xvfb)";
    form_ = &app_.show(browser_like_form());
    (*form_)["皮肤"].set_back_color(kStripColour);
    app_.wait_ms(300);
  }

  Control& view() { return (*form_)["网页"]; }
  bool open(const std::string& url, const std::string& title) {
    view().set_address(url);
    return wait([&] { return view().title() == title; }, 15000);
  }
  bool wait(const std::function<bool()>& done, int ms = 10000) { return app_.run_until(done, ms); }
  // Keys to the window, the pointer resting on the page.
  void keys(const std::string& keys) {
    ASSERT_TRUE(xdotool("mousemove 500 400 key --clearmodifiers " + keys));
    app_.wait_ms(100);
  }
  void click_page(int x, int y) {
    ASSERT_TRUE(xdotool("mousemove " + std::to_string(x) + " " + std::to_string(kStrip + y) + " click 1"));
  }
  // Width in pixels of a run of this colour along a row of the screen.
  static int run_of(uint32_t colour, int y) {
    int n = 0;
    for (int x = 0; x < kWidth; ++x)
      if (test::near_colour(GtkBackend::screen_pixel(x, y).value_or(0), colour, 10)) ++n;
    return n;
  }

  test::LoopbackHttpServer server_;
  App app_{std::make_unique<GtkBackend>()};
  Form* form_ = nullptr;
};

TEST_F(BrowserEngine, TheWindowIsNamedAfterItsPage) {
  server_.on("/named", page("Named page", "x"));
  ASSERT_TRUE(open(server_.url("/named"), "Named page"));
  EXPECT_EQ(form_->window().caption(), "Named page - Velk");
  server_.on("/untitled", page("", "x"));
  view().set_address(server_.url("/untitled"));
  EXPECT_TRUE(wait([&] { return form_->window().caption() == "Velk"; })) << form_->window().caption();
}

TEST_F(BrowserEngine, ReloadBackAndForwardKeys) {
  server_.on("/one", page("One", "<p>one</p>"));
  server_.on("/two", page("Two", "<p>two</p><input id=box>"));
  ASSERT_TRUE(open(server_.url("/one"), "One"));
  ASSERT_TRUE(open(server_.url("/two"), "Two"));
  click_page(500, 300);
  keys("F5");
  EXPECT_TRUE(wait([&] { return server_.request_count("/two") == 2; })) << "F5 did not reload";
  ASSERT_TRUE(wait([&] { return view().title() == "Two"; }));
  keys("ctrl+r");
  EXPECT_TRUE(wait([&] { return server_.request_count("/two") == 3; })) << "Ctrl+R did not reload";
  ASSERT_TRUE(wait([&] { return view().title() == "Two"; }));
  keys("alt+Left");
  EXPECT_TRUE(wait([&] { return view().title() == "One"; })) << "Alt+Left did not go back";
  keys("alt+Right");
  EXPECT_TRUE(wait([&] { return view().title() == "Two"; })) << "Alt+Right did not go forward";
}

// F11 puts the window in full screen and back; Ctrl+P opens the engine's
// print dialog (a helper looks for it and closes it: the dialog holds the
// key's handler until it is answered).
TEST_F(BrowserEngine, FullScreenAndPrintKeys) {
  server_.on("/doc", page("Doc", "<p>to print</p>"));
  ASSERT_TRUE(open(server_.url("/doc"), "Doc"));
  GtkWidget* window = shown_widget([](GtkWidget* w) {
    return GTK_IS_WINDOW(w) && gtk_window_get_title(GTK_WINDOW(w)) &&
           std::string(gtk_window_get_title(GTK_WINDOW(w))) == "Doc - Velk";
  });
  ASSERT_NE(window, nullptr);
  auto full_screen = [&] {
    return (gdk_window_get_state(gtk_widget_get_window(window)) & GDK_WINDOW_STATE_FULLSCREEN) != 0;
  };
  click_page(500, 300);
  keys("F11");
  EXPECT_TRUE(wait(full_screen, 5000)) << "F11 did not go full screen";
  keys("F11");
  EXPECT_TRUE(wait([&] { return !full_screen(); }, 5000)) << "F11 did not leave full screen";

  const std::string seen = home.path() + "/print-dialog";
  ASSERT_TRUE(std::system(("(sleep 2; xdotool search --onlyvisible --name '^Print$' > '" + seen +
                           "'; xdotool key Escape) >/dev/null 2>&1 &")
                              .c_str()) == 0);
  keys("ctrl+p");
  EXPECT_TRUE(wait([&] { return !read_file(seen).empty(); }, 10000)) << "no print dialog";
}

TEST_F(BrowserEngine, APageTextFieldKeepsItsKeys) {
  // A page's own key handler takes F5: the page is not reloaded.
  server_.on("/editor", page("Editor", "<textarea id=t style='width:400px;height:200px'></textarea>",
                             "<script>addEventListener('keydown', e => { if (e.key == 'F5') { e.preventDefault();"
                             " document.title = 'kept ' + e.key; } });</script>"));
  ASSERT_TRUE(open(server_.url("/editor"), "Editor"));
  click_page(100, 100);
  keys("F5");
  EXPECT_TRUE(wait([&] { return view().title() == "kept F5"; }));
  app_.wait_ms(500);
  EXPECT_EQ(server_.request_count("/editor"), 1u);
}

TEST_F(BrowserEngine, FindBarCountsMatchesAndEscapeClosesIt) {
  server_.on("/words", page("Words", "<p>apple pie, Apple tart, APPLE juice and a banana</p>"));
  ASSERT_TRUE(open(server_.url("/words"), "Words"));
  click_page(500, 300);
  keys("ctrl+f");
  GtkWidget* entry = nullptr;
  ASSERT_TRUE(wait([&] {
    entry = shown_widget([](GtkWidget* w) { return GTK_IS_SEARCH_ENTRY(w); });
    return entry && gtk_widget_has_focus(entry);
  }, 3000)) << "Ctrl+F showed no find box with the keyboard";
  ASSERT_TRUE(xdotool("type apple"));
  EXPECT_TRUE(wait([&] { return shown_texts().find(u("3 个匹配")) != std::string::npos; }, 5000)) << shown_texts();
  app_.wait_ms(300);  // drawn
  GtkBackend::save_screenshot("find_bar.png");
  ASSERT_TRUE(xdotool("type z"));
  EXPECT_TRUE(wait([&] { return shown_texts().find(u("无匹配")) != std::string::npos; }, 5000)) << shown_texts();
  keys("Escape");
  EXPECT_TRUE(wait([&] { return !showing(entry); }, 3000)) << "Escape left the find bar open";
}

TEST_F(BrowserEngine, CtrlPlusEnlargesThePageAndCtrlZeroRestoresIt) {
  server_.on("/block", page("Block", "<div style='width:100px;height:100px;background:#CC2020'></div>"));
  ASSERT_TRUE(open(server_.url("/block"), "Block"));
  ASSERT_TRUE(wait([&] { return run_of(kRed, kStrip + 50) >= 98; }, 5000)) << run_of(kRed, kStrip + 50);
  EXPECT_LE(run_of(kRed, kStrip + 50), 102);
  click_page(500, 400);
  keys("ctrl+plus");
  EXPECT_TRUE(wait([&] { return run_of(kRed, kStrip + 50) >= 108; }, 5000)) << run_of(kRed, kStrip + 50);
  EXPECT_TRUE(wait([&] { return button("110%") != nullptr; }, 3000)) << "the zoom level is not shown";
  GtkBackend::save_screenshot("zoomed.png");
  keys("ctrl+0");
  EXPECT_TRUE(wait([&] { return run_of(kRed, kStrip + 50) <= 102; }, 5000)) << run_of(kRed, kStrip + 50);
  EXPECT_TRUE(wait([&] { return button("110%") == nullptr && button("100%") == nullptr; }, 3000));
}

TEST_F(BrowserEngine, LinksToFilesAndAttachmentsEndAsCompleteFilesUnderSafeFreeNames) {
  std::string zip(300000, '\0');
  for (size_t i = 0; i < zip.size(); ++i) zip[i] = char(i * 7 + i / 251);
  const std::string pdf = "%PDF-1.4 a report\n" + std::string(5000, 'r');
  test::HttpReply zip_reply = test::HttpReply::ok(zip, "application/zip");
  server_.on("/files/data.zip", zip_reply);
  test::HttpReply attachment = test::HttpReply::ok(pdf, "text/plain");
  // A name with a folder, a hidden name and a control character in it.
  attachment.headers.push_back({"Content-Disposition", "attachment; filename=\"../.secret\tplan.pdf\""});
  server_.on("/report", attachment);
  server_.on("/links", page("Links", "<a href='/files/data.zip' style='display:block;height:100px;background:#2040C0'>zip</a>"
                                     "<a href='/report' style='display:block;height:100px;background:#CC2020'>report</a>"));
  fs::create_directories(downloads());
  std::ofstream(downloads() + "/data.zip") << "older file";

  ASSERT_TRUE(open(server_.url("/links"), "Links"));
  ASSERT_TRUE(wait([&] { return run_of(kBlue, kStrip + 50) > 500; }, 5000));
  click_page(300, 50);
  EXPECT_TRUE(wait([&] { return read_file(downloads() + "/data (1).zip") == zip; }, 15000))
      << "no complete data (1).zip";
  click_page(300, 150);
  EXPECT_TRUE(wait([&] { return read_file(downloads() + "/secret_plan.pdf") == pdf; }, 15000))
      << "no complete secret_plan.pdf";
  EXPECT_EQ(read_file(downloads() + "/data.zip"), "older file") << "a file was overwritten";
  EXPECT_EQ(view().title(), "Links") << "the page was left for a download";
  // Nothing else in the folder: no partial file, no hidden name.
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(downloads())) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"data (1).zip", "data.zip", "secret_plan.pdf"}));
  // The strip shows both, finished, with a way to open them.
  EXPECT_TRUE(wait([&] {
    const std::string t = shown_texts();
    return t.find("data (1).zip") != std::string::npos && t.find("secret_plan.pdf") != std::string::npos;
  }, 3000)) << shown_texts();
  EXPECT_NE(shown_texts().find(u("已完成")), std::string::npos) << shown_texts();
  EXPECT_NE(button(u("打开")), nullptr);
  EXPECT_NE(button(u("打开文件夹")), nullptr);
  app_.wait_ms(300);
  GtkBackend::save_screenshot("downloads_done.png");

  // "Open" hands the file to the desktop (xdg-open, here a script that says
  // what it was given).
  const std::string bin = home.path() + "/bin";
  fs::create_directories(bin);
  std::ofstream(bin + "/xdg-open") << "#!/bin/sh\necho \"$1\" > \"" << home.path() << "/opened\"\n";
  fs::permissions(bin + "/xdg-open", fs::perms::owner_all);
  const std::string path = std::getenv("PATH");
  setenv("PATH", (bin + ":" + path).c_str(), 1);
  GtkWidget* open_folder = button(u("打开文件夹"));
  ASSERT_NE(open_folder, nullptr);
  ASSERT_TRUE(xdotool("mousemove " + middle_of(open_folder) + " click 1"));
  EXPECT_TRUE(wait([&] { return read_file(home.path() + "/opened") == downloads() + "\n"; }, 5000))
      << read_file(home.path() + "/opened");
  setenv("PATH", path.c_str(), 1);
}

TEST_F(BrowserEngine, ACancelledDownloadLeavesNoFile) {
  test::HttpReply stalled = test::HttpReply::stall_after_half(std::string(4000000, 'x'));
  stalled.headers.push_back({"Content-Type", "application/octet-stream"});
  server_.on("/big.bin", stalled);
  server_.on("/start", page("Start", "<a href='/big.bin' style='display:block;height:100px;background:#2040C0'>big</a>"));
  ASSERT_TRUE(open(server_.url("/start"), "Start"));
  ASSERT_TRUE(wait([&] { return run_of(kBlue, kStrip + 50) > 500; }, 5000));
  click_page(300, 50);
  GtkWidget* cancel = nullptr;
  ASSERT_TRUE(wait([&] { return (cancel = button(u("取消"))) != nullptr && shown_texts().find("big.bin") != std::string::npos; },
                   10000))
      << shown_texts();
  ASSERT_TRUE(wait([&] { return shown_texts().find("/ 3.8 MB") != std::string::npos; }, 10000)) << shown_texts();
  app_.wait_ms(300);
  GtkBackend::save_screenshot("download_running.png");
  cancel = button(u("取消"));
  ASSERT_NE(cancel, nullptr);
  ASSERT_TRUE(xdotool("mousemove " + middle_of(cancel) + " click 1"));
  EXPECT_TRUE(wait([&] { return shown_texts().find(u("已取消")) != std::string::npos; }, 5000)) << shown_texts();
  for (const auto& e : fs::directory_iterator(downloads()))
    EXPECT_EQ(e.path().filename().string().find("big"), std::string::npos) << e.path();
}

// A download the server cuts off says so in the strip and leaves no file.
TEST_F(BrowserEngine, ADownloadCutOffByTheServerFailsAndLeavesNoFile) {
  test::HttpReply cut = test::HttpReply::half_body(std::string(1000000, 'c'));
  cut.headers.push_back({"Content-Type", "application/octet-stream"});
  cut.headers.push_back({"Content-Disposition", "attachment; filename=\"cut.bin\""});
  server_.on("/cut", cut);
  view().set_address(server_.url("/cut"));
  EXPECT_TRUE(wait([&] {
    const std::string t = shown_texts();
    return t.find("cut.bin") != std::string::npos && t.find(u("失败")) != std::string::npos;
  }, 15000)) << shown_texts();
  for (const auto& e : fs::directory_iterator(downloads()))
    EXPECT_EQ(e.path().filename().string().find("cut"), std::string::npos) << e.path();
}

// A server with a certificate of its own, made for the test: the page is
// shown only after the user explicitly continues.
TEST_F(BrowserEngine, ASelfSignedSiteShowsOurErrorPageUntilTheUserContinues) {
  test::TempDir tls;
  const std::string dir = tls.native();
  ASSERT_TRUE(std::system(("openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=127.0.0.1 -keyout " + dir +
                           "/key.pem -out " + dir + "/cert.pem 2>/dev/null")
                              .c_str()) == 0);
  std::ofstream(dir + "/index.html") << html("Secure page", "<p>behind a self-signed certificate</p>");
  std::ofstream(dir + "/serve.py")
      << "import http.server, ssl, sys, os\n"
         "os.chdir(sys.argv[1])\n"
         "class H(http.server.SimpleHTTPRequestHandler):\n"
         "    def log_message(self, *a):\n"
         "        open('requests', 'a').write(self.path + '\\n')\n"
         "s = http.server.HTTPServer(('127.0.0.1', 0), H)\n"
         "c = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)\n"
         "c.load_cert_chain('cert.pem', 'key.pem')\n"
         "s.socket = c.wrap_socket(s.socket, server_side=True)\n"
         "open('port', 'w').write(str(s.server_address[1]))\n"
         "s.serve_forever()\n";
  const pid_t server = fork();
  if (server == 0) {
    execlp("python3", "python3", (dir + "/serve.py").c_str(), dir.c_str(), nullptr);
    _exit(127);
  }
  ASSERT_TRUE(wait([&] { return !read_file(dir + "/port").empty(); }, 10000));
  const std::string url = "https://127.0.0.1:" + read_file(dir + "/port") + "/index.html";

  ASSERT_TRUE(open(url, "连接不安全")) << "title '" << gbk_to_utf8(view().title()) << "'";
  EXPECT_EQ(read_file(dir + "/requests"), "") << "the page was asked for past a failed certificate";
  app_.wait_ms(500);
  GtkBackend::save_screenshot("certificate_error.png");
  // A page cannot continue for the user: a link without the error's nonce
  // does nothing.
  view().set_address("velk-certificate:continue/0000");
  app_.wait_ms(1000);
  EXPECT_EQ(read_file(dir + "/requests"), "");
  ASSERT_TRUE(open(url, "连接不安全"));
  // The keyboard to the second link (on to the site), then Enter.
  app_.wait_ms(500);
  click_page(5, 5);
  app_.wait_ms(200);
  keys("Tab Tab");
  GtkBackend::save_screenshot("certificate_error_tabbed.png");
  keys("Return");
  EXPECT_TRUE(wait([&] { return view().title() == "Secure page"; }, 10000)) << gbk_to_utf8(view().title());
  EXPECT_EQ(read_file(dir + "/requests"), "/index.html\n");
  kill(server, SIGTERM);
  waitpid(server, nullptr, 0);
}

TEST_F(BrowserEngine, APermissionIsAskedForNamingTheSiteAndTheAnswerIsKept) {
  server_.on("/notify", page("Notify", "<div onclick='Notification.requestPermission().then(p => document.title = p + "
                                      "(++window.asked))' style='height:200px;background:#2040C0'></div>",
                             "<script>window.asked = 0;</script>"));
  ASSERT_TRUE(open(server_.url("/notify"), "Notify"));
  ASSERT_TRUE(wait([&] { return run_of(kBlue, kStrip + 50) > 500; }, 5000));
  click_page(300, 100);
  GtkWidget* prompt = nullptr;
  ASSERT_TRUE(wait([&] { return (prompt = shown_widget([](GtkWidget* w) { return GTK_IS_MESSAGE_DIALOG(w); })); },
                   5000)) << "no prompt";
  gchar* text = nullptr;
  g_object_get(prompt, "text", &text, nullptr);
  EXPECT_NE(std::string(text).find("http://127.0.0.1:" + std::to_string(server_.port())), std::string::npos) << text;
  EXPECT_NE(std::string(text).find(u("通知")), std::string::npos) << text;
  g_free(text);
  app_.wait_ms(300);
  GtkBackend::save_screenshot("permission_prompt.png");
  // Enter takes the default answer, which denies.
  ASSERT_TRUE(xdotool("key --clearmodifiers Return"));
  EXPECT_TRUE(wait([&] { return view().title() == "denied1"; })) << view().title();
  // Asked again in this run: the same answer, no prompt.
  click_page(300, 100);
  EXPECT_TRUE(wait([&] { return view().title() == "denied2"; })) << view().title();
  EXPECT_EQ(shown_widget([](GtkWidget* w) { return GTK_IS_MESSAGE_DIALOG(w); }), nullptr);
}

TEST_F(BrowserEngine, ThePageProcessRunsInASandboxAndSiteDataLastsInTheDataFolder) {
  server_.on("/cookie", [](const test::RecordedRequest&) {
    test::HttpReply r = page("Cookie", "set");
    r.headers.push_back({"Set-Cookie", "login=yes; Max-Age=86400; Path=/"});
    return r;
  });
  ASSERT_TRUE(open(server_.url("/cookie"), "Cookie"));
  const auto pages = web_processes();
  ASSERT_FALSE(pages.empty());
  const auto mounts = [](int pid) { return fs::read_symlink("/proc/" + std::to_string(pid) + "/ns/mnt").string(); };
  for (int pid : pages) EXPECT_NE(mounts(pid), mounts(getpid())) << "page process " << pid << " shares our mounts";
  EXPECT_TRUE(wait([&] { return fs::exists(home.path() + "/data/Velk/cookies.sqlite"); }, 5000));
  EXPECT_TRUE(fs::is_directory(home.path() + "/cache/Velk"));
}

// A download goes on when the browser window closes, and the next window's
// strip shows it: nothing is abandoned silently.
TEST_F(BrowserEngine, ADownloadRunningWhenTheWindowClosesGoesOnAndTheNextWindowShowsIt) {
  test::HttpReply stalled = test::HttpReply::stall_after_half(std::string(2000000, 'y'));
  stalled.headers.push_back({"Content-Type", "application/octet-stream"});
  server_.on("/held.bin", stalled);
  view().set_address(server_.url("/held.bin"));
  ASSERT_TRUE(wait([&] { return shown_texts().find("held.bin") != std::string::npos && button(u("取消")); }, 10000))
      << shown_texts();
  app_.close(*form_);
  app_.wait_ms(500);
  form_ = &app_.show(browser_like_form());
  ASSERT_TRUE(wait([&] { return shown_texts().find("held.bin") != std::string::npos; }, 5000)) << shown_texts();
  ASSERT_TRUE(wait([&] { return button(u("取消")) != nullptr; }, 3000)) << "not running any more";
  app_.wait_ms(500);  // the strip placed in the new window
  GtkWidget* cancel = button(u("取消"));
  ASSERT_NE(cancel, nullptr);
  ASSERT_TRUE(xdotool("mousemove " + middle_of(cancel) + " click 1"));
  EXPECT_TRUE(wait([&] { return shown_texts().find(u("已取消")) != std::string::npos; }, 5000)) << shown_texts();
}

// What the engine shows itself: the dialog for a site's password, a page's
// alert, and the file chooser for an upload.
TEST_F(BrowserEngine, PasswordDialogAlertAndUploadWork) {
  server_.on("/private", [](const test::RecordedRequest& q) {
    // "user:secret" in Base64
    if (q.header("Authorization") == "Basic dXNlcjpzZWNyZXQ=") return page("Welcome", "in");
    test::HttpReply r = test::HttpReply::with_status(401, "no");
    r.headers.push_back({"WWW-Authenticate", "Basic realm=\"test\""});
    return r;
  });
  view().set_address(server_.url("/private"));
  // The dialog, laid over the page, puts the keyboard in its user field.
  // Whether the window itself has the desktop's focus at that moment is up
  // to the window manager (a window mapped right after another closed may
  // not get it), so the test clicks the field first, as a user would whose
  // keys went nowhere.
  GtkWidget* user = nullptr;
  ASSERT_TRUE(wait([&] {
    return (user = shown_widget([](GtkWidget* w) {
              return GTK_IS_ENTRY(w) && gtk_widget_is_focus(w) &&
                     gtk_widget_get_ancestor(w, g_type_from_name("WebKitWebView"));
            }));
  }, 10000)) << "no password dialog with the keyboard: " << shown_texts();
  ASSERT_TRUE(wait([&] { return gtk_widget_get_allocated_width(user) > 1; }, 5000)) << "never laid out";
  ASSERT_TRUE(xdotool("mousemove " + middle_of(user) + " click 1")) << middle_of(user);
  ASSERT_TRUE(wait([&] { return gtk_widget_has_focus(user); }, 5000)) << "the window never took the keyboard";
  app_.wait_ms(300);
  GtkBackend::save_screenshot("password_dialog.png");
  // Each step taken in before the next, as a user watching the dialog would.
  for (const char* step : {"type user", "key Tab", "type secret", "key Return"}) {
    ASSERT_TRUE(xdotool(step));
    app_.wait_ms(200);
  }
  EXPECT_TRUE(wait([&] { return view().title() == "Welcome"; })) << view().title();
  EXPECT_EQ(server_.request_count("/private"), 2u);

  server_.on("/alert", page("Alert", "<div onclick=\"alert('hello'); document.title = 'after alert'\" "
                                    "style='height:200px;background:#2040C0'></div>"));
  ASSERT_TRUE(open(server_.url("/alert"), "Alert"));
  ASSERT_TRUE(wait([&] { return run_of(kBlue, kStrip + 50) > 500; }, 5000));
  click_page(300, 100);
  app_.wait_ms(500);
  EXPECT_EQ(view().title(), "Alert") << "the alert did not wait for the user";
  GtkBackend::save_screenshot("alert.png");
  ASSERT_TRUE(xdotool("key Return"));
  EXPECT_TRUE(wait([&] { return view().title() == "after alert"; })) << view().title();

  const std::string upload = home.path() + "/upload.txt";
  std::ofstream(upload) << "the bytes of the upload";
  server_.on("/form", page("Form", "<form method=post action=/sent enctype=multipart/form-data>"
                                   "<input type=file name=f onchange='this.form.submit()' "
                                   "style='display:block;width:400px;height:150px'></form>"));
  server_.on("/sent", page("Sent", "thanks"));
  ASSERT_TRUE(open(server_.url("/form"), "Form"));
  app_.wait_ms(300);
  click_page(100, 60);
  GtkWidget* chooser = nullptr;
  ASSERT_TRUE(wait([&] { return (chooser = shown_widget([](GtkWidget* w) { return GTK_IS_FILE_CHOOSER_DIALOG(w); })); },
                   10000)) << "no file chooser";
  app_.wait_ms(500);
  // The keyboard to the chooser, as a click on it would.
  const unsigned long xid = gdk_x11_window_get_xid(gtk_widget_get_window(chooser));
  ASSERT_TRUE(xdotool("windowactivate --sync " + std::to_string(xid)));
  app_.wait_ms(300);
  // A typed "/" opens the chooser's location box; the rest goes there.
  ASSERT_TRUE(xdotool("type /"));
  app_.wait_ms(500);
  ASSERT_TRUE(xdotool("type --delay 20 '" + upload.substr(1) + "'"));
  app_.wait_ms(500);
  GtkBackend::save_screenshot("file_chooser.png");
  ASSERT_TRUE(xdotool("key Return"));
  EXPECT_TRUE(wait([&] { return view().title() == "Sent"; }, 10000)) << view().title();
  std::string body;
  for (const auto& q : server_.requests())
    if (q.path() == "/sent") body = q.body;
  EXPECT_NE(body.find("filename=\"upload.txt\""), std::string::npos) << body;
  EXPECT_NE(body.find("the bytes of the upload"), std::string::npos) << body;
}

}  // namespace
}  // namespace velk::tk
