// What the updater trusts of a release: version order, the manifest's
// fields, and the Ed25519 signature made and checked as the vendor's tools
// do (keys and signatures by the openssl command).
#include "update/release_manifest.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <ctime>
#include <sstream>

#include "tests/support/temp_dir.h"

namespace velk {
namespace {

// 256u << 20 is 268435456 bytes. The same cap is passed to every parse, so "size over the cap"
// uses kMaxSize + 1.
constexpr uint64_t kMaxSize = 256u << 20;
// 64 lower-case hex characters, the length of a SHA-256 digest in hex. The tests use it only as a
// well-formed value.
const std::string kSha = "9f86d081884c7d659a2feaa0c55ad015a3bf4f1b2b0b822cd15d6c15b0f00a08";

// Builds an [update] section with CRLF line ends and the fields in a fixed order. An empty
// argument leaves its field present but empty.
std::string manifest(const std::string& version, const std::string& size, const std::string& sha,
                     const std::string& file) {
  return "[update]\r\nversion=" + version + "\r\nsize=" + size + "\r\nsha256=" + sha + "\r\nfile=" + file + "\r\n";
}

// CompareVersions gives -1, 0 or 1, or an empty optional when either side is not dotted decimal
// numbers. Missing parts count as zero, so "2" and "2.0" are equal and "2.0.1" is above "2.0".
// Parts compare as numbers, so "2.10" is above "2.9".
TEST(ReleaseVersions, DottedNumbersCompareNumberByNumber) {
  const struct {
    const char* a;
    const char* b;
    std::optional<int> order;
  } cases[] = {
      {"2.0", "2.0", 0},   {"2", "2.0", 0},        {"2.0.0", "2", 0},    {"2.1", "2.0", 1},
      {"2.0", "2.1", -1},  {"2.10", "2.9", 1},     {"10.0", "9.9", 1},   {"2.0.1", "2.0", 1},
      {"3", "2.99", 1},    {"02.0", "2.0", 0},     {"2.0 ", "2.0", {}},  {"", "2.0", {}},
      {"2.", "2.0", {}},   {".2", "2.0", {}},      {"2..0", "2.0", {}},  {"v2.1", "2.0", {}},
      {"2.1b", "2.0", {}}, {"-1", "2.0", {}},      {"1234567890", "1", {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CompareVersions(c.a, c.b), c.order) << c.a << " vs " << c.b;
    // The reverse comparison is checked only where an order exists: swapping the arguments must
    // negate the result.
    if (c.order) {
      EXPECT_EQ(CompareVersions(c.b, c.a), -*c.order) << c.b << " vs " << c.a;
    }
  }
}

TEST(ReleaseManifest, TakesAWellFormedManifestAndRefusesEveryBadField) {
  std::string why;
  // why receives the parser's reason and is printed if the assertion fails.
  auto m = ParseReleaseManifest(manifest("2.1", "1048576", kSha, "VelkSetup"), kMaxSize, why);
  ASSERT_TRUE(m) << why;
  EXPECT_EQ(m->version, "2.1");
  EXPECT_EQ(m->size, 1048576u);
  EXPECT_EQ(m->sha256, kSha);
  EXPECT_EQ(m->file, "VelkSetup");
  // Upper-case hex is taken and kept lower-case.
  std::string upper = kSha;
  // Goes through unsigned char because std::toupper takes only values an unsigned char can hold,
  // or EOF.
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  m = ParseReleaseManifest(manifest("2.1", "10", upper, "VelkSetup"), kMaxSize, why);
  ASSERT_TRUE(m) << why;
  EXPECT_EQ(m->sha256, kSha);

  // Each refused case breaks one rule. The size must be a positive decimal within the cap, even
  // when it is too long to fit 64 bits. The file must be a bare name, with no separator of either
  // kind, no "..", no query and no percent escape. An expiry must be a plain date with a valid
  // month and day.
  const struct {
    const char* what;
    std::string ini;
  } refused[] = {
      {"no section", "version=2.1\r\nsize=10\r\nsha256=" + kSha + "\r\nfile=VelkSetup\r\n"},
      {"empty", ""},
      {"version not numbers", manifest("2.1-beta", "10", kSha, "VelkSetup")},
      {"no version", manifest("", "10", kSha, "VelkSetup")},
      {"size zero", manifest("2.1", "0", kSha, "VelkSetup")},
      {"size negative", manifest("2.1", "-5", kSha, "VelkSetup")},
      {"size not a number", manifest("2.1", "10MB", kSha, "VelkSetup")},
      {"size over the cap", manifest("2.1", std::to_string(kMaxSize + 1), kSha, "VelkSetup")},
      {"size overflowing", manifest("2.1", "99999999999999999999999", kSha, "VelkSetup")},
      {"checksum short", manifest("2.1", "10", kSha.substr(1), "VelkSetup")},
      {"checksum not hex", manifest("2.1", "10", "g" + kSha.substr(1), "VelkSetup")},
      {"file with a folder", manifest("2.1", "10", kSha, "../VelkSetup")},
      {"file absolute", manifest("2.1", "10", kSha, "/usr/bin/VelkSetup")},
      {"file with a backslash", manifest("2.1", "10", kSha, "a\\VelkSetup")},
      {"file dot-dot", manifest("2.1", "10", kSha, "..")},
      {"file with a query", manifest("2.1", "10", kSha, "VelkSetup?x=1")},
      {"file with an escape", manifest("2.1", "10", kSha, "Velk%2FSetup")},
      {"no file", manifest("2.1", "10", kSha, "")},
      {"expiry not a date", manifest("2.1", "10", kSha, "VelkSetup") + "expires=soon\r\n"},
      {"expiry month 13", manifest("2.1", "10", kSha, "VelkSetup") + "expires=2027-13-01\r\n"},
      {"expiry day 32", manifest("2.1", "10", kSha, "VelkSetup") + "expires=2027-01-32\r\n"},
      {"expiry with a time", manifest("2.1", "10", kSha, "VelkSetup") + "expires=2027-01-01T00:00\r\n"},
  };
  for (const auto& r : refused) {
    // Cleared each time, so a reason left by an earlier case cannot satisfy the check below.
    why.clear();
    EXPECT_FALSE(ParseReleaseManifest(r.ini, kMaxSize, why)) << r.what;
    EXPECT_FALSE(why.empty()) << r.what;
  }
}

// The expiry is the end of its day, UTC; a manifest without one never
// expires. A replayed older release is refused against the highest seen.
TEST(ReleaseManifest, FreshnessByExpiryAndByTheHighestVersionSeen) {
  std::string why;
  const auto expiring = ParseReleaseManifest(manifest("2.1", "10", kSha, "VelkSetup") + "expires=2027-03-01\r\n",
                                             kMaxSize, why);
  ASSERT_TRUE(expiring) << why;
  // tm_year counts from 1900 and tm_mon from zero, so tm_mon = 2 is the third month. timegm reads
  // the fields as UTC.
  std::tm day{};
  day.tm_year = 2027 - 1900;
  day.tm_mon = 2;
  day.tm_mday = 1;
  const int64_t midnight = timegm(&day);
  // The expiry is the last second of its day: midnight + 86400 - 1.
  EXPECT_EQ(expiring->expires_at, midnight + 86399);
  const auto lasting = ParseReleaseManifest(manifest("2.1", "10", kSha, "VelkSetup"), kMaxSize, why);
  ASSERT_TRUE(lasting);
  // An empty highest_seen means no version was seen before, and an empty refusal means accepted.
  // now is 0 for the version cases because that manifest has no expiry. "2.1.1" is above "2.1", so
  // 2.1 counts as replayed; "2.0.9" is below it, so 2.1 passes.
  const struct {
    const char* what;
    const ReleaseManifest& release;
    int64_t now;
    Text highest_seen;
    Text refusal;
  } cases[] = {
      {"the expiry day itself", *expiring, midnight + 86399, "", ""},
      {"a second after it", *expiring, midnight + 86400, "", kExpiredText},
      {"no expiry, years on", *lasting, midnight + 86400 * 3650, "", ""},
      {"the version seen before", *lasting, 0, "2.1", ""},
      {"older than seen", *lasting, 0, "2.2", kReplayedText},
      {"older than seen, by a part", *lasting, 0, "2.1.1", kReplayedText},
      {"newer than seen", *lasting, 0, "2.0.9", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(StaleReleaseRefusal(c.release, c.now, c.highest_seen), c.refusal) << c.what;
}

// An Ed25519 key pair and signatures made by the openssl command.
class Signing : public ::testing::Test {
 protected:
  // Two key pairs are made through the openssl command. A failing command is recorded by
  // EXPECT_EQ, but the constructor goes on.
  Signing() {
    key_ = make_key("vendor");
    other_key_ = make_key("other");
  }
  std::string make_key(const std::string& name) {
    const std::string priv = dir_.native() + "/" + name + ".key", pub = dir_.native() + "/" + name + ".pem";
    EXPECT_EQ(std::system(("openssl genpkey -algorithm ed25519 -out '" + priv + "' 2>/dev/null && openssl pkey -in '" +
                           priv + "' -pubout -out '" + pub + "' 2>/dev/null")
                              .c_str()),
              0);
    // The name is returned and kept in key_ or other_key_. sign and public_key rebuild the file
    // paths from it.
    return name;
  }
  std::string public_key(const std::string& name) const { return read(dir_.native() + "/" + name + ".pem"); }
  // The message goes through a file because -rawin signs the raw bytes of the input, as Ed25519
  // signs the message itself. The same two files are reused on each call, so calls must not
  // overlap.
  std::string sign(const std::string& name, const std::string& message) const {
    const std::string in = dir_.native() + "/message", out = dir_.native() + "/signature";
    std::ofstream(in, std::ios::binary) << message;
    EXPECT_EQ(std::system(("openssl pkeyutl -sign -rawin -inkey '" + dir_.native() + "/" + name + ".key' -in '" + in +
                           "' -out '" + out + "' 2>/dev/null")
                              .c_str()),
              0);
    return read(out);
  }
  static std::string read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }

  test::TempDir dir_;
  std::string key_, other_key_;
};

TEST_F(Signing, OnlyTheVendorsSignatureOfTheseVeryBytesHolds) {
  const std::string ini = manifest("2.1", "1048576", kSha, "VelkSetup");
  const std::string signature = sign(key_, ini);
  // An Ed25519 signature is always 64 bytes.
  ASSERT_EQ(signature.size(), 64u);
  EXPECT_TRUE(VerifyEd25519(ini, signature, public_key(key_)));

  std::string changed = ini;
  // Replaces the first character of the version "2.1" with '9', changing the signed bytes by one.
  changed[changed.find("2.1")] = '9';
  EXPECT_FALSE(VerifyEd25519(changed, signature, public_key(key_))) << "a changed manifest";
  EXPECT_FALSE(VerifyEd25519(ini + "\r\n", signature, public_key(key_))) << "a line added";
  std::string flipped = signature;
  // Flips the lowest bit of one byte, the smallest change a signature can take.
  flipped[10] = static_cast<char>(flipped[10] ^ 1);
  EXPECT_FALSE(VerifyEd25519(ini, flipped, public_key(key_))) << "a changed signature";
  EXPECT_FALSE(VerifyEd25519(ini, signature.substr(0, 63), public_key(key_))) << "a short signature";
  EXPECT_FALSE(VerifyEd25519(ini, sign(other_key_, ini), public_key(key_))) << "another key's signature";
  EXPECT_FALSE(VerifyEd25519(ini, signature, "not a key")) << "a malformed key";
  EXPECT_FALSE(VerifyEd25519(ini, signature, "")) << "no key";
}

TEST_F(Signing, AReleaseIsAcceptedOnlyWhenSignedWellFormedAndNewer) {
  const struct {
    const char* what;
    std::string ini;
    bool sign_with_other_key;
    const char* refusal;  // nullptr: accepted
  } cases[] = {
      {"newer", manifest("2.1", "1048576", kSha, "VelkSetup"), false, nullptr},
      {"much newer", manifest("10.0.3", "1048576", kSha, "VelkSetup"), false, nullptr},
      {"the same", manifest("2.0", "1048576", kSha, "VelkSetup"), false, kNotNewerText},
      {"the same, written longer", manifest("2.0.0", "1048576", kSha, "VelkSetup"), false, kNotNewerText},
      {"older", manifest("1.9", "1048576", kSha, "VelkSetup"), false, kNotNewerText},
      {"signed by another key", manifest("2.1", "1048576", kSha, "VelkSetup"), true, kBadSignatureText},
      {"signed but malformed", manifest("2.1", "1048576", kSha, "../../bin/sh"), false, kBadManifestText},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Text refusal;
    // The installed version is "2.0" and the release must be strictly newer, so "2.0.0" is refused
    // like "2.0". A sound signature over a manifest with a path as its file is still refused as
    // malformed.
    auto m = AcceptRelease(c.ini, sign(c.sign_with_other_key ? other_key_ : key_, c.ini), public_key(key_), "2.0",
                           kMaxSize, refusal);
    // A null refusal marks a case that must be accepted.
    if (c.refusal) {
      EXPECT_FALSE(m);
      EXPECT_EQ(refusal, c.refusal);
    } else {
      ASSERT_TRUE(m) << refusal;
      EXPECT_EQ(m->file, "VelkSetup");
    }
  }
}

}  // namespace
}  // namespace velk
