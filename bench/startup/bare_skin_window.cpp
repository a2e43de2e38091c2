// The baseline of the start-up benchmark: the least a GTK 3 program must do
// to show what the home window shows first. It maps a borderless 900x600
// window at (50, 50), decodes the built-in JPEG skin with libjpeg and paints
// it scaled to cover the window, then a small marker square at the place the
// benchmark watches (where Velk draws tile 1's face). It links GTK and
// libjpeg only: no web engine, no toolkit of ours.
#include <gtk/gtk.h>
// clang-format off
#include <cstdio>
#include <jpeglib.h>
// clang-format on

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <vector>

#include "art/skins.h"
#include "bench/support/plain_jpeg.h"

namespace {

cairo_surface_t* skin = nullptr;

// The start-up steps in the form Velk writes them (platform/start_steps.h).
void note_start_step(const char* step) {
  if (!std::getenv("VELK_TRACE_START")) return;
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  std::fprintf(stderr, "velk start: %s %.3f\n", step, now.tv_sec * 1e3 + now.tv_nsec / 1e6);
}

gboolean draw_cb(GtkWidget*, cairo_t* cr, gpointer) {
  static bool painted = false;
  if (!painted) {
    painted = true;
    note_start_step("first paint");
    g_idle_add_full(G_PRIORITY_LOW, +[](gpointer) -> gboolean {
      note_start_step("first frame done");
      return G_SOURCE_REMOVE;
    }, nullptr, nullptr);
  }
  const double w = cairo_image_surface_get_width(skin), h = cairo_image_surface_get_height(skin);
  const double scale = std::max(900 / w, 600 / h);
  cairo_save(cr);
  cairo_scale(cr, scale, scale);
  cairo_set_source_surface(cr, skin, 0, 0);
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
  cairo_paint(cr);
  cairo_restore(cr);
  // The marker: (0x12, 0x34, 0x56) around window (204, 255).
  cairo_set_source_rgb(cr, 0x12 / 255.0, 0x34 / 255.0, 0x56 / 255.0);
  cairo_rectangle(cr, 199, 250, 10, 10);
  cairo_fill(cr);
  return FALSE;
}

}  // namespace

int main(int argc, char** argv) {
  note_start_step("main");
  gtk_init(&argc, &argv);
  note_start_step("toolkit");
  skin = velk::bench::decode_jpeg_fully(velk::art::skins::skin3);
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_decorated(GTK_WINDOW(window), FALSE);
  gtk_window_set_resizable(GTK_WINDOW(window), FALSE);
  gtk_window_set_default_size(GTK_WINDOW(window), 900, 600);
  gtk_window_move(GTK_WINDOW(window), 50, 50);
  gtk_window_set_title(GTK_WINDOW(window), "bare");
  GtkWidget* area = gtk_drawing_area_new();
  gtk_widget_set_size_request(area, 900, 600);
  g_signal_connect(area, "draw", G_CALLBACK(draw_cb), nullptr);
  gtk_container_add(GTK_CONTAINER(window), area);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  gtk_widget_show_all(window);
  note_start_step("shown");
  gtk_main();
}
