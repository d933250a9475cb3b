/*
 * Computes which latches an AIG literal reads in one step and drops from a cube the literals
 * outside that support. init fills the root and constraint sets and empties the per-successor
 * cache, and filter does nothing until it has run. Each walk starts from worklist_, which the
 * caller seeds and do_compute drains.
 */
#include "quorvex/COIManager.h"

#include "quorvex/Model.h"

namespace quorvex {

void COIManager::do_compute(NodeSet& out) {
  visited_.clear();
  while (!worklist_.empty()) {
    const literal n = worklist_.back();
    worklist_.pop_back();
    if (!visited_.insert(n).second) continue;
    const Aig_* rec = aig_node(n);
    if (rec->right != 0) {
      worklist_.push_back(aig_plain(rec->right));
      worklist_.push_back(aig_plain(rec->left));
    } else if (model_->is_statevar(n)) {
      out.insert(n);
    }
  }
}

// The seeds are copied out before do_compute inserts into the same set, and nothing is erased, so
// the set grows to the union over the steps.
void COIManager::add_step(NodeSet& set) {
  worklist_.clear();
  for (literal l : set) worklist_.push_back(aig_plain(model_->next_value(l)));
  do_compute(set);
}

void COIManager::init(literal root, int steps) {
  constraint_set_.clear();
  cache_.clear();
  const literal c = model_->constraint();
  if (c != model_->aigmgr()->aig_true()) {
    worklist_.assign(1, aig_plain(c));
    do_compute(constraint_set_);
  }
  worklist_.assign(1, aig_plain(root));
  root_set_.clear();
  do_compute(root_set_);
  for (int i = 0; i < steps; ++i) {
    add_step(root_set_);
    add_step(constraint_set_);
  }
  ready_ = true;
}

void COIManager::filter(std::vector<literal>& cube, const std::vector<literal>* successors) {
  if (!ready_) return;
  std::vector<const NodeSet*> supports;
  if (successors) {
    for (literal s : *successors) {
      const literal n = aig_plain(s);
      auto it = cache_.find(n);
      if (it == cache_.end()) {
        worklist_.assign(1, n);
        NodeSet support;
        do_compute(support);
        it = cache_.emplace(n, std::move(support)).first;
      }
      // Pointers into cache_ stay valid here because unordered_map never moves its elements when
      // it rehashes.
      supports.push_back(&it->second);
    }
  } else {
    supports.push_back(&root_set_);
  }
  size_t kept = 0;
  for (literal l : cube) {
    const literal n = aig_plain(l);
    bool keep = constraint_set_.count(n) != 0;
    for (size_t i = 0; !keep && i < supports.size(); ++i) keep = supports[i]->count(n) != 0;
    if (keep) cube[kept++] = l;
  }
  cube.resize(kept);
}

}  // namespace quorvex
