// Linear arithmetic atoms as the solver sees them: sum coeff·x op constant
// over simplex variables, and the mapper that turns terms into such forms,
// handing out the subsystem's variable and constraint ids in stack order.
#ifndef SMTSOLVER_LA_LINEARTERM_H
#define SMTSOLVER_LA_LINEARTERM_H

#include <climits>
#include <cstdint>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "smtsolver/dpll/TheoryLit.h"
#include "smtsolver/foundation/Exception.h"
#include "smtsolver/foundation/Hashtable.h"
#include "smtsolver/foundation/QNumber.h"
#include "smtsolver/la/Equation.h"

namespace brox {
class Logger;
class TermManager;
class TheoryEq;
}  // namespace brox

namespace brox::la {

class LinearTerm {
 public:
  enum op : int32_t { NONE = -1, LT = 0, LEQ = 1, EQ = 2, NEQ = 3, GEQ = 4, GT = 5 };

  bool is_true() const { return coeffs_.empty() && op_ != NONE && holds_at_zero(); }
  bool is_false() const { return coeffs_.empty() && op_ != NONE && !holds_at_zero(); }
  // x - y op c with coefficients 1 and -1, or a bound on one variable.
  bool is_dl() const;
  static int32_t invert_op(int32_t o);
  static int32_t flip_op(int32_t o);
  std::string to_str() const;
  // For a sum that takes integer values only: a strict bound becomes the
  // non-strict one and the constant is rounded inwards (x < 5/2 and x < 3
  // become x <= 2). Equalities and disequalities are left as they are.
  void round_for_integers();

  const Term_* term_ = nullptr;
  bool negated_ = false;
  int32_t op_ = NONE;
  Equation coeffs_;
  QNumber constant_;

 private:
  bool holds_at_zero() const;
};

std::ostream& operator<<(std::ostream& out, const LinearTerm& t);

class LinearTermMapper {
 public:
  class error : public Exception {
   public:
    explicit error(const std::string& msg) : Exception(msg, true) {}
  };

  explicit LinearTermMapper(TermManager* mgr);
  ~LinearTermMapper();
  LinearTermMapper(const LinearTermMapper&) = delete;
  LinearTermMapper& operator=(const LinearTermMapper&) = delete;

  void set_logger(Logger* l);
  Logger* get_logger() const { return logger_; }
  TermManager* get_term_manager() const { return term_manager_; }

  int32_t get_op(const Term_* atom) const;
  LinearTerm make_linear(const Term_* t, bool negated);
  int map_term(const Term_* atom, bool negated, LinearTerm* out, bool reg);
  int do_map_term(const Term_* atom, bool negated, LinearTerm* out);
  void map_constr_to_lit(int c, TheoryLit l);
  void unmap_term(const Term_* atom);
  void free_constraint(int) { --next_constraint_; }
  // An id for a constraint without atom (the integer solver's own).
  int new_constraint() { return next_constraint_++; }
  void free_vars_upto(int n);
  // The lowest number taken back by free_vars_upto since the last call (INT_MAX
  // when none): numbers recycled elsewhere from there up may be handed out
  // again here.
  int take_reclaimed_from() { return std::exchange(reclaimed_from_, INT_MAX); }
  int variable(const Term_* u, bool lookup_only);
  void set_variable(int v, const Term_* u);
  bool is_mapped(const Term_* atom) const { return atom_constraints_.contains(atom); }
  LinearTerm linear_term(int c);
  const Term_* term(int v) const;
  TheoryLit constraint_to_lit(int c) const;
  int lit_to_constraint(TheoryLit l) const;
  bool get_linear(const Term_* t, LinearTerm& out);
  Logger& log(int level);

  int next_constraint() const { return next_constraint_; }
  int& next_var() { return next_var_; }
  int next_var() const { return next_var_; }
  const std::vector<int>& nonlinear_vars() const { return nonlinear_vars_; }

 private:
  TermManager* term_manager_;
  Logger* logger_;
  bool owns_logger_ = true;
  int next_constraint_ = 1;
  int next_var_ = 1;
  int reclaimed_from_ = INT_MAX;
  hsh::HashMap<const Term_*, int> term_vars_;
  hsh::HashMap<int, const Term_*> var_terms_;
  hsh::HashMap<const Term_*, std::pair<uint64_t, uint64_t>> atom_constraints_;
  std::vector<TheoryLit> constraint_lits_;
  hsh::HashMap<TheoryLit, int> lit_constraints_;
  std::vector<int32_t> nonlinear_vars_;
};

}  // namespace brox::la

#endif
