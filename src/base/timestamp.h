// The 23-character local time that every generated comment carries:
// "2024-03-05 09:07:02.045".
#ifndef ZEMC_BASE_TIMESTAMP_H_
#define ZEMC_BASE_TIMESTAMP_H_

namespace zemc {

constexpr int kTimestampSize = 24;  // 23 characters and a NUL

// Fills the buffer with the current local time; null for a null buffer.
char* FormatTimestamp(char* buffer);

}  // namespace zemc

#endif  // ZEMC_BASE_TIMESTAMP_H_
