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
#include "smtsolver/terms/SymbolTag.h"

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
void id_order(TermList& args);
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

// Constant folders of the bit-vector operators, one per tag: an application
// whose operands are all numerals becomes the numeral (or truth value) it
// denotes; any other one, and a division or remainder by zero, stays the
// plain application.
template <SymbolTag::tag Tag>
class BVFoldSimpl : public simpl_fun {
 public:
  const Term_* operator()(TermManager* mgr, const Symbol* s, TermList& args) override;
};
using BVConcatSimpl = BVFoldSimpl<SymbolTag::BV_CONCAT>;
using BVSelectSimpl = BVFoldSimpl<SymbolTag::BV_EXTRACT>;
using BVNotSimpl = BVFoldSimpl<SymbolTag::BV_NOT>;
using BVAndSimpl = BVFoldSimpl<SymbolTag::BV_AND>;
using BVOrSimpl = BVFoldSimpl<SymbolTag::BV_OR>;
using BVXorSimpl = BVFoldSimpl<SymbolTag::BV_XOR>;
using BVUltSimpl = BVFoldSimpl<SymbolTag::BV_ULT>;
using BVSltSimpl = BVFoldSimpl<SymbolTag::BV_SLT>;
using BVUleSimpl = BVFoldSimpl<SymbolTag::BV_ULE>;
using BVSleSimpl = BVFoldSimpl<SymbolTag::BV_SLE>;
using BVCompSimpl = BVFoldSimpl<SymbolTag::BV_COMP>;
using BVNegSimpl = BVFoldSimpl<SymbolTag::BV_NEG>;
using BVAddSimpl = BVFoldSimpl<SymbolTag::BV_ADD>;
using BVSubSimpl = BVFoldSimpl<SymbolTag::BV_SUB>;
using BVMulSimpl = BVFoldSimpl<SymbolTag::BV_MUL>;
using BVUdivSimpl = BVFoldSimpl<SymbolTag::BV_UDIV>;
using BVSdivSimpl = BVFoldSimpl<SymbolTag::BV_SDIV>;
using BVUremSimpl = BVFoldSimpl<SymbolTag::BV_UREM>;
using BVSremSimpl = BVFoldSimpl<SymbolTag::BV_SREM>;
using BVLslSimpl = BVFoldSimpl<SymbolTag::BV_LSHL>;
using BVLsrSimpl = BVFoldSimpl<SymbolTag::BV_LSHR>;
using BVAsrSimpl = BVFoldSimpl<SymbolTag::BV_ASHR>;
using BVRolSimpl = BVFoldSimpl<SymbolTag::BV_ROL>;
using BVRorSimpl = BVFoldSimpl<SymbolTag::BV_ROR>;
using BVZextSimpl = BVFoldSimpl<SymbolTag::BV_ZEXT>;
using BVSextSimpl = BVFoldSimpl<SymbolTag::BV_SEXT>;

// Registers the 26 folders in the order of the table above.
void register_bv_simplifications(StdTermSimplifier* simpl);

// Constant folders of the floating-point operators, one per tag, with exact
// IEEE-754 arithmetic: numeral operands (and a rounding-mode constant where
// the operator takes one) give the numeral or truth value; anything else is
// the plain application, the operands of fp.add, fp.mul and fp.eq in id
// order.
template <SymbolTag::tag Tag>
class FPFoldSimpl : public simpl_fun {
 public:
  const Term_* operator()(TermManager* mgr, const Symbol* s, TermList& args) override;
};
using FpAddSimpl = FPFoldSimpl<SymbolTag::FP_ADD>;
using FpSubSimpl = FPFoldSimpl<SymbolTag::FP_SUB>;
using FpMulSimpl = FPFoldSimpl<SymbolTag::FP_MUL>;
using FpDivSimpl = FPFoldSimpl<SymbolTag::FP_DIV>;
using FpSqrtSimpl = FPFoldSimpl<SymbolTag::FP_SQRT>;
using FpNegSimpl = FPFoldSimpl<SymbolTag::FP_NEG>;
using FpCastSimpl = FPFoldSimpl<SymbolTag::FP_CAST>;
using FpRoundToIntSimpl = FPFoldSimpl<SymbolTag::FP_ROUND_TO_INT>;
using FpAbsSimpl = FPFoldSimpl<SymbolTag::FP_ABS>;
using FpMinSimpl = FPFoldSimpl<SymbolTag::FP_MIN>;
using FpMaxSimpl = FPFoldSimpl<SymbolTag::FP_MAX>;
using FpEqSimpl = FPFoldSimpl<SymbolTag::FP_EQ>;
using FpLtSimpl = FPFoldSimpl<SymbolTag::FP_LT>;
using FpLeSimpl = FPFoldSimpl<SymbolTag::FP_LE>;
using FpToBvSimpl = FPFoldSimpl<SymbolTag::FP_TO_BV>;
using FpFromSBvSimpl = FPFoldSimpl<SymbolTag::FP_FROM_SBV>;
using FpFromUBvSimpl = FPFoldSimpl<SymbolTag::FP_FROM_UBV>;
using FpAsIEEEBvSimpl = FPFoldSimpl<SymbolTag::FP_AS_IEEEBV>;
using FpFromIEEEBvSimpl = FPFoldSimpl<SymbolTag::FP_FROM_IEEEBV>;
using FpIsNaNSimpl = FPFoldSimpl<SymbolTag::FP_ISNAN>;
using FpIsInfSimpl = FPFoldSimpl<SymbolTag::FP_ISINF>;
using FpIsZeroSimpl = FPFoldSimpl<SymbolTag::FP_ISZERO>;
using FpIsSubnormalSimpl = FPFoldSimpl<SymbolTag::FP_ISSUBNORMAL>;
using FpIsNormalSimpl = FPFoldSimpl<SymbolTag::FP_ISNORMAL>;
using FpIsNegSimpl = FPFoldSimpl<SymbolTag::FP_ISNEG>;
using FpIsPosSimpl = FPFoldSimpl<SymbolTag::FP_ISPOS>;

// The numeral of fp.add, fp.sub, fp.mul, fp.div (b given), fp.sqrt or
// fp.roundToIntegral (b null) over numerals in format {e, m}; null when the
// rounding mode is not a constant or an operand is not a numeral.
const Term_* fp_eval_bin_op(SymbolTag::tag tag, TermManager* mgr, uint64_t e, uint64_t m,
                            const Term_* rounding, const Term_* a, const Term_* b);

}  // namespace termsimpl
}  // namespace brox

#endif
