#pragma once
// The two promotion slots under the tiles: a picture and an address each,
// published on the vendor's server and fetched once per run by the news
// worker, which shows the slots after a fixed delay.
#include "platform/text.h"
#include "toolkit/form.h"
#include "toolkit/worker.h"

namespace velk {

// The slots `推广1` and `推广2` (children of the tile area) and their clicks.
tk::FormPart PromotionSlotsPart();

// A file of the vendor's server by its path (GBK, e.g. "/推广1.txt"). The
// path travels as percent-escaped UTF-8, which is what a stock web server
// serving files under UTF-8 names expects.
Text VendorFileUrl(const Text& gbk_path);

// The worker's first steps: where the two slots lead (worker thread).
void FetchPromotionLinks();

// The slots' pictures, each shown 30 s after its download began, slot 1
// first; a slot left without a picture is loaded once more and waits again.
// Slot 1's picture is also copied to icon\new1.gif.
void LoadPromotionPictures(tk::Worker& worker, tk::WindowId home);

}  // namespace velk
