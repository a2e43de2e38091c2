#pragma once
// Picture bytes (GIF, JPEG, BMP) decoded for drawing. Pictures come from the
// network and from files the user may have replaced: bytes that do not decode
// give no image, never a crash.
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "toolkit/types.h"

namespace velk::tk {

enum class PictureFormat { Unknown, Gif, Jpeg, Bmp };

PictureFormat sniff_picture(std::string_view bytes);

// Pixels as 0xAARRGGBB with premultiplied alpha, row by row (what cairo's
// ARGB32 surfaces hold); transparent GIF pixels are 0.
struct Image {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;
  uint32_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

// Larger pictures than this are refused (a hostile header could otherwise
// ask for gigabytes).
inline constexpr int kMaxPictureSide = 10000;
inline constexpr int64_t kMaxPicturePixels = 40'000'000;
// A background may have this many pixels per pixel of its box (a skin of
// 1920x1200 behind a 900x600 window has 4.3), and always a million.
inline constexpr int64_t kBackgroundPixelsPerShown = 16;
inline constexpr int64_t kBackgroundPixelsAlways = 1'000'000;

// Decodes the first frame; the frames after it are never read. `at_least`:
// a JPEG is decoded at the smallest scale n/8 of its size that still covers
// this size (thumbnails, skins), and a picture with far more pixels than
// that size (kBackgroundPixelsPerShown) gives no image. `visible`: for a
// picture drawn at its own
// size from the top left of a control this size, only that part of it is
// kept (a GIF or JPEG declaring a huge size costs what the control shows).
std::optional<Image> decode_picture(std::string_view bytes, Size at_least = {}, Size visible = {});

// A picture's twin for screens of two pixels per point: the same picture
// made at twice its size, drawn in its place there. Both stay in memory
// for the whole run (built-in pictures); set up before the first window.
void AddSharpTwin(std::string_view one, std::string_view two);
// Every pair of a built-in picture folder's sharp_twins() (art/*.h).
inline void AddSharpTwins(std::span<const std::pair<std::string_view, std::string_view>> twins) {
  for (const auto& [one, two] : twins) AddSharpTwin(one, two);
}
// The twin of pictures with these bytes, or nothing. GUI thread.
std::optional<std::string_view> SharpTwin(std::string_view bytes);

// The size the picture declares, read from its header alone; nothing for
// bytes that are no picture.
std::optional<Size> picture_size(std::string_view bytes);

// Where a background picture goes in a control of `box` size: a picture at
// least as large as the box in both directions is scaled to cover it and
// centred; a smaller one stands at the top left in its own size.
Rect background_placement(Size picture, Size box);

// A picture scaled, larger or smaller, to cover the whole box, keeping its
// proportions and centred (what spills over is cut).
Rect cover_placement(Size picture, Size box);

// `src` resampled to `to` (bilinear; premultiplied pixels stay premultiplied).
Image scale_image(const Image& src, Size to);

// A picture made ready for a box that scales its picture to cover it, so
// that the GUI thread only copies it: decoded at reduced scale and scaled to
// the size it is drawn at. Made by workers, which may take their time.
struct PreparedPicture {
  Size box;     // the box it was made for
  Rect place;   // where it goes in that box
  Image image;  // place.width x place.height
};
// Nothing when the bytes do not decode, the box is empty, or the picture is
// not larger than the box (drawing a small one costs nothing worth saving).
std::shared_ptr<const PreparedPicture> prepare_cover_picture(std::string_view bytes, Size box);

}  // namespace velk::tk
