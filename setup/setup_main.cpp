// The VelkSetup program: writes its payload beside itself, shows the install
// window and runs until the installation ends it (code 0) or its close
// button does.
#include <memory>

#include "art/setup.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "setup/install_run.h"
#include "setup/install_window.h"
#include "setup/payload_blob.h"
#include "toolkit/app.h"
#include "toolkit/gtk/gtk_backend.h"
#include "toolkit/picture.h"

int main() {
  using namespace velk;
  Installer() = ProgramInstallerSetup(EmbeddedPayload());
  // The archive's temporary file of a run killed while writing it.
  RemoveStaleTemporaryFiles(native_path(Installer().run_directory), kTemporaryMarker);
  tk::App app(std::make_unique<tk::GtkBackend>());
  // The built-in pictures' twins, drawn on a screen of two pixels a point.
  tk::AddSharpTwins(art::setup::sharp_twins());
  app.set_main_window(InstallWindowDef());
  app.show(InstallWindowDef());
  app.run();
  app.exit_program(0);
}
