#pragma once
// A JPEG decoded whole with libjpeg, without any reduced-scale decode: what a
// program that keeps nothing does with a skin. Shared by the bare GTK window
// (the start-up baseline) and the skin change benchmark.
#include <cairo.h>

#include <cstddef>
#include <cstdio>
#include <string_view>

#include <jpeglib.h>  // after <cstdio>: it needs size_t and FILE

namespace velk::bench {

// The picture at full size as cairo's RGB24; the caller destroys it.
inline cairo_surface_t* decode_jpeg_fully(std::string_view bytes) {
  jpeg_decompress_struct info;
  jpeg_error_mgr errors;
  info.err = jpeg_std_error(&errors);
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
  jpeg_read_header(&info, TRUE);
  info.out_color_space = JCS_EXT_BGRX;  // cairo's RGB24 on a little-endian machine
  jpeg_start_decompress(&info);
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, info.output_width, info.output_height);
  unsigned char* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  while (info.output_scanline < info.output_height) {
    unsigned char* row = data + info.output_scanline * stride;
    jpeg_read_scanlines(&info, &row, 1);
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  cairo_surface_mark_dirty(surface);
  return surface;
}

}  // namespace velk::bench
