#include "base/timestamp.h"

#include <cstring>
#include <ctime>
#include <string>

#include "gtest/gtest.h"

namespace zemc {
namespace {

std::string LocalSecond(time_t second) {
  struct tm local = {};
  localtime_r(&second, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
  return text;
}

// The clock the timestamps read; time() may run on a coarser clock that
// lags a few milliseconds behind at the turn of a second.
time_t Now() {
  struct timespec now = {};
  clock_gettime(CLOCK_REALTIME, &now);
  return now.tv_sec;
}

TEST(FormatTimestamp, NullBufferGivesNull) {
  EXPECT_EQ(FormatTimestamp(nullptr), nullptr);
}

TEST(FormatTimestamp, HasTheFixedShape) {
  char buffer[kTimestampSize + 1];
  std::memset(buffer, 'x', sizeof buffer);
  ASSERT_EQ(FormatTimestamp(buffer), buffer);
  ASSERT_EQ(std::strlen(buffer), 23u);
  EXPECT_EQ(buffer[24], 'x') << "wrote past the 24 bytes";
  const char shape[] = "dddd-dd-dd dd:dd:dd.ddd";
  for (int i = 0; i < 23; ++i) {
    if (shape[i] == 'd') {
      EXPECT_TRUE(buffer[i] >= '0' && buffer[i] <= '9') << buffer;
    } else {
      EXPECT_EQ(buffer[i], shape[i]) << buffer;
    }
  }
}

TEST(FormatTimestamp, ShowsTheLocalTimeOfNow) {
  time_t before = Now();
  char buffer[kTimestampSize];
  FormatTimestamp(buffer);
  time_t after = Now();
  std::string second(buffer, 19);
  EXPECT_TRUE(second == LocalSecond(before) || second == LocalSecond(after))
      << buffer;
}

// Seconds and milliseconds come from one reading of the clock, so crossing
// a second never shows the new second with the old milliseconds or the
// other way round.
TEST(FormatTimestamp, NeverGoesBackwardsAcrossASecond) {
  char first[kTimestampSize];
  FormatTimestamp(first);
  char previous[kTimestampSize];
  std::memcpy(previous, first, sizeof first);
  struct timespec pause = {0, 50 * 1000};
  bool crossed = false;
  for (int i = 0; i < 40000 && !crossed; ++i) {
    nanosleep(&pause, nullptr);
    char next[kTimestampSize];
    FormatTimestamp(next);
    ASSERT_LE(std::strcmp(previous, next), 0) << previous << " then " << next;
    crossed = std::strncmp(first, next, 19) != 0;
    std::memcpy(previous, next, sizeof next);
  }
  ASSERT_TRUE(crossed);
  // The cached date and time was renewed for the new second.
  time_t now = Now();
  std::string second(previous, 19);
  EXPECT_TRUE(second == LocalSecond(now) || second == LocalSecond(now - 1))
      << previous;
}

}  // namespace
}  // namespace zemc
