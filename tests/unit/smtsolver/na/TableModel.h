// A model for the non-linear lemma generators given as a table of values:
// numerals, the terms of the table, and sums and products by numerals of
// those; anything else has none.
#ifndef TESTS_UNIT_SMTSOLVER_NA_TABLEMODEL_H
#define TESTS_UNIT_SMTSOLVER_NA_TABLEMODEL_H

#include <map>

#include "smtsolver/foundation/QNumber.h"
#include "smtsolver/na/ModelEvaluator.h"
#include "smtsolver/terms/SymbolTag.h"
#include "smtsolver/terms/TermManager.h"

namespace brox::na::test {

class TableModel : public ModelEvaluator {
 public:
  explicit TableModel(TermManager* m) : m(m) {}
  void reset() override {}
  bool get_model(const Term_* t, QNumber& value) override {
    auto num = m->number_values.find(t->get_symbol());
    if (num != m->number_values.end()) {
      value = num->second;
      return true;
    }
    auto it = values.find(t);
    if (it != values.end()) {
      value = it->second;
      return true;
    }
    // Sums and products by numerals are linear: their value follows.
    const SymbolTag::tag tag = m->get_tag(t->get_symbol());
    if (tag == SymbolTag::PLUS || tag == SymbolTag::TIMES) {
      QNumber a;
      QNumber b;
      if (!get_model(t->get_child(0), a) || !get_model(t->get_child(1), b)) return false;
      const bool linear = tag == SymbolTag::PLUS ||
                          m->number_values.contains(t->get_child(0)->get_symbol()) ||
                          m->number_values.contains(t->get_child(1)->get_symbol());
      if (!linear) return false;
      value = tag == SymbolTag::PLUS ? a + b : a * b;
      return true;
    }
    return false;
  }
  Truth cmp_model(const Term_* a, const Term_* b, la::LinearTerm::op op, bool absolute) override {
    QNumber va;
    QNumber vb;
    if (!get_model(a, va) || !get_model(b, vb)) return Truth::UNDEF;
    if (absolute) {
      va = abs(va);
      vb = abs(vb);
    }
    return compare(va, vb, op);
  }
  std::map<const Term_*, QNumber> values;

 private:
  TermManager* m;
};

}  // namespace brox::na::test

#endif
