/*
 * Runs one zemdoc command: it parses the arguments into Options, loads the documents, lets the
 * command record replacements in each document's edit, and ends in Finish. Finish applies the
 * edits, compiles each changed text before and after, and writes only when the comparison raises
 * no objection. Listing fixes, printing or extracting Python source and suppressing a warning end
 * without Finish. Errors go to the error stream and come back as the exit status, so standard
 * output carries just the requested text.
 */
#include "edit/zemdoc.h"

#include <algorithm>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "edit/edit_check.h"
#include "edit/element_ref.h"
#include "edit/flow_edits.h"
#include "edit/inline_files.h"
#include "edit/inline_source.h"
#include "edit/quick_fixes.h"
#include "edit/settings_file.h"
#include "edit/whole_file.h"
#include "model/identity.h"

namespace zemc {
namespace {

constexpr const char kUsage[] =
    "usage: zemdoc rename DOC... ELEMENT NEW [-o OUT | --in-place] [-p3] [-vt]\n"
    "       zemdoc renumber DOC (--trade T [--step N] | --component C)"
    " [-o OUT | --in-place] [-p3] [-vt]\n"
    "       zemdoc python DOC NAME [--set FILE.py [-o OUT | --in-place]]\n"
    "       zemdoc python DOC (--extract DIR | --apply DIR [-o OUT |"
    " --in-place])\n"
    "       zemdoc fix DOC [--list] [--only KIND,...] [-o OUT | --in-place]\n"
    "       zemdoc suppress W<code> [--settings FILE]\n"
    "ELEMENT is a label as zemc's lines print it: Trade(T), Trade(T).Step[n],\n"
    "Trade(T).Step[n].Node[m], PyFunction(F), Component(C), "
    "Component(C).Node[m]\n";

// An empty string means the option was not given, so an option passed an empty value counts as
// absent. The settings file is the exception, with a default name relative to the working
// directory.
struct Options {
  std::string command;
  std::vector<std::string> positional;
  std::string output;
  bool inPlace = false;
  DocumentSettings settings;
  std::string trade, component, step;
  std::string set, extract, apply;
  bool list = false;
  std::string only;
  std::string settingsFile = "zemls.json";
};

class Zemdoc {
 public:
  Zemdoc(FILE* out, FILE* err) : out_(out), err_(err) {}
  int Run(int argc, const char* const* argv);

 private:
  // Prints the reason and the usage text, and returns the status so that a caller can report and
  // leave in one statement.
  int Usage(const std::string& why) {
    std::fprintf(err_, "zemdoc: %s\n%s", why.c_str(), kUsage);
    return kZemdocUsage;
  }
  int Say(int status, const std::string& line) {
    std::fprintf(err_, "zemdoc: %s\n", line.c_str());
    return status;
  }
  bool Parse(int argc, const char* const* argv, std::string* why);
  int Load(const std::vector<std::string>& paths);
  int Rename();
  int Renumber();
  int Python();
  int Fix();
  int Suppress();
  int PrintSource(const PyFunctionPlace& function);
  int FilesStatus(InlineFilesStatus status, const std::string& why);
  int Finish(const std::string& label);
  std::vector<EditedDocument*> Documents();

  // Both streams belong to the caller and are not closed here.
  FILE* out_;
  FILE* err_;
  Options options_;
  // Held by pointer, so the addresses Documents() hands out stay valid when the vector grows.
  std::vector<std::unique_ptr<EditedDocument>> documents_;
};

// Options and positional words may come in any order after the command. Whether an option suits
// the command is not checked here.
bool Zemdoc::Parse(int argc, const char* const* argv, std::string* why) {
  if (argc < 2) {
    *why = "no command";
    return false;
  }
  options_.command = argv[1];
  // Moves the caller's index on, so the loop does not see the value as a word of its own. The next
  // word is taken whatever it looks like: "-o --list" names an output file "--list".
  const auto value = [&](int* i, std::string* into) {
    if (*i + 1 >= argc) {
      *why = std::string(argv[*i]) + " needs a value";
      return false;
    }
    *into = argv[++*i];
    return true;
  };
  bool onlyPositional = false;
  for (int i = 2; i < argc; ++i) {
    const std::string word = argv[i];
    // The empty test has to precede word[0]. A lone "-" counts as positional, and after "--" so
    // does any word, which lets a name start with a dash.
    if (onlyPositional || word.empty() || word[0] != '-' || word == "-") {
      options_.positional.push_back(word);
    } else if (word == "--") {
      onlyPositional = true;
    } else if (word == "-o") {
      if (!value(&i, &options_.output)) return false;
    } else if (word == "--in-place") {
      options_.inPlace = true;
    } else if (word == "-p3") {
      options_.settings.flavour = ScriptFlavour::kPython3;
    } else if (word == "-vt") {
      options_.settings.virtualMode = true;
    } else if (word == "--trade") {
      if (!value(&i, &options_.trade)) return false;
    } else if (word == "--step") {
      if (!value(&i, &options_.step)) return false;
    } else if (word == "--component") {
      if (!value(&i, &options_.component)) return false;
    } else if (word == "--set") {
      if (!value(&i, &options_.set)) return false;
    } else if (word == "--extract") {
      if (!value(&i, &options_.extract)) return false;
    } else if (word == "--apply") {
      if (!value(&i, &options_.apply)) return false;
    } else if (word == "--list") {
      options_.list = true;
    } else if (word == "--only") {
      if (!value(&i, &options_.only)) return false;
    } else if (word == "--settings") {
      if (!value(&i, &options_.settingsFile)) return false;
    } else {
      *why = "unknown option " + word;
      return false;
    }
  }
  if (!options_.output.empty() && options_.inPlace) {
    *why = "-o and --in-place exclude each other";
    return false;
  }
  return true;
}

// Stops at the first document that fails, with one status for an unreadable file and another for a
// document that is refused. Callers test the result as a truth value, so kZemdocDone has to stay
// zero.
int Zemdoc::Load(const std::vector<std::string>& paths) {
  for (const std::string& path : paths) {
    std::string bytes;
    std::string why;
    if (!ReadWholeFile(path, &bytes, &why)) return Say(kZemdocFileFailed, why);
    auto document = std::make_unique<EditedDocument>();
    if (!OpenEditedDocument(path, std::move(bytes), document.get(), &why)) {
      return Say(kZemdocRefused, why);
    }
    documents_.push_back(std::move(document));
  }
  return kZemdocDone;
}

std::vector<EditedDocument*> Zemdoc::Documents() {
  std::vector<EditedDocument*> documents;
  for (auto& document : documents_) documents.push_back(document.get());
  return documents;
}

// Checks every changed document by compiling it before and after, then
// writes where the options say.
int Zemdoc::Finish(const std::string& label) {
  std::vector<std::pair<EditedDocument*, std::string>> changed;
  for (auto& document : documents_) {
    const std::string& text = document->document.text();
    // A document whose edit gives back its own bytes is neither compiled nor written.
    document->edit.DropUnchanged(text);
    if (document->edit.empty()) continue;
    std::string after;
    if (!document->edit.Apply(text, &after)) {
      return Say(kZemdocRefused,
                 document->path + ": " + label + ": refused: its changes overlap");
    }
    const bool package = document->places.kind == FlowPlaces::Kind::kPackage;
    const CompileOutcome before =
        CompileText(text, document->path, package, options_.settings);
    const CompileOutcome edited =
        CompileText(after, document->path, package, options_.settings);
    // An empty reason means the edited text is accepted. One refused document ends the command
    // before anything is written, even if the others passed.
    const std::string reason = CompareOutcomes(before, edited);
    if (!reason.empty()) {
      return Say(kZemdocRefused,
                 document->path + ": " + label + ": refused: " + reason);
    }
    changed.emplace_back(document.get(), std::move(after));
  }
  // Unchanged documents are listed too, so the output cannot land on one of them.
  std::vector<std::string> inputs;
  for (auto& document : documents_) inputs.push_back(document->path);
  if (options_.inPlace) {
    WholeFiles files;
    std::string why;
    for (const auto& [document, text] : changed) {
      // Passing the document's own path as `mayBe` permits the in-place write. The same file
      // loaded under a second path is still refused, since the two spellings differ.
      if (!files.Stage(document->path, text, inputs, document->path, &why)) {
        return Say(kZemdocFileFailed, why);
      }
    }
    // Reached only when each changed file has been staged. With no change nothing was staged, and
    // the command succeeds without touching a file.
    return files.Commit(&why) ? kZemdocDone : Say(kZemdocFileFailed, why);
  }
  // Standard output and -o hold one document each, so an edit spanning several has nowhere else to
  // go.
  if (changed.size() > 1) {
    return Usage("the edit changes " + std::to_string(changed.size()) +
                 " documents: write them with --in-place");
  }
  // Without a change the first document is passed through as it was read. Callers have loaded at
  // least one by now.
  const std::string& text = changed.empty() ? documents_.front()->document.text()
                                            : changed.front().second;
  if (!options_.output.empty()) {
    std::string why;
    // The empty `mayBe` leaves no exception for the document itself: -o onto an input is refused,
    // and --in-place is the way to do that.
    if (!WriteOutput(options_.output, text, inputs, "", &why)) {
      return Say(kZemdocFileFailed, why);
    }
    return kZemdocDone;
  }
  // With several documents loaded, the text alone does not tell which one it is. The note goes to
  // the error stream to keep the output a plain document.
  if (documents_.size() > 1 && !changed.empty()) {
    std::fprintf(err_, "zemdoc: %s is the document changed\n",
                 changed.front().first->path.c_str());
  }
  std::fwrite(text.data(), 1, text.size(), out_);
  // Buffered bytes are pushed out before the status is chosen, so a failure to do so is reported.
  return std::fflush(out_) == 0 ? kZemdocDone : kZemdocFileFailed;
}

int Zemdoc::Rename() {
  if (options_.positional.size() < 3) {
    return Usage("rename takes DOC... ELEMENT NEW");
  }
  // The last two words are the element and its new name, the rest are documents. For "a.xml b.xml
  // Trade(T) U" paths holds two, so positional[2] is the element and back() is U.
  std::vector<std::string> paths(options_.positional.begin(),
                                 options_.positional.end() - 2);
  const std::string& element = options_.positional[paths.size()];
  const std::string& to = options_.positional.back();
  ElementRef what;
  std::string why;
  // Parsed before loading, so a malformed element is a usage error and no file is read.
  if (!ParseElementRef(element, &what, &why)) return Usage(why);
  if (const int status = Load(paths)) return status;
  if (!RenameElement(Documents(), what, to, &why)) {
    return Say(kZemdocRefused, why);
  }
  return Finish(what.label);
}

int Zemdoc::Renumber() {
  if (options_.positional.size() != 1) return Usage("renumber takes one DOC");
  ElementRef what;
  // Two forms are accepted: a component alone, or a trade with an optional step. A step without a
  // trade, or a trade together with a component, falls through to the usage error.
  if (!options_.component.empty() && options_.trade.empty() &&
      options_.step.empty()) {
    what.kind = ElementRef::Kind::kComponent;
    what.owner = options_.component;
    what.label = ComponentLabel(what.owner.c_str());
  } else if (!options_.trade.empty() && options_.component.empty()) {
    what.kind = ElementRef::Kind::kTrade;
    what.owner = options_.trade;
    what.label = TradeLabel(what.owner.c_str());
    if (!options_.step.empty()) {
      what.kind = ElementRef::Kind::kStep;
      // A negative result marks text that is no Id, so it has to be caught before the cast to
      // unsigned below.
      what.step = ParseId(options_.step);
      if (what.step < 0) return Usage("--step takes a step Id");
      // Built on the trade's label, which therefore has to be set first.
      what.label = StepLabel(what.label, static_cast<uint32_t>(what.step));
    }
  } else {
    return Usage("renumber takes --trade T [--step N] or --component C");
  }
  std::string why;
  if (const int status = Load(options_.positional)) return status;
  if (!RenumberElement(documents_.front().get(), what, &why)) {
    return Say(kZemdocRefused, why);
  }
  return Finish(what.label);
}

int Zemdoc::PrintSource(const PyFunctionPlace& function) {
  std::string source;
  // A missing Data element is caught before decoding; both cases give the same message.
  if (!function.data.present() ||
      !DecodeInlineSource(function.data.text, &source)) {
    return Say(kZemdocRefused, documents_.front()->path + ": " +
                                   PyFunctionLabel(function) +
                                   ": its Data is missing or not hexadecimal");
  }
  const std::string file = InlineSourceAsFile(source);
  std::fwrite(file.data(), 1, file.size(), out_);
  return std::fflush(out_) == 0 ? kZemdocDone : kZemdocFileFailed;
}

// A status of the inline files as zemdoc's exit status.
int Zemdoc::FilesStatus(InlineFilesStatus status, const std::string& why) {
  switch (status) {
    case InlineFilesStatus::kDone: return kZemdocDone;
    case InlineFilesStatus::kRefused: return Say(kZemdocRefused, why);
    // Leaves the switch for the last line, so the function returns a status for any value.
    case InlineFilesStatus::kFailed: break;
  }
  return Say(kZemdocFileFailed, why);
}

int Zemdoc::Python() {
  // Extracting and applying cover the document's functions together and take no NAME; the other
  // forms need one.
  const size_t wanted =
      options_.extract.empty() && options_.apply.empty() ? 2 : 1;
  if (options_.positional.size() != wanted) {
    return Usage(wanted == 2 ? "python takes DOC NAME"
                             : "python --extract/--apply takes one DOC");
  }
  if (!options_.extract.empty() && !options_.apply.empty()) {
    return Usage("--extract and --apply exclude each other");
  }
  if (const int status = Load({options_.positional.front()})) return status;
  EditedDocument* document = documents_.front().get();
  std::string why;
  if (!options_.extract.empty()) {
    // Extraction does not edit the document, so there is nothing for Finish to check or write.
    return FilesStatus(ExtractInlineSources(*document, options_.extract, &why), why);
  }
  if (!options_.apply.empty()) {
    const InlineFilesStatus status = ApplyInlineSources(document, options_.apply, &why);
    if (status != InlineFilesStatus::kDone) return FilesStatus(status, why);
    return Finish(options_.apply);
  }
  const std::string& name = options_.positional[1];
  const PyFunctionPlace* function = nullptr;
  for (const PyFunctionPlace& f : document->places.functions) {
    // When several functions share the name, the first in the document is the one used.
    if (f.name.text == name && function == nullptr) function = &f;
  }
  if (function == nullptr) {
    return Say(kZemdocRefused, document->path + ": " +
                                   PyFunctionLabel(name.c_str()) +
                                   ": no such PyFunction");
  }
  // Without --set the command only prints the source.
  if (options_.set.empty()) return PrintSource(*function);
  const InlineFilesStatus status =
      SetSourceFromFile(document, *function, options_.set, &why);
  if (status != InlineFilesStatus::kDone) return FilesStatus(status, why);
  return Finish(PyFunctionLabel(name.c_str()));
}

// The kinds --only names; without it, every kind but the Python 3
// rewrites, which only a move to Python 3 asks for.
bool SelectedKinds(const std::string& only, std::set<std::string>* kinds,
                   std::string* why) {
  // These have to equal the names QuickFixKindName returns, because Fix compares the two as
  // strings. python3 has to stay last: the default below drops the last entry.
  static constexpr const char* kKinds[] = {"total", "jump", "duplicate",
                                           "function", "python3"};
  if (only.empty()) {
    kinds->insert(std::begin(kKinds), std::end(kKinds) - 1);
    return true;
  }
  size_t at = 0;
  // For "total,jump" the first word ends at 5 and the search resumes at 6; the second ends at 10,
  // the size, and 11 ends the loop. Letting `at` equal the size makes "total," yield an empty last
  // word, which is refused.
  while (at <= only.size()) {
    const size_t comma = std::min(only.find(',', at), only.size());
    const std::string word = only.substr(at, comma - at);
    if (std::find(std::begin(kKinds), std::end(kKinds), word) == std::end(kKinds)) {
      *why = "--only takes total, jump, duplicate, function, python3; not '" +
             word + "'";
      return false;
    }
    kinds->insert(word);
    at = comma + 1;
  }
  return true;
}

int Zemdoc::Fix() {
  if (options_.positional.size() != 1) return Usage("fix takes one DOC");
  std::set<std::string> kinds;
  std::string why;
  if (!SelectedKinds(options_.only, &kinds, &why)) return Usage(why);
  if (const int status = Load(options_.positional)) return status;
  EditedDocument* document = documents_.front().get();
  // Fixes come in document order, so of two that clash the earlier is applied.
  const std::vector<QuickFix> fixes = FindQuickFixes(*document, TodaysDate());
  std::vector<ByteRange> taken;
  uint32_t left = 0;
  for (const QuickFix& fix : fixes) {
    if (kinds.count(QuickFixKindName(fix.kind)) == 0) continue;
    if (options_.list) {
      std::fprintf(out_, "%s:%u: %s: %s%s\n", document->path.c_str(),
                   document->document.LineOf(fix.where.begin), fix.label.c_str(),
                   fix.title.c_str(), fix.preferred ? "" : " (offered)");
      // Listing records no edit, and shows offered fixes that the command would not apply.
      continue;
    }
    if (!fix.preferred) continue;
    // Fixes touching one value (two functions added to one list) wait for
    // another run, which finds them again on the new text.
    const auto overlaps = [&](const Replacement& r) {
      return std::any_of(taken.begin(), taken.end(), [&](const ByteRange& t) {
        // Both comparisons include equality, so ranges that merely touch clash as well. Two
        // insertions at 40 are both {40, 40} and clash here, though TextEdit would accept them
        // side by side.
        return r.range.begin <= t.end && t.begin <= r.range.end;
      });
    };
    const auto& replacements = fix.edit.replacements();
    // One clash holds back the whole fix, so no fix is applied in part. Its own ranges join
    // `taken` only afterwards and are not tested against each other.
    if (std::any_of(replacements.begin(), replacements.end(), overlaps)) {
      ++left;
      continue;
    }
    for (const Replacement& r : replacements) {
      taken.push_back(r.range);
      document->edit.Replace(r.range, r.text);
    }
  }
  if (options_.list) return std::fflush(out_) == 0 ? kZemdocDone : kZemdocFileFailed;
  // Fixes left over are a note, not a failure: those applied still go through Finish, which
  // decides the status.
  if (left != 0) {
    std::fprintf(err_, "zemdoc: %s: %u fix(es) touch values another fix changes: run fix again\n",
                 document->path.c_str(), left);
  }
  return Finish("fix");
}

// Adds no-W<code> to the warnings of the workspace's settings file, the
// file the language server reads.
int Zemdoc::Suppress() {
  if (options_.positional.size() != 1) return Usage("suppress takes one W<code>");
  std::string why;
  // Works on the settings file alone, so no document is loaded and Finish is not involved. A bad
  // code also prints the usage text.
  switch (SuppressWarning(options_.settingsFile, options_.positional.front(), &why)) {
    case SuppressStatus::kDone: return kZemdocDone;
    case SuppressStatus::kBadCode: return Usage(why);
    case SuppressStatus::kRefused: return Say(kZemdocRefused, why);
    case SuppressStatus::kFailed: break;
  }
  return Say(kZemdocFileFailed, why);
}

int Zemdoc::Run(int argc, const char* const* argv) {
  std::string why;
  // Parsing comes before the command is looked at, so an unknown option is reported even after
  // "help". "--help" works as the first word because Parse takes that word as the command; later
  // on it is an unknown option.
  if (!Parse(argc, argv, &why)) return Usage(why);
  const std::string& command = options_.command;
  if (command == "--help" || command == "-h" || command == "help") {
    std::fputs(kUsage, out_);
    return kZemdocDone;
  }
  if (command == "rename") return Rename();
  if (command == "renumber") return Renumber();
  if (command == "python") return Python();
  if (command == "fix") return Fix();
  if (command == "suppress") return Suppress();
  return Usage("unknown command " + command);
}

}  // namespace

int RunZemdoc(int argc, const char* const* argv, FILE* out, FILE* err) {
  // A fresh object for each call, so options and documents do not carry over from one run to the
  // next.
  Zemdoc zemdoc(out, err);
  return zemdoc.Run(argc, argv);
}

}  // namespace zemc
