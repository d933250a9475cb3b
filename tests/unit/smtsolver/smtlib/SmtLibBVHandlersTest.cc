// The bit-vector operators of the SMT-LIB reader: counts, the operators
// built from others, and indices that are counts or widths.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "smtsolver/operations/StdTermSimplifier.h"
#include "smtsolver/smtlib/SmtLib2Parser.h"
#include "smtsolver/smtlib/SmtLibTermParser.h"
#include "smtsolver/terms/TermManager.h"

namespace {

using brox::Term_;

struct BVHandlers : ::testing::Test {
  BVHandlers() {
    tm.simplifier = &simpl;
    tm.simplify_enabled = true;
    read(
        "(declare-const a (_ BitVec 4))(declare-const b (_ BitVec 4))"
        "(declare-const z (_ BitVec 4))(declare-const z1 (_ BitVec 1))"
        "(declare-const z12 (_ BitVec 12))");
  }
  const Term_* read(const std::string& text) {
    std::istringstream in(text);
    const brox::TermList& list = p.parse_list(in);
    return list.empty() ? nullptr : list.back();
  }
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
    return eq->get_child(0) == con(z) ? eq->get_child(1) : eq->get_child(0);
  }
  const Term_* con(const char* name) { return tm.make_constant(tm.signature->get_symbol(name)); }

  brox::TermManager tm;
  brox::StdTermSimplifier simpl{&tm};
  brox::SmtLib2Parser p{&tm};
};

TEST_F(BVHandlers, CountsAreChecked) {
  struct Case {
    const char* script;
    const char* message;
  };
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
  brox::SmtLibTermParser* parser = p.get_term_parser();
  const brox::TermList args{con("a")};
  for (const char* name : {"extract", "repeat", "zero_extend", "sign_extend", "rotate_left",
                           "rotate_right", "to_bv"}) {
    brox::SmtLibTermParser::Indices indices{brox::QNumber(int64_t{-1})};
    if (std::string(name) == "extract") indices.push_back(brox::QNumber(int64_t{0}));
    try {
      parser->make_term(name, nullptr, indices, args);
      ADD_FAILURE() << name << " accepted a negative index";
    } catch (const brox::Exception& e) {
      EXPECT_NE(std::string(e.what()).find("must not be negative"), std::string::npos) << e.what();
    }
  }
}

TEST_F(BVHandlers, DerivedOperators) {
  const Term_* a = con("a");
  const Term_* b = con("b");
  EXPECT_EQ(term("(bvand a)"), a);
  EXPECT_EQ(term("(bvor a)"), a);
  EXPECT_EQ(read("(assert (bvsgt a b))"), tm.make_bv_slt(b, a));
  EXPECT_EQ(read("(assert (bvuge a b))"), tm.make_bv_ule(b, a));
  // Equated with a 12-bit constant: any other width is a sort error.
  const Term_* r3 = term("((_ repeat 3) a)", "z12");
  EXPECT_EQ(r3, tm.make_bv_concat(tm.make_bv_concat(a, a), a));
  uint64_t w1 = 0;
  uint64_t w2 = 0;
  ASSERT_TRUE(tm.is_bv_concat(r3->get_symbol(), &w1, &w2));
  EXPECT_EQ(w1 + w2, 12u);
  EXPECT_EQ(term("((_ repeat 1) a)"), a);
  EXPECT_EQ(term("((_ repeat 0) a)"), a);
}

// The signed remainder whose sign follows the divisor, and the reductions,
// folded on numerals.
TEST_F(BVHandlers, ValuesOfTheExpansions) {
  struct Case {
    const char* term;
    int value;
    int width;
  };
  const Case cases[] = {
      {"(bvsmod #b1101 #b0011)", 0, 4},  {"(bvsmod #b1101 #b0010)", 1, 4},
      {"(bvsmod #b0011 #b1110)", 15, 4}, {"(bvredor #b0000)", 0, 1},
      {"(bvredand #b1111)", 1, 1},       {"(bvredor #b0100)", 1, 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(term(c.term, c.width == 1 ? "z1" : "z"), tm.make_bv_number(c.value, c.width))
        << c.term;
  }
}

}  // namespace
