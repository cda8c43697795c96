#include "diag/messages.h"

namespace zemc {
namespace diag {
namespace {

// Each format parses, coded lines carry a code in at least one column and
// other lines none, and no format ends its own line.
constexpr bool SpecIsSound(const MessageSpec& spec) {
  const char* format = spec.format;
  if (ConversionAt(format, ConversionCount(format)) == Conversion::kInvalid) {
    return false;
  }
  for (const char* p = format; *p != '\0'; ++p) {
    if (*p == '\n') return false;
  }
  const bool coded = spec.projectCode != 0 || spec.packageCode != 0;
  return coded == (spec.kind == Kind::kCoded);
}

constexpr bool CatalogueIsSound() {
  for (const MessageSpec& spec : kCatalogue) {
    if (!SpecIsSound(spec)) return false;
  }
  return true;
}

static_assert(CatalogueIsSound(), "a message of messages.def is malformed");

// The start of an uncoded line.
const char* StartOf(Kind kind) {
  switch (kind) {
    case Kind::kUncoded:
      return "ERROR: ";
    case Kind::kProgress:
      return "ZEMC:";
    case Kind::kCoded:
    case Kind::kBare:
      break;
  }
  return "";
}

}  // namespace

void WriteLine(FILE* out, const MessageSpec& spec, uint32_t code,
               va_list args) {
  // Only catalogue texts are ever formats; document texts arrive in `args`.
  if (spec.kind == Kind::kCoded) {
    std::fprintf(out, "ERROR: CODE=%u DESP=", code);
  } else {
    std::fputs(StartOf(spec.kind), out);
  }
  std::vfprintf(out, spec.format, args);
  std::fputc('\n', out);
}

}  // namespace diag
}  // namespace zemc
