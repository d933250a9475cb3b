// The lazy engine's trace: what it was told, assumed and found, under its
// log name and at the levels a verbose run asks for.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "smtsolver/bv/lazy/LazyBVSolverInterface.h"
#include "smtsolver/foundation/Configuration.h"
#include "smtsolver/foundation/Logger.h"
#include "smtsolver/terms/TermManager.h"

namespace {

using brox::Term_;
using brox::TheoryLit;
using brox::bv::lazy::LazyBVSolverInterface;

struct LazyEngineTrace : ::testing::Test {
  const Term_* var(const char* name) {
    return tm.make_constant(tm.make_symbol(name, tm.get_bv_type(4)));
  }
  // The trace of one conflict of x < y and y < x at a decision level.
  std::string trace(int verbosity) {
    text.str("");
    logger.verbosity = verbosity;
    engine.tell_atom(xy);
    engine.tell_atom(yx);
    engine.tell_atom(tm.make_and(xy, yx));
    engine.new_decision_level();
    engine.assume(TheoryLit(xy));
    engine.assume(TheoryLit(yx));
    EXPECT_FALSE(engine.check(false));
    engine.cancel_until(0);
    engine.retract_atom(yx);
    engine.retract_atom(xy);
    return text.str();
  }

  brox::TermManager tm;
  const Term_* xy = tm.make_bv_ult(var("x"), var("y"));
  const Term_* yx = tm.make_bv_ult(var("y"), var("x"));
  brox::Configuration config;
  LazyBVSolverInterface engine{&config.theory.bv, &tm};
  std::ostringstream text;
  brox::Logger logger;
};

TEST_F(LazyEngineTrace, VerboseRunsShowTellsAssumptionsLevelsAndConflicts) {
  logger.out = &text;
  logger.enable_section("FP");
  engine.set_logger(&logger, "FP");
  const std::string full = trace(4);
  for (const char* line :
       {"FP - tell_atom: ", "FP -    is represented by ", "FP - don't have to handle this!: ",
        "FP - creating new level: ", "FP - Assumming: (", "FP - Checking theory, approximation:0",
        "FP - Found conflict", "FP - canceling until: 0", "FP - retract_atom: "}) {
    EXPECT_NE(full.find(line), std::string::npos) << line << " missing from\n" << full;
  }
  // Level 2 keeps the search's lines and drops the atoms'.
  const std::string brief = trace(2);
  EXPECT_NE(brief.find("FP - Found conflict"), std::string::npos);
  EXPECT_EQ(brief.find("tell_atom: "), std::string::npos);
  EXPECT_EQ(brief.find("retract_atom: "), std::string::npos);
}

}  // namespace
