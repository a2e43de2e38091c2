// The payload archive built into VelkSetup as it stands, read-only, by the
// assembler's .incbin: 16 MB as a C array would cost the compiler minutes.
// VELK_PAYLOAD_FILE names build/payload/qz7.zip (set by the build).
#include "setup/payload_blob.h"

asm(".pushsection .rodata\n"
    ".balign 16\n"
    ".globl velk_payload_begin\n"
    "velk_payload_begin:\n"
    ".incbin \"" VELK_PAYLOAD_FILE "\"\n"
    ".globl velk_payload_end\n"
    "velk_payload_end:\n"
    ".popsection\n");

extern "C" const char velk_payload_begin[];
extern "C" const char velk_payload_end[];

namespace velk {

std::string_view EmbeddedPayload() {
  return {velk_payload_begin, static_cast<std::size_t>(velk_payload_end - velk_payload_begin)};
}

}  // namespace velk
