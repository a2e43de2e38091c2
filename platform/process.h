#pragma once
// Starting companion programs; the process's own memory.
#include "platform/text.h"

namespace velk {

// Starts the program at `path` (a program path, GBK) without arguments and
// without waiting. A path ending in ".exe" (any letter case) names the binary
// without the extension. False when it cannot be started (missing, not
// executable). The child is reaped by a detached waiter, so no zombie stays.
bool run_program(const Text& path);

// Starts exactly the file open at `fd` (read-only, its execute bits set):
// the file that was checked, whatever its name now names, and whatever its
// name ends in. False when it cannot be started. The descriptor stays open
// in the caller.
bool run_program_from(int fd);

// Gives the memory freed since the last call back to the system. The
// allocator keeps freed blocks inside its heaps for reuse, so after a burst
// of work (a window's pictures decoded, its text laid out) they would stay
// resident while the program idles. It walks every heap under its lock, a
// few milliseconds on a large one: call it once a burst is over, not per
// task.
void ReleaseFreedMemory();

}  // namespace velk
