// The multiplication part of the linearization refinement: the abstract
// products F(x, y) of the linearized model, their initial axioms and the
// tangent lemmas at simple bounds, the SMT refinement of a spurious model
// (monotonicity lemmas between products, tangent lemmas at and around the
// wrong points, inside a widening tangent frontier) and the search for a
// real model along the multiplication lines. Owned by its refiner, whose
// unrolling, model and lemma store it works on.
#ifndef IC3SMT_LINEARIZATION_NRAREFINER_H
#define IC3SMT_LINEARIZATION_NRAREFINER_H

#include "ic3smt/linearization/MultAxioms.h"
#include "ic3smt/linearization/NraPoints.h"
#include "smtsolver/foundation/Hashtable.h"
#include "smtsolver/terms/TermBank.h"

namespace brox::ic3 {

class LinearizationRefiner;
class OptionsManager;

// What pins F(x, y) to the true product along the multiplication lines of
// a model where x and y are vx and vy: F against 0, 1, -1 and the model
// values (those other than 0, 1, -1) of the other factor, then the
// disjunction of x, and of y unless x and y are one term, being one of
// them. Terms of m; f is m's multiplication symbol.
TermList multiplication_lines(TermManager* m, const Symbol* f, const Term_* x, const Term_* y,
                              const QNumber& vx, const QNumber& vy);

class NraRefiner {
 public:
  // Borrowed; built by the refiner once its abstractor and term manager
  // are set.
  NraRefiner(Logger* logger, OptionsManager* options, LinearizationRefiner* refiner);

  void init();
  void repopulate_fmul_terms();
  bool requires_refinement() const;
  void add_starting_lemma(uint64_t k);
  void print_stats();

  void update_tangent_frontier(const Term_* t, uint64_t k, const QNumber& a, const QNumber& b);
  void add_bound_tangent_lemma(uint64_t k);
  void cover_tangent_frontier(const Term_* t, uint64_t k, const TangentPoints& points);

  FmulData get_fmul_data(const Term_* t, uint64_t k);
  // True when some product had a wrong model value and lemmas were added.
  bool smt_refine(uint64_t k);
  bool smt_refine_monotone(uint64_t k);
  bool smt_refine_tangent(const FmulData& d);
  // True when the Boolean assignment has a model with F the true product.
  bool try_find_model(uint64_t k);

  const TermList& get_fmul_terms() const { return fmul_terms; }
  uint32_t get_tangent_lemma_count() const { return tangent_lemma_count; }
  uint32_t get_monotone_lemma_count() const { return monotone_lemma_count; }

 private:
  bool nonlinear() const;
  bool occurs(const Term_* t, uint64_t k);
  void add_tangent(const Term_* t, uint64_t k, const QNumber& a, const QNumber& b);

  Logger* logger;
  OptionsManager* options;
  LinearizationRefiner* refiner;
  MultAxioms axioms;
  hsh::HashMap<const Term_*, FmulData> fmul_data;
  TermList fmul_terms;
  hsh::HashSet<const Term_*> cex_fmuls;
  hsh::HashSet<const Term_*> reduced_fmuls;
  hsh::HashMap<const Term_*, TangentFrontier> tangent_frontiers;
  uint32_t tangent_lemma_count = 0;
  uint32_t monotone_lemma_count = 0;
};

}  // namespace brox::ic3

#endif
