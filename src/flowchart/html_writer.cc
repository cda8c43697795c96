/*
 * Appends HTML to one string in the order of the calls, each returning the writer so that calls
 * chain. Text and attribute values pass through EscapeMarkup; tag names, attribute names, Markup,
 * Add and Embed go in as they are. No record of open tags is kept, so callers must pair each Open
 * with its Close.
 */
#include "flowchart/html_writer.h"

#include "flowchart/display_text.h"

namespace zemc {

// Stops short of the closing bracket, so that Open and Empty can each end the tag their own way.
void Html::Start(const char* tag, const Attribute* first, size_t count) {
  text_ += '<';
  text_ += tag;
  for (const Attribute* attribute = first; attribute != first + count;
       ++attribute) {
    text_ += ' ';
    text_ += attribute->first;
    text_ += "=\"";
    text_ += EscapeMarkup(attribute->second);
    text_ += '"';
  }
}

Html& Html::Open(const char* tag, Attributes attributes) {
  Start(tag, attributes.begin(), attributes.size());
  text_ += '>';
  return *this;
}

Html& Html::Open(const char* tag, const std::vector<Attribute>& attributes) {
  Start(tag, attributes.data(), attributes.size());
  text_ += '>';
  return *this;
}

Html& Html::Empty(const char* tag, const std::vector<Attribute>& attributes) {
  Start(tag, attributes.data(), attributes.size());
  text_ += "/>";
  return *this;
}

Html& Html::Close(const char* tag) {
  text_ += "</";
  text_ += tag;
  text_ += '>';
  return *this;
}

Html& Html::Element(const char* tag, const std::string& text,
                    Attributes attributes) {
  return Open(tag, attributes).Text(text).Close(tag);
}

Html& Html::Text(const std::string& text) {
  text_ += EscapeMarkup(text);
  return *this;
}

Html& Html::Markup(const char* markup) {
  text_ += markup;
  return *this;
}

Html& Html::Add(const Html& part) {
  text_ += part.text_;
  return *this;
}

Html& Html::Embed(const std::string& made) {
  text_ += made;
  return *this;
}

}  // namespace zemc
