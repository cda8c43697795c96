// The document being read: its text, brought to GBK, and where its
// elements lie. Readers look elements up in it; located lines count lines
// and columns in it.
#ifndef ZEMC_READ_SOURCE_DOCUMENT_H_
#define ZEMC_READ_SOURCE_DOCUMENT_H_

#include <cstdint>

#include "base/source_buffer.h"
#include "diag/diagnostics.h"
#include "xml/element_index.h"
#include "xml/xml_element.h"

namespace zemc {

class SourceDocument {
 public:
  SourceDocument() { source.size = sizeof(SourceBuffer); }
  ~SourceDocument() { Release(); }
  SourceDocument(const SourceDocument&) = delete;
  SourceDocument& operator=(const SourceDocument&) = delete;

  // Loads the file and brings its text to GBK; 0, or the loader's status
  // (printing nothing), or the code of the line printed for a text that
  // cannot become GBK (186 to 188). Located lines then point into it.
  uint32_t Load(const char* path, Diagnostics& diagnostics);
  // Gives the text back; safe to call any number of times.
  void Release();

  // Where an element's start tag stands in the text, the offset the model
  // records keep.
  uint32_t OffsetOf(const XmlElement* element) const {
    return static_cast<uint32_t>(element->text + element->startTagOffset -
                                 source.text);
  }
  // Past the element's end tag, or past its start tag while no end tag
  // has been found.
  uint32_t EndOf(const XmlElement* element) const {
    const uint32_t end = element->hasEndTag == 1
                             ? element->endTagOffset + element->endTagLength
                             : element->startTagOffset +
                                   element->startTagLength;
    return static_cast<uint32_t>(element->text + end - source.text);
  }

  SourceBuffer source = {};
  // Where the text's elements lie, when it is of the plain form the index
  // takes; empty otherwise. Only the readers look elements up.
  ElementIndex elements;
};

}  // namespace zemc

#endif  // ZEMC_READ_SOURCE_DOCUMENT_H_
