// The two-way table between the atoms of the lazy engine and their labels,
// the literals that stand for them in the inner solver. Atoms labelled on
// variables created after a backtrack point are forgotten when it is
// popped: the inner solver numbers variables in creation order, so they are
// exactly those above the maximum recorded at the push.
#ifndef SMTSOLVER_BV_LAZY_ATOMMAP_H
#define SMTSOLVER_BV_LAZY_ATOMMAP_H

#include <cstdint>
#include <vector>

#include "smtsolver/bv/BvLit.h"
#include "smtsolver/foundation/Hashtable.h"

namespace brox::bv::lazy {

class AtomMap {
 public:
  void set_logger(Logger* l) { logger = l; }
  // A second label for a recorded atom is reported and ignored; a label on
  // a variable that carries another atom is a fatal internal error.
  void add_atom(const Term_* atom, BvLit label);
  void remove_atom(const Term_* atom);
  void push_backtrack_point() { marks.push_back(max_var); }
  void pop_backtrack_point();

  bool find_label(const Term_* atom, BvLit* label) const;
  bool find_atom(int32_t var, const Term_** atom) const;
  size_t size() const { return labels.size(); }

 private:
  static int32_t index_of(BvLit l) { return l.is_const() ? -1 : l.var(); }

  hsh::HashMap<const Term_*, BvLit> labels;
  hsh::HashMap<int32_t, const Term_*> atoms;
  std::vector<int32_t> marks;
  int32_t max_var = 0;
  Logger* logger = nullptr;
};

}  // namespace brox::bv::lazy

#endif
