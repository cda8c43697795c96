#include "diag/messages.h"

namespace zemc {
namespace diag {
namespace {

// Each format parses, coded lines and warnings carry a code in at least
// one column and other lines none, and no format ends its own line.
constexpr bool SpecIsSound(const MessageSpec& spec) {
  const char* format = spec.format;
  if (ConversionAt(format, ConversionCount(format)) == Conversion::kInvalid) {
    return false;
  }
  for (const char* p = format; *p != '\0'; ++p) {
    if (*p == '\n') return false;
  }
  const bool coded = spec.projectCode != 0 || spec.packageCode != 0;
  return coded ==
         (spec.kind == Kind::kCoded || spec.kind == Kind::kWarning);
}

constexpr bool CatalogueIsSound() {
  for (const MessageSpec& spec : kCatalogue) {
    if (!SpecIsSound(spec)) return false;
  }
  return true;
}

static_assert(CatalogueIsSound(), "a message of messages.def is malformed");

}  // namespace

const char* StartOf(Kind kind) {
  switch (kind) {
    case Kind::kUncoded:
      return "ERROR: ";
    case Kind::kProgress:
      return "ZEMC:";
    case Kind::kCoded:
    case Kind::kBare:
    case Kind::kWarning:
      break;
  }
  return "";
}

// Only catalogue texts are ever formats; document texts arrive in `args`.
std::string FormatText(const MessageSpec& spec, va_list args) {
  va_list measure;
  va_copy(measure, args);
  const int length = std::vsnprintf(nullptr, 0, spec.format, measure);
  va_end(measure);
  if (length <= 0) return std::string();
  std::string text(static_cast<size_t>(length) + 1, '\0');
  std::vsnprintf(text.data(), text.size(), spec.format, args);
  text.resize(static_cast<size_t>(length));
  return text;
}

// The message comes by pointer: va_start may not follow a reference.
std::string FormatTextOf(const MessageSpec* spec, ...) {
  va_list args;
  va_start(args, spec);
  std::string text = FormatText(*spec, args);
  va_end(args);
  return text;
}

}  // namespace diag
}  // namespace zemc
