// Document texts placed into Python source.
//
// The script is GBK, and Python decodes it as GBK before it tokenizes: the
// second byte of a two-byte character is never a backslash or a quote to
// Python, whatever its value. So every walk over a text here steps over
// whole characters, and only single-byte characters are ever escaped.
#ifndef ZEMC_BASE_PYTHON_TEXT_H_
#define ZEMC_BASE_PYTHON_TEXT_H_

#include <cstddef>

#include "base/script_flavour.h"

namespace zemc {

// A byte 0x81 to 0xFE starts a two-byte GBK character.
inline bool IsGbkLeadByte(char c) {
  const unsigned char byte = static_cast<unsigned char>(c);
  return byte >= 0x81 && byte <= 0xFE;
}

// The first character `c` (a single-byte one) of a GBK text, or null. The
// second bytes of two-byte characters are never taken for it.
const char* FindGbkCharacter(const char* text, char c);

// Where a text lands in the script.
enum class PythonTextPlace {
  kStringLiteral,  // inside "...": its value must be the text
  kCommentBlock,   // inside '''...''': it must not end the block early
};

// What one single-byte character of a text becomes in Python source: null
// when it is kept, else its two-byte replacement. `quotes` carries the
// number of single quotes just before it (comment blocks only);
// `quoteFollows` says that it ends the text and the template goes on with
// a single quote.
const char* PythonEscapeOf(PythonTextPlace place, char byte,
                           unsigned* quotes, bool quoteFollows);

// Hands `text` to `sink(bytes, n)` in pieces, escaped for `place`: runs of
// kept bytes as they are, replacements in between. `quoteFollows` tells
// that the template goes on with a single quote right after the text.
// False as soon as the sink returns false.
template <class Sink>
bool WritePythonText(const char* text, PythonTextPlace place,
                     bool quoteFollows, Sink&& sink) {
  const char* run = text;
  const char* p = text;
  unsigned quotes = 0;
  while (*p != '\0') {
    if (IsGbkLeadByte(*p) && p[1] != '\0') {
      p += 2;
      quotes = 0;
      continue;
    }
    const bool lastByte = p[1] == '\0';
    const char* replacement =
        PythonEscapeOf(place, *p, &quotes, quoteFollows && lastByte);
    if (replacement == nullptr) {
      ++p;
      continue;
    }
    if (p > run && !sink(run, static_cast<size_t>(p - run))) return false;
    if (!sink(replacement, size_t{2})) return false;
    run = ++p;
  }
  return p == run || sink(run, static_cast<size_t>(p - run));
}

// True when the text may stand in a Python name behind a prefix the
// script writes (a trade's entry, an inline function, a component entry;
// model/identity.h): ASCII letters, digits and '_' only; the empty text
// too.
bool IsPythonNamePart(const char* text);

// True when the text is a whole Python name on its own ("from %s import
// %s", a bare call): a non-empty name part that does not begin with a
// digit and is not a keyword of the Python the script is for (for kPython3
// neither one of Python 3 nor one of 2.7, as the script runs under both).
bool IsPythonName(const char* text, ScriptFlavour flavour);

// Splits a "module.method" reference in place at its first '.'. Without a
// '.', *module is null and *method the whole text.
void SplitReference(char* text, char** module, char** method);

}  // namespace zemc

#endif  // ZEMC_BASE_PYTHON_TEXT_H_
