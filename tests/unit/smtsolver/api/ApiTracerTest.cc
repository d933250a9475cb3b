/*
 * Checks that calls on an environment reach its tracer in call order. A recording tracer appends
 * one string per call to a vector owned by the test and keeps the term pointers it was handed; a
 * small environment subclass installs it as the active tracer. Two of the tests compare the
 * complete log with an expected list, so a missing, extra or reordered report fails them. The log
 * is declared before the environment because the tracer writes to it through a raw pointer. A last
 * test covers character replacement in strings and shares nothing with the tracing.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "smtsolver/api/Environment.h"
#include "smtsolver/smtlib/ApiTracer.h"
#include "smtsolver/terms/TermManager.h"

namespace {

using brox::Term_;

// Writes one line per reported call, naming the call and what it carries.
class RecordingTracer : public brox::ApiTracer {
 public:
  RecordingTracer(const brox::Configuration* c, brox::TermManager* m, std::vector<std::string>* log)
      : ApiTracer(c, m, nullptr), log(log) {}
  void trace_type_declaration(const brox::DataType* s) override { add("sort " + s->to_str()); }
  void trace_symbol_declaration(const brox::Symbol* s) override {
    add(std::string("fun ") + s->get_name());
  }
  void trace_push_backtrack_point() override { add("push"); }
  void trace_pop_backtrack_point() override { add("pop"); }
  void trace_assert_formula(const Term_* f) override {
    add("assert");
    asserted.push_back(f);
  }
  void trace_check() override { add("check"); }
  void trace_check_allsat(const std::vector<const Term_*>&) override { add("allsat"); }
  void trace_check_with_assumptions(const std::vector<brox::TheoryLit>& lits) override {
    add("assume " + std::to_string(lits.size()));
  }
  void trace_reset_assertions() override { add("reset"); }
  void trace_new_interpolation_group() override { add("group"); }
  void trace_set_interpolation_group(int g) override { add("set-group " + std::to_string(g)); }
  void trace_get_interpolant(const std::vector<int>&) override { add("interpolant"); }
  void trace_get_unsat_core() override { add("core"); }
  void trace_get_unsat_assumptions() override { add("unsat-assumptions"); }
  void trace_get_model() override { add("model"); }
  // Queried terms go into the same vector as asserted formulas, so asserting eq and then asking
  // for the value of x leaves {eq, x}.
  void trace_get_model_value(const Term_* t) override {
    add("value");
    asserted.push_back(t);
  }

  // The formulas and terms the calls carried, in order.
  std::vector<const Term_*> asserted;

 private:
  void add(const std::string& s) { log->push_back(s); }
  std::vector<std::string>* log;
};

class TracedEnvironment : public brox::Environment {
 public:
  TracedEnvironment(const brox::Configuration& c, std::vector<std::string>* log)
      : Environment(c, true) {
    // This has to happen in the body: the base constructor must first have set up configuration
    // and term_manager. The same object is kept under its own type so that tests can read
    // asserted.
    recorder = new RecordingTracer(&configuration, term_manager, log);
    tracer = recorder;
  }
  RecordingTracer* recorder;
};

TEST(ApiTracer, EveryCallIsReportedInOrderEvenWhenItFails) {
  std::vector<std::string> log;
  brox::Configuration c;
  c.model_generation = true;
  TracedEnvironment env(c, &log);
  brox::TermManager* m = env.get_term_manager();
  env.declare_simple_type("U");
  const brox::DataType* u = env.get_simple_type("U");
  const Term_* x = m->make_constant(env.declare_function("x", u));
  const Term_* y = m->make_constant(env.declare_function("y", u));
  const Term_* p = m->make_constant(env.declare_function("p", m->bool_type));
  // Nothing has been pushed yet, so this throws, but the expected log has a "pop" before the
  // "push": the report comes before the failure.
  EXPECT_THROW(env.pop_backtrack_point(), brox::Environment::error);
  env.push_backtrack_point();
  const Term_* eq = m->make_equal(x, y);
  env.assert_formula(eq);
  EXPECT_EQ(env.check(), 1);
  env.get_model_value(x);
  // The empty loop only walks the model. However often begin and end are called, the expected log
  // holds a single "model" line.
  for (auto it = env.model_begin(); !(it == env.model_end()); ++it) {
  }
  env.pop_backtrack_point();
  EXPECT_EQ(env.check_with_assumptions({brox::TheoryLit(p, true)}), 1);
  env.get_unsat_assumptions();
  env.reset_assertions();
  // The repeated declaration throws and leaves no second "sort U" line; the expected log ends with
  // "reset".
  EXPECT_THROW(env.declare_simple_type("U"), brox::Environment::error);

  const std::vector<std::string> expected = {"sort U",
                                             "fun x",
                                             "fun y",
                                             "fun p",
                                             "pop",
                                             "push",
                                             "assert",
                                             "check",
                                             "value",
                                             "model",
                                             "pop",
                                             "assume 1",
                                             "unsat-assumptions",
                                             "reset"};
  EXPECT_EQ(log, expected);
  // The vectors hold pointers, so equality means the tracer received the very terms eq and x, not
  // rebuilt equivalents.
  EXPECT_EQ(env.recorder->asserted, (std::vector<const Term_*>{eq, x}));
}

TEST(ApiTracer, ChecksAreTracedWithTheSolverDisabled) {
  std::vector<std::string> log;
  brox::Configuration c;
  // With the solver off both kinds of check answer -1 instead of 1 or 0, yet each must still be
  // logged.
  c.solver_enabled = false;
  TracedEnvironment env(c, &log);
  brox::TermManager* m = env.get_term_manager();
  const Term_* p = m->make_constant(env.declare_function("p", m->bool_type));
  env.assert_formula(p);
  EXPECT_EQ(env.check(), -1);
  EXPECT_EQ(env.check_with_assumptions({brox::TheoryLit(p)}), -1);
  const std::vector<std::string> expected = {"fun p", "assert", "check", "assume 1"};
  EXPECT_EQ(log, expected);
}

TEST(ApiTracer, CollectionUnderATracerFreesNoTerm) {
  std::vector<std::string> log;
  TracedEnvironment env(brox::Configuration(), &log);
  brox::TermManager* m = env.get_term_manager();
  const Term_* p = m->make_constant(env.declare_function("p", m->bool_type));
  const Term_* q = m->make_constant(env.declare_function("q", m->bool_type));
  // Held by nothing but the tracer's log: a collection must not free it.
  const Term_* unheld = m->make_and(p, m->make_not(q));
  env.assert_formula(p);
  env.gc({});
  // Equal terms are shared, so building the conjunction again has to return the existing address.
  // Had the collection freed it, unheld would dangle and the child access below would read freed
  // memory.
  EXPECT_EQ(m->make_and(p, m->make_not(q)), unheld);
  EXPECT_EQ(unheld->get_child(0), p);
  EXPECT_EQ(env.check(), 1);
}

TEST(TextReplace, EveryOccurrenceIsReplacedWhole) {
  struct Case {
    const char* text;
    const char* expected;
  };
  // The cases put quotes at the start, in the middle and side by side. The replacement is longer
  // than what it replaces and contains the searched character itself, so a scan that looked again
  // at inserted text would never finish.
  const Case cases[] = {{"", ""},
                        {"plain", "plain"},
                        {"\"\"\"", "\\\"\\\"\\\""},
                        {"a\"b", "a\\\"b"},
                        {"\"end", "\\\"end"}};
  for (const Case& c : cases) {
    EXPECT_EQ(brox::str::replace('"', "\\\"", c.text), c.expected) << c.text;
  }
  // Three quotes become two characters each, 3 * 2 = 6.
  EXPECT_EQ(brox::str::replace('"', "\\\"", "\"\"\"").size(), 6u);
  EXPECT_EQ(brox::str::replace('x', "", "axbxc"), "abc");
}

}  // namespace
