// The solver's model evaluator: the linear model, or while attached the
// model of the inner environment whose check confirmed satisfiability.
#ifndef SMTSOLVER_NA_NAMODELEVALUATOR_H
#define SMTSOLVER_NA_NAMODELEVALUATOR_H

#include <vector>

#include "smtsolver/na/ModelEvaluator.h"

namespace brox {

class Environment;

namespace na {

class NaModelEvaluator : public LinearModelEvaluator {
 public:
  using LinearModelEvaluator::LinearModelEvaluator;
  void reset() override;
  bool get_model(const Term_* t, QNumber& value) override;
  // Not owned; null detaches. The inner environment knows the terms of
  // `proxies` only through their proxy constants: a term is read with them
  // put in (the map collects the rewritten subterms).
  void attach(Environment* e, hsh::HashMap<const Term_*, const Term_*>* proxies = nullptr) {
    env = e;
    renamed = proxies;
  }

 private:
  Environment* env = nullptr;
  hsh::HashMap<const Term_*, const Term_*>* renamed = nullptr;
  std::vector<bool> memo;
};

}  // namespace na
}  // namespace brox

#endif
