// Every line zembuild prints of its own, in one place. A %s stands for the
// next value given to Text.
#ifndef ZEMC_WORKSPACE_BUILD_MESSAGES_H_
#define ZEMC_WORKSPACE_BUILD_MESSAGES_H_

#include <initializer_list>
#include <string>
#include <string_view>

namespace zemc {
namespace build_text {

constexpr char kUsage[] =
    "usage: zembuild [-vt] [-p3] [-w WARNINGS] [-j N] [-B] [-o OUTDIR] "
    "DOCUMENT...\n";
// On standard error, before the usage line for a bad command line.
constexpr char kProblem[] = "zembuild: %s\n";

// The command line.
constexpr char kVirtualForm[] = "virtual mode is written -vt";
constexpr char kPythonForm[] = "-p takes 3 (-p3)";
constexpr char kJobsForm[] = "-j takes a number of 1 or more, not '%s'";
constexpr char kOutdirForm[] = "-o takes a directory";
constexpr char kUnknownOption[] = "unknown option -%s";
constexpr char kNeedsArgument[] = "-%s needs an argument";
constexpr char kNoDocuments[] = "no documents";
constexpr char kPathTooLong[] = "%s: path longer than %s bytes";
constexpr char kOverwrites[] = "%s: the script would overwrite the document";
constexpr char kClash[] = "more than one document would write %s";
// By device and inode, through any link.
constexpr char kScriptIsDocument[] = "%s: the script %s is the document %s";

// Before anything is compiled.
constexpr char kNoZemc[] = "zemc not found beside zembuild or on PATH";
constexpr char kCannotCreate[] = "cannot create %s";
constexpr char kCannotWrite[] = "cannot write %s: %s";
constexpr char kCannotUse[] = "cannot use %s: %s";
constexpr char kStateAfresh[] =
    "%s is larger than its directory needs (%s bytes): started afresh";

// One line per document, on standard output.
constexpr char kReport[] = "%s -> %s: %s\n";
constexpr char kUpToDate[] = "up to date";
constexpr char kNoVerdict[] = "no verdict from zemc";
constexpr char kMissing[] = "%s: no such document\n";
constexpr char kCannotRead[] = "cannot read %s: %s\n";
constexpr char kScriptNotWritten[] = "%s -> %s: cannot write the script: %s\n";
constexpr char kWrongRoot[] =
    "%s: the root element is <%s>, neither <Project> nor <Package>\n";

}  // namespace build_text

// `format` with each %s replaced by the next of `values`.
std::string Text(std::string_view format,
                 std::initializer_list<std::string_view> values);

}  // namespace zemc

#endif  // ZEMC_WORKSPACE_BUILD_MESSAGES_H_
