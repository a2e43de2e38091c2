// Cutting the video panel's blocks out of the video portal's page, and the
// picture, link and title of a block.
#include <gtest/gtest.h>

#include "portal/scraper_patterns.h"
#include "portal/video_blocks.h"

namespace velk {
namespace {

// Tests how CutVideoBlocks cuts the video portal's page into focus, tile and quick-view blocks,
// and how ItemOf reads the picture, link and title of one block. Attributes compiles only the
// attribute patterns and passes the src, href and title patterns in that order. Helpers build page
// fragments, so each test controls how many blocks of each kind the page holds. A block that is
// not found is an empty Text.
struct Attributes {
  ScraperPatterns patterns;
  Attributes() { CompileAttributePatterns(patterns); }
  VideoItem of(const Text& block) {
    return ItemOf(patterns.src_pattern, patterns.href_pattern, patterns.title_pattern, block);
  }
};

// Each attribute is searched for on its own, so its order in the block does not matter; the first
// occurrence wins, and a missing attribute comes back empty.
TEST(VideoBlocks, PictureLinkAndTitleOfABlockInAnyOrderFirstOneWins) {
  struct Case {
    Text block;
    VideoItem expected;
  };
  const Case cases[] = {
      {R"(<a href="/v/1/" title="片名"><img src="a.jpg"></a>)", {"a.jpg", "/v/1/", "片名"}},
      {R"(<img src="a.jpg"><a title="片名" href="/v/1/"></a>)", {"a.jpg", "/v/1/", "片名"}},
      {R"(<a href="/v/1/" title="一"><img src="a.jpg"><a href="/v/2/" title="二"><img src="b.jpg">)",
       {"a.jpg", "/v/1/", "一"}},
      {R"(<a href="http://x.cn/v/">全</a>)", {"", "http://x.cn/v/", ""}},
      {"没有属性", {"", "", ""}},
  };
  Attributes a;
  for (const Case& c : cases) {
    const VideoItem got = a.of(c.block);
    EXPECT_EQ(got.picture, c.expected.picture) << c.block;
    EXPECT_EQ(got.href, c.expected.href) << c.block;
    EXPECT_EQ(got.title, c.expected.title) << c.block;
  }
}

// One v-r-01 tile whose link, title and picture name are all built from name.
Text tile01(const Text& name) {
  return R"(<div class="v-info-list relative v-r-01"><a href="/v/)" + name + R"(/" title=")" + name +
         R"("><img src=")" + name + R"(.jpg"></a><span>x</span></div>)";
}
Text tv_icon(const Text& name) {
  return R"(<a class="tv-icon" href="/v/)" + name + R"(/" title=")" + name + R"("><b>快看</b></a>)";
}

TEST(VideoBlocks, TilesAndQuickViewsNeedTheirOwnBlocks) {
  Attributes a;
  // One v-r-01 block: tile 6 fills, tile 8 (from the second on) stays empty.
  VideoBlocks b = CutVideoBlocks(tile01("六"));
  EXPECT_EQ(a.of(b.tile[0]).title, "六");
  EXPECT_EQ(b.tile[2], "");
  // With two v-r-01 blocks, the second one fills tile index 2.
  b = CutVideoBlocks(tile01("六") + tile01("八"));
  EXPECT_EQ(a.of(b.tile[2]).title, "八");
  EXPECT_EQ(a.of(b.tile[2]).picture, "八.jpg");
  // Exactly two tv-icon blocks: quick views 1 and 2, not 3.
  b = CutVideoBlocks(tv_icon("一") + tv_icon("二"));
  EXPECT_EQ(a.of(b.quick[0]).title, "一");
  EXPECT_EQ(a.of(b.quick[1]).title, "二");
  EXPECT_EQ(b.quick[2], "");
}

// The focus slots come from the focus-list item and the two info-body-wrap blocks. A ranking entry
// of rank n goes to quick index n + 2, so ranks 1, 4 and 10 land at 3, 6 and 12. Rank 2 is absent,
// so index 4 stays empty, and the label after the list's closing h2 is ignored.
TEST(VideoBlocks, FocusSlotsAndTheRankingList) {
  const Text page =
      R"(<div id="focus-list"><div class="item"><a href="/v/f1/" title="焦一"><img src="f1.jpg"></a></div><div class="item">)"
      R"(<div class="info-body-wrap body-lt block"><a href="/v/f2/" title="焦二"><img src="f2.jpg"></a><div class="link clearfix">)"
      R"(<div class="info-body-wrap body-lt "><a href="/v/f3/" title="焦三"><img src="f3.jpg"></a><i></i>)"
      R"(<div class="body-rt hot-list-dub"><div class="hot-list fix"><div class="v-rank-row"><div class="item">)"
      R"(<label class="hot">1</label><a href="/v/r1/" title="榜一">榜一</a>)"
      R"(<label >4</label><a href="/v/r4/" title="榜四">榜四</a>)"
      R"(<label >10</label><a href="/v/r10/" title="榜十">榜十</a>)"
      R"(<h2 class="tit-h2">热播榜</h2></div></div>)"
      R"(<label >5</label><a href="/v/outside/" title="列表外">x</a>)";
  Attributes a;
  const VideoBlocks b = CutVideoBlocks(page);
  EXPECT_EQ(a.of(b.focus[0]).title, "焦一");
  EXPECT_EQ(a.of(b.focus[1]).href, "/v/f2/");
  EXPECT_EQ(a.of(b.focus[2]).picture, "f3.jpg");
  EXPECT_EQ(a.of(b.quick[3]).title, "榜一");   // rank 1: quick view 4
  EXPECT_EQ(a.of(b.quick[6]).title, "榜四");   // rank 4: quick view 7
  EXPECT_EQ(a.of(b.quick[12]).title, "榜十");  // rank 10: quick view 13
  EXPECT_EQ(b.quick[7], "") << "rank 5 lies outside the list";
  EXPECT_EQ(b.quick[4], "");
}

}  // namespace
}  // namespace velk
