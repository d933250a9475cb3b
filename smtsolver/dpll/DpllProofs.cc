// Resolution proofs of the search: the proof map of every clause the solver
// holds, assumption units and the refutation built from a conflict at the
// top.
#include <algorithm>

#include "smtsolver/dpll/DpllProof.h"
#include "smtsolver/dpll/DpllSolver.h"
#include "smtsolver/proofs/ProofSimplifier.h"

namespace brox {

using dpll::lit_var;
using dpll::proof::AssumptionHyp;
using dpll::proof::BooleanResolutionChain;
using dpll::proof::ClauseHyp;

// Adopts the caller's reference on p. The map holds one proof per clause id, and insert leaves an
// existing entry alone, so a later proof for the same clause must replace the earlier one by hand
// and drop its reference.
void DpllSolver::store_proof(Clause* c, proof::Proof* p) {
  auto [it, fresh] = proof_map.insert({c->get_id(), p});
  if (!fresh) {
    proof::unref(it->second);
    it->second = p;
  }
}

void DpllSolver::store_hyp_proof(Clause* c) {
  store_proof(c, new ClauseHyp(c));
}

// Hands out a borrowed node, or null for a clause without a stored proof. A caller that gives it
// to an adopting chain takes a reference first.
proof::Proof* DpllSolver::get_proof_of(const Clause* c) const {
  auto it = proof_map.find(c->get_id());
  return it == proof_map.end() ? nullptr : it->second;
}

void DpllSolver::delete_proof(const Clause* c) {
  auto it = proof_map.find(c->get_id());
  if (it == proof_map.end()) return;
  proof::Proof* p = it->second;
  // The entry goes first, so the map holds no pointer to a node whose destructor may be running.
  proof_map.erase(it);
  proof::unref(p);
}

void DpllSolver::keep_unit_proof_clause(Clause* c) {
  c->retain();
  unit_proof_clauses.push_back(c);
}

void DpllSolver::refute_empty_clause() {
  if (!proof_logging) return;
  Clause* c = make_clause(nullptr, 0, false, false);
  unit_proof_clauses.push_back(c);
  store_hyp_proof(c);
  build_toplevel_conflict_proof(c);
}

void DpllSolver::create_assumption_proof(Lit l) {
  Clause* c = make_clause(&l, 1, false, false);
  unit_proof_clauses.push_back(c);
  store_proof(c, new AssumptionHyp(c));
  // With a unit reason the trail walk resolves the assumption away instead of skipping it like a
  // decision. build_toplevel_conflict_proof takes the reason back afterwards.
  reason[lit_var(l)] = c;
}

void DpllSolver::release_refutation() {
  proof::unref(refutation);
  refutation = nullptr;
  refutation_simplified = false;
}

void DpllSolver::build_toplevel_conflict_proof(Clause* conflict) {
  LitVec assumed;
  if (proof_logging) {
    for (Lit b : btpoint_lits) {
      const int32_t v = lit_var(b);
      if (value(b) == l_True && reason[v] == nullptr) {
        create_assumption_proof(b);
        assumed.push_back(b);
      }
    }
  } else if (!config->store_tlemmas) {
    return;
  }
  for (Lit l : *conflict) seen[lit_var(l)] = 1;
  BooleanResolutionChain* chain =
      proof_logging ? new BooleanResolutionChain(proof::ref(get_proof_of(conflict))) : nullptr;
  // Walking backwards meets a literal before those its reason rests on. With trail a, b, conflict
  // (not a or not b) and reason (b or not a) for b, the step on b leaves a marked, and a unit
  // reason for a then closes the chain.
  for (size_t i = trail.size(); i-- > 0;) {
    const Lit t = trail[i];
    const int32_t v = lit_var(t);
    if (seen[v] == 0) continue;
    seen[v] = 0;
    Clause* r = reason[v];
    if (r == lazy_reason) {
      r = get_theory_reason(t, true);
      if (i > 0 || proof_logging) reason[v] = r;
    }
    if (r == nullptr) continue;
    if (chain != nullptr) chain->add_to_chain(t, proof::ref(get_proof_of(r)));
    // The implied literal is not always first in a reason; every other
    // literal is one the resolution brings in.
    for (Lit x : *r) {
      if (lit_var(x) != v) seen[lit_var(x)] = 1;
    }
  }
  if (chain == nullptr) return;
  release_refutation();
  refutation = chain;
  for (auto it = assumed.rbegin(); it != assumed.rend(); ++it) {
    const int32_t v = lit_var(*it);
    Clause* unit = reason[v];
    reason[v] = nullptr;
    auto pos = std::find(unit_proof_clauses.rbegin(), unit_proof_clauses.rend(), unit);
    // A reverse iterator's base lies one element past it, so the base of the next one is the unit
    // itself. The chain holds its own references on the proofs dropped here.
    unit_proof_clauses.erase(std::next(pos).base());
    delete_proof(unit);
    unit->release();
  }
}

void DpllSolver::build_toplevel_conflict_proof(Lit l) {
  Clause* c = make_clause(&l, 1, false, false);
  if (!proof_logging) {
    build_toplevel_conflict_proof(c);
    c->release();
    return;
  }
  unit_proof_clauses.push_back(c);
  store_proof(c, new AssumptionHyp(c));
  build_toplevel_conflict_proof(c);
}

proof::Proof* DpllSolver::get_unsat_proof() {
  if (config->proof_simplification && refutation != nullptr && !refutation_simplified) {
    proof::Proof* simpler = proof::ProofSimplifier().simplify(refutation);
    proof::unref(refutation);
    refutation = simpler;
    // Repeated calls return the same simplified proof until release_refutation clears the flag.
    refutation_simplified = true;
  }
  return refutation;
}

}  // namespace brox
