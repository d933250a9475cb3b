/*
 * Keeps asserted formulas on a stack, with a null entry for each open backtrack point, and traces
 * a refutation back to entries of that stack. Clauses are tied to stack positions as they are
 * made, or, in label mode, each formula gets a label literal at the same index. begin() and end()
 * compute the core on demand by one of three routes and keep it until a new check or a pop makes
 * it stale. The proof route uses CNFUnsatCoreStore, which walks the resolution proof and gathers
 * its clause leaves.
 */
#include "smtsolver/proofs/UnsatCoreStore.h"

#include <algorithm>
#include <string>

#include "smtsolver/dpll/DpllProof.h"
#include "smtsolver/dpll/DpllSolver.h"
#include "smtsolver/foundation/Sort.h"
#include "smtsolver/terms/TermBank.h"
#include "smtsolver/terms/TermManager.h"

namespace brox {

using dpll::Clause;
using dpll::Lit;
using dpll::lit_Undef;

// ---- clauses of a proof -------------------------------------------------

CNFUnsatCoreStore::CNFUnsatCoreStore(proof::Proof* r) : root(proof::ref(r)) {}

CNFUnsatCoreStore::~CNFUnsatCoreStore() {
  for (Clause* c : clauses) c->release();
  proof::unref(root);
}

CNFUnsatCoreStore::iterator CNFUnsatCoreStore::begin() {
  if (!computed) compute();
  return clauses.cbegin();
}

CNFUnsatCoreStore::iterator CNFUnsatCoreStore::end() {
  if (!computed) compute();
  return clauses.cend();
}

// Each run appends to `clauses` and takes a reference on every leaf's clause; the flag lets
// begin() and end() trigger it just once.
void CNFUnsatCoreStore::compute() {
  computed = true;
  // An explicit stack: refutations are far deeper than the call stack.
  std::vector<const proof::Proof*> stack{root};
  hsh::HashSet<const proof::Proof*> visited;
  while (!stack.empty()) {
    const proof::Proof* n = stack.back();
    stack.pop_back();
    if (!visited.insert(n).second || n == nullptr) continue;
    // A chain's premises are `first` and the second member of each step. Nodes that are neither
    // chains nor clause hypotheses add nothing to the result.
    if (auto* chain = dynamic_cast<const dpll::proof::BooleanResolutionChain*>(n)) {
      stack.push_back(chain->first);
      for (const auto& step : chain->steps) stack.push_back(step.second);
    } else if (auto* hyp = dynamic_cast<const dpll::proof::ClauseHyp*>(n)) {
      hyp->clause->retain();
      clauses.push_back(hyp->clause);
    }
  }
}

// ---- the store ----------------------------------------------------------

UnsatCoreStore::UnsatCoreStore(DpllSolver* s) : solver(s) {
  use_labels = s->get_config()->config->unsat_core_generation == 3;
}

UnsatCoreStore::~UnsatCoreStore() {
  // The two clause maps hold the same clauses under a single reference, so releasing through one
  // of them is enough.
  for (auto& entry : clause_formula) entry.first->release();
  for (Clause* c : background) c->release();
}

const Term_* UnsatCoreStore::add_formula(const Term_* f) {
  formulas.push_back(f);
  TermManager* m = solver->get_term_manager();
  if (!computed && f->get_symbol() == m->false_symbol) set_trivial_unsat_core();
  newest_label = nullptr;
  if (!use_labels) return f;
  const Term_* label = create_label();
  int32_t var = -1;
  solver->make_proxy(label, var);
  // The label is stored negated, the form in which it turns up in a final conflict;
  // get_assumptions() negates it back. With label variable 7, the solver assumes 7 and a conflict
  // holding not 7 selects this formula.
  labels.push_back(dpll::mk_lit(var, true));
  return m->make_or(m->make_not(label), f);
}

const Term_* UnsatCoreStore::create_label() {
  TermManager* m = solver->get_term_manager();
  // The label is not yet in `labels`, so the suffix equals the formula's position, with backtrack
  // markers counted in.
  const std::string name = ".{uclbl}" + std::to_string(labels.size());
  const Term_* label = m->make_constant(m->make_symbol(name, m->bool_type));
  label_terms.insert(label);
  newest_label = label;
  return label;
}

// Takes the topmost formula, skipping markers, and the first call wins until that formula is
// popped. With no formula on the stack nothing is set.
void UnsatCoreStore::set_trivial_unsat_core() {
  if (trivial_index >= 0) return;
  for (size_t i = formulas.size(); i-- > 0;) {
    if (formulas[i] == nullptr) continue;
    trivial_index = static_cast<int32_t>(i);
    computed = true;
    core.clear();
    core.insert(formulas[i]);
    return;
  }
}

void UnsatCoreStore::new_check() {
  if (trivial_index >= 0) return;
  computed = false;
  core.clear();
}

void UnsatCoreStore::push_backtrack_point() {
  formulas.push_back(nullptr);
  // The placeholder keeps `labels` and `formulas` index for index, which compute_from_labels()
  // relies on.
  if (use_labels) labels.push_back(lit_Undef);
  background_marks.push_back(background.size());
}

// Undoes everything down to and including the newest marker. With formulas [f0, null, f2, f3] and
// 5 background clauses over a mark of 3, two background clauses are released, f3, f2 and the
// marker go, and f0 stays. With no marker the whole stack is emptied.
void UnsatCoreStore::pop_backtrack_point() {
  if (trivial_index < 0) {
    computed = false;
    core.clear();
  }
  if (!background_marks.empty()) {
    const size_t mark = background_marks.back();
    background_marks.pop_back();
    while (background.size() > mark) {
      background.back()->release();
      background.pop_back();
    }
  }
  while (!formulas.empty()) {
    const Term_* f = formulas.back();
    const bool marker = f == nullptr;
    const auto position = static_cast<uint32_t>(formulas.size() - 1);
    if (!marker) {
      auto it = formula_clauses.find(position);
      if (it != formula_clauses.end()) {
        for (Clause* c : it->second) {
          // The entry must go before the release, which may drop the last reference to the clause
          // that serves as its key.
          clause_formula.erase(c);
          c->release();
        }
        formula_clauses.erase(it);
      }
      // The trivially false formula itself is leaving, so the core can no longer rest on it.
      if (static_cast<int32_t>(position) == trivial_index) {
        computed = false;
        trivial_index = -1;
        core.clear();
      }
    }
    formulas.pop_back();
    if (use_labels) labels.pop_back();
    if (marker) return;
  }
}

void UnsatCoreStore::add_clause(Clause* c) {
  // A clause made with no formula recorded on top belongs to none.
  if (use_labels || formulas.empty() || formulas.back() == nullptr) return;
  const auto position = static_cast<uint32_t>(formulas.size() - 1);
  auto [it, fresh] = clause_formula.insert({c, position});
  // A clause handed again stays with the formula that first made it: that
  // formula stands lower on the stack and outlives the newer one, so the
  // clause's record is not lost when the newer formula is popped while the
  // clause itself lives on.
  if (!fresh) return;
  // The reference is taken only for a new record, to match the single release on pop or
  // destruction.
  c->retain();
  formula_clauses[position].insert(c);
}

void UnsatCoreStore::add_background_clause(Clause* c) {
  if (use_labels) return;
  // There is no check for duplicates: a clause handed twice is held twice and released twice.
  c->retain();
  background.push_back(c);
}

// Appends to `out` without clearing it; outside label mode it returns false and leaves `out`
// alone.
bool UnsatCoreStore::get_assumptions(std::vector<Lit>& out) const {
  if (!use_labels) return false;
  for (Lit l : labels) {
    if (l != lit_Undef) out.push_back(dpll::lit_neg(l));
  }
  return true;
}

UnsatCoreStore::iterator UnsatCoreStore::begin() {
  if (!computed) compute();
  return core.begin();
}

UnsatCoreStore::iterator UnsatCoreStore::end() {
  if (!computed) compute();
  return core.end();
}

// A failed computation leaves the store not computed, so the next request
// reports the failure again instead of handing out an empty core.
void UnsatCoreStore::compute() {
  core.clear();
  if (use_labels) {
    compute_from_labels();
  } else if (external_core_extractor != nullptr) {
    compute_external();
  } else {
    compute_from_proof();
  }
  computed = true;
}

void UnsatCoreStore::compute_from_proof() {
  proof::Proof* p = solver->get_unsat_proof();
  if (p == nullptr) throw error("no unsatisfiability proof, impossible to compute unsat core");
  CNFUnsatCoreStore cnf(p);
  for (Clause* c : cnf) {
    // Leaves with no recorded formula are passed over. Several clauses of one formula add it once,
    // as the core is a set.
    auto it = clause_formula.find(c);
    if (it != clause_formula.end()) core.insert(formulas[it->second]);
  }
}

void UnsatCoreStore::compute_from_labels() {
  hsh::HashSet<Lit> conflict;
  for (Lit l : solver->get_final_conflict()) conflict.insert(l);
  for (size_t i = 0; i < labels.size(); ++i) {
    if (labels[i] != lit_Undef && conflict.contains(labels[i])) core.insert(formulas[i]);
  }
}

void UnsatCoreStore::compute_external() {
  hsh::HashSet<int> btvars;
  std::vector<int32_t> points;
  solver->get_backtrack_points(points);
  for (int32_t v : points) btvars.insert(v);
  std::vector<Clause*> sorted;
  sorted.reserve(clause_formula.size());
  for (auto& entry : clause_formula) sorted.push_back(entry.first);
  auto lt = [](Clause* a, Clause* b) { return DimacsClause_lt(a, b); };
  // Sorting frees the extractor's input from the hash map's iteration order.
  sortimpl::sort(sorted.data(), sorted.size(), lt);
  // The index here is the group number. Slot 0 is taken by null for the clauses that belong to no
  // formula, so the first formula gets group 1.
  std::vector<const Term_*> group_formula{nullptr};
  hsh::HashMap<const Term_*, int> group_of;
  std::vector<std::vector<int>> clauses;
  std::vector<int> groups;
  for (Clause* c : sorted) {
    clauses.emplace_back();
    clause_to_dimacs(c, btvars, clauses.back());
    const Term_* f = formulas[clause_formula[c]];
    // Groups go by term, not by position, so a formula asserted twice has all its clauses in one
    // group.
    auto [it, fresh] = group_of.insert({f, static_cast<int>(group_formula.size())});
    if (fresh) group_formula.push_back(f);
    groups.push_back(it->second);
  }
  for (Clause* c : solver->stored_theory_lemmas()) {
    clauses.emplace_back();
    clause_to_dimacs(c, btvars, clauses.back());
    groups.push_back(0);
  }
  for (Clause* c : solver->stored_definition_clauses()) {
    clauses.emplace_back();
    clause_to_dimacs(c, btvars, clauses.back());
    groups.push_back(0);
  }
  for (Clause* c : background) {
    clauses.emplace_back();
    clause_to_dimacs(c, btvars, clauses.back());
    groups.push_back(0);
  }
  std::vector<int> core_groups;
  const char* failed = "failure in computing unsat core with external extractor";
  if (!(*external_core_extractor)(clauses, groups, core_groups)) throw error(failed);
  // An answer naming a group it was not given is as much a failure as a
  // refusal: it names no formula.
  const int last = static_cast<int>(group_formula.size()) - 1;
  // Every group is checked before any is used, so a bad answer leaves the core empty. With three
  // formulas, 0 and 4 are both refused.
  for (int g : core_groups) {
    if (g < 1 || g > last) throw error(failed);
  }
  for (int g : core_groups) core.insert(group_formula[g]);
}

// Variables are shifted by one because 0 has no sign in DIMACS. With 2 a backtrack-point variable,
// the literals 4, not 6 and 2 become -7 and 5. A clause of backtrack-point literals alone comes
// out empty.
void UnsatCoreStore::clause_to_dimacs(const Clause* c, const hsh::HashSet<int>& btvars,
                                      std::vector<int>& out) {
  out.clear();
  out.reserve(c->size());
  for (uint32_t i = 0; i < c->size(); ++i) {
    const Lit l = (*c)[i];
    const int v = dpll::lit_var(l);
    if (btvars.contains(v)) continue;
    out.push_back(dpll::lit_sign(l) ? -(v + 1) : v + 1);
  }
  std::sort(out.begin(), out.end());
}

// A strict order: by id first, and for two clauses whose id is 0 by size, then by the first
// literal that differs. Equal clauses compare false both ways, as sorting needs.
bool UnsatCoreStore::DimacsClause_lt(const Clause* a, const Clause* b) {
  const int32_t ka = a->get_id();
  const int32_t kb = b->get_id();
  if (ka != kb) return ka < kb;
  if (ka != 0) return false;
  if (a->size() != b->size()) return a->size() < b->size();
  for (uint32_t i = 0; i < a->size(); ++i) {
    if ((*a)[i] != (*b)[i]) return (*a)[i] < (*b)[i];
  }
  return false;
}

}  // namespace brox
