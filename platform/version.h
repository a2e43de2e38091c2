#pragma once
// The version of this release of Velk, shared by the browser (compared byte
// for byte with the vendor's version page) and the updater (a release must be
// newer than this one).
namespace velk {

inline constexpr const char* kOwnVersion = "2.0";

}  // namespace velk
