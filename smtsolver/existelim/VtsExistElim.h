// Model-based virtual term substitution over linear real and integer
// arithmetic, Booleans and integer congruences. A model of the formula picks
// one virtual value per eliminated variable (an exact term, a term plus or
// minus an infinitesimal, or an infinity; for an integer x an exact integer
// point of delta·x, delta the lcm of x's coefficients, that keeps x's
// residues); substituting it gives a projection that the model satisfies
// and that implies the existential formula. The full elimination enumerates
// models and blocks each projection until they cover the formula.
//
// The term manager, configuration, logger and simplifier are borrowed. The
// full elimination enumerates models in a solver of the given configuration;
// the model-based projection needs no solver (its configuration may be
// null). An object serves one request.
#ifndef SMTSOLVER_EXISTELIM_VTSEXISTELIM_H
#define SMTSOLVER_EXISTELIM_VTSEXISTELIM_H

#include <vector>

#include "smtsolver/existelim/ExistElim.h"
#include "smtsolver/foundation/QNumber.h"
#include "smtsolver/la/LinearTerm.h"

namespace brox {
class Configuration;
class Logger;
class TermManager;
}  // namespace brox

namespace brox::existelim {

class BoolSimplifier;

class VtsExistElim {
 public:
  enum Kind {
    VT_TERM = 0,
    VT_PLUS_INF = 1,
    VT_MINUS_INF = 2,
    VT_TERM_PLUS_EPS = 3,
    VT_TERM_MINUS_EPS = 4,
    VT_PLUS_INF_MOD = 5,
    VT_MINUS_INF_MOD = 6,
  };
  struct Value {
    int vt_kind;
    const Term_* vt_term;
  };

  // The constraints the atoms of a formula put on x, each read as
  // a·x REL u with a > 0 (a = 1 for a real x): equal_bounds a·x = u,
  // upper_bounds a·x < u, lower_bounds a·x > u (u = make_term(entry)).
  struct Bounds {
    std::vector<la::LinearTerm> equal_bounds;
    std::vector<la::LinearTerm> upper_bounds;
    std::vector<la::LinearTerm> lower_bounds;
    QNumber coeff_lcm{1};
    QNumber modulus_lcm{1};
  };

  VtsExistElim(TermManager* mgr, const Configuration* solver_config, Logger* logger,
               const Term_* formula, const std::vector<const Term_*>& vars,
               BoolSimplifier* simplifier);

  // The full elimination: equivalent to "exists vars. formula".
  const Term_* operator()();
  // The projection under model: true in it, implies the existential.
  const Term_* operator()(const Model& model);

  const Term_* to_nnf(const Term_* t);
  bool collect_bounds(const Term_* x, const Term_* formula, Bounds& bounds);
  const Term_* make_term(const la::LinearTerm& e, int column);
  const Term_* apply_subst(const Term_* formula, const Term_* x, Value value, const QNumber& delta);
  const Term_* make_congr(const QNumber& delta, Value value);
  Value eval_pivots(bool lower, const Term_* x, const QNumber& v, const Bounds& bounds,
                    const Model& model);
  const Term_* mb_elim(std::vector<const Term_*>& vars, const Term_* phi, const Model& model);
  const Term_* eval_bool(const Term_* f, const Term_* x, const Term_* value);
  // f with every atom over x and a non-integer variable rewritten so that
  // the other side of x is an integer term.
  const Term_* integral_atoms(const Term_* f, const Term_* x);

 private:
  void record_linear(const Term_* x, const Term_* atom, bool negated, Bounds& bounds);
  void record_congruence(const Term_* x, const Term_* atom, Bounds& bounds);
  const Term_* subst_atom(const Term_* atom, const Term_* x, Value value, const QNumber& delta);
  const Term_* subst_linear(const Term_* atom, const Term_* x, Value value, const QNumber& delta);
  const Term_* subst_congruence(const Term_* atom, const Term_* x, Value value,
                                const QNumber& delta);
  const Term_* times(const QNumber& c, const Term_* t);
  bool is_int(const Term_* x) const;
  bool collect_bounds(const Term_* x, const std::vector<const Term_*>& roots, Bounds& bounds);
  // The number of distinct subterms of the roots together.
  size_t get_size(const std::vector<const Term_*>& roots) const;

  TermManager* mgr;
  const Configuration* solver_config;
  Logger* logger;
  BoolSimplifier* simplifier;
  const Term_* formula;
  std::vector<const Term_*> vars;
  la::LinearTermMapper mapper;
};

}  // namespace brox::existelim

#endif
