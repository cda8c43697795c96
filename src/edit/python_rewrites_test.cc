/*
 * Checks the migration rewrites by their effect: each script goes through MigrationRewrites and
 * ApplyRewrites, and the outcome is compared with the expected text.
 */
#include "edit/python_rewrites.h"

#include <gtest/gtest.h>

namespace zemc {
namespace {

// Joins finding and applying, so ranges that are out of order or overlap show up as wrong text.
std::string Rewritten(const std::string& text) {
  return ApplyRewrites(text, MigrationRewrites(text));
}

// A case whose two texts are equal is one that must stay as it is, such as a raise with a
// traceback or the attribute obj.xrange.
TEST(PythonRewritesTest, MechanicalMigrations) {
  const struct {
    std::string before, after;
  } cases[] = {
      {"if a <> b:\n    pass\n", "if a != b:\n    pass\n"},
      {"n = 10L + 0x1fL\n", "n = 10 + 0x1f\n"},
      {"os.chmod(p, 0777)\nz = 0\nq = 00\n", "os.chmod(p, 0o777)\nz = 0\nq = 0o0\n"},
      {"if d.has_key(k):\n", "if k in d:\n"},
      {"if not __REQ__.has_key(\"acct\"):\n", "if not \"acct\" in __REQ__:\n"},
      {"ok = a[1].b.has_key(k) == True\n", "ok = (k in a[1].b) == True\n"},
      {"for i in xrange(3): pass\n", "for i in range(3): pass\n"},
      {"try:\n    f()\nexcept ValueError, e:\n    pass\n",
       "try:\n    f()\nexcept ValueError as e:\n    pass\n"},
      {"raise ValueError, \"bad\"\n", "raise ValueError(\"bad\")\n"},
      {"s = `x` + `y`\n", "s = repr(x) + repr(y)\n"},
      // Strings, comments and forms whose rewrite is not plain stay.
      {"s = '<> 10L xrange'  # has_key(k) `x`\n", "s = '<> 10L xrange'  # has_key(k) `x`\n"},
      {"raise E, \"t\", tb\n", "raise E, \"t\", tb\n"},
      {"d.has_key(a, b)\n", "d.has_key(a, b)\n"},
      {"except (A, B), e:\n", "except (A, B) as e:\n"},
      {"obj.xrange(1)\ndef xrange(n): pass\n", "obj.xrange(1)\ndef xrange(n): pass\n"},
      {"x = 1.5\ny = 0.5e10\n", "x = 1.5\ny = 0.5e10\n"},
  };
  // The source text is printed on failure, as the cases have no names.
  for (const auto& c : cases) EXPECT_EQ(c.after, Rewritten(c.before)) << c.before;
}

}  // namespace
}  // namespace zemc
