/*
 * Turns the words of the command line into a CompileOptions record and a status code.
 * ParseCommandLine clears the record, then asks NextOption for one option after another until it
 * gets -1; the scanner's nextIndex is the position kept between calls, so InitOptionScanner has to
 * run first. An option that cannot be used comes back as '?' and is passed over, and whether the
 * line is complete is judged at the end from givenFlags.
 */
#include "driver/command_line.h"

#include <cstdio>
#include <cstring>

#include "base/number.h"

namespace zemc {
namespace {

constexpr int kCompileModes = 9;

// A path longer than 299 bytes is cut to that length. strncpy writes no NUL when it fills its
// limit, so the last byte is set by hand; the destination must have kPathSize bytes.
void CopyPath(char* destination, const char* path) {
  std::strncpy(destination, path, kPathSize - 1);
  destination[kPathSize - 1] = '\0';
}

bool BeginsWithDash(const char* word) {
  return word != nullptr && word[0] == '-';
}

}  // namespace

void InitOptionScanner(OptionScanner* scanner, int32_t argc,
                       const char* const* argv) {
  if (scanner == nullptr) return;
  scanner->argument = nullptr;
  scanner->nextIndex = 1;
  scanner->argc = argc;
  scanner->argv = argv;
}

int NextOption(OptionScanner* scanner, const char* options,
               const char** argument) {
  if (scanner == nullptr) return -1;
  if (argument != nullptr) *argument = nullptr;
  scanner->argument = nullptr;
  if (scanner->argv == nullptr || scanner->nextIndex >= scanner->argc) {
    return -1;
  }
  const char* word = scanner->argv[scanner->nextIndex];
  // A lone "-" or a plain word ends the scan without being consumed, while a word that begins with
  // "--" is stepped over first.
  if (!BeginsWithDash(word) || word[1] == '\0') return -1;
  if (word[1] == '-') {
    ++scanner->nextIndex;
    return -1;
  }
  ++scanner->nextIndex;
  // Tested before the lookup, because strchr would find one of the separator colons in the option
  // string.
  if (word[1] == ':') return ':';

  const char* entry = options != nullptr ? std::strchr(options, word[1]) : nullptr;
  if (entry == nullptr) {
    // An unknown option is taken to have an argument unless the next word
    // is an option itself; both are skipped.
    if (scanner->nextIndex >= scanner->argc) return -1;
    if (!BeginsWithDash(scanner->argv[scanner->nextIndex])) {
      ++scanner->nextIndex;
    }
    return '?';
  }
  const char* value = nullptr;
  if (entry[1] == ':') {
    if (word[2] != '\0') {
      value = word + 2;
    } else {
      // A missing value gives '?'. A next word with a dash is left unread and scanned as an option
      // itself: in "-s -d x" the -s is passed over and -d gets x. A negative mode therefore has to
      // be attached, as in -m-7.
      if (scanner->nextIndex >= scanner->argc) return '?';
      const char* next = scanner->argv[scanner->nextIndex];
      if (next == nullptr || BeginsWithDash(next)) return '?';
      value = next;
      ++scanner->nextIndex;
    }
  }
  scanner->argument = value;
  if (argument != nullptr) *argument = value;
  // Goes through unsigned char so that no letter can come out negative and be taken for the -1
  // that ends the scan.
  return static_cast<unsigned char>(entry[0]);
}

uint32_t ParseCommandLine(CompileOptions* options, int32_t argc,
                          const char* const* argv) {
  if (argc == 1) {
    PrintUsage(argv);
    return kNoArguments;
  }
  if (options == nullptr) return kNoOptionsRecord;
  *options = CompileOptions{};
  OptionScanner scanner;
  InitOptionScanner(&scanner, argc, argv);
  const char* argument = nullptr;
  for (;;) {
    int letter = NextOption(&scanner, kOptionString, &argument);
    if (letter == -1) break;
    switch (letter) {
      case 's':
      case 'S':
        if (argument == nullptr) {
          PrintUsage(argv);
          return kSourceWithoutArgument;
        }
        CopyPath(options->sourcePath, argument);
        options->givenFlags |= kSourceGiven;
        break;
      case 'd':
      case 'D':
        if (argument == nullptr) {
          PrintUsage(argv);
          return kDestinationWithoutArgument;
        }
        CopyPath(options->destinationPath, argument);
        options->givenFlags |= kDestinationGiven;
        break;
      case 'm':
      case 'M':
        if (argument == nullptr) {
          PrintUsage(argv);
          return kModeWithoutArgument;
        }
        // A negative remainder wraps in the byte: -7 becomes 249.
        options->mode =
            static_cast<uint8_t>(ParseInteger(argument) % kCompileModes);
        break;
      case 'v':
      case 'V':
        options->virtualMode = 1;
        break;
      case 'w':
      case 'W':
        if (argument != nullptr && !options->warningRefused &&
            !options->warnings.Apply(argument, &options->refusedWarning)) {
          options->warningRefused = true;
        }
        break;
      case 'p':
      case 'P':
        options->scriptFlavour = FlavourNamed(argument);
        break;
      default:
        break;
    }
  }
  // Each flag fills one half of the byte: 0x0F | 0xF0 is 0xFF. A missing -m does not count against
  // the line; mode then stays 0.
  if (options->givenFlags == kAllGiven) return 0;
  PrintUsage(argv);
  return kIncompleteLine;
}

void PrintUsage(const char* const* argv) {
  const char* program =
      argv != nullptr && argv[0] != nullptr ? argv[0] : "zemc";
  std::fputs("ZEM Compiler for IDE version(1.00)\n", stdout);
  std::fputs("Copyright (C) 2026 The zemc developers. All rights reserved.\n",
             stdout);
  std::fputs("Written by the zemc developers; see README.md.\n", stdout);
  std::fputs("\nUsage:\n", stdout);
  std::printf("   %s -m$MODE -s$PATH\\Project.src -d$PATH\\PythonScript.py\n",
              program);
  std::fputs("Options:\n", stdout);
  std::fputs("   -s  Project Source\n", stdout);
  std::fputs("   -d  Python Script\n", stdout);
  std::fputs("   -vt Virtual Mode \n", stdout);
  std::fputs("   -m  Compiler Mode \n", stdout);
  std::fputs("       0 - ZEM Tech Element Component Compiler\n", stdout);
  std::fputs("       1 - ZEM Trade Compiler V2\n", stdout);
  std::fputs("       2 - ZEM Trade Compiler V3\n", stdout);
  std::fputs("       3 - ZEM Package Compiler V3\n", stdout);
  std::fflush(stdout);
}

}  // namespace zemc
