// The web engine getting ready ahead of the first page, on the headless
// backend: a rest on a page's control or the start of typing asks for it,
// a crossing pointer and an idle window do not.
#include <gtest/gtest.h>

#include "shell/page_warmup.h"
#include "tests/shell/shell_fixture.h"

namespace velk {
namespace {

using namespace tk;
using test::ShellTest;

class PageWarmup : public ShellTest {
 protected:
  int asked() { return backend().web_view_preparations; }
};

TEST_F(PageWarmup, AnIdleHomeWindowAsksForNothing) {
  start();
  app().wait_ms(20000);  // the rotations, the workers and the hint timers run
  EXPECT_EQ(asked(), 0);
}

TEST_F(PageWarmup, ARestOnAPagesControlAsksOnce) {
  Form& w = start();
  // Controls of each kind that open a page: a tile, the go and search
  // buttons.
  for (const char* name : {"标签7", "回车", "搜索"}) {
    SCOPED_TRACE(name);
    const int before = asked();
    hover(w[name]);
    app().wait_ms(kPageWarmupRestMs - 1);
    EXPECT_EQ(asked(), before);
    app().wait_ms(1);
    EXPECT_EQ(asked(), before + 1);
  }
}

TEST_F(PageWarmup, APointerThatMovesOnBeforeTheRestAsksForNothing) {
  Form& w = start();
  hover(w["标签1"]);
  app().wait_ms(kPageWarmupRestMs / 2);
  app().mouse_moved(w, {450, 20});  // the title strip opens no page
  app().wait_ms(1000);
  EXPECT_EQ(asked(), 0);
}

TEST_F(PageWarmup, StartingToTypeAnAddressOrASearchAsks) {
  Form& w = start();
  for (const char* hint : {"透明标签3", "透明标签2"}) {
    const int before = asked();
    click(w[hint]);
    EXPECT_EQ(asked(), before + 1) << hint;
  }
}

}  // namespace
}  // namespace velk
