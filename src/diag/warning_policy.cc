#include "diag/warning_policy.h"

namespace zemc {
namespace {

constexpr std::string_view kOffPrefix = "no-";
constexpr std::string_view kErrorPrefix = "error=";
constexpr size_t kMostDigits = 10;  // any uint32_t, and no overflow below

// The code of "W<code>" spelt as the warning lines print it (no sign, no
// leading zero), when a warning carries it; 0 otherwise. One spelling
// keeps a word that reads like a code from meaning another one.
uint32_t WarningCodeOf(std::string_view text) {
  if (text.size() < 2 || text.size() > 1 + kMostDigits || text[0] != 'W' ||
      text[1] == '0') {
    return 0;
  }
  uint64_t code = 0;
  for (char digit : text.substr(1)) {
    if (digit < '0' || digit > '9') return 0;
    code = code * 10 + static_cast<uint64_t>(digit - '0');
  }
  return code <= UINT32_MAX && diag::IsWarningCode(static_cast<uint32_t>(code))
             ? static_cast<uint32_t>(code)
             : 0;
}

bool BeginsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

}  // namespace

bool WarningPolicy::Apply(std::string_view argument,
                          std::string_view* refused) {
  for (size_t start = 0;;) {
    const size_t comma = argument.find(',', start);
    const std::string_view word = argument.substr(
        start, comma == std::string_view::npos ? comma : comma - start);
    if (!ApplyWord(word)) {
      if (refused != nullptr) *refused = word;
      return false;
    }
    if (comma == std::string_view::npos) return true;
    start = comma + 1;
  }
}

bool WarningPolicy::ApplyWord(std::string_view word) {
  if (word == "all") {
    verdicts_ = Everywhere(Verdict::kWarning);
  } else if (word == "error") {
    // A warning switched off stays off: "no-W104,error" fails on the
    // others only.
    for (Verdict& verdict : verdicts_) {
      if (verdict != Verdict::kOff) verdict = Verdict::kError;
    }
  } else if (BeginsWith(word, kOffPrefix)) {
    const uint32_t code = WarningCodeOf(word.substr(kOffPrefix.size()));
    if (code == 0) return false;
    verdicts_[code] = Verdict::kOff;
  } else if (BeginsWith(word, kErrorPrefix)) {
    const uint32_t code = WarningCodeOf(word.substr(kErrorPrefix.size()));
    if (code == 0) return false;
    verdicts_[code] = Verdict::kError;
  } else {
    return false;
  }
  enabled_ = true;
  return true;
}

}  // namespace zemc
