/*
 * Computes a term's value from its cached bits when it has them, and otherwise by rebuilding it
 * from its sub-terms' values; the two methods call each other.
 */
#include "smtsolver/bv/eager/EagerBVModelEvaluator.h"

#include "smtsolver/bv/BvEngineCommon.h"
#include "smtsolver/bv/WordBuilder.h"
#include "smtsolver/bv/eager/EagerClauseSink.h"

namespace brox::bv::eager {

const Term_* EagerBVModelEvaluator::operator()(const Term_* t, bool recurse, bool from_model,
                                               bool) {
  uint64_t width = 0;
  if (!bv_sort_width(tm, t->get_type(), &width)) return nullptr;
  Word bits;
  if (clausifier->get_bits(t, bits)) {
    return word_value(tm, bits,
                      [this, from_model](int32_t v) { return sink->value(v, from_model); });
  }
  if (recurse && !clausifier->is_terminal(t)) return evaluate_with_current_model(t, from_model);
  // Reached without bits and without a rebuild: a numeral is its own value, and other terms yield
  // null.
  return tm->number_values.contains(t->get_symbol()) ? t : nullptr;
}

const Term_* EagerBVModelEvaluator::evaluate_with_current_model(const Term_* t, bool from_model) {
  // The callback passes recurse as false, so evaluating a sub-term cannot start this walk again.
  return evaluate_bottom_up(
      tm, t, [&](const Term_* s) { return (*this)(s, false, from_model, s != t); },
      [&](const Term_* s) { return !clausifier->is_terminal(s); });
}

}  // namespace brox::bv::eager
