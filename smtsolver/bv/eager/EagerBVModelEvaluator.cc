#include "smtsolver/bv/eager/EagerBVModelEvaluator.h"

#include <gmpxx.h>

#include <vector>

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
  return tm->number_values.contains(t->get_symbol()) ? t : nullptr;
}

const Term_* EagerBVModelEvaluator::evaluate_with_current_model(const Term_* t, bool from_model) {
  // Rebuilding folds operators applied to numerals only with the term
  // manager's simplification on.
  struct Restore {
    TermManager* tm;
    bool saved;
    ~Restore() { tm->simplify_enabled = saved; }
  } restore{tm, tm->simplify_enabled};
  tm->simplify_enabled = true;
  hsh::HashMap<const Term_*, const Term_*> values;
  std::vector<std::pair<const Term_*, bool>> stack{{t, true}};
  TermList args;
  while (!stack.empty()) {
    auto [s, before] = stack.back();
    stack.pop_back();
    if (values.contains(s)) continue;
    if (before) {
      if (const Term_* v = (*this)(s, false, from_model, s != t)) {
        values.insert({s, v});
        continue;
      }
      if (clausifier->is_terminal(s)) {
        uint64_t w = 0;
        bv_sort_width(tm, s->get_type(), &w);
        values.insert({s, tm->make_bv_number(0, w)});
        continue;
      }
      stack.push_back({s, false});
      for (uint64_t i = s->get_arity(); i-- > 0;) stack.push_back({s->get_child(i), true});
      continue;
    }
    args.clear();
    for (uint64_t i = 0; i < s->get_arity(); ++i)
      args.push_back(values.find(s->get_child(i))->second);
    values.insert({s, tm->make_term(s->get_symbol(), args)});
  }
  const auto it = values.find(t);
  return it == values.end() ? nullptr : it->second;
}

}  // namespace brox::bv::eager
