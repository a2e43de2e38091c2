#pragma once
// The process id of a process that has ended: what a killed run's leftover
// files name.
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

namespace velk::test {

inline pid_t pid_of_an_ended_process() {
  const pid_t child = ::fork();
  if (child == 0) std::_Exit(0);
  ::waitpid(child, nullptr, 0);
  return child;
}

}  // namespace velk::test
