// The bit-vector operators of the SMT-LIB reader: counts, the operators
// built from others, and indices that are counts or widths.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "smtsolver/operations/StdTermSimplifier.h"
#include "smtsolver/smtlib/SmtLib2Parser.h"
#include "smtsolver/smtlib/SmtLibTermParser.h"
#include "smtsolver/terms/TermManager.h"
#include "unit/smtsolver/smtlib/handler_names.h"

namespace {

using brox::Term_;

// Shared fixture of the bit-vector tests: scripts go through p, expected terms come from the
// makers of tm, and the two are compared by pointer, which works because tm returns the same
// object for the same term. The constructor declares a, b and z with 4 bits, z1 with 1 bit and z12
// with 12 bits, and later scripts use these names without declaring them again.
struct BVHandlers : ::testing::Test {
  BVHandlers() {
    // The simplifier is attached before the first script is read, so parsed terms and terms built
    // directly through tm pass through the same simplification. The numeral tests below depend on
    // it to fold operators to plain numbers.
    tm.simplifier = &simpl;
    tm.simplify_enabled = true;
    read(
        "(declare-const a (_ BitVec 4))(declare-const b (_ BitVec 4))"
        "(declare-const z (_ BitVec 4))(declare-const z1 (_ BitVec 1))"
        "(declare-const z12 (_ BitVec 12))");
  }
  // Gives the last term of the parsed list, so in a script with several assertions the earlier
  // ones are dropped. An empty list yields nullptr; the constructor's declarations ignore the
  // result.
  const Term_* read(const std::string& text) {
    std::istringstream in(text);
    const brox::TermList& list = p.parse_list(in);
    return list.empty() ? nullptr : list.back();
  }
  // Turns the outcome of a script into text that can be compared. A script that is accepted gives
  // the marker "<no error>", so a missing exception shows up as a string mismatch; exceptions not
  // derived from brox::Exception pass through and fail the test.
  std::string error(const std::string& text) {
    try {
      read(text);
    } catch (const brox::Exception& e) {
      return e.what();
    }
    return "<no error>";
  }
  // The term of text, read as one side of an equality with the constant
  // named z.
  const Term_* term(const std::string& text, const char* z = "z") {
    const Term_* eq = read("(assert (= " + text + " " + z + "))");
    // The equality may hold its two sides in either order, so the side is found by comparing child
    // 0 with the constant rather than by position. The text must have the width of that constant:
    // a 1-bit term needs "z1", a 12-bit one "z12".
    return eq->get_child(0) == con(z) ? eq->get_child(1) : eq->get_child(0);
  }
  // The name must already be declared in tm, since the symbol is looked up and not created here.
  const Term_* con(const char* name) { return tm.make_constant(tm.signature->get_symbol(name)); }

  // The member order matters: simpl and p are built with the address of tm, so tm has to be
  // constructed before them and destroyed after them.
  brox::TermManager tm;
  brox::StdTermSimplifier simpl{&tm};
  brox::SmtLib2Parser p{&tm};
};

TEST_F(BVHandlers, CountsAreChecked) {
  struct Case {
    const char* script;
    const char* message;
  };
  // One case for each kind of count: a minimum, an exact number of indices, and an exact number of
  // arguments with and without indices. In the last one concat of three 4-bit terms could not
  // equal the 4-bit a anyway, so the expected text also shows that the count is reported before
  // the sorts of the equality.
  const Case cases[] = {
      {"(assert (= (bvxor a) a))", "ERROR: bvxor takes at least 2 arguments (1 given)"},
      {"(assert (= ((_ extract 3) a) a))",
       "ERROR: extract takes exactly 2 index arguments (1 given)"},
      {"(assert (= ((_ extract 3 0) a b) a))",
       "ERROR: extract takes exactly 1 arguments (2 given)"},
      {"(assert (= (concat a b a) a))", "ERROR: concat takes exactly 2 arguments (3 given)"},
  };
  for (const Case& c : cases) EXPECT_EQ(error(c.script), c.message) << c.script;
}

// Indices are counts and widths: a negative one is refused, never read as a
// huge unsigned amount.
TEST_F(BVHandlers, NegativeIndicesAreErrors) {
  // The handlers are reached through make_term directly, which takes the indices as numbers, so -1
  // need not be spelled in a script.
  brox::SmtLibTermParser* parser = p.get_term_parser();
  // The same bit-vector serves all the names, even to_bv, which is given an Int constant elsewhere
  // in these tests; the index has to be refused before the argument's sort matters.
  const brox::TermList args{con("a")};
  for (const char* name : {"extract", "repeat", "zero_extend", "sign_extend", "rotate_left",
                           "rotate_right", "to_bv"}) {
    brox::SmtLibTermParser::Indices indices{brox::QNumber(int64_t{-1})};
    // extract wants two indices. Without the second one the count error would come first and the
    // negative index would go untested.
    if (std::string(name) == "extract") indices.push_back(brox::QNumber(int64_t{0}));
    try {
      parser->make_term(name, nullptr, indices, args);
      // Without this a call that returns normally would pass unnoticed; the loop still goes on to
      // the remaining names.
      ADD_FAILURE() << name << " accepted a negative index";
    } catch (const brox::Exception& e) {
      EXPECT_NE(std::string(e.what()).find("must not be negative"), std::string::npos) << e.what();
    }
  }
}

TEST_F(BVHandlers, DerivedOperators) {
  const Term_* a = con("a");
  const Term_* b = con("b");
  // A single argument comes back as itself, with no operator around it. bvxor differs: it demands
  // at least two.
  EXPECT_EQ(term("(bvand a)"), a);
  EXPECT_EQ(term("(bvor a)"), a);
  // The greater-than forms have no term of their own: they are the less-than forms with the
  // arguments swapped. They are Boolean, so they are asserted directly and not through term().
  EXPECT_EQ(read("(assert (bvsgt a b))"), tm.make_bv_slt(b, a));
  EXPECT_EQ(read("(assert (bvuge a b))"), tm.make_bv_ule(b, a));
  // Equated with a 12-bit constant: any other width is a sort error.
  const Term_* r3 = term("((_ repeat 3) a)", "z12");
  // Copies are joined from the left: first a with a (8 bits), then that with a (4 bits), 12 bits
  // in all. Grouping from the right would be a different term and fail the pointer comparison.
  EXPECT_EQ(r3, tm.make_bv_concat(tm.make_bv_concat(a, a), a));
  uint64_t w1 = 0;
  uint64_t w2 = 0;
  ASSERT_TRUE(tm.is_bv_concat(r3->get_symbol(), &w1, &w2));
  EXPECT_EQ(w1 + w2, 12u);
  // One copy needs no concat, so the result is a itself.
  EXPECT_EQ(term("((_ repeat 1) a)"), a);
  // No copies are a vector of width 0, which no sort has; a result wider
  // than the widest sort is refused the same way.
  EXPECT_EQ(error("(assert (= ((_ repeat 0) a) a))"), "Unknown indexed sort BitVec 0");
  // 1073741824 copies of 4 bits make 4294967296 bits, which is 2^32 and would wrap to 0 in 32
  // bits. The limit on the count stops this before a width is computed.
  EXPECT_EQ(error("(assert (= ((_ repeat 1073741824) a) ((_ repeat 1073741824) a)))"),
            "ERROR: 0-th index value of repeat must be at most 65536 (1073741824 given)");
  // Here the count 2 is within its limit, so the width decides: 2 * 4294967295 = 8589934590. The
  // message must name this full product, which a 32-bit width would have cut to 4294967294.
  EXPECT_EQ(error("(declare-const w (_ BitVec 4294967295))(assert (= ((_ repeat 2) w) w))"),
            "Unknown indexed sort BitVec 8589934590");
}


// The signed remainder whose sign follows the divisor, and the reductions,
// folded on numerals.
TEST_F(BVHandlers, ValuesOfTheExpansions) {
  struct Case {
    const char* term;
    int value;
    int width;
  };
  // Values are the unsigned reading of the bits. #b1101 is -3, so modulo 3 it gives 0 and modulo 2
  // it gives 1, positive like the divisor. 3 modulo #b1110 (-2) gives -1, written 15 in 4 bits.
  // The reductions give a single bit: bvredor is 1 if some bit is set, bvredand if all are.
  const Case cases[] = {
      {"(bvsmod #b1101 #b0011)", 0, 4},  {"(bvsmod #b1101 #b0010)", 1, 4},
      {"(bvsmod #b0011 #b1110)", 15, 4}, {"(bvredor #b0000)", 0, 1},
      {"(bvredand #b1111)", 1, 1},       {"(bvredor #b0100)", 1, 1},
  };
  for (const Case& c : cases) {
    // The partner constant is picked by the width of the result, as an equality of different
    // widths would be a sort error.
    EXPECT_EQ(term(c.term, c.width == 1 ? "z1" : "z"), tm.make_bv_number(c.value, c.width))
        << c.term;
  }
}

// Every operator name has a handler class of its own, which builds the
// operator's term from well-sorted arguments and reports the ill-formed use
// with its own name. A use is written "INDICES|ARGUMENTS", the arguments
// spelled by letters: a, b, c are 4-bit constants, n an Int constant, p, q, f
// the numerals #b1101, #b0010, #b1111.
TEST_F(BVHandlers, EachOperatorHasItsOwnHandler) {
  read("(declare-const c (_ BitVec 4))(declare-const n Int)");
  struct Case {
    const char* name;
    const char* handler;
    const char* use;
    // Built with the makers of tm while the table is set up, and compared by pointer with what the
    // handler returns.
    const Term_* expected;
    // An ill-formed use in the same notation as use; message is the complete text it must raise.
    const char* bad;
    const char* message;
  };
  const Term_* a = con("a");
  const Term_* b = con("b");
  const Term_* c = con("c");
  const Term_* n = con("n");
  // Operators taking two or more arguments are expected nested from the left, and bvxnor negates
  // at each step. bvand and bvor accept one argument too, so their bad use adds an index instead
  // of dropping an argument. An operator that needs an index is unknown without one, as with
  // zero_extend. The rotate_right index 2147483648 is 2^31, one more than a signed 32-bit integer
  // holds.
  const Case cases[] = {
      {"extract", "BVExtractHandler", "3 1|a", tm.make_bv_extract(3, 1, a), "3|a",
       "ERROR: extract takes exactly 2 index arguments (1 given)"},
      {"concat", "BVConcatHandler", "|ab", tm.make_bv_concat(a, b), "|abc",
       "ERROR: concat takes exactly 2 arguments (3 given)"},
      {"bvnot", "BVNotHandler", "|a", tm.make_bv_not(a), "|ab",
       "ERROR: bvnot takes exactly 1 arguments (2 given)"},
      {"bvand", "BVAndHandler", "|abc", tm.make_bv_and(tm.make_bv_and(a, b), c), "1|ab",
       "unknown indexed symbol: bvand"},
      {"bvor", "BVOrHandler", "|abc", tm.make_bv_or(tm.make_bv_or(a, b), c), "1|ab",
       "unknown indexed symbol: bvor"},
      {"bvnand", "BVNandHandler", "|ab", tm.make_bv_not(tm.make_bv_and(a, b)), "|abc",
       "ERROR: bvnand takes exactly 2 arguments (3 given)"},
      {"bvnor", "BVNorHandler", "|ab", tm.make_bv_not(tm.make_bv_or(a, b)), "|a",
       "ERROR: bvnor takes exactly 2 arguments (1 given)"},
      {"bvxor", "BVXorHandler", "|abc", tm.make_bv_xor(tm.make_bv_xor(a, b), c), "|a",
       "ERROR: bvxor takes at least 2 arguments (1 given)"},
      {"bvxnor", "BVXnorHandler", "|abc",
       tm.make_bv_not(tm.make_bv_xor(tm.make_bv_not(tm.make_bv_xor(a, b)), c)), "|a",
       "ERROR: bvxnor takes at least 2 arguments (1 given)"},
      {"bvneg", "BVNegHandler", "|a", tm.make_bv_neg(a), "|ab",
       "ERROR: bvneg takes exactly 1 arguments (2 given)"},
      {"bvadd", "BVAddHandler", "|abc", tm.make_bv_add(tm.make_bv_add(a, b), c), "|a",
       "ERROR: bvadd takes at least 2 arguments (1 given)"},
      {"bvsub", "BVSubHandler", "|ab", tm.make_bv_sub(a, b), "|abc",
       "ERROR: bvsub takes exactly 2 arguments (3 given)"},
      {"bvmul", "BVMulHandler", "|abc", tm.make_bv_mul(tm.make_bv_mul(a, b), c), "|a",
       "ERROR: bvmul takes at least 2 arguments (1 given)"},
      {"bvudiv", "BVUdivHandler", "|abc", tm.make_bv_udiv(tm.make_bv_udiv(a, b), c), "|a",
       "ERROR: bvudiv takes at least 2 arguments (1 given)"},
      {"bvsdiv", "BVSdivHandler", "|ab", tm.make_bv_sdiv(a, b), "|abc",
       "ERROR: bvsdiv takes exactly 2 arguments (3 given)"},
      {"bvurem", "BVUremHandler", "|abc", tm.make_bv_urem(tm.make_bv_urem(a, b), c), "|a",
       "ERROR: bvurem takes at least 2 arguments (1 given)"},
      {"bvsrem", "BVSremHandler", "|ab", tm.make_bv_srem(a, b), "|abc",
       "ERROR: bvsrem takes exactly 2 arguments (3 given)"},
      // -3 smod 2 is 1: the remainder takes the divisor's sign.
      {"bvsmod", "BVSmodHandler", "|pq", tm.make_bv_number(1, 4), "|an",
       "type error. term n is not a bit-vector"},
      {"bvshl", "BVLshlHandler", "|abc", tm.make_bv_lshl(tm.make_bv_lshl(a, b), c), "|a",
       "ERROR: bvshl takes at least 2 arguments (1 given)"},
      {"bvlshr", "BVLshrHandler", "|abc", tm.make_bv_lshr(tm.make_bv_lshr(a, b), c), "|a",
       "ERROR: bvlshr takes at least 2 arguments (1 given)"},
      {"bvashr", "BVAshrHandler", "|ab", tm.make_bv_ashr(a, b), "|abc",
       "ERROR: bvashr takes exactly 2 arguments (3 given)"},
      {"bvult", "BVUltHandler", "|ab", tm.make_bv_ult(a, b), "|a",
       "ERROR: bvult takes exactly 2 arguments (1 given)"},
      {"bvule", "BVUleHandler", "|ab", tm.make_bv_ule(a, b), "|a",
       "ERROR: bvule takes exactly 2 arguments (1 given)"},
      {"bvslt", "BVSltHandler", "|ab", tm.make_bv_slt(a, b), "|a",
       "ERROR: bvslt takes exactly 2 arguments (1 given)"},
      {"bvsle", "BVSleHandler", "|ab", tm.make_bv_sle(a, b), "|a",
       "ERROR: bvsle takes exactly 2 arguments (1 given)"},
      {"bvugt", "BVUgtHandler", "|ab", tm.make_bv_ult(b, a), "|abc",
       "ERROR: bvugt takes exactly 2 arguments (3 given)"},
      {"bvuge", "BVUgeHandler", "|ab", tm.make_bv_ule(b, a), "|abc",
       "ERROR: bvuge takes exactly 2 arguments (3 given)"},
      {"bvsgt", "BVSgtHandler", "|ab", tm.make_bv_slt(b, a), "|abc",
       "ERROR: bvsgt takes exactly 2 arguments (3 given)"},
      {"bvsge", "BVSgeHandler", "|ab", tm.make_bv_sle(b, a), "|abc",
       "ERROR: bvsge takes exactly 2 arguments (3 given)"},
      {"repeat", "BVRepeatHandler", "3|a", tm.make_bv_concat(tm.make_bv_concat(a, a), a), "-1|a",
       "ERROR: 0-th index value of repeat must not be negative (-1 given)"},
      {"zero_extend", "BVZeroExtendHandler", "2|a", tm.make_bv_zero_extend(2, a), "|a",
       "unknown symbol: zero_extend"},
      {"sign_extend", "BVSignExtendHandler", "2|a", tm.make_bv_sign_extend(2, a), "1 2|a",
       "ERROR: sign_extend takes exactly 1 index arguments (2 given)"},
      {"rotate_left", "BVRotateLeftHandler", "1|a", tm.make_bv_rotate_left(1, a), "1|ab",
       "ERROR: rotate_left takes exactly 1 arguments (2 given)"},
      {"rotate_right", "BVRotateRightHandler", "1|a", tm.make_bv_rotate_right(1, a), "2147483648|a",
       "ERROR: 0-th index value of rotate_right must be a native integer (2147483648 given)"},
      {"bvcomp", "BVCompHandler", "|ab", tm.make_bv_comp(a, b), "|a",
       "ERROR: bvcomp takes exactly 2 arguments (1 given)"},
      {"bvredor", "BVRedOrHandler", "|q", tm.make_bv_number(1, 1), "|n",
       "type error. term n is not a bit-vector"},
      {"bvredand", "BVRedAndHandler", "|f", tm.make_bv_number(1, 1), "|ab",
       "ERROR: bvredand takes exactly 1 arguments (2 given)"},
      {"to_bv", "IntToBvHandler", "4|n", tm.make_int_to_bv(4, n), "-1|n",
       "ERROR: 0-th index value of to_bv must not be negative (-1 given)"},
      {"ubv_to_int", "IntFromUBvHandler", "|a", tm.make_int_from_ubv(a), "|ab",
       "ERROR: ubv_to_int takes exactly 1 arguments (2 given)"},
      {"sbv_to_int", "IntFromSBvHandler", "|a", tm.make_int_from_sbv(a), "|ab",
       "ERROR: sbv_to_int takes exactly 1 arguments (2 given)"},
  };
  auto terms = [&](const char* letters) {
    brox::TermList out;
    for (const char* l = letters; *l != 0; ++l) {
      // -1 marks a letter that names a declared constant; p, q and f become the 4-bit numbers 13,
      // 2 and 15.
      const int numeral = *l == 'p' ? 13 : *l == 'q' ? 2 : *l == 'f' ? 15 : -1;
      out.push_back(numeral < 0 ? con(std::string(1, *l).c_str()) : tm.make_bv_number(numeral, 4));
    }
    return out;
  };
  // Splits a use at the bar, which must be present. For "3 1|a" the bar is at position 3, the text
  // before it gives the indices 3 and 1, and the text after it the argument list {a}. Errors of
  // make_term pass through to the caller.
  auto make = [&](brox::SmtLibTermParser* parser, const char* name, const std::string& use) {
    const size_t bar = use.find('|');
    std::istringstream numbers(use.substr(0, bar));
    brox::SmtLibTermParser::Indices indices;
    // Reading stops at the first failed extraction, so an empty index part gives no indices. The
    // 64-bit type is needed for 2147483648.
    for (int64_t v = 0; numbers >> v;) indices.push_back(brox::QNumber(v));
    return parser->make_term(name, nullptr, indices, terms(use.c_str() + bar + 1));
  };
  brox::SmtLibTermParser* parser = p.get_term_parser();
  // Used just to look up handlers; no term is built through it.
  brox::SmtLibTermParser smtlib1{&tm, true};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    const brox::SmtLibTermParser::SymbolHandler* h = parser->get_handler(k.name);
    // Fatal, because class_name_of dereferences the handler to find its dynamic class.
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(class_name_of(h), k.handler);
    const Term_* built = make(parser, k.name, k.use);
    EXPECT_EQ(built, k.expected) << built->to_str() << " built, expected " << k.expected->to_str();
    // Stays in place if the bad use is accepted, so the comparison below fails with a readable
    // text.
    std::string message = "<no error>";
    try {
      make(parser, k.name, k.bad);
    } catch (const brox::Exception& e) {
      message = e.what();
    }
    EXPECT_EQ(message, k.message);
    // SMT-LIB 1 has every operator but the conversions to and from integers
    // (the Int... classes).
    const brox::SmtLibTermParser::SymbolHandler* h1 = smtlib1.get_handler(k.name);
    // The first letter of the class name is enough to tell them apart: the three conversion
    // classes start with I, the others in the table with BV.
    if (k.handler[0] == 'I') {
      EXPECT_EQ(h1, nullptr);
    } else {
      ASSERT_NE(h1, nullptr);
      EXPECT_EQ(class_name_of(h1), k.handler);
    }
  }
}

}  // namespace
