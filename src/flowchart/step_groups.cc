/*
 * Sorts the details of a diagram into groups in one walk over its boxes. A framed step has one
 * group however its boxes are spread, a step drawn as one box has its own, and neighbouring boxes
 * outside steps share an untitled one. Groups hold indices, so they fit only the details vector
 * passed in.
 */
#include "flowchart/step_groups.h"

namespace zemc {

std::vector<StepGroup> GroupByStep(const Diagram& diagram,
                                   const std::vector<BoxDetails>& all) {
  std::unordered_map<std::string, size_t> detailsOf;
  for (size_t i = 0; i < all.size(); ++i) detailsOf[all[i].id] = i;
  std::vector<StepGroup> groups;
  // Cluster numbers start at 1, hence the extra slot; npos marks a frame whose group is not yet
  // made.
  std::vector<size_t> groupOf(diagram.clusters.size() + 1, std::string::npos);
  const auto add = [&](const std::string& id, StepGroup* group) {
    const auto found = detailsOf.find(id);
    if (found != detailsOf.end()) group->details.push_back(found->second);
  };
  const auto titled = [](const std::string& number, const std::string& title) {
    StepGroup group;
    group.step = "Step " + number;
    group.heading = group.step + (title.empty() ? "" : " " + title);
    return group;
  };
  for (const DiagramBox& box : diagram.boxes) {
    if (box.cluster != 0) {
      size_t& at = groupOf[box.cluster];
      if (at == std::string::npos) {
        const DiagramCluster& cluster = diagram.clusters[box.cluster - 1];
        at = groups.size();
        groups.push_back(titled(cluster.number, cluster.title));
        // Must come before the frame's boxes are added: the step's own details are then first, and
        // stepDetails stays npos if there are none.
        add(cluster.id, &groups.back());
        if (!groups.back().details.empty()) {
          groups.back().stepDetails = groups.back().details[0];
        }
      }
      add(box.id, &groups[at]);
      continue;
    }
    if (box.step != nullptr) {
      groups.push_back(titled(box.number, box.title));
      add(box.id, &groups.back());
      if (!groups.back().details.empty()) {
        groups.back().stepDetails = groups.back().details[0];
      }
      continue;
    }
    if (groups.empty() || !groups.back().step.empty()) {
      groups.emplace_back();
    }
    add(box.id, &groups.back());
  }
  return groups;
}

}  // namespace zemc
