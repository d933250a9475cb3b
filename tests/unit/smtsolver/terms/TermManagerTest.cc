/*
 * Exercises the term manager from sorts through symbols to terms: it interns sorts, derives
 * symbols such as equality or quantifiers per sort, and builds type-checked terms in its bank.
 * Many checks compare pointers, because asking twice for the same sort, symbol or term has to give
 * the same object. Failures are compared by their full message text, so rewording an error breaks
 * these tests. The switches typecheck_enabled, simplify_enabled and forbid_bool_args are plain
 * state on the manager, and a test that flips one affects the calls after it, which makes the
 * order of statements significant.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "smtsolver/terms/TermManager.h"
#include "error_text.h"

namespace {

using brox::DataType;
using brox::QNumber;
using brox::Symbol;
using brox::SymbolTag;
using brox::Term_;
using brox::TermList;
using brox::TermManager;

// The manager is declared before x, r and p because their initialisers call var, which already
// uses tm. The three constants are therefore in the bank before a test body starts.
struct TermManagerTest : ::testing::Test {
  TermManager tm;
  const Term_* var(const char* name, const DataType* sort) {
    return tm.make_constant(tm.make_symbol(name, sort));
  }
  const Term_* x = var("x", tm.int_type);
  const Term_* r = var("r", tm.rat_type);
  const Term_* p = var("p", tm.bool_type);
};

TEST(SymbolTagTest, PrintedNames) {
  EXPECT_EQ(SymbolTag::to_str(SymbolTag::UNKNOWN), "SymbolTag::UNKNOWN");
  EXPECT_EQ(SymbolTag::to_str(static_cast<SymbolTag::tag>(27)), "SymbolTag::BV_ADD");
  EXPECT_EQ(SymbolTag::to_str(static_cast<SymbolTag::tag>(80)), "SymbolTag::EXISTS");
  // A value without a name prints as an empty string instead of raising an error.
  EXPECT_EQ(SymbolTag::to_str(static_cast<SymbolTag::tag>(81)), "");
}

TEST(TermManagerNew, StandardSignature) {
  TermManager tm;
  EXPECT_TRUE(tm.typecheck_enabled);
  EXPECT_FALSE(tm.simplify_enabled);
  EXPECT_TRUE(tm.forbid_bool_args);
  EXPECT_EQ(tm.simplifier, nullptr);
  EXPECT_EQ(tm.fresh_var_counter, 1u);
  EXPECT_STREQ(tm.typecheck_context, "");
  // These counts describe a manager on which nothing has been built yet. They must be read before
  // the calls further down, which add user symbols. The two terms in the bank are true_term and
  // false_term.
  EXPECT_EQ(tm.signature->size(), 26u);
  EXPECT_EQ(tm.interpreted_tags.size(), 26u);
  EXPECT_EQ(tm.equality_symbols.size(), 2u);
  EXPECT_EQ(tm.term_bank->size(), 2u);

  EXPECT_EQ(tm.signature->get_symbol("`and`"), tm.and_symbol);
  // Built-in names carry backquotes inside the stored string, so the plain name is still free and
  // a user may declare an unrelated symbol called and.
  EXPECT_EQ(tm.signature->get_symbol("and"), nullptr);
  EXPECT_EQ(tm.make_symbol("and", tm.bool_type)->get_name(), std::string("and"));
  EXPECT_STREQ(tm.rat_equal_symbol->get_name(), "`=_rat`");
  EXPECT_STREQ(tm.int_equal_symbol->get_name(), "`=_int`");
  EXPECT_EQ(tm.make_equality_symbol(tm.rat_type), tm.rat_equal_symbol);

  EXPECT_EQ(tm.get_tag(tm.rat_plus_symbol), SymbolTag::PLUS);
  EXPECT_EQ(tm.get_tag(tm.int_plus_symbol), SymbolTag::PLUS);
  EXPECT_EQ(tm.get_tag(tm.int_leq_symbol), SymbolTag::LEQ);
  // UNKNOWN is returned for this rounding symbol just as for the user symbol u below, so the tag
  // alone does not tell the two kinds apart.
  EXPECT_EQ(tm.get_tag(tm.fprounding_even_symbol), SymbolTag::UNKNOWN);
  EXPECT_EQ(tm.get_tag(tm.make_symbol("u", tm.int_type)), SymbolTag::UNKNOWN);
  EXPECT_TRUE(tm.is_subtype(tm.int_type, tm.rat_type));
  EXPECT_FALSE(tm.is_subtype(tm.rat_type, tm.int_type));
  EXPECT_EQ(tm.pi_symbol->get_arity(), 0u);
  EXPECT_EQ(tm.pi_symbol->get_output_type(), tm.rat_type);
  EXPECT_EQ(tm.floor_symbol->get_arity(), 1u);
  EXPECT_EQ(tm.floor_symbol->get_output_type(), tm.int_type);

  EXPECT_EQ(tm.term_bank->make_term(tm.true_symbol, nullptr), tm.true_term);
  EXPECT_EQ(tm.term_bank->make_term(tm.false_symbol, nullptr), tm.false_term);
  EXPECT_EQ(tm.true_term->to_str(), "`true`");

  // add_interpreted_symbol puts the backquotes on by itself, so "and" collides with the built-in
  // symbol. The refused call must not overwrite the tag, which is why AND rather than OR is
  // expected afterwards.
  EXPECT_EQ(error_of([&] { tm.add_interpreted_symbol("and", tm.bool_type, SymbolTag::OR); }),
            "A symbol with name ``and`' already exists, with type: <->, Bool, Bool, Bool, >");
  EXPECT_EQ(tm.get_tag(tm.and_symbol), SymbolTag::AND);
}

TEST_F(TermManagerTest, BitVectorAndFloatingPointSorts) {
  const DataType* bv32 = tm.get_bv_type(32);
  EXPECT_EQ(tm.get_bv_type(32), bv32);
  EXPECT_EQ(bv32->to_str(), "<BitVec, 32, >");
  EXPECT_EQ(tm.get_width_from_type(bv32->get_component(1)), 32u);
  // Two requests for width 32 leave one entry, so the width type is cached and not made again.
  EXPECT_EQ(tm.width_types.size(), 1u);
  EXPECT_NE(tm.get_bv_type(8), bv32);

  EXPECT_EQ(error_of([&] { tm.get_fp_type(1, 5); }),
            "too small exponent and/or mantissa width for FP numbers: 1, 5 (min is 2, 2)");
  const DataType* fp = tm.get_fp_type(8, 24);
  EXPECT_EQ(tm.get_fp_type(8, 24), fp);
  EXPECT_EQ(fp->get_component(1)->get_name(), "8:24");
  // The minimum widths are enforced only while type checking is on; with it off, the same pair 1,
  // 5 yields a sort.
  tm.typecheck_enabled = false;
  EXPECT_EQ(tm.get_fp_type(1, 5)->to_str(), "<FP, 1:5, >");
}

TEST_F(TermManagerTest, ArrayFunctionCompoundAndNamedSorts) {
  const DataType* i = tm.int_type;
  const DataType* b = tm.bool_type;
  EXPECT_EQ(error_of([&] { tm.get_array_type(i, b); }),
            "Arrays with Bool as argument are not supported");
  const DataType* f = tm.get_function_type({i}, i);
  EXPECT_EQ(error_of([&] { tm.get_array_type(i, f); }),
            "Arrays with functions as arguments are not supported");
  EXPECT_EQ(error_of([&] { tm.get_function_type({f}, i); }),
            "Higher-order functions not supported");
  EXPECT_EQ(error_of([&] { tm.get_function_type({i}, f); }),
            "Higher-order functions not supported");
  EXPECT_EQ(error_of([&] { tm.get_function_type({b}, i); }),
            "Functions with Bool arguments not supported");
  EXPECT_EQ(error_of([&] {
              tm.get_compound_type({i, b});
            }),
            "Higher-order compound types not supported");
  // Only arguments are restricted: Bool as the result sort is accepted even while forbid_bool_args
  // is set, which is how predicates are declared.
  EXPECT_EQ(tm.get_function_type({i}, b)->to_str(), "<->, Int, Bool, >");

  brox::TypeList args;
  const DataType* res = nullptr;
  EXPECT_TRUE(tm.is_function_type(tm.get_function_type({i, tm.rat_type}, b), &args, &res));
  EXPECT_EQ(args, (brox::TypeList{i, tm.rat_type}));
  EXPECT_EQ(res, b);
  // A function type without arguments still has two components, the arrow and the result, but it
  // is not classified as a function type.
  const DataType* nullary = tm.get_function_type({}, i);
  EXPECT_EQ(nullary->get_num_components(), 2u);
  EXPECT_FALSE(tm.is_function_type(nullary));

  // Clearing this flag lifts the Bool restriction for arrays, functions and compound sorts
  // together, so it has to come after the error checks above.
  tm.forbid_bool_args = false;
  EXPECT_EQ(tm.get_array_type(i, b), tm.get_array_type(i, b));
  EXPECT_EQ(tm.get_array_type(i, b)->to_str(), "<Array, Int, Bool, >");
  EXPECT_TRUE(tm.is_function_type(tm.get_function_type({b}, i)));
  EXPECT_EQ(tm.get_compound_type({i, b})->to_str(), "<Int, Bool, >");

  // With true as second argument the call only looks the sort up and returns null if it is absent;
  // with false it creates it.
  EXPECT_EQ(tm.get_simple_type("U", true), nullptr);
  const DataType* u = tm.get_simple_type("U", false);
  EXPECT_EQ(tm.get_simple_type("U", true), u);
  // A user sort named Bool prints like the built-in one but is a different object, so sorts must
  // be compared by pointer and not by their text.
  const DataType* other_bool = tm.get_simple_type("Bool", false);
  EXPECT_NE(other_bool, b);
  EXPECT_EQ(other_bool->to_str(), "Bool");
}

TEST_F(TermManagerTest, SortQueries) {
  EXPECT_EQ(tm.get_supertype(tm.int_type, tm.rat_type), tm.rat_type);
  EXPECT_EQ(tm.get_supertype(tm.rat_type, tm.int_type), tm.rat_type);
  EXPECT_EQ(tm.get_supertype(tm.int_type, tm.int_type), tm.int_type);
  EXPECT_EQ(error_of([&] { tm.get_supertype(tm.int_type, tm.bool_type); }),
            "unrelated types: Int and Bool");

  QNumber n(-1);
  EXPECT_TRUE(tm.is_finite_domain_type(tm.bool_type, &n));
  EXPECT_EQ(n, QNumber(2));
  EXPECT_TRUE(tm.is_finite_domain_type(tm.get_bv_type(8), &n));
  EXPECT_EQ(n, QNumber(256));
  EXPECT_TRUE(tm.is_finite_domain_type(tm.fprounding_type, &n));
  EXPECT_EQ(n, QNumber(4));
  // The out parameter can be written even when the answer is false: this sort yields 2^33 =
  // 8589934592. For Int it is left alone, which the preset 7 shows. Callers have to go by the
  // return value, not by whether the number changed.
  EXPECT_FALSE(tm.is_finite_domain_type(tm.get_fp_type(8, 24), &n));
  EXPECT_EQ(n, QNumber(8589934592L));
  n = QNumber(7);
  EXPECT_FALSE(tm.is_finite_domain_type(tm.int_type, &n));
  EXPECT_EQ(n, QNumber(7));
}

TEST_F(TermManagerTest, UserSymbolsAndUnusedNames) {
  EXPECT_EQ(error_of([&] { tm.make_symbol("", tm.int_type); }), "Empty name for symbol");
  EXPECT_EQ(error_of([&] { tm.make_symbol("`a", tm.int_type); }),
            "Symbols can't start with the \"`\" character");
  EXPECT_EQ(error_of([&] { tm.make_symbol("'a", tm.int_type); }),
            "Symbols can't start with the \"'\" character");
  EXPECT_EQ(tm.make_symbol("x", tm.int_type), x->get_symbol());
  EXPECT_EQ(error_of([&] { tm.make_symbol("x", tm.rat_type); }),
            "A symbol with name `x' already exists, with type: Int");
  EXPECT_NE(tm.make_symbol("123", tm.int_type), nullptr);

  EXPECT_EQ(tm.get_unused_symbol_name("fresh"), "fresh");
  // Asking for an unused name does not reserve it. The answer stays x_0 until a symbol of that
  // name is really made, and only then moves on to x_1.
  EXPECT_EQ(tm.get_unused_symbol_name("x"), "x_0");
  tm.make_symbol("x_0", tm.int_type);
  EXPECT_EQ(tm.get_unused_symbol_name("x"), "x_1");
  // With x and x_0 taken, the ten rounds create x_1 to x_10, so the search also has to continue
  // correctly into two-digit suffixes.
  for (int i = 1; i <= 10; ++i) tm.make_unique_symbol("x", tm.int_type);
  EXPECT_EQ(tm.get_unused_symbol_name("x"), "x_11");
}

TEST_F(TermManagerTest, BoundVariables) {
  EXPECT_STREQ(tm.make_fresh_variable(tm.int_type)->get_symbol()->get_name(), "'1");
  EXPECT_STREQ(tm.make_fresh_variable(tm.int_type)->get_symbol()->get_name(), "'2");
  // The name is planted through the signature directly, since make_symbol refuses a leading quote.
  // The failed call still uses up counter value 3, so the following variable is '4 and a clash
  // cannot block the counter for good.
  tm.signature->add_symbol("'3", tm.int_type);
  EXPECT_EQ(error_of([&] { tm.make_fresh_variable(tm.int_type); }),
            "impossible to create variable '3, because there's already a symbol with the same "
            "name");
  EXPECT_STREQ(tm.make_fresh_variable(tm.int_type)->get_symbol()->get_name(), "'4");
  EXPECT_EQ(
      error_of([&] { tm.make_fresh_variable(tm.get_function_type({tm.int_type}, tm.int_type)); }),
      "Higher-order variables are not supported");

  // A digit after the quote is the form that make_fresh_variable uses for its own names, such as
  // '1.
  EXPECT_EQ(error_of([&] { tm.make_named_variable("1x", tm.int_type); }),
            "Variable names can't start with a number");
  EXPECT_STREQ(tm.make_named_variable("x", tm.int_type)->get_symbol()->get_name(), "'x");
  // Asking again for the same name gives a second, distinct variable with a suffix, unlike
  // make_symbol, which returns the existing symbol.
  EXPECT_STREQ(tm.make_named_variable("x", tm.int_type)->get_symbol()->get_name(), "'x_0");
  EXPECT_EQ(error_of([&] {
              tm.make_named_variable("f", tm.get_function_type({tm.int_type}, tm.int_type));
            }),
            "Higher-order variables are not supported");
}

TEST_F(TermManagerTest, DerivedSymbolsAndClassification) {
  EXPECT_EQ(error_of([&] { tm.make_equality_symbol(tm.bool_type); }),
            "Equality arguments can't be Boolean");
  const DataType* bv8 = tm.get_bv_type(8);
  const Symbol* eq8 = tm.make_equality_symbol(bv8);
  EXPECT_EQ(tm.make_equality_symbol(bv8), eq8);
  // The printed sort is part of the symbol name, which keeps the equalities of different sorts
  // apart in the signature.
  EXPECT_STREQ(eq8->get_name(), "`=_<BitVec, 8, >`");
  EXPECT_TRUE(tm.is_interpreted(eq8));
  EXPECT_EQ(tm.get_tag(eq8), SymbolTag::EQ);

  const Symbol* ite = tm.make_term_ite_symbol(bv8);
  EXPECT_STREQ(ite->get_name(), "`ite_<BitVec, 8, >`");
  const DataType* branch = nullptr;
  EXPECT_TRUE(tm.is_term_ite(ite, &branch));
  EXPECT_EQ(branch, bv8);
  EXPECT_EQ(error_of([&] { tm.make_term_ite_symbol(tm.bool_type); }),
            "Term-ITE arguments can't be Boolean");

  for (const char* bad : {"0", "-3", "1/2"}) {
    EXPECT_EQ(error_of([&] { tm.make_int_modular_congruence_symbol(QNumber().from_str(bad)); }),
              std::string("invalid modulus in make_int_modular_congruence_symbol: ") + bad);
  }
  // The modulus failure is a plain solver error, not the manager's own.
  EXPECT_EQ(error_of<TermManager::error>([&] {
              // The inner handlers sort the error by class, and the more derived one must come
              // first. A manager error would be rethrown and reported by error_of; another solver
              // exception is swallowed, so the lambda ends normally and the text is "<no error>".
              try {
                tm.make_int_modular_congruence_symbol(QNumber(0));
              } catch (const TermManager::error&) {
                throw;
              } catch (const brox::Exception&) {
              }
            }),
            "<no error>");
  // One is the smallest modulus accepted; the loop above covers zero, a negative number and a
  // fraction.
  EXPECT_NE(tm.make_int_modular_congruence_symbol(QNumber(1)), nullptr);
  const Symbol* m6 = tm.make_int_modular_congruence_symbol(QNumber(6));
  EXPECT_EQ(tm.make_int_modular_congruence_symbol(QNumber(6)), m6);
  EXPECT_STREQ(m6->get_name(), "`int_mod_congr_6`");
  QNumber mod;
  EXPECT_TRUE(tm.is_int_modular_congruence(m6, &mod));
  EXPECT_EQ(mod, QNumber(6));

  const Symbol* all = tm.make_forall_symbol(tm.int_type);
  EXPECT_STREQ(all->get_name(), "`forall_int`");
  const DataType* bound = nullptr;
  EXPECT_TRUE(tm.is_quantifier(all, &bound));
  EXPECT_EQ(bound, tm.int_type);
  EXPECT_FALSE(tm.is_exists(all));
  EXPECT_TRUE(tm.is_exists(tm.make_exists_symbol(tm.rat_type)));
  // Resetting bound makes it visible that a negative answer leaves the out parameter untouched.
  bound = nullptr;
  EXPECT_FALSE(tm.is_quantifier(eq8, &bound));
  EXPECT_EQ(bound, nullptr);

  const Symbol* c = x->get_symbol();
  const Symbol* numeral = tm.make_number(7)->get_symbol();
  const Symbol* v = tm.make_fresh_variable(tm.int_type)->get_symbol();
  const Symbol* f = tm.make_symbol("f", tm.get_function_type({tm.int_type}, tm.int_type));
  EXPECT_TRUE(tm.is_constant(c));
  EXPECT_FALSE(tm.is_interpreted(c));
  // Having no arguments is not enough to be a constant: numerals count as interpreted and bound
  // variables form their own class, so both are excluded.
  EXPECT_FALSE(tm.is_constant(numeral));
  EXPECT_TRUE(tm.is_interpreted(numeral));
  EXPECT_TRUE(tm.is_variable(v));
  EXPECT_FALSE(tm.is_constant(v));
  EXPECT_TRUE(tm.is_uninterpreted_function(f));
  EXPECT_FALSE(tm.is_uninterpreted_function(tm.and_symbol));
}

TEST_F(TermManagerTest, TypeCheckingMessages) {
  // The name in parentheses tells where the check ran: the builder's name for make_and, but the
  // symbol's name when make_term is called directly, as for `+_int` below.
  EXPECT_EQ(error_of([&] { tm.make_and(x, p); }),
            "type error. term x has type Int, but Bool was expected. (make_and)");
  EXPECT_EQ(error_of([&] {
              tm.make_term(tm.and_symbol, {p, p, p});
            }),
            "wrong arity for symbol `and`. expected 2, got 3");
  EXPECT_EQ(error_of([&] {
              tm.make_term(tm.int_plus_symbol, {x, r});
            }),
            "type error. term r has type Real, but Int was expected. (`+_int`)");
  // The Int argument passes because Int is a subtype of Real. The reverse, a Real argument to the
  // integer symbol, is the error just above.
  EXPECT_EQ(tm.make_term(tm.rat_plus_symbol, {x, r})->to_str(), "(`+_rat` x r)");
  // Since p is not Int, make_leq chooses the rational symbol, and the message therefore expects
  // Real although the other argument is Int.
  EXPECT_EQ(error_of([&] { tm.make_leq(p, x); }),
            "type error. term p has type Bool, but Real was expected. (make_leq)");
  EXPECT_EQ(error_of([&] { tm.make_term_ite(x, x, x); }),
            "type error. term x has type Int, but Bool was expected. (make_term_ite)");
  // The context set by the builders must be empty again after they throw, or a later message would
  // name the wrong operation.
  EXPECT_STREQ(tm.typecheck_context, "");
  EXPECT_THROW(tm.make_not(x), TermManager::error);

  const size_t before = tm.term_bank->size();
  tm.typecheck_enabled = false;
  const Term_* odd = tm.make_term(tm.and_symbol, {x, r});
  EXPECT_EQ(odd->to_str(), "(`and` x r)");
  // The ill-typed term is stored like any other. The count rises by exactly one because x and r
  // were already in the bank.
  EXPECT_EQ(tm.term_bank->size(), before + 1);
}

// Returns a preset answer and counts how often it is asked. A null answer means that there is no
// simplification and the term is built as requested.
struct FixedSimplifier : brox::TermSimplifier {
  const Term_* answer = nullptr;
  int calls = 0;
  const Term_* operator()(const Symbol*, const TermList&) override {
    ++calls;
    return answer;
  }
};

TEST_F(TermManagerTest, SimplifierIsAskedOnlyWhenEnabled) {
  FixedSimplifier simp;
  simp.answer = tm.true_term;
  tm.simplifier = &simp;
  EXPECT_NE(tm.make_and(p, p), tm.true_term);
  EXPECT_EQ(simp.calls, 0);

  tm.simplify_enabled = true;
  const size_t before = tm.term_bank->size();
  EXPECT_EQ(tm.make_or(p, p), tm.true_term);
  // The simplifier's answer replaces the term before anything is stored, so (`or` p p) never
  // enters the bank here.
  EXPECT_EQ(tm.term_bank->size(), before);
  EXPECT_EQ(simp.calls, 1);
  EXPECT_EQ(error_of([&] { tm.make_or(p, x); }),
            "type error. term x has type Int, but Bool was expected. (make_or)");
  // Type checking comes before simplification: the ill-typed call above throws without asking, and
  // the count stays at 1.
  EXPECT_EQ(simp.calls, 1);

  simp.answer = nullptr;
  const Term_* made = tm.make_or(p, p);
  EXPECT_EQ(made->to_str(), "(`or` p p)");
  // do_make_term goes straight to the bank. It finds the term made a moment ago, and the count
  // remains 2.
  EXPECT_EQ(tm.do_make_term(tm.or_symbol, {p, p}), made);
  EXPECT_EQ(simp.calls, 2);
}

TEST_F(TermManagerTest, BooleanAndArithmeticTerms) {
  const Term_* y = var("y", tm.int_type);
  EXPECT_EQ(tm.make_and(p, p), tm.make_and(p, p));
  EXPECT_EQ(tm.make_not(tm.make_not(p))->to_str(), "(`not` (`not` p))");
  EXPECT_EQ(tm.make_iff(p, p)->get_symbol(), tm.iff_symbol);

  EXPECT_EQ(tm.make_equal(x, y)->get_symbol(), tm.int_equal_symbol);
  // The integer symbol is used only if both sides are Int. One Real side, in either position,
  // selects the rational one; make_leq, make_plus and make_times follow the same rule.
  EXPECT_EQ(tm.make_equal(x, r)->get_symbol(), tm.rat_equal_symbol);
  EXPECT_EQ(tm.make_equal(r, x)->get_symbol(), tm.rat_equal_symbol);
  const DataType* u = tm.get_simple_type("U", false);
  const Term_* a = var("a", u);
  EXPECT_STREQ(tm.make_equal(a, a)->get_symbol()->get_name(), "`=_U`");
  EXPECT_EQ(error_of([&] { tm.make_equal(p, p); }), "Equality arguments can't be Boolean");

  EXPECT_EQ(tm.make_leq(x, y)->get_symbol(), tm.int_leq_symbol);
  EXPECT_EQ(tm.make_leq(x, r)->get_symbol(), tm.rat_leq_symbol);
  EXPECT_EQ(tm.make_plus(x, y)->get_symbol(), tm.int_plus_symbol);
  EXPECT_EQ(tm.make_plus(r, x)->get_symbol(), tm.rat_plus_symbol);
  EXPECT_EQ(tm.make_times(x, y)->get_type(), tm.int_type);
  EXPECT_EQ(tm.make_times(x, r)->get_type(), tm.rat_type);
  EXPECT_EQ(error_of([&] { tm.make_plus(p, x); }),
            "type error. term p has type Bool, but Real was expected. (make_plus)");
  const Term_* q = tm.make_divide(x, y);
  // Division has no integer form here: even two Int arguments give a Real term.
  EXPECT_EQ(q->get_symbol(), tm.rat_divide_symbol);
  EXPECT_EQ(q->get_type(), tm.rat_type);
  EXPECT_EQ(tm.make_floor(x)->get_type(), tm.int_type);
  EXPECT_EQ(tm.make_pi()->to_str(), "`pi`");
  EXPECT_EQ(tm.make_pow(tm.make_exp(r), tm.make_sin(x))->to_str(), "(`pow` (`exp` r) (`sin` x))");
  EXPECT_EQ(tm.make_asin(tm.make_log(r))->to_str(), "(`asin` (`log` r))");
  EXPECT_EQ(tm.make_int_modular_congruence(QNumber(3), x, y)->to_str(), "(`int_mod_congr_3` x y)");

  EXPECT_EQ(tm.make_term_ite(p, x, y)->get_symbol(), tm.make_term_ite_symbol(tm.int_type));
  // The branches are Int and Real, so the symbol is taken for their common supertype, Real.
  EXPECT_EQ(tm.make_term_ite(p, x, r)->get_symbol(), tm.make_term_ite_symbol(tm.rat_type));
  EXPECT_EQ(error_of([&] { tm.make_term_ite(p, p, p); }), "Term-ITE arguments can't be Boolean");

  const Symbol* f = tm.make_symbol("f", tm.get_function_type({tm.rat_type}, tm.int_type));
  EXPECT_EQ(tm.make_uninterpreted_function(f, {x})->to_str(), "(f x)");
  EXPECT_EQ(error_of([&] { tm.make_uninterpreted_function(f, {p}); }),
            "type error. term p has type Bool, but Real was expected. "
            "(make_uninterpreted_function)");
  EXPECT_EQ(error_of([&] { tm.make_constant(f); }), "wrong arity for symbol f. expected 1, got 0");
}

TEST_F(TermManagerTest, Numerals) {
  const Term_* five = tm.make_number(QNumber(5));
  EXPECT_EQ(five->to_str(), "5");
  EXPECT_EQ(five->get_type(), tm.int_type);
  EXPECT_EQ(tm.make_number(5), five);
  // Numerals are identified by value: 10/2 reduces to 5 and, being integral, gets sort Int and the
  // same term.
  EXPECT_EQ(tm.make_number(QNumber(10, 2)), five);
  const Term_* half = tm.make_number(QNumber(1, 2));
  EXPECT_EQ(half->to_str(), "1/2");
  EXPECT_EQ(half->get_type(), tm.rat_type);
  EXPECT_EQ(tm.make_number(-3)->to_str(), "-3");

  // Big rationals are found again by value, whatever their representation.
  const QNumber big = QNumber().from_str("123456789012345678901234567891/7");
  const Term_* b = tm.make_number(big);
  EXPECT_EQ(b->to_str(), "123456789012345678901234567891/7");
  // Numerator and denominator are both doubled, so this fraction reduces to the one in big.
  EXPECT_EQ(tm.make_number(QNumber().from_str("246913578024691357802469135782/14")), b);
  // This is 2^63, one more than a signed 64-bit integer can hold. Subtracting 1 brings the value
  // back into that range, where it must match the numeral made from the native integer.
  const QNumber two63 = QNumber().from_str("9223372036854775808");
  EXPECT_EQ(tm.make_number(two63)->get_type(), tm.int_type);
  EXPECT_EQ(tm.make_number(two63 - 1)->to_str(), "9223372036854775807");
  EXPECT_EQ(tm.make_number(two63 - 1), tm.make_number(QNumber(9223372036854775807L)));

  // Emptying the cache (as a collection does) finds the numeral again.
  tm.number_cache.clear();
  // With the cache empty, the numeral has to be found through its existing symbol and term, and
  // the lookup then refills the cache with one entry.
  EXPECT_EQ(tm.make_number(5), five);
  EXPECT_EQ(tm.number_cache.size(), 1u);
  EXPECT_EQ(tm.make_number(QNumber(5)), five);

  // A user constant with a numeral's name becomes that numeral.
  const Symbol* seven = tm.make_symbol("7", tm.int_type);
  // make_number adopts an existing symbol of that name if its sort fits, and marks it interpreted.
  // With a different sort, as for "8" below, it throws.
  EXPECT_EQ(tm.make_number(7)->get_symbol(), seven);
  EXPECT_TRUE(tm.is_interpreted(seven));
  tm.make_symbol("8", tm.bool_type);
  EXPECT_EQ(error_of([&] { tm.make_number(8); }),
            "a symbol for 8 already exists, but it has the wrong type: Bool");
}

TEST_F(TermManagerTest, Quantifiers) {
  // Being a constant symbol, x cannot be bound; the first argument has to come from
  // make_fresh_variable or make_named_variable.
  EXPECT_EQ(error_of([&] { tm.make_forall(x, p); }), "type error. term x is not a variable");
  const Term_* v = tm.make_fresh_variable(tm.int_type);
  const Term_* body = tm.make_leq(v, x);
  const Term_* all = tm.make_forall(v, body);
  EXPECT_EQ(all->get_symbol(), tm.make_forall_symbol(tm.int_type));
  EXPECT_EQ(all->to_str(), "(`forall_int` '1 (`<=_int` '1 x))");
  EXPECT_EQ(tm.make_forall(v, body), all);
  const Term_* ex = tm.make_exists(v, body);
  EXPECT_TRUE(tm.is_exists(ex->get_symbol()));
  EXPECT_EQ(error_of([&] { tm.make_exists(v, x); }),
            "type error. term x has type Int, but Bool was expected. (make_exists)");
}

TEST(TermManagerKeys, OrderMattersInKeys) {
  using Index2 = TermManager::BVIndex2;
  using Cast = TermManager::FPFormatCast;
  TermManager::Index2Map concat;
  concat[Index2{3, 5, 8}] = nullptr;
  EXPECT_FALSE(concat.contains(Index2{5, 3, 8}));
  const Cast there{8, 23, 11, 52};
  const Cast back{11, 52, 8, 23};
  // Swapping source and target format gives the same hash, which a hash map tolerates as long as
  // equality tells the keys apart, as the next check requires.
  EXPECT_EQ(there.hash(), back.hash());
  EXPECT_FALSE(there == back);
  // The first number goes into the upper 32 bits and the second into the lower, so 8, 23 hashes to
  // 34359738391.
  EXPECT_EQ(TermManager::FormatHash()(brox::IEEEFloat::format(8, 23)), (8ull << 32) | 23);
}

TEST(TermManagerLife, DestroysEverythingAndLeavesTheSimplifier) {
  // The simplifier lives on the stack outside the inner block and outlives the manager, which only
  // borrows the pointer and must not delete it. It is never called, as simplify_enabled stays off.
  FixedSimplifier simp;
  {
    TermManager tm;
    tm.simplifier = &simp;
    const Term_* a = tm.make_constant(tm.make_symbol("a", tm.get_bv_type(16)));
    tm.make_equal(a, a);
    tm.make_number(QNumber().from_str("1/98765432109876543210"));
    tm.make_int_modular_congruence_symbol(QNumber(12));
  }
  EXPECT_EQ(simp.calls, 0);
}

}  // namespace
