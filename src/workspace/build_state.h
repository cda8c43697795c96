// The state file of a directory of scripts: for each script, what built it
// (its document's path, size and modification time, the mode, the zemc and
// the words zemc was given). A script whose record still matches is up to
// date; anything else is compiled again.
//
// The file is a journal: lines are only ever appended, each in one write
// under a lock, and the last line about a script wins. A script about to
// be compiled is first dropped ("D"), and recorded ("S") only once its
// compile succeeded, so that an interrupted or failed compile never leaves
// a script that passes for up to date. When the file has grown to twice
// what it held after it was last rewritten, the appender that notices
// rewrites it with only the live records, under the same lock. So a build
// of one document among thousands (a build rule per document) costs a few
// appends, not a rewrite of every record.
#ifndef ZEMC_WORKSPACE_BUILD_STATE_H_
#define ZEMC_WORKSPACE_BUILD_STATE_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace zemc {

constexpr char kStateFileName[] = ".zembuild_state";

// What stat says of a regular file; `regular` is false for anything else,
// or when there is no file.
struct FileStamp {
  bool regular = false;
  int64_t size = 0;
  int64_t modifiedNs = 0;
  uint64_t inode = 0;
};

FileStamp StampOf(const std::string& path);

struct ScriptRecord {
  std::string document;  // resolved
  int64_t documentSize = 0;
  int64_t documentModifiedNs = 0;
  int mode = 0;
  std::string zemc;  // the zemc that compiled it: see ZemcIdentity
  std::vector<std::string> words;

  bool operator==(const ScriptRecord& other) const;
};

// By script name (the last part of its path).
using ScriptRecords = std::unordered_map<std::string, ScriptRecord>;

// The path, size, modification time and inode of the zemc at `path`, as
// one text.
std::string ZemcIdentity(const std::string& path, const FileStamp& stamp);

// The lines of the journal.
std::string RecordLine(const std::string& script, const ScriptRecord& record);
std::string DropLine(const std::string& script);

// Replays the lines of `text` into `records`; a last line without its end
// (a write cut short) is left out. False, and nothing replayed, when the
// text is not a state file.
bool ReplayState(std::string_view text, ScriptRecords* records);
// A state file holding only `records`.
std::string CompactState(const ScriptRecords& records);

std::string StatePathIn(const std::string& directory);

// The state file is never followed through a link nor read from anything
// but a regular file, and never read beyond what the scripts of its
// directory can need: a record is at most kLongestRecord bytes, and the
// file is rewritten before it holds twice its records and kSlackBytes.
constexpr int64_t kLongestRecord = 64 * 1024;
constexpr int64_t kSlackBytes = 64 * 1024;

struct StateReading {
  ScriptRecords records;
  // Not to be used (a link, a FIFO, a directory): why, as a phrase after
  // the path; "" when it was read or is not there.
  std::string refused;
  // Larger than its directory can need: its size; the records are none,
  // and the file is to be started afresh. 0 otherwise.
  int64_t oversize = 0;
};

// The records of the state file in `directory`; none when it has none.
StateReading ReadState(const std::string& directory);
// The most a state file of `entries` directory entries can hold.
int64_t StateBound(int64_t entries);
// Appends `lines` to the state file in `directory`, creating it (afresh,
// whatever it held, with `fresh`), and rewrites it when it has grown
// enough; false, with `reason`, when it cannot be written.
bool AppendToState(const std::string& directory, const std::string& lines,
                   bool fresh, std::string* reason);

}  // namespace zemc

#endif  // ZEMC_WORKSPACE_BUILD_STATE_H_
