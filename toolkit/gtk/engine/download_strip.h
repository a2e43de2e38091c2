#pragma once
// The downloads in the browser window's strip: each with its name, how much
// has come (of how much, in percent when the size is known) and how fast,
// or how it ended; a running one can be cancelled, a finished one opened,
// or its folder. The newest two are shown.
#include <gtk/gtk.h>

#include <map>

#include "toolkit/gtk/engine/downloads.h"

namespace velk::tk {

class DownloadStrip {
 public:
  DownloadStrip();
  ~DownloadStrip();
  DownloadStrip(const DownloadStrip&) = delete;
  DownloadStrip& operator=(const DownloadStrip&) = delete;

  GtkWidget* widget() const { return box_; }

 private:
  // Brings the rows up to date. A row whose download only moved on keeps
  // its widgets, so that a click on its button is never lost to a rebuild.
  void update();

  struct Row {
    GtkWidget* widget;
    GtkWidget* name;
    GtkWidget* progress;
    Download::State state;  // the state it was built for
  };
  GtkWidget* box_;
  std::map<const void*, Row> rows_;  // by download
  unsigned listening_;
};

}  // namespace velk::tk
