/*
 * Takes Boolean circuits through the SAT layer to verdicts, models and interpolants. A circuit is
 * converted to a CNF record, its clauses are added to a solver under a group, and its literal is
 * then forced with a polarity before the solve. The fixture shares one circuit manager and one
 * incremental solver, and its helpers wrap that path. Circuit variables, CNF variables and the
 * solver's own variables have separate numberings, so answers are mapped back before they are
 * compared. The small tests fix the rules for groups, constants, caching and logging; the two
 * random ones compare the results with exhaustive evaluation.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "cdclsat/Solver.h"
#include "korvu/core/be/be.h"
#include "korvu/core/node/node.h"
#include "korvu/core/opt/OptsHandler.h"
#include "korvu/core/sat/sat.h"
#include "korvu/core/sat/solvers/SatCdcl_private.h"
#include "korvu/core/utils/Logger.h"
#include "korvu/core/utils/Olist.h"
#include "korvu/core/utils/util.h"
#include "tests/unit/tabri/core/rbc/rbc_test_env.h"
#include "unit/cpu_clock.h"

namespace {

using rbctest::TestEnv;

// Fixture with twelve circuit variables, 0 to 11, and an empty incremental solver. CNF records are
// deleted in TearDown, which runs before the destructor, so the manager they came from still
// exists at that point.
class SatTest : public ::testing::Test {
 protected:
  SatTest() : be(Be_RbcManager_Create(te.env, 12)) {
    // The result is dropped on purpose: all twelve variables are requested once, in index order,
    // before any test builds a formula.
    for (int i = 0; i < 12; ++i) Be_Index2Var(be, i);
    solver = Sat_CreateIncSolver(te.env, "CdclSat");
  }
  ~SatTest() override {
    // The solver goes before the circuit manager. The null check covers a factory that gave no
    // solver.
    if (solver != nullptr) SatIncSolver_destroy(solver);
    Be_RbcManager_Delete(be);
  }
  be_ptr x(int i) { return Be_Index2Var(be, i); }
  SatSolver_ptr base() { return SAT_SOLVER(solver); }
  // The manager behind the BE layer is an RBC manager, so the random tests can build circuits
  // directly and cast them to be_ptr.
  Rbc_Manager* rbc() { return static_cast<Rbc_Manager*>(Be_Manager_GetSpecManager(be)); }

  // Converts f and forces it with the polarity in the group.
  Be_Cnf_ptr assert_in(SatSolverGroup group, be_ptr f, int polarity = 1) {
    // The polarity used for converting is the one forced below. Clauses produced for one polarity
    // need not constrain the other.
    Be_Cnf_ptr cnf = Be_ConvertToCnf(be, f, polarity, RBC_SHERIDAN_CONVERSION);
    SatSolver_add(base(), cnf, group);
    // Adding the clauses only describes the circuit. This step claims that the formula holds, or
    // fails for polarity -1; without it the solver would be free to choose either value.
    SatSolver_set_polarity(base(), cnf, polarity, group);
    cnfs.push_back(cnf);
    return cnf;
  }
  // The model restricted to circuit variables, by index.
  std::vector<bool> be_model(int nvars) {
    // Variables that the model doesn't mention stay false.
    std::vector<bool> value(static_cast<size_t>(nvars), false);
    Slist_ptr model = Be_CnfModelToBeModel(be, SatSolver_get_model(base()));
    for (int l : rbctest::ints_of(model)) {
      // Model entries are signed and count from 1: 3 means index 2 is true, and -1 means index 0
      // is false. Indices from nvars on are skipped to stay inside the vector.
      if (std::abs(l) - 1 < nvars) value[static_cast<size_t>(std::abs(l) - 1)] = l > 0;
    }
    // The converted list belongs to this helper. The solver's own model is left alone, since it is
    // cached there.
    Slist_destroy(model);
    return value;
  }
  // Goes from the variable to its index and from there to its CNF literal. A variable that was
  // never converted may have none, so the callers check for 0.
  int cnf_lit(be_ptr var) { return Be_BeIndex2CnfLiteral(be, Be_Var2Index(be, var)); }
  void TearDown() override {
    for (Be_Cnf_ptr c : cnfs) Be_Cnf_Delete(c);
  }

  // Declared first because be is created from te.env in the initialiser list, and members are
  // initialised in the order of declaration. It is also destroyed last.
  TestEnv te;
  Be_Manager_ptr be;
  SatIncSolver_ptr solver;
  std::vector<Be_Cnf_ptr> cnfs;
};

TEST_F(SatTest, FactoryAndNames) {
  EXPECT_STREQ(SatSolver_get_name(base()), "CdclSat");
  // Names are matched without regard to case and reported in one spelling. Unknown names, a mere
  // prefix such as "cdcl" and a null name give null.
  for (const char* name : {"cdclsat", "CDCLSAT", "CdClSaT"}) {
    SatIncSolver_ptr s = Sat_CreateIncSolver(te.env, name);
    ASSERT_NE(s, nullptr) << name;
    EXPECT_STREQ(SatSolver_get_name(SAT_SOLVER(s)), "CdclSat");
    SatIncSolver_destroy(s);
    EXPECT_STREQ(Sat_NormalizeSatSolverName(name), "CdclSat");
  }
  EXPECT_EQ(Sat_CreateIncSolver(te.env, "ExtSat"), nullptr);
  EXPECT_EQ(Sat_CreateNonIncSolver(te.env, "cdcl"), nullptr);
  EXPECT_EQ(Sat_NormalizeSatSolverName("othersat"), nullptr);
  EXPECT_EQ(Sat_NormalizeSatSolverName(nullptr), nullptr);
  SatSolver_ptr plain = Sat_CreateNonIncProofSolver(te.env, "cdclsat");
  ASSERT_NE(plain, nullptr);
  // The permanent group is -1, the number passed directly in many calls below.
  EXPECT_EQ(SatSolver_get_permanent_group(plain), -1);
  SatSolver_destroy(plain);
  char* names = Sat_GetAvailableSolversString();
  EXPECT_STREQ(names, "CdclSat ");
  MMfree(names);
  EXPECT_EQ(rbctest::capture_output([](FILE* f) { Sat_PrintAvailableSolvers(f); }),
            "The available SAT solvers are: CdclSat \n");
}

TEST_F(SatTest, OptionAcceptsOnlyCdclSat) {
  Sat_install_option_hooks();
  OptsHandler_ptr opts = te.options();
  std::string err;
  bool accepted = true;
  te.protect([&] { accepted = OptsHandler_set_option_value(opts, "sat_solver", "cdclSAT"); }, &err);
  EXPECT_TRUE(accepted);
  // The option keeps the normalised spelling, not the text that was typed.
  EXPECT_STREQ(static_cast<const char*>(OptsHandler_get_option_value(opts, "sat_solver")),
               "CdclSat");
  te.protect([&] { accepted = OptsHandler_set_option_value(opts, "sat_solver", "othersolver"); },
             &err);
  EXPECT_FALSE(accepted);
  EXPECT_NE(err.find("The available SAT solvers are: CdclSat \n"), std::string::npos) << err;
}

TEST_F(SatTest, ConstantRecords) {
  Be_Cnf_ptr t = Be_ConvertToCnf(be, Be_Truth(be), 1, 2);
  Be_Cnf_ptr f = Be_ConvertToCnf(be, Be_Falsity(be), 1, 2);
  cnfs = {t, f};
  SatSolver_add(base(), t, -1);
  SatSolver_add(base(), f, -1);
  // Polarity -1 on the false constant and 1 on the true one both claim something that always
  // holds, so the solver gets no clause and stays satisfiable.
  SatSolver_set_polarity(base(), f, -1, -1);  // "not false" is the true constant
  SatSolver_set_polarity(base(), t, 1, -1);
  EXPECT_EQ(CdclSat_Nof_Clauses(SAT_CDCL(solver)->cdclSolver), 0);
  EXPECT_EQ(SatSolver_solve_all_groups(base()), SAT_SOLVER_SATISFIABLE_PROBLEM);
  // Now false itself is claimed. Outside interpolation mode this is recorded as an unsatisfiable
  // group and not as a clause, which is why the clause count stays 0 below.
  SatSolver_set_polarity(base(), f, 1, -1);
  EXPECT_EQ(Olist_get_size(base()->unsatisfiableGroups), 1);
  EXPECT_EQ(CdclSat_Nof_Clauses(SAT_CDCL(solver)->cdclSolver), 0);
  EXPECT_EQ(SatSolver_solve_all_groups(base()), SAT_SOLVER_UNSATISFIABLE_PROBLEM);
  // Asked twice, since the recorded falsity must outlast a solve.
  EXPECT_EQ(SatSolver_solve_all_groups(base()), SAT_SOLVER_UNSATISFIABLE_PROBLEM);
}

// A solver that ran out of memory says so, instead of answering a verdict
// over a clause set that may lack a clause.
TEST_F(SatTest, ExhaustedSolverAnswersMemoryOut) {
  // The formula is satisfiable and is solved once normally, so the changed answer afterwards can
  // only come from the flag.
  assert_in(SAT_SOLVER_PERMANENT_GROUP, Be_Or(be, x(0), x(1)));
  ASSERT_EQ(SatSolver_solve_all_groups(base()), SAT_SOLVER_SATISFIABLE_PROBLEM);
  const uintptr_t handle = reinterpret_cast<uintptr_t>(SAT_CDCL(solver)->cdclSolver);
  // The lowest bit of the handle is masked off to get the aligned address of the solver object.
  // The flag is then set directly, which brings about the condition without using up memory.
  reinterpret_cast<Cdcl::Solver*>(handle & ~uintptr_t(1))->outOfMemory = true;
  EXPECT_EQ(SatSolver_solve_all_groups(base()), SAT_SOLVER_MEMOUT);
  EXPECT_EQ(SatIncSolver_solve_groups(solver, base()->existingGroups), SAT_SOLVER_MEMOUT);
}

TEST_F(SatTest, GroupsAreRetractedOrMadePermanent) {
  assert_in(-1, Be_Or(be, x(1), x(2)));
  // The permanent clause asks for x1 or x2 and this group denies both, so the two are consistent
  // separately but not together.
  SatSolverGroup g = SatIncSolver_create_group(solver);
  assert_in(g, Be_Not(be, x(1)));
  assert_in(g, Be_Not(be, x(2)));
  EXPECT_EQ(SatSolver_solve_all_groups(base()), SAT_SOLVER_UNSATISFIABLE_PROBLEM);
  Olist_ptr just_g = Olist_create();
  // Group numbers are stored in the list as pointer values, so the list owns nothing behind its
  // elements.
  Olist_append(just_g, PTR_FROM_INT(void*, g));
  EXPECT_EQ(SatIncSolver_solve_without_groups(solver, just_g), SAT_SOLVER_SATISFIABLE_PROBLEM);
  // The group alone, not x1 and not x2, could be satisfied. The unsatisfiable answer shows that
  // the permanent clauses take part although the list doesn't name them.
  EXPECT_EQ(SatIncSolver_solve_groups(solver, just_g), SAT_SOLVER_UNSATISFIABLE_PROBLEM);
  SatIncSolver_destroy_group(solver, g);
  EXPECT_EQ(SatSolver_solve_all_groups(base()), SAT_SOLVER_SATISFIABLE_PROBLEM);

  SatSolverGroup h = SatIncSolver_create_group(solver);
  assert_in(h, Be_Not(be, x(1)));
  // The clauses of h outlive the group: only the permanent group is left, yet x1 stays false. The
  // clause x1 or x2 then forces x2 to be true, as the model shows.
  SatIncSolver_move_to_permanent_and_destroy_group(solver, h);
  EXPECT_EQ(Olist_get_size(base()->existingGroups), 1);
  EXPECT_EQ(SatSolver_solve_all_groups(base()), SAT_SOLVER_SATISFIABLE_PROBLEM);
  std::vector<bool> m = be_model(12);
  EXPECT_FALSE(m[1]);
  EXPECT_TRUE(m[2]);
  // The model never holds group control variables.
  for (int l : rbctest::ints_of(SatSolver_get_model(base()))) {
    EXPECT_NE(std::abs(l), 0);
    EXPECT_NE(std::abs(l), g);
  }
  Olist_destroy(just_g);
}

TEST_F(SatTest, FalseConstantInAGroup) {
  assert_in(-1, x(3));
  SatSolverGroup g = SatIncSolver_create_group(solver);
  Be_Cnf_ptr f = Be_ConvertToCnf(be, Be_Falsity(be), 1, 2);
  cnfs.push_back(f);
  // No clauses were added to g; forcing the constant is enough to make the group unsatisfiable.
  SatSolver_set_polarity(base(), f, 1, g);
  Olist_ptr just_g = Olist_create();
  Olist_append(just_g, PTR_FROM_INT(void*, g));
  EXPECT_EQ(SatIncSolver_solve_groups(solver, just_g), SAT_SOLVER_UNSATISFIABLE_PROBLEM);
  EXPECT_EQ(SatIncSolver_solve_without_groups(solver, just_g), SAT_SOLVER_SATISFIABLE_PROBLEM);
  // Made permanent, the falsity makes every solve unsatisfiable.
  SatIncSolver_move_to_permanent_and_destroy_group(solver, g);
  // The list still names g, but leaving that group out no longer helps: its falsity now belongs to
  // the permanent group.
  EXPECT_EQ(SatIncSolver_solve_without_groups(solver, just_g), SAT_SOLVER_UNSATISFIABLE_PROBLEM);
  Olist_destroy(just_g);
}

// In interpolation mode the falsity reaches the solver as a clause, so that
// it takes part in the proof.
TEST_F(SatTest, FalseConstantInInterpolationMode) {
  SatSolver_ptr s = Sat_CreateNonIncProofSolver(te.env, "CdclSat");
  // Opening an interpolation group before the falsity is claimed is what sends it to the solver as
  // a clause. The second half of this test reverses the order and gets a verdict without a proof.
  SatSolverGroup h = SatSolver_new_itp_group(s);
  Be_Cnf_ptr f = Be_ConvertToCnf(be, Be_Falsity(be), 1, 2);
  cnfs.push_back(f);
  SatSolver_set_polarity(s, f, 1, -1);
  // Nothing is recorded on the side, so the verdict below comes from the solver's own refutation.
  EXPECT_EQ(Olist_get_size(s->unsatisfiableGroups), 0);
  EXPECT_EQ(SatSolver_solve_all_groups(s), SAT_SOLVER_UNSATISFIABLE_PROBLEM);
  // Constants only: values are "T" and "F".
  static char t[] = "T", f_[] = "F";
  // The entries go by position: false, true, and, or, not, variable. The last returns null, as no
  // variable is expected in a proof from a constant.
  SatItpBuilder builder = {
      [](void*) -> void* { return f_; },
      [](void*) -> void* { return t; },
      [](void* a, void* b, void*) -> void* { return a == t && b == t ? t : f_; },
      [](void* a, void* b, void*) -> void* { return a == t || b == t ? t : f_; },
      [](void* a, void*) -> void* { return a == t ? f_ : t; },
      [](int, void*) -> void* { return nullptr; },
  };
  // All clauses belong to A, so the interpolant is false.
  EXPECT_STREQ(static_cast<char*>(SatSolver_extract_interpolant(s, 1, &h, &builder, nullptr)), "F");
  SatSolver_destroy(s);

  // A falsity added before any interpolation group is answered without the
  // solver: there is no refutation and no interpolant.
  s = Sat_CreateNonIncProofSolver(te.env, "CdclSat");
  SatSolver_set_polarity(s, f, 1, -1);
  h = SatSolver_new_itp_group(s);
  EXPECT_EQ(SatSolver_solve_all_groups(s), SAT_SOLVER_UNSATISFIABLE_PROBLEM);
  // The verdict alone doesn't guarantee an interpolant, so callers must be ready for null here.
  EXPECT_EQ(SatSolver_extract_interpolant(s, 1, &h, &builder, nullptr), nullptr);
  SatSolver_destroy(s);
}

TEST_F(SatTest, ModelsAreCachedUntilTheNextSolve) {
  assert_in(-1, Be_And(be, x(1), Be_Not(be, x(4))));
  ASSERT_EQ(SatSolver_solve_all_groups(base()), SAT_SOLVER_SATISFIABLE_PROBLEM);
  Slist_ptr first = SatSolver_get_model(base());
  // The second request returns the same list, so the model belongs to the solver and callers must
  // not destroy it.
  EXPECT_EQ(SatSolver_get_model(base()), first);
  std::vector<bool> m = be_model(12);
  EXPECT_TRUE(m[1]);
  EXPECT_FALSE(m[4]);
  const int64_t before_us = cpuclock::user_us();
  ASSERT_EQ(SatSolver_solve_all_groups(base()), SAT_SOLVER_SATISFIABLE_PROBLEM);
  const int64_t after_us = cpuclock::user_us();
  // A new solve drops the cached model, and it is built again on request. The pointer in first
  // must not be used from here on.
  EXPECT_EQ(base()->model, nullptr);
  EXPECT_NE(SatSolver_get_model(base()), nullptr);
  // The time of that solve alone, in milliseconds.
  const long solving = SatSolver_get_last_solving_time(base());
  // Processor time measured around the call bounds the reported time. Microseconds become
  // milliseconds, with one more for rounding: a span of 2500 allows at most 2 + 1 = 3.
  EXPECT_TRUE(solving >= 0 && solving <= (after_us - before_us) / 1000 + 1) << solving;
}

TEST_F(SatTest, AssumptionsAndConflicts) {
  assert_in(-1, Be_Not(be, x(3)));
  // Converting x5 gives it a CNF literal, but the record is never added, so the solver has no
  // variable for it yet.
  Be_Cnf_ptr other = Be_ConvertToCnf(be, x(5), 1, 1);
  cnfs.push_back(other);
  int x3 = cnf_lit(x(3)), x5 = cnf_lit(x(5));
  ASSERT_NE(x3, 0);
  ASSERT_NE(x5, 0);
  SatCdcl_ptr cdcl = SAT_CDCL(solver);
  EXPECT_EQ(cdcl->cnfVar2cdclVar->count(x5), 0u);
  Slist_ptr assumptions = Slist_create();
  Slist_push(assumptions, PTR_FROM_INT(void*, x5));
  // x3 contradicts the permanent clause and x5 is unconstrained, so the conflict list must hold x3
  // alone and not all assumptions.
  Slist_push(assumptions, PTR_FROM_INT(void*, x3));
  EXPECT_EQ(SatSolver_solve_all_groups_assume(base(), assumptions),
            SAT_SOLVER_UNSATISFIABLE_PROBLEM);
  EXPECT_EQ(cdcl->cnfVar2cdclVar->count(x5), 1u);  // created on first sight
  Slist_ptr conflicts = SatSolver_get_conflicts(base());
  EXPECT_EQ(rbctest::ints_of(conflicts), std::vector<int>{x3});
  EXPECT_EQ(SatSolver_get_conflicts(base()), conflicts);
  // Takes off x3, the last one pushed. With x5 as the only assumption left the problem is
  // satisfiable again.
  Slist_pop(assumptions);
  EXPECT_EQ(SatSolver_solve_all_groups_assume(base(), assumptions), SAT_SOLVER_SATISFIABLE_PROBLEM);
  Slist_destroy(assumptions);
}

TEST_F(SatTest, PolarityModesAndClauseBuffer) {
  // A seed of 0 gives polarity mode 2 and any other seed tried here gives 3. NaN falls on that
  // side as well, since it doesn't compare equal to 0.
  SatSolver_set_random_mode(base(), 0.0);
  EXPECT_EQ(SatSolver_get_polarity_mode(base()), 2);
  SatSolver_set_random_mode(base(), 91648253.0);
  EXPECT_EQ(SatSolver_get_polarity_mode(base()), 3);
  SatSolver_set_random_mode(base(), std::nan(""));
  EXPECT_EQ(SatSolver_get_polarity_mode(base()), 3);
  SatSolver_set_polarity_mode(base(), 0);
  EXPECT_EQ(SatSolver_get_polarity_mode(base()), 0);

  SatCdcl_ptr cdcl = SAT_CDCL(solver);
  // Adds a hand-written clause without a circuit: the record is created on the true constant
  // merely to carry it. Clauses are arrays of literals ended by 0, hence the extra push.
  auto add_clause = [&](std::vector<int> lits) {
    Be_Cnf_ptr cnf = Be_Cnf_Create(Be_Truth(be));
    lits.push_back(0);
    int* clause = ALLOC(int, lits.size());
    std::copy(lits.begin(), lits.end(), clause);
    Slist_push(Be_Cnf_GetClausesList(cnf), clause);
    SatSolver_add(base(), cnf, -1);
    cnfs.push_back(cnf);
  };
  add_clause({1, 2, 3, 4, 5});
  // The buffer size reads 10 after five literals and 21, which is 2 * 10 + 1, after six: one
  // literal more makes it grow.
  EXPECT_EQ(sat_cdcl_get_cdclClauseSize(cdcl), 10);
  add_clause({1, 2, 3, 4, 5, 6});
  EXPECT_EQ(sat_cdcl_get_cdclClauseSize(cdcl), 21);
  // A clause in a group carries the group's control variable.
  SatSolverGroup g = SatIncSolver_create_group(solver);
  Be_Cnf_ptr cnf = Be_ConvertToCnf(be, Be_Or(be, x(1), Be_Not(be, x(2))), 1, 2);
  cnfs.push_back(cnf);
  int before = CdclSat_Nof_Clauses(cdcl->cdclSolver);
  SatSolver_add(base(), cnf, g);
  // The control variable joins the existing clause as a further literal, so the count rises by one
  // and not by two.
  EXPECT_EQ(CdclSat_Nof_Clauses(cdcl->cdclSolver), before + 1);
  std::vector<int> preferred = {cnf_lit(x(1))};
  Slist_ptr prefs = Slist_create();
  Slist_push(prefs, PTR_FROM_INT(void*, preferred[0]));
  // No variable is mapped to 999. Setting preferences has to skip it without failing or creating
  // one.
  Slist_push(prefs, PTR_FROM_INT(void*, 999));  // unmapped: ignored
  SatSolver_set_preferred_variables(base(), prefs);
  SatSolver_clear_preferred_variables(base());
  Slist_destroy(prefs);
}

// With "verbose_level" above 0 the solver's life and its solves are logged.
TEST_F(SatTest, VerboseLogLines) {
  FILE* log = tmpfile();
  // The old logger is kept and put back at the end, because the environment holds one logger at a
  // time under this key.
  Logger_ptr old = static_cast<Logger_ptr>(KorvuEnv_remove_value(te.env, ENV_LOGGER));
  KorvuEnv_set_value(te.env, ENV_LOGGER, Logger_create(log));
  set_verbose_level(te.options(), 2);
  SatIncSolver_ptr s = Sat_CreateIncSolver(te.env, "cdclsat");
  EXPECT_EQ(Sat_CreateNonIncSolver(te.env, "ExtSat"), nullptr);
  Be_Cnf_ptr f = Be_ConvertToCnf(be, Be_Falsity(be), 1, 2);
  // Polarity -1 on the false constant logs the true constant, and polarity 1 on the next line logs
  // the false one. The expected lines follow this order.
  SatSolver_set_polarity(SAT_SOLVER(s), f, -1, -1);
  SatSolver_set_polarity(SAT_SOLVER(s), f, 1, -1);
  SatSolver_solve_all_groups(SAT_SOLVER(s));
  // Destroyed before the log is read, since the last expected lines come from the destruction.
  SatIncSolver_destroy(s);
  Be_Cnf_Delete(f);
  set_verbose_level(te.options(), 0);
  std::string text;
  fflush(log);
  rewind(log);
  for (int c; (c = fgetc(log)) != EOF;) text.push_back(static_cast<char>(c));
  // The logger closes its file.
  Logger_destroy(static_cast<Logger_ptr>(KorvuEnv_remove_value(te.env, ENV_LOGGER)));
  KorvuEnv_set_value(te.env, ENV_LOGGER, old);
  const char* expected[] = {
      "Creating an incremental SAT solver instance 'cdclsat'...\n",
      "Created an incremental SAT solver instance 'cdclsat'\n",
      "Creating a SAT solver instance 'ExtSat' ...\n",
      "Failed: 'ExtSat' is not available\n",
      "\nConverting the BE problem into CNF problem...\n",
      " Conversion returned maximum variable index = 0\n",
      " Length of list of clauses = 1\n",
      " Length of list of variables = 0\n",
      "The true constant has been added to a solver\n",
      "The false constant has been added to a solver\n",
      "Invoking solver 'CdclSat'...\n",
      "Solver 'CdclSat' returned after ",
      "Destroying a SAT solver instance 'CdclSat'\n",
      "Done\n",
  };
  // Each search starts just after the start of the previous hit, so the lines must appear in the
  // listed order, while other output between them is allowed.
  size_t at = 0;
  for (const char* line : expected) {
    size_t found = text.find(line, at);
    ASSERT_NE(found, std::string::npos) << line << " in\n" << text;
    at = found + 1;
  }
}

// Random circuits: the solver's verdict agrees with brute force, and its
// models satisfy the circuit.
TEST_F(SatTest, RandomCircuitsAgreeWithBruteForce) {
  // The fixed seed gives the same circuits on every run, so a reported round can be repeated.
  std::mt19937 rng(99);
  const int nvars = 6;
  for (int round = 0; round < 80; ++round) {
    Rbc f = rbctest::random_circuit(rbc(), rng, nvars, 3 + static_cast<int>(rng() % 12));
    // Constant circuits are left to ConstantRecords, so here the verdict always comes from a real
    // clause set.
    if (Rbc_IsConstant(rbc(), f)) continue;
    // Yields 1 or 2, so both conversion algorithms are exercised.
    int algorithm = static_cast<int>(1 + rng() % 2);
    SatIncSolver_ptr s = Sat_CreateIncSolver(te.env, "CdclSat");
    Be_Cnf_ptr cnf = Be_ConvertToCnf(be, reinterpret_cast<be_ptr>(f), 1, algorithm);
    SatSolver_add(SAT_SOLVER(s), cnf, -1);
    SatSolver_set_polarity(SAT_SOLVER(s), cnf, 1, -1);
    bool expected = rbctest::brute_force_sat(f, nvars);
    SatSolverResult r = SatSolver_solve_all_groups(SAT_SOLVER(s));
    ASSERT_EQ(r == SAT_SOLVER_SATISFIABLE_PROBLEM, expected) << "round " << round;
    if (expected) {
      // be_model reads the fixture's solver, so the local one takes its place for the evaluation
      // and is swapped back before it is destroyed.
      std::swap(s, solver);
      ASSERT_TRUE(rbctest::eval(f, be_model(nvars))) << "round " << round;
      std::swap(s, solver);
    }
    SatIncSolver_destroy(s);
    Be_Cnf_Delete(cnf);
  }
}

// The interpolant of A and B, built back as a circuit.
struct ItpBuild {
  // Needed to translate solver variables back, so the solver must live until the extraction is
  // over.
  SatSolver_ptr solver;
  Rbc_Manager* m;
  // Set by itp_var and read by the test after the extraction; the callbacks have no other way to
  // report a failure.
  bool unmapped = false;
};
void* itp_false(void* d) {
  // Each callback gets the ItpBuild as its last argument and creates its node in that manager, so
  // the finished interpolant is an ordinary circuit.
  return Rbc_GetZero(static_cast<ItpBuild*>(d)->m);
}
void* itp_true(void* d) {
  return Rbc_GetOne(static_cast<ItpBuild*>(d)->m);
}
void* itp_and(void* a, void* b, void* d) {
  return Rbc_MakeAnd(static_cast<ItpBuild*>(d)->m, static_cast<Rbc>(a), static_cast<Rbc>(b), 0);
}
void* itp_or(void* a, void* b, void* d) {
  return Rbc_MakeOr(static_cast<ItpBuild*>(d)->m, static_cast<Rbc>(a), static_cast<Rbc>(b), 0);
}
void* itp_not(void* a, void* d) {
  return Rbc_MakeNot(static_cast<ItpBuild*>(d)->m, static_cast<Rbc>(a));
}
void* itp_var(int var, void* d) {
  ItpBuild* b = static_cast<ItpBuild*>(d);
  // Two translations: from the solver's variable to the CNF variable, with the sign dropped, and
  // from there to the circuit index. A negative index means that no circuit variable stands behind
  // it.
  int index = Rbc_CnfVar2RbcIndex(b->m, std::abs(SatSolver_get_cnf_var(b->solver, var)));
  if (index < 0) {
    b->unmapped = true;  // a shared gate variable: the case is skipped
    return Rbc_GetOne(b->m);
  }
  return Rbc_GetIthVar(b->m, index);
}

// Returns the indices of the variables on which f depends, as a set, to check which ones an
// interpolant mentions.
std::set<int> support(Rbc_Manager* m, Rbc f) {
  std::set<int> out;
  Slist_ptr deps = RbcUtils_get_dependencies(m, f, true);
  for (Siter it = Slist_first(deps); !Siter_is_end(it); it = Siter_next(it)) {
    out.insert(Rbc_GetVarIndex(static_cast<Rbc>(Siter_element(it))));
  }
  Slist_destroy(deps);
  return out;
}

// McMillan interpolants on random unsatisfiable A ∧ B splits: implied by A,
// inconsistent with B, over the shared variables only.
TEST_F(SatTest, InterpolantsOnRandomSplits) {
  std::mt19937 rng(7);
  const int nvars = 10;  // A over 0..6, B over 4..9: 4, 5, 6 shared
  std::vector<bool> value(nvars);
  int checked = 0, unsat = 0, unmapped = 0;
  // Runs until 40 interpolants have been checked, but for at most 300 rounds, as many rounds are
  // skipped below.
  for (int round = 0; round < 300 && checked < 40; ++round) {
    Rbc_Manager* m = rbc();
    std::vector<Rbc> a_pool, b_pool;
    // Starts from the variables lo to hi and adds size gates, each over two random earlier entries
    // that may be negated. The last gate is returned, so size must be at least 1 for a real
    // formula; the calls below pass 2 to 5.
    auto grow = [&](int lo, int hi, int size) {
      std::vector<Rbc> pool;
      for (int i = lo; i <= hi; ++i) pool.push_back(Rbc_GetIthVar(m, i));
      auto pick = [&]() {
        Rbc f = pool[std::uniform_int_distribution<size_t>(0, pool.size() - 1)(rng)];
        return (rng() & 1) ? Rbc_MakeNot(m, f) : f;
      };
      for (int k = 0; k < size; ++k) {
        Rbc l = pick(), r = pick();
        // A third of the gates are equivalences, and the rest are split evenly between "and" and
        // "or".
        pool.push_back(rng() % 3 == 0 ? Rbc_MakeIff(m, l, r, 0)
                       : (rng() & 1)  ? Rbc_MakeAnd(m, l, r, 0)
                                      : Rbc_MakeOr(m, l, r, 0));
      }
      return pool.back();
    };
    // Conjunctions of small random formulas are often inconsistent.
    Rbc a = Rbc_GetOne(m), b = Rbc_GetOne(m);
    for (int k = 0; k < 3; ++k) {
      a = Rbc_MakeAnd(m, a, grow(0, 6, 2 + static_cast<int>(rng() % 4)), 0);
      b = Rbc_MakeAnd(m, b, grow(4, 9, 2 + static_cast<int>(rng() % 4)), 0);
    }
    if (Rbc_IsConstant(m, a) || Rbc_IsConstant(m, b)) continue;
    // Only inconsistent pairs go on, since without a refutation there is no interpolant.
    if (rbctest::brute_force_sat(Rbc_MakeAnd(m, a, b, 0), nvars)) continue;
    ++unsat;

    SatSolver_ptr s = Sat_CreateNonIncProofSolver(te.env, "CdclSat");
    // Clauses go to the interpolation group opened last, although they are added under -1. This
    // group must therefore be opened before A is added and the next one before B, or the split
    // would be wrong.
    SatSolverGroup ga = SatSolver_new_itp_group(s);
    Be_Cnf_ptr ca = Be_ConvertToCnf(be, reinterpret_cast<be_ptr>(a), 1, 2);
    SatSolver_add(s, ca, -1);
    SatSolver_set_polarity(s, ca, 1, -1);
    EXPECT_EQ(SatSolver_curr_itp_group(s), ga);
    SatSolverGroup gb = SatSolver_new_itp_group(s);
    Be_Cnf_ptr cb = Be_ConvertToCnf(be, reinterpret_cast<be_ptr>(b), 1, 2);
    SatSolver_add(s, cb, -1);
    SatSolver_set_polarity(s, cb, 1, -1);
    EXPECT_EQ(SatSolver_curr_itp_group(s), gb);
    ASSERT_EQ(SatSolver_solve_all_groups(s), SAT_SOLVER_UNSATISFIABLE_PROBLEM);
    SatItpBuilder builder = {itp_false, itp_true, itp_and, itp_or, itp_not, itp_var};
    ItpBuild data{s, m};
    // The list of one group names the A side; the clauses of gb form B.
    Rbc itp = static_cast<Rbc>(SatSolver_extract_interpolant(s, 1, &ga, &builder, &data));
    // Safe to destroy only now, as itp_var asks this solver during the extraction. The interpolant
    // lives in the circuit manager and remains valid.
    SatSolver_destroy(s);
    Be_Cnf_Delete(ca);
    Be_Cnf_Delete(cb);
    if (data.unmapped) {
      ++unmapped;
      continue;
    }
    ++checked;
    // Variables 0 to 3 occur only in A and 7 to 9 only in B, so an interpolant may mention 4, 5
    // and 6 alone.
    for (int v : support(m, itp)) EXPECT_TRUE(v >= 4 && v <= 6) << "round " << round;
    // Goes through all 1024 assignments, with bit i as variable i: 5 is binary 101, so variables 0
    // and 2 are true.
    for (unsigned bits = 0; bits < (1u << nvars); ++bits) {
      for (int i = 0; i < nvars; ++i) value[static_cast<size_t>(i)] = (bits >> i) & 1;
      bool vi = rbctest::eval(itp, value);
      // Where A is true the interpolant must be true as well, and the next line requires that it
      // is never true together with B.
      ASSERT_TRUE(!rbctest::eval(a, value) || vi) << "A does not imply it, round " << round;
      ASSERT_FALSE(rbctest::eval(b, value) && vi) << "B meets it, round " << round;
    }
  }
  // Skipped rounds must not leave the test without content, so at least 20 interpolants have to be
  // checked. The message tells whether few unsatisfiable pairs or many unmapped variables were the
  // cause.
  EXPECT_GE(checked, 20) << unsat << " unsat, " << unmapped << " unmapped";
}

}  // namespace
