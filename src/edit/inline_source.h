// The Python source an inline function's Data holds as hexadecimal text
// of its bytes: decoded for the user to read and edit as Python, encoded
// again in the case the document writes its digits.
#ifndef ZEMC_EDIT_INLINE_SOURCE_H_
#define ZEMC_EDIT_INLINE_SOURCE_H_

#include <cstdint>
#include <string>
#include <string_view>

namespace zemc {

// The bytes of a Data text; false when it is not pairs of hex digits.
bool DecodeInlineSource(std::string_view hex, std::string* source);

// The hex text of `source`, in lower case when `like` (the Data it
// replaces) uses lower-case digits only, else upper case.
std::string EncodeInlineSource(std::string_view source, std::string_view like);

// The line (from 1) of the first character of `source` that a GBK script
// cannot hold, or 0 when it is all GBK.
uint32_t FirstLineNotGbk(std::string_view source);

// `source` with every Python name token `from` made `to`: strings and
// comments keep their bytes. `*count` says how many were renamed.
std::string RenamePythonName(std::string_view source, std::string_view from,
                             std::string_view to, uint32_t* count);

// A Python file's bytes as the GBK a Data holds: a file that begins with a
// UTF-8 byte-order mark or declares a UTF-8 coding in its first two lines
// is converted, any other is taken as GBK. False, with the line (from 1)
// of the first character GBK cannot hold (or that is not of the file's
// encoding), when it cannot be.
bool InlineSourceAsGbk(const std::string& file, std::string* gbk,
                       uint32_t* badLine);

// An editor's UTF-8 text of a source as GBK; false, with the line of the
// first character GBK cannot hold.
bool Utf8SourceAsGbk(const std::string& utf8, std::string* gbk,
                     uint32_t* badLine);

// The file a Data's source is written to for the user: its bytes, or
// UTF-8 where the source declares that coding, so that the file is what it
// says and InlineSourceAsGbk gives the same Data back.
std::string InlineSourceAsFile(const std::string& gbk);

}  // namespace zemc

#endif  // ZEMC_EDIT_INLINE_SOURCE_H_
