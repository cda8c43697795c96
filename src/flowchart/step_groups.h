// The boxes of a diagram as its page lists them: by step, in document
// order, and by id, with each box's title, count and the edges that lead
// into it.
#ifndef ZEMC_FLOWCHART_STEP_GROUPS_H_
#define ZEMC_FLOWCHART_STEP_GROUPS_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "flowchart/diagram.h"
#include "flowchart/node_details.h"

namespace zemc {

// The boxes and steps of a diagram by their ids: their titles, counts and
// the edges that lead into them.
class BoxIndex {
 public:
  BoxIndex(const Diagram& diagram, const std::vector<BoxDetails>& details)
      : diagram_(diagram) {
    for (const DiagramBox& box : diagram.boxes) {
      items_[box.id] = {box.title, box.hits, {}};
    }
    for (const DiagramCluster& cluster : diagram.clusters) {
      items_[cluster.id] = {"Step " + cluster.number, cluster.hits, {}};
    }
    for (const BoxDetails& box : details) items_[box.id].title = box.title;
    for (size_t i = 0; i < diagram.edges.size(); ++i) {
      items_[To(diagram.edges[i])].into.push_back(i);
    }
  }

  // Where an edge leaves from and goes to: a step's frame where it is
  // clipped at one.
  std::string From(const DiagramEdge& edge) const {
    return edge.tailCluster != 0 ? diagram_.clusters[edge.tailCluster - 1].id
                                 : diagram_.boxes[edge.from].id;
  }
  std::string To(const DiagramEdge& edge) const {
    return edge.headCluster != 0 ? diagram_.clusters[edge.headCluster - 1].id
                                 : diagram_.boxes[edge.to].id;
  }

  const std::string& Title(const std::string& id) const {
    return Find(id).title;
  }
  int64_t Hits(const std::string& id) const { return Find(id).hits; }
  const std::vector<size_t>& Into(const std::string& id) const {
    return Find(id).into;
  }

 private:
  struct Item {
    std::string title;
    int64_t hits = kNotCounted;
    std::vector<size_t> into;
  };

  const Item& Find(const std::string& id) const {
    static const Item kNone;
    const auto found = items_.find(id);
    return found == items_.end() ? kNone : found->second;
  }

  const Diagram& diagram_;
  std::unordered_map<std::string, Item> items_;
};

// The details of one step: its own (`stepDetails`, or npos) and its
// nodes', in document order.
struct StepGroup {
  std::string step;     // "Step 3", "" outside steps
  std::string heading;  // "Step 3 its description"
  size_t stepDetails = std::string::npos;
  std::vector<size_t> details;  // indices into the diagram's details
};

// The details of a diagram grouped by the step they belong to, the steps
// in document order: a diagram adds the boxes of each step as it reads
// the step.
std::vector<StepGroup> GroupByStep(const Diagram& diagram,
                                   const std::vector<BoxDetails>& all);

}  // namespace zemc

#endif  // ZEMC_FLOWCHART_STEP_GROUPS_H_
