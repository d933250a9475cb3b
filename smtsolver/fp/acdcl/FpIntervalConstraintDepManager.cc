#include "smtsolver/fp/acdcl/FpIntervalConstraintDepManager.h"

#include "smtsolver/fp/acdcl/FpConstraint.h"
#include "smtsolver/fp/acdcl/FpDecDepManager.h"
#include "smtsolver/terms/TermManager.h"

namespace brox::fp {

void FpIntervalConstraintDepManager::register_constraint(const FpConstraint* c) {
  if (const auto* clause = c->as_bounds()) {
    for (const FpBoundElement& e : clause->elements) add(e.term, c);
    return;
  }
  const auto* lit = static_cast<const FpTLitConstraint*>(c);
  DepVisitor cb(*this, c);
  TermVisitor<DepVisitor> walk(cb, true);
  walk.visit(lit->lit.atom(), true);
}

const FpIntervalConstraintDepManager::ConstraintList* FpIntervalConstraintDepManager::watch(
    const Term_* t) const {
  auto it = watch_.find(t);
  return it == watch_.end() ? nullptr : &it->second.constraints;
}

FpIntervalConstraintDepManager::Watches* FpIntervalConstraintDepManager::watches(const Term_* t) {
  auto it = watch_.find(t);
  return it == watch_.end() ? nullptr : &it->second;
}

void FpIntervalConstraintDepManager::add(const Term_* t, const FpConstraint* c) {
  Watches& w = watch_[t];
  w.constraints.push_back(c);
  w.hints.emplace_back();
}

VisitResult FpIntervalConstraintDepManager::DepVisitor::visit(const Term_* t, bool pre) {
  if (!pre) return PROCEED;
  if (t->get_arity() == 0 || is_variable_like(mgr.tm, t)) {
    mgr.add(t, c);
    return SKIP;
  }
  return PROCEED;
}

}  // namespace brox::fp
