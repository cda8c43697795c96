/*
 * Adds one `no-W...` word to the comma-separated "warnings" of a JSON settings file, checking the
 * code and the file's shape before anything is written.
 */
#include "edit/settings_file.h"

#include <sys/stat.h>

#include <nlohmann/json.hpp>

#include "diag/warning_policy.h"
#include "edit/whole_file.h"

namespace zemc {

SuppressStatus SuppressWarning(const std::string& path, const std::string& code,
                               std::string* why) {
  WarningPolicy policy;
  std::string_view refused;
  if (code.size() < 2 || code[0] != 'W' || !policy.Apply("no-" + code, &refused)) {
    *why = code + ": not a warning code zemc takes";
    return SuppressStatus::kBadCode;
  }
  nlohmann::json settings = nlohmann::json::object();
  struct stat info;
  // lstat also finds a dangling link, which then fails to be read instead of passing for a missing
  // file.
  if (lstat(path.c_str(), &info) == 0) {
    std::string text;
    if (!ReadWholeFile(path, &text, why)) return SuppressStatus::kFailed;
    // With exceptions off, a syntax error gives a discarded value, which is not an object and is
    // refused below.
    settings = nlohmann::json::parse(text, nullptr, false);
    if (!settings.is_object()) {
      *why = path + ": not a JSON object; left as it is";
      return SuppressStatus::kRefused;
    }
  }
  std::string words = "all";
  const auto found = settings.find("warnings");
  if (found != settings.end()) {
    if (!found->is_string()) {
      *why = path + ": \"warnings\" is not a text; left as it is";
      return SuppressStatus::kRefused;
    }
    words = found->get<std::string>();
  }
  const std::string word = "no-" + code;
  // The added commas make whole words match: no-W10 is not found in "all,no-W104".
  if (("," + words + ",").find("," + word + ",") != std::string::npos) {
    return SuppressStatus::kDone;
  }
  settings["warnings"] = words.empty() ? word : words + "," + word;
  if (!WriteOutput(path, settings.dump(2) + "\n", {}, "", why)) {
    return SuppressStatus::kFailed;
  }
  return SuppressStatus::kDone;
}

}  // namespace zemc
