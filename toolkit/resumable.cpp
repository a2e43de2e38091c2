// Handlers that wait while events go on: each run of a Resumable handler is
// tracked from its start to its end; while it waits, the event loop resumes
// it when its time has come (and any later run of the same handler has
// ended), as a timer would fire.
#include <algorithm>
#include <utility>

#include "toolkit/app.h"

namespace velk::tk {

// ---------------------------------------------------------------- coroutine

App* Resumable::promise_type::owner_of(const EventArgs& args) { return &args.form.app(); }

HandlerRun* Resumable::promise_type::begin(const EventArgs& args) {
  return args.form.app().handler_run_began(args);
}

Resumable::promise_type::~promise_type() { owner->handler_run_ended(run); }

void Wait::await_suspend(std::coroutine_handle<Resumable::promise_type> handler) const {
  Resumable::promise_type& promise = handler.promise();
  promise.owner->handler_run_waits(promise.run, handler, ms_);
}

// ---------------------------------------------------------------- the runs

HandlerRun* App::handler_run_began(const EventArgs& args) {
  auto run = std::make_unique<HandlerRun>();
  run->serial = next_run_serial_++;
  run->form = args.form.id();
  run->control = &args.control;
  run->event = args.event;
  handler_runs_.push_back(std::move(run));
  return handler_runs_.back().get();
}

void App::handler_run_waits(HandlerRun* run, std::coroutine_handle<> handle, int ms) {
  run->waiting = handle;
  run->due_ms = now_ms() + ms;
  backend_->wake();
}

void App::handler_run_ended(HandlerRun* run) {
  auto it = std::find_if(handler_runs_.begin(), handler_runs_.end(),
                         [run](const auto& r) { return r.get() == run; });
  if (it == handler_runs_.end()) return;
  Control* control = run->control;
  const bool timer = run->event == Event::TimerFired;
  handler_runs_.erase(it);
  // Its timer fires again once no run of its handler is left.
  if (timer && !timer_handler_waits(*control)) control->timer_firing = false;
  backend_->wake();  // an earlier run of the same handler may go on now
}

bool App::timer_handler_waits(const Control& timer) const {
  return std::any_of(handler_runs_.begin(), handler_runs_.end(), [&](const auto& r) {
    return r->control == &timer && r->event == Event::TimerFired;
  });
}

namespace {
// A later run of the same handler (still waiting, or running further up the
// stack) holds this run's wait until it has ended.
bool held_by_a_later_run(const std::vector<std::unique_ptr<HandlerRun>>& runs, const HandlerRun& run) {
  return std::any_of(runs.begin(), runs.end(), [&](const auto& later) {
    return later->serial > run.serial && later->form == run.form && later->control == run.control &&
           later->event == run.event;
  });
}
}  // namespace

int64_t App::next_handler_due() const {
  int64_t next = kNever;
  for (const auto& run : handler_runs_) {
    if (run->waiting && !held_by_a_later_run(handler_runs_, *run)) next = std::min(next, run->due_ms);
  }
  return next;
}

void App::resume_due_handlers() {
  // One at a time, earliest due first: a resumed handler may end others'
  // windows, start runs or end the run that held another.
  for (;;) {
    const int64_t now = now_ms();
    HandlerRun* next = nullptr;
    for (const auto& run : handler_runs_) {
      if (!run->waiting || run->due_ms > now || held_by_a_later_run(handler_runs_, *run)) continue;
      if (!next || run->due_ms < next->due_ms) next = run.get();
    }
    if (!next) return;
    std::coroutine_handle<> handle = std::exchange(next->waiting, nullptr);
    if (!find(next->form)) {  // its window went meanwhile: the handler ends there
      handle.destroy();
      continue;
    }
    ++dispatch_depth_;
    handle.resume();
    --dispatch_depth_;
    flush_closes();
  }
}

void App::end_waiting_handlers(const Form* form) {
  std::vector<std::coroutine_handle<>> ending;
  for (const auto& run : handler_runs_)
    if (run->waiting && (!form || run->form == form->id())) ending.push_back(std::exchange(run->waiting, nullptr));
  // Each frame's end removes its run from the list.
  for (auto handle : ending) handle.destroy();
}

}  // namespace velk::tk
