// COMPUTE: shortest and longest distances on a model whose paths are known
// by construction, infinity, undefined results and fairness.

#include <string>

#include "korvu/core/mc/mc.h"
#include "korvu/core/opt/opt.h"
#include "tests/unit/korvu/core/mc/mc_test_env.h"

namespace {

// From a the path forks: a b c d (d loops) or the shortcut a e f (f loops).
const std::string kFork =
    "MODULE main\n"
    "VAR s : {a, b, c, d, e, f};\n"
    "ASSIGN\n"
    "  init(s) := a;\n"
    "  next(s) := case s = a : {b, e}; s = b : c; s = c : d; s = e : f; TRUE : s; esac;\n";

class ComputeTest : public McTestEnv {
 protected:
  Prop_ptr compute(const char* text, BddFsm_ptr fsm) { return property(text, Prop_Compute, fsm); }
  // Checks through the dispatcher; the stored number.
  int check(Prop_ptr p) {
    Prop_verify(p);
    EXPECT_EQ(Prop_get_status(p), Prop_Number);
    return Prop_get_number(p);
  }
};

TEST_F(ComputeTest, DistancesKnownByConstruction) {
  read(kFork);
  BddFsm_ptr fsm = machine();
  struct Case {
    const char* text;
    int number;
  } cases[] = {
      {"MIN [s = a, s = a]", 0},
      {"MIN [s = a, s = d]", 3},
      {"MIN [s = a, s = d | s = f]", 2},
      {"MIN [s = b, s = f]", PROP_NUMBER_INFINITE},
      {"MAX [s = a, s = a]", 0},
      {"MAX [s = a, s = d | s = f]", 3},
      {"MAX [s = c, s = d]", 1},
      // From b the run may stay in d forever, never meeting f.
      {"MAX [s = b, s = f]", PROP_NUMBER_INFINITE},
  };
  for (const Case& c : cases) EXPECT_EQ(check(compute(c.text, fsm)), c.number) << c.text;
  EXPECT_EQ(errors(), "");
}

TEST_F(ComputeTest, TheResultLines) {
  read(kFork);
  BddFsm_ptr fsm = machine();
  check(compute("MIN [s = a, s = d]", fsm));
  check(compute("MIN [s = d, s = a]", fsm));
  Prop_ptr empty = compute("MAX [s = a & s = b, s = d]", fsm);
  EXPECT_EQ(check(empty), PROP_NUMBER_UNDEFINED);
  std::string out = output();
  EXPECT_NE(out.find("-- the result of MIN [ s = a , s = d ]  is 3\n"), std::string::npos) << out;
  EXPECT_NE(out.find("-- the result of MIN [ s = d , s = a ]  is infinity\n"), std::string::npos)
      << out;
  EXPECT_NE(out.find("-- the result of MAX [ (s = a & s = b) , s = d ]  is undefined\n"),
            std::string::npos)
      << out;
  EXPECT_EQ(errors(), "Warning: in COMPUTE initial state is empty\n");
  char* number = Prop_get_number_as_string(empty);
  EXPECT_STREQ(number, "Undefined");
  FREE(number);

  // Final states that are never reached leave MAX undefined too.
  clear_errors();
  EXPECT_EQ(check(compute("MAX [s = a, s = b & s = c]", fsm)), PROP_NUMBER_UNDEFINED);
  EXPECT_EQ(errors(), "Warning: in COMPUTE final state is empty\n");
}

TEST_F(ComputeTest, FairnessRulesOutTheShortcut) {
  // No fair path goes through e or f: only the long branch counts.
  read(kFork + "FAIRNESS s != f\n");
  BddFsm_ptr fsm = machine();
  EXPECT_EQ(check(compute("MIN [s = a, s = d | s = f]", fsm)), 3);
  EXPECT_EQ(check(compute("MIN [s = a, s = f]", fsm)), PROP_NUMBER_INFINITE);
  EXPECT_EQ(check(compute("MAX [s = a, s = d | s = f]", fsm)), 3);
}

TEST_F(ComputeTest, WithoutFairStatesBothDistancesIgnoreFairness) {
  read(std::string(kMcCounter) + "FAIRNESS FALSE\n");
  BddFsm_ptr fsm = machine();
  const std::string warning =
      "Warning: fair states are empty. Check FSM totality with check_fsm.\n";
  struct Case {
    const char* text;
    int number;
  } cases[] = {
      {"MAX [x = 0, x = 5]", 5},
      {"MIN [x = 0, x = 5]", 5},
      {"MIN [x = 2, x = 2]", 0},
      {"MAX [x = 2, x = 2]", 0},
      {"MIN [x = 5, x = 0]", PROP_NUMBER_INFINITE},
  };
  for (const Case& c : cases) {
    clear_errors();
    EXPECT_EQ(check(compute(c.text, fsm)), c.number) << c.text;
    EXPECT_EQ(errors(), warning) << c.text;
  }
}

TEST_F(ComputeTest, DistancesOfStateSets) {
  read(kMcCounter);
  BddFsm_ptr fsm = machine();
  bdd_ptr zero = expr("x = 0");
  bdd_ptr five = expr("x = 5");
  bdd_ptr none = expr("x = 7");
  EXPECT_EQ(minu(fsm, zero, five), 5);
  EXPECT_EQ(maxu(fsm, zero, five), 5);
  // An empty start set: infinity for MIN, undefined for MAX.
  EXPECT_EQ(minu(fsm, none, five), -1);
  EXPECT_EQ(maxu(fsm, none, five), -2);
}

TEST_F(ComputeTest, VerboseLogNamesTheFormulaAndEachPass) {
  read(kMcCounter);
  BddFsm_ptr fsm = machine();
  capture_log();
  set_verbose_level(opts, 2);
  check(compute("MIN [x = 0, x = 2]", fsm));
  check(compute("MAX [x = 0, x = 1]", fsm));
  set_verbose_level(opts, 0);
  const std::string text = logged();
  for (const char* line : {
           "evaluating specification MIN [ x = 0 , x = 2 ]   \n",
           "minu: computing fixed point approximations for MIN [ x = 0 , x = 2 ]  ...\n",
           "size of Rp1 = 1 states, ",
           "size of Rp3 = 3 states, ",
           "maxu: computing fixed point approximations for MAX [ x = 0 , x = 1 ]  ...\n",
       }) {
    EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
  }
  EXPECT_EQ(text.find("size of Rp4"), std::string::npos) << text;
}

}  // namespace
