/*
 * Turns the raw output of one compile into the text to print. ReportCompile trims the log, takes
 * the verdict from its last line, and lets that verdict choose which lines follow, indented, below
 * the head line. The one-line reports for documents that were not compiled share the same message
 * texts, and CodedReason searches a log on its own.
 */
#include "workspace/compile_report.h"

#include "base/one_line.h"
#include "workspace/build_messages.h"

namespace zemc {
namespace {

constexpr std::string_view kCompiled = "ZEMC:OK!";
constexpr std::string_view kFailed = "ZEMC:FAILED!";
constexpr std::string_view kWarningMark = ": warning: ";
constexpr std::string_view kIndent = "    ";

// The log as a shell's $(...) keeps it: without the newlines at its end.
std::string_view Trimmed(std::string_view log) {
  const size_t last = log.find_last_not_of('\n');
  return last == std::string_view::npos ? std::string_view()
                                        : log.substr(0, last + 1);
}

// Visits at least once: an empty text is one empty line, and a text ending in a newline yields an
// empty line after it.
template <class Visit>
void EachLine(std::string_view text, Visit visit) {
  for (;;) {
    const size_t end = text.find('\n');
    visit(text.substr(0, end));
    if (end == std::string_view::npos) return;
    text.remove_prefix(end + 1);
  }
}

std::string Head(const BuildTarget& target, std::string_view verdict) {
  return Text(build_text::kReport, {target.document, target.script, verdict});
}

}  // namespace

CompileReport ReportCompile(const BuildTarget& target, std::string_view log) {
  const std::string_view lines = Trimmed(log);
  const size_t lastStart = lines.rfind('\n');
  const std::string_view last =
      lastStart == std::string_view::npos ? lines : lines.substr(lastStart + 1);
  CompileReport report;
  // Only the very last line counts: ZEMC:OK! with more output after it is no verdict, and the
  // compile is taken as failed.
  report.compiled = last == kCompiled;
  const std::string_view verdict =
      report.compiled || last == kFailed ? last : build_text::kNoVerdict;
  report.text = Head(target, verdict);
  EachLine(lines, [&](std::string_view line) {
    // After a success this also drops the verdict line, which the head already shows; after a
    // failure it is printed again among the rest.
    if (report.compiled && line.find(kWarningMark) == std::string_view::npos) {
      return;
    }
    // zemc quotes the document in its lines: an ESC or a CR of the
    // document must not reach the terminal as one.
    report.text.append(kIndent)
        .append(OneLine(line, LineBytes::kAny))
        .append("\n");
  });
  return report;
}

std::string UpToDateLine(const BuildTarget& target) {
  return Head(target, build_text::kUpToDate);
}

std::string MissingLine(const BuildTarget& target) {
  return Text(build_text::kMissing, {target.document});
}

std::string WrongRootLine(const BuildTarget& target, const std::string& root) {
  return Text(build_text::kWrongRoot, {target.document, root});
}

std::string CodedReason(std::string_view log, unsigned code) {
  // " DESP=" right after the number keeps code 19 from matching a line with CODE=191.
  const std::string start = "ERROR: CODE=" + std::to_string(code) + " DESP=";
  std::string reason;
  bool found = false;
  EachLine(log, [&](std::string_view line) {
    // EachLine cannot be stopped early, so the flag makes later matches pass by; an empty `reason`
    // could not serve, as the first match may have none.
    if (found || line.substr(0, start.size()) != start) return;
    reason = std::string(line.substr(start.size()));
    found = true;
  });
  return reason;
}

}  // namespace zemc
