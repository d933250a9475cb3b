// The clause-level word clausifier: every gate is emitted as clauses into the
// sink while the term is walked, so the words it caches are literals of the
// sink's solver. Closing a scope forgets the words cached in it; the clauses
// stay in the solver.
#ifndef SMTSOLVER_BV_WORDCLAUSIFIER_H
#define SMTSOLVER_BV_WORDCLAUSIFIER_H

#include <vector>

#include "smtsolver/bv/BvLit.h"
#include "smtsolver/bv/ClauseGates.h"
#include "smtsolver/bv/WordClausifierBase.h"

namespace brox::bv {

class WordClausifier : public WordClausifierBase<ClauseGates> {
 public:
  // Neither argument is owned; config may be null (division by zero mode 0).
  // The engines leave if-then-else terms leaves; ite_hooks bit-blasts them.
  WordClausifier(TermManager* tm, const Configuration::Theory::Bv* config, bool ite_hooks = false);

  bool get_bits(const Term_* t, Word& out) override;
  BvLit bit_blast(const Term_* t, ClauseSink* sink) override;
  void set_bits(const Term_* t, ClauseSink* sink, const Word& w) override;
  bool bit_blast_theory_eq(BvLit l, const Term_* a, const Term_* b, ClauseSink* sink) override;
  void notify_interface_term(const Term_* t, ClauseSink* sink) override;
  void push_backtrack_point() override { builder.trail.push_back(nullptr); }
  void pop_backtrack_point() override { builder.retract_upto(nullptr); }
  bool make_bits(const Term_* t, Word& out, ClauseSink* sink) override;

  const Word* lookup(const Term_* t) const { return builder.lookup(t); }
  size_t trail_size() const { return builder.trail.size(); }
};

}  // namespace brox::bv

#endif
