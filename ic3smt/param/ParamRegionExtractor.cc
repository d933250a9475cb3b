/*
 * Turns counterexamples into constraints on the parameters and keeps their running conjunction.
 * initialize must run first: it records the parameters and whether they are all Boolean, which
 * picks the path extract_region takes. A successful extraction passes its constraint through add,
 * which strengthens region and drops the cached final_region; a trace that yields nothing leaves
 * both alone. The Boolean path also stores its constraints as clauses, from which get_region
 * builds the final answer, while the other path can simplify the accumulated term by quantifier
 * elimination.
 */
#include "ic3smt/param/ParamRegionExtractor.h"

#include <algorithm>

#include "ic3smt/model/ModelManager.h"
#include "ic3smt/options/OptionsManager.h"
#include "smtsolver/existelim/ExistElim.h"
#include "smtsolver/existelim/FMElim.h"
#include "smtsolver/foundation/Exception.h"
#include "smtsolver/foundation/Logger.h"
#include "smtsolver/foundation/TerminationTest.h"
#include "smtsolver/terms/TermManager.h"

namespace brox::ic3 {

// Putting size first lets get_region look for a subsuming clause among the earlier entries only,
// since a longer clause cannot subsume a shorter one.
bool preg_lt(const FrameCube& a, const FrameCube& b) {
  if (a.cube.size() != b.cube.size()) return a.cube.size() < b.cube.size();
  for (size_t i = 0; i < a.cube.size(); ++i) {
    const TheoryLit x = a.cube[i], y = b.cube[i];
    const uint64_t ix = x.atom()->get_id(), iy = y.atom()->get_id();
    if (ix != iy) return ix < iy;
    if (x.negative() != y.negative()) return x.negative();
  }
  return false;
}

ParamRegionExtractor::ParamRegionExtractor(ModelManager* model, OptionsManager* options)
    : model(model),
      options(options),
      terms(model->get_term_manager()),
      unroller(model),
      region(terms->true_term),
      monotonic(options->ic3param.param_monotonic) {}

// An empty parameter list counts as Boolean. One non-Boolean parameter is enough to send the whole
// problem, its Boolean parameters included, down the arithmetic path.
void ParamRegionExtractor::initialize(const Term_* prop, const TermList& param_list) {
  property = prop;
  bool_params = true;
  for (const Term_* p : param_list) {
    params.insert(p);
    if (bool_params && p->get_type() != terms->bool_type) bool_params = false;
  }
  if (monotonic && !bool_params) {
    throw Exception("non-Boolean parameters incompatible with monotonic option");
  }
}

void ParamRegionExtractor::add(const Term_* constraint) {
  region = terms->make_and(region, constraint);
  // The cached answer was computed without this constraint and would be stale.
  final_region = nullptr;
}

const Term_* ParamRegionExtractor::extract_region(const CubeList& trace, bool from_cube) {
  if (bool_params) return extract_sat_region(trace);
  if (from_cube) return extract_smt_region(trace.front());
  return extract_smt_region(trace);
}

// Reads only the first cube, so the trace must not be empty. With parameters p and q and first
// cube p, !q, x, the bad region is p & !q and the stored clause is !p | q. Under the monotonic
// option the positive p is skipped, so !q alone is bad and the clause is just q, which blocks more
// valuations at once. Without a usable parameter literal, bad stays true, the result is false and
// the stored clause is empty.
const Term_* ParamRegionExtractor::extract_sat_region(const CubeList& trace) {
  const Term_* bad = terms->true_term;
  Cube clause;
  for (TheoryLit l : trace.front()) {
    if (!params.contains(l.atom()) || (monotonic && !l.negative())) continue;
    clause.push_back(~l);
    bad = terms->make_and(bad, lit_term(terms, l));
  }
  bool_region_clauses.emplace_back(clause);
  const Term_* result = terms->make_not(bad);
  add(result);
  return result;
}

void ParamRegionExtractor::get_vars(const Term_* t, TermList& out) {
  // Seeding with what out already holds lets extract_smt_region call this once per literal on the
  // same list without collecting duplicates.
  hsh::HashSet<const Term_*> seen;
  for (const Term_* v : out) seen.insert(v);
  TermList stack{t};
  while (!stack.empty()) {
    const Term_* u = stack.back();
    stack.pop_back();
    if (!seen.insert(u).second) continue;
    const Symbol* s = u->get_symbol();
    if (u->get_arity() == 0) {
      if (terms->is_constant(s) && s != terms->true_symbol && s != terms->false_symbol) {
        out.push_back(u);
      }
      continue;
    }
    // Children are pushed last to first so that the first child is popped, and visited, first.
    for (uint64_t i = u->get_arity(); i-- > 0;) stack.push_back(u->get_child(i));
  }
}

TermList ParamRegionExtractor::non_params(TermList vars) {
  std::sort(vars.begin(), vars.end(), term_lt);
  vars.erase(std::unique(vars.begin(), vars.end()), vars.end());
  vars.erase(
      std::remove_if(vars.begin(), vars.end(), [&](const Term_* v) { return params.contains(v); }),
      vars.end());
  return vars;
}

const Term_* ParamRegionExtractor::cube2term(const Cube& cube) {
  const Term_* r = terms->true_term;
  for (TheoryLit l : cube) r = terms->make_and(r, lit_term(terms, l));
  return r;
}

const Term_* ParamRegionExtractor::extract_smt_region(const Cube& cube) {
  TermList vars;
  std::vector<existelim::Literal> kept;
  bool diseq = false;
  for (TheoryLit l : cube) {
    // Fourier-Motzkin works on a conjunction of linear constraints, and a disequality is really a
    // disjunction (x < 3 or x > 3). One such literal therefore sends the whole cube to the general
    // elimination, and kept goes unused.
    if (l.negative() && terms->get_tag(l.atom()->get_symbol()) == SymbolTag::EQ) {
      diseq = true;
    } else {
      kept.push_back({l.atom(), l.negative()});
    }
    get_vars(l.atom(), vars);
  }
  const TermList eliminate = non_params(vars);
  const Term_* projection;
  if (!diseq) {
    Logger silent;
    existelim::FMElim fm(terms, &silent, eliminate, true);
    std::vector<existelim::Literal> out;
    fm(kept, out);
    projection = existelim::make_conjunction(terms, out);
  } else {
    existelim::ExistElimOptions o;
    o.toplevel_propagation = false;
    o.boolean_simplifications = false;
    o.remove_redundant_constraints = false;
    o.max_models = 0;
    Logger silent;
    projection = existelim::exist_elim(terms, &silent, cube2term(cube), eliminate,
                                       existelim::FOURIER_MOTZKIN, o);
  }
  // For a cube x >= p, x <= 5 with parameter p, eliminating x leaves p <= 5, so the constraint
  // added is p > 5.
  const Term_* result = terms->make_not(projection);
  add(result);
  return result;
}

const Term_* ParamRegionExtractor::extract_smt_region(const CubeList& trace) {
  size_t n = trace.size();
  const int32_t maxlen = options->ic3param.param_blktrace_maxlen;
  // Conjoining the current region keeps parameter values that are already blocked from being found
  // again.
  const Term_* start = unroller.at_time(terms->make_and(model->init(), region), 0);
  const Term_* target = terms->make_not(property);
  // With five cubes and a limit of 3, the target becomes trace[3] and three transitions are
  // unrolled, at times 0, 1 and 2. Uncut, the target is the negated property after five steps. A
  // negative limit never cuts.
  if (maxlen >= 0 && static_cast<size_t>(maxlen) < n) {
    target = cube2term(trace[static_cast<size_t>(maxlen)]);
    n = static_cast<size_t>(maxlen);
  }
  const int steps = static_cast<int>(n);
  const Term_* reach = unroller.at_time(target, steps);
  const Term_* path = start;
  for (int i = 0; i < steps; ++i) {
    path = terms->make_and(path, unroller.at_time(model->trans(), i));
    // The target may also be hit earlier than the last step, which widens the bad region found;
    // time 0 counts only when there are no steps at all.
    if (i >= 1) reach = terms->make_or(reach, unroller.at_time(target, i));
  }
  const Term_* formula = terms->make_and(path, reach);
  TermList vars;
  get_vars(formula, vars);
  std::sort(vars.begin(), vars.end(), term_lt);
  vars.erase(std::unique(vars.begin(), vars.end()), vars.end());
  hsh::HashSet<const Term_*> kept;
  // Only the time 0 copies of the parameters survive the elimination; untime later maps them back
  // to the plain variables.
  for (const Term_* p : params) kept.insert(unroller.at_time(p, 0));
  vars.erase(
      std::remove_if(vars.begin(), vars.end(), [&](const Term_* v) { return kept.contains(v); }),
      vars.end());
  // The Boolean skeleton of the trace is fixed; its theory atoms stay free.
  hsh::HashMap<const Term_*, const Term_*> fixed;
  for (int k = 0; k < steps; ++k) {
    for (TheoryLit l : trace[static_cast<size_t>(k)]) {
      if (!terms->is_constant(l.atom()->get_symbol())) continue;
      fixed[unroller.at_time(l.atom(), k)] = l.negative() ? terms->false_term : terms->true_term;
    }
  }
  if (!fixed.empty()) {
    std::vector<bool> marks;
    formula = terms->substitute(formula, fixed, marks, false);
  }
  const Term_* projection = do_exist_elim(formula, vars);
  // Returning before add leaves the region as it was.
  if (projection == nullptr) return nullptr;
  const Term_* result = terms->make_not(unroller.untime(projection));
  add(result);
  return result;
}

const Term_* ParamRegionExtractor::do_exist_elim(const Term_* formula, const TermList& eliminate) {
  Logger silent;
  existelim::ExistElimOptions o;
  o.max_pivots = options->ic3param.param_blktrace_maxpiv;
  const Term_* r;
  try {
    r = existelim::exist_elim(terms, &silent, formula, eliminate, existelim::FOURIER_MOTZKIN, o);
  } catch (const TerminationTest::terminated&) {
    // Cut short by the pivot limit: this trace gives no region.
    return nullptr;
  }
  // The negation of a false projection would be true, a constraint that blocks nothing, so the
  // caller gets null instead.
  return r == terms->false_term ? nullptr : r;
}

const Term_* ParamRegionExtractor::get_region(bool current) {
  if (current) return region;
  if (bool_params) {
    if (final_region != nullptr) return final_region;
    std::vector<FrameCube> sorted = bool_region_clauses;
    // A copy is sorted, shortest first. Given the clauses p | q and p, the order becomes p, p | q,
    // and the second is dropped as subsumed. Of equal clauses the first stays, and an empty clause
    // makes the whole result false.
    std::sort(sorted.begin(), sorted.end(), preg_lt);
    const Term_* r = terms->true_term;
    for (size_t i = 0; i < sorted.size(); ++i) {
      bool subsumed = false;
      for (size_t j = 0; j < i && !subsumed; ++j) subsumed = sorted[j].subsumes(sorted[i]);
      if (subsumed) continue;
      const Term_* d = terms->false_term;
      for (TheoryLit l : sorted[i].cube) d = terms->make_or(d, lit_term(terms, l));
      r = terms->make_and(r, d);
    }
    final_region = r;
    return r;
  }
  if (!options->ic3param.param_minreg) return region;
  if (final_region != nullptr) return final_region;
  TermList vars;
  // The region mentions parameters only, so the variables to eliminate all come from the initial
  // states. The result thereby also carries whatever the initial states demand of the parameters.
  get_vars(model->init(), vars);
  existelim::ExistElimOptions o;
  o.toplevel_propagation = true;
  o.boolean_simplifications = true;
  o.remove_redundant_constraints = true;
  o.split_equalities = false;
  Logger silent;
  final_region = existelim::exist_elim(terms, &silent, terms->make_and(region, model->init()),
                                       non_params(vars), existelim::FOURIER_MOTZKIN, o);
  return final_region;
}

}  // namespace brox::ic3
