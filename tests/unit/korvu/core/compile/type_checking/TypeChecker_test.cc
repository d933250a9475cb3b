// The type checker: every core rule, statements, PSL, messages, the error
// and warning policy, memoising and declarations.

#include "korvu/core/compile/type_checking/TypeChecker_private.h"
#include "tests/unit/korvu/core/compile/symb_table/symb_test_env.h"
#include "tests/unit/korvu/core/compile/type_checking/psl_kinds.h"

// Declares one variable for each kind of type the rules tell apart, then lets each test build
// expressions over them by hand, without a parser. The tests check the answer of the checker
// together with the text it printed, which new_errors hands out piece by piece.
class TypeCheckerTest : public SymbTestEnv {
 protected:
  void SetUp() override {
    SymbTestEnv::SetUp();
    b1 = state("b1", boolean());
    b2 = state("b2", boolean());
    i1 = state("i1", integer());
    r1 = state("r1", real());
    w8 = state("w8", uword(8));
    v8 = state("v8", uword(8));
    w4 = state("w4", uword(4));
    s6 = state("s6", sword(6));
    col = enum_state("col", {"red", "green"});
    // arr has indices 0..3 and arr2 has 1..3: the same element type but different bounds, which is
    // what makes comparing them ill typed.
    arr = state("arr", SymbTablePkg_array_type(integer(), 0, 3));
    arr2 = state("arr2", SymbTablePkg_array_type(integer(), 1, 3));
  }

  // The type of an expression as text, with what the checker printed.
  std::string type_of(node_ptr e) {
    // Only the type is returned. What the checker printed stays in the error output until
    // new_errors is called.
    return type_text(TypeChecker_get_expression_type(tc, e, nullptr));
  }
  // Returns what was printed since the last call and moves the mark past it. A second call in a
  // row gives an empty string, so a test that searches the same text twice must keep it in a
  // local.
  std::string new_errors() {
    std::string all = errors();
    std::string fresh = all.substr(seen);
    seen = all.size();
    return fresh;
  }

  // Length of the error output already handed out by new_errors.
  size_t seen = 0;
  node_ptr b1, b2, i1, r1, w8, v8, w4, s6, col, arr, arr2;
};

// Each row pairs an expression with the printed form of its type. Word widths are computed: bits
// 3..2 of w8 give 3 - 2 + 1 = 2, w8 :: w4 gives 8 + 4 = 12, and extending s6 by 2 gives 8. Integer
// mixed with real gives real, in sums as well as in case branches. Two listed elements give an
// array over 0..1. An ill-typed row yields the error type as an ordinary result, so the loop goes
// on.
TEST_F(TypeCheckerTest, CoreOperatorRules) {
  struct Case {
    node_ptr expr;
    const char* type;
  } cases[] = {
      {find(AND, b1, b2), "boolean"},
      {find(AND, w8, v8), "unsigned word[8]"},
      {find(OR, w8, w4), "error-type"},
      {find(NOT, w8), "unsigned word[8]"},
      {find(PLUS, i1, r1), "real"},
      {find(PLUS, i1, num(1)), "integer"},
      {find(PLUS, w8, v8), "unsigned word[8]"},
      {find(MOD, i1, num(2)), "integer"},
      {find(LT, i1, r1), "boolean"},
      {find(LT, b1, b2), "error-type"},
      {find(EQUAL, col, atom("red")), "boolean"},
      {find(EQUAL, i1, col), "error-type"},
      {find(SETIN, i1, find(TWODOTS, num(0), num(3))), "boolean"},
      {find(UNION, num(1), num(2)), "integer-set"},
      {find(CASE, find(COLON, b1, i1), find(CASE, find(COLON, find(TRUE), r1), find(FAILURE))),
       "real"},
      {find(IFTHENELSE, find(COLON, b1, atom("red")), num(1)), "integer-and-symbolic-enum"},
      {find(BIT_SELECTION, w8, find(COLON, num(7), num(0))), "unsigned word[8]"},
      {find(BIT_SELECTION, w8, find(COLON, num(3), num(2))), "unsigned word[2]"},
      {find(CONCATENATION, w8, w4), "unsigned word[12]"},
      {find(EXTEND, s6, num(2)), "signed word[8]"},
      {find(WRESIZE, w8, num(3)), "unsigned word[3]"},
      {find(CAST_SIGNED, w8), "signed word[8]"},
      {find(CAST_BOOL, i1), "boolean"},
      {find(CAST_WORD1, b1), "unsigned word[1]"},
      {find(WSIZEOF, w8), "integer"},
      {find(CAST_TOINT, b1), "integer"},
      {find(LSHIFT, w8, num(3)), "unsigned word[8]"},
      {next(i1), "integer"},
      {next(next(i1)), "integer"},
      {find(EQUAL, arr, arr), "boolean"},
      {find(ARRAY, arr, num(2)), "integer"},
      {find(MINU, b1, b2), "boolean"},
      {find(G, b1), "boolean"},
      {find(EBF, b1, find(TWODOTS, num(1), num(3))), "boolean"},
      {find(F, b1, find(TWODOTS, num(0), num(0))), "boolean"},
      {find(H, b1, find(TWODOTS, num(2), num(5))), "boolean"},
      {find(COUNT, list({b1, b2})), "integer"},
      {find(ARRAY_DEF, list({num(1), r1})), "array 0..1 of real"},
      {find(WAREAD, arr, w4), "integer"},
      {find(EQDEF, i1, num(3)), "boolean"},
      {find(EQDEF, i1, find(TWODOTS, num(0), num(3))), "boolean"},
      {find(EQDEF, b1, i1), "error-type"},
      {find(UMINUS, r1), "real"},
      {find(UMINUS, b1), "error-type"},
      {find(CAST_UNSIGNED, s6), "unsigned word[6]"},
      {find(RROTATE, w8, w4), "unsigned word[8]"},
      {find(LSHIFT, w8, s6), "error-type"},
      {find(CONCATENATION, w8, i1), "error-type"},
      {find(EXTEND, w8, i1), "error-type"},
      {find(WAWRITE, arr, find(CONS, w4, num(5))), "array 0..3 of integer"},
      {find(WAWRITE, arr, find(CONS, w4, b1)), "error-type"},
      {find(TWODOTS, num(1), num(4)), "integer-set"},
      {find(CONS, num(1), find(CONS, r1, nullptr)), "real"},
      {find(XOR, b1, b2), "boolean"},
      {find(IFF, i1, b1), "error-type"},
      {find(NUMBER_SIGNED_WORD, car(word("0sd4_3"))), "signed word[4]"},
  };
  // The expression is printed on a mismatch because the rows have no names.
  for (const Case& c : cases) EXPECT_EQ(type_of(c.expr), c.type) << print(c.expr);
}

// Each row breaks one rule and gives a part of the expected message. w8 has bits 7..0, so index 8
// is outside; w4 may be shifted by 0 to 4, so 5 is refused. Extending w8 by 2147483645 would need
// 2147483653 bits, above the largest int. In the concatenation each operand is legal with
// 2147483008 bits, and only the sum, 4294966016, is too large.
TEST_F(TypeCheckerTest, ViolationMessages) {
  // The name set here is the one the first row expects in the header.
  set_input_file(opts, "model.smv");
  struct Case {
    node_ptr expr;
    const char* message;
  } cases[] = {
      {find(AND, i1, b1),
       "TYPE ERROR file model.smv : illegal operand types of \"&\" : integer and boolean\n"},
      {find(CASE, find(COLON, b1, b2), find(CASE, find(COLON, find(TRUE), w4), find(FAILURE))),
       "illegal types of \"case\" list elements : boolean and unsigned word[4]\n"},
      {find(BIT_SELECTION, w8, find(COLON, num(8), num(0))),
       "out of Word's width index or first index smaller than the second one ('[ : ]' "
       "operator)\n"},
      {find(BIT_SELECTION, w8, find(COLON, i1, num(0))), "Expected constant expression in '"},
      {find(LSHIFT, w4, num(5)), "word shift is out of range [0..width] ('<<' operator)\n"},
      // Widths past the largest int are refused, not wrapped to negative ones.
      {find(EXTEND, w8, num(2147483645)),
       "word width is out of range [1..2147483647] ('extend' operator)\n"},
      {find(CONCATENATION, find(EXTEND, w8, num(2147483000)), find(EXTEND, w8, num(2147483000))),
       "word width is out of range [1..2147483647] ('::' operator)\n"},
      {var("nowhere"), "undefined identifier 'nowhere'\n"},
      {find(CASE, find(COLON, i1, b1), find(FAILURE)),
       "left operand type of \":\". It should be boolean, but is integer\n"},
      {find(WAREAD, find(DOT, nullptr, atom("b1")), w4), "illegal operand types of \"READ\""},
      // An empty, reversed or negative interval of a bounded LTL operator
      // has no expansion: F over no step would read as its operand.
      {find(F, b1, find(TWODOTS, num(0), num(-1))), "Invalid range in expression '"},
      {find(G, b1, find(TWODOTS, num(2), num(1))), "Invalid range in expression '"},
      {find(O, b1, find(TWODOTS, num(-1), num(3))), "Invalid range in expression '"},
      {find(H, b1, find(TWODOTS, num(0), i1)), "Invalid range in expression '"},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(TypeChecker_is_expression_wellformed(tc, c.expr, nullptr)) << print(c.expr);
    // Taken once per row, which also keeps the messages of one row from satisfying the next.
    const std::string text = new_errors();
    // A substring is enough: the header comes before the message, and some rows stop ahead of the
    // printed expression.
    EXPECT_NE(text.find(c.message), std::string::npos) << text;
  }
}

// Here the error type is the only sign of failure. The output is read once after both expressions,
// so neither may have printed anything.
TEST_F(TypeCheckerTest, ErrorsWithoutMessage) {
  EXPECT_EQ(type_of(find(EQUAL, arr, arr2)), "error-type");
  EXPECT_EQ(type_of(find(SELF)), "error-type");
  EXPECT_EQ(new_errors(), "");
}

TEST_F(TypeCheckerTest, BackwardCompatibilityPolicy) {
  // Integer with boolean is the kind of mismatch that backward compatibility forgives. The same
  // node is checked under both settings, which works only if the first failure is not remembered.
  node_ptr e = find(AND, i1, b1);
  // Without backward compatibility: an error.
  EXPECT_FALSE(TypeChecker_is_expression_wellformed(tc, e, nullptr));
  EXPECT_NE(new_errors().find("\nTYPE ERROR file stdin : illegal operand types"),
            std::string::npos);
  // With it and warnings on: a warning, and the left type.
  set_backward_comp(opts);
  set_type_checking_warning_on(opts);
  EXPECT_TRUE(TypeChecker_is_expression_wellformed(tc, e, nullptr));
  // The expression counts as well formed, yet its type is that of the left operand, integer, and
  // not boolean.
  EXPECT_EQ(type_text(TypeChecker_get_expression_type(tc, e, nullptr)), "integer");
  EXPECT_NE(new_errors().find(
                "\nTYPE WARNING file stdin : potentially incorrect operand types of \"&\" : "
                "integer and boolean\n"),
            std::string::npos);
  // With warnings off: silently accepted.
  unset_type_checking_warning_on(opts);
  // This is a new expression on purpose: the AND above has already been accepted and typed, so its
  // silence would prove nothing about the warning switch.
  EXPECT_TRUE(TypeChecker_is_expression_wellformed(tc, find(OR, i1, b1), nullptr));
  EXPECT_EQ(new_errors(), "");
  // A non back-compatible violation is an error whatever the options.
  EXPECT_FALSE(TypeChecker_is_expression_wellformed(tc, find(AND, r1, b1), nullptr));
  // Warnings are still off at this point, so the text also shows that the switch does not hide
  // errors.
  EXPECT_NE(new_errors().find("TYPE ERROR"), std::string::npos);
}

TEST_F(TypeCheckerTest, HeaderCarriesTheLine) {
  // Nodes take their line from this counter when they are made. It goes back to 0 before the
  // check, so the 17 in the message can only come from the expression.
  korvu_yylineno = 17;
  node_ptr e = find(AND, i1, find(NOT, b2));
  korvu_yylineno = 0;
  EXPECT_FALSE(TypeChecker_is_expression_wellformed(tc, e, nullptr));
  EXPECT_NE(new_errors().find("\nTYPE ERROR file stdin: line 17 : "), std::string::npos);
}

TEST_F(TypeCheckerTest, StatementChecks) {
  // INVAR needs a boolean body. The integer body is then tried again with backward compatibility,
  // where the same statement passes with a warning in different words.
  EXPECT_TRUE(TypeChecker_is_specification_wellformed(tc, find(INVAR, b1)));
  EXPECT_FALSE(TypeChecker_is_specification_wellformed(tc, find(INVAR, i1)));
  EXPECT_NE(new_errors().find("illegal type of INVAR expression : integer\n"), std::string::npos);
  set_backward_comp(opts);
  set_type_checking_warning_on(opts);
  EXPECT_TRUE(TypeChecker_is_specification_wellformed(tc, find(INVAR, i1)));
  EXPECT_NE(new_errors().find("potentially incorrect type of INVAR expression : integer\n"),
            std::string::npos);
  // Back to the strict policy, so that the checks below are not softened.
  unset_backward_comp(opts);
  EXPECT_TRUE(TypeChecker_is_specification_wellformed(tc, find(COMPUTE, find(MINU, b1, b2))));
  // An ill-typed operand is reported once, by the operand's own check.
  EXPECT_FALSE(TypeChecker_is_specification_wellformed(tc, find(SPEC, find(AND, r1, b2))));
  const std::string text = new_errors();
  // The first and the last position agree only if the header does not occur twice. The next line
  // makes sure that the enclosing SPEC added no complaint of its own.
  EXPECT_EQ(text.find("TYPE ERROR"), text.rfind("TYPE ERROR"));
  EXPECT_EQ(text.find("type of SPEC"), std::string::npos);
}

TEST_F(TypeCheckerTest, AttimeChecks) {
  // The inner ATTIME is legal by itself, so the nesting is the only reason for the refusal.
  node_ptr nested = find(ATTIME, find(ATTIME, b1, num(1)), num(2));
  EXPECT_FALSE(TypeChecker_is_expression_wellformed(tc, nested, nullptr));
  EXPECT_NE(new_errors().find("Nested ATTIME are not allowed\n"), std::string::npos);
  // i1 is an integer but not a constant, so having the right type is not enough for a time.
  EXPECT_FALSE(TypeChecker_is_expression_wellformed(tc, find(ATTIME, b1, i1), nullptr));
  EXPECT_NE(new_errors().find("ATTIME requires time is a constant integer number\n"),
            std::string::npos);
  EXPECT_TRUE(TypeChecker_is_expression_wellformed(tc, find(ATTIME, b1, num(3)), nullptr));
}

// Follows one specification through the memo: checked, answered from the memo, invalidated, then
// failed. The steps depend on each other and cannot be reordered.
TEST_F(TypeCheckerTest, ASpecificationCheckedTwiceIsTypedOnce) {
  node_ptr x = state("x", boolean());
  node_ptr spec = find(INVARSPEC, x);
  EXPECT_TRUE(TypeChecker_is_specification_wellformed(tc, spec));
  // Checking the specification records the types of its operands too, here under the null context.
  EXPECT_TRUE(TypeChecker_is_expression_type_checked(tc, x, nullptr));
  // Without its declaration, a fresh check would fail: the memo answers.
  SymbLayer_remove_var(layer, x);
  // Removing a variable leaves the memo alone, while declaring one clears it. The empty output
  // shows that x was not looked up again.
  EXPECT_TRUE(TypeChecker_is_specification_wellformed(tc, spec));
  EXPECT_EQ(new_errors(), "");
  // Declaring it again invalidates the memo.
  state("x", integer());
  EXPECT_FALSE(TypeChecker_is_expression_type_checked(tc, x, nullptr));
  // x alone is a well-typed integer; it is INVARSPEC that needs a boolean. The check after this
  // one therefore shows that a failure also drops the types of its good operands.
  EXPECT_FALSE(TypeChecker_is_specification_wellformed(tc, spec));
  // A failed check leaves no types behind.
  EXPECT_FALSE(TypeChecker_is_expression_type_checked(tc, x, nullptr));
}

// The value on stands at positions 1, 3 and 4 of the list, which makes the pairs (1,3), (1,4) and
// (3,4) and so three reports.
TEST_F(TypeCheckerTest, DuplicateEnumConstantsInDeclarations) {
  SymbLayer_ptr l = SymbTable_create_layer(st, "dup", SYMB_LAYER_POS_DEFAULT);
  SymbLayer_declare_constant(l, atom("on"));
  // The list of values is built while the counter is 4, and the variable's name only after it is
  // back at 0. The line in the message therefore comes from the values and not from the variable.
  korvu_yylineno = 4;
  SymbLayer_declare_constant(l, atom("off"));
  // Three equal values among others: three pairs.
  node_ptr values = list({atom("on"), atom("off"), atom("on"), atom("on")});
  korvu_yylineno = 0;
  SymbLayer_declare_state_var(l, var("dx"), SymbType_create(env, SYMB_TYPE_ENUM, values));
  EXPECT_FALSE(TypeChecker_check_layer(tc, l));
  EXPECT_NE(new_errors().find("\nTYPE ERROR file stdin: line 4 : duplicate constants in the enum "
                              "type of variable 'dx'\n"),
            std::string::npos);
  set_backward_comp(opts);
  set_type_checking_warning_on(opts);
  // The same layer is checked again under each policy, and each time its declarations are examined
  // afresh.
  EXPECT_TRUE(TypeChecker_check_layer(tc, l));
  const std::string warnings = new_errors();
  size_t reports = 0;
  // Counts the headers, moving one character past each hit so that the same one is not found
  // again.
  for (size_t at = warnings.find("TYPE WARNING"); at != std::string::npos;
       at = warnings.find("TYPE WARNING", at + 1))
    ++reports;
  EXPECT_EQ(reports, 3u) << warnings;
  unset_type_checking_warning_on(opts);
  EXPECT_TRUE(TypeChecker_check_layer(tc, l));
  EXPECT_EQ(new_errors(), "");
}

// The type can be created with width 0, so it is the check of the layer that has to refuse it. The
// expected text stops at the lower bound and leaves the upper limit open.
TEST_F(TypeCheckerTest, WordWidthZeroInADeclaration) {
  SymbLayer_ptr l = SymbTable_create_layer(st, "w0", SYMB_LAYER_POS_DEFAULT);
  SymbLayer_declare_state_var(l, var("zw"), SymbType_create(env, SYMB_TYPE_UNSIGNED_WORD, num(0)));
  EXPECT_FALSE(TypeChecker_check_layer(tc, l));
  EXPECT_NE(new_errors().find("in the declaration of 'zw' the Word width is not a positive number "
                              "(from range [1.."),
            std::string::npos);
}

TEST_F(TypeCheckerTest, LayerDefinesAreChecked) {
  SymbLayer_ptr l = SymbTable_create_layer(st, "defs", SYMB_LAYER_POS_DEFAULT);
  SymbLayer_declare_define(l, var("good"), nullptr, find(AND, b1, b2));
  EXPECT_TRUE(TypeChecker_check_layer(tc, l));
  // The valid define stays in the layer: one ill-typed define is enough to fail the layer as a
  // whole.
  SymbLayer_declare_define(l, var("bad"), nullptr, find(AND, r1, b2));
  EXPECT_FALSE(TypeChecker_check_layer(tc, l));
}

TEST_F(TypeCheckerTest, ConstraintListsAreSplitAtConjunctions) {
  node_ptr z = state("z", integer());
  // x & (y | z): the AND is split, the OR is not: one error for the OR.
  node_ptr invar = find(AND, b1, find(OR, b2, z));
  // Each argument after the checker is a separate kind of constraint, and null stands for having
  // none of that kind.
  EXPECT_FALSE(TypeChecker_check_constraints(tc, nullptr, nullptr, invar, nullptr, nullptr, nullptr,
                                             nullptr));
  const std::string text = new_errors();
  EXPECT_NE(text.find("operand types of \"|\""), std::string::npos);
  // No second header may appear, so the conjunction around the bad operand must not be reported as
  // well.
  EXPECT_EQ(text.find("TYPE ERROR"), text.rfind("TYPE ERROR"));
  // The constraints can also come as a CONS list, whose members are checked as separate
  // constraints.
  EXPECT_TRUE(TypeChecker_check_constraints(tc, find(CONS, b1, find(CONS, b2, nullptr)), nullptr,
                                            nullptr, nullptr, nullptr, nullptr, nullptr));
}

TEST_F(TypeCheckerTest, UrgentOverAClockAndTheClockSearch) {
  // The time domain is set before the clock variable is declared and has to stay set for the
  // checks below.
  KorvuEnv_set_value(env, ENV_TIME_DOMAIN_TYPE, PTR_FROM_INT(void*, 2));
  node_ptr c = state("c", SymbTablePkg_clock_type(env));
  node_ptr less = find(LT, c, num(5));
  // The search returns the subexpression that has the wanted type, not the type itself: in c < 5
  // that is c for a clock and the number 5 for an integer.
  EXPECT_EQ(TypeChecker_find_type_in_expr(tc, less, nullptr, SymbTablePkg_clock_type(env)), c);
  EXPECT_EQ(TypeChecker_find_type_in_expr(tc, less, nullptr, integer()), num(5));
  // The comparison goes in as the urgent constraint, where the use of a clock is refused, and the
  // message quotes the whole expression.
  EXPECT_FALSE(TypeChecker_check_constraints(tc, nullptr, nullptr, nullptr, nullptr, less, nullptr,
                                             nullptr));
  const std::string text = new_errors();
  EXPECT_NE(text.find("invalid usage of Clock type in 'c < 5'\n"), std::string::npos) << text;
  EXPECT_EQ(text.find("TYPE ERROR"), text.rfind("TYPE ERROR"));
}

TEST_F(TypeCheckerTest, PropertiesAreWrappedByTheirKind) {
  EXPECT_TRUE(TypeChecker_check_property_expr(tc, TC_PROP_LTL, find(G, b1)));
  // Only the bare expression i1 is passed. INVARSPEC appears in the message because the checker
  // builds the statement from the property kind.
  EXPECT_FALSE(TypeChecker_check_property_expr(tc, TC_PROP_INVAR, i1));
  EXPECT_NE(new_errors().find("type of INVARSPEC expression : integer"), std::string::npos);
}

// A copied table has a checker of its own, bound to the copy, that knows the declarations made
// before copying. The copy is not part of the fixture, so the test destroys it, and ctc must not
// be used after that.
TEST_F(TypeCheckerTest, CopiedCheckerServesTheCopy) {
  SymbTable_ptr copy = SymbTable_copy(st, nullptr);
  TypeChecker_ptr ctc = SymbTable_get_type_checker(copy);
  EXPECT_NE(ctc, tc);
  EXPECT_EQ(TypeChecker_get_symb_table(ctc), copy);
  EXPECT_EQ(type_text(TypeChecker_get_expression_type(ctc, find(PLUS, i1, r1), nullptr)), "real");
  SymbTable_destroy(copy);
}

// The next_event forms count occurrences of their condition starting at 1, so a bound or a range
// that begins at 0 is refused. The plain next forms take 0 and have no condition, hence the null.
TEST_F(TypeCheckerTest, PslExtendedNextBounds) {
  struct Case {
    int kind;
    node_ptr when;
    node_ptr cond;
    bool ok;
  } cases[] = {
      {NEXT_EVENT_A_BANG, find(PSL_RANGE, num(0), num(3)), b1, false},
      {NEXT_EVENT_A_BANG, find(PSL_RANGE, num(1), num(3)), b1, true},
      {NEXT_A_BANG, find(PSL_RANGE, num(0), num(3)), nullptr, true},
      {NEXTBANG, num(0), nullptr, true},
      {NEXT_EVENT_BANG, num(0), b1, false},
      {NEXT_EVENT_BANG, num(1), b1, true},
  };
  for (const Case& c : cases) {
    // The operand is on the left; the right side pairs the bound with the condition.
    node_ptr e = find(c.kind, b2, find(COLON, c.when, c.cond));
    EXPECT_EQ(TypeChecker_is_expression_wellformed(tc, e, nullptr), c.ok) << c.kind;
  }
}

TEST_F(TypeCheckerTest, PslReplicatedProperty) {
  // forall k in {1, 2, 3} : always (k < i1)
  node_ptr k = atom("k");
  // k is declared nowhere in the fixture, so the comparison can be typed only while the replicator
  // binds k to one of its values.
  node_ptr prop = find(ALWAYS, find(LT, k, i1));
  node_ptr repl = find(FORALL, k, find(SETIN, nullptr, list({num(1), num(2), num(3)})));
  EXPECT_TRUE(TypeChecker_is_expression_wellformed(tc, find(REPLPROP, repl, prop), nullptr));
  EXPECT_TRUE(type_checker_is_memoizing_enabled(tc));
  node_ptr dup =
      find(FORALL, k,
           find(SETIN, nullptr,
                NodeMgr_new_node(mgr, CONS, num(1), NodeMgr_new_node(mgr, CONS, num(1), nullptr))));
  // The property is the same one that passed above and 1 is a valid value, so the repeated value
  // is the only cause of failure.
  EXPECT_FALSE(TypeChecker_is_expression_wellformed(tc, find(REPLPROP, dup, prop), nullptr));
  EXPECT_NE(new_errors().find("duplicate constants"), std::string::npos);
}

TEST_F(TypeCheckerTest, UncheckableInputFailsTheCommandNotTheProcess) {
  // Releases has no core typing rule; an undefined name under URGENT has no
  // type to search: both end the command through the error manager.
  EXPECT_FALSE(ErrorMgr_protect(errmgr, [&] { type_of(find(V, b1, b2)); }));
  const std::string text = new_errors();
  EXPECT_NE(text.find("UNABLE TO HANDLE EXPRESSION: (b1 V b2)"), std::string::npos) << text;
  EXPECT_NE(text.find("Unable to type-check the expression"), std::string::npos) << text;
  KorvuEnv_set_value(env, ENV_TIME_DOMAIN_TYPE, PTR_FROM_INT(void*, 2));
  // This name is never declared, so the search for a clock in the urgent constraint cannot give it
  // a type.
  node_ptr urgent = var("ghost");
  EXPECT_FALSE(ErrorMgr_protect(errmgr, [&] {
    TypeChecker_check_constraints(tc, nullptr, nullptr, nullptr, nullptr, urgent, nullptr, nullptr);
  }));
  EXPECT_NE(new_errors().find("\"ghost\" undefined"), std::string::npos);
  // A module statement over a non-Boolean body has no message of its own.
  EXPECT_FALSE(ErrorMgr_protect(
      errmgr, [&] { TypeChecker_is_specification_wellformed(tc, find(MODULE, i1)); }));
  EXPECT_NE(new_errors().find("Unexpected type of statement"), std::string::npos);
}

namespace {
// These three accessors read the node that make builds in the test below:
// INTERNAL_ARRAY_STRUCT(TYPEOF(subtype, 0..last), block). They must change together with it.
node_ptr struct_subtype(node_ptr s) {
  return car(car(s));
}
node_ptr* struct_elements(node_ptr s) {
  // The right child is a plain C array of nodes behind a cast, so it must not be walked as a node.
  return reinterpret_cast<node_ptr*>(cdr(s));
}
int struct_size(node_ptr s) {
  // Reads the upper bound of the range and takes the lower one to be 0: for 0..1 the size is 1 + 1
  // = 2.
  return node_get_int(cdr(cdr(car(s)))) + 1;
}
}  // namespace

TEST_F(TypeCheckerTest, InternalArrayStructures) {
  CompileServices* s = Compile_services();
  // These entries are set after SetUp has saved the table, so TearDown puts the earlier ones back.
  s->internal_array_subtype = struct_subtype;
  s->internal_array_local_array = struct_elements;
  s->internal_array_local_array_size = struct_size;
  // The nodes refer to these local arrays by address, so the arrays have to outlive the checks.
  node_ptr good[] = {i1, num(3)};
  node_ptr bad[] = {i1, b1};
  auto make = [&](node_ptr* block, SymbType_ptr sub) {
    // The range is fixed at 0..1, so the block passed in must hold exactly two elements.
    node_ptr type = NodeMgr_new_node(mgr, TYPEOF, NODE_PTR(sub), find(TWODOTS, num(0), num(1)));
    return NodeMgr_new_node(mgr, INTERNAL_ARRAY_STRUCT, type, reinterpret_cast<node_ptr>(block));
  };
  // The type of the structure is the element type, integer, and not an array type. In the second
  // block, b1 does not match it.
  EXPECT_EQ(type_of(make(good, integer())), "integer");
  EXPECT_EQ(type_of(make(bad, integer())), "error-type");
  EXPECT_NE(new_errors().find("illegal types of array elements"), std::string::npos);
}
