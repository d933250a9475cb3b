// How the non-linear lemma generators read the candidate model: the exact
// rational value of a term, and the three-valued truth of a relation
// between two terms (undefined when either side has no value).
#ifndef SMTSOLVER_NA_MODELEVALUATOR_H
#define SMTSOLVER_NA_MODELEVALUATOR_H

#include "smtsolver/foundation/Hashtable.h"
#include "smtsolver/foundation/QNumber.h"
#include "smtsolver/la/LinearTerm.h"

namespace brox {

class LaSolverInterface;
class TermManager;
class Term_;

namespace na {

// Three-valued truth of a model comparison.
enum class Truth { TRUE, FALSE, UNDEF };

inline Truth truth(bool b) {
  return b ? Truth::TRUE : Truth::FALSE;
}
inline Truth negate(Truth t) {
  return t == Truth::UNDEF ? t : t == Truth::TRUE ? Truth::FALSE : Truth::TRUE;
}

class ModelEvaluator {
 public:
  virtual ~ModelEvaluator() = default;
  // Forgets everything cached for the previous model.
  virtual void reset() = 0;
  // False when `t` has no rational value in the current model.
  virtual bool get_model(const Term_* t, QNumber& value) = 0;
  // value(a) op value(b), of the absolute values when `absolute`.
  virtual Truth cmp_model(const Term_* a, const Term_* b, la::LinearTerm::op op, bool absolute) = 0;
};

// Reads the linear solver's model; both pointers stay the caller's.
class LinearModelEvaluator : public ModelEvaluator {
 public:
  LinearModelEvaluator(TermManager* mgr, LaSolverInterface* la) : manager(mgr), la_solver(la) {}
  ~LinearModelEvaluator() override;
  LinearModelEvaluator(const LinearModelEvaluator&) = delete;
  LinearModelEvaluator& operator=(const LinearModelEvaluator&) = delete;

  void reset() override;
  bool get_model(const Term_* t, QNumber& value) override;
  Truth cmp_model(const Term_* a, const Term_* b, la::LinearTerm::op op, bool absolute) override;

 protected:
  TermManager* manager;
  LaSolverInterface* la_solver;
  // Null for a term without a rational value.
  hsh::HashMap<const Term_*, QNumber*> model_cache;
};

// Compares two rationals under a relation code; UNDEF for a code outside
// the six.
Truth compare(const QNumber& a, const QNumber& b, la::LinearTerm::op op);

}  // namespace na
}  // namespace brox

#endif
