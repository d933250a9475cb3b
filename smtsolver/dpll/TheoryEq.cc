/*
 * Passes equalities between theory solvers and builds interface equality atoms in one normal form.
 * The propagator tells its subscribers at once, or queues copies that a later flush delivers in
 * arrival order. Interface equalities go through a simplifier installed on the term manager for a
 * single call, which folds trivial cases and orders the sides.
 */
#include "smtsolver/dpll/TheoryEq.h"

#include "smtsolver/dpll/InterfaceEquality.h"
#include "smtsolver/dpll/TheoryCombinationChain.h"
#include "smtsolver/dpll/TheoryEqPropagator.h"
#include "smtsolver/dpll/TheorySolver.h"
#include "smtsolver/terms/TermManager.h"

namespace brox {

bool TheoryEq::explain(std::vector<TheoryLit>&, dpll::proof::TheoryProof**) {
  return false;
}

TheoryEq* TheoryEq::new_copy() const {
  // The copy puts the smaller id on the left: sides with ids 7 and 3 are copied as 3, 7.
  if (right->get_id() < left->get_id()) return new TheoryEq(right, left);
  return new TheoryEq(left, right);
}

void TheoryEq::destroy() {
  delete this;
}

std::string TheoryEq::to_str() const {
  return "Teq(= " + left->to_str() + " " + right->to_str() + ")";
}

TheoryEqPropagator::~TheoryEqPropagator() {
  for (auto& [origin, eq] : queue) brox::destroy(eq);
}

void TheoryEqPropagator::unsubscribe(TheorySolver* s) {
  for (auto it = subscribers.begin(); it != subscribers.end(); ++it) {
    if (*it == s) {
      subscribers.erase(it);
      return;
    }
  }
}

bool TheoryEqPropagator::propagate(TheorySolver* origin, TheoryEq* eq) {
  // True here means only queued; a refusal shows up later, in the result of flush.
  if (held || !queue.empty()) {
    queue.emplace_back(origin, eq->new_copy());
    return true;
  }
  for (TheorySolver* s : subscribers) {
    // The first refusal ends delivery, so later subscribers never see this equality.
    if (s != origin && !s->assume(eq)) return false;
  }
  return true;
}

bool TheoryEqPropagator::flush() {
  held = false;
  bool ok = true;
  // A subscriber may propagate while it is told; such equalities queue
  // behind the current one and are delivered by this same loop.
  for (size_t i = 0; i < queue.size(); ++i) {
    // Copied out, not bound by reference: a nested propagate may grow the queue and move its
    // elements.
    auto [origin, eq] = queue[i];
    for (TheorySolver* s : subscribers) {
      if (s != origin && !s->assume(eq)) ok = false;
    }
    brox::destroy(eq);
  }
  // Cleared only after the loop, since the non-empty queue is what makes nested calls queue while
  // held is already false.
  queue.clear();
  return ok;
}

namespace {

bool is_numeral(TermManager* mgr, const Term_* t) {
  return mgr->number_values.find(t->get_symbol()) != mgr->number_values.end();
}

}  // namespace

const Term_* InterfaceEqSimplifier::operator()(const Symbol* symbol, const TermList& args) {
  if (manager->equality_symbol_set.find(symbol) == manager->equality_symbol_set.end()) {
    return manager->do_make_term(symbol, args);
  }
  const Term_* a = args[0];
  const Term_* b = args[1];
  if (a == b) return manager->true_term;
  if (is_numeral(manager, a) && is_numeral(manager, b)) {
    const bool same = manager->number_values.find(a->get_symbol())->second ==
                      manager->number_values.find(b->get_symbol())->second;
    return same ? manager->true_term : manager->false_term;
  }
  const bool a_interp = manager->is_interpreted(a->get_symbol());
  const bool b_interp = manager->is_interpreted(b->get_symbol());
  // A numeral goes right of an uninterpreted side whatever the ids: x with id 9 and 5 with id 2
  // stay x, 5. Other pairs put the smaller id first.
  if (!a_interp && b_interp && is_numeral(manager, b)) {
    // already in order
  } else if (a_interp && !b_interp && is_numeral(manager, a)) {
    std::swap(a, b);
  } else if (b->get_id() < a->get_id()) {
    std::swap(a, b);
  }
  return manager->do_make_term(symbol, TermList{a, b});
}

const Term_* make_interface_equality(TermManager* mgr, const Term_* a, const Term_* b) {
  TermSimplifier* saved = mgr->simplifier;
  const bool saved_switch = mgr->simplify_enabled;
  InterfaceEqSimplifier simpl(mgr);
  mgr->simplifier = &simpl;
  mgr->simplify_enabled = true;
  try {
    const Term_* eq = mgr->make_equal(a, b);
    mgr->simplifier = saved;
    mgr->simplify_enabled = saved_switch;
    return eq;
  } catch (...) {
    // The simplifier lives on this stack frame, so the manager must drop its pointer on the
    // throwing path too.
    mgr->simplifier = saved;
    mgr->simplify_enabled = saved_switch;
    throw;
  }
}

namespace proof {

TheoryCombinationChain::~TheoryCombinationChain() {
  unref(first);
  for (auto& [eq, p] : steps) {
    brox::destroy(eq);
    unref(p);
  }
}

}  // namespace proof

}  // namespace brox
