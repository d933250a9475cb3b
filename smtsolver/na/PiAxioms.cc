/*
 * Turns an enclosure of pi into at most two one-literal clauses, one per end.
 */
#include "smtsolver/na/PiAxioms.h"

#include "smtsolver/na/NaProof.h"

namespace brox::na {

std::vector<std::pair<std::string, std::string>> PiAxioms::get_stats() const {
  return {{"trans_pi_num_bound_lemmas", std::to_string(num_bound_lemmas)}};
}

uint64_t PiAxioms::make_bounds(const Term_* p, const std::pair<QNumber, QNumber>& bounds,
                               LemmaList& out, ProofList* proofs) {
  if (filter != nullptr && filter->filter(p)) return 0;
  // Negating the opposite non-strict bound gives a strict one: not p <= 3 is p > 3. Pi is
  // irrational, so excluding the rational ends loses nothing.
  const TheoryLit above = ~leq(p, number(bounds.first));
  const TheoryLit below = ~leq(number(bounds.second), p);
  uint64_t n = emit_if<PiBoundsLemma>(definite_test(above), {above}, out, proofs, num_bound_lemmas);
  n += emit_if<PiBoundsLemma>(definite_test(below), {below}, out, proofs, num_bound_lemmas);
  return n;
}

}  // namespace brox::na
