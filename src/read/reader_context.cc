/*
 * Runs each pool-backed text read between two looks at the pool's refusal count, so a null result
 * can be told apart as refused memory or absent text.
 */
#include "read/reader_context.h"

namespace zemc {

char* ReaderContext::NoteCopy(char* copy, uint32_t refusedBefore) {
  // With a count of 2 before, null at 3 prints the line; null still at 2 stays silent.
  if (copy == nullptr && pool.refused != refusedBefore) {
    diag.Report<Msg::kTextAlloc>();
  }
  return copy;
}

char* ReaderContext::CopyToPool(const char* text, uint32_t n) {
  // Read in its own statement: as an argument beside the copy, it could be evaluated after it.
  uint32_t refused = pool.refused;
  return NoteCopy(zemc::CopyToPool(pool, text, n), refused);
}

int32_t ReaderContext::ReadChildInteger(const XmlElement* parent,
                                        const char* name) {
  // No pool is passed, so there is no refusal to note.
  return zemc::ReadChildInteger(parent, name);
}

char* ReaderContext::ReadChildText(const XmlElement* parent, const char* name) {
  uint32_t refused = pool.refused;
  // Without `zemc::` the name would find the member overloads, not the free function.
  return NoteCopy(zemc::ReadChildText(pool, parent, name), refused);
}

char* ReaderContext::ReadChildText(const ChildValues& values, uint32_t k) {
  uint32_t refused = pool.refused;
  return NoteCopy(values.Text(pool, k), refused);
}

char* ReaderContext::CopyElementText(const XmlElement* element) {
  uint32_t refused = pool.refused;
  return NoteCopy(zemc::CopyElementText(pool, element), refused);
}

}  // namespace zemc
