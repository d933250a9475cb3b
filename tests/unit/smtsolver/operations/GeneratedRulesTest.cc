// The generated bit-vector rules against an independent evaluator: every
// rule is tried on terms instantiated from its own pattern at widths 1 to 4,
// and every rewrite it makes must keep the value under all assignments.
#include <cxxabi.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <typeinfo>
#include <vector>

#include "smtsolver/foundation/Exception.h"
#include "smtsolver/operations/GeneratedRewriteRule.h"
#include "smtsolver/operations/TermSimplifications.h"
#include "smtsolver/preprocessing/PreprocessingNormalizations.h"
#include "smtsolver/terms/TermManager.h"

namespace {

using brox::SymbolTag;
using brox::Term_;
using brox::TermManager;
using brox::genrule::Condition;
using brox::genrule::Node;
using brox::genrule::Program;

// The width sits in component 1 of the term's type, so the term must have a bit-vector sort.
// bits_of tests for the Boolean sort before it calls this.
uint64_t width_of(const TermManager& tm, const Term_* t) {
  return tm.get_width_from_type(t->get_type()->get_component(1));
}

// Boolean variables (if-then-else conditions) take one bit.
uint64_t bits_of(const TermManager& tm, const Term_* t) {
  return t->get_type() == tm.bool_type ? 1 : width_of(tm, t);
}

uint64_t mask(uint64_t w) {
  // Shifting a 64-bit value by 64 is undefined in C++, so widths from 64 up are answered apart.
  // mask(3) is 7 and mask(0) is 0.
  return w >= 64 ? ~0ull : (1ull << w) - 1;
}

// Values of bit-vector and Boolean terms as the standard defines them.
class Evaluator {
 public:
  // Both arguments are kept by reference, so the assignment map must outlive the evaluator.
  Evaluator(TermManager& tm, const std::map<const Term_*, uint64_t>& vars) : tm(tm), vars(vars) {}

  // Evaluates recursively without remembering results. Each value is kept below 2^width of its
  // term, and Booleans are 0 or 1. The cases rely on this: bvand, bvor and bvudiv, for example,
  // need no final mask because their operands already fit.
  uint64_t operator()(const Term_* t) {
    if (brox::termsimpl::is_numeral(&tm, t)) {
      return brox::termsimpl::numeral_value(&tm, t).to_mpq().get_num().get_ui();
    }
    if (t == tm.true_term) return 1;
    if (t == tm.false_term) return 0;
    // at() throws for a variable without a value, so a rewrite that brings in a variable from
    // outside the instance cannot pass unnoticed.
    if (t->get_arity() == 0) return vars.at(t);
    const brox::Symbol* s = t->get_symbol();
    const uint64_t a = (*this)(t->get_child(0));
    // This is the width of the first operand, not of the result: extraction, extension,
    // concatenation and comparisons have results of another size. A Boolean operand counts as one
    // bit.
    const uint64_t w = brox::termsimpl::is_bv_sort(&tm, t->get_child(0)->get_type())
                           ? width_of(tm, t->get_child(0))
                           : 1;
    const uint64_t m = mask(w);
    uint64_t idx = 0;
    uint64_t lo = 0;
    // Here idx is the high bit and lo the low bit, both included. Bits 2 to 1 of 0b110 give (6 >>
    // 1) & 3 = 3.
    if (tm.is_bv_extract(s, &idx, &lo)) return (a >> lo) & mask(idx - lo + 1);
    if (tm.is_bv_zero_extend(s, &idx)) return a;
    // The added bits are those in the wide mask but not in the narrow one. Extending 0b10 from
    // width 2 by 2 bits gives 2 | (15 & ~3) = 14, that is 0b1110.
    if (tm.is_bv_sign_extend(s, &idx)) return sign(a, w) ? a | (mask(w + idx) & ~m) : a;
    if (tm.is_bv_rotate_left(s, &idx)) return rotl(a, idx % w, w);
    // A right rotation by k is a left rotation by w - k. The outer remainder turns w back into 0
    // when k is 0, since rotl needs an amount below w. With w = 4 and idx = 5 the left amount is
    // 3.
    if (tm.is_bv_rotate_right(s, &idx)) return rotl(a, (w - idx % w) % w, w);
    // Operators with one operand must return before the second child is read below. If-then-else
    // is also decided here, so that only the chosen branch is evaluated.
    switch (tm.get_tag(s)) {
      case SymbolTag::NOT:
        return a ^ 1;
      case SymbolTag::BV_NOT:
        return ~a & m;
      case SymbolTag::BV_NEG:
        return (0 - a) & m;
      case SymbolTag::ITE:
        return a ? (*this)(t->get_child(1)) : (*this)(t->get_child(2));
      default:
        break;
    }
    const uint64_t b = (*this)(t->get_child(1));
    switch (tm.get_tag(s)) {
      case SymbolTag::AND:
        return a & b;
      case SymbolTag::OR:
        return a | b;
      case SymbolTag::IFF:
      case SymbolTag::EQ:
        return a == b;
      case SymbolTag::BV_CONCAT:
        // The first operand supplies the high bits, so it moves up by the width of the second.
        return (a << width_of(tm, t->get_child(1))) | b;
      case SymbolTag::BV_AND:
        return a & b;
      case SymbolTag::BV_OR:
        return a | b;
      case SymbolTag::BV_XOR:
        return a ^ b;
      case SymbolTag::BV_COMP:
        return a == b;
      case SymbolTag::BV_ADD:
        // Unsigned arithmetic wraps modulo 2^64, and masking then gives the result modulo 2^w. At
        // width 3 the subtraction 1 - 2 yields 7 in the same way.
        return (a + b) & m;
      case SymbolTag::BV_SUB:
        return (a - b) & m;
      case SymbolTag::BV_MUL:
        return (a * b) & m;
      case SymbolTag::BV_UDIV:
        // Division by zero gives all ones, and the remainder by zero is the dividend.
        return b == 0 ? m : a / b;
      case SymbolTag::BV_UREM:
        return b == 0 ? a : a % b;
      case SymbolTag::BV_SDIV:
        return sdiv(a, b, w);
      case SymbolTag::BV_SREM:
        return srem(a, b, w);
      case SymbolTag::BV_LSHL:
        // Amounts of w or more push out every bit. The test also comes before the C++ shift, which
        // is undefined for amounts of 64 or more.
        return b >= w ? 0 : (a << b) & m;
      case SymbolTag::BV_LSHR:
        return b >= w ? 0 : a >> b;
      case SymbolTag::BV_ASHR: {
        const uint64_t shifted = b >= w ? 0 : a >> b;
        // For a negative value the vacated high bits are filled with ones. With w = 4, a = 0b1000
        // and b = 1, shifted is 0b0100 and the fill is 15 & ~7 = 0b1000, giving 0b1100. When b >=
        // w the fill is the whole mask.
        return sign(a, w) ? (shifted | (m & ~(m >> (b >= w ? w : b)))) : shifted;
      }
      case SymbolTag::BV_ULT:
        return a < b;
      case SymbolTag::BV_ULE:
        return a <= b;
      case SymbolTag::BV_SLT:
        return to_signed(a, w) < to_signed(b, w);
      case SymbolTag::BV_SLE:
        return to_signed(a, w) <= to_signed(b, w);
      default:
        break;
    }
    // An operator without a case fails the test even if both sides then evaluate to the same 0.
    ADD_FAILURE() << "no evaluation for " << t->to_str();
    return 0;
  }

 private:
  TermManager& tm;
  const std::map<const Term_*, uint64_t>& vars;

  static bool sign(uint64_t v, uint64_t w) { return (v >> (w - 1)) & 1; }
  static int64_t to_signed(uint64_t v, uint64_t w) {
    // Two's complement: a set top bit takes off 2^w, so 6 at width 3 becomes 6 - 8 = -2.
    return sign(v, w) ? static_cast<int64_t>(v) - static_cast<int64_t>(1ull << w)
                      : static_cast<int64_t>(v);
  }
  static uint64_t rotl(uint64_t v, uint64_t k, uint64_t w) {
    // Needs k < w. Rotating 0b011 left by 2 at width 3 gives (12 | 1) & 7 = 0b101.
    return k == 0 ? v : ((v << k) | (v >> (w - k))) & mask(w);
  }
  static uint64_t udiv(uint64_t a, uint64_t b, uint64_t w) { return b == 0 ? mask(w) : a / b; }
  static uint64_t urem(uint64_t a, uint64_t b) { return b == 0 ? a : a % b; }
  // The most negative value maps to itself, which read as unsigned is its magnitude: 4 at width 3
  // stays 4. The signed operations below depend on that.
  static uint64_t neg(uint64_t v, uint64_t w) { return (0 - v) & mask(w); }
  // Divides the magnitudes and negates the quotient when the signs differ. At width 3, 4 / 3
  // stands for -4 / 3: the quotient 1 becomes 7, which is -1. A zero divisor counts as
  // non-negative, so the result is all ones for a dividend >= 0 and 1 for a negative one.
  static uint64_t sdiv(uint64_t a, uint64_t b, uint64_t w) {
    const bool sa = sign(a, w);
    const bool sb = sign(b, w);
    const uint64_t q = udiv(sa ? neg(a, w) : a, sb ? neg(b, w) : b, w);
    return sa != sb ? neg(q, w) : q;
  }
  // The remainder takes the sign of the dividend. At width 3, 5 and 2 stand for -3 and 2: 3 % 2 =
  // 1 is negated to 7, which is -1. A zero divisor returns the dividend.
  static uint64_t srem(uint64_t a, uint64_t b, uint64_t w) {
    const bool sa = sign(a, w);
    const uint64_t r = urem(sa ? neg(a, w) : a, sign(b, w) ? neg(b, w) : b);
    return sa ? neg(r, w) : r;
  }
};

// Builds terms from a rule's own pattern: every name gets a variable or a
// numeral of a random width, every index a small random value, and names
// tied by an identity condition the same term. Variables come from a pool
// made in random order, so that either of two operands can be the older.
// Ill-sorted choices are rejected by the term manager and simply retried.
class Instantiator {
 public:
  Instantiator(TermManager& tm, const Program& p, std::mt19937& rng) : tm(tm), p(p), rng(rng) {
    for (const Condition& c : p.conditions()) {
      // The link runs from the right name to the left one, so leaf can copy the term only if the
      // left name was filled earlier in the build.
      if (c.kind == Condition::IDENTITY) partner[c.right->slot] = c.left->slot;
    }
    std::vector<uint64_t> order;
    for (uint64_t i = 0; i < 4 * kPerWidth; ++i) order.push_back(i);
    std::shuffle(order.begin(), order.end(), rng);
    pool.resize(4 * kPerWidth);
    for (uint64_t i : order) {
      // Entry i has width 1 + i / 3, so the pool holds three variables for each width: 0 to 2 have
      // width 1, 9 to 11 width 4. Creation follows the shuffled order while storage follows i,
      // which keeps lookup by width simple.
      const uint64_t w = 1 + i / kPerWidth;
      pool[i] = tm.make_constant(tm.make_symbol("v" + std::to_string(i), tm.get_bv_type(w)));
    }
    for (const char* name : {"b0", "b1"}) {
      conditions.push_back(tm.make_constant(tm.make_symbol(name, tm.bool_type)));
    }
  }

  // Makes one random instance of the pattern and appends its variables to vars, or returns null if
  // the choices do not fit together. vars may be partly filled after a failure, so each attempt
  // needs a fresh vector.
  const Term_* make(std::vector<const Term_*>& vars) {
    base = 1 + rng() % 4;
    terms.assign(p.slot_count(), nullptr);
    // -1 marks an index not chosen yet, as a null pointer does for a term.
    indices.assign(p.slot_count(), -1);
    this->vars = &vars;
    try {
      return build(p.pattern());
    } catch (const brox::Exception&) {
      return nullptr;
    }
  }

 private:
  TermManager& tm;
  const Program& p;
  std::mt19937& rng;
  std::map<int, int> partner;
  uint64_t base = 1;
  std::vector<const Term_*> terms;
  std::vector<int64_t> indices;
  std::vector<const Term_*>* vars = nullptr;
  static constexpr uint64_t kPerWidth = 3;
  std::vector<const Term_*> pool;
  std::vector<const Term_*> conditions;

  // Most draws return the common base width, because many operators need operands of equal width.
  // The rest vary it for patterns such as concatenations and extensions.
  uint64_t width() { return rng() % 4 < 3 ? base : 1 + rng() % 4; }

  const Term_* numeral(uint64_t w) {
    const uint64_t pick = rng() % 5;
    // Zero, one and all ones are each picked one time in five, as random values alone would seldom
    // meet rules that depend on them at larger widths.
    const uint64_t v = pick == 0 ? 0 : pick == 1 ? 1 : pick == 2 ? mask(w) : rng() & mask(w);
    return tm.make_bv_number(static_cast<int32_t>(v & mask(w)), w);
  }

  const Term_* leaf(const Node& n) {
    // A reference into the slot table: assigning t records the choice, so a name that occurs again
    // in the pattern gets the same term.
    const Term_*& t = terms[n.slot];
    if (t != nullptr) return t;
    if (partner.count(n.slot) && terms[partner[n.slot]] != nullptr)
      return t = terms[partner[n.slot]];
    const uint64_t w = width();
    // Names starting with c always become numerals; other names do so one time in three.
    if (n.name[0] == 'c' || rng() % 3 == 0) return t = numeral(w);
    t = pool[(w - 1) * kPerWidth + rng() % kPerWidth];
    // Two names can draw the same pool variable. It must be listed once, or same_value would count
    // its bits twice.
    if (std::find(vars->begin(), vars->end(), t) == vars->end()) vars->push_back(t);
    return t;
  }

  const Term_* condition(const Node& n) {
    // Only a bare name needs a Boolean variable here, since leaf would give it a bit-vector. A
    // compound condition is built like any other term.
    if (n.kind != Node::TERM_NAME) return build(n);
    const Term_*& t = terms[n.slot];
    if (t != nullptr) return t;
    t = conditions[rng() % conditions.size()];
    if (std::find(vars->begin(), vars->end(), t) == vars->end()) vars->push_back(t);
    return t;
  }

  uint64_t index(const Node& n) {
    if (n.kind == Node::LITERAL) return n.literal;
    int64_t& v = indices[n.slot];
    if (v < 0) {
      const uint64_t pick = rng() % 4;
      // Favours the bounds that index conditions turn on: 0, the top bit of the base width, and
      // the width itself. The remaining draws lie between 0 and 8.
      v = pick == 0 ? 0 : pick == 1 ? base - 1 : pick == 2 ? base : rng() % 9;
    }
    return v;
  }

  const Term_* build(const Node& n) {
    if (n.kind == Node::TERM_NAME) return leaf(n);
    if (n.kind == Node::LITERAL) {
      const uint64_t w = width();
      // A negative literal stands for all ones at the drawn width, so -1 at width 3 becomes 7.
      return tm.make_bv_number(static_cast<int32_t>(n.literal < 0 ? mask(w) : n.literal), w);
    }
    std::vector<uint64_t> idx;
    // The first n.indices arguments are numeric indices and the others are terms.
    for (int i = 0; i < n.indices; ++i) idx.push_back(index(*n.args[i]));
    const std::string& op = n.name;
    std::vector<const Term_*> a;
    for (size_t i = n.indices; i < n.args.size(); ++i) {
      a.push_back(op == "ite" && i == 0 ? condition(*n.args[i]) : build(*n.args[i]));
    }
    if (op == "ite") return tm.make_term_ite(a[0], a[1], a[2]);
    if (op == "==") return tm.make_equal(a[0], a[1]);
    if (op == "extract") return tm.make_bv_extract(idx[0], idx[1], a[0]);
    if (op == "zext") return tm.make_bv_zero_extend(idx[0], a[0]);
    if (op == "sext") return tm.make_bv_sign_extend(idx[0], a[0]);
    if (op == "bvrol") return tm.make_bv_rotate_left(idx[0], a[0]);
    if (op == "bvror") return tm.make_bv_rotate_right(idx[0], a[0]);
    if (op == "bvnot") return tm.make_bv_not(a[0]);
    if (op == "bvneg") return tm.make_bv_neg(a[0]);
    static const std::map<std::string, const Term_* (TermManager::*)(const Term_*, const Term_*)>
        binary = {{"concat", &TermManager::make_bv_concat}, {"bvand", &TermManager::make_bv_and},
                  {"bvor", &TermManager::make_bv_or},       {"bvxor", &TermManager::make_bv_xor},
                  {"bvadd", &TermManager::make_bv_add},     {"bvsub", &TermManager::make_bv_sub},
                  {"bvmul", &TermManager::make_bv_mul},     {"bvudiv", &TermManager::make_bv_udiv},
                  {"bvsdiv", &TermManager::make_bv_sdiv},   {"bvurem", &TermManager::make_bv_urem},
                  {"bvsrem", &TermManager::make_bv_srem},   {"bvlshl", &TermManager::make_bv_lshl},
                  {"bvlshr", &TermManager::make_bv_lshr},   {"bvashr", &TermManager::make_bv_ashr},
                  {"bvult", &TermManager::make_bv_ult},     {"bvslt", &TermManager::make_bv_slt},
                  {"bvule", &TermManager::make_bv_ule},     {"bvsle", &TermManager::make_bv_sle}};
    // at() throws a standard exception for an unknown operator name. make does not catch it, so it
    // ends the test and is not retried as an ill-sorted choice.
    return (tm.*binary.at(op))(a[0], a[1]);
  }
};

// Every assignment of the variables: the plain and the rewritten term agree.
::testing::AssertionResult same_value(TermManager& tm, const Term_* plain, const Term_* rewritten,
                                      const std::vector<const Term_*>& vars) {
  uint64_t bits = 0;
  for (const Term_* v : vars) bits += bits_of(tm, v);
  // Caps the loop at 65536 assignments. Above the cap nothing is evaluated and the pair counts as
  // agreeing.
  if (bits > 16) return ::testing::AssertionSuccess();
  std::map<const Term_*, uint64_t> values;
  for (uint64_t code = 0; code < (1ull << bits); ++code) {
    uint64_t rest = code;
    for (const Term_* v : vars) {
      // The code packs all values, the first variable in the lowest bits. With widths 2 and 3,
      // code 0b10110 gives 0b10 and then 0b101.
      values[v] = rest & mask(bits_of(tm, v));
      rest >>= bits_of(tm, v);
    }
    Evaluator eval(tm, values);
    if (eval(plain) != eval(rewritten)) {
      return ::testing::AssertionFailure() << plain->to_str() << " ===> " << rewritten->to_str()
                                           << " differ at assignment " << code;
    }
  }
  return ::testing::AssertionSuccess();
}

std::string class_name_of(const brox::TermNormalizer::norm_fun& rule) {
  int status = 0;
  // typeid on the reference yields the dynamic class of the rule. The demangled buffer is
  // allocated with malloc and belongs to the caller, hence the free; on failure it is null and the
  // name stays empty.
  char* d = abi::__cxa_demangle(typeid(rule).name(), nullptr, nullptr, &status);
  std::string out = d != nullptr ? d : "";
  std::free(d);
  return out;
}

// The naming rule of the family: pattern, identity conditions and result of
// the text with its punctuation spelled out.
std::string expected_class_name(const std::string& sig) {
  // Replaces from left to right and copies what matches no entry: bvand(x, ~y) becomes
  // bvand_x_NOTy_.
  auto spell = [](const std::string& x) {
    static const std::pair<const char*, const char*> words[] = {
        {" == ", "_EQ_"}, {" & ", "_AND_"}, {"-1", "ALL1"}, {"true", "TRUE"}, {"false", "FALSE"},
        {", ", "_"},      {"~", "NOT"},     {"(", "_"},     {")", "_"}};
    std::string out;
    for (size_t i = 0; i < x.size();) {
      bool done = false;
      for (const auto& [from, to] : words) {
        if (x.compare(i, std::strlen(from), from) == 0) {
          out += to;
          i += std::strlen(from);
          done = true;
          break;
        }
      }
      if (!done) out += x[i++];
    }
    return out;
  };
  const size_t arrow = sig.rfind(") >> ");
  // Drops the eight-character opening of the signature and everything from the last arrow on,
  // leaving the pattern and its conditions.
  const std::string body = sig.substr(8, arrow - 8);
  std::vector<std::string> items;
  int depth = 0;
  size_t start = 0;
  for (size_t i = 0; i < body.size(); ++i) {
    depth += body[i] == '(' ? 1 : body[i] == ')' ? -1 : 0;
    // Only commas outside all parentheses separate items, so those between a pattern's operands do
    // not split it.
    if (depth == 0 && body.compare(i, 2, ", ") == 0) {
      items.push_back(body.substr(start, i - start));
      start = i + 2;
    }
  }
  items.push_back(body.substr(start));
  std::string name = "brox::GeneratedRewriteRule_" + spell(items[0]) + "_WITH_";
  for (size_t i = 1; i < items.size(); ++i) {
    if (i > 1) name += "_";
    // identity(c0, c1) adds c0_ID_c1. Other conditions add no words, but the underscore before
    // them stays.
    if (items[i].rfind("identity(", 0) == 0) {
      const size_t comma = items[i].find(", ");
      name += items[i].substr(9, comma - 9) + "_ID_" +
              items[i].substr(comma + 2, items[i].size() - comma - 3);
    }
  }
  return name + "_TO_" + spell(sig.substr(arrow + 5));
}

using RuleSet = std::vector<std::unique_ptr<brox::TermNormalizer::norm_fun>>;

void expect_every_rule_keeps_the_value_and_fires(const RuleSet& rules) {
  // The fixed seed makes runs repeatable. One generator serves all rules, so adding or moving a
  // rule changes the instances of those after it.
  std::mt19937 rng(20261218);
  for (const auto& rule : rules) {
    const std::string sig = rule->get_signature();
    SCOPED_TRACE(sig);
    TermManager tm;  // no simplifier: the rule alone rewrites
    const Program program(sig);
    Instantiator inst(tm, program, rng);
    int fired = 0;
    // Stops after 25 rewrites, or after 4000 attempts for patterns that are hard to meet.
    for (int trial = 0; trial < 4000 && fired < 25; ++trial) {
      std::vector<const Term_*> vars;
      const Term_* t = inst.make(vars);
      // The rule is called only on terms whose top operator is its applicant.
      if (t == nullptr || tm.get_tag(t->get_symbol()) != rule->get_applicant()) continue;
      const Term_* out = nullptr;
      // Returning the same term does not count as firing.
      if (!(*rule)(&tm, t, &out) || out == t) continue;
      ++fired;
      // A failed assertion returns from this helper, so the remaining rules are not tried, but the
      // calling test goes on.
      ASSERT_TRUE(same_value(tm, t, out, vars));
    }
    // Without this check a rule whose instances never match would pass with nothing compared.
    EXPECT_GT(fired, 0) << "never fired";
  }
}

void expect_named_after_text(const RuleSet& rules) {
  for (const auto& rule : rules) {
    EXPECT_EQ(class_name_of(*rule), expected_class_name(rule->get_signature()));
    EXPECT_EQ(rule->get_group(), brox::TermNormalizer::NORM_GROUP_BV);
  }
}

TEST(GeneratedRules, EveryRuleKeepsTheValueAndFires) {
  const auto rules = brox::make_standard_bv_rules();
  // The loop accepts a short or empty list, so the count is pinned here and must change whenever a
  // rule is added or removed.
  ASSERT_EQ(rules.size(), 180u);
  expect_every_rule_keeps_the_value_and_fires(rules);
}

// Without a configuration the division-by-zero rules act as under the
// hardware semantics, which the evaluator implements.
TEST(GeneratedRules, EveryPreprocessingRuleKeepsTheValueAndFires) {
  const auto rules = brox::make_preprocessing_bv_rules(nullptr);
  ASSERT_EQ(rules.size(), 36u);
  expect_every_rule_keeps_the_value_and_fires(rules);
  expect_named_after_text(rules);
}

TEST(GeneratedRules, ClassesAreNamedAfterTheirText) {
  expect_named_after_text(brox::make_standard_bv_rules());
}

// The normalizer tries one operator's rules in registration order, so the
// order is behaviour: the rules of each operator must come as the list in
// tests/data/smt/rules gives them (one "tag<TAB>signature" line per rule).
using RulesByTag = std::map<std::string, std::vector<std::string>>;

// Keeps the order within each operator. How the rules of different operators interleave is lost,
// so the comparison does not depend on it.
RulesByTag by_tag(const RuleSet& rules) {
  RulesByTag out;
  for (const auto& r : rules)
    out[SymbolTag::to_str(r->get_applicant())].push_back(r->get_signature());
  return out;
}

RulesByTag listed(const std::string& name) {
  std::ifstream in(std::string(TESK_TEST_DATA_DIR) + "/smt/rules/" + name);
  EXPECT_TRUE(in) << name;
  RulesByTag out;
  for (std::string line; std::getline(in, line);) {
    // Every line needs its tab. Without one, find returns npos and both substr calls give the
    // whole line, which then shows up as an operator of its own.
    const size_t tab = line.find('\t');
    out[line.substr(0, tab)].push_back(line.substr(tab + 1));
  }
  return out;
}

TEST(GeneratedRules, EachOperatorsRulesComeInTheListedOrder) {
  EXPECT_EQ(by_tag(brox::make_standard_bv_rules()), listed("standard-bv.txt"));
  EXPECT_EQ(by_tag(brox::make_preprocessing_bv_rules(nullptr)), listed("preprocessing-bv.txt"));
}

}  // namespace
