// What in a piece of user Python keeps it from meaning the same under
// Python 3 as under 2.7, as far as its tokens show: forms Python 3 cannot
// read, forms it reads differently, and names only Python 2 has. Values
// are not seen: the length of a GBK text, or an int that grows long at
// run time, look the same in both.
#ifndef ZEMC_PYCODE_MIGRATION_SCAN_H_
#define ZEMC_PYCODE_MIGRATION_SCAN_H_

#include <cstdint>
#include <string_view>
#include <vector>

#include "pycode/python_lexer.h"

namespace zemc {

enum class Construct : uint8_t {
  // Python 3 cannot import a script that holds one.
  kPrintStatement,
  kExceptComma,
  kRaiseComma,
  kBackticks,
  kOldNotEqual,
  kOldOctal,
  kLongSuffix,
  kUrPrefix,
  kExecStatement,
  kMixedIndent,
  kBrokenUnicodeEscape,
  // Python 3 reads it differently.
  kUnicodeLiteral,
  kUnicodeEscape,
  kRound,
  kKeysAsList,
  // Names Python 3 does not have: a run-time failure there.
  kHasKey,
  kXrange,
  kIterItems,
  kIterValues,
  kIterKeys,
  kBasestring,
  kUnicodeName,
  kLongName,
  kRawInput,
  kCmpArgument,
  kMessageAttribute,
  kPrintChevron,
  kCount
};
constexpr uint32_t kConstructCount = static_cast<uint32_t>(Construct::kCount);

struct ConstructAt {
  Construct construct;
  uint32_t line;    // in the text, from 1
  uint32_t column;  // from 1, in bytes
};

// How the text stands in the script: the statements of a function (an
// inline function's Data, a debug Code line) or one expression (an
// argument).
enum class CodeForm : uint8_t { kStatements, kExpression };

// Scans texts one after another, reusing its buffers.
class MigrationScanner {
 public:
  // The constructs of `text` in the order they stand in it.
  const std::vector<ConstructAt>& Scan(std::string_view text, CodeForm form);

 private:
  void ScanToken(size_t i, CodeForm form);
  void ScanName(size_t i, bool startsStatement);
  void ScanOperator(size_t i);
  void ScanNumber(const Token& token);
  void ScanString(const Token& token);
  void Add(Construct construct, const Token& token) {
    found_.push_back({construct, token.line, token.column});
  }
  bool IsOperator(size_t i, std::string_view text) const;
  bool IsName(size_t i, std::string_view text) const;

  std::vector<Token> tokens_;
  std::vector<ConstructAt> found_;

  // What the walk over the tokens of one text carries.
  struct Clause {
    bool open;
    bool reported;
    uint32_t depth;
    Construct construct;  // the comma's
  };
  bool statementStart_ = false;
  uint32_t pendingLambdas_ = 0;  // their colons end no statement head
  bool backtickOpen_ = false;
  Clause clause_ = {};  // an except or raise statement being read
};

}  // namespace zemc

#endif  // ZEMC_PYCODE_MIGRATION_SCAN_H_
