// The arithmetic interpolator's view of constraints, literals and
// variables. Besides the simplex's own constraints it knows the equalities
// handed over by theory combination (by their constraint ids), fake
// constraints for literals the simplex never saw and fake variables for
// terms without a simplex variable. Id -1 is both the strictness marker of
// interpolation equations and the id of the zero hypothesis; fake ids and
// fake variables count down from -2, each on its own.
#ifndef SMTSOLVER_LA_ITPMAPPER_H
#define SMTSOLVER_LA_ITPMAPPER_H

#include "smtsolver/dpll/TheoryLit.h"
#include "smtsolver/foundation/Hashtable.h"
#include "smtsolver/la/LinearTerm.h"

namespace brox {
class TermManager;
class TheoryEq;
}  // namespace brox

namespace brox::la {

class ItpLinearTermMapper {
 public:
  virtual ~ItpLinearTermMapper() = default;
  virtual LinearTerm linear_term(int constraint) = 0;
  virtual LinearTerm make_linear(TheoryLit l) = 0;
  virtual int to_constraint(TheoryLit l) = 0;
  virtual TheoryLit to_lit(int constraint) = 0;
  virtual const Term_* to_term(int var) = 0;
  virtual int to_variable(const Term_* t, bool with_fakes) = 0;
  virtual int new_fake_constraint(TheoryLit l) = 0;
  virtual int get_fake_variable(const Term_* t) = 0;
  virtual int get_epsilon_var() const = 0;
  virtual int get_zero_constraint() const = 0;
};

class LaItpMapper : public ItpLinearTermMapper {
 public:
  using InterfaceEqs = hsh::HashMap<int, TheoryEq*>;

  // Nothing is owned; the interface equalities are read at every call.
  LaItpMapper(TermManager* mgr, LinearTermMapper* mapper, const InterfaceEqs& interface_eqs)
      : term_manager(mgr), linear_mapper(mapper), interface_eqs(interface_eqs) {}

  // Raises Interpolator::error for an id that is neither a constraint with a
  // literal nor an interface equality.
  LinearTerm linear_term(int constraint) override;
  LinearTerm make_linear(TheoryLit l) override;
  int to_constraint(TheoryLit l) override;
  TheoryLit to_lit(int constraint) override;
  const Term_* to_term(int var) override;
  int to_variable(const Term_* t, bool with_fakes) override;
  int new_fake_constraint(TheoryLit l) override;
  int get_fake_variable(const Term_* t) override;
  int get_epsilon_var() const override { return -1; }
  int get_zero_constraint() const override { return -1; }

 private:
  const Term_* interface_equality(int constraint) const;

  TermManager* term_manager;
  LinearTermMapper* linear_mapper;
  const InterfaceEqs& interface_eqs;
  int next_fake_constraint = -2;
  int next_fake_var = -2;
  hsh::HashMap<int, const Term_*> fake_var_terms;
  hsh::HashMap<const Term_*, int> fake_vars;
  hsh::HashMap<int, TheoryLit> fake_constraint_lits;
  hsh::HashMap<TheoryLit, int> fake_constraints;
};

}  // namespace brox::la

#endif
