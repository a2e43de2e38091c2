/*
 * Cuts the news panel's blocks out of the fetched pages by fixed start and end markers, and reads
 * a block's first link and picture address.
 */
#include "portal/news_blocks.h"

#include "portal/text_cut.h"

namespace velk {

NewsBlocks CutNewsBlocks(const NewsPages& pages) {
  NewsBlocks b;
  const Text& baidu = pages.baidu_news;
  b.focus_guokr = CutBetween(pages.guokr, R"(<div class="focus">)", "</li>");
  b.focus_finance = CutBetween(pages.huanqiu_finance, R"(<div class="focusNews">)", "</div>");
  b.focus_huanqiu = CutBetween(pages.huanqiu, R"(<ul class="imgCon">)", "</dl>");
  // Cut from the G block rather than the page, so it must come after G and is empty whenever G is.
  b.focus_guokr_title = CutBetween(b.focus_guokr, R"(<ul class="focus-title">)", "</div>");
  b.headline[0] = CutBetween(baidu, R"(<li class="hdline0">)", "</li>");
  b.headline[1] = CutBetween(baidu, R"(<li class="bold-item">)", "</li>");
  b.headline[2] = CutBetween(baidu, R"(<li class="hdline4">)", "</li>");
  b.headline[3] = CutBetween(baidu, R"(<li class="hdline2">)", "</li>");
  b.headline[4] = CutBetween(baidu, R"(<li class="hdline5">)", "</li>");
  // The end marker of the first image area begins with a blank.
  b.picture_news1 = CutBetween(baidu, R"(<div class="imagearea-bottom">)", " </div>");
  return b;
}

Text CollectPictureNews2(const Text& baidu_news) {
  // Collects from the third image area on, so P2 skips P1 and the second area.
  return CollectBlocks(baidu_news, R"(<div class="imagearea-bottom">)", 3, "</div>");
}

NewsLink FirstLink(ScriptRegex& link_regex, const Text& block) {
  // Only the first match counts; the count itself is not looked at.
  link_regex.Execute(block);
  // The second sub-match goes to the text and the first to the address, the reverse of the
  // struct's order.
  return {link_regex.GetSubMatchText(1, 2), link_regex.GetSubMatchText(1, 1)};
}

Text PictureAddress(const AttributePattern& src_pattern, const Text& block) {
  // A long address is trimmed from its front, so its end survives.
  return KeepLastBytes(FirstSubMatch(src_pattern, block));
}

}  // namespace velk
