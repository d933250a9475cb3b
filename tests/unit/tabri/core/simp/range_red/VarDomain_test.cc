// Variable domains: adding, merging and wrapping intervals, union,
// intersection and containment against plain value sets, widths, printing
// and the iterator.
#include <cstdint>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "korvu/core/utils/WordNumberMgr.h"
#include "korvu/core/utils/utils_env.h"
#include "korvu/core/wff/ExprMgr.h"
#include "korvu/core/wff/wff_env.h"
#include "tabri/core/simp/range_red/VarDomain.h"
#include "unit/tabri/core/tabri_test_env.h"

namespace {

// Builds small domains from integers, words and literals, runs the domain operations on them, and
// compares what comes back with results worked out by hand or on plain sets of integers. The
// helpers turn C++ integers into number nodes, add them as intervals, and read a domain back
// either as printed text or as the set of its values. Domains are raw handles made on the
// fixture's environment, so each test destroys those it creates, copies included.
class VarDomainTest : public TabriTest {
 protected:
  node_ptr num(int v) { return node(NUMBER, NODE_FROM_INT(v)); }
  node_ptr word(int kind, int64_t v, int width) {
    auto* words = utils_env_word_number_mgr(env);
    // The value goes in as a signed 64-bit integer and the node kind decides how it is read, so
    // uword(-1, 64) names the top value 2^64 - 1, which an int64_t could not express directly.
    return node(kind, reinterpret_cast<node_ptr>(
                          WordNumberMgr_signed_integer_to_word_number(words, v, width)));
  }
  node_ptr uword(int64_t v, int width) { return word(NUMBER_UNSIGNED_WORD, v, width); }
  node_ptr sword(int64_t v, int width) { return word(NUMBER_SIGNED_WORD, v, width); }

  // Intervals are added in the order listed, so a caller can pass them unsorted to test the
  // ordering. The caller owns the result.
  VarDomain_ptr ints(const std::vector<std::pair<int, int>>& intervals) {
    VarDomain_ptr d = VarDomain_create(env);
    for (auto [l, h] : intervals) VarDomain_add_interval(d, num(l), num(h));
    return d;
  }
  std::string text(VarDomain_ptr d) {
    // The printer writes to a FILE, so the text takes a detour through a temporary file that the
    // system deletes at fclose.
    FILE* f = tmpfile();
    VarDomain_print(d, f);
    std::string s = read_all(f);
    fclose(f);
    return s;
  }
  // The integer values of a domain, through the iterator.
  std::set<int> values(VarDomain_ptr d) {
    std::set<int> out;
    VDIter it;
    VarDomain_first(d, &it);
    for (; VDIter_is_valid_interval(&it); VDIter_next_interval(&it)) {
      // The value cursor is restarted on every interval before it is read; the outer loop moves
      // the interval, the inner one the value.
      for (VDIter_restart_value(&it); VDIter_is_valid_value(&it); VDIter_next_value(&it)) {
        // Values are read back as plain integers, so this helper suits domains made by ints(), not
        // words or literals.
        out.insert(node_get_int(VDIter_interval_value(&it)));
      }
    }
    return out;
  }
};

// Integers touch when no value lies between them: 0..5 and 6..9 join, 0..5 and 7..9 stay apart
// because 6 is missing. The printed width counts values, not magnitude: -2..-1 and 3 are three
// values, so 2 bits.
TEST_F(VarDomainTest, AddingIntervalsMergesTouchingOnes) {
  struct Case {
    std::vector<std::pair<int, int>> added;
    // The expected return value of each step, true when the domain grew. Adding 2..3 to 0..9 gives
    // false, and so does the reversed interval 4..2, which adds nothing.
    std::vector<bool> changed;
    std::string printed;
  } cases[] = {
      {{{0, 5}, {6, 9}}, {true, true}, "VarDomain (width:4): { 0..9 }"},
      {{{0, 5}, {7, 9}}, {true, true}, "VarDomain (width:4): { 0..5, 7..9 }"},
      {{{0, 9}, {2, 3}}, {true, false}, "VarDomain (width:4): { 0..9 }"},
      {{{5, 7}, {0, 3}, {4, 4}}, {true, true, true}, "VarDomain (width:3): { 0..7 }"},
      {{{0, 2}, {4, 6}, {8, 9}, {1, 8}}, {true, true, true, true}, "VarDomain (width:4): { 0..9 }"},
      {{{3, 3}, {3, 3}, {-2, -1}}, {true, false, true}, "VarDomain (width:2): { -2..-1, 3 }"},
      {{{4, 2}}, {false}, "VarDomain (width:0): {  }"},
  };
  for (const Case& c : cases) {
    VarDomain_ptr d = VarDomain_create(env);
    for (size_t i = 0; i < c.added.size(); ++i) {
      EXPECT_EQ(VarDomain_add_interval(d, num(c.added[i].first), num(c.added[i].second)),
                c.changed[i])
          << c.printed << " step " << i;
    }
    EXPECT_EQ(text(d), c.printed);
    VarDomain_destroy(d);
  }
}

TEST_F(VarDomainTest, WordIntervalsWrapAroundTheirWidth) {
  VarDomain_ptr d = VarDomain_create(env);
  // The low bound lies above the high one, so the interval runs up to 255 and on from 0 to 4: 6 +
  // 5 = 11 values, hence 4 bits.
  EXPECT_TRUE(VarDomain_add_interval(d, uword(250, 8), uword(4, 8)));
  EXPECT_EQ(text(d), "VarDomain (width:4): { 0ud8_0..0ud8_4, 0ud8_250..0ud8_255 }");
  VarDomain_destroy(d);
  d = VarDomain_create(env);
  // The signed wrap passes from 127 to -128: 100..127 holds 28 values and -128..-100 holds 29,
  // together 57, so 6 bits.
  VarDomain_add_interval(d, sword(100, 8), sword(-100, 8));
  EXPECT_EQ(text(d), "VarDomain (width:6): { -0sd8_128..-0sd8_100, 0sd8_100..0sd8_127 }");
  VarDomain_destroy(d);
}

// Union, intersection and containment of random interval lists agree with
// the same operations on the sets of their values.
TEST_F(VarDomainTest, SetOperationsMatchValueSets) {
  // The fixed seed gives the same domains on each run, so the round number in a failure message is
  // enough to find the case again.
  std::mt19937 rng(67);
  auto random_domain = [&](std::vector<std::pair<int, int>>* out) {
    // Zero to three intervals, starting at 0..29 and one to six values long, so all values lie in
    // 0..34. In so small a space empty, overlapping and touching intervals turn up often.
    const int n = static_cast<int>(rng() % 4);
    for (int i = 0; i < n; ++i) {
      const int l = static_cast<int>(rng() % 30);
      out->emplace_back(l, l + static_cast<int>(rng() % 6));
    }
  };
  auto value_set = [](const std::vector<std::pair<int, int>>& iv) {
    std::set<int> s;
    for (auto [l, h] : iv)
      for (int v = l; v <= h; ++v) s.insert(v);
    return s;
  };
  for (int round = 0; round < 300; ++round) {
    std::vector<std::pair<int, int>> a, b;
    random_domain(&a);
    random_domain(&b);
    const std::set<int> sa = value_set(a), sb = value_set(b);
    std::set<int> both, either = sa;
    for (int v : sa)
      if (sb.count(v) != 0) both.insert(v);
    either.insert(sb.begin(), sb.end());

    VarDomain_ptr da = ints(a), db = ints(b);
    // A stop rather than a mere failure, since the checks below mean nothing if the domain does
    // not hold its own values.
    ASSERT_EQ(values(da), sa);
    // b lies inside a exactly when the intersection is b itself. An empty b therefore counts as
    // contained in every a, even an empty one.
    const bool is_subset = both == sb;
    EXPECT_EQ(VarDomain_contains(da, db), is_subset) << round;

    // The intersection changes its first operand in place, so it works on a copy; da is needed
    // again for the union.
    VarDomain_ptr inter = VarDomain_copy(da);
    VarDomain_intersection(inter, db);
    EXPECT_EQ(values(inter), both) << round;
    EXPECT_EQ(VarDomain_is_empty(inter), both.empty());

    VarDomain_ptr uni = VarDomain_copy(da);
    // The union reports whether its first operand gained a value, which on the sets is either !=
    // sa.
    EXPECT_EQ(VarDomain_union(uni, db), either != sa) << round;
    EXPECT_EQ(values(uni), either) << round;
    EXPECT_TRUE(VarDomain_contains(uni, da));
    EXPECT_TRUE(VarDomain_contains(uni, db));
    VarDomain_destroy(uni);
    VarDomain_destroy(inter);
    VarDomain_destroy(da);
    VarDomain_destroy(db);
  }
}

TEST_F(VarDomainTest, IntersectionOfAnIntervalWithTwo) {
  VarDomain_ptr d = ints({{0, 10}});
  VarDomain_ptr two = ints({{0, 2}, {5, 7}});
  // One interval is cut into two pieces here; the next intersection, with 3..4, falls into the gap
  // between them and leaves nothing.
  VarDomain_intersection(d, two);
  EXPECT_EQ(text(d), "VarDomain (width:3): { 0..2, 5..7 }");
  VarDomain_ptr gap = ints({{3, 4}});
  VarDomain_intersection(d, gap);
  EXPECT_TRUE(VarDomain_is_empty(d));
  // Integers and words meet by the values they denote.
  VarDomain_ptr w = VarDomain_create(env);
  VarDomain_add_interval(w, uword(5, 8), uword(20, 8));
  VarDomain_ptr i = ints({{0, 10}});
  // 0..10 meets 5..20 in 5..10, and the result prints as integers, the kind of the first operand.
  VarDomain_intersection(i, w);
  EXPECT_EQ(text(i), "VarDomain (width:3): { 5..10 }");
  for (VarDomain_ptr x : {d, two, gap, w, i}) VarDomain_destroy(x);
}

TEST_F(VarDomainTest, WidthsInBits) {
  struct Case {
    std::vector<std::pair<int, int>> intervals;
    // Bits needed to number the values: a single value still takes 1, the four values 0, 1, 5, 6
    // take 2, and the five values 1..5 take 3.
    int bits;
  } cases[] = {
      {{}, 0}, {{{7, 7}}, 1}, {{{0, 1}}, 1}, {{{0, 2}}, 2}, {{{0, 1}, {5, 6}}, 2}, {{{1, 5}}, 3},
  };
  for (const Case& c : cases) {
    VarDomain_ptr d = ints(c.intervals);
    EXPECT_EQ(VarDomain_compute_width(d), c.bits) << text(d);
    VarDomain_destroy(d);
  }
  VarDomain_ptr d = ints({{0, 3}});
  EXPECT_TRUE(VarDomain_set_undef(d));
  // The second call returns false because nothing changes. Once undefined, the domain reports
  // width -1 and prints none of the values 0..3 it was given.
  EXPECT_FALSE(VarDomain_set_undef(d));
  EXPECT_EQ(VarDomain_compute_width(d), -1);
  EXPECT_EQ(text(d), "VarDomain (width:-1, UNDEF): {  }");
  VarDomain_destroy(d);

  RRInterval_ptr s = RRInterval_create(env, sword(-5, 8), sword(-3, 8));
  EXPECT_EQ(RRInterval_get_count(s), 3u);
  RRInterval_destroy(s);
  // A whole 64-bit word has 2^64 values: its domain becomes undefined.
  d = VarDomain_create(env);
  VarDomain_add_interval(d, uword(0, 64), uword(-1, 64));
  EXPECT_EQ(VarDomain_compute_width(d), -1);
  EXPECT_TRUE(VarDomain_is_undef(d));
  VarDomain_destroy(d);
  // 0..255 of 8 bits: the count 256 needs a ninth bit.
  d = VarDomain_create(env);
  VarDomain_add_interval(d, uword(0, 8), uword(255, 8));
  // The 256 values are numbered 0 to 255, which fits 8 bits; taking the bits of the count itself
  // would give 9.
  EXPECT_EQ(VarDomain_compute_width(d), 8);
  VarDomain_destroy(d);
}

TEST_F(VarDomainTest, LiteralsUndefinedAndSingletons) {
  ExprMgr_ptr exprs = wff_env_expr_mgr(env);
  VarDomain_ptr b = VarDomain_create(env);
  EXPECT_TRUE(VarDomain_add_value(b, ExprMgr_true(exprs)));
  EXPECT_TRUE(VarDomain_is_singleton(b));
  EXPECT_FALSE(VarDomain_add_value(b, ExprMgr_true(exprs)));
  EXPECT_TRUE(VarDomain_add_value(b, ExprMgr_false(exprs)));
  EXPECT_FALSE(VarDomain_is_singleton(b));
  // Literals print in the order they were added, TRUE first.
  EXPECT_EQ(text(b), "VarDomain (width:1): { TRUE, FALSE }");

  VarDomain_ptr undef = VarDomain_create(env);
  VarDomain_set_undef(undef);
  VarDomain_ptr point = ints({{4, 4}});
  EXPECT_TRUE(VarDomain_is_singleton(point));
  // An undefined domain may hold any value, so it contains every domain here, while the single
  // value 4 contains neither it nor the literals.
  EXPECT_TRUE(VarDomain_contains(undef, b));
  EXPECT_TRUE(VarDomain_contains(undef, point));
  EXPECT_FALSE(VarDomain_contains(point, undef));
  EXPECT_FALSE(VarDomain_contains(point, b));
  // An undefined operand of a union makes the result undefined; of an
  // intersection it changes nothing.
  VarDomain_ptr u = VarDomain_copy(point);
  VarDomain_intersection(u, undef);
  EXPECT_EQ(text(u), "VarDomain (width:1): { 4 }");
  EXPECT_TRUE(VarDomain_union(u, undef));
  EXPECT_TRUE(VarDomain_is_undef(u));
  // u is undefined at this point, so the intersection takes over the values of the defined operand
  // and u is usable again.
  VarDomain_intersection(u, point);
  EXPECT_EQ(text(u), "VarDomain (width:1): { 4 }");
  for (VarDomain_ptr x : {b, undef, point, u}) VarDomain_destroy(x);
}

TEST_F(VarDomainTest, IteratorWalksIntervalsThenLiterals) {
  // Given high interval first, to show that the iterator visits intervals in ascending order.
  VarDomain_ptr d = ints({{5, 5}, {0, 2}});
  VarDomain_add_value(d, name("red"));
  std::vector<std::string> seen;
  VDIter it;
  VarDomain_first(d, &it);
  for (; VDIter_is_valid_interval(&it); VDIter_next_interval(&it)) {
    for (VDIter_restart_value(&it); VDIter_is_valid_value(&it); VDIter_next_value(&it)) {
      seen.push_back(print(VDIter_interval_value(&it)));
    }
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"0", "1", "2", "5", "red"}));
  SymbType_ptr t = VarDomain_get_symb_type(d);
  ASSERT_NE(t, nullptr);
  std::vector<std::string> type_values;
  for (node_ptr l = SymbType_get_enum_type_values(t); l != nullptr; l = cdr(l)) {
    type_values.push_back(print(car(l)));
  }
  // The integers come in the reverse of the iterator's order, while the literal stays at the end
  // in both.
  EXPECT_EQ(type_values, (std::vector<std::string>{"5", "2", "1", "0", "red"}));
  SymbType_destroy(t);
  VarDomain_destroy(d);
}

}  // namespace
