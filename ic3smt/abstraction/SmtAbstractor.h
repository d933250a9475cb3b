// The implicit predicate abstraction of a model's transition relation:
// every next-state variable x' is replaced by a fresh abstract next-state
// variable ".anext" + x, so that T(X, X') becomes T(X, ^X'). The two copies
// of the next state are tied only by the users' predicate equivalences
// next(p) <-> abstract(next(p)). Results are memoised for the life of the
// abstractor; terms belong to the model's term manager. A name clash of a
// new variable raises "aux var clashing with model var" and leaves nothing
// half-cached.
#ifndef IC3SMT_ABSTRACTION_SMTABSTRACTOR_H
#define IC3SMT_ABSTRACTION_SMTABSTRACTOR_H

#include <vector>

#include "smtsolver/foundation/Hashtable.h"
#include "smtsolver/terms/TermBank.h"

namespace brox::ic3 {

class ModelManager;

class SmtAbstractor {
 public:
  // The model is borrowed. With abstract_bool_vars false, Boolean
  // next-state variables are kept as they are.
  SmtAbstractor(ModelManager* model, bool abstract_bool_vars);

  const Term_* abstract(const Term_* t);
  const Term_* get_abstract_var(const Term_* v);
  bool is_abstract_var(const Term_* t) const;
  ModelManager* get_model() const { return model; }

 private:
  class ProcessCallback;

  ModelManager* model;
  hsh::HashMap<const Term_*, const Term_*> cache;
  hsh::HashSet<const Term_*> abstract_vars;
  bool abstract_bool_vars;
  std::vector<bool> marks;
};

}  // namespace brox::ic3

#endif
