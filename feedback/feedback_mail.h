#pragma once
// The feedback mail: the built-in account, the mail made of the window's two
// texts, and the send routine that runs on a worker.
#include "platform/mail_message.h"
#include "platform/smtp_client.h"
#include "toolkit/worker.h"

namespace velk {

// The sending account and the vendor's mailbox (the server is the `smtp`
// endpoint).
inline constexpr char kFeedbackAccount[] = "velk-feedback@example.com";
inline constexpr char kFeedbackPassword[] = "kdupzem8607";
inline constexpr char kFeedbackMailbox[] = "velk-support@example.com";

// What the user is told.
inline constexpr char kSentText[] = "反馈成功，我们会尽快处理";
inline constexpr char kSentTitle[] = "成功";
inline constexpr char kNotSentText[] = "反馈失败，请检查网络是否连接 或 直接添加客服QQ4827063195 联系我们";
inline constexpr char kNotSentTitle[] = "失败";
// The whole mail went out but the server never confirmed it.
inline constexpr char kMaybeSentText[] = "反馈已发出，但服务器没有确认是否收到。请稍后再决定是否重新提交";
inline constexpr char kMaybeSentTitle[] = "提示";

// The longest subject, in bytes: the comment stays whole in the body.
inline constexpr size_t kSubjectBytes = 120;

// "反馈内容：" + comment + "\r\n用户联系" + contact.
Text FeedbackBody(const Text& comment, const Text& contact);
// The comment as a subject line: each control character (line breaks,
// tabs) a blank, cut between characters to at most kSubjectBytes bytes,
// "..." marking a cut.
Text FeedbackSubject(const Text& comment);
// The mail: the comment as subject, the body, to the vendor's mailbox, from
// and replies to the sending account.
MailMessage FeedbackMail(const Text& comment, const Text& contact);
// The built-in account on the `smtp` endpoint, replies awaited 2000 ms (the
// greeting and the answer to the mail: minutes, as servers may take them).
SmtpAccount FeedbackAccount();

// The send routine: mails the comment and contact, then, on the GUI
// thread, tells the user. After the success box the program ends 3 s
// later with code 0; after the failure box, or the box that says the
// outcome is unknown, the send button takes presses again.
void SendFeedback(tk::Worker& worker, tk::WindowId window, const Text& comment, const Text& contact);

}  // namespace velk
