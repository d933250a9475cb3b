/*
 * Checks the text that the SMT-LIB 1 and 2 printers produce and whether the project's own parsers
 * read it back as the same terms. The first half compares exact strings for numerals, names,
 * single expressions and whole documents, with labels taken from term ids. The round-trip tests
 * print a term, parse the text in the same manager, where the result must be the same pointer, or
 * in a fresh one, where text or a rebuilt formula is compared.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "smtsolver/foundation/Configuration.h"
#include "smtsolver/operations/StdTermSimplifier.h"
#include "smtsolver/smtlib/SmtLib1Parser.h"
#include "smtsolver/smtlib/SmtLib2Parser.h"
#include "smtsolver/terms/SmtLibTermPrinter.h"
#include "smtsolver/terms/TermManager.h"
#include "smtsolver/terms/TermOutput.h"

namespace {

using brox::Configuration;
using brox::SmtLib1TermPrinter;
using brox::SmtLib2Parser;
using brox::SmtLib2TermPrinter;
using brox::Term_;
using brox::TermList;
using brox::TermManager;

struct PrinterTest : ::testing::Test {
  const Term_* con(const char* name, const brox::DataType* sort) {
    return tm.make_constant(tm.make_symbol(name, sort));
  }
  // Prints a bare expression without declarations. With share off, repeated subterms are written
  // out in full instead of being bound by let.
  std::string atom(const Term_* t, bool share = true) {
    SmtLib2TermPrinter printer(&tm, nullptr, "", "", true);
    std::ostringstream out;
    printer.print_atom(out, t, share);
    return out.str();
  }

  // No simplifier is attached, so the terms keep the shape in which the tests build them and the
  // expected strings can be exact.
  TermManager tm;
};

TEST_F(PrinterTest, Numerals) {
  // The formats are 0 for decimal, 1 for binary and 2 for hexadecimal; with no options at all the
  // printer writes binary.
  Configuration::Printer dec, bin, hex;
  dec.bv_number_format = 0;
  bin.bv_number_format = 1;
  hex.bv_number_format = 2;
  struct Case {
    const Configuration::Printer* options;
    long value;
    uint64_t width;
    const char* text;
  };
  // A hexadecimal digit stands for 4 bits, so width 6 falls back to binary: 5 becomes #b000101.
  // Leading zeros fill the width: 171 is ab in hexadecimal and needs three digits in 12 bits,
  // giving #x0ab.
  const Case cases[] = {
      {nullptr, 5, 4, "#b0101"}, {&bin, 5, 4, "#b0101"},   {&hex, 5, 4, "#x5"},
      {&dec, 5, 4, "(_ bv5 4)"}, {&hex, 5, 6, "#b000101"}, {&hex, 0, 8, "#x00"},
      {&hex, 171, 12, "#x0ab"},
  };
  for (const Case& c : cases) {
    SmtLib2TermPrinter printer(&tm, c.options, "", "", true);
    EXPECT_EQ(printer.to_smtlib(tm.make_bv_number(c.value, c.width)->get_symbol()), c.text)
        << c.text;
  }
  SmtLib2TermPrinter two(&tm, nullptr, "", "", true);
  SmtLib1TermPrinter one(&tm, nullptr, "", "");
  // The sign is written around the whole fraction, since SMT-LIB has no negative literals; version
  // 1 uses ~ for it.
  const brox::QNumber q(-3, 4);
  EXPECT_EQ(two.to_smtlib(q), "(- (/ 3 4))");
  EXPECT_EQ(one.to_smtlib(q), "(~ (/ 3 4))");
  EXPECT_EQ(two.to_smtlib(brox::QNumber(-7)), "(- 7)");
  EXPECT_EQ(two.to_smtlib(tm.make_number(brox::QNumber(5, 2))->get_symbol()), "(/ 5 2)");
  EXPECT_EQ(one.to_smtlib(tm.make_bv_number(5, 4)->get_symbol()), "bv5[4]");
  // Floating point: bit strings by default, special values indexed.
  EXPECT_EQ(two.to_smtlib(tm.make_fp_bits_number(brox::QNumber(0x3C00), 5, 10)->get_symbol()),
            "(fp #b0 #b01111 #b0000000000)");
  // The makers take the fraction width without the hidden bit, while SMT-LIB counts it, so 10 is
  // printed as 11.
  EXPECT_EQ(two.to_smtlib(tm.make_fp_plus_inf(5, 10)->get_symbol()), "(_ +oo 5 11)");
  EXPECT_EQ(two.to_smtlib(tm.make_fp_nan(5, 10)->get_symbol()), "(_ NaN 5 11)");
  EXPECT_EQ(two.to_smtlib(tm.make_fprounding_zero()->get_symbol()), "RTZ");
}

TEST_F(PrinterTest, UserNames) {
  SmtLib2TermPrinter two(&tm, nullptr, "", "", true);
  SmtLib1TermPrinter one(&tm, nullptr, "", "");
  struct Case {
    const char* name;
    const char* smtlib2;
    const char* smtlib1;
  };
  // Version 2 puts names that are not simple symbols between bars and escapes a bar inside.
  // Version 1 has no quoting, so an odd character becomes _h, its decimal code and _, and a name
  // not starting with a letter gets an underscore in front: @abc gives _ + _h64_ + abc. The code
  // is that of a signed char, so byte e9 is 233 - 256 = -23.
  const Case cases[] = {
      {"x.y-z", "x.y-z", "x.y_h45_z"},
      {"@abc", "@abc", "__h64_abc"},
      {"a b", "|a b|", "a_h32_b"},
      {"1x", "|1x|", "_1x"},
      {"f(x)", "|f(x)|", "f_h40_x_h41_"},
      {"a|b", "|a\\|b|", "a_h124_b"},
      {"\xe9t\xe9", "|\xe9t\xe9|", "__h-23_t_h-23_"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(two.to_smtlib(std::string(c.name)), c.smtlib2) << c.name;
    EXPECT_EQ(one.to_smtlib(std::string(c.name)), c.smtlib1) << c.name;
  }
  const brox::DataType* u = tm.get_simple_type("U", false);
  EXPECT_EQ(two.to_smtlib(u), "|U|");
  // A name starting with @ is written with its sort when printed as a symbol, unlike the plain
  // name @abc above.
  EXPECT_EQ(two.to_smtlib(tm.make_symbol("@2", u)), "(as @2 |U|)");
  EXPECT_EQ(two.to_smtlib(tm.get_array_type(tm.int_type, tm.get_bv_type(8))),
            "(Array Int (_ BitVec 8))");
  // As with the special values, 23 fraction bits are printed as 24.
  EXPECT_EQ(two.to_smtlib(tm.get_fp_type(8, 23)), "(_ FloatingPoint 8 24)");
  EXPECT_EQ(one.to_smtlib(tm.get_array_type(tm.get_bv_type(4), tm.get_bv_type(8))), "Array[4:8]");
  // Version 2 has no separate connective for equivalence and uses equality.
  EXPECT_EQ(one.to_smtlib(tm.iff_symbol), "iff");
  EXPECT_EQ(two.to_smtlib(tm.iff_symbol), "=");
}

TEST_F(PrinterTest, SingleExpressionBindsRepeatedSubterms) {
  const Term_* x = con("x", tm.int_type);
  const Term_* y = con("y", tm.int_type);
  const Term_* p = con("p", tm.bool_type);
  const Term_* sum = tm.make_plus(x, y);
  const Term_* twice = tm.make_leq(sum, sum);
  // A sum repeated two or three times stays inline, an atom repeated twice is
  // bound; constants never are.
  EXPECT_EQ(atom(twice), "(<= (+ x y) (+ x y))");
  // sum occurs four times here, twice in the first atom and twice inside the inner addition, which
  // is enough to bind it.
  const Term_* four = tm.make_and(tm.make_leq(sum, sum), tm.make_leq(y, tm.make_plus(sum, sum)));
  // Labels are built from term ids, so the expected text takes them from the terms instead of
  // fixing numbers.
  const std::string label = ".def_" + std::to_string(sum->get_id());
  EXPECT_EQ(atom(four), "(let ((" + label + " (+ x y))) (and (<= " + label + " " + label +
                            ") (<= y (+ " + label + " " + label + "))))");
  // The atom twice is shared by both conjunctions and gets a label; within its definition sum
  // appears two times and stays inline.
  const Term_* both = tm.make_or(tm.make_and(p, twice), tm.make_and(tm.make_not(p), twice));
  const std::string l2 = ".def_" + std::to_string(twice->get_id());
  EXPECT_EQ(atom(both), "(let ((" + l2 + " (<= (+ x y) (+ x y)))) (or (and p " + l2 +
                            ") (and (not p) " + l2 + ")))");
  EXPECT_EQ(atom(both, false),
            "(or (and p (<= (+ x y) (+ x y))) (and (not p) (<= (+ x y) (+ x y))))");
  // Bindings over a quantified variable go inside its quantifier.
  const Term_* v = tm.make_named_variable("v", tm.int_type);
  // body_atom contains v and is used twice. A let outside the forall would mention v where it is
  // not bound.
  const Term_* body_atom = tm.make_leq(v, tm.make_plus(v, x));
  const Term_* q = tm.make_forall(v, tm.make_and(body_atom, tm.make_not(body_atom)));
  const std::string l3 = ".def_" + std::to_string(body_atom->get_id());
  EXPECT_EQ(atom(q), "(forall ((v Int)) (let ((" + l3 + " (<= v (+ v x)))) (and " + l3 + " (not " +
                         l3 + "))))");
}

TEST_F(PrinterTest, TermOutputRecords) {
  const Term_* x = con("x", tm.int_type);
  const Term_* r = con("r", tm.rat_type);
  std::ostringstream out;
  const TermList none;
  // x is an integer and r a real, so make_leq wraps x in to_real, which the printed text shows.
  // The lists are named variables because the output records take their addresses.
  const TermList two{x, tm.make_leq(x, r)};
  out << brox::outterm(&tm, nullptr) << "|" << brox::outtermlist(&tm, &none) << "|"
      << brox::outtermlist(&tm, &two) << "|"
      << brox::outshallowterm(&tm, tm.make_number(brox::QNumber(-1, 2)));
  EXPECT_EQ(out.str(), "<NULL>|[ ]|[ x (<= (to_real x) r) ]|(- (/ 1 2))");
}

TEST_F(PrinterTest, Documents) {
  const brox::DataType* u = tm.get_simple_type("U", false);
  const brox::Symbol* f = tm.make_symbol("f", tm.get_function_type({u}, u));
  const Term_* x = con("x", u);
  const Term_* p = con("p", tm.bool_type);
  const Term_* fx = tm.make_uninterpreted_function(f, {x});
  const Term_* eq = tm.make_equal(fx, x);
  const Term_* formula = tm.make_and(p, eq);
  // Labels of the three compound terms: e for the equation, a for the conjunction, g for the
  // application of f.
  const std::string e = ".def_" + std::to_string(eq->get_id());
  const std::string a = ".def_" + std::to_string(formula->get_id());
  const std::string g = ".def_" + std::to_string(fx->get_id());
  // Sorts come before the functions that use them, and all declarations before the formula.
  const std::string header =
      "(set-logic QF_UF)\n(set-info :status sat)\n(set-info :source |printed by Quendle|)\n"
      "(declare-sort |U| 0)\n(declare-fun f (|U|) |U|)\n(declare-fun x () |U|)\n"
      "(declare-fun p () Bool)\n";
  {
    // The last argument selects the form of the document: with true each shared term becomes a
    // define-fun, here g, e and a in the order they depend on each other.
    SmtLib2TermPrinter printer(&tm, nullptr, "QF_UF", "sat", true);
    std::ostringstream out;
    printer.print_formula(out, formula);
    EXPECT_EQ(out.str(), header + "(define-fun " + g + " () |U| (f x))\n(define-fun " + e +
                             " () Bool (= " + g + " x))\n(define-fun " + a + " () Bool (and p " +
                             e + "))\n(assert " + a + ")\n");
  }
  {
    // With false the same terms become nested lets inside one assert. The four closing parentheses
    // end three lets and the assert.
    SmtLib2TermPrinter printer(&tm, nullptr, "QF_UF", "sat", false);
    std::ostringstream out;
    printer.print_formula(out, formula);
    EXPECT_EQ(out.str(), header + "(assert (let ((" + g + " (f x)))\n(let ((" + e + " (= " + g +
                             " x)))\n(let ((" + a + " (and p " + e + ")))\n" + a + "))))\n");
  }
  {
    // A user symbol named like a label makes the label longer.
    tm.make_symbol(g, tm.bool_type);
    // The clashing symbol does not occur in fx; being present in the manager is enough for the
    // label to gain an underscore.
    SmtLib2TermPrinter printer(&tm, nullptr, "", "", true);
    std::ostringstream out;
    printer.print_term(out, fx, false);
    EXPECT_EQ(out.str(), "(let ((" + g + "_ (f x))) " + g + "_)");
  }
  {
    // Version 1 separates terms from formulas: terms are bound by let with labels starting with ?,
    // formulas by flet with $, and p is declared as a predicate. The status is empty, so no status
    // line is printed.
    SmtLib1TermPrinter printer(&tm, nullptr, "QF_UF", "");
    std::ostringstream out;
    printer.print_formula(out, tm.make_or(p, eq));
    const std::string o = std::to_string(tm.make_or(p, eq)->get_id());
    EXPECT_EQ(out.str(),
              "(benchmark unnamed\n:logic QF_UF\n:source { printed by Quendle }\n"
              ":extrasorts (U0)\n:extrafuns ((f U0 U0))\n:extrafuns ((x U0))\n"
              ":extrapreds ((p))\n\n:formula\n(let (?.def_" +
                  std::to_string(fx->get_id()) + " (f x))\n(flet ($.def_" +
                  std::to_string(eq->get_id()) + " (= ?.def_" + std::to_string(fx->get_id()) +
                  " x))\n(flet ($.def_" + o + " (or p $.def_" + std::to_string(eq->get_id()) +
                  "))\n\n$.def_" + o + "\n)))\n)\n");
  }
}

// Every script read with simplification on and printed back in each form
// reads again to the same terms, and prints to the same text twice.
TEST(PrinterRoundTrip, ReadPrintRead) {
  const char* script =
      "(declare-sort U 0)(declare-fun f (U Int) U)(declare-fun g (Int) Real)\n"
      "(declare-fun |odd name| () Int)(declare-fun a () (Array Int Int))(declare-fun b () Bool)\n"
      "(declare-fun u () U)(declare-fun v () U)(declare-fun r () Real)\n"
      "(define-fun h ((k Int)) Int (+ k |odd name| 1))\n"
      "(assert (let ((s (f u (h 2)))) (and (= s v) (not (= s u)) b)))\n"
      "(assert (< (* 3 (g (h 4))) (+ r (/ 3 4) (- (/ 1 3)))))\n"
      "(assert (= (select (store a 1 (h 1)) 2) (ite b (h 0) (div |odd name| 3))))\n"
      "(assert (or (distinct u v (f v 0)) ((_ divisible 3) (h 5))))\n"
      "(assert (forall ((z Int)) (exists ((w Int)) (> (+ z w) (h z)))))\n"
      "(assert (= (store ((as const (Array Int Int)) 0) 1 2) a))\n";
  TermManager tm;
  // Attached before reading, so that a term printed and read back is simplified in the same way as
  // the first time.
  brox::StdTermSimplifier simpl(&tm);
  tm.simplifier = &simpl;
  tm.simplify_enabled = true;
  SmtLib2Parser reader(&tm);
  std::istringstream in(script);
  const TermList terms = reader.parse_list(in);
  // Only the six assertions count; declarations and the definition of h add no term.
  ASSERT_EQ(terms.size(), 6u);

  // Form 0 is a document with definitions, form 1 a document with lets, form 2 a single atom and
  // form 3 a single term. The last two print no declarations or assert, so the assert is added
  // here.
  auto print = [&](TermManager& m, const Term_* t, int form) {
    std::ostringstream out;
    SmtLib2TermPrinter printer(&m, nullptr, "", "", form != 1);
    if (form == 0 || form == 1) {
      printer.print_formula(out, t);
    } else {
      out << "(assert ";
      if (form == 2) {
        printer.print_atom(out, t, true);
      } else {
        printer.print_term(out, t, true);
      }
      out << ")";
    }
    return out.str();
  };
  for (int form = 0; form < 4; ++form) {
    for (const Term_* t : terms) {
      // Reading a quantified formula again in tm would give a differently named bound variable, so
      // it is handled after the loop.
      if (tm.is_quantifier(t->get_symbol())) continue;
      const std::string text = print(tm, t, form);
      EXPECT_EQ(print(tm, t, form), text);
      // The new parser works on the same manager. Forms 2 and 3 need this, as their text uses
      // symbols it does not declare, and it allows the pointer comparison below.
      SmtLib2Parser again(&tm);
      std::istringstream back(text);
      const TermList read = again.parse_list(back);
      ASSERT_EQ(read.size(), 1u) << text;
      EXPECT_EQ(read[0], t) << "form " << form << ":\n" << text;
    }
  }
  // Bound variables are renamed apart in one manager, so a quantified formula
  // goes to a fresh one and must print the same there.
  const Term_* q = terms[4];
  ASSERT_TRUE(tm.is_quantifier(q->get_symbol()));
  TermManager fresh;
  SmtLib2Parser other(&fresh);
  // Form 0 is used because a fresh manager needs the declarations. The copy is then compared as an
  // expression, since pointers of two managers cannot agree.
  std::istringstream doc(print(tm, q, 0));
  const TermList copied = other.parse_list(doc);
  ASSERT_EQ(copied.size(), 1u);
  EXPECT_EQ(print(fresh, copied[0], 2), print(tm, q, 2));
  SmtLib2TermPrinter lets(&tm, nullptr, "", "", false);
  std::ostringstream out;
  // A document in let form refuses a quantified formula, while the form with definitions accepted
  // it just above.
  EXPECT_THROW(lets.print_formula(out, q), brox::TermPrinter::error);
}

// User symbols named like a reader's own constants (pi, true, ...) are
// written renamed, one to one, so that the document reads back with the
// constants and each user symbol apart, in a fresh manager and in the one
// that holds them.
TEST(PrinterRoundTrip, UserSymbolsNamedLikeTheReadersConstants) {
  struct Case {
    bool smtlib1;
    const char* pi;
    const char* pi_quote;
    const char* truth;
    const char* rne;
  };
  // Version 2 adds a quote to a reserved name, and also to a name that looks like an already
  // renamed one: pi becomes pi' and the user's own pi' becomes pi'', so the two stay apart.
  // Version 1 encodes the quote by its code 39 and leaves RNE as it is.
  const Case cases[] = {{false, "pi'", "pi''", "true'", "RNE'"},
                        {true, "pi_h39_", "pi_h39__h39_", "true_h39_", "RNE"}};
  for (const Case& c : cases) {
    // Builds the formula with any set of names, so the same code makes the original and the
    // renamed one. make_pi is the built-in constant, which must not mix with the user symbol of
    // that name.
    auto formula = [](TermManager& m, const char* pi, const char* pi_quote, const char* truth,
                      const char* rne) {
      auto con = [&m](const char* name, const brox::DataType* sort) {
        return m.make_constant(m.make_symbol(name, sort));
      };
      const Term_* sum = m.make_plus(con(pi_quote, m.rat_type), con(rne, m.rat_type));
      return m.make_and(m.make_leq(con(pi, m.rat_type), m.make_pi()),
                        m.make_and(m.make_leq(sum, m.make_pi()), con(truth, m.bool_type)));
    };
    TermManager tm;
    const Term_* t = formula(tm, "pi", "pi'", "true", "RNE");
    std::ostringstream out;
    if (c.smtlib1) {
      SmtLib1TermPrinter(&tm, nullptr, "", "").print_formula(out, t);
    } else {
      SmtLib2TermPrinter(&tm, nullptr, "", "", false).print_formula(out, t);
    }
    // Both parsers are temporary and differ in type, so each branch returns the parsed term, which
    // belongs to m.
    auto read = [&](TermManager& m) {
      std::istringstream in(out.str());
      if (c.smtlib1) return brox::SmtLib1Parser(&m).parse(in);
      return SmtLib2Parser(&m).parse(in);
    };
    TermManager fresh;
    EXPECT_EQ(read(fresh), formula(fresh, c.pi, c.pi_quote, c.truth, c.rne)) << out.str();
    // The result in tm is not t: the printed pi' now names the symbol pi', so the expected formula
    // is the renamed one here as well.
    const Term_* again = read(tm);
    EXPECT_EQ(again, formula(tm, c.pi, c.pi_quote, c.truth, c.rne)) << out.str();
  }
}

// Bit-vector numerals in every printed format (decimal, binary, and
// hexadecimal where the width allows it) read back as the same numeral.
TEST(PrinterRoundTrip, BitVectorNumeralsInEveryFormat) {
  TermManager tm;
  brox::StdTermSimplifier simpl(&tm);
  tm.simplifier = &simpl;
  tm.simplify_enabled = true;
  const Term_* v = tm.make_constant(tm.make_symbol("v", tm.get_bv_type(12)));
  const Term_* w = tm.make_constant(tm.make_symbol("w", tm.get_bv_type(6)));
  // The last numeral has 6 bits, which is no multiple of 4, so the hexadecimal format prints it in
  // binary. 0 and 4095 are the two ends of the 12-bit range.
  const Term_* numerals[] = {tm.make_bv_number(171, 12), tm.make_bv_number(0, 12),
                             tm.make_bv_number(4095, 12), tm.make_bv_number(5, 6)};
  for (int format = 0; format < 3; ++format) {
    Configuration::Printer options;
    options.bv_number_format = format;
    SmtLib2TermPrinter printer(&tm, &options, "", "", true);
    for (const Term_* n : numerals) {
      // The constant is chosen by the sort of the numeral, as both sides of the equality need the
      // same width.
      const Term_* atom = tm.make_equal(n->get_type() == v->get_type() ? v : w, n);
      std::ostringstream out;
      out << "(assert ";
      printer.print_atom(out, atom, true);
      out << ")";
      // Reads into the manager that made the atom, so v and w are known without declarations and
      // the result can be compared by pointer.
      SmtLib2Parser reader(&tm);
      std::istringstream in(out.str());
      const TermList back = reader.parse_list(in);
      ASSERT_EQ(back.size(), 1u) << out.str();
      EXPECT_EQ(back[0], atom) << "format " << format << ": " << out.str();
    }
  }
}

}  // namespace
