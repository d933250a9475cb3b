/*
 * Gives terms exact rational values under the linear solver's model and decides relations between
 * them in three-valued logic. cmp_model fetches both values through get_model and hands them to
 * compare. Lookups are kept in model_cache, misses included, so reset must run whenever the model
 * changes, or stale values come back.
 */
#include "smtsolver/na/ModelEvaluator.h"

#include "smtsolver/la/LaSolverInterface.h"
#include "smtsolver/terms/TermManager.h"

namespace brox::na {

// Each relation is derived from < and == alone: a <= b is read as not b < a.
Truth compare(const QNumber& a, const QNumber& b, la::LinearTerm::op op) {
  switch (op) {
    case la::LinearTerm::LT:
      return truth(a < b);
    case la::LinearTerm::LEQ:
      return truth(!(b < a));
    case la::LinearTerm::EQ:
      return truth(a == b);
    case la::LinearTerm::NEQ:
      return truth(!(a == b));
    case la::LinearTerm::GEQ:
      return truth(!(a < b));
    case la::LinearTerm::GT:
      return truth(b < a);
    default:
      return Truth::UNDEF;
  }
}

LinearModelEvaluator::~LinearModelEvaluator() {
  reset();
}

void LinearModelEvaluator::reset() {
  // The cache owns its numbers; deleting the null of a recorded miss does nothing.
  for (auto& entry : model_cache) delete entry.second;
  model_cache.clear();
}

bool LinearModelEvaluator::get_model(const Term_* t, QNumber& value) {
  auto it = model_cache.find(t);
  if (it != model_cache.end()) {
    if (it->second == nullptr) return false;
    value = *it->second;
    return true;
  }
  auto num = manager->number_values.find(t->get_symbol());
  if (num != manager->number_values.end()) {
    value = num->second;
  } else {
    const Term_* v = la_solver->get_model_value(t);
    auto vn =
        v == nullptr ? manager->number_values.end() : manager->number_values.find(v->get_symbol());
    if (vn == manager->number_values.end()) {
      // The null records the miss, so the solver is not asked again before the next reset.
      model_cache.insert({t, nullptr});
      return false;
    }
    value = vn->second;
  }
  model_cache.insert({t, new QNumber(value)});
  return true;
}

Truth LinearModelEvaluator::cmp_model(const Term_* a, const Term_* b, la::LinearTerm::op op,
                                      bool absolute) {
  QNumber va;
  QNumber vb;
  if (!get_model(a, va) || !get_model(b, vb)) return Truth::UNDEF;
  if (absolute) {
    va = abs(va);
    vb = abs(vb);
  }
  return compare(va, vb, op);
}

}  // namespace brox::na
