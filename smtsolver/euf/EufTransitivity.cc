// Transitivity learning: the equalities the engine derives along a
// conflict's path become atoms of the search, so that conflicts along
// different paths from the same term share them.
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
  const Term_* anchor = path_nodes[0];
  const Term_* reached = path_edges[0];
  for (size_t k = 1; k < path_edges.size(); ++k) {
    const TransStep step{anchor, path_nodes[k], path_nodes[k + 1]};
    const Term_* conclusion = manager->make_equal(anchor, path_nodes[k + 1]);
    if (trans_made.insert(step).second) {
      trans_queue.push_back(TransLemma{step, reached, path_edges[k], conclusion});
    }
    reached = conclusion;
  }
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
  trans_lemmas.erase(it);
  return true;
}

}  // namespace brox
