/*
 * Cuts one trade into a document with a diagram per step. StepsOf fixes which steps there are and
 * their order, for the size test and the split alike. StepDiagram copies a step out with its ids
 * unchanged, and StepDocument uses those ids to hand each step its findings and details. Links are
 * rewritten last, because StepPageIndex needs the diagrams of all steps to know where a target
 * went.
 */
#include "flowchart/step_pages.h"

#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

namespace zemc {
namespace {

// Each step of a trade in document order: 1 + the index of its frame in
// the trade's clusters, or 0 with the index of the box a step drawn as one
// box is (a call of a component, a step without nodes).
std::vector<std::pair<size_t, size_t>> StepsOf(const Diagram& trade) {
  std::vector<std::pair<size_t, size_t>> steps;
  std::vector<bool> seen(trade.clusters.size() + 1, false);
  for (size_t i = 0; i < trade.boxes.size(); ++i) {
    const DiagramBox& box = trade.boxes[i];
    // A frame takes its place at its first box, and its later boxes match neither branch. A frame
    // without boxes therefore yields no step.
    if (box.cluster != 0 && !seen[box.cluster]) {
      seen[box.cluster] = true;
      steps.emplace_back(box.cluster, 0);
    } else if (box.cluster == 0 && box.step != nullptr) {
      steps.emplace_back(0, i);
    }
  }
  return steps;
}

// One step as a diagram holding only its frame, its nodes and the jumps
// between them, or its one box.
Diagram StepDiagram(const Diagram& trade, std::pair<size_t, size_t> part) {
  const auto [cluster, box] = part;
  Diagram step;
  step.owner = trade.owner;
  step.coverage = trade.coverage;
  std::string number;
  if (cluster == 0) {
    step.id = trade.boxes[box].id;
    number = trade.boxes[box].number;
    step.description = trade.boxes[box].title;
    step.boxes.push_back(trade.boxes[box]);
  } else {
    const DiagramCluster& frame = trade.clusters[cluster - 1];
    step.id = frame.id;
    number = frame.number;
    step.description = frame.title;
    step.clusters.push_back(frame);
  }
  step.name = trade.name + " \xC2\xB7 Step " + number;
  // The number of boxes, which is no valid index, marks a box outside this step. If boxes 2 and 3
  // of 5 belong to it, the table reads 5, 5, 0, 1, 5.
  std::vector<size_t> at(trade.boxes.size(), trade.boxes.size());
  for (size_t i = 0; cluster != 0 && i < trade.boxes.size(); ++i) {
    if (trade.boxes[i].cluster != cluster) continue;
    at[i] = step.boxes.size();
    step.boxes.push_back(trade.boxes[i]);
    // The copied frame is the only one in the new diagram, so its boxes must point to number 1
    // whatever it was in the trade.
    step.boxes.back().cluster = 1;
  }
  // Edges clipped at a frame are dropped even if both ends lie inside the step. A step of one box
  // keeps no edges, since its table holds only the marker.
  for (const DiagramEdge& edge : trade.edges) {
    if (at[edge.from] == trade.boxes.size() ||
        at[edge.to] == trade.boxes.size() || edge.tailCluster != 0 ||
        edge.headCluster != 0) {
      continue;
    }
    step.edges.push_back(edge);
    // Box indices are translated to the step's own list: with the table above, an edge from 2 to 3
    // becomes one from 0 to 1.
    step.edges.back().from = at[edge.from];
    step.edges.back().to = at[edge.to];
  }
  return step;
}

}  // namespace

bool HasStepPages(const FlowDocument& document, size_t diagram) {
  if (document.kind != DocumentKind::kProject ||
      diagram >= document.diagrams.size()) {
    return false;
  }
  const Diagram& trade = document.diagrams[diagram];
  // A step drawn as one box counts as a step and as a box: 100 frames and one call make 101 steps
  // and are split, while two frames of 1249 boxes and a call make 2499 boxes and are not.
  const size_t steps = StepsOf(trade).size();
  return steps > 1 &&
         (steps > kPagedSteps || trade.boxes.size() > kPagedBoxes);
}

FlowDocument StepDocument(const FlowDocument& document, size_t diagram) {
  FlowDocument steps;
  steps.session = document.session;
  steps.kind = document.kind;
  steps.name = document.name;
  steps.module = document.module;
  steps.description = document.description;
  steps.author = document.author;
  steps.created = document.created;
  steps.modified = document.modified;
  steps.readAs = document.readAs;
  steps.flavour = document.flavour;
  // Here `diagram` has to be a valid index already; the findings and details, in contrast, may
  // have fewer entries than there are diagrams.
  const Diagram& trade = document.diagrams[diagram];
  DiagramGroup group;
  for (const auto& part : StepsOf(trade)) {
    group.diagrams.push_back(steps.diagrams.size());
    steps.diagrams.push_back(StepDiagram(trade, part));
    const Diagram& step = steps.diagrams.back();
    // The step's own id is included, so that what is recorded about its frame goes along with what
    // concerns its boxes.
    std::unordered_set<std::string> ids = {step.id};
    for (const DiagramBox& box : step.boxes) ids.insert(box.id);
    steps.findings.emplace_back();
    if (diagram < document.findings.size()) {
      for (const FindingLine& finding : document.findings[diagram]) {
        if (ids.count(finding.box) != 0) steps.findings.back().push_back(finding);
      }
    }
    // Each step gets an entry even when it stays empty, which keeps errors, findings and details
    // parallel to the diagrams.
    steps.errors.emplace_back();
    steps.details.emplace_back();
    if (diagram < document.details.size()) {
      for (const BoxDetails& details : document.details[diagram]) {
        if (ids.count(details.id) != 0) steps.details.back().push_back(details);
      }
    }
  }
  steps.groups.push_back(group);
  const std::unordered_map<std::string, std::string> pages =
      StepPageIndex(steps);
  for (size_t i = 0; i < steps.details.size(); ++i) {
    const std::string own = steps.diagrams[i].id + ".html#";
    for (BoxDetails& details : steps.details[i]) {
      for (DetailField& field : details.fields) {
        for (std::string& link : field.links) {
          const auto page = pages.find(link);
          // compare gives nonzero when the target's address does not begin with this page's: on
          // t1_s1 a link to t1_s2 becomes "t1_s2.html#t1_s2", while one to t1_s1_n2 stays a bare
          // id. Ids that are not in the index are left as they are.
          if (page != pages.end() && page->second.compare(0, own.size(), own)) {
            link = page->second;
          }
        }
      }
    }
  }
  return steps;
}

std::unordered_map<std::string, std::string> StepPageIndex(
    const FlowDocument& steps) {
  std::unordered_map<std::string, std::string> pages;
  for (const Diagram& step : steps.diagrams) {
    const std::string page = step.id + ".html#";
    // For a step of one box the step and the box share an id; the second emplace then changes
    // nothing, and the address would be the same.
    pages.emplace(step.id, page + step.id);
    for (const DiagramBox& box : step.boxes) pages.emplace(box.id, page + box.id);
  }
  return pages;
}

}  // namespace zemc
