// The timed model writer: names at a time, the sections of a flat model
// over two steps, the operators it refuses (the command fails, the program
// goes on) and instantiation of expressions at a time.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

#include "korvu/core/compile/symb_table/SymbLayer.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/node/node_kinds.h"
#include "korvu/core/utils/util.h"
#include "tabri/core/quendle/enc/BroxEncRegistry.h"
#include "tabri/core/quendle/writer/quendleWriter.h"
#include "unit/tabri/core/quendle/brox_enc_test_env.h"

namespace {

class QuendleWriterTest : public BroxEncTest {
 protected:
  void TearDown() override {
    Brox_quit_encodings(env);
    BroxEncTest::TearDown();
  }

  void model(const std::string& text) {
    build(text);
    Brox_init_brox_encoding(env);
  }

  // The flat model as written to a file; status is the writer's result.
  std::string written(int* status) {
    char path[] = "/tmp/quendle_writer_XXXXXX";
    const int fd = mkstemp(path);
    EXPECT_GE(fd, 0);
    close(fd);
    clear_errors();
    *status = Quendle_write_model_flat(env, fh(), path);
    FILE* f = fopen(path, "r");
    std::string text = f != nullptr ? read_all(f) : "";
    if (f != nullptr) fclose(f);
    remove(path);
    return text;
  }

  std::string name_at(node_ptr var, int t) {
    char* text = Quendle_sprint_var_at_time(env, var, t);
    std::string res = text;
    MMfree(text);
    return res;
  }
};

TEST_F(QuendleWriterTest, NamesAtATime) {
  model(
      "MODULE m\nVAR b : boolean;\nMODULE main\nVAR a : m; w : array 0..1 of boolean;\n"
      "x__AT3 : boolean;\n");
  const struct {
    node_ptr var;
    int t;
    const char* expected;
  } cases[] = {
      {name("a.b"), 12, "a.b__AT12"},
      {name("w[1]"), 0, "\"w[1]__AT0\""},
      {name("x__AT3"), QUENDLE_UNTIMED_CURRENT, "x"},
      {name("x__AT3"), QUENDLE_UNTIMED_NEXT, "next(x)"},
      {name("w[1]"), QUENDLE_UNTIMED_NEXT, "next(\"w[1]\")"},
      {name("a.b"), QUENDLE_UNTIMED_CURRENT, "a.b"},
  };
  for (const auto& c : cases) EXPECT_EQ(name_at(c.var, c.t), c.expected) << c.expected;
}

TEST_F(QuendleWriterTest, FlatModelOverTwoSteps) {
  model(
      "MODULE main\nVAR x : integer; r : real; c : {p, q};\nIVAR i : boolean;\n"
      "DEFINE d := x + 1;\n"
      "INIT x = 0 & r = 0 & c = p\nINVAR TRUE & x >= 0 & TRUE\n"
      "TRANS next(x) = x + 1 & (i -> next(c) = q)\n");
  int status = -1;
  const std::string text = written(&status);
  EXPECT_EQ(status, 0) << errors();
  // Finite variables go bit by bit; the define, at both steps, is written
  // through its body; each conjunct is its own FORMULA line, TRUE none.
  EXPECT_EQ(text,
            "# VARs at step 0\nVAR x__AT0 : integer\nVAR r__AT0 : real\n# VARs at step 0\n"
            "VAR c.0__AT0 : boolean\n"
            "# VARs at step 1\nVAR x__AT1 : integer\nVAR r__AT1 : real\n# VARs at step 1\n"
            "VAR c.0__AT1 : boolean\n"
            "\n# VARs at step 0\nVAR i__AT0 : boolean\n\n\n"
            "# DEFINEs at step 0\nDEFINE d__AT0 : integer := ((x__AT0 + 1))\n\n"
            "# DEFINEs at step 1\nDEFINE d__AT1 : integer := ((x__AT1 + 1))\n\n"
            "\n# INITIAL CONDITION\n"
            "FORMULA (x__AT0 = 0)\nFORMULA (r__AT0 = 0)\nFORMULA !(c.0__AT0)\n\n"
            "\n# INVARIANT at step 0\nFORMULA x__AT0 >= 0\n"
            "\n# INVARIANT at step 1\nFORMULA x__AT1 >= 0\n"
            "\n# TRANS at step 0-1\nFORMULA (x__AT1 = (x__AT0 + 1))\n"
            "FORMULA (!(i__AT0) | c.0__AT1)\n")
      << text;
}

TEST_F(QuendleWriterTest, UnwritableOperatorsFailTheCommand) {
  model(
      "MODULE main\nVAR x : integer; r : real; w : unsigned word[4]; s : signed word[4];\n"
      "TRANS next(x) = x / 2\n");
  int status = -1;
  written(&status);
  EXPECT_EQ(status, 1);
  EXPECT_NE(errors().find("Signed words are not supported by quendle"), std::string::npos)
      << errors();
  EXPECT_EQ(SymbTable_get_layer(st(), QUENDLE_WRITER_DET_LAYER), nullptr);

  const struct {
    const char* name;
    node_ptr expr;
    const char* message;
  } cases[] = {
      {"divide", parse("next(x) = x / 2"), "DIVIDE AND MOD NOT ALLOWED"},
      {"mod", parse("next(x) = x mod 2"), "DIVIDE AND MOD NOT ALLOWED"},
      {"floor", parse("next(x) = floor(r)"), "FLOOR NOT ALLOWED"},
  };
  FILE* sink = tmpfile();
  BroxEnc_ptr global = Brox_get_brox_encoding(env);
  SymbLayer_ptr layer = SymbTable_create_layer(st(), "writer_test", SYMB_LAYER_POS_DEFAULT);
  for (const auto& c : cases) {
    EXPECT_NE(failure([&] {
                Quendle_booleanize_write_flatten_expr(sink, global, layer, c.expr, 0);
              }).find(c.message),
              std::string::npos)
        << c.name << ": " << errors();
  }
  // The reader has no rotation operators, and the booleanizing step before
  // the writer does not know them: the writer's printer refuses them too.
  node_ptr w = name("w"), one = ExprMgr_number(exprs(), 1);
  TypeChecker_ptr tc = SymbTable_get_type_checker(st());
  for (int kind : {LROTATE, RROTATE}) {
    EXPECT_NE(failure([&] {
                print_sexp_quendle_custom(sink, tc, mk(kind, w, one), 0);
              }).find("ROTATIONAL SHIFT NOT ALLOWED"),
              std::string::npos)
        << kind << ": " << errors();
  }
  SymbTable_remove_layer(st(), layer);
  fclose(sink);
}

// The one-step encoder and the timed writer take the same temporal
// operators out: the encoder refuses each (release and trigger already in
// the type checker, which reads neither outside a property), the writer
// writes each as nothing.
TEST_F(QuendleWriterTest, TemporalOperatorsAreRefusedByTheEncoderAndWrittenAsNothing) {
  model("MODULE main\nVAR x : boolean;\n");
  node_ptr x = name("x");
  node_ptr range = mk(TWODOTS, ExprMgr_number(exprs(), 1), ExprMgr_number(exprs(), 2));
  const char* const temporal = "Temporal ops not supported by quendle";
  const char* const untyped = "Unable to type-check the expression";
  const int unary[] = {EX, AX, EF, AF, EG, AG, X, G, F, Y, Z, H, O};
  const int bounded[] = {EBF, ABF, EBG, ABG, EBU, ABU};
  struct Case {
    int kind;
    node_ptr expr;
    const char* refusal;
  };
  std::vector<Case> cases;
  for (int kind : unary) cases.push_back({kind, mk(kind, x), temporal});
  for (int kind : bounded) {
    node_ptr operand = kind == EBU || kind == ABU ? mk(EU, x, x) : x;
    cases.push_back({kind, mk(kind, operand, range), temporal});
  }
  for (int kind : {EU, AU, U, S}) cases.push_back({kind, mk(kind, x, x), temporal});
  for (int kind : {V, T}) cases.push_back({kind, mk(kind, x, x), untyped});
  TypeChecker_ptr tc = SymbTable_get_type_checker(st());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    const std::string refused = failure([&] { BroxEnc_expr_to_term(brox, c.expr); });
    EXPECT_NE(refused.find(c.refusal), std::string::npos) << refused;
    FILE* sink = tmpfile();
    print_sexp_quendle_custom(sink, tc, c.expr, 0);
    rewind(sink);
    EXPECT_EQ(read_all(sink), "");
    fclose(sink);
  }
}

TEST_F(QuendleWriterTest, InstantiatesVariablesAtATime) {
  model("MODULE main\nVAR x : integer; c : {p, q};\n");
  const struct {
    const char* text;
    int t;
    const char* expected;
  } cases[] = {
      {"x + 1 = next(x)", 3, "x__AT3 + 1 = x__AT4"},
      {"c = p", 0, "c__AT0 = p"},
      {"x = 2", QUENDLE_UNTIMED_CURRENT, "x = 2"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(print(Quendle_instantiate_expr_at_time(st(), parse(c.text), c.t)), c.expected);
  }
  // An explicit step other than the one asked for is refused.
  node_ptr timed = at(name("x"), 2);
  EXPECT_NE(failure([&] { Quendle_instantiate_expr_at_time(st(), timed, 5); })
                .find("Nested ATTIME node, or an attempt to instantiate timed expression to a "
                      "different time value"),
            std::string::npos);
  EXPECT_EQ(print(Quendle_instantiate_expr_at_time(st(), timed, QUENDLE_UNTIMED_NEXT)), "x__AT3");
}

}  // namespace
