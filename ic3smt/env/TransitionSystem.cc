/*
 * Builds up a symbolic transition system piece by piece and records which terms the stored
 * formulas mention. Methods such as set_init and add_property store their formula and then walk it
 * with update_visible_vars, so the visible sets follow the system as it grows. A system starts
 * either from a bare term manager or from a model manager, whose model is replayed through the
 * same public methods. Replacing a formula leaves the terms of the old one in the visible sets.
 */
#include "ic3smt/env/TransitionSystem.h"

#include "ic3smt/model/ModelManager.h"
#include "smtsolver/operations/TermNormalizer.h"
#include "smtsolver/terms/TermManager.h"
#include "smtsolver/terms/TermVisitor.h"

namespace brox::ic3 {

namespace {

// Appends every distinct subterm whose head symbol passes the test.
template <class Test>
struct HeadCollector {
  TermList& out;
  Test test;
  // The call made before the children does the recording, so a term also visited after them is not
  // appended a second time.
  VisitResult visit(const Term_* t, bool pre) {
    if (pre && test(t->get_symbol())) out.push_back(t);
    return PROCEED;
  }
};

template <class Test>
void collect_heads(const Term_* f, TermList& out, std::vector<bool>& marks, Test test) {
  HeadCollector<Test> cb{out, test};
  TermVisitor<HeadCollector<Test>> walk(cb, true, &marks);
  walk.visit(f, true);
}

}  // namespace

// True is the neutral element of conjunction, so add_init and add_trans can extend a fresh system
// without a special first case.
TransitionSystem::TransitionSystem(TermManager* tm)
    : tm(tm), init(tm->true_term), trans(tm->true_term) {}

TransitionSystem::TransitionSystem(ModelManager* mm) : TransitionSystem(mm->get_term_manager()) {
  // The formulas come out in the term manager's normal form, so that a
  // system rewritten and loaded back compares equal to one built directly;
  // parameters and predicates are taken as given.
  TermNormalizer normalize(tm);
  for (const Term_* v : mm->statevars()) add_state_var(v, mm->next(v));
  set_init(normalize(mm->init()));
  set_trans(normalize(mm->trans()));
  for (const Property& p : mm->properties()) add_property(normalize(p.formula), p.property_kind);
  for (const Term_* p : mm->parameters()) add_parameter(p);
  for (const Term_* p : mm->initial_predicates()) add_predicate(p);
  set_kzeno_time_var(mm->get_kzeno_time_var());
  // The bound is stored with its property's index because properties without one are skipped:
  // bounds on properties 0 and 2 alone give two pairs, with indices 0 and 2.
  for (size_t i = 0; i < mm->properties().size(); ++i) {
    const ModelManager::KLiveData d = mm->get_klive_data(i);
    if (d.kzeno_bound != nullptr) add_kzeno_bound(i, d.kzeno_bound);
  }
  for (const auto& [var, preds] : mm->diverging_var_predicates()) {
    for (const Term_* p : preds) add_diverging_var_predicate(var, p);
  }
}

void TransitionSystem::add_state_var(const Term_* cur, const Term_* next) {
  statevars.emplace_back(cur, next);
  visible_vars.insert(cur);
  visible_vars.insert(next);
}

void TransitionSystem::set_init(const Term_* f) {
  init = f;
  update_visible_vars(f);
}

void TransitionSystem::set_trans(const Term_* f) {
  trans = f;
  update_visible_vars(f);
}

void TransitionSystem::add_init(const Term_* f) {
  init = tm->make_and(init, f);
  update_visible_vars(init);
}

void TransitionSystem::add_trans(const Term_* f) {
  trans = tm->make_and(trans, f);
  update_visible_vars(trans);
}

void TransitionSystem::add_property(const Term_* f, Property::kind k) {
  properties.emplace_back(f, k);
  update_visible_vars(f);
}

void TransitionSystem::add_parameter(const Term_* p) {
  params.push_back(p);
  visible_vars.insert(p);
}

void TransitionSystem::add_predicate(const Term_* p) {
  predicates.push_back(p);
  update_visible_vars(p);
}

void TransitionSystem::set_kzeno_time_var(const Term_* v) {
  kzeno_time_var = v;
  if (v != nullptr) visible_vars.insert(v);
}

void TransitionSystem::add_kzeno_bound(uint64_t prop_idx, const Term_* bound) {
  kzeno_bounds.emplace_back(prop_idx, bound);
  update_visible_vars(bound);
}

void TransitionSystem::add_diverging_var_predicate(const Term_* var, const Term_* pred) {
  diverging_var_preds[var].insert(pred);
}

// Both walks use the same member buffers, so the list is emptied before the second one. For f(x) =
// y with user constants x and y and uninterpreted f, the first walk records x and y, the second
// the application f(x) and the symbol f.
void TransitionSystem::update_visible_vars(const Term_* f) {
  scratch_terms.clear();
  collect_heads(f, scratch_terms, visit_marks, [&](const Symbol* s) { return tm->is_constant(s); });
  for (const Term_* t : scratch_terms) visible_vars.insert(t);
  scratch_terms.clear();
  collect_heads(f, scratch_terms, visit_marks,
                [&](const Symbol* s) { return tm->is_uninterpreted_function(s); });
  for (const Term_* t : scratch_terms) {
    visible_vars.insert(t);
    visible_uf_symbols.insert(t->get_symbol());
  }
  scratch_terms.clear();
}

}  // namespace brox::ic3
