/*
 * Computes fault tree probabilities and compares them with values worked out by hand or by
 * enumerating every assignment, then checks the printed text and the files written for a tree. The
 * first fixture builds its trees from leaves and gates; the second reads a task file in SetUp and
 * has generate_fault_tree turn cut sets into trees. Results come back from the computation and are
 * also stored in the nodes, which several tests read afterwards. Each test frees its trees from
 * the root.
 */
#include "fenk/core/sa/saProb.h"

#include <gtest/gtest.h>
#include <gmpxx.h>

#include <cstdlib>
#include <functional>
#include <random>
#include <vector>

#include "fenk/core/sa/FaultTree.h"
#include "fenk/core/sa/TaskFile.h"
#include "fenk/core/sa/saFaultTree.h"
#include "fenk/core/sa/saOpt.h"
#include "tests/unit/fenk/core/sa/sa_env.h"

namespace {

class SaProbTest : public SaEnvTest {
 protected:
  // Two calls with the same var give two leaves but one event in the computation, unless a leaf is
  // made latent.
  FaultTree_ptr event(const char* var, double p) {
    return ft_set_prob(ft_make_leaf(env, var, var, var, "TRUE"), p);
  }
  FaultTreeList_ptr list_of(std::initializer_list<FaultTree_ptr> nodes) {
    FaultTreeList_ptr l = ft_list_init();
    // ft_list_cons adds at the end, so children keep the order written:
    // RepeatedEventsAreOneVariable finds a at index 1 of {g, a}.
    for (FaultTree_ptr n : nodes) ft_list_cons(n, l);
    return l;
  }
};

TEST_F(SaProbTest, ConstantTrees) {
  FaultTree_ptr t = ft_make_ng(env, "Top", "", list_of({ft_make_true_leaf(env)}));
  FaultTree_ptr f = ft_make_ng(env, "Top", "", list_of({ft_make_false_leaf(env)}));
  EXPECT_EQ(Sa_compute_ft_probability(env, nullptr, t, false, nullptr), 1.0);
  EXPECT_EQ(Sa_compute_ft_probability(env, nullptr, f, false, nullptr), 0.0);
  ft_free(&t);
  ft_free(&f);
}

TEST_F(SaProbTest, RepeatedEventsAreOneVariable) {
  FaultTree_ptr g = ft_make_and(env, "g", "", list_of({event("a", 0.1), event("b", 0.2)}));
  FaultTree_ptr root = ft_make_or(env, "top", "", list_of({g, event("a", 0.1)}));
  int nodes = 0;
  // The tree is (a & b) | a, which is a. Multiplying through the gates as if they were independent
  // would give 1 - 0.98 * 0.9 = 0.118. With the fourth argument false the inner nodes get their
  // probabilities too, as the next checks show.
  EXPECT_DOUBLE_EQ(Sa_compute_ft_probability(env, nullptr, root, false, &nodes), 0.1);
  EXPECT_DOUBLE_EQ(ft_get_prob(g), 0.1 * 0.2);
  EXPECT_DOUBLE_EQ(ft_get_prob(ft_list_get(ft_get_children(root), 1)), 0.1);
  EXPECT_EQ(nodes, 3);  // a and the two constants: b is absorbed
  ft_free(&root);
}

TEST_F(SaProbTest, RootOnlyLeavesTheOtherNodesUnset) {
  FaultTree_ptr g = ft_make_and(env, "g", "", list_of({event("a", 0.5), event("b", 0.5)}));
  FaultTree_ptr root = ft_make_or(env, "top", "", list_of({g}));
  EXPECT_DOUBLE_EQ(Sa_compute_ft_probability(env, nullptr, root, true, nullptr), 0.25);
  // -1 marks a node whose probability has not been set. With the fourth argument true only the
  // root receives its value, 0.5 * 0.5.
  EXPECT_EQ(ft_get_prob(g), -1.0);
  EXPECT_EQ(ft_get_prob(root), 0.25);
  ft_free(&root);
}

TEST_F(SaProbTest, LatentOccurrenceIsAVariableOfItsOwn) {
  // This leaf still names a, but it counts with its latent 0.5 and not with its 0.1, and
  // independently of the plain a beside it.
  FaultTree_ptr latent = ft_set_latent_prob(event("a", 0.1), 0.5);
  FaultTree_ptr root = ft_make_or(env, "top", "", list_of({event("a", 0.1), latent}));
  // P(a ∨ a_latent) = 1 - 0.9 * 0.5
  EXPECT_DOUBLE_EQ(Sa_compute_ft_probability(env, nullptr, root, false, nullptr), 0.55);
  ft_free(&root);
}

// Random trees over few events against enumeration of every assignment
// with exact rationals.
TEST_F(SaProbTest, AgreesWithEnumeration) {
  std::mt19937 rng(7);
  const char* names[] = {"e0", "e1", "e2", "e3", "e4"};
  const mpq_class probs[] = {mpq_class(1, 10), mpq_class(1, 4), mpq_class(1, 2), mpq_class(3, 4),
                             mpq_class(1, 8)};
  for (int round = 0; round < 40; ++round) {
    // A tree as a nested vector description evaluated alongside.
    std::function<FaultTree_ptr(int, std::function<bool(unsigned)>*)> build =
        [&](int depth, std::function<bool(unsigned)>* eval) -> FaultTree_ptr {
      // Depth 0 ends the recursion without drawing a number; above it about one call in three ends
      // early in a leaf.
      if (depth == 0 || rng() % 3 == 0) {
        const int v = static_cast<int>(rng() % 5);
        *eval = [v](unsigned m) { return ((m >> v) & 1) != 0; };
        return event(names[v], probs[v].get_d());
      }
      const int kind = static_cast<int>(rng() % 3);
      const int k = 1 + static_cast<int>(rng() % 3);
      FaultTreeList_ptr kids = ft_list_init();
      // Sized up front because build writes through pointers to the elements; growing the vector
      // in the loop would leave those pointers dangling.
      std::vector<std::function<bool(unsigned)>> parts(k);
      for (int i = 0; i < k; ++i) ft_list_cons(build(depth - 1, &parts[i]), kids);
      // Kind 0 is a conjunction, 1 and 2 are disjunctions, so about two gates in three are ORs.
      const bool disjunction = kind != 0;
      *eval = [parts, disjunction](unsigned m) {
        // The first child equal to disjunction settles the gate: a true one for OR, a false one
        // for AND. With (true, false) under AND, the second child matches and the result is false.
        // If none matches, the opposite value holds. The lambda keeps parts by value, as the local
        // vector is gone once build returns.
        for (const auto& p : parts) {
          if (p(m) == disjunction) return disjunction;
        }
        return !disjunction;
      };
      return kind == 0 ? ft_make_and(env, "g", "", kids) : ft_make_or(env, "g", "", kids);
    };
    std::function<bool(unsigned)> eval;
    FaultTree_ptr root = build(3, &eval);
    mpq_class expected(0);
    for (unsigned m = 0; m < 32; ++m) {
      if (!eval(m)) continue;
      mpq_class w(1);
      // An event that does not occur in the tree contributes p + (1 - p) = 1 over its two values,
      // so summing over all 32 assignments is right for smaller trees as well.
      for (int v = 0; v < 5; ++v) w *= ((m >> v) & 1) ? probs[v] : 1 - probs[v];
      expected += w;
    }
    EXPECT_DOUBLE_EQ(Sa_compute_ft_probability(env, nullptr, root, true, nullptr), expected.get_d())
        << round;
    ft_free(&root);
  }
}

TEST_F(SaProbTest, PrintsWithTheOptionsDigits) {
  Sa_print_ft_probability(env, 0.0000123456);
  EXPECT_EQ(output(), "\nProbability = 1.23e-05\n");
  // The option counts digits after the point: 1.23 shows two, 1.2346 four, rounded from 1.23456.
  // The second expectation holds only the second line because output() returns what was written
  // since the last call.
  ASSERT_TRUE(OptsHandler_set_option_value(opts, SA_PRINT_PROBABILITY_DIGITS, "4"));
  Sa_print_ft_probability(env, 0.0000123456);
  EXPECT_EQ(output(), "\nProbability = 1.2346e-05\n");
}

TEST_F(SaProbTest, PrintFtWritesSymbolicFunctions) {
  FaultTree_ptr root =
      ft_make_or(env, "top", "t",
                 list_of({ft_make_and(env, "g", "", list_of({event("x.a", 0.1), event("b", 0.2)})),
                          event("x.a", 0.1)}));
  // The base is a plain prefix of the file names, as in s_fault_probability.m and s_gates.txt.
  const std::string base = path("s_");
  EXPECT_EQ(Sa_print_ft(env, nullptr, root, base.c_str(), true, false, true, nullptr), 0);
  EXPECT_EQ(output(), "\nComputing probability ... done!\n\nProbability = 1.00e-01\n");
  const std::string m = slurp(base + "fault_probability.m");
  // rfind from position 0 can match only at the start, so this asks that the file begin with the
  // function header.
  EXPECT_EQ(m.rfind("function prob = fault_probability(", 0), 0u);
  // A dot cannot be part of an identifier, so x.a appears with an underscore, here and in the
  // Python file.
  EXPECT_NE(m.find("PROB_x_a"), std::string::npos);
  EXPECT_NE(m.find("    prob = EXPR_"), std::string::npos);
  const std::string py = slurp(base + "fault_probability.py");
  EXPECT_NE(py.find("PROB_x_a=1.000000e-01"), std::string::npos);
  EXPECT_NE(slurp(base + "gates.txt").find("Korvu-SA probability: 1.00e-01"), std::string::npos);
  ft_free(&root);
}

TEST_F(SaProbTest, PrintFtFailsWhenTheXmlCannotBeWritten) {
  FaultTree_ptr root = ft_make_or(env, "top", "", list_of({event("a", 0.5)}));
  // The directory no/such does not exist, so opening the XML file fails; the call has to return 1
  // and name the path in its message.
  const std::string xml = path("no/such/ft.xml");
  EXPECT_EQ(Sa_print_ft(env, nullptr, root, path("f_").c_str(), false, false, false, xml.c_str()),
            1);
  EXPECT_EQ(errors(), "Unable to write file \"" + xml + "\".\n");
  ft_free(&root);
}

// Adds a task file with three faults, one for each kind of event the builder handles: a is plain,
// b can also be triggered by the common cause power through two modes, and c has a latent form
// with a probability of its own.
class FaultTreeBuilderTest : public SaProbTest {
 protected:
  void SetUp() override {
    SaProbTest::SetUp();
    set_sa_travine_task_file(
        opts, write("t.xml",
                    "<travine><fmlist>"
                    "<fm name=\"a\" nominal_value=\"FALSE\" probability=\"0.1\" history=\"a\"/>"
                    "<fm name=\"b\" nominal_value=\"FALSE\" probability=\"0.2\" history=\"b\"/>"
                    "<fm name=\"c\" nominal_value=\"FALSE\" probability=\"0.5\" history=\"c\">"
                    "<latent probability=\"0.25\"/></fm>"
                    "</fmlist><cclist><cc name=\"power\" fm=\"b\"><cc_mode name=\"m1\" low=\"0\" "
                    "high=\"1\"/><cc_mode name=\"m2\" low=\"0\" high=\"1\"/></cc></cclist>"
                    "</travine>")
                  .c_str());
    // The option above has to be set before this call, which reads the file it names. A failed
    // assertion in SetUp keeps the test body from running, so task is not used unset.
    ASSERT_EQ(TRAVINE_read_task_file(env), 0);
    task = TRAVINE_get_task_info(env);
  }
  TaskInfo_ptr task = nullptr;
};

TEST_F(FaultTreeBuilderTest, ConstantRoots) {
  // Without cut sets nothing can cause the failure, so the root is a false leaf, and it still gets
  // the name of the top-level event.
  FaultTree_ptr none = generate_fault_tree(env, task, {}, "top", true, true);
  EXPECT_TRUE(ft_is_false(none));
  EXPECT_STREQ(ft_get_name(none), "Top_Level_Event");
  EXPECT_EQ(Sa_compute_ft_probability(env, task, none, false, nullptr), 0.0);
  // The empty cut set: the failure happens without any fault.
  FaultTree_ptr always = generate_fault_tree(env, task, {{"a"}, {}}, "top", true, true);
  // Both cut sets stay as children, and the empty one alone makes the root certain, whatever the
  // probability of a.
  EXPECT_EQ(ft_get_type(always), FT_NULL);
  EXPECT_EQ(ft_list_get_size(ft_get_children(always)), 2);
  EXPECT_EQ(Sa_compute_ft_probability(env, task, always, false, nullptr), 1.0);
  ft_free(&none);
  ft_free(&always);
}

TEST_F(FaultTreeBuilderTest, EventsFromTheTaskInformation) {
  FaultTree_ptr root = generate_fault_tree(env, task, {{"a"}, {"a", "b"}}, "!ok", true, false);
  ASSERT_EQ(ft_get_type(root), FT_OR);
  EXPECT_STREQ(ft_get_desc(root), "!ok");
  FaultTree_ptr single = ft_list_get(ft_get_children(root), 0);
  FaultTree_ptr pair = ft_list_get(ft_get_children(root), 1);
  // A cut set of one fault needs no gate and stays FT_NULL over its event, while two faults are
  // joined by FT_AND.
  EXPECT_EQ(ft_get_type(single), FT_NULL);
  EXPECT_STREQ(ft_get_name(single), "fault_cfg_1");
  EXPECT_EQ(ft_get_type(pair), FT_AND);
  // The gate already has 0.02 from the build, before any probability computation is called.
  EXPECT_DOUBLE_EQ(ft_get_prob(pair), 0.1 * 0.2);
  FaultTree_ptr e1 = ft_list_get(ft_get_children(single), 0);
  EXPECT_STREQ(ft_get_name(e1), "E1");
  EXPECT_STREQ(ft_get_desc(e1), "a");
  EXPECT_EQ(ft_get_prob(e1), 0.1);
  // b is triggered by a common cause: its event sits under a wrapper.
  FaultTree_ptr wrapper = ft_list_get(ft_get_children(pair), 1);
  EXPECT_STREQ(ft_get_name(wrapper), "E2_0");
  EXPECT_STREQ(ft_get_desc(wrapper), "Fail due to CC: power");
  EXPECT_STREQ(ft_get_desc(ft_list_get(ft_get_children(wrapper), 0)), "m1, m2");
  // {a, b} is absorbed by {a}, so b and its wrapper do not change the result.
  EXPECT_DOUBLE_EQ(Sa_compute_ft_probability(env, task, root, false, nullptr), 0.1);
  ft_free(&root);
}

TEST_F(FaultTreeBuilderTest, LatentFaultsSplitTheirCutSets) {
  FaultTree_ptr root = generate_fault_tree(env, task, {{"a", "c"}}, "top", true, false);
  FaultTree_ptr cfg = ft_list_get(ft_get_children(root), 0);
  ASSERT_EQ(ft_get_type(cfg), FT_OR);
  // One child stands for a with c, the other for a with latent c. They share a, so the result is
  // 0.1 * 0.625 = 0.0625; treating the children as independent would give 1 - 0.95 * 0.975 =
  // 0.07375.
  ASSERT_EQ(ft_list_get_size(ft_get_children(cfg)), 2);
  EXPECT_STREQ(ft_get_name(ft_list_get(ft_get_children(cfg), 0)), "fault_cfg_1 LATENT case 01");
  // a ∧ (c ∨ c latent) with c 0.5 and its latent form 0.25
  EXPECT_DOUBLE_EQ(Sa_compute_ft_probability(env, task, root, false, nullptr),
                   0.1 * (1 - 0.5 * 0.75));
  ft_free(&root);
}

}  // namespace
