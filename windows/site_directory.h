#pragma once
// The site picker's directory: 77 logo boxes on eight pages, 72 of them
// carrying a pick (a title and the home page of the site it names), and the
// numbering of the picker's 120 picture boxes.
#include <span>

#include "platform/text.h"

namespace velk {

struct DirectoryEntry {
  int page;            // 0..7, the category
  int row, column;     // 1-based place in the page's grid
  const char* logo;    // under the run directory, e.g. "\\logo\\tv\\youhu.ec"
  const char* title;   // written as the tile's title; nullptr: no pick
  const char* host;    // the site's host; the address is http://host/
};

// Page by page, within a page row by row, left to right.
std::span<const DirectoryEntry> SiteDirectory();

// Where picture box N (1..120) lies. Page 0 numbers its boxes forwards, the
// other pages backwards from their highest number at row 1, column 1.
struct BoxPlace {
  int page, row, column;
  friend bool operator==(const BoxPlace&, const BoxPlace&) = default;
};
BoxPlace PlaceOfBox(int box);
int BoxAt(int page, int row, int column);
inline int BoxOf(const DirectoryEntry& e) { return BoxAt(e.page, e.row, e.column); }

// "http://" + host + "/".
Text PickAddress(const DirectoryEntry& e);

// The directory entry shown by box N, or nullptr when the box stays empty.
const DirectoryEntry* EntryOfBox(int box);

// Grid of every page: three columns, five rows (the fifth lies below the
// tab control and is never seen).
inline constexpr int kGridLefts[3] = {3, 124, 245};
inline constexpr int kGridTops[5] = {3, 77, 151, 225, 299};

}  // namespace velk
