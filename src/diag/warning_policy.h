// What -w asks of the flow checks: whether they run, and for each warning
// of the catalogue whether it is left out, printed, or printed and counted
// against the compile. The value is parsed once from the command line and
// travels unchanged to the report of the findings.
#ifndef ZEMC_DIAG_WARNING_POLICY_H_
#define ZEMC_DIAG_WARNING_POLICY_H_

#include <array>
#include <cstdint>
#include <string_view>

#include "diag/messages.h"

namespace zemc {

namespace diag {

// A code some warning of the catalogue carries, in either column: a
// project compile takes -w words about package warnings, so that one set
// of words serves a build of both kinds of document.
constexpr bool IsWarningCode(uint32_t code) {
  if (code == 0) return false;
  for (const MessageSpec& spec : kCatalogue) {
    if (spec.kind == Kind::kWarning &&
        (spec.projectCode == code || spec.packageCode == code)) {
      return true;
    }
  }
  return false;
}

// The codes from 200 on are the migration warnings, made with -p3 only.
constexpr uint32_t kFirstMigrationCode = 200;

// The lowest and the highest code some warning carries in [from, below).
constexpr uint32_t FirstWarningCode(uint32_t from = 0,
                                    uint32_t below = UINT32_MAX) {
  uint32_t first = UINT32_MAX;
  for (const MessageSpec& spec : kCatalogue) {
    if (spec.kind != Kind::kWarning) continue;
    for (uint32_t code : {spec.projectCode, spec.packageCode}) {
      if (code != 0 && code >= from && code < below && code < first) {
        first = code;
      }
    }
  }
  return first;
}

constexpr uint32_t LastWarningCode(uint32_t from = 0,
                                   uint32_t below = UINT32_MAX) {
  uint32_t last = 0;
  for (const MessageSpec& spec : kCatalogue) {
    if (spec.kind != Kind::kWarning) continue;
    for (uint32_t code : {spec.projectCode, spec.packageCode}) {
      if (code >= from && code < below && code > last) last = code;
    }
  }
  return last;
}

}  // namespace diag

class WarningPolicy {
 public:
  enum class Verdict : uint8_t { kOff, kWarning, kError };

  // Applies the comma-separated words of one -w argument in order:
  //   all            the checks run, every warning printed, none an error
  //   error          every warning not switched off is an error
  //   no-W<code>     that warning is not printed
  //   error=W<code>  that warning is printed and is an error
  // `all` starts over, so that of "-w error -w all" the last wins as it
  // always has. False at the first word it does not take, an empty one or
  // one naming no warning of the catalogue included; `*refused` then views
  // that word, and the words before it stay applied.
  bool Apply(std::string_view argument, std::string_view* refused);

  // True once any -w was given: the checks run.
  bool enabled() const { return enabled_; }
  // A code no warning of the catalogue carries follows `all` and `error`
  // alone: no word can name it, and it is never quietly dropped.
  Verdict VerdictOf(uint32_t code) const {
    return verdicts_[code < kCodeLimit ? code : 0];
  }

 private:
  // Slot 0 stands for every code no warning carries.
  static constexpr uint32_t kCodeLimit = diag::LastWarningCode() + 1;

  static constexpr std::array<Verdict, kCodeLimit> Everywhere(Verdict verdict) {
    std::array<Verdict, kCodeLimit> verdicts{};
    for (Verdict& each : verdicts) each = verdict;
    return verdicts;
  }

  bool ApplyWord(std::string_view word);

  bool enabled_ = false;
  std::array<Verdict, kCodeLimit> verdicts_ = Everywhere(Verdict::kWarning);
};

}  // namespace zemc

#endif  // ZEMC_DIAG_WARNING_POLICY_H_
