// Boolean simplification of elimination results: a term to an equivalent
// term. The and-inverter-graph simplifier owns its graph store for its life.
#ifndef SMTSOLVER_EXISTELIM_BOOLSIMPLIFIER_H
#define SMTSOLVER_EXISTELIM_BOOLSIMPLIFIER_H

#include "smtsolver/operations/TermAigSimplifier.h"
#include "smtsolver/terms/TermBank.h"

namespace brox::existelim {

class BoolSimplifier {
 public:
  virtual ~BoolSimplifier() = default;
  virtual const Term_* operator()(const Term_* t) = 0;
};

class AigBoolSimplifier : public BoolSimplifier {
 public:
  explicit AigBoolSimplifier(TermManager* mgr) : simplifier(mgr, nullptr) {}
  const Term_* operator()(const Term_* t) override { return simplifier(t); }

 private:
  TermAigSimplifier simplifier;
};

}  // namespace brox::existelim

#endif
