#include "flowchart/layout_plan.h"

#include <algorithm>
#include <cstdlib>

namespace zemc {
namespace {

// All edges may together cross this many rows beyond their first before
// long ones become goto markers: a small step keeps every jump as a line.
constexpr long kSpanBudgetBase = 40;
constexpr long kSpanBudgetPerBox = 2;

bool IsExit(BoxKind kind) {
  return kind == BoxKind::kTrueExit || kind == BoxKind::kFalseExit;
}

// The code a node jumps on when its call succeeds, which the writers take
// as the way on.
bool TakesCodeOne(const std::string& label) {
  size_t start = 0;
  while (start <= label.size()) {
    size_t end = label.find(',', start);
    if (end == std::string::npos) end = label.size();
    if (label.compare(start, end - start, "1") == 0) return true;
    start = end + 1;
  }
  return false;
}

class Planner {
 public:
  explicit Planner(const Diagram& part)
      : part_(part),
        boxes_(part.boxes.size()),
        out_(boxes_),
        in_(boxes_),
        back_(part.edges.size(), false),
        onPath_(boxes_, false) {
    for (size_t e = 0; e < part.edges.size(); ++e) {
      const DiagramEdge& edge = part.edges[e];
      if (edge.from == edge.to) continue;
      out_[edge.from].push_back(e);
      in_[edge.to].push_back(e);
    }
  }

  LayoutPlan Plan() {
    LayoutPlan plan;
    plan.row.assign(boxes_, 0);
    plan.column.assign(boxes_, false);
    plan.bottom.assign(boxes_, false);
    if (boxes_ == 0) {
      plan.far.assign(part_.edges.size(), false);
      plan.straight = plan.far;
      return plan;
    }
    const size_t head = Head();
    std::vector<bool> reached(boxes_, false);
    std::vector<bool> seen(boxes_, false);
    Search(head, &seen, &reached);
    for (size_t box = 0; box < boxes_; ++box) {
      if (!seen[box]) Search(box, &seen, nullptr);
    }
    const std::vector<size_t> order = TopologicalOrder();
    Rows(order, reached, &plan.row);
    long last = 0;
    for (long row : plan.row) last = std::max(last, row);
    for (size_t box = 0; box < boxes_; ++box) {
      if (IsExit(part_.boxes[box].kind) && out_[box].empty()) {
        plan.bottom[box] = true;
        plan.row[box] = last;
      }
    }
    std::vector<std::pair<size_t, size_t>> edges;
    for (const DiagramEdge& edge : part_.edges) {
      edges.emplace_back(edge.from, edge.to);
    }
    plan.far = FarEdges(plan.row, edges);
    plan.straight.assign(part_.edges.size(), false);
    MainColumn(head, plan);
    return plan;
  }

 private:
  size_t Head() const {
    for (size_t box = 0; box < boxes_; ++box) {
      if (part_.boxes[box].kind == BoxKind::kEntry) return box;
    }
    return 0;
  }

  // Depth first, without recursion (a step may hold a thousand nodes in
  // one chain): an edge to a box still on the path closes a loop.
  void Search(size_t root, std::vector<bool>* seen,
              std::vector<bool>* reached) {
    std::vector<std::pair<size_t, size_t>> stack = {{root, 0}};
    (*seen)[root] = onPath_[root] = true;
    if (reached != nullptr) (*reached)[root] = true;
    while (!stack.empty()) {
      auto& [box, next] = stack.back();
      if (next == out_[box].size()) {
        onPath_[box] = false;
        stack.pop_back();
        continue;
      }
      const size_t e = out_[box][next++];
      const size_t to = part_.edges[e].to;
      if (onPath_[to]) {
        back_[e] = true;
      } else if (!(*seen)[to]) {
        (*seen)[to] = onPath_[to] = true;
        if (reached != nullptr) (*reached)[to] = true;
        stack.emplace_back(to, 0);
      }
    }
  }

  bool Forward(size_t e) const { return !back_[e]; }

  std::vector<size_t> TopologicalOrder() const {
    std::vector<size_t> waiting(boxes_, 0);
    for (size_t box = 0; box < boxes_; ++box) {
      for (size_t e : in_[box]) waiting[box] += Forward(e) ? 1 : 0;
    }
    std::vector<size_t> order;
    for (size_t box = 0; box < boxes_; ++box) {
      if (waiting[box] == 0) order.push_back(box);
    }
    for (size_t i = 0; i < order.size(); ++i) {
      for (size_t e : out_[order[i]]) {
        if (Forward(e) && --waiting[part_.edges[e].to] == 0) {
          order.push_back(part_.edges[e].to);
        }
      }
    }
    return order;
  }

  // The boxes the entry reaches each one row below the lowest box that
  // jumps to them, as dot ranks them; the others as close above the boxes
  // they jump to as that allows, where dot pulls them.
  void Rows(const std::vector<size_t>& order, const std::vector<bool>& reached,
            std::vector<long>* row) const {
    for (size_t box : order) {
      for (size_t e : in_[box]) {
        const size_t from = part_.edges[e].from;
        if (Forward(e) && reached[from] == reached[box]) {
          (*row)[box] = std::max((*row)[box], (*row)[from] + 1);
        }
      }
    }
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
      const size_t box = *it;
      if (reached[box]) continue;
      bool any = false;
      long closest = 0;
      for (size_t e : out_[box]) {
        if (!Forward(e)) continue;
        const long below = (*row)[part_.edges[e].to] - 1;
        closest = any ? std::min(closest, below) : below;
        any = true;
      }
      if (any) (*row)[box] = std::max((*row)[box], closest);
    }
  }

  // From the entry down the way each box goes on success (code 1), else
  // its nearest drawn jump downwards.
  void MainColumn(size_t head, LayoutPlan& plan) const {
    size_t box = head;
    while (!plan.column[box]) {
      plan.column[box] = true;
      size_t best = boxes_;
      size_t bestEdge = 0;
      bool bestOnOne = false;
      for (size_t e : out_[box]) {
        const DiagramEdge& edge = part_.edges[e];
        if (plan.far[e] || edge.kind != EdgeKind::kJump ||
            plan.row[edge.to] <= plan.row[box] || plan.column[edge.to]) {
          continue;
        }
        const bool onOne = TakesCodeOne(edge.label);
        if (best == boxes_ || (onOne && !bestOnOne) ||
            (onOne == bestOnOne && plan.row[edge.to] < plan.row[best])) {
          best = edge.to;
          bestEdge = e;
          bestOnOne = onOne;
        }
      }
      if (best == boxes_) break;
      plan.straight[bestEdge] = true;
      box = best;
    }
  }

  const Diagram& part_;
  size_t boxes_;
  std::vector<std::vector<size_t>> out_;
  std::vector<std::vector<size_t>> in_;
  std::vector<bool> back_;
  std::vector<bool> onPath_;  // the boxes on the search's current path
};

}  // namespace

std::vector<bool> FarEdges(
    const std::vector<long>& row,
    const std::vector<std::pair<size_t, size_t>>& edges) {
  std::vector<bool> far(edges.size(), false);
  const auto span = [&](size_t e) {
    return std::labs(row[edges[e].second] - row[edges[e].first]);
  };
  long hidden = 0;
  for (size_t e = 0; e < edges.size(); ++e) {
    hidden += std::max(0L, span(e) - 1);
  }
  const long budget =
      kSpanBudgetBase + kSpanBudgetPerBox * static_cast<long>(row.size());
  if (hidden <= budget) return far;
  // The shortest edge into each box, which stays drawn.
  std::vector<size_t> shortest(row.size(), edges.size());
  for (size_t e = 0; e < edges.size(); ++e) {
    const auto [from, to] = edges[e];
    if (from == to) continue;
    size_t& kept = shortest[to];
    if (kept == edges.size() || span(e) < span(kept)) kept = e;
  }
  for (size_t e = 0; e < edges.size(); ++e) {
    far[e] = span(e) > kLongestDrawnSpan && shortest[edges[e].second] != e;
  }
  return far;
}

LayoutPlan PlanLayout(const Diagram& part) { return Planner(part).Plan(); }

}  // namespace zemc
