#include "flowchart/json_reader.h"

#include <iterator>

#include <nlohmann/json.hpp>

namespace zemc {
namespace {

// The text's bytes as nlohmann's parser reads them, counting how many it
// has taken: when the parser hands a value over, the count stands at the
// end of the value's token (a number's one byte further, the byte that
// ended it), which places the value.
class CountingIterator {
 public:
  using iterator_category = std::input_iterator_tag;
  using value_type = char;
  using difference_type = std::ptrdiff_t;
  using pointer = const char*;
  using reference = const char&;

  CountingIterator(const char* at, size_t* taken) : at_(at), taken_(taken) {}
  reference operator*() const { return *at_; }
  CountingIterator& operator++() {
    ++at_;
    ++*taken_;
    return *this;
  }
  CountingIterator operator++(int) {
    CountingIterator before = *this;
    ++*this;
    return before;
  }
  bool operator==(const CountingIterator& other) const {
    return at_ == other.at_;
  }
  bool operator!=(const CountingIterator& other) const {
    return at_ != other.at_;
  }

 private:
  const char* at_;
  size_t* taken_;
};

bool IsNumberByte(char c) {
  return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' ||
         c == 'e' || c == 'E';
}

// Builds the values as the parser hands them over, each placed where its
// token starts.
class Builder : public nlohmann::json_sax<nlohmann::json> {
 public:
  Builder(const std::string& text, const size_t* taken, JsonValue* root)
      : text_(text), taken_(taken), root_(root) {}

  bool null() override { return Scalar(JsonValue::Type::kNull, 4); }
  bool boolean(bool value) override {
    JsonValue* v = Scalar(JsonValue::Type::kBool, value ? 4 : 5);
    v->boolean = value;
    return true;
  }
  bool number_integer(number_integer_t value) override {
    return Number(static_cast<double>(value));
  }
  bool number_unsigned(number_unsigned_t value) override {
    return Number(static_cast<double>(value));
  }
  bool number_float(number_float_t value, const string_t&) override {
    return Number(value);
  }
  bool string(string_t& value) override {
    Add(JsonValue::Type::kText, StringStart())->text = std::move(value);
    return true;
  }
  bool binary(binary_t&) override { return false; }
  bool start_object(std::size_t) override {
    return Open(JsonValue::Type::kObject);
  }
  bool key(string_t& name) override {
    key_ = std::move(name);
    return true;
  }
  bool end_object() override {
    open_.pop_back();
    return true;
  }
  bool start_array(std::size_t) override {
    return Open(JsonValue::Type::kArray);
  }
  bool end_array() override {
    open_.pop_back();
    return true;
  }
  bool parse_error(std::size_t position, const std::string&,
                   const nlohmann::detail::exception& fault) override {
    // "[json.exception.parse_error.101] parse error at line 1, column 2:
    // syntax error ..." keeps its words after the place, which is ours.
    const std::string what = fault.what();
    const size_t words = what.find(": ");
    error_ = words != std::string::npos ? what.substr(words + 2) : what;
    errorAt_ = position > 0 ? position - 1 : 0;
    return false;
  }

  const std::string& error() const { return error_; }
  size_t errorAt() const { return errorAt_; }

 private:
  JsonValue* Scalar(JsonValue::Type type, size_t length) {
    return Add(type, *taken_ - length);
  }
  bool Number(double value) {
    size_t start = *taken_;
    if (start > 0 && start <= text_.size() && !IsNumberByte(text_[start - 1])) {
      --start;
    }
    while (start > 0 && IsNumberByte(text_[start - 1])) --start;
    Add(JsonValue::Type::kNumber, start)->number = value;
    return true;
  }
  // A string's token ends at its closing quote; it opens at the nearest
  // quote before that no backslash escapes.
  size_t StringStart() const {
    size_t at = *taken_ - 1;
    while (at > 0) {
      --at;
      if (text_[at] != '"') continue;
      size_t slashes = 0;
      while (slashes < at && text_[at - 1 - slashes] == '\\') ++slashes;
      if (slashes % 2 == 0) return at;
    }
    return at;
  }
  bool Open(JsonValue::Type type) {
    if (open_.size() >= kJsonDepth) {
      error_ = "arrays and objects nested too deep";
      errorAt_ = *taken_ - 1;
      return false;
    }
    open_.push_back(Add(type, *taken_ - 1));
    return true;
  }
  JsonValue* Add(JsonValue::Type type, size_t start) {
    JsonValue value;
    value.type = type;
    Place(start, &value.line, &value.column);
    if (open_.empty()) {
      *root_ = std::move(value);
      return root_;
    }
    JsonValue* parent = open_.back();
    if (parent->type == JsonValue::Type::kArray) {
      parent->items.push_back(std::move(value));
      return &parent->items.back();
    }
    parent->members.emplace_back(std::move(key_), std::move(value));
    return &parent->members.back().second;
  }

 public:
  // Lines and columns from 1, columns counting bytes.
  void Place(size_t offset, uint32_t* line, uint32_t* column) {
    while (placed_ < offset && placed_ < text_.size()) {
      if (text_[placed_++] == '\n') {
        ++line_;
        lineStart_ = placed_;
      }
    }
    if (offset < placed_) {  // an error before a value already placed
      size_t start = offset;
      while (start > 0 && text_[start - 1] != '\n') --start;
      uint32_t lines = 1;
      for (size_t i = 0; i < start; ++i) lines += text_[i] == '\n';
      *line = lines;
      *column = static_cast<uint32_t>(offset - start + 1);
      return;
    }
    *line = line_;
    *column = static_cast<uint32_t>(offset - lineStart_ + 1);
  }

 private:
  const std::string& text_;
  const size_t* taken_;
  JsonValue* root_;
  // The open arrays and objects, innermost last. Their items are never
  // moved while they are open: only the innermost one grows.
  std::vector<JsonValue*> open_;
  std::string key_;
  std::string error_;
  size_t errorAt_ = 0;
  size_t placed_ = 0;
  uint32_t line_ = 1;
  size_t lineStart_ = 0;
};

}  // namespace

const JsonValue* JsonValue::Member(const std::string& name) const {
  if (type != Type::kObject) return nullptr;
  for (const auto& member : members) {
    if (member.first == name) return &member.second;
  }
  return nullptr;
}

bool ReadJson(const std::string& text, JsonValue* value, std::string* error,
              uint32_t* line, uint32_t* column) {
  *value = JsonValue();
  size_t taken = 0;
  Builder builder(text, &taken, value);
  const CountingIterator first(text.data(), &taken);
  const CountingIterator last(text.data() + text.size(), &taken);
  if (nlohmann::json::sax_parse(first, last, &builder)) return true;
  *error = builder.error();
  builder.Place(builder.errorAt(), line, column);
  *value = JsonValue();
  return false;
}

}  // namespace zemc
