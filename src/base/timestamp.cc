#include "base/timestamp.h"

#include <cstdio>
#include <cstring>
#include <ctime>

namespace zemc {
namespace {

constexpr int kDateTimeLength = 19;  // "2024-03-05 09:07:02"

// Writers stamp every generated comment, so the local date and time of the
// last second is kept and only the milliseconds are formatted anew.
struct DateTimeCache {
  bool filled = false;
  time_t second = 0;
  char text[kDateTimeLength + 1] = {};
};

void FormatDateTime(time_t second, char* text) {
  struct tm local = {};
  localtime_r(&second, &local);
  // A year of more than four digits keeps its first four, as the fixed
  // positions of the text allow no more.
  char year[16];
  std::snprintf(year, sizeof year, "%04u",
                static_cast<unsigned>(local.tm_year + 1900));
  std::memcpy(text, year, 4);
  std::snprintf(text + 4, kDateTimeLength + 1 - 4, "-%02u-%02u %02u:%02u:%02u",
                static_cast<unsigned>(local.tm_mon + 1) % 100,
                static_cast<unsigned>(local.tm_mday) % 100,
                static_cast<unsigned>(local.tm_hour) % 100,
                static_cast<unsigned>(local.tm_min) % 100,
                static_cast<unsigned>(local.tm_sec) % 100);
}

}  // namespace

char* FormatTimestamp(char* buffer) {
  if (buffer == nullptr) return nullptr;
  // One reading of the clock gives both the second and its milliseconds,
  // so the two parts of the text always agree.
  struct timespec now = {};
  clock_gettime(CLOCK_REALTIME, &now);
  thread_local DateTimeCache cache;
  if (!cache.filled || cache.second != now.tv_sec) {
    FormatDateTime(now.tv_sec, cache.text);
    cache.second = now.tv_sec;
    cache.filled = true;
  }
  std::memcpy(buffer, cache.text, kDateTimeLength);
  unsigned millis = static_cast<unsigned>(now.tv_nsec / 1000000) % 1000;
  buffer[19] = '.';
  buffer[20] = static_cast<char>('0' + millis / 100);
  buffer[21] = static_cast<char>('0' + millis / 10 % 10);
  buffer[22] = static_cast<char>('0' + millis % 10);
  buffer[23] = '\0';
  return buffer;
}

}  // namespace zemc
