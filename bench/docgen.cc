// Writes large valid Project and Package documents for timing the compiler.
//
//   docgen project [options] -o FILE
//   docgen package [options] -o FILE
//
// Options (each takes a number):
//   --mb N          grow the document to about N MB by adding segments
//                   (project) or components (package); explicit counts
//                   below win over it
//   --segments N    segments of a project
//   --functions N   inline functions per segment
//   --trades N      trades per segment
//   --steps N       steps per trade (at most 126)
//   --nodes N       nodes per step or component (at least 9, at most 1022,
//                   the largest node Id)
//   --false N       every step that ends False goes on to step N (default
//                   0: the trade ends)
//   --components N  components of a package
//   --args N        every list and argument call takes N input values and
//                   N outputs (at most 32); 0, the default, draws 1 to 4
//                   inputs and 0 to 3 outputs
//   --jumps N       list and argument calls jump on result codes 0 to N-1
//                   (2 to 8; default 2)
//   --debug N       about one call in N has a debug section (default 8;
//                   0: none)
//   --indent N      spaces per level of indentation (default 2)
//   --seed N        seed of the text generator
//   --documents N   write N documents, seeds N, N+1, ..., into the
//                   directory -o names (made if missing), as
//                   doc00000.xml, doc00001.xml, ...: a workspace
//
// The documents look like what the designer writes: two-space indentation,
// GBK descriptions, hexadecimal sources of inline functions, reference
// dictionaries, referencing steps, debug sections, every node Type, and
// imports that partly repeat within a trade. They compile without errors
// in both modes, virtual mode included. The same options always give the
// same bytes.
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>

namespace {

// A small linear congruential generator: the documents must not depend on
// the platform's rand().
class Random {
 public:
  explicit Random(uint32_t seed) : state_(seed) {}
  uint32_t Next() {
    state_ = state_ * 1103515245u + 12345u;
    return state_ >> 8;
  }
  uint32_t Below(uint32_t n) { return Next() % n; }

 private:
  uint32_t state_;
};

struct Shape {
  bool package = false;
  double megabytes = 0;
  uint32_t segments = 0;  // 0: derived from megabytes
  uint32_t functions = 4;
  uint32_t trades = 6;
  uint32_t steps = 6;
  uint32_t nodes = 12;
  uint32_t falseStep = 0;
  uint32_t components = 0;  // 0: derived from megabytes
  uint32_t args = 0;        // 0: drawn per node
  uint32_t jumps = 2;
  uint32_t debug = 8;  // 0: no debug sections
  uint32_t indent = 2;
  uint32_t seed = 20240318;
  uint32_t documents = 0;  // 0: one document, -o is its file
  const char* output = nullptr;
};

// The document grows in a string per unit (a segment or a component) and
// goes to the file unit by unit, so memory stays small for any size.
class Document {
 public:
  Document(Random* random, uint32_t indent)
      : random_(random), indent_(indent) {}

  std::string& text() { return text_; }

  void Indent() { text_.append(indent_ * depth_, ' '); }
  void Open(const char* name) {
    Indent();
    Tag(name, false);
    text_ += '\n';
    ++depth_;
  }
  void Close(const char* name) {
    --depth_;
    Indent();
    Tag(name, true);
    text_ += '\n';
  }
  void Value(const char* name, const std::string& value) {
    Indent();
    Tag(name, false);
    text_ += value;
    Tag(name, true);
    text_ += '\n';
  }
  void Number(const char* name, long value) {
    Value(name, std::to_string(value));
  }
  // A whole element on one line, as the designer writes short sections.
  void Line(const std::string& line) {
    Indent();
    text_ += line;
    text_ += '\n';
  }

  // GBK text of `low` to `high` characters from the first level of the
  // national standard (lead bytes 0xB0 to 0xD6, trail bytes 0xA1 to 0xFE:
  // the rows that are full), now and then with an ASCII word in between.
  std::string Chinese(uint32_t low, uint32_t high) {
    std::string out;
    uint32_t count = low + random_->Below(high - low + 1);
    for (uint32_t i = 0; i < count; ++i) {
      if (random_->Below(12) == 0) {
        out += kWords[random_->Below(kWordCount)];
        continue;
      }
      out += static_cast<char>(0xB0 + random_->Below(0xD6 - 0xB0 + 1));
      out += static_cast<char>(0xA1 + random_->Below(0xFE - 0xA1 + 1));
    }
    return out;
  }

  Random& random() { return *random_; }

 private:
  static constexpr const char* kWords[] = {"ID", "CIF", "ATM", "POS", " "};
  static constexpr uint32_t kWordCount = 5;

  void Tag(const char* name, bool end) {
    text_ += end ? "</" : "<";
    text_ += name;
    text_ += '>';
  }

  Random* random_;
  std::string text_;
  uint32_t indent_;
  uint32_t depth_ = 0;
};

constexpr const char* Document::kWords[];

const char* const kModules[] = {"acct", "cust", "risk", "ledger",
                                "card", "loan", "fee",  "notify"};
const char* const kFields[] = {"acct_no",  "acct_name", "balance", "amount",
                               "currency", "branch",    "teller",  "channel",
                               "card_no",  "cust_id",   "fee",     "memo"};
constexpr uint32_t kModuleCount = 8;
constexpr uint32_t kMaxArgs = 32;  // what a node section takes
constexpr uint32_t kFieldCount = 12;

std::string Hex(const std::string& bytes) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (unsigned char c : bytes) {
    out += kDigits[c >> 4];
    out += kDigits[c & 15];
  }
  return out;
}

std::string Field(Document& doc) {
  return kFields[doc.random().Below(kFieldCount)];
}

// The Python source of an inline function: a docstring and comments in
// GBK, a few dozen lines of dictionary work.
std::string InlineSource(Document& doc, const std::string& name) {
  std::string src = "def INLINE_" + name + "(__REQ__,__RSP__):\n";
  src += "    '''" + doc.Chinese(8, 20) + "'''\n";
  uint32_t lines = 12 + doc.random().Below(24);
  for (uint32_t i = 0; i < lines; ++i) {
    std::string field = Field(doc);
    switch (i % 4) {
      case 0:
        src += "    # " + doc.Chinese(6, 18) + "\n";
        break;
      case 1:
        src += "    if not __REQ__.has_key(\"" + field + "\"):\n";
        src += "        __RSP__[\"" + field + "\"] = \"\"\n";
        break;
      case 2:
        src += "    __RSP__[\"" + field + "\"] = __REQ__.get(\"" + field +
               "\", \"" + std::to_string(i) + "\")\n";
        break;
      default:
        src += "    ZEMLoggerDebug(\"" + doc.Chinese(4, 10) + "\")\n";
        break;
    }
  }
  src += "    return True\n";
  return src;
}

void WriteDates(Document& doc) {
  doc.Value("CreateDate", "2024-03-18 09:30:00");
  doc.Value("ModifyDate", "2024-05-06 17:45:12");
}

void WritePyFunction(Document& doc, const std::string& name) {
  doc.Open("PyFunction");
  doc.Value("Name", name);
  doc.Value("Desp", doc.Chinese(6, 24));
  WriteDates(doc);
  doc.Value("Data", Hex(InlineSource(doc, name)));
  doc.Close("PyFunction");
}

void WriteFields(Document& doc, const char* container, uint32_t count) {
  doc.Open(container);
  doc.Number("Total", count);
  for (uint32_t i = 0; i < count; ++i) {
    std::string name = Field(doc);
    doc.Open("Field");
    doc.Value("Name", name);
    doc.Value("Outside", "F_" + name);
    doc.Value("Desp", doc.Chinese(2, 8));
    doc.Number("Type", 1 + doc.random().Below(3));
    doc.Number("Length", 8 + doc.random().Below(60));
    doc.Number("Optional", doc.random().Below(2));
    doc.Value("Default", i % 3 == 0 ? "0" : "");
    doc.Close("Field");
  }
  doc.Close(container);
}

void WriteRefDicts(Document& doc) {
  doc.Open("RefDicts");
  doc.Number("Total", 1);
  doc.Open("Context");
  doc.Number("Id", 1);
  doc.Value("Desp", doc.Chinese(4, 12));
  WriteFields(doc, "Request", 3 + doc.random().Below(4));
  WriteFields(doc, "Respon", 2 + doc.random().Below(4));
  doc.Close("Context");
  doc.Close("RefDicts");
}

// What one node is and where it goes next.
struct NodePlan {
  uint32_t id;
  uint32_t type;
  std::string target;
  uint32_t ret0;  // 0: no jump
  uint32_t ret1;
  bool debug;
};

// A call target: a module and a method, or a built-in without a module.
// Methods repeat within a trade now and then, so import registration sees
// both new pairs and pairs it already holds.
std::string CallTarget(Document& doc, uint32_t type, uint32_t variety) {
  if (type == 11 && doc.random().Below(6) == 0) {
    return "ZEMC_Builtin_BoolFrame";
  }
  const char* module = kModules[doc.random().Below(kModuleCount)];
  uint32_t method = doc.random().Below(variety);
  if (type == 7) return std::string(module) + ".Comp" + std::to_string(method);
  return std::string(module) + ".Do" + std::to_string(method);
}

void WriteArgs(Document& doc, const char* section, const std::string* args,
               uint32_t count) {
  if (count == 0) {
    doc.Line(std::string("<") + section + "><Total>0</Total></" + section +
             ">");
    return;
  }
  doc.Open(section);
  doc.Number("Total", count);
  for (uint32_t i = 0; i < count; ++i) doc.Value("Arg", args[i]);
  doc.Close(section);
}

void WriteInArgs(Document& doc, uint32_t type, const std::string& target,
                 uint32_t fixed) {
  std::string args[kMaxArgs];
  uint32_t count = 0;
  if (type == 1 || type == 11) {
    count = target == "ZEMC_Builtin_BoolFrame" ? 1
            : fixed > 0                        ? fixed
                                               : 1 + doc.random().Below(4);
    for (uint32_t i = 0; i < count; ++i) {
      switch (doc.random().Below(4)) {
        case 0:
          args[i] = "\"" + doc.Chinese(2, 6) + "\"";
          break;
        case 1:
          args[i] = "__REQ__[\"amount\"] &gt; 0";
          break;
        default:
          args[i] = "__REQ__[\"" + Field(doc) + "\"]";
          break;
      }
    }
  }
  WriteArgs(doc, "InArgs", args, count);
}

// List calls name the keys to fill; argument calls the entries that
// receive the returned values.
void WriteOutArgs(Document& doc, uint32_t type, const std::string& target,
                  uint32_t fixed) {
  std::string args[kMaxArgs];
  uint32_t count = 0;
  if ((type == 1 || type == 11) && target != "ZEMC_Builtin_BoolFrame") {
    count = fixed > 0 ? fixed : doc.random().Below(4);
    for (uint32_t i = 0; i < count; ++i) {
      args[i] = type == 1 ? "\"" + Field(doc) + "\""
                          : "__RSP__[\"" + Field(doc) + "\"]";
    }
  }
  WriteArgs(doc, "OutArgs", args, count);
}

void WriteDebug(Document& doc) {
  doc.Open("Debug");
  doc.Number("Result", 1);
  doc.Value("Return", "#" + Hex("[\"" + doc.Chinese(2, 6) + "\",8888.88]"));
  doc.Open("Codes");
  doc.Number("Total", 2);
  doc.Value("Code", "__RSP__[\"virtual\"] = \"Y\"");
  doc.Value("Code",
            "#" + Hex("__RSP__[\"memo\"] = \"" + doc.Chinese(2, 6) + "\""));
  doc.Close("Codes");
  doc.Close("Debug");
}

// Codes from 2 on go where code 1 goes.
void WriteLogic(Document& doc, const NodePlan& plan, uint32_t jumps) {
  std::string line = "<Logic><Total>";
  const bool more = plan.ret1 != 0 && (plan.type == 1 || plan.type == 11);
  const uint32_t extra = more && jumps > 2 ? jumps - 2 : 0;
  line += std::to_string((plan.ret0 != 0) + (plan.ret1 != 0) + extra);
  line += "</Total>";
  if (plan.ret0 != 0) line += "<RET0>" + std::to_string(plan.ret0) + "</RET0>";
  if (plan.ret1 != 0) line += "<RET1>" + std::to_string(plan.ret1) + "</RET1>";
  for (uint32_t code = 2; code < 2 + extra; ++code) {
    const std::string tag = "RET" + std::to_string(code);
    line += "<" + tag + ">" + std::to_string(plan.ret1) + "</" + tag + ">";
  }
  line += "</Logic>";
  doc.Line(line);
}

void WriteNode(Document& doc, const NodePlan& plan, bool withDebugFlag,
               const Shape& shape) {
  doc.Open("Node");
  doc.Number("Id", plan.id);
  std::string desp = doc.Chinese(3, 14);
  if (plan.id % 3 == 0) desp = "N" + std::to_string(plan.id) + "@" + desp;
  doc.Value("Desp", desp);
  doc.Value("Target", plan.target);
  doc.Number("Type", plan.type);
  doc.Number("Level", 0);
  doc.Number("Style", 0);
  if (withDebugFlag) {
    doc.Number("IsDebug", plan.debug ? 1 : 0);
    if (plan.debug) WriteDebug(doc);
  }
  WriteInArgs(doc, plan.type, plan.target, shape.args);
  WriteOutArgs(doc, plan.type, plan.target, shape.args);
  WriteLogic(doc, plan, shape.jumps);
  doc.Close("Node");
}

// A node graph: entry, exception default, a chain of calls of every calling
// Type, a placeholder, and the true and false exits. Every call fails over
// to the false exit.
void WriteNodes(Document& doc, const Shape& shape,
                const std::string& inlineName, uint32_t variety,
                bool withDebugFlag) {
  const uint32_t nodes = shape.nodes;
  static const uint32_t kCallTypes[] = {1, 11, 7, 5, 11, 1, 11};
  const uint32_t trueExit = nodes - 1;
  const uint32_t falseExit = nodes;
  const uint32_t placeholder = nodes - 2;
  const uint32_t lastCall = nodes - 3;
  doc.Open("Nodes");
  doc.Number("NodeTotal", nodes);
  WriteNode(doc, {1, 2, "start", 0, 2, false}, withDebugFlag,
            shape);
  WriteNode(doc, {2, 6, "excp", falseExit, 3, false}, withDebugFlag,
            shape);
  for (uint32_t id = 3; id <= lastCall; ++id) {
    uint32_t type = kCallTypes[(id - 3) % 7];
    std::string target =
        type == 5 ? inlineName : CallTarget(doc, type, variety);
    // Without debug sections the draw is made all the same, so that the
    // rest of the document stays as it was.
    bool debug = type != 5 &&
                 doc.random().Below(shape.debug > 0 ? shape.debug : 8) == 0 &&
                 shape.debug > 0;
    uint32_t next = id == lastCall ? trueExit : id + 1;
    WriteNode(doc, {id, type, target, falseExit, next, debug}, withDebugFlag,
            shape);
  }
  WriteNode(doc, {placeholder, 8, "acct.Skip", 0, 0, false}, withDebugFlag,
            shape);
  WriteNode(doc, {trueExit, 3, "ok", 0, 0, false}, withDebugFlag,
            shape);
  WriteNode(doc, {falseExit, 4, "failed", 0, 0, false}, withDebugFlag,
            shape);
  doc.Close("Nodes");
}

// Every fifth step is carried out by a compiled component.
void WriteStep(Document& doc, const Shape& shape, uint32_t id,
               const std::string& inlineName) {
  bool reference = id % 5 == 0;
  doc.Open("Step");
  doc.Number("Id", id);
  doc.Value("Desp", doc.Chinese(4, 12));
  doc.Number("Quote", reference ? 1 : 0);
  doc.Value("RefImpl", reference ? "pkg" + std::to_string(id % 3) + ".Comp" +
                                       std::to_string(id)
                                 : "none");
  doc.Number("True", id < shape.steps ? id + 1 : 0);
  doc.Number("False", id == shape.falseStep ? 0 : shape.falseStep);
  doc.Open("Implementation");
  doc.Number("Usage", reference ? 0 : 1);
  if (!reference) WriteNodes(doc, shape, inlineName, 24, true);
  doc.Close("Implementation");
  doc.Close("Step");
}

void WriteTrade(Document& doc, const Shape& shape, uint32_t number,
                const std::string& inlineName) {
  doc.Open("Trade");
  doc.Value("Name", "T" + std::to_string(number));
  doc.Value("Desp", doc.Chinese(4, 16));
  WriteDates(doc);
  WriteRefDicts(doc);
  doc.Open("Regulation");
  doc.Open("Steps");
  doc.Number("Total", shape.steps);
  for (uint32_t id = 1; id <= shape.steps; ++id) {
    WriteStep(doc, shape, id, inlineName);
  }
  doc.Close("Steps");
  doc.Close("Regulation");
  doc.Close("Trade");
}

void WriteSegment(Document& doc, const Shape& shape, uint32_t number) {
  doc.Open("Segment");
  doc.Value("Name", "SEG" + std::to_string(number));
  doc.Value("Desp", doc.Chinese(4, 12));
  doc.Open("PyFunctions");
  doc.Number("Total", shape.functions);
  std::string prefix = "S" + std::to_string(number) + "F";
  for (uint32_t i = 0; i < shape.functions; ++i) {
    WritePyFunction(doc, prefix + std::to_string(i));
  }
  doc.Close("PyFunctions");
  doc.Open("TFDS");
  doc.Number("Total", shape.trades);
  for (uint32_t i = 0; i < shape.trades; ++i) {
    std::string inlineName = shape.functions > 0
                                 ? prefix + std::to_string(i % shape.functions)
                                 : "Missing";
    WriteTrade(doc, shape, number * shape.trades + i, inlineName);
  }
  doc.Close("TFDS");
  doc.Close("Segment");
}

void WriteComponent(Document& doc, const Shape& shape, uint32_t number) {
  doc.Open("Component");
  doc.Number("Id", number);
  doc.Value("RefImpl", "Comp" + std::to_string(number));
  doc.Value("Desp", doc.Chinese(6, 20));
  doc.Open("Implementation");
  doc.Number("Usage", 1);
  // Components call into many services: most targets of a large package
  // are distinct.
  WriteNodes(doc, shape, "Missing", 4 * (number + 1), false);
  doc.Close("Implementation");
  doc.Close("Component");
}

bool Flush(FILE* out, std::string& text) {
  bool ok = std::fwrite(text.data(), 1, text.size(), out) == text.size();
  text.clear();
  return ok;
}

// Writes the units; when their number is to follow from the size, the
// first unit is measured and the count derived from it.
template <class Unit>
bool WriteUnits(FILE* out, Document& doc, uint32_t count, double megabytes,
                const char* totalTag, Unit unit) {
  std::string head = doc.text();
  doc.text().clear();
  unit(0);
  std::string first = doc.text();
  doc.text().clear();
  if (count == 0) {
    double unitBytes = static_cast<double>(first.size());
    double wanted = megabytes * 1024 * 1024;
    count = static_cast<uint32_t>(std::max(1.0, wanted / unitBytes + 0.5));
  }
  bool ok = Flush(out, head);
  doc.Number(totalTag, count);
  doc.text() += first;
  ok = Flush(out, doc.text()) && ok;
  for (uint32_t i = 1; i < count; ++i) {
    unit(i);
    ok = Flush(out, doc.text()) && ok;
  }
  return ok;
}

bool WriteProject(FILE* out, const Shape& shape, Random* random) {
  Document doc(random, shape.indent);
  doc.text() = "<?xml version=\"1.0\" encoding=\"GBK\"?>\n";
  doc.Open("Project");
  doc.Value("Name", "BENCH");
  doc.Value("Desp", doc.Chinese(6, 12));
  doc.Value("Author", doc.Chinese(3, 6));
  WriteDates(doc);
  doc.Open("Segments");
  // WriteUnits puts Total in front of the first segment.
  bool ok = WriteUnits(out, doc, shape.segments, shape.megabytes, "Total",
                       [&](uint32_t i) { WriteSegment(doc, shape, i); });
  doc.Close("Segments");
  doc.Close("Project");
  return Flush(out, doc.text()) && ok;
}

bool WritePackage(FILE* out, const Shape& shape, Random* random) {
  Document doc(random, shape.indent);
  doc.text() = "<?xml version=\"1.0\" encoding=\"GBK\"?>\n";
  doc.Open("Package");
  doc.Value("Name", "benchpkg");
  doc.Value("Desp", doc.Chinese(6, 12));
  bool ok = WriteUnits(out, doc, shape.components, shape.megabytes, "Total",
                       [&](uint32_t i) { WriteComponent(doc, shape, i + 1); });
  doc.Close("Package");
  return Flush(out, doc.text()) && ok;
}

int Usage() {
  std::fputs(
      "usage: docgen project|package [--mb N] [--segments N] [--functions N]\n"
      "              [--trades N] [--steps N] [--nodes N] [--components N]\n"
      "              [--args N] [--jumps N] [--debug N] [--indent N]\n"
      "              [--false N]\n"
      "              [--seed N] -o FILE\n"
      "       docgen project|package [options] --documents N -o DIRECTORY\n",
      stderr);
  return 2;
}

struct CountOption {
  const char* name;
  uint32_t Shape::*field;
};

const CountOption kCountOptions[] = {
    {"--segments", &Shape::segments}, {"--functions", &Shape::functions},
    {"--trades", &Shape::trades},     {"--steps", &Shape::steps},
    {"--nodes", &Shape::nodes},       {"--components", &Shape::components},
    {"--seed", &Shape::seed},         {"--args", &Shape::args},
    {"--jumps", &Shape::jumps},       {"--debug", &Shape::debug},
    {"--indent", &Shape::indent},     {"--false", &Shape::falseStep},
    {"--documents", &Shape::documents},
};

bool ParseShape(int argc, char** argv, Shape* shape) {
  if (argc < 2) return false;
  if (std::strcmp(argv[1], "package") == 0) {
    shape->package = true;
  } else if (std::strcmp(argv[1], "project") != 0) {
    return false;
  }
  for (int i = 2; i + 1 < argc; i += 2) {
    const char* option = argv[i];
    const char* value = argv[i + 1];
    uint32_t number = static_cast<uint32_t>(std::strtoul(value, nullptr, 10));
    if (std::strcmp(option, "-o") == 0) {
      shape->output = value;
      continue;
    }
    if (std::strcmp(option, "--mb") == 0) {
      shape->megabytes = std::strtod(value, nullptr);
      continue;
    }
    const CountOption* count =
        std::find_if(std::begin(kCountOptions), std::end(kCountOptions),
                     [option](const CountOption& c) {
                       return std::strcmp(c.name, option) == 0;
                     });
    if (count == std::end(kCountOptions)) return false;
    shape->*count->field = number;
  }
  if (argc % 2 != 0) return false;  // an option without its value
  if (shape->output == nullptr) return false;
  if (shape->steps < 1 || shape->steps > 126) return false;
  if (shape->nodes < 9 || shape->nodes > 1022) return false;
  if (shape->args > kMaxArgs) return false;
  if (shape->jumps < 2 || shape->jumps > 8) return false;
  if (shape->indent > 8) return false;
  bool sized = shape->megabytes > 0;
  if (shape->package) return sized || shape->components > 0;
  return sized || shape->segments > 0;
}

bool WriteDocument(const Shape& shape, const std::string& path,
                   uint32_t seed) {
  FILE* out = std::fopen(path.c_str(), "wb");
  if (out == nullptr) {
    std::perror(path.c_str());
    return false;
  }
  Random random(seed);
  bool ok = shape.package ? WritePackage(out, shape, &random)
                          : WriteProject(out, shape, &random);
  if (std::fclose(out) != 0) ok = false;
  if (!ok) std::fprintf(stderr, "docgen: writing %s failed\n", path.c_str());
  return ok;
}

bool WriteWorkspace(const Shape& shape) {
  const std::string directory = shape.output;
  if (mkdir(directory.c_str(), 0777) != 0 && errno != EEXIST) {
    std::perror(shape.output);
    return false;
  }
  for (uint32_t i = 0; i < shape.documents; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "/doc%05u.xml", i);
    if (!WriteDocument(shape, directory + name, shape.seed + i)) return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  Shape shape;
  if (!ParseShape(argc, argv, &shape)) return Usage();
  const bool ok = shape.documents > 0 ? WriteWorkspace(shape)
                                      : WriteDocument(shape, shape.output, shape.seed);
  return ok ? 0 : 1;
}
