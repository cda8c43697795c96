/*
 * Moves a document's inline functions between their Data and a folder of .py files. Extraction
 * decodes each Data, turns the bytes into the file's encoding and writes them; the way back reads
 * a file, turns it into GBK and hands it to SetInlineSource. Both directions build the path with
 * SourceFileOf, so a file is found again only while the function keeps its name. kFailed stands
 * for trouble with the file system, kRefused for content or names that cannot be taken.
 */
#include "edit/inline_files.h"

#include <sys/stat.h>

#include <cerrno>
#include <set>

#include "base/python_text.h"
#include "edit/inline_source.h"
#include "edit/whole_file.h"
#include "model/identity.h"

namespace zemc {
namespace {

// The file of an inline function inside `folder`; empty for a name that
// is no plain file name.
std::string SourceFileOf(const std::string& folder, const std::string& name) {
  if (name.empty() || !IsPythonNamePart(name.c_str())) return "";
  return folder + "/" + name + ".py";
}

InlineFilesStatus Refuse(std::string* why, const std::string& line) {
  *why = line;
  return InlineFilesStatus::kRefused;
}

}  // namespace

InlineFilesStatus ExtractInlineSources(const EditedDocument& document,
                                       const std::string& folder,
                                       std::string* why) {
  // An existing folder is reused. mkdir makes one level only, so the parent must already exist.
  if (mkdir(folder.c_str(), 0777) != 0 && errno != EEXIST) {
    *why = folder + ": cannot make the folder";
    return InlineFilesStatus::kFailed;
  }
  // Paths written so far: a second function of the same name would overwrite the first one's file.
  std::set<std::string> written;
  for (const PyFunctionPlace& function : document.places.functions) {
    const std::string where = document.path + ": " + PyFunctionLabel(function);
    const std::string file = SourceFileOf(folder, function.name.text);
    if (file.empty()) return Refuse(why, where + ": its name is no plain file name");
    if (!written.insert(file).second) {
      return Refuse(why, where + ": two PyFunctions have this name");
    }
    std::string source;
    if (!function.data.present() || !DecodeInlineSource(function.data.text, &source)) {
      return Refuse(why, where + ": its Data is missing or not hexadecimal");
    }
    // Files written before a later function stops the loop stay in the folder.
    if (!WriteOutput(file, InlineSourceAsFile(source), {document.path}, "", why)) {
      return InlineFilesStatus::kFailed;
    }
  }
  return InlineFilesStatus::kDone;
}

InlineFilesStatus SetSourceFromFile(EditedDocument* document,
                                    const PyFunctionPlace& function,
                                    const std::string& file, std::string* why) {
  std::string bytes;
  if (!ReadWholeFile(file, &bytes, why)) return InlineFilesStatus::kFailed;
  std::string gbk;
  uint32_t line = 0;
  if (!InlineSourceAsGbk(bytes, &gbk, &line)) {
    return Refuse(why, file + ":" + std::to_string(line) +
                           ": a character GBK cannot hold (the script is GBK)");
  }
  return SetInlineSource(document, function, gbk, why) ? InlineFilesStatus::kDone
                                                       : InlineFilesStatus::kRefused;
}

InlineFilesStatus ApplyInlineSources(EditedDocument* document,
                                     const std::string& folder,
                                     std::string* why) {
  for (const PyFunctionPlace& function : document->places.functions) {
    const std::string file = SourceFileOf(folder, function.name.text);
    struct stat info;
    // Unlike extraction, an unusable name is skipped here without an error, just like a file that
    // is not there.
    if (file.empty() || stat(file.c_str(), &info) != 0) continue;
    const InlineFilesStatus status = SetSourceFromFile(document, function, file, why);
    if (status != InlineFilesStatus::kDone) return status;
  }
  return InlineFilesStatus::kDone;
}

}  // namespace zemc
