// The abstraction-problem reader and printer, BDD arrays, the structural
// engine's letters and the benchmark timers.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "korvu/core/dd/dd_env.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/node/printers/MasterPrinter.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/UStringMgr.h"
#include "tabri/core/qe/ParserAprob.h"
#include "tabri/core/qe/qe.h"
#include "tabri/core/qe/qeKinds.h"
#include "tabri/core/qe/utils/BddArray.h"
#include "tabri/core/qe/utils/qeTimers.h"
#include "unit/tabri/core/tabri_test_env.h"

namespace {

class QeTest : public TabriTest {
 protected:
  // A failed parse is recorded but does not stop the test; the caller then gets whatever the
  // reader stored, or nullptr if it stored nothing.
  node_ptr parse(const char* text) {
    node_ptr problem = nullptr;
    EXPECT_EQ(ParserAProb_parse_from_string(env, &problem, text), 0) << text;
    return problem;
  }
  // A null text becomes the empty string, since a std::string cannot be built from a null pointer.
  // The copy is made before the printed text is freed.
  std::string wff(node_ptr n) {
    char* text = sprint_node(node_env_wff_printer(env), n);
    std::string res = text == nullptr ? "" : text;
    MMfree(text);
    return res;
  }
  DDMgr_ptr dd() { return dd_env_dd_mgr(env); }
  // Flushing and rewinding first lets a test read back what was just written to the same stream.
  // The character is kept as an int so that EOF stays distinct from a byte of value 255. The
  // position is left at the end of the file.
  std::string read(FILE* f) {
    fflush(f);
    rewind(f);
    std::string text;
    for (int c; (c = fgetc(f)) != EOF;) text += static_cast<char>(c);
    return text;
  }
};

// Each text is parsed and its declarations and formula are printed back, so the table pins down
// both the order of the chains and how tightly the operators bind.
TEST_F(QeTest, ReaderBuildsTheProblemChain) {
  struct Case {
    const char* text;
    const char* vars;     // the sections as printed, newest first
    const char* formula;  // the formula as printed
  };
  const Case cases[] = {
      {"ABSTRACT TRUE;", "", "TRUE"},
      // The last section and, in each, the last declaration come first.
      {"VAR a : boolean; b : boolean; VAR c : real; ABSTRACT a;", "c|b,a", "a"},
      // An identifier may hold "-": a--b is one name, no comment.
      {"VAR a--b : boolean; ABSTRACT a--b;", "a--b", "a--b"},
      // The body of exists binds tighter than &.
      {"ABSTRACT exists x : a & b;", "", "(exists x : a & b)"},
      {"ABSTRACT exists x, next(y) : (a & b);", "", "exists x, next(y) : (a & b)"},
      {"ABSTRACT !exists x : a;", "", "!exists x : a"},
  };
  for (const Case& c : cases) {
    node_ptr problem = parse(c.text);
    ASSERT_NE(problem, nullptr) << c.text;
    std::string vars;
    // Sections are joined by "|" and the names in one section by ",". In the second case the
    // section of c comes first, then the one holding b and a, which gives "c|b,a".
    for (node_ptr s = aprob_get_vars(problem); s != nullptr; s = cdr(s)) {
      if (!vars.empty()) vars += "|";
      std::string decls;
      for (node_ptr d = car(car(s)); d != nullptr; d = cdr(d)) {
        if (!decls.empty()) decls += ",";
        decls += wff(car(car(d)));
      }
      vars += decls;
    }
    EXPECT_EQ(vars, c.vars) << c.text;
    EXPECT_EQ(wff(aprob_get_problem(problem)), c.formula) << c.text;
    // No case declares predicates or mirrors, and a kind that is absent has to be null.
    EXPECT_EQ(aprob_get_preds(problem), nullptr);
    EXPECT_EQ(aprob_get_mirrors(problem), nullptr);
  }
  // Confirms on the tree what the printed brackets suggest: the top node is the conjunction and
  // the quantifier is only its left operand, so b lies outside the scope of x.
  node_ptr top = aprob_get_problem(parse("ABSTRACT exists x : a & b;"));
  EXPECT_EQ(node_get_type(top), AND);
  EXPECT_EQ(node_get_type(car(top)), QE_EXISTS);
}

// A problem file whose read fails is a read error of the reader, reported
// with the reason, not an empty problem; the next file reads.
TEST_F(QeTest, AProblemFileThatFailsToReadIsAReadError) {
  struct Case {
    const char* name;  // opens, then fails its first read
    const char* reason;
  };
  // Both names open without error and fail at the first read: address 0 of a process is not
  // mapped, and a directory cannot be read as a stream. The two give different system errors, so
  // the reason in the message has to come from the actual failure.
  const Case cases[] = {{"/proc/self/mem", "cannot read input: Input/output error"},
                        {".", "cannot read input: Is a directory"}};
  for (const Case& c : cases) {
    FILE* in = fopen(c.name, "r");
    ASSERT_NE(in, nullptr) << c.name;
    clear_errors();
    node_ptr problem = nullptr;
    const bool returned =
        ErrorMgr_protect(errmgr(), [&] { ParserAprob_parse_from_file(env, &problem, in); });
    fclose(in);
    // The reader's failure goes to the caller's recovery point.
    EXPECT_FALSE(returned) << c.name;
    EXPECT_EQ(problem, nullptr) << c.name;
    EXPECT_EQ(errors(), std::string("\nfile stdin: line 1: ") + c.reason +
                            "\n\nfile stdin: line 1: Parser error\n")
        << c.name;
  }
  FILE* good = tmpfile();
  fputs("VAR a : boolean;\nABSTRACT a;", good);
  rewind(good);
  node_ptr problem = nullptr;
  // Uses the same environment in which two reads have just failed, so the reader must not carry
  // their state into this one. The status is checked inside the protected call, which keeps a bad
  // status apart from a raised error.
  ASSERT_TRUE(ErrorMgr_protect(
      errmgr(), [&] { EXPECT_EQ(ParserAprob_parse_from_file(env, &problem, good), 0); }));
  fclose(good);
  ASSERT_NE(problem, nullptr);
  EXPECT_EQ(wff(aprob_get_problem(problem)), "a");
}

// The predicate has no name of its own, so the reader supplies one: the printed expression in
// double quotes, stored where a given name would be.
TEST_F(QeTest, UnnamedPredicateIsNamedByItsText) {
  node_ptr problem = parse("PRED x & y; ABSTRACT TRUE;");
  ASSERT_NE(aprob_get_preds(problem), nullptr);
  node_ptr pred = car(aprob_get_preds(problem));
  EXPECT_EQ(node_get_type(pred), PRED);
  EXPECT_EQ(wff(car(car(pred))), "\"(x & y)\"");
}

TEST_F(QeTest, BddLeafPrintsWhole) {
  bdd_ptr zero = bdd_false(dd());
  // The leaf keeps the BDD pointer itself in a child slot, hence the cast. Code that walks trees
  // must not follow that slot as a node.
  node_ptr leaf = node(QE_BDD, reinterpret_cast<node_ptr>(zero));
  char expected[128];
  // The address and size are known only at run time, so the expected text is built from the same
  // BDD.
  snprintf(expected, sizeof(expected), "_BDDZERO(%p,%d)", static_cast<void*>(zero),
           bdd_size(dd(), zero));
  EXPECT_EQ(wff(leaf), expected);
  bdd_free(dd(), zero);
}

TEST_F(QeTest, BddArrayCheapTestsAndCofactors) {
  DDMgr_ptr m = dd();
  bdd_ptr x = bdd_new_var_with_index(m, 1);
  bdd_ptr y = bdd_new_var_with_index(m, 2);
  bdd_ptr nx = bdd_not(m, x);
  bdd_ptr xy = bdd_and(m, x, y);
  bdd_ptr one = bdd_true(m);
  bdd_ptr zero = bdd_false(m);
  struct Case {
    std::vector<bdd_ptr> elements;
    bool any_zero;
    int value_of_x;
  };
  // In {x, nx} no element is FALSE, yet the pair contradicts itself and any_zero reports it, with
  // x as BOTH. An element equal to x or its negation fixes the value of x; y says nothing about
  // it, and neither does an empty array.
  const Case cases[] = {
      {{x, nx}, true, BDD_ARRAY_BOTH},     {{xy, x}, false, BDD_ARRAY_TRUE},
      {{x}, false, BDD_ARRAY_TRUE},        {{nx}, false, BDD_ARRAY_FALSE},
      {{y}, false, BDD_ARRAY_FREE},        {{}, false, BDD_ARRAY_FREE},
      {{one, zero}, true, BDD_ARRAY_FREE},
  };
  for (const Case& c : cases) {
    BddArray_ptr a = BddArray_create(m, 1);
    for (bdd_ptr e : c.elements) BddArray_insert(a, e);
    EXPECT_EQ(BddArray_any_zero(a), c.any_zero) << c.elements.size();
    EXPECT_EQ(BddArray_get_value(a, x), c.value_of_x) << c.elements.size();
    BddArray_destroy(a);
  }
  // Cofactors: [x, x & y] at x's level gives [y] and [FALSE]; [x] gives
  // [TRUE].
  BddArray_ptr a = BddArray_create(m, 1);
  BddArray_insert(a, x);
  BddArray_insert(a, xy);
  BddArray_ptr t = BddArray_create(m, 1);
  BddArray_ptr e = BddArray_create(m, 1);
  BddArray_then_at_level(a, t, BddArray_level(a));
  BddArray_else_at_level(a, e, BddArray_level(a));
  // With x true the elements become TRUE and y. The size of 1 shows that a TRUE is not kept beside
  // another element.
  ASSERT_EQ(BddArray_get_size(t), 1);
  EXPECT_EQ(BddArray_get_element_at_index(t, 0), y);
  // With x false both elements become FALSE, and a single one is left to stand for them.
  ASSERT_EQ(BddArray_get_size(e), 1);
  EXPECT_TRUE(bdd_is_false(m, BddArray_get_element_at_index(e, 0)));
  // The whole array read as a conjunction: x & (x & y) is x & y, the same canonical BDD as xy.
  bdd_ptr mono = BddArray_get_monolithicbdd(a);
  EXPECT_EQ(mono, xy);
  bdd_free(m, mono);
  // Threshold 0 copies every element; a huge one conjoins them all.
  BddArray_ptr copied = BddArray_apply_threshold(a, 0);
  EXPECT_EQ(BddArray_get_size(copied), 2);
  BddArray_ptr merged = BddArray_apply_threshold(a, 1 << 20);
  ASSERT_EQ(BddArray_get_size(merged), 1);
  EXPECT_EQ(BddArray_get_element_at_index(merged, 0), xy);
  // A FALSE element makes the support FALSE as well, where the variables of the other elements
  // might have been expected. It goes in last because the copies above were made from the array
  // without it.
  BddArray_insert(a, zero);
  bdd_ptr support = BddArray_get_supportbdd(a);
  EXPECT_TRUE(bdd_is_false(m, support));
  bdd_free(m, support);
  // The arrays are destroyed before the test gives back its own references to the elements.
  for (BddArray_ptr arr : {a, t, e, copied, merged}) BddArray_destroy(arr);
  for (bdd_ptr b : {x, y, nx, xy, one, zero}) bdd_free(m, b);
}

TEST_F(QeTest, StructuralLetters) {
  QeStructuralOptions o;
  Qe_Structural_get_default(&o, opts);
  EXPECT_EQ(o.core_engine, QE_STRUCTURAL_HYBRID);
  EXPECT_TRUE(o.low_level);
  // The letters are read into a record that already holds defaults. They switch the core engine
  // and the solver's algorithm, while low_level keeps its default of true.
  Qe_Structural_read_opts(&o, "ACEGLP");
  EXPECT_TRUE(o.analyze_conjuncts && o.assert_conjuncts && o.preassert_conjuncts && o.inlining &&
              o.dagostino);
  EXPECT_EQ(o.core_engine, QE_STRUCTURAL_BROX);
  EXPECT_EQ(o.brox.algorithm, QE_BROX_LW);
  EXPECT_TRUE(o.brox.toplevel_propagation && o.brox.boolean_simplifications);
  EXPECT_FALSE(o.variable_sampling || o.dnf || o.generate_bdds || o.incrementality ||
               o.hybrid.threshold_enabled || o.hybrid.backjumping);
  EXPECT_TRUE(o.low_level);
  // A second reading starts over and does not add to the first: the flags set by "ACEGLP" are off
  // again and the algorithm is back to its default.
  Qe_Structural_read_opts(&o, "H");
  EXPECT_EQ(o.core_engine, QE_STRUCTURAL_HYBRID);
  EXPECT_FALSE(o.analyze_conjuncts || o.inlining || o.dagostino);
  EXPECT_EQ(o.brox.algorithm, QE_BROX_ALLSMT);
  // The front end's defaults and options agree.
  QeOptions def;
  QeOptions cur;
  Qe_get_default(&def, opts);
  Qe_get_opts(&cur, opts);
  EXPECT_EQ(def.engine, QE_ENGINE_HYBRID);
  EXPECT_EQ(cur.engine, QE_ENGINE_HYBRID);
  EXPECT_EQ(cur.brox.algorithm, QE_BROX_ALLSMT);
  EXPECT_EQ(cur.hybrid.threshold_value, 300);
}

// Start, lap and stop give two laps. The snapshot has to be taken before the reset, which clears
// them; the start and stop after it give a single new lap.
TEST_F(QeTest, MultiLapTimerPrintsItsLaps) {
  FILE* f = tmpfile();
  Qe_utils_init_mtimer(env, "t");
  Qe_utils_print_mtimer(env, "t", f);
  Qe_utils_start_mtimer(env, "t");
  Qe_utils_lap_mtimer(env, "t");
  Qe_utils_stop_mtimer(env, "t");
  Qe_utils_init_mtimer_snapshot(env, "s");
  Qe_utils_take_mtimer_snapshot(env, "t", "s");
  Qe_utils_reset_mtimer(env, "t");
  Qe_utils_start_mtimer(env, "t");
  Qe_utils_stop_mtimer(env, "t");
  Qe_utils_print_mtimer(env, "t", f);
  Qe_utils_print_mtimer_snapshot(env, "s", f);
  Qe_utils_quit_mtimer_snapshot(env, "s");
  Qe_utils_quit_mtimer(env, "t");
  // The first print has the total only; after the reset the laps count
  // from 1 again; the snapshot keeps its two laps.
  std::string text = read(f);
  fclose(f);
  // Counts the occurrences of a line's opening words, since the times that follow differ from run
  // to run.
  auto count = [&](const std::string& what) {
    size_t n = 0;
    for (size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
    return n;
  };
  EXPECT_EQ(count("MTIMER t # tot # "), 2u);
  EXPECT_EQ(count("MTIMER t # lap 1 # "), 1u);
  EXPECT_EQ(count("MTIMER t # lap 2 # "), 0u);
  // The snapshot prints under its own name with a number, "s.1", so its laps do not enter the
  // counts for t.
  EXPECT_EQ(count("MTIMER s.1 # lap 2 # "), 1u);
  // A search backwards from position 0 can match only at the start, so this says that the output
  // begins with the total.
  EXPECT_EQ(text.rfind("MTIMER t # tot # ", 0), 0u);
}

void print_mark(KorvuEnv_ptr, FILE* out) {
  fputs("mark\n", out);
}

// The cases share one file and run in order, so each expected text builds on the one before: no
// option leaves the file empty, -w writes one mark, -a adds a second. The two refused calls must
// leave both marks in place.
TEST_F(QeTest, BenchmarkCommandArguments) {
  // An array and not a pointer to a literal, because mkstemp() writes the chosen name into it.
  // Only the name is used afterwards; the command opens the file itself.
  char path[] = "/tmp/qe_bench_XXXXXX";
  const int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  close(fd);
  struct Case {
    std::vector<std::string> args;
    int status;
    const char* file;  // the file's text afterwards
    bool bad_usage;
  };
  const Case cases[] = {
      {{"bench"}, 0, "", false},
      {{"bench", "-w", path}, 0, "mark\n", false},
      {{"bench", "-a", path}, 0, "mark\nmark\n", false},
      {{"bench", "-w", path, "-a", path}, 1, "mark\nmark\n", true},
      {{"bench", "-e", "x"}, 1, "mark\nmark\n", true},
  };
  for (const Case& c : cases) {
    std::vector<char*> argv;
    // The command takes modifiable arguments while the case is constant. The pointers in argv
    // point into this copy, which therefore has to stay unchanged until the call is over.
    std::vector<std::string> args = c.args;
    for (std::string& a : args) argv.push_back(a.data());
    EXPECT_EQ(Qe_utils_cmd_benchmark(print_mark, env, static_cast<int>(argv.size()), argv.data()),
              c.status);
    FILE* f = fopen(path, "r");
    EXPECT_EQ(read(f), c.file);
    fclose(f);
    const std::string errors = read(err);
    EXPECT_EQ(errors.find("Bad usage of bench.") != std::string::npos, c.bad_usage);
    // Empties the error stream and returns to its start, so the next case sees only its own
    // message. Without the rewind, writing could go on at the old position and leave a gap of zero
    // bytes.
    ASSERT_EQ(ftruncate(fileno(err), 0), 0);
    rewind(err);
  }
  unlink(path);
}

}  // namespace
