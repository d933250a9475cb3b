// Lexicographic optimization one objective after the other: each objective
// is optimized alone by the box engine, then fixed to its optimum while the
// next one is optimized. In Pareto mode an objective is only kept from
// getting worse, and an unbounded optimum does not end the check.
#ifndef SMTSOLVER_OPT_ITELEXENGINE_H
#define SMTSOLVER_OPT_ITELEXENGINE_H

#include "smtsolver/opt/Engine.h"

namespace brox::opt {

class IteLexEngine : public LexEngine {
 public:
  using LexEngine::check;
  using LexEngine::LexEngine;

  int check(OptSearch* const* first, OptSearch* const* last) override {
    return do_check(first, last, false);
  }
  int check_pareto(OptSearch* const* first, OptSearch* const* last) {
    return do_check(first, last, true);
  }
  int do_check(OptSearch* const* first, OptSearch* const* last, bool pareto);
  int do_lex_search(OptSearch* const* first, OptSearch* const* last, bool pareto);
  // The cut that keeps the search at its value in the current model: no
  // worse (Pareto), or equal.
  const Term_* get_search_cut(OptSearch* s, bool pareto);
};

}  // namespace brox::opt

#endif
