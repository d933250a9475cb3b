// The syntactic checks of compiled contract models: each fault stops the
// compilation with its own message, warnings pass unless warnings are
// errors, and the language flags the walks set.
#include <string>

#include <cstring>

#include "korvu/core/compile/compileUtil.h"
#include "korvu/core/wff/wff_env.h"
#include "tesk/core/TeskSyntacticCheck.h"
#include "tesk_compile_env.h"

namespace {

// Ends inside the INTERFACE part, so the text that follows may add ports and contracts or open a
// REFINEMENT. It takes up four lines, which makes the first appended line number 5, the base for
// the line numbers in the messages below.
const char* const kSystem =
    "COMPONENT system\n"             // 1
    "INTERFACE\n"                    // 2
    "  INPUT PORT i : boolean;\n"    // 3
    "  OUTPUT PORT o : boolean;\n";  // 4
const char* const kTeskSyntacticCheckLeaf =
    "COMPONENT A\n"
    "INTERFACE\n"
    "  INPUT PORT x : boolean;\n"
    "  OUTPUT PORT y : boolean;\n"
    "  CONTRACT ka assume: TRUE; guarantee: always (y = x);\n";
// A refinement of the system by one instance a of A, fully connected.
const char* const kWired = "REFINEMENT SUB a : A; CONNECTION a.x := i; CONNECTION o := a.y;\n";

std::string sys(const std::string& rest) {
  return kSystem + rest;
}

// Adds nothing to its base; it gives these tests a suite name of their own.
class TeskSyntacticCheckTest : public TeskCompileTest {};

TEST_F(TeskSyntacticCheckTest, EachFaultStopsTheCompilationWithItsMessage) {
  // Some faults take more than one declaration. For sync and async, type A is used both by the
  // system, which is synchronous, and by C, which is marked ASYNC. For next through a define,
  // next(dn) looks flat and becomes next(next(i)) once dn is replaced by its body.
  const struct {
    const char* what;
    // Held as a string because the rows build it by concatenation; a plain pointer would outlive
    // the temporary it points into.
    std::string text;
    // The complete output, including warnings printed before the error. The row on an already
    // referenced symbol expects two direction warnings first, since neither of them stops the
    // compilation by itself.
    const char* expected;
  } cases[] = {
      {"no system", kTeskSyntacticCheckLeaf, "Error: missing system component\n"},
      {"cycle",
       sys("REFINEMENT SUB a : A;\n") + kTeskSyntacticCheckLeaf + "REFINEMENT SUB s : A;\n",
       "Error at line 11: circular definition of component A.\n"},
      {"unknown type", sys("REFINEMENT SUB a : Foo;\n"),
       "Error at line 5: SUB definition of a over non existing component Foo\n"},
      {"duplicated port", sys("  o : boolean;\n"),
       "Error at line 5: duplicated declaration of o\n"},
      {"undefined symbol", sys("REFINEMENT VAR v : boolean;\n INIT z;\n"),
       "Error: at line 6: undefined symbol \"z\" in component system.\n"},
      {"undefined symbol in a contract", sys("  CONTRACT k assume: TRUE; guarantee: always z;\n"),
       "Error at line 5, in expression ' G z', 'z' is not defined\n"},
      {"non interface symbol",
       sys("  CONTRACT k assume: TRUE; guarantee: always a.x;\n") + kWired +
           kTeskSyntacticCheckLeaf,
       "Error: at line 5: non interface symbol \"a.x\"\nis referenced in component system\n"},
      {"sync and async",
       sys("REFINEMENT SUB a : A; SUB c : C;\n") + kTeskSyntacticCheckLeaf +
           "COMPONENT C INTERFACE ASYNC REFINEMENT SUB d : A;\n",
       "Error: component type 'A' is part of both sync and async refinements.\n"},
      {"already referenced",
       sys("REFINEMENT SUB a : A; CONNECTION a.x := i; CONNECTION i := o; CONNECTION o := a.y;\n") +
           kTeskSyntacticCheckLeaf,
       "Warning at line 5:\nINPUT port i belonging to the refined component should not be the "
       "left side of a CONNECTION\n"
       "Warning at line 5:\nOUTPUT port o belonging to the refined component should not be the "
       "right side of a CONNECTION\n"
       "\nError: in component system, symbol i is referenced in\nCONNECTION i := o;\nbut is has "
       "been already referenced\n\n"},
      {"circular connection", sys("REFINEMENT CONNECTION o := o & i;\n"),
       "Warning at line 5:\nOUTPUT port o belonging to the refined component should not be the "
       "right side of a CONNECTION\nError: Circular definition of o\n"},
      {"event inside next",
       sys("  INPUT PORT e : event;\n  CONTRACT k assume: TRUE; guarantee: always next(e);\n"),
       "Error at line 6: event port inside a next operator\ne\n"},
      {"next inside next through a define",
       sys("  DEFINE dn := next(i);\n  CONTRACT k assume: TRUE; guarantee: always next(dn);\n"),
       "Error at line 6: next operator inside a next operator\nnext(i)\n"},
      {"refined contract unknown",
       sys(std::string(kWired) + "CONTRACT zz REFINEDBY a.ka;\n") + kTeskSyntacticCheckLeaf,
       // the declaration check of the partial compilation sees it first
       "Error at line 6:\ncontract 'zz' has not been defined in component 'system'\n"},
      {"refiner unknown",
       sys("  CONTRACT k assume: TRUE; guarantee: always o;\n" + std::string(kWired) +
           "CONTRACT k REFINEDBY a.zz;\n") +
           kTeskSyntacticCheckLeaf,
       "Error at line 7: reference to non existing contract \"zz\" in component A.\n"},
      {"refiner of an unknown instance",
       sys("  CONTRACT k assume: TRUE; guarantee: always o;\n" + std::string(kWired) +
           "CONTRACT k REFINEDBY b.ka;\n") +
           kTeskSyntacticCheckLeaf,
       "Error at line 7: subcomponent \"b\" has not been defined in component system.\n"},
      {"validation property",
       sys(std::string(kWired) + "CONSISTENCY NAME c := a.nope.GUARANTEE;\n") +
           kTeskSyntacticCheckLeaf,
       "Error: reference to non existing contract nope in property c on component A.\n"
       "Error: an error ocurred during tesk_check_validation_prop \n"},
      {"validation property of an unknown instance",
       sys(std::string(kWired) + "CONSISTENCY NAME c := b.ka.GUARANTEE;\n") +
           kTeskSyntacticCheckLeaf,
       "Error: reference to non existing instance b in property c\n"
       "Error: an error ocurred during tesk_check_validation_prop \n"},
      {"validation property naming no assertion",
       sys(std::string(kWired) + "CONSISTENCY NAME c := nothing;\n") + kTeskSyntacticCheckLeaf,
       "Error: invalid reference nothing in formula nothing in property c.\n"
       "Error: an error ocurred during tesk_check_validation_prop \n"},
      {"first of several faults", sys("REFINEMENT VAR v : boolean;\n INIT z1 & z2;\n"),
       "Error: at line 6: undefined symbol \"z1\" in component system.\n"},
  };
  for (const auto& c : cases) {
    // Null means that the compilation was stopped. That alone proves little, since a different
    // check could have stopped it, so the text is compared as well.
    EXPECT_EQ(compile(c.text), nullptr) << c.what;
    // The last row depends on exact equality: z1 and z2 are both undefined, and a message about z2
    // would break the match.
    EXPECT_EQ(errors(), c.expected) << c.what;
  }
}

// A contract of a subcomponent type of an asynchronous component cannot
// name its stutter event (the compiler's scope check refuses the name
// before; the check itself serves the commands that add formulas).
TEST_F(TeskSyntacticCheckTest, StutterEventInAContract) {
  // The check applies to types used below an ASYNC component, so a valid model of that kind is
  // compiled first, with A as the subcomponent type.
  ASSERT_NE(compile(sys("ASYNC REFINEMENT SUB a : A; CONNECTION a.x := i; CONNECTION o := a.y;\n") +
                    kTeskSyntacticCheckLeaf),
            nullptr)
      << errors();
  TeskComponent_ptr leaf = TeskSpec_get_component(spec, sym_intern(env, "A"));
  // A passes as it stands, with its contract ka, so the failure further down can come only from
  // the contract added in between.
  EXPECT_TRUE(ok([&] { TeskSyntacticCheck_check_for_stutter_var(leaf); }));
  // The assumption is TRUE, which leaves the negated stutter in the guarantee as the one name the
  // check can object to.
  TeskContract_ptr k = TeskContract_create_from_assertions(
      env, ExprMgr_true(wff_env_expr_mgr(env)),
      NodeMgr_find_node(node_env_node_mgr(env), NOT, sym_intern(env, "stutter"), nullptr));
  TeskContract_set_id(k, sym_intern(env, "ks"));
  TeskComponent_add_contract(leaf, k);
  EXPECT_FALSE(ok([&] { TeskSyntacticCheck_check_for_stutter_var(leaf); }));
  // This text ends without a line break, unlike the messages in the tables, and the comparison is
  // exact.
  EXPECT_EQ(
      errors(),
      "Error: it is not allowed to refer to variable \"stutter\" in a contract of a component "
      "involved in an asynchronous refinement");
}

TEST_F(TeskSyntacticCheckTest, TimeDomainOfTheOptionsAgainstTheContractModel) {
  const struct {
    const char* what;
    // When this and the timed option are both false, the model is read in hybrid time, so the rows
    // with false twice are the hybrid ones.
    bool discrete;
    bool timed;
    // A @requires line, where there is one, comes before the system and is held against the
    // options. The rows without it fail on the options themselves or on what the model contains,
    // such as a continuous port in discrete time.
    std::string text;
    const char* expected;
  } cases[] = {
      {"both options", true, true, sys(""),
       "Error: both options -tesk-discrete-time and                                  "
       "-tesk-timed-domain are enabled\n"},
      {"discrete required", false, false, "@requires discrete-time\n" + sys(""),
       "Error: the model requires discrete time interpretation, but -tesk-discrete-time has not "
       "been set\n"},
      {"hybrid required, discrete set", true, false, "@requires hybrid-time\n" + sys(""),
       "Error: the model requires hybrid time interpretation, but -tesk-discrete-time has been "
       "set\n"},
      {"discrete required, timed set", false, true, "@requires discrete-time\n" + sys(""),
       "Error: the model requires discrete time interpretation, but -tesk-discrete-time has not "
       "been set\n"},
      {"hybrid required, timed set", false, true, "@requires hybrid-time\n" + sys(""),
       "Error: the model requires hybrid time interpretation, but -tesk-timed-domain has been "
       "set\n"},
      {"timed required", false, false, "@requires timed-domain\n" + sys(""),
       "Error: the model requires timed domain interpretation, but -tesk-timed has not been "
       "set\n"},
      {"continuous in discrete time", true, false, sys("  OUTPUT PORT c : continuous;\n"),
       "Error: -tesk-discrete-time has been set, but the model cannot be interpreted\nover "
       "discrete time\nfor the presence of continuous variables, or der and event clock "
       "operators, or timed operators\n"},
      {"continuous in timed domain", false, true, sys("  OUTPUT PORT c : continuous;\n"),
       "Error: -tesk-timed-domain has been set, but the model cannot be interpreded\nover "
       "timed domain\nfor the presence of continuous variables, or der\n"},
      {"bounded operator in hybrid time", false, false,
       sys("  CONTRACT k assume: TRUE; guarantee: G [0, 5] o;\n"),
       "Error: function types and 'at next' or 'at last' operators or timed operators\nare not "
       "supported yet with hybrid time interpretation.\n"},
      {"reserved delta", false, false, sys("  INPUT PORT delta : boolean;\n"),
       "Error: `delta` is a reserved symbol in hybrid time interpretation.\n"},
      {"reserved time, same text", false, false, sys("  INPUT PORT time : boolean;\n"),
       "Error: `delta` is a reserved symbol in hybrid time interpretation.\n"},
  };
  // Both options are set again in each row, whether true or false, so no row inherits a setting
  // from the one before.
  for (const auto& c : cases) {
    set(TESK_DISCRETE_TIME, c.discrete);
    set(TESK_TIMED, c.timed);
    EXPECT_EQ(compile(c.text), nullptr) << c.what;
    EXPECT_EQ(errors(), c.expected) << c.what;
  }
}

// Unreached component types, unconnected ports and directions: printed and
// passed, dropped under "tesk_ignore_warnings" except for the lists, fatal
// under "tesk_make_warnings_errors".
TEST_F(TeskSyntacticCheckTest, WarningsPassUnlessWarningsAreErrors) {
  const struct {
    const char* what;
    std::string text;
    // Expected twice: with neither option set, where the compilation passes, and with warnings
    // made errors, where it fails.
    const char* printed;
    // Expected while warnings are ignored. The lists of unreached types and unconnected ports are
    // printed even then; the direction warning is dropped, hence the empty text in the last row.
    const char* ignored;
  } cases[] = {
      {"unreached type", sys("") + kTeskSyntacticCheckLeaf,
       "Warning: the following component(s) do(es) not belong to the tree rooted in system:\nA\n",
       "Warning: the following component(s) do(es) not belong to the tree rooted in system:\nA\n"},
      {"unconnected ports",
       sys("REFINEMENT SUB a : A; CONNECTION a.x := i;\n") + kTeskSyntacticCheckLeaf,
       "Warning: in the refinement of component system the following ports are not "
       "connected:\noutput port o\noutput port a.y\n",
       "Warning: in the refinement of component system the following ports are not "
       "connected:\noutput port o\noutput port a.y\n"},
      {"input port driven",
       sys("REFINEMENT SUB a : A; CONNECTION i := a.y; CONNECTION a.x := i; CONNECTION o := "
           "a.y;\n") +
           kTeskSyntacticCheckLeaf,
       "Warning at line 5:\nINPUT port i belonging to the refined component should not be the "
       "left side of a CONNECTION\n",
       ""},
  };
  // Each text is compiled three times, and the order matters: the option to ignore warnings is
  // still on during the third run. Both options are switched off at the end so that the next row
  // starts from the same state.
  for (const auto& c : cases) {
    EXPECT_NE(compile(c.text), nullptr) << c.what;
    EXPECT_EQ(errors(), c.printed) << c.what;
    set(TESK_IGNORE_WARNINGS, true);
    EXPECT_NE(compile(c.text), nullptr) << c.what;
    EXPECT_EQ(errors(), c.ignored) << c.what;
    set(TESK_MAKE_WARNINGS_ERRORS, true);
    // Both options are on here. The compilation fails and the full text is back, so making
    // warnings errors takes precedence over ignoring them.
    EXPECT_EQ(compile(c.text), nullptr) << c.what;
    EXPECT_EQ(errors(), c.printed) << c.what;
    set(TESK_IGNORE_WARNINGS, false);
    set(TESK_MAKE_WARNINGS_ERRORS, false);
  }
}

// An element picked by an input read at run time is read as its array and
// its index: directions are the array's, and the index's ports count as
// connected. Under "tesk_make_warnings_errors" any warning fails.
TEST_F(TeskSyntacticCheckTest, ElementsPickedAtRunTimeReadTheArrayAndTheIndex) {
  const std::string head =
      "COMPONENT system\n"                                                           // 1
      "INTERFACE\n"                                                                  // 2
      "  INPUT PORT n : 0..1;\n"                                                     // 3
      "  INPUT PORT p : array 0..1 of boolean;\n"                                    // 4
      "  OUTPUT PORT o : boolean;\n"                                                 // 5
      "  OUTPUT PORT q : array 0..1 of boolean;\n"                                   // 6
      "REFINEMENT SUB a : A; SUB b : B;\n"                                           // 7
      "  VAR v : array 0..1 of boolean;\n"                                           // 8
      "  CONNECTION q[0] := p[0]; CONNECTION q[1] := p[1]; CONNECTION b.d := n;\n";  // 9
  // In B's contract the index d is itself a port of B, so an element picked at run time is also
  // compiled inside a contract, not only in connections.
  const std::string types =
      std::string(kTeskSyntacticCheckLeaf) +
      "COMPONENT B INTERFACE INPUT PORT d : 0..1; OUTPUT PORT c : array 0..1 of boolean;\n"
      "  CONTRACT kb assume: TRUE; guarantee: always (c[d]);\n";
  const struct {
    const char* what;
    const char* connections;  // line 10
    // Empty means that nothing may be printed. A warning about unconnected ports would be fatal
    // here too, so the first row also shows that b.c[n] counts as a use of b.c: no other
    // connection there reads that port.
    const char* expected;
  } cases[] = {
      {"behaviour variable", "CONNECTION a.x := v[n]; CONNECTION o := a.y & b.c[n];", ""},
      {"interface input", "CONNECTION a.x := p[n] & v[1 - n]; CONNECTION o := a.y & b.c[1 - n];",
       ""},
      {"subcomponent output", "CONNECTION a.x := b.c[n]; CONNECTION o := a.y;", ""},
      {"whole right side", "CONNECTION a.x := a.y; CONNECTION o := b.c[n];", ""},
      {"own output", "CONNECTION a.x := q[n]; CONNECTION o := a.y;",
       "Warning at line 10:\nOUTPUT port q[n] belonging to the refined component should not be "
       "the right side of a CONNECTION\n"},
      {"index reads a subcomponent input", "CONNECTION a.x := v[b.d]; CONNECTION o := a.y;",
       "Warning at line 10:\nINPUT port b.d belonging to a sub-component should not be the "
       "right side of a CONNECTION\n"},
  };
  set(TESK_MAKE_WARNINGS_ERRORS, true);
  for (const auto& c : cases) {
    const std::string text = head + c.connections + "\n" + types;
    // Looks at the first character, since comparing the pointer with a literal would not compare
    // the text.
    if (*c.expected == '\0') {
      EXPECT_NE(compile(text), nullptr) << c.what << "\n" << errors();
    } else {
      EXPECT_EQ(compile(text), nullptr) << c.what;
    }
    EXPECT_EQ(errors(), c.expected) << c.what;
  }
}

TEST_F(TeskSyntacticCheckTest, EventConnectionsAreReportedAndPass) {
  set(TESK_MAKE_WARNINGS_ERRORS, true);  // printed, never failing
  ASSERT_NE(compile(sys("REFINEMENT SUB a : E; CONNECTION a.e := i; CONNECTION o := a.f;\n") +
                    "COMPONENT E INTERFACE INPUT PORT e : event; OUTPUT PORT f : event;\n"),
            nullptr);
  // There is one warning for each direction of mismatch, in the order of the connections: a.e is
  // an event driven by the plain boolean i, then o is a plain boolean driven by the event a.f.
  EXPECT_EQ(errors(),
            "Warning at line 5: CONNECTION between an event and a non next/event boolean "
            "expression\nCONNECTION a.e := i;\n"
            "Warning at line 5: CONNECTION between a non event and a next/event expression\n"
            "CONNECTION o := a.f;\n");
}

// Bounded operators: a constant range marks the contract model as using
// them; a bound that is no constant also as using timed operators.
TEST_F(TeskSyntacticCheckTest, RangesMarkBoundedAndTimedOperators) {
  set(TESK_DISCRETE_TIME, false);
  set(TESK_TIMED, true);
  // The bounds decide the flags: [0, 5] and [1, 3] are constant and set within alone, [1, n]
  // depends on the parameter n and sets timed as well, and a G without a range sets neither. The
  // timed option is on because a bounded operator is refused in hybrid time.
  const struct {
    const char* guarantee;
    bool timed;
    bool within;
  } cases[] = {
      {"G o", false, false},
      {"G [0, 5] o", false, true},
      {"F [1, n] o", true, true},
      {"o U [1, 3] i", false, true},
  };
  for (const auto& c : cases) {
    // The parameter n is declared in each row, used or not, so its mere presence cannot be what
    // sets the timed flag.
    const std::string text =
        sys("  PARAMETER n : integer;\n  CONTRACT k assume: TRUE; guarantee: " +
            std::string(c.guarantee) + ";\n");
    // Ends the test on failure, because the flags below are read from the spec this compilation is
    // to produce.
    ASSERT_NE(compile(text), nullptr) << c.guarantee << errors();
    EXPECT_EQ(TeskSpec_is_there_timed_op(spec), c.timed) << c.guarantee;
    EXPECT_EQ(TeskSpec_is_there_within_op(spec), c.within) << c.guarantee;
  }
}

TEST_F(TeskSyntacticCheckTest, NamesSeenThroughSubcomponents) {
  // Places one named assertion at each point a name can reach: top in the system's interface, mid
  // in its refinement, where a.y may be used, and leaf inside type A.
  ASSERT_NE(compile(sys("  ASSERTION NAME top := always o;\n" + std::string(kWired) +
                        "ASSERTION NAME mid := always a.y;\n") +
                    "COMPONENT A INTERFACE INPUT PORT x : boolean; OUTPUT PORT y : boolean;\n"
                    "  ASSERTION NAME leaf := always y;\n"),
            nullptr)
      << errors();
  TeskComponent_ptr system = TeskSpec_get_system(spec);
  KorvuEnv_ptr e = env;
  // Turns a dotted text into the node of a written name, nested to the left and without a null
  // root. For "a.leaf" the first pass cuts off "a" and keeps its atom in n; the second finds no
  // further dot, takes "leaf" and joins the two as DOT(a, leaf). A text without a dot gives the
  // bare atom.
  auto name = [&](const char* text) {
    node_ptr n = nullptr;
    for (const char* p = text; *p != '\0';) {
      const char* dot = strchr(p, '.');
      std::string part = dot != nullptr ? std::string(p, dot) : std::string(p);
      node_ptr atom = sym_intern(e, part.c_str());
      n = n == nullptr ? atom : NodeMgr_find_node(node_env_node_mgr(e), DOT, n, atom);
      // After the last part p stands on the terminating zero, which ends the loop. An empty text
      // would not enter the loop at all and would give null.
      p = dot != nullptr ? dot + 1 : p + part.size();
    }
    return n;
  };
  EXPECT_TRUE(TeskSyntacticCheck_is_prop_ltlspec(spec, system, name("top")));
  EXPECT_TRUE(TeskSyntacticCheck_is_prop_ltlspec(spec, system, name("mid")));
  EXPECT_TRUE(TeskSyntacticCheck_is_prop_ltlspec(spec, system, name("a.leaf")));
  // The system's own name is accepted as a prefix, so system.top reaches the same assertion as
  // top.
  EXPECT_TRUE(TeskSyntacticCheck_is_prop_ltlspec(spec, system, name("system.top")));
  // This one fails at the instance, as the system has no b. The next gets past instance a and
  // fails because A has no assertion called top.
  EXPECT_FALSE(TeskSyntacticCheck_is_prop_ltlspec(spec, system, name("b.leaf")));
  EXPECT_FALSE(TeskSyntacticCheck_is_prop_ltlspec(spec, system, name("a.top")));
  // One subcomponent name anywhere inside the expression is enough: a.y & o gives true, while o
  // alone gives false.
  EXPECT_TRUE(TeskSyntacticCheck_contains_subcomponent_symbols(
      system, NodeMgr_find_node(node_env_node_mgr(e), AND, name("a.y"), name("o"))));
  EXPECT_FALSE(TeskSyntacticCheck_contains_subcomponent_symbols(system, name("o")));
  // a.y lies one level down, so it does not count as a name from two levels down.
  EXPECT_FALSE(TeskSyntacticCheck_contains_subsubcomponent_symbols(system, name("a.y")));
  // True reports that the instance is missing, as with b; for the existing instance a the result
  // is false.
  EXPECT_TRUE(TeskSyntacticCheck_check_symbol_comp_instance(system, name("b.y")));
  EXPECT_FALSE(TeskSyntacticCheck_check_symbol_comp_instance(system, name("a.y")));
}

}  // namespace
