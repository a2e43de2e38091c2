// A helper of the site picker's crash test: applies picks to tile 7 of the
// tree in argv[1] over and over, alternately 新浪财经 and 环球网, until it is
// killed. It writes one line to standard output once the first pick is done.
#include <unistd.h>

#include <memory>

#include "platform/codepage.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "shell/main_window.h"
#include "shell/shared_state.h"
#include "toolkit/app.h"
#include "toolkit/headless_backend.h"
#include "windows/site_picker_window.h"

int main(int argc, char** argv) {
  using namespace velk;
  if (argc != 2) return 2;
  set_run_directory(utf8_to_gbk(argv[1]));
  tk::App app(std::make_unique<tk::HeadlessBackend>());
  tk::Form& home = app.show(MainWindowDef());
  home["外形框2"].move(home["标签7"].left(), 135, 120, 20);  // the highlight on tile 7
  tk::Form& picker = app.show(SitePickerWindowDef());
  const Text root = run_directory();
  const struct {
    Bytes logo;
    Text title, address;
  } sites[2] = {
      {read_file(root + "\\logo\\tou\\8.ec"), "新浪财经", "http://finance.sina.com.cn/"},
      {read_file(root + "\\logo\\new\\huanq.ec"), "环球网", "http://www.huanqiu.com/"},
  };
  for (unsigned long i = 0;; ++i) {
    const auto& site = sites[i % 2];
    picker["图片框121"].set_picture(site.logo);
    PickedTitle = site.title;
    PickedAddress = site.address;
    ApplyPickedSite();
    if (i == 0 && ::write(1, "picking\n", 8) != 8) return 1;
  }
}
