// Craig interpolants from the interval search's refutations. Either the
// equalities between the two parts are inlined (when asked and when that
// succeeds) or every hypothesis, lemma and bound literal is coloured by the
// part its symbols belong to and the partial interpolants are combined
// bottom-up in one of three labelled systems: McMillan's, the symmetric one
// or inverse McMillan. Refutations of the rounding-mode machinery have rules
// of their own at the root.
//
// The interpolator owns its caches only; proofs, terms and the classifier
// stay the caller's, the classifier for the length of one request. Every
// failure throws `error` with its message.
#ifndef SMTSOLVER_FP_ACDCL_FPINTERVALINTERPOLATOR_H
#define SMTSOLVER_FP_ACDCL_FPINTERVALINTERPOLATOR_H

#include <string>
#include <vector>

#include "smtsolver/foundation/Exception.h"
#include "smtsolver/foundation/Hashtable.h"
#include "smtsolver/fp/acdcl/FpIntervalProof.h"
#include "smtsolver/proofs/Interpolator.h"

namespace brox {

namespace itp {
class TheoryAtomClassifier;
}

namespace fp {

class FpIntervalInterpolator {
 public:
  class error : public Exception {
   public:
    explicit error(const std::string& msg) : Exception(msg, true) {}
  };
  enum Color { A = 0, B = 1, AB = 2 };

  FpIntervalInterpolator(TermManager* tm, bool eq_inlining, itp::Interpolator::Algorithm algorithm)
      : tm(tm), eq_inlining(eq_inlining), algorithm(algorithm) {}

  const Term_* get_interpolant(itp::TheoryAtomClassifier* c, FpIntervalProof* proof);

  bool inlines_equalities() const { return eq_inlining; }
  itp::Interpolator::Algorithm get_algorithm() const { return algorithm; }

 private:
  struct BoundHash {
    uint64_t operator()(const FpBoundLit& l) const { return l.hash(); }
  };

  const Term_* do_get_interpolant(FpIntervalProof* proof);
  const Term_* get_eq_interpolant(FpIntervalProof* proof);
  void assign_colors(FpIntervalProof* proof);
  // Pushes the node's children for a depth-first walk that marks visited
  // nodes in the cache; false when the node was met before.
  bool visit(FpIntervalProof* n);
  void handle_hyp(FpIntervalHyp* h);
  void handle_lemma(FpIntervalLemma* n);
  void handle_res(FpIntervalRes* r);
  const Term_* find_in_cache(const FpIntervalProof* p) const;
  void store_in_cache(const FpIntervalProof* p, const Term_* t);

  Color resolve_lit(Color c) const;
  Color color(TheoryLit l) const;
  Color color(const FpBoundLit& l) const;
  Color color(FpIntervalProof* p) const;
  const Term_* formula(TheoryLit l) const;
  const Term_* formula(const FpBoundLit& l) const;

  TermManager* tm;
  bool eq_inlining;
  itp::Interpolator::Algorithm algorithm;
  itp::TheoryAtomClassifier* classifier = nullptr;
  hsh::HashMap<const FpIntervalProof*, const Term_*> cache;
  std::vector<FpIntervalProof*> stack;
  hsh::HashMap<const Term_*, Color> lit_colors;
  hsh::HashMap<FpBoundLit, Color, BoundHash> bound_colors;
  hsh::HashMap<FpIntervalProof*, Color> proof_colors;
  std::vector<const Term_*> rounding_eqs;
};

}  // namespace fp
}  // namespace brox

#endif
