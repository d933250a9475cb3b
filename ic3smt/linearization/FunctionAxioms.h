// The base of the lemma builders of incremental linearization: one
// uninterpreted symbol standing for a non-linear or transcendental function,
// and the term builders its lemmas share. The builders only make terms; the
// refiners decide which lemmas to add and where. Nothing is owned: an
// axioms object is held by value by its user and never deleted through a
// base pointer.
//
// Where two operands of one call would make new terms, the builders and the
// refiners make them in statements of their own, the last operand first:
// the solver numbers terms as they are made and its search follows the
// numbers, so the order is written down rather than left to the compiler's
// order of evaluating arguments.
#ifndef IC3SMT_LINEARIZATION_FUNCTIONAXIOMS_H
#define IC3SMT_LINEARIZATION_FUNCTIONAXIOMS_H

#include <initializer_list>
#include <vector>

#include "smtsolver/foundation/QNumber.h"

namespace brox {
class Logger;
class Symbol;
class TermManager;
class Term_;
}  // namespace brox

namespace brox::ic3 {

using LemmaVector = std::vector<const Term_*>;

class FunctionAxioms {
 public:
  // The three pointers are borrowed; the logger is kept for the owner.
  FunctionAxioms(Logger* logger, TermManager* term_manager, const Symbol* symbol)
      : logger(logger), term_manager(term_manager), symbol(symbol) {}

  virtual LemmaVector make_initial_axioms(const Term_* t) = 0;

  const Term_* make_leq(const Term_* a, const Term_* b);
  const Term_* make_lt(const Term_* a, const Term_* b);
  const Term_* make_gt(const Term_* a, const Term_* b);
  const Term_* make_geq(const Term_* a, const Term_* b);
  const Term_* make_num(const QNumber& q);
  // Equivalence on Boolean operands, equality otherwise.
  const Term_* make_eq(const Term_* a, const Term_* b);
  const Term_* make_impl(const Term_* a, const Term_* b);
  const Term_* make_abs(const Term_* t);
  // m·t + c.
  const Term_* slope_line_formula(const Term_* t, const QNumber& m, const QNumber& c);
  // The line through (x0, y0) of slope m, over the argument of t.
  const Term_* make_tangent(const Term_* t, const QNumber& x0, const QNumber& y0, const QNumber& m);
  // The line through (a, fa) and (b, fb), over the argument of t; a != b.
  const Term_* make_secant(const Term_* t, const QNumber& a, const QNumber& fa, const QNumber& b,
                           const QNumber& fb);
  const Term_* fun_app(const Term_* x);
  const Term_* fun_app(const Term_* x, const Term_* y);

 protected:
  ~FunctionAxioms() = default;

  // a ∧ b ∧ ..., nested from the left.
  const Term_* make_and(std::initializer_list<const Term_*> terms);
  const Term_* make_or(const Term_* a, const Term_* b);
  const Term_* make_not(const Term_* a);
  const Term_* make_plus(const Term_* a, const Term_* b);
  // c·t with the numeral first.
  const Term_* make_times(const QNumber& c, const Term_* t);
  // lo ≤ x ∧ x ≤ hi over the argument of t, lo and hi the two points in
  // order; a bound at 0 is strict.
  const Term_* secant_interval(const Term_* t, const QNumber& a, const QNumber& b);

  Logger* logger;
  TermManager* term_manager;
  const Symbol* symbol;
};

}  // namespace brox::ic3

#endif
