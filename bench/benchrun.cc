// Times zemc on one document against `xmllint --stream --noout` on the same
// document and prints one line of figures.
//
//   benchrun --zemc PATH --doc FILE --script FILE --mode 2|3 [--runs N]
//            [--virtual] [--warnings all|error] [--versus-plain]
//            [--xmllint PATH] [--label TEXT] [--header]
//   benchrun --header-only
//   benchrun --zemflow PATH --doc FILE --out FILE [--runs N] [--label TEXT]
//   benchrun --flow-header-only
//
// The programs run in turn, N times each, so that load from other work on
// the machine falls on all alike; the medians are reported. Besides
// xmllint, each round times the I/O floor: reading the document and
// copying the script through the page cache (`cat DOC >/dev/null; cp
// SCRIPT COPY`), the least a compile that reads the one and writes the
// other could take. With --versus-plain (for a compile with --warnings)
// the compile without the option runs in the same rounds, and a second line
// gives the ratio. Peak resident memory is the child's own (wait4), the
// largest of the runs. A compile that does not end with the verdict
// ZEMC:OK! fails the run.
#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

namespace {

// Parse fills this once and the rest of the program only reads it. The strings point into argv
// rather than being copies, and a null pointer means the option was not given.
struct Options {
  const char* zemc = nullptr;
  const char* zemflow = nullptr;
  const char* out = nullptr;
  const char* doc = nullptr;
  const char* script = nullptr;
  const char* xmllint = "xmllint";
  const char* label = "";
  const char* warnings = nullptr;
  int mode = 2;
  int runs = 5;
  bool virtualMode = false;
  bool versusPlain = false;
  bool header = false;
  bool headerOnly = false;
  bool flowHeaderOnly = false;
};

// The defaults describe a run that could not be started or waited for: Execute returns them as
// they stand, so a caller has to look at ok before using the figures.
struct Run {
  double wall = 0;  // seconds
  double cpu = 0;   // user + system seconds
  long peakKb = 0;
  bool ok = false;
  std::string output;  // what the child printed
};

// The monotonic clock is not moved when the system time is set, so the difference of two calls is
// a true duration; a single value means nothing by itself.
double Now() {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) + now.tv_nsec / 1e9;
}

double Seconds(const struct timeval& t) {
  return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6;
}

// The child writes through a duplicate of this descriptor and so shares its file offset, which is
// at the end once the child is done. Without the seek back to 0 nothing would be read.
std::string ReadAll(int fd) {
  std::string text;
  char chunk[4096];
  lseek(fd, 0, SEEK_SET);
  for (;;) {
    ssize_t got = read(fd, chunk, sizeof chunk);
    if (got <= 0) break;
    text.append(chunk, static_cast<size_t>(got));
  }
  return text;
}

// Runs the program with its standard output in a temporary file.
Run Execute(const std::vector<std::string>& words) {
  Run run;
  char outPath[] = "/tmp/benchrun.XXXXXX";
  int outFd = mkstemp(outPath);
  if (outFd < 0) return run;
  // The file has no name from here on but lives while a descriptor is open, so no return path has
  // to delete it.
  unlink(outPath);
  // These pointers borrow the strings in words, which outlive the exec. The null pointer added
  // last is how execvp finds the end of the list.
  std::vector<char*> argv;
  for (const std::string& word : words) {
    argv.push_back(const_cast<char*>(word.c_str()));
  }
  argv.push_back(nullptr);

  // Taken before the fork, so the wall time includes creating the process and loading the program.
  double start = Now();
  pid_t child = fork();
  if (child == 0) {
    // Both streams go to the one file, so anything the child prints on standard error is part of
    // output too and counts in the callers' checks of it.
    dup2(outFd, 1);
    dup2(outFd, 2);
    execvp(argv[0], argv.data());
    // Reached only when execvp fails. _exit leaves the stdio buffers inherited from the parent
    // unflushed; with exit, a header line still waiting in the buffer would be printed twice.
    // Status 127 makes ok false.
    _exit(127);
  }
  int status = 0;
  struct rusage usage = {};
  if (child < 0 || wait4(child, &status, 0, &usage) != child) {
    close(outFd);
    return run;
  }
  run.wall = Now() - start;
  run.cpu = Seconds(usage.ru_utime) + Seconds(usage.ru_stime);
  run.peakKb = usage.ru_maxrss;
  // A child ended by a signal is not ok either, although its times and memory are filled in.
  run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  run.output = ReadAll(outFd);
  close(outFd);
  return run;
}

// Takes a copy, so sorting leaves the caller's runs in order. The values 3, 1, 2 give 2, and 4, 1,
// 3, 2 give (2 + 3) / 2 = 2.5.
double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  size_t n = values.size();
  if (n == 0) return 0;
  return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// A file that cannot be examined counts as 0, which is why main tests the size before dividing by
// it.
double FileMegabytes(const char* path) {
  struct stat info;
  if (stat(path, &info) != 0) return 0;
  return static_cast<double>(info.st_size) / (1024.0 * 1024.0);
}

// What zemflow wrote: a file, or the files of a directory OUT.
double OutputMegabytes(const char* path, double* largest) {
  *largest = FileMegabytes(path);
  // opendir fails on a plain file, and then that file's size is both the total and the largest.
  DIR* directory = opendir(path);
  if (directory == nullptr) return *largest;
  double total = 0;
  *largest = 0;
  while (const dirent* entry = readdir(directory)) {
    // Passes over "." and ".." along with hidden files. Subdirectories are not descended into.
    if (entry->d_name[0] == '.') continue;
    const double size =
        FileMegabytes((std::string(path) + "/" + entry->d_name).c_str());
    total += size;
    *largest = std::max(*largest, size);
  }
  closedir(directory);
  return total;
}

bool EndsWith(const std::string& text, const char* tail) {
  size_t n = std::strlen(tail);
  // The length test must come first: for a text shorter than the tail the subtraction would wrap
  // around to a huge position.
  return text.size() >= n && text.compare(text.size() - n, n, tail) == 0;
}

bool Parse(int argc, char** argv, Options* options) {
  for (int i = 1; i < argc; ++i) {
    std::string option = argv[i];
    if (option == "--virtual") {
      options->virtualMode = true;
      continue;
    }
    if (option == "--versus-plain") {
      options->versusPlain = true;
      continue;
    }
    if (option == "--header") {
      options->header = true;
      continue;
    }
    if (option == "--header-only") {
      options->headerOnly = true;
      continue;
    }
    if (option == "--flow-header-only") {
      options->flowHeaderOnly = true;
      continue;
    }
    // The options above stand alone; from here on each takes the next argument as its value, so
    // one at the very end is a usage error.
    if (i + 1 >= argc) return false;
    const char* value = argv[++i];
    if (option == "--zemc") {
      options->zemc = value;
    } else if (option == "--zemflow") {
      options->zemflow = value;
    } else if (option == "--out") {
      options->out = value;
    } else if (option == "--doc") {
      options->doc = value;
    } else if (option == "--script") {
      options->script = value;
    } else if (option == "--xmllint") {
      options->xmllint = value;
    } else if (option == "--warnings") {
      options->warnings = value;
    } else if (option == "--label") {
      options->label = value;
    } else if (option == "--mode") {
      options->mode = std::atoi(value);
    } else if (option == "--runs") {
      // Zero, a negative number or text that is no number becomes one run, so the medians have at
      // least one value.
      options->runs = std::max(1, std::atoi(value));
    } else {
      return false;
    }
  }
  if (options->headerOnly || options->flowHeaderOnly) return true;
  // When both programs are named zemflow wins, here and in main, and the options for zemc are not
  // required.
  if (options->zemflow != nullptr) {
    return options->doc != nullptr && options->out != nullptr;
  }
  return options->zemc != nullptr && options->doc != nullptr &&
         options->script != nullptr;
}

// The widths must match the format of the figures in main. The column xdoc is peak memory over
// document size, ratio is the compile time over xmllint's, and xfloor the compile time over the
// floor's.
void PrintHeader() {
  std::printf("%-24s %8s %8s %8s %8s %8s %9s %6s %8s %8s %7s %8s %7s\n",
              "document", "in MB", "out MB", "wall s", "cpu s", "in MB/s",
              "peak MB", "xdoc", "peak max", "xmllint", "ratio", "floor s",
              "xfloor");
}

// The runs of one program.
struct Timing {
  // One entry per run in each list. Their medians are taken separately, so the reported wall and
  // CPU times may come from different runs.
  std::vector<double> wall, cpu;
  long peakKb = 0;

  void Add(const Run& run) {
    wall.push_back(run.wall);
    cpu.push_back(run.cpu);
    peakKb = std::max(peakKb, run.peakKb);
  }
};

bool CompiledOk(const Run& run, const char* doc) {
  // Both are needed, exit status 0 and the verdict as the very last line; anything printed after
  // it, even on standard error, fails the run.
  if (run.ok && EndsWith(run.output, "ZEMC:OK!\n")) return true;
  std::fprintf(stderr, "benchrun: the compile of %s failed:\n%s", doc,
               run.output.c_str());
  return false;
}

// Values are joined to their option letters. Mode 2, document a.xml, script a.py and warnings
// "all" give: zemc -m2 -sa.xml -da.py -wall.
std::vector<std::string> CompileCommand(const Options& options,
                                        bool withWarnings) {
  std::vector<std::string> compile = {
      options.zemc, "-m" + std::to_string(options.mode),
      std::string("-s") + options.doc, std::string("-d") + options.script};
  if (options.virtualMode) compile.push_back("-vt");
  if (withWarnings && options.warnings != nullptr) {
    compile.push_back(std::string("-w") + options.warnings);
  }
  return compile;
}

// The I/O floor: the document read, a file of the script's bytes written.
std::vector<std::string> FloorCommand(const Options& options,
                                      const std::string& copy) {
  // The paths are passed as $1 to $3 instead of being pasted into the command text, so spaces or
  // quotes in them are not interpreted by the shell. The second "sh" only fills $0.
  return {"sh", "-c", "cat \"$1\" >/dev/null && cp \"$2\" \"$3\"", "sh",
          options.doc, options.script, copy};
}

void PrintFlowHeader() {
  std::printf("%-24s %8s %7s %8s %8s %8s %9s %8s  %s\n", "document", "in MB",
              "nodes", "out MB", "wall s", "cpu s", "peak MB", "cpu ms/n",
              "picture pt");
}

std::string ReadFile(const char* path) {
  std::string text;
  FILE* file = std::fopen(path, "rb");
  if (file == nullptr) return text;
  char chunk[65536];
  for (;;) {
    size_t got = std::fread(chunk, 1, sizeof chunk, file);
    if (got == 0) break;
    text.append(chunk, got);
  }
  std::fclose(file);
  return text;
}

// The closing bracket is part of the search, so <Nodes> and <NodeTotal> are not counted.
size_t CountNodes(const std::string& document) {
  size_t count = 0;
  for (size_t at = document.find("<Node>"); at != std::string::npos;
       at = document.find("<Node>", at + 1)) {
    ++count;
  }
  return count;
}

// "W x H" from an SVG's head, "largest N MB" for a directory, or "-".
std::string PictureSize(const char* path, double largest) {
  // Only a trailing slash marks a directory here; one named without it gets "-".
  if (EndsWith(path, "/")) {
    char size[64];
    std::snprintf(size, sizeof size, "largest file %.1f MB", largest);
    return size;
  }
  if (!EndsWith(path, ".svg")) return "-";
  // The svg tag is looked for in the first 4096 bytes only. A head of width="120pt" height="80pt"
  // gives "120 x 80"; unless both numbers are read the result is "-".
  const std::string svg = ReadFile(path).substr(0, 4096);
  double width = 0;
  double height = 0;
  const size_t at = svg.find("<svg width=\"");
  if (at == std::string::npos ||
      std::sscanf(svg.c_str() + at, "<svg width=\"%lfpt\" height=\"%lfpt\"",
                  &width, &height) != 2) {
    return "-";
  }
  char size[64];
  std::snprintf(size, sizeof size, "%.0f x %.0f", width, height);
  return size;
}

int FlowMain(const Options& options) {
  const std::vector<std::string> draw = {options.zemflow, options.doc, "-o",
                                         options.out};
  Timing zemflow;
  for (int i = 0; i < options.runs; ++i) {
    Run run = Execute(draw);
    // Any output counts as a failure, even with exit status 0.
    if (!run.ok || !run.output.empty()) {
      std::fprintf(stderr, "benchrun: zemflow failed on %s:\n%s", options.doc,
                   run.output.c_str());
      return 1;
    }
    zemflow.Add(run);
  }
  const size_t nodes = CountNodes(ReadFile(options.doc));
  const double cpu = Median(zemflow.cpu);
  double largest = 0;
  // Has to come before the printf, because it also sets largest, which PictureSize prints. CPU
  // time per node is in milliseconds: 0.5 s over 250 nodes prints 2.000.
  const double out = OutputMegabytes(options.out, &largest);
  std::printf("%-24s %8.1f %7zu %8.1f %8.3f %8.3f %9.1f %8.3f  %s\n",
              options.label, FileMegabytes(options.doc), nodes,
              out, Median(zemflow.wall), cpu,
              zemflow.peakKb / 1024.0,
              nodes > 0 ? 1000 * cpu / static_cast<double>(nodes) : 0,
              PictureSize(options.out, largest).c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!Parse(argc, argv, &options)) {
    std::fputs(
        "usage: benchrun --zemc PATH --doc FILE --script FILE --mode 2|3\n"
        "                [--runs N] [--virtual] [--xmllint PATH]\n"
        "                [--label TEXT] [--header]\n"
        "       benchrun --header-only\n"
        "       benchrun --zemflow PATH --doc FILE --out FILE [--runs N]\n"
        "                [--label TEXT]\n"
        "       benchrun --flow-header-only\n",
        stderr);
    return 2;
  }
  if (options.flowHeaderOnly) {
    PrintFlowHeader();
    return 0;
  }
  if (options.zemflow != nullptr) return FlowMain(options);
  if (options.header || options.headerOnly) PrintHeader();
  if (options.headerOnly) return 0;

  const std::vector<std::string> compile = CompileCommand(options, true);
  const std::vector<std::string> plain = CompileCommand(options, false);
  const std::vector<std::string> reference = {options.xmllint, "--stream",
                                              "--noout", options.doc};
  const std::string copy = std::string(options.script) + ".floor";
  const std::vector<std::string> floor = FloorCommand(options, copy);

  Timing zemc, lint, io, unwarned;
  // The order within a round matters: the floor copies the script that the compile has just
  // written. The first failure ends the program without a line of figures.
  for (int i = 0; i < options.runs; ++i) {
    Run run = Execute(compile);
    if (!CompiledOk(run, options.doc)) return 1;
    zemc.Add(run);
    Run check = Execute(reference);
    // With --noout xmllint is silent on a well-formed document, so any text is a complaint.
    if (!check.ok || !check.output.empty()) {
      std::fprintf(stderr, "benchrun: xmllint refused %s:\n%s", options.doc,
                   check.output.c_str());
      return 1;
    }
    lint.Add(check);
    Run copied = Execute(floor);
    if (!copied.ok) {
      std::fprintf(stderr, "benchrun: the I/O floor failed:\n%s",
                   copied.output.c_str());
      return 1;
    }
    io.Add(copied);
    // The plain compile must stay the last step of the round, since this skips whatever follows.
    if (!options.versusPlain) continue;
    Run other = Execute(plain);
    if (!CompiledOk(other, options.doc)) return 1;
    unwarned.Add(other);
  }
  unlink(copy.c_str());

  double in = FileMegabytes(options.doc);
  // This is the script left by the last compile, which with --versus-plain is the one without -w.
  double out = FileMegabytes(options.script);
  double seconds = Median(zemc.wall);
  double lintSeconds = Median(lint.wall);
  double floorSeconds = Median(io.wall);
  double peak = zemc.peakKb / 1024.0;
  // For 10 MB compiled in 0.5 s with a 30 MB peak this prints 20.0 MB/s, xdoc 3.00 and peak max 2
  // * 10 + 16 = 36.0. If xmllint took 0.25 s the ratio is 2.00. A zero divisor prints 0.
  std::printf(
      "%-24s %8.1f %8.1f %8.3f %8.3f %8.1f %9.1f %6.2f %8.1f %8.3f %7.2f "
      "%8.3f %7.2f\n",
      options.label, in, out, seconds, Median(zemc.cpu),
      seconds > 0 ? in / seconds : 0, peak, in > 0 ? peak / in : 0,
      2 * in + 16, lintSeconds, lintSeconds > 0 ? seconds / lintSeconds : 0,
      floorSeconds, floorSeconds > 0 ? seconds / floorSeconds : 0);
  if (options.versusPlain) {
    // A median of 0.66 s with warnings against 0.60 s without prints x1.100.
    double plainSeconds = Median(unwarned.wall);
    std::printf("  the same without -w: wall %.3f s; with / without x%.3f\n",
                plainSeconds, plainSeconds > 0 ? seconds / plainSeconds : 0);
  }
  return 0;
}
