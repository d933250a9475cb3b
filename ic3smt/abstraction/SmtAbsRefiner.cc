/*
 * Keeps the predicate store and the formulas that a refinement strategy shares. Atoms collected in
 * the candidates set pass through take_new_candidates, which drops known ones, into
 * new_predicates; add_new_predicates then records them and extends predicate_eqs by one
 * equivalence apiece. The store's lists, its lookup set and that conjunction therefore have to
 * change together. Formulas are timed through the shared unroller when a trace is checked against
 * the concrete model.
 */
#include "ic3smt/abstraction/SmtAbsRefiner.h"

#include <algorithm>

#include "ic3smt/abstraction/SmtAbstractor.h"
#include "ic3smt/core/IC3SatSolver.h"
#include "ic3smt/core/Prover.h"
#include "ic3smt/core/Unroller.h"
#include "ic3smt/live/LiveEncoder.h"
#include "ic3smt/model/ModelManager.h"
#include "smtsolver/terms/TermManager.h"
#include "smtsolver/terms/TermVisitor.h"

namespace brox::ic3 {

namespace {

// Counts the distinct atoms of a term, not entering them.
struct AtomCounter {
  TermManager* tm;
  uint32_t count = 0;

  // SKIP at an atom keeps Boolean structure nested inside it, such as the condition of a
  // conditional term, out of the count.
  VisitResult visit(const Term_* t, bool preorder) {
    if (!preorder || !is_atom(tm, t)) return PROCEED;
    ++count;
    return SKIP;
  }
};

}  // namespace

// For p = (x <= 3) this gives (x' <= 3) equal to (^x' <= 3), where ^x' is the abstract copy of x'.
const Term_* predicate_equivalence(SmtAbstractor* abstractor, const Term_* p) {
  ModelManager* mm = abstractor->get_model();
  const Term_* n = mm->next(p);
  return make_value_equal(mm->get_term_manager(), n, abstractor->abstract(n));
}

SmtAbsRefiner::SmtAbsRefiner(SmtAbstractor* abstractor, OptionsManager* options)
    : abstractor(abstractor),
      model(abstractor->get_model()),
      tm(model->get_term_manager()),
      unroller(std::make_unique<Unroller>(model)),
      options(options) {}

SmtAbsRefiner::~SmtAbsRefiner() = default;

// The conjunction of equivalences starts from true, the neutral element that add_new_predicates
// builds on.
void SmtAbsRefiner::initialize(const Term_* prop) {
  init = model->init();
  set_trans(model->trans());
  property = prop;
  predicate_eqs = tm->true_term;
}

// Recomputes the abstraction at once, so that trans and abstract_trans describe the same relation.
void SmtAbsRefiner::set_trans(const Term_* f) {
  trans = f;
  abstract_trans = abstractor->abstract(f);
}

// Neither filters duplicates nor empties new_predicates: a second call without a change to that
// list would record its members again.
void SmtAbsRefiner::add_new_predicates() {
  for (const Term_* p : new_predicates) {
    all_predicates.push_back(p);
    known_predicates.insert(p);
    predicate_eqs = tm->make_and(predicate_eqs, predicate_equivalence(abstractor, p));
  }
}

void SmtAbsRefiner::take_new_candidates() {
  for (const Term_* c : candidates) {
    if (!known_predicates.contains(c)) new_predicates.push_back(c);
  }
  // A hash set has no useful iteration order; sorting by term_lt gives one that does not depend on
  // it.
  std::sort(new_predicates.begin(), new_predicates.end(), term_lt);
}

const TermList& SmtAbsRefiner::get_initial_predicates() {
  if (initial_done) return new_predicates;
  initial_done = true;
  candidates.clear();
  get_predicates(tm, property, candidates, abstract_bool_vars);
  get_predicates(tm, init, candidates, abstract_bool_vars);
  new_predicates.clear();
  take_new_candidates();
  // The model's and the handed-in predicates land behind the sorted atoms, so the list is sorted
  // again.
  if (read_initial_predicates(new_predicates)) {
    std::sort(new_predicates.begin(), new_predicates.end(), term_lt);
  }
  add_new_predicates();
  return new_predicates;
}

// With abstract_bool_vars false, a bare constant among the model's predicates is left out; those
// handed in are taken unfiltered.
bool SmtAbsRefiner::read_initial_predicates(TermList& v) {
  const size_t before = v.size();
  for (const Term_* p : model->initial_predicates()) {
    if (abstract_bool_vars || !tm->is_constant(p->get_symbol())) v.push_back(p);
  }
  v.insert(v.end(), initial_predicates.begin(), initial_predicates.end());
  return v.size() > before;
}

void SmtAbsRefiner::set_predicates(const TermList& v) {
  predicate_eqs = tm->true_term;
  // Copied before all_predicates is cleared, so v may be a reference to that very list.
  new_predicates = v;
  all_predicates.clear();
  known_predicates.clear();
  candidates.clear();
  add_new_predicates();
  new_predicates.clear();
}

void SmtAbsRefiner::add_predicates(const TermList& v) {
  new_predicates = v;
  candidates.clear();
  add_new_predicates();
  new_predicates.clear();
}

void SmtAbsRefiner::add_initial_predicates(const TermList& v) {
  initial_predicates.insert(initial_predicates.end(), v.begin(), v.end());
}

bool SmtAbsRefiner::refine(const CubeList&) {
  throw Prover::error("refinement failure: ", -5);
}

int SmtAbsRefiner::get_counterexample_trace(CubeList& out) {
  if (cex_trace.empty()) return -2;
  // The caller may pass cex_trace itself, which then needs no copy.
  if (&out != &cex_trace) out = cex_trace;
  return -1;
}

bool SmtAbsRefiner::debug_check_concrete_bug(const CubeList& trace) {
  std::unique_ptr<IC3SatSolver> solver(
      IC3SolverFactory::get(options)->new_satsolver(model, options, false, false));
  const int n = static_cast<int>(trace.size());
  for (int i = 0; i < n; ++i) {
    if (i == 0) solver->add_formula(unroller->at_time(init, 0), TheoryLit());
    // A trace of n states has n - 1 transitions: for n = 3 the relation is asserted at times 0 and
    // 1.
    if (i < n - 1) solver->add_formula(unroller->at_time(trans, i), TheoryLit());
    for (TheoryLit l : trace[i]) {
      solver->add_formula(unroller->at_time(lit_term(tm, l), i), TheoryLit());
    }
  }
  return solver->solve({});
}

uint32_t SmtAbsRefiner::count_atoms(ModelManager* model, const Term_* t) {
  AtomCounter c{model->get_term_manager()};
  TermVisitor<AtomCounter>(c, true).visit(t, true);
  return c.count;
}

}  // namespace brox::ic3
