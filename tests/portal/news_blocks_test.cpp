// Cutting the news panel's blocks out of the four pages, and the link and
// picture address of a block.
#include <gtest/gtest.h>

#include "portal/news_blocks.h"
#include "portal/scraper_patterns.h"

namespace velk {
namespace {

// Tests how CutNewsBlocks cuts blocks out of the four fetched pages, and how a link or a picture
// address is read from one block. Extract compiles the link and attribute patterns into one
// ScraperPatterns, because FirstLink and PictureAddress take those compiled patterns. Each test
// cuts a page and then reads the block through Extract. The tables show that markers match in any
// case, that a block not found gives empty text, and that a missing end marker keeps the rest of
// the page.
struct Extract {
  ScraperPatterns patterns;
  Extract() {
    CompileLinkRegex(patterns);
    CompileAttributePatterns(patterns);
  }
  NewsLink link(const Text& block) { return FirstLink(patterns.link_regex, block); }
  Text picture(const Text& block) { return PictureAddress(patterns.src_pattern, block); }
};

// The headline index is not the hdline number: hdline0 is 0, bold-item is 1, hdline4 is 2, hdline2
// is 3 and hdline5 is 4, and an unknown class such as hdline9 fills none of them.
TEST(NewsBlocks, HeadlinesOfTheBaiduPage) {
  struct Case {
    const char* what;
    Text page;
    int headline;  // 0..4
    NewsLink expected;
  };
  const Case cases[] = {
      {"the lead item", R"(<li class="hdline0"><a href="/a.html" target="_blank">标题一</a></li>)", 0,
       {"标题一", "/a.html"}},
      {"markers in upper case", R"(<LI CLASS="HDLINE0"><a href="/a.html" target="_blank">标题一</a></LI>)", 0,
       {"标题一", "/a.html"}},
      {"the bold item", R"(x<li class="bold-item"><a href='http://n.cn/2.html'>二</a></li>)", 1,
       {"二", "http://n.cn/2.html"}},
      {"hdline4 is the third headline", R"(<li class="hdline4"><a href="/4.html">四</a></li>)", 2,
       {"四", "/4.html"}},
      {"hdline2 the fourth", R"(<li class="hdline2"><a href="/2.html">二</a></li>)", 3, {"二", "/2.html"}},
      {"hdline5 the fifth", R"(<li class="hdline5"><a href="/5.html">五</a></li>)", 4, {"五", "/5.html"}},
      {"only the first anchor counts",
       "<li class=\"hdline0\"><a href=\"/1.html\">一</a>\r\n<a href=\"/2.html\">二</a></li>", 0,
       {"一", "/1.html"}},
      {"an item without an anchor", R"(<li class="hdline0">今日无事</li>)", 0, {"", ""}},
      {"a missing item", R"(<li class="hdline9"><a href="/a.html">a</a></li>)", 0, {"", ""}},
      {"a missing end marker keeps the rest of the page",
       R"(<li class="hdline0"><a href="/a.html">标题一</a><p>)", 0, {"标题一", "/a.html"}},
  };
  Extract x;
  for (const Case& c : cases) {
    NewsPages pages;
    pages.baidu_news = c.page;
    // Only the Baidu page is filled in, so every other page is cut from empty text.
    const NewsLink got = x.link(CutNewsBlocks(pages).headline[c.headline]);
    EXPECT_EQ(got.text, c.expected.text) << c.what;
    EXPECT_EQ(got.address, c.expected.address) << c.what;
  }
}

TEST(NewsBlocks, FocusBlocksOfTheThreeOtherPages) {
  NewsPages pages;
  // The block ends at its closing div, so the second focus-title, which comes after that div, must
  // not be taken.
  pages.guokr =
      "<div class=\"focus\"><img src=\"http://p/g.jpg\">\r\n"
      "<ul class=\"focus-title\"><a href=\"http://g/1.html\" target=\"_blank\">果壳</a></div>\r\n"
      "</li><ul class=\"focus-title\"><a href=\"http://g/other.html\">别处</a></div>";
  pages.huanqiu_finance =
      "<div class=\"focusNews\"><img src=\"http://p/f.jpg\">\r\n<a href=\"http://f/1.html\">财经</a></div>";
  pages.huanqiu = "<ul class=\"imgCon\"><li><img src=\"http://p/h.jpg\">\r\n<a href=\"http://h/1.html\">环球</a></dl>";
  const NewsBlocks b = CutNewsBlocks(pages);
  Extract x;
  // The title is searched inside the cut focus block only.
  EXPECT_EQ(x.link(b.focus_guokr_title).address, "http://g/1.html");
  EXPECT_EQ(x.link(b.focus_guokr_title).text, "果壳");
  EXPECT_EQ(x.picture(b.focus_guokr), "http://p/g.jpg");
  EXPECT_EQ(x.link(b.focus_finance).text, "财经");
  EXPECT_EQ(x.picture(b.focus_finance), "http://p/f.jpg");
  EXPECT_EQ(x.link(b.focus_huanqiu).address, "http://h/1.html");
  EXPECT_EQ(x.picture(b.focus_huanqiu), "http://p/h.jpg");
}

// The second picture item comes from the third imagearea-bottom block, skipping the second block,
// which has no link; with only two areas it is empty and yields an empty link.
TEST(NewsBlocks, PictureNewsNeedsThreeImageAreasForItsSecondItem) {
  const Text area = "<div class=\"imagearea-bottom\">";
  const Text first = area + "<img src=\"http://p/1.jpg\">\r\n<a href=\"http://b/1.html\">图一</a> </div>";
  const Text second = area + "<img src=\"http://p/x.jpg\"></div>";
  const Text third = area + "<img src=\"http://p/3.jpg\">\r\n<a href=\"http://b/3.html\">图三</a></div>";
  Extract x;
  NewsPages pages;
  pages.baidu_news = first + second + third;
  NewsBlocks b = CutNewsBlocks(pages);
  EXPECT_EQ(x.link(b.picture_news1).text, "图一");
  EXPECT_EQ(x.picture(b.picture_news1), "http://p/1.jpg");
  const Text p2 = CollectPictureNews2(pages.baidu_news);
  EXPECT_EQ(x.link(p2).text, "图三");
  EXPECT_EQ(x.picture(p2), "http://p/3.jpg");

  pages.baidu_news = first + second;  // two areas only
  EXPECT_EQ(CollectPictureNews2(pages.baidu_news), "");
  EXPECT_EQ(x.link(CollectPictureNews2(pages.baidu_news)).address, "");
}

// A longer address keeps its tail, so the file name at its end survives: 9 + 600 + 4 = 613 bytes
// go in and the last 400 come out. A tag with no src gives empty text.
TEST(NewsBlocks, APictureAddressKeepsItsLast400Bytes) {
  Extract x;
  const Text long_address = "http://p/" + Text(600, 'a') + ".jpg";
  const Text got = x.picture("<img src=\"" + long_address + "\">");
  EXPECT_EQ(got.size(), 400u);
  EXPECT_EQ(got, long_address.substr(long_address.size() - 400));
  EXPECT_EQ(x.picture("<img alt=\"no source\">"), "");
}

// A 5 MB page on one line with its markers at the end: the cuts find them
// and nothing gives up.
TEST(NewsBlocks, AHugeOneLinePageIsCutLikeASmallOne) {
  NewsPages pages;
  // 5 << 20 is 5 MiB of filler placed before the only markers.
  pages.baidu_news = Text(5 << 20, 'x') + R"(<li class="hdline0"><a href="/a.html">标题一</a></li>)";
  Extract x;
  EXPECT_EQ(x.link(CutNewsBlocks(pages).headline[0]).text, "标题一");
}

}  // namespace
}  // namespace velk
