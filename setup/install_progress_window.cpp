#include "setup/install_progress_window.h"

#include <cstdio>
#include <string_view>

#include "art/setup.h"
#include "setup/install_run.h"
#include "setup/install_window.h"

namespace velk {

using namespace tk;
namespace art_setup = art::setup;

namespace {

// Where the installation stands; one installation runs at a time.
struct Progress {
  Text folder;              // the folder box's text when Install was pressed
  bool unpacking = false;   // the worker writes the files
  bool unpacked = false;    // the archive is unpacked and deleted
  bool failed = false;
  bool mark_passed = false; // the 15-second mark has come
};
Progress progress;

// The folder of a try that installed every file but could not make the
// shortcut: another try with the same folder makes only the shortcut.
Text installed_without_shortcut;

// A try of the shortcut alone comes this soon.
constexpr int kShortcutOnlyMs = 300;

void show_failure(Form& w, const std::string& why, std::string_view picture = art_setup::failed) {
  std::fprintf(stderr, "VelkSetup: %s\n", why.c_str());
  progress.failed = true;
  w["时钟2"].set_timer_period(0);
  w["图片框1"].set_picture(Bytes(picture));
  w["图片框1"].set_pointer(Pointer::Hand);
}

// The shortcut, the finish picture, 3 s, the end.
void finish(Form& w) {
  if (!MakeShortcut(Installer(), progress.folder)) {
    // Velk itself is installed and says so; the archive stays for the
    // next try, which makes only the shortcut.
    installed_without_shortcut = progress.folder;
    EnsureArchive(Installer());
    show_failure(w, "Velk is installed, but the desktop shortcut could not be made", art_setup::shortcut_failed);
    return;
  }
  installed_without_shortcut.clear();
  DeleteArchive(Installer());
  w["图片框1"].set_picture(Bytes(art_setup::finished));
  app().wait_ms(kFinishPictureMs);
  app().exit_program(0);
}

// The worker's report, on the GUI thread.
void unpacking_ended(Form& w, const UnpackResult& result) {
  progress.unpacking = false;
  if (!result.ok) {
    show_failure(w, "the installation failed: " + result.error);
    return;
  }
  progress.unpacked = true;
  if (progress.mark_passed) finish(w);
}

// The folder (one level), 300 ms, the unpack, 300 ms, the archive deleted:
// on a worker, so the window keeps drawing while the files are written.
void install(Worker& worker, WindowId window, Text folder) {
  const InstallerSetup& setup = Installer();
  EnsureArchive(setup);
  CreateInstallFolder(folder);
  worker.wait_ms(300);
  UnpackResult result = UnpackInto(setup, folder);
  worker.wait_ms(300);
  // A failed installation keeps the archive for another try.
  if (result.ok) DeleteArchive(setup);
  worker.update(window, [result = std::move(result)](Form& w) { unpacking_ended(w, result); });
}

void on_created(EventArgs& e) {
  Form& w = e.form;
  w["时钟2"].set_timer_period(kFinishMarkMs);
  progress = {};
  if (Form* first = app().find(InstallWindowDef())) {
    first->window().set_visible(false);  // it stays, and keeps the folder
    progress.folder = (*first)["编辑框1"].text();
  }
  if (!installed_without_shortcut.empty() && installed_without_shortcut == progress.folder) {
    progress.unpacked = true;
    w["时钟2"].set_timer_period(kShortcutOnlyMs);
    return;
  }
  installed_without_shortcut.clear();
  progress.unpacking = true;
  app().start_worker([window = w.id(), folder = progress.folder](Worker& worker) { install(worker, window, folder); });
}

// The 15-second mark, counted from the window's opening: the finish comes
// now, or as soon as the unpacking has ended.
void on_时钟2_timer(EventArgs& e) {
  e.form["时钟2"].set_timer_period(0);
  progress.mark_passed = true;
  if (progress.unpacked) finish(e.form);
}

// The desktop's close (the window manager's button, Alt+F4) while the
// files are being written is refused: the first window would come back
// with the unpack still running, and a second Install would start a second
// one over the same files.
void on_close_requested(EventArgs& e) {
  if (progress.unpacking) e.allow = false;
}

// After a failure, a press on the picture goes back to the first window.
void on_图片框1_clicked(EventArgs& e) {
  if (progress.failed) app().close(e.form);
}

FormDef make_install_progress_window() {
  FormDef def{
      "InstallProgressWindow",
      {50, 50, 200, 200},
      {
          Spoken("安装进度", {"图片框1", Kind::PictureBox, 0, 0, 200, 200}, AccessRole::Picture),
          {"时钟2", Kind::Timer, 144, 104, 0, 0, "图片框1"},
          TimerRow("时钟1", 0),
          // The ZIP component ZIP压缩1 is UnpackArchive here, not a control.
      },
      {
          {"", Event::Created, on_created},
          {"", Event::CloseRequested, on_close_requested},
          {"时钟2", Event::TimerFired, on_时钟2_timer},
          {"图片框1", Event::Clicked, on_图片框1_clicked},
      },
      "Velk 安装",
  };
  def.looks = {
      {"", {}, {}, art_setup::progress},
      {"图片框1", art_setup::progress},
  };
  return def;
}

}  // namespace

const FormDef& InstallProgressWindowDef() {
  static const FormDef def = make_install_progress_window();
  return def;
}

}  // namespace velk
