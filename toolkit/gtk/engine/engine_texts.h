#pragma once
// The engine module speaks UTF-8 to GTK and WebKit, while the rest of the
// program's literals are GBK: the module's own texts are UTF-8 literals.
namespace velk::tk {

inline const char* utf8(const char8_t* text) { return reinterpret_cast<const char*>(text); }

}  // namespace velk::tk
