// Lexicographic optimization by one growing problem: each model found adds,
// per objective, a clause demanding that the next model be lexicographically
// better (no worse on every earlier objective, strictly better on the first
// that changes). The last check is unsatisfiable once the optimum is reached;
// an objective without an attained optimum makes every check satisfiable,
// until the environment's termination test interrupts.
#ifndef SMTSOLVER_OPT_UNILEXENGINE_H
#define SMTSOLVER_OPT_UNILEXENGINE_H

#include "smtsolver/opt/Engine.h"

namespace brox::opt {

class UniLexEngine : public LexEngine {
 public:
  using LexEngine::check;
  using LexEngine::LexEngine;

  int check(OptSearch* const* first, OptSearch* const* last) override {
    return do_check(first, last);
  }
  int do_check(OptSearch* const* first, OptSearch* const* last);
  int do_lex_search(OptSearch* const* first, OptSearch* const* last);
};

}  // namespace brox::opt

#endif
