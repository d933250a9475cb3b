// The handlers of the bit-vector operators: the SMT-LIB ones, a few of the
// same family (bvnand, bvnor, bvxnor, bvcomp, bvredor, bvredand, repeat) and
// the conversions between integers and bit-vectors. Each operator has its own
// class, named after it; the classes share their argument shapes (one
// argument, two combined exactly or folded from the left, one argument with
// indices) through the templates below. Counts are checked here; sorts and
// widths by the term manager.
#include <cstdint>
#include <string>

#include "smtsolver/smtlib/SmtLibHandlerShapes.h"
#include "smtsolver/smtlib/SmtLibTermParser.h"
#include "smtsolver/terms/TermManager.h"

namespace brox {

namespace {

using Handler = SmtLibTermParser::SymbolHandler;
using Indices = SmtLibTermParser::Indices;
using UnaryMaker = const Term_* (TermManager::*)(const Term_*);
using BinaryMaker = const Term_* (TermManager::*)(const Term_*, const Term_*);
using AmountMaker = const Term_* (TermManager::*)(uint64_t, const Term_*);

// Exactly one argument.
template <OpName name>
class OneArgument : public Handler {
 public:
  const Term_* operator()(TermManager* m, const std::string&, const DataType*,
                          const TermList& args) const final {
    check_arity(name.text, 1, args, true);
    return apply(m, args[0]);
  }

 protected:
  virtual const Term_* apply(TermManager* m, const Term_* x) const = 0;
};

// Exactly two arguments, or, when fold is set, a left fold over at least n:
// op(... op(op(x1, x2), x3) ..., xn), a single argument (n of 1) being
// itself.
template <OpName name, size_t n, bool fold>
class TwoCombined : public Handler {
 public:
  const Term_* operator()(TermManager* m, const std::string&, const DataType*,
                          const TermList& args) const final {
    check_arity(name.text, n, args, !fold);
    const Term_* acc = args[0];
    for (size_t i = 1; i < args.size(); ++i) acc = apply(m, acc, args[i]);
    return acc;
  }

 protected:
  virtual const Term_* apply(TermManager* m, const Term_* a, const Term_* b) const = 0;
};

template <OpName name>
using TwoArguments = TwoCombined<name, 2, false>;

// One argument and k indices, which are counts and widths: a negative one is
// an error, never a huge unsigned amount.
template <OpName name, size_t k>
class Indexed : public Handler {
 public:
  const Term_* operator()(TermManager* m, const std::string&, const DataType*,
                          const Indices& indices, const TermList& args) const final {
    check_arity(name.text, 1, args, true);
    check_idx_arity(name.text, k, indices);
    uint64_t values[k];
    for (size_t i = 0; i < k; ++i) {
      const int v = check_idx_int(name.text, indices, i);
      if (v < 0) {
        SmtLibTermParser::raise_error("ERROR: " + std::to_string(i) + "-th index value of " +
                                      name.text + " must not be negative (" + std::to_string(v) +
                                      " given)");
      }
      values[i] = static_cast<uint64_t>(v);
    }
    return apply(m, values, args[0]);
  }

 protected:
  virtual const Term_* apply(TermManager* m, const uint64_t* indices, const Term_* x) const = 0;
};

// The shapes over a term manager operation of their own arity.
template <OpName name, UnaryMaker op>
class Unary : public OneArgument<name> {
  const Term_* apply(TermManager* m, const Term_* x) const override { return (m->*op)(x); }
};

// op itself, or its bitwise negation when negated is set.
template <OpName name, BinaryMaker op, size_t n, bool fold, bool negated>
class Made : public TwoCombined<name, n, fold> {
  const Term_* apply(TermManager* m, const Term_* a, const Term_* b) const override {
    const Term_* r = (m->*op)(a, b);
    return negated ? m->make_bv_not(r) : r;
  }
};

template <OpName name, BinaryMaker op, size_t n>
using Fold = Made<name, op, n, true, false>;
template <OpName name, BinaryMaker op>
using NotExact = Made<name, op, 2, false, true>;
template <OpName name, BinaryMaker op, size_t n>
using NotFold = Made<name, op, n, true, true>;

// The comparison op with its operands swapped: a > b as b < a.
template <OpName name, BinaryMaker op>
class Swapped : public TwoArguments<name> {
  const Term_* apply(TermManager* m, const Term_* a, const Term_* b) const override {
    return (m->*op)(b, a);
  }
};

template <OpName name, AmountMaker op>
class Amount : public Indexed<name, 1> {
  const Term_* apply(TermManager* m, const uint64_t* i, const Term_* x) const override {
    return (m->*op)(i[0], x);
  }
};

uint64_t bv_width(TermManager* m, const Term_* t) {
  const DataType* sort = t->get_type();
  if (sort->is_simple() || sort->get_num_components() != 2 ||
      sort->get_component(0) != m->bv_type) {
    throw TermManager::error("type error. term " + t->to_shallow_str() + " is not a bit-vector");
  }
  return m->get_width_from_type(sort->get_component(1));
}

class BVExtractHandler final : public Indexed<"extract", 2> {
  const Term_* apply(TermManager* m, const uint64_t* i, const Term_* x) const override {
    return m->make_bv_extract(i[0], i[1], x);
  }
};

class BVConcatHandler final : public Exact<"concat", &TermManager::make_bv_concat> {};
class BVNotHandler final : public Unary<"bvnot", &TermManager::make_bv_not> {};
class BVAndHandler final : public Fold<"bvand", &TermManager::make_bv_and, 1> {};
class BVOrHandler final : public Fold<"bvor", &TermManager::make_bv_or, 1> {};
class BVNandHandler final : public NotExact<"bvnand", &TermManager::make_bv_and> {};
class BVNorHandler final : public NotExact<"bvnor", &TermManager::make_bv_or> {};
class BVXorHandler final : public Fold<"bvxor", &TermManager::make_bv_xor, 2> {};
class BVXnorHandler final : public NotFold<"bvxnor", &TermManager::make_bv_xor, 2> {};
class BVNegHandler final : public Unary<"bvneg", &TermManager::make_bv_neg> {};
class BVAddHandler final : public Fold<"bvadd", &TermManager::make_bv_add, 2> {};
class BVSubHandler final : public Exact<"bvsub", &TermManager::make_bv_sub> {};
class BVMulHandler final : public Fold<"bvmul", &TermManager::make_bv_mul, 2> {};
class BVUdivHandler final : public Fold<"bvudiv", &TermManager::make_bv_udiv, 2> {};
class BVSdivHandler final : public Exact<"bvsdiv", &TermManager::make_bv_sdiv> {};
class BVUremHandler final : public Fold<"bvurem", &TermManager::make_bv_urem, 2> {};
class BVSremHandler final : public Exact<"bvsrem", &TermManager::make_bv_srem> {};

// The signed remainder whose sign follows the divisor; the term manager has
// no operation of its own for it.
class BVSmodHandler final : public TwoArguments<"bvsmod"> {
  const Term_* apply(TermManager* m, const Term_* s, const Term_* t) const override {
    const uint64_t w = bv_width(m, s);
    bv_width(m, t);
    const Term_* z1 = m->make_bv_number(0, 1);
    const Term_* s_nonneg = m->make_equal(m->make_bv_extract(w - 1, w - 1, s), z1);
    const Term_* t_nonneg = m->make_equal(m->make_bv_extract(w - 1, w - 1, t), z1);
    const Term_* abs_s = m->make_term_ite(s_nonneg, s, m->make_bv_neg(s));
    const Term_* abs_t = m->make_term_ite(t_nonneg, t, m->make_bv_neg(t));
    const Term_* u = m->make_bv_urem(abs_s, abs_t);
    const Term_* neg_u = m->make_bv_neg(u);
    const Term_* u_zero = m->make_equal(u, m->make_bv_number(0, w));
    const Term_* both = m->make_and(s_nonneg, t_nonneg);
    const Term_* s_neg_only = m->make_and(m->make_not(s_nonneg), t_nonneg);
    const Term_* t_neg_only = m->make_and(s_nonneg, m->make_not(t_nonneg));
    return m->make_term_ite(
        m->make_or(u_zero, both), u,
        m->make_term_ite(s_neg_only, m->make_bv_add(neg_u, t),
                         m->make_term_ite(t_neg_only, m->make_bv_add(u, t), neg_u)));
  }
};

class BVLshlHandler final : public Fold<"bvshl", &TermManager::make_bv_lshl, 2> {};
class BVLshrHandler final : public Fold<"bvlshr", &TermManager::make_bv_lshr, 2> {};
class BVAshrHandler final : public Exact<"bvashr", &TermManager::make_bv_ashr> {};
class BVUltHandler final : public Exact<"bvult", &TermManager::make_bv_ult> {};
class BVUleHandler final : public Exact<"bvule", &TermManager::make_bv_ule> {};
class BVSltHandler final : public Exact<"bvslt", &TermManager::make_bv_slt> {};
class BVSleHandler final : public Exact<"bvsle", &TermManager::make_bv_sle> {};
class BVUgtHandler final : public Swapped<"bvugt", &TermManager::make_bv_ult> {};
class BVUgeHandler final : public Swapped<"bvuge", &TermManager::make_bv_ule> {};
class BVSgtHandler final : public Swapped<"bvsgt", &TermManager::make_bv_slt> {};
class BVSgeHandler final : public Swapped<"bvsge", &TermManager::make_bv_sle> {};

// n copies of x concatenated, nested to the right as the term rewriter
// keeps concatenations. Each copy is a term of its own, so the count is
// limited; the result's sort is made first, so that a count of 0 (width 0)
// or a result too wide is refused as that sort is.
class BVRepeatHandler final : public Indexed<"repeat", 1> {
  const Term_* apply(TermManager* m, const uint64_t* i, const Term_* x) const override {
    if (i[0] > SmtLibTermParser::max_repeat_count) {
      SmtLibTermParser::raise_error("ERROR: 0-th index value of repeat must be at most " +
                                    std::to_string(SmtLibTermParser::max_repeat_count) + " (" +
                                    std::to_string(i[0]) + " given)");
    }
    m->get_bv_type(i[0] * bv_width(m, x));
    const Term_* acc = x;
    for (uint64_t k = 1; k < i[0]; ++k) acc = m->make_bv_concat(x, acc);
    return acc;
  }
};

class BVZeroExtendHandler final : public Amount<"zero_extend", &TermManager::make_bv_zero_extend> {
};
class BVSignExtendHandler final : public Amount<"sign_extend", &TermManager::make_bv_sign_extend> {
};
class BVRotateLeftHandler final : public Amount<"rotate_left", &TermManager::make_bv_rotate_left> {
};
class BVRotateRightHandler final
    : public Amount<"rotate_right", &TermManager::make_bv_rotate_right> {};
class BVCompHandler final : public Exact<"bvcomp", &TermManager::make_bv_comp> {};

// 1 exactly when some bit of x is set: x differs from 0.
class BVRedOrHandler final : public OneArgument<"bvredor"> {
  const Term_* apply(TermManager* m, const Term_* x) const override {
    return m->make_bv_not(m->make_bv_comp(x, m->make_bv_number(0, bv_width(m, x))));
  }
};

// 1 exactly when every bit of x is set: x equals the negation of 0.
class BVRedAndHandler final : public OneArgument<"bvredand"> {
  const Term_* apply(TermManager* m, const Term_* x) const override {
    return m->make_bv_comp(x, m->make_bv_not(m->make_bv_number(0, bv_width(m, x))));
  }
};

class IntToBvHandler final : public Amount<"to_bv", &TermManager::make_int_to_bv> {};
class IntFromUBvHandler final : public Unary<"ubv_to_int", &TermManager::make_int_from_ubv> {};
class IntFromSBvHandler final : public Unary<"sbv_to_int", &TermManager::make_int_from_sbv> {};

}  // namespace

void SmtLibTermParser::init_bv_handlers(bool smtlib1) {
  add_handler("extract", new BVExtractHandler());
  add_handler("concat", new BVConcatHandler());
  add_handler("bvnot", new BVNotHandler());
  add_handler("bvand", new BVAndHandler());
  add_handler("bvor", new BVOrHandler());
  add_handler("bvnand", new BVNandHandler());
  add_handler("bvnor", new BVNorHandler());
  add_handler("bvxor", new BVXorHandler());
  add_handler("bvxnor", new BVXnorHandler());
  add_handler("bvneg", new BVNegHandler());
  add_handler("bvadd", new BVAddHandler());
  add_handler("bvsub", new BVSubHandler());
  add_handler("bvmul", new BVMulHandler());
  add_handler("bvudiv", new BVUdivHandler());
  add_handler("bvsdiv", new BVSdivHandler());
  add_handler("bvurem", new BVUremHandler());
  add_handler("bvsrem", new BVSremHandler());
  add_handler("bvsmod", new BVSmodHandler());
  add_handler("bvshl", new BVLshlHandler());
  add_handler("bvlshr", new BVLshrHandler());
  add_handler("bvashr", new BVAshrHandler());
  add_handler("bvult", new BVUltHandler());
  add_handler("bvule", new BVUleHandler());
  add_handler("bvslt", new BVSltHandler());
  add_handler("bvsle", new BVSleHandler());
  add_handler("bvugt", new BVUgtHandler());
  add_handler("bvuge", new BVUgeHandler());
  add_handler("bvsgt", new BVSgtHandler());
  add_handler("bvsge", new BVSgeHandler());
  add_handler("repeat", new BVRepeatHandler());
  add_handler("zero_extend", new BVZeroExtendHandler());
  add_handler("sign_extend", new BVSignExtendHandler());
  add_handler("rotate_left", new BVRotateLeftHandler());
  add_handler("rotate_right", new BVRotateRightHandler());
  add_handler("bvcomp", new BVCompHandler());
  add_handler("bvredor", new BVRedOrHandler());
  add_handler("bvredand", new BVRedAndHandler());
  if (smtlib1) return;
  add_handler("to_bv", new IntToBvHandler());
  add_handler("ubv_to_int", new IntFromUBvHandler());
  add_handler("sbv_to_int", new IntFromSBvHandler());
}

}  // namespace brox
