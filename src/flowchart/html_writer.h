// HTML written a piece at a time, where document text is escaped in one
// place: Text and the values of attributes. Markup of the program's own
// is a constant; a part written by another writer is appended whole.
#ifndef ZEMC_FLOWCHART_HTML_WRITER_H_
#define ZEMC_FLOWCHART_HTML_WRITER_H_

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace zemc {

class Html {
 public:
  using Attribute = std::pair<const char*, std::string>;
  using Attributes = std::initializer_list<Attribute>;

  // <tag name="value" ...>, the values escaped.
  Html& Open(const char* tag, Attributes attributes = {});
  Html& Open(const char* tag, const std::vector<Attribute>& attributes);
  // <tag name="value" .../>, an element of SVG without content.
  Html& Empty(const char* tag, const std::vector<Attribute>& attributes);
  // </tag>
  Html& Close(const char* tag);
  // <tag ...>text</tag>
  Html& Element(const char* tag, const std::string& text,
                Attributes attributes = {});
  // Character data, escaped.
  Html& Text(const std::string& text);
  // The program's own markup, never document text.
  Html& Markup(const char* markup);
  // What another writer wrote.
  Html& Add(const Html& part);
  // Text its maker made safe where it goes: an SVG element from Graphviz,
  // whose texts it escaped, or JSON for a script element.
  Html& Embed(const std::string& made);

  bool empty() const { return text_.empty(); }
  const std::string& str() const { return text_; }
  std::string Take() { return std::move(text_); }

 private:
  void Start(const char* tag, const Attribute* first, size_t count);

  std::string text_;
};

}  // namespace zemc

#endif  // ZEMC_FLOWCHART_HTML_WRITER_H_
