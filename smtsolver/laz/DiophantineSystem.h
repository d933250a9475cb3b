// Linear equalities over the integers, solved by exact elimination with unit
// coefficients: an equality is solved for its variable of smallest
// coefficient; when that coefficient is not ±1 a fresh variable splits off
// the fractional remainders into a new equality with smaller coefficients.
// An equality whose coefficient gcd does not divide its constant has no
// integer solution. Tracking variables (negative numbers) record which given
// equalities, with which multipliers, make up a conflict.
//
// Incremental systems take equalities one by one and drop them newest first;
// non-incremental ones are filled, checked once and reset.
#ifndef SMTSOLVER_LAZ_DIOPHANTINESYSTEM_H
#define SMTSOLVER_LAZ_DIOPHANTINESYSTEM_H

#include <cstdint>
#include <ostream>
#include <vector>

#include "smtsolver/foundation/Hashtable.h"
#include "smtsolver/foundation/QNumber.h"
#include "smtsolver/laz/Equation.h"

namespace brox {
class TerminationTest;
}

namespace brox::laz {

class FreshVarProvider;

class DiophantineSystem {
 public:
  struct HeapElem {
    QNumber coeff;
    int var;
    int eq_id;
  };

  // The provider is borrowed.
  DiophantineSystem(FreshVarProvider* provider, bool incremental);
  DiophantineSystem(const DiophantineSystem&) = delete;
  DiophantineSystem& operator=(const DiophantineSystem&) = delete;

  void set_termination_test(const TerminationTest* t) { termination_test_ = t; }
  // Ids are positive. False when the system has no integer solution; the
  // equation stays in the system.
  bool add_equation(int id, const Equation& e);
  bool check();
  // Appends the ids and multipliers of the last conflict's combination.
  void get_unsat_proof(std::vector<int>* ids, std::vector<QNumber>* coefficients) const;
  int pop_equation();
  int get_last_added_equation() const;
  void reset();

  bool has_equation(int id) const { return equations_.contains(id); }
  size_t size() const { return equations_.size(); }
  bool has_substitution(int v) const { return substituted_vars_.contains(v); }
  bool is_artificial_var(int v, bool model) const;
  // Whether a fresh variable in use is v or above.
  bool has_fresh_var_from(int v) const;
  // in rewritten over non-eliminated variables, divided by the gcd of its
  // variable coefficients; ids/coefficients name the equations used. With
  // ids null (coefficients must be null too) they are not tracked, and the
  // rewrite reads each eliminated variable's value over the free ones,
  // computed once per state of the system: rewriting many constraints over
  // the head of a long chain of definitions then costs their own sizes.
  bool apply_substitution(const Equation& in, Equation* out, std::vector<int>* ids,
                          QNumber* divisor, std::vector<QNumber>* coefficients) const;
  void build_model();
  bool get_model_value(int v, Equation* out) const;
  bool apply_model(la::Equation& eq) const;
  void dump_tableau(std::ostream& os) const;
  void dump_tableau() const;

 private:
  bool do_check();
  void init_var_queue();
  Equation decompose(int v, Equation& e, int* fresh);
  bool substitute(int v, int eq_id, const Equation& e);
  static bool infeasible(const Equation& e);
  void push_var(const Equation& e, int id);
  HeapElem pop_var();
  // An eliminated variable: the equation defining it and when it was
  // eliminated. A definition mentions only variables eliminated after it.
  struct Elimination {
    int eq_id;
    uint64_t order;
  };
  struct ModelDefinition {
    Equation eq;
    uint64_t order;
  };

  // v's definition and its elimination order, or null.
  const Equation* definition(int v, uint64_t* order) const;
  const Equation* model_definition(int v, uint64_t* order) const;
  // v's definition (-v + r = 0) with r over non-eliminated problem
  // variables only; v must be eliminated.
  const Equation& reduced_definition(int v) const;
  // Substitutes eliminated variables until none is left; true when any was.
  bool do_apply_substitution(const Equation& in, Equation* out) const;
  void forget(int id);

  FreshVarProvider* provider_;
  std::vector<int> fresh_vars_;
  hsh::HashSet<int> artificial_vars_;
  hsh::HashMap<int, Equation> equations_;
  hsh::HashMap<int, Elimination> substituted_vars_;
  uint64_t next_order_ = 0;
  // Reduced definitions, dropped whenever a variable is eliminated or freed.
  mutable hsh::HashMap<int, Equation> reduced_;
  hsh::HashMap<int, int> substituted_eqs_;
  std::vector<HeapElem> var_queue_;
  bool consistent_ = true;
  Equation conflict_;
  bool incremental_;
  std::vector<int> equations_stack_;
  size_t last_added_ = 0;
  hsh::HashMap<int, ModelDefinition> model_equations_;
  hsh::HashSet<int> model_artificial_vars_;
  const TerminationTest* termination_test_ = nullptr;
};

}  // namespace brox::laz

#endif
