#pragma once
// Large pictures as they were last drawn (decoded, scaled and placed in their
// box), kept in the user's cache folder between runs: the next start reads
// the skin's pixels back instead of decoding and scaling the JPEG again, as
// GTK's own icon cache does for icons. A picture is found by its content and
// by how it is drawn; a file that does not read back whole is ignored and
// the picture decoded as usual.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "toolkit/picture.h"
#include "toolkit/types.h"

namespace velk::tk {

// What a picture was drawn for: its box in points, how it fits the box (the
// painter's fit, as a number) and the pixels per point.
struct DrawnFor {
  Size box;
  int fit = 0;
  int scale = 1;
};

struct DrawnPicture {
  Rect place;   // where it goes in the box, in points
  Image image;  // its pixels as drawn
};

class DrawnPictureStore {
 public:
  // `folder`: where the files go, made when the first one is kept.
  explicit DrawnPictureStore(std::string folder, int kept = 8) : folder_(std::move(folder)), kept_(kept) {}
  // The store in the user's cache folder ($XDG_CACHE_HOME/Velk/drawn).
  static DrawnPictureStore& user();

  std::optional<DrawnPicture> load(std::string_view bytes, const DrawnFor& how) const;
  // Writes under a temporary name and renames, so that a reader never sees
  // half a file; then lets go of the least recently used beyond `kept`.
  void keep(std::string_view bytes, const DrawnFor& how, const Rect& place, const uint32_t* pixels, int width,
            int height) const;

  std::string path_for(std::string_view bytes, const DrawnFor& how) const;

 private:
  void drop_least_recent() const;
  std::string folder_;
  int kept_;
};

}  // namespace velk::tk
