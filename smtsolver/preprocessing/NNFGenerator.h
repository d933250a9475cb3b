// Negation normal form of the Boolean skeleton ("and", "or", "not", "iff")
// of a formula: negations end up directly above atoms. The full conversion
// expands every bi-implication first; the partial one keeps those that are
// top-level conjuncts with a constant on one side, since free coding and
// top-level propagation can use them as definitions.
#ifndef SMTSOLVER_PREPROCESSING_NNFGENERATOR_H
#define SMTSOLVER_PREPROCESSING_NNFGENERATOR_H

#include <cstdint>
#include <vector>

#include "smtsolver/foundation/Hashtable.h"
#include "smtsolver/terms/SymbolTag.h"
#include "smtsolver/terms/TermBank.h"

namespace brox {

class TermManager;

class NNFGenerator {
 public:
  explicit NNFGenerator(TermManager* manager);

  const Term_* operator()(const Term_* formula) { return push_not(elim_iff<false>(formula)); }
  const Term_* apply_partial(const Term_* formula) { return push_not(elim_iff<true>(formula)); }

  template <bool partial>
  const Term_* elim_iff(const Term_* formula);
  const Term_* push_not(const Term_* formula);

 private:
  bool is_connective(const Term_* t) const;
  bool is_tag(const Term_* t, SymbolTag::tag tag) const;
  const Term_* expand_iff(const Term_* a, const Term_* b);
  const Term_* negation_result(const Term_* u, bool negated);

  TermManager* manager;
  // Keyed by the literal's word: the term with the negation in its low bit.
  hsh::HashMap<uint64_t, const Term_*> polarity_cache;
  hsh::HashMap<const Term_*, const Term_*> iff_cache;
  std::vector<const Term_*> stack;
  std::vector<bool> flags;
  TermList operands;
};

}  // namespace brox

#endif
