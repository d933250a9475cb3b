// Turns linear constraints into bounds of the simplex core: a constraint on
// one variable (coefficient +1 or -1) bounds that variable; any other
// left-hand side becomes the definition of a slack variable, told once as an
// equation and shared by every constraint with the same (or the negated)
// left-hand side. Undone on retraction in stack order.
#ifndef SMTSOLVER_LA_CONSTRAINTMAPPER_H
#define SMTSOLVER_LA_CONSTRAINTMAPPER_H

#include <cstdint>
#include <vector>

#include "smtsolver/foundation/Hashtable.h"
#include "smtsolver/la/Equation.h"
#include "smtsolver/la/LinearTerm.h"

namespace brox::dl {
class Solver;
}

namespace brox::la {

class Solver;

class ConstraintMapper {
 public:
  struct Equation_hash_eq {
    uint64_t operator()(const Equation* e) const;
    bool operator()(const Equation* a, const Equation* b) const;
  };

  explicit ConstraintMapper(LinearTermMapper* term_mapper) : term_mapper_(term_mapper) {}
  ~ConstraintMapper();
  ConstraintMapper(const ConstraintMapper&) = delete;
  ConstraintMapper& operator=(const ConstraintMapper&) = delete;

  void set_proof_logging(bool on) { proof_logging_ = on; }
  bool tell_constraint(Solver* solver, int id, LinearTerm& term, bool is_int, dl::Solver* dl);
  bool tell_constraint(Solver* solver, int id, LinearTerm& term, dl::Solver* dl) {
    return tell_constraint(solver, id, term, constraint_is_int(term), dl);
  }
  int map_constraint(int id, LinearTerm& term);
  void retract_constraint(Solver* solver, int id, dl::Solver* dl);
  bool constraint_is_int(const LinearTerm& term) const;
  Equation* get_equation(int v) { return var_equation_[v]; }
  int get_constraint(int v) { return var_eq_id_[v]; }
  bool is_equation_var(int v) const { return var_equation_.contains(v); }
  // The slack variable defined by the form or its negation, or 0.
  int slack_var(const Equation& form) const;
  std::vector<int> get_all_equation_vars() const;
  const std::vector<int>& get_all_vars() const { return all_vars_; }
  void insert_var(int v);
  void free_vars_upto(int v);
  void remove_vars_upto(int v);
  void clear_cache();

 private:
  using EqTable = hsh::HashMap<const Equation*, int, Equation_hash_eq, Equation_hash_eq>;

  LinearTermMapper* term_mapper_;
  hsh::HashMap<int, int> var_eq_id_;
  hsh::HashMap<int, int> constraint_var_;
  hsh::HashMap<int, Equation*> var_equation_;
  EqTable equation_var_;
  int next_eq_id_ = -1;
  bool proof_logging_ = false;
  std::vector<int> all_vars_;
};

}  // namespace brox::la

#endif
