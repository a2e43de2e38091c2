#include "shell/news_scraper.h"

#include <string>

#include "platform/endpoints.h"
#include "portal/fetch_page.h"
#include "portal/gbk_text.h"
#include "portal/news_blocks.h"
#include "shell/portal_downloads.h"
#include "shell/promotions.h"

namespace velk {

using namespace tk;

namespace {

constexpr int kPictureWaitMs = 10000;

Text home_page(const char* source) { return endpoint(source) + "/"; }

// The worker's view of the home window: relay sends, picture hand-overs and
// picture read-backs, all through the worker interface.
class Panel {
 public:
  Panel(Worker& worker, WindowId home) : worker_(worker), home_(home) {}

  // The relay label raises its feedback event on the GUI thread; the two
  // texts stay alive here until the send has returned.
  void relay(const char* label, const NewsLink& link) {
    worker_.send_message(home_, label, msg::kLabelFeedback, reinterpret_cast<intptr_t>(&link.text),
                         reinterpret_cast<intptr_t>(&link.address));
  }

  void load(const char* box, const Text& address) { LoadPanelPicture(worker_, home_, box, address); }

  // Read back on the GUI thread, after every hand-over before it.
  bool holds_no_picture(const char* box) {
    return worker_.call(home_, [box](Form& w) { return w[box].picture().empty(); }).value_or(false);
  }

  void wait(int ms) { worker_.wait_ms(ms); }

 private:
  Worker& worker_;
  WindowId home_;
};

struct PictureJob {
  const char* box;
  const Text* block;
  int wait_ms;       // after the first load
  bool third_load;   // picture news: one more load when the second failed too
};

void load_picture(Panel& panel, const AttributePattern& src, const PictureJob& job) {
  if (job.block->empty()) return;
  const Text address = PictureAddress(src, *job.block);
  // A block without a picture address leaves its box as it is.
  if (address.empty()) return;
  panel.load(job.box, address);
  panel.wait(job.wait_ms);
  if (!panel.holds_no_picture(job.box)) return;
  panel.load(job.box, address);
  // Once more only while the box is still empty: a picture that arrived on
  // the second load is never replaced by a failed third one.
  if (job.third_load && panel.holds_no_picture(job.box)) panel.load(job.box, PictureAddress(src, *job.block));
}

}  // namespace

void NewsScraper(Worker& worker, WindowId home, ScriptRegex link_regex) {
  Panel panel(worker, home);
  // 1. A src= pattern of the worker's own.
  AttributePattern src;
  src.Compile(kSrcPattern);
  // 2. Where the promotion slots lead.
  FetchPromotionLinks();
  // 3. The four pages; Baidu News is taken as it comes.
  NewsPages pages;
  pages.guokr = Utf8ToGbk(FetchPage(home_page("guokr"), kPortalPageLimits));
  pages.huanqiu_finance = Utf8ToGbk(FetchPage(home_page("huanqiu_finance"), kPortalPageLimits));
  pages.huanqiu = Utf8ToGbk(FetchPage(home_page("huanqiu"), kPortalPageLimits));
  pages.baidu_news = bytes_to_text(download_url(home_page("baidu_news"), kPortalPageLimits));
  // 4. The blocks.
  NewsBlocks blocks = CutNewsBlocks(pages);
  // 5. The promotion pictures, with their waits.
  LoadPromotionPictures(worker, home);
  // 6. The picture news from the third image area on.
  blocks.picture_news2 = CollectPictureNews2(pages.baidu_news);
  // 7. The links, through the relay labels, empty blocks included.
  const std::pair<const Text*, const char*> links[] = {
      {&blocks.picture_news1, "图闻标签1"},     {&blocks.picture_news2, "图闻标签2"},
      {&blocks.headline[0], "头条标签1"},       {&blocks.headline[1], "头条标签2"},
      {&blocks.headline[2], "头条标签3"},       {&blocks.headline[3], "头条标签4"},
      {&blocks.headline[4], "头条标签5"},       {&blocks.focus_guokr_title, "标签焦点1"},
      {&blocks.focus_finance, "标签焦点2"},     {&blocks.focus_huanqiu, "标签焦点3"},
  };
  for (const auto& [block, relay_label] : links) panel.relay(relay_label, FirstLink(link_regex, *block));
  // 8. The pictures.
  const PictureJob pictures[] = {
      {"图闻1", &blocks.picture_news1, kPictureWaitMs, true},
      {"图闻2", &blocks.picture_news2, kPictureWaitMs, true},
      {"焦点1", &blocks.focus_guokr, kPictureWaitMs, false},
      {"焦点2", &blocks.focus_finance, 0, false},
      {"焦点3", &blocks.focus_huanqiu, 0, false},
  };
  for (const PictureJob& job : pictures) load_picture(panel, src, job);
  // 9.
  src.Release();
  link_regex.Destroy();
}

}  // namespace velk
