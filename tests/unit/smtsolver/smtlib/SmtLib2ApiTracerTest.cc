// The SMT-LIB 2 trace of an environment's calls: what each call writes in
// both declaration modes, and the set-up's refusals.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "smtsolver/api/Environment.h"
#include "smtsolver/terms/TermManager.h"

namespace brox {
namespace {

class TracerTest : public ::testing::Test {
 protected:
  void TearDown() override { std::remove(path.c_str()); }

  // An environment tracing in the mode, without the configuration dump.
  std::unique_ptr<Environment> traced(int mode, const std::string& prefix = "") {
    config.api_call_trace = mode;
    config.api_call_trace_filename = path;
    config.api_call_trace_dump_config = false;
    config.printer.defines_prefix = prefix;
    return std::make_unique<Environment>(config, true);
  }
  // The trace without its two comment lines.
  std::string trace() const {
    std::ifstream in(path);
    std::string line, text;
    while (std::getline(in, line)) {
      if (line.rfind(";;", 0) != 0) text += line + "\n";
    }
    return text;
  }

  Configuration config;
  // One file per test: the cases may run side by side.
  std::string path = ::testing::TempDir() + "tracer_" +
                     ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".smt2";
};

TEST_F(TracerTest, GlobalModeDefinesEachSubtermOnceAndClosesLeftGroups) {
  config.interpolation = true;
  std::unique_ptr<Environment> env = traced(1, "def");
  TermManager* tm = env->get_term_manager();
  const Term_* x = tm->make_constant(env->declare_function("x", tm->int_type));
  const Term_* three = tm->make_number(QNumber(3));
  const Term_* f = tm->make_leq(x, three);
  const Term_* nf = tm->make_not(f);
  env->set_interpolation_group(env->new_interpolation_group());
  env->assert_formula(f);
  env->set_interpolation_group(env->new_interpolation_group());
  env->assert_formula(f);
  env->assert_formula(nf);
  ASSERT_EQ(env->check(), 0);
  // Traced at its start, whatever the solver then answers.
  try {
    env->get_interpolant({0});
  } catch (const Exception&) {
  }
  auto def = [](const Term_* t) { return "def" + std::to_string(t->get_id()); };
  EXPECT_EQ(trace(),
            "(set-option :global-declarations true)\n"
            "(declare-fun x () Int)\n"
            "(define-fun " +
                def(x) +
                " () Int x)\n"
                "(define-fun " +
                def(three) +
                " () Int 3)\n"
                "(define-fun " +
                def(f) + " () Bool (<= " + def(x) + " " + def(three) +
                "))\n"
                "(assert (! " +
                def(f) +
                " :interpolation-group .g0))\n"
                "(assert (! true :interpolation-group .g0))\n"
                "(assert (! " +
                def(f) +
                " :interpolation-group .g1))\n"
                "(define-fun " +
                def(nf) + " () Bool (not " + def(f) +
                "))\n"
                "(assert (! " +
                def(nf) +
                " :interpolation-group .g1))\n"
                "(check-sat)\n"
                "(get-interpolant (.g0))\n");
}

TEST_F(TracerTest, ScopedModeDeclaresAgainAfterThePop) {
  std::unique_ptr<Environment> env = traced(3);
  TermManager* tm = env->get_term_manager();
  const Symbol* a = env->declare_function("a", tm->bool_type);
  env->push_backtrack_point();
  // Declared inside the scope, b is declared again on its use after it.
  const Symbol* b = env->declare_function("b", tm->bool_type);
  const Term_* both = tm->make_and(tm->make_constant(a), tm->make_constant(b));
  env->assert_formula(both);
  env->pop_backtrack_point();
  const Term_* nb = tm->make_not(tm->make_constant(b));
  env->assert_formula(nb);
  env->check_with_assumptions({});
  auto bound = [](const Term_* t, const std::string& text) {
    const std::string label = ".def_" + std::to_string(t->get_id());
    return "(assert (let ((" + label + " " + text + "))\n" + label + "))\n";
  };
  const std::string both_text = std::string("(and ") +
                                both->get_child(0)->get_symbol()->get_name() + " " +
                                both->get_child(1)->get_symbol()->get_name() + ")";
  EXPECT_EQ(trace(),
            "(declare-fun a () Bool)\n"
            "(push 1)\n"
            "(declare-fun b () Bool)\n" +
                bound(both, both_text) +
                "(pop 1)\n"
                "(declare-fun b () Bool)\n" +
                bound(nb, "(not b)") + "(check-sat-assuming ())\n");
}

// A trace asked for is written or the environment is not made: a file that
// cannot be opened fails; an unknown mode leaves the file empty.
TEST_F(TracerTest, SetUpRefusesWhatItCannotWrite) {
  config.api_call_trace = 1;
  config.api_call_trace_filename = "/nonexistent-directory/trace.smt2";
  try {
    Environment env(config, true);
    ADD_FAILURE() << "an unwritable trace was accepted";
  } catch (const Exception& e) {
    EXPECT_NE(std::string(e.what()).find("/nonexistent-directory/trace.smt2"), std::string::npos)
        << e.what();
  }
  {
    std::unique_ptr<Environment> env = traced(4);
    env->check();
  }
  EXPECT_EQ(trace(), "");
  // Without the tracing flag nothing is traced, whatever the options say.
  config.api_call_trace_filename = "/nonexistent-directory/trace.smt2";
  EXPECT_NO_THROW(Environment(config, false));
}

// A configuration the solver refuses throws out of either constructor after
// the trace file is open and part of the environment is made; the leak check
// of the sanitizer build sees anything not released on the way out.
TEST_F(TracerTest, RefusedConfigurationReleasesWhatWasMade) {
  config.api_call_trace = 1;
  config.api_call_trace_filename = path;
  config.dpll.preprocessor.mode = 1;
  config.proof_generation = true;
  for (bool owned : {true, false}) {
    SCOPED_TRACE(owned ? "own term manager" : "borrowed term manager");
    TermManager mgr;
    try {
      std::unique_ptr<Environment> env = owned ? std::make_unique<Environment>(config, true)
                                               : std::make_unique<Environment>(config, &mgr, true);
      ADD_FAILURE() << "the refused configuration was accepted";
    } catch (const Exception& e) {
      EXPECT_STREQ(e.what(), "proof generation is not compatible with SAT-level preprocessing");
    }
  }
}

}  // namespace
}  // namespace brox
