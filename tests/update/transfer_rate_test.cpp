// The updater window's figures: the speed averaged over the last seconds,
// the time left, sizes as a user reads them, and a bar that never moves back.
#include "update/transfer_rate.h"

#include <gtest/gtest.h>

#include "tests/toolkit/headless_fixture.h"
#include "update/updater_window.h"

namespace velk {
namespace {

TEST(TransferRate, AveragesOverTheLastSecondsOnly) {
  TransferRate rate(3000);
  EXPECT_EQ(rate.bytes_per_second(), 0);
  rate.add(0, 0);
  EXPECT_EQ(rate.bytes_per_second(), 0);  // one sample is no speed
  rate.add(50, 5000);
  EXPECT_EQ(rate.bytes_per_second(), 0);  // too short a span to tell
  // A fast start, then 100 KB/s for five seconds: the fast start drops out.
  rate.add(1000, 1000 * 1024);
  for (int s = 2; s <= 6; ++s) rate.add(s * 1000, 1000 * 1024 + (s - 1) * 100 * 1024);
  EXPECT_NEAR(rate.bytes_per_second(), 100 * 1024, 1);
  // A download that starts over counts anew instead of going negative.
  rate.add(6500, 0);
  rate.add(7500, 50 * 1024);
  EXPECT_NEAR(rate.bytes_per_second(), 50 * 1024, 1);
}

TEST(TransferFigures, ReadAsAUserExpects) {
  const struct {
    uint64_t bytes;
    const char* text;
  } sizes[] = {
      {0, "0 KB"},         {1, "1 KB"},          {1024, "1 KB"},
      {1025, "2 KB"},      {999 * 1024, "999 KB"}, {1000 * 1024, "1.0 MB"},
      {12900000, "12.3 MB"}, {uint64_t{3} << 30, "3.00 GB"},
  };
  for (const auto& s : sizes) EXPECT_EQ(FormatSize(s.bytes), s.text) << s.bytes;

  EXPECT_EQ(FormatSpeed(0), "下载速度：--");
  EXPECT_EQ(FormatSpeed(123 * 1024), "下载速度：123 KB/s");

  const struct {
    uint64_t left;
    double speed;
    const char* text;
  } times[] = {
      {1000, 0, "剩余时间：--"},
      {45 * 1024, 1024, "剩余时间：45秒"},
      {1, 1024, "剩余时间：1秒"},  // rounded up: never 0 while bytes are left
      {185 * 1024, 1024, "剩余时间：3分05秒"},
      {(2 * 3600 + 4 * 60 + 30) * 1024ull, 1024, "剩余时间：2小时04分"},
  };
  for (const auto& t : times) EXPECT_EQ(FormatTimeLeft(t.left, t.speed), t.text) << t.left;
}

class UpdaterFigures : public test::HeadlessTest {};

TEST_F(UpdaterFigures, TheBarOnlyMovesForward) {
  tk::Form& w = app().show(UpdaterWindowDef());
  EXPECT_EQ(w["状态"].text(), kConnectingText);
  EXPECT_EQ(w["进度条"].width(), 0);
  ShowFigures(w, {500, 1000, 2048});
  EXPECT_EQ(w["进度条"].width(), kProgressTrackWidth / 2);
  EXPECT_EQ(w["已下载"].text(), "已下载：1 KB（50%）");
  ShowFigures(w, {100, 1000, 2048});  // the download started over
  EXPECT_EQ(w["进度条"].width(), kProgressTrackWidth / 2);
  EXPECT_EQ(w["已下载"].text(), "已下载：1 KB（10%）");
  ShowFigures(w, {1000, 1000, 0});
  EXPECT_EQ(w["进度条"].width(), kProgressTrackWidth);
  EXPECT_EQ(w["剩余时间"].text(), "剩余时间：--");
}

}  // namespace
}  // namespace velk
