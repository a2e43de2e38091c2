#include "feedback/feedback_mail.h"

#include <cstdio>

#include "platform/endpoints.h"
#include "toolkit/app.h"

namespace velk {

namespace {

// One SMTP client per process; it sends one mail at a time.
SmtpClient& feedback_client() {
  static SmtpClient client;
  return client;
}

}  // namespace

Text FeedbackBody(const Text& comment, const Text& contact) {
  return "反馈内容：" + comment + "\r\n用户联系" + contact;
}

MailMessage FeedbackMail(const Text& comment, const Text& contact) {
  MailMessage mail;
  mail.subject = comment;
  mail.body = FeedbackBody(comment, contact);
  mail.from = kFeedbackAccount;
  mail.to = {kFeedbackMailbox};
  mail.reply_to = kFeedbackAccount;
  return mail;
}

SmtpAccount FeedbackAccount() {
  SmtpAccount account;
  account.server = endpoint("smtp");
  account.user = kFeedbackAccount;
  account.password = kFeedbackPassword;
  account.reply_timeout_ms = 2000;
  return account;
}

void SendFeedback(tk::Worker& worker, tk::WindowId window, const Text& comment, const Text& contact) {
  SmtpClient& client = feedback_client();
  client.connect(FeedbackAccount());
  const Text error = client.send(FeedbackMail(comment, contact));
  if (!error.empty()) {
    // The user sees only the box; the reason goes to standard error.
    std::fprintf(stderr, "VelkFeedback: the mail was not sent: %s\n", error.c_str());
    worker.call(window, [](tk::Form& w) {
      tk::app().message_box(kNotSentText, kNotSentTitle);
      w["图形按钮1"].set_disabled(false);
      return true;
    });
    return;
  }
  // The box is modal on the GUI thread; this worker waits for it.
  if (!worker.call(window, [](tk::Form&) {
        tk::app().message_box(kSentText, kSentTitle);
        return true;
      }))
    return;
  worker.wait_ms(3000);
  worker.call(window, [](tk::Form&) -> bool { tk::app().exit_program(0); });
}

}  // namespace velk
