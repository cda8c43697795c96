// The one buffered output stream a script is written through.
//
// Writes go into a large buffer that is flushed in big write(2) calls. A
// failure is sticky: once a flush fails, every later write reports failure,
// so the writer that sees it first fails and the chain of messages follows.
#ifndef ZEMC_BASE_SCRIPT_STREAM_H_
#define ZEMC_BASE_SCRIPT_STREAM_H_

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>

#include "base/script_lines.h"
#include "base/script_template.h"

namespace zemc {

// One value for a template placeholder: %s takes text, %u an unsigned
// number, %d a signed one. Templates are our own constants; document text
// only ever arrives here as a value.
class FormatArg {
 public:
  FormatArg(const char* text) : kind_(kText), text_(text) {}  // NOLINT
  FormatArg(char* text) : kind_(kText), text_(text) {}        // NOLINT
  FormatArg(StringText text)  // NOLINT
      : kind_(kStringText), text_(text.text) {}
  FormatArg(CommentText text)  // NOLINT
      : kind_(kCommentText), text_(text.text) {}
  FormatArg(uint32_t value) : kind_(kUnsigned), unsigned_(value) {}  // NOLINT
  FormatArg(int32_t value) : kind_(kSigned), signed_(value) {}       // NOLINT

  enum Kind { kText, kUnsigned, kSigned, kStringText, kCommentText };
  Kind kind() const { return kind_; }
  bool isText() const {
    return kind_ == kText || kind_ == kStringText || kind_ == kCommentText;
  }
  const char* text() const { return text_; }
  uint32_t unsignedValue() const { return unsigned_; }
  int32_t signedValue() const { return signed_; }

 private:
  Kind kind_;
  union {
    const char* text_;
    uint32_t unsigned_;
    int32_t signed_;
  };
};

class ScriptStream {
 public:
  ScriptStream();
  ~ScriptStream();  // closes a stream left open, ignoring errors
  ScriptStream(const ScriptStream&) = delete;
  ScriptStream& operator=(const ScriptStream&) = delete;

  // Creates or truncates the file for reading and writing, mode 0600.
  // Returns the descriptor, or -1 when the file cannot be opened.
  int Open(const char* path);
  bool IsOpen() const { return fd_ >= 0; }

  // The flavour chooses each template's text; it stays through Open.
  void SetFlavour(ScriptFlavour flavour) { flavour_ = flavour; }
  ScriptFlavour flavour() const { return flavour_; }

  // One formatted write: the template's text for the stream's flavour,
  // with %s, %u, %d filled in order and %% written as %. False when this
  // write or an earlier one failed.
  template <char... Kinds, class... A>
  bool Write(const Template<Kinds...>& tmpl, const A&... args) {
    static_assert(sizeof...(Kinds) == sizeof...(A),
                  "the template has another number of placeholders");
    static_assert(FillsTemplate<Template<Kinds...>, A...>::value,
                  "a value does not fit its placeholder's kind");
    const auto& pieces = tmpl.PiecesOf(flavour_);
    if (!pieces.plain) {
      return WriteFormatted(tmpl.Text(flavour_), {ValueOf(args)...});
    }
    return WritePieces(tmpl.Text(flavour_), pieces.length,
                       {ValueOf(args)...});
  }
  // The same without the checks of the build: a template that asks for
  // more values than it was given, or for text where a number came, fails
  // the write.
  bool WriteFormatted(const char* tmpl, std::initializer_list<FormatArg> args);

  // Raw bytes, written unchanged (user code, for instance).
  bool WriteBytes(const char* bytes, size_t n);

  // Flushes what is buffered and closes the descriptor. False when the
  // flush or the close failed, or when any earlier write had failed.
  bool Close();

  // Lines are counted only for a caller that asks where each function of
  // the script stands (a tool mapping script lines to the document): the
  // count costs a pass over the text. line() is the number, from 1, of
  // the line being written; 0 while not counting.
  void MapLines(ScriptLines* lines) {
    lines_ = lines;
    counting_ = lines != nullptr;
  }
  ScriptLines* lines() const { return lines_; }
  uint32_t line();
  // True when what is written so far ends a line (or nothing is).
  bool atLineStart();

  // Test hook: the n-th write call from now fails as a full disk would
  // (1 = the very next one); 0 turns injection off.
  void FailWriteAt(uint32_t n) { failCountdown_ = n; }

 private:
  template <class A>
  static FormatArg ValueOf(const A& value) {
    return FormatArg(value);
  }
  FormatArg ValueOf(const FixedText& text) const {
    return FormatArg(text.Text(flavour_));
  }

  bool Begin();  // counts one write call and applies the injected fault
  bool Append(const char* bytes, size_t n) {
    if (n > kBufferSize - used_ || failed_) return AppendSlowly(bytes, n);
    std::memcpy(buffer_ + used_, bytes, n);
    used_ += n;
    return true;
  }
  bool AppendSlowly(const char* bytes, size_t n);
  // A template of the build whose every '%' is a placeholder: the literal
  // pieces have the given lengths, one more than the values.
  bool WritePieces(const char* text, const uint32_t* pieces,
                   std::initializer_list<FormatArg> args);
  // One value for a placeholder of the kind `conversion`.
  bool AppendValue(const FormatArg& arg, char conversion, bool quoteFollows);
  // A text escaped for the Python context its kind names; `quoteFollows`
  // when the template goes on with a single quote.
  bool AppendPythonText(const FormatArg& arg, bool quoteFollows);
  bool Flush();

  // One huge page: the buffer faults in once, not page by page.
  static constexpr size_t kBufferSize = 2 << 20;

  int fd_ = -1;
  char* buffer_;
  size_t used_ = 0;
  bool failed_ = false;
  uint32_t failCountdown_ = 0;
  ScriptFlavour flavour_ = ScriptFlavour::kPython2;
  bool counting_ = false;
  ScriptLines* lines_ = nullptr;
  size_t counted_ = 0;      // bytes of the buffer whose lines are counted
  uint32_t lineEnds_ = 0;  // line feeds written before those
  bool endsLine_ = true;   // the last byte counted is a line feed
  void CountTo(size_t used);
};

}  // namespace zemc

#endif  // ZEMC_BASE_SCRIPT_STREAM_H_
