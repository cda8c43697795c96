/*
 * Paints the hit counts of a coverage file onto the diagrams of one document. The text is parsed
 * into a JSON tree, the entry of this document is picked by kind, Name, hash and file name, and
 * its hash is compared before a count is written. Each trade or component is then matched to its
 * diagram, whose ids are mapped to the places that keep their counts, and the nested lists of
 * steps, nodes and jumps are walked through that map. Lines of inline functions come last. The
 * first fault ends the work with an error, and counts painted up to then stay in the document.
 */
#include "flowchart/coverage_paint.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <unordered_map>
#include <utility>

#include "base/regular_file.h"
#include "flowchart/content_hash.h"
#include "flowchart/json_reader.h"

namespace zemc {
namespace {

using Type = JsonValue::Type;

// Null both for a member that is absent and for one of another type, so callers report the two
// alike.
const JsonValue* Typed(const JsonValue& object, const char* name, Type type) {
  const JsonValue* member = object.Member(name);
  return member != nullptr && member->type == type ? member : nullptr;
}

// The part after the last '/', so "dir/loop.xml" gives "loop.xml"; a path without a slash is
// returned whole.
std::string BaseName(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A count as the file writes it: a whole number, not negative.
bool Count(const JsonValue* value, int64_t* count) {
  // The range is tested before the cast: 9e18 lies below the largest int64_t, so the conversion
  // cannot overflow. Written as a negated range, the test also turns away a NaN. 3.0 passes as 3,
  // while 2.5 and -1 are refused.
  if (value == nullptr || value->type != Type::kNumber ||
      !(value->number >= 0 && value->number < 9e18) ||
      std::floor(value->number) != value->number) {
    return false;
  }
  *count = static_cast<int64_t>(value->number);
  return true;
}

// Reads one file's counts into the diagrams of one document; each method
// returns false with `error_` set at the first fault.
class Painter {
 public:
  Painter(const std::string& path, const std::string& documentPath,
          const std::string& documentHash, std::string* error)
      : path_(path),
        documentPath_(documentPath),
        documentHash_(documentHash),
        error_(error) {}

  // Format and version are checked before the rest is looked at, since the layout read below is
  // that of kCoverageVersion alone.
  bool Paint(const JsonValue& root, FlowDocument* document) {
    const JsonValue* format = Typed(root, "format", Type::kText);
    if (format == nullptr || format->text != kCoverageFormat) {
      return Fail(root, "not a zemtest coverage file");
    }
    // Fetched without a type, so that a version of the wrong type is reported at its own place;
    // only a missing one is reported at the root.
    const JsonValue* version = root.Member("version");
    int64_t number = 0;
    if (!Count(version, &number) || number != kCoverageVersion) {
      return Fail(version != nullptr ? *version : root,
                  "a coverage file of another version; this zemflow reads "
                  "version " + std::to_string(kCoverageVersion));
    }
    const JsonValue* documents = Typed(root, "documents", Type::kArray);
    if (documents == nullptr) return Fail(root, "no list of \"documents\"");
    const JsonValue* counted = Find(*documents, *document);
    if (counted == nullptr) return false;
    // This has to come before the first owner is painted, as counts are written straight into the
    // document and are not taken back.
    if (!SameVersion(*counted)) return false;
    const bool project = document->kind == DocumentKind::kProject;
    const JsonValue* owners =
        Typed(*counted, project ? "trades" : "components", Type::kArray);
    if (owners == nullptr) {
      return Fail(*counted, std::string("no list of \"") +
                                (project ? "trades" : "components") + "\"");
    }
    for (const JsonValue& owner : owners->items) {
      if (!PaintOwner(owner, document)) return false;
    }
    // "functions" may be absent, but when it is there it must be a list, which PaintLines checks.
    const JsonValue* functions = counted->Member("functions");
    return functions == nullptr || PaintLines(*functions, document);
  }

 private:
  // Gives false in every case, so a caller can return its result directly. The message starts with
  // path:line:column, taken from the JSON value at fault.
  bool Fail(const JsonValue& at, const std::string& what) {
    *error_ = path_ + ":" + std::to_string(at.line) + ":" +
              std::to_string(at.column) + ": " + what;
    return false;
  }

  // The document's entry: the one of its kind and Name.
  const JsonValue* Find(const JsonValue& documents,
                        const FlowDocument& document) {
    const char* kind =
        document.kind == DocumentKind::kProject ? "project" : "package";
    const JsonValue* found = nullptr;
    // The file names of all entries, also those of another kind or Name, so that the error can say
    // what the file does count.
    std::string others;
    for (const JsonValue& entry : documents.items) {
      const JsonValue* name = Typed(entry, "name", Type::kText);
      const JsonValue* type = Typed(entry, "kind", Type::kText);
      const JsonValue* file = Typed(entry, "document", Type::kText);
      if (file != nullptr) others += (others.empty() ? "" : ", ") + file->text;
      if (name == nullptr || type == nullptr || name->text != document.name ||
          type->text != kind) {
        continue;
      }
      // `found` is the best entry so far, and each later match has to beat it; the order of the
      // entries therefore decides where Better sees no difference.
      if (Better(entry, file, found)) found = &entry;
    }
    if (found != nullptr) return found;
    Fail(documents, std::string("counts no ") +
                        (document.kind == DocumentKind::kProject
                             ? "Project "
                             : "Package ") +
                        document.name + " (" + documentPath_ + "), only " +
                        (others.empty() ? "no document" : others));
    return nullptr;
  }

  // Of several entries of the document's kind and Name: the one counted on
  // its bytes, else the one of its file name.
  bool Better(const JsonValue& entry, const JsonValue* file,
              const JsonValue* found) const {
    // The first match is taken whatever its file name, so an entry counted under a renamed file is
    // still found when nothing better follows.
    if (found == nullptr) return true;
    // A matching hash outranks the file name from either side: an entry that has it is kept
    // against later ones and replaces an earlier one without it.
    if (!documentHash_.empty()) {
      if (Hash(*found) == documentHash_) return false;
      if (Hash(entry) == documentHash_) return true;
    }
    // Reached when neither entry has the document's hash. A later entry of the same file name
    // replaces the earlier one, so of two named loop.xml the last is used.
    return file != nullptr && BaseName(file->text) == BaseName(documentPath_);
  }

  // A missing hash and one that is not text both read as "", which SameVersion takes as a file
  // without a hash.
  static std::string Hash(const JsonValue& entry) {
    const JsonValue* hash = Typed(entry, "sha256", Type::kText);
    return hash != nullptr ? hash->text : "";
  }

  // Counts of another version of the document would be painted on boxes
  // and jumps they never counted; a file without a hash is taken as it
  // was before files had one.
  bool SameVersion(const JsonValue& entry) {
    const std::string counted = Hash(entry);
    if (documentHash_.empty() || counted.empty() || counted == documentHash_) {
      return true;
    }
    // Not null here: `counted` is not empty, so Hash found a text member of this name.
    const JsonValue* hash = entry.Member("sha256");
    return Fail(*hash, "counted on another version of " + documentPath_ +
                           " (sha256 " + counted + ", the document's " +
                           documentHash_ +
                           "); --allow-versions paints it all the same");
  }

  // Where each id of the diagram keeps its count.
  static std::unordered_map<std::string, int64_t*> Targets(Diagram* diagram) {
    // The pointers lead into the diagram's own vectors, so boxes, clusters and edges must not be
    // added or removed while the map is in use. emplace keeps the first of two equal ids, with
    // boxes entered before clusters and clusters before edges.
    std::unordered_map<std::string, int64_t*> targets;
    for (DiagramBox& box : diagram->boxes) targets.emplace(box.id, &box.hits);
    for (DiagramCluster& cluster : diagram->clusters) {
      targets.emplace(cluster.id, &cluster.hits);
    }
    for (DiagramEdge& edge : diagram->edges) {
      targets.emplace(edge.id, &edge.hits);
    }
    return targets;
  }

  bool PaintOwner(const JsonValue& owner, FlowDocument* document) {
    const JsonValue* id = Typed(owner, "id", Type::kText);
    const JsonValue* name = Typed(owner, "name", Type::kText);
    if (id == nullptr || name == nullptr) {
      return Fail(owner, "a trade or component without its id and name");
    }
    Diagram* diagram = nullptr;
    // Id and name must both agree: a "t1" named W200 does not match the diagram t1 of T1. The
    // search runs to the end, so the last match would be the one used.
    for (Diagram& candidate : document->diagrams) {
      if (candidate.id == id->text && candidate.name == name->text) {
        diagram = &candidate;
      }
    }
    if (diagram == nullptr) {
      return Fail(owner, name->text + " (" + id->text + ") is not in " +
                             documentPath_ +
                             ": counted on another version of it");
    }
    if (!ReadSummary(owner, &diagram->coverage)) return false;
    // Built from this owner's diagram alone, so an id that belongs to another trade is refused as
    // unknown instead of being painted there.
    const std::unordered_map<std::string, int64_t*> targets =
        Targets(diagram);
    return PaintLists(owner, targets);
  }

  // The lines of each inline function that ran and never ran, marked on
  // the code of every node that calls it.
  bool PaintLines(const JsonValue& functions, FlowDocument* document) {
    if (functions.type != Type::kArray) {
      return Fail(functions, "\"functions\" is no list");
    }
    for (const JsonValue& function : functions.items) {
      const JsonValue* name = Typed(function, "name", Type::kText);
      if (name == nullptr) return Fail(function, "a function without its name");
      // Looks at the boxes of every diagram, since several nodes may call one function. A function
      // that no defined box calls is passed over without an error, and its line lists are then not
      // read.
      for (auto& diagram : document->details) {
        for (BoxDetails& box : diagram) {
          if (box.defined && box.function == name->text &&
              !MarkLines(function, &box)) {
            return false;
          }
        }
      }
    }
    return true;
  }

  bool MarkLines(const JsonValue& function, BoxDetails* box) {
    // One mark for each line of code, all reset first, so a line that neither list names stays
    // kNotCounted.
    box->lineRuns.assign(box->code.size(), BoxDetails::LineRun::kNotCounted);
    // "never" is applied after "ran", so a line given in both ends as kNeverRan. Both lists are
    // required, though either may be empty.
    for (const auto& list : {std::make_pair("ran", BoxDetails::LineRun::kRan),
                             std::make_pair("never",
                                            BoxDetails::LineRun::kNeverRan)}) {
      const JsonValue* lines = Typed(function, list.first, Type::kArray);
      if (lines == nullptr) {
        return Fail(function, std::string("no list of \"") + list.first + "\"");
      }
      for (const JsonValue& line : lines->items) {
        int64_t number = 0;
        if (!Count(&line, &number) || number < 1) {
          return Fail(line, "a line number is a whole number, 1 or more");
        }
        if (static_cast<size_t>(number) <= box->lineRuns.size()) {
          box->lineRuns[number - 1] = list.second;
        }
      }
    }
    return true;
  }

  // Each part is a pair such as "nodes": [1, 2], one reached of two. These totals are taken from
  // the file as given and are not recomputed from the hits painted later.
  bool ReadSummary(const JsonValue& owner, DiagramCoverage* coverage) {
    const JsonValue* summary = Typed(owner, "summary", Type::kObject);
    if (summary == nullptr) return Fail(owner, "no \"summary\"");
    const struct {
      const char* name;
      Reached* reached;
    } parts[] = {{"steps", &coverage->steps},
                 {"nodes", &coverage->nodes},
                 {"jumps", &coverage->jumps}};
    for (const auto& part : parts) {
      const JsonValue* pair = Typed(*summary, part.name, Type::kArray);
      int64_t reached = 0;
      int64_t all = 0;
      // The size is tested before the items are indexed. Requiring reached <= all keeps a
      // percentage from going above 100.
      if (pair == nullptr || pair->items.size() != 2 ||
          !Count(&pair->items[0], &reached) || !Count(&pair->items[1], &all) ||
          reached > all) {
        return Fail(pair != nullptr ? *pair : *summary,
                    std::string("\"") + part.name +
                        "\" of the summary is no [reached, all]");
      }
      *part.reached = {static_cast<size_t>(reached), static_cast<size_t>(all)};
    }
    // Set only once all three pairs were read, so a diagram marked as shown has a complete
    // summary.
    coverage->shown = true;
    return true;
  }

  // The steps, nodes and jumps an element holds, each with its count.
  bool PaintLists(const JsonValue& element,
                  const std::unordered_map<std::string, int64_t*>& targets) {
    // Any of the lists may be absent. PaintLists and PaintElement call each other, which follows
    // the nesting of the file: a step holds nodes, and a node holds the jumps that leave it.
    for (const char* list : {"steps", "nodes", "jumps"}) {
      const JsonValue* items = element.Member(list);
      if (items == nullptr) continue;
      if (items->type != Type::kArray) {
        return Fail(*items, std::string("\"") + list + "\" is no list");
      }
      for (const JsonValue& item : items->items) {
        if (!PaintElement(item, targets)) return false;
      }
    }
    return true;
  }

  bool PaintElement(const JsonValue& item,
                    const std::unordered_map<std::string, int64_t*>& targets) {
    const JsonValue* id = Typed(item, "id", Type::kText);
    int64_t hits = 0;
    if (id == nullptr || !Count(item.Member("hits"), &hits)) {
      return Fail(item, "an element without its id and hits");
    }
    const auto target = targets.find(id->text);
    // An unknown id is a fault and not skipped: it shows that the counts belong to another version
    // even when there was no hash to compare.
    if (target == targets.end()) {
      return Fail(*id, "no " + id->text + " in " + documentPath_ +
                           ": counted on another version of it");
    }
    *target->second = hits;
    return PaintLists(item, targets);
  }

  // References to the caller's strings, which must outlive the Painter.
  const std::string& path_;
  const std::string& documentPath_;
  const std::string& documentHash_;  // "" when not compared
  std::string* error_;
};

// Nothing to reach counts as 100%, which also avoids dividing by zero. One decimal is kept, so 2
// of 3 gives "66.7%" and 2999 of 3000 rounds up to "100.0%"; Part prints the plain counts beside
// it, where the gap can still be seen.
std::string Percent(const Reached& reached) {
  const double percent =
      reached.all == 0 ? 100.0
                       : 100.0 * static_cast<double>(reached.reached) /
                             static_cast<double>(reached.all);
  char text[32];
  std::snprintf(text, sizeof text, "%.1f%%", percent);
  return text;
}

std::string Part(const char* name, const Reached& reached) {
  return std::string(name) + " " + std::to_string(reached.reached) + "/" +
         std::to_string(reached.all) + " (" + Percent(reached) + ")";
}

}  // namespace

bool PaintCoverageText(const std::string& text, const std::string& path,
                       const std::string& documentPath,
                       FlowDocument* document, std::string* error,
                       const std::string& documentHash) {
  JsonValue root;
  std::string what;
  uint32_t line = 0;
  uint32_t column = 0;
  if (!ReadJson(text, &root, &what, &line, &column)) {
    *error = path + ":" + std::to_string(line) + ":" + std::to_string(column) +
             ": not JSON: " + what;
    return false;
  }
  // The Painter lives only for this expression, so the references it keeps to the arguments stay
  // valid.
  return Painter(path, documentPath, documentHash, error).Paint(root, document);
}

namespace {

// The file's bytes within `bound`; "" when it was read, else why not.
std::string ReadBounded(const std::string& path, uint64_t bound,
                        std::string* text) {
  std::string why;
  if (ReadRegularFile(path, {bound, true}, text, &why) == ReadOutcome::kRead) {
    return "";
  }
  return why;
}

}  // namespace

bool PaintCoverage(const std::string& path, const std::string& documentPath,
                   FlowDocument* document, std::string* error,
                   bool allowVersions) {
  std::string text;
  // The coverage file is read before the document, so when neither can be read the error names the
  // coverage file.
  std::string why = ReadBounded(path, kLargestCoverageFile, &text);
  if (!why.empty()) {
    *error = "cannot read the coverage file " + path + ": " + why;
    return false;
  }
  // Stays "" when any version is allowed, which turns off the comparison in Better and
  // SameVersion; the document's file is then not read at all.
  std::string hash;
  if (!allowVersions) {
    std::string bytes;
    // No document zemc loads is larger than its 32-bit length allows.
    why = ReadBounded(documentPath, UINT32_MAX, &bytes);
    if (!why.empty()) {
      *error = "cannot read " + documentPath + ": " + why;
      return false;
    }
    hash = Sha256Hex(bytes);
  }
  return PaintCoverageText(text, path, documentPath, document, error, hash);
}

std::string CoverageHeading(const DiagramCoverage& coverage) {
  // A component has no steps to count.
  const std::string steps =
      coverage.steps.all == 0 ? "" : Part("steps", coverage.steps) + ", ";
  // `steps` brings its own ", ", so the heading has no stray comma when it is left out.
  return "Coverage: " + steps + Part("nodes", coverage.nodes) + ", " +
         Part("jumps", coverage.jumps);
}

std::string HitsText(int64_t hits) {
  // The two bytes are the sign in UTF-8. The digits are appended at run time; written in the same
  // literal, a digit right after \x97 would be read as part of the escape.
  return "\xC3\x97" + std::to_string(hits);  // a multiplication sign
}

}  // namespace zemc
