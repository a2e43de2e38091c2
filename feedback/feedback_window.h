#pragma once
// The feedback mailer's one window: a comment, a way to be contacted and a
// send button that mails both to the vendor.
#include "toolkit/app.h"

namespace velk {

const tk::FormDef& FeedbackWindowDef();

}  // namespace velk
