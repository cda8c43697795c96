#include "flowchart/zemflow.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <deque>
#include <algorithm>

#include "base/one_line.h"
#include "base/regular_file.h"
#include "base/replacing_file.h"
#include "flowchart/coverage_paint.h"
#include "flowchart/flow_document.h"
#include "flowchart/flow_json.h"
#include "flowchart/graphviz_renderer.h"
#include "flowchart/page_writer.h"
#include "flowchart/relative_path.h"
#include "flowchart/step_pages.h"
#include "flowchart/zemflow_options.h"

namespace zemc {
namespace {

constexpr int kWritten = 0;
constexpr int kFailed = 1;
constexpr int kBadCommandLine = 2;

// Every line of zemflow's own may quote a document or a coverage file:
// it is kept one line (see OneLine).
void PrintProblem(const std::string& problem) {
  const std::string line =
      "zemflow: " + OneLine(problem, LineBytes::kUtf8) + "\n";
  std::fwrite(line.data(), 1, line.size(), stderr);
}

int BadCommandLine(const std::string& problem) {
  PrintProblem(problem);
  std::fputs(kZemflowUsage, stderr);
  return kBadCommandLine;
}

// No usage text: the command line is well formed, only its OUT or an
// input it names is wrong.
int RefusedOutput(const std::string& problem) {
  PrintProblem(problem);
  return kBadCommandLine;
}

int Failed(const std::string& problem) {
  PrintProblem(problem);
  return kFailed;
}

// The diagrams to draw: the one named, else every one (the first only for
// an SVG file, which holds one). Returns what is wrong with the names.
std::string Choose(const FlowDocument& document, const FlowOptions& options,
                   std::vector<size_t>* chosen) {
  const bool project = document.kind == DocumentKind::kProject;
  const std::string& name = project ? options.trade : options.component;
  const std::string& other = project ? options.component : options.trade;
  if (!other.empty()) {
    return std::string(project ? "--component" : "--trade") + " names a " +
           (project ? "component, but " : "trade, but ") + options.document +
           " is a " + (project ? "Project" : "Package") + " document";
  }
  for (size_t i = 0; i < document.diagrams.size(); ++i) {
    if (name.empty() || document.diagrams[i].name == name) {
      chosen->push_back(i);
      if (!name.empty()) return "";
    }
  }
  if (!name.empty()) {
    return "no " + std::string(project ? "trade " : "component ") + name +
           " in " + options.document;
  }
  if (options.format == OutputFormat::kSvg && !options.directory &&
      chosen->size() > 1) {
    chosen->resize(1);
  }
  return "";
}

// The head, then each group that holds a chosen diagram with the chosen
// ones; every group when all are chosen.
std::string Text(const FlowDocument& document,
                 const std::vector<size_t>& chosen) {
  std::vector<bool> isChosen(document.diagrams.size(), false);
  for (size_t index : chosen) isChosen[index] = true;
  const bool all = chosen.size() == document.diagrams.size();
  std::string text = document.text;
  for (size_t group = 0; group < document.groups.size(); ++group) {
    std::string diagrams;
    for (size_t index : document.groups[group].diagrams) {
      if (isChosen[index]) diagrams += document.texts[index];
    }
    if (all || !diagrams.empty()) {
      text += document.groupTexts[group] + diagrams;
    }
  }
  return text;
}

// A page this large still opens, its lower diagrams drawn when scrolled
// to, but its search and its details are those of the whole document:
// the reader is told how to have a page per trade. The page is still
// written where it was asked for, as scripts and editors that open it
// expect.
void WarnLargePage(const std::string& page) {
  std::fprintf(stderr,
               "zemflow: warning: the page is %zu MB, slow for a browser to "
               "open: -o DIR/ writes an index and a page per trade or "
               "component\n",
               (page.size() + (1u << 19)) >> 20);
}

bool Draw(const FlowDocument& document, const std::vector<size_t>& chosen,
          const FlowOptions& options, const PageSet& set, std::string* out,
          std::string* error) {
  const OutputFormat format = options.format;
  if (format == OutputFormat::kText) {
    *out = Text(document, chosen);
    return true;
  }
  if (format == OutputFormat::kJson) {
    *out = ModelJson(document, options.document, options.virtualMode, chosen);
    return true;
  }
  GraphvizRenderer renderer;
  if (format == OutputFormat::kSvg) {
    if (chosen.empty()) {
      *error =
          "nothing to draw: the document has no " +
          std::string(document.kind == DocumentKind::kProject ? "trades"
                                                              : "components");
      return false;
    }
    return renderer.Svg(document.diagrams[chosen[0]], out, error);
  }
  if (format == OutputFormat::kDot) {
    for (size_t index : chosen) {
      std::string dot;
      if (!renderer.Dot(document.diagrams[index], &dot, error)) return false;
      *out += dot;
    }
    return true;
  }
  std::vector<RenderedDiagram> shown;
  for (size_t index : chosen) {
    shown.push_back({index, "", {}});
    if (!renderer.Svg(document.diagrams[index], &shown.back().svg, error,
                      &shown.back().waiting)) {
      return false;
    }
  }
  *out = WritePage(document, shown, set);
  if (set.pages.empty() && out->size() > kLargePageBytes) WarnLargePage(*out);
  return true;
}

bool WriteStandardOutput(const std::string& bytes, std::string* error) {
  if (std::fwrite(bytes.data(), 1, bytes.size(), stdout) == bytes.size() &&
      std::fflush(stdout) == 0) {
    return true;
  }
  *error = std::string("cannot write standard output: ") + std::strerror(errno);
  return false;
}

// A file is written whole or not at all: a full disk or a kill leaves the
// page that was there before.
bool WriteFile(const std::string& path, const std::string& bytes,
               std::string* error) {
  if (path == kStandardOutput) return WriteStandardOutput(bytes, error);
  std::string why;
  if (WriteWholeFile(path, bytes, &why)) return true;
  *error = "cannot write " + path + ": " + why;
  return false;
}

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// What is wrong with writing `output` when it is the input file `input`
// (`what` names it: "the document"): under its own name (the default OUT
// of "zemflow doc.html"), another name, a link or a name that resolves to
// it, or standard output sent to it. "" when writing it leaves the input
// as it is.
std::string OverwritesInput(const std::string& input, const char* what,
                            const std::string& output) {
  struct stat document = {};
  // An input that is not there cannot be lost; reading it will fail.
  if (input.empty() || stat(input.c_str(), &document) != 0) return "";
  struct stat out = {};
  if (output == kStandardOutput) {
    if (fstat(STDOUT_FILENO, &out) == 0 && SameFile(document, out)) {
      return "standard output is " + std::string(what) + " " + input +
             " itself; name another OUT with -o";
    }
    return "";
  }
  // stat follows links and resolves the path, so one comparison covers
  // every name of the input; an OUT not there yet is no name of it.
  if (stat(output.c_str(), &out) != 0 || !SameFile(document, out)) {
    return "";
  }
  return "OUT " + output + " is " + what + " " + input +
         " itself; name another OUT with -o";
}

// The same for each input: the document, the coverage file and the
// package document.
std::string OverwritesDocument(const FlowOptions& options,
                               const std::string& output) {
  const std::pair<const std::string*, const char*> inputs[] = {
      {&options.document, "the document"},
      {&options.coverage, "the coverage file"},
      {&options.package, "the package document"},
  };
  for (const auto& [input, what] : inputs) {
    const std::string overwrite = OverwritesInput(*input, what, output);
    if (!overwrite.empty()) return overwrite;
  }
  return "";
}

// The directory OUT, made when it is not there yet (its parent must be).
bool MakeDirectory(const std::string& path, std::string* error) {
  struct stat status = {};
  if (stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode)) return true;
  if (mkdir(path.c_str(), 0777) == 0) return true;
  *error = "cannot make the directory " + path + ": " + std::strerror(errno);
  return false;
}

std::string InDirectory(const std::string& directory, const std::string& name) {
  return directory + (directory.back() == '/' ? "" : "/") + name;
}

// The Package document of --package, read for the names of its
// components; its own error lines are no business of this page, unless it
// cannot be read at all.
int ReadPackage(const FlowOptions& options, FlowDocument* package) {
  char* text = nullptr;
  size_t size = 0;
  FILE* lines = open_memstream(&text, &size);
  FlowReading reading;
  reading.package = true;
  reading.flavour = options.flavour;
  const bool read = ReadFlowDocument(options.package.c_str(), reading,
                                     lines != nullptr ? lines : stderr,
                                     package);
  if (lines != nullptr) std::fclose(lines);
  if (!read && text != nullptr) std::fwrite(text, 1, size, stderr);
  std::free(text);
  if (!read) return kFailed;
  if (package->kind != DocumentKind::kPackage) {
    return BadCommandLine("--package names a Package document, but " +
                          options.package + " is a Project document");
  }
  return kWritten;
}

// Where the page of the package is, seen from the pages written: the page
// "zemflow DOC" writes beside DOC.
std::string PackagePage(const FlowOptions& options) {
  const std::string page =
      ResolvedPath(WithExtension(options.package, ".html"));
  std::string from;
  if (options.directory) {
    std::string directory = options.output;
    while (directory.size() > 1 && directory.back() == '/') {
      directory.pop_back();
    }
    from = ResolvedPath(directory);
  } else {
    from = ResolvedPath(options.output == kStandardOutput ? "page"
                                                          : options.output);
    if (!from.empty()) from.erase(from.rfind('/'));
  }
  if (page.empty() || from.empty()) return PathHref(page);
  return PathHref(RelativePath(from, page));
}

// The files of a directory OUT: the index, then one per diagram chosen,
// of the format. An SVG file holds a drawing: a diagram with nothing to
// draw gets none.
std::vector<std::pair<std::string, size_t>> FileNames(
    const FlowDocument& document, const std::vector<size_t>& chosen,
    OutputFormat format) {
  const char* extension = format == OutputFormat::kSvg   ? ".svg"
                          : format == OutputFormat::kDot ? ".dot"
                                                         : ".html";
  std::vector<std::pair<std::string, size_t>> names;
  if (format == OutputFormat::kHtml) {
    names.emplace_back(kIndexPage, document.diagrams.size());
  }
  for (size_t index : chosen) {
    const Diagram& diagram = document.diagrams[index];
    if (format == OutputFormat::kSvg && !diagram.nothingToDraw.empty()) {
      continue;
    }
    names.emplace_back(PageName(diagram, extension), index);
  }
  return names;
}

// The pages of the trades with a page per step: the steps' documents,
// kept while the pages are written.
std::deque<FlowDocument> StepDocuments(const FlowDocument& document,
                                       const std::vector<size_t>& chosen,
                                       OutputFormat format, PageSet* set) {
  std::deque<FlowDocument> steps;
  if (format != OutputFormat::kHtml) return steps;
  for (size_t index : chosen) {
    if (!HasStepPages(document, index)) continue;
    steps.push_back(StepDocument(document, index));
    set->stepPages.emplace_back(index, &steps.back());
  }
  return steps;
}

// A step's page, linked to the steps before and after it.
bool DrawStep(const FlowDocument& steps, size_t step, const PageSet& set,
              std::string* out, std::string* error) {
  PageSet stepSet;
  stepSet.package = set.package;
  stepSet.packagePage = set.packagePage;
  for (size_t i = 0; i < steps.diagrams.size(); ++i) stepSet.pages.push_back(i);
  std::vector<RenderedDiagram> shown = {{step, "", {}}};
  GraphvizRenderer renderer;
  if (!renderer.Svg(steps.diagrams[step], &shown.back().svg, error,
                    &shown.back().waiting)) {
    return false;
  }
  *out = WritePage(steps, shown, stepSet);
  return true;
}

// With a directory OUT: every name checked before anything is written,
// then each file drawn and written in turn, so that only one is held. A
// file is the index, a diagram's, or a step's of a trade with a page per
// step (`steps` then names the trade's steps).
struct PageFile {
  std::string name;
  size_t diagram;
  const FlowDocument* steps;
};

int WriteDirectory(const FlowOptions& options, const FlowDocument& document,
                   const std::vector<size_t>& chosen, PageSet set) {
  set.pages = chosen;
  const std::deque<FlowDocument> steps =
      StepDocuments(document, chosen, options.format, &set);
  std::vector<PageFile> files;
  for (const auto& name : FileNames(document, chosen, options.format)) {
    files.push_back({name.first, name.second, nullptr});
  }
  for (const FlowDocument& paged : steps) {
    for (size_t i = 0; i < paged.diagrams.size(); ++i) {
      files.push_back({PageName(paged.diagrams[i]), i, &paged});
    }
  }
  for (const PageFile& file : files) {
    const std::string overwrite =
        OverwritesDocument(options, InDirectory(options.output, file.name));
    if (!overwrite.empty()) return RefusedOutput(overwrite);
  }
  std::string error;
  if (!MakeDirectory(options.output, &error)) return Failed(error);
  for (const PageFile& file : files) {
    std::string bytes;
    const auto stepList = std::find_if(
        set.stepPages.begin(), set.stepPages.end(),
        [&](const auto& entry) { return entry.first == file.diagram; });
    if (file.steps != nullptr) {
      if (!DrawStep(*file.steps, file.diagram, set, &bytes, &error)) {
        return Failed(error);
      }
    } else if (file.diagram == document.diagrams.size()) {
      bytes = WriteIndexPage(document, set);
    } else if (stepList != set.stepPages.end()) {
      bytes = WriteStepListPage(document, file.diagram, *stepList->second, set);
    } else if (!Draw(document, {file.diagram}, options, set, &bytes, &error)) {
      return Failed(error);
    }
    if (!WriteFile(InDirectory(options.output, file.name), bytes, &error)) {
      return Failed(error);
    }
  }
  return kWritten;
}

// A trade of so many steps is hard to read on one page; the page is still
// written where it was asked for (see WarnLargePage).
void WarnManySteps(const FlowDocument& document,
                   const std::vector<size_t>& chosen,
                   const FlowOptions& options) {
  if (options.format != OutputFormat::kHtml || options.directory) return;
  for (size_t index : chosen) {
    if (!HasStepPages(document, index)) continue;
    PrintProblem("warning: trade " + document.diagrams[index].name +
                 " has more than " + std::to_string(kPagedSteps) +
                 " steps or " + std::to_string(kPagedBoxes) +
                 " boxes: -o DIR/ writes a page per step of it");
  }
}

}  // namespace

int RunZemflow(const std::vector<std::string>& words) {
  FlowOptions options;
  const std::string problem = ParseZemflowOptions(words, &options);
  if (!problem.empty()) return BadCommandLine(problem);
  if (options.help) {
    std::fputs(kZemflowUsage, stdout);
    return kWritten;
  }
  const std::string overwrite =
      options.directory ? "" : OverwritesDocument(options, options.output);
  if (!overwrite.empty()) return RefusedOutput(overwrite);
  // The compile's own line would only say that loading failed.
  for (const std::string* input : {&options.document, &options.package}) {
    const std::string kind = SpecialKindOf(*input, true);
    if (!input->empty() && !kind.empty()) {
      return Failed("cannot read " + *input + ": not a regular file (" +
                    kind + ")");
    }
  }
  FlowDocument document;
  FlowReading reading;
  reading.virtualMode = options.virtualMode;
  reading.flavour = options.flavour;
  reading.text = options.format == OutputFormat::kText;
  reading.json = options.format == OutputFormat::kJson;
  if (!ReadFlowDocument(options.document.c_str(), reading, stderr,
                        &document)) {
    return kFailed;
  }
  std::vector<size_t> chosen;
  const std::string wrongName = Choose(document, options, &chosen);
  if (!wrongName.empty()) return BadCommandLine(wrongName);
  std::string error;
  if (!options.coverage.empty() &&
      !PaintCoverage(options.coverage, options.document, &document, &error,
                     options.allowVersions)) {
    return RefusedOutput(error);
  }
  FlowDocument package;
  PageSet set;
  if (!options.package.empty()) {
    const int status = ReadPackage(options, &package);
    if (status != kWritten) return status;
    set.package = &package;
  }
  if (set.package != nullptr) set.packagePage = PackagePage(options);
  if (options.directory) {
    return WriteDirectory(options, document, chosen, set);
  }
  WarnManySteps(document, chosen, options);
  std::string out;
  if (!Draw(document, chosen, options, set, &out, &error) ||
      !WriteFile(options.output, out, &error)) {
    return Failed(error);
  }
  return kWritten;
}

}  // namespace zemc
