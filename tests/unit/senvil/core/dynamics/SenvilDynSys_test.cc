// Dynamical systems of one mode: classification, matrix form, ordering,
// polynomial solutions (checked by their values), rates and printing.
#include <string>
#include <vector>

#include "korvu/core/node/node_env.h"
#include "korvu/core/opt/opt.h"
#include "senvil/core/dynamics/SenvilDynSys.h"
#include "tests/unit/senvil/core/flow_env.h"

namespace {

// Checks the system of equations of a single mode, from its classification to its solutions,
// matrix form and rates. sys() creates a system over some continuous variables and adds
// constraints from text, and the tests then solve it, bring it into matrix form or query it.
// Computed expressions are mostly checked by putting numbers in for the variables, so their form
// may change freely. The fixture keeps each system it creates and destroys them all before the
// environment.
class DynSysTest : public FlowEnvTest {
 protected:
  void SetUp() override {
    FlowEnvTest::SetUp();
    x = cont("x");
    y = cont("y");
    z = cont("z");
    delta = real("delta");
  }
  void TearDown() override {
    for (SenvilDynSys_ptr s : systems) SenvilDynSys_destroy(s);
    FlowEnvTest::TearDown();
  }
  // A system over the continuous variables given, holding the constraints
  // (next(...) ones as solutions).
  SenvilDynSys_ptr sys(std::vector<const char*> constraints, std::vector<node_ptr> vars = {}) {
    // An empty list stands for the default x and y, so a system without continuous variables
    // cannot be requested here.
    if (vars.empty()) vars = {x, y};
    Set_t cont_vars = Set_MakeEmpty();
    for (node_ptr v : vars) cont_vars = Set_AddMember(cont_vars, v);
    SenvilDynSys_ptr s = SenvilDynSys_create(env, encoder(), ExprMgr_true(em), cont_vars, delta);
    // The system must not rely on this set, which is released once the system is created.
    Set_ReleaseSet(cont_vars);
    // Recorded before any constraint is added: when add_dynamic raises, sys() does not return, and
    // TearDown can still free the system.
    systems.push_back(s);
    for (const char* c : constraints) {
      // The last argument tells a solution from a differential constraint, decided here by whether
      // the text contains next.
      SenvilDynSys_add_dynamic(s, expr(c), std::string(c).find("next") != std::string::npos);
    }
    return s;
  }
  node_ptr num(int n) { return ExprMgr_number(em, n); }
  // Returns the solution stored for the variable, or null when the system has none.
  node_ptr solution(SenvilDynSys_ptr s, node_ptr var) {
    for (auto it = SenvilDynSysSolIter_get_first(s); !SenvilDynSysSolIter_is_end(it);
         it = SenvilDynSysSolIter_get_next(it)) {
      if (SenvilDynSysSolIter_get_var(it) == var) return SenvilDynSysSolIter_get_sol(it);
    }
    return nullptr;
  }
  node_ptr x = nullptr;
  node_ptr y = nullptr;
  node_ptr z = nullptr;
  node_ptr delta = nullptr;
  std::vector<SenvilDynSys_ptr> systems;
};

// A system is a linear automaton while its rates are bounded by constants, inequalities included.
// The second property also allows linear right-hand sides, but needs an equation for the variables
// they use: der(x) = y alone fails, and adding der(y) = 1 makes it pass.
TEST_F(DynSysTest, Classification) {
  const struct {
    std::vector<const char*> constraints;
    bool lha;
    bool lhs_with_const;
  } cases[] = {
      {{"der(x) = 2", "1 <= der(y)"}, true, true},
      {{"der(x) = y"}, false, false},
      {{"der(x) = y", "der(y) = 1"}, false, true},
      {{"der(x) = 3 * x - y", "der(y) = x / 2"}, false, true},
      {{"der(x) = x * y"}, false, false},
      {{"der(x) <= y"}, false, false},
      {{"next(x) = x + 2 * delta", "der(y) = -1"}, true, true},
  };
  for (const auto& c : cases) {
    SenvilDynSys_ptr s = sys(c.constraints);
    EXPECT_EQ(SenvilDynSys_is_lha(s), c.lha) << c.constraints[0];
    EXPECT_EQ(SenvilDynSys_is_lhs_with_const(s), c.lhs_with_const) << c.constraints[0];
  }
}

TEST_F(DynSysTest, SolvedInOrderAsPolynomials) {
  // The equation for y comes first although it needs the solution of x, so the solver has to find
  // the order itself.
  SenvilDynSys_ptr s = sys({"der(y) = x", "der(x) = 1"});
  EXPECT_TRUE(SenvilDynSys_is_polynomial(s));
  ASSERT_TRUE(SenvilDynSys_solve_odes(s, true));
  EXPECT_FALSE(SenvilDynSys_has_matrix_repr(s));
  // A solved equation leaves the list of differential equations and lives on only as a solution.
  EXPECT_TRUE(SenvilDynSysODEIter_is_end(SenvilDynSysODEIter_get_first(s)));
  node_ptr sx = solution(s, x);
  node_ptr sy = solution(s, y);
  ASSERT_NE(sx, nullptr);
  ASSERT_NE(sy, nullptr);
  // x(t) = x + t, y(t) = y + x t + t^2 / 2, at a few points.
  for (int t : {0, 1, 3}) {
    const std::vector<std::pair<node_ptr, node_ptr>> v{{x, num(2)}, {y, num(-5)}, {delta, num(t)}};
    EXPECT_TRUE(same_value(at(sx, v), num(2 + t))) << print(sx);
    // With x = 2 and y = -5 the value is -5 + 2t + t^2 / 2, written as (-10 + 4t + t^2) / 2 to
    // keep the numerator whole. For t = 1 that is -5 / 2.
    EXPECT_TRUE(same_value(
        at(sy, v),
        ExprMgr_divide(em, expr(std::to_string(-10 + 4 * t + t * t).c_str()), expr("2.0"))))
        << print(sy);
  }
}

TEST_F(DynSysTest, CyclesAndMissingEquationsAreNotPolynomial) {
  // The reason for a refusal is printed only at a raised verbosity; the text written before is
  // then discarded.
  set_verbose_level(opts, 2);
  errors();
  SenvilDynSys_ptr cyclic = sys({"der(x) = x"}, {x});
  // The solution of x would need x itself, so no order of solving exists.
  EXPECT_FALSE(SenvilDynSys_is_polynomial(cyclic));
  EXPECT_NE(errors().find("Cannot compute a solution for the variable x.\n"), std::string::npos);
  EXPECT_FALSE(SenvilDynSys_solve_odes(cyclic, true));
  // A refused solve leaves the equation in the list.
  EXPECT_FALSE(SenvilDynSysODEIter_is_end(SenvilDynSysODEIter_get_first(cyclic)));
  set_verbose_level(opts, 0);
  // y has neither an equation nor a solution.
  EXPECT_FALSE(SenvilDynSys_is_polynomial(sys({"der(x) = 1"})));
  EXPECT_TRUE(SenvilDynSys_is_polynomial(sys({"der(x) = 1"}, {x})));
}

TEST_F(DynSysTest, TwoDefinitionsOfOneVariable) {
  // The second constraint is reduced to der(x) = 2, so it defines the same derivative again
  // although it is written differently.
  const std::string error = failure([&] { sys({"der(x) = 1", "2 * der(x) = 4"}); });
  EXPECT_NE(error.find("Duplicate assignment to derivative in the same location.\n"),
            std::string::npos)
      << error;
}

TEST_F(DynSysTest, MatrixFormAndItsOrder) {
  // y has no equation of its own: its term goes into b.
  SenvilDynSys_ptr s = sys({"der(x) = 2 * x + 3 * y - 1"});
  SenvilDynSys_build_matrix_repr(s);
  ASSERT_EQ(SenvilDynSys_get_vect_length(s), 1);
  EXPECT_TRUE(same_value(SenvilDynSys_get_A_matrix(s)[0][0], num(2)));
  const std::vector<std::pair<node_ptr, node_ptr>> v{{y, num(5)}};
  // The equation splits into A = 2 and b = 3 * y - 1, and for y = 5 b is 14.
  EXPECT_TRUE(same_value(at(SenvilDynSys_get_b_vector(s)[0], v), num(14)));

  // The all-zero row of y moves behind z's, columns with it.
  SenvilDynSys_ptr o = sys({"der(x) = x", "der(y) = 1", "der(z) = y + z"}, {x, y, z});
  SenvilDynSys_build_matrix_repr(o);
  // Ordering works on the matrix built just before. The row of y is all zero because its constant
  // 1 goes into b, so the order x, y, z becomes x, z, y.
  SenvilDynSys_order_matrix(o);
  node_ptr* xs = SenvilDynSys_get_x_vector(o);
  EXPECT_EQ(std::vector<node_ptr>(xs, xs + 3), (std::vector<node_ptr>{x, z, y}));
  node_ptr** a = SenvilDynSys_get_A_matrix(o);
  // Row and column 1 now belong to z and number 2 to y, so the equation der(z) = y + z fills both
  // entries of this row.
  EXPECT_TRUE(same_value(a[1][1], num(1)));  // z's own coefficient
  EXPECT_TRUE(same_value(a[1][2], num(1)));  // y in z's row
  EXPECT_TRUE(same_value(a[2][2], num(0)));
}

TEST_F(DynSysTest, Rates) {
  // The last constraint bounds y only after its sign is turned: -der(y) >= -3 means der(y) <= 3,
  // and that is the upper rate expected below.
  SenvilDynSys_ptr s = sys({"der(x) >= 1", "der(x) >= 2", "der(y) < 4", "-der(y) >= -3"});
  node_ptr lower = SenvilDynSys_get_rate(s, x, false);
  ASSERT_NE(lower, nullptr);
  EXPECT_TRUE(same_value(lower, num(1))) << print(lower);
  // The flag asks for the upper bound when true and the lower one when false. x has no upper
  // bound, and null says so.
  EXPECT_EQ(SenvilDynSys_get_rate(s, x, true), nullptr);
  node_ptr upper = SenvilDynSys_get_rate(s, y, true);
  ASSERT_NE(upper, nullptr);
  EXPECT_TRUE(same_value(upper, num(3))) << print(upper);
}

TEST_F(DynSysTest, Printing) {
  // x is passed explicitly because the default would bring in y as well. With no constraints each
  // section must still print its heading.
  SenvilDynSys_ptr empty = sys({}, {x});
  FILE* out = tmpfile();
  auto* printer = node_env_wff_printer(env);
  SenvilDynSys_print(empty, printer, out);
  // Goes back to the start of the temporary file, since the printer left the position at its end.
  rewind(out);
  std::string text;
  // The character is held in an int so that EOF stays distinct from every byte value.
  for (int ch; (ch = fgetc(out)) != EOF;) text.push_back(static_cast<char>(ch));
  fclose(out);
  EXPECT_EQ(text,
            "Independent variable: delta\n"
            "Continuous variables:: x\n"
            "INVARIANT: TRUE\n"
            "ODEs variables::\n"
            "ODEs\n"
            "Vars with solution::\n"
            "Solutions:\n"
            "Relational constraints:\n"
            "Matrix representation:\n"
            "No matrix representation.\n");
}

}  // namespace
