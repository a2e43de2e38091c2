// The real VelkFeedback program under Xvfb, sending to a real SMTP server on
// loopback (aiosmtpd): typed comment and contact, the success box titled
// 成功 and the end with code 0 three seconds after it is dismissed; with the
// network down the failure box, and a window that still sends.
#include <gtest/gtest.h>

#include <fstream>

#include "tests/gui/velk_program.h"
#include "tests/support/smtp_test_server.h"

namespace velk {
namespace {

using test::SmtpTestServer;

// The window's designed place on the screen.
constexpr int kLeft = 50, kTop = 50;

class FeedbackProgram : public VelkProgram {
 protected:
  void start_feedback(const std::string& smtp) {
    std::ofstream(dir_.native() + "/endpoints.ini") << "[endpoints]\r\nsmtp=" << smtp << "\r\n";
    setenv("VELK_ENDPOINTS", (dir_.native() + "/endpoints.ini").c_str(), 1);
    std::string program = dir_.native() + "/EcVelk/VelkFeedback";
    char* argv[] = {program.data(), nullptr};
    ASSERT_EQ(posix_spawn(&pid_, program.c_str(), nullptr, nullptr, argv, environ), 0);
    unsetenv("VELK_ENDPOINTS");
    ASSERT_TRUE(wait_until([] { return shown("^用户反馈与建议$"); }, 20s)) << "no feedback window";
    std::this_thread::sleep_for(500ms);  // drawn
  }
  // Whether a window titled so (a GBK pattern) is shown.
  static bool shown(const std::string& title) {
    return run("xdotool search --onlyvisible --name '" + gbk_to_utf8(title) + "' >/dev/null 2>&1");
  }
  // Clicks a place of the window and types `text` there.
  void type_at(int x, int y, const std::string& text) {
    click_screen(kLeft + x, kTop + y);
    ASSERT_TRUE(run("xdotool type --delay 60 '" + text + "'"));
  }
  void press_send() { click_screen(kLeft + 250, kTop + 378); }
  // Dismisses the message box titled `title` (a GBK pattern) by a click on
  // its button, which spans the bottom of the box (the keyboard focus is
  // not to be relied on without a window manager).
  void dismiss(const std::string& title) {
    const auto box = window_place(title);
    ASSERT_TRUE(box.has_value()) << "no box to dismiss";
    click_screen(box->left + box->width / 2, box->top + box->height - 14);
  }
};

TEST_F(FeedbackProgram, ASentFeedbackThanksTheUserAndEndsThreeSecondsLater) {
  SmtpTestServer server({"--user", "velk-feedback@example.com", "--password", "kdupzem8607"});
  start_feedback(server.address());
  type_at(250, 140, "abc");
  type_at(250, 256, "123");
  press_send();
  ASSERT_TRUE(wait_until([] { return shown("^成功$"); }, 20s)) << "no success box";
  const auto mails = server.events("mail");
  ASSERT_EQ(mails.size(), 1u);
  EXPECT_EQ(mails[0].at("subject"), "abc");
  EXPECT_EQ(mails[0].at("body"), gbk_to_utf8("反馈内容：abc\r\n用户联系123"));
  EXPECT_EQ(mails[0].at("to"), "velk-support@example.com");

  // Timed from before the click: the box goes after this moment.
  const auto dismissing = std::chrono::steady_clock::now();
  dismiss("^成功$");
  EXPECT_EQ(wait_for_exit(20s), 0);
  const auto lived = std::chrono::steady_clock::now() - dismissing;
  std::printf("ended %lld ms after the click that dismissed the box\n",
              static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(lived).count()));
  EXPECT_GE(lived, 3000ms);
}

TEST_F(FeedbackProgram, WithTheNetworkDownTheFailureBoxLeavesAWindowThatSendsAgain) {
  start_feedback("smtp://127.0.0.1:1");  // nothing listens there
  type_at(250, 140, "abc");
  press_send();
  ASSERT_TRUE(wait_until([] { return shown("^失败$"); }, 20s)) << "no failure box";
  dismiss("^失败$");
  ASSERT_TRUE(wait_until([] { return !shown("^失败$"); }, 5s));
  EXPECT_EQ(wait_for_exit(1s), -1) << "the program ended";
  EXPECT_TRUE(shown("^用户反馈与建议$"));
  // The button takes a press again.
  press_send();
  EXPECT_TRUE(wait_until([] { return shown("^失败$"); }, 20s)) << "the second send showed no box";
  dismiss("^失败$");
}

}  // namespace
}  // namespace velk
