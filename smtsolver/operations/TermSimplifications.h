// The simplification functions of the standard set, one class per operator,
// and the polynomial normal form under the arithmetic atoms. Every function
// returns a term (never null); "plain" below means the hash-consed term of the
// symbol and arguments without further simplification.
#ifndef SMTSOLVER_OPERATIONS_TERMSIMPLIFICATIONS_H
#define SMTSOLVER_OPERATIONS_TERMSIMPLIFICATIONS_H

#include <vector>

#include "smtsolver/foundation/Hashtable.h"
#include "smtsolver/foundation/QNumber.h"
#include "smtsolver/operations/StdTermSimplifier.h"

namespace brox {

class DataType;

namespace termsimpl {

using simpl_fun = StdTermSimplifier::simpl_fun;
using CoeffMap = hsh::HashMap<const Term_*, QNumber>;

// Fills a simplifier with the standard functions.
void register_standard_simplifications(TermManager* mgr, StdTermSimplifier* simpl);

// Whether t is a model value of its sort; with abstract_values, a constant
// named "@..." of an uninterpreted sort counts as one.
bool is_value(TermManager* mgr, const Term_* t, bool abstract_values);

// Shared helpers of the simplifiers.
bool is_numeral(const TermManager* mgr, const Term_* t);
const QNumber& numeral_value(const TermManager* mgr, const Term_* t);
bool is_bv_sort(const TermManager* mgr, const DataType* sort);
bool is_fp_sort(const TermManager* mgr, const DataType* sort);
bool is_array_sort(const TermManager* mgr, const DataType* sort);

inline bool Term_lt(const Term_* a, const Term_* b) {
  return a->get_id() < b->get_id();
}

// left - right (left alone without right) as sum of coefficient * monomial
// plus constant; monomials in id order. With scale, coefficients become
// integers of gcd 1 (the constant scaled alike).
void poly_norm(TermManager* mgr, const Term_* left, const Term_* right, bool scale,
               TermList& monomials, CoeffMap& coeffs, QNumber& constant, bool& all_int);
// The right-nested sum of coefficient * monomial, built plainly; null for no
// monomial.
const Term_* poly_to_term(TermManager* mgr, const TermList& monomials, CoeffMap& coeffs,
                          TermList& scratch);
// The atom symbol for the two arguments: the inequality or equality of their
// common supertype.
const Symbol* eqleq(TermManager* mgr, const Symbol* s, const TermList& args);

// Boolean connectives, if-then-else and equality over non-arithmetic sorts.
class AndSimpl : public simpl_fun {
 public:
  const Term_* operator()(TermManager* mgr, const Symbol* s, TermList& args) override;
};
class OrSimpl : public simpl_fun {
 public:
  const Term_* operator()(TermManager* mgr, const Symbol* s, TermList& args) override;
};
class NotSimpl : public simpl_fun {
 public:
  const Term_* operator()(TermManager* mgr, const Symbol* s, TermList& args) override;
};
class IffSimpl : public simpl_fun {
 public:
  const Term_* operator()(TermManager* mgr, const Symbol* s, TermList& args) override;
};
class TermIteSimpl : public simpl_fun {
 public:
  const Term_* operator()(TermManager* mgr, const Symbol* s, TermList& args) override;
};
class GenericEqSimpl : public simpl_fun {
 public:
  const Term_* operator()(TermManager* mgr, const Symbol* s, TermList& args) override;
};

// Arithmetic.
class PlusSimpl : public simpl_fun {
 public:
  const Term_* operator()(TermManager* mgr, const Symbol* s, TermList& args) override;
};
class TimesSimpl : public simpl_fun {
 public:
  const Term_* operator()(TermManager* mgr, const Symbol* s, TermList& args) override;
};
class DivideSimpl : public simpl_fun {
 public:
  const Term_* operator()(TermManager* mgr, const Symbol* s, TermList& args) override;
};
class FloorSimpl : public simpl_fun {
 public:
  const Term_* operator()(TermManager* mgr, const Symbol* s, TermList& args) override;
};
class EqLeqSimpl : public simpl_fun {
 public:
  EqLeqSimpl(const DataType* real_sort, const DataType* int_sort)
      : real_sort(real_sort), int_sort(int_sort) {}
  const Term_* operator()(TermManager* mgr, const Symbol* s, TermList& args) override;

 private:
  const DataType* real_sort;
  const DataType* int_sort;
  GenericEqSimpl generic;
};
class IntModCongrSimpl : public simpl_fun {
 public:
  const Term_* operator()(TermManager* mgr, const Symbol* s, TermList& args) override;
};

// Applications of uninterpreted functions and arrays: arithmetic arguments
// in polynomial form, so that f(x + 1) and f(1 + x) are one term.
class UfArgArithSimpl : public simpl_fun {
 public:
  explicit UfArgArithSimpl(TermManager* mgr);
  const Term_* operator()(TermManager* mgr, const Symbol* s, TermList& args) override;

 private:
  const DataType* real_sort;
  const DataType* int_sort;
  CoeffMap coeffs;
  TermList monomials;
  QNumber constant;
  TermList scratch;
};
class ArrayWriteSimpl : public simpl_fun {
 public:
  explicit ArrayWriteSimpl(TermManager* mgr) : uf(mgr) {}
  const Term_* operator()(TermManager* mgr, const Symbol* s, TermList& args) override;

 private:
  UfArgArithSimpl uf;
};
class ArrayReadSimpl : public simpl_fun {
 public:
  explicit ArrayReadSimpl(TermManager* mgr) : uf(mgr) {}
  const Term_* operator()(TermManager* mgr, const Symbol* s, TermList& args) override;

 private:
  UfArgArithSimpl uf;
};

// Conversions between integers and bit-vectors, and powers.
class IntToBvSimpl : public simpl_fun {
 public:
  const Term_* operator()(TermManager* mgr, const Symbol* s, TermList& args) override;
};
class IntFromSBvSimpl : public simpl_fun {
 public:
  const Term_* operator()(TermManager* mgr, const Symbol* s, TermList& args) override;
};
class IntFromUBvSimpl : public simpl_fun {
 public:
  const Term_* operator()(TermManager* mgr, const Symbol* s, TermList& args) override;
};
class PowSimpl : public simpl_fun {
 public:
  const Term_* operator()(TermManager* mgr, const Symbol* s, TermList& args) override;
};

}  // namespace termsimpl
}  // namespace brox

#endif
