// The printers, flatteners and type checker of the parameter-synthesis and
// K-LTL problem kinds, on sections read from model text.
#include <gtest/gtest.h>

#include <string>

#include "korvu/core/compile/flattening/MasterCompileFlattener.h"
#include "korvu/core/compile/symb_table/symb_table.h"
#include "korvu/core/compile/type_checking/TypeChecker.h"
#include "tabri/core/kltl/kltl.h"
#include "tabri/core/kltl/kltlKinds.h"
#include "tabri/core/psynth/param/param.h"
#include "tabri/core/psynth/param/psynthKinds.h"
#include "unit/tabri/core/tabri_test_env.h"

namespace {

// Reads both problem kinds from a submodule and checks how they are flattened, printed and
// type-checked, and how often their walkers are registered after resets. The sections stand in
// sub, instantiated as m with x bound to TRUE, so that qualified names and parameter replacement
// show in the printed text. The helpers dig the problem bodies out of the flat hierarchy, and the
// tests compare those with expected text.
const char kProblemWalkersModel[] =
    "MODULE sub(x)\n"
    "FROZENVAR a : boolean; b : boolean;\n"
    "VAR s : boolean; n : 0..3;\n"
    "PARSYNTH p := { a, b | SAT F (a & x), MONOPOS };\n"
    "KLTLPROBLEM k := { RECALL 2; AGENT g := a, s; AGENT h := b; SPEC K [g] F s; };\n"
    "MODULE main\n"
    "VAR m : sub(TRUE);\n";

class ProblemWalkersTest : public TabriTest {
 protected:
  // Newlines are dropped so that the expected s-expressions can be written without their layout.
  // Spaces stay, which is why " Nil " keeps its padding in the expected text.
  static std::string one_line(std::string text) {
    std::erase(text, '\n');
    return text;
  }
  node_ptr psynth_body() {
    node_ptr entry = car(FlatHierarchy_get_psynth_problems(fh()));
    // This kind is still unflattened in the hierarchy, so the flattener runs here. The car of its
    // result is the node that holds the body on its right.
    return cdr(car(Compile_FlattenSexp(st(), entry, nullptr)));
  }
  node_ptr kltl_body() {
    // KLTL_PROB(CONTEXT(nil, EQDEF(name, body))), flattened when instantiated.
    return cdr(cdr(car(car(FlatHierarchy_get_kltl_problems(fh())))));
  }
};

TEST_F(ProblemWalkersTest, FlattenedProblemsPrintInBothSyntaxes) {
  ASSERT_TRUE(load(kProblemWalkersModel)) << errors();
  node_ptr p = psynth_body();
  ASSERT_EQ(node_get_type(p), PSYNTH_PROB_BODY);
  // The name and the parameters are qualified with the instance; the actual
  // parameter replaces the formal one.
  EXPECT_EQ(print(p), "m.p := { m.a, m.b | SAT F (m.a & TRUE)MONOPOS }");
  // A qualified name nests to the left: m.a is a DOT whose left child is the DOT for m and whose
  // right child is the atom a.
  const std::string ma = "(DOT (DOT  Nil (ATOM m))(ATOM a))";
  const std::string mb = "(DOT (DOT  Nil (ATOM m))(ATOM b))";
  // The parameter list is stored in reverse, with m.b ahead of m.a. The infix printer turns it
  // back into source order, so the two expected texts list the parameters differently.
  EXPECT_EQ(one_line(sexp(p)),
            "(PSYNTH_PROB_BODY (COLON  (PSYNTH_PROB_SAT (CONS " + mb + "(CONS " + ma +
                " Nil ))(F (AND " + ma +
                "(TRUE))))(CONS MONOPOS Nil ))(DOT (DOT  Nil (ATOM m))(ATOM p)))");

  node_ptr k = kltl_body();
  ASSERT_EQ(node_get_type(k), KLTL_PROB_BODY);
  EXPECT_EQ(print(k), "{ RECALL 2; AGENT m.g := m.a, m.s; AGENT m.h := m.b;  SPEC K[m.g] F m.s; }");
  const std::string k_sexp = one_line(sexp(k));
  EXPECT_EQ(k_sexp.rfind(
                "(KLTL_PROB_BODY (NUMBER 2)(CONS (KLTL_AGENT (DOT (DOT  Nil (ATOM m))(ATOM g))", 0),
            0u)
      << k_sexp;
  // The K node keeps the formula on the left and the agent on the right, the opposite of the
  // written order K [g] F s.
  EXPECT_NE(
      k_sexp.find("(K (F (DOT (DOT  Nil (ATOM m))(ATOM s)))(DOT (DOT  Nil (ATOM m))(ATOM g))))"),
      std::string::npos)
      << k_sexp;
  EXPECT_EQ(errors(), "");
}

TEST_F(ProblemWalkersTest, KnowledgeOperatorIsBooleanOverBooleans) {
  ASSERT_TRUE(load(kProblemWalkersModel)) << errors();
  TypeChecker_ptr tc = SymbTable_get_type_checker(st());
  // name() gives a DOT with an empty context, so cdr takes the bare atom out of it. Putting that
  // atom under name("m") gives m.s for "s".
  auto in_m = [&](const char* var) { return node(DOT, name("m"), cdr(name(var))); };
  struct Case {
    node_ptr formula;
    bool boolean;
  } cases[] = {
      {in_m("s"), true},
      {node(F, in_m("a")), true},
      {node(KLTL_K, in_m("s"), in_m("h")), true},  // nested knowledge
      {in_m("n"), false},
      {node(PLUS, in_m("n"), in_m("n")), false},
  };
  for (const Case& c : cases) {
    // The agents g and h are not declared variables, yet the accepted cases use them without an
    // error. What decides the type is the formula: n + n is a fine integer expression by itself
    // and is refused only as an operand of K.
    SymbType_ptr t =
        TypeChecker_get_expression_type(tc, node(KLTL_K, c.formula, in_m("g")), nullptr);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(SymbType_is_boolean(t), c.boolean) << print(c.formula);
    EXPECT_EQ(SymbType_is_error(t), !c.boolean) << print(c.formula);
  }
  // The K operator refuses a non-Boolean operand without a report of its own.
  EXPECT_EQ(errors(), "");
}

TEST_F(ProblemWalkersTest, ResetLeavesOneWalkerOfEachName) {
  // Param is reset twice, with Kltl in between, to show that a repeated reset replaces its walkers
  // instead of adding a second set.
  Param_reset(env);
  Kltl_reset(env);
  Param_reset(env);
  struct Registration {
    const char* master;
    const char* walker;
  } registrations[] = {
      {ENV_WFF_PRINTER, "PSynth Printer"}, {ENV_SEXP_PRINTER, "PSynth Printer"},
      {ENV_FLATTENER, "PSynth Flattener"}, {ENV_WFF_PRINTER, "KLTL Printer"},
      {ENV_SEXP_PRINTER, "KLTL Printer"},  {ENV_FLATTENER, "KLTL Flattener"},
  };
  for (const Registration& r : registrations) {
    auto* master = MASTER_NODE_WALKER(KorvuEnv_get_value(env, r.master));
    // Unregistering by name doubles as a count: the first call must return a walker and the second
    // must return null, so exactly one was registered.
    NodeWalker_ptr w = MasterNodeWalker_unregister_walker(master, r.walker);
    ASSERT_NE(w, nullptr) << r.master << " " << r.walker;
    EXPECT_EQ(MasterNodeWalker_unregister_walker(master, r.walker), nullptr) << r.walker;
    // An unregistered walker no longer belongs to its master, so the test destroys it. The wff and
    // sexp entries share a name but must be separate objects, or this would destroy one twice.
    NodeWalker_destroy(w);
  }
  // The K-LTL type checker is registered with the symbol table's checker and has no environment
  // key, so it can't be a row in the table above.
  auto* checker = MASTER_NODE_WALKER(SymbTable_get_type_checker(st()));
  NodeWalker_ptr w = MasterNodeWalker_unregister_walker(checker, "KLTL Type-Checker");
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(MasterNodeWalker_unregister_walker(checker, "KLTL Type-Checker"), nullptr);
  NodeWalker_destroy(w);
  // The shut-down finds nothing left to remove.
}

}  // namespace
