// The feedback window on the headless backend, its mail sent to a real SMTP
// server on loopback (aiosmtpd): the controls, the drag, the body, the
// success box and the end 3 s after it, the failure box with the window
// left usable, and one send at a time.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "feedback/feedback_mail.h"
#include "feedback/feedback_window.h"
#include "platform/codepage.h"
#include "platform/endpoints.h"
#include "tests/support/smtp_test_server.h"
#include "tests/support/temp_dir.h"
#include "tests/toolkit/headless_fixture.h"

namespace velk {
namespace {

using namespace tk;
using test::SmtpTestServer;

std::vector<std::string> feedback_account() {
  return {"--user", kFeedbackAccount, "--password", kFeedbackPassword};
}

class Feedback : public test::HeadlessTest {
 protected:
  ~Feedback() override {
    unsetenv("VELK_ENDPOINTS");
    reload_endpoints_for_tests();
  }
  // The mail server the window sends to.
  void point_mail_at(const std::string& server) {
    std::ofstream(dir_.native() + "/endpoints.ini") << "[endpoints]\r\nsmtp=" << server << "\r\n";
    // Overwrites any earlier value, so each call to point_mail_at within one test moves the window
    // to the new server.
    setenv("VELK_ENDPOINTS", (dir_.native() + "/endpoints.ini").c_str(), 1);
    // Without this reload, endpoint("smtp") keeps the value it read before, and the window would
    // send to the previous server.
    reload_endpoints_for_tests();
  }
  // Each call shows a fresh feedback window through the headless app.
  Form& open() { return app().show(FeedbackWindowDef()); }
  // Stands for the user typing into both boxes: 编辑框1 is the comment box and 编辑框2 is the contact
  // box, as the layout test below shows.
  void type(Form& w, const Text& comment, const Text& contact) {
    app().user_edited(w["编辑框1"], comment);
    app().user_edited(w["编辑框2"], contact);
  }

  test::TempDir dir_;
};

TEST_F(Feedback, TheWindowHoldsItsControlsAsDesigned) {
  Form& w = open();
  EXPECT_EQ(w.window().rect(), (Rect{50, 50, 500, 400}));
  EXPECT_FALSE(w.window().background_picture().empty());
  const struct {
    const char* name;
    Kind kind;
    Rect place;
    const char* caption;
  } rows[] = {
      {"图形按钮15", Kind::PictureButton, {458, 0, 40, 40}, ""},
      {"透明标签1", Kind::TransparentLabel, {7, 58, 65, 12}, "反馈内容："},
      {"透明标签3", Kind::TransparentLabel, {61, 56, 272, 16}, "（你使Velk过程中产生的任何疑问或给我们建议）"},
      {"编辑框1", Kind::EditBox, {5, 76, 490, 140}, ""},
      {"透明标签2", Kind::TransparentLabel, {7, 227, 57, 12}, "联系方式："},
      {"透明标签4", Kind::TransparentLabel, {60, 228, 112, 12}, "（QQ/手机）"},
      {"编辑框2", Kind::EditBox, {5, 244, 490, 24}, ""},
      {"图形按钮1", Kind::PictureButton, {5, 363, 490, 30}, ""},
  };
  // SCOPED_TRACE puts the control's name on every failure inside this loop, so a wrong row can be
  // told from the others.
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    Control& c = w[row.name];
    EXPECT_EQ(c.kind(), row.kind);
    EXPECT_EQ(c.rect(), row.place);
    // Every control hangs directly from the window, not from a nested container.
    EXPECT_EQ(c.parent(), &w.window());
    EXPECT_EQ(c.caption(), row.caption);
  }
  EXPECT_TRUE(w["编辑框1"].multiline());
  EXPECT_FALSE(w["编辑框2"].multiline());
  for (const char* button : {"图形按钮15", "图形按钮1"}) {
    EXPECT_FALSE(w[button].picture().empty()) << button;
    EXPECT_FALSE(w[button].hover_picture().empty()) << button;
  }
}

TEST_F(Feedback, APressOnTheBackgroundDragsTheWindowAndNotOnAControl) {
  Form& w = open();
  // The backend records each drag under the form's name, so exactly one entry is expected here.
  app().left_pressed(w, {250, 320});  // between the contact box and the send button
  EXPECT_EQ(backend().drags, std::vector<std::string>{"FeedbackWindow"});
  // A press on the edit box must leave the count at one, because a press on a control does not
  // start a drag.
  press(w["编辑框1"]);
  EXPECT_EQ(backend().drags.size(), 1u);
}

TEST_F(Feedback, TheCloseButtonEndsTheProgramWithCode0) {
  // Runs in a child process. The click must end it with code 0. _Exit(3) is reached only if the
  // click returned, and its code 3 fails the test.
  EXPECT_EXIT(
      {
        Form& w = open();
        click(w["图形按钮15"]);
        std::_Exit(3);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST(FeedbackMail, TheBodyJoinsCommentAndContact) {
  const struct {
    const char* comment;
    const char* contact;
    const char* body;
    const char* subject;
  } cases[] = {
      {"abc", "123", "反馈内容：abc\r\n用户联系123", "abc"},
      {"", "", "反馈内容：\r\n用户联系", ""},
      {"", "QQ 10001", "反馈内容：\r\n用户联系QQ 10001", ""},
      {"第一行\r\n第二行", "13800000000", "反馈内容：第一行\r\n第二行\r\n用户联系13800000000", "第一行  第二行"},
  };
  // Every body is "反馈内容：" + comment + CRLF + "用户联系" + contact. In the fourth case the comment's
  // own CRLF stays in the body, while the subject turns it into two blanks.
  for (const auto& c : cases) {
    EXPECT_EQ(FeedbackBody(c.comment, c.contact), c.body);
    const MailMessage mail = FeedbackMail(c.comment, c.contact);
    EXPECT_EQ(mail.subject, c.subject);
    EXPECT_EQ(mail.body, c.body);
    EXPECT_EQ(mail.from, kFeedbackAccount);
    EXPECT_EQ(mail.reply_to, kFeedbackAccount);
    EXPECT_EQ(mail.to, std::vector<Text>{kFeedbackMailbox});
    EXPECT_TRUE(mail.cc.empty() && mail.bcc.empty());
  }
}

TEST(FeedbackMail, TheSubjectIsTheCommentOnOneSaneLine) {
  const Text sixty_characters = [] {
    Text t;
    // Twenty characters that each take two bytes in Text, as the expected cuts assume, which makes
    // 120 bytes in all.
    for (int i = 0; i < 60; ++i) t += "繁";
    return t;
  }();
  const struct {
    const char* what;
    Text comment;
    Text subject;
  } cases[] = {
      {"a short comment as it is", "浏览器很好用", "浏览器很好用"},
      {"control characters become blanks", "a\tb\x01" "c\x7F", "a b c "},
      {"exactly the longest subject", sixty_characters, sixty_characters},
      {"one byte more: cut between characters, marked",
       sixty_characters + "x", sixty_characters.substr(0, 116) + "..."},
      {"an odd cut stays between characters", "x" + sixty_characters, "x" + sixty_characters.substr(0, 116) + "..."},
      {"a comment of 775 000 characters", Text(775000, 'a'), Text(117, 'a') + "..."},
  };
  for (const auto& c : cases) {
    const Text subject = FeedbackSubject(c.comment);
    EXPECT_EQ(subject, c.subject) << c.what;
    EXPECT_LE(subject.size(), kSubjectBytes) << c.what;
  }
  // The body keeps the whole comment.
  EXPECT_EQ(FeedbackMail(Text(775000, 'a'), "1").body.size(), 775000 + Text("反馈内容：\r\n用户联系1").size());
}

TEST_F(Feedback, ASentMailShowsTheSuccessBoxAndEndsTheProgram3SecondsLater) {
  // The threadsafe style re-runs the test binary for the child, so the server and the send worker
  // start their threads in a fresh process.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        SmtpTestServer server(feedback_account());
        point_mail_at(server.address());
        Form& w = open();
        type(w, "abc", "123");
        int64_t box_at = -1;
        bool box_on_gui_thread = false;
        backend().on_message_box = [&](const Text&, const Text&) {
          // Records when the success box appears, so that waited below is the gap from the box to
          // the program's end.
          box_at = app().now_ms();
          box_on_gui_thread = app().on_gui_thread();
        };
        app().set_exit_routine([&] {
          const auto mails = server.events("mail");
          std::fprintf(stderr, "boxes=%zu sent=%d gui=%d mails=%zu subject=%s waited=%lld\n",
                       backend().message_boxes.size(),
                       backend().message_boxes.size() == 1 &&
                           backend().message_boxes[0] == std::pair<Text, Text>{"反馈成功，我们会尽快处理", "成功"},
                       box_on_gui_thread, mails.size(), mails.empty() ? "" : mails[0].at("subject").c_str(),
                       static_cast<long long>(app().now_ms() - box_at));
        });
        click(w["图形按钮1"]);
        app().wait_for_workers();
        std::fputs("the program did not end\n", stderr);
        std::_Exit(3);
      },
      ::testing::ExitedWithCode(0), "boxes=1 sent=1 gui=1 mails=1 subject=abc waited=3000\n");
}

TEST_F(Feedback, AFailedSendShowsTheFailureBoxAndTheWindowStaysUsable) {
  SmtpTestServer refusing(std::vector<std::string>{"--data-reply", "554 5.7.1 refused", "--user", kFeedbackAccount,
                                                   "--password", kFeedbackPassword});
  point_mail_at(refusing.address());
  Form& w = open();
  type(w, "abc", "123");
  click(w["图形按钮1"]);
  // Checked right after the click, while the send still runs on a worker.
  EXPECT_TRUE(w["图形按钮1"].disabled()) << "the button takes presses while a send runs";
  app().wait_for_workers();
  ASSERT_EQ(backend().message_boxes.size(), 1u);
  EXPECT_EQ(backend().message_boxes[0],
            (std::pair<Text, Text>{"反馈失败，请检查网络是否连接 或 直接添加客服QQ4827063195 联系我们", "失败"}));
  // After a failure the window is still open and both boxes keep what the user typed, so the user
  // can try again.
  EXPECT_TRUE(w.is_open());
  EXPECT_FALSE(w["图形按钮1"].disabled());
  EXPECT_EQ(w["编辑框1"].text(), "abc");
  EXPECT_EQ(w["编辑框2"].text(), "123");

  // The network down: nothing listens where the mail should go.
  point_mail_at("smtp://127.0.0.1:1");
  click(w["图形按钮1"]);
  app().wait_for_workers();
  ASSERT_EQ(backend().message_boxes.size(), 2u);
  EXPECT_EQ(backend().message_boxes[1].second, "失败");
  EXPECT_FALSE(w["图形按钮1"].disabled());

  // A server without STARTTLS (or with its offer stripped on the way) gets
  // neither the account nor the user's words: the failure box.
  SmtpTestServer clear(std::vector<std::string>{"--user", kFeedbackAccount, "--password", kFeedbackPassword},
                       SmtpTestServer::Tls::None);
  point_mail_at(clear.address());
  click(w["图形按钮1"]);
  app().wait_for_workers();
  ASSERT_EQ(backend().message_boxes.size(), 3u);
  EXPECT_EQ(backend().message_boxes[2].second, "失败");
  // No auth and no mail events show that the send stopped before logging in, not after the server
  // refused.
  EXPECT_TRUE(clear.events("auth").empty());
  EXPECT_TRUE(clear.events("mail").empty());
}

// From the comment box: Tab to the contact box, Tab to the button, Enter
// sends (the server hears the mail; it refuses it, so the program stays).
TEST_F(Feedback, TheMailIsSentWithKeysOnly) {
  SmtpTestServer refusing(std::vector<std::string>{"--data-reply", "554 5.7.1 refused", "--user", kFeedbackAccount,
                                                   "--password", kFeedbackPassword});
  point_mail_at(refusing.address());
  Form& w = open();
  w["编辑框1"].set_focus();
  app().user_edited(w["编辑框1"], "abc");
  // key_pressed returns whether the window handled the key. True here means Tab moved the focus
  // and was not typed into the multiline box.
  EXPECT_TRUE(app().key_pressed(w, key::kTab)) << "Tab leaves the comment box rather than typing a tab";
  ASSERT_TRUE(w["编辑框2"].has_focus());
  app().user_edited(w["编辑框2"], "123");
  app().key_pressed(w, key::kTab);
  ASSERT_TRUE(w["图形按钮1"].has_focus());
  app().key_pressed(w, key::kEnter);
  app().wait_for_workers();
  // An auth event proves that Enter on the focused button started a real send.
  EXPECT_FALSE(refusing.events("auth").empty()) << "no send reached the server";
  ASSERT_EQ(backend().message_boxes.size(), 1u);
  EXPECT_EQ(backend().message_boxes[0].second, "失败");
}

TEST_F(Feedback, ASlowServerThatStoresTheMailIsNoFailure) {
  // Greets after 3 s and answers the end of the mail after 3 s.
  SmtpTestServer server(std::vector<std::string>{"--greeting-delay", "3", "--data-delay", "3", "--user",
                                                 kFeedbackAccount, "--password", kFeedbackPassword});
  point_mail_at(server.address());
  Form& w = open();
  type(w, "slow", "1");
  int boxes = 0;
  backend().on_message_box = [&](const Text& text, const Text&) {
    ++boxes;
    EXPECT_EQ(text, kSentText);
    // Closing the window here stands in for the 3-second exit, which would otherwise end the test
    // process.
    app().close(w);  // the program would end 3 s later; the test ends here
  };
  click(w["图形按钮1"]);
  // The wait covers both 3-second delays, so the success box shows that the window waits out a
  // slow server rather than failing.
  app().wait_for_workers();
  EXPECT_EQ(boxes, 1);
  EXPECT_EQ(server.events("mail").size(), 1u);
}

TEST_F(Feedback, AMailTheServerDidNotConfirmIsReportedAsUnknownNotAsAFailure) {
  // --drop-after-data makes the server store the mail and then drop the connection without
  // answering. The mail event below proves the mail did arrive.
  SmtpTestServer server(std::vector<std::string>{"--drop-after-data", "--user", kFeedbackAccount, "--password",
                                                 kFeedbackPassword});
  point_mail_at(server.address());
  Form& w = open();
  type(w, "dropped", "1");
  click(w["图形按钮1"]);
  app().wait_for_workers();
  ASSERT_EQ(backend().message_boxes.size(), 1u);
  EXPECT_EQ(backend().message_boxes[0], (std::pair<Text, Text>{kMaybeSentText, kMaybeSentTitle}));
  EXPECT_FALSE(w["图形按钮1"].disabled()) << "the user may send again";
  EXPECT_EQ(server.events("mail").size(), 1u);
}

TEST_F(Feedback, ASecondPressWhileASendRunsStartsNoSecondSend) {
  // The server refuses the data, so the program stays and can be counted.
  SmtpTestServer server(std::vector<std::string>{"--data-reply", "554 5.7.1 refused", "--user", kFeedbackAccount,
                                                 "--password", kFeedbackPassword});
  point_mail_at(server.address());
  Form& w = open();
  type(w, "once", "1");
  // The second and third clicks come while the first send runs with the button disabled. One box
  // and one auth event prove that only one send started.
  click(w["图形按钮1"]);
  click(w["图形按钮1"]);
  click(w["图形按钮1"]);
  app().wait_for_workers();
  EXPECT_EQ(backend().message_boxes.size(), 1u);
  EXPECT_EQ(server.events("auth").size(), 1u);
}

}  // namespace
}  // namespace velk
