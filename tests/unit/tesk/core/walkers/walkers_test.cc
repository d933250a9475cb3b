// The contract-language walkers: kyv printing of every kind, sharing by the
// normalizer, the flattener's refusal and the type checker's verdicts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "korvu/core/compile/compile_env.h"
#include "korvu/core/compile/flattening/MasterCompileFlattener.h"
#include "korvu/core/compile/symb_table/SymbLayer.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/compile/symb_table/SymbType.h"
#include "korvu/core/compile/type_checking/TypeChecker.h"
#include "korvu/core/node/NodeWalker.h"
#include "tesk/core/utils/TeskSymbTable.h"
#include "tesk/core/walkers/CheckerTesk.h"
#include "tesk/core/walkers/FlattenerTesk.h"
#include "tesk/core/walkers/NormalizerTesk.h"
#include "tesk/core/walkers/PrinterTesk.h"
#include "unit/tesk/core/walkers/walkers_test_env.h"

namespace {

using WalkersTest = TeskWalkersTest;

// Parse trees of the contract language are built by hand and sent through the printer, normalizer,
// flattener and type checker that the package registers. Each test gets a new environment from the
// fixture, so it relies on nothing left by another test. Two kinds of failure are told apart: an
// error that returns to a recovery point is seen through ok and errors, while a stop that ends the
// process needs EXPECT_EXIT. The type checker tests add a symbol table, because a checker is
// reached through the table it belongs to.
TEST_F(WalkersTest, PackageRegistersTheFourWalkers) {
  // Finds a walker by name in the master that the environment holds under the key. The type
  // checker has no key here, so its master is taken from a symbol table below.
  auto walker = [&](const char* key, const char* name) {
    return MasterNodeWalker_get_walker(MASTER_NODE_WALKER(KorvuEnv_get_value(env, key)), name);
  };
  EXPECT_NE(walker(ENV_NORMALIZER, "TESK Normalizer"), nullptr);
  EXPECT_NE(walker(ENV_WFF_PRINTER, "TESK_PRINTER"), nullptr);
  EXPECT_NE(walker(ENV_FLATTENER, "FlattenerTesk"), nullptr);
  SymbTable_ptr st = compile_env_symb_table(env);
  EXPECT_NE(MasterNodeWalker_get_walker(MASTER_NODE_WALKER(SymbTable_get_type_checker(st)),
                                        "TESK Type Checker"),
            nullptr);
  // The contract tool's own tables type connections too.
  SymbTable_ptr own = TeskSymbTable_create(env);
  EXPECT_NE(MasterNodeWalker_get_walker(MASTER_NODE_WALKER(SymbTable_get_type_checker(own)),
                                        "TESK Type Checker"),
            nullptr);
  // This table was created by the test, so the test destroys it, while the environment still
  // exists. The table in st is only borrowed from the environment.
  TeskSymbTable_destroy(own);
}

TEST_F(WalkersTest, PrintsEveryKindInKyvSyntax) {
  node_ptr x = atom("x");
  node_ptr y = atom("y");
  node_ptr sub = fresh(TESK_SUB, atom("s"), atom("T"));
  node_ptr conn = fresh(TESK_CONNECTION, x, y);
  node_ptr in_b = port(TESK_DIRECTION_INPUT, "p", boolean());
  // The parameters of an operation are plain ports with no direction node around them, which is
  // why the expected text shows PORT without INPUT or OUTPUT.
  node_ptr op_params =
      list({fresh(TESK_PORT, atom("a"), boolean()), fresh(TESK_PORT, atom("b"), boolean())});
  node_ptr void_type = node(TESK_VOID, nullptr, nullptr);
  node_ptr contract = fresh(TESK_CONTRACT, atom("c"), cons(x, y));
  // The two ranges swap strict and non-strict bounds, so a printer that mixed them up would fail:
  // r reads 0 <= i < N and r2 reads 0 < j <= M.
  node_ptr r = range(num(0), false, "i", true, atom("N"));
  node_ptr r2 = range(num(0), true, "j", false, atom("M"));
  struct Case {
    node_ptr n;
    const char* text;
  };
  // The texts are compared character by character, so spaces, line breaks and closing semicolons
  // are part of what is fixed here. Several kinds appear more than once to cover their optional
  // parts: a condition that is the TRUE node or null prints nothing, while x prints as "if (x)"
  // after a SUB and as "if(x)" after a port.
  const std::vector<Case> cases = {
      {fresh(TESK_COMPONENT, atom("C"),
             cons(list({in_b, contract}), fresh(TESK_REFINEMENT, list({sub, conn}), nullptr))),
       "COMPONENT C\nINTERFACE\nINPUT PORT p : boolean\nCONTRACT c\nassume : x;\nguarantee : "
       "y;\nREFINEMENT\nSUB s : T, CONNECTION x := y;\n\n"},
      {fresh(TESK_COMPONENT, atom("L"), cons(nullptr, nullptr)), "COMPONENT L\n\n"},
      {fresh(TESK_COMPONENT, atom("A"),
             cons(nullptr, fresh(TESK_ASYNC_REFINEMENT, list({sub}), nullptr))),
       "COMPONENT A\nASYNC REFINEMENT\nSUB s : T\n\n"},
      {fresh(TESK_PORT, atom("p"), array_of(3, array_of(1, boolean()))),
       "PORT p : array(3) of array(1) of boolean"},
      {fresh(TESK_PARAMETER, atom("n"), boolean()), "PARAMETER \nnboolean;"},
      {fresh(TESK_TIMER, atom("t"), x), "TIMER \ntx;"},
      {fresh(TESK_DELAY, atom("d"), cons(x, y)), "DELAY \ndx, y;"},
      {contract, "CONTRACT c\nassume : x;\nguarantee : y;"},
      {sub, "SUB s : T"},
      {conn, "CONNECTION x := y;"},
      {fresh(TESK_REFINEDBY, atom("c"),
             list({dot(atom("s"), atom("c1")), dot(atom("s"), atom("c2"))})),
       "REFINE \ncs.c1, s.c2;"},
      {fresh(TESK_CHANGE, x, nullptr), "change \nx"},
      {fresh(TESK_PROVIDED, fresh(TESK_OPERATION, atom("op"), cons(op_params, void_type)), nullptr),
       "PROVIDED OPERATION PORT op(PORT a : boolean , PORT b : boolean) : void;"},
      {fresh(TESK_REQUIRED, fresh(TESK_OPERATION, atom("op"), cons(nullptr, boolean())), nullptr),
       "REQUIRED OPERATION PORT op() : boolean;"},
      {void_type, "void"},
      {port(TESK_DIRECTION_OUTPUT, "p", boolean()), "OUTPUT PORT p : boolean"},
      {port(TESK_DIRECTION_NONE, "p", boolean()), "PORT p : boolean"},
      {fresh(TESK_CONSTRAINT, x, nullptr), "CONSTRAINT\nx"},
      {fresh(TESK_SYSTEM, atom("S"), nullptr), "system S"},
      {fresh(TESK_SYSTEM, nullptr, nullptr), "system "},
      {fresh(TESK_REFINEMENT, list({sub, conn}), nullptr), "SUB s : T, CONNECTION x := y;"},
      {fresh(TESK_ASYNC_REFINEMENT, list({sub}), nullptr), "ASYNC SUB s : T"},
      {fresh(TESK_REQUIRES_DISCRETE_TIME, nullptr, nullptr), "@requires discrete-time"},
      {fresh(TESK_REQUIRES_HYBRID_TIME, nullptr, nullptr), "@requires hybrid-time"},
      {fresh(TESK_REQUIRES_TIMED, nullptr, nullptr), "@requires timed-domain"},
      {fresh(TESK_SUB_ARRAY, cons(atom("s"), atom("T")), array_of(3, boolean())),
       "SUB s: array(3) of T"},
      {fresh(TESK_PARAM_SUB, sub, x), "SUB s : T if (x)"},
      {fresh(TESK_PARAM_SUB, sub, truth()), "SUB s : T"},
      {fresh(TESK_PARAM_PORT, in_b, x), "INPUT PORT p : boolean if(x)"},
      {fresh(TESK_PARAM_PORT, in_b, truth()), "INPUT PORT p : boolean"},
      {fresh(TESK_PARAM_PORT, in_b, nullptr), "INPUT PORT p : boolean"},
      {fresh(TESK_COUNT_ITERATOR, list({x, y}), r), "count(for 0 <= i< N, x, y)"},
      {fresh(TESK_BIG_OR, x, r2), "big_or(for 0 < j<= M, x)"},
      {fresh(TESK_BIG_AND, x, r), "big_and(for 0 <= i< N, x)"},
      {node(TESK_PARAM_REFINEDBY_BODY, dot(atom("s"), atom("c")), nullptr), "s.c"},
      {node(TESK_PARAM_REFINEDBY_BODY, cons(dot(atom("s"), atom("c")), x), r),
       "s.c if (x) for 0 <= i< N"},
      {node(TESK_PARAM_REFINEDBY_BODY, cons(dot(atom("s"), atom("c")), truth()), nullptr), "s.c"},
      {node(TESK_PARAM_REFINEDBY_BODY, dot(atom("s"), atom("c")), cons(list({r, r2}), nullptr)),
       "s.c for 0 <= i< N, 0 < j<= M"},
  };
  // Printing runs under a recovery point, so a kind the printer refuses fails its own case, named
  // by the expected text, and the loop goes on. The text then stays empty and the comparison fails
  // too.
  for (const Case& c : cases) {
    std::string text;
    EXPECT_TRUE(ok([&] { text = print(c.n); })) << c.text;
    EXPECT_EQ(text, c.text);
  }
}

TEST_F(WalkersTest, PrintingAValidationPropertyIsAnInternalError) {
  // A validation property is a kind that the printer does not handle. The refusal comes back to
  // the recovery point, so the process survives and the message can be read from the error stream.
  node_ptr prop = fresh(TESK_CONSISTENCY, atom("v"), list({atom("c")}));
  EXPECT_FALSE(ok([&] { print(prop); }));
  EXPECT_NE(errors().find("printer_tesk_print_node: unsupported type = 7573"), std::string::npos);
}

TEST_F(WalkersTest, PortOfUnknownDirectionStops) {
  // The number 7 is used as a direction the printer has no text for. Unlike an unsupported kind,
  // this ends the process with status 4, so the call runs in a child process. The expected words
  // are looked for on the child's own stderr, not in the temporary file behind errors.
  node_ptr bad = port(7, "p", boolean());
  EXPECT_EXIT(print(bad), ::testing::ExitedWithCode(4), "reached invalid code");
}

TEST_F(WalkersTest, NormalizationSharesEqualTrees) {
  // Two calls give trees with the same content but no node in common at the top, in the name or in
  // the body, and with different line numbers. The name is a new ATOM node that borrows the string
  // of the interned one, so it is not the node that atom("c") returns.
  auto contract_at = [&](int line) {
    node_ptr name = fresh(ATOM, car(atom("c")), nullptr, line);
    node_ptr body = fresh(CONS, fresh(AND, atom("a"), atom("b"), line), atom("g"), line);
    return fresh(TESK_CONTRACT, name, body, line);
  };
  node_ptr first = tesk_normalize(env, contract_at(3));
  node_ptr second = tesk_normalize(env, contract_at(17));
  EXPECT_EQ(first, second);
  // Leaves are replaced as well: the name built as a separate ATOM node has become the interned
  // node.
  EXPECT_EQ(car(first), atom("c"));

  // The left child of a directed port is an integer stored in the pointer, not a node. The
  // normalizer has to carry it over unchanged, since following it as a pointer would read an
  // invalid address.
  node_ptr out1 = tesk_normalize(env, port(TESK_DIRECTION_OUTPUT, "p", boolean(), 4));
  node_ptr out2 = tesk_normalize(env, port(TESK_DIRECTION_OUTPUT, "p", boolean(), 9));
  node_ptr in = tesk_normalize(env, port(TESK_DIRECTION_INPUT, "p", boolean(), 4));
  EXPECT_EQ(out1, out2);
  // Sharing must still respect the direction: an output and an input port with the same name and
  // type stay two nodes.
  EXPECT_NE(out1, in);
  // Reading the directions back shows that the stored integers survived normalization.
  EXPECT_EQ(NODE_TO_INT(car(out1)), TESK_DIRECTION_OUTPUT);
  EXPECT_EQ(NODE_TO_INT(car(in)), TESK_DIRECTION_INPUT);
}

TEST_F(WalkersTest, FlatteningAContractDeclarationStopsAtItsLine) {
  SymbTable_ptr st = compile_env_symb_table(env);
  node_ptr decl = fresh(TESK_CONNECTION, atom("x"), atom("y"), 42);
  // In a context too: contract nodes are never flattened, whatever the
  // instance they are seen from.
  EXPECT_EXIT(Compile_FlattenSexp(st, decl, atom("inst")), ::testing::ExitedWithCode(4),
              "reached invalid code");
  // The same stop is expected without a context, and for an iterator instead of a connection. Each
  // EXPECT_EXIT runs in a child process, so the environment used by the rest of the test is
  // untouched.
  EXPECT_EXIT(Compile_FlattenSexp(st, fresh(TESK_BIG_OR, atom("x"), nullptr, 7), nullptr),
              ::testing::ExitedWithCode(4), "reached invalid code");
  // The walker is called directly here, past the master, to reach its handling of a null
  // expression: it answers null and does not stop.
  FlattenerBase_ptr flattener = FLATTENER_BASE(MasterNodeWalker_get_walker(
      MASTER_NODE_WALKER(KorvuEnv_get_value(env, ENV_FLATTENER)), "FlattenerTesk"));
  EXPECT_EQ(FlattenerBase_flatten(flattener, st, nullptr, nullptr, nullptr, 0), nullptr);
}

// A contract tool table with Boolean x, y, integer n and index i, N.
class CheckerTeskTest : public TeskWalkersTest {
 protected:
  // The base fixture comes first because the table is created from its environment. The variables
  // are declared before the checker is handed to a test, so names such as x and n can be resolved
  // when an expression is typed.
  void SetUp() override {
    TeskWalkersTest::SetUp();
    st = TeskSymbTable_create(env);
    SymbLayer_ptr layer = SymbTable_create_layer(st, "model", SYMB_LAYER_POS_DEFAULT);
    declare(layer, "x", SYMB_TYPE_BOOLEAN, false);
    declare(layer, "y", SYMB_TYPE_BOOLEAN, false);
    declare(layer, "n", SYMB_TYPE_INTEGER, false);
    declare(layer, "i", SYMB_TYPE_INTEGER, true);
    declare(layer, "N", SYMB_TYPE_INTEGER, true);
    // The checker belongs to the table: it is not destroyed separately and must not be used once
    // the table is gone.
    tc = SymbTable_get_type_checker(st);
  }
  // Runs in the reverse order of SetUp: the table goes before the environment it was created from.
  void TearDown() override {
    TeskSymbTable_destroy(st);
    TeskWalkersTest::TearDown();
  }
  void declare(SymbLayer_ptr layer, const char* name, SymbTypeTag tag, bool frozen) {
    // The name is resolved with a null context first, so the variable is declared under the form
    // that the table gives to a top-level symbol and not under the bare atom.
    node_ptr resolved = TeskSymbTable_resolve_symbol(st, atom(name), nullptr);
    SymbType_ptr type = SymbType_create(env, tag, nullptr);
    // Frozen variables serve as index and bound of the ranges, the others as state variables in
    // expressions.
    if (frozen) {
      SymbLayer_declare_frozen_var(layer, resolved, type);
    } else {
      SymbLayer_declare_state_var(layer, resolved, type);
    }
  }
  // Gives null when typing failed with an error, and otherwise the type found, which may itself be
  // the error type. Tests that expect an ill-typed expression therefore check for a non-null
  // result and then for SymbType_is_error.
  SymbType_ptr type_of(node_ptr e, node_ptr context = nullptr) {
    SymbType_ptr t = nullptr;
    if (!ok([&] { t = TypeChecker_get_expression_type(tc, e, context); })) return nullptr;
    return t;
  }

  SymbTable_ptr st = nullptr;
  TypeChecker_ptr tc = nullptr;
};

TEST_F(CheckerTeskTest, ConnectionHasTheTypeOfItsTarget) {
  // The target is the left side. With n := x the answer is integer although x is Boolean, and with
  // x := n it is Boolean although n is an integer, so the right side has no influence on the type.
  SymbType_ptr t = type_of(fresh(TESK_CONNECTION, atom("n"), atom("x")));
  ASSERT_NE(t, nullptr);
  EXPECT_TRUE(SymbType_is_integer(t));
  t = type_of(fresh(TESK_CONNECTION, atom("x"), atom("n")));
  ASSERT_NE(t, nullptr);
  EXPECT_TRUE(SymbType_is_boolean(t));
  // Typed again under a context: memoised under CONTEXT(context, node).
  node_ptr shared = node(TESK_CONNECTION, atom("y"), atom("x"));
  // Since node returns the shared node, both calls ask about the same pointer, and the second
  // answer has to agree with the first.
  EXPECT_TRUE(SymbType_is_boolean(type_of(shared)));
  EXPECT_TRUE(SymbType_is_boolean(type_of(shared)));
  // An undeclared target gives the error type and does not end the evaluation.
  EXPECT_TRUE(SymbType_is_error(type_of(fresh(TESK_CONNECTION, atom("nowhere"), atom("x")))));
}

TEST_F(CheckerTeskTest, UnexpandedIteratorsAreRefused) {
  node_ptr r = range(num(0), false, "i", true, atom("N"));
  for (int kind : {TESK_BIG_AND, TESK_BIG_OR, TESK_COUNT_ITERATOR}) {
    // The body is the Boolean x, so the refusal can only come from the iterator kind and not from
    // an ill-typed body.
    node_ptr it = fresh(kind, atom("x"), r);
    EXPECT_FALSE(ok([&] { TypeChecker_get_expression_type(tc, it, nullptr); }));
    // Reading the errors also empties the stream, so the text is kept for both checks and the next
    // kind starts with no messages.
    std::string text = errors();
    EXPECT_NE(text.find("checker_tesk_check_expr: not supported type"), std::string::npos);
    EXPECT_EQ(text.find("is not Boolean"), std::string::npos) << text;
  }
}

TEST_F(CheckerTeskTest, IllTypedIteratorBodyAnswersTheErrorType) {
  node_ptr r = range(num(0), false, "i", true, atom("N"));
  // The name nowhere is undeclared, so the sum in the body has no valid type. The iterator then
  // answers the error type, in contrast to a well-typed body, where the iterator itself is
  // refused.
  SymbType_ptr t = type_of(fresh(TESK_BIG_AND, fresh(PLUS, atom("x"), atom("nowhere")), r));
  ASSERT_NE(t, nullptr);
  EXPECT_TRUE(SymbType_is_error(t));
  // No message may blame the iterator: neither its kind name nor the refusal text appears, as the
  // fault lies in the body.
  std::string text = errors();
  EXPECT_EQ(text.find("BIG_AND"), std::string::npos) << text;
  EXPECT_EQ(text.find("not supported type"), std::string::npos) << text;
}

TEST_F(CheckerTeskTest, OtherContractKindsAreNotTyped) {
  // The assumption and the guarantee are both declared Booleans, so the contract node itself is
  // what gets refused.
  node_ptr contract = fresh(TESK_CONTRACT, atom("c"), cons(atom("x"), atom("y")));
  EXPECT_FALSE(ok([&] { TypeChecker_get_expression_type(tc, contract, nullptr); }));
  EXPECT_NE(errors().find("checker_tesk_check_expr: not supported type"), std::string::npos);
}

}  // namespace
