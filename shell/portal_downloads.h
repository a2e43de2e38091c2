#pragma once
// What the portal workers (news, video, promotions) download and how their
// pictures reach the home window.
#include <functional>
#include <string>

#include "platform/http.h"
#include "platform/text.h"
#include "toolkit/worker.h"

namespace velk {

// A portal page: large pages arrive whole, a server that drips or never
// answers costs at most the time-out.
inline constexpr HttpLimits kPortalPageLimits{5000, 20000, 8 << 20, 10};
// A portal picture, bounded the same way and in size.
inline constexpr HttpLimits kPortalPictureLimits{5000, 20000, 8 << 20, 5};

// Downloads the picture at `address` and hands it to picture box `box` of
// `home` (no bytes when the download failed). A box that scales its picture
// gets it decoded and scaled for its size here, on the worker, so that the
// GUI thread only copies it when it draws. `then` runs on the GUI thread in
// the same hand-over, after the picture is set.
void LoadPanelPicture(tk::Worker& worker, tk::WindowId home, const std::string& box, const Text& address,
                      std::function<void(tk::Form&)> then = {});

}  // namespace velk
