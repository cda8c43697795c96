/*
 * Merges one JSON object into a Settings value key by key, collecting complaints as text instead
 * of throwing, so that one bad key does not cost the user the others.
 */
#include "lsp/settings.h"

namespace zemc {
namespace {

using nlohmann::json;

void Note(std::string* problems, const std::string& text) {
  if (!problems->empty()) *problems += "; ";
  *problems += text;
}

// Accepts "lib" as short for ["lib"].
bool TakeFolders(const json& value, std::vector<std::string>* folders) {
  if (value.is_string()) {
    *folders = {value.get<std::string>()};
    return true;
  }
  if (!value.is_array()) return false;
  // Filled apart from the result, so that a list such as ["a", 1] fails without having changed the
  // folders already set.
  std::vector<std::string> taken;
  for (const json& each : value) {
    if (!each.is_string()) return false;
    taken.push_back(each.get<std::string>());
  }
  *folders = std::move(taken);
  return true;
}

}  // namespace

void ApplySettings(const json& object, Settings* settings,
                   std::string* problems) {
  // Cleared before the early returns, so a caller reusing the string for several layers does not
  // see the previous layer's problems.
  problems->clear();
  // Null stands for a layer that was never given and is no problem.
  if (object.is_null()) return;
  if (!object.is_object()) {
    Note(problems, "settings must be an object");
    return;
  }
  for (auto item = object.begin(); item != object.end(); ++item) {
    const std::string& key = item.key();
    const json& value = item.value();
    bool taken = true;
    if (key == "warnings") {
      taken = value.is_string();
      if (taken) settings->warnings = value.get<std::string>();
    } else if (key == "python3") {
      taken = value.is_boolean();
      if (taken) settings->python3 = value.get<bool>();
    } else if (key == "virtual") {
      taken = value.is_boolean();
      if (taken) settings->virtualMode = value.get<bool>();
    } else if (key == "packages") {
      taken = TakeFolders(value, &settings->packages);
    } else if (key == "modules") {
      taken = TakeFolders(value, &settings->modules);
    } else if (key == "coverage") {
      taken = value.is_string();
      if (taken) settings->coverage = value.get<std::string>();
    } else if (key == "$schema") {
      // An editor's pointer to the schema of zemls.json.
    } else {
      Note(problems, "unknown setting \"" + key + "\"");
      // Skips the type test below, which would otherwise have nothing to judge.
      continue;
    }
    if (!taken) Note(problems, "setting \"" + key + "\" has the wrong type");
  }
}

}  // namespace zemc
