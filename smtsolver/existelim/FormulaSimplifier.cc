/*
 * Finds the atoms a formula can do without and rebuilds it from the others, using two solver
 * instances. The first shares the caller's term manager, tests each atom's tie to its primed twin,
 * and then supplies theory lemmas. The second has its own manager and sees only Booleans standing
 * for atoms, so formulas are copied into it and the interpolant is copied back. If no atom is
 * redundant or no interpolant exists, the formula is returned after the optional first
 * simplification only.
 */
#include "smtsolver/existelim/FormulaSimplifier.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "smtsolver/api/Environment.h"
#include "smtsolver/existelim/BoolSimplifier.h"
#include "smtsolver/existelim/Support.h"
#include "smtsolver/foundation/Configuration.h"
#include "smtsolver/foundation/Logger.h"
#include "smtsolver/terms/Signature.h"
#include "smtsolver/terms/TermManager.h"

namespace brox::existelim {

namespace {

using TermMap = hsh::HashMap<const Term_*, const Term_*>;

void log_line(Logger* logger, const std::string& text) {
  if (logger != nullptr) (*logger)("EXISTELIM") << loglevel(4) << text << endlog;
}

bool is_constraint(const TermManager* mgr, const Term_* t) {
  const SymbolTag::tag tag = mgr->get_tag(t->get_symbol());
  return tag == SymbolTag::EQ || tag == SymbolTag::LEQ;
}

// The primed copy of terms: arithmetic constants replaced by their twins,
// everything else rebuilt (hash-consing keeps what did not change).
class PrimedCopy {
 public:
  PrimedCopy(TermManager* mgr, TermMap& primed) : mgr(mgr), primed(primed) {}

  const Term_* operator()(const Term_* t) {
    if (auto it = memo.find(t); it != memo.end()) return it->second;
    const Term_* r;
    // Boolean constants get no twin: the formula and its copy share them, so the two can differ
    // only through arithmetic atoms.
    if (is_free_constant(mgr, t) && is_arith_sort(mgr, t->get_type())) {
      auto it = primed.find(t);
      if (it == primed.end()) {
        const std::string name = std::string(".") + t->get_symbol()->get_name() + "_primed";
        it = primed.insert({t, mgr->make_constant(mgr->make_symbol(name, t->get_type()))}).first;
      }
      r = it->second;
    } else if (t->get_arity() == 0) {
      r = t;
    } else {
      TermList args;
      for (uint64_t i = 0; i < t->get_arity(); ++i) args.push_back((*this)(t->get_child(i)));
      r = mgr->make_term(t->get_symbol(), args);
    }
    memo.insert({t, r});
    return r;
  }

 private:
  TermManager* mgr;
  TermMap& primed;
  TermMap memo;
};

// The constraint atoms of t in post-order of first visit.
void collect_atoms(const TermManager* mgr, const Term_* t, TermSet& seen,
                   std::vector<const Term_*>& out) {
  // A set filled beforehand makes the walk skip those terms, which is how lemma atoms that already
  // have a pair are left out later.
  if (!seen.insert(t).second) return;
  if (is_constraint(mgr, t)) {
    out.push_back(t);
    return;
  }
  if (t->get_type() != mgr->bool_type) return;
  for (uint64_t i = 0; i < t->get_arity(); ++i) collect_atoms(mgr, t->get_child(i), seen, out);
}

}  // namespace

const Term_* FormulaSimplifier::operator()(const Term_* formula) {
  const Term_* f = simplifier != nullptr ? (*simplifier)(formula) : formula;
  Configuration config;
  config.theory.arr.enabled = false;
  config.theory.bv.enabled = false;
  // The lemmas are read back after the last check, so they have to be stored.
  config.dpll.store_tlemmas = true;
  Environment checker(config, mgr, false);
  TermMap primed;
  PrimedCopy copy(mgr, primed);
  const Term_* f_primed = copy(f);
  std::vector<std::pair<const Term_*, const Term_*>> constraints;
  {
    TermSet seen;
    std::vector<const Term_*> atoms;
    collect_atoms(mgr, f, seen, atoms);
    // The memo returns the very subterm used in f_primed, so a tie speaks about the atom that
    // occurs there.
    for (const Term_* a : atoms) constraints.emplace_back(a, copy(a));
  }
  checker.assert_formula(mgr->make_not(mgr->make_iff(f, f_primed)));
  const size_t n = constraints.size();
  std::vector<const Term_*> ties;
  for (const auto& [a, b] : constraints) ties.push_back(mgr->make_iff(a, b));
  log_line(logger, "; checking redundancy of constraints...");
  std::vector<bool> marked(n, false);
  size_t count = 0;
  // Gives the first pop in the loop something to undo; the assertion that the two copies differ
  // lies below this point and survives every round.
  checker.push_backtrack_point();
  for (size_t j = 0; j < n; ++j) {
    checker.pop_backtrack_point();
    checker.push_backtrack_point();
    for (size_t k = 0; k < n; ++k) {
      // Ties of atoms already marked are left out too, so the marked atoms are redundant together
      // and not just one at a time. For x <= 3 and (x <= 3 or y <= 1), dropping the first tie lets
      // the copies differ, while dropping the tie of y <= 1 does not, so only y <= 1 is marked.
      if (k != j && !marked[k]) checker.assert_formula(ties[k]);
    }
    if (checker.check() == 0) {
      marked[j] = true;
      ++count;
    }
  }
  if (count == 0) {
    log_line(logger, "; no redundant constraint found...");
    return f;
  }
  log_line(logger, "; removing " + std::to_string(count) + " / " + std::to_string(n) +
                       " redundant constraints...");
  checker.pop_backtrack_point();
  for (size_t k = 0; k < n; ++k) {
    if (!marked[k]) checker.assert_formula(ties[k]);
  }
  // Repeats the tie set of the last successful test, this time for its lemmas; the answer is
  // already known to be unsatisfiable.
  checker.check();
  log_line(logger, ";  creating formulas for interpolation...");
  const Term_* lemmas = mgr->true_term;
  size_t lemma_count = 0;
  for (auto it = checker.theory_lemmas_begin(); it != checker.theory_lemmas_end(); ++it) {
    lemmas = mgr->make_and(lemmas, *it);
    ++lemma_count;
  }
  log_line(logger, ";  added " + std::to_string(lemma_count) + " theory lemmas...");
  // Atoms that only the lemmas mention get a pair of their own; they have
  // no redundancy mark and are kept apart in the two sides (see below).
  {
    TermSet seen;
    for (const auto& [a, b] : constraints) {
      seen.insert(a);
      seen.insert(b);
    }
    std::vector<const Term_*> extra;
    collect_atoms(mgr, lemmas, seen, extra);
    for (const Term_* a : extra) {
      const Term_* b = a;
      TermMap subst;
      for (const auto& [x, x_primed] : primed) subst[x] = x_primed;
      // An atom purely over primed constants contains nothing to replace and becomes its own twin.
      b = mgr->substitute(a, subst, mgr->subst_bits, false);
      constraints.emplace_back(a, b);
    }
  }
  const Term_* side_a = mgr->make_and(f, lemmas);
  const Term_* side_b = mgr->make_and(mgr->make_not(f), lemmas);
  Configuration itp_config;
  itp_config.proof_generation = true;
  itp_config.interpolation = true;
  itp_config.preprocessor.toplevel_propagation = false;
  Environment itp(itp_config, false);
  TermManager* itp_mgr = itp.get_term_manager();
  TermMap a_map, b_map, back;
  for (size_t p = 0; p < constraints.size(); ++p) {
    const auto& [atom, twin_atom] = constraints[p];
    const Term_* b = itp_mgr->make_constant(
        itp_mgr->make_symbol("._b_" + std::to_string(p), itp_mgr->bool_type));
    const Term_* twin = itp_mgr->make_constant(
        itp_mgr->make_symbol("._b_prime_" + std::to_string(p), itp_mgr->bool_type));
    // A redundant atom, and an atom only the lemmas mention, is a different
    // Boolean on each side, so the interpolant cannot speak of it.
    const bool apart = p >= n || marked[p];
    // Within a side an atom and its twin are the same Boolean. This reads the lemmas with primed
    // constants renamed back, which keeps a valid lemma valid.
    a_map[atom] = b;
    a_map[twin_atom] = b;
    b_map[atom] = apart ? twin : b;
    b_map[twin_atom] = apart ? twin : b;
    back[b] = atom;
    back[twin] = atom;
  }
  const Term_* copy_a = itp_mgr->copy_term_with_subst(mgr, side_a, a_map);
  const Term_* copy_b = itp_mgr->copy_term_with_subst(mgr, side_b, b_map);
  log_line(logger, ";  computing interpolant...");
  const int g1 = itp.new_interpolation_group();
  itp.set_interpolation_group(g1);
  itp.assert_formula(copy_a);
  const int g2 = itp.new_interpolation_group();
  itp.set_interpolation_group(g2);
  itp.assert_formula(copy_b);
  // Lemmas that leave the abstraction satisfiable give no interpolant; the
  // formula is then kept as it is.
  if (itp.check() != 0) return f;
  // With g1 as the first side, the interpolant follows from the formula and contradicts its
  // negation, given the lemmas, so it is equivalent to the formula and not to its complement.
  const Term_* interpolant = itp.get_interpolant({g1});
  log_line(logger, ";  reconstructing reduced formula...");
  // The interpolant belongs to the local solver's manager, so it has to be copied out before that
  // solver is destroyed.
  const Term_* result = mgr->copy_term_with_subst(itp_mgr, interpolant, back);
  return simplifier != nullptr ? (*simplifier)(result) : result;
}

}  // namespace brox::existelim
