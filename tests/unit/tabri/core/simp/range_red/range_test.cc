// Range extraction on small models whose ranges are known by construction:
// relational constraints, types, assignments up to a fixpoint or a pass
// limit, the interval arithmetic of expressions, and the warnings that
// replace stops.
#include <string>
#include <vector>

#include "korvu/core/fsm/fsm_env.h"
#include "korvu/core/fsm/sexp/SexpFsm.h"
#include "tabri/core/simp/range_red/range.h"
#include "unit/tabri/core/tabri_test_env.h"

namespace {

class RangeTest : public TabriTest {
 protected:
  // The printed range of every named symbol (a variable, or the body of a
  // DEFINE evaluated over the variables' ranges) after extraction.
  std::vector<std::string> ranges(const std::string& model, const std::vector<std::string>& names,
                                  int limit = 0) {
    std::vector<std::string> out;
    if (!load("MODULE main\n" + model) || Compile_create_flat_model(env) != 0) {
      ADD_FAILURE() << "model does not read: " << errors();
      return out;
    }
    auto* fsm = fsm_env_sexp_fsm(env);
    hash_ptr map = Simp_RangeRed_extract_var_ranges(env, fsm, limit);
    for (const std::string& n : names) {
      node_ptr sym = name(n.c_str());
      VarDomain_ptr d = Simp_RangeRed_get_var_range(map, sym);
      const bool owned = d == nullptr;
      if (owned) d = Simp_range_compute_range(env, st(), map, sym);
      FILE* f = tmpfile();
      VarDomain_print(d, f);
      out.push_back(read_all(f));
      fclose(f);
      if (owned) VarDomain_destroy(d);
    }
    Simp_RangeRed_free_var_ranges(map);
    return out;
  }
};

TEST_F(RangeTest, RelationsTypesAndAssignments) {
  struct Case {
    const char* model;
    std::vector<std::string> names;
    int limit;
    std::vector<std::string> expected;
    const char* warning;  // a text of the error stream, or ""
  } cases[] = {
      {"VAR x : 0..10;\nINVAR x >= 3 & x < 8;\n", {"x"}, 0, {"VarDomain (width:3): { 3..7 }"}, ""},
      {"VAR x : 0..10;\nINVAR x = 4;\n", {"x"}, 0, {"VarDomain (width:1): { 4 }"}, ""},
      {"VAR x : 0..10;\nINVAR 2 < x & 9 >= x;\n", {"x"}, 0, {"VarDomain (width:3): { 3..9 }"}, ""},
      {"VAR x : 0..10;\nINVAR x <= 2 & x >= 5;\n",
       {"x"},
       0,
       {"VarDomain (width:1): { 0 }"},
       "relational constraints for variable \"x\" are inconsistent"},
      {"VAR x : unsigned word[4];\nINVAR x > 0ud4_15;\n",
       {"x"},
       0,
       {"VarDomain (width:1): { 0ud4_0 }"},
       "unsatisfiable relation was found in INIT, INVAR or TRANS"},
      {"VAR e : {a, b, c};\n", {"e"}, 0, {"VarDomain (width:2): { a, b, c }"}, ""},
      {"VAR b : boolean;\nASSIGN init(b) := FALSE; next(b) := !b;\n",
       {"b"},
       0,
       {"VarDomain (width:1): { FALSE, TRUE }"},
       ""},
      {"IVAR i : 0..9;\nVAR x : 0..9;\nTRANS i < 4;\nASSIGN next(x) := i;\n",
       {"i"},
       0,
       {"VarDomain (width:2): { 0..3 }"},
       ""},
      // A counter modulo 3: the fixpoint after three passes, or with one
      // pass of limit the invariant range, passed on to the variable that
      // reads it.
      {"VAR x : 0..10; y : 0..10;\nASSIGN init(x) := 0; next(x) := (x + 1) mod 3;\n"
       "init(y) := 0; next(y) := x;\n",
       {"x", "y"},
       0,
       {"VarDomain (width:2): { 0..2 }", "VarDomain (width:2): { 0..2 }"},
       ""},
      {"VAR x : 0..10; y : 0..10;\nASSIGN init(x) := 0; next(x) := (x + 1) mod 3;\n"
       "init(y) := 0; next(y) := x;\n",
       {"x", "y"},
       1,
       {"VarDomain (width:4): { 0..10 }", "VarDomain (width:4): { 0..10 }"},
       ""},
      // Guards are not read: a guarded counter grows over its whole type.
      {"VAR x : 0..10;\nASSIGN init(x) := 0; next(x) := case x < 5 : x + 1; TRUE : x; esac;\n",
       {"x"},
       0,
       {"VarDomain (width:4): { 0..10 }"},
       ""},
      {"VAR w : unsigned word[8];\nASSIGN init(w) := 0ud8_3;\n"
       "next(w) := w mod 0ud8_5 + 0ud8_2;\n",
       {"w"},
       0,
       {"VarDomain (width:3): { 0ud8_2..0ud8_6 }"},
       ""},
      {"VAR f : 0..7;\nASSIGN init(f) := {2, 5};\nnext(f) := f;\n",
       {"f"},
       0,
       {"VarDomain (width:1): { 2, 5 }"},
       ""},
      // Integer variables have no type range: one bound tells nothing, and
      // a contradiction keeps the whole type, with a warning, never a stop.
      {"VAR i : integer;\nINVAR i >= 3;\n", {"i"}, 0, {"VarDomain (width:-1, UNDEF): {  }"}, ""},
      {"VAR i : integer;\nINVAR i <= 2 & i >= 5;\n",
       {"i"},
       0,
       {"VarDomain (width:-1, UNDEF): {  }"},
       "variable \"i\" has contradictory constraints"},
      {"VAR i : integer;\nINVAR i >= -2 & i <= 2;\n",
       {"i"},
       0,
       {"VarDomain (width:3): { -2..2 }"},
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.model);
    EXPECT_EQ(ranges(c.model, c.names, c.limit), c.expected);
    if (*c.warning != '\0') {
      EXPECT_NE(errors().find(c.warning), std::string::npos) << errors();
    }
    rebuild();
  }
}

TEST_F(RangeTest, ExpressionArithmetic) {
  struct Case {
    const char* model;
    const char* expected;  // the range of the DEFINE d
  } cases[] = {
      // 1600 products are too many to list; 1000 are not.
      {"VAR a : 0..39; b : 0..39;\nDEFINE d := a * b;\n", "VarDomain (width:-1, UNDEF): {  }"},
      {"VAR a : 0..19; b : 0..49;\nDEFINE d := (a * b) mod 2;\n", "VarDomain (width:1): { 0..1 }"},
      {"VAR a : 0..1; b : 0..2;\nDEFINE d := a * b + 1;\n", "VarDomain (width:2): { 1..3 }"},
      // A divisor range holding 0 skips it.
      {"VAR a : 1..4; b : 0..2;\nDEFINE d := a / b;\n", "VarDomain (width:3): { 0..4 }"},
      {"VAR a : 1..4; b : 0..2;\nDEFINE d := a mod b;\n", "VarDomain (width:1): { 0..1 }"},
      {"VAR a : 1..4; b : 0..2;\nDEFINE d := a - b;\n", "VarDomain (width:3): { -1..4 }"},
      {"VAR a : 1..4;\nDEFINE d := -a;\n", "VarDomain (width:2): { -4..-1 }"},
      // Word sums that cover the whole width are unknown, not wrapped short.
      {"VAR u : unsigned word[3]; v : unsigned word[3];\nINVAR u <= 0ud3_6 & v <= 0ud3_1;\n"
       "DEFINE d := u + v;\n",
       "VarDomain (width:-1, UNDEF): {  }"},
      {"VAR u : unsigned word[3]; v : unsigned word[3];\nINVAR u <= 0ud3_5 & v <= 0ud3_1;\n"
       "DEFINE d := u + v;\n",
       "VarDomain (width:3): { 0ud3_0..0ud3_6 }"},
      {"VAR u : unsigned word[3];\nINVAR u >= 0ud3_6;\nDEFINE d := u + 0ud3_1;\n",
       "VarDomain (width:1): { 0ud3_0, 0ud3_7 }"},
      {"VAR u : unsigned word[8];\nINVAR u >= 0ud8_4 & u <= 0ud8_6;\nDEFINE d := u[1:0];\n",
       "VarDomain (width:2): { 0ud2_0..0ud2_2 }"},
      {"VAR u : unsigned word[4];\nINVAR u <= 0ud4_3;\nDEFINE d := u << 2;\n",
       "VarDomain (width:2): { 0ud4_0, 0ud4_4, 0ud4_8, 0ud4_12 }"},
      {"VAR a : 0..3;\nDEFINE d := a < 2;\n", "VarDomain (width:1): { FALSE, TRUE }"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.model);
    std::vector<std::string> got = ranges(c.model, {"d"});
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0], c.expected);
    rebuild();
  }
}

// The front end rejects circular assignments, so the loop is made in the
// hierarchy after flattening.
TEST_F(RangeTest, LoopInInitialAssignmentsIsAnError) {
  ASSERT_TRUE(load("MODULE main\nVAR x : 0..3; y : 0..3;\n"));
  node_ptr x = name("x");
  node_ptr y = name("y");
  FlatHierarchy_insert_assign(fh(), node(SMALLINIT, x), y);
  FlatHierarchy_insert_assign(fh(), node(SMALLINIT, y), x);
  ASSERT_EQ(Compile_create_flat_model(env), 0);
  auto* fsm = fsm_env_sexp_fsm(env);
  hash_ptr map = nullptr;
  EXPECT_FALSE(
      ErrorMgr_protect(errmgr(), [&] { map = Simp_RangeRed_extract_var_ranges(env, fsm, 0); }));
  EXPECT_EQ(map, nullptr);
  EXPECT_NE(errors().find("Range Extractor: Loop detected in the FSM (are you sure there are only "
                          "ASSIGNMENTS?)"),
            std::string::npos);
}

}  // namespace
