// The mechanical rewrites that make a piece of user Python mean under
// Python 3 what it means under 2.7: `<>` to `!=`, `10L` to `10`, `0777` to
// `0o777`, `d.has_key(k)` to `k in d`, `xrange` to `range`,
// `except E, e` to `except E as e`, `raise E, "t"` to `raise E("t")`,
// backticks to `repr()`. Each is found on the tokens, so strings and
// comments keep their bytes; a form whose rewrite is not plain (a raise
// with a traceback, a has_key of several arguments) is left alone.
#ifndef ZEMC_EDIT_PYTHON_REWRITES_H_
#define ZEMC_EDIT_PYTHON_REWRITES_H_

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace zemc {

struct PythonRewrite {
  size_t begin;  // byte range of the text
  size_t end;
  std::string text;
  const char* what;  // "<> to !=", for the fix's title
};

// In text order, not overlapping.
std::vector<PythonRewrite> MigrationRewrites(std::string_view text);

// The text with the rewrites made.
std::string ApplyRewrites(std::string_view text,
                          const std::vector<PythonRewrite>& rewrites);

}  // namespace zemc

#endif  // ZEMC_EDIT_PYTHON_REWRITES_H_
