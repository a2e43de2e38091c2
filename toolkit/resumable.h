#pragma once
// Handlers that wait while events go on ("wait 3000 ms while processing
// events"). Such a handler is a coroutine returning Resumable; it waits with
//
//   co_await Wait(3000);
//
// and the event loop carries on meanwhile: other handlers run, and their own
// waits end when they are due, not after this one (a nested event loop
// would hold every wait that began inside it up to its own end). The one
// nesting kept is within the same handler: when the same control's handler
// for the same event runs again while an earlier run waits (a mouse move
// during a hover's wait), the earlier run goes on only once the later one
// has ended, so a hover's last step comes 300 ms after the last move.
//
// The handler takes its EventArgs by value: the caller's arguments are gone
// once it first waits. When its window closes, a waiting handler is ended
// where it stands: nothing after its wait runs. While a timer's handler
// waits, the timer does not fire again.
//
//   Resumable on_clock_fired(EventArgs e) {
//     e.form["slot"].set_left(0);
//     co_await Wait(3000);
//     e.form["slot"].set_left(-500);
//   }
#include <coroutine>
#include <cstdint>
#include <exception>

#include "toolkit/types.h"

namespace velk::tk {

class App;
struct HandlerRun;

class Resumable {
 public:
  struct promise_type {
    // The handler's own arguments say which run this is.
    template <typename... Rest>
    explicit promise_type(const EventArgs& args, const Rest&...) : owner(owner_of(args)), run(begin(args)) {}
    ~promise_type();
    promise_type(const promise_type&) = delete;
    promise_type& operator=(const promise_type&) = delete;

    Resumable get_return_object() noexcept { return {}; }
    // Runs at once, as any handler; the frame goes when the handler ends.
    std::suspend_never initial_suspend() noexcept { return {}; }
    std::suspend_never final_suspend() noexcept { return {}; }
    void return_void() noexcept {}
    // Handlers do not throw; one that does ends the program, as it would
    // from a nested wait's event loop with nobody to catch it.
    void unhandled_exception() noexcept { std::terminate(); }

    App* owner;
    HandlerRun* run;

   private:
    static App* owner_of(const EventArgs& args);
    static HandlerRun* begin(const EventArgs& args);
  };
};

// co_await Wait(ms): the rest of the handler runs `ms` later (ms <= 0: at
// once), on the toolkit's clock.
class Wait {
 public:
  explicit Wait(int ms) : ms_(ms) {}
  bool await_ready() const noexcept { return ms_ <= 0; }
  void await_suspend(std::coroutine_handle<Resumable::promise_type> handler) const;
  void await_resume() const noexcept {}

 private:
  int ms_;
};

}  // namespace velk::tk
