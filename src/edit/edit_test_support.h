// What the tests of edits check, independently of the engine: that bytes
// outside the edited values are kept (locality), and that the script of an
// edited document differs from the old one only by the renamed names
// (meaning).
#ifndef ZEMC_EDIT_EDIT_TEST_SUPPORT_H_
#define ZEMC_EDIT_EDIT_TEST_SUPPORT_H_

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "harness/harness.h"

namespace zemc_test {

// Runs the zemdoc binary with the words after its name.
ProcessResult Zemdoc(const std::vector<std::string>& args);

// How a rename changes the script's names. Python names must change as
// the rules say; a number or a name standing alone in a text (a function's
// comment, a log line) may keep its old form, since a text may mention the
// same number for another element.
struct NameMap {
  std::vector<std::pair<std::string, std::string>> exact;     // whole names
  std::vector<std::pair<std::string, std::string>> prefixes;  // name beginnings
  std::vector<std::pair<std::string, std::string>> suffixes;  // name endings
  std::vector<std::pair<std::string, std::string>> infixes;   // inside a name
  std::map<std::string, std::string> words;  // a token alone, may stay

  // The name `token` becomes, or `token` itself.
  std::string Rename(const std::string& token) const;
};

// What the renames of each kind do to the script's names, built by the
// identity module as the writers build them. A renumber adds one rename of
// a node or step per member.
NameMap NodeNames(const std::string& trade, int step, int from, int to);
NameMap StepNames(const std::string& trade, int from, int to);
NameMap TradeNames(const std::string& from, const std::string& to);
NameMap InlineNames(const std::string& from, const std::string& to);
NameMap ComponentNames(const std::string& module, const std::string& from,
                       const std::string& to);
NameMap ComponentNodeNames(const std::string& component, int from, int to);
void AddNodeRename(NameMap* names, const std::string& trade, int step,
                   int from, int to);
void AddStepRename(NameMap* names, const std::string& trade, int from, int to);

// Empty when the documents differ only inside element values: line for
// line, with every ">value<" emptied, the texts are equal, line ends
// included. Else the first line that differs otherwise. `*changedLines`
// counts the lines that differ at all.
std::string LocalityFault(const std::string& before, const std::string& after,
                          size_t* changedLines);

// Empty when the scripts (GBK) mean the same under `names`: after the
// timestamps are normalised, their functions pair up by renamed name, and
// each pair is token for token the same but for renamed names. Else the
// first difference.
std::string MeaningFault(const std::string& before, const std::string& after,
                         const NameMap& names);

}  // namespace zemc_test

#endif  // ZEMC_EDIT_EDIT_TEST_SUPPORT_H_
