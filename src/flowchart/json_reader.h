// A reader of JSON text (RFC 8259) into plain values that remember where
// they stood, so that a program reading a file can name the place of what
// it finds wrong in it. Numbers are doubles; objects keep their members in
// the order written.
#ifndef ZEMC_FLOWCHART_JSON_READER_H_
#define ZEMC_FLOWCHART_JSON_READER_H_

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace zemc {

struct JsonValue {
  enum class Type { kNull, kBool, kNumber, kText, kArray, kObject };
  Type type = Type::kNull;
  bool boolean = false;
  double number = 0;
  std::string text;  // UTF-8
  std::vector<JsonValue> items;
  std::vector<std::pair<std::string, JsonValue>> members;
  uint32_t line = 0;  // where the value starts, from 1
  uint32_t column = 0;

  // The member `name` of an object; null when it has none or is no object.
  const JsonValue* Member(const std::string& name) const;
};

// Arrays and objects nest at most this deep: deeper text is refused
// rather than read by a stack that would overflow.
constexpr size_t kJsonDepth = 256;

// Reads `text` as one JSON value with nothing after it but white space.
// False when it is none; `error` then says what is wrong and `line` and
// `column` (from 1, columns counting bytes) where.
bool ReadJson(const std::string& text, JsonValue* value, std::string* error,
              uint32_t* line, uint32_t* column);

}  // namespace zemc

#endif  // ZEMC_FLOWCHART_JSON_READER_H_
