/*
 * Checks the message catalogue and the format parser behind it. The static assertions run while
 * the test is compiled and pin which argument lists a message accepts; the tests then cover
 * parsing of single formats, the choice of code by compiler, and the catalogue's codes as a whole.
 */
#include "diag/messages.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

#include "gtest/gtest.h"

namespace zemc {
namespace diag {
namespace {

// The checks a call goes through while zemc is built.
static_assert(Accepts<>(Msg::kObjectCompiled));
static_assert(Accepts<const char*, char*>(Msg::kCompilingProject));
static_assert(Accepts<uint32_t, const char*, const char*, char*>(
    Msg::kNodeTargetNotPython));
static_assert(Accepts<int32_t, char*>(Msg::kTradeNameNotPython));
// A string literal arrives as an array reference and counts as text once its type decays.
static_assert(Accepts<const char (&)[3]>(Msg::kObject2StrFailed));
static_assert(!Accepts<>(Msg::kStepWriteFailed), "too few");
static_assert(!Accepts<uint32_t, uint32_t>(Msg::kStepWriteFailed), "too many");
static_assert(!Accepts<int32_t>(Msg::kStepWriteFailed), "signed for %u");
// A 64-bit number maps to kInvalid, which equals no conversion of a valid format, so it is refused
// even though the count is right.
static_assert(!Accepts<uint64_t>(Msg::kStepWriteFailed), "wider for %u");
static_assert(!Accepts<uint32_t>(Msg::kTradeStepsFailed), "unsigned for %d");
// The count of two matches here; the types fail, since both conversions take text.
static_assert(!Accepts<uint32_t, uint32_t>(Msg::kCompilingProject));
static_assert(TakesAtMostOneNumber(Msg::kSegmentsTotalIncorrect));
static_assert(TakesAtMostOneNumber(Msg::kSegmentFailed));
static_assert(TakesAtMostOneNumber(Msg::kPyFunctionsMissing));
static_assert(!TakesAtMostOneNumber(Msg::kStepIdOutOfRange));
// One argument is not enough to qualify: this format's single conversion takes text, not a number.
static_assert(!TakesAtMostOneNumber(Msg::kObject2StrFailed));

TEST(FormatParsing, ConversionsInOrder) {
  struct Case {
    const char* format;
    size_t count;
    Conversion first;
    Conversion second;
  } cases[] = {
      {"plain", 0, Conversion::kNone, Conversion::kNone},
      {"%s(%u)", 2, Conversion::kText, Conversion::kUnsigned},
      {"[%d]", 1, Conversion::kSigned, Conversion::kNone},
      {"%x", 0, Conversion::kInvalid, Conversion::kInvalid},
      {"%u then %", 1, Conversion::kUnsigned, Conversion::kInvalid},
  };
  // An invalid conversion is returned before the index is looked at, so "%x" gives kInvalid at
  // both 0 and 1. In "%u then %" the last '%' is paired with the terminating null, which is
  // invalid too, and the scan stops there.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    EXPECT_EQ(c.count, ConversionCount(c.format));
    EXPECT_EQ(c.first, ConversionAt(c.format, 0));
    EXPECT_EQ(c.second, ConversionAt(c.format, 1));
  }
}

TEST(Catalogue, CodesFollowTheCompiler) {
  EXPECT_EQ(1548u, CodeOf(Msg::kNodesMissing, CompilerKind::kProject));
  EXPECT_EQ(645u, CodeOf(Msg::kNodesMissing, CompilerKind::kPackage));
  EXPECT_EQ(0u, CodeOf(Msg::kListCallNoMethod, CompilerKind::kPackage));
  EXPECT_STREQ("kNodesMissing", SpecOf(Msg::kNodesMissing).name);
}

// A code seen in the output stands for one text of that compiler, so a
// user can tell the line from its code alone.
TEST(Catalogue, ACodeStandsForOneText) {
  for (CompilerKind kind : {CompilerKind::kProject, CompilerKind::kPackage}) {
    std::map<uint32_t, std::string> texts;
    for (const MessageSpec& spec : kCatalogue) {
      const uint32_t code = kind == CompilerKind::kPackage ? spec.packageCode
                                                           : spec.projectCode;
      // Zero marks a line this compiler prints without a code or not at all, so many texts may
      // share it.
      if (code == 0) continue;
      SCOPED_TRACE(spec.name);
      // emplace keeps the entry already present, so a repeated code is compared with the first
      // text seen for it. Messages may share a code if their formats are identical.
      auto found = texts.emplace(code, spec.format);
      EXPECT_EQ(found.first->second, spec.format) << "code " << code;
    }
  }
}

}  // namespace
}  // namespace diag
}  // namespace zemc
