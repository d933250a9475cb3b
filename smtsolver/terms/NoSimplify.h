// Sets the term manager's on-the-fly simplification until the scope ends,
// also when an exception passes. NoSimplify turns it off, for terms needed
// exactly as written.
#ifndef SMTSOLVER_TERMS_NOSIMPLIFY_H
#define SMTSOLVER_TERMS_NOSIMPLIFY_H

#include "smtsolver/terms/TermManager.h"

namespace brox {

class SimplifyAs {
 public:
  SimplifyAs(TermManager* m, bool enabled) : m(m), saved(m->simplify_enabled) {
    m->simplify_enabled = enabled;
  }
  ~SimplifyAs() { m->simplify_enabled = saved; }
  SimplifyAs(const SimplifyAs&) = delete;
  SimplifyAs& operator=(const SimplifyAs&) = delete;

 private:
  TermManager* m;
  bool saved;
};

class NoSimplify : public SimplifyAs {
 public:
  explicit NoSimplify(TermManager* m) : SimplifyAs(m, false) {}
};

}  // namespace brox

#endif
