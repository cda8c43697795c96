/*
 * Turns an argument list into a BuildOptions. One loop splits option words into letters and their
 * arguments, Apply checks and stores each pair, and the words left over become the documents.
 * Problems travel as text, empty for success; the first one ends the parse and leaves the options
 * filled only up to that point.
 */
#include "workspace/build_options.h"

#include <cstring>

#include "workspace/build_messages.h"

namespace zemc {
namespace {

// A letter listed here takes the rest of its word, or the whole next word; after any other letter
// the same word goes on with further options.
constexpr char kTakesArgument[] = "vpwjo";
constexpr unsigned kMostJobs = 1u << 16;

// Refusing a leading zero rules out both "0" and "02".
bool IsCount(const std::string& text) {
  if (text.empty() || text[0] == '0') return false;
  return text.find_first_not_of("0123456789") == std::string::npos;
}

// Needs a text IsCount accepted. Testing the cap after each digit keeps long input from
// overflowing: 99999999999 stops at 99999 and gives 65536.
unsigned CountOf(const std::string& text) {
  unsigned long long count = 0;
  for (char digit : text) {
    count = count * 10 + static_cast<unsigned>(digit - '0');
    if (count >= kMostJobs) return kMostJobs;
  }
  return static_cast<unsigned>(count);
}

// Applies one option with its argument (empty for -B); "" or why not.
std::string Apply(char letter, const std::string& argument,
                  BuildOptions* options) {
  switch (letter) {
    case 'v':
      if (argument != "t") return build_text::kVirtualForm;
      options->zemcWords.push_back("-vt");
      return "";
    case 'p':
      if (argument != "3") return build_text::kPythonForm;
      options->zemcWords.push_back("-p3");
      return "";
    case 'w':
      options->warningsGiven = true;
      // zemc would take a next word that begins with a dash for an option
      // and drop the -w: such an argument goes attached.
      if (argument[0] == '-') {
        options->zemcWords.push_back("-w" + argument);
      } else {
        // An empty argument comes here too, since argument[0] is then the terminator, and is
        // passed on as an empty word.
        options->zemcWords.push_back("-w");
        options->zemcWords.push_back(argument);
      }
      return "";
    case 'j':
      if (!IsCount(argument)) {
        return Text(build_text::kJobsForm, {argument});
      }
      options->jobs = CountOf(argument);
      return "";
    case 'B':
      options->rebuild = true;
      return "";
    case 'o':
      if (argument.empty()) return build_text::kOutdirForm;
      options->outdir = argument;
      if (options->outdir.back() == '/') options->outdir.pop_back();
      // Stripping the slash from "/" leaves nothing, which would mean beside each document.
      if (options->outdir.empty()) options->outdir = "/";
      return "";
    default:
      return Text(build_text::kUnknownOption, {std::string(1, letter)});
  }
}

}  // namespace

std::string ParseBuildOptions(int argc, const char* const* argv,
                              BuildOptions* options) {
  *options = BuildOptions{};
  int index = 1;
  while (index < argc) {
    const char* word = argv[index];
    // A lone "-" counts as a document and ends the options.
    if (word[0] != '-' || word[1] == '\0') break;
    ++index;
    if (std::strcmp(word, "--") == 0) break;
    for (const char* at = word + 1; *at != '\0'; ++at) {
      const char letter = *at;
      std::string argument;
      if (std::strchr(kTakesArgument, letter) != nullptr) {
        if (at[1] != '\0') {
          argument = at + 1;
        } else if (index < argc) {
          argument = argv[index++];
        } else {
          return Text(build_text::kNeedsArgument, {std::string(1, letter)});
        }
        // Steps to the word's last character so that ++at meets the terminator: in -Bj2, from j to
        // 2.
        at += std::strlen(at) - 1;
      }
      std::string problem = Apply(letter, argument, options);
      if (!problem.empty()) return problem;
    }
  }
  for (; index < argc; ++index) options->documents.push_back(argv[index]);
  if (options->documents.empty()) return build_text::kNoDocuments;
  return "";
}

}  // namespace zemc
