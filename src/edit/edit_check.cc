/*
 * Compiles a text held in memory by way of a throwaway folder, and judges one such compile against
 * another. CompileText writes the text out, runs the compiler with its messages going to a memory
 * stream, puts the user's path back into them, and only then counts the warnings and picks the
 * first problem. CompareOutcomes takes two of these results and gives a reason, or an empty string
 * when the second is no worse.
 */
#include "edit/edit_check.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>

#include "pipeline/compile.h"

namespace zemc {
namespace {

std::string BaseName(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The flush comes before the test because a failed write may show only when the buffered bytes go
// out.
bool WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
  return static_cast<bool>(out.flush());
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

void CountProblems(CompileOutcome* outcome) {
  std::istringstream lines(outcome->messages);
  std::string line;
  while (std::getline(lines, line)) {
    const bool warning = line.find(": warning: ") != std::string::npos;
    const bool error = line.rfind("ERROR:", 0) == 0 ||
                       line.find(": error: ") != std::string::npos;
    if (warning) ++outcome->warnings;
    if ((warning || error) && outcome->firstProblem.empty()) {
      outcome->firstProblem = line;
    }
  }
}

// The first warning of `after` that `before` does not print as well.
std::string FirstNewWarning(const CompileOutcome& before,
                            const CompileOutcome& after) {
  // A multiset, with one copy erased per match: a warning line printed once before and twice after
  // is new the second time.
  std::multiset<std::string> old;
  std::istringstream lines(before.messages);
  std::string line;
  while (std::getline(lines, line)) old.insert(line);
  std::istringstream edited(after.messages);
  while (std::getline(edited, line)) {
    if (line.find(": warning: ") == std::string::npos) continue;
    const auto same = old.find(line);
    if (same == old.end()) return line;
    old.erase(same);
  }
  return after.firstProblem;
}

}  // namespace

CompileOutcome CompileText(const std::string& text, const std::string& path,
                           bool isPackage, const DocumentSettings& settings) {
  CompileOutcome outcome;
  const char* tmp = std::getenv("TMPDIR");
  std::string folder = std::string(tmp != nullptr && *tmp ? tmp : "/tmp") +
                       "/zemdoc.XXXXXX";
  // mkdtemp puts the folder's real name into the string itself. On failure ran stays false, which
  // CompareOutcomes reports as a document that could not be compiled.
  if (mkdtemp(folder.data()) == nullptr) return outcome;
  const std::string source = folder + "/" + BaseName(path);
  const std::string script = folder + "/script.py";
  if (WriteFile(source, text)) {
    CompileSettings compile;
    compile.sourcePath = source.c_str();
    compile.destinationPath = script.c_str();
    compile.document = settings;
    std::string_view refused;
    compile.warnings.Apply("all", &refused);
    char* buffer = nullptr;
    size_t size = 0;
    FILE* messages = open_memstream(&buffer, &size);
    if (messages != nullptr) {
      outcome.ran = true;
      outcome.ok = isPackage ? CompilePackage(compile, messages)
                             : CompileProject(compile, messages);
      // The stream has to be closed before buffer and size are read; the buffer is then the
      // caller's to free.
      std::fclose(messages);
      outcome.messages.assign(buffer, size);
      std::free(buffer);
      // Messages name the temporary copy; the user knows the document.
      for (size_t at = outcome.messages.find(source); at != std::string::npos;
           at = outcome.messages.find(source, at)) {
        outcome.messages.replace(at, source.size(), path);
        // Going on behind the inserted path keeps the search from finding source again inside it.
        at += path.size();
      }
      CountProblems(&outcome);
      if (outcome.ok) outcome.script = ReadFile(script);
    }
  }
  // rmdir takes only an empty folder, so both files go first. A script that was never written just
  // makes its unlink fail, which changes nothing here.
  unlink(script.c_str());
  unlink(source.c_str());
  rmdir(folder.c_str());
  return outcome;
}

std::string CompareOutcomes(const CompileOutcome& before,
                            const CompileOutcome& after) {
  if (!after.ran) return "the edited document could not be compiled";
  if (before.ok && !after.ok) {
    return "the edited document would no longer compile (" +
           after.firstProblem + ")";
  }
  if (before.ok && after.warnings > before.warnings) {
    return "the edited document would compile with more warnings (" +
           FirstNewWarning(before, after) + ")";
  }
  return "";
}

}  // namespace zemc
