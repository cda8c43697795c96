// The whole source document in one heap buffer.
//
// Linux has no text mode, so the loader does the conversion itself: CR LF
// arrives as LF and a 0x1A byte ends the text. A file with no text before
// its end, or before a 0x1A byte, is refused as empty. The text is not
// NUL-terminated; every reader is bounded by `length`.
#ifndef ZEMC_BASE_SOURCE_BUFFER_H_
#define ZEMC_BASE_SOURCE_BUFFER_H_

#include <cstdint>

namespace zemc {

struct SourceBuffer {
  uint32_t size;    // the record's own size, set by the owner
  char* text;       // null when nothing is loaded
  uint32_t length;  // bytes of text after the line-end conversion
};

// Status codes of LoadSource / ReleaseSource (0 is success).
enum : uint32_t {
  kLoadNoRecord = 24,
  kLoadRecordSize = 28,
  kLoadNotWritable = 32,
  kLoadNoPath = 36,
  kLoadOpen = 51,
  kLoadQuerySize = 58,
  kLoadEmpty = 64,
  kLoadAllocate = 71,
  kLoadSeek = 77,
  kLoadRead = 84,
  kReleaseNoRecord = 118,
  kReleaseRecordSize = 122,
  kReleaseNotWritable = 126,
};

uint32_t LoadSource(SourceBuffer* source, const char* path);
uint32_t ReleaseSource(SourceBuffer* source);

}  // namespace zemc

#endif  // ZEMC_BASE_SOURCE_BUFFER_H_
