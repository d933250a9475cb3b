// The latches an AIG literal reads within one step (its fan-in cut at
// latches), used to shrink predecessor states.
#ifndef QUORVEX_COIMANAGER_H
#define QUORVEX_COIMANAGER_H

#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "quorvex/AigManager.h"

namespace quorvex {

class Model;

class COIManager {
 public:
  typedef std::unordered_set<literal> NodeSet;

  explicit COIManager(Model* model) : model_(model), ready_(false) {}

  // The root and the constraint as read by a query over steps + 1 time
  // frames: the latches they read within one step, closed steps times under
  // the latches' next-state functions.
  void init(literal root, int steps = 0);
  // Keeps the cube literals in the support of the successors (or, with
  // none, of the root) or of the constraint, in their order.
  void filter(std::vector<literal>& cube, const std::vector<literal>* successors);

 private:
  void do_compute(NodeSet& out);
  void add_step(NodeSet& set);

  Model* model_;
  bool ready_;
  std::unordered_map<literal, NodeSet> cache_;
  NodeSet root_set_;
  NodeSet constraint_set_;
  std::vector<literal> worklist_;
  NodeSet visited_;
};

}  // namespace quorvex

#endif
