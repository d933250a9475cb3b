// The theory manager's side of the array models: values of indices and
// elements come from the solver that owns their sort, the array solver
// itself kept out of the way while they are computed.
#ifndef SMTSOLVER_DPLL_TMANAGERMODELCOMPUTER_H
#define SMTSOLVER_DPLL_TMANAGERMODELCOMPUTER_H

#include "smtsolver/arr/ModelComputer.h"
#include "smtsolver/foundation/Hashtable.h"

namespace brox {

class DataType;
class TheoryManager;
class TheorySolver;

class TManagerModelComputer : public arr::ModelComputer {
 public:
  // `array_index` is the array solver's place in the manager's list.
  TManagerModelComputer(TheoryManager* tm, size_t array_index) : tm(tm), array_index(array_index) {}

  bool compute() override;
  const Term_* operator()(const Term_* t) override;
  void notify(const Term_* t) override;
  int32_t get_hint(const Term_* t) override;
  const Term_* get_base_array_value(const DataType* array_sort) override;
  // Whether the solver would not own a fresh constant of t's sort.
  bool is_alien_type(TheorySolver* solver, const Term_* t);

  bool dirty = false;

 private:
  // The solver that answers for a read's element sort, or null.
  TheorySolver* read_solver(const Term_* t);

  TheoryManager* tm;
  size_t array_index;
  hsh::HashMap<const DataType*, const Term_*> probes;
};

}  // namespace brox

#endif
