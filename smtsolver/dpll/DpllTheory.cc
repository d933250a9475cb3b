// The engine's meeting points with the theories: proxies of atoms, and the
// steps of the search that consult the theory manager.
#include "smtsolver/dpll/DpllSolver.h"
#include "smtsolver/foundation/Logger.h"
#include "smtsolver/terms/TermBank.h"

namespace brox {

using dpll::lit_var;

bool DpllSolver::make_proxy(const Term_* atom, int32_t& var) {
  auto it = proxy_map.find(atom);
  if (it != proxy_map.end()) {
    var = it->second;
    return false;
  }
  var = new_var();
  if (proxy_terms.size() <= static_cast<size_t>(var)) {
    proxy_terms.resize(std::max(proxy_terms.size() * 2, static_cast<size_t>(var) + 1), nullptr);
  }
  proxy_terms[var] = atom;
  proxy_map.insert({atom, var});
  log(4) << "proxied term: " << atom << ", with var: " << var << endlog;
  return true;
}

void DpllSolver::unproxy(int32_t var) {
  if (var >= static_cast<int32_t>(proxy_terms.size()) || proxy_terms[var] == nullptr) return;
  proxy_map.erase(proxy_terms[var]);
  proxy_terms[var] = nullptr;
}

void DpllSolver::check_theory(bool) {}

bool DpllSolver::enqueue_theory_implications() {
  return false;
}

int DpllSolver::add_theory_lemmas() {
  return 2;
}

DpllSolver::Clause* DpllSolver::get_theory_conflict() {
  return nullptr;
}

DpllSolver::Clause* DpllSolver::get_theory_reason(Lit, bool) {
  return nullptr;
}

bool DpllSolver::pending_theory_lemmas() {
  return false;
}

uint32_t DpllSolver::next_theory_lemma(LitVec&, bool&, bool&) {
  return 0;
}

void DpllSolver::retract_theory_lemma(uint32_t) {}

DpllSolver::Clause* DpllSolver::theory_conflict_clause() {
  return nullptr;
}

void DpllSolver::open_theory_level() {}

void DpllSolver::cancel_theory_until(int32_t) {}

int32_t DpllSolver::theory_model_backtrack_level() {
  return -1;
}

void DpllSolver::build_theory_model() {}

void DpllSolver::push_theory_point() {}

void DpllSolver::pop_theory_point() {}

void DpllSolver::retract_theory_atom(const Term_*, int32_t) {}

}  // namespace brox
