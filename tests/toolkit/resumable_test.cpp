// Handlers that wait while events go on (Resumable), in virtual time: waits
// of different handlers end on their own time, a handler run again nests
// its earlier runs, a closing window ends its waiting handlers, and a
// waiting timer handler is not fired again.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/toolkit/headless_fixture.h"
#include "toolkit/resumable.h"

namespace velk::tk {
namespace {

using test::HeadlessTest;

// What the handlers did, with the virtual time.
std::vector<std::pair<int64_t, std::string>> g_log;
void note(const std::string& what) { g_log.push_back({app().now_ms(), what}); }

// Waits `ms` given by the control's name: "等3000" waits 3000 ms.
Resumable wait_named(EventArgs e) {
  const std::string name = e.control.name();
  note(name + " begins");
  co_await Wait(std::stoi(name.substr(name.find_first_of("0123456789"))));
  note(name + " ends");
}

Resumable timer_steps([[maybe_unused]] EventArgs e) {
  note("tick");
  co_await Wait(1000);
  note("step");
  co_await Wait(1000);
  note("last step");
}

const FormDef& waiting_form() {
  static const FormDef def{
      "Waiting",
      {0, 0, 300, 100},
      {
          {"等3000", Kind::PictureButton, 0, 0, 50, 20},
          {"等500", Kind::PictureButton, 60, 0, 50, 20},
          {"时钟", Kind::Timer, 0, 0, 0, 0, "", Pointer::Arrow, 0, {}, 0},
      },
      {
          {"等3000", Event::MouseMoved, wait_named},
          {"等500", Event::MouseMoved, wait_named},
          {"时钟", Event::TimerFired, timer_steps},
      },
  };
  return def;
}

class Resumables : public HeadlessTest {
 protected:
  Resumables() { g_log.clear(); }
  // Runs the loop until `at` on the virtual clock.
  void run_until(int64_t at) { app().wait_ms(static_cast<int>(at - app().now_ms())); }
};

using Log = std::vector<std::pair<int64_t, std::string>>;

TEST_F(Resumables, AShortWaitBegunDuringALongOneEndsOnItsOwnTime) {
  Form& f = app().show(waiting_form());
  hover(f["等3000"]);
  run_until(1000);
  hover(f["等500"]);
  run_until(5000);
  EXPECT_EQ(g_log, (Log{{0, "等3000 begins"}, {1000, "等500 begins"}, {1500, "等500 ends"}, {3000, "等3000 ends"}}));
}

TEST_F(Resumables, ARunOfTheSameHandlerDuringItsWaitHoldsTheEarlierOne) {
  Form& f = app().show(waiting_form());
  hover(f["等500"]);
  run_until(400);
  hover(f["等500"]);  // the second run ends at 900; the first goes on then
  run_until(2000);
  EXPECT_EQ(g_log, (Log{{0, "等500 begins"}, {400, "等500 begins"}, {900, "等500 ends"}, {900, "等500 ends"}}));
}

TEST_F(Resumables, AClosingWindowEndsItsWaitingHandlers) {
  Form& f = app().show(waiting_form());
  hover(f["等500"]);
  app().close(f);
  run_until(2000);
  EXPECT_EQ(g_log, (Log{{0, "等500 begins"}}));
  // Opened again, the window's handlers wait and go on as before.
  Form& again = app().show(waiting_form());
  hover(again["等500"]);
  run_until(3000);
  EXPECT_EQ(g_log.back(), (std::pair<int64_t, std::string>{2500, "等500 ends"}));
}

TEST_F(Resumables, ATimerIsNotFiredAgainWhileItsHandlerWaits) {
  Form& f = app().show(waiting_form());
  f["时钟"].set_timer_period(300);
  run_until(3000);
  // The timer (300 ms) came due during the waits: it fires as soon as the
  // handler has ended, once (a late tick is not caught up).
  EXPECT_EQ(g_log, (Log{{300, "tick"}, {1300, "step"}, {2300, "last step"}, {2300, "tick"}}));
}

TEST_F(Resumables, AnAppEndingWithAHandlerWaitingFreesIt) {
  // Checked by the leak check of the sanitizer build: the handler's frame
  // (and the text it holds) goes with the App.
  Form& f = app().show(waiting_form());
  hover(f["等3000"]);
  EXPECT_EQ(g_log.size(), 1u);
}

}  // namespace
}  // namespace velk::tk
