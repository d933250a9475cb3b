/*
 * Checks the conversion of Boolean circuits to clauses, from exact clause lists for small formulas
 * to random circuits compared with brute force. The fixture's convert() runs Rbc_Convert2Cnf on
 * the current manager and gathers clauses, variables, literal and greatest variable into a Cnf.
 * CNF variable numbers belong to the manager and keep growing across conversions, so the exact
 * tests depend on the order in which variables are created and formulas converted. Some tests swap
 * another manager into m so that v() and convert() use it, and swap the fixture's own back before
 * teardown.
 */
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "korvu/core/utils/Slist.h"
#include "tabri/core/rbc/InlineResult.h"
#include "tests/unit/tabri/core/rbc/rbc_test_env.h"

namespace {

using rbctest::Clauses;
using rbctest::TestEnv;

struct Cnf {
  Clauses clauses;  // in push order
  std::vector<int> vars;
  // Stands for the whole formula, negative when the root is complemented. The clauses only define
  // it; a solver must also be given it as a unit clause to assert the formula, or its negation to
  // deny it.
  int literal;
  // Greatest variable the manager has handed out, which can exceed those used by this formula; 0
  // for a constant in a new manager.
  int max_var;
};

class CnfTest : public ::testing::Test {
 protected:
  CnfTest() : m(Rbc_ManagerAlloc(te.env, 0)) {}
  ~CnfTest() override { Rbc_ManagerFree(m); }
  Rbc v(int i) { return Rbc_GetIthVar(m, i); }

  Cnf convert(Rbc f, int algorithm, int polarity = 1) {
    Slist_ptr clauses = Slist_create();
    Slist_ptr vars = Slist_create();
    Cnf out;
    out.max_var = Rbc_Convert2Cnf(m, f, polarity, algorithm, clauses, vars, &out.literal);
    out.clauses = rbctest::clauses_of(clauses);
    // The list yields the newest clause first, so reversing it restores push order. The variable
    // list is not reversed; the tests compare its contents only when it holds one entry.
    out.clauses = Clauses(out.clauses.rbegin(), out.clauses.rend());
    out.vars = rbctest::ints_of(vars);
    rbctest::free_clauses(clauses);
    Slist_destroy(vars);
    return out;
  }

  // Declared before m because m is built from te.env; te is also destroyed after the destructor
  // body has freed m.
  TestEnv te;
  Rbc_Manager* m;
};

TEST_F(CnfTest, Constants) {
  for (int algorithm : {RBC_TSEITIN_CONVERSION, RBC_SHERIDAN_CONVERSION}) {
    Cnf t = convert(Rbc_GetOne(m), algorithm);
    EXPECT_TRUE(t.clauses.empty());
    EXPECT_TRUE(t.vars.empty());
    // Both constants report this same literal, so only the clauses tell them apart: none for true,
    // one empty and thus unsatisfiable clause for false.
    EXPECT_EQ(t.literal, RBC_CNF_CONSTANT_LITERAL);
    EXPECT_EQ(t.max_var, 0);
    Cnf f = convert(Rbc_GetZero(m), algorithm);
    EXPECT_EQ(f.clauses, (Clauses{{}}));
    EXPECT_EQ(f.literal, RBC_CNF_CONSTANT_LITERAL);
  }
}

TEST_F(CnfTest, TseitinExactClauses) {
  Rbc x3 = v(3);
  Cnf var = convert(x3, RBC_TSEITIN_CONVERSION);
  EXPECT_TRUE(var.clauses.empty());
  EXPECT_EQ(var.vars, std::vector<int>{3});
  EXPECT_EQ(var.literal, 3);
  EXPECT_EQ(convert(Rbc_MakeNot(m, x3), RBC_TSEITIN_CONVERSION).literal, -3);

  Rbc_Manager* fresh = Rbc_ManagerAlloc(te.env, 0);
  // The new manager has no variable 3 from above, so numbering starts afresh: x, y and z take 1 to
  // 3 and the first gate takes 4.
  std::swap(m, fresh);
  Rbc x = v(1), y = v(2), z = v(3);
  Cnf a = convert(Rbc_MakeAnd(m, x, y, 0), RBC_TSEITIN_CONVERSION);
  // Both directions of 4 <-> (1 & 2): the first two clauses give 4 -> 1 and 4 -> 2, the last gives
  // (1 & 2) -> 4.
  EXPECT_EQ(a.clauses, (Clauses{{-4, 1}, {-4, 2}, {-1, -2, 4}}));
  EXPECT_EQ(a.literal, 4);
  EXPECT_EQ(a.max_var, 4);
  Cnf e = convert(Rbc_MakeIff(m, x, Rbc_MakeNot(m, y), 0), RBC_TSEITIN_CONVERSION);
  // iff(x, !y) is the complement of iff(x, y).
  EXPECT_EQ(e.clauses, (Clauses{{-5, 1, -2}, {-5, -1, 2}, {1, 2, 5}, {-1, -2, 5}}));
  EXPECT_EQ(e.literal, -5);
  Cnf i = convert(Rbc_MakeIte(m, x, y, z, 0), RBC_TSEITIN_CONVERSION);
  // With 6 true, condition 1 selects 2 and its negation selects 3; the last two clauses do the
  // same for 6 false.
  EXPECT_EQ(i.clauses, (Clauses{{-6, -1, 2}, {-6, 1, 3}, {6, -1, -2}, {6, 1, -3}}));
  // Converting again reuses the variables of the nodes.
  Cnf again = convert(Rbc_MakeAnd(m, x, y, 0), RBC_TSEITIN_CONVERSION);
  EXPECT_EQ(again.clauses, a.clauses);
  // The conjunction still uses gate 4, but the count covers the whole manager, where the
  // if-then-else took 6.
  EXPECT_EQ(again.max_var, 6);
  EXPECT_EQ(Rbc_CnfVar2RbcIndex(m, 2), 2);
  // Variable 4 is a gate and 99 was not handed out; neither has a circuit index, so both give -1.
  EXPECT_EQ(Rbc_CnfVar2RbcIndex(m, 4), -1);
  EXPECT_EQ(Rbc_CnfVar2RbcIndex(m, 99), -1);
  EXPECT_EQ(Rbc_RbcIndex2CnfVar(m, 3), 3);
  // After a reset gates get new variables above the greatest one.
  Rbc_ManagerReset(m);
  Cnf renewed = convert(Rbc_MakeAnd(m, x, y, 0), RBC_TSEITIN_CONVERSION);
  EXPECT_EQ(renewed.literal, 7);
  // Puts the fixture's manager back for its destructor and leaves the local one in fresh to be
  // freed here.
  std::swap(m, fresh);
  Rbc_ManagerFree(fresh);
}

TEST_F(CnfTest, SheridanExactClauses) {
  Rbc x = v(1), y = v(2);  // the identity range covers both
  Cnf pos = convert(x, RBC_SHERIDAN_CONVERSION, 1);
  // Even a bare variable gets an auxiliary. Polarity 1 writes only 3 -> 1, enough when 3 is
  // asserted; polarity 0 below writes both directions and -1 only the reverse.
  EXPECT_EQ(pos.clauses, (Clauses{{-3, 1}}));
  EXPECT_EQ(pos.literal, 3);
  EXPECT_EQ(pos.vars, std::vector<int>{1});
  EXPECT_EQ(Rbc_CnfVar2RbcIndex(m, pos.literal), -1);
  Cnf both = convert(x, RBC_SHERIDAN_CONVERSION, 0);
  EXPECT_EQ(both.clauses, (Clauses{{-4, 1}, {4, -1}}));
  Cnf neg = convert(x, RBC_SHERIDAN_CONVERSION, -1);
  EXPECT_EQ(neg.clauses, (Clauses{{5, -1}}));

  Cnf a = convert(Rbc_MakeAnd(m, x, y, 0), RBC_SHERIDAN_CONVERSION, 1);
  // The same manager has served three conversions that took 3, 4 and 5, so this one takes 6.
  EXPECT_EQ(a.literal, 6);
  EXPECT_EQ(a.clauses, (Clauses{{1, -6}, {2, -6}}));
  // Denied, the conjunction needs one clause and no gate variable.
  Cnf na = convert(Rbc_MakeAnd(m, x, y, 0), RBC_SHERIDAN_CONVERSION, -1);
  EXPECT_EQ(na.clauses, (Clauses{{7, -1, -2}}));
  // A variable created once auxiliaries exist gets a fresh CNF variable.
  Cnf late = convert(v(3), RBC_SHERIDAN_CONVERSION, 1);
  // Number 3 already went to an auxiliary, so index 3 cannot map to itself. The greatest number so
  // far is 7, hence 8.
  EXPECT_EQ(late.vars, std::vector<int>{8});
  EXPECT_EQ(Rbc_CnfVar2RbcIndex(m, 8), 3);
}

// A node used twice in one polarity gets a variable and one definition.
TEST_F(CnfTest, SheridanDefinesSharedNodes) {
  Rbc x = v(1), y = v(2), z = v(3), w = v(4);
  Rbc xy = Rbc_MakeAnd(m, x, y, 0);
  Rbc xy_or_z = Rbc_MakeOr(m, xy, z, 0);  // z is older than xy: its operand first
  Rbc xy_or_w = Rbc_MakeOr(m, xy, w, 0);
  Rbc f = Rbc_MakeAnd(m, xy_or_z, xy_or_w, 0);
  Cnf cnf = convert(f, RBC_SHERIDAN_CONVERSION, 1);
  // Variables 1 to 4 are inputs, so xy becomes 5, defined one way by 5 -> 1 and 5 -> 2. The two
  // disjunctions are used once and expand in place into 6 -> (3 | 5) and 6 -> (4 | 5).
  EXPECT_EQ(cnf.clauses, (Clauses{{1, -5}, {2, -5}, {3, 5, -6}, {4, 5, -6}}));
  EXPECT_EQ(cnf.literal, 6);
  EXPECT_EQ(cnf.max_var, 6);
}

// An if-then-else needs its condition in both polarities and its branches
// in its own.
TEST_F(CnfTest, SheridanIfThenElse) {
  Rbc x1 = v(1), x2 = v(2), x3 = v(3);
  Rbc ite = Rbc_MakeIte(m, x1, x2, x3, 0);
  Cnf pos = convert(ite, RBC_SHERIDAN_CONVERSION, 1);
  // Positive polarity says what 4 implies: 1 & 4 -> 2 and !1 & 4 -> 3. Negative polarity says what
  // implies 5: 1 & 2 -> 5 and !1 & 3 -> 5.
  EXPECT_EQ(pos.clauses, (Clauses{{-1, 2, -4}, {1, 3, -4}}));
  Cnf neg = convert(ite, RBC_SHERIDAN_CONVERSION, -1);
  EXPECT_EQ(neg.clauses, (Clauses{{-1, -2, 5}, {1, -3, 5}}));
}

TEST_F(CnfTest, UnknownAlgorithmStops) {
  // This style runs the test program again for the child process instead of continuing from a
  // plain fork. The exit happens in the child, so m is still there for teardown.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  Rbc f = Rbc_MakeAnd(m, v(1), v(2), 0);
  EXPECT_DEATH(convert(f, RBC_INVALID_CONVERSION),
               "Rbc_Convert2Cnf: No RBC2CNF conversion algorithm has been enabled.\n");
}

TEST_F(CnfTest, AlgorithmNames) {
  EXPECT_EQ(Rbc_CnfConversionAlgorithmFromStr("tseitin"), 1);
  EXPECT_EQ(Rbc_CnfConversionAlgorithmFromStr("sheridan"), 2);
  // Names are matched case-sensitively; unknown and null names both give 0.
  EXPECT_EQ(Rbc_CnfConversionAlgorithmFromStr("Sheridan"), 0);
  EXPECT_EQ(Rbc_CnfConversionAlgorithmFromStr(nullptr), 0);
  EXPECT_STREQ(Rbc_CnfConversionAlgorithm2Str(1), "tseitin");
  EXPECT_STREQ(Rbc_CnfConversionAlgorithm2Str(2), "sheridan");
  EXPECT_STREQ(Rbc_CnfConversionAlgorithm2Str(7), "invalid");
  EXPECT_STREQ(Rbc_CnfGetValidRbc2CnfAlgorithms(), "tseitin, sheridan");
}

// The circuit variables' values in a model of the clauses.
std::vector<bool> project(Rbc_Manager* m, const std::vector<int>& model, int nvars) {
  std::vector<bool> value(static_cast<size_t>(nvars), false);
  // The model is indexed by CNF variable, which starts at 1 because a literal's sign cannot mark
  // 0. Auxiliaries map to -1 and are skipped; circuit variables not in the model stay false.
  for (size_t var = 1; var < model.size(); ++var) {
    int index = Rbc_CnfVar2RbcIndex(m, static_cast<int>(var));
    if (index >= 0 && index < nvars) value[static_cast<size_t>(index)] = model[var] > 0;
  }
  return value;
}

// Every conversion, in every polarity, is satisfiable (with its literal
// forced) exactly when the circuit is, and its models projected on the
// circuit's variables satisfy the circuit.
TEST_F(CnfTest, RandomCircuitsAgreeWithBruteForce) {
  std::mt19937 rng(2024);
  const int nvars = 6;
  int sat_seen = 0, unsat_seen = 0;
  for (int round = 0; round < 150; ++round) {
    Rbc f = rbctest::random_circuit(m, rng, nvars, 4 + static_cast<int>(rng() % 14));
    // A constant has no ordinary literal that could be forced below.
    if (Rbc_IsConstant(m, f)) continue;
    for (int want : {1, -1}) {
      // The complement serves the brute-force side only; the conversion gets f itself and is
      // denied through its literal.
      Rbc goal = want > 0 ? f : Rbc_MakeNot(m, f);
      bool expected = rbctest::brute_force_sat(goal, nvars);
      (expected ? sat_seen : unsat_seen)++;
      // A one-way Sheridan conversion is tried only with the sign it was made for. For x alone,
      // polarity 1 gives {-3, 1}; forcing -3 satisfies that clause whatever x is, so it would not
      // deny x.
      struct Variant {
        int algorithm, polarity;
      } variants[] = {{RBC_TSEITIN_CONVERSION, 0},
                      {RBC_SHERIDAN_CONVERSION, want},
                      {RBC_SHERIDAN_CONVERSION, 0}};
      for (const Variant& var : variants) {
        Cnf cnf = convert(f, var.algorithm, var.polarity);
        // For literal 9, want 1 adds {9} and want -1 adds {-9}; for a complemented root, literal
        // -5 and want -1 add {5}.
        cnf.clauses.push_back({want * cnf.literal});
        std::vector<int> model;
        bool got = rbctest::dpll(cnf.clauses, &model);
        ASSERT_EQ(got, expected) << "round " << round << " algorithm " << var.algorithm
                                 << " polarity " << var.polarity;
        if (got) {
          ASSERT_EQ(rbctest::eval(f, project(m, model, nvars)), want > 0) << "round " << round;
        }
      }
    }
  }
  // The comparison would prove little if the random circuits had all fallen on one side, so both
  // outcomes must occur.
  EXPECT_GT(sat_seen, 0);
  EXPECT_GT(unsat_seen, 0);
}

// Inlining keeps satisfiability; with its constraints, its models satisfy
// the original formula.
TEST_F(CnfTest, RandomInliningAgreesWithBruteForce) {
  std::mt19937 rng(77);
  const int nvars = 7;
  for (int round = 0; round < 120; ++round) {
    Rbc f = Rbc_GetOne(m);
    int conjuncts = 1 + static_cast<int>(rng() % 4);
    for (int k = 0; k < conjuncts; ++k) {
      Rbc g = rbctest::random_circuit(m, rng, nvars, 1 + static_cast<int>(rng() % 5));
      // A third of the conjuncts define a variable by a circuit, a third add a negated variable,
      // which inlining can fix to false, and the rest stay as they are.
      switch (rng() % 3) {
        case 0:
          g = Rbc_MakeIff(m, v(static_cast<int>(rng() % nvars)), g, static_cast<int>(rng() % 2));
          break;
        case 1:
          g = Rbc_MakeAnd(m, g, Rbc_MakeNot(m, v(static_cast<int>(rng() % nvars))), 0);
          break;
        default:
          break;
      }
      f = Rbc_MakeAnd(m, f, g, 0);
    }
    if (Rbc_IsConstant(m, f)) continue;
    bool expected = rbctest::brute_force_sat(f, nvars);
    InlineResult_ptr res = RbcInline_apply_inlining(m, f);
    Rbc inlined = InlineResult_get_inlined_f(res);
    Rbc with_c = InlineResult_get_inlined_f_and_c(res);
    // Substitution drops the definitions, so only satisfiability carries over. For x1 & x2 the
    // inlined formula is a constant, and a model of it may set x1 to false. The model check below
    // therefore uses with_c.
    ASSERT_EQ(rbctest::brute_force_sat(inlined, nvars), expected) << "round " << round;
    ASSERT_EQ(rbctest::brute_force_sat(with_c, nvars), expected) << "round " << round;
    std::vector<bool> value(nvars);
    // Runs through the 128 assignments of 7 variables; bit i of the counter is the value of
    // variable i.
    for (unsigned bits = 0; bits < (1u << nvars); ++bits) {
      for (int i = 0; i < nvars; ++i) value[static_cast<size_t>(i)] = (bits >> i) & 1;
      if (rbctest::eval(with_c, value)) {
        ASSERT_TRUE(rbctest::eval(f, value)) << "round " << round;
      }
    }
    if (!Rbc_IsConstant(m, with_c)) {
      // The literal is asserted positively, so one-way definitions are enough.
      Cnf cnf = convert(with_c, RBC_SHERIDAN_CONVERSION, 1);
      cnf.clauses.push_back({cnf.literal});
      ASSERT_EQ(rbctest::dpll(cnf.clauses), expected) << "round " << round;
    }
    InlineResult_destroy(res);
  }
}

// An n-bit counter unrolled k steps: s' = s + 1 bit by bit.
Rbc unrolled_counter(Rbc_Manager* m, int bits, int steps) {
  Rbc f = Rbc_GetOne(m);
  for (int t = 0; t < steps; ++t) {
    Rbc carry = Rbc_GetOne(m);
    for (int i = 0; i < bits; ++i) {
      // Bit i of step t is variable t * bits + i: with 5 bits, bit 2 of step 1 is variable 7. The
      // formula uses (steps + 1) * bits variables.
      Rbc s = Rbc_GetIthVar(m, t * bits + i);
      Rbc next = Rbc_GetIthVar(m, (t + 1) * bits + i);
      f = Rbc_MakeAnd(m, f, Rbc_MakeIff(m, next, Rbc_MakeXor(m, s, carry, 0), 0), 0);
      // Updated after next, which needs the carry coming in. The first carry is true, which adds
      // the 1; the last one is dropped, so the counter wraps.
      carry = Rbc_MakeAnd(m, carry, s, 0);
    }
  }
  return f;
}

TEST_F(CnfTest, SheridanIsNoLargerThanTseitinOnUnrolledRelations) {
  for (int steps : {1, 4, 12}) {
    Rbc_Manager* a = Rbc_ManagerAlloc(te.env, 0);
    Rbc_Manager* b = Rbc_ManagerAlloc(te.env, 0);
    // Each algorithm gets its own manager, so Tseitin's variable numbers do not reach the Sheridan
    // runs. After each swap, a or b holds the fixture's manager until it is swapped back.
    std::swap(m, a);
    size_t tseitin = convert(unrolled_counter(m, 5, steps), RBC_TSEITIN_CONVERSION).clauses.size();
    std::swap(m, a);
    std::swap(m, b);
    for (int polarity : {1, 0}) {
      size_t sheridan =
          convert(unrolled_counter(m, 5, steps), RBC_SHERIDAN_CONVERSION, polarity).clauses.size();
      EXPECT_LE(sheridan, tseitin) << steps << " steps, polarity " << polarity;
    }
    std::swap(m, b);
    Rbc_ManagerFree(a);
    Rbc_ManagerFree(b);
  }
}

// Answering 0 enters a node on the first arrival only, so a shared node counts once.
int count_set(Rbc, char*, int) {
  return 0;
}
void count_none(Rbc, char*, int) {}
void count_last(Rbc, char* data, int) {
  ++*reinterpret_cast<int*>(data);
}

// Visits and conversions are iterative and linear: a million-deep chain is
// walked, converted and its variables collected without exhausting the
// call stack.
TEST_F(CnfTest, MillionDeepChainIsVisitedAndConverted) {
  const int depth = 1000000;
  Rbc f = v(0);
  for (int i = 1; i <= depth; ++i) f = Rbc_MakeAnd(m, f, v(i), 0);
  int nodes = 0;
  Rbc_DfsFunctions_t fns = {count_set, count_none, count_none, count_last};
  Rbc_Dfs(f, &fns, reinterpret_cast<char*>(&nodes), m);
  // One million gates plus the variables 0 to 1000000, which are one more.
  EXPECT_EQ(nodes, 2 * depth + 1);
  Slist_ptr deps = RbcUtils_get_dependencies(m, f, true);
  EXPECT_EQ(Slist_get_size(deps), depth + 1);
  Slist_destroy(deps);

  Slist_ptr clauses = Slist_create();
  Slist_ptr vars = Slist_create();
  int literal = 0;
  Rbc_Convert2Cnf(m, f, 1, RBC_SHERIDAN_CONVERSION, clauses, vars, &literal);
  // The nested conjunctions are used once each, so they need no variable of their own; there is
  // one clause per variable, saying the root literal implies it.
  EXPECT_EQ(Slist_get_size(clauses), depth + 1);
  EXPECT_EQ(Slist_get_size(vars), depth + 1);
  rbctest::free_clauses(clauses);
  Slist_destroy(vars);
}

}  // namespace
