// All-SAT enumeration: the search never stops at a model; each one is
// reported, blocked by a clause and the search goes on until no model is
// left.
#include "smtsolver/dpll/DpllPreprocessor.h"
#include "smtsolver/dpll/DpllSolver.h"
#include "smtsolver/dpll/GhostFilter.h"
#include "smtsolver/foundation/Logger.h"

namespace brox {

using dpll::lit_neg;
using dpll::lit_sign;
using dpll::lit_var;
using dpll::mk_lit;

int32_t DpllSolver::allsat(const AllSatModelFoundHook* hook, const std::vector<int32_t>& projection,
                           const LitVec& assumptions, Lit guard) {
  projection_vars = projection;
  allsat_guard = guard;
  allsat_hook = hook;
  allsat_mode = true;
  models_found = 0;
  // However the enumeration ends (the hook or the termination test may
  // throw), the solver leaves all-SAT mode.
  struct Leave {
    DpllSolver* s;
    ~Leave() {
      s->models_found = 0;
      s->allsat_mode = false;
      s->allsat_hook = nullptr;
      s->projection_vars.clear();
      s->allsat_guard = dpll::lit_Undef;
    }
  } leave{this};
  if (next_var() == 0) return -2;
  // A projected variable is counted once it is decided, the atom of an
  // earlier assumption as well.
  const int32_t all = projection.empty() ? next_var() : 0;
  for (int32_t i = 0; i < all; ++i) {
    if (is_assumed_only(i)) set_decision_var(i, true);
  }
  for (int32_t v : projection) {
    if (is_assumed_only(v)) set_decision_var(v, true);
  }
  if (preprocessor != nullptr) {
    // Every projected variable must be decided to be counted: none stays
    // eliminated, and none is eliminated while the enumeration runs. The
    // freeze outlives the call, like the blocking clauses.
    std::vector<int32_t> vars = projection;
    if (vars.empty()) {
      for (int32_t v = 0; v < next_var(); ++v) vars.push_back(v);
    }
    if (!thaw_for_search(vars, nullptr)) {
      make_unsat_after_preprocessing();
      return 0;
    }
  }
  // Without budgets the search only ends unsatisfiable, once every model is
  // blocked.
  return solve(assumptions) ? -2 : models_found;
}

bool DpllSolver::allsat_backjump_and_learn() {
  ++models_found;
  LitVec block;
  auto add = [&](int32_t v) {
    if (proxy_term(v) == nullptr || value_var(v) == l_Undef) return;
    block.push_back(mk_lit(v, value_var(v) == l_True));
  };
  if (projection_vars.empty()) {
    for (int32_t v = 0; v < next_var(); ++v) add(v);
  } else {
    for (int32_t v : projection_vars) add(v);
  }
  if (config->allsat_minimize_model && ghost_filter != nullptr) {
    // The blocking clause only needs the literals the told clauses need:
    // the others' variables are left open in the reported cube.
    model.assign(assigns.begin(), assigns.end());
    const size_t orig = block.size();
    const std::vector<uint8_t> assumed = assumed_vars();
    size_t j = 0;
    for (Lit l : block) {
      const int32_t v = lit_var(l);
      if (level[v] > num_backtrack_points() && assumed[v] == 0 && drop_from_model(v)) continue;
      block[j++] = l;
    }
    block.resize(j);
    log(4) << "allsat minimization, orig: " << orig << ", now: " << j << endlog;
  }
  if (allsat_hook != nullptr) {
    model_lits.clear();
    for (Lit l : block) model_lits.emplace_back(proxy_term(lit_var(l)), !lit_sign(l));
    if (!(*allsat_hook)(model_lits)) throw interrupted("AllSat hook returned false, aborting");
  }
  if (num_backtrack_points() > 0) block.push_back(lit_neg(btpoint_lits.back()));
  if (allsat_guard != dpll::lit_Undef) block.push_back(allsat_guard);
  sort_theory_clause(block.data(), block.size());
  if (block.empty()) return false;
  Clause* c = make_clause(block.data(), block.size(), true, false);
  // Conflict analysis resolves on the blocking clause, so it is a leaf of
  // the proof even when duplicates are allowed and the clause is not kept.
  if (proof_logging) store_hyp_proof(c);
  if (ghost_filter != nullptr) ghost_filter->tell_clause(c);
  if (!config->allsat_allow_duplicates) {
    // The extra reference keeps clause-database reduction away from it.
    c->retain();
    clauses_.push_back(c);
    if (c->size() >= 2) attach_clause(c);
  }
  return backjump_and_learn(c);
}

}  // namespace brox
