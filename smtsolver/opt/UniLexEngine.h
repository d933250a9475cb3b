// Lexicographic optimization by one growing problem: each model found adds,
// per objective, a clause demanding that the next model be lexicographically
// better (no worse on every earlier objective, strictly better on the first
// that changes). The last check is unsatisfiable once the optimum is reached.
// An objective without an attained optimum would make every check
// satisfiable, and over the reals models improving step by step need not
// reach even an attained optimum: when the exact arithmetic optimum takes a
// leading objective that is unbounded or linked to a Real constant, the
// objectives are optimized exactly in turn instead, each fixed at its
// model's value for the next, until an unbounded one ends the check
// (leaving the later searches as they are); from the first it cannot
// optimize on, the rest grow their problem. Any other such objective runs
// until the environment's termination test interrupts.
#ifndef SMTSOLVER_OPT_UNILEXENGINE_H
#define SMTSOLVER_OPT_UNILEXENGINE_H

#include <cstddef>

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

 private:
  // The growing problem over the searches, which end optimal in the saved
  // model: 1, or the first check's answer when it finds no model.
  int grow(OptSearch* const* first, OptSearch* const* last);
  // Whether the growing problem may not end: one of the leading objectives
  // that the exact arithmetic optimum takes, each fixed at its optimum for
  // the next, is unbounded or linked to a Real constant.
  bool needs_exact_steps(OptSearch* const* first, OptSearch* const* last);
};

}  // namespace brox::opt

#endif
