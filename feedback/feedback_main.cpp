// The VelkFeedback program: shows the feedback window and runs the message
// loop until the close button or a successful send ends it. It takes no
// arguments and keeps no files.
#include <memory>

#include "art/feedback_window.h"
#include "feedback/feedback_window.h"
#include "toolkit/app.h"
#include "toolkit/gtk/gtk_backend.h"
#include "toolkit/picture.h"

int main() {
  using namespace velk;
  tk::App app(std::make_unique<tk::GtkBackend>());
  // The built-in pictures' twins, drawn on a screen of two pixels a point.
  tk::AddSharpTwins(art::feedback_window::sharp_twins());
  app.set_main_window(FeedbackWindowDef());
  app.show(FeedbackWindowDef());
  app.run();
  app.exit_program(0);
}
