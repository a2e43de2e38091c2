// The VelkUpdate program: shows its window and runs the update on a worker.
// Once the verified installer has started, it ends; after a refusal the
// window stays with the reason until the user closes it.
#include <csignal>
#include <memory>

#include "art/updater.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "toolkit/app.h"
#include "toolkit/gtk/gtk_backend.h"
#include "toolkit/picture.h"
#include "update/update_run.h"
#include "update/updater_window.h"

int main() {
  using namespace velk;
  // A file-size limit then fails the write (EFBIG), which the window
  // reports, instead of ending the updater without a word.
  std::signal(SIGXFSZ, SIG_IGN);
  // Temporary files of a run killed in the middle of a write (the partial
  // download itself stays: the next run resumes it).
  RemoveStaleTemporaryFiles(native_path(run_directory()), kTemporaryMarker);
  tk::App app(std::make_unique<tk::GtkBackend>());
  // The built-in pictures' twins, drawn on a screen of two pixels a point.
  tk::AddSharpTwins(art::updater::sharp_twins());
  app.set_main_window(UpdaterWindowDef());
  tk::Form& window = app.show(UpdaterWindowDef());
  app.start_worker([id = window.id(), setup = DefaultUpdaterSetup()](tk::Worker& worker) {
    if (RunUpdate(worker, id, setup) != UpdateOutcome::started) return;
    worker.wait_ms(1000);  // "starting the installer" stays readable a moment
    worker.call(id, [](tk::Form&) -> bool { tk::app().exit_program(0); });
  });
  app.run();
  app.exit_program(0);
}
