// Switches the term manager's on-the-fly simplification off until the
// scope ends, also when an exception passes: for terms needed exactly as
// written.
#ifndef SMTSOLVER_TERMS_NOSIMPLIFY_H
#define SMTSOLVER_TERMS_NOSIMPLIFY_H

#include "smtsolver/terms/TermManager.h"

namespace brox {

class NoSimplify {
 public:
  explicit NoSimplify(TermManager* m) : m(m), saved(m->simplify_enabled) {
    m->simplify_enabled = false;
  }
  ~NoSimplify() { m->simplify_enabled = saved; }
  NoSimplify(const NoSimplify&) = delete;
  NoSimplify& operator=(const NoSimplify&) = delete;

 private:
  TermManager* m;
  bool saved;
};

}  // namespace brox

#endif
