// The driver's evaluation of formulas for --check-models. Every term is
// evaluated bottom-up from the model's values of its leaves (constants and
// function applications): a read walks the array value's writes down to its
// constant array, a write or a constant array builds a value, arrays compare
// cell by cell, if-then-else and the Boolean connectives follow their
// evaluated arguments, and any other operator is folded over the values of
// its arguments. So neither an atom's value in the search nor a read whose
// model value disagrees with the cells of its array's value can make a
// formula true that its terms' values make false.
#ifndef BENCH_SMT_MODELCHECKEVALUATOR_H
#define BENCH_SMT_MODELCHECKEVALUATOR_H

#include <functional>
#include <unordered_map>
#include <vector>

#include "smtsolver/terms/TermBank.h"
#include "smtsolver/terms/TermManager.h"

namespace brox {

class ModelCheckEvaluator {
 public:
  using ValueOf = std::function<const Term_*(const Term_*)>;
  // `value_of` gives the model value of a term (a value term).
  ModelCheckEvaluator(TermManager* manager, ValueOf value_of)
      : manager(manager), value_of(std::move(value_of)) {}

  // The value of t: true_term or false_term for a formula. Throws
  // brox::Exception when the model cannot be a model whatever the formula:
  // an array value that is not a constant array with writes, or a function
  // with two values at the same arguments.
  const Term_* eval(const Term_* t);

 private:
  const Term_* eval_term(const Term_* t);
  const Term_* read(const Term_* array, const Term_* index);
  // Equal values: identical, or for arrays equal at every index.
  bool same(const Term_* a, const Term_* b);
  // Whether two arrays over a scalar index sort agree at every index either
  // writes; `indices` gets those indices.
  bool same_cells(const Term_* a, const Term_* b, TermList& indices);
  const Term_* function_value(const Term_* application);
  const Term_* boolean(bool b) const { return b ? manager->true_term : manager->false_term; }

  struct Application {
    const Symbol* function;
    std::vector<const Term_*> args;
    const Term_* value;
  };

  TermManager* manager;
  ValueOf value_of;
  std::unordered_map<const Term_*, const Term_*> values;
  std::vector<Application> applications;
};

}  // namespace brox

#endif
