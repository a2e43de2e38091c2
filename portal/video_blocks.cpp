/*
 * Cuts the video portal page into focus, tile and quick-view blocks by fixed start and end
 * markers, and reads a block's picture, link and title.
 */
#include "portal/video_blocks.h"

#include <string>

#include "portal/text_cut.h"

namespace velk {

namespace {

constexpr char kRankList[] =
    R"(<div class="body-rt hot-list-dub"><div class="hot-list fix"><div class="v-rank-row"><div class="item">)";
constexpr char kTvIcon[] = R"(<a class="tv-icon")";
constexpr char kTile01[] = R"(<div class="v-info-list relative v-r-01">)";
constexpr char kTile02[] = R"(<div class="v-info-list relative v-r-02">)";

// Ranks 1 to 10 of the list: the first three are marked "hot".
Text rank_marker(int rank) {
  // Rank 2 gives <label class="hot">2</label> and rank 7 gives <label >7</label>, keeping the
  // blank before the closing bracket.
  if (rank <= 3) return R"(<label class="hot">)" + std::to_string(rank) + "</label>";
  return "<label >" + std::to_string(rank) + "</label>";
}

}  // namespace

VideoBlocks CutVideoBlocks(const Text& page) {
  VideoBlocks b;
  // Ranks are searched only inside this cut list, so rank labels elsewhere on the page are not
  // matched.
  const Text ranks = CutBetween(page, kRankList, "tit-h2");
  b.quick[0] = CutBetween(page, kTvIcon, "</b>");
  // Ranks 1 to 10 fill quick[3] to quick[12]; quick[1] and quick[2] are collected further down.
  for (int rank = 1; rank <= 10; ++rank) b.quick[2 + rank] = CutBetween(ranks, rank_marker(rank), "</a>");
  // The first start marker begins with a blank, the third has one before its
  // closing quote.
  b.focus[0] = CutBetween(page, R"( id="focus-list"><div class="item">)", "item");
  b.focus[1] = CutBetween(page, R"(<div class="info-body-wrap body-lt block">)", "link clearfix");
  b.focus[2] = CutBetween(page, R"(<div class="info-body-wrap body-lt ">)", "</i>");
  b.tile[0] = CutBetween(page, kTile01, "</span>");
  b.tile[1] = CutBetween(page, kTile02, "<span");
  // The tile areas from the second on, each up to its closing anchor, give T8 and T9.
  b.tile[2] = CollectBlocks(page, kTile01, 2, "</a>");
  b.tile[3] = CollectBlocks(page, kTile02, 2, "</a>");
  b.quick[1] = CollectBlocks(page, kTvIcon, 2, "</b>");
  b.quick[2] = CollectBlocks(page, kTvIcon, 3, "</b>");
  return b;
}

VideoItem ItemOf(const AttributePattern& src, const AttributePattern& href, const AttributePattern& title,
                 const Text& block) {
  return {KeepLastBytes(FirstSubMatch(src, block)), KeepLastBytes(FirstSubMatch(href, block)),
          KeepLastBytes(FirstSubMatch(title, block))};
}

}  // namespace velk
