#pragma once
// What the updater trusts about a release: the vendor's signed manifest
// `update/latest.ini` (section "update": version, size, sha256, file) and its
// Ed25519 signature `update/latest.ini.sig` (64 bytes), checked against the
// public key shipped in the tree (`EcVelk/update-key.pem`). Nothing of a
// manifest is used before its signature holds.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/text.h"

namespace velk {

struct ReleaseManifest {
  Text version;        // dotted numbers, e.g. "2.1"
  uint64_t size = 0;   // bytes of the installer
  std::string sha256;  // 64 lower-case hex digits
  Text file;           // a plain file name, no folder
  // The last moment the manifest holds (Unix seconds, the end of its
  // "expires" day, UTC); 0 when it names none (manifests published before
  // the key was written).
  int64_t expires_at = 0;
};

// Compares two versions made of dotted decimal numbers ("2", "2.0.1");
// missing parts count as 0, so "2" equals "2.0". Negative, zero or positive;
// nothing when either is not such a version.
std::optional<int> CompareVersions(std::string_view a, std::string_view b);

// True when `signature` (64 bytes) is the Ed25519 signature of `message`
// under the public key in `public_key_pem` (PEM, as `openssl pkey -pubout`
// writes it). False for a key of another kind, a malformed key or signature.
bool VerifyEd25519(std::string_view message, std::string_view signature, std::string_view public_key_pem);

// The manifest in `ini`, or nothing with the reason in `why` (English, for
// the log): a missing or malformed key, a size that is not a positive number
// within `max_size`, a checksum that is not 64 hex digits, a file name with
// a folder, "..", a control character, or nothing at all, an "expires" that
// is no date written YYYY-MM-DD.
std::optional<ReleaseManifest> ParseReleaseManifest(std::string_view ini, uint64_t max_size, std::string& why);

// The whole check of a downloaded manifest, in order: the signature, the
// contents, then a version newer than `installed`. On refusal, nothing, and
// `refusal` holds what the updater's window tells the user.
std::optional<ReleaseManifest> AcceptRelease(std::string_view ini, std::string_view signature,
                                             std::string_view public_key_pem, std::string_view installed,
                                             uint64_t max_size, Text& refusal);

// The SHA-256 of the file at `path` (a program path, GBK) as 64 lower-case
// hex digits; empty when it cannot be read.
std::string Sha256OfFile(const Text& path);
// The same for the whole file open at `fd`, read from its first byte.
std::string Sha256OfDescriptor(int fd);

// Whether the release is fresh: not past its expiry at `now` (Unix
// seconds), and not older than `highest_seen`, the highest version a valid
// manifest announced before (empty: none yet), which a replayed old
// manifest would undercut. Empty when fresh, else what the window says.
Text StaleReleaseRefusal(const ReleaseManifest& m, int64_t now, const Text& highest_seen);

// What the window says for each refusal.
inline constexpr const char* kBadSignatureText = "更新信息的签名不对，为安全起见已停止更新";
inline constexpr const char* kBadManifestText = "更新信息不完整，已停止更新";
inline constexpr const char* kNotNewerText = "当前已是最新版本，无需更新";
inline constexpr const char* kExpiredText = "服务器上的更新信息已过期，为安全起见已停止更新";
inline constexpr const char* kReplayedText = "服务器提供的版本比以前见过的旧（可能是重放的旧更新信息），为安全起见已停止更新";

}  // namespace velk
