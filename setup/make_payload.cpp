// Build step: make_payload TREE OUT.zip writes the installer's payload.
#include <cstdio>
#include <string>

#include "setup/payload.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s TREE OUT.zip\n", argv[0]);
    return 2;
  }
  std::string error;
  if (!velk::BuildPayload(argv[1], argv[2], error)) {
    std::fprintf(stderr, "make_payload: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
