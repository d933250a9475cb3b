// The extended language's compile walkers: types and reports of the
// extended operators, dependencies, the search for a type, predicates,
// and which walkers stay in place when the package quits.
#include <set>
#include <string>

#include "korvu/core/compile/dependency/FormulaDependency.h"
#include "korvu/core/compile/pne/PredicateExtractor.h"
#include "korvu/core/compile/symb_table/SymbType.h"
#include "korvu/core/compile/symb_table/symb_table.h"
#include "korvu/core/compile/type_checking/TypeChecker.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/set/Set.h"
#include "tabri/core/compile/TabriCompile.h"
#include "tabri/core/compile/TabriSymbTable.h"
#include "tabri/core/time/TimePkg.h"
#include "unit/tabri/core/tabri_test_env.h"

namespace {

// Loads a small model and puts expressions over its variables to the compile walkers, comparing
// printed types, reports, dependencies and predicates with fixed texts. Operators the reader
// accepts come in as defines and are fetched back by body(); the timed ones are assembled as nodes
// on top of a loaded model. The last test looks at the walkers themselves, before and after the
// packages that registered them quit.
class TabriWalkersTest : public TabriTest {
 protected:
  // Loads a model with defines over its variables; the timed operators,
  // which the reader takes only in timed models, are built over them.
  bool load_model(const std::string& defines = "d := b;") {
    // The defines are pasted in after the keyword, so the caller's text brings its own semicolons
    // and may hold several definitions.
    return load(
        "MODULE main\n"
        "VAR b : boolean; c : boolean; n : integer; r : real; e : {lo, hi};\n"
        "FUN f : integer -> real;\n"
        "DEFINE " +
        defines + "\n");
  }
  TypeChecker_ptr checker() { return SymbTable_get_type_checker(st()); }
  // Gives a test the parsed expression of a define, which it can then query or use as an operand.
  node_ptr body(const char* define) { return SymbTable_get_define_body(st(), name(define)); }
  // An ill-typed expression is answered with the word "error" before any printing. The sprinted
  // type is a buffer the caller owns, hence the copy and MMfree.
  std::string type_text(node_ptr expr) {
    SymbType_ptr t = TypeChecker_get_expression_type(checker(), expr, nullptr);
    if (SymbType_is_error(t)) return "error";
    char* text = SymbType_sprint(t, node_env_wff_printer(env));
    std::string res = text;
    MMfree(text);
    return res;
  }
  // The first report's text after the type checker's heading.
  std::string report() {
    // Messages may contain " : " themselves, as in "illegal operand type of "floor" : boolean", so
    // the first one found is taken as the end of the heading. With no separator the whole text
    // comes back, which is empty when nothing was reported.
    const std::string text = errors();
    const size_t at = text.find(" : ");
    if (at == std::string::npos) return text;
    const size_t end = text.find('\n', at);
    // The length keeps the newline: in "xx : abc\n" at is 2 and end is 8, so 4 characters from
    // position 5 give "abc\n".
    return text.substr(at + 3, end - at - 2);
  }
};

TEST_F(TabriWalkersTest, TypesAndReportsOfReadOperators) {
  struct Case {
    const char* expr;
    bool backward;     // backward_comp and type_checking_warning_on set
    const char* type;  // "error": the model does not type-check
    const char* report;
  } cases[] = {
      {"floor(r)", false, "integer", ""},
      {"floor(n + 1)", false, "integer", ""},
      {"floor(b)", false, "error", "illegal operand type of \"floor\" : boolean\n"},
      // An old model's Boolean is accepted with a warning and keeps its type.
      {"floor(b)", true, "boolean", "potentially incorrect operand type of \"floor\" : boolean\n"},
      {"1.5 + r", false, "real", ""},
      {"f'1/3", false, "real", ""},
      {"f(n)", false, "real", ""},
      {"f(n, n)", false, "error", "Wrong number of parameters for function call 'f(n, n)'\n"},
      {"f(b)", false, "error", "Wrong type of parameters for function call 'f(b)'\n"},
      {"n(b)", false, "error", "illegal function call 'n(b)': 'n' is not a function\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.expr) + (c.backward ? " (backward)" : ""));
    rebuild();
    // The options have to be set between rebuild and load, because the define is type-checked
    // while the model loads.
    if (c.backward) {
      set_backward_comp(opts);
      set_type_checking_warning_on(opts);
    }
    const bool loaded = load_model(std::string("d := ") + c.expr + ";");
    // A type error shows as a failed load here, so these rows have no define body to ask for a
    // type.
    if (std::string(c.type) == "error") {
      EXPECT_FALSE(loaded);
    } else {
      ASSERT_TRUE(loaded) << errors();
      EXPECT_EQ(type_text(body("d")), c.type);
    }
    EXPECT_EQ(report(), c.report);
  }
}

// The operators take the type of their left operand and want a Boolean condition on the right.
// Since the expressions are built after the load, the load succeeds in every row and errors
// surface in the type query.
TEST_F(TabriWalkersTest, TypesAndReportsOfTheTimedOperators) {
  struct Case {
    int kind;
    const char* left;
    const char* right;
    bool backward;
    const char* type;
    const char* report;
  } cases[] = {
      {AT_NEXT, "n", "b", false, "integer", ""},
      {AT_LAST, "e", "bc", false, "symbolic-enum", ""},
      {AT_NEXT, "n", "r", false, "error", "illegal operand types of \"@F~\" : integer and real\n"},
      {AT_LAST, "b", "n", false, "error",
       "illegal operand types of \"@O~\" : boolean and integer\n"},
      // Backward compatible: an integer condition is only a warning.
      {AT_LAST, "b", "n", true, "boolean",
       "potentially incorrect operand types of \"@O~\" : boolean and integer\n"},
      {AT_NEXT, "bad", "b", false, "error", "Wrong type of parameters for function call 'f(b)'\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.left) + " " + std::to_string(c.kind) + " " + c.right);
    rebuild();
    if (c.backward) {
      set_backward_comp(opts);
      set_type_checking_warning_on(opts);
    }
    ASSERT_TRUE(load_model("bc := b & c;")) << errors();
    // Turns a row's text into a node: "bc" is the body of the define, "bad" is a call of f with a
    // Boolean where an integer is declared, and other texts are variable names.
    auto operand = [&](const char* text) {
      if (std::string(text) == "bc") return body("bc");
      if (std::string(text) == "bad") {
        return node(NFUNCTION, name("f"), node(CONS, name("b"), nullptr));
      }
      return name(text);
    };
    node_ptr expr = node(c.kind, operand(c.left), operand(c.right));
    // This query produces the report that the next line reads, so the two cannot be swapped.
    EXPECT_EQ(type_text(expr), c.type);
    EXPECT_EQ(report(), c.report);
  }
}

// Constants contribute nothing, and a function call contributes its arguments but not the
// function: f(n) depends on n alone.
TEST_F(TabriWalkersTest, DependenciesOfTheExtendedOperators) {
  ASSERT_TRUE(load_model("fr := floor(r); cb := c | b; k := 1.5 + 2.5; fn := f(n);")) << errors();
  const struct {
    node_ptr expr;
    const char* deps;  // sorted, comma-separated
  } cases[] = {
      {node(AT_NEXT, name("n"), name("b")), "b,n"},
      {node(AT_LAST, body("fr"), body("cb")), "b,c,r"},
      {body("k"), ""},
      {node(PLUS_INFINITY, nullptr), ""},
      {body("fn"), "n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.deps);
    Set_t deps = Formula_GetDependencies(st(), c.expr, nullptr);
    // Collected by printed name in an ordered set, so that the joined text does not depend on the
    // order in which the walker met the variables.
    std::set<std::string> names;
    for (Set_Iterator_t it = Set_GetFirstIter(deps); !Set_IsEndIter(it); it = Set_GetNextIter(it)) {
      names.insert(print(Set_GetMember(deps, it)));
    }
    Set_ReleaseSet(deps);
    std::string joined;
    for (const std::string& n : names) joined += (joined.empty() ? "" : ",") + n;
    EXPECT_EQ(joined, c.deps);
  }
}

// The search returns the first match from the top, left operand before right. The whole expression
// is an integer, so it is found ahead of floor(r) inside it; for real, r under floor comes before
// f(n) and 1.5 on the right.
TEST_F(TabriWalkersTest, SearchForATypeEntersTheExtendedOperators) {
  ASSERT_TRUE(load_model("fr := floor(r); gt := f(n) > 1.5;")) << errors();
  node_ptr expr = node(AT_NEXT, body("fr"), body("gt"));
  EXPECT_EQ(type_text(expr), "integer");
  const struct {
    SymbType_ptr type;
    const char* found;  // empty: nothing of the type
  } cases[] = {
      {SymbTablePkg_integer_type(env), "(floor(r) @F~ f(n) > 1.5)"},
      {SymbTablePkg_real_type(env), "r"},
      {SymbTablePkg_boolean_type(env), "f(n) > 1.5"},
      {SymbTablePkg_unsigned_word_type(env, 3), ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.found);
    node_ptr found = TypeChecker_find_type_in_expr(checker(), expr, nullptr, c.type);
    // Null, meaning no subexpression has the type, is mapped to the empty text used in the table.
    EXPECT_EQ(found == nullptr ? "" : print(found), c.found);
  }
}

TEST_F(TabriWalkersTest, PredicatesOfTheExtendedOperatorsKeepTheLineCounter) {
  ASSERT_TRUE(load_model("gt := n > 2; one := 1;")) << errors();
  node_ptr expr = node(EQUAL, node(AT_NEXT, name("n"), body("gt")), body("one"));
  MasterCompilePredicateExtractor_ptr extractor =
      MasterCompilePredicateExtractor_create(st(), false);
  // A recognisable value in the global line counter: the walk must leave it at 77, both on the
  // first pass and when the same extractor sees the same expression again.
  korvu_yylineno = 77;
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    MasterCompilePredicateExtractor_compute_preds(extractor, expr);
    EXPECT_EQ(korvu_yylineno, 77);
  }
  std::set<std::string> preds;
  Set_t all = MasterCompilePredicateExtractor_get_all_preds(extractor);
  for (Set_Iterator_t it = Set_GetFirstIter(all); !Set_IsEndIter(it); it = Set_GetNextIter(it)) {
    preds.insert(print(Set_GetMember(all, it)));
  }
  // The observed value stands beside the whole: both are compared with 1.
  EXPECT_EQ(preds, (std::set<std::string>{"(n @F~ n > 2) = 1", "n = 1", "n > 2"}));
  MasterCompilePredicateExtractor_destroy(extractor);
  // The counter is global, so it is put back to 0 for whatever runs next in this process.
  korvu_yylineno = 0;
}

TEST_F(TabriWalkersTest, QuitLeavesCheckersAndDependenciesInPlace) {
  // Looks up a master walker by its environment key; the type checker is reached through the
  // symbol table instead.
  auto master = [&](const char* key) { return MASTER_NODE_WALKER(KorvuEnv_get_value(env, key)); };
  MasterNodeWalker_ptr tc = MASTER_NODE_WALKER(checker());
  const struct {
    MasterNodeWalker_ptr master;
    const char* extended;
    const char* core;
    bool kept;
  } cases[] = {
      // The timed package starts after the extended layer's packages and
      // puts its walkers, derived from the extended ones, in their places.
      {tc, "Timed expr SMV Type Checker", "Core SMV Type Checker", true},
      {tc, "Timed statement SMV Type Checker", "Statements SMV Type Checker", true},
      {master(ENV_DEPENDENCY), "Timed Dependency core", "Dependency core", true},
      {master(ENV_FLATTENER), "Timed Flattener", "Flattener core", true},
  };
  // Before the quit the timed walkers are registered and the core ones they replaced are gone.
  for (const auto& c : cases) {
    EXPECT_NE(MasterNodeWalker_get_walker(c.master, c.extended), nullptr) << c.extended;
    EXPECT_EQ(MasterNodeWalker_get_walker(c.master, c.core), nullptr) << c.core;
  }
  TabriCompilePkg_quit(env);
  for (const auto& c : cases) {
    EXPECT_EQ(MasterNodeWalker_get_walker(c.master, c.extended) != nullptr, c.kept) << c.extended;
    // Quitting does not bring the core walkers back.
    EXPECT_EQ(MasterNodeWalker_get_walker(c.master, c.core), nullptr) << c.core;
  }
  // The flattener goes with the package that put it there.
  TimePkg_quit(env);
  EXPECT_EQ(MasterNodeWalker_get_walker(master(ENV_FLATTENER), "Timed Flattener"), nullptr);
  // The layer's own tables carry the extended checkers from birth, the
  // transcendental functions' among them.
  SymbTable_ptr table = TabriSymbTable_create(env);
  // The table is created after both packages have quit, so its checkers cannot come from their
  // registrations. Inside the loop, name is the walker's name and hides the fixture's helper.
  for (const char* name : {"Tabri expr SMV Type Checker", "Transcendental Checker"}) {
    EXPECT_NE(
        MasterNodeWalker_get_walker(MASTER_NODE_WALKER(SymbTable_get_type_checker(table)), name),
        nullptr)
        << name;
  }
  // The test created this table itself, apart from the environment's, and so destroys it.
  SymbTable_destroy(table);
}

}  // namespace
