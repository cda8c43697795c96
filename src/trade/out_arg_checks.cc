// The forms an out-argument may take: a target that receives a returned
// value must be an entry of the request or response dictionary; a key name
// handed to a list call must be a quoted string or end with a subscript.
#include <cstring>

#include "trade/node_emitter.h"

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

}  // namespace

uint32_t CheckOutArgTarget(const char* text) {
  const char* p = SkipBlanks(text != nullptr ? text : "");
  if (*p == '\0') return 4505;
  if (*p != '_') return 4510;
  if (std::strncmp(p, "__REQ__[", 8) != 0 &&
      std::strncmp(p, "__RSP__[", 8) != 0) {
    return 4514;
  }
  const char* lastClose = nullptr;
  uint32_t opens = 0, closes = 0, quotes = 0;
  for (const char* q = p + 7; *q != '\0'; ++q) {
    if (*q == '[') {
      ++opens;
    } else if (*q == ']') {
      ++closes;
      lastClose = q;
    } else if (*q == '"') {
      ++quotes;
    }
  }
  if (opens != closes || lastClose == nullptr) return 4541;
  if (quotes % 2 != 0) return 4545;
  if (!OnlyBlanks(lastClose + 1)) return 4556;
  return 0;
}

uint32_t CheckOutArgKey(const char* text) {
  const char* p = SkipBlanks(text != nullptr ? text : "");
  if (*p == '\0') return 4590;
  const char* lastEnd = nullptr;  // the last ']' or '"'
  uint32_t opens = 0, closes = 0, quotes = 0;
  for (; *p != '\0'; ++p) {
    if (*p == '[') {
      ++opens;
    } else if (*p == ']') {
      ++closes;
      lastEnd = p;
    } else if (*p == '"') {
      ++quotes;
      lastEnd = p;
    }
  }
  if (lastEnd == nullptr) return 4624;
  if (quotes % 2 != 0) return 4628;
  if (opens != closes) return 4636;
  if (!OnlyBlanks(lastEnd + 1)) return 4647;
  return 0;
}

}  // namespace zemc
