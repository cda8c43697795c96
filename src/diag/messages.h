// The catalogue of every line a compile prints (messages.def), and the
// checks that hold each call to its message's format.
//
// A call site names its message; the code comes from the catalogue, in the
// column of the compiler that prints it. Diagnostics::Report<Msg::kX>(...)
// checks its arguments against the format while zemc is built. A table
// that picks among messages at run time holds MessageOf or IndexedMessage
// entries: declared constexpr, such a table fails the build when an entry's
// format does not take what the table's reader passes.
#ifndef ZEMC_DIAG_MESSAGES_H_
#define ZEMC_DIAG_MESSAGES_H_

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <type_traits>

namespace zemc {

// Which compiler prints a line, and so which of its two codes it carries.
enum class CompilerKind : uint8_t { kProject, kPackage };

enum class Msg : uint16_t {
#define ZEMC_MESSAGE(name, kind, project, package, format) name,
#include "diag/messages.def"
#undef ZEMC_MESSAGE
};

namespace diag {

// How a line starts (messages.def shows each start).
enum class Kind : uint8_t {
  kCoded,     // an error line with the printing compiler's code
  kUncoded,   // an error line without a code
  kProgress,  // a progress line
  kBare,      // the text alone
  kWarning,   // a finding of the flow checks, printed at its element
};

struct MessageSpec {
  const char* name;
  Kind kind;
  uint32_t projectCode;  // 0: the project compiler never prints it
  uint32_t packageCode;  // 0: the package compiler never prints it
  const char* format;    // without the start of the line or its end
};

inline constexpr MessageSpec kCatalogue[] = {
#define ZEMC_MESSAGE(name, kind, project, package, format) \
  {#name, Kind::kind, project, package, format},
#include "diag/messages.def"
#undef ZEMC_MESSAGE
};

constexpr const MessageSpec& SpecOf(Msg message) {
  return kCatalogue[static_cast<size_t>(message)];
}

constexpr uint32_t CodeOf(Msg message, CompilerKind compiler) {
  const MessageSpec& spec = SpecOf(message);
  return compiler == CompilerKind::kPackage ? spec.packageCode
                                            : spec.projectCode;
}

// What one conversion of a format takes.
enum class Conversion : uint8_t { kNone, kText, kUnsigned, kSigned, kInvalid };

constexpr Conversion ConversionOf(char letter) {
  switch (letter) {
    case 's':
      return Conversion::kText;
    case 'u':
      return Conversion::kUnsigned;
    case 'd':
      return Conversion::kSigned;
    default:
      return Conversion::kInvalid;
  }
}

// The conversions of a format in order: the one at `index`, kNone past the
// last. A '%' not followed by s, u or d makes the format invalid.
constexpr Conversion ConversionAt(const char* format, size_t index) {
  for (const char* p = format; *p != '\0'; ++p) {
    if (*p != '%') continue;
    const Conversion conversion = ConversionOf(*++p);
    if (conversion == Conversion::kInvalid) return conversion;
    if (index-- == 0) return conversion;
  }
  return Conversion::kNone;
}

constexpr size_t ConversionCount(const char* format) {
  size_t count = 0;
  while (ConversionAt(format, count) != Conversion::kNone &&
         ConversionAt(format, count) != Conversion::kInvalid) {
    ++count;
  }
  return count;
}

// What an argument of type T fills: texts are char pointers (or arrays),
// numbers exactly uint32_t or int32_t.
template <class T>
constexpr Conversion ConversionFor() {
  using Decayed = std::decay_t<T>;
  if (std::is_same_v<Decayed, const char*> || std::is_same_v<Decayed, char*>) {
    return Conversion::kText;
  }
  if (std::is_same_v<Decayed, uint32_t>) return Conversion::kUnsigned;
  if (std::is_same_v<Decayed, int32_t>) return Conversion::kSigned;
  return Conversion::kInvalid;
}

// True when the message's format takes exactly these arguments in order.
template <class... Args>
constexpr bool Accepts(Msg message) {
  const char* format = SpecOf(message).format;
  if (ConversionCount(format) != sizeof...(Args) ||
      ConversionAt(format, sizeof...(Args)) == Conversion::kInvalid) {
    return false;
  }
  // ConversionFor never gives kNone, so kNone ends the list.
  constexpr Conversion given[] = {ConversionFor<Args>()..., Conversion::kNone};
  for (size_t i = 0; given[i] != Conversion::kNone; ++i) {
    if (given[i] != ConversionAt(format, i)) return false;
  }
  return true;
}

// True when the format takes at most one number, of either sign.
constexpr bool TakesAtMostOneNumber(Msg message) {
  const char* format = SpecOf(message).format;
  const Conversion first = ConversionAt(format, 0);
  return ConversionAt(format, 1) == Conversion::kNone &&
         (first == Conversion::kNone || first == Conversion::kUnsigned ||
          first == Conversion::kSigned);
}

// How the line of an uncoded message starts ("" for coded lines, which
// start with their code, and for bare lines and warnings).
const char* StartOf(Kind kind);

// The format filled in, without the start of the line or its end.
std::string FormatText(const MessageSpec& spec, va_list args);
std::string FormatTextOf(const MessageSpec* spec, ...);

}  // namespace diag

// A message chosen from a table at run time that takes exactly `Args`.
template <class... Args>
class MessageOf {
 public:
  // Not explicit, so tables list bare names. Evaluated at compile time, a
  // mismatch makes the table's initialiser no constant expression.
  constexpr MessageOf(Msg message) : message_(message) {
    if (!diag::Accepts<Args...>(message)) {
      throw std::logic_error("message format does not take these arguments");
    }
  }
  constexpr Msg id() const { return message_; }

 private:
  Msg message_;
};

// A message chosen from a table at run time that names one number (an
// index or an Id), or shows none and ignores it.
class IndexedMessage {
 public:
  constexpr IndexedMessage(Msg message) : message_(message) {
    if (!diag::TakesAtMostOneNumber(message)) {
      throw std::logic_error("message format takes more than one number");
    }
  }
  constexpr Msg id() const { return message_; }

 private:
  Msg message_;
};

}  // namespace zemc

#endif  // ZEMC_DIAG_MESSAGES_H_
