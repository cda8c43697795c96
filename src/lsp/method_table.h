// How a feature joins the server: a table of the methods it answers,
// defined in the feature's own file and listed once in server.cc, so that
// features are added without touching each other.
#ifndef ZEMC_LSP_METHOD_TABLE_H_
#define ZEMC_LSP_METHOD_TABLE_H_

#include <string>

#include <nlohmann/json.hpp>

namespace zemc {

class Server;

// A request's failure as the protocol answers it.
struct RequestError {
  int code;
  std::string message;
};

// JSON-RPC's and the protocol's error codes.
constexpr int kParseError = -32700;
constexpr int kInvalidRequest = -32600;
constexpr int kMethodNotFound = -32601;
constexpr int kInvalidParams = -32602;
constexpr int kInternalError = -32603;
constexpr int kServerNotInitialized = -32002;
constexpr int kRequestFailed = -32803;

// A request's answer; throws RequestError (or a json error, answered as
// invalid parameters).
using RequestHandler = nlohmann::json (*)(Server& server,
                                          const nlohmann::json& params);
using NotificationHandler = void (*)(Server& server,
                                     const nlohmann::json& params);
// Adds what the feature offers to the capabilities of initialize's answer.
using Advertiser = void (*)(const Server& server, nlohmann::json& capabilities);

struct Method {
  const char* name;
  RequestHandler request;            // null for a notification
  NotificationHandler notification;  // null for a request
};

struct MethodTable {
  const Method* methods;
  size_t count;
  Advertiser advertise;  // may be null
};

template <size_t N>
constexpr MethodTable MakeMethodTable(const Method (&methods)[N],
                                      Advertiser advertise) {
  return {methods, N, advertise};
}

// Each feature's table, defined in its file.
extern const MethodTable kLifecycleMethods;
extern const MethodTable kDocumentMethods;
extern const MethodTable kNavigationMethods;
extern const MethodTable kHoverMethods;
extern const MethodTable kSymbolMethods;
extern const MethodTable kFoldingMethods;
extern const MethodTable kHintMethods;
extern const MethodTable kCommandMethods;
extern const MethodTable kRenameMethods;
extern const MethodTable kCodeActionMethods;

}  // namespace zemc

#endif  // ZEMC_LSP_METHOD_TABLE_H_
