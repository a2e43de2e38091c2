#include "shell/video_scraper.h"

#include <string>

#include "platform/endpoints.h"
#include "portal/fetch_page.h"
#include "portal/gbk_text.h"
#include "portal/video_blocks.h"
#include "shell/portal_downloads.h"
#include "shell/shared_state.h"
#include "toolkit/form.h"

namespace velk {

using namespace tk;

namespace {

struct Slot {
  const char* box;
  const char* thumbnail;  // focus slots only
  PublishedText* link;
  PublishedText* title;
};

}  // namespace

void VideoScraper(Worker& worker, WindowId home, ScraperPatterns patterns) {
  const Text base = endpoint("video");
  // 1. The page.
  const Text page = Utf8ToGbk(FetchPage(base + "/", kPortalPageLimits));
  // 2, 3. The blocks.
  const VideoBlocks blocks = CutVideoBlocks(page);
  // 4. The picture slots, each only when its block is not empty. A field
  // the block does not have stays as it is.
  const std::pair<const Text*, Slot> slots[] = {
      {&blocks.focus[0], {"热播焦点1", "热播省略1", &VideoTexts.FocusLink[1], &VideoTexts.FocusTitle[1]}},
      {&blocks.focus[1], {"热播焦点2", "热播省略2", &VideoTexts.FocusLink[2], &VideoTexts.FocusTitle[2]}},
      {&blocks.focus[2], {"热播焦点3", "热播省略3", &VideoTexts.FocusLink[3], &VideoTexts.FocusTitle[3]}},
      {&blocks.tile[0], {"热播6", nullptr, &VideoTexts.VideoTileLink[0], &VideoTexts.VideoTileTitle[0]}},
      {&blocks.tile[1], {"热播77", nullptr, &VideoTexts.VideoTileLink[1], &VideoTexts.VideoTileTitle[1]}},
      {&blocks.tile[2], {"热播8", nullptr, &VideoTexts.VideoTileLink[2], &VideoTexts.VideoTileTitle[2]}},
      {&blocks.tile[3], {"热播9", nullptr, &VideoTexts.VideoTileLink[3], &VideoTexts.VideoTileTitle[3]}},
  };
  for (const auto& [block, slot] : slots) {
    if (block->empty()) continue;
    const VideoItem item = ItemOf(patterns.src_pattern, patterns.href_pattern, patterns.title_pattern, *block);
    // A focus slot's thumbnail gets the picture the box now holds.
    if (!item.picture.empty())
      LoadPanelPicture(worker, home, slot.box, item.picture, [slot](Form& w) {
        if (slot.thumbnail) w[slot.thumbnail].set_picture(w[slot.box].picture());
      });
    // No check of the value: an address that is already full is prefixed all the same.
    if (!item.href.empty()) slot.link->set(base + item.href);
    if (!item.title.empty()) {
      slot.title->set(item.title);
      // A screen reader names the picture by the video's title.
      worker.update(home, [box = slot.box, title = item.title](Form& w) { w[box].set_access_name(title); });
    }
  }
  // 5. The quick-view titles.
  for (int n = 1; n <= 13; ++n) {
    const Text& block = blocks.quick[n - 1];
    if (block.empty()) continue;
    const VideoItem item = ItemOf(patterns.src_pattern, patterns.href_pattern, patterns.title_pattern, block);
    if (!item.href.empty()) VideoTexts.QuickLink[n].set(base + item.href);
    if (!item.title.empty()) {
      const std::string label = "焦点快看标签" + std::to_string(n);
      worker.update(home, [label, title = item.title](Form& w) { w[label].set_caption(title); });
    }
  }
}

}  // namespace velk
