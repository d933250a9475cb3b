#include "smtsolver/proofs/Interpolator.h"

#include <algorithm>
#include <iostream>

#include "smtsolver/dpll/DpllProof.h"
#include "smtsolver/dpll/DpllSolver.h"
#include "smtsolver/dpll/InterfaceEquality.h"
#include "smtsolver/dpll/TheoryManager.h"
#include "smtsolver/proofs/AtomClassifier.h"
#include "smtsolver/proofs/EqItpMap.h"
#include "smtsolver/proofs/TheoryAtomClassifier.h"
#include "smtsolver/terms/TermManager.h"

namespace brox::itp {

using dpll::proof::AssumptionHyp;
using dpll::proof::BooleanResolutionChain;
using dpll::proof::ClauseHyp;
using dpll::proof::TheoryLemma;
using dpll::proof::TheoryProof;

Interpolator::Interpolator(DpllSolver* solver, TheoryManager* theory_manager,
                           AtomClassifier* classifier)
    : solver(solver), theory_manager(theory_manager), classifier(classifier) {}

TermManager* Interpolator::manager() const {
  return solver->get_term_manager();
}

const Term_* Interpolator::lit_term(dpll::Lit l) const {
  const Term_* atom = solver->proxy_term(dpll::lit_var(l));
  if (atom == nullptr) return nullptr;
  return dpll::lit_sign(l) ? manager()->make_not(atom) : atom;
}

int32_t Interpolator::color_mcmillan(int32_t v) const {
  return classifier->atom_is_of_B(v) ? COLOR_B : COLOR_A;
}

int32_t Interpolator::color_symmetric(int32_t v) const {
  if (classifier->atom_is_of_A(v)) return classifier->atom_is_of_B(v) ? COLOR_AB : COLOR_A;
  return classifier->is_btpoint_atom(v) ? COLOR_A : COLOR_B;
}

int32_t Interpolator::color_mcmillan_prime(int32_t v) const {
  return classifier->atom_is_of_A(v) || classifier->is_btpoint_atom(v) ? COLOR_A : COLOR_B;
}

int32_t Interpolator::color(int32_t v) const {
  switch (algorithm) {
    case MCMILLAN:
      return color_mcmillan(v);
    case SYMMETRIC:
      return color_symmetric(v);
    case MCMILLAN_PRIME:
      return color_mcmillan_prime(v);
  }
  return COLOR_NONE;
}

Interpolator::Color Interpolator::join(Color a, Color b) {
  if (a == b || b == COLOR_NONE) return a;
  if (a == COLOR_NONE) return b;
  return COLOR_AB;
}

Interpolator::Color Interpolator::meet(Color a, Color b) {
  if (a == b || b == COLOR_AB) return a;
  if (a == COLOR_AB) return b;
  return COLOR_NONE;
}

const Term_* Interpolator::get_projection(const ClauseHyp* hyp, Color c) {
  TermManager* m = manager();
  const Term_* out = nullptr;
  const dpll::Clause& k = *hyp->clause;
  for (uint32_t i = 0; i < k.size(); ++i) {
    const int32_t v = dpll::lit_var(k[i]);
    // A backtrack point's literal is false while its point is open, and
    // the refutation assumed it so. Under shallow incrementality the point
    // is a named label constant that guards the clauses of both sides:
    // taken, it would put an internal label the user never declared into
    // the interpolant.
    if (classifier->is_btpoint_atom(v)) continue;
    const int32_t e = color(v);
    if (e != c && e != COLOR_NONE && c != COLOR_AB) continue;
    const Term_* t = lit_term(k[i]);
    if (t == nullptr) throw error("Invalid proxy for global atom");
    out = out == nullptr ? t : m->make_or(out, t);
  }
  return out == nullptr ? m->false_term : out;
}

const Term_* Interpolator::hyp_interpolant(ClauseHyp* hyp) {
  TermManager* m = manager();
  if (classifier->is_of_A(hyp->clause)) return get_projection(hyp, COLOR_B);
  if (classifier->is_of_B(hyp->clause)) return m->make_not(get_projection(hyp, COLOR_A));
  if (dynamic_cast<AssumptionHyp*>(hyp) == nullptr) {
    throw error("Hypothesis belongs neither to A nor to B");
  }
  const int32_t v = dpll::lit_var((*hyp->clause)[0]);
  if (classifier->is_btpoint_atom(v)) return m->false_term;
  switch (color(v)) {
    case COLOR_A:
      return get_projection(hyp, COLOR_B);
    case COLOR_B:
    // An assumption over an atom both sides share is a unit of B, the side
    // the query does not name: a clause of B is one whatever its literals'
    // colours.
    case COLOR_AB:
      return m->make_not(get_projection(hyp, COLOR_A));
    default:
      throw error("Unclassified assumption literal");
  }
}

// A neutral operand leaves the other one as it is, which is what the term
// manager's simplification returns too; testing for it first saves the
// construction that a third of the steps of a long refutation would make.
const Term_* Interpolator::conjoin(const Term_* a, const Term_* b) const {
  TermManager* m = manager();
  if (b == m->true_term) return a;
  if (a == m->true_term) return b;
  return m->make_and(a, b);
}

const Term_* Interpolator::disjoin(const Term_* a, const Term_* b) const {
  TermManager* m = manager();
  if (b == m->false_term) return a;
  if (a == m->false_term) return b;
  return m->make_or(a, b);
}

const Term_* Interpolator::chain_interpolant(const BooleanResolutionChain* chain) {
  TermManager* m = manager();
  const Term_* itp = find_in_cache(chain->first);
  for (const auto& [pivot, p] : chain->steps) {
    const Term_* step = find_in_cache(p);
    const int32_t v = dpll::lit_var(pivot);
    if (classifier->is_btpoint_atom(v)) {
      itp = disjoin(itp, step);
      continue;
    }
    switch (color(v)) {
      case COLOR_A:
        itp = disjoin(itp, step);
        break;
      case COLOR_B:
        itp = conjoin(itp, step);
        break;
      case COLOR_AB: {
        const Term_* x = lit_term(dpll::lit_neg(pivot));
        itp = m->make_and(m->make_or(x, itp), m->make_or(m->make_not(x), step));
        break;
      }
      default:
        throw error("Unclassified pivot variable");
    }
  }
  return itp;
}

// An atom of no group that the caller gave a side (an assumed one, or one a
// theory made: AtomClassifier::place_unheld_atoms) is no interface equality
// of theory combination: a chain resolving on it first combines as any other.
bool Interpolator::is_ie_local_root(const BooleanResolutionChain* chain) const {
  if (chain->steps.empty()) return false;
  const int32_t v = dpll::lit_var(chain->steps.front().first);
  if (classifier->has_atom(v) || classifier->is_btpoint_atom(v)) return false;
  return !classifier->atom_is_of_A(v) && !classifier->atom_is_of_B(v);
}

const Term_* Interpolator::find_in_cache(proof::Proof* p) const {
  auto it = cache.find(p);
  return it == cache.end() ? nullptr : it->second;
}

// A chain whose premises were pushed is marked on the stack: when it is back
// on top, all of them have their interpolants, and they need no second
// look-up before its own is built.
const Term_* Interpolator::get_interpolant(proof::Proof* root, Algorithm a) {
  algorithm = a;
  struct Entry {
    proof::Proof* node;
    BooleanResolutionChain* expanded;
  };
  std::vector<Entry> stack{Entry{root, nullptr}};
  while (!stack.empty()) {
    const Entry e = stack.back();
    proof::Proof* n = e.node;
    if (cache.contains(n)) {
      stack.pop_back();
      continue;
    }
    if (e.expanded != nullptr) {
      stack.pop_back();
      store_in_cache(n, chain_interpolant(e.expanded));
      continue;
    }
    if (auto* hyp = dynamic_cast<ClauseHyp*>(n)) {
      stack.pop_back();
      store_in_cache(n, hyp_interpolant(hyp));
      continue;
    }
    if (auto* chain = dynamic_cast<BooleanResolutionChain*>(n)) {
      if (is_ie_local_root(chain)) {
        stack.pop_back();
        store_in_cache(n, get_ie_local_interpolant(chain));
        continue;
      }
      stack.back().expanded = chain;
      if (!cache.contains(chain->first)) stack.push_back(Entry{chain->first, nullptr});
      for (const auto& step : chain->steps) {
        if (!cache.contains(step.second)) stack.push_back(Entry{step.second, nullptr});
      }
      continue;
    }
    // Choice: everything else is taken for a theory lemma; the refutations
    // hold no other kind of node.
    auto* lemma = static_cast<TheoryLemma*>(n);
    stack.pop_back();
    TheoryAtomClassifier tc(classifier);
    tc.set_shared_atoms_to_A(algorithm == MCMILLAN_PRIME);
    tc.add_clause(*lemma->clause, false);
    store_in_cache(n, theory_manager->get_theory_interpolant(&tc, lemma->proof));
  }
  const Term_* result = find_in_cache(root);
  cache.clear();
  return result;
}

void Interpolator::release_split_proofs() {
  while (!split_proofs.empty()) {
    proof::unref(split_proofs.back());
    split_proofs.pop_back();
  }
}

const Term_* Interpolator::get_ie_local_interpolant(BooleanResolutionChain* root) {
  TermManager* m = manager();
  hsh::HashMap<proof::Proof*, std::pair<const Term_*, const Term_*>> memo;
  EqItpMap splits(m);
  std::vector<proof::Proof*> stack{root};
  try {
    while (!stack.empty()) {
      proof::Proof* n = stack.back();
      if (memo.contains(n)) {
        stack.pop_back();
        continue;
      }
      if (auto* lemma = dynamic_cast<TheoryLemma*>(n)) {
        stack.pop_back();
        TheoryAtomClassifier tc(classifier);
        tc.set_shared_atoms_to_A(algorithm == MCMILLAN_PRIME);
        tc.add_clause(*lemma->clause, true);
        splits.set_classifier(&tc);
        const std::pair<TheoryProof*, TheoryProof*> parts =
            theory_manager->split_mixed_proof(&tc, lemma->proof, splits);
        split_proofs.push_back(parts.first);
        if (parts.second != nullptr) split_proofs.push_back(parts.second);
        const Term_* i1 = theory_manager->get_theory_interpolant(&tc, parts.first);
        const Term_* i2 = parts.second == nullptr
                              ? nullptr
                              : theory_manager->get_theory_interpolant(&tc, parts.second);
        memo[n] = {i1, i2};
        splits.set_classifier(nullptr);
        continue;
      }
      auto* chain = dynamic_cast<BooleanResolutionChain*>(n);
      if (chain == nullptr) throw error("Unexpected proof node in a ie-local subproof");
      for (const auto& step : chain->steps) {
        const Term_* atom = solver->proxy_term(dpll::lit_var(step.first));
        if (dpll::lit_sign(step.first) || atom == nullptr || !classifier->term_is_mixed(atom)) {
          throw error("can't build ie-local interpolant");
        }
      }
      const size_t before = stack.size();
      if (!memo.contains(chain->first)) stack.push_back(chain->first);
      for (const auto& step : chain->steps) {
        if (!memo.contains(step.second)) stack.push_back(step.second);
      }
      if (stack.size() != before) continue;
      stack.pop_back();
      const Term_* itp = memo[chain->first].first;
      // Resolving on an equality: its colour decides how the antecedent's
      // interpolant joins the running one.
      auto resolve = [&](const Term_* eq, const Term_* a) {
        if (classifier->term_is_B_pure(eq)) {
          itp = m->make_and(itp, a);
        } else if (classifier->term_is_A_pure(eq)) {
          itp = m->make_or(itp, a);
        } else {
          throw error("cur_eq unknown to the classifier");
        }
      };
      for (const auto& [pivot, p] : chain->steps) {
        const auto [a, b] = memo[p];
        const Term_* eq = solver->proxy_term(dpll::lit_var(pivot));
        const EqItpInfo* info = splits.find(eq);
        if (info == nullptr) {
          resolve(eq, a);
          continue;
        }
        // A split equality x = y stands for its halves x = t and t = y, each
        // proved by its own part of the lemma: the step resolves on both in
        // turn, the A half with the first part's interpolant and the B half
        // with the second's. Joining the two parts first and taking the
        // join under the B half alone loses the A part's condition: the
        // result no longer follows from A. A half that is missing cannot be
        // made up, so it is an error, not a guess.
        if (b == nullptr) throw error("missing second interpolant of a split equality");
        resolve(make_interface_equality(m, info->A, info->C), a);
        resolve(make_interface_equality(m, info->B, info->C), b);
      }
      memo[n] = {itp, nullptr};
    }
  } catch (...) {
    splits.set_classifier(nullptr);
    release_split_proofs();
    throw;
  }
  const Term_* result = memo[root].first;
  release_split_proofs();
  return result;
}

// ---- diagnostics -------------------------------------------------------

Interpolator::LitSet Interpolator::get_lit_set(const dpll::Clause& c) {
  LitSet out;
  for (uint32_t i = 0; i < c.size(); ++i) out.insert(c[i]);
  return out;
}

Interpolator::LitSet Interpolator::get_resolution(const BooleanResolutionChain* chain,
                                                  hsh::HashMap<proof::Proof*, LitSet>& sets) {
  LitSet out = sets[chain->first];
  for (const auto& [pivot, p] : chain->steps) {
    out.erase(dpll::lit_neg(pivot));
    for (dpll::Lit l : sets[p]) out.insert(l);
    out.erase(pivot);
  }
  return out;
}

const Term_* Interpolator::get_term(const dpll::Clause& c) {
  TermManager* m = manager();
  const Term_* out = m->false_term;
  for (uint32_t i = 0; i < c.size(); ++i) {
    const Term_* t = lit_term(c[i]);
    if (t != nullptr) out = m->make_or(out, t);
  }
  return out;
}

std::pair<const Term_*, const Term_*> Interpolator::get_AB(BooleanResolutionChain* chain) {
  TermManager* m = manager();
  const Term_* a = m->true_term;
  const Term_* b = m->true_term;
  hsh::HashSet<proof::Proof*> seen;
  std::vector<proof::Proof*> stack{chain};
  while (!stack.empty()) {
    proof::Proof* n = stack.back();
    stack.pop_back();
    if (!seen.insert(n).second) continue;
    if (auto* c = dynamic_cast<BooleanResolutionChain*>(n)) {
      stack.push_back(c->first);
      for (const auto& step : c->steps) stack.push_back(step.second);
    } else if (auto* hyp = dynamic_cast<ClauseHyp*>(n)) {
      if (classifier->is_of_A(hyp->clause)) {
        a = m->make_and(a, get_term(*hyp->clause));
      } else if (classifier->is_of_B(hyp->clause)) {
        b = m->make_and(b, get_term(*hyp->clause));
      }
    }
  }
  return {a, b};
}

void Interpolator::dump_lit_set(const LitSet& s) {
  std::vector<dpll::Lit> lits;
  for (dpll::Lit l : s) lits.push_back(l);
  std::sort(lits.begin(), lits.end());
  for (dpll::Lit l : lits) std::cout << (dpll::lit_sign(l) ? "~" : "") << dpll::lit_var(l) << " ";
  std::cout << std::endl;
}

}  // namespace brox::itp
