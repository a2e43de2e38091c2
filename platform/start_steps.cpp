/*
 * Timestamps start-up steps on standard error when tracing is on.
 */
#include "platform/start_steps.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace velk {

void NoteStartStep(const char* step) {
  // Read once, at the first call; later changes are ignored.
  static const bool tracing = std::getenv("VELK_TRACE_START") != nullptr;
  if (!tracing) return;
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  std::fprintf(stderr, "velk start: %s %.3f\n", step, now.tv_sec * 1e3 + now.tv_nsec / 1e6);
}

}  // namespace velk
