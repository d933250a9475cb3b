// Array values for models: every array term gets a term made only of a
// constant array and writes over it, built from the congruence classes of
// the EUF solver, the reads the engine collected for each array, and the
// index and element values of the other theories. The evaluator computes
// the value of any term under such a partial model.
#ifndef SMTSOLVER_ARR_MODELBUILDER_H
#define SMTSOLVER_ARR_MODELBUILDER_H

#include <cstdint>
#include <utility>
#include <vector>

#include "smtsolver/foundation/Hashtable.h"
#include "smtsolver/terms/TermBank.h"
#include "smtsolver/terms/TermVisitor.h"

namespace brox {

class TermManager;

namespace euf {
class Solver;
}

namespace arr {

class ModelComputer;

class ModelBuilder {
 public:
  // Nothing is owned; the model computer may be null (no values then).
  ModelBuilder(TermManager* mgr, ModelComputer* computer, euf::Solver* euf);

  void add_read(const Term_* read, const Term_* array);
  void build_model();
  // Null for a non-array term or one outside the classes.
  const Term_* get_value(const Term_* t);
  const Term_* get_base_value(size_t cls) const;
  // Orders (index value, element value) pairs by the index value's symbol id.
  static bool read_idx_lt(const std::pair<const Term_*, const Term_*>& p,
                          const std::pair<const Term_*, const Term_*>& q);

 private:
  // (index value, element value) pairs of an array value.
  using Cells = std::vector<std::pair<const Term_*, const Term_*>>;
  void add_cell(Cells& cells, const Term_* index, const Term_* element, const Term_* fallback);
  const Term_* base_of(const Term_* member) const;
  void share_bases_through_writes();
  void separate_default_bases();
  const Term_* default_base(const DataType* array_sort, size_t k);
  void add_class(const TermList& members);

  TermManager* manager;
  ModelComputer* computer;
  euf::Solver* euf;
  hsh::HashMap<const Term_*, size_t> class_of;
  std::vector<TermList> classes;
  TermList base_values;
  hsh::HashMap<const Term_*, TermList> reads;
  // The value of each class asked for since the classes or the reads last
  // changed: every member of a class asks for the same value, and an array
  // of arrays asks for its element classes' values once per cell.
  hsh::HashMap<size_t, const Term_*> class_values;
};

// Evaluates a term bottom-up under the model computer's values, caching every
// subterm's value; if-then-else terms are kept whole when they have no value.
class ModelEvaluator {
 public:
  using Cache = hsh::HashMap<const Term_*, const Term_*>;
  ModelEvaluator(TermManager* mgr, Cache& cache, ModelComputer& computer)
      : manager(mgr), cache(cache), computer(computer) {}
  VisitResult visit(const Term_* t, bool pre);

 private:
  TermManager* manager;
  Cache& cache;
  ModelComputer& computer;
  TermList args;
};

}  // namespace arr
}  // namespace brox

#endif
