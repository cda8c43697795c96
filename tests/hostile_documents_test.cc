// Documents and paths that people and half-saved files produce: bytes the
// loader must cut or convert, noise the reader must pass over, numbers out
// of every range, broken attributes, huge names and documents, sources
// that are no files and destinations that cannot take a script. Every run
// is the real binary: one verdict, exit status 0, nothing on standard
// error, and time and memory that grow with the document, not faster.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "harness/harness.h"

namespace zemc_test {
namespace {

// The sanitizers make every access several times slower; there the large
// documents are smaller.
#if defined(__SANITIZE_ADDRESS__)
constexpr size_t kLargeDocumentBytes = size_t{32} << 20;
constexpr double kLargeDocumentSeconds = 120;
constexpr size_t kShapeDivisor = 2;
#else
constexpr size_t kLargeDocumentBytes = size_t{200} << 20;
constexpr double kLargeDocumentSeconds = 30;
constexpr size_t kShapeDivisor = 1;
#endif

struct Measured {
  std::string out;
  std::string err;
  int status = -1;
  double seconds = 0;     // wall time
  double cpuSeconds = 0;  // user and system time of the process
  long maxRssKb = 0;
};

// Runs zemc with its standard output and error in files of `dir`, and
// measures the wall time and the peak memory of that one process.
Measured RunMeasured(const TempDir& dir, const std::vector<std::string>& args) {
  const std::string outPath = dir.File("stdout");
  const std::string errPath = dir.File("stderr");
  std::vector<std::string> words = {"zemc"};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(&word[0]);
  argv.push_back(nullptr);

  Measured run;
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = fork();
  if (pid == 0) {
    int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int in = open("/dev/null", O_RDONLY);
    if (out < 0 || err < 0 || in < 0) _exit(127);
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    execv(ZEMC_BINARY, argv.data());
    _exit(127);
  }
  if (pid < 0) {
    ADD_FAILURE() << "cannot start " << ZEMC_BINARY;
    return run;
  }
  int status = 0;
  struct rusage usage = {};
  while (wait4(pid, &status, 0, &usage) < 0) {
  }
  run.seconds = std::chrono::duration<double>(
                    std::chrono::steady_clock::now() - start)
                    .count();
  run.cpuSeconds = usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
                   (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
  run.maxRssKb = usage.ru_maxrss;
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.out = ReadFileBytes(outPath);
  run.err = ReadFileBytes(errPath);
  return run;
}

// The verdict line of a run, after checking what every run must show.
std::string Verdict(const Measured& run) {
  EXPECT_EQ(0, run.status);
  EXPECT_EQ("", run.err);
  const bool ok = run.out.size() >= 9 &&
                  run.out.compare(run.out.size() - 9, 9, "ZEMC:OK!\n") == 0;
  const bool failed =
      run.out.size() >= 13 &&
      run.out.compare(run.out.size() - 13, 13, "ZEMC:FAILED!\n") == 0;
  EXPECT_TRUE(ok || failed) << run.out.substr(0, 2000);
  return ok ? "ZEMC:OK!" : failed ? "ZEMC:FAILED!" : "";
}

std::string PathLines(const std::string& source, const std::string& script) {
  return "ZEMC:SRC = " + source + "\nZEMC:DES = " + script + "\n";
}

std::string Example(const char* name) {
  return ReadFileBytes(std::string(ZEMC_SOURCE_DIR) + "/examples/" + name);
}

// A package whose component holds the given nodes after an entry node that
// goes on to node 2, and a true exit as node 2.
std::string PackageWith(const std::string& head, const std::string& nodes) {
  return "<Package><Name>pkg</Name><Desp>d</Desp>" + head +
         "<Component><Id>1</Id><RefImpl>C</RefImpl><Desp>c</Desp>"
         "<Implementation><Usage>1</Usage><Nodes><NodeTotal>2</NodeTotal>\n"
         "<Node><Id>1</Id><Desp>start</Desp><Target>s</Target><Type>2</Type>"
         "<InArgs><Total>0</Total></InArgs><OutArgs><Total>0</Total></OutArgs>"
         "<Logic><RET1>2</RET1></Logic></Node>\n"
         "<Node><Id>2</Id><Desp>done</Desp><Target>d</Target><Type>3</Type>"
         "<InArgs><Total>0</Total></InArgs><OutArgs><Total>0</Total></OutArgs>"
         "<Logic></Logic></Node>\n" +
         nodes + "</Nodes></Implementation></Component></Package>\n";
}

std::string ThirdNode(const std::string& id, const std::string& inArgs) {
  return "<Node><Id>" + id +
         "</Id><Desp>third</Desp><Target>m.f</Target><Type>1</Type>"
         "<InArgs>" +
         inArgs +
         "</InArgs><OutArgs><Total>0</Total></OutArgs>"
         "<Logic><RET1>2</RET1></Logic></Node>\n";
}

const std::string kCompiling =
    "ZEMC:Compiling Package pkg(d) to Object......!\n";
const std::string kCompiled = "ZEMC:Object Compiled!\n";
const std::string kPackageBuildFailed =
    "ERROR: CODE=51 DESP=Build Package Object failure!\nZEMC:FAILED!\n";

// Documents whose faults the readers name exactly: numbers beyond every
// range saturate or read as 0, and an attribute without its closing quote
// hides its element.
TEST(HostileDocuments, OutOfRangeNumbersAndBrokenAttributes) {
  const std::string total1 = "<Total>1</Total>";
  const std::string none = ThirdNode("3", "<Total>0</Total>");
  const std::string lostNode =
      "ERROR: CODE=668 DESP=Read Section [ Nodes.Node[X] ] failed\n";
  const std::string countWrong =
      "ERROR: CODE=497 DESP=Components Member Total Incorrect\n"
      "ERROR: CODE=332 DESP=ERROR: Read [Package].Component failed\n";
  const std::string headFailed =
      "ERROR: CODE=324 DESP=ERROR: Read [Project].Head failed\n";
  struct Case {
    const char* what;
    std::string document;
    std::string expected;  // after the path lines
  } cases[] = {
      {"Total 2^31", PackageWith("<Total>2147483648</Total>", none),
       kCompiling + countWrong + kPackageBuildFailed},
      {"Total -1", PackageWith("<Total>-1</Total>", none),
       kCompiling + countWrong + kPackageBuildFailed},
      {"Total of 40 digits",
       PackageWith("<Total>1234567890123456789012345678901234567890</Total>",
                   none),
       "ERROR: Read [Package].Total failed\n" + headFailed +
           kPackageBuildFailed},
      {"node Id 2^31", PackageWith(total1, ThirdNode("2147483648", "")),
       kCompiling +
           "ERROR: CODE=766 DESP=Node Id(2147483647) out of Range(1~1023)\n" +
           lostNode + kCompiled + "ZEMC:OK!\n"},
      {"node Id -1", PackageWith(total1, ThirdNode("-1", "")),
       kCompiling +
           "ERROR: CODE=766 DESP=Node Id(4294967295) out of Range(1~1023)\n" +
           lostNode + kCompiled + "ZEMC:OK!\n"},
      {"InArgs Total -1",
       PackageWith(total1, ThirdNode("3", "<Total>-1</Total><Arg>1</Arg>")),
       kCompiling +
           "ERROR: CODE=964 DESP=Read Section [ Node.Inargs Total error ] "
           "failed\n"
           "ERROR: CODE=848 DESP=Read Node[3].InArgs failed\n" +
           lostNode + kCompiled + "ZEMC:OK!\n"},
      {"InArgs Total 2^31",
       PackageWith(total1,
                   ThirdNode("3", "<Total>2147483648</Total><Arg>1</Arg>")),
       kCompiling +
           "ERROR: CODE=964 DESP=Read Section [ Node.Inargs Total error ] "
           "failed\n"
           "ERROR: CODE=848 DESP=Read Node[3].InArgs failed\n" +
           lostNode + kCompiled + "ZEMC:OK!\n"},
      {"unbalanced quote in a value's tag",
       ReplaceAll(PackageWith(total1, none), "<Name>", "<Name a=\"1>"),
       "ERROR: CODE=440 DESP=Read [Package.Name] failure!\n" + headFailed +
           kPackageBuildFailed},
      {"a quoted value that holds the tag's end",
       ReplaceAll(PackageWith(total1, none), "<Name>", "<Name a=\">\">"),
       "ERROR: CODE=440 DESP=Read [Package.Name] failure!\n" + headFailed +
           kPackageBuildFailed},
      {"unbalanced quote in the root's tag",
       ReplaceAll(PackageWith(total1, none), "<Package>",
                  "<Package id=\"p>"),
       "ERROR: CODE=311 DESP=ERROR: Read Root Section [Package] failed\n" +
           kPackageBuildFailed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const std::string source = dir.File("source.xml");
    const std::string script = dir.File("out.py");
    WriteFileBytes(source, c.document);
    Measured run = RunMeasured(dir, {"-m3", "-s" + source, "-d" + script});
    Verdict(run);
    ExpectSameText(PathLines(source, script) + c.expected, run.out, c.what);
  }
}

// A jump to a node Id beyond every table is no jump, whatever its sign or
// size.
TEST(HostileDocuments, JumpTargetsBeyondTheTableAreNoJumps) {
  for (const char* target : {"2147483648", "-1", "1023", "1024",
                             "1234567890123456789012345678901234567890"}) {
    SCOPED_TRACE(target);
    std::string document = PackageWith(
        "<Total>1</Total>", ThirdNode("3", "<Total>0</Total>"));
    document = ReplaceAll(document, "<Logic><RET1>2</RET1></Logic></Node>\n</",
                          std::string("<Logic><RET0>") + target +
                              "</RET0><RET1>2</RET1></Logic></Node>\n</");
    TempDir dir;
    WriteFileBytes(dir.File("source.xml"), document);
    Measured run = RunMeasured(
        dir, {"-m3", "-s" + dir.File("source.xml"), "-d" + dir.File("o.py")});
    EXPECT_EQ("ZEMC:OK!", Verdict(run)) << run.out;
  }
}

std::string InsertEverywhere(const std::string& text, const std::string& at,
                             const std::string& noise) {
  return ReplaceAll(text, at, noise + at + noise);
}

// The text with `insert` before the first of the markers that it holds.
std::string InsertBeforeFirst(std::string text,
                              const std::vector<std::string>& markers,
                              const std::string& insert) {
  for (const std::string& marker : markers) {
    size_t at = text.find(marker);
    if (at != std::string::npos) return text.insert(at, insert);
  }
  return text;
}

// Noise the reader passes over, or that the loader removes, must leave the
// compile as it was: the same lines and, but for its timestamps, the same
// script.
TEST(HostileDocuments, NoiseLeavesTheCompileAsItWas) {
  // GBK characters whose second byte is '@', '[', '\\', '~' or a letter,
  // written next to every '<' and '>' of the layout.
  const std::string gbk = "\x81\x40\xB2\xE2\x81\x5B\x81\x5C\x81\x7E\xD6\xD0";
  std::string nesting;
  for (int i = 0; i < 100000; ++i) nesting += "<x>";
  for (int i = 0; i < 100000; ++i) nesting += "</x>";
  const std::string longTag = "<" + std::string(1 << 20, 'N') + "/>";
  struct Variant {
    const char* what;
    std::function<std::string(const std::string&)> apply;
  } variants[] = {
      {"CR LF line ends",
       [](const std::string& d) { return ReplaceAll(d, "\n", "\r\n"); }},
      {"the text ends at 0x1A",
       [](const std::string& d) { return d + "\x1A<Project><Package>\r\n"; }},
      {"GBK text around the layout's delimiters",
       [&](const std::string& d) { return InsertEverywhere(d, "\n", gbk); }},
      {"attributes in GBK on the root",
       [&](const std::string& d) {
         std::string out = ReplaceAll(d, "<Project>",
                                      "<Project \xC3\xFB=\"" + gbk + "\">");
         return ReplaceAll(out, "<Package>",
                           "<Package a=\"" + gbk + "\" b=\"\">");
       }},
      {"elements nested 100,000 deep",
       [&](const std::string& d) {
         return InsertBeforeFirst(d, {"<Segments>", "<Component>"}, nesting);
       }},
      {"an element name of 1 MB",
       [&](const std::string& d) {
         return InsertBeforeFirst(d, {"<Author>", "<Total>"}, longTag);
       }},
  };
  struct Base {
    const char* example;
    const char* mode;
    const char* virtualFlag;
  } bases[] = {{"zbank.xml", "-m2", nullptr},
               {"zbank.xml", "-m2", "-v1"},
               {"bankpkg.xml", "-m3", nullptr}};
  for (const Base& base : bases) {
    TempDir dir;
    const std::string source = dir.File("source.xml");
    const std::string script = dir.File("out.py");
    std::vector<std::string> args = {base.mode, "-s" + source, "-d" + script};
    if (base.virtualFlag != nullptr) args.push_back(base.virtualFlag);
    const std::string document = Example(base.example);
    WriteFileBytes(source, document);
    const Measured plain = RunMeasured(dir, args);
    ASSERT_EQ("ZEMC:OK!", Verdict(plain)) << plain.out;
    const std::string expected = NormaliseTimestamps(ReadFileBytes(script));
    for (const Variant& variant : variants) {
      SCOPED_TRACE(std::string(base.example) + " " + base.mode + ": " +
                   variant.what);
      WriteFileBytes(source, variant.apply(document));
      const Measured run = RunMeasured(dir, args);
      Verdict(run);
      EXPECT_EQ(plain.out, run.out);
      EXPECT_TRUE(expected == NormaliseTimestamps(ReadFileBytes(script)));
    }
  }
}

// The loader cuts the text at the first 0x1A and keeps lone CRs: a
// document that is nothing else has no root, and one that has no text
// before its first 0x1A is empty.
TEST(HostileDocuments, EofAndCarriageReturnBytesOnly) {
  const char kNoRoot[] =
      "ERROR: CODE=422 DESP=ERROR: Read Root Section [Project] failed\n"
      "ERROR: CODE=178 DESP=Build Project Object failure!\n";
  const char kEmpty[] =
      "ERROR: CODE=172 DESP=Load Source XML Project failure!\n";
  const struct {
    std::string document;
    const char* lines;
  } cases[] = {
      {std::string("\x1A", 1), kEmpty},
      {"\r\r\r\r", kNoRoot},
      {"\r\x1A\r\n<Project><Name>x</Name></Project>\r\n", kNoRoot},
      {std::string(4096, '\x1A'), kEmpty},
      {"\r\n\r\r\n\x1A", kNoRoot},
  };
  for (const auto& c : cases) {
    TempDir dir;
    const std::string source = dir.File("source.xml");
    const std::string script = dir.File("out.py");
    WriteFileBytes(source, c.document);
    Measured run = RunMeasured(dir, {"-m2", "-s" + source, "-d" + script});
    Verdict(run);
    EXPECT_EQ(PathLines(source, script) + c.lines + "ZEMC:FAILED!\n",
              run.out);
    EXPECT_FALSE(FileExists(script));
  }
}

// Neither a directory nor a FIFO is a document; the FIFO has no writer,
// and the compile must not wait for one.
TEST(HostileSources, DirectoryAndFifoAreNoDocuments) {
  TempDir dir;
  const std::string fifo = dir.File("fifo.xml");
  ASSERT_EQ(0, mkfifo(fifo.c_str(), 0600));
  const std::string script = dir.File("out.py");
  struct Case {
    const char* mode;
    const char* line;
  } modes[] = {
      {"-m2", "ERROR: CODE=172 DESP=Load Source XML Project failure!\n"},
      {"-m3", "ERROR: CODE=45 DESP=Load Source XML Package failure!\n"},
  };
  for (const std::string& source : {dir.path(), fifo}) {
    for (const Case& c : modes) {
      Measured run = RunMeasured(dir, {c.mode, "-s" + source, "-d" + script});
      Verdict(run);
      EXPECT_EQ(PathLines(source, script) + c.line + "ZEMC:FAILED!\n",
                run.out);
      EXPECT_FALSE(FileExists(script));
      EXPECT_LT(run.seconds, 10.0);
    }
  }
}

// A destination that cannot take a script fails the write stage alone:
// a directory cannot be opened as a file, and /dev/full takes no byte.
TEST(HostileDestinations, DirectoryAndFullDeviceFailTheScript) {
  TempDir dir;
  const std::string source = dir.File("source.xml");
  WriteFileBytes(source, PackageWith("<Total>1</Total>", ""));
  const std::string into = dir.File("into");
  ASSERT_EQ(0, mkdir(into.c_str(), 0700));
  std::vector<std::string> destinations = {into};
  if (access("/dev/full", W_OK) == 0) destinations.push_back("/dev/full");
  for (const std::string& destination : destinations) {
    Measured run = RunMeasured(dir, {"-m3", "-s" + source, "-d" + destination});
    Verdict(run);
    EXPECT_EQ(PathLines(source, destination) + kCompiling + kCompiled +
                  "ERROR: CODE=57 DESP=Build Python Script failure!\n"
                  "ZEMC:FAILED!\n",
              run.out)
        << destination;
  }
  struct stat info = {};
  ASSERT_EQ(0, stat(into.c_str(), &info));
  EXPECT_TRUE(S_ISDIR(info.st_mode));
}

// A trade of two steps: one calls a component, one runs nodes of several
// kinds. "@T" in the text is the trade's name.
const char kTradeXml[] =
    "<Trade><Name>@T</Name><Desp>\xBD\xBB\xD2\xD7 @T</Desp>"
    "<CreateDate>c</CreateDate><ModifyDate>m</ModifyDate>\n"
    "<RefDicts><Total>0</Total></RefDicts><Regulation><Steps><Total>2</Total>\n"
    "<Step><Id>1</Id><Desp>call</Desp><Quote>1</Quote>"
    "<RefImpl>pkg@T.Check</RefImpl><True>2</True><False>0</False>"
    "<Implementation><Usage>0</Usage></Implementation></Step>\n"
    "<Step><Id>2</Id><Desp>nodes</Desp><Quote>0</Quote><RefImpl>none</RefImpl>"
    "<True>0</True><False>0</False><Implementation><Usage>1</Usage>"
    "<Nodes><NodeTotal>4</NodeTotal>\n"
    "<Node><Id>1</Id><Desp>start</Desp><Target>s</Target><Type>2</Type>"
    "<Level>0</Level><Style>0</Style><IsDebug>0</IsDebug>"
    "<InArgs><Total>0</Total></InArgs><OutArgs><Total>0</Total></OutArgs>"
    "<Logic><Total>1</Total><RET1>2</RET1></Logic></Node>\n"
    "<Node><Id>2</Id><Desp>call</Desp><Target>lib@T.f</Target><Type>11</Type>"
    "<Level>0</Level><Style>0</Style><IsDebug>0</IsDebug>"
    "<InArgs><Total>1</Total><Arg>__REQ__[\"a\"]</Arg></InArgs>"
    "<OutArgs><Total>1</Total><Arg>__RSP__[\"b\"]</Arg></OutArgs>"
    "<Logic><Total>2</Total><RET0>4</RET0><RET1>3</RET1></Logic></Node>\n"
    "<Node><Id>3</Id><Desp>done</Desp><Target>d</Target><Type>3</Type>"
    "<Level>0</Level><Style>0</Style><IsDebug>0</IsDebug>"
    "<InArgs><Total>0</Total></InArgs><OutArgs><Total>0</Total></OutArgs>"
    "<Logic><Total>0</Total></Logic></Node>\n"
    "<Node><Id>4</Id><Desp>failed</Desp><Target>f</Target><Type>4</Type>"
    "<Level>0</Level><Style>0</Style><IsDebug>0</IsDebug>"
    "<InArgs><Total>0</Total></InArgs><OutArgs><Total>0</Total></OutArgs>"
    "<Logic><Total>0</Total></Logic></Node>\n"
    "</Nodes></Implementation></Step></Steps></Regulation></Trade>\n";

const char kProjectHead[] =
    "<Project><Name>BIG</Name><Desp>large</Desp><Author>a</Author>"
    "<CreateDate>c</CreateDate><ModifyDate>m</ModifyDate>\n";

// A project of `trades` trades in segments of a hundred.
std::string ManyTrades(size_t trades) {
  const size_t perSegment = 100;
  const size_t segments = (trades + perSegment - 1) / perSegment;
  // The trade's text between its names, so that each trade is only copied.
  std::vector<std::string> pieces;
  const std::string tradeXml = kTradeXml;
  for (size_t from = 0;;) {
    size_t at = tradeXml.find("@T", from);
    pieces.push_back(tradeXml.substr(from, at - from));
    if (at == std::string::npos) break;
    from = at + 2;
  }
  std::string document = kProjectHead;
  document.reserve(trades * (tradeXml.size() + 16) + 4096);
  document += "<Segments><Total>" + std::to_string(segments) + "</Total>\n";
  for (size_t s = 0; s < segments; ++s) {
    const size_t count = std::min(perSegment, trades - s * perSegment);
    document += "<Segment><Name>S" + std::to_string(s) +
                "</Name><Desp>segment</Desp><PyFunctions><Total>0</Total>"
                "</PyFunctions><TFDS><Total>" +
                std::to_string(count) + "</Total>\n";
    for (size_t t = 0; t < count; ++t) {
      const std::string name = std::to_string(s * perSegment + t);
      document += pieces[0];
      for (size_t p = 1; p < pieces.size(); ++p) document += name + pieces[p];
    }
    document += "</TFDS></Segment>\n";
  }
  return document + "</Segments></Project>\n";
}

// The trade's share of a large document, for sizing one.
size_t TradeBytes() { return ManyTrades(100).size() / 100; }

TEST(HostileDocuments, LargeDocumentCompilesInSeconds) {
  TempDir dir;
  const std::string source = dir.File("large.xml");
  const std::string script = dir.File("large.py");
  const std::string document = ManyTrades(kLargeDocumentBytes / TradeBytes());
  ASSERT_GE(document.size(), kLargeDocumentBytes * 9 / 10);
  WriteFileBytes(source, document);
  Measured run = RunMeasured(dir, {"-m2", "-s" + source, "-d" + script});
  ASSERT_EQ("ZEMC:OK!", Verdict(run)) << run.out.substr(0, 2000);
  EXPECT_LT(run.seconds, kLargeDocumentSeconds);
  // The last trade of the document is written first.
  std::string head(4 << 20, '\0');
  FILE* file = std::fopen(script.c_str(), "rb");
  ASSERT_NE(nullptr, file);
  head.resize(std::fread(&head[0], 1, head.size(), file));
  std::fclose(file);
  const size_t trades = kLargeDocumentBytes / TradeBytes();
  EXPECT_NE(std::string::npos,
            head.find("from pkg" + std::to_string(trades - 1) +
                      " import COMP_Check_ENTRY"));
}

// 100,000 nodes of one component under one Id: each takes the slot of the
// one before, so one node function is written for them all, besides the
// entry node's.
TEST(HostileDocuments, HundredThousandNodesWithOneId) {
  std::string nodes;
  for (int i = 0; i < 100000; ++i) {
    nodes += "<Node><Id>2</Id><Desp>again</Desp><Target>d</Target><Type>3</Type>"
             "<InArgs><Total>0</Total></InArgs><OutArgs><Total>0</Total>"
             "</OutArgs><Logic></Logic></Node>\n";
  }
  TempDir dir;
  const std::string source = dir.File("source.xml");
  const std::string script = dir.File("out.py");
  WriteFileBytes(source, PackageWith("<Total>1</Total>", nodes));
  Measured run = RunMeasured(dir, {"-m3", "-s" + source, "-d" + script});
  ASSERT_EQ("ZEMC:OK!", Verdict(run)) << run.out;
  const std::string text = ReadFileBytes(script);
  std::vector<std::string> nodeFunctions;
  for (size_t at = text.find("\ndef "); at != std::string::npos;
       at = text.find("\ndef ", at + 1)) {
    std::string name = text.substr(at + 5, text.find('(', at) - at - 5);
    if (name.find("_C_NODE") != std::string::npos) nodeFunctions.push_back(name);
  }
  EXPECT_EQ(2u, nodeFunctions.size());
}

// A trade name of 1 MB reaches every function name it is part of whole.
TEST(HostileDocuments, TradeNameOfOneMegabyte) {
  const std::string name(1 << 20, 'Q');
  TempDir dir;
  const std::string source = dir.File("source.xml");
  const std::string script = dir.File("out.py");
  std::string document = ManyTrades(1);
  document = ReplaceAll(document, "<Name>0</Name>", "<Name>" + name + "</Name>");
  WriteFileBytes(source, document);
  Measured run = RunMeasured(dir, {"-m2", "-s" + source, "-d" + script});
  ASSERT_EQ("ZEMC:OK!", Verdict(run)) << run.out.substr(0, 300);
  const std::string text = ReadFileBytes(script);
  EXPECT_NE(std::string::npos, text.find("def M" + name + "_ENTRY("));
  EXPECT_NE(std::string::npos, text.find("def T" + name + "_STEP2_NODE3("));
}

// One document shape at a size; the sizes double.
struct Shape {
  const char* name;
  const char* mode;
  std::function<std::string(size_t)> make;
  size_t size;
};

std::string DistinctImports(size_t nodes) {
  std::string list;
  for (size_t i = 0; i < nodes; ++i) {
    list += "<Node><Id>3</Id><Desp>call</Desp><Target>m" + std::to_string(i) +
            ".f</Target><Type>1</Type><InArgs><Total>0</Total></InArgs>"
            "<OutArgs><Total>0</Total></OutArgs><Logic><RET1>2</RET1>"
            "</Logic></Node>\n";
  }
  return PackageWith("<Total>1</Total>", list);
}

std::string DeepNesting(size_t depth) {
  std::string open;
  std::string close;
  for (size_t i = 0; i < depth; ++i) {
    open += "<Segment>";
    close += "</Segment>";
  }
  return ReplaceAll(ManyTrades(1), "<Segment>", open + "<Segment>") + close;
}

std::string LongDescriptions(size_t bytes) {
  return ReplaceAll(ManyTrades(10), "<Desp>call</Desp>",
                    "<Desp>" + std::string(bytes, 'd') + "</Desp>");
}

// Time and peak memory of the compile at N and 2N: doubling the document
// may not much more than double either (a quadratic step would multiply
// the time by four). The time is the process's own processor time, and
// each size runs three times and keeps its quickest run, against the noise
// of a shared machine.
TEST(HostileDocuments, TimeAndMemoryGrowLinearly) {
  const Shape shapes[] = {
      {"many trades", "-m2", ManyTrades, 4000},
      {"a new import in every node", "-m3", DistinctImports, 20000},
      {"segments nested deep", "-m2", DeepNesting, 200000},
      {"long descriptions", "-m2", LongDescriptions, 512 << 10},
  };
  for (const Shape& shape : shapes) {
    SCOPED_TRACE(shape.name);
    TempDir dir;
    const std::string source = dir.File("source.xml");
    Measured best[2];
    for (int i = 0; i < 2; ++i) {
      WriteFileBytes(source, shape.make((shape.size << i) / kShapeDivisor));
      for (int round = 0; round < 3; ++round) {
        Measured run = RunMeasured(
            dir, {shape.mode, "-s" + source, "-d" + dir.File("out.py")});
        Verdict(run);
        if (round == 0 || run.cpuSeconds < best[i].cpuSeconds) best[i] = run;
      }
    }
    EXPECT_LT(best[1].cpuSeconds, 2.6 * best[0].cpuSeconds + 0.25)
        << best[0].cpuSeconds << " s, then " << best[1].cpuSeconds << " s";
    EXPECT_LT(best[1].maxRssKb, 3 * best[0].maxRssKb + 16384)
        << best[0].maxRssKb << " KB, then " << best[1].maxRssKb << " KB";
  }
}

}  // namespace
}  // namespace zemc_test
