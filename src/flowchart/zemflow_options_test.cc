/*
 * Checks how zemflow's command line becomes a FlowOptions, by handing word lists straight to
 * ParseZemflowOptions with no process run. The parser reports through its return value: an empty
 * string means the words were accepted and the options filled in, and other text is the problem to
 * show. The word lists leave out the program name. Most checks are tables of cases, and each row
 * starts from a fresh FlowOptions, so nothing set by one row reaches the next.
 */
#include "flowchart/zemflow_options.h"

#include <gtest/gtest.h>

namespace zemc {
namespace {

// Without -o the output name comes from DOCUMENT, its ending replaced by that of the format:
// doc.xml with --format svg gives doc.svg. Only a dot after the last slash starts an ending, so
// dir.v2/doc becomes dir.v2/doc.html and keeps its directory whole. After "--" a word is no longer
// an option, which lets -odd.xml be a document.
TEST(ZemflowOptionsTest, GoodCommandLines) {
  struct {
    std::vector<std::string> words;
    std::string output;
    // Without --format the ending of OUT decides, in either case of letters: out.DOT gives kDot.
    // An OUT of "-" has no ending and gives html.
    OutputFormat format;
    // Empty here and in component means that the option was not given.
    std::string trade;
    std::string component;
    bool virtualMode;
  } cases[] = {
      {{"doc.xml"}, "doc.html", OutputFormat::kHtml, "", "", false},
      {{"dir.v2/doc"}, "dir.v2/doc.html", OutputFormat::kHtml, "", "", false},
      {{"doc.xml", "-o", "out.svg"},
       "out.svg",
       OutputFormat::kSvg,
       "",
       "",
       false},
      {{"-oout.DOT", "doc.xml"}, "out.DOT", OutputFormat::kDot, "", "", false},
      {{"-o=a.html", "doc.xml"}, "a.html", OutputFormat::kHtml, "", "", false},
      {{"doc.xml", "--trade", "W200", "-vt"},
       "doc.html",
       OutputFormat::kHtml,
       "W200",
       "",
       true},
      {{"--component=Debit", "doc.xml", "-vt"},
       "doc.html",
       OutputFormat::kHtml,
       "",
       "Debit",
       true},
      {{"--", "-odd.xml"}, "-odd.html", OutputFormat::kHtml, "", "", false},
      // --format names the format whatever OUT is called; text goes to
      // standard output unless -o says otherwise, a picture beside DOCUMENT.
      {{"doc.xml", "--format", "text"}, "-", OutputFormat::kText, "", "",
       false},
      {{"doc.xml", "--format=text", "-o", "doc.flow"},
       "doc.flow",
       OutputFormat::kText,
       "",
       "",
       false},
      {{"doc.xml", "--format", "svg"}, "doc.svg", OutputFormat::kSvg, "", "",
       false},
      {{"doc.xml", "--format", "dot", "-o", "-"},
       "-",
       OutputFormat::kDot,
       "",
       "",
       false},
      {{"doc.xml", "-o", "-"}, "-", OutputFormat::kHtml, "", "", false},
      {{"doc.xml", "--format", "html", "-o", "page.htm"},
       "page.htm",
       OutputFormat::kHtml,
       "",
       "",
       false},
  };
  for (const auto& c : cases) {
    FlowOptions options;
    EXPECT_EQ("", ParseZemflowOptions(c.words, &options)) << c.words[0];
    EXPECT_EQ(c.output, options.output) << c.words[0];
    EXPECT_EQ(c.format, options.format) << c.words[0];
    EXPECT_EQ(c.trade, options.trade) << c.words[0];
    EXPECT_EQ(c.component, options.component) << c.words[0];
    EXPECT_EQ(c.virtualMode, options.virtualMode) << c.words[0];
    // Not a column of the table, since no row asks for help.
    EXPECT_FALSE(options.help);
  }
}

// Messages are compared whole, so a change of wording in the parser must be made here too. A
// missing value is reported with the option as it was typed, "-o" or "-o=". The ending a.txt is
// refused although a text format exists, because text is chosen only through --format.
TEST(ZemflowOptionsTest, BadCommandLinesSayWhatIsWrong) {
  struct {
    std::vector<std::string> words;
    std::string problem;
  } cases[] = {
      {{}, "no DOCUMENT given"},
      {{"-vt"}, "no DOCUMENT given"},
      {{"a.xml", "b.xml"}, "more than one DOCUMENT: b.xml"},
      {{"a.xml", "-x"}, "unknown option -x"},
      {{"a.xml", "--trades", "W"}, "unknown option --trades"},
      {{"a.xml", "-o"}, "-o needs a value"},
      {{"a.xml", "-o", ""}, "-o needs a value"},
      {{"a.xml", "-o="}, "-o= needs a value"},
      {{"a.xml", "--trade"}, "--trade needs a value"},
      {{"a.xml", "--component="}, "--component= needs a value"},
      {{"a.xml", "--trade", "T", "--component", "C"},
       "--trade and --component exclude each other"},
      {{"a.xml", "-o", "a.png"}, "OUT must end in .html, .svg or .dot: a.png"},
      {{"a.xml", "-o", "out.d/picture"},
       "OUT must end in .html, .svg or .dot: out.d/picture"},
      {{"a.xml", "-o", "a.txt"}, "OUT must end in .html, .svg or .dot: a.txt"},
      {{"a.xml", "--format", "png"},
       "--format must be html, svg, dot, text or json: png"},
      {{"a.xml", "--format", "TEXT"},
       "--format must be html, svg, dot, text or json: TEXT"},
      {{"a.xml", "--format"}, "--format needs a value"},
      // Virtual mode is -vt as zemc writes it, not any word that begins so.
      {{"a.xml", "-v"}, "unknown option -v"},
      {{"a.xml", "-V"}, "unknown option -V"},
      {{"a.xml", "-vT"}, "unknown option -vT"},
      {{"a.xml", "-verbose"}, "unknown option -verbose"},
      {{"a.xml", "-vt2"}, "unknown option -vt2"},
      {{"a.xml", "--format", "text", "-o", "pages/"},
       "--format text writes one file, and OUT pages/ is a directory"},
      {{"a.xml", "--format", "json", "-o", "pages/"},
       "--format json writes one file, and OUT pages/ is a directory"},
      {{"a.xml", "--package"}, "--package needs a value"},
      {{"a.xml", "--package", "p.xml", "-o", "a.dot"},
       "--package links the components on a page: it needs the html format"},
      {{"a.xml", "--coverage"}, "--coverage needs a value"},
      {{"a.xml", "--allow-versions"}, "--allow-versions goes with --coverage FILE"},
      {{"a.xml", "--coverage", "c.json", "--format", "text"},
       "--coverage paints the pictures: it needs the html, svg or dot format"},
      {{"a.xml", "--coverage=c.json", "--format", "json"},
       "--coverage paints the pictures: it needs the html, svg or dot format"},
  };
  for (const auto& c : cases) {
    FlowOptions options;
    std::string what;
    // Brackets keep an empty word visible: the row with an empty OUT reads " [a.xml] [-o] []".
    // Building the label in a loop also copes with the row that has no words, where words[0] would
    // be out of range.
    for (const std::string& word : c.words) what += " [" + word + "]";
    EXPECT_EQ(c.problem, ParseZemflowOptions(c.words, &options)) << what;
  }
}

// An OUT ending in '/', or a directory already there, is a directory to
// write a file per diagram into; its format is html unless --format says.
TEST(ZemflowOptionsTest, DirectoryOutAndPackage) {
  const struct {
    std::vector<std::string> words;
    // A trailing slash is enough, so pages/ need not exist, while "." counts because it is a
    // directory already there. "-" remains standard output.
    bool directory;
    OutputFormat format;
    std::string package;
  } cases[] = {
      {{"doc.xml", "-o", "pages/"}, true, OutputFormat::kHtml, ""},
      {{"doc.xml", "-o", "/"}, true, OutputFormat::kHtml, ""},
      {{"doc.xml", "-o", "."}, true, OutputFormat::kHtml, ""},
      {{"doc.xml", "-o", "pages/", "--format", "svg"}, true,
       OutputFormat::kSvg, ""},
      {{"doc.xml", "-o", "pages/", "--format=dot"}, true, OutputFormat::kDot,
       ""},
      {{"doc.xml", "-o", "page.html"}, false, OutputFormat::kHtml, ""},
      {{"doc.xml", "-o", "-"}, false, OutputFormat::kHtml, ""},
      {{"doc.xml"}, false, OutputFormat::kHtml, ""},
      {{"doc.xml", "--package", "pkg.xml"}, false, OutputFormat::kHtml,
       "pkg.xml"},
      {{"doc.xml", "--package=pkg.xml", "-o", "pages/"}, true,
       OutputFormat::kHtml, "pkg.xml"},
  };
  for (const auto& c : cases) {
    FlowOptions options;
    std::string what;
    for (const std::string& word : c.words) what += " [" + word + "]";
    // The expectations are not fatal, so a row that fails still has its other fields compared and
    // the later rows still run.
    EXPECT_EQ("", ParseZemflowOptions(c.words, &options)) << what;
    EXPECT_EQ(c.directory, options.directory) << what;
    EXPECT_EQ(c.format, options.format) << what;
    EXPECT_EQ(c.package, options.package) << what;
  }
}

// Asking for help lifts the demand for a DOCUMENT: "--help" alone is accepted, where "-vt" alone
// gives "no DOCUMENT given". The short form is accepted after a document as well.
TEST(ZemflowOptionsTest, HelpNeedsNothingElse) {
  FlowOptions options;
  EXPECT_EQ("", ParseZemflowOptions({"--help"}, &options));
  EXPECT_TRUE(options.help);
  EXPECT_EQ("", ParseZemflowOptions({"x.xml", "-h"}, &options));
  EXPECT_TRUE(options.help);
}

}  // namespace
}  // namespace zemc
