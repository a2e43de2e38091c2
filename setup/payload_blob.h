#pragma once
// The installer's payload as built into the program.
#include <string_view>

namespace velk {

std::string_view EmbeddedPayload();

}  // namespace velk
