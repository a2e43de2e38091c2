/*
 * Checks a release manifest before anything in it is used. AcceptRelease first verifies an Ed25519
 * signature over the raw INI bytes, then parses and validates the fields, then requires a version
 * newer than the installed one. CompareVersions walks both strings one part at a time through
 * version_part, end_of_day turns the optional expiry date into Unix seconds, and
 * StaleReleaseRefusal compares that expiry and the highest version seen before. Sha256OfFile and
 * Sha256OfDescriptor hash the downloaded installer as lower-case hex, the same form
 * ParseReleaseManifest gives the manifest's checksum.
 */
#include "update/release_manifest.h"

#include <openssl/evp.h>
#include <openssl/pem.h>

#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <memory>

#include "platform/ini.h"
#include "platform/paths.h"

namespace velk {
namespace {

// The next dotted part of `v` from `at`: its value, or nothing when it is
// not a run of digits (or too long to be a version number).
std::optional<uint64_t> version_part(std::string_view v, size_t& at) {
  const size_t start = at;
  uint64_t value = 0;
  while (at < v.size() && std::isdigit(static_cast<unsigned char>(v[at]))) {
    // At most 9 digits per part, so a value stays below 10^9 and cannot overflow.
    if (at - start >= 9) return std::nullopt;
    value = value * 10 + static_cast<uint64_t>(v[at] - '0');
    ++at;
  }
  if (at == start) return std::nullopt;
  if (at < v.size()) {
    // After a part comes either the end or a dot followed by more text: "2." and "2.x" fail, while
    // "2.10" yields 2 and then 10.
    if (v[at] != '.' || at + 1 == v.size()) return std::nullopt;
    ++at;
  }
  return value;
}

bool is_hex64(std::string_view text) {
  // A SHA-256 digest is 32 bytes, which is 64 hex digits.
  if (text.size() != 64) return false;
  for (char c : text)
    if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
  return true;
}

bool is_plain_file_name(std::string_view name) {
  // ".", "..", path separators and ':' would let the name leave its folder or name a drive.
  if (name.empty() || name == "." || name == "..") return false;
  for (unsigned char c : name)
    // '?', '#' and '%' would change the address the file is fetched from.
    if (c < 0x20 || c == 0x7F || c == '/' || c == '\\' || c == ':' || c == '?' || c == '#' || c == '%') return false;
  return true;
}

}  // namespace

std::optional<int> CompareVersions(std::string_view a, std::string_view b) {
  if (a.empty() || b.empty()) return std::nullopt;
  size_t at_a = 0, at_b = 0;
  int order = 0;
  // A version that runs out counts its remaining parts as 0. The first differing part fixes the
  // order, but the loop goes on so a malformed tail still fails: "2" against "2.0.1" gives -1, and
  // "2.1" against "2.0.x" gives nothing.
  while (at_a < a.size() || at_b < b.size()) {
    uint64_t pa = 0, pb = 0;
    if (at_a < a.size()) {
      auto p = version_part(a, at_a);
      if (!p) return std::nullopt;
      pa = *p;
    }
    if (at_b < b.size()) {
      auto p = version_part(b, at_b);
      if (!p) return std::nullopt;
      pb = *p;
    }
    if (order == 0 && pa != pb) order = pa < pb ? -1 : 1;
  }
  return order;
}

bool VerifyEd25519(std::string_view message, std::string_view signature, std::string_view public_key_pem) {
  // An Ed25519 signature is always 64 bytes; other lengths are refused before the key is parsed.
  if (signature.size() != 64) return false;
  std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new_mem_buf(public_key_pem.data(), static_cast<int>(public_key_pem.size())),
                                                BIO_free);
  if (!bio) return false;
  std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(PEM_read_bio_PUBKEY(bio.get(), nullptr, nullptr, nullptr),
                                                          EVP_PKEY_free);
  // Only an Ed25519 key is accepted, so a valid key of another kind fails.
  if (!key || EVP_PKEY_get_id(key.get()) != EVP_PKEY_ED25519) return false;
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
  // Ed25519 signs the message as a whole, so no digest is named.
  if (!ctx || EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) != 1) return false;
  return EVP_DigestVerify(ctx.get(), reinterpret_cast<const unsigned char*>(signature.data()), signature.size(),
                          reinterpret_cast<const unsigned char*>(message.data()), message.size()) == 1;
}

namespace {

// "YYYY-MM-DD" as the last second of that day (UTC), or nothing.
std::optional<int64_t> end_of_day(const std::string& date) {
  if (date.size() != 10 || date[4] != '-' || date[7] != '-') return std::nullopt;
  for (std::size_t i : {0u, 1u, 2u, 3u, 5u, 6u, 8u, 9u})
    if (date[i] < '0' || date[i] > '9') return std::nullopt;
  const int year = std::stoi(date.substr(0, 4)), month = std::stoi(date.substr(5, 2)), day = std::stoi(date.substr(8, 2));
  static constexpr int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // Only the digits and the month and day ranges are checked here.
  if (year < 1970 || month < 1 || month > 12 || day < 1 || day > kDays[month - 1]) return std::nullopt;
  // Days since 1970-01-01 (the civil-calendar count, March-based years).
  const int y = year - (month <= 2 ? 1 : 0);
  const int era = y / 400, year_of_era = y - era * 400;
  const int day_of_year = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const int day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
  const int64_t days = int64_t{era} * 146097 + day_of_era - 719468;
  return days * 86400 + 86399;
}

}  // namespace

std::optional<ReleaseManifest> ParseReleaseManifest(std::string_view ini, uint64_t max_size, std::string& why) {
  const IniSnapshot manifest{Bytes(ini)};
  ReleaseManifest m;
  m.version = manifest.value("update", "version");
  const Text size = manifest.value("update", "size");
  m.sha256 = manifest.value("update", "sha256");
  m.file = manifest.value("update", "file");
  // Comparing with "0" checks the version's syntax; an empty or malformed version gives nothing.
  if (!CompareVersions(m.version, "0")) {
    why = "version '" + m.version + "' is not dotted numbers";
    return std::nullopt;
  }
  // At most 19 digits keeps the value below 2^64, so stoull cannot overflow.
  if (size.empty() || size.size() > 19 || size.find_first_not_of("0123456789") != std::string::npos) {
    why = "size '" + size + "' is not a number";
    return std::nullopt;
  }
  m.size = std::stoull(size);
  if (m.size == 0 || m.size > max_size) {
    why = "size " + size + " is not between 1 and " + std::to_string(max_size);
    return std::nullopt;
  }
  if (!is_hex64(m.sha256)) {
    why = "sha256 is not 64 hex digits";
    return std::nullopt;
  }
  // Lower-cased to match the hex that Sha256OfDescriptor produces.
  for (char& c : m.sha256) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (!is_plain_file_name(m.file)) {
    why = "file '" + m.file + "' is not a plain file name";
    return std::nullopt;
  }
  // Optional key; when it is absent, `expires_at` stays 0.
  if (const Text expires = manifest.value("update", "expires"); !expires.empty()) {
    const std::optional<int64_t> at = end_of_day(expires);
    if (!at) {
      why = "expires '" + expires + "' is not a date";
      return std::nullopt;
    }
    m.expires_at = *at;
  }
  return m;
}

Text StaleReleaseRefusal(const ReleaseManifest& m, int64_t now, const Text& highest_seen) {
  // `now` equal to `expires_at` still counts as fresh.
  if (m.expires_at != 0 && now > m.expires_at) return kExpiredText;
  const std::optional<int> order = CompareVersions(m.version, highest_seen);
  // A `highest_seen` that is not a version gives no order, so this check then refuses nothing.
  if (!highest_seen.empty() && order && *order < 0) return kReplayedText;
  return Text();
}

std::optional<ReleaseManifest> AcceptRelease(std::string_view ini, std::string_view signature,
                                             std::string_view public_key_pem, std::string_view installed,
                                             uint64_t max_size, Text& refusal) {
  // The signature is checked before parsing, so unsigned bytes never reach the INI parser.
  if (!VerifyEd25519(ini, signature, public_key_pem)) {
    refusal = kBadSignatureText;
    return std::nullopt;
  }
  std::string why;
  std::optional<ReleaseManifest> m = ParseReleaseManifest(ini, max_size, why);
  if (!m) {
    refusal = kBadManifestText;
    return std::nullopt;
  }
  const std::optional<int> order = CompareVersions(m->version, installed);
  // An equal version is refused, and so is an `installed` value that is not a version.
  if (!order || *order <= 0) {
    refusal = kNotNewerText;
    return std::nullopt;
  }
  return m;
}

std::string Sha256OfFile(const Text& path) {
  const int fd = ::open(native_path(path).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::string();
  std::string hex = Sha256OfDescriptor(fd);
  ::close(fd);
  return hex;
}

std::string Sha256OfDescriptor(int fd) {
  // Rewinds the file first, so the hash covers the whole file even after writes moved the offset.
  if (::lseek(fd, 0, SEEK_SET) != 0) return std::string();
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), EVP_MD_CTX_free);
  bool ok = context && EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr) == 1;
  std::string buffer(1 << 20, '\0');
  while (ok) {
    const ssize_t got = ::read(fd, buffer.data(), buffer.size());
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      // A read error gives the empty result.
      ok = got == 0;
      break;
    }
    ok = EVP_DigestUpdate(context.get(), buffer.data(), static_cast<size_t>(got)) == 1;
  }
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (!ok || EVP_DigestFinal_ex(context.get(), digest, &length) != 1) return std::string();
  static constexpr char kHex[] = "0123456789abcdef";
  std::string hex;
  for (unsigned int i = 0; i < length; ++i) {
    hex.push_back(kHex[digest[i] >> 4]);
    hex.push_back(kHex[digest[i] & 0x0F]);
  }
  return hex;
}

}  // namespace velk
