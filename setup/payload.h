#pragma once
// The installer's payload: the installation tree as one ZIP archive, made at
// build time. Folder entries are stored, file entries deflated; names use
// '/' and are GBK (as the archive format of the installer expects) without
// the UTF-8 flag; each entry carries its Unix mode, so programs stay
// executable; dates are fixed, so the same tree gives the same bytes.
#include <string>

namespace velk {

// Writes the tree under `tree` (a folder) to `zip_path`; false with the
// reason. Entries come folder by folder in name order, a folder before what
// it holds. A name that has no GBK form refuses the tree.
bool BuildPayload(const std::string& tree, const std::string& zip_path, std::string& error);

}  // namespace velk
