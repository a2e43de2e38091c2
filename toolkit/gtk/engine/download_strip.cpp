/*
 * Builds the download strip's rows and keeps them in step with the shared download list. The
 * constructor subscribes update to list changes. update shows only the last kShown downloads,
 * reuses a row's widgets while its download keeps the same state, and rebuilds it in place when
 * the state changes, since each state has its own buttons. Buttons hold a shared_ptr to their
 * download, and the destructor stops listening before destroying the box.
 */
#include "toolkit/gtk/engine/download_strip.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>

#include "toolkit/gtk/engine/downloads.h"
#include "toolkit/gtk/engine/engine_texts.h"
#include "toolkit/gtk/engine/strip_button.h"

namespace velk::tk {

namespace {

// The strip has room for two beside the search box on a 1280-pixel screen.
constexpr size_t kShown = 2;

// Uses 1024-based steps. For example, 1536 gives "1.5 KB" and 5,000,000 gives "4.8 MB".
std::string amount(double bytes) {
  char text[32];
  if (bytes < 1024)
    std::snprintf(text, sizeof text, "%.0f B", bytes);
  else if (bytes < 1024 * 1024)
    std::snprintf(text, sizeof text, "%.1f KB", bytes / 1024);
  else if (bytes < 1024.0 * 1024 * 1024)
    std::snprintf(text, sizeof text, "%.1f MB", bytes / (1024 * 1024));
  else
    std::snprintf(text, sizeof text, "%.2f GB", bytes / (1024.0 * 1024 * 1024));
  return text;
}

std::string progress_text(const Download& d) {
  switch (d.state) {
    case Download::State::Running: {
      std::string text = amount(double(d.received));
      if (d.total > 0) {
        char percent[16];
        // The int conversion truncates, so 999 of 1000 bytes shows 99%.
        std::snprintf(percent, sizeof percent, " %d%%", int(100.0 * double(d.received) / double(d.total)));
        text += " / " + amount(double(d.total)) + percent;
      }
      // The speed is received bytes over all elapsed time, left out until 0.2 s have passed.
      if (d.seconds > 0.2) text += "  " + amount(double(d.received) / d.seconds) + "/s";
      return text;
    }
    case Download::State::Done: return amount(double(d.received)) + utf8(u8"  已完成");
    case Download::State::Cancelled: return utf8(u8"已取消");
    case Download::State::Failed: return utf8(u8"失败：") + d.error;
  }
  return {};
}

// The buttons hold the download while they live.
void on_click(GtkWidget* button, const std::shared_ptr<Download>& d, void (*act)(Download&)) {
  // The copy lives on the heap as object data; the destroy notify deletes it when the button is
  // finalized.
  auto* held = new std::shared_ptr<Download>(d);
  g_object_set_data_full(G_OBJECT(button), "download", held,
                         [](gpointer p) { delete static_cast<std::shared_ptr<Download>*>(p); });
  // The unary + turns the captureless lambda into a plain function matching "clicked". The action
  // pointer travels as user data.
  g_signal_connect(button, "clicked", G_CALLBACK(+[](GtkButton* b, gpointer act) {
                     auto* held = static_cast<std::shared_ptr<Download>*>(g_object_get_data(G_OBJECT(b), "download"));
                     reinterpret_cast<void (*)(Download&)>(act)(**held);
                   }),
                   reinterpret_cast<gpointer>(act));
}

void show_name(GtkWidget* label, const Download& d) {
  gtk_label_set_text(GTK_LABEL(label), d.name.empty() ? utf8(u8"下载") : d.name.c_str());
  // The strip gives the label its minimum width: long names are cut in the
  // middle at 24 characters, short ones shown whole.
  gtk_label_set_width_chars(GTK_LABEL(label), std::min<int>(24, int(g_utf8_strlen(gtk_label_get_text(GTK_LABEL(label)), -1))));
  // The full path appears as a tooltip only once a folder has been chosen.
  gtk_widget_set_tooltip_text(label, d.folder.empty() ? nullptr : d.path().c_str());
}

// Hands back the two labels so that update can refresh their text without rebuilding. A running
// download gets a cancel button; a done one gets open, open-folder and forget buttons; a cancelled
// or failed one gets only forget.
GtkWidget* item(const std::shared_ptr<Download>& d, GtkWidget** name_label, GtkWidget** progress_label) {
  GtkWidget* row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 2);
  GtkWidget* name = gtk_label_new("");
  gtk_label_set_ellipsize(GTK_LABEL(name), PANGO_ELLIPSIZE_MIDDLE);
  show_name(name, *d);
  *name_label = name;
  GtkWidget* progress = gtk_label_new(progress_text(*d).c_str());
  *progress_label = progress;
  gtk_box_pack_start(GTK_BOX(row), name, FALSE, FALSE, 2);
  gtk_box_pack_start(GTK_BOX(row), progress, FALSE, FALSE, 2);
  if (d->state == Download::State::Running) {
    GtkWidget* cancel = StripButton(utf8(u8"取消"));
    on_click(cancel, d, [](Download& x) { CancelDownload(x); });
    gtk_box_pack_start(GTK_BOX(row), cancel, FALSE, FALSE, 0);
  } else {
    if (d->state == Download::State::Done) {
      GtkWidget* open = StripButton(utf8(u8"打开"));
      on_click(open, d, [](Download& x) { OpenDownloaded(x, false); });
      GtkWidget* folder = StripButton(utf8(u8"打开文件夹"));
      on_click(folder, d, [](Download& x) { OpenDownloaded(x, true); });
      gtk_box_pack_start(GTK_BOX(row), open, FALSE, FALSE, 0);
      gtk_box_pack_start(GTK_BOX(row), folder, FALSE, FALSE, 0);
    }
    GtkWidget* forget = StripButton(utf8(u8"×"), utf8(u8"从列表中移除"));
    on_click(forget, d, [](Download& x) { ForgetDownload(x); });
    gtk_box_pack_start(GTK_BOX(row), forget, FALSE, FALSE, 0);
  }
  return row;
}

}  // namespace

DownloadStrip::DownloadStrip() {
  box_ = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  // Sinks the floating reference so the box survives while not in a container; the destructor both
  // destroys and releases it.
  g_object_ref_sink(box_);
  // The callback captures this; only StopListening in the destructor ends it.
  listening_ = ListenToDownloads([this] { update(); });
  // Shows downloads that began before the strip existed.
  update();
}

DownloadStrip::~DownloadStrip() {
  StopListening(listening_);
  gtk_widget_destroy(box_);
  g_object_unref(box_);
}

void DownloadStrip::update() {
  const auto& all = Downloads();
  // With 5 downloads, only indexes 3 and 4 are shown.
  const size_t first = all.size() > kShown ? all.size() - kShown : 0;
  // Keyed by the download's address. Each row reused or replaced leaves rows_, so what remains
  // there afterwards is stale.
  std::map<const void*, Row> kept;
  for (size_t i = first; i < all.size(); ++i) {
    const auto& d = all[i];
    auto old = rows_.find(d.get());
    // The state is unchanged, so the buttons still fit; only the texts are refreshed.
    if (old != rows_.end() && old->second.state == d->state) {
      show_name(old->second.name, *d);
      gtk_label_set_text(GTK_LABEL(old->second.progress), progress_text(*d).c_str());
      kept.emplace(d.get(), old->second);
      rows_.erase(old);
      continue;
    }
    Row row{};
    row.widget = item(d, &row.name, &row.progress);
    row.state = d->state;
    gtk_box_pack_start(GTK_BOX(box_), row.widget, FALSE, FALSE, 0);
    gtk_widget_show_all(row.widget);
    if (old != rows_.end()) {
      // In the place of the row it replaces.
      int at = 0;
      // The old row's position is read before it is destroyed; the new row, packed last, moves
      // into that place.
      gtk_container_child_get(GTK_CONTAINER(box_), old->second.widget, "position", &at, nullptr);
      gtk_box_reorder_child(GTK_BOX(box_), row.widget, at);
      gtk_widget_destroy(old->second.widget);
      rows_.erase(old);
    }
    kept.emplace(d.get(), row);
  }
  for (auto& [key, row] : rows_) gtk_widget_destroy(row.widget);  // forgotten, or no longer among the newest
  rows_ = std::move(kept);
  // Hidden when there is nothing to show.
  gtk_widget_set_visible(box_, !rows_.empty());
}

}  // namespace velk::tk
