#pragma once
// The news panel's pieces cut out of the four news pages: the fixed blocks,
// the link of a block and the picture address of a block. Pure text work,
// done on the news worker's thread.
#include "platform/text.h"
#include "portal/attribute_pattern.h"
#include "portal/script_regex.h"

namespace velk {

// The pages as the worker holds them: GBK text, empty when a page could not
// be fetched.
struct NewsPages {
  Text guokr;            // G: converted from UTF-8
  Text huanqiu_finance;  // F: converted from UTF-8
  Text huanqiu;          // H: converted from UTF-8
  Text baidu_news;       // B: taken as it came
};

// The blocks, each empty when its page or its start marker is missing.
struct NewsBlocks {
  Text focus_guokr;        // G: focus picture 1
  Text focus_finance;      // F: focus picture 2 and its link
  Text focus_huanqiu;      // H: focus picture 3 and its link
  Text focus_guokr_title;  // GT: focus picture 1's link, inside G
  Text headline[5];        // B0 .. B4
  Text picture_news1;      // P1: the first image area
  Text picture_news2;      // P2: the image areas from the third on (cut later)
};

// Cuts every block but P2, in the order the worker always has.
NewsBlocks CutNewsBlocks(const NewsPages& pages);

// P2: the image areas of the Baidu page from the third on, each up to its
// end marker; empty with fewer than three.
Text CollectPictureNews2(const Text& baidu_news);

struct NewsLink {
  Text text;
  Text address;
};

// The first link of `block` by the link regex: its address and text; both
// empty when the block holds no anchor (or is empty). `link_regex` keeps the
// matches of this block afterwards.
NewsLink FirstLink(ScriptRegex& link_regex, const Text& block);

// The address of the block's first picture (src="..."), at most its last
// 400 bytes; empty when the block has none.
Text PictureAddress(const AttributePattern& src_pattern, const Text& block);

}  // namespace velk
