// initialize, shutdown and exit, and the settings a client sends later.
#include <algorithm>

#include "lsp/method_table.h"
#include "lsp/server.h"

namespace zemc {
namespace {

using nlohmann::json;

bool Offers(const json& capabilities, const char* list, const char* wanted) {
  const json* at = &capabilities;
  if (std::string(list) == "positionEncodings") {
    if (!capabilities.contains("general")) return false;
    at = &capabilities["general"];
  }
  if (!at->is_object() || !at->contains(list) || !(*at)[list].is_array()) {
    return false;
  }
  const json& offered = (*at)[list];
  return std::find(offered.begin(), offered.end(), wanted) != offered.end();
}

const char* NameOf(PositionEncoding encoding) {
  switch (encoding) {
    case PositionEncoding::kUtf8:
      return "utf-8";
    case PositionEncoding::kUtf32:
      return "utf-32";
    case PositionEncoding::kUtf16:
      break;
  }
  return "utf-16";
}

// UTF-8 where the client offers it (the text's own units, the cheapest),
// else UTF-16, which every client must take; clangd's offsetEncoding for
// the clients older than the protocol's own negotiation.
json Initialize(Server& server, const json& params) {
  const json capabilities = params.value("capabilities", json::object());
  bool legacy = false;
  server.encoding = PositionEncoding::kUtf16;
  if (Offers(capabilities, "positionEncodings", "utf-8")) {
    server.encoding = PositionEncoding::kUtf8;
  } else if (!Offers(capabilities, "positionEncodings", "utf-16") &&
             Offers(capabilities, "positionEncodings", "utf-32")) {
    server.encoding = PositionEncoding::kUtf32;
  } else if (Offers(capabilities, "offsetEncoding", "utf-8")) {
    server.encoding = PositionEncoding::kUtf8;
    legacy = true;
  }
  server.Initialize(params);
  json result = {
      {"capabilities", {{"positionEncoding", NameOf(server.encoding)}}},
      {"serverInfo", {{"name", "zemls"}, {"version", "1.0"}}}};
  if (legacy) result["offsetEncoding"] = NameOf(server.encoding);
  AdvertiseAll(server, result["capabilities"]);
  return result;
}

void Initialized(Server&, const json&) {}

json Shutdown(Server& server, const json&) {
  server.Shutdown();
  return nullptr;
}

void Exit(Server& server, const json&) { server.Exit(); }

void CancelRequest(Server&, const json&) {
  // Requests are answered in order before the next is read: by the time a
  // cancellation is read, its request has been answered.
}

void ChangeConfiguration(Server& server, const json& params) {
  server.Configure(params.value("settings", json()));
  server.Idle();
}

constexpr Method kMethods[] = {
    {"initialize", Initialize, nullptr},
    {"initialized", nullptr, Initialized},
    {"shutdown", Shutdown, nullptr},
    {"exit", nullptr, Exit},
    {"$/cancelRequest", nullptr, CancelRequest},
    {"$/setTrace", nullptr, Initialized},
    {"workspace/didChangeConfiguration", nullptr, ChangeConfiguration},
};

}  // namespace

const MethodTable kLifecycleMethods = MakeMethodTable(kMethods, nullptr);

}  // namespace zemc
