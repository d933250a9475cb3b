// Time-indexed copies of terms for bounded reasoning: the copy of variable x
// at step k is the auxiliary variable ".at{k}.x", and a next-state variable
// at step k is its current-state variable at step k+1. Copies are memoised
// and can be mapped back with untime. Copies belong to the term manager and
// outlive the unroller; a name clash raises "aux var clashing with model var".
#ifndef IC3SMT_CORE_UNROLLER_H
#define IC3SMT_CORE_UNROLLER_H

#include <vector>

#include "smtsolver/foundation/Hashtable.h"
#include "smtsolver/terms/TermBank.h"

namespace brox::ic3 {

class ModelManager;

class Unroller {
 public:
  class TimeCache {
   public:
    // Null when the term has no copy at that time yet.
    const Term_* get(const Term_* t, int k) const;
    void set(const Term_* t, int k, const Term_* copy);

   private:
    hsh::HashMap<const Term_*, TermList> map;
  };

  explicit Unroller(ModelManager* model) : model(model) {}
  virtual ~Unroller() = default;

  const Term_* at_time(const Term_* t, int k);
  const Term_* untime(const Term_* t);
  const Term_* get_timed_var(const Term_* v, int k);

 private:
  struct ProcessCallback;

  ModelManager* model;
  TimeCache time_cache;
  hsh::HashMap<const Term_*, const Term_*> untime_map;
  std::vector<bool> marks;
};

}  // namespace brox::ic3

#endif
