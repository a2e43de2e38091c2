#pragma once
// The keys of every browser, for the browser window: they act when the page
// has not taken them (a text field of the page keeps its keys).
#include <gtk/gtk.h>

namespace velk::tk {

// What the keys do to the page shown.
class PageActions {
 public:
  virtual void reload(bool past_cache) = 0;
  virtual void back() = 0;
  virtual void forward() = 0;
  virtual void stop() = 0;
  virtual void find() = 0;
  virtual void zoom(int steps) = 0;  // 0: back to 100 %
  virtual void print() = 0;
  virtual void toggle_full_screen() = 0;

 protected:
  ~PageActions() = default;
};

// When a key is offered: before the page sees it, or after the page left it.
// Alt+Left and Alt+Right come before the page, which would otherwise take
// them; every other key of the browser only when the page has not.
enum class KeyStage { BeforePage, AfterPage };

// Acts on a browser key of that stage; false for any other key.
bool RunPageKey(PageActions& page, const GdkEventKey& key, KeyStage stage);

// The zoom level `steps` steps from `level` along the usual stops (30 % to
// 300 %); 0 steps: 100 %.
double NextZoomLevel(double level, int steps);

}  // namespace velk::tk
