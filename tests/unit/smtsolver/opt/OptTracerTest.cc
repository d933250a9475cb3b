// The SMT-LIB 2 trace of an optimizing environment: the optimization
// commands as written, the environment's own steps left out, and a trace
// file that cannot be opened failing the creation.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "smtsolver/foundation/Configuration.h"
#include "smtsolver/opt/OptEnvironment.h"
#include "smtsolver/opt/OptSearch.h"
#include "smtsolver/opt/OptCApiTracer.h"
#include "smtsolver/opt/OptSmtLib2ApiTracer.h"
#include "smtsolver/terms/TermManager.h"
#include "tests/unit/smtsolver/opt/OptTestSupport.h"

namespace {

using brox::Term_;
namespace opt = brox::opt;

class OptTracer : public ::testing::Test {
 protected:
  void TearDown() override { std::remove(path.c_str()); }
  std::unique_ptr<opt::OptEnvironment> traced(int mode) {
    cfg.model_generation = true;
    cfg.api_call_trace = mode;
    cfg.api_call_trace_filename = path;
    cfg.api_call_trace_dump_config = false;
    cfg.optimization.priority = 1;
    cfg.optimization.opt_lex_engine = 0;
    return std::make_unique<opt::OptEnvironment>(cfg, true);
  }
  // The trace without its comment lines and the declarations' mode.
  std::string trace() const {
    std::ifstream in(path);
    std::string line, text;
    while (std::getline(in, line)) {
      if (line.rfind(";;", 0) != 0 && line.rfind("(set-option", 0) != 0) text += line + "\n";
    }
    return text;
  }

  brox::Configuration cfg;
  std::string path = ::testing::TempDir() + "opt_tracer_" +
                     ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".smt2";
};

TEST_F(OptTracer, WritesTheOptimizationCommandsAndHidesTheirEncoding) {
  auto env = traced(3);
  brox::TermManager* m = env->get_term_manager();
  const Term_* x = m->make_constant(env->declare_function("x", m->int_type));
  const Term_* y = m->make_constant(env->declare_function("y", m->int_type));
  const Term_* a = m->make_constant(env->declare_function("a", m->bool_type));
  env->assert_formula(m->make_leq(m->make_number(0), x));
  opt::OptSearch* s = env->make_minimize(x, "cost", true);
  env->assert_optsearch(s);
  env->destroy_optsearch(s);
  s = env->make_minmax({x, y}, "", false);
  env->destroy_optsearch(s);
  env->assert_soft_formula(a, m->make_number(2), "goal");
  env->assert_soft_formula(m->make_not(a), nullptr, "goal");
  ASSERT_EQ(env->check(), 1);
  // The soft formulas' point is closed by this assertion, untraced.
  env->assert_formula(a);
  env->get_objectives(std::cout);
  env->load_objective_model(0);
  EXPECT_EQ(trace(),
            "(declare-fun x () Int)\n"
            "(declare-fun y () Int)\n"
            "(declare-fun a () Bool)\n"
            "(assert (let ((.def_12 (<= 0 x)))\n"
            ".def_12))\n"
            "(minimize x :signed :id cost)\n"
            "(minmax x y )\n"
            "(assert-soft a :weight 2 :id goal)\n"
            "(assert-soft (let ((.def_30 (not a))) .def_30) :weight 1 :id goal)\n"
            "(check-sat)\n"
            "(assert a)\n"
            "(get-objectives)\n"
            "(load-objective-model 0)\n");
}

// Silenced, an assertion writes nothing while an objective and a soft
// formula are written with the declarations they need; no weight and no
// identifier write neither part.
TEST_F(OptTracer, SilencedTracerStillWritesObjectives) {
  auto env = traced(1);
  brox::TermManager* m = env->get_term_manager();
  const Term_* x = m->make_constant(env->declare_function("x", m->int_type));
  std::ofstream out(path + ".direct");
  brox::OptSmtLib2ApiTracer direct(&env->get_configuration(), m, &out, false, false);
  direct.trace_ignore(true);
  direct.trace_assert_formula(m->make_leq(m->make_number(0), x));
  direct.trace_make_maximize(nullptr, x, "", false);
  direct.trace_assert_soft_formula(m->make_leq(x, m->make_number(3)), nullptr, "");
  direct.trace_ignore(false);
  direct.trace_check();
  out.close();
  std::ifstream in(path + ".direct");
  std::string line, text;
  while (std::getline(in, line)) {
    if (line.rfind(";;", 0) != 0) text += line + "\n";
  }
  std::remove((path + ".direct").c_str());
  EXPECT_EQ(text,
            "(declare-fun x () Int)\n(maximize x)\n(assert-soft (let ((.def_12 (<= x 3))) "
            ".def_12))\n(check-sat)\n");
}

// The C program of an optimizing environment names its own header and
// creator; objectives are named in the order they are made, a soft formula
// without weight or identifier passes NULL for them, and silenced, an assertion writes nothing
// while an objective is still written.
TEST_F(OptTracer, CProgramWritesTheObjectiveCalls) {
  path += ".c";
  auto env = traced(2);
  brox::TermManager* m = env->get_term_manager();
  const Term_* x = m->make_constant(env->declare_function("x", m->int_type));
  const Term_* a = m->make_constant(env->declare_function("a", m->bool_type));
  opt::OptSearch* s = env->make_minimize(x, "cost", true);
  env->assert_optsearch(s);
  env->assert_soft_formula(a, m->make_number(2), "goal");
  const std::string tx = "t" + std::to_string(x->get_id());
  const std::string ta = "t" + std::to_string(a->get_id());
  const std::string two = "t" + std::to_string(m->make_number(2)->get_id());
  std::ostringstream direct;
  {
    brox::OptCApiTracer c(&env->get_configuration(), m, &direct, false);
    c.trace_ignore(true);
    c.trace_assert_formula(m->make_leq(m->make_number(1), x));
    c.trace_make_maximize(s, x, "", false);
    c.trace_destroy_optsearch(nullptr);
    c.trace_assert_soft_formula(a, nullptr, "");
  }
  env->destroy_optsearch(s);
  env.reset();
  std::ifstream in(path);
  const std::string text{std::istreambuf_iterator<char>(in), {}};
  const std::string made = " = brox_make_minimize_signed(env, " + tx + ");\n";
  const size_t at = text.find(made);
  ASSERT_NE(at, std::string::npos) << text;
  const size_t start = text.rfind("    brox_objective ", at) + 19;
  const std::string label = text.substr(start, at - start);
  for (const std::string& part : std::vector<std::string>{
           std::string("#include \"quendle.h\"\n#include \"varquendle.h\"\n"),
           "    env = brox_create_opt_env(cfg);\n    brox_destroy_config(cfg);\n\n"
           "    brox_term *terms;\n\n",
           "    brox_objective " + label + made + "    assert(!BROX_ERROR_OBJECTIVE(" + label +
               "));\n    brox_assert_objective(env, " + label + ");\n",
           "    res = brox_assert_soft_formula(env, " + ta + ", " + two +
               ", \"goal\");\n    assert(res == 0);\n"}) {
    EXPECT_NE(text.find(part), std::string::npos) << part << "\n" << text;
  }
  // The objective's own constraint is asserted silenced.
  EXPECT_EQ(text.find("brox_assert_formula"), std::string::npos) << text;
  const std::string d = direct.str();
  for (const std::string& part : std::vector<std::string>{
           "    brox_objective " + label + " = brox_make_maximize(env, " + tx +
               ");\n    assert(!BROX_ERROR_OBJECTIVE(" + label + "));\n",
           "// trace_destroy_optsearch: input objective is null\n"
           "    brox_destroy_objective(env, NULL);\n"
           "// trace_assert_soft_formula: input weight is null\n",
           "    res = brox_assert_soft_formula(env, " + ta + ", NULL, NULL);\n"}) {
    EXPECT_NE(d.find(part), std::string::npos) << part << "\n" << d;
  }
  EXPECT_EQ(d.find("brox_make_leq"), std::string::npos) << d;
}

// An objective made where a destroyed one lived (the allocator hands the
// address out again) is a new C variable: declaring the old one's again does
// not compile, and the calls after it must name the new one.
TEST_F(OptTracer, CProgramNamesAnObjectiveMadeAtADestroyedOnesAddressAnew) {
  auto env = traced(0);
  brox::TermManager* m = env->get_term_manager();
  const Term_* x = m->make_constant(env->declare_function("x", m->int_type));
  opt::OptSearch* s = env->make_minimize(x, "cost", true);
  std::ostringstream direct;
  {
    brox::OptCApiTracer c(&env->get_configuration(), m, &direct, false);
    c.trace_make_minimize(s, x, "", false);
    c.trace_destroy_optsearch(s);
    c.trace_make_maximize(s, x, "", false);
    c.trace_assert_optsearch(s);
  }
  env->destroy_optsearch(s);
  const std::string d = direct.str();
  const std::string tx = "t" + std::to_string(x->get_id());
  const std::string expected = "    brox_objective obj1 = brox_make_minimize(env, " + tx +
                               ");\n    assert(!BROX_ERROR_OBJECTIVE(obj1));\n"
                               "    brox_destroy_objective(env, obj1);\n"
                               "    brox_objective obj2 = brox_make_maximize(env, " +
                               tx +
                               ");\n    assert(!BROX_ERROR_OBJECTIVE(obj2));\n"
                               "    brox_assert_objective(env, obj2);\n";
  EXPECT_NE(d.find(expected), std::string::npos) << d;
}

TEST_F(OptTracer, UnopenableTraceFileFailsTheCreation) {
  path = ::testing::TempDir() + "no/such/dir/trace.smt2";
  EXPECT_EQ(opt_test::message_of([&] { traced(1); }),
            "cannot open the API call trace file `" + path + "' for writing");
}

}  // namespace
