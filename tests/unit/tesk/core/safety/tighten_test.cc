// The parametric rewritings of contract tightening: under every selector
// valuation fweaken gives a formula the original implies and fstrengthen
// one that implies the original, and with every selector true both give
// the original back; checked by evaluation on every valuation of the
// variables (on constant paths, where G a, F a and X a mean a, and a U b,
// a V b mean b).
#include <map>
#include <vector>

#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/utils/NodeList.h"
#include "tesk/core/param/TeskParamUtil.h"
#include "tesk/core/safety/TeskTightenContractRefinem.h"
#include "tesk/core/utils/TeskSymbTable.h"
#include "tests/unit/tesk/core/tesk_test_env.h"

namespace {

class TightenTest : public TeskTest {
 protected:
  using Valuation = std::map<node_ptr, int>;

  int eval(node_ptr f, const Valuation& v) {
    switch (node_get_type(f)) {
      case TRUE:
        return 1;
      case FALSE:
        return 0;
      case NUMBER:
        return NODE_TO_INT(car(f));
      case NOT:
        return !eval(car(f), v);
      case AND:
        return eval(car(f), v) && eval(cdr(f), v);
      case OR:
        return eval(car(f), v) || eval(cdr(f), v);
      case IMPLIES:
        return !eval(car(f), v) || eval(cdr(f), v);
      case IFF:
        return eval(car(f), v) == eval(cdr(f), v);
      case G:
      case F:
      case X:
        return eval(car(f), v);
      case U:
      case V:
        return eval(cdr(f), v);
      case LT:
        return eval(car(f), v) < eval(cdr(f), v);
      case LE:
        return eval(car(f), v) <= eval(cdr(f), v);
      case GT:
        return eval(car(f), v) > eval(cdr(f), v);
      case GE:
        return eval(car(f), v) >= eval(cdr(f), v);
      case EQUAL:
        return eval(car(f), v) == eval(cdr(f), v);
      default:
        return v.at(f);
    }
  }

  // Every valuation of the Boolean a, b and the integers m, n in 0..2.
  std::vector<Valuation> variable_valuations() {
    std::vector<Valuation> out;
    for (int i = 0; i < 36; ++i) {
      out.push_back({{atom("a"), i & 1},
                     {atom("b"), (i >> 1) & 1},
                     {atom("m"), (i / 4) % 3},
                     {atom("n"), i / 12}});
    }
    return out;
  }

  // Checks the rewriting of f against f on every selector and variable
  // valuation; weaker: the rewriting must follow from f (else imply it).
  // Each selector set true must also move the rewriting one way only, back
  // towards f (the region search takes every further selector to make the
  // refinement easier), and the formula reported for a chosen set must be
  // the rewriting under that valuation.
  void check(node_ptr f, bool weaker) {
    SymbTable_ptr empty = TeskSymbTable_create(env);
    NodeList_ptr params = nullptr;
    node_ptr r = weaker ? fweaken(env, empty, f, &params) : fstrengthen(env, empty, f, &params);
    ASSERT_NE(params, nullptr);
    SymbTable_ptr st = TeskParamUtil_declare_params_and_fresh_vars(env, empty, params, nullptr);
    std::vector<node_ptr> selectors;
    NODE_LIST_FOREACH(params, it) selectors.push_back(NodeList_get_elem_at(params, it));
    const int count = static_cast<int>(selectors.size());
    ASSERT_LE(count, 12);
    auto with = [&](Valuation v, long s) {
      for (int i = 0; i < count; ++i) v[selectors[i]] = (s >> i) & 1;
      return v;
    };
    for (long s = 0; s < (1L << count); ++s) {
      NodeList_ptr chosen = NodeList_create();
      for (int i = 0; i < count; ++i) {
        if ((s >> i) & 1) NodeList_append(chosen, selectors[i]);
      }
      node_ptr reported = TeskParamUtil_instantiate_parameters(env, r, chosen, params, st);
      NodeList_destroy(chosen);
      const bool all_true = s == (1L << count) - 1;
      for (const Valuation& base : variable_valuations()) {
        const Valuation v = with(base, s);
        const int original = eval(f, v), rewritten = eval(r, v);
        if (all_true) {
          ASSERT_EQ(original, rewritten) << "selectors all true, valuation " << s;
        } else if (weaker) {
          ASSERT_TRUE(!original || rewritten) << "weakening stronger, selectors " << s;
        } else {
          ASSERT_TRUE(!rewritten || original) << "strengthening weaker, selectors " << s;
        }
        ASSERT_EQ(reported == nullptr ? 1 : eval(reported, v), rewritten)
            << "reported formula differs, selectors " << s;
        for (int i = 0; i < count; ++i) {
          const int more = eval(r, with(base, s | 1L << i));
          if (weaker) {
            ASSERT_TRUE(!more || rewritten) << "selector " << i << " weakens, selectors " << s;
          } else {
            ASSERT_TRUE(!rewritten || more) << "selector " << i << " strengthens, selectors " << s;
          }
        }
      }
    }
    NodeList_destroy(params);
    SymbTable_destroy(st);
    TeskSymbTable_destroy(empty);
  }
};

TEST_F(TightenTest, WeakeningsFollowAndStrengtheningsImplyTheOriginal) {
  node_ptr a = atom("a"), b = atom("b"), m = atom("m"), n = atom("n");
  auto k = [&](int kind, node_ptr l, node_ptr r = nullptr) { return node(kind, l, r); };
  const std::vector<node_ptr> formulas = {
      a,
      k(NOT, a),
      k(AND, a, k(NOT, b)),
      k(OR, a, b),
      k(IMPLIES, a, b),
      k(IFF, a, b),
      k(G, k(IFF, b, a)),
      k(F, k(AND, a, b)),
      k(U, a, k(NOT, b)),
      k(V, a, b),
      k(NOT, k(V, k(OR, a, b), k(NOT, a))),
      k(G, k(IMPLIES, k(LT, m, n), k(GT, n, m))),
      k(AND, k(LE, m, n), k(NOT, k(GE, m, n))),
      k(EQUAL, m, n),
      k(NOT, k(OR, k(G, a), k(F, k(NOT, b)))),
  };
  for (node_ptr f : formulas) {
    check(f, true);
    check(f, false);
  }
}

TEST_F(TightenTest, ConstantsTakeNoSelector) {
  SymbTable_ptr st = TeskSymbTable_create(env);
  NodeList_ptr params = nullptr;
  node_ptr t = node(TRUE, nullptr, nullptr);
  EXPECT_EQ(fweaken(env, st, t, &params), t);
  EXPECT_EQ(fstrengthen(env, st, node(FALSE, nullptr, nullptr), &params),
            node(FALSE, nullptr, nullptr));
  EXPECT_EQ(params, nullptr);
  TeskSymbTable_destroy(st);
}

}  // namespace
