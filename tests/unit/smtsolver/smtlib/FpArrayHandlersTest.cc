// The SMT-LIB 2 handlers of the array and floating-point operators: results
// compared with the term manager's own constructions, and the messages of
// malformed applications.
#include <gtest/gtest.h>

#include <string>

#include "smtsolver/foundation/QNumber.h"
#include "unit/smtsolver/preprocessing/solver_fixture.h"
#include "unit/smtsolver/smtlib/handler_names.h"

namespace {

using brox::Term_;

// Reads terms through the SMT-LIB 2 reader and compares them, by pointer, with terms built
// directly on the same term manager. This works because the manager returns one shared term for
// equal constructions.
struct FpArrayHandlersTest : SolverFixture {
  FpArrayHandlersTest() {
    // Simplification is off before anything is read, so both sides keep the shape in which they
    // were built and a comparison shows which constructor the handler chose.
    tm.simplify_enabled = false;
    // s, e and f have the widths 1, 8 and 23 of the three parts of a Float32. None of the
    // constants is a literal, so handlers cannot fold them into numerals.
    read(
        "(declare-fun s () (_ BitVec 1)) (declare-fun n () Int) (declare-fun y () Real)"
        "(declare-fun r () RoundingMode) (declare-fun b () (_ BitVec 32))"
        "(declare-fun p () Float32) (declare-fun q () Float32) (declare-fun u () Float32)"
        "(declare-fun e () (_ BitVec 8)) (declare-fun f () (_ BitVec 23))"
        "(declare-fun a () (Array Int Int))");
  }
  // The error text of reading the term, or "" when it reads.
  std::string error(const std::string& text) {
    // Only the library's own exceptions become text. A term that reads without error gives "", in
    // which no expected message can be found, so a missing error fails the test.
    try {
      term(text);
    } catch (const brox::Exception& ex) {
      return ex.what();
    }
    return "";
  }
  // The parameter is 64 bits wide, so a pattern with bit 31 set, such as 0x80000000, stays
  // positive through the cast.
  brox::QNumber bits(uint64_t v) { return brox::QNumber(static_cast<int64_t>(v)); }
};

TEST_F(FpArrayHandlersTest, LiteralsFoldIntoNumerals) {
  // The exponent 10000000 is 128 and sits above 23 mantissa bits, so the pattern is 128 * 2^23 =
  // 0x40000000.
  EXPECT_EQ(term("(fp #b0 #b10000000 #b00000000000000000000000)"),
            tm.make_fp_bits_number(bits(0x40000000), 8, 23));
  // SMT-LIB counts the hidden bit in the second width and the term manager does not, so 24 becomes
  // 23 here and 53 becomes 52 below.
  EXPECT_EQ(term("(_ +zero 8 24)"), tm.make_fp_bits_number(bits(0), 8, 23));
  EXPECT_EQ(term("(_ -zero 8 24)"), tm.make_fp_bits_number(bits(0x80000000u), 8, 23));
  EXPECT_EQ(term("(_ NaN 8 24)"), tm.make_fp_nan(8, 23));
  EXPECT_EQ(term("(_ -oo 11 53)"), tm.make_fp_minus_inf(11, 52));
  EXPECT_EQ(term("((_ to_fp 11 53) RTZ 3)"),
            tm.make_fp_rat_number(brox::QNumber(3), 11, 52, tm.make_fprounding_zero()));
}

TEST_F(FpArrayHandlersTest, NonNumeralPartsBuildConversions) {
  // The sign is the outermost, highest part of the concatenation, followed by exponent and
  // mantissa.
  EXPECT_EQ(term("(fp s e f)"),
            tm.make_fp_from_ieeebv(
                8, 23, tm.make_bv_concat(con("s"), tm.make_bv_concat(con("e"), con("f")))));
  EXPECT_EQ(term("((_ to_fp 8 24) b)"), tm.make_fp_from_ieeebv(8, 23, con("b")));
  // The rounding mode changes the meaning of the same operand: without it the 32 bits are taken as
  // a float's representation, with it as a signed integer to be converted.
  EXPECT_EQ(term("((_ to_fp 8 24) RNE b)"),
            tm.make_fp_from_sbv(8, 23, tm.make_fprounding_even(), con("b")));
  // The unsigned conversion goes through a signed one that is a bit wider and keeps the low eight
  // bits. A value such as 200 exceeds the signed 8-bit maximum of 127 but fits into nine bits.
  EXPECT_EQ(term("((_ fp.to_ubv 8) RNE p)"),
            tm.make_bv_extract(7, 0, tm.make_fp_to_bv(9, tm.make_fprounding_even(), con("p"))));
  EXPECT_EQ(term("((_ fp.to_sbv 8) RNE p)"),
            tm.make_fp_to_bv(8, tm.make_fprounding_even(), con("p")));
  // The comparison chains over all its arguments, p > q and q > u, and each greater-than is a
  // less-than with swapped operands.
  EXPECT_EQ(term("(fp.gt p q u)"),
            tm.make_and(tm.make_fp_lt(con("q"), con("p")), tm.make_fp_lt(con("u"), con("q"))));
  // A rounding mode without a fixed value splits over the four.
  const Term_* n = [&](const Term_* mode) {
    // This is the innermost else branch: the mode toward minus infinity is never tested for, it is
    // what remains when the other three do not match.
    return tm.make_fp_rat_number(brox::QNumber(3), 11, 52, mode);
  }(tm.make_fprounding_minus_inf());
  const Term_* rm = con("r");
  auto num = [&](const Term_* mode) {
    return tm.make_fp_rat_number(brox::QNumber(3), 11, 52, mode);
  };
  // The order of the tests matters, since the comparison is with this exact term: nearest even,
  // zero, plus infinity, then the default.
  const Term_* split = tm.make_term_ite(
      tm.make_equal(rm, tm.make_fprounding_even()), num(tm.make_fprounding_even()),
      tm.make_term_ite(tm.make_equal(rm, tm.make_fprounding_zero()), num(tm.make_fprounding_zero()),
                       tm.make_term_ite(tm.make_equal(rm, tm.make_fprounding_plus_inf()),
                                        num(tm.make_fprounding_plus_inf()), n)));
  EXPECT_EQ(term("((_ to_fp 11 53) r 3)"), split);
  EXPECT_EQ(term("((as const (Array Int Int)) 0)"),
            tm.make_array_const(tm.get_array_type(tm.int_type, tm.int_type), tm.make_number(0)));
}

TEST_F(FpArrayHandlersTest, MalformedApplicationsFailWithTheirMessages) {
  struct Case {
    const char* text;
    const char* message;
  };
  // Messages count arguments from 1 but index values from 0, so "1-th index value" is the second
  // width. In the last case a second width of 1 passes the handler's check, becomes a mantissa
  // width of 0, and is refused by the term manager.
  const Case cases[] = {
      {"(fp #b00 e f)", "ERROR: fp argument 1 must have width 1"},
      {"(fp n e f)", "ERROR: fp argument 1 must be a bit-vector term (n given)"},
      {"((_ to_fp 8 24) RNE y)",
       "ERROR: fprat argument 2 must be a positive rational literal (y given)"},
      {"((_ to_fp 8 24) n)", "wrong arguments for to_fp"},
      {"((_ NaN 8 24) n)", "ERROR: NaN takes exactly 0 arguments (1 given)"},
      {"((_ to_fp_unsigned 8) RNE b)",
       "ERROR: to_fp_unsigned takes exactly 2 index arguments (1 given)"},
      {"(select a)", "ERROR: select takes exactly 2 arguments (1 given)"},
      {"(store a 0 1 2)", "ERROR: store takes exactly 3 arguments (4 given)"},
      {"((as const (Array Int Int)) 0 1)", "ERROR: const takes exactly 1 arguments (2 given)"},
      {"(= a (const 0))", "unqualified const identifier, please use (as const sort)"},
      {"((as const Int) 0)", "qualifier for const identifier must be an Array sort"},
      // Widths that would wrap when sb - 1 or m - 1 is taken (SMT-LIB indices
      // are numerals, so 0 is the only one); a format the term manager finds
      // too small is its error.
      {"(_ NaN 8 0)", "ERROR: 1-th index value of NaN must be at least 1 (0 given)"},
      {"(_ -oo 8 0)", "ERROR: 1-th index value of -oo must be at least 1 (0 given)"},
      {"((_ to_fp 8 0) RNE y)", "ERROR: 1-th index value of to_fp must be at least 1 (0 given)"},
      {"((_ to_fp_unsigned 8 0) RNE b)",
       "ERROR: 1-th index value of to_fp_unsigned must be at least 1 (0 given)"},
      {"((_ fp.to_ubv 0) RNE p)",
       "ERROR: 0-th index value of fp.to_ubv must be at least 1 (0 given)"},
      {"((_ fp.to_sbv 0) RNE p)",
       "ERROR: 0-th index value of fp.to_sbv must be at least 1 (0 given)"},
      {"(_ +zero 8 1)", "too small exponent and/or mantissa width for FP numbers: 8, 0"},
  };
  for (const Case& c : cases) {
    // The message is searched for as a part of the error text, so the reader may add text around
    // it.
    EXPECT_NE(error(c.text).find(c.message), std::string::npos) << c.text << ": " << error(c.text);
  }
  // An ill-sorted read or write is the term manager's type error.
  for (const char* text : {"(select n 0)", "(select a p)", "(store a 0 p)", "(store n 0 1)"}) {
    // The operator exists and the argument count is right in all four, so only the sorts can be at
    // fault.
    EXPECT_NE(error(text).find("type error"), std::string::npos) << text << ": " << error(text);
  }
}

// The array operators exist in both modes, the constant array of SMT-LIB 1
// spelled by its sorts; the floating-point ones only in SMT-LIB 2. Each
// operator has its own class, named after it.
TEST_F(FpArrayHandlersTest, ArrayOperatorsHaveTheirHandlersInBothModes) {
  // Names the handler class expected for an operator in each of the two modes.
  struct Case {
    const char* name;
    const char* smtlib2;
    const char* smtlib1;  // "" when SMT-LIB 1 has no such operator
  };
  const Case cases[] = {
      {"select", "ArrayReadHandler", "ArrayReadHandler"},
      {"store", "ArrayWriteHandler", "ArrayWriteHandler"},
      {"const", "ArrayConstHandler", "ArrayConst1Handler"},
      {"fp.add", "FpAddHandler", ""},
      {"fp.sub", "FpSubHandler", ""},
      {"fp.mul", "FpMulHandler", ""},
      {"fp.div", "FpDivHandler", ""},
      {"fp.sqrt", "FpSqrtHandler", ""},
      {"fp.roundToIntegral", "FpRoundToIntHandler", ""},
      {"fp.neg", "FpNegHandler", ""},
      {"fp.abs", "FpAbsHandler", ""},
      {"fp.min", "FpMinHandler", ""},
      {"fp.max", "FpMaxHandler", ""},
      {"fp.eq", "FpEqHandler", ""},
      {"fp.lt", "FpLtHandler", ""},
      {"fp.leq", "FpLeHandler", ""},
      {"fp.gt", "FpGtHandler", ""},
      {"fp.geq", "FpGeHandler", ""},
      {"fp.isNaN", "FpIsNaNHandler", ""},
      {"fp.isInfinite", "FpIsInfHandler", ""},
      {"fp.isZero", "FpIsZeroHandler", ""},
      {"fp.isSubnormal", "FpIsSubnormalHandler", ""},
      {"fp.isNormal", "FpIsNormalHandler", ""},
      {"fp.isPositive", "FpIsPositiveHandler", ""},
      {"fp.isNegative", "FpIsNegativeHandler", ""},
      {"fp", "FpNumHandler", ""},
      {"NaN", "FpNaNHandler", ""},
      {"+oo", "FpPInfHandler", ""},
      {"-oo", "FpMInfHandler", ""},
      {"+zero", "FpPZeroHandler", ""},
      {"-zero", "FpMZeroHandler", ""},
      {"to_fp", "ToFpHandler", ""},
      {"to_fp_unsigned", "ToFpUnsignedHandler", ""},
      {"fp.to_sbv", "FpToSBvHandler", ""},
      {"fp.to_ubv", "FpToUBvHandler", ""},
  };
  // A second parser in SMT-LIB 1 mode on the same term manager; the fixture's reader supplies the
  // SMT-LIB 2 one.
  brox::SmtLibTermParser smtlib1(&tm, true);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const brox::SmtLibTermParser::SymbolHandler* h = reader.get_term_parser()->get_handler(c.name);
    // Has to hold before the class name is taken, and it ends the test at the first operator
    // without a handler; the scoped trace tells which one.
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(class_name_of(h), c.smtlib2);
    const brox::SmtLibTermParser::SymbolHandler* h1 = smtlib1.get_handler(c.name);
    // A missing handler is turned into "", so the table's empty entries check that SMT-LIB 1 does
    // not know the operator.
    EXPECT_EQ(h1 != nullptr ? class_name_of(h1) : "", c.smtlib1);
  }
  // Besides having a handler, both array operators must pass their operands on in the written
  // order: array, index, value.
  EXPECT_EQ(term("(store a 1 n)"), tm.make_array_write(con("a"), tm.make_number(1), con("n")));
  EXPECT_EQ(term("(select a n)"), tm.make_array_read(con("a"), con("n")));
}

}  // namespace
