// The forms an out-argument may take: a target that receives a returned
// value must be an entry of the request or response dictionary; a key name
// handed to a list call must be a quoted string or end with a subscript.
#include <cstring>

#include "base/python_text.h"
#include "nodes/node_emitter.h"

namespace zemc {

namespace {

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

const char* SkipBlanks(const char* p) {
  while (IsBlank(*p)) ++p;
  return p;
}

bool OnlyBlanks(const char* p) { return *SkipBlanks(p) == '\0'; }

// Brackets and quotes of a text counted alike, inside quotes or not. The
// text is GBK, and Python reads it character by character: the second byte
// of a two-byte character is never a bracket or a quote, whatever its value.
struct Brackets {
  uint32_t opens = 0;
  uint32_t closes = 0;
  uint32_t quotes = 0;
  const char* lastClose = nullptr;  // the last ']'
  const char* lastQuote = nullptr;  // the last '"'
};

Brackets CountBrackets(const char* p) {
  Brackets b;
  for (; *p != '\0'; ++p) {
    if (IsGbkLeadByte(*p) && p[1] != '\0') {
      ++p;
      continue;
    }
    if (*p == '[') {
      ++b.opens;
    } else if (*p == ']') {
      ++b.closes;
      b.lastClose = p;
    } else if (*p == '"') {
      ++b.quotes;
      b.lastQuote = p;
    }
  }
  return b;
}

}  // namespace

uint32_t CheckOutArgTarget(const char* text) {
  const char* p = SkipBlanks(text != nullptr ? text : "");
  if (*p == '\0') return 4505;
  if (*p != '_') return 4510;
  if (std::strncmp(p, "__REQ__[", 8) != 0 &&
      std::strncmp(p, "__RSP__[", 8) != 0) {
    return 4514;
  }
  const Brackets b = CountBrackets(p + 7);
  if (b.opens != b.closes || b.lastClose == nullptr) return 4541;
  if (b.quotes % 2 != 0) return 4545;
  if (!OnlyBlanks(b.lastClose + 1)) return 4556;
  return 0;
}

uint32_t CheckOutArgKey(const char* text) {
  const char* p = SkipBlanks(text != nullptr ? text : "");
  if (*p == '\0') return 4590;
  const Brackets b = CountBrackets(p);
  const char* lastEnd = b.lastClose;
  if (lastEnd == nullptr || (b.lastQuote != nullptr && b.lastQuote > lastEnd)) {
    lastEnd = b.lastQuote;
  }
  if (lastEnd == nullptr) return 4624;
  if (b.quotes % 2 != 0) return 4628;
  if (b.opens != b.closes) return 4636;
  if (!OnlyBlanks(lastEnd + 1)) return 4647;
  return 0;
}

}  // namespace zemc
