// What a user sets for the server, the same keys wherever they come from:
// the workspace's zemls.json, the client's initializationOptions and
// workspace/didChangeConfiguration, each later one over the earlier for the
// keys it gives.
#ifndef ZEMC_LSP_SETTINGS_H_
#define ZEMC_LSP_SETTINGS_H_

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace zemc {

struct Settings {
  std::string warnings = "all";  // the -w words, as zemc takes them
  bool python3 = false;          // -p3
  bool virtualMode = false;      // -vt
  std::vector<std::string> packages;  // folders of Package documents
  std::vector<std::string> modules;   // folders of Python modules
  std::string coverage;               // a coverage file of zemtest
};

// Takes the keys `object` gives. A key of the wrong type, or one the
// server does not know, is named in *problems ("" when there is none) and
// leaves that setting as it was; the rest still apply.
void ApplySettings(const nlohmann::json& object, Settings* settings,
                   std::string* problems);

}  // namespace zemc

#endif  // ZEMC_LSP_SETTINGS_H_
