// The theory solver for arrays (reads, writes, constant arrays,
// extensionality), an extension of the equality theory: array terms are
// congruence-closure terms. It owns one engine, chosen at construction by
// "theory.arr.mode": 0 lazy axiom instantiation, 1 lemmas on demand, and
// forwards nearly everything to it.
#ifndef SMTSOLVER_ARR_ARRSOLVERINTERFACE_H
#define SMTSOLVER_ARR_ARRSOLVERINTERFACE_H

#include "smtsolver/dpll/TheorySolver.h"
#include "smtsolver/foundation/Configuration.h"

namespace brox {

class DataType;
class EufSolverInterface;

namespace arr {
class ArraySolverLOD;
class Interpolator;
class ModelComputer;
class Solver;
}  // namespace arr

class ArrSolverInterface : public TheorySolver {
 public:
  // Nothing of the arguments is owned.
  ArrSolverInterface(Configuration::Theory::Arr* config, TermManager* mgr, EufSolverInterface* euf);
  ~ArrSolverInterface() override;

  void set_model_computer(arr::ModelComputer* mc);
  bool should_own(const Term_* atom) const;
  bool is_array_sort(const DataType* s) const;

  const char* get_name() const override { return "arr"; }
  bool is_euf_extension() const override { return true; }
  void set_logger(Logger* l) override;
  void set_termination_test(const TerminationTest* t) override;
  void set_polarity_checker(const PolarityChecker* pc) override;
  TellAnswer tell_atom(const Term_* atom) override;
  void retract_atom(const Term_* atom) override;
  void new_decision_level() override;
  void cancel_until(int32_t level) override;
  void push_backtrack_point() override;
  void pop_backtrack_point() override;
  bool assume(TheoryLit l) override;
  bool assume(TheoryEq* eq) override;
  bool check(bool approx) override;
  void get_conflict(LitList& out) override;
  bool has_lemmas() override;
  LemmaInfo get_lemma(LitList& out) override;
  proof::Proof* get_lemma_proof(void* handle) override;
  void retract_lemma(void* handle) override;
  void build_model() override;
  const Term_* get_model_value(const Term_* t) override;
  void build_abstract_model() override;
  int32_t equal_in_model(const Term_* a, const Term_* b) override;
  bool is_alien(const Term_* t) override;
  Stats get_stats() const override;
  void set_classifier(itp::AtomClassifier* c) override;
  const Term_* get_theory_interpolant(itp::TheoryAtomClassifier* c, proof::Proof* p) override;

  arr::Solver* get_axiom_solver() const { return axiom_solver; }
  arr::ArraySolverLOD* get_lod_solver() const { return lod_solver; }

 private:
  bool lod() const { return mode == 1; }
  Logger& log(int32_t level);

  Configuration::Theory::Arr* config;
  int mode;
  arr::Solver* axiom_solver = nullptr;
  arr::ArraySolverLOD* lod_solver = nullptr;
  arr::Interpolator* interpolator = nullptr;
  bool abstract_model_built = false;
};

}  // namespace brox

#endif
