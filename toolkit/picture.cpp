/*
 * Turns GIF, JPEG and BMP bytes into Image values of opaque 0xFFRRGGBB pixels, with 0 where
 * nothing was drawn. sniff_picture picks a decoder by the leading bytes. decode_picture derives a
 * pixel cap from the box, and each decoder refuses a picture over that cap or over sane_size
 * before allocating. picture_size reads only the header. A process-wide table maps each built-in
 * picture to its sharp twin and is indexed by content on the first lookup. cover_placement,
 * scale_image and prepare_cover_picture turn a decoded picture into one already sized to cover a
 * box.
 */
#include "toolkit/picture.h"

#include <gif_lib.h>
#include <jpeglib.h>

#include <algorithm>
#include <bit>
#include <csetjmp>
#include <cstring>
#include <memory>
#include <unordered_map>

namespace velk::tk {

namespace {

// Alpha is always 0xFF, so a premultiplied pixel and a straight pixel are the same word.
uint32_t argb(uint8_t r, uint8_t g, uint8_t b) {
  return 0xFF000000u | (uint32_t{r} << 16) | (uint32_t{g} << 8) | b;
}

// The product is taken in int64_t, and it can still refuse what each side allows. For example,
// 10000x10000 passes both side checks but is 100M pixels, over kMaxPicturePixels.
bool sane_size(int64_t w, int64_t h) {
  return w > 0 && h > 0 && w <= kMaxPictureSide && h <= kMaxPictureSide &&
         w * h <= kMaxPicturePixels;
}

// ---------------------------------------------------------------- GIF

struct GifSource {
  std::string_view bytes;
  // Read position in `bytes`; read_gif_bytes clamps each read, so it never passes bytes.size().
  size_t offset = 0;
};

// The input callback given to DGifOpen. It copies at most what is left and treats a negative
// request as 0. Near the end it returns fewer bytes than asked, which giflib sees as a short read.
int read_gif_bytes(GifFileType* gif, GifByteType* out, int wanted) {
  auto* src = static_cast<GifSource*>(gif->UserData);
  size_t n = std::min(static_cast<size_t>(std::max(wanted, 0)), src->bytes.size() - src->offset);
  std::memcpy(out, src->bytes.data() + src->offset, n);
  src->offset += n;
  return static_cast<int>(n);
}

// Rows of an interlaced image come in four passes.
int interlaced_row(int index, int height) {
  // Passes start at rows 0, 4, 2 and 1, stepping by 8, 8, 4 and 2. For height 10 the rows run 0,8
  // | 4 | 2,6 | 1,3,5,7,9, so index 3 skips 2 and then 1 rows and gives row 2. An index at or past
  // the height gives -1.
  constexpr int start[4] = {0, 4, 2, 1}, step[4] = {8, 8, 4, 2};
  for (int pass = 0; pass < 4; ++pass) {
    const int rows = start[pass] < height ? (height - start[pass] + step[pass] - 1) / step[pass] : 0;
    if (index < rows) return start[pass] + index * step[pass];
    index -= rows;
  }
  return -1;
}

// Only the first frame is read, record by record: the frames after it are
// never decoded, however many and large they are.
std::optional<Image> decode_gif(std::string_view bytes, Size visible, int64_t cap) {
  GifSource src{bytes};
  int error = 0;
  // The guard below closes the handle on every return after a successful open.
  GifFileType* gif = DGifOpen(&src, read_gif_bytes, &error);
  if (!gif) return std::nullopt;
  std::unique_ptr<GifFileType, void (*)(GifFileType*)> guard(gif, [](GifFileType* g) {
    int e = 0;
    DGifCloseFile(g, &e);
  });
  // The screen size is checked before anything is allocated, so a huge declared canvas costs
  // nothing.
  if (!sane_size(gif->SWidth, gif->SHeight) || int64_t{gif->SWidth} * gif->SHeight > cap) return std::nullopt;
  // Taken from the last graphics control extension before the image descriptor; without one, no
  // index is transparent.
  int transparent = NO_TRANSPARENT_COLOR;
  for (;;) {
    GifRecordType type;
    if (DGifGetRecordType(gif, &type) == GIF_ERROR) return std::nullopt;
    // The stream ended before any image, so there is no frame to give.
    if (type == TERMINATE_RECORD_TYPE) return std::nullopt;
    if (type == EXTENSION_RECORD_TYPE) {
      int code = 0;
      GifByteType* block = nullptr;
      if (DGifGetExtension(gif, &code, &block) == GIF_ERROR) return std::nullopt;
      GraphicsControlBlock gcb;
      // block[0] is the sub-block's length byte, and its data follows.
      if (code == GRAPHICS_EXT_FUNC_CODE && block && DGifExtensionToGCB(block[0], block + 1, &gcb) == GIF_OK)
        transparent = gcb.TransparentColor;
      // The extension's remaining sub-blocks are read past until giflib hands back a null block.
      while (block)
        if (DGifGetExtensionNext(gif, &block) == GIF_ERROR) return std::nullopt;
      continue;
    }
    if (type == IMAGE_DESC_RECORD_TYPE) break;
  }
  if (DGifGetImageDesc(gif) == GIF_ERROR) return std::nullopt;
  const GifImageDesc& d = gif->Image;
  // A frame's own colour map takes precedence over the global one.
  const ColorMapObject* map = d.ColorMap ? d.ColorMap : gif->SColorMap;
  // The frame is checked separately from the screen. Left and Top may place it partly outside the
  // canvas, and the loop clips it.
  if (!map || !sane_size(d.Width, d.Height)) return std::nullopt;

  // Only the part that is shown is kept.
  Image img;
  // The canvas is clipped to the visible part. For example, a 5000x4000 screen shown in 800x600
  // allocates 480,000 pixels.
  img.width = visible.width > 0 ? std::min<int>(gif->SWidth, visible.width) : gif->SWidth;
  img.height = visible.height > 0 ? std::min<int>(gif->SHeight, visible.height) : gif->SHeight;
  // Zero is transparent: canvas pixels the frame does not cover stay empty.
  img.pixels.assign(static_cast<size_t>(img.width) * img.height, 0);
  std::vector<GifPixelType> line(static_cast<size_t>(d.Width));
  for (int i = 0; i < d.Height; ++i) {
    // A truncated file still gives the rows read so far.
    if (DGifGetLine(gif, line.data(), d.Width) == GIF_ERROR) break;
    const int y = d.Interlace ? interlaced_row(i, d.Height) : i;
    const int cy = d.Top + y;
    // Only non-interlaced rows arrive top to bottom, so only they can end the loop early;
    // interlaced rows out of sight are skipped one by one.
    if (!d.Interlace && cy >= img.height) break;  // the rest is out of sight
    if (y < 0 || cy < 0 || cy >= img.height) continue;
    for (int x = 0; x < d.Width; ++x) {
      const int cx = d.Left + x;
      if (cx < 0 || cx >= img.width) continue;
      const int index = line[static_cast<size_t>(x)];
      // Transparent pixels and indices beyond the colour map leave the canvas at 0.
      if (index == transparent || index >= map->ColorCount) continue;
      const GifColorType& c = map->Colors[index];
      img.pixels[static_cast<size_t>(cy) * img.width + cx] = argb(c.Red, c.Green, c.Blue);
    }
  }
  return img;
}

// ---------------------------------------------------------------- JPEG

struct JpegError {
  // Kept as the first member, so the library's err pointer can be cast back to the JpegError that
  // holds the jump buffer.
  jpeg_error_mgr mgr;
  std::jmp_buf jump;
};

// Direct BGRA output needs the library's extended colour spaces. Without them kJpegBgra is never
// used, because `direct` is false.
constexpr bool kLittleEndian = std::endian::native == std::endian::little;
#ifdef JCS_EXTENSIONS
constexpr bool kJpegHasBgra = true;
constexpr J_COLOR_SPACE kJpegBgra = JCS_EXT_BGRA;
#else
constexpr bool kJpegHasBgra = false;
constexpr J_COLOR_SPACE kJpegBgra = JCS_RGB;
#endif

// Installed as error_exit, which must not return; it jumps back to the decoder's setjmp.
[[noreturn]] void jpeg_fail(j_common_ptr info) {
  std::longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1);
}

// Warnings and trace messages are dropped.
void jpeg_quiet(j_common_ptr, int) {}

std::optional<Image> decode_jpeg(std::string_view bytes, Size at_least, Size visible, int64_t cap) {
  jpeg_decompress_struct info;
  JpegError err;
  info.err = jpeg_std_error(&err.mgr);
  err.mgr.error_exit = jpeg_fail;
  err.mgr.emit_message = jpeg_quiet;
  // Everything the jump can skip lives outside this frame's locals.
  auto img = std::make_unique<Image>();
  std::vector<uint8_t> row;
  // Nonzero when jpeg_fail jumped. Any library error from here to the last scanline ends on this
  // branch, which destroys the decompressor.
  if (setjmp(err.jump)) {
    jpeg_destroy_decompress(&info);
    return std::nullopt;
  }
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(bytes.data()),
               static_cast<unsigned long>(bytes.size()));
  // TRUE makes a stream with no image an error, which reaches the setjmp branch.
  jpeg_read_header(&info, TRUE);
  // No cap check yet: the cap applies to the output size after reduction.
  if (!sane_size(info.image_width, info.image_height)) {
    jpeg_destroy_decompress(&info);
    return std::nullopt;
  }
  // Each output pixel as a whole 0xFFRRGGBB word where the library can (its
  // BGRA order is that word on a little-endian machine).
  constexpr bool direct = kLittleEndian && kJpegHasBgra;
  info.out_color_space = direct ? kJpegBgra : JCS_RGB;
  // The smallest scale n/8 whose output still covers `at_least` (the
  // library's IDCT does the reduction, at a fraction of the full cost).
  info.scale_num = 8;
  // 8/8 is full size, kept when there is no `at_least` or when no smaller n covers it.
  info.scale_denom = 8;
  if (at_least.width > 0 && at_least.height > 0) {
    // A 4000x3000 picture with at_least 900x600 gets 500x375 at n=1, too small, then 1000x750 at
    // n=2, which covers it, so it is decoded at 2/8.
    for (unsigned n = 1; n < 8; ++n) {
      if ((info.image_width * n + 7) / 8 >= static_cast<unsigned>(at_least.width) &&
          (info.image_height * n + 7) / 8 >= static_cast<unsigned>(at_least.height)) {
        info.scale_num = n;
        break;
      }
    }
  }
  // Fills output_width and output_height for the chosen scale; the cap below is checked against
  // these.
  jpeg_calc_output_dimensions(&info);
  if (int64_t{info.output_width} * info.output_height > cap) {
    jpeg_destroy_decompress(&info);
    return std::nullopt;
  }
  jpeg_start_decompress(&info);
  // The row buffer and the in-place writes assume 4 or 3 bytes a pixel, so any other count is
  // refused.
  if (info.output_components != (direct ? 4 : 3)) {
    jpeg_destroy_decompress(&info);
    return std::nullopt;
  }
  // Only the part that is shown is kept: rows below it are not decoded.
  const int full_width = static_cast<int>(info.output_width);
  img->width = visible.width > 0 ? std::min(full_width, visible.width) : full_width;
  img->height = static_cast<int>(info.output_height);
  if (visible.height > 0) img->height = std::min(img->height, visible.height);
  img->pixels.assign(static_cast<size_t>(img->width) * img->height, 0);
  // Whole rows of 32-bit pixels go straight into the image; others pass
  // through one row of the library's output.
  const bool in_place = direct && img->width == full_width;
  if (!in_place) row.resize(static_cast<size_t>(full_width) * (direct ? 4 : 3));
  // output_scanline counts the rows read so far; the loop stops at the kept height.
  while (info.output_scanline < static_cast<JDIMENSION>(img->height)) {
    int y = static_cast<int>(info.output_scanline);
    uint32_t* out = &img->pixels[static_cast<size_t>(y) * img->width];
    JSAMPROW rows[1] = {in_place ? reinterpret_cast<JSAMPROW>(out) : row.data()};
    // If a row does not come, the rows left stay 0.
    if (jpeg_read_scanlines(&info, rows, 1) != 1) break;
    if (in_place) continue;
    if (direct)
      std::memcpy(out, row.data(), static_cast<size_t>(img->width) * 4);
    else
      for (int x = 0; x < img->width; ++x) out[x] = argb(row[x * 3], row[x * 3 + 1], row[x * 3 + 2]);
  }
  // What lies below the shown part is never decoded.
  jpeg_abort_decompress(&info);
  jpeg_destroy_decompress(&info);
  // The pixels move out of the heap Image, and unique_ptr frees the emptied shell.
  return std::move(*img);
}

// ---------------------------------------------------------------- BMP

uint32_t le32(std::string_view b, size_t at) {
  // Reading past the end gives 0. Callers then refuse the result, such as a header size of 0 or a
  // width of 0.
  if (at + 4 > b.size()) return 0;
  auto u = [&](size_t i) { return static_cast<uint32_t>(static_cast<uint8_t>(b[at + i])); };
  return u(0) | u(1) << 8 | u(2) << 16 | u(3) << 24;
}
uint32_t le16(std::string_view b, size_t at) {
  if (at + 2 > b.size()) return 0;
  return static_cast<uint8_t>(b[at]) | static_cast<uint32_t>(static_cast<uint8_t>(b[at + 1])) << 8;
}

std::optional<Image> decode_bmp(std::string_view b, int64_t cap) {
  // 26 bytes is enough to read the file header and the core header's size fields.
  if (b.size() < 26) return std::nullopt;
  const size_t pixel_offset = le32(b, 10);
  const uint32_t header_size = le32(b, 14);
  int64_t w, h;
  unsigned bits, compression = 0, colours = 0;
  // The core header holds 16-bit sizes, and its height is read as signed.
  if (header_size == 12) {  // the old core header
    w = le16(b, 18);
    h = static_cast<int16_t>(le16(b, 20));
    bits = le16(b, 24);
  } else if (header_size >= 40 && b.size() >= 54) {
    w = static_cast<int32_t>(le32(b, 18));
    h = static_cast<int32_t>(le32(b, 22));
    bits = le16(b, 28);
    compression = le32(b, 30);
    colours = le32(b, 46);
  } else {
    return std::nullopt;
  }
  // A negative height means the rows are stored top row first.
  const bool top_down = h < 0;
  h = h < 0 ? -h : h;
  if (!sane_size(w, h) || int64_t{w} * h > cap) return std::nullopt;
  if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32) return std::nullopt;
  // Uncompressed, or 32-bit bitfields, which are read the same way as uncompressed BGRX.
  if (!(compression == 0 || (compression == 3 && bits == 32))) return std::nullopt;

  std::vector<uint32_t> palette;
  if (bits <= 8) {
    // A colour count of 0 means 2^bits entries; the count is capped at 256 either way.
    size_t count = colours ? colours : (1u << bits);
    count = std::min<size_t>(count, 256);
    // Core-header palettes hold 3-byte entries and others 4-byte entries. The palette starts right
    // after the header.
    size_t entry = header_size == 12 ? 3 : 4;
    size_t at = 14 + header_size;
    // A truncated palette keeps the entries that fit. Indices past it become opaque black below.
    for (size_t i = 0; i < count && at + i * entry + 3 <= b.size(); ++i) {
      auto c = [&](size_t k) { return static_cast<uint8_t>(b[at + i * entry + k]); };
      palette.push_back(argb(c(2), c(1), c(0)));
    }
    if (palette.empty()) return std::nullopt;
  }
  // Rows are padded to 4 bytes: 5 pixels at 24 bits is 120 bits, which rounds up to 16 bytes.
  const size_t stride = ((static_cast<size_t>(w) * bits + 31) / 32) * 4;
  if (pixel_offset > b.size()) return std::nullopt;
  Image img;
  img.width = static_cast<int>(w);
  img.height = static_cast<int>(h);
  img.pixels.assign(static_cast<size_t>(w) * h, 0);
  for (int64_t row = 0; row < h; ++row) {
    size_t at = pixel_offset + static_cast<size_t>(row) * stride;
    // Rows past the end of the bytes stay 0.
    if (at + stride > b.size()) break;  // truncated: what arrived is shown
    // Without top_down, the first stored row is the bottom one.
    int64_t y = top_down ? row : h - 1 - row;
    uint32_t* out = &img.pixels[static_cast<size_t>(y) * w];
    auto byte = [&](size_t i) { return static_cast<uint8_t>(b[at + i]); };
    for (int64_t x = 0; x < w; ++x) {
      size_t ux = static_cast<size_t>(x);
      if (bits == 24) {
        out[x] = argb(byte(ux * 3 + 2), byte(ux * 3 + 1), byte(ux * 3));
      } else if (bits == 32) {
        out[x] = argb(byte(ux * 4 + 2), byte(ux * 4 + 1), byte(ux * 4));
      } else {
        unsigned per_byte = 8 / bits;
        // The leftmost pixel sits in the high bits. At 4 bits, x=0 uses a shift of 4 and x=1 a
        // shift of 0.
        unsigned shift = (per_byte - 1 - ux % per_byte) * bits;
        unsigned index = (byte(ux / per_byte) >> shift) & ((1u << bits) - 1);
        out[x] = index < palette.size() ? palette[index] : 0xFF000000u;
      }
    }
  }
  return img;
}

// Reads only the header through the same longjmp error path as decode_jpeg. A malformed header
// gives nothing.
std::optional<Size> jpeg_size(std::string_view bytes) {
  jpeg_decompress_struct info;
  JpegError err;
  info.err = jpeg_std_error(&err.mgr);
  err.mgr.error_exit = jpeg_fail;
  err.mgr.emit_message = jpeg_quiet;
  if (setjmp(err.jump)) {
    jpeg_destroy_decompress(&info);
    return std::nullopt;
  }
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<unsigned long>(bytes.size()));
  jpeg_read_header(&info, TRUE);
  const Size size{static_cast<int>(info.image_width), static_cast<int>(info.image_height)};
  jpeg_destroy_decompress(&info);
  return size;
}

}  // namespace

namespace {
// The pairs as handed over, and, once a HiDPI screen first asks, the same
// by content: a screen of one pixel a point never reads (or pages in) the
// pictures to hash them.
struct SharpTwins {
  // Appended by AddSharpTwin in call order and never hashed there.
  std::vector<std::pair<std::string_view, std::string_view>> added;
  // Keyed by content: hashing a key reads every byte of the picture.
  std::unordered_map<std::string_view, std::string_view> by_content;
  // How many pairs of `added` are already in by_content.
  size_t indexed = 0;
};
SharpTwins& sharp_twins() {
  // A function-local static, built on first use.
  static SharpTwins twins;
  return twins;
}
}  // namespace

void AddSharpTwin(std::string_view one, std::string_view two) { sharp_twins().added.emplace_back(one, two); }

std::optional<std::string_view> SharpTwin(std::string_view bytes) {
  SharpTwins& twins = sharp_twins();
  // Indexes only the pairs added since the last lookup. A later pair with the same content
  // replaces the earlier one.
  for (; twins.indexed < twins.added.size(); ++twins.indexed)
    twins.by_content[twins.added[twins.indexed].first] = twins.added[twins.indexed].second;
  auto it = twins.by_content.find(bytes);
  if (it == twins.by_content.end()) return std::nullopt;
  return it->second;
}

std::optional<Size> picture_size(std::string_view b) {
  switch (sniff_picture(b)) {
    case PictureFormat::Gif:
      // A 6-byte signature followed by the 16-bit width and height of the logical screen.
      if (b.size() < 10) return std::nullopt;
      return Size{static_cast<int>(le16(b, 6)), static_cast<int>(le16(b, 8))};
    case PictureFormat::Jpeg: return jpeg_size(b);
    case PictureFormat::Bmp: {
      if (b.size() < 26) return std::nullopt;
      const int32_t height = static_cast<int32_t>(le32(b, 22));
      // A top-down BMP declares a negative height, so the absolute value is given.
      return Size{static_cast<int>(le32(b, 18)), height < 0 ? -height : height};
    }
    case PictureFormat::Unknown: break;
  }
  return std::nullopt;
}

PictureFormat sniff_picture(std::string_view b) {
  if (b.size() >= 6 && (b.substr(0, 6) == "GIF89a" || b.substr(0, 6) == "GIF87a"))
    return PictureFormat::Gif;
  if (b.size() >= 3 && static_cast<uint8_t>(b[0]) == 0xFF && static_cast<uint8_t>(b[1]) == 0xD8 &&
      static_cast<uint8_t>(b[2]) == 0xFF)
    return PictureFormat::Jpeg;
  if (b.size() >= 2 && b[0] == 'B' && b[1] == 'M') return PictureFormat::Bmp;
  return PictureFormat::Unknown;
}

std::optional<Image> decode_picture(std::string_view bytes, Size at_least, Size visible) {
  // A background is scaled to its box: a picture with far more pixels than
  // the box shows (after a JPEG's own reduction) is refused rather than
  // decoded in full.
  int64_t cap = kMaxPicturePixels;
  // For a 900x600 box the cap is max(540,000 × 16, 1M) = 8,640,000 pixels. For a 100x100 box it is
  // the 1M floor.
  if (at_least.width > 0 && at_least.height > 0)
    cap = std::min(cap, std::max(int64_t{at_least.width} * at_least.height * kBackgroundPixelsPerShown,
                                 kBackgroundPixelsAlways));
  switch (sniff_picture(bytes)) {
    case PictureFormat::Gif: return decode_gif(bytes, visible, cap);
    case PictureFormat::Jpeg: return decode_jpeg(bytes, at_least, visible, cap);
    case PictureFormat::Bmp: return decode_bmp(bytes, cap);
    case PictureFormat::Unknown: return std::nullopt;
  }
  // Reached only by a value outside the enum's listed cases.
  return std::nullopt;
}

Rect background_placement(Size picture, Size box) {
  if (picture.width <= 0 || picture.height <= 0) return {};
  // Smaller in either direction: an 800x600 picture in a 900x600 box stands at the top left at its
  // own size.
  if (picture.width < box.width || picture.height < box.height)
    return {0, 0, picture.width, picture.height};
  return cover_placement(picture, box);
}

Rect cover_placement(Size picture, Size box) {
  if (picture.width <= 0 || picture.height <= 0 || box.width <= 0 || box.height <= 0) return {};
  // The larger ratio makes both sides cover the box. A 1000x750 picture in a 900x600 box takes 0.9
  // and becomes 900x675, placed at (0, -37).
  double scale = std::max(static_cast<double>(box.width) / picture.width,
                          static_cast<double>(box.height) / picture.height);
  int w = static_cast<int>(picture.width * scale + 0.5);
  int h = static_cast<int>(picture.height * scale + 0.5);
  // Rounding could leave a side one pixel short; this keeps the box covered.
  w = std::max(w, box.width);
  h = std::max(h, box.height);
  return {(box.width - w) / 2, (box.height - h) / 2, w, h};
}

Image scale_image(const Image& src, Size to) {
  Image out;
  if (src.width <= 0 || src.height <= 0 || to.width <= 0 || to.height <= 0) return out;
  out.width = to.width;
  out.height = to.height;
  out.pixels.resize(static_cast<size_t>(to.width) * to.height);
  const double sx = static_cast<double>(src.width) / to.width, sy = static_cast<double>(src.height) / to.height;
  for (int y = 0; y < to.height; ++y) {
    // Pixel centres are mapped back and clamped, so edge pixels repeat instead of reading outside
    // the image.
    const double fy = std::clamp((y + 0.5) * sy - 0.5, 0.0, src.height - 1.0);
    const int y0 = static_cast<int>(fy), y1 = std::min(y0 + 1, src.height - 1);
    const double wy = fy - y0;
    for (int x = 0; x < to.width; ++x) {
      const double fx = std::clamp((x + 0.5) * sx - 0.5, 0.0, src.width - 1.0);
      const int x0 = static_cast<int>(fx), x1 = std::min(x0 + 1, src.width - 1);
      const double wx = fx - x0;
      const uint32_t a = src.at(x0, y0), b = src.at(x1, y0), c = src.at(x0, y1), d = src.at(x1, y1);
      uint32_t pixel = 0;
      // Each 8-bit channel, alpha included, is blended separately and rounded. A blend of values
      // of at most 255 stays within 255.
      for (int shift = 0; shift < 32; shift += 8) {
        auto ch = [shift](uint32_t p) { return static_cast<double>((p >> shift) & 0xFF); };
        const double top = ch(a) + (ch(b) - ch(a)) * wx, bottom = ch(c) + (ch(d) - ch(c)) * wx;
        pixel |= static_cast<uint32_t>(top + (bottom - top) * wy + 0.5) << shift;
      }
      out.pixels[static_cast<size_t>(y) * to.width + x] = pixel;
    }
  }
  return out;
}

std::shared_ptr<const PreparedPicture> prepare_cover_picture(std::string_view bytes, Size box) {
  if (box.width <= 0 || box.height <= 0) return nullptr;
  // The box is passed as `at_least` and `visible` is empty, so a JPEG may be reduced and the whole
  // picture is kept.
  std::optional<Image> decoded = decode_picture(bytes, box);
  // The picture must be strictly larger than the box in both directions; otherwise nothing is
  // prepared.
  if (!decoded || decoded->width <= box.width || decoded->height <= box.height) return nullptr;
  auto prepared = std::make_shared<PreparedPicture>();
  prepared->box = box;
  prepared->place = cover_placement({decoded->width, decoded->height}, box);
  // Resampled to the placement's size, which is at least the box in each direction.
  prepared->image = scale_image(*decoded, {prepared->place.width, prepared->place.height});
  return prepared;
}

}  // namespace velk::tk
