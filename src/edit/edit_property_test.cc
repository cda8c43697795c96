// The guarantees over many documents: generated ones of every node Type,
// with LF and CRLF line ends, declared GBK and UTF-8, and every document
// of the cases. Each gets renames and renumbers of elements drawn from it;
// each edit must keep the bytes outside its values, give the document back
// when it renames to the same name, and keep the script's meaning.
#include <dirent.h>

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "edit/edit_test_support.h"
#include "edit/flow_edits.h"
#include "harness/harness.h"

namespace zemc_test {
namespace {

using zemc::EditedDocument;
using zemc::FlowPlaces;

// Reads the file and finds its places; null when OpenEditedDocument refuses it. CheckDocument
// takes null as a document with nothing to edit, while the planted faults test, whose documents
// are generated, fails on it.
std::unique_ptr<EditedDocument> Open(const std::string& path) {
  auto document = std::make_unique<EditedDocument>();
  std::string why;
  if (!zemc::OpenEditedDocument(path, ReadFileBytes(path), document.get(), &why)) {
    return nullptr;
  }
  return document;
}

// The script, or "" when the document does not compile.
std::string Compile(const TempDir& dir, const std::string& document,
                    bool package) {
  const std::string script = dir.File("compiled.py");
  // Removed first, so that a script left by an earlier compile in the same folder cannot be read
  // as the result of this one.
  unlink(script.c_str());
  const ProcessResult run = RunProcess(
      ZEMC_BINARY, {"zemc", package ? "-m3" : "-m2", "-s" + document, "-d" + script});
  // The verdict line decides, because zemc exits with status 0 after a failed compile too.
  if (run.out.find("ZEMC:OK!") == std::string::npos) return "";
  return ReadFileBytes(script);
}

// A linear congruential generator in wrapping 32-bit arithmetic: the same seed draws the same
// edits on every run, so a failure can be repeated from the document and its seed.
class Random {
 public:
  explicit Random(uint32_t seed) : state_(seed) {}
  uint32_t Below(uint32_t n) {
    state_ = state_ * 1103515245u + 12345u;
    // The low bits of such a generator repeat after short periods, so the lowest eight are
    // dropped. Seed 1 moves the state to 1103527590, which shifted is 4310654, and Below(10) gives
    // 4. With n at 0 the state still advances and the result is 0, which is no valid index into an
    // empty list; callers test for emptiness first.
    return n == 0 ? 0 : (state_ >> 8) % n;
  }

 private:
  uint32_t state_;
};

// One zemdoc run to try and what to expect of it. A rename carries its expected old and new names
// from the start; a renumber leaves names empty, and CheckDocument fills them from the edited
// document, using trade and step to find the part that was renumbered.
struct Edit {
  std::vector<std::string> args;  // after the command's DOC
  std::string command;
  std::vector<std::string> same;  // the rename to the same name, if any
  NameMap names;
  bool renumber = false;
  std::string trade;
  // The step whose nodes are renumbered; -1 in a renumber means the trade's steps themselves.
  int step = -1;
};

// Edits drawn from a Project's places: a node, a step, a trade and an
// inline function renamed to free names, a step's nodes and a trade's
// steps renumbered.
std::vector<Edit> DrawProjectEdits(const FlowPlaces& places, Random* random) {
  // The edits are alternatives, not a sequence: each is worked out from the same places and later
  // run on the unedited document.
  std::vector<Edit> edits;
  if (places.trades.empty()) return edits;
  const auto& trade = places.trades[random->Below(places.trades.size())];
  const std::string name = trade.name.text;
  // Only what a label can name is drawn.
  if (name.empty()) return edits;
  std::set<std::string> tradeNames;
  for (const auto& t : places.trades) tradeNames.insert(t.name.text);
  // When the name with R added is already taken, only this rename is left out; the edits below are
  // still drawn.
  if (tradeNames.count(name + "R") == 0) {
    Edit edit{{"Trade(" + name + ")", name + "R"}, "rename",
              {"Trade(" + name + ")", name}, {}, false, name, -1};
    edit.names = TradeNames(name, name + "R");
    edits.push_back(edit);
  }
  const auto& drawnStep =
      trade.stepList.empty() ? nullptr
                             : &trade.stepList[random->Below(trade.stepList.size())];
  if (drawnStep != nullptr && drawnStep->id.Number() >= 0) {
    const auto& step = *drawnStep;
    const std::string s = step.id.text;
    // One above the highest Id is free whatever gaps there are: steps 1, 2 and 5 give 6.
    int64_t freeStep = 1;
    for (const auto& other : trade.stepList) {
      freeStep = std::max(freeStep, other.id.Number() + 1);
    }
    // With a highest Id of 126 the free one would be 127 and the step is not renamed, but its
    // nodes are still edited.
    if (freeStep < 127) {
      Edit edit{{"Trade(" + name + ").Step[" + s + "]", std::to_string(freeStep)},
                "rename", {"Trade(" + name + ").Step[" + s + "]", s}, {}, false,
                name, -1};
      edit.names = StepNames(name, static_cast<int>(step.id.Number()),
                             static_cast<int>(freeStep));
      edits.push_back(edit);
    }
    if (!step.nodes.nodes.empty()) {
      const auto& node = step.nodes.nodes[random->Below(step.nodes.nodes.size())];
      // A negative number ends the drawing for the whole document, so the renumbers and the
      // function rename below are left out too.
      if (node.id.Number() < 0) return edits;
      int64_t freeNode = 1;
      for (const auto& other : step.nodes.nodes) {
        freeNode = std::max(freeNode, other.id.Number() + 1);
      }
      const std::string label =
          "Trade(" + name + ").Step[" + s + "].Node[" + node.id.text + "]";
      Edit edit{{label, std::to_string(freeNode)}, "rename",
                {label, node.id.text}, {}, false, name, -1};
      // The expected names are keyed by the step's present number, since this edit changes the
      // node alone.
      edit.names = NodeNames(name, static_cast<int>(step.id.Number()),
                             static_cast<int>(node.id.Number()),
                             static_cast<int>(freeNode));
      edits.push_back(edit);
    }
    // No same rename and no names here: the new numbers are zemdoc's choice and are known only
    // from its output.
    Edit nodes{{"--trade", name, "--step", s}, "renumber", {}, {}, true, name,
               static_cast<int>(step.id.Number())};
    edits.push_back(nodes);
  }
  Edit steps{{"--trade", name}, "renumber", {}, {}, true, name, -1};
  edits.push_back(steps);
  if (!places.functions.empty()) {
    // A function belongs to no trade, so the edit's trade stays empty.
    const auto& f = places.functions[random->Below(places.functions.size())];
    const std::string fn = f.name.text;
    Edit edit{{"PyFunction(" + fn + ")", fn + "R"}, "rename",
              {"PyFunction(" + fn + ")", fn}, {}, false, "", -1};
    edit.names = InlineNames(fn, fn + "R");
    // The edit is built first and kept only if no function already has the new name.
    bool free = true;
    for (const auto& other : places.functions) free = free && other.name.text != fn + "R";
    if (free) edits.push_back(edit);
  }
  return edits;
}

// Draws up to two edits, the rename of a component and the rename of one of its nodes to a free
// Id; a Package gets no renumber. As in a Project, a component without a name gives no edits,
// because no label could point at it.
std::vector<Edit> DrawPackageEdits(const FlowPlaces& places, Random* random) {
  std::vector<Edit> edits;
  if (places.components.empty()) return edits;
  const auto& component = places.components[random->Below(places.components.size())];
  const std::string c = component.refImpl.text;
  if (c.empty()) return edits;
  Edit rename{{"Component(" + c + ")", c + "R"}, "rename",
              {"Component(" + c + ")", c}, {}, false, "", -1};
  rename.names = ComponentNames("", c, c + "R");
  edits.push_back(rename);
  if (!component.nodes.nodes.empty()) {
    const auto& node = component.nodes.nodes[random->Below(component.nodes.nodes.size())];
    if (node.id.Number() < 0) return edits;
    // Worked out as for a step's nodes: Ids 1 and 4 give 5.
    int64_t freeNode = 1;
    for (const auto& other : component.nodes.nodes) {
      freeNode = std::max(freeNode, other.id.Number() + 1);
    }
    const std::string label = "Component(" + c + ").Node[" + node.id.text + "]";
    Edit edit{{label, std::to_string(freeNode)}, "rename", {label, node.id.text},
              {}, false, "", -1};
    edit.names = ComponentNodeNames(c, static_cast<int>(node.id.Number()),
                                    static_cast<int>(freeNode));
    edits.push_back(edit);
  }
  return edits;
}

// What a renumber did, read from the document before and after.
NameMap RenumberNames(const Edit& edit, const FlowPlaces& before,
                      const FlowPlaces& after) {
  // Elements are paired by their position in the two documents, which rests on a renumber changing
  // Ids and not order. If steps 1 and 4 read back as 1 and 2, the map gets 1 to 1 and 4 to 2. The
  // loops stop at the shorter list, so a lost element leaves its name unmapped and does not run
  // past the end.
  NameMap names;
  for (size_t t = 0; t < before.trades.size() && t < after.trades.size(); ++t) {
    const auto& a = before.trades[t];
    if (a.name.text != edit.trade) continue;
    const auto& b = after.trades[t];
    for (size_t s = 0; s < a.stepList.size() && s < b.stepList.size(); ++s) {
      const auto& sa = a.stepList[s];
      const auto& sb = b.stepList[s];
      const int step = static_cast<int>(sa.id.Number());
      // When the steps were renumbered, their nodes are not looked at; otherwise only the nodes of
      // the one step asked for are paired, under its unchanged number.
      if (edit.step < 0) {
        AddStepRename(&names, edit.trade, step, static_cast<int>(sb.id.Number()));
        continue;
      }
      if (step != edit.step) continue;
      for (size_t n = 0; n < sa.nodes.nodes.size() && n < sb.nodes.nodes.size(); ++n) {
        AddNodeRename(&names, edit.trade, step,
                      static_cast<int>(sa.nodes.nodes[n].id.Number()),
                      static_cast<int>(sb.nodes.nodes[n].id.Number()));
      }
    }
  }
  return names;
}

// Runs the edits of one document and checks each.
void CheckDocument(const std::string& path, uint32_t seed, bool mustCompile) {
  SCOPED_TRACE(path);
  // Whatever the document, the fixes are listed or the document refused in
  // one line: never a crash.
  const ProcessResult listed = Zemdoc({"fix", path, "--list", "--only",
                                       "total,jump,duplicate,function,python3"});
  // Status 1 is a refusal, which is a proper answer for an arbitrary document; a crash would give
  // neither value.
  EXPECT_TRUE(listed.status == 0 || listed.status == 1) << listed.err;
  EXPECT_LE(CountOccurrences(listed.err, "\n"), 1u) << listed.err;
  const auto document = Open(path);
  if (document == nullptr) return;  // no Project or Package to edit
  const bool package = document->places.kind == FlowPlaces::Kind::kPackage;
  Random random(seed);
  const std::vector<Edit> edits =
      package ? DrawPackageEdits(document->places, &random)
              : DrawProjectEdits(document->places, &random);
  TempDir dir;
  const std::string before = ReadFileBytes(path);
  // Compiled once, before the edits, as the script each edited one is measured against. It is
  // empty for a document that does not compile, and then the edits are checked for their bytes
  // alone.
  const std::string oldScript = Compile(dir, path, package);
  if (mustCompile) {
    ASSERT_NE("", oldScript);
  }
  // Each edit starts from the document at path and writes to a file of its own choice through -o,
  // so no edit sees the result of another. A fatal assertion leaves this function, skipping the
  // document's remaining edits, but the calling test goes on to the next document.
  for (const Edit& edit : edits) {
    SCOPED_TRACE(edit.command + " " + edit.args.front() + " " + edit.args.back());
    const std::string out = dir.File("edited.xml");
    // The output of the edit before would otherwise be there still, and a refusal would seem to
    // have left a file behind.
    unlink(out.c_str());
    std::vector<std::string> args = {edit.command, path};
    args.insert(args.end(), edit.args.begin(), edit.args.end());
    args.insert(args.end(), {"-o", out});
    const ProcessResult run = Zemdoc(args);
    // Only documents that need not compile may be refused. For a generated one, status 1 falls
    // through to the assertion below and fails.
    if (run.status == 1 && !mustCompile) {
      // A refusal is one line, and leaves nothing behind.
      EXPECT_EQ(1u, CountOccurrences(run.err, "\n")) << run.err;
      EXPECT_FALSE(FileExists(out));
      continue;
    }
    ASSERT_EQ(0, run.status) << run.err;
    const std::string after = ReadFileBytes(out);
    size_t changed = 0;
    // The result is a description of the fault, so comparing it with an empty string prints the
    // reason on failure.
    EXPECT_EQ("", LocalityFault(before, after, &changed));
    if (!edit.same.empty()) {
      // Run without -o, so the edited document comes back on standard output and can be compared
      // byte for byte with the original.
      std::vector<std::string> same = {edit.command, path};
      same.insert(same.end(), edit.same.begin(), edit.same.end());
      const ProcessResult identity = Zemdoc(same);
      EXPECT_EQ(0, identity.status) << identity.err;
      // Compared inside EXPECT_TRUE, which keeps two whole documents out of the failure message.
      EXPECT_TRUE(identity.out == before) << "renaming to the same name changed it";
    }
    if (oldScript.empty()) continue;
    const std::string newScript = Compile(dir, out, package);
    ASSERT_NE("", newScript) << "the edited document no longer compiles";
    NameMap names = edit.names;
    // The edited file is opened again, because only its own places tell which numbers the renumber
    // gave.
    if (edit.renumber) {
      const auto edited = Open(out);
      ASSERT_NE(nullptr, edited);
      names = RenumberNames(edit, document->places, edited->places);
    }
    // The scripts may differ by the names in the map; another difference comes back as a fault.
    EXPECT_EQ("", MeaningFault(oldScript, newScript, names));
  }
}

// The forms a document may take that an edit must keep: line ends and the
// declared character set.
std::string WithCrlf(const std::string& text) { return ReplaceAll(text, "\n", "\r\n"); }
// The bytes and the declaration have to change together, or the document would declare a character
// set its bytes are not in.
std::string AsUtf8(const std::string& text) {
  return ReplaceAll(GbkToUtf8(text), "encoding=\"GBK\"", "encoding=\"UTF-8\"");
}

// Six seeds, two kinds and four forms make 48 documents, each of which must compile before and
// after its edits.
TEST(EditPropertyTest, GeneratedDocumentsInEveryFormKeepTheGuarantees) {
  TempDir dir;
  for (uint32_t seed = 1; seed <= 6; ++seed) {
    for (const char* kind : {"project", "package"}) {
      const std::string generated = dir.File("generated.xml");
      // The sizes grow with the seed: from seed 1 to seed 6 the node argument goes from 10 to 15
      // and the jump argument from 3 to 8.
      const ProcessResult made = RunProcess(
          DOCGEN_BINARY,
          {"docgen", kind, "--segments", "1", "--trades", "2", "--functions", "2",
           "--steps", "4", "--nodes", std::to_string(9 + seed), "--components",
           "3", "--jumps", std::to_string(2 + seed % 7), "--seed",
           std::to_string(seed), "-o", generated});
      ASSERT_EQ(0, made.status) << made.err;
      const std::string gbk = ReadFileBytes(generated);
      // AsUtf8 replaces exactly this text; without it the declaration would stay GBK over UTF-8
      // bytes.
      ASSERT_NE(std::string::npos, gbk.find("encoding=\"GBK\""));
      const std::string forms[] = {gbk, WithCrlf(gbk), AsUtf8(gbk),
                                   WithCrlf(AsUtf8(gbk))};
      for (size_t f = 0; f < 4; ++f) {
        const std::string path =
            dir.File(std::string(kind) + std::to_string(seed) + "_" +
                     std::to_string(f) + ".xml");
        WriteFileBytes(path, forms[f]);
        // The form is below 7, so each seed and form pair gets its own draws: seed 1 uses 7 to 10,
        // seed 2 uses 14 to 17.
        CheckDocument(path, seed * 7 + static_cast<uint32_t>(f), true);
      }
    }
  }
}

// A fault planted in a generated project, what zemc says of it, and what
// `zemdoc fix` must leave of that.
struct PlantedFault {
  const char* name;
  // A plain function pointer, so the lambdas in the table may capture nothing and work from their
  // two arguments. The places must have been read from this very text, because their ranges are
  // offsets into it.
  std::string (*plant)(const FlowPlaces& places, const std::string& text);
  const char* finding;  // in zemc -w all's lines before the fix, never after
};

// The bytes of a value replaced.
std::string WithValue(const std::string& text, const zemc::ValuePlace& value,
                      const std::string& to) {
  // A value of another length shifts the bytes behind it and makes later ranges stale, so each
  // fault replaces one value only.
  return text.substr(0, value.range.begin) + to + text.substr(value.range.end);
}

// Each fault changes a single value of a generated project and relies on its shape: a first trade
// with a step, and a first step with two nodes or more.
const PlantedFault kFaults[] = {
    {"a Total one too many",
     [](const FlowPlaces& places, const std::string& text) {
       const auto& steps = places.trades.front();
       // A trade that lists 3 steps gets a Total of 4.
       return WithValue(text, steps.stepTotal, std::to_string(steps.stepList.size() + 1));
     },
     "Steps.Step Member Total Incorrect"},
    {"the last node of a step given the first one's Id",
     [](const FlowPlaces& places, const std::string& text) {
       const auto& nodes = places.trades.front().stepList.front().nodes.nodes;
       // With a single node this would put back the same Id and change nothing, which the test
       // catches by comparing the texts.
       return WithValue(text, nodes.back().id, nodes.front().id.text);
     },
     "is defined again here"},
    {"an inline call of a function nothing defines",
     [](const FlowPlaces& places, const std::string& text) {
       for (const auto& trade : places.trades) {
         for (const auto& step : trade.stepList) {
           for (const auto& node : step.nodes.nodes) {
             // The first node of type 5 is pointed at a name that no function has; the search goes
             // through every trade, as such a node may stand in any step.
             if (node.type.Number() == 5) return WithValue(text, node.target, "Planted");
           }
         }
       }
       // The text comes back unchanged when there is no such node, and the test then fails instead
       // of passing on a document without the fault.
       return text;
     },
     "no PyFunction defines the inline function Planted"},
};

// Each planted fault of a generated project, in each form, is fixed by
// `zemdoc fix`: zemc no longer reports it, and the document compiles.
TEST(EditPropertyTest, PlantedFaultsAreFixed) {
  // Three seeds, two forms and three faults make 18 runs of the fix.
  TempDir dir;
  for (uint32_t seed = 1; seed <= 3; ++seed) {
    const std::string generated = dir.File("generated.xml");
    ASSERT_EQ(0, RunProcess(DOCGEN_BINARY,
                            {"docgen", "project", "--segments", "1", "--trades", "2",
                             "--functions", "2", "--steps", "3", "--nodes", "10",
                             "--seed", std::to_string(seed), "-o", generated})
                     .status);
    const std::string gbk = ReadFileBytes(generated);
    // The two forms differ in both character set and line ends, so each fault is fixed once in the
    // generated form and once with both changed.
    for (const std::string& form : {gbk, WithCrlf(AsUtf8(gbk))}) {
      // The generated file is overwritten with the form before it is opened, so that the places
      // found are offsets into form, the text the faults are planted in.
      WriteFileBytes(generated, form);
      const auto document = Open(generated);
      ASSERT_NE(nullptr, document);
      for (const PlantedFault& fault : kFaults) {
        SCOPED_TRACE(fault.name);
        const std::string broken = dir.File("broken.xml");
        const std::string fixed = dir.File("fixed.xml");
        const std::string text = fault.plant(document->places, form);
        ASSERT_NE(text, form);
        WriteFileBytes(broken, text);
        // Compiles with every flow check and gives the printed lines. The script's path is the
        // same for each call, as only the messages are read.
        const auto messages = [&](const std::string& path) {
          return RunProcess(ZEMC_BINARY, {"zemc", "-m2", "-s" + path,
                                          "-d" + dir.File("fixed.py"), "-w", "all"})
              .out;
        };
        // The finding has to be there before the fix, or its absence afterwards would prove
        // nothing.
        ASSERT_NE(std::string::npos, messages(broken).find(fault.finding));
        const ProcessResult run = Zemdoc({"fix", broken, "-o", fixed});
        ASSERT_EQ(0, run.status) << run.err;
        const std::string after = messages(fixed);
        EXPECT_EQ(std::string::npos, after.find(fault.finding)) << after;
        EXPECT_NE(std::string::npos, after.find("ZEMC:OK!")) << after;
        // Line ends stay the document's own.
        const std::string bytes = ReadFileBytes(fixed);
        // Only whether there are CRLF line ends is compared, not how many, so a fix may add or
        // remove lines.
        EXPECT_EQ(CountOccurrences(text, "\r\n") == 0,
                  CountOccurrences(bytes, "\r\n") == 0);
      }
    }
  }
}

TEST(EditPropertyTest, EveryCaseDocumentKeepsTheGuarantees) {
  uint32_t seed = 1;
  for (const std::string& name : ListCaseNames()) {
    const std::string source = CasesRoot() + "/" + name + "/source.xml";
    // A case folder without a source.xml has no document to edit.
    if (!FileExists(source)) continue;
    // These documents need not compile and may be refused; where one does compile, its edits must
    // still keep the script's meaning. The counter runs on into the regressions below, so each
    // document has a different seed.
    CheckDocument(source, seed++, false);
  }
  // The fuzzer's findings, kept as regressions: documents of every fault.
  const std::string regressions = std::string(ZEMC_SOURCE_DIR) + "/tests/fuzz/regressions";
  DIR* folder = opendir(regressions.c_str());
  ASSERT_NE(nullptr, folder) << regressions;
  std::vector<std::string> names;
  while (const dirent* entry = readdir(folder)) {
    const std::string name = entry->d_name;
    // The test on the first character drops the entries for the folder itself and its parent along
    // with hidden files.
    if (name[0] != '.' && name != "README.md") names.push_back(name);
  }
  closedir(folder);
  // An empty folder would let the loop below pass without checking a single document.
  ASSERT_FALSE(names.empty());
  for (const std::string& name : names) {
    CheckDocument(regressions + "/" + name, seed++, false);
  }
}

}  // namespace
}  // namespace zemc_test
