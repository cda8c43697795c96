#include "workspace/build_state.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/regular_file.h"
#include "base/replacing_file.h"

namespace zemc {
namespace {

constexpr char kHeaderStart[] = "zembuild-state 1 ";
constexpr int kHeaderDigits = 12;
constexpr size_t kRecordFields = 7;  // S, script .. zemc, then the words

// Tabs separate fields and newlines end records, so neither may appear raw inside a field; the
// backslash is doubled to keep the escapes unambiguous.
std::string Escaped(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (c == '\\') {
      out += "\\\\";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c == '\n') {
      out += "\\n";
    } else {
      out += c;
    }
  }
  return out;
}

// Undoes Escaped. A backslash before any character but t or n yields that character, which covers
// the doubled backslash; one at the very end is kept as it is.
std::string Unescaped(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\' || i + 1 == text.size()) {
      out += text[i];
      continue;
    }
    const char next = text[++i];
    out += next == 't' ? '\t' : next == 'n' ? '\n' : next;
  }
  return out;
}

// Empty fields are kept, so a trailing tab gives an empty last field and an empty line gives one
// empty field. The views point into the caller's text and must not outlive it.
std::vector<std::string_view> Fields(std::string_view line) {
  std::vector<std::string_view> fields;
  for (;;) {
    const size_t tab = line.find('\t');
    fields.push_back(line.substr(0, tab));
    if (tab == std::string_view::npos) return fields;
    line.remove_prefix(tab + 1);
  }
}

// A field too long for 64 bits is no number: the file is not ours.
bool ParseNumber(std::string_view text, int64_t* number) {
  int64_t value = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  if (text.empty() || error != std::errc() || stop != end) return false;
  *number = value;
  return true;
}

// On false the record may be partly filled, so the caller has to discard it.
bool ParseRecord(const std::vector<std::string_view>& fields,
                 ScriptRecord* record) {
  int64_t mode = 0;
  if (fields.size() < kRecordFields ||
      !ParseNumber(fields[3], &record->documentSize) ||
      !ParseNumber(fields[4], &record->documentModifiedNs) ||
      !ParseNumber(fields[5], &mode)) {
    return false;
  }
  record->document = Unescaped(fields[2]);
  record->mode = static_cast<int>(mode);
  record->zemc = Unescaped(fields[6]);
  for (size_t i = kRecordFields; i < fields.size(); ++i) {
    record->words.push_back(Unescaped(fields[i]));
  }
  return true;
}

// A line with an unknown first field or numbers that do not parse is skipped, and an earlier
// record of the same script stays in force.
void ReplayLine(std::string_view line, ScriptRecords* records) {
  const std::vector<std::string_view> fields = Fields(line);
  if (fields.size() < 2) return;
  const std::string script = Unescaped(fields[1]);
  if (fields[0] == "D") {
    records->erase(script);
    return;
  }
  ScriptRecord record;
  if (fields[0] == "S" && ParseRecord(fields, &record)) {
    (*records)[script] = std::move(record);
  }
}

// The size the file had when it was last rewritten; -1 when `text` does
// not begin with a header.
int64_t RewrittenSize(std::string_view text) {
  const std::string_view start(kHeaderStart);
  int64_t size = -1;
  if (text.substr(0, start.size()) != start ||
      text.size() < start.size() + kHeaderDigits + 1 ||
      text[start.size() + kHeaderDigits] != '\n' ||
      !ParseNumber(text.substr(start.size(), kHeaderDigits), &size)) {
    return -1;
  }
  return size;
}

// The padding gives headers the same length whatever size they hold, which CompactState relies on.
// The buffer has room for the digits, the newline and the terminator.
std::string Header(int64_t rewrittenSize) {
  char digits[kHeaderDigits + 2];
  std::snprintf(digits, sizeof digits, "%0*lld\n", kHeaderDigits,
                static_cast<long long>(rewrittenSize));
  return kHeaderStart + std::string(digits);
}

bool WriteAll(int fd, std::string_view text) {
  // A write may take only part of the text; the loop goes on with the rest.
  while (!text.empty()) {
    const ssize_t written = write(fd, text.data(), text.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    text.remove_prefix(static_cast<size_t>(written));
  }
  return true;
}

// Adds to whatever the text already holds, and on failure leaves the part read so far in it.
bool ReadAll(int fd, std::string* text) {
  char buffer[1 << 16];
  for (;;) {
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return false;
    if (got == 0) return true;
    text->append(buffer, static_cast<size_t>(got));
  }
}

// Opens the state file and takes its lock. Another appender may have
// replaced the file while this one waited: then the lock is on a file
// nobody reads any more, and the new one is opened. A link is not
// followed, and only a regular file is taken (O_NONBLOCK: a FIFO must not
// hold the open).
int OpenLocked(const std::string& path, std::string* reason) {
  for (;;) {
    const int fd = open(path.c_str(),
                        O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC | O_NOFOLLOW |
                            O_NONBLOCK,
                        0644);
    if (fd < 0) {
      *reason = errno == ELOOP    ? "not a regular file (a symbolic link)"
                : errno == EISDIR ? "not a regular file (a directory)"
                                  : std::strerror(errno);
      return -1;
    }
    struct stat opened;
    if (fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
      *reason = "not a regular file (" + SpecialKindOf(path, false) + ")";
      close(fd);
      return -1;
    }
    struct flock lock = {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    int locked = 0;
    do {
      locked = fcntl(fd, F_SETLKW, &lock);
    } while (locked != 0 && errno == EINTR);
    struct stat named;
    if (locked == 0 && fstat(fd, &opened) == 0 &&
        lstat(path.c_str(), &named) == 0 && opened.st_ino == named.st_ino &&
        opened.st_dev == named.st_dev) {
      return fd;
    }
    *reason = std::strerror(errno);
    close(fd);
    if (locked != 0) return -1;
  }
}

int64_t EntriesOf(const std::string& directory) {
  DIR* dir = opendir(directory.c_str());
  if (dir == nullptr) return 0;
  int64_t entries = 0;
  while (readdir(dir) != nullptr) ++entries;
  closedir(dir);
  return entries;
}

// Rewrites the file open in `fd` with its live records only, replacing it
// whole so that a reader sees the old file or the new one.
void Rewrite(int fd, const std::string& path, int64_t size, int64_t bound) {
  std::string text;
  // Beyond its bound, nothing in it is read: it starts afresh.
  if (size <= bound && (lseek(fd, 0, SEEK_SET) != 0 || !ReadAll(fd, &text))) {
    return;
  }
  ScriptRecords records;
  ReplayState(text, &records);
  std::string error;
  WriteWholeFile(path, CompactState(records), &error);
}


}  // namespace

FileStamp StampOf(const std::string& path) {
  FileStamp stamp;
  struct stat status;
  if (stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) {
    return stamp;
  }
  stamp.regular = true;
  stamp.size = status.st_size;
  stamp.modifiedNs = static_cast<int64_t>(status.st_mtim.tv_sec) * 1000000000 +
                     status.st_mtim.tv_nsec;
  stamp.inode = status.st_ino;
  return stamp;
}

// The words are compared in order, so the same options given in another order make a different
// record.
bool ScriptRecord::operator==(const ScriptRecord& other) const {
  return document == other.document && documentSize == other.documentSize &&
         documentModifiedNs == other.documentModifiedNs && mode == other.mode &&
         zemc == other.zemc && words == other.words;
}

std::string ZemcIdentity(const std::string& path, const FileStamp& stamp) {
  return path + " " + std::to_string(stamp.size) + " " +
         std::to_string(stamp.modifiedNs) + " " + std::to_string(stamp.inode);
}

// A record without words ends right after the zemc field, while an empty word adds a bare tab, so
// the two stay distinct.
std::string RecordLine(const std::string& script, const ScriptRecord& record) {
  std::string line = "S\t" + Escaped(script) + "\t" + Escaped(record.document) +
                     "\t" + std::to_string(record.documentSize) + "\t" +
                     std::to_string(record.documentModifiedNs) + "\t" +
                     std::to_string(record.mode) + "\t" + Escaped(record.zemc);
  for (const std::string& word : record.words) line += "\t" + Escaped(word);
  return line + "\n";
}

std::string DropLine(const std::string& script) {
  return "D\t" + Escaped(script) + "\n";
}

// Lines are applied on top of what the map already holds; it is not cleared first.
bool ReplayState(std::string_view text, ScriptRecords* records) {
  if (RewrittenSize(text) < 0) return false;
  text.remove_prefix(text.find('\n') + 1);
  for (;;) {
    const size_t end = text.find('\n');
    if (end == std::string_view::npos) return true;
    ReplayLine(text.substr(0, end), records);
    text.remove_prefix(end + 1);
  }
}

// Sorting by script name makes the output depend on the records alone, not on the map's iteration
// order.
std::string CompactState(const ScriptRecords& records) {
  std::vector<const ScriptRecords::value_type*> sorted;
  sorted.reserve(records.size());
  for (const auto& entry : records) sorted.push_back(&entry);
  std::sort(sorted.begin(), sorted.end(),
            [](const auto* a, const auto* b) { return a->first < b->first; });
  std::string body;
  for (const auto* entry : sorted)
    body += RecordLine(entry->first, entry->second);
  // The size counts the header itself, so an empty set of records gives 30.
  const int64_t size = static_cast<int64_t>(Header(0).size() + body.size());
  return Header(size) + body;
}

std::string StatePathIn(const std::string& directory) {
  if (!directory.empty() && directory.back() == '/') {
    return directory + kStateFileName;
  }
  return directory + "/" + kStateFileName;
}

int64_t StateBound(int64_t entries) {
  return kSlackBytes + 2 * (entries + 1) * kLongestRecord;
}

StateReading ReadState(const std::string& directory) {
  StateReading reading;
  const std::string path = StatePathIn(directory);
  struct stat status;
  if (lstat(path.c_str(), &status) != 0) return reading;
  // Counting the directory costs a pass over it: only for a file that
  // could be too large.
  const int64_t bound = status.st_size <= StateBound(0)
                            ? StateBound(0)
                            : StateBound(EntriesOf(directory));
  std::string text;
  std::string reason;
  switch (ReadRegularFile(path, {static_cast<uint64_t>(bound), false}, &text,
                          &reason)) {
    case ReadOutcome::kRead:
      ReplayState(text, &reading.records);
      break;
    case ReadOutcome::kTooLarge:
      reading.oversize = status.st_size;
      break;
    case ReadOutcome::kNotRegular:
      reading.refused = reason;
      break;
    case ReadOutcome::kMissing:
    case ReadOutcome::kFailed:
      break;
  }
  return reading;
}

bool AppendToState(const std::string& directory, const std::string& lines,
                   bool fresh, std::string* reason) {
  const std::string path = StatePathIn(directory);
  const int fd = OpenLocked(path, reason);
  if (fd < 0) return false;
  char head[sizeof kHeaderStart + kHeaderDigits + 1] = {};
  const ssize_t got = pread(fd, head, sizeof head, 0);
  int64_t rewritten = RewrittenSize(
      std::string_view(head, got > 0 ? static_cast<size_t>(got) : 0));
  bool ok = true;
  if (rewritten < 0 || fresh) {
    // New, or not a state file: nothing in it can be trusted.
    ok = ftruncate(fd, 0) == 0 && WriteAll(fd, Header(0));
    rewritten = 0;
  }
  ok = ok && WriteAll(fd, lines);
  struct stat status;
  if (ok && fstat(fd, &status) == 0 &&
      status.st_size > 2 * rewritten + kSlackBytes) {
    Rewrite(fd, path, status.st_size, StateBound(EntriesOf(directory)));
  }
  close(fd);
  if (!ok) *reason = std::strerror(errno);
  return ok;
}

}  // namespace zemc
