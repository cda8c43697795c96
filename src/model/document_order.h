// The model's lists hold their newest member first; checks and pictures
// want the members as the document has them.
#ifndef ZEMC_MODEL_DOCUMENT_ORDER_H_
#define ZEMC_MODEL_DOCUMENT_ORDER_H_

#include <algorithm>
#include <cstdint>
#include <vector>

#include "model/project.h"

namespace zemc {

// The `count` members of a list that keeps its newest first, from `newest`
// along Next, in document order.
template <class T>
std::vector<const T*> InDocumentOrder(const T* newest, uint32_t count) {
  std::vector<const T*> members;
  for (uint32_t i = 0; i < count && newest != nullptr; ++i) {
    members.push_back(newest);
    newest = newest->Next;
  }
  std::reverse(members.begin(), members.end());
  return members;
}

template <class T>
std::vector<const T*> InDocumentOrder(const MemberList<T>* list) {
  if (list == nullptr) return {};
  return InDocumentOrder<T>(list->First, list->Count);
}

// The steps a table holds, in document order: the first one read is where
// the trade starts, whatever its Id.
inline std::vector<const Step*> StepsInDocumentOrder(const StepTable& table) {
  std::vector<const Step*> steps;
  for (const Step* step : table.Slots) {
    if (step != nullptr) steps.push_back(step);
  }
  std::sort(steps.begin(), steps.end(),
            [](const Step* a, const Step* b) { return a->Index < b->Index; });
  return steps;
}

}  // namespace zemc

#endif  // ZEMC_MODEL_DOCUMENT_ORDER_H_
