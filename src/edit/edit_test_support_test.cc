/*
 * Compares a tagged document or a generated script before and after an edit, and builds the name
 * maps that say which script names a rename should change. The map builders take old and new names
 * from the identity module, so the naming scheme is not spelled out again here. MeaningFault cuts
 * both scripts with Functions, pairs the pieces through NameMap::Rename and gives each pair of
 * lines to LineFault, which compares their Tokens. LocalityFault works on the raw text and needs
 * no map. Both return the first fault as text, or an empty string.
 */
#include "edit/edit_test_support.h"

#include <gtest/gtest.h>

#include <sstream>

#include "harness/harness.h"
#include "model/identity.h"

namespace zemc_test {
namespace {

bool IsNameByte(unsigned char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') ||
         (c >= 'a' && c <= 'z') || c == '_';
}

bool IsDigits(const std::string& token) {
  return !token.empty() &&
         token.find_first_not_of("0123456789") == std::string::npos;
}

// Names and numbers, each GBK character and each other byte a token.
std::vector<std::string> Tokens(const std::string& line) {
  std::vector<std::string> tokens;
  for (size_t i = 0; i < line.size();) {
    const auto c = static_cast<unsigned char>(line[i]);
    size_t j = i + 1;
    if (IsNameByte(c)) {
      while (j < line.size() && IsNameByte(static_cast<unsigned char>(line[j]))) ++j;
    } else if (c >= 0x81 && c <= 0xFE && j < line.size()) {
      // A GBK lead byte takes the next byte with it. That second byte may have the value of an
      // ASCII letter, such as 0x41, and would otherwise start a name of its own.
      ++j;
    }
    // Spaces become tokens too, so a change of indentation shows up as other tokens.
    tokens.push_back(line.substr(i, j - i));
    i = j;
  }
  return tokens;
}

// Splits at '\n' alone, so a '\r' stays at the end of its line and is compared with it. A missing
// line end after the last line goes unnoticed.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

// The script cut into its functions (each with the comment block before
// it), keyed by name; "" keys what stands before the first.
std::map<std::string, std::vector<std::string>> Functions(
    const std::string& script) {
  const std::vector<std::string> lines = Lines(NormaliseTimestamps(script));
  std::map<std::string, std::vector<std::string>> functions;
  std::vector<size_t> starts;
  std::vector<std::string> names;
  for (size_t i = 0; i < lines.size(); ++i) {
    // Only a def in the first column starts a piece; an indented one stays in the body around it.
    if (lines[i].rfind("def ", 0) != 0) continue;
    size_t start = i;
    if (i >= 2 && lines[i - 1] == "'''") {
      // Walks back to the line that opens the comment block. j is unsigned, so the test j + 1 > 0
      // fails once j has wrapped below 0; if no opening line is found, start stays at the def.
      for (size_t j = i - 2; j + 1 > 0; --j) {
        if (lines[j] == "'''") {
          start = j;
          break;
        }
      }
    }
    starts.push_back(start);
    names.push_back(lines[i].substr(4, lines[i].find('(') - 4));
  }
  // The end of the script closes the last piece. It also keeps starts.front() valid when there is
  // no def, in which case the whole script goes under the empty key.
  starts.push_back(lines.size());
  functions[""].assign(lines.begin(),
                       lines.begin() + static_cast<long>(starts.front()));
  for (size_t k = 0; k + 1 < starts.size(); ++k) {
    auto& body = functions[names[k]];
    // A name defined twice shares one entry. The marker keeps the border between the bodies
    // visible, so two definitions do not compare equal to one definition with the same lines.
    if (!body.empty()) body.push_back("(defined again)");
    body.insert(body.end(), lines.begin() + static_cast<long>(starts[k]),
                lines.begin() + static_cast<long>(starts[k + 1]));
  }
  return functions;
}

std::string LineFault(const std::string& before, const std::string& after,
                      const NameMap& names) {
  const std::vector<std::string> a = Tokens(before);
  const std::vector<std::string> b = Tokens(after);
  if (a.size() != b.size()) return "other tokens";
  for (size_t i = 0; i < a.size(); ++i) {
    // The renamed form is accepted first. With T_S1_N2 mapped to T_S1_N5 and the word 2 to 5,
    // T_S1_N2 has to become T_S1_N5, while a lone 2 may turn into 5 or stay 2.
    const std::string renamed = names.Rename(a[i]);
    if (b[i] == renamed) continue;
    const bool mayStay = renamed == a[i] || names.words.count(a[i]) != 0 ||
                         IsDigits(a[i]);
    if (mayStay && b[i] == a[i]) continue;
    return "'" + a[i] + "' became '" + b[i] + "', not '" + renamed + "'";
  }
  return "";
}

}  // namespace

ProcessResult Zemdoc(const std::vector<std::string>& args) {
  std::vector<std::string> argv = {"zemdoc"};
  argv.insert(argv.end(), args.begin(), args.end());
  return RunProcess(ZEMDOC_BINARY, argv);
}

namespace {

// The common beginning of two names.
std::string CommonPrefix(const std::string& a, const std::string& b) {
  // The result is empty when the names differ at once. Such a result must not become a prefix
  // entry, since Rename would find it at the front of every token.
  size_t n = 0;
  while (n < a.size() && n < b.size() && a[n] == b[n]) ++n;
  return a.substr(0, n);
}

// The least a trade and a step need for the identity functions to build names. trade.Name is set
// from the record's own string, so a record has to outlive the calls that use it, and a copy would
// still refer to the string of its source.
struct StepRecord {
  zemc::Trade trade = {};
  zemc::Step step = {};
  std::string name;
  StepRecord(const std::string& tradeName, int id) : name(tradeName) {
    trade.Name = name.data();
    step.Id = static_cast<uint32_t>(id);
  }
};

std::string StepNodeName(const std::string& trade, int step, int node) {
  const StepRecord r(trade, step);
  return zemc::NodeFunctionName(zemc::StepNodePrefix(r.trade, r.step),
                                static_cast<uint32_t>(node));
}

// What every function of a step's begins with.
std::string StepPrefix(const std::string& trade, int step) {
  const StepRecord r(trade, step);
  // The step's own function and its node functions part after the step's share of the name, so
  // what they have in common identifies the step.
  return CommonPrefix(zemc::StepFunctionName(r.trade, r.step),
                      zemc::StepNodePrefix(r.trade, r.step));
}

// What every function of a trade's steps begins with.
std::string TradePrefix(const std::string& trade) {
  // Steps 1 and 2 differ in the id alone, so the common beginning ends where the id makes the
  // names part.
  const StepRecord one(trade, 1);
  const StepRecord two(trade, 2);
  return CommonPrefix(zemc::StepFunctionName(one.trade, one.step),
                      zemc::StepFunctionName(two.trade, two.step));
}

// What a component's node functions hold after their unique name.
std::string ComponentNodeInfix(const std::string& refImpl) {
  // The unique name is left empty, so the prefix returned holds just the part that follows it.
  // Both strings are locals because the component is given pointers into them for the call.
  std::string name = refImpl;
  std::string unique;
  zemc::Component component = {};
  component.RefImpl = name.data();
  component.UniqueName = unique.data();
  return zemc::ComponentNodePrefix(component);
}

}  // namespace

void AddNodeRename(NameMap* names, const std::string& trade, int step,
                   int from, int to) {
  names->exact.push_back(
      {StepNodeName(trade, step, from), StepNodeName(trade, step, to)});
  // A later rename of the same number replaces this entry, whereas in exact the first match wins.
  // When two steps each renumber a node 2, a lone 2 is thus expected in the form added last, or
  // unchanged.
  names->words[std::to_string(from)] = std::to_string(to);
}

void AddStepRename(NameMap* names, const std::string& trade, int from, int to) {
  // One prefix entry covers the step's function and its node functions, whatever their node
  // numbers.
  names->prefixes.push_back({StepPrefix(trade, from), StepPrefix(trade, to)});
  names->words[std::to_string(from)] = std::to_string(to);
}

NameMap NodeNames(const std::string& trade, int step, int from, int to) {
  NameMap names;
  AddNodeRename(&names, trade, step, from, to);
  return names;
}

NameMap StepNames(const std::string& trade, int from, int to) {
  NameMap names;
  AddStepRename(&names, trade, from, to);
  return names;
}

NameMap TradeNames(const std::string& from, const std::string& to) {
  NameMap names;
  // The entry function is matched as a whole name, and Rename tries that before the prefix shared
  // by the step functions.
  names.exact = {{zemc::TradeEntryName(from.c_str()), zemc::TradeEntryName(to.c_str())}};
  names.prefixes = {{TradePrefix(from), TradePrefix(to)}};
  // The user's own code may hold the name in a text of its own.
  names.words = {{from, to}};
  return names;
}

NameMap InlineNames(const std::string& from, const std::string& to) {
  NameMap names;
  names.exact = {{zemc::InlineFunctionName(from.c_str()),
                  zemc::InlineFunctionName(to.c_str())}};
  names.words = {{from, to}};
  return names;
}

NameMap ComponentNames(const std::string& module, const std::string& from,
                       const std::string& to) {
  NameMap names;
  names.exact = {{zemc::ImportedName(module.c_str(), from.c_str()),
                  zemc::ImportedName(module.c_str(), to.c_str())}};
  // Node functions carry a unique name before this part and the node after it. Replacing the
  // middle leaves both as they were.
  names.infixes = {{ComponentNodeInfix(from), ComponentNodeInfix(to)}};
  // Another package's component of the same name keeps its entry.
  names.words = {{from, to},
                 {zemc::ComponentEntryName(from.c_str()),
                  zemc::ComponentEntryName(to.c_str())}};
  return names;
}

NameMap ComponentNodeNames(const std::string& component, int from, int to) {
  NameMap names;
  const std::string infix = ComponentNodeInfix(component);
  // The unique name in front is not known here, so the ending is matched. Unlike an infix, it
  // cannot hit a longer name that merely contains the same text.
  names.suffixes = {{zemc::NodeFunctionName(infix, static_cast<uint32_t>(from)),
                     zemc::NodeFunctionName(infix, static_cast<uint32_t>(to))}};
  names.words = {{std::to_string(from), std::to_string(to)}};
  return names;
}

// Applies one rule at most, from the most specific to the loosest, and looks up the old token
// only. Results are not renamed again, so a swap of 1 to 2 and 2 to 1 works within one map.
std::string NameMap::Rename(const std::string& token) const {
  for (const auto& [from, to] : exact) {
    if (token == from) return to;
  }
  for (const auto& [from, to] : prefixes) {
    if (token.rfind(from, 0) == 0) return to + token.substr(from.size());
  }
  for (const auto& [from, to] : suffixes) {
    if (token.size() >= from.size() &&
        token.compare(token.size() - from.size(), from.size(), from) == 0) {
      return token.substr(0, token.size() - from.size()) + to;
    }
  }
  for (const auto& [from, to] : infixes) {
    // Only the first occurrence is replaced.
    const size_t at = token.find(from);
    if (at != std::string::npos) {
      return token.substr(0, at) + to + token.substr(at + from.size());
    }
  }
  const auto word = words.find(token);
  return word == words.end() ? token : word->second;
}

std::string LocalityFault(const std::string& before, const std::string& after,
                          size_t* changedLines) {
  // Each line keeps its line end, so a change from "\r\n" to "\n" makes the lines differ. Text
  // that ends in a line end yields no extra empty line.
  const auto split = [](const std::string& text) {
    std::vector<std::string> lines;
    size_t at = 0;
    while (at < text.size()) {
      const size_t lf = text.find('\n', at);
      const size_t end = lf == std::string::npos ? text.size() : lf + 1;
      lines.push_back(text.substr(at, end - at));
      at = end;
    }
    return lines;
  };
  // Text between a '>' and the next '<' of the line is a value; a line's
  // tail after its last tag is not.
  const auto emptied = [](const std::string& line) {
    std::string out;
    for (size_t i = 0; i < line.size(); ++i) {
      out.push_back(line[i]);
      if (line[i] != '>') continue;
      const size_t next = line.find('<', i + 1);
      // The loop's ++i then lands on the '<', which is copied. " <Id>2</Id>" and " <Id>20</Id>"
      // both become " <Id></Id>".
      if (next != std::string::npos) i = next - 1;
    }
    return out;
  };
  const std::vector<std::string> a = split(before);
  const std::vector<std::string> b = split(after);
  *changedLines = 0;
  // Lines are paired by position, which would mean nothing after an insertion or a removal. The
  // count of changed lines stays 0 on this path.
  if (a.size() != b.size()) {
    return "the line count changed from " + std::to_string(a.size()) + " to " +
           std::to_string(b.size());
  }
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i] == b[i]) continue;
    // Counted before the check, so on a fault the total covers the lines up to and including the
    // faulty one.
    ++*changedLines;
    if (emptied(a[i]) != emptied(b[i])) {
      return "line " + std::to_string(i + 1) + " changed outside a value";
    }
  }
  return "";
}

std::string MeaningFault(const std::string& before, const std::string& after,
                         const NameMap& names) {
  const auto a = Functions(before);
  const auto b = Functions(after);
  // Both maps hold the entry for the head, so the numbers reported are one above the count of
  // distinct function names.
  if (a.size() != b.size()) {
    return "the scripts have " + std::to_string(a.size()) + " and " +
           std::to_string(b.size()) + " functions";
  }
  for (const auto& [name, lines] : a) {
    // Pairing goes by name, so functions may change their order. The head has no name and is
    // paired with the other head.
    const std::string renamed = name.empty() ? name : names.Rename(name);
    const auto other = b.find(renamed);
    if (other == b.end()) return "no function " + renamed + " (was " + name + ")";
    if (lines.size() != other->second.size()) {
      return renamed + ": other lines";
    }
    for (size_t i = 0; i < lines.size(); ++i) {
      const std::string fault = LineFault(lines[i], other->second[i], names);
      if (!fault.empty()) {
        // The line is counted from the start of the piece, comment block included, not from the
        // start of the script.
        return renamed + " line " + std::to_string(i + 1) + ": " + fault;
      }
    }
  }
  return "";
}

namespace {

// The accepted case changes one value from 2 to 20. The refused ones change a line end, an
// indentation and the number of lines.
TEST(EditTestSupportTest, LocalityTellsValuesFromTheRest) {
  size_t changed = 0;
  EXPECT_EQ("", LocalityFault("<a>\r\n <Id>2</Id>\r\n</a>",
                              "<a>\r\n <Id>20</Id>\r\n</a>", &changed));
  EXPECT_EQ(1u, changed);
  EXPECT_NE("", LocalityFault("<Id>2</Id>\r\n", "<Id>2</Id>\n", &changed));
  EXPECT_NE("", LocalityFault("  <Id>2</Id>\n", " <Id>2</Id>\n", &changed));
  EXPECT_NE("", LocalityFault("<a>\n</a>\n", "<a>\n\n</a>\n", &changed));
}

// The map renames node 2 to node 5, both as a function name and as a lone number in the comment
// block.
TEST(EditTestSupportTest, MeaningFollowsRenamedNamesOnly) {
  NameMap names;
  names.exact = {{"T_S1_N2", "T_S1_N5"}};
  names.words = {{"2", "5"}};
  const std::string before =
      "head\ndef T_S1_N1(a):\n    return T_S1_N2;\n'''\nnode 2\n'''\n"
      "def T_S1_N2(a):\n    return None;\n";
  const std::string after =
      "head\ndef T_S1_N1(a):\n    return T_S1_N5;\n'''\nnode 5\n'''\n"
      "def T_S1_N5(a):\n    return None;\n";
  EXPECT_EQ("", MeaningFault(before, after, names));
  // A jump left behind is a changed meaning.
  EXPECT_NE("", MeaningFault(before,
                             ReplaceAll(after, "return T_S1_N5", "return T_S1_N2"),
                             names));
  // No rule covers None, so it has to stay as it is.
  EXPECT_NE("", MeaningFault(before, ReplaceAll(after, "None", "1"), names));
}

}  // namespace
}  // namespace zemc_test
