/*
 * Builds a feedback mail from the window's comment and contact texts and sends it through one
 * process-wide SMTP client on a worker, then reports the outcome on the GUI thread. FeedbackMail
 * joins the subject from FeedbackSubject and the body from FeedbackBody, and SendFeedback connects
 * with FeedbackAccount's settings before every send. A failed or unconfirmed send shows a box and
 * enables the send button again. A confirmed send shows a box and then ends the program.
 */
#include "feedback/feedback_mail.h"

#include <cstdio>

#include "platform/codepage.h"
#include "platform/endpoints.h"
#include "toolkit/app.h"

namespace velk {

namespace {

// One SMTP client per process; it sends one mail at a time.
SmtpClient& feedback_client() {
  // A function-local static is built on the first call, and C++ makes that first construction
  // thread-safe.
  static SmtpClient client;
  return client;
}

}  // namespace

Text FeedbackBody(const Text& comment, const Text& contact) {
  return "反馈内容：" + comment + "\r\n用户联系" + contact;
}

Text FeedbackSubject(const Text& comment) {
  Text line;
  size_t cut = 0;  // the longest whole-character prefix that leaves room for "..."
  // `cut` only grows while the line stays within 117 bytes. With 130 ASCII bytes, `cut` stops at
  // 117, the line passes 120 at byte 121, and the result is 117 bytes plus "...", which is 120. A
  // comment of exactly 120 bytes comes back whole, without "...".
  for (size_t at = 0; at < comment.size();) {
    const auto c = static_cast<unsigned char>(comment[at]);
    // A lead byte that is the last byte of the comment counts as one byte, so the append never
    // reads past the end.
    const size_t width = is_gbk_lead_byte(c) && at + 1 < comment.size() ? 2 : 1;
    if (line.size() + width <= kSubjectBytes - 3) cut = line.size() + width;
    if (c < 0x20 || c == 0x7F)
      line += ' ';
    else
      line.append(comment, at, width);
    at += width;
    // The scan stops as soon as the limit is passed, so long comments are not copied in full.
    if (line.size() > kSubjectBytes) return line.substr(0, cut) + "...";
  }
  return line;
}

MailMessage FeedbackMail(const Text& comment, const Text& contact) {
  MailMessage mail;
  mail.subject = FeedbackSubject(comment);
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
  // The client connects again for every send, with the account built fresh each time.
  client.connect(FeedbackAccount());
  const SmtpResult result = client.send(FeedbackMail(comment, contact));
  if (!result.sent()) {
    // The user sees only the box; the reason goes to standard error.
    std::fprintf(stderr, "VelkFeedback: %s: %s\n",
                 result.maybe_delivered ? "the server did not confirm the mail" : "the mail was not sent",
                 result.error.c_str());
    // `maybe_delivered` is copied into the lambda because it runs later, on the GUI thread.
    worker.call(window, [maybe = result.maybe_delivered](tk::Form& w) {
      if (maybe)
        tk::app().message_box(kMaybeSentText, kMaybeSentTitle);
      else
        tk::app().message_box(kNotSentText, kNotSentTitle);
      // This undoes the disabling done by the click handler, so another send can start.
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
  // This runs only after the success box has been shown; a failed call returns early, and the
  // program stays open.
  worker.wait_ms(3000);
  worker.call(window, [](tk::Form&) -> bool { tk::app().exit_program(0); });
}

}  // namespace velk
