// A pick killed at random moments: a helper process applies picks to tile 7
// over and over and is killed with SIGKILL at a random point, many times.
// The tile's picture file and the tiles file must each be whole after every
// kill: the old content or one of the picks, never half of one (a title
// without its address included).
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <random>
#include <set>
#include <thread>

#include "platform/files.h"
#include "platform/ini.h"
#include "tests/support/temp_dir.h"

extern char** environ;

namespace velk {
namespace {

class PickCrash : public ::testing::Test {
 protected:
  PickCrash() {
    const char* tree = std::getenv("VELK_TREE_DIR");
    std::filesystem::copy(tree ? tree : "tree", dir_.native(), std::filesystem::copy_options::recursive);
    std::filesystem::remove(dir_.native() + "/Velk");
  }
  // Starts the helper and returns once its first pick is done.
  pid_t start_picking(int& output) {
    int pipe_ends[2];
    EXPECT_EQ(::pipe(pipe_ends), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipe_ends[1], 1);
    posix_spawn_file_actions_addclose(&actions, pipe_ends[0]);
    std::string program = VELK_PICK_WRITER, tree = dir_.native();
    char* argv[] = {program.data(), tree.data(), nullptr};
    pid_t pid = -1;
    EXPECT_EQ(posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipe_ends[1]);
    char line[8];
    EXPECT_EQ(::read(pipe_ends[0], line, sizeof line), 8) << "the helper did not start picking";
    output = pipe_ends[0];
    return pid;
  }

  test::TempDir dir_;
};

TEST_F(PickCrash, AKilledPickLeavesEveryFileWholeOldOrNew) {
  const Text root = dir_.text();
  const Text tiles = root + "\\velkZui.t", face = root + "\\icon\\标签7.gif";
  // What each file may hold after a kill.
  const std::set<Bytes> faces = {read_file(face), read_file(root + "\\logo\\tou\\8.ec"),
                                 read_file(root + "\\logo\\new\\huanq.ec")};
  std::set<Bytes> tiles_files = {read_file(tiles)};
  for (const auto& [title, address] : {std::pair<Text, Text>{"新浪财经", "http://finance.sina.com.cn/"},
                                       std::pair<Text, Text>{"环球网", "http://www.huanqiu.com/"}}) {
    const Text copy = root + "\\expected.t";
    write_file(copy, read_file(tiles));
    write_ini_values(copy, "标签7", {{"标题", title}, {"地址", address}});
    tiles_files.insert(read_file(copy));
  }
  ASSERT_EQ(faces.size(), 3u);
  ASSERT_EQ(tiles_files.size(), 3u);

  std::mt19937 random(20261212);
  std::uniform_int_distribution<int> delay_us(0, 20000);
  constexpr int kKills = 120;
  std::set<Bytes> faces_seen, tiles_seen;
  for (int round = 0; round < kKills; ++round) {
    int output = -1;
    const pid_t pid = start_picking(output);
    std::this_thread::sleep_for(std::chrono::microseconds(delay_us(random)));
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    ::close(output);
    const Bytes face_now = read_file(face), tiles_now = read_file(tiles);
    ASSERT_TRUE(faces.count(face_now)) << "round " << round << ": a picture file of " << face_now.size() << " bytes";
    ASSERT_TRUE(tiles_files.count(tiles_now)) << "round " << round << ": a tiles file of\n" << tiles_now;
    faces_seen.insert(face_now);
    tiles_seen.insert(tiles_now);
  }
  // The kills fell on different moments: both picks were seen in the files.
  EXPECT_GE(faces_seen.size(), 2u);
  EXPECT_GE(tiles_seen.size(), 2u);
}

}  // namespace
}  // namespace velk
