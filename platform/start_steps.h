#pragma once
// Start-up steps as they end, for the start-up benchmark: with
// VELK_TRACE_START set, each call writes "velk start: STEP MS" to standard
// error, MS being the monotonic clock in milliseconds (the clock a parent
// process reads with std::chrono::steady_clock), so that the reader can
// subtract its own moment of starting the program. Otherwise it does
// nothing.
namespace velk {

void NoteStartStep(const char* step);

}  // namespace velk
