// The theory-language check: which theory a machine needs beyond what an
// engine allows, by the types of its variables.
#include "tabri/core/compile/TabriCompile.h"

#include <string>

#include "korvu/core/fsm/fsm_env.h"
#include "korvu/core/fsm/sexp/SexpFsm.h"
#include "unit/korvu/core/compile/compile_test_env.h"

namespace {

// Builds an expression machine from a few variable declarations and checks which theory it needs
// outside an allowed mask. The fixture loads and flattens the model; the tests then read the
// answer as a code, as an error report and as a name. Codes are bits that add up in a mask, so 17
// allows Boolean (1) and bit vectors (16).
class TabriCompileTest : public CompileTest {
 protected:
  // Null means that loading or flattening failed, so callers assert on the result and print
  // errors() before using it.
  SexpFsm_ptr machine(const std::string& vars) {
    if (!load("MODULE main\nVAR " + vars + "\n")) return nullptr;
    if (Compile_create_flat_model(env) != 0) return nullptr;
    return fsm_env_sexp_fsm(env);
  }
};

TEST_F(TabriCompileTest, FirstTheoryOutsideTheMask) {
  const struct {
    const char* vars;
    int allowed;
    int expected;
  } cases[] = {
      {"b : boolean; c : {red, green};", 17, 0},
      {"b : boolean;", 16, 1},
      {"n : integer;", 17, 2},
      {"n : integer;", 2, 0},
      {"n : integer;", 8, 0},
      {"r : real;", 17, 4},
      {"r : real;", 4, 0},
      // Integers and reals together: 8 allows one of them, not both.
      {"n : integer; r : real;", 8, 8},
      {"n : integer; r : real;", 6, 0},
      {"w : unsigned word[4];", 1, 16},
      {"w : signed word[4]; b : boolean;", 17, 0},
      // The walk stops at the first refused tag, in declaration order.
      {"w : unsigned word[4]; n : integer;", 1, 16},
      {"n : integer; w : unsigned word[4];", 1, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.vars);
    SexpFsm_ptr fsm = machine(c.vars);
    ASSERT_NE(fsm, nullptr) << errors();
    EXPECT_EQ(Tabri_compile_check_theory_fsm_language(env, fsm, c.allowed), c.expected);
    EXPECT_EQ(Tabri_compile_check_theory_fsm_constraints(env, fsm, c.allowed), c.expected);
    // Every row declares its own main module, so the environment is replaced between rows. Ending
    // on SetUp leaves one standing for the framework's closing TearDown.
    TearDown();
    SetUp();
  }
}

TEST_F(TabriCompileTest, ReportsNameTheTheory) {
  SexpFsm_ptr fsm = machine("n : integer; r : real;");
  ASSERT_NE(fsm, nullptr) << errors();
  // Both variables are outside 17, but the report names integers alone because n is declared
  // first.
  EXPECT_EQ(Tabri_compile_check_theory_fsm_language_report(env, fsm, 17), 1);
  EXPECT_EQ(errors(),
            "FSM language is not compatible with expected types: found unexpected Linear Integer "
            "Arithmetic (LIA)\n");
  clear_errors();
  EXPECT_EQ(Tabri_compile_check_theory_fsm_constraints_report(env, fsm, 8), 1);
  EXPECT_EQ(errors(),
            "FSM language is not compatible with expected types: found unexpected mixed Linear "
            "Integer Arithmetic (LIA) and Linear Real Arithmetic (LRA)\n");
  clear_errors();
  EXPECT_EQ(Tabri_compile_check_theory_fsm_language_report(env, fsm, 6), 0);
  EXPECT_EQ(errors(), "");
}

TEST_F(TabriCompileTest, Explanations) {
  const struct {
    int code;
    const char* text;
  } cases[] = {{0, ""},
               {1, "Pure Boolean"},
               {2, "Linear Integer Arithmetic (LIA)"},
               {4, "Linear Real Arithmetic (LRA)"},
               {16, "Bit Vector (BV)"},
               {32, "Uninterpreted Function (UF)"},
               {64, "Arrays (AR)"}};
  for (const auto& c : cases) EXPECT_STREQ(TabriFlagTheoryType_to_explanation(c.code), c.text);
  // 3 joins the bits 1 and 2 and has no name, which gives null, whereas 0 above gives an empty
  // string.
  EXPECT_EQ(TabriFlagTheoryType_to_explanation(3), nullptr);
}

}  // namespace
