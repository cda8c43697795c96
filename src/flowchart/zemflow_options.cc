#include "flowchart/zemflow_options.h"

#include <sys/stat.h>

#include <cctype>

namespace zemc {
namespace {

bool StartsWith(const std::string& word, const char* prefix) {
  return word.rfind(prefix, 0) == 0;
}

std::string Lower(std::string text) {
  for (char& c : text) {
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return text;
}

// The extension of the last part of a path, from its dot; "" without one.
std::string Extension(const std::string& path) {
  const size_t slash = path.rfind('/');
  const size_t dot = path.rfind('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) {
    return "";
  }
  return path.substr(dot);
}


struct FormatName {
  const char* name;
  OutputFormat format;
};

constexpr FormatName kFormats[] = {
    {"html", OutputFormat::kHtml},
    {"svg", OutputFormat::kSvg},
    {"dot", OutputFormat::kDot},
    {"text", OutputFormat::kText},
    {"json", OutputFormat::kJson},
};

// Only the pictures are told by their extension: text is asked for by
// name, since ".txt" says nothing about what the text holds.
bool FormatNamed(const std::string& name, bool byExtension,
                 OutputFormat* format) {
  for (const FormatName& known : kFormats) {
    if (byExtension && (known.format == OutputFormat::kText ||
                        known.format == OutputFormat::kJson)) {
      continue;
    }
    if (name == known.name) {
      *format = known.format;
      return true;
    }
  }
  return false;
}

const char* ExtensionOf(OutputFormat format) {
  for (const FormatName& known : kFormats) {
    if (known.format == format) return known.name;
  }
  return "html";
}

// An option that takes a value: the next word, or the rest of the word
// after '=' (or right after a one-letter option, as in "-oOUT"). Returns 0
// when `word` is not this option, 1 when it took the value, -1 when the
// value is missing.
int TakeValue(const std::vector<std::string>& words, size_t* i,
              const char* option, std::string* value) {
  const std::string& word = words[*i];
  const std::string equals = std::string(option) + "=";
  const bool attached = std::string(option).size() == 2 &&
                        StartsWith(word, option) && word.size() > 2;
  if (StartsWith(word, equals.c_str()) || attached) {
    *value = word.substr(StartsWith(word, equals.c_str()) ? equals.size() : 2);
    return value->empty() ? -1 : 1;
  }
  if (word != option) return 0;
  if (*i + 1 >= words.size() || words[*i + 1].empty()) return -1;
  *value = words[++*i];
  return 1;
}

// An OUT ending in '/' is a directory to be, one already there a
// directory to write into.
bool NamesDirectory(const std::string& output) {
  if (output.empty() || output == kStandardOutput) return false;
  if (output.back() == '/') return true;
  struct stat status = {};
  return stat(output.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

// Fills in what the words left open and checks that the whole makes sense.
std::string Complete(FlowOptions* options) {
  if (options->help) return "";
  if (options->document.empty()) return "no DOCUMENT given";
  if (!options->trade.empty() && !options->component.empty()) {
    return "--trade and --component exclude each other";
  }
  options->directory = NamesDirectory(options->output);
  if (!options->formatName.empty()) {
    if (!FormatNamed(options->formatName, false, &options->format)) {
      return "--format must be html, svg, dot, text or json: " +
             options->formatName;
    }
  } else if (!options->directory && !options->output.empty() &&
             options->output != kStandardOutput) {
    const std::string extension = Lower(Extension(options->output));
    if (extension.empty() ||
        !FormatNamed(extension.substr(1), true, &options->format)) {
      return "OUT must end in .html, .svg or .dot: " + options->output;
    }
  }
  if (options->directory && (options->format == OutputFormat::kText ||
                             options->format == OutputFormat::kJson)) {
    return "--format " + options->formatName + " writes one file, and OUT " +
           options->output + " is a directory";
  }
  if (!options->package.empty() && options->format != OutputFormat::kHtml) {
    return "--package links the components on a page: it needs the html "
           "format";
  }
  if (options->allowVersions && options->coverage.empty()) {
    return "--allow-versions goes with --coverage FILE";
  }
  if (!options->coverage.empty() && (options->format == OutputFormat::kText ||
                                     options->format == OutputFormat::kJson)) {
    return "--coverage paints the pictures: it needs the html, svg or dot "
           "format";
  }
  if (options->output.empty()) {
    // Text is read in a terminal or by another program, a picture in a
    // browser: only the pictures get a file by default.
    options->output =
        options->format == OutputFormat::kText ||
                options->format == OutputFormat::kJson
            ? kStandardOutput
            : WithExtension(options->document,
                            std::string(".") + ExtensionOf(options->format));
  }
  return "";
}

}  // namespace

std::string WithExtension(const std::string& path,
                          const std::string& extension) {
  return path.substr(0, path.size() - Extension(path).size()) + extension;
}

std::string ParseZemflowOptions(const std::vector<std::string>& words,
                                FlowOptions* options) {
  *options = FlowOptions();
  bool optionsEnded = false;
  std::string python;
  for (size_t i = 0; i < words.size(); ++i) {
    const std::string& word = words[i];
    if (optionsEnded || word.empty() || word[0] != '-' || word == "-") {
      if (!options->document.empty()) return "more than one DOCUMENT: " + word;
      options->document = word;
      continue;
    }
    int taken = 0;
    if (word == "--") {
      optionsEnded = true;
    } else if (word == "-h" || word == "--help") {
      options->help = true;
    } else if (word == "-vt") {
      options->virtualMode = true;
    } else if (word == "--allow-versions") {
      options->allowVersions = true;
    } else if ((taken = TakeValue(words, &i, "-o", &options->output)) != 0 ||
               (taken = TakeValue(words, &i, "--format",
                                  &options->formatName)) != 0 ||
               (taken = TakeValue(words, &i, "--trade", &options->trade)) !=
                   0 ||
               (taken = TakeValue(words, &i, "--component",
                                  &options->component)) != 0 ||
               (taken = TakeValue(words, &i, "--package",
                                  &options->package)) != 0 ||
               (taken = TakeValue(words, &i, "--coverage",
                                  &options->coverage)) != 0 ||
               (taken = TakeValue(words, &i, "-p", &python)) != 0) {
      if (taken < 0) return word + " needs a value";
      options->flavour = FlavourNamed(python.c_str());
    } else {
      return "unknown option " + word;
    }
  }
  return Complete(options);
}

}  // namespace zemc
