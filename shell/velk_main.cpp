// The Velk program: initialises the toolkit, registers the exit routine,
// shows the home window (whose created event runs the start-up sequence) and
// runs the message loop until the program ends. It takes no arguments.
#include <unistd.h>

#include <memory>

#include "art/browser_window.h"
#include "art/dialogs.h"
#include "art/main_window.h"
#include "art/search_bar.h"
#include "art/site_picker.h"
#include "art/skin_window.h"
#include "platform/http.h"
#include "platform/paths.h"
#include "platform/start_steps.h"
#include "shell/main_window.h"
#include "shell/shared_state.h"
#include "toolkit/app.h"
#include "toolkit/gtk/gtk_backend.h"
#include "toolkit/picture.h"
#include "toolkit/transparent.h"

int main() {
  using namespace velk;
  NoteStartStep("main");
  // libcurl loads beside the toolkit's start, for the version page.
  StartLoadingHttp();
  // 1. The toolkit; the run directory becomes the current directory.
  tk::App app(std::make_unique<tk::GtkBackend>());
  NoteStartStep("toolkit");
  // The built-in pictures' twins, drawn on a screen of two pixels a point.
  tk::AddSharpTwins(art::main_window::sharp_twins());
  tk::AddSharpTwins(art::browser_window::sharp_twins());
  tk::AddSharpTwins(art::search_bar::sharp_twins());
  tk::AddSharpTwins(art::dialogs::sharp_twins());
  tk::AddSharpTwins(art::site_picker::sharp_twins());
  tk::AddSharpTwins(art::skin_window::sharp_twins());
  if (::chdir(native_path(run_directory()).c_str()) != 0) {
    // Nothing relies on the current directory; every path is built from the
    // run directory.
  }
  // Temporary files of a run killed in the middle of a settings write.
  RemoveDebrisOfKilledRuns();
  // 2. LinkRegex and the three patterns exist (empty) as process-wide state.
  // 3. The exit routine.
  app.set_exit_routine(ExitCleanup);
  // 4. The transparent painter's glyphs, before the first window.
  tk::InitTransparentGlyphs();
  // 5. The home window; 6. the message loop.
  app.set_main_window(MainWindowDef());  // the window system closing it ends the program
  app.show(MainWindowDef());
  NoteStartStep("shown");
  app.run();
  app.exit_program(0);
}
