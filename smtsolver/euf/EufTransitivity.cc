// Transitivity learning: the equalities the engine derives along a
// conflict's path become atoms of the search, so that conflicts along
// different paths from the same term share them.
#include <algorithm>

#include "smtsolver/euf/EufSolverInterface.h"
#include "smtsolver/terms/TermManager.h"

namespace brox {

// Only over sorts no other solver interprets, whose equalities are EUF's
// alone (a new atom costs no other solver anything), and only while proofs
// are off: the lemmas have no equality proof of their own. A path of two
// edges would give back the conflict itself.
void EufSolverInterface::learn_transitivity() {
  if (euf_solver->proofs_enabled) return;
  if (!euf_solver->conflict_equality_path(path_nodes, path_edges) || path_edges.size() < 3) {
    return;
  }
  if (!euf_solver->is_uninterpreted_sort(path_nodes[0]->get_type())) return;
  // Congruences and equalities another solver sent are no literals of the
  // search.
  for (const Term_* e : path_edges) {
    if (e == nullptr || theory_eqs.contains(TheoryLit(e))) return;
  }
  // The path is read from the end that already anchors more lemmas. A
  // conflict on a lemma's own conclusion then walks its anchor's path again
  // and finds its steps made; read from the other end, every such conflict
  // would start a new anchor with a lemma per node of a path that may run
  // the whole chain.
  const bool root_back = trans_roots.contains(path_nodes.back());
  if (root_back != trans_roots.contains(path_nodes[0])
          ? root_back
          : anchor_lemmas(path_nodes.back()) > anchor_lemmas(path_nodes[0])) {
    std::reverse(path_nodes.begin(), path_nodes.end());
    std::reverse(path_edges.begin(), path_edges.end());
  }
  const Term_* anchor = path_nodes[0];
  // A path of more than three edges gives its anchor a lemma per node.
  // Only a disequality that holds at the base level makes such an anchor (a
  // root) worth it: one asserted on the way is a passing state of the
  // search, and its path may be a detour through other anchors' derived
  // equalities around a whole chain, whose conflicts would each start yet
  // another anchor. Each conflict on a root's conclusions starts from the
  // root and adds only the steps its path does not share; three edges
  // (two lemmas) are learnt from any anchor.
  if (path_edges.size() > 3 && !trans_roots.contains(anchor)) {
    if (!base_disequalities.contains(euf_solver->get_conflict_atom())) return;
    trans_roots.insert(anchor);
  }
  // Most steps of a path were made by earlier conflicts; their conclusions
  // are built only where a new step needs them (the terms exist already
  // otherwise, so the order terms are made in stays as it was).
  for (size_t k = 1; k < path_edges.size(); ++k) {
    const TransStep step{anchor, path_nodes[k], path_nodes[k + 1]};
    if (!trans_made.insert(step).second) continue;
    const Term_* reached = k == 1 ? path_edges[0] : manager->make_equal(anchor, path_nodes[k]);
    const Term_* conclusion = manager->make_equal(anchor, path_nodes[k + 1]);
    trans_queue.push_back(TransLemma{step, reached, path_edges[k], conclusion});
    ++trans_anchors[anchor];
  }
}

uint32_t EufSolverInterface::anchor_lemmas(const Term_* t) const {
  auto it = trans_anchors.find(t);
  return it != trans_anchors.end() ? it->second : 0;
}

uint64_t EufSolverInterface::make_trans_lemma(LitList& out) {
  const TransLemma l = trans_queue.front();
  trans_queue.pop_front();
  const uint64_t id = new_dyn_ack_id();
  trans_lemmas[id] = l.step;
  out.emplace_back(l.reached, true);
  out.emplace_back(l.edge, true);
  out.emplace_back(l.conclusion, false);
  return id;
}

bool EufSolverInterface::retract_trans_lemma(uint64_t id) {
  auto it = trans_lemmas.find(id);
  if (it == trans_lemmas.end()) return false;
  trans_made.erase(it->second);
  const Term_* anchor = it->second.anchor;
  if (trans_anchors.contains(anchor) && --trans_anchors[anchor] == 0) trans_anchors.erase(anchor);
  trans_lemmas.erase(it);
  return true;
}

}  // namespace brox
