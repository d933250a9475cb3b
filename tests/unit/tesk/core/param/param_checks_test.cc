// Syntactic checks of parametric architectures: names, index variables and
// sizes of parametric declarations, the report of architecture parameters
// left without a value, and parameter-assignment files against the
// contract model.
#include <functional>
#include <string>

#include "korvu/core/utils/Olist.h"
#include "tesk/core/TeskContract.h"
#include "tesk/core/TeskParamSyntacticCheck.h"
#include "tesk/core/param/IterationBound.h"
#include "tesk/core/param/ParamTeskConnection.h"
#include "tesk/core/param/ParamTeskContract.h"
#include "tests/unit/tesk/core/param/param_spec_env.h"

namespace {

// Builds a two-component model in memory, adds declarations or an assignment text to it, runs one
// of the syntactic checks and compares the exact text written to the error output. The helper
// methods attach ranges, connections and arrays to the system component, and checked() turns a run
// into one string to compare. Tests with a table of models call TearDown and SetUp themselves
// before a row, so that one row's additions cannot reach the next. The refinement test keeps a
// single model for its rows instead, and the last two tests look at values given by a connection
// or by an assignment text.
class ParamChecksTest : public ParamSpecTest {
 protected:
  // T: INPUT x : 0..1; PARAMETER W : integer; PARAMETER B : boolean.
  // C (the system): PARAMETER N; INPUT a; OUTPUT p : array 0..2; SUB s : T.
  void SetUp() override {
    ParamSpecTest::SetUp();
    t = add_type("T");
    declare_port(t, port(TESK_DIRECTION_INPUT, "x", node(TWODOTS, num(0), num(1))));
    declare_parameter(t, "W");
    // declare_parameter takes a name and makes an integer, so the boolean B is declared by hand:
    // once in the symbol table and once as an interface variable.
    node_ptr b = parameter("B", boolean());
    TeskComponent_declare_symbol(t, b);
    TeskComponent_declare_interface_var(t, b);
    c = add_type("C", true);
    declare_parameter(c, "N");
    declare_port(c, port(TESK_DIRECTION_INPUT, "a", boolean()));
    // The argument of sized is the last index here, not a count: num(2) gives p[0], p[1] and p[2].
    declare_port(c, port(TESK_DIRECTION_OUTPUT, "p", sized(num(2), boolean())));
    add_sub(c, "s", "T");
  }
  node_ptr range(node_ptr lo, const char* i, node_ptr hi, int line = 1) {
    return node(CONS, fresh(LE, lo, name_at(i, line), line), node(LT, atom(i), hi));
  }
  // The ranges keep the order in which they are given. The null argument is the guard, so these
  // connections are unguarded.
  void param_connection(node_ptr left, node_ptr right, std::vector<node_ptr> ranges) {
    Olist_ptr list = Olist_create();
    for (node_ptr r : ranges) Olist_append(list, r);
    TeskComponent_add_param_connection(c,
                                       ParamTeskConnection_create(env, left, right, nullptr, list));
  }
  // SUB name : array size of type, under the guard.
  void sub_array(const char* name, const char* type, node_ptr size, int line = 1) {
    // For a subcomponent array the size counts the elements: with 3, r[2] is the last one and r[3]
    // is reported as undefined. The size may also be a name such as N, which has no value yet when
    // the declarations are checked.
    node_ptr decl =
        fresh(TESK_SUB_ARRAY, node(CONS, atom(name), atom(type)), sized(size, boolean()), line);
    node_ptr entry = fresh(TESK_PARAM_SUB, decl, nullptr, line);
    // The entry goes into the ordered list and into the table keyed by name. Filling just one of
    // them would leave a model in which the two disagree about the arrays of C.
    Olist_append(TeskComponent_get_param_sub_list(c), entry);
    insert_assoc(TeskComponent_get_param_sub_assoc(c), atom(name), entry);
  }
  // Errors are cleared first, so the result holds the text of this run alone. A check that
  // completes gives "<ok>" even if it wrote warnings on the way; a test that expects warnings has
  // to read errors() itself, as the direction test does.
  std::string checked(const std::function<void()>& check) {
    clear_errors();
    return ok(check) ? "<ok>" : errors();
  }
  std::string declarations() {
    return checked([&] { TeskSyntacticCheck_check_param_declarations(spec); });
  }

  TeskComponent_ptr t = nullptr;
  TeskComponent_ptr c = nullptr;
};

// The counterpart of the table of bad declarations: an array of symbolic size, an iterative
// formula, a guarded port and an assumption in one model. N never gets a value here, so the checks
// have to accept sizes, bounds and guards that cannot be computed yet.
TEST_F(ParamChecksTest, WellFormedDeclarationsPass) {
  sub_array("r", "T", atom("N"));
  param_connection(formula("r[i].x"), formula("big_or(for 0 <= j < N, p[j] & a)"),
                   {range(num(0), "i", atom("N"))});
  connect(c, formula("s.x"), formula("p[0]"));
  add_param_port(c, port(TESK_DIRECTION_OUTPUT, "q", sized(atom("N"), boolean())),
                 formula("N > 1"));
  TeskComponent_add_parameter_assumption(c, formula("N < 4"));
  EXPECT_EQ(declarations(), "<ok>");
}

// Messages are compared whole, tabs and line ends included. Formulas appear in them as the printer
// writes them, so "for 0 <= j < 2" in the input comes back as "for 0 <= j< 2".
TEST_F(ParamChecksTest, BadDeclarationsAreReported) {
  const struct {
    const char* what;
    // Run after the model has been rebuilt. The lambda captures this, not the component, so it
    // reads the c of the current round and not the one that existed when the table was filled.
    std::function<void()> add;
    const char* message;
  } cases[] = {
      {"index bound twice",
       [&] {
         // The two ranges differ in their upper bound, 2 against 1, so it is the repeated name
         // that is refused and not a repeated range.
         param_connection(formula("p[i]"), formula("a"),
                          {range(num(0), "i", num(2), 4), range(num(0), "i", num(1), 4)});
       },
       "Error at line 4:\nIndex variable 'i' declared twice in the same connection.\n"},
      {"iterative operator in a bound",
       [&] {
         // The operator stands in the upper bound of i, so how many values i takes would depend on
         // a formula that has not been expanded.
         param_connection(formula("p[i]"), formula("a"),
                          {range(num(0), "i", formula("count(for 0 <= j < 2, p[j])"))});
       },
       "Error at line 1: iterative formula 'count(for 0 <= j< 2, p[j])' should be expanded.\n"},
      {"index named like a port",
       [&] { param_connection(formula("p[0]"), formula("a"), {range(num(0), "a", num(2), 3)}); },
       "Error at line 3:\nIndex variable 'a' has been already declared as COMPONENT's "
       "variable.\n"},
      {"negative array size", [&] { sub_array("r", "T", num(-1)); },
       "Error: invalid size of array in SUB definition of array 'r' on component 'C' \n\tcons "
       "array size has to be greater or equal to 0 \n"},
      // Written as "-1", the size is a negation until it is evaluated.
      {"negated array size", [&] { sub_array("r", "T", formula("-1")); },
       "Error: invalid size of array in SUB definition of array 'r' on component 'C' \n\tcons "
       "array size has to be greater or equal to 0 \n"},
      {"array of an unknown type", [&] { sub_array("r", "U", num(2)); },
       "Error: SUB definition of array 'r' over non existing component 'U'\n"},
      {"size over a port", [&] { sub_array("r", "T", atom("a"), 5); },
       "Error at line 5:\n'a' is not an architectural parameter but\n is considered as part of the "
       "size of subcomponent array 'r'\n"},
      {"assumption over a port",
       [&] { TeskComponent_add_parameter_assumption(c, formula("N > 0 & a")); },
       "Error: 'a' used in the parameter assumption '(N > 0 & a)' is not\n\tdefined as a parameter "
       "on component 'C' \n"},
      {"undefined name in a guard",
       [&] { add_param_port(c, port(TESK_DIRECTION_OUTPUT, "q", boolean()), formula("N > k")); },
       "Error at line 1, in expression 'N > k', 'k' is not defined\n"},
      {"element beyond a known array size",
       [&] {
         // The size is a plain number here, so the elements are known to be r[0] to r[2] and r[3]
         // is the first one past the end.
         sub_array("r", "T", num(3));
         connect(c, formula("r[3].x"), formula("0"));
       },
       "Error at line 1, in expression 'r[3].x', 'r[3].x' is not defined\n"},
      {"index over a subcomponent port",
       [&] { param_connection(formula("p[s.x]"), formula("a"), {range(num(0), "i", num(2))}); },
       "Error at line 1: right side of array 'p' cannot contains DOT expressions\n"},
      {"nested operators over one index",
       [&] {
         // No range is attached to the connection: the clash is between the outer and the inner
         // operator, both of which bind i. In p[i] the name could then belong to either.
         connect(c, formula("a"), formula("big_or(for 0 <= i < 2, big_and(for 0 <= i < 2, p[i]))"));
       },
       "Error at line 1:\nIndex variable 'i' is declared in different levels of the expression "
       "'big_or(for 0 <= i< 2, big_and(for 0 <= i< 2, p[i]))'\n"},
      {"contract index unlike its range's",
       [&] {
         TeskComponent_add_param_contract(
             c, ParamTeskContract_create(env, atom("k"), name_at("j", 6), formula("TRUE"),
                                         formula("p[j]"), nullptr,
                                         IterationBound_create(env, range(num(0), "i", num(2)))));
       },
       "Error at line 6:\nIn ParamContract 'k', index var 'j' differs from iteration bound index "
       "var 'i'.\n"},
      {"target connected twice",
       [&] {
         // The first connection is fine by itself; the message quotes the second one, s.x := 1, as
         // the one that finds its target taken.
         connect(c, formula("s.x"), formula("0"));
         connect(c, formula("s.x"), formula("1"));
       },
       "\nError: in component C, symbol s.x is referenced in\nCONNECTION s.x := 1;\nbut is has "
       "been already referenced\n\n"},
  };
  for (const auto& k : cases) {
    // The framework has already run SetUp before the test body, so a round starts by taking that
    // model down. The pairs stay balanced: the framework's own TearDown, after the body, takes
    // down the model of the last row.
    TearDown();
    SetUp();
    k.add();
    EXPECT_EQ(declarations(), k.message) << k.what;
  }
}

TEST_F(ParamChecksTest, RefinementsNameContractsAndKeepTheirIndexesApart) {
  TeskContract_ptr g = TeskContract_create(env);
  TeskContract_set_id(g, atom("g"));
  TeskContract_set_assumption(g, formula("TRUE"));
  // The guarantee speaks of x, the input of T, because g belongs to T; C reaches the contract
  // through an instance, as s.g or r[i].g.
  TeskContract_set_guarantee(g, formula("x = 0"));
  TeskComponent_add_contract(t, g);
  sub_array("r", "T", atom("N"));
  // The contract index and the index of its range are both i, as the checks demand. A refiner
  // written without a range of its own, such as r[i].g, uses this i.
  ParamTeskContract_ptr k =
      ParamTeskContract_create(env, atom("k"), atom("i"), formula("TRUE"), formula("p[i]"), nullptr,
                               IterationBound_create(env, range(num(0), "i", atom("N"))));
  TeskComponent_add_param_contract(c, k);
  auto refine = [&](node_ptr refiner) {
    // The refinement is filed under the header node of the contract, and the refiner is added in
    // normalised form.
    TeskComponent_add_param_refinedby(c, ParamTeskContract_get_header_node(k),
                                      Set_MakeSingleton(tesk_normalize(env, refiner)));
  };
  // A refiner with a range of its own, here 0 <= index < N. Its index has to differ from the
  // contract's i: with j it passes, with i it would redefine the name.
  auto ranged = [&](const char* ref, const char* index) {
    return node(TESK_PARAM_REFINEDBY_BODY, formula(ref), range(num(0), index, atom("N")));
  };
  const struct {
    node_ptr refiner;
    const char* message;
  } cases[] = {
      {formula("s.g"), "<ok>"},
      {formula("r[i].g"), "<ok>"},
      {ranged("r[j].g", "j"), "<ok>"},
      {ranged("r[i].g", "i"),
       "Error: index variable `i` has been redefined inside refined-by element `r[i].g` inside "
       "the component `C`\n"},
      {formula("s.h"), "Error: reference to non existing contract \"h\" in component T.\n"},
      {formula("u.g"), "Error: subcomponent \"u\" has not been defined in component C.\n"},
  };
  // The model is not rebuilt between rows, yet an expected text speaks of the refiner just added
  // and not of earlier ones. The loop variable hides the contract k, but refine was written before
  // the loop and still refers to the contract.
  for (const auto& k : cases) {
    refine(k.refiner);
    EXPECT_EQ(declarations(), k.message) << print(k.refiner);
  }

  // A refinement of a contract the component does not have.
  TeskComponent_add_refinedby(c, atom("nope"), Set_MakeSingleton(formula("s.g")));
  // The test does not set the line of the name, so only the text on both sides of the number is
  // compared.
  const std::string text = declarations();
  EXPECT_TRUE(text.starts_with("Error at line ")) << text;
  EXPECT_TRUE(text.ends_with(":\ncontract 'nope' has not been defined in component 'C'\n")) << text;
}

TEST_F(ParamChecksTest, ConnectionDirectionsAreReadFromTheDeclarations) {
  // The behaviour's variables of C (VAR w : boolean; VAR v : array 0..1 of
  // boolean) are not in its symbol table yet: they have no direction.
  auto declare_behaviour = [&] {
    // Unlike B in SetUp, these are declared as symbols without being made interface variables. The
    // last index of v is 1, so v[0] and v[1] exist.
    TeskComponent_declare_symbol(c, node(VAR, atom("w"), boolean()));
    TeskComponent_declare_symbol(c, node(VAR, atom("v"), sized(num(1), boolean())));
  };
  const struct {
    const char* left;
    const char* right;
    // Chooses a connection over 0 <= i < 2. Rows that mention i need it; the first row sets it
    // too, although neither of its sides uses the index.
    bool parametric;
    const char* message;
  } cases[] = {
      {"s.x", "a", true, ""},
      {"p[i]", "s.x", true,
       "Warning at line 1:\nINPUT port s.x belonging to a sub-component should not be the right "
       "side of a CONNECTION\n"},
      {"a", "p[0] & a", false,
       "Warning at line 1:\nINPUT port a belonging to the refined component should not be the "
       "left side of a CONNECTION\nWarning at line 1:\nOUTPUT port p[0] belonging to the refined "
       "component should not be the right side of a CONNECTION\n"},
      {"s.x", "w & v[1] & v[a]", false, ""},
      {"p[i]", "w | v[i]", true, ""},
  };
  for (const auto& k : cases) {
    TearDown();
    SetUp();
    declare_behaviour();
    if (k.parametric) {
      param_connection(formula(k.left), formula(k.right), {range(num(0), "i", num(2))});
    } else {
      connect(c, formula(k.left), formula(k.right));
    }
    // The text is read directly and not through checked(), because the check completes here even
    // when it warns, and checked() would then return "<ok>" and hide the warnings.
    clear_errors();
    EXPECT_TRUE(ok([&] { TeskSyntacticCheck_param_connection_direction(spec); })) << k.left;
    EXPECT_EQ(errors(), k.message) << k.left;
    // The index variables were declared for the check only.
    EXPECT_FALSE(TeskComponent_is_symbol_declared(c, atom("i")));
  }

  // A behaviour variable is no port a connection may drive.
  for (const char* left : {"w", "v[0]"}) {
    // A scalar and an array element are both tried. This time the check fails instead of warning,
    // so checked() returns the message.
    TearDown();
    SetUp();
    declare_behaviour();
    param_connection(formula(left), formula("a"), {range(num(0), "i", num(2))});
    EXPECT_EQ(checked([&] { TeskSyntacticCheck_param_connection_direction(spec); }),
              "Error at line 1:\nRefinement symbol " + std::string(left) +
                  " cannot be the left side of a CONNECTION\n");
  }
}

TEST_F(ParamChecksTest, ParametersLeftWithoutValueAreListedThenFail) {
  // The size of this port is what makes W necessary. B of T and N of C have no value either, but
  // no port, size or guard here depends on them, and the expected list names W alone.
  add_param_port(t, port(TESK_DIRECTION_OUTPUT, "o", sized(atom("W"), boolean())), nullptr);
  // Instantiation succeeds although W has no value; the gap is reported only by the check that
  // follows.
  ASSERT_TRUE(instantiate()) << errors();
  EXPECT_EQ(checked([&] { TeskSyntacticCheck_check_param_instantiations(instantiator); }),
            "Error: the following parameter were not instantiated:\nparameter: 'W', comptype: "
            "'T'\n");

  // Given by a connection, nothing is left.
  TearDown();
  SetUp();
  // The model is new after SetUp, so the port has to be added again.
  add_param_port(t, port(TESK_DIRECTION_OUTPUT, "o", sized(atom("W"), boolean())), nullptr);
  connect(c, formula("s.W"), formula("2"));
  ASSERT_TRUE(instantiate()) << errors();
  EXPECT_EQ(checked([&] { TeskSyntacticCheck_check_param_instantiations(instantiator); }), "<ok>");
}

TEST_F(ParamChecksTest, AssignmentFilesAreCheckedAgainstTheContractModel) {
  const struct {
    // s.W is parameter W of the instance s, while the messages name its type T. The rows separate
    // a symbol that exists but is an input (s.x), an instance that does not exist (u) and a
    // parameter that T lacks (s.K).
    const char* text;
    const char* message;
  } cases[] = {
      {"N = 2, s.W = 3, s.B = TRUE", "<ok>"},
      {"s.B = 3",
       "Error in param instantiation via file:\n's.B' has type 'boolean' but its value is equal "
       "to '3'.\n"},
      {"s.x = 1",
       "Error in param instantiation via file:\nAssignment refer to a symbol 'x' of component 'T' "
       "that is not a parameter.\n"},
      {"u.W = 1",
       "Error in param instantiation via file:\nunable to resolve 'u.W', component instance 'u' "
       "does not exist.\n"},
      {"s.K = 1",
       "Error in param instantiation via file:\nunable to resolve 's.K', parameter 'K' does not "
       "belong to component 'T'.\n"},
      {"N = TRUE",
       "Error in param instantiation via file:\n'N' has type 'integer' but its value is equal to "
       "'TRUE'.\n"},
  };
  for (const auto& k : cases) {
    TeskParamFileHandler_ptr handler = nullptr;
    ASSERT_TRUE(ok([&] {
      node_ptr parsed = nullptr;
      ASSERT_EQ(TeskParser_ReadParamAssignmentsFromString(env, k.text, &parsed), 0);
      handler = TeskParamFileHandler_create_from_cons(env, parsed);
    }));
    // The same spec serves all the rows; what changes is the handler built from the row's text.
    EXPECT_EQ(checked([&] { TeskSyntacticCheck_param_file_instantiation(spec, handler); }),
              k.message)
        << k.text;
    TeskParamFileHandler_destroy(handler);
  }
}

}  // namespace
