// The solver's model evaluator: the linear model, or while attached the
// model of the inner environment whose check confirmed satisfiability.
#ifndef SMTSOLVER_NA_NAMODELEVALUATOR_H
#define SMTSOLVER_NA_NAMODELEVALUATOR_H

#include "smtsolver/na/ModelEvaluator.h"

namespace brox {

class Environment;

namespace na {

class NaModelEvaluator : public LinearModelEvaluator {
 public:
  using LinearModelEvaluator::LinearModelEvaluator;
  void reset() override;
  bool get_model(const Term_* t, QNumber& value) override;
  // Not owned; null detaches.
  void attach(Environment* e) { env = e; }

 private:
  Environment* env = nullptr;
};

}  // namespace na
}  // namespace brox

#endif
