// The installer's payload: a tree packed by BuildPayload is read by Info-ZIP
// (unzip -t, zipinfo: stored folders, deflated files, GBK names without the
// UTF-8 flag) and unpacked again to the same files and modes; the same tree
// gives the same bytes; and the payload of this build holds the whole
// installation tree.
#include "setup/payload.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/codepage.h"
#include "setup/zip_unpack.h"
#include "tests/support/slurp.h"
#include "tests/support/temp_dir.h"

namespace velk {
namespace {

namespace fs = std::filesystem;

using test::slurp;

// A command's standard output, converted from GBK (zipinfo prints names as
// they are stored).
std::string output_of(const std::string& command, bool gbk = false) {
  std::string out;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[4096];
    for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
    pclose(pipe);
  }
  return gbk ? gbk_to_utf8(out) : out;
}

TEST(Payload, InfoZipReadsItAndItUnpacksToTheSameTree) {
  test::TempDir dir;
  const std::string tree = dir.native() + "/tree";
  const std::string icon = gbk_to_utf8("/icon/标签1.gif"), logo = "/logo/tv/cctv .ec";
  fs::create_directories(tree + "/icon");
  fs::create_directories(tree + "/logo/tv");
  fs::create_directories(tree + "/EcVelk");
  std::ofstream(tree + "/Velk") << "#!/bin/sh\necho velk\n";
  fs::permissions(tree + "/Velk", fs::perms::owner_all | fs::perms::group_read | fs::perms::others_read);
  std::ofstream(tree + icon) << std::string(5000, 'g');
  std::ofstream(tree + logo) << "logo";
  std::ofstream(tree + "/EcVelk/update-key.pem") << "key";
  const std::string zip = dir.native() + "/qz7.zip";
  std::string error;
  ASSERT_TRUE(BuildPayload(tree, zip, error)) << error;

  EXPECT_NE(output_of("unzip -tq '" + zip + "'").find("No errors detected"), std::string::npos);
  const std::string listing = output_of("zipinfo '" + zip + "'", true);
  EXPECT_NE(listing.find("stor 26-Jan-01 00:00 icon/\n"), std::string::npos) << listing;
  EXPECT_NE(listing.find("defX 26-Jan-01 00:00 icon/" + gbk_to_utf8("标签1.gif")), std::string::npos) << listing;
  EXPECT_NE(listing.find("-rwxr--r--"), std::string::npos) << "the program keeps its mode";
  EXPECT_EQ(listing.find(" stor 26-Jan-01 00:00 Velk"), std::string::npos) << "files are deflated";
  // No entry sets the UTF-8 flag (bit 11 of the general purpose flags).
  const std::string bytes = slurp(zip);
  for (std::size_t at = bytes.find("PK\x01\x02"); at != std::string::npos; at = bytes.find("PK\x01\x02", at + 4)) {
    const unsigned flags = static_cast<unsigned char>(bytes[at + 8]) | static_cast<unsigned char>(bytes[at + 9]) << 8;
    EXPECT_EQ(flags & 0x800, 0u);
  }

  const std::string back = dir.native() + "/back";
  const UnpackResult r = UnpackArchive(zip, back);
  ASSERT_TRUE(r.ok) << r.error;
  for (const std::string& f : {std::string("/Velk"), icon, logo, std::string("/EcVelk/update-key.pem")})
    EXPECT_EQ(slurp(back + f), slurp(tree + f)) << f;
  EXPECT_NE(fs::status(back + "/Velk").permissions() & fs::perms::owner_exec, fs::perms::none);

  // The same tree, the same bytes.
  const std::string again = dir.native() + "/again.zip";
  ASSERT_TRUE(BuildPayload(tree, again, error)) << error;
  EXPECT_EQ(slurp(again), bytes);
}

TEST(Payload, ThisBuildsPayloadHoldsTheInstallationTree) {
  const std::string listing = output_of("zipinfo -1 '" VELK_PAYLOAD "'", true);
  std::vector<std::string> expected = {"Velk", "velk_web_engine.so", "velkEc.ec", "velkZui.ec", "velkZui.t",
                                       "icon/", "logo/", "logo/tv/", "logo/cctv .ec", "logo/tou/9.ce",
                                       "EcVelk/", "EcVelk/VelkFeedback", "EcVelk/VelkUpdate",
                                       "EcVelk/update-key.pem"};
  for (int n = 1; n <= 12; ++n) expected.push_back(gbk_to_utf8("icon/标签") + std::to_string(n) + ".gif");
  for (const std::string& name : expected) EXPECT_NE(listing.find(name + "\n"), std::string::npos) << name;
  int logos = 0;
  std::istringstream lines(listing);
  for (std::string line; std::getline(lines, line);)
    logos += line.rfind("logo/", 0) == 0 && line.back() != '/';
  EXPECT_EQ(logos, 79);
  EXPECT_NE(output_of("unzip -tq '" VELK_PAYLOAD "'").find("No errors detected"), std::string::npos);
}

}  // namespace
}  // namespace velk
