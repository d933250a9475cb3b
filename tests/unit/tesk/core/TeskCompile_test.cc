// Compilation of kyv text into the contract model: what each declaration
// becomes, the errors of the compiler itself, and validation properties,
// asynchronous components and their stuttering.
#include <string>

#include "korvu/core/compile/compileUtil.h"
#include "korvu/core/hrc/HrcFlattener.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/utils/Tuples.h"
#include "korvu/core/prob/prop/Prop.h"
#include "korvu/core/utils/util.h"
#include "korvu/core/wff/wff_env.h"
#include "tesk/core/Tesk2Hrc.h"
#include "tesk/core/TeskAsync.h"
#include "tesk/core/TeskEvent.h"
#include "tesk/core/TeskCmdState.h"
#include "tesk/core/TeskValidationProp.h"
#include "tesk/core/param/ParamTeskConnection.h"
#include "tesk/core/parser/TeskParser.h"
#include "tesk/core/utils/TeskNode.h"
#include "tesk/core/utils/TeskSymbTable.h"
#include "tesk_compile_env.h"
#include "unit/small_stack.h"

namespace {

// Shorthands for building and printing nodes over the fixture's env and spec. Nodes come from
// interning or find calls, so the tests can compare a name with atom(...) by pointer, while larger
// formulas are compared through their printed text.
class TeskCompileTestCases : public TeskCompileTest {
 protected:
  node_ptr atom(const char* text) { return sym_intern(env, text); }
  node_ptr dot(node_ptr a, node_ptr b) {
    return NodeMgr_find_node(node_env_node_mgr(env), DOT, a, b);
  }
  // Copies the printed text into a std::string before freeing it, because the printer hands over a
  // buffer that the caller must release. A null result becomes the empty string.
  std::string print(node_ptr n) {
    char* text = sprint_node(node_env_wff_printer(env), n);
    std::string result = text != nullptr ? text : "";
    MMfree(text);
    return result;
  }
  // Looks in the current spec, so a compilation must have succeeded before this is called.
  TeskComponent_ptr component(const char* name) { return TeskSpec_get_component(spec, atom(name)); }
};

// A leaf type shared by many texts. It ends while still in its INTERFACE section, so a declaration
// appended after it, such as the leaf assertion in validation_system, belongs to A. Putting it
// last in a text also leaves the line numbers of earlier declarations unchanged.
const char* const kLeaf =
    "COMPONENT A\nINTERFACE\n  INPUT PORT x : boolean;\n  OUTPUT PORT y : boolean;\n"
    "  CONTRACT ka assume: x; guarantee: always (y = x);\n";

TEST_F(TeskCompileTestCases, CompilerErrors) {
  const struct {
    const char* what;
    // A std::string rather than a literal pointer, since the last case joins kLeaf to its text at
    // run time. A has to exist there so that the repeated instance name is the sole error.
    std::string text;
    const char* expected;
  } cases[] = {
      {"two systems", "COMPONENT a system INTERFACE\nCOMPONENT b system INTERFACE\n",
       "Error at line 2: duplicated system component\n"},
      {"two components of a name",
       "COMPONENT system INTERFACE\nCOMPONENT a INTERFACE\n"
       "COMPONENT a INTERFACE\n",
       "Error at line 3: duplicated declaration of a\n"},
      {"two contracts of a name",
       "COMPONENT system INTERFACE\n CONTRACT k assume: TRUE; guarantee: TRUE;\n"
       " CONTRACT k assume: TRUE; guarantee: TRUE;\n",
       "Error at line 3: duplicated declaration of k\n"},
      {"two connections of a target",
       "COMPONENT system INTERFACE OUTPUT PORT o : boolean;\nREFINEMENT\n CONNECTION o := TRUE;\n"
       " CONNECTION o := FALSE;\n",
       "Error at line 4: duplicated declaration of o\n"},
      {"two instances of a name",
       "COMPONENT system INTERFACE\nREFINEMENT SUB a : A;\n SUB a : A;\n" + std::string(kLeaf),
       "Error at line 3: duplicated declaration of a\n"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(compile(c.text), nullptr) << c.what;
    // The whole output is compared, so one case also fails if it prints a second message or if
    // messages of the case before are still pending.
    EXPECT_EQ(errors(), c.expected) << c.what;
  }
}

// One text holds a declaration of each tested kind, and the checks then ask the compiled component
// where each one ended up.
TEST_F(TeskCompileTestCases, DeclarationsBecomeMembers) {
  const std::string text =
      "COMPONENT system\nINTERFACE\n"
      "  INPUT PORT i : boolean; OUTPUT PORT o : boolean; PARAMETER n : integer;\n"
      "  INPUT PORT v : array (n) of boolean;\n"
      "  ASSERTION NAME always_o := always o;\n"
      "  CONTRACT k assume: TRUE; guarantee: always_o;\n"
      "REFINEMENT SUB a : A; SUB b : A;\n"
      "  CONNECTION a.x := i; CONNECTION b.x := i;\n"
      "  CONNECTION o := big_or(for 0 <= j < 2, i);\n"
      "  CONTRACT k REFINEDBY a.ka, b.ka, a.ka;\n"
      "  CONSTRAINT always i; CONSTRAINT F o;\n" +
      std::string(kLeaf);
  node_ptr parsed = nullptr;
  // Parsing and compiling are called separately here because the text goes through the partial
  // compilation, which accepts a port whose size is the parameter n. The parser reports success as
  // 0.
  ASSERT_EQ(TeskParser_ReadKYVFromString(env, text.c_str(), false, &parsed), 0);
  spec = TeskCompile_compile_partial(TeskSpec_create(env), parsed);
  ASSERT_NE(spec, nullptr) << errors();
  // The third name in REFINEDBY repeats the first. That is a warning and not an error: the spec is
  // still produced, and the warning is the complete output.
  EXPECT_EQ(errors(),
            "Warning: at line 10: ignored duplicated contract a.ka in refinedby declaration\n");
  TeskComponent_ptr system = TeskSpec_get_system(spec);
  EXPECT_EQ(TeskComponent_get_name(system), atom("system"));
  TeskContract_ptr k = TeskComponent_get_contract(system, atom("k"));
  ASSERT_NE(k, nullptr);
  // The guarantee was written as the name always_o. The contract holds the formula behind the
  // name, and a separate flag remembers that it came from a named assertion.
  EXPECT_EQ(print(TeskContract_get_guarantee(k)), " G o");
  EXPECT_TRUE(TeskContract_is_guarantee_assertion(k));
  // Three names were written, a.ka, b.ka and a.ka again, and two remain after the duplicate is
  // dropped.
  EXPECT_EQ(Set_GiveCardinality(TeskComponent_get_contract_refinement(system, k)), 2);
  // The size of v depends on n, so v is kept as a parametrized port and is not among the declared
  // symbols. The parameter n itself is declared like an ordinary symbol.
  EXPECT_TRUE(TeskComponent_is_param_port(system, atom("v")));
  EXPECT_FALSE(TeskComponent_is_symbol_declared(system, atom("v")));
  EXPECT_TRUE(TeskComponent_is_symbol_declared(system, atom("n")));
  // Of the three connections, the one using big_or over a range is stored with the parametrized
  // connections, and those of a.x and b.x go to the plain list. Code that walks the plain list
  // alone does not see the connection of o.
  EXPECT_EQ(Olist_get_size(TeskComponent_get_param_connections(system)), 1);
  EXPECT_EQ(Olist_get_size(TeskComponent_get_connection_list(system)), 2);
  // Separate CONSTRAINT declarations are joined into one conjunction, in the order they are
  // written.
  EXPECT_EQ(print(TeskComponent_get_constraint(system)), "( G i &  F o)");
  EXPECT_TRUE(TeskSpec_is_synchronous(spec));
  EXPECT_TRUE(TeskSpec_does_language_require_quendle(spec));
}

// A parameter of a function type is a function of the component: its
// applications resolve to it and are typed against its signature.
TEST_F(TeskCompileTestCases, FunctionParametersAreAppliedByName) {
  const std::string head =
      "COMPONENT system\nINTERFACE\n"
      "  INPUT PORT i : integer; INPUT PORT r : real; OUTPUT PORT o : boolean;\n"
      "  PARAMETER f : integer * real -> integer; PARAMETER g : integer -> boolean;\n"
      "  DEFINE d := f(i, r);\n"
      "  CONTRACT k assume: TRUE;\n  guarantee: ";
  // Here f is applied both directly and through the define d, whose integer result is in turn a
  // legal argument for g.
  ASSERT_NE(compile(head + "always (o <-> g(d) & f(i + 1, r) = 2);\n"), nullptr) << errors();
  EXPECT_TRUE(TeskComponent_is_symbol_function(TeskSpec_get_system(spec), atom("f")));
  // Drops anything printed by the accepted text, so that the loop below reads the messages of its
  // own compilations.
  errors();
  // The three refusals are distinct: one argument where f takes two, a real where g takes an
  // integer, and a name that was never declared.
  const struct {
    const char* guarantee;
    const char* error;
  } refused[] = {
      {"o <-> f(i) = 1;\n", "line 7 : Wrong number of parameters for function call 'f(i)'"},
      {"o <-> g(r);\n", "line 7 : Wrong type of parameters for function call 'g(r)'"},
      {"o <-> h(i);\n", "line 7, in expression '(o <-> h(i))', 'h' is not defined"},
  };
  for (const auto& c : refused) {
    EXPECT_EQ(compile(head + c.guarantee), nullptr) << c.guarantee;
    const std::string e = errors();
    // Searches for the message inside the output, because other text may surround it. The output
    // was saved first so that it can be shown if the check fails.
    EXPECT_NE(e.find(c.error), std::string::npos) << c.guarantee << e;
  }
}

// A system with a property of each kind over its own and a subcomponent's
// names; the possibility's assertion is given.
std::string validation_system(const std::string& possible) {
  // The names are written in different styles on purpose: k.ASSUMPTION is the system's own
  // contract, a.ka.GUARANTEE one of a subcomponent, r and a.leaf are assertions, and
  // main.k.GUARANTEE starts with the component's own name.
  return "COMPONENT main system\nINTERFACE\n"
         "  INPUT PORT i : boolean; OUTPUT PORT o : boolean;\n"
         "  CONTRACT k assume: always i; guarantee: always o;\n"
         "REFINEMENT SUB a : A;\n"
         "  CONNECTION a.x := i; CONNECTION o := a.y;\n"
         "  ASSERTION NAME r := always (o -> i);\n"
         "  CONSISTENCY NAME c := k.ASSUMPTION, a.ka.GUARANTEE, r, a.leaf;\n"
         "  POSSIBILITY NAME p := " +
         possible +
         " GIVEN a.ka.NORM_GUARANTEE;\n"
         "  ENTAILMENT NAME e := r BY main.k.GUARANTEE;\n" +
         std::string(kLeaf) + "  ASSERTION NAME leaf := always y;\n";
}

TEST_F(TeskCompileTestCases, ValidationPropertiesResolveTheirNames) {
  ASSERT_NE(compile(validation_system("F o")), nullptr) << errors();
  // The state must be initialised before it can be fetched from env. The resolving calls below
  // receive env and a property but no spec, so the compiled spec is registered in the state before
  // them.
  TeskPkg_state_env_init(env);
  auto* state = TESK_CMD_STATE(KorvuEnv_get_value(env, TESK_CMD_STATE_KEY));
  TeskCmdState_set_tesk(state, spec);
  TeskValidationProp_ptr c = TeskSpec_get_first_validation_prop(spec, "c");
  ASSERT_NE(c, nullptr);
  // An unknown name gives null instead of an error.
  EXPECT_EQ(TeskSpec_get_first_validation_prop(spec, "nothing"), nullptr);
  EXPECT_EQ(print(TeskValidationProp_get_global_id(c, env)), "main.c");
  // Connections put into every formula: a.x is i and o is a.y.
  Olist_ptr resolved = TeskValidationProp_get_props_resolved(env, c);
  std::string texts;
  OLIST_FOREACH(resolved, it) texts += print(static_cast<node_ptr>(Oiter_element(it))) + " | ";
  // The list of resolved formulas is made for the caller, who destroys it.
  Olist_destroy(resolved);
  // Traced for the second name: a.ka.GUARANTEE is always (y = x) in A, which seen from the system
  // is a.y = a.x, and the connection a.x := i turns it into a.y = i. In the third, o -> i becomes
  // a.y -> i because o is connected to a.y. The order of the names is kept.
  EXPECT_EQ(texts, " G i |  G a.y = i |  G (a.y -> i) |  G a.y | ");
  TeskValidationProp_ptr p = TeskSpec_get_first_validation_prop(spec, "p");
  EXPECT_EQ(print(TeskValidationProp_get_assertion_resolved(env, p)), " F a.y");
  Set_t props = TeskValidationProp_get_props_as_prop(env, p);
  ASSERT_EQ(Set_GiveCardinality(props), 1);
  Prop_ptr only = reinterpret_cast<Prop_ptr>(Set_GetMember(props, Set_GetFirstIter(props)));
  // NORM_GUARANTEE is the implication from the assumption to the guarantee. The assumption x of A
  // is i here, so the implication prints as !i or the guarantee.
  EXPECT_EQ(print(Prop_get_expr(only)), "(!i |  G a.y = i)");
  // Releasing the set does not release its members, so the property is taken out and destroyed
  // first.
  Prop_destroy(only);
  Set_ReleaseSet(props);
  TeskValidationProp_ptr e = TeskSpec_get_first_validation_prop(spec, "e");
  EXPECT_EQ(print(TeskValidationProp_get_assertion_resolved(env, e)), " G (a.y -> i)");
  EXPECT_FALSE(TeskValidationProp_is_arch_context_property(env, e));
  EXPECT_FALSE(TeskValidationProp_prop_requires_check_whole_arch(env, e));
  FILE* file = tmpfile();
  TeskValidationProp_print(env, e, file);
  TeskValidationProp_print(env, c, file);
  // Printing gives the names as they were declared, with main.k.GUARANTEE still qualified and no
  // connection applied. Resolving the properties above has therefore not changed them.
  EXPECT_EQ(drain(file),
            "ENTAILMENT NAME e := r BY main.k.GUARANTEE;\n"
            "CONSISTENCY NAME c := k.ASSUMPTION, a.ka.GUARANTEE, r, a.leaf;\n");
  fclose(file);
  // The spec is taken out of the state before the package shuts down, as the test still holds it
  // through spec.
  TeskCmdState_set_tesk(state, nullptr);
  TeskPkg_state_env_quit(env);
}

// Checked on the whole architecture, a property of the system is copied with
// its names and its assertion put in the system's instance there; those
// names resolve, from the system, to what the names as written do.
TEST_F(TeskCompileTestCases, NamesInTheSystemInstanceResolveAsWritten) {
  // The assertion mixes a port of the system with one of its subcomponent, so both kinds of name
  // have to be moved into the instance.
  ASSERT_NE(compile(validation_system("F (o & a.x)")), nullptr) << errors();
  TeskPkg_state_env_init(env);
  auto* state = TESK_CMD_STATE(KorvuEnv_get_value(env, TESK_CMD_STATE_KEY));
  TeskCmdState_set_tesk(state, spec);
  TeskComponent_ptr system = TeskSpec_get_system(spec);
  node_ptr instance = atom("main_inst");
  // Joins the printed formulas and destroys the list it is given, so a list can be passed straight
  // from the call that made it and must not be used afterwards.
  auto texts = [&](Olist_ptr formulas) {
    std::string result;
    OLIST_FOREACH(formulas, it) result += print(static_cast<node_ptr>(Oiter_element(it))) + " | ";
    Olist_destroy(formulas);
    return result;
  };
  for (const char* name : {"c", "p", "e"}) {
    TeskValidationProp_ptr written = TeskSpec_get_first_validation_prop(spec, name);
    ASSERT_NE(written, nullptr) << name;
    Olist_ptr names = Olist_create();
    OLIST_FOREACH(TeskValidationProp_get_props(written), it) {
      node_ptr n = static_cast<node_ptr>(Oiter_element(it));
      // A name headed by the component's own name has the instance there.
      if (node_get_type(n) == DOT && car(n) != nullptr && node_get_type(car(n)) == DOT &&
          car(car(n)) == atom("main")) {
        // main.k.GUARANTEE is the tree ((main.k).GUARANTEE). The head main is replaced, which
        // gives main_inst.k.GUARANTEE. Merely prefixing it would give main_inst.main.k.GUARANTEE,
        // a path through a subcomponent main that does not exist.
        n = dot(dot(instance, cdr(car(n))), cdr(n));
      } else {
        // Names without that head are prefixed as a whole: a.ka.GUARANTEE becomes
        // main_inst.a.ka.GUARANTEE.
        n = TeskNode_concat_contexts(env, instance, n);
      }
      Olist_append(names, n);
    }
    node_ptr assertion = TeskValidationProp_get_assertion(written);
    // The consistency property c has no assertion, so null is passed on unchanged for it.
    if (assertion != nullptr)
      assertion = TeskNode_contextualize_expr(env, assertion, instance, nullptr);
    TeskValidationProp_ptr copied = TeskValidationProp_create(
        env, atom((std::string(name) + " IN main_inst").c_str()), TeskComponent_get_name(system),
        names, assertion, TeskValidationProp_get_validation_type(written));
    // The copy is attached to the same component as the original, so both are resolved from the
    // system and their results can be compared.
    TeskComponent_add_validation_prop(system, copied);
    EXPECT_EQ(texts(TeskValidationProp_get_props_resolved(env, copied)),
              texts(TeskValidationProp_get_props_resolved(env, written)))
        << name;
    EXPECT_EQ(print(TeskValidationProp_get_assertion_resolved(env, copied)),
              print(TeskValidationProp_get_assertion_resolved(env, written)))
        << name;
  }
  TeskCmdState_set_tesk(state, nullptr);
  TeskPkg_state_env_quit(env);
}

// The question each kind of property asks, and a property resolved in the
// whole architecture: one entry per context in which its component type is
// instantiated, formulas flattened there; names of subcomponents only, or a
// component without instances, give one entry in the system's context.
TEST_F(TeskCompileTestCases, ValidationPropertiesInTheArchitecture) {
  // M is instantiated twice, as m and n, and each has its own A inside. The signal runs from i
  // through m and then n to o, so the input of n is the output of m. This makes the two instances
  // of M give different formulas.
  ASSERT_NE(compile("COMPONENT main system\nINTERFACE\n"
                    "  INPUT PORT i : boolean; OUTPUT PORT o : boolean;\n"
                    "  CONTRACT k assume: always i; guarantee: always o;\n"
                    "REFINEMENT SUB m : M; SUB n : M;\n"
                    "  CONNECTION m.x := i; CONNECTION n.x := m.y; CONNECTION o := n.y;\n"
                    "  CONSISTENCY NAME top := k.GUARANTEE, m.km.GUARANTEE;\n"
                    "  CONSISTENCY NAME subs := m.km.GUARANTEE, n.km.ASSUMPTION;\n"
                    "  ENTAILMENT NAME deep := always o BY m.km.GUARANTEE;\n"
                    "COMPONENT M INTERFACE INPUT PORT x : boolean; OUTPUT PORT y : boolean;\n"
                    "  CONTRACT km assume: x; guarantee: always (y = x);\n"
                    "REFINEMENT SUB a : A; CONNECTION a.x := x; CONNECTION y := a.y;\n"
                    "  ENTAILMENT NAME own := always y BY km.GUARANTEE;\n"
                    "  POSSIBILITY NAME sub := F y GIVEN a.ka.GUARANTEE;\n"
                    "  CONSISTENCY NAME leafonly := a.ka.GUARANTEE;\n" +
                    std::string(kLeaf)),
            nullptr)
      << errors();
  TeskPkg_state_env_init(env);
  auto* state = TESK_CMD_STATE(KorvuEnv_get_value(env, TESK_CMD_STATE_KEY));
  TeskCmdState_set_tesk(state, spec);

  // Consistency and possibility negate the conjunction of their formulas, so a counterexample to
  // the question is an execution satisfying all of them. Entailment asks for the implication
  // itself. The formulas are seen from the declaring component: in own, the input x of M stays x,
  // since nothing inside M drives it.
  const struct {
    const char* name;
    const char* question;
  } questions[] = {
      {"top", "!( G n.y &  G m.y = i)"},
      {"deep", "(!( G m.y = i) |  G n.y)"},
      {"own", "(!( G a.y = x) |  G a.y)"},
      {"sub", "!( F a.y &  G a.y = x)"},
  };
  for (const auto& q : questions) {
    Prop_ptr p =
        TeskValidationProp_resolve_formula(env, TeskSpec_get_first_validation_prop(spec, q.name));
    EXPECT_EQ(print(Prop_get_expr(p)), q.question) << q.name;
    // Each resolved question is a new property that the caller destroys.
    Prop_destroy(p);
  }

  // The architecture is translated from the system component with its contracts, then flattened to
  // fill the symbol table st. The calls in the loop below need st populated, as they look up
  // instances and connections there.
  Tesk2Hrc_ptr translator = Tesk2Hrc_create(spec, TESK2HRC_SYSTEM_COMPONENT);
  Tesk2Hrc_set_process_contracts(translator);
  HrcNode_ptr hrc = Tesk2Hrc_get_hrc_node(translator);
  SymbTable_ptr st = TeskSymbTable_create(env);
  HrcFlattener_ptr flattener = HrcFlattener_create(env, hrc, st, nullptr);
  HrcFlattener_populate_symbol_table(flattener);

  // Each entry printed as: context: formulas | assertion. Flattening takes
  // a connected input to what drives it (main_inst.m.x is i).
  const struct {
    const char* name;
    std::string entries;
  } cases[] = {
      {"top", "main_inst:  G main_inst.n.y ,  G main_inst.m.y = i | none\n"},
      {"subs", "main_inst:  G m.y = i , m.y | none\n"},
      {"deep", "main_inst:  G m.y = i |  G main_inst.n.y\n"},
      {"own",
       "main_inst.m:  G main_inst.m.a.y = i |  G main_inst.m.a.y\n"
       "main_inst.n:  G main_inst.n.a.y = main_inst.m.y |  G main_inst.n.a.y\n"},
      {"sub",
       "main_inst.m:  G main_inst.m.a.y = i |  F main_inst.m.a.y\n"
       "main_inst.n:  G main_inst.n.a.y = main_inst.m.y |  F main_inst.n.a.y\n"},
      // Only subcomponent formulas below the system: in every instance.
      {"leafonly",
       "main_inst.m:  G main_inst.m.a.y = i | none\n"
       "main_inst.n:  G main_inst.n.a.y = main_inst.m.y | none\n"},
  };
  for (const auto& c : cases) {
    Olist_ptr entries = TeskValidationProp_get_formulas_arch_ctx(
        env, TeskSpec_get_first_validation_prop(spec, c.name), st);
    std::string text;
    OLIST_FOREACH(entries, it) {
      // An entry is a pair whose second part is the context and whose first part is again a pair:
      // the set of formulas and the assertion.
      Pair_ptr entry = PAIR(Oiter_element(it));
      Pair_ptr formulas = PAIR(Pair_get_first(entry));
      text += print(static_cast<node_ptr>(Pair_get_second(entry))) + ":";
      auto props = static_cast<Set_t>(Pair_get_first(formulas));
      const char* separator = " ";
      for (Set_Iterator_t p = Set_GetFirstIter(props); !Set_IsEndIter(p); p = Set_GetNextIter(p)) {
        text +=
            separator + print(Prop_get_expr(reinterpret_cast<Prop_ptr>(Set_GetMember(props, p))));
        separator = " , ";
      }
      // Null for a consistency property, which is printed as none.
      auto assertion = static_cast<Prop_ptr>(Pair_get_second(formulas));
      text += " | " + (assertion != nullptr ? print(Prop_get_expr(assertion)) : "none") + "\n";
    }
    // Entries nest pairs, sets and properties, so they have their own destroy function. Destroying
    // the outer list alone would leave the rest behind.
    TeskValidationProp_destroy_formulas_arch_ctx(entries);
    EXPECT_EQ(text, c.entries) << c.name;
  }

  // Released in the reverse order of creation. The node tree is destroyed by its own call,
  // separately from the translator that produced it.
  HrcFlattener_destroy(flattener);
  TeskSymbTable_destroy(st);
  HrcNode_destroy_recur(hrc);
  Tesk2Hrc_destroy(translator);
  TeskCmdState_set_tesk(state, nullptr);
  TeskPkg_state_env_quit(env);
}

// An asynchronous component: its subcomponent types get the stutter event
// as an input, and formulas about them speak of their moving steps only.
TEST_F(TeskCompileTestCases, AsynchronousComponentsStutter) {
  ASSERT_NE(compile("COMPONENT system\nINTERFACE INPUT PORT i : boolean; OUTPUT PORT o : boolean;\n"
                    "ASYNC REFINEMENT SUB a : E; SUB b : E;\n"
                    "  CONNECTION a.x := i; CONNECTION b.x := a.y; CONNECTION o := b.y;\n"
                    "COMPONENT E INTERFACE INPUT PORT x : boolean; OUTPUT PORT y : boolean;\n"
                    "  INPUT PORT e : event;\n"),
            nullptr)
      << errors();
  EXPECT_FALSE(TeskSpec_is_synchronous(spec));
  TeskComponent_ptr system = TeskSpec_get_system(spec);
  TeskComponent_ptr leaf = component("E");
  node_ptr stutter = atom("stutter");
  // The event is added to the type E, so the system sees it once per instance, as a.stutter and
  // b.stutter. The system is nobody's subcomponent and gets none itself.
  EXPECT_TRUE(TeskComponent_is_input_symbol(leaf, stutter));
  EXPECT_TRUE(TeskEvent_is_symbol_event(leaf, stutter));
  EXPECT_TRUE(TeskComponent_is_symbol_declared(system, dot(atom("a"), stutter)));
  EXPECT_FALSE(TeskComponent_is_symbol_declared(system, stutter));
  NodeMgr_ptr nmgr = node_env_node_mgr(env);
  // A formula on the current values stays as it is. An event or a next is judged at the first
  // moving step: !(stutter U (!stutter & !e)) says that e holds there, and it also holds if no
  // such step ever comes. The rewriting of X is strong instead, as its until demands that a moving
  // step does come.
  const struct {
    node_ptr formula;
    const char* rewritten;
  } cases[] = {
      {atom("x"), "x"},
      {atom("e"), "!(stutter U (!stutter & !e))"},
      {NodeMgr_find_node(nmgr, EQUAL, NodeMgr_find_node(nmgr, NEXT, atom("y"), nullptr), atom("x")),
       "!(stutter U (!stutter & !(next(y) = x)))"},
      {NodeMgr_find_node(nmgr, X, atom("x"), nullptr), "(stutter U (!stutter &  X x))"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(print(TeskAsync_rewrite_with_stuttering(leaf, c.formula)), c.rewritten);
  }
  // Over the whole architecture a subcomponent's symbol is governed by its
  // instance's stutter event under a nested X too: the system has no stutter
  // event of its own.
  node_ptr twice = NodeMgr_find_node(
      nmgr, X, NodeMgr_find_node(nmgr, X, dot(atom("a"), atom("y")), nullptr), nullptr);
  EXPECT_EQ(print(TeskAsync_rewrite_with_stuttering_whole_arch(spec, system, twice)),
            "(a.stutter U (!a.stutter &  X (a.stutter U (!a.stutter &  X a.y))))");
  // While E stutters, its output y keeps its value and its event e does not occur. The input x is
  // left free, because it is driven from outside.
  EXPECT_EQ(print(TeskAsync_compute_frame_condition(leaf)), " G (!stutter | (y = next(y) & !e))");
  node_ptr falsity = ExprMgr_false(wff_env_expr_mgr(env));
  // False stays the very same node, as adding conjuncts to it could not change it.
  EXPECT_EQ(TeskAsync_apply_stuttering(spec, system, falsity), falsity);
  // Three things are added to the formula: a and b never stutter at the same step, and each of
  // them obeys the frame condition of its type, written with its instance name.
  EXPECT_EQ(print(TeskAsync_apply_stuttering(spec, system, atom("o"))),
            "(((o &  G (!a.stutter | !b.stutter)) &  G (!a.stutter | (a.y = next(a.y) & !a.e))) & "
            " G (!b.stutter | (b.y = next(b.y) & !b.e)))");
  // With the fairness option off the formula comes back as the same node. Once it is set, each
  // subcomponent must move infinitely often.
  EXPECT_EQ(TeskAsync_add_gf_not_stutter(system, atom("o")), atom("o"));
  set(TESK_ASYNC_FAIRNESS, true);
  EXPECT_EQ(print(TeskAsync_add_gf_not_stutter(system, atom("o"))),
            "(o & ( G ( F !a.stutter) &  G ( F !b.stutter)))");
  // E has no subcomponents to be fair to, so even with the option set nothing is added.
  EXPECT_EQ(TeskAsync_add_gf_not_stutter(leaf, atom("o")), atom("o"));
}

// While a subcomponent stutters no element of its arrays of events occurs,
// inputs as outputs; an array as a whole is no Boolean and only its
// elements are negated, each once.
TEST_F(TeskCompileTestCases, ArraysOfEventsStutterElementwise) {
  ASSERT_NE(compile("COMPONENT system\nINTERFACE INPUT PORT r : array(2) of event;\n"
                    "  OUTPUT PORT o : array(2) of event; OUTPUT PORT z : boolean;\n"
                    "ASYNC REFINEMENT SUB a : P; SUB b : Q;\n"
                    "  CONNECTION a.i := r; CONNECTION o := a.e; CONNECTION z := b.y;\n"
                    "COMPONENT P INTERFACE INPUT PORT i : array(2) of event;\n"
                    "  OUTPUT PORT e : array(2) of event;\n"
                    "COMPONENT Q INTERFACE OUTPUT PORT y : boolean;\n"),
            nullptr)
      << errors();
  // Inputs come before outputs. Both ports are arrays of two events, so four negations appear and
  // there is no part that keeps a value, as P has no other output.
  EXPECT_EQ(print(TeskAsync_compute_frame_condition(component("P"))),
            " G (!stutter | ((!i[0] & !i[1]) & (!e[0] & !e[1])))");
  EXPECT_EQ(print(TeskAsync_no_event(component("P"), atom("e"))), "(!e[0] & !e[1])");
  // The stutter event is a single event and not an array, so it is negated directly.
  EXPECT_EQ(print(TeskAsync_no_event(component("Q"), atom("stutter"))), "!stutter");
}

}  // namespace

namespace {

// Hybrid time: derivatives and event clocks are typed, set their flags and
// survive normalisation.
TEST_F(TeskCompileTestCases, HybridFormulasAreTypedAndKept) {
  set(TESK_DISCRETE_TIME, false);
  // The contract puts a derivative in the assumption and an event clock in the guarantee, so each
  // flag checked below has a construct that sets it.
  ASSERT_NE(compile("COMPONENT system INTERFACE OUTPUT PORT c : continuous;\n"
                    "  INPUT PORT e : event; INPUT PORT r : real;\n"
                    "  CONTRACT k assume: always (der(c) >= 0);\n"
                    "    guarantee: always (time_until(e) > 1 & sin(r) < 1);\n"),
            nullptr)
      << errors();
  EXPECT_TRUE(TeskSpec_is_there_der(spec));
  EXPECT_TRUE(TeskSpec_is_there_event_clock_op(spec));
  EXPECT_TRUE(TeskSpec_is_there_continuous(spec));
  TeskContract_ptr k = TeskComponent_get_contract(TeskSpec_get_system(spec), atom("k"));
  EXPECT_EQ(print(TeskContract_get_assumption(k)), " G der(c)  >= 0");
  EXPECT_EQ(print(TeskContract_get_guarantee(k)), " G (time_until(e)  > 1 & sin(r) < 1)");
  // The same operator over a plain boolean is refused: b is neither an event nor an expression
  // over next, so there is no occurrence to measure the time to.
  EXPECT_EQ(compile("COMPONENT system INTERFACE INPUT PORT b : boolean;\n"
                    "  CONTRACT k assume: TRUE; guarantee: always (time_until(b) > 1);\n"),
            nullptr);
  EXPECT_EQ(errors(),
            "Error at line 2: event clock operator over a non next boolean expression\n"
            "time_until(b) \n");
}

}  // namespace

namespace {

TEST_F(TeskCompileTestCases, ConstraintsBecomeBehaviourOfACopy) {
  ASSERT_NE(compile("COMPONENT system INTERFACE INPUT PORT i : boolean; OUTPUT PORT o : boolean;\n"
                    "REFINEMENT SUB a : A; CONNECTION a.x := i; CONNECTION o := a.y;\n"
                    "  CONSTRAINT always (a.y -> F i);\n" +
                    std::string(kLeaf)),
            nullptr)
      << errors();
  // The result is a separate spec that the test destroys itself. In the copy the constraint
  // becomes TRUE once its meaning has moved into the behaviour, while the original keeps its
  // constraint and still has no behaviour.
  TeskSpec_ptr copy = TeskSpec_constraint2behaviour(spec);
  TeskComponent_ptr original = TeskSpec_get_system(spec);
  TeskComponent_ptr changed = TeskSpec_get_system(copy);
  EXPECT_TRUE(ExprMgr_is_true(wff_env_expr_mgr(env), TeskComponent_get_constraint(changed)));
  EXPECT_TRUE(TeskComponent_has_behaviour(changed));
  EXPECT_EQ(print(TeskComponent_get_constraint(original)), " G (a.y ->  F i)");
  EXPECT_FALSE(TeskComponent_has_behaviour(original));
  TeskSpec_destroy(copy);
}

}  // namespace

// Chains of binary operators, indexes and dots are read into trees as deep
// as they are long: compiled on a small stack, past what it can follow,
// they fail with the nesting error instead of overflowing it.
TEST_F(TeskCompileTestCases, ChainsDeeperThanTheStackAreRefused) {
  // Repeats link n times after first: with n = 2, "x" and " and x" give "x and x and x". Every
  // link adds one level to the tree.
  auto chain = [](const char* first, const char* link, int n) {
    std::string out = first;
    for (int i = 0; i < n; ++i) out += link;
    return out;
  };
  const struct {
    const char* what;
    std::string guarantee;
  } cases[] = {
      {"x and x and ...", chain("x", " and x", 20000)},
      {"x[0][0]...", chain("x", "[0]", 20000)},
      {"x.a.a...", chain("x", ".a", 20000)},
  };
  // The port x is a plain boolean, so indexing it or selecting a from it is ill-typed too. The
  // check asks for the nesting error among the messages, which means the depth has to be noticed
  // while the tree is being followed.
  for (const auto& c : cases) {
    const std::string text =
        "COMPONENT system INTERFACE INPUT PORT x : boolean;\n"
        "  CONTRACT k assume: TRUE; guarantee: " +
        c.guarantee + ";\n";
    TeskSpec_ptr compiled = nullptr;
    // The result leaves the small stack through the captured variable, so that the checks after it
    // run on the normal one.
    ASSERT_TRUE(run_on_small_stack([&] { compiled = compile(text); })) << c.what;
    EXPECT_EQ(compiled, nullptr) << c.what;
    EXPECT_NE(errors().find("expression nested too deeply"), std::string::npos) << c.what;
  }
}
