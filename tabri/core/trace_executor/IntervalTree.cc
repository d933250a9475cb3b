/*
 * Keeps the set as closed intervals that neither overlap nor touch, merging neighbours on
 * insertion, so that finding a free number takes a single tree search.
 */
#include "tabri/core/trace_executor/IntervalTree.h"

#include <iterator>
#include <map>

#include "korvu/core/node/node.h"

// Lower bound -> upper bound of each interval; the ordered map is the
// search tree.
struct IntervalTree_TAG {
  std::map<int, int> intervals{{0, 0}};
};

IntervalTree_ptr IntervalTree_create() {
  return new IntervalTree_TAG;
}

// With 0..0 and 2..2 stored, inserting 1 stretches the first to 0..1, then absorbs the second and
// leaves 0..2. A number already held changes nothing.
void IntervalTree_insert(IntervalTree_ptr self, int number) {
  auto& m = self->intervals;
  auto next = m.upper_bound(number);  // first interval starting above
  if (next != m.begin()) {
    auto holding = std::prev(next);
    if (number <= holding->second) return;
    if (number == holding->second + 1) {
      holding->second = number;
      if (next != m.end() && next->first == number + 1) {
        holding->second = next->second;
        m.erase(next);
      }
      return;
    }
  }
  // The lower bound is the map key, so growing an interval downwards means erasing it and storing
  // it again.
  if (next != m.end() && next->first == number + 1) {
    const int upper = next->second;
    m.erase(next);
    m[number] = upper;
    return;
  }
  m[number] = number;
}

// The number after an interval is free because intervals never touch: with 0..2 and 5..5, asking
// for 1 gives 3 and asking for 4 gives 4.
int IntervalTree_get_next_not_included_number(const IntervalTree_ptr self, int n) {
  auto next = self->intervals.upper_bound(n);
  if (next == self->intervals.begin()) return n;
  auto holding = std::prev(next);
  return n <= holding->second ? holding->second + 1 : n;
}

node_ptr IntervalTree_get_intervals(const IntervalTree_ptr self, NodeMgr_ptr nodes) {
  node_ptr list = nullptr;
  for (auto it = self->intervals.rbegin(); it != self->intervals.rend(); ++it) {
    list = NodeMgr_cons(
        nodes,
        NodeMgr_new_node(nodes, TWODOTS, NODE_FROM_INT(it->first), NODE_FROM_INT(it->second)),
        list);
  }
  return list;
}

void IntervalTree_destroy(IntervalTree_ptr self) {
  delete self;
}
