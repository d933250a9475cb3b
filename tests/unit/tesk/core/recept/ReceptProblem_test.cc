// Receptiveness by the total machine against an explicit enumeration of the
// implementation's states: random machines over two state bits and one
// uncontrollable input, with and without an assumption on the input.
#include "tesk/core/recept/ReceptProblem.h"

#include <random>
#include <set>
#include <string>
#include <utility>

#include "korvu/core/fsm/fsm_env.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/parser/parser.h"
#include "tabri/core/quendle/enc/BroxEncRegistry.h"
#include "tabri/core/quendle/quendle.h"
#include "tabri/core/quendle/quendleOpt.h"
#include "unit/tabri/core/tabri_test_env.h"

namespace {

// A state is (s0, s1, x) as three bits; x is the input.
int bit(int state, int i) {
  return (state >> i) & 1;
}

struct Machine {
  std::set<int> bad_init;   // forbidden states
  std::set<int> bad_trans;  // forbidden (state, next state) pairs, state * 8 + next
  bool frozen_s0 = false;   // s0 is chosen initially and kept

  bool init(int s) const { return bad_init.count(s) == 0; }
  bool trans(int s, int n) const {
    return bad_trans.count(s * 8 + n) == 0 && (!frozen_s0 || bit(s, 0) == bit(n, 0));
  }

  static std::string assignment(int state, const char* wrap) {
    std::string text;
    const char* names[] = {"s0", "s1", "x"};
    for (int i = 0; i < 3; ++i) {
      if (!text.empty()) text += " & ";
      text += std::string(bit(state, i) ? "" : "!") + wrap + "(" + names[i] + ")";
    }
    return text;
  }

  std::string smv() const {
    std::string text =
        frozen_s0 ? "MODULE main\nFROZENVAR s0 : boolean;\n" : "MODULE main\nVAR s0 : boolean;\n";
    text += "VAR s1 : boolean; x : boolean;\n";
    for (int s : bad_init) text += "INIT !(" + assignment(s, "") + ")\n";
    for (int p : bad_trans) {
      text += "TRANS !(" + assignment(p / 8, "") + " & " + assignment(p % 8, "next") + ")\n";
    }
    return text;
  }

  // Whether every input the environment may give (x must be TRUE with
  // only_true) is answered, initially and in every reachable state.
  bool receptive(bool only_true) const {
    auto allowed = [&](int s) { return !only_true || bit(s, 2) == 1; };
    auto answered = [&](auto&& has) {
      for (int x = only_true ? 1 : 0; x <= 1; ++x) {
        bool some = false;
        for (int s = 0; s < 8; ++s) some = some || (bit(s, 2) == x && has(s));
        if (!some) return false;
      }
      return true;
    };
    if (!answered([&](int s) { return init(s); })) return false;
    std::set<int> reached;
    std::vector<int> todo;
    for (int s = 0; s < 8; ++s) {
      if (init(s) && allowed(s) && reached.insert(s).second) todo.push_back(s);
    }
    while (!todo.empty()) {
      const int s = todo.back();
      todo.pop_back();
      if (!answered([&](int n) { return trans(s, n); })) return false;
      for (int n = 0; n < 8; ++n) {
        if (trans(s, n) && allowed(n) && reached.insert(n).second) todo.push_back(n);
      }
    }
    return true;
  }
};

// The whole model layer, as the program has it: the structural engine needs
// the quantifier-elimination package's walkers.
class ReceptProblemTest : public TabriTest {
 protected:
  // The status of the test on the model, or -1 when it could not run. The
  // SMT kind also needs the model's SMT encoding.
  int test(const std::string& smv, const char* input, int kind, node_ptr assumption_of_input,
           bool solver_qe = false) {
    if (!load(smv)) return -1;
    if (Compile_encode_variables(env, nullptr, false) != 0) return -1;
    if (Compile_create_flat_model(env) != 0) return -1;
    if (Quendle_compile_encode_variables(env) != 0) return -1;
    NodeList_ptr inputs = NodeList_create_from_element(name(input));
    auto* fsm = fsm_env_sexp_fsm(env);
    int status = -1;
    ReceptProblem_ptr problem = nullptr;
    const bool done = ErrorMgr_protect(errmgr(), [&] {
      problem = Recept_problem_create(env, kind, fsm, nullptr, inputs);
      Recept_problem_set_solver_qe(problem, solver_qe);
      status = Recept_test_receptiveness(env, problem, nullptr, assumption_of_input);
    });
    if (problem != nullptr) Recept_problem_destroy(env, problem);
    NodeList_destroy(inputs);
    Brox_quit_encodings(env);
    return done ? status : -1;
  }
  int test(const Machine& m, bool only_true, int kind, bool solver_qe) {
    node_ptr assumption =
        only_true ? NodeMgr_find_node(node_env_node_mgr(env), G, name("x"), nullptr) : nullptr;
    return test(m.smv(), "x", kind, assumption, solver_qe);
  }
  void expect_enumeration_verdicts(unsigned seed, bool frozen_s0, double forbid_trans_rate,
                                   int rounds, int least_each);
};

// Random machines, each checked assuming TRUE and assuming G x by the
// BDD quantification, the structural engine and the SMT solver's
// elimination, which must all give the verdict of state enumeration; the
// table must exercise both verdicts (more than least_each of each).
void ReceptProblemTest::expect_enumeration_verdicts(unsigned seed, bool frozen_s0,
                                                    double forbid_trans_rate, int rounds,
                                                    int least_each) {
  std::mt19937 random(seed);
  std::bernoulli_distribution forbid_init(0.4);
  std::bernoulli_distribution forbid_trans(forbid_trans_rate);
  int receptive = 0;
  int not_receptive = 0;
  for (int round = 0; round < rounds; ++round) {
    Machine m;
    m.frozen_s0 = frozen_s0;
    for (int s = 0; s < 8; ++s) {
      if (forbid_init(random)) m.bad_init.insert(s);
    }
    for (int p = 0; p < 64; ++p) {
      if (forbid_trans(random)) m.bad_trans.insert(p);
    }
    for (bool only_true : {false, true}) {
      SCOPED_TRACE(m.smv() + (only_true ? "assuming G x" : "assuming TRUE"));
      const bool expected = m.receptive(only_true);
      (expected ? receptive : not_receptive) += 1;
      for (auto [kind, solver_qe] :
           {std::pair{RECEPT_KIND_AUTO, false}, std::pair{RECEPT_KIND_SMT, false},
            std::pair{RECEPT_KIND_SMT, true}}) {
        EXPECT_EQ(test(m, only_true, kind, solver_qe), expected ? 2 : 3)
            << kind << " " << solver_qe << " " << errors();
        TearDown();
        SetUp();
      }
    }
  }
  EXPECT_GT(receptive, least_each);
  EXPECT_GT(not_receptive, least_each);
}

TEST_F(ReceptProblemTest, VerdictsAgreeWithStateEnumeration) {
  expect_enumeration_verdicts(20261218, false, 0.55, 20, 8);
}

// The same with s0 frozen: a state's s0 is kept by every transition from
// it, so a transition cannot answer an input by choosing s0 again.
TEST_F(ReceptProblemTest, FrozenVariablesStayWithTheState) {
  expect_enumeration_verdicts(20270102, true, 0.3, 16, 5);
}

// Machines that refuse a negative input x: receptive when the environment
// promises x >= 0, not otherwise. Integers and reals make the problems
// SMT's; both eliminations give the same verdicts. The real machine moves
// to either of two integers, which must read as a choice of values.
TEST_F(ReceptProblemTest, InfiniteStateMachinesEliminateBySmt) {
  const std::string machines[] = {
      "MODULE main\nVAR n : integer; x : integer;\nINIT n = 0\nTRANS next(n) = n + x\n"
      "INVAR x >= 0\n",
      "MODULE main\nVAR n : real; x : real;\nASSIGN init(n) := 0; next(n) := {0, 1};\n"
      "INVAR x >= n\n",
  };
  for (const std::string& smv : machines) {
    for (bool solver_qe : {false, true}) {
      SCOPED_TRACE(smv + (solver_qe ? "solver" : "structural"));
      EXPECT_EQ(test(smv, "x", RECEPT_KIND_AUTO, nullptr, solver_qe), 3) << errors();
      TearDown();
      SetUp();
      node_ptr promise = NodeMgr_find_node(
          node_env_node_mgr(env), G,
          NodeMgr_find_node(
              node_env_node_mgr(env), GE, name("x"),
              NodeMgr_find_node(node_env_node_mgr(env), NUMBER, NODE_FROM_INT(0), nullptr)),
          nullptr);
      EXPECT_EQ(test(smv, "x", RECEPT_KIND_AUTO, promise, solver_qe), 2) << errors();
      TearDown();
      SetUp();
    }
  }
}

// Answering only even inputs makes the total machine state a divisibility
// (mod over integers, from the congruence the elimination yields), which the
// solver encoding takes back as a congruence: on both eliminations odd
// inputs are refused, and an assumption of even inputs alone is met.
TEST_F(ReceptProblemTest, DivisibilityIsDecided) {
  const std::string smv = "MODULE main\nVAR n : integer; x : integer;\nINVAR 2 * n = x\n";
  auto number = [&](int v) {
    return NodeMgr_find_node(node_env_node_mgr(env), NUMBER, NODE_FROM_INT(v), nullptr);
  };
  for (bool solver_qe : {false, true}) {
    SCOPED_TRACE(solver_qe ? "solver" : "structural");
    EXPECT_EQ(test(smv, "x", RECEPT_KIND_AUTO, nullptr, solver_qe), 3) << errors();
    TearDown();
    SetUp();
    for (auto [value, status] : {std::pair{-4, 2}, std::pair{6, 2}, std::pair{-3, 3}}) {
      node_ptr constant = NodeMgr_find_node(
          node_env_node_mgr(env), G,
          NodeMgr_find_node(node_env_node_mgr(env), EQUAL, name("x"), number(value)), nullptr);
      EXPECT_EQ(test(smv, "x", RECEPT_KIND_AUTO, constant, solver_qe), status)
          << value << " " << errors();
      TearDown();
      SetUp();
    }
  }
}

}  // namespace
