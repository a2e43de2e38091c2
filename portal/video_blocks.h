#pragma once
// The video panel's pieces cut out of the video portal's home page: the
// focus slots, the four video tiles and the thirteen quick-view titles, and
// the picture, link and title of a block. Pure text work, done on the video
// worker's thread.
#include "platform/text.h"
#include "portal/attribute_pattern.h"

namespace velk {

struct VideoBlocks {
  Text focus[3];   // F1, F2, F3
  Text tile[4];    // T6, T77, T8, T9
  Text quick[13];  // Q1 .. Q13
};

// Cuts and collects every block of the page (GBK text), in the order the
// worker always has. A missing start marker gives an empty block.
VideoBlocks CutVideoBlocks(const Text& page);

// The first src=, href= and title= values of a block, each at most its last
// 400 bytes; empty where the block has none.
struct VideoItem {
  Text picture;
  Text href;
  Text title;
};
VideoItem ItemOf(const AttributePattern& src, const AttributePattern& href, const AttributePattern& title,
                 const Text& block);

}  // namespace velk
