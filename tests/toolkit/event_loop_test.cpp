// Windows, timers, nested waits, modal dialogs, queued closes and window
// messages, in virtual time.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/toolkit/headless_fixture.h"

namespace velk::tk {
namespace {

using test::HeadlessTest;

// Showing this one static definition again while it is open returns the same window, and is_open
// and find are asked about this definition. 时钟1 at 100 ms fires ten times a second; 时钟2 starts
// with period 0.
const FormDef& timer_form() {
  static const FormDef def{
      "TimerForm",
      {0, 0, 200, 100},
      {
          {"按钮", Kind::PictureButton, 0, 0, 50, 20},
          {"时钟1", Kind::Timer, 0, 0, 0, 0, "", Pointer::Arrow, 0, {}, 100},
          {"时钟2", Kind::Timer, 0, 0, 0, 0, "", Pointer::Arrow, 0, {}, 0},
      },
  };
  return def;
}

// 时钟 has no period here; each modal test arms it in the Created binding it assigns before showing.
const FormDef& dialog_form() {
  static const FormDef def{"Dialog", {10, 10, 100, 100}, {{"关闭", Kind::PictureButton, 0, 0, 20, 20},
                                                          {"时钟", Kind::Timer, 0, 0, 0, 0}}};
  return def;
}

class EventLoop : public HeadlessTest {};

TEST_F(EventLoop, CreatedRunsFirstAndOnlyOnce) {
  Form* created_on = nullptr;
  bool visible_in_created = true;
  int created = 0;
  static FormDef def{"Once", {0, 0, 10, 10}, {}, {}};
  // The bindings are assigned again on every run because they capture this run's locals by
  // reference.
  def.bindings = {{"", Event::Created, [&](EventArgs& a) {
                     ++created;
                     created_on = &a.form;
                     visible_in_created = a.form.visible();
                   }}};
  Form& f = app().show(def);
  // A second show of an open definition creates nothing new, so created stays at 1.
  Form& again = app().show(def);
  EXPECT_EQ(&f, &again);
  EXPECT_EQ(created, 1);
  EXPECT_EQ(created_on, &f);
  EXPECT_FALSE(visible_in_created) << "shown only after the created event";
  EXPECT_TRUE(f.visible());
  // Hiding the window, rather than closing it, keeps it open, so the next show only makes it
  // visible and raises no second Created.
  f.window().set_visible(false);
  app().show(def);
  EXPECT_TRUE(f.visible()) << "showing an open hidden window shows it";
  EXPECT_EQ(created, 1);
}

TEST_F(EventLoop, TimersFireInVirtualTime) {
  Form& f = app().show(timer_form());
  int fired1 = 0, fired2 = 0;
  f.bind("时钟1", Event::TimerFired, [&](EventArgs&) { ++fired1; });
  f.bind("时钟2", Event::TimerFired, [&](EventArgs&) { ++fired2; });
  // A period of 100 over 1000 ms gives 1000 / 100 = 10 firings.
  app().wait_ms(1000);
  EXPECT_EQ(fired1, 10);
  EXPECT_EQ(fired2, 0) << "period 0 never fires";

  // Writing the period restarts the count, even with the same value.
  app().wait_ms(50);
  // At 1050 ms, 50 ms after the last tick, writing 100 restarts the count. The next tick falls at
  // 1150, not 1100, so 99 ms later nothing has fired, and 1 ms more brings the eleventh.
  f["时钟1"].set_timer_period(100);
  app().wait_ms(99);
  EXPECT_EQ(fired1, 10);
  app().wait_ms(1);
  EXPECT_EQ(fired1, 11);
  f["时钟1"].set_timer_period(0);
  // Period 0 stops the timer, but the clock still advances: 1150 + 30000 = 31150, which is the
  // lower bound checked below.
  app().wait_ms(30000);
  EXPECT_EQ(fired1, 11);
  EXPECT_GE(app().now_ms(), 31150);
}

TEST_F(EventLoop, OneShotTimerStopsItselfAndCanBeRearmed) {
  Form& f = app().show(timer_form());
  std::vector<int64_t> fired_at;
  f.bind("时钟2", Event::TimerFired, [&](EventArgs& a) {
    // Zeroing its own period inside the handler makes this timer fire only once.
    a.control.set_timer_period(0);
    fired_at.push_back(app().now_ms());
  });
  f["时钟2"].set_timer_period(1000);
  app().wait_ms(5000);
  // Rearmed at 5000 ms with 300, it fires once at 5300 and then stops itself again before the wait
  // ends at 10000.
  f["时钟2"].set_timer_period(300);
  app().wait_ms(5000);
  EXPECT_EQ(fired_at, (std::vector<int64_t>{1000, 5300}));
}

TEST_F(EventLoop, NestedWaitKeepsOtherTimersRunning) {
  Form& f = app().show(timer_form());
  int ticks = 0, ticks_during_wait = -1;
  f.bind("时钟1", Event::TimerFired, [&](EventArgs&) { ++ticks; });
  f.bind("按钮", Event::Clicked, [&](EventArgs&) {
    int before = ticks;
    // During this wait nested inside a click handler, the 100 ms timer keeps firing: 3000 / 100 =
    // 30 ticks.
    app().wait_ms(3000);
    ticks_during_wait = ticks - before;
  });
  click(f["按钮"]);
  EXPECT_EQ(ticks_during_wait, 30);
  app().wait_ms(0);  // returns at once
  // The clock still reads 3000 from the nested wait, so the zero wait added no time.
  EXPECT_EQ(app().now_ms(), 3000);
}

TEST_F(EventLoop, ATimerWaitingInsideItsHandlerIsNotReentered) {
  Form& f = app().show(timer_form());
  int depth = 0, max_depth = 0, fired = 0;
  f.bind("时钟1", Event::TimerFired, [&](EventArgs&) {
    ++fired;
    max_depth = std::max(max_depth, ++depth);
    // Only the first firing waits. Ticks of the same timer that come due during that wait are held
    // back, so depth never reaches 2, yet the timer fires again afterwards.
    if (fired == 1) app().wait_ms(1000);
    --depth;
  });
  app().wait_ms(2000);
  EXPECT_EQ(max_depth, 1);
  EXPECT_GE(fired, 2);
}

TEST_F(EventLoop, SleepBlocksWithoutHandlingEvents) {
  Form& f = app().show(timer_form());
  int ticks = 0;
  f.bind("时钟1", Event::TimerFired, [&](EventArgs&) { ++ticks; });
  // Virtual time advances by a whole second, ten periods, but nothing is dispatched.
  app().sleep_ms(1000);
  EXPECT_EQ(ticks, 0);
  EXPECT_EQ(app().now_ms(), 1000);
  app().process_pending();
  EXPECT_EQ(ticks, 1) << "a late tick fires once, not caught up";
}

TEST_F(EventLoop, CloseWaitsForTheRunningHandler) {
  Form& f = app().show(timer_form());
  bool open_inside = false, destroyed = false;
  int ticks = 0;
  f.bind("时钟1", Event::TimerFired, [&](EventArgs&) { ++ticks; });
  f.bind("", Event::Destroyed, [&](EventArgs&) { destroyed = true; });
  f.bind("按钮", Event::Clicked, [&](EventArgs& a) {
    // The close is held while the handler runs, so is_open still reports the form open right after
    // it.
    app().close(a.form);
    open_inside = app().is_open(timer_form());
    a.form["按钮"].set_caption("still here");  // the controls are still usable
  });
  click(f["按钮"]);
  EXPECT_TRUE(open_inside);
  // Once click returns, the held close has happened and Destroyed has run.
  EXPECT_FALSE(app().is_open(timer_form()));
  EXPECT_TRUE(destroyed);
  // A 100 ms timer that was still running would give ten ticks in this second.
  app().wait_ms(1000);
  EXPECT_EQ(ticks, 0) << "its timers stopped with it";

  // Shown again, it is created afresh with its design state.
  Form& fresh = app().show(timer_form());
  // The caption "still here", set before the close, does not carry over to the new window.
  EXPECT_EQ(fresh["按钮"].caption(), "");
}

TEST_F(EventLoop, CloseInsideANestedWaitWaitsForTheOuterHandler) {
  Form& f = app().show(timer_form());
  bool open_after_wait = false;
  f.bind("按钮", Event::Clicked, [&](EventArgs& a) {
    app().close(a.form);
    // The close asked for in this handler is still pending after a 500 ms nested wait; it waits
    // for the outermost handler to return.
    app().wait_ms(500);
    open_after_wait = a.form.is_open();
  });
  click(f["按钮"]);
  EXPECT_TRUE(open_after_wait);
  EXPECT_FALSE(app().is_open(timer_form()));
}

TEST_F(EventLoop, ModalDialogReturnsWhenItClosesAndBlocksOtherWindows) {
  Form& main = app().show(timer_form());
  int main_clicks = 0;
  main.bind("按钮", Event::Clicked, [&](EventArgs&) { ++main_clicks; });
  static FormDef& dialog = const_cast<FormDef&>(dialog_form());
  // Created arms the dialog's timer at 2000 ms. Its handler tries a click on the main window and
  // then closes the dialog, which ends show_modal.
  dialog.bindings = {
      {"", Event::Created, [](EventArgs& a) { a.form["时钟"].set_timer_period(2000); }},
      {"时钟", Event::TimerFired,
       [&](EventArgs& a) {
         // While the dialog is up, the main window takes no input.
         click(main["按钮"]);
         app().close(a.form);
       }},
  };
  // show_modal runs its own loop and returns only once the dialog has closed, at virtual 2000 ms.
  app().show_modal(dialog);
  EXPECT_FALSE(app().is_open(dialog));
  EXPECT_EQ(app().now_ms(), 2000);
  // The click made while the dialog was modal was not delivered to the main window.
  EXPECT_EQ(main_clicks, 0);
  EXPECT_EQ(app().modal(), nullptr);
  // With the modal cleared, the same click reaches the main window.
  click(main["按钮"]);
  EXPECT_EQ(main_clicks, 1);
}

// The desktop's close (the window manager's button) of a modal dialog
// opened by a click: it arrives while the click's handler is still running
// the dialog's loop, and closes the dialog at once, unless the dialog's
// CloseRequested handler refuses.
TEST_F(EventLoop, TheDesktopsCloseOfAModalDialogClosesItUnlessItRefuses) {
  // Each pass opens the main window and the dialog afresh and closes the main window at the end,
  // so both passes start alike.
  for (const bool refuse : {false, true}) {
    SCOPED_TRACE(refuse ? "refused" : "allowed");
    Form& main = app().show(timer_form());
    static FormDef& dialog = const_cast<FormDef&>(dialog_form());
    dialog.bindings = {
        {"", Event::Created, [](EventArgs& a) { a.form["时钟"].set_timer_period(3000); }},
        {"", Event::CloseRequested, [refuse](EventArgs& a) { a.allow = !refuse; }},
        {"时钟", Event::TimerFired, [](EventArgs& a) { tk::app().close(a.form); }},
    };
    int64_t returned_at = -1;
    main.bind("按钮", Event::Clicked, [&](EventArgs&) {
      // The worker waits 500 ms and then, through call on the main window's id, has the dialog's
      // close request delivered while show_modal is still running inside this click handler.
      app().start_worker([window = main.id()](Worker& worker) {
        worker.wait_ms(500);
        worker.call(window, [](Form&) {
          // When no dialog is open, find gives null and nothing is requested.
          if (Form* d = tk::app().find(dialog_form())) tk::app().window_close_requested(*d);
          return 0;
        });
      });
      const int64_t opened = app().now_ms();
      app().show_modal(dialog);
      returned_at = app().now_ms() - opened;
    });
    click(main["按钮"]);
    app().wait_for_workers();
    // If the close is allowed, the dialog closes at 500 ms. If it is refused, the dialog stays
    // until its own 3000 ms timer closes it.
    EXPECT_EQ(returned_at, refuse ? 3000 : 500);
    app().close(main);
    // Lets the queued close of the main window finish before the next pass shows it again.
    app().process_pending();
  }
}

// A timer of the main window fires inside the dialog's loop and waits there
// (a rotation's nested wait); the dialog closes during that wait. Its loop
// cannot return before the wait ends, but the main window takes input again
// at once, not only when the wait is over.
TEST_F(EventLoop, AModalDialogClosedDuringANestedWaitNoLongerBlocksInput) {
  Form& main = app().show(timer_form());
  int main_clicks = 0;
  main.bind("按钮", Event::Clicked, [&](EventArgs&) { ++main_clicks; });
  int clicks_during_wait = -1;
  // Armed at 100 ms by the dialog's Created, this timer disarms itself, so its 3000 ms wait runs
  // only once, from 100 to 3100, inside the dialog's loop.
  main.bind("时钟2", Event::TimerFired, [&](EventArgs& a) {
    a.control.set_timer_period(0);
    app().wait_ms(3000);  // the dialog closes one second into it
    clicks_during_wait = main_clicks;
  });
  static FormDef& dialog = const_cast<FormDef&>(dialog_form());
  dialog.bindings = {
      {"", Event::Created,
       [&](EventArgs& a) {
         main["时钟2"].set_timer_period(100);
         // The dialog's own timer fires at 1000 ms, which falls inside the main window's wait.
         a.form["时钟"].set_timer_period(1000);
       }},
      {"时钟", Event::TimerFired,
       [&](EventArgs& a) {
         a.control.set_timer_period(0);
         app().close(a.form);
         // Still inside the main window's nested wait.
         static FormDef later{"Later", {0, 0, 0, 0}, {{"t", Kind::Timer, 0, 0, 0, 0, "", Pointer::Arrow, 0, {}, 500}}};
         later.bindings = {{"t", Event::TimerFired, [&](EventArgs& b) {
                              b.control.set_timer_period(0);
                              click(main["按钮"]);
                            }}};
         app().show(later);
       }},
  };
  app().show_modal(dialog);
  EXPECT_FALSE(app().is_open(dialog));
  EXPECT_EQ(clicks_during_wait, 1) << "the main window took the click while the wait went on";
  EXPECT_EQ(app().modal(), nullptr);
}

TEST_F(EventLoop, PostedMessagesWaitForTheLoopAndSentOnesDoNot) {
  Form& f = app().show(timer_form());
  std::vector<std::pair<intptr_t, intptr_t>> feedback;
  f.bind("按钮", Event::Feedback, [&](EventArgs& a) { feedback.push_back({a.wparam, a.lparam}); });
  // A posted message is queued until the loop next runs, so nothing has arrived yet.
  app().post_message(f["按钮"], msg::kLabelFeedback, 1, 2);
  EXPECT_TRUE(feedback.empty());
  // A sent message is handled at once, ahead of the earlier posted one, which is why {3, 4} comes
  // first below.
  app().send_message(f["按钮"], msg::kLabelFeedback, 3, 4);
  EXPECT_EQ(feedback.size(), 1u);
  app().process_pending();
  EXPECT_EQ(feedback, (std::vector<std::pair<intptr_t, intptr_t>>{{3, 4}, {1, 2}}));
}

TEST_F(EventLoop, ExitProgramRunsTheExitRoutineThenEnds) {
  // EXPECT_EXIT runs the block in a child process. The child must end with code 7 and show the
  // routine's line on stderr, so the routine runs before the process ends.
  EXPECT_EXIT(
      {
        app().set_exit_routine([] { std::fputs("cleaned up\n", stderr); });
        app().exit_program(7);
      },
      ::testing::ExitedWithCode(7), "cleaned up");
}

TEST_F(EventLoop, ClosingTheMainWindowEndsTheProgram) {
  static const FormDef main_window{"Main", {0, 0, 10, 10}, {}};
  // If closing the main window did not end the program during process_pending, the child would
  // reach _Exit(3) and fail the check for exit code 0.
  EXPECT_EXIT(
      {
        app().set_main_window(main_window);
        Form& f = app().show(main_window);
        app().window_close_requested(f);
        app().process_pending();
        std::fputs("still running\n", stderr);
        std::_Exit(3);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace velk::tk
