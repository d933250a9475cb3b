// The handlers of the bit-vector operators: the SMT-LIB ones, a few of the
// same family (bvnand, bvnor, bvxnor, bvcomp, bvredor, bvredand, repeat) and
// the conversions between integers and bit-vectors. Counts are checked here;
// sorts and widths by the term manager.
#include <functional>
#include <string>

#include "smtsolver/smtlib/SmtLibTermParser.h"
#include "smtsolver/terms/TermManager.h"

namespace brox {

namespace {

using Handler = SmtLibTermParser::SymbolHandler;
using Indices = SmtLibTermParser::Indices;
using Binary = std::function<const Term_*(TermManager*, const Term_*, const Term_*)>;
using Indexed =
    std::function<const Term_*(TermManager*, const std::vector<uint64_t>&, const Term_*)>;

// An operator without indices: an exact application of n arguments, or a
// left fold over at least n.
class BVHandler : public Handler {
 public:
  BVHandler(const char* name, size_t n, bool fold, Binary op)
      : name(name), n(n), fold(fold), op(std::move(op)) {}

  const Term_* operator()(TermManager* mgr, const std::string&, const DataType*,
                          const TermList& args) const override {
    check_arity(name, n, args, !fold);
    if (n == 1 && !fold) return op(mgr, args[0], nullptr);
    const Term_* acc = args[0];
    for (size_t i = 1; i < args.size(); ++i) acc = op(mgr, acc, args[i]);
    return acc;
  }

 private:
  std::string name;
  size_t n;
  bool fold;
  Binary op;
};

// An operator of one argument with k indices, which are counts and widths:
// a negative one is an error, never a huge unsigned amount.
class BVIndexedHandler : public Handler {
 public:
  BVIndexedHandler(const char* name, size_t k, Indexed op) : name(name), k(k), op(std::move(op)) {}

  const Term_* operator()(TermManager* mgr, const std::string&, const DataType*,
                          const Indices& indices, const TermList& args) const override {
    check_arity(name, 1, args, true);
    check_idx_arity(name, k, indices);
    std::vector<uint64_t> values;
    for (size_t i = 0; i < k; ++i) {
      const int v = check_idx_int(name, indices, i);
      if (v < 0) {
        SmtLibTermParser::raise_error("ERROR: " + std::to_string(i) + "-th index value of " + name +
                                      " must not be negative (" + std::to_string(v) + " given)");
      }
      values.push_back(static_cast<uint64_t>(v));
    }
    return op(mgr, values, args[0]);
  }

 private:
  std::string name;
  size_t k;
  Indexed op;
};

uint64_t width_of(TermManager* mgr, const Term_* t, const char* wording) {
  const DataType* sort = t->get_type();
  if (sort->is_simple() || sort->get_num_components() != 2 ||
      sort->get_component(0) != mgr->bv_type) {
    throw TermManager::error(std::string("type error. term ") + t->to_shallow_str() + " is not a " +
                             wording);
  }
  return mgr->get_width_from_type(sort->get_component(1));
}

// The signed remainder whose sign follows the divisor.
const Term_* bv_smod(TermManager* m, const Term_* s, const Term_* t) {
  const uint64_t w = width_of(m, s, "bit-vector");
  width_of(m, t, "bit-vector");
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

const Term_* repeat(TermManager* m, uint64_t n, const Term_* x) {
  const Term_* acc = x;
  for (uint64_t i = 1; i < n; ++i) acc = m->make_bv_concat(acc, x);
  return acc;
}

}  // namespace

void SmtLibTermParser::init_bv_handlers(bool smtlib1) {
  using M = TermManager;
  using T = const Term_*;
  auto exact = [this](const char* name, size_t n, Binary op) {
    add_handler(name, new BVHandler(name, n, false, std::move(op)));
  };
  auto fold = [this](const char* name, size_t n, Binary op) {
    add_handler(name, new BVHandler(name, n, true, std::move(op)));
  };
  auto indexed = [this](const char* name, size_t k, Indexed op) {
    add_handler(name, new BVIndexedHandler(name, k, std::move(op)));
  };
  indexed("extract", 2, [](M* m, const std::vector<uint64_t>& i, T x) {
    return m->make_bv_extract(i[0], i[1], x);
  });
  exact("concat", 2, [](M* m, T a, T b) { return m->make_bv_concat(a, b); });
  exact("bvnot", 1, [](M* m, T a, T) { return m->make_bv_not(a); });
  fold("bvand", 1, [](M* m, T a, T b) { return m->make_bv_and(a, b); });
  fold("bvor", 1, [](M* m, T a, T b) { return m->make_bv_or(a, b); });
  exact("bvnand", 2, [](M* m, T a, T b) { return m->make_bv_not(m->make_bv_and(a, b)); });
  exact("bvnor", 2, [](M* m, T a, T b) { return m->make_bv_not(m->make_bv_or(a, b)); });
  fold("bvxor", 2, [](M* m, T a, T b) { return m->make_bv_xor(a, b); });
  fold("bvxnor", 2, [](M* m, T a, T b) { return m->make_bv_not(m->make_bv_xor(a, b)); });
  exact("bvneg", 1, [](M* m, T a, T) { return m->make_bv_neg(a); });
  fold("bvadd", 2, [](M* m, T a, T b) { return m->make_bv_add(a, b); });
  exact("bvsub", 2, [](M* m, T a, T b) { return m->make_bv_sub(a, b); });
  fold("bvmul", 2, [](M* m, T a, T b) { return m->make_bv_mul(a, b); });
  fold("bvudiv", 2, [](M* m, T a, T b) { return m->make_bv_udiv(a, b); });
  exact("bvsdiv", 2, [](M* m, T a, T b) { return m->make_bv_sdiv(a, b); });
  fold("bvurem", 2, [](M* m, T a, T b) { return m->make_bv_urem(a, b); });
  exact("bvsrem", 2, [](M* m, T a, T b) { return m->make_bv_srem(a, b); });
  exact("bvsmod", 2, bv_smod);
  fold("bvshl", 2, [](M* m, T a, T b) { return m->make_bv_lshl(a, b); });
  fold("bvlshr", 2, [](M* m, T a, T b) { return m->make_bv_lshr(a, b); });
  exact("bvashr", 2, [](M* m, T a, T b) { return m->make_bv_ashr(a, b); });
  exact("bvult", 2, [](M* m, T a, T b) { return m->make_bv_ult(a, b); });
  exact("bvule", 2, [](M* m, T a, T b) { return m->make_bv_ule(a, b); });
  exact("bvslt", 2, [](M* m, T a, T b) { return m->make_bv_slt(a, b); });
  exact("bvsle", 2, [](M* m, T a, T b) { return m->make_bv_sle(a, b); });
  exact("bvugt", 2, [](M* m, T a, T b) { return m->make_bv_ult(b, a); });
  exact("bvuge", 2, [](M* m, T a, T b) { return m->make_bv_ule(b, a); });
  exact("bvsgt", 2, [](M* m, T a, T b) { return m->make_bv_slt(b, a); });
  exact("bvsge", 2, [](M* m, T a, T b) { return m->make_bv_sle(b, a); });
  indexed("repeat", 1,
          [](M* m, const std::vector<uint64_t>& i, T x) { return repeat(m, i[0], x); });
  indexed("zero_extend", 1, [](M* m, const std::vector<uint64_t>& i, T x) {
    return m->make_bv_zero_extend(i[0], x);
  });
  indexed("sign_extend", 1, [](M* m, const std::vector<uint64_t>& i, T x) {
    return m->make_bv_sign_extend(i[0], x);
  });
  indexed("rotate_left", 1, [](M* m, const std::vector<uint64_t>& i, T x) {
    return m->make_bv_rotate_left(i[0], x);
  });
  indexed("rotate_right", 1, [](M* m, const std::vector<uint64_t>& i, T x) {
    return m->make_bv_rotate_right(i[0], x);
  });
  exact("bvcomp", 2, [](M* m, T a, T b) { return m->make_bv_comp(a, b); });
  exact("bvredor", 1, [](M* m, T x, T) {
    const uint64_t w = width_of(m, x, "bit-vector");
    return m->make_bv_not(m->make_bv_comp(x, m->make_bv_number(0, w)));
  });
  exact("bvredand", 1, [](M* m, T x, T) {
    const uint64_t w = width_of(m, x, "bit-vector");
    return m->make_bv_comp(x, m->make_bv_not(m->make_bv_number(0, w)));
  });
  if (smtlib1) return;
  indexed("to_bv", 1,
          [](M* m, const std::vector<uint64_t>& i, T x) { return m->make_int_to_bv(i[0], x); });
  exact("ubv_to_int", 1, [](M* m, T x, T) { return m->make_int_from_ubv(x); });
  exact("sbv_to_int", 1, [](M* m, T x, T) { return m->make_int_from_sbv(x); });
}

}  // namespace brox
