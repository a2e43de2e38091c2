/*
 * Holds the process-wide state behind shared_state.h. PublishedText keeps its value behind a
 * shared_ptr under a mutex, so a set on one thread never frees a text another thread is still
 * copying. ExitCleanup empties every text and the patterns, and RemoveDebrisOfKilledRuns clears
 * leftover temporary files.
 */
#include "shell/shared_state.h"

#include <string>
#include <utility>

#include "platform/files.h"
#include "platform/paths.h"

namespace velk {

// The lock only covers copying the pointer. The text is copied after the lock is released, and the
// local pointer keeps it alive meanwhile. A value that was never set reads as an empty Text.
Text PublishedText::get() const {
  std::shared_ptr<const Text> v;
  {
    std::lock_guard lock(mutex_);
    v = value_;
  }
  return v ? *v : Text();
}

void PublishedText::set(Text value) {
  auto fresh = std::make_shared<const Text>(std::move(value));
  std::shared_ptr<const Text> old;
  {
    std::lock_guard lock(mutex_);
    // The swap happens under the lock, so a reader sees either the whole old value or the whole
    // new one.
    old = std::exchange(value_, std::move(fresh));
  }
  // `old` is released here, outside the lock.
}

std::array<Text, 13> TileTitle;
std::array<Text, 13> TileAddress;
Text SkinName, BrowserSkinName, VersionText, PickedTitle, PickedAddress, OfferedVersion;
ScraperPatterns Patterns;
int SuggestionPicking = 0;
int BarSuggestionPicking = 0;
PublishedText PromoLink1, PromoLink2;
VideoPanelTexts VideoTexts;

void ExitCleanup() {
  // Each swap hands the old contents to a temporary that is destroyed at the end of the statement.
  for (auto* texts : {&TileTitle, &TileAddress})
    for (Text& t : *texts) Text().swap(t);
  for (Text* t : {&SkinName, &BrowserSkinName, &VersionText, &PickedTitle, &PickedAddress,
                  &OfferedVersion})
    Text().swap(*t);
  PromoLink1.set(Text());
  PromoLink2.set(Text());
  for (auto* group : {&VideoTexts.FocusLink, &VideoTexts.FocusTitle, &VideoTexts.VideoTileLink,
                      &VideoTexts.VideoTileTitle})
    for (PublishedText& t : *group) t.set(Text());
  for (PublishedText& t : VideoTexts.QuickLink) t.set(Text());
  ReleaseScraperPatterns(Patterns);
  SuggestionPicking = BarSuggestionPicking = 0;
}

void RemoveDebrisOfKilledRuns() {
  const std::string folder = native_path(run_directory());
  RemoveStaleTemporaryFiles(folder, kTemporaryMarker);
  RemoveStaleTemporaryFiles(folder + "/icon", kTemporaryMarker);
}

}  // namespace velk
