// The C-program trace of an environment's calls: the statements each call
// writes in `main`.
// bench/smt/replay-c compiles and runs whole traces of the driver's scripts.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <initializer_list>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "smtsolver/api/Environment.h"
#include "smtsolver/terms/TermBank.h"
#include "smtsolver/terms/TermManager.h"

namespace brox {
namespace {

// The traced program names a term t and a declaration d, each followed by its id. Expected texts
// are put together from the ids of the live objects, so they do not depend on how many terms the
// environment made before.
std::string id(const Term_* t) {
  return std::to_string(t->get_id());
}
std::string id(const Symbol* s) {
  return std::to_string(s->get_id());
}

// Runs an environment that traces into a file of the test's own and reads that file back, either
// whole or from the first traced call on. The environment is a local of the test body, so it is
// gone before TearDown removes the file.
class CTracerTest : public ::testing::Test {
 protected:
  void TearDown() override { std::remove(path.c_str()); }

  // Switches the trace on and points it at this test's file. The configuration itself is not
  // dumped, which leaves set_config with its placeholder body.
  Configuration& untraced_config() {
    config.api_call_trace = 2;
    config.api_call_trace_filename = path;
    config.api_call_trace_dump_config = false;
    return config;
  }
  // Reads the file anew at each call, so a test can look at it while the environment still lives
  // and again after its end. A file that cannot be opened reads as empty text.
  std::string program() const {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  // The statements of the traced calls: what follows the environment's
  // creation.
  std::string calls() const {
    const std::string text = program();
    const std::string start = "    brox_destroy_config(cfg);\n\n";
    const size_t at = text.find(start);
    // Without the marker the result is empty, so a comparison with the expected statements fails
    // instead of matching against the program's prologue.
    return at == std::string::npos ? "" : text.substr(at + start.size());
  }

  Configuration config;
  // The test's name is part of the path, so tests running at the same time do not write into one
  // file.
  std::string path = ::testing::TempDir() + "ctracer_" +
                     ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".c";
};

// Each line indented by four blanks, with its line break.
std::string lines(std::initializer_list<std::string> texts) {
  std::string text;
  // An empty text stands for a blank line and gets no indentation.
  for (const std::string& t : texts) text += t.empty() ? "\n" : "    " + t + "\n";
  return text;
}

TEST_F(CTracerTest, EachCallWritesItsStatementsAndTheEndClosesMain) {
  // Lives outside the block because it is compared twice: while the environment exists and after
  // its destructor has written the closing statements.
  std::string expected;
  {
    Environment env(untraced_config(), true);
    TermManager* tm = env.get_term_manager();
    env.declare_simple_type("S");
    const Symbol* c = env.declare_function("c", tm->get_simple_type("S", true));
    const Symbol* x = env.declare_function("x", tm->int_type);
    const Symbol* y = env.declare_function("y", tm->int_type);
    // A function made behind the environment's back is declared by the
    // first call that uses it, before every statement of the call: the
    // walk reaches f(y) first, but f(x) has the smaller id.
    const Symbol* f = tm->make_symbol("f\"q", tm->get_function_type({tm->int_type}, tm->int_type));
    // Terms made directly through the term manager write nothing by themselves. They show up when
    // a traced call first uses them, arguments before the terms built on them.
    const Term_* tx = tm->make_constant(x);
    const Term_* fx = tm->make_term(f, {tx});
    const Term_* zero = tm->make_number(0);
    const Term_* a = tm->make_leq(fx, zero);
    const Term_* ty = tm->make_constant(y);
    const Term_* fy = tm->make_term(f, {ty});
    const Term_* b = tm->make_leq(zero, fy);
    const Term_* both = tm->make_and(a, b);
    env.assert_formula(both);
    env.push_backtrack_point();
    // The formula already has its variable in the program, so this second assertion writes only
    // the four statements of the call, even though a backtrack point lies between.
    env.assert_formula(both);
    env.pop_backtrack_point();
    // A negative literal is written as a negation around the atom's existing variable, with no
    // variable for the negated term.
    env.check_with_assumptions({TheoryLit(a, true)});
    // Traced at its start, though interpolation is off.
    EXPECT_THROW(env.get_interpolant({3}), Exception);
    const std::string assert_both =
        lines({"formula = t" + id(both) + ";", "assert(!BROX_ERROR_TERM(formula));",
               "res = brox_assert_formula(env, formula);", "assert(res == 0);", ""});
    // One args buffer serves all applications, so each one frees the previous array before
    // allocating its own.
    const std::string uf_args = "if (args) { free(args); }";
    const std::string uf_malloc = "args = (brox_term *)malloc(sizeof(brox_term) * 1);";
    // A type is written where it is first needed and then reused: tp2 is made for x and serves y,
    // the argument and the result of f. The operands of the conjunction are read back from the
    // term, because their order is the term manager's choice.
    expected =
        lines({"brox_type tp1 = brox_get_simple_type(env, \"S\");",
               "brox_decl d" + id(c) + " = brox_declare_function(env, \"c\", tp1);",
               "brox_type tp2 = brox_get_integer_type(env);",
               "brox_decl d" + id(x) + " = brox_declare_function(env, \"x\", tp2);",
               "brox_decl d" + id(y) + " = brox_declare_function(env, \"y\", tp2);",
               "if (tps) { free(tps); }",
               "tps = (brox_type *)malloc(sizeof(brox_type) * 1);",
               "tps[0] = tp2;",
               "brox_type tp3 = brox_get_function_type(env, tps, 1, tp2);",
               "brox_decl d" + id(f) + " = brox_declare_function(env, \"f\\\"q\", tp3);",
               "brox_term t" + id(tx) + " = brox_make_constant(env, d" + id(x) + ");",
               uf_args,
               uf_malloc,
               "args[0] = t" + id(tx) + ";",
               "brox_term t" + id(fx) + " = brox_make_uf(env, d" + id(f) + ", args);",
               "brox_term t" + id(zero) + " = brox_make_number(env, \"0\");",
               "brox_term t" + id(a) + " = brox_make_leq(env, t" + id(fx) + ", t" + id(zero) + ");",
               "brox_term t" + id(ty) + " = brox_make_constant(env, d" + id(y) + ");",
               uf_args,
               uf_malloc,
               "args[0] = t" + id(ty) + ";",
               "brox_term t" + id(fy) + " = brox_make_uf(env, d" + id(f) + ", args);",
               "brox_term t" + id(b) + " = brox_make_leq(env, t" + id(zero) + ", t" + id(fy) + ");",
               "brox_term t" + id(both) + " = brox_make_and(env, t" + id(both->get_child(0)) +
                   ", t" + id(both->get_child(1)) + ");"}) +
        assert_both + lines({"res = brox_push_backtrack_point(env);", "assert(res == 0);", ""}) +
        assert_both +
        lines({"res = brox_pop_backtrack_point(env);", "assert(res == 0);", "",
               "if (important) { free(important); }",
               "important = (brox_term *)malloc(sizeof(brox_term) * 1);",
               "important[0] = brox_make_not(env, t" + id(a) + ");",
               "status = brox_solve_with_assumptions(env, important, 1);",
               "print_result(out, status);", "", "{", "    int groups_of_a[1] = {", "        3",
               "    };", "    brox_term itp = brox_get_interpolant(env, groups_of_a, 1);",
               "    assert(!BROX_ERROR_TERM(itp));", "}", ""});
    // Statements must already be readable in the file while the environment is alive, not just
    // after it closes.
    EXPECT_EQ(calls(), expected);
  }
  // Destroying the environment adds only the cleanup and the closing brace; nothing written
  // earlier changes.
  EXPECT_EQ(calls(), expected +
                         lines({"if (tps) { free(tps); }", "if (args) { free(args); }",
                                "if (important) { free(important); }", "brox_destroy_env(env);",
                                "mpz_clear(num);", "return 0;"}) +
                         "}\n");
  EXPECT_NE(program().find("static void set_config(brox_config cfg)\n{\n"
                           "    /* set config settings here */\n}\n"),
            std::string::npos);
}

// Floating-point sorts, rounding modes, numerals and operations are built
// with their own constructors, their widths taken from the sorts.
TEST_F(CTracerTest, FloatingPointTermsUseTheirConstructors) {
  Environment env(untraced_config(), true);
  TermManager* tm = env.get_term_manager();
  const Term_* x = tm->make_constant(env.declare_function("x", tm->get_fp_type(3, 4)));
  // The rounding mode is built from a symbol like any constant, yet the trace must call the mode's
  // own constructor and not declare a function for it.
  const Term_* rm = tm->make_constant(tm->get_fprounding_even());
  // 12 is a bit pattern, not a value: over 1 + 3 + 4 bits it reads 0 000 1100 as sign, exponent
  // and mantissa. The trace passes on the same pattern with both widths.
  const Term_* one = tm->make_fp_bits_number(QNumber(12), 3, 4);
  const Term_* sum = tm->make_fp_add(rm, x, one);
  // The target widths 5 and 11 differ from the operand's 3 and 4, so a trace that took them from
  // the wrong sort would be noticed.
  const Term_* wide = tm->make_fp_cast(5, 11, rm, sum);
  env.assert_formula(tm->make_fp_isnan(wide));
  const std::string text = calls();
  for (const std::string& line : std::vector<std::string>{
           std::string("brox_type tp1 = brox_get_fp_type(env, 3, 4);"),
           "brox_term t" + id(rm) + " = brox_make_fp_roundingmode_nearest_even(env);",
           "brox_term t" + id(one) + " = brox_make_fp_bits_number(env, \"12\", 3, 4);",
           "brox_term t" + id(sum) + " = brox_make_fp_plus(env, t" + id(rm) + ", t" + id(x) +
               ", t" + id(one) + ");",
           "brox_term t" + id(wide) + " = brox_make_fp_cast(env, 5, 11, t" + id(rm) + ", t" +
               id(sum) + ");"}) {
    // Indentation and line break are part of the search, so a line that merely begins with the
    // expected text does not match. Order is not checked here, nor are the statements for the NaN
    // test and the assertion.
    EXPECT_NE(text.find("    " + line + "\n"), std::string::npos) << line << "\n" << text;
  }
}

}  // namespace
}  // namespace brox
