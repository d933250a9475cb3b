/*
 * Builds free-variable sets bottom up: a term's set is computed on its post-order visit from the
 * entries its children have already left in free_vars.
 */
#include "smtsolver/terms/FreeVariableVisitorCallback.h"

#include "smtsolver/terms/TermManager.h"

namespace brox {

VisitResult FreeVariableVisitorCallback::visit(const Term_* t, bool preorder) {
  if (free_vars.contains(t)) return SKIP;
  if (preorder) return PROCEED;
  scratch_set.clear();
  const Symbol* s = t->get_symbol();
  if (manager->is_variable(s)) {
    scratch_set.insert(s);
  } else if (manager->is_quantifier(s)) {
    auto body = free_vars.find(t->get_child(1));
    if (body != free_vars.end()) {
      // For a quantifier over x whose body has the set {x, y}, the result is {y}; working on a
      // copy leaves the body's own entry intact.
      scratch_set = body->second;
      scratch_set.erase(t->get_child(0)->get_symbol());
    }
  } else {
    const uint64_t arity = t->get_arity();
    for (uint64_t i = 0; i < arity; ++i) {
      auto arg = free_vars.find(t->get_child(i));
      if (arg == free_vars.end()) continue;
      for (const Symbol* v : arg->second) scratch_set.insert(v);
    }
  }
  if (!scratch_set.empty()) free_vars[t] = scratch_set;
  return PROCEED;
}

}  // namespace brox
