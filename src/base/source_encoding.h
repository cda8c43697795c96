// The character set of a loaded document.
//
// Scripts are GBK, and Python refuses to load one that holds a byte
// sequence GBK does not define. A document that declares UTF-8 (or starts
// with a UTF-8 byte-order mark) is converted to GBK once, right after
// loading; any other document is taken as GBK and only checked. Both the
// XML structure and every ASCII character keep their bytes, so the readers
// never see the difference.
#ifndef ZEMC_BASE_SOURCE_ENCODING_H_
#define ZEMC_BASE_SOURCE_ENCODING_H_

#include <cstddef>
#include <cstdint>
#include <string>

#include "base/source_buffer.h"

namespace zemc {

enum class SourceCharset { kGbk, kUtf8 };

// What the text says of itself: a UTF-8 byte-order mark, or an XML
// declaration at its start whose encoding is UTF-8 (any case, with or
// without the dash), means UTF-8; anything else GBK.
SourceCharset DeclaredCharset(const char* text, uint32_t length);

// Why a text cannot become GBK, and the line (from 1) where it fails.
struct EncodingFault {
  enum Kind {
    kNone,
    kInvalidUtf8,  // a UTF-8 document with a malformed sequence
    kNotInGbk,     // a character GBK has no code for
    kInvalidGbk,   // a GBK document with a byte sequence GBK does not define
  };
  Kind kind = kNone;
  uint32_t line = 0;
};

// Brings a loaded text to GBK in place: converts a UTF-8 document (its
// byte-order mark dropped; the text only ever shrinks) and checks a GBK
// one. On a fault the text is left as it was.
EncodingFault TakeSourceAsGbk(SourceBuffer* source);

// The first offset in `text` that is not GBK as Python reads it, or
// `length` when the whole text is.
uint32_t FindInvalidGbk(const char* text, uint32_t length);

// A GBK text as UTF-8, for output read outside the scripts (pages,
// diagrams). A byte that does not start a GBK character becomes U+FFFD, so
// the result is always valid UTF-8.
std::string Utf8FromGbk(const char* text, size_t length);
// The same for a NUL-terminated text; null gives "".
std::string Utf8FromGbk(const char* text);

}  // namespace zemc

#endif  // ZEMC_BASE_SOURCE_ENCODING_H_
