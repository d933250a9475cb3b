/*
 * Answers two questions about boolean structure by walking a formula down to its atoms.
 * check_clause lets ClauseChecker follow the polarity along each path and stores the verdict in
 * the caller's map, where later checks find it for subformulas. find_parents lets ParentFinder add
 * or subtract child occurrences. Both walks use the manager's subst_bits and a member object's
 * state, so they must not be nested.
 */
#include "smtsolver/preprocessing/CnfHelper.h"

#include "smtsolver/terms/TermManager.h"

namespace brox {

namespace {

bool is_iff(const TermManager* mgr, const Term_* t) {
  return t->get_symbol() == mgr->iff_symbol;
}

bool is_iff_or_negated_iff(const TermManager* mgr, const Term_* t) {
  return is_iff(mgr, t) || (t->get_symbol() == mgr->not_symbol && is_iff(mgr, t->get_child(0)));
}

const Term_* strip_not(const TermManager* mgr, const Term_* t) {
  while (t->get_symbol() == mgr->not_symbol) t = t->get_child(0);
  return t;
}

}  // namespace

bool CnfHelper::is_atom(const TermManager* mgr, const Term_* t) {
  if (t->get_type() != mgr->bool_type) return false;
  const Symbol* s = t->get_symbol();
  return s != mgr->and_symbol && s != mgr->or_symbol && s != mgr->not_symbol &&
         s != mgr->iff_symbol && s != mgr->true_symbol && s != mgr->false_symbol;
}

CnfHelper::CnfHelper(TermManager* mgr) : mgr(mgr), checker(mgr), finder(mgr) {}

VisitResult CnfHelper::ClauseChecker::visit(const Term_* s, bool preorder) {
  if (!preorder) {
    // A term found in answers pushed nothing on the way down, so there is nothing to pop for it.
    if (!answers->contains(s)) polarity.pop_back();
    return PROCEED;
  }
  const bool negative = polarity.back();
  auto known = answers->find(s);
  if (known != answers->end()) {
    // A known clause can be spliced into a disjunction only positively: not (or a b) is a
    // conjunction. An equivalence passes as a clause only when it is the whole formula, so a
    // nested one is refused despite its positive answer.
    if (!known->second || negative || is_iff_or_negated_iff(mgr, s)) {
      result = false;
      return STOP;
    }
    return SKIP;
  }
  const Symbol* head = s->get_symbol();
  if (head == mgr->or_symbol && !negative) {
    polarity.push_back(false);
    return PROCEED;
  }
  // A negated conjunction is a disjunction of negated parts: not (and a b) reads as (or (not a)
  // (not b)).
  if (head == mgr->and_symbol && negative) {
    polarity.push_back(true);
    return PROCEED;
  }
  if (head == mgr->not_symbol) {
    polarity.push_back(!negative);
    return PROCEED;
  }
  if (is_atom(mgr, s)) {
    polarity.push_back(negative);
    return SKIP;
  }
  // Left over are a positive conjunction, a negated disjunction, a nested equivalence and the
  // constants true and false.
  result = false;
  return STOP;
}

void CnfHelper::check_clause(const Term_* t, ClauseMap& answers) {
  if (answers.contains(t)) return;
  bool answer;
  const Term_* iff = t->get_symbol() == mgr->not_symbol ? t->get_child(0) : t;
  if (is_iff(mgr, iff)) {
    answer = is_atom(mgr, strip_not(mgr, iff->get_child(0))) &&
             is_atom(mgr, strip_not(mgr, iff->get_child(1)));
  } else {
    checker.result = true;
    checker.answers = &answers;
    // The root is read positively. A stopped walk leaves entries behind, so the stack is set
    // afresh each time.
    checker.polarity.assign(1, false);
    TermVisitor<ClauseChecker> walk(checker, true, &mgr->subst_bits);
    walk.visit(t, true);
    answer = checker.result;
  }
  answers[t] = answer;
}

VisitResult CnfHelper::ParentFinder::visit(const Term_* s, bool preorder) {
  if (!preorder) return PROCEED;
  if (is_atom(mgr, s)) return SKIP;
  const uint64_t arity = s->get_arity();
  for (uint64_t i = 0; i < arity; ++i) {
    const Term_* c = s->get_child(i);
    int& n = (*counts)[c];
    // Counts occurrences, not distinct parents: (or p p) gives p two. Entries that return to zero
    // are erased, so a subtraction must match an earlier addition or it leaves a negative count.
    n += step;
    if (n == 0) counts->erase(c);
  }
  return PROCEED;
}

void CnfHelper::find_parents(const Term_* t, CountMap& counts, bool add) {
  finder.counts = &counts;
  finder.step = add ? 1 : -1;
  TermVisitor<ParentFinder> walk(finder, true, &mgr->subst_bits);
  walk.visit(t, true);
}

}  // namespace brox
