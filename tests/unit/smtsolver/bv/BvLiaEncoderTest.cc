/*
 * Encodes bit-vector formulas as integer constraints, compares the solutions with directly
 * computed results, and translates integer formulas back into bit-vector ones. The encoder returns
 * a main part and a bit-level part; the exhaustive tests conjoin both, fix the input words and let
 * a small search look for values of the remaining variables. An encoding counts as exact when a
 * solution exists precisely for the expected result. Bit-vector terms and integer terms live in
 * separate managers, linked by the encoder's map from integer variables to words. Translating back
 * relies on that map, so the words must be encoded first.
 */
#include "smtsolver/bv/lazy/BvLiaEncoder.h"

#include <gtest/gtest.h>
#include <gmpxx.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "../preprocessing/solver_fixture.h"
#include "smtsolver/bv/WordBuilder.h"
#include "smtsolver/foundation/BVNumber.h"
#include "smtsolver/terms/TermManager.h"

namespace {

using brox::QNumber;
using brox::SymbolTag;
using brox::Term_;
using brox::bv::lazy::BvLiaEncoder;
using Assignment = std::map<const Term_*, QNumber>;

// The value of an integer-side term under an assignment of its variables
// (formulas give 1 or 0). The searches below evaluate millions of terms, all
// on small numbers: QNumber keeps those in machine words, where mpq_class
// would allocate for every node.
QNumber lia_value(brox::TermManager* lia, const Term_* t, const Assignment& values) {
  // Numbers are looked up before variables, since they have no entry in the assignment. A variable
  // without a value makes at() throw instead of counting as 0.
  const auto value = lia->number_values.find(t->get_symbol());
  if (value != lia->number_values.end()) return value->second;
  if (lia->is_constant(t->get_symbol())) return values.at(t);
  // Operands are evaluated on demand, so a conjunction whose first operand is 0 never looks at the
  // second.
  auto arg = [&](uint64_t i) { return lia_value(lia, t->get_child(i), values); };
  auto truth = [](bool b) { return QNumber(b ? 1 : 0); };
  QNumber modulus;
  if (lia->is_int_modular_congruence(t->get_symbol(), &modulus)) {
    const mpz_class m = modulus.to_mpq().get_num();
    // Congruence means that the difference is an integer multiple of the modulus. For modulus 3,
    // the values 7 and 1 differ by 6 and give 1; a fractional difference gives 0.
    const mpq_class d = (arg(0) - arg(1)).to_mpq();
    return truth(d.get_den() == 1 && mpz_divisible_p(d.get_num_mpz_t(), m.get_mpz_t()) != 0);
  }
  switch (lia->get_tag(t->get_symbol())) {
    case SymbolTag::TRUE:
      return 1;
    case SymbolTag::FALSE:
      return 0;
    case SymbolTag::AND:
      return truth(!arg(0).is_zero() && !arg(1).is_zero());
    case SymbolTag::OR:
      return truth(!arg(0).is_zero() || !arg(1).is_zero());
    case SymbolTag::NOT:
      return truth(arg(0).is_zero());
    case SymbolTag::IFF:
      return truth(arg(0).is_zero() == arg(1).is_zero());
    case SymbolTag::PLUS:
      return arg(0) + arg(1);
    case SymbolTag::TIMES:
      return arg(0) * arg(1);
    case SymbolTag::LEQ:
      // Written as "not greater" because the comparison is built from operator< alone: a <= b
      // holds unless b < a.
      return truth(!(arg(1) < arg(0)));
    case SymbolTag::EQ:
      return truth(arg(0) == arg(1));
    case SymbolTag::FLOOR:
      return arg(0).floor();
    default:
      ADD_FAILURE() << "unexpected operator in an encoding";
      return 0;
  }
}

// Decides whether a conjunction of integer constraints has a solution once
// the variables that stand for input words and their slices are fixed: a
// depth-first search over the remaining variables (small domains, since the
// widths are small), checking each conjunct as soon as its variables are set.
class Search {
 public:
  // The inputs are kept by reference, so the caller's map must outlive the search. The bound is
  // 2^w, so at width 3 each free integer variable is tried from -8 to 8.
  Search(BvLiaEncoder& enc, const std::map<const Term_*, uint64_t>& inputs, uint64_t w)
      : enc(enc), lia(enc.lia_manager), inputs(inputs), bound(int64_t{1} << w) {}

  // Splits the formula into conjuncts, sorts the variables into fixed inputs and free ones, files
  // each conjunct under the last free variable it needs, and then searches. All work lists are
  // rebuilt, so one object can be asked about several formulas.
  bool satisfiable(const Term_* formula) {
    conjuncts.clear();
    flatten(formula);
    fixed.clear();
    order.clear();
    std::map<const Term_*, size_t> index;
    for (const Term_* c : conjuncts) collect(c, index);
    // Slot 0 takes the conjuncts without free variables, slot k those whose latest free variable
    // is order[k - 1]. A conjunct over order[0] and order[2] gets l = 2 and lands in slot 3, the
    // first depth at which it can be evaluated.
    last.assign(order.size() + 1, {});
    for (const Term_* c : conjuncts) {
      int64_t l = -1;
      depends(c, index, l);
      last[l + 1].push_back(c);
    }
    // The search starts from the fixed values and adds the free ones on top.
    values = fixed;
    return extend(0);
  }

 private:
  void flatten(const Term_* t) {
    if (lia->get_tag(t->get_symbol()) == SymbolTag::AND) {
      flatten(t->get_child(0));
      flatten(t->get_child(1));
      return;
    }
    // A true conjunct constrains nothing and is dropped. If the whole formula is true, no
    // conjuncts and no variables remain, and the search succeeds at depth 0.
    if (t != lia->true_term) conjuncts.push_back(t);
  }

  // The value of a slice of an input word, or false for any other variable.
  bool input_value(const Term_* v, QNumber* out) {
    // Variables that the encoding introduced for itself have no word in this map and are left to
    // the search.
    const auto it = enc.lia_to_bv.find(v);
    if (it == enc.lia_to_bv.end()) return false;
    const Term_* word = it->second;
    uint64_t hi = 0;
    uint64_t lo = 0;
    uint64_t w = 0;
    const bool slice = enc.bv_manager->is_bv_extract(word->get_symbol(), &hi, &lo, &w);
    if (slice) word = word->get_child(0);
    const auto in = inputs.find(word);
    // A variable can also stand for a compound word or a slice of one. Such a word has no given
    // value, so the variable stays free.
    if (in == inputs.end()) return false;
    mpz_class value = in->second;
    // Shifts the slice down and masks it to its width: for the word 6 (binary 110) with hi = 2 and
    // lo = 1 this is (6 >> 1) & 3 = 3.
    if (slice) value = (value >> lo) & ((mpz_class(1) << (hi - lo + 1)) - 1);
    *out = QNumber(value, mpz_class(1));
    return true;
  }

  void collect(const Term_* t, std::map<const Term_*, size_t>& index) {
    if (lia->is_constant(t->get_symbol())) {
      // A variable met again keeps its first classification and position, so each one is either
      // fixed or listed once in the order.
      if (fixed.contains(t) || index.contains(t)) return;
      QNumber value;
      if (input_value(t, &value)) {
        fixed[t] = value;
        return;
      }
      // The index is taken before the push, so it equals the variable's position in the order.
      index[t] = order.size();
      order.push_back(t);
      return;
    }
    for (uint64_t i = 0; i < t->get_arity(); ++i) collect(t->get_child(i), index);
  }

  // Raises l to the highest position of a free variable in t. Fixed variables are not in the
  // index, so a conjunct over inputs and numbers alone leaves l at -1.
  void depends(const Term_* t, const std::map<const Term_*, size_t>& index, int64_t& l) {
    const auto it = index.find(t);
    if (it != index.end()) l = std::max<int64_t>(l, static_cast<int64_t>(it->second));
    for (uint64_t i = 0; i < t->get_arity(); ++i) depends(t->get_child(i), index, l);
  }

  bool holds(size_t level) {
    // Only the conjuncts that became complete at this depth are evaluated; the earlier ones were
    // checked on the way down.
    for (const Term_* c : last[level]) {
      if (eval(c).is_zero()) return false;
    }
    return true;
  }

  // Called with the first i free variables set. Checking before choosing the next value cuts a
  // whole subtree as soon as one conjunct fails.
  bool extend(size_t i) {
    if (!holds(i)) return false;
    if (i == order.size()) return true;
    const Term_* v = order[i];
    // Boolean variables take only 0 and 1. Integer ones include negative values and both ends of
    // the range, so an auxiliary variable that needed a larger value would make a solvable formula
    // look unsatisfiable.
    const bool boolean = v->get_type() == lia->bool_type;
    const int64_t lo = boolean ? 0 : -bound;
    const int64_t hi = boolean ? 1 : bound;
    for (int64_t x = lo; x <= hi; ++x) {
      values[v] = x;
      if (extend(i + 1)) return true;
    }
    // Every value failed, so the variable is unset before the caller tries its next one. After a
    // success the values stay, as the search is over.
    values.erase(v);
    return false;
  }

  QNumber eval(const Term_* t) { return lia_value(lia, t, values); }

  BvLiaEncoder& enc;
  brox::TermManager* lia;
  const std::map<const Term_*, uint64_t>& inputs;
  int64_t bound;
  std::vector<const Term_*> conjuncts;
  std::vector<const Term_*> order;
  std::vector<std::vector<const Term_*>> last;
  Assignment fixed;
  Assignment values;
};

uint64_t get(const QNumber& q) {
  // Takes the low machine word of the numerator, so it is meant for non-negative integers that
  // fit; a sign or denominator would be lost.
  return q.to_mpq().get_num().get_ui();
}

// What each operator computes, from the bit-vector arithmetic of constants
// or plain machine arithmetic; nullopt where the encoding leaves the value
// open (a divisor of 0).
using Oracle = std::function<std::optional<uint64_t>(uint64_t w, uint64_t a, uint64_t b)>;

struct Operator {
  const char* name;
  Oracle value;
};

uint64_t mask(uint64_t w) {
  // The width must stay below 64, where the shift would be undefined. mask(3) is 7.
  return (uint64_t{1} << w) - 1;
}

const std::vector<Operator>& word_operators() {
  using O = std::optional<uint64_t>;
  // The parameterized tests pick an operator by its position here and take their names from the
  // table. Unsigned wrap-around followed by the mask gives the modular result: at width 3, 2 - 5
  // becomes 5.
  static const std::vector<Operator> ops = {
      {"bvadd", [](uint64_t w, uint64_t a, uint64_t b) -> O { return (a + b) & mask(w); }},
      {"bvsub", [](uint64_t w, uint64_t a, uint64_t b) -> O { return (a - b) & mask(w); }},
      {"bvmul",
       [](uint64_t w, uint64_t a, uint64_t b) -> O {
         QNumber out;
         brox::BVNumber::mul(w, a, b, out);
         return get(out);
       }},
      {"bvudiv", [](uint64_t, uint64_t a, uint64_t b) -> O { return b == 0 ? O() : O(a / b); }},
      {"bvurem", [](uint64_t, uint64_t a, uint64_t b) -> O { return b == 0 ? O() : O(a % b); }},
      {"bvsdiv",
       [](uint64_t w, uint64_t a, uint64_t b) -> O {
         // Without a value the exactness check skips the pair; the zero divisor has its own test
         // further down.
         if (b == 0) return O();
         QNumber out;
         brox::BVNumber::sdiv(w, a, b, out);
         return get(out);
       }},
      {"bvsrem",
       [](uint64_t w, uint64_t a, uint64_t b) -> O {
         if (b == 0) return O();
         QNumber out;
         brox::BVNumber::srem(w, a, b, out);
         return get(out);
       }},
      {"bvshl",
       [](uint64_t w, uint64_t a, uint64_t b) -> O { return get(brox::BVNumber::lshl(w, a, b)); }},
      {"bvlshr",
       [](uint64_t w, uint64_t a, uint64_t b) -> O { return get(brox::BVNumber::lshr(w, a, b)); }},
      {"bvashr",
       [](uint64_t w, uint64_t a, uint64_t b) -> O {
         QNumber out;
         brox::BVNumber::ashr(w, a, b, out);
         return get(out);
       }},
      {"bvand", [](uint64_t, uint64_t a, uint64_t b) -> O { return a & b; }},
      {"bvor", [](uint64_t, uint64_t a, uint64_t b) -> O { return a | b; }},
      {"bvxor", [](uint64_t, uint64_t a, uint64_t b) -> O { return a ^ b; }},
  };
  return ops;
}

int64_t signed_of(uint64_t w, uint64_t a) {
  // Reads the top bit as the sign, so the width must be at least 1. At width 3, 5 becomes 5 - 8 =
  // -3, while 3 stays 3.
  return (a >> (w - 1)) != 0 ? static_cast<int64_t>(a) - (int64_t{1} << w)
                             : static_cast<int64_t>(a);
}

struct BvLiaEncoderTest : SolverFixture {
  BvLiaEncoderTest() {
    // With simplification off, the operators reach the encoder as they are written in the test
    // text.
    tm.simplify_enabled = false;
    std::string decls;
    // Each name carries its width as a suffix, such as x3 or r6, and the tests build formulas by
    // gluing the two together.
    for (int w = 1; w <= 8; ++w) {
      for (const char* v : {"x", "y", "r"}) {
        decls += "(declare-fun " + std::string(v) + std::to_string(w) + " () (_ BitVec " +
                 std::to_string(w) + "))";
      }
    }
    read(decls + "(declare-fun z16 () (_ BitVec 16))(declare-fun p () Bool)");
  }
  const Term_* var(const char* v, uint64_t w) {
    return con((std::string(v) + std::to_string(w)).c_str());
  }
  static std::string numeral(uint64_t value, uint64_t w) {
    return "(_ bv" + std::to_string(value) + " " + std::to_string(w) + ")";
  }
  // Whether the encoding of formula, main and bit-level constraints
  // together, has a solution with the given values of the input words.
  bool admits(const std::string& formula, const std::map<std::string, uint64_t>& given,
              uint64_t w) {
    // A new encoder per question means that no cached encoding or range constraint carries over
    // from an earlier formula.
    BvLiaEncoder enc(&tm, &lia);
    const auto [first, second] = enc(term(formula));
    std::map<const Term_*, uint64_t> inputs;
    for (const auto& [name, value] : given) inputs[con(name.c_str())] = value;
    Search search(enc, inputs, w);
    return search.satisfiable(lia.make_and(first, second));
  }
  // Every result value r of op(a, b) at width w: the encoding of r = op(a, b)
  // has a solution exactly for the operator's value.
  void check_exact(const Operator& op, uint64_t w, bool numeral_operand) {
    const std::string x = "x" + std::to_string(w);
    const std::string y = "y" + std::to_string(w);
    const std::string r = "r" + std::to_string(w);
    for (uint64_t b = 0; b <= mask(w); ++b) {
      const std::string second = numeral_operand ? numeral(b, w) : y;
      const std::string formula = "(= " + r + " (" + op.name + " " + x + " " + second + "))";
      // One encoding serves all values of x and r. It is rebuilt per b because the numeral is part
      // of the formula; with a word operand the text stays the same and only the input value
      // changes.
      BvLiaEncoder enc(&tm, &lia);
      const auto [first, bits] = enc(term(formula));
      const Term_* all = lia.make_and(first, bits);
      for (uint64_t a = 0; a <= mask(w); ++a) {
        const std::optional<uint64_t> expected = op.value(w, a, b);
        if (!expected.has_value()) continue;
        for (uint64_t v = 0; v <= mask(w); ++v) {
          std::map<const Term_*, uint64_t> inputs{{con(x.c_str()), a}, {con(r.c_str()), v}};
          // A numeral operand already sits in the formula, so y is an input only when it is a
          // word.
          if (!numeral_operand) inputs[con(y.c_str())] = b;
          Search search(enc, inputs, w);
          // Checks both directions: the right result must have a solution and each wrong one must
          // have none. For bvadd at width 2 with 3 and 2, only r = 1 may be satisfiable.
          ASSERT_EQ(search.satisfiable(all), v == *expected)
              << formula << " with x = " << a << ", y = " << b << ", r = " << v;
        }
      }
    }
  }

  // Integer terms are built in this second manager, while tm holds the words; a term must be
  // passed to the manager that made it.
  brox::TermManager lia;
};

// One test per operator: exhaustive, so each is slow enough under the
// sanitizers to want a test of its own.
struct BvLiaEncoderOperatorTest : BvLiaEncoderTest, testing::WithParamInterface<size_t> {
  const Operator& op() const { return word_operators()[GetParam()]; }
};

TEST_P(BvLiaEncoderOperatorTest, EncodedExactlyOverTwoWords) {
  // The cost grows as 8^w, one search for each triple of operands and result: 512 searches at
  // width 3, each over the auxiliary variables as well.
  for (uint64_t w = 1; w <= 3; ++w) {
    SCOPED_TRACE(std::string(op().name) + " width " + std::to_string(w));
    check_exact(op(), w, false);
  }
}

TEST_P(BvLiaEncoderOperatorTest, EncodedExactlyWithANumeralOperand) {
  // A numeral operand also allows width 4, with 16 numerals, 16 values of x and 16 results.
  for (uint64_t w = 1; w <= 4; ++w) {
    SCOPED_TRACE(std::string(op().name) + " width " + std::to_string(w));
    check_exact(op(), w, true);
  }
}

INSTANTIATE_TEST_SUITE_P(EveryOperator, BvLiaEncoderOperatorTest,
                         testing::Range(size_t{0}, word_operators().size()),
                         [](const testing::TestParamInfo<size_t>& info) {
                           // The names become part of the test names, which must be unique and
                           // alphanumeric.
                           return std::string(word_operators()[info.param].name);
                         });

TEST_F(BvLiaEncoderTest, UnaryAndStructuralOperatorsAreEncodedExactly) {
  const uint64_t w = 3;
  struct Case {
    std::string text;
    uint64_t result_width;
    std::function<uint64_t(uint64_t, uint64_t)> value;
  };
  // Each case gives the width of its result, which may differ from the operands' 3 bits: concat of
  // 5 and 3 is (5 << 3) | 3 = 43 in 6 bits. In the nested sum y cancels out, so the result is 2x
  // modulo 8 for every y.
  std::vector<Case> cases = {
      {"(bvneg x3)", 3, [](uint64_t a, uint64_t) { return (8 - a) & 7; }},
      {"(bvnot x3)", 3, [](uint64_t a, uint64_t) { return ~a & 7; }},
      {"(concat x3 y3)", 6, [](uint64_t a, uint64_t b) { return (a << 3) | b; }},
      {"((_ zero_extend 2) x3)", 5, [](uint64_t a, uint64_t) { return a; }},
      {"((_ sign_extend 2) x3)", 5,
       [](uint64_t a, uint64_t) { return static_cast<uint64_t>(signed_of(3, a)) & 31; }},
      {"(bvadd (bvadd x3 y3) (bvsub x3 y3))", 3, [](uint64_t a, uint64_t) { return (2 * a) & 7; }},
  };
  // Covers the six slices of a 3-bit word, from single bits up to the whole word.
  for (uint64_t hi = 0; hi < w; ++hi) {
    for (uint64_t lo = 0; lo <= hi; ++lo) {
      cases.push_back({"((_ extract " + std::to_string(hi) + " " + std::to_string(lo) + ") x3)",
                       hi - lo + 1,
                       [hi, lo](uint64_t a, uint64_t) { return (a >> lo) & mask(hi - lo + 1); }});
    }
  }
  for (const Case& c : cases) {
    const std::string r = "r" + std::to_string(c.result_width);
    const std::string formula = "(= " + r + " " + c.text + ")";
    BvLiaEncoder enc(&tm, &lia);
    const auto [first, bits] = enc(term(formula));
    const Term_* all = lia.make_and(first, bits);
    // When the case does not mention y, a single pass with b = 0 is enough.
    const bool uses_y = c.text.find("y3") != std::string::npos;
    for (uint64_t a = 0; a <= mask(w); ++a) {
      for (uint64_t b = 0; b <= (uses_y ? mask(w) : 0); ++b) {
        for (uint64_t v = 0; v <= mask(c.result_width); ++v) {
          std::map<const Term_*, uint64_t> inputs{
              {var("x", 3), a}, {var("y", 3), b}, {con(r.c_str()), v}};
          // The search range follows the result's width, not the operands', since a 6-bit result
          // needs values beyond 8.
          Search search(enc, inputs, c.result_width);
          ASSERT_EQ(search.satisfiable(all), v == c.value(a, b))
              << formula << " with x = " << a << ", y = " << b << ", r = " << v;
        }
      }
    }
  }
}

TEST_F(BvLiaEncoderTest, ComparisonsHoldExactlyWhenTheyHold) {
  struct Case {
    const char* name;
    std::function<bool(uint64_t, uint64_t, uint64_t)> holds;
  };
  // The signed cases separate the two readings of a word: at width 3, 5 is not below 2 unsigned,
  // but as -3 it is below 2 signed.
  const std::vector<Case> cases = {
      {"bvult", [](uint64_t, uint64_t a, uint64_t b) { return a < b; }},
      {"bvule", [](uint64_t, uint64_t a, uint64_t b) { return a <= b; }},
      {"bvslt",
       [](uint64_t w, uint64_t a, uint64_t b) { return signed_of(w, a) < signed_of(w, b); }},
      {"bvsle",
       [](uint64_t w, uint64_t a, uint64_t b) { return signed_of(w, a) <= signed_of(w, b); }},
  };
  for (const Case& c : cases) {
    for (uint64_t w = 1; w <= 3; ++w) {
      const std::string atom =
          "(" + std::string(c.name) + " x" + std::to_string(w) + " y" + std::to_string(w) + ")";
      const std::string x = "x" + std::to_string(w);
      const std::string y = "y" + std::to_string(w);
      for (uint64_t a = 0; a <= mask(w); ++a) {
        for (uint64_t b = 0; b <= mask(w); ++b) {
          const bool holds = c.holds(w, a, b);
          EXPECT_EQ(admits(atom, {{x, a}, {y, b}}, w), holds) << atom << " " << a << " " << b;
          // The negation is encoded and searched separately. An encoding that allowed both
          // outcomes, or neither, would pass one of the two checks and fail the other.
          EXPECT_EQ(admits("(not " + atom + ")", {{x, a}, {y, b}}, w), !holds)
              << atom << " " << a << " " << b;
        }
      }
    }
  }
}

TEST_F(BvLiaEncoderTest, DivisionByZeroConstrainsOnlyTheRange) {
  // A numeral divisor of 0 leaves the quotient free within its range; a
  // divisor word of value 0 has no quotient and remainder at all.
  for (uint64_t v = 0; v < 8; ++v) {
    EXPECT_TRUE(admits("(= r3 (bvudiv x3 (_ bv0 3)))", {{"x3", 5}, {"r3", v}}, 3)) << v;
    EXPECT_TRUE(admits("(= r3 (bvsrem x3 (_ bv0 3)))", {{"x3", 5}, {"r3", v}}, 3)) << v;
    EXPECT_FALSE(admits("(= r3 (bvudiv x3 y3))", {{"x3", 5}, {"y3", 0}, {"r3", v}}, 3)) << v;
  }
}

TEST_F(BvLiaEncoderTest, ConstantOperandsNeedNoBitLevelConstraints) {
  // bit_level says whether the second part of the encoding is expected to be anything but true.
  struct Case {
    const char* text;
    bool bit_level;
  };
  const std::vector<Case> cases = {
      {"(= r8 (bvmul x8 (_ bv3 8)))", false},  {"(= r8 (bvudiv x8 (_ bv7 8)))", false},
      {"(= r8 (bvurem x8 (_ bv7 8)))", false}, {"(= r8 (bvshl x8 (_ bv3 8)))", false},
      {"(= r8 (bvand x8 (_ bv15 8)))", false}, {"(bvslt x8 y8)", false},
      {"(= r8 (bvmul x8 y8))", true},          {"(= r8 (bvudiv x8 y8))", true},
      {"(= r8 (bvlshr x8 y8))", true},         {"(= r8 (bvxor x8 y8))", true},
  };
  for (const Case& c : cases) {
    BvLiaEncoder enc(&tm, &lia);
    const auto [first, second] = enc(term(c.text));
    EXPECT_EQ(second != lia.true_term, c.bit_level) << c.text;
    // Both work lists must be empty once the call has returned, so nothing is left for the next
    // formula to pick up.
    EXPECT_TRUE(enc.constraints.empty() && enc.bit_constraints.empty()) << c.text;
  }
}

TEST_F(BvLiaEncoderTest, LeavesAndNumeralsBecomeVariablesWithRangesOrNumbers) {
  // A formula without words yields true for both parts: no range and no bit-level constraint is
  // invented.
  BvLiaEncoder enc(&tm, &lia);
  const auto [top, top_bits] = enc(tm.true_term);
  EXPECT_EQ(top, lia.true_term);
  EXPECT_EQ(top_bits, lia.true_term);

  const Term_* x = var("x", 8);
  const auto [first, second] = enc(term("(and p (= x8 (_ bv200 8)))"));
  const Term_* vx = enc.get(x);
  // The reverse map leads from the integer variable back to the same word, which the translation
  // tests depend on.
  EXPECT_EQ(enc.lia_to_bv.find(vx)->second, x);
  EXPECT_EQ(vx->get_type(), lia.int_type);
  EXPECT_EQ(enc.get(con("p"))->get_type(), lia.bool_type);
  EXPECT_EQ(enc.get(tm.make_bv_number(200, 8)), lia.make_number(200));
  EXPECT_EQ(second, lia.true_term);
  const Term_* range =
      lia.make_and(lia.make_leq(lia.make_number(0), vx), lia.make_leq(vx, lia.make_number(255)));
  // Terms are compared by identity, so this fixes the shape as well as the meaning: the encoded
  // formula first, then the range 0 to 255 of x8. Neither p nor the numeral 200 adds a range.
  EXPECT_EQ(first, lia.make_and(enc.get(term("(and p (= x8 (_ bv200 8)))")), range));

  // A second walk after forgetting compound encodings reuses the constant's
  // variable and records no second range for it.
  const Term_* atom = term("(= ((_ extract 3 0) x8) r4)");
  const Term_* slice = atom->get_child(0);
  enc(atom);
  const Term_* low = enc.get(slice);
  // Drops the encodings of compound terms such as the slice, but keeps the variables of plain
  // words, so x8 still maps to vx.
  enc.clear_nonconst_cache();
  EXPECT_EQ(enc.get(x), vx);
  EXPECT_FALSE(enc.cache.contains(slice));
  const auto [again, again_bits] = enc(atom);
  // The slice was forgotten, so encoding the atom again gives it a different integer term.
  EXPECT_NE(enc.get(slice), low);
  EXPECT_EQ(again_bits, lia.true_term);
  const Term_* again_range =
      lia.make_and(lia.make_leq(lia.make_number(0), vx), lia.make_leq(vx, lia.make_number(255)));
  std::vector<const Term_*> conjuncts;
  // The conjunction nests to the left, so the walk follows the first child and collects the second
  // one at each level. For ((f and c1) and c2) it collects c2 and then c1; f itself is not
  // collected.
  for (const Term_* c = again; lia.get_tag(c->get_symbol()) == SymbolTag::AND;
       c = c->get_child(0)) {
    conjuncts.push_back(c->get_child(1));
  }
  EXPECT_EQ(std::count(conjuncts.begin(), conjuncts.end(), again_range), 0);
}

// With simplification on, a bit of a compound word can come back as a term
// of its own (bit 1 of (bvnot x) is (bvnot bit 1 of x)), given a variable
// while the bitwise operation is encoded; met again in the formula, that
// term keeps the variable instead of being encoded anew from operands the
// walk never reached. Either order of the two uses must encode exactly.
TEST_F(BvLiaEncoderTest, BitsOfCompoundWordsMetAgainKeepTheirVariables) {
  tm.simplify_enabled = true;
  const std::string bit = "(= r1 (bvnot ((_ extract 1 1) x3)))";
  const std::string word = "(= r3 (bvand (bvnot x3) y3))";
  for (const std::string& formula :
       {"(and " + bit + " " + word + ")", "(and " + word + " " + bit + ")"}) {
    // A fresh encoder per order of the two conjuncts, as the cache of the first would hide which
    // use comes first.
    BvLiaEncoder enc(&tm, &lia);
    const auto [first, bits] = enc(term(formula));
    const Term_* all = lia.make_and(first, bits);
    // The values of both results, and each of them off by its lowest bit.
    for (uint64_t a = 0; a < 8; ++a) {
      for (uint64_t b = 0; b < 8; ++b) {
        // For a = 5 and b = 7 this gives v = 2 and u = 1, since bit 1 of 5 is 0. The wrong
        // variants are then r3 = 3 and r1 = 0.
        const uint64_t v = ~a & b & 7, u = ~a >> 1 & 1;
        for (const auto& [r3, r1, holds] : {std::tuple{v, u, true}, std::tuple{v ^ 1, u, false},
                                            std::tuple{v, u ^ 1, false}}) {
          std::map<const Term_*, uint64_t> inputs{
              {var("x", 3), a}, {var("y", 3), b}, {var("r", 3), r3}, {var("r", 1), r1}};
          Search search(enc, inputs, 3);
          ASSERT_EQ(search.satisfiable(all), holds)
              << formula << " with x = " << a << ", y = " << b << ", r3 = " << r3
              << ", r1 = " << r1;
        }
      }
    }
  }
  tm.simplify_enabled = false;
}

struct BvLiaTranslateTest : BvLiaEncoderTest {
  BvLiaTranslateTest() {
    x = var("x", 8);
    y = var("y", 8);
    z = con("z16");
    // Encoding a formula that mentions the three words is what gives them integer variables. The
    // equality of z16 with itself is there only so that z16 occurs.
    enc(term("(and (= x8 y8) (= z16 z16))"));
    X = enc.get(x);
    Y = enc.get(y);
    Z = enc.get(z);
  }
  const Term_* n(int64_t v) { return lia.make_number(v); }
  // A rational number p/d, used for coefficients under a floor or in a fractional comparison.
  const Term_* q(int64_t p, int64_t d) { return lia.make_number(QNumber(p, d)); }
  const Term_* b8(int32_t v) { return tm.make_bv_number(v, 8); }

  BvLiaEncoder enc{&tm, &lia};
  const Term_* x;
  const Term_* y;
  const Term_* z;
  const Term_* X;
  const Term_* Y;
  const Term_* Z;
};

// Expected terms are compared by identity, so they must be built with the same operations and
// nesting as the translation uses. Numbers are reduced to the operands' width: 300 becomes 300 -
// 256 = 44 at 8 bits, so this translation does not keep the integer meaning in general. Where
// widths differ, the narrower word is zero-extended.
TEST_F(BvLiaTranslateTest, IntegerTermsBecomeWordOperationsAtTheOperandsWidth) {
  struct Case {
    const char* name;
    const Term_* lia_formula;
    const Term_* expected;
  };
  // Built as 0 - 1 instead of as the numeral 255, because with simplification off these are
  // different terms and the translation yields the subtraction.
  const Term_* minus_one = tm.make_bv_sub(b8(0), b8(1));
  const std::vector<Case> cases = {
      {"comparison", lia.make_leq(X, n(5)), tm.make_bv_ule(x, b8(5))},
      {"numeral reduced", lia.make_leq(X, n(300)), tm.make_bv_ule(x, b8(44))},
      {"negative coefficient", lia.make_equal(lia.make_plus(X, lia.make_times(n(-1), Y)), n(0)),
       tm.make_equal(tm.make_bv_add(x, tm.make_bv_mul(minus_one, y)), b8(0))},
      {"widths differ", lia.make_leq(lia.make_plus(X, Z), Z),
       tm.make_bv_ule(tm.make_bv_add(tm.make_bv_zero_extend(8, x), z), z)},
      {"floor of a quarter", lia.make_leq(lia.make_floor(lia.make_times(q(1, 4), X)), Y),
       tm.make_bv_ule(tm.make_bv_udiv(tm.make_bv_mul(b8(1), x), b8(4)), y)},
      {"first fraction below the floor",
       lia.make_leq(
           lia.make_floor(lia.make_plus(lia.make_times(q(1, 3), X), lia.make_times(q(1, 2), Y))),
           Y),
       tm.make_bv_ule(
           tm.make_bv_udiv(tm.make_bv_add(tm.make_bv_mul(b8(1), x), tm.make_bv_mul(b8(1), y)),
                           b8(2)),
           y)},
      {"floor without a fraction", lia.make_equal(lia.make_floor(X), Y),
       tm.make_equal(tm.make_bv_udiv(x, b8(0)), y)},
      {"congruence", lia.make_int_modular_congruence(QNumber(3), X, Y),
       tm.make_equal(tm.make_bv_urem(x, b8(3)), y)},
      {"congruence beyond the width", lia.make_int_modular_congruence(QNumber(256), X, Y),
       tm.make_equal(x, y)},
      {"connectives", lia.make_or(lia.make_not(lia.make_leq(X, Y)), lia.false_term),
       tm.make_or(tm.make_not(tm.make_bv_ule(x, y)), tm.false_term)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(enc.make_bv(c.lia_formula, true), c.expected) << c.name;
  }
  // The second argument selects unsigned comparison when true and signed when false.
  EXPECT_EQ(enc.make_bv(lia.make_leq(X, Y), false), tm.make_bv_sle(x, y));
}

TEST_F(BvLiaTranslateTest, ATermWithoutABitVectorFormIsAnError) {
  // A second encoder over the same managers makes the auxiliary variable, so the encoder under
  // test has no word for it.
  BvLiaEncoder local(&tm, &lia);
  local(term("(= r8 (bvadd x8 y8))"));
  // The sum is encoded as (...) + (-256) * sigma.
  const Term_* sigma = local.get(term("(bvadd x8 y8)"))->get_child(1)->get_child(1);
  // Guards the child path above: if the sum were encoded in another shape, the test would stop
  // here. For 200 + 100 at 8 bits, the auxiliary variable is 1 and the sum is 300 - 256 = 44.
  ASSERT_TRUE(lia.is_constant(sigma->get_symbol()));
  ASSERT_FALSE(local.lia_to_bv.contains(sigma));
  const std::vector<const Term_*> untranslatable = {
      lia.make_leq(sigma, X),  // an auxiliary variable of the encoding
      lia.make_leq(lia.make_divide(X, n(2)), Y),
      lia.make_leq(n(1), n(2)),                     // no word to take a width from
      lia.make_leq(lia.make_times(q(1, 2), X), Y),  // a fraction outside a floor
  };
  for (const Term_* f : untranslatable) {
    EXPECT_THROW(enc.make_bv(f, true), BvLiaEncoder::untranslatable);
  }
}

// The exact translation over two 4-bit words: on every pair of values the
// translated formula folds to what the integer formula says of the values,
// also where sides go negative or past 15, floors divide negative sums by
// mixed denominators and congruences compare differences.
TEST_F(BvLiaTranslateTest, ExactTranslationKeepsTheIntegerMeaning) {
  const Term_* x4 = var("x", 4);
  const Term_* y4 = var("y", 4);
  BvLiaEncoder small(&tm, &lia);
  // The equality is needed only to give both words their integer variables before A and B are
  // read.
  small(term("(= x4 y4)"));
  const Term_* A = small.get(x4);
  const Term_* B = small.get(y4);
  // Builds c plus the sum of k times t as an integer term, starting from the constant.
  auto sum = [&](std::initializer_list<std::pair<QNumber, const Term_*>> terms, int64_t c) {
    const Term_* s = n(c);
    for (const auto& [k, t] : terms) s = lia.make_plus(s, lia.make_times(lia.make_number(k), t));
    return s;
  };
  // The first formula shows why wrapping would be wrong: for A = 5 the right side is 3 - 5 = -2
  // and the formula is false, but in 4 bits it would be 14 and hold. The congruence modulo 32 goes
  // past the width too: A = 12 gives 32, which is congruent to B = 0.
  const std::vector<const Term_*> formulas = {
      lia.make_leq(n(0), sum({{-1, A}}, 3)),
      lia.make_leq(sum({{1, A}, {1, B}}, 0), n(20)),
      lia.make_leq(sum({{2, A}, {-3, B}}, 0), n(-5)),
      lia.make_equal(sum({{1, A}, {-1, B}}, 0), n(7)),
      lia.make_equal(A, sum({{1, B}}, 20)),
      lia.make_leq(lia.make_floor(sum({{QNumber(1, 3), A}, {QNumber(1, 2), B}}, 0)), n(4)),
      lia.make_leq(sum({{1, lia.make_floor(sum({{QNumber(1, 4), A}, {QNumber(-1, 2), B}}, 0))}}, 3),
                   n(0)),
      lia.make_leq(sum({{QNumber(1, 3), A}, {QNumber(-1, 2), B}}, 0), n(-1)),
      lia.make_equal(sum({{QNumber(2, 3), A}}, 0), lia.make_times(q(1, 2), B)),
      lia.make_int_modular_congruence(QNumber(3), A, sum({{2, B}}, 1)),
      lia.make_int_modular_congruence(QNumber(32), sum({{1, A}}, 20), B),
      lia.make_or(lia.make_not(lia.make_leq(A, n(300))),
                  lia.make_equal(sum({{1, A}, {1, B}}, 0), n(30))),
  };
  for (const Term_* f : formulas) {
    const Term_* translated = small.make_exact_bv(f);
    // Simplification is off while the formula is translated and on for the substitution, which
    // must fold a term without variables down to true or false for the identity check. It is
    // switched off again before the next formula.
    tm.simplify_enabled = true;
    for (int a = 0; a < 16; ++a) {
      for (int b = 0; b < 16; ++b) {
        const Term_* value =
            tm.substitute(translated, {x4, y4}, {tm.make_bv_number(a, 4), tm.make_bv_number(b, 4)});
        // The same pair of values is put into the integer formula, so the expected truth value
        // comes from the evaluator above, independently of the translation.
        const bool expected = !lia_value(&lia, f, {{A, a}, {B, b}}).is_zero();
        ASSERT_EQ(value, expected ? tm.true_term : tm.false_term)
            << f->to_str() << " at " << a << ", " << b;
      }
    }
    tm.simplify_enabled = false;
  }
  // An integer if-then-else has no exact form here.
  EXPECT_THROW(small.make_exact_bv(lia.make_leq(lia.make_term_ite(lia.make_leq(A, B), A, B), n(3))),
               BvLiaEncoder::untranslatable);
}

}  // namespace
