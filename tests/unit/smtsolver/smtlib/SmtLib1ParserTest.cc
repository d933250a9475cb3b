/*
 * Feeds SMT-LIB 1 benchmark texts to the parser and checks the returned term, the logic and status
 * it kept, and the exact error text. The fixture holds one term manager and one parser for a whole
 * test, so symbols declared by one read are still in the signature for the next. Expected formulas
 * are built through the same term manager and compared by pointer, which relies on equal terms
 * being the same object. The last two tests also print terms and read the printed text back.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "smtsolver/operations/StdTermSimplifier.h"
#include "smtsolver/smtlib/SmtLib1Parser.h"
#include "smtsolver/terms/Signature.h"
#include "smtsolver/terms/SmtLibTermPrinter.h"
#include "smtsolver/terms/TermManager.h"

namespace {

using brox::SmtLib1Parser;
using brox::Term_;
using brox::TermManager;

struct Smt1Reader : ::testing::Test {
  Smt1Reader() {
    // Parsed terms and the expected terms built by hand both pass through this simplifier; without
    // that the pointer comparisons could see two forms of one formula.
    tm.simplifier = &simpl;
    tm.simplify_enabled = true;
  }
  const Term_* read(const std::string& text) {
    std::istringstream in(text);
    return p.parse(in);
  }
  // Only brox::Exception is turned into text; anything else escapes and fails the test. The marker
  // for success equals none of the expected messages.
  std::string error(const std::string& text) {
    try {
      read(text);
    } catch (const brox::Exception& e) {
      return e.what();
    }
    return "<no error>";
  }
  const Term_* con(const char* name) { return tm.make_constant(tm.signature->get_symbol(name)); }

  // Must stay the first member: the simplifier and the parser are built with its address and are
  // destroyed before it.
  TermManager tm;
  brox::StdTermSimplifier simpl{&tm};
  SmtLib1Parser p{&tm};
};

TEST_F(Smt1Reader, FormulaConjoinedWithAssumptionsInReadingOrder) {
  EXPECT_EQ(read("(benchmark b :formula true)"), tm.true_term);
  EXPECT_EQ(read("(benchmark b :status sat)"), tm.true_term);
  EXPECT_EQ(p.get_status(), 2);
  // The formula leads wherever it stands in the text, and the assumptions follow in their own
  // order: a1, f0, a2 gives ((f0 and a1) and a2).
  const Term_* f =
      read("(benchmark b :extrapreds ((a1) (a2) (f0)) :assumption a1 :formula f0 :assumption a2)");
  EXPECT_EQ(f, tm.make_and(tm.make_and(con("f0"), con("a1")), con("a2")));
  // Without a formula the assumptions are conjoined to true.
  EXPECT_EQ(read("(benchmark b :extrapreds ((a1)) :assumption a1)"),
            tm.make_and(tm.true_term, con("a1")));
}

TEST_F(Smt1Reader, DeclarationsSortsAndNumerals) {
  const Term_* f = read(
      "(benchmark b :logic QF_AUFBV :extrasorts (S) :extrafuns ((x BitVec[32]) (m Array[32:8])\n"
      " (s S) (g S S Int) (n Int) (h BitVec[4]) (k BitVec[8])) :extrapreds ((q S Int))\n"
      " :formula (and (= (select m x) bv5[8]) (= h bvbin0101)\n"
      "  (= k bvhex0F) (q s (g s s)) (= n 42)))");
  ASSERT_NE(f, nullptr);
  const brox::Symbol* x = tm.signature->get_symbol("x");
  EXPECT_EQ(x->get_output_type(), tm.get_bv_type(32));
  // Array[32:8] is read as index width, then element width.
  EXPECT_EQ(tm.signature->get_symbol("m")->get_output_type(),
            tm.get_array_type(tm.get_bv_type(32), tm.get_bv_type(8)));
  // With true as second argument the look-up gives null for an unknown name instead of a new sort,
  // so the check below really shows that the benchmark declared S.
  const brox::DataType* s = tm.get_simple_type("S", true);
  ASSERT_NE(s, nullptr);
  // For a function the last sort listed is the result, so (g S S Int) takes two arguments. For a
  // predicate each sort is an argument and the result is Bool.
  EXPECT_EQ(tm.signature->get_symbol("g")->get_type(), tm.get_function_type({s, s}, tm.int_type));
  EXPECT_EQ(tm.signature->get_symbol("q")->get_type(),
            tm.get_function_type({s, tm.int_type}, tm.bool_type));
  const std::string text = f->to_str();
  // Value and width of the literals: bv5[8] gives 5_8, the four binary digits of bvbin0101 give
  // 5_4, and the two hex digits of bvhex0F give 15_8.
  for (const char* part : {"5_8", "5_4", "15_8"}) {
    EXPECT_NE(text.find(part), std::string::npos) << part << " in " << text;
  }
}

TEST_F(Smt1Reader, QfAxArraysOnlyAfterTheLogic) {
  // Attributes take effect in reading order, so a logic named after the declarations comes too
  // late to supply Index.
  EXPECT_EQ(error("(benchmark b :extrafuns ((i Index)) :logic QF_AX)"),
            "unknown sort: Index (line: 1)");
  ASSERT_NE(read("(benchmark b :logic QF_AX :extrafuns ((a Array) (i Index) (e Element))\n"
                 ":formula (= (select a i) e))"),
            nullptr);
  // Under QF_AX the bare name Array stands for arrays from Index to Element.
  EXPECT_EQ(
      tm.signature->get_symbol("a")->get_output_type(),
      tm.get_array_type(tm.get_simple_type("Index", true), tm.get_simple_type("Element", true)));
  // A later benchmark starts from the built-in sorts again.
  EXPECT_EQ(error("(benchmark b :extrafuns ((j Index)))"), "unknown sort: Index (line: 1)");
}

TEST_F(Smt1Reader, LetAndFletBindForTheBodyOnly) {
  const Term_* f = read(
      "(benchmark b :extrasorts (U2) :extrafuns ((a U2) (f U2 U2) (x Int))\n"
      " :extrapreds ((p U2 U2))\n"
      " :formula (and (let (?y (f a)) (p ?y ?y)) (flet ($q (> x 0)) (and $q $q))))");
  // The same formula written out without bindings.
  const Term_* plain = read("(benchmark b :formula (and (p (f a) (f a)) (and (> x 0) (> x 0))))");
  // The second text declares nothing, since p, f, a and x are still in the signature. Pointer
  // equality shows that ?y and $q were replaced by their values and left no trace in the term.
  EXPECT_EQ(f, plain);
  // The second ?v stands after the let has closed, so it is unbound there; only the name is looked
  // for in the message.
  EXPECT_NE(
      error("(benchmark b :extrafuns ((c Int)) :formula (and (let (?v c) (= ?v c)) (= ?v c)))")
          .find("?v"),
      std::string::npos);
}

TEST_F(Smt1Reader, LogicStatusAndIgnoredAttributes) {
  // The escaped brace and the escaped quotes must not end their values early, or :status would be
  // swallowed or misread.
  read(
      "(benchmark b :logic QF_BV[32] :source { two\nlines \\} } :notes \"say \\\"hi\\\"\"\n"
      ":status unsat :formula true)");
  EXPECT_EQ(p.get_logic(), "QF_BV[32]");
  EXPECT_EQ(p.get_status(), 1);
  read("(benchmark b :status unknown)");
  EXPECT_EQ(p.get_status(), 0);
  // Logic and status belong to the latest benchmark: the previous read's QF_BV[32] is gone.
  EXPECT_EQ(p.get_logic(), "");
}

TEST_F(Smt1Reader, Errors) {
  struct Case {
    const char* text;
    // Null when only the line suffix is checked and the wording is left open.
    const char* message;
  };
  const Case cases[] = {
      {"(bench b :formula true)", "syntax error (line: 1)"},
      {"(benchmark b)", "syntax error (line: 1)"},
      {"", "syntax error (line: 1)"},
      {"(benchmark b :formula true) x", "syntax error (line: 1)"},
      {"(benchmark b :source word)", "syntax error (line: 1)"},
      {"(benchmark b :status valid)", "unrecognized status: valid (line: 1)"},
      {"(benchmark b :extrasorts (Int))", "a sort with name `Int' is already present (line: 1)"},
      {"(benchmark b :extrafuns ((x Int[8])))", "only BitVec sort can have a width (line: 1)"},
      {"(benchmark b :extrafuns ((x BitVec[8:8])))",
       "only Array sort can have [w1:w2] widths (line: 1)"},
      {"(benchmark b :extrafuns ((x Foo)))", "unknown sort: Foo (line: 1)"},
      {"(benchmark b :formula true :formula false)",
       "only one :formula section can be present (line: 1)"},
      {"(benchmark b :extrafuns ((n Int)) :formula n)",
       "formula must be a predicate (term: n) (line: 1)"},
      {"(benchmark b :extrafuns ((n Int)) :assumption n)",
       "assumptions must be predicates (term: n) (line: 1)"},
      // Line ends in comments, strings and braced values all count.
      {"; one\n(benchmark b :notes \"x\ny\" :source {\n}\n\n :status maybe)",
       "unrecognized status: maybe (line: 6)"},
      {"(benchmark b :formula (undeclared_thing))", nullptr},
  };
  for (const Case& c : cases) {
    const std::string got = error(c.text);
    if (c.message == nullptr) {
      EXPECT_NE(got.find("(line: 1)"), std::string::npos) << c.text << ": " << got;
    } else {
      EXPECT_EQ(got, c.message) << c.text;
    }
  }
  // The attributes before the bad opening word are handled all the same.
  EXPECT_EQ(error("(bench b :extrasorts (Seen))"), "syntax error (line: 1)");
  // An error does not undo the declarations read before it.
  EXPECT_NE(tm.get_simple_type("Seen", true), nullptr);
  // After an error the reader reads the next benchmark normally.
  EXPECT_EQ(read("(benchmark b :formula false)"), tm.false_term);
}

TEST_F(Smt1Reader, ExtraSortKnownToTheTermManagerIsReused) {
  read("(benchmark b :extrasorts (V) :extrafuns ((v V)))");
  const brox::DataType* v = tm.get_simple_type("V", true);
  // A second parser knows nothing of the first one's benchmark, but shares its term manager.
  // Finding V there must yield the same sort, not the "already present" error that Int gets.
  SmtLib1Parser other(&tm);
  std::istringstream in("(benchmark c :extrasorts (V) :extrafuns ((w V)))");
  other.parse(in);
  EXPECT_EQ(tm.signature->get_symbol("w")->get_output_type(), v);
}

// The writer spells constant arrays by their sorts, const over Int and
// const[m:n] over bit-vectors; its benchmark reads back as the same formula.
TEST_F(Smt1Reader, ConstantArraysReadBackAsWritten) {
  const brox::DataType* ints = tm.get_array_type(tm.int_type, tm.int_type);
  const brox::DataType* bvs = tm.get_array_type(tm.get_bv_type(4), tm.get_bv_type(8));
  const Term_* a = tm.make_constant(tm.make_symbol("a", ints));
  const Term_* b = tm.make_constant(tm.make_symbol("b", bvs));
  const Term_* e = tm.make_constant(tm.make_symbol("e", tm.get_bv_type(8)));
  const Term_* f = tm.make_and(tm.make_equal(a, tm.make_array_const(ints, tm.make_number(0))),
                               tm.make_equal(b, tm.make_array_const(bvs, e)));
  brox::SmtLib1TermPrinter printer(&tm, nullptr, "", "");
  std::ostringstream text;
  printer.print_formula(text, f);
  EXPECT_NE(text.str().find("(const 0)"), std::string::npos) << text.str();
  EXPECT_NE(text.str().find("const[4:8]"), std::string::npos) << text.str();
  // Pointer equality holds only if the sorts of both constant arrays are recovered exactly, from
  // the context for (const 0) and from the widths for const[4:8].
  EXPECT_EQ(read(text.str()), f) << text.str();
  EXPECT_EQ(error("(benchmark b :formula (= (select (const 0 1) 0) 0))"),
            "ERROR: const takes exactly 1 arguments (2 given) (line: 1)");
  EXPECT_EQ(error("(benchmark b :extrafuns ((e BitVec[8])) :formula (= (select (const[0:8] e) "
                  "bv0[1]) e))"),
            "ERROR: const widths must be positive (line: 1)");
}

// pi and the transcendental functions are written under their own names;
// the benchmark reads back as the same formula. A benchmark that declares
// a pi of its own keeps that symbol.
TEST_F(Smt1Reader, TranscendentalsReadBackAsWritten) {
  const Term_* x = tm.make_constant(tm.make_symbol("x", tm.rat_type));
  const Term_* pi = tm.make_pi();
  const Term_* terms[] = {pi,
                          tm.make_exp(x),
                          tm.make_sin(tm.make_plus(x, pi)),
                          tm.make_log(x),
                          tm.make_pow(x, tm.make_number(3)),
                          tm.make_asin(tm.make_times(pi, x))};
  brox::SmtLib1TermPrinter printer(&tm, nullptr, "", "");
  for (const Term_* t : terms) {
    // A benchmark formula must be a predicate, so each real-valued term is wrapped in a
    // comparison.
    const Term_* f = tm.make_leq(t, tm.make_number(2));
    std::ostringstream text;
    printer.print_formula(text, f);
    EXPECT_EQ(read(text.str()), f) << text.str();
  }
  const Term_* own = read("(benchmark b :extrafuns ((pi Real)) :formula (< pi 3))");
  // Strict comparison has no form of its own here: pi < 3 becomes not (3 <= pi).
  EXPECT_EQ(own, tm.make_not(tm.make_leq(tm.make_number(3), con("pi"))));
  EXPECT_NE(con("pi"), pi);
}

}  // namespace
