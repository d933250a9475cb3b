// Every projection of the interval propagator against brute force on tiny
// formats (and against sampled witnesses in half precision): for random argument and result
// intervals, every combination of values (and rounding modes the rounding term may denote) that
// satisfies the relation must survive the projection, a reported conflict must have no such
// combination, and where the narrowing is the exact hull it must be.
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <vector>

#include "smtsolver/fp/acdcl/FpConstraint.h"
#include "smtsolver/fp/acdcl/FpIcp.h"
#include "smtsolver/fp/acdcl/FpIntervalDomain.h"
#include "tests/unit/smtsolver/fp/acdcl/IntervalFixture.h"

namespace {

using namespace acdcl_test;
using brox::fp::FpIcp;
using brox::fp::FpValueElement;
using brox::fp::FpValueInterval;
using IcpBruteForceMode = IEEEFloat::rounding_mode;

// Six bits give 64 patterns; six of them are NaN, so with one NaN kept there are 59 values. The
// small format has 243 in the same way.
const IEEEFloat::format icp_brute_force_tiny{3, 2};
const IEEEFloat::format icp_brute_force_small{4, 3};
// Result and cast tables are filled by position in this array but read by enumerator, so the
// enumerators must number 0 to 3 in this order.
const IcpBruteForceMode all_modes[] = {IEEEFloat::ROUND_NEAREST_EVEN, IEEEFloat::ROUND_ZERO,
                                       IEEEFloat::ROUND_PLUS_INF, IEEEFloat::ROUND_MINUS_INF};

// The values of a format in packed order (one NaN), and the rank of a value.
struct Universe {
  // Walks the patterns with a clear sign bit, whose magnitude grows with the pattern. The
  // negatives are appended in reverse, so the order runs NaN, -oo up to -0, then +0 up to +oo.
  explicit Universe(IEEEFloat::format f) : fmt(f) {
    const uint64_t n = uint64_t(1) << (1 + f.exp_width + f.mant_width);
    std::vector<IEEEFloat> neg, pos;
    for (uint64_t p = 0; p < n / 2; ++p) {
      IEEEFloat v = bits(p, f);
      if (v.is_nan()) continue;
      pos.push_back(v);
      v.set_sign(true);
      neg.push_back(v);
    }
    vals.push_back(nan(f));
    vals.insert(vals.end(), neg.rbegin(), neg.rend());
    vals.insert(vals.end(), pos.begin(), pos.end());
  }
  // Inverts the order of vals by arithmetic instead of a search. In the tiny format npos is 29, so
  // -0 has rank 29 and +0 rank 30; 1 has pattern 12 and rank 42, and -1 has rank 17.
  int rank(const IEEEFloat& v) const {
    if (v.is_nan()) return 0;
    // The pattern is read as an unsigned integer: half is the sign bit and the bits below it are
    // the distance from the zero of that sign.
    const int64_t p = v.get_bits().to_mpq().get_num().get_si();
    const int64_t half = int64_t(1) << (fmt.exp_width + fmt.mant_width);
    const int64_t mag = p & (half - 1);
    const int npos = static_cast<int>((vals.size() - 1) / 2);
    return (p & half) != 0 ? npos - static_cast<int>(mag) : npos + 1 + static_cast<int>(mag);
  }
  int size() const { return static_cast<int>(vals.size()); }
  IEEEFloat::format fmt;
  std::vector<IEEEFloat> vals;
};

// Both ends are inclusive. An empty range has no rank at all, which lets the soundness checks
// treat a wrong conflict as a lost value.
struct Range {
  int lo, hi;  // ranks; empty when hi < lo
  bool has(int k) const { return lo <= k && k <= hi; }
  bool empty() const { return hi < lo; }
};

// The mode travels in the left operand, so a is taken by value and its rounding set before the
// operation. An op other than add, sub or mul divides.
IEEEFloat rounded(int op, IEEEFloat a, const IEEEFloat& b, IcpBruteForceMode m) {
  a.rounding = m;
  switch (op) {
    case FpIcp::OP_ADD:
      return a += b;
    case FpIcp::OP_SUB:
      return a -= b;
    case FpIcp::OP_MUL:
      return a *= b;
    default:
      return a /= b;
  }
}

// A projection under test and the operation it belongs to.
struct Proj {
  const char* name;
  int op;
  FpIcp::Projection p;
};

// Each trial follows one path: set() writes ranges into elem, start() loads elem into icp, a
// projection narrows icp's state, and projected() reads the result back as ranks. Declaration
// order matters, as domain needs f and icp needs domain.
struct IcpBruteForce : ::testing::Test {
  TermFixture f;
  brox::fp::FpIntervalDomain domain{&f.tm};
  FpIcp icp{nullptr, domain, true, 1};
  Universe tu{icp_brute_force_tiny}, su{icp_brute_force_small};
  const brox::DataType* tiny_sort = f.tm.get_fp_type(3, 2);
  const brox::DataType* small_sort = f.tm.get_fp_type(4, 3);
  const brox::DataType* rm_sort = f.tm.get_fprounding_type();
  const Term_* a = f.var("a", tiny_sort);
  const Term_* b = f.var("b", tiny_sort);
  const Term_* free_rm = f.var("r", rm_sort);
  const Term_* known_rm = f.var("k", rm_sort);
  FpValueElement elem;
  // The seed is fixed and each test gets a new fixture, so a failing round comes back on the next
  // run.
  std::mt19937 rng{20261220};

  // A rounding term and the modes it may denote.
  struct Rounding {
    const char* what;
    const Term_* rm;
    std::vector<IcpBruteForceMode> modes;
  };
  // Recording a value for known_rm makes that variable stand for one mode, while free_rm has none
  // recorded and may be any of the four. The modes listed here decide which results count as
  // witnesses.
  std::vector<Rounding> roundings() {
    icp.set_rounding_value(known_rm, IEEEFloat::ROUND_ZERO);
    return {{"RNE", f.tm.make_fprounding_even(), {IEEEFloat::ROUND_NEAREST_EVEN}},
            {"RTZ", f.tm.make_fprounding_zero(), {IEEEFloat::ROUND_ZERO}},
            {"RTP", f.tm.make_fprounding_plus_inf(), {IEEEFloat::ROUND_PLUS_INF}},
            {"RTN", f.tm.make_fprounding_minus_inf(), {IEEEFloat::ROUND_MINUS_INF}},
            {"free", free_rm, {all_modes, all_modes + 4}},
            {"recorded", known_rm, {IEEEFloat::ROUND_ZERO}}};
  }

  // Mostly narrow ranges, some wide, some holding NaN.
  Range random_range(const Universe& u) {
    // The geometric width averages between five and six ranks and is often 0, a single value. One
    // draw in five replaces it with a uniform width, and one in six starts at rank 0 to take in
    // NaN. The upper end is clamped, so the range is never empty.
    const int n = u.size();
    int width = static_cast<int>(std::geometric_distribution<int>(0.15)(rng));
    if (rng() % 5 == 0) width = static_cast<int>(rng() % n);
    const int lo = rng() % 6 == 0 ? 0 : static_cast<int>(rng() % n);
    return {lo, std::min(n - 1, lo + width)};
  }
  // Only elem changes here; icp sees the range after the next start(). The range must not be
  // empty, since both ends index vals.
  void set(const Term_* t, const Universe& u, Range r) {
    FpValueInterval i;
    i.init(u.fmt);
    i.lower() = u.vals[r.lo];
    i.upper() = u.vals[r.hi];
    elem[t] = i;
  }
  // An empty interval has no usable ends to rank, so it becomes {1, 0}, for which has() is false
  // everywhere.
  Range projected(const Term_* t, const Universe& u) {
    const FpValueInterval& i = icp.current(t);
    if (i.empty()) return {1, 0};
    return {u.rank(i.lower()), u.rank(i.upper())};
  }
  // Has to run after the last set() and before each projection, or the projection would work on
  // intervals narrowed by the one before.
  void start() { icp.reset(elem); }
  const Term_* op_term(int op, const Term_* rm, const Term_* l, const Term_* r) {
    switch (op) {
      case FpIcp::OP_ADD:
        return f.tm.make_fp_add(rm, l, r);
      case FpIcp::OP_SUB:
        return f.tm.make_fp_sub(rm, l, r);
      case FpIcp::OP_MUL:
        return f.tm.make_fp_mul(rm, l, r);
      default:
        return f.tm.make_fp_div(rm, l, r);
    }
  }
};

TEST_F(IcpBruteForce, ArithmeticProjectionsAreSound) {
  // results[op][mode][i][j]: the rank of vals[i] op vals[j].
  const int n = tu.size();
  // With 59 values the table has 4 * 4 * 59 * 59 = 55696 entries. Filling it once keeps
  // floating-point arithmetic out of the loops over rounds.
  std::vector<int> results(4 * 4 * n * n);
  auto res = [&](int op, int m, int i, int j) -> int& {
    // For op 1, mode 2, i 3 and j 4 the index is ((1 * 4 + 2) * 59 + 3) * 59 + 4 = 21067.
    return results[((op * 4 + m) * n + i) * n + j];
  };
  for (int op = 0; op < 4; ++op)
    for (int m = 0; m < 4; ++m)
      for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
          res(op, m, i, j) = tu.rank(rounded(op, tu.vals[i], tu.vals[j], all_modes[m]));
  // The order is relied on below: entries 0, 3, 6 and 9 are taken as the direct projections.
  const Proj projs[] = {
      {"add_direct", FpIcp::OP_ADD, &FpIcp::proj_add_direct},
      {"add_inv1", FpIcp::OP_ADD, &FpIcp::proj_add_inv1},
      {"add_inv2", FpIcp::OP_ADD, &FpIcp::proj_add_inv2},
      {"sub_direct", FpIcp::OP_SUB, &FpIcp::proj_sub_direct},
      {"sub_inv1", FpIcp::OP_SUB, &FpIcp::proj_sub_inv1},
      {"sub_inv2", FpIcp::OP_SUB, &FpIcp::proj_sub_inv2},
      {"mul_direct", FpIcp::OP_MUL, &FpIcp::proj_mul_direct},
      {"mul_inv1", FpIcp::OP_MUL, &FpIcp::proj_mul_inv1},
      {"mul_inv2", FpIcp::OP_MUL, &FpIcp::proj_mul_inv2},
      {"div_direct", FpIcp::OP_DIV, &FpIcp::proj_div_direct},
      {"div_inv1", FpIcp::OP_DIV, &FpIcp::proj_div_inv1},
      {"div_inv2", FpIcp::OP_DIV, &FpIcp::proj_div_inv2},
  };
  const int mode_index[] = {0, 1, 2, 3};
  const int finite_lo = 2, finite_hi = n - 2;  // ranks of -max and +max
  for (const Rounding& r : roundings()) {
    for (const Proj& pr : projs) {
      SCOPED_TRACE(std::string(pr.name) + " " + r.what);
      const Term_* x = op_term(pr.op, r.rm, a, b);
      const FpIcp::ProjData d{x, a, b, r.rm};
      int narrowed = 0, conflicts = 0;
      for (int round = 0; round < 400; ++round) {
        const Range A = random_range(tu), B = random_range(tu);
        // A third of the rounds leave the result unbounded, which the exact hull check further
        // down requires.
        const Range X = rng() % 3 == 0 ? Range{0, n - 1} : random_range(tu);
        set(a, tu, A);
        set(b, tu, B);
        set(x, tu, X);
        start();
        const Term_* changed = (icp.*pr.p)(d);
        const Range A2 = projected(a, tu), B2 = projected(b, tu), X2 = projected(x, tu);
        // One empty interval among the three is a conflict, whichever term it belongs to.
        const bool conflict = A2.empty() || B2.empty() || X2.empty();
        narrowed += changed != nullptr;
        conflicts += conflict;
        // Starts as an empty hull and grows with each witness. When X is the full range every pair
        // has its result in X, so both ends are set by the time they are compared.
        int lo = n, hi = -1;
        for (int i = A.lo; i <= A.hi; ++i) {
          for (int j = B.lo; j <= B.hi; ++j) {
            for (IcpBruteForceMode m : r.modes) {
              const int k = res(pr.op, mode_index[m], i, j);
              if (!X.has(k)) continue;
              lo = std::min(lo, k);
              hi = std::max(hi, k);
              // This covers narrowing and conflicts alike: after a conflict one of the ranges
              // contains no rank, so a single witness is enough to fail.
              ASSERT_TRUE(A2.has(i) && B2.has(j) && X2.has(k))
                  << "lost " << tu.vals[i].to_str() << " " << tu.vals[j].to_str() << " -> "
                  << tu.vals[k].to_str() << " from A[" << A.lo << "," << A.hi << "] B[" << B.lo
                  << "," << B.hi << "] X[" << X.lo << "," << X.hi << "]";
            }
          }
        }
        // With finite arguments and no bound on x, the direct projection of
        // + - * (and / by an interval without zero) is the hull, over every
        // mode the rounding term may denote. For * and / it still is with
        // infinite ends when each argument keeps one sign and no pair of
        // values gives NaN.
        const bool direct =
            pr.p == projs[0].p || pr.p == projs[3].p || pr.p == projs[6].p || pr.p == projs[9].p;
        // Ranks 0, 1 and n - 1 are NaN, -oo and +oo; staying within 2 to n - 2 leaves them all
        // out.
        const bool finite =
            A.lo >= finite_lo && A.hi <= finite_hi && B.lo >= finite_lo && B.hi <= finite_hi;
        const int neg_zero = tu.rank(zero(true, icp_brute_force_tiny)), pos_zero = neg_zero + 1;
        // The two zeros are neighbours in rank, so a divisor range avoids both by ending below -0
        // or starting above +0.
        const bool zero_free_divisor = pr.op != FpIcp::OP_DIV || B.hi < neg_zero || B.lo > pos_zero;
        // A lower end above 0 rules out NaN. The sign is that of the bit pattern, so a range
        // ending at -0 is still negative, and one from -0 to +0 has both signs.
        auto one_sign = [&](Range R) { return R.lo > 0 && (R.hi <= neg_zero || R.lo >= pos_zero); };
        bool nan_pair = false;
        // Mode 0 is enough, because rounding does not decide whether an operation gives NaN. An
        // example is zero times infinity; rank 0 marks such a result.
        for (int i = A.lo; i <= A.hi && !nan_pair; ++i)
          for (int j = B.lo; j <= B.hi && !nan_pair; ++j) nan_pair = res(pr.op, 0, i, j) == 0;
        const bool signed_box = (pr.op == FpIcp::OP_MUL || pr.op == FpIcp::OP_DIV) && one_sign(A) &&
                                one_sign(B) && !nan_pair;
        if (direct && (finite || signed_box) && zero_free_divisor && X.lo == 0 && X.hi == n - 1 &&
            !conflict) {
          // Soundness only asks that nothing is lost; here the ends must be no looser than the
          // outermost results either.
          EXPECT_EQ(X2.lo, lo) << "A[" << A.lo << "," << A.hi << "] B[" << B.lo << "," << B.hi
                               << "]";
          EXPECT_EQ(X2.hi, hi) << "A[" << A.lo << "," << A.hi << "] B[" << B.lo << "," << B.hi
                               << "]";
        }
      }
      // A projection that never narrowed would pass every soundness check, so each one has to show
      // some effect and at least one conflict.
      EXPECT_GT(narrowed, 20);
      EXPECT_GT(conflicts, 0);
    }
  }
}

// Half precision is too wide for every pair: random witnesses a op b = x
// (under a mode the rounding term may denote) inside random intervals
// around them must survive every projection of the operation.
TEST_F(IcpBruteForce, ArithmeticProjectionsKeepSampledHalfPrecisionWitnesses) {
  // This format has 63491 values, so about four billion pairs per operation and mode; hence one
  // sampled witness per round.
  const Universe hu{{5, 10}};
  const int n = hu.size();
  const brox::DataType* half_sort = f.tm.get_fp_type(5, 10);
  const Term_* ha = f.var("ha", half_sort);
  const Term_* hb = f.var("hb", half_sort);
  // A value: mostly any pattern, sometimes a special or a small integer.
  auto pick = [&]() -> int {
    switch (rng() % 8) {
      case 0:
        // One time in six this is NaN, otherwise one of the infinities at ranks 1 and n - 1.
        // Uniform picks would almost never reach these.
        return static_cast<int>(rng() % 6) == 0 ? 0 : (rng() % 2 == 0 ? 1 : n - 1);
      case 1:
        // Integers from -16 to 16. The cast comes before the subtraction so that it is done on a
        // signed type.
        return hu.rank(val(static_cast<int64_t>(rng() % 33) - 16, 1, hu.fmt));
      default:
        return static_cast<int>(rng() % n);
    }
  };
  // A range around rank k: a few steps, a binade or so, or everything.
  auto around = [&](int k) -> Range {
    auto reach = [&]() {
      switch (rng() % 4) {
        case 0:
          return 0;
        case 1:
          return static_cast<int>(rng() % 4);
        case 2:
          // Half precision has 1024 values per binade, so this reaches from nothing to just under
          // two binades.
          return static_cast<int>(rng() % 2048);
        default:
          return static_cast<int>(rng() % n);
      }
    };
    // Each side draws its own reach, so the witness can lie anywhere in the range, also exactly on
    // an end. Clamping cannot exclude it, since k itself is a valid rank.
    return {std::max(0, k - reach()), std::min(n - 1, k + reach())};
  };
  // Rows are picked by the operation's number, so OP_ADD, OP_SUB, OP_MUL and OP_DIV must be 0 to 3
  // in that order.
  const FpIcp::Projection projs[4][3] = {
      {&FpIcp::proj_add_direct, &FpIcp::proj_add_inv1, &FpIcp::proj_add_inv2},
      {&FpIcp::proj_sub_direct, &FpIcp::proj_sub_inv1, &FpIcp::proj_sub_inv2},
      {&FpIcp::proj_mul_direct, &FpIcp::proj_mul_inv1, &FpIcp::proj_mul_inv2},
      {&FpIcp::proj_div_direct, &FpIcp::proj_div_inv1, &FpIcp::proj_div_inv2}};
  for (const Rounding& r : roundings()) {
    for (int op = 0; op < 4; ++op) {
      SCOPED_TRACE(std::string(r.what) + " op " + std::to_string(op));
      const Term_* x = op == FpIcp::OP_ADD   ? f.tm.make_fp_add(r.rm, ha, hb)
                       : op == FpIcp::OP_SUB ? f.tm.make_fp_sub(r.rm, ha, hb)
                       : op == FpIcp::OP_MUL ? f.tm.make_fp_mul(r.rm, ha, hb)
                                             : f.tm.make_fp_div(r.rm, ha, hb);
      const FpIcp::ProjData d{x, ha, hb, r.rm};
      int narrowed = 0;
      for (int round = 0; round < 600; ++round) {
        const int i = pick(), j = pick();
        // The mode has to be one the term may denote: for a term fixed to RTZ, a result rounded
        // upward is no witness and may rightly be cut off.
        const IcpBruteForceMode m = r.modes[rng() % r.modes.size()];
        const int k = hu.rank(rounded(op, hu.vals[i], hu.vals[j], m));
        const Range A = around(i), B = around(j), X = around(k);
        // The ranges are loaded again for each projection, so all three are tested from the same
        // start and not on each other's output.
        for (FpIcp::Projection p : projs[op]) {
          set(ha, hu, A);
          set(hb, hu, B);
          set(x, hu, X);
          start();
          narrowed += (icp.*p)(d) != nullptr;
          ASSERT_TRUE(projected(ha, hu).has(i) && projected(hb, hu).has(j) &&
                      projected(x, hu).has(k))
              << "lost " << hu.vals[i].to_str() << " " << hu.vals[j].to_str() << " -> "
              << hu.vals[k].to_str() << " from A[" << A.lo << "," << A.hi << "] B[" << B.lo << ","
              << B.hi << "] X[" << X.lo << "," << X.hi << "]";
        }
      }
      // Out of 1800 calls, three for each of 600 rounds. The count shows that the ranges were
      // tight enough to give the projections work.
      EXPECT_GT(narrowed, 200);
    }
  }
}

// Checks a projection of a relation over two terms against every pair of
// values inside their ranges: holds(i, j) says whether values i of p and j
// of q satisfy it. With q = p the relation is on p alone (holds(i, i)) and
// every range of p is tried.
template <class Holds>
void check_pair(IcpBruteForce& t, const char* what, FpIcp::Projection proj,
                const FpIcp::ProjData& d, const Term_* p, const Universe& pu, const Term_* q,
                const Universe& qu, Holds holds_fn) {
  SCOPED_TRACE(what);
  const bool single = q == p;
  // The relation is tabulated once, row i for p and column j for q, because evaluating it may mean
  // rounding under several modes.
  std::vector<char> holds(pu.size() * qu.size());
  for (int i = 0; i < pu.size(); ++i)
    for (int j = 0; j < qu.size(); ++j) holds[i * qu.size() + j] = holds_fn(i, j);
  int narrowed = 0;
  // n values have n * (n + 1) / 2 non-empty ranges, 1770 for the tiny format, and one round is
  // spent on each.
  const int rounds = single ? pu.size() * (pu.size() + 1) / 2 : 500;
  for (int round = 0, lo = 0, hi = 0; round < rounds; ++round) {
    Range P, Q;
    if (single) {
      P = {lo, hi};
      // Walks {0,0}, {0,1} up to {0,58}, then {1,1} and so on. When hi passes the end, lo moves up
      // and hi restarts there; the last round is {58,58}.
      if (++hi == pu.size()) hi = ++lo;
    } else {
      P = t.random_range(pu);
      Q = t.random_range(qu);
      t.set(q, qu, Q);
    }
    t.set(p, pu, P);
    t.start();
    narrowed += (t.icp.*proj)(d) != nullptr;
    const Range P2 = t.projected(p, pu);
    if (single) {
      for (int i = P.lo; i <= P.hi; ++i) {
        // Only the diagonal of the table matters here, as both indices stand for the same value of
        // p.
        ASSERT_TRUE(!holds[i * qu.size() + i] || P2.has(i))
            << "lost " << pu.vals[i].to_str() << " from [" << P.lo << "," << P.hi << "]";
      }
      continue;
    }
    const Range Q2 = t.projected(q, qu);
    for (int i = P.lo; i <= P.hi; ++i) {
      for (int j = Q.lo; j <= Q.hi; ++j) {
        if (!holds[i * qu.size() + j]) continue;
        // A pair inside both ranges that satisfies the relation must keep both of its members;
        // losing either one is unsound.
        ASSERT_TRUE(P2.has(i) && Q2.has(j))
            << "lost " << pu.vals[i].to_str() << " " << qu.vals[j].to_str() << " from P[" << P.lo
            << "," << P.hi << "] Q[" << Q.lo << "," << Q.hi << "]";
      }
    }
  }
  EXPECT_GT(narrowed, 0);
}

TEST_F(IcpBruteForce, ComparisonProjectionsAreSound) {
  const Term_* y = f.var("y", tiny_sort);
  // A comparison has no result term and no rounding, so those two slots stay null.
  const FpIcp::ProjData d{nullptr, a, y, nullptr};
  const std::vector<IEEEFloat>& v = tu.vals;
  // Equality of terms compares bit patterns: -0 and +0 differ, and the single NaN equals itself.
  // The fpeq cases use the number type's own comparison instead.
  auto eq = [&](int i, int j) { return v[i].get_bits() == v[j].get_bits(); };
  auto fpeq = [&](int i, int j) { return v[i] == v[j]; };
  auto lt = [&](int i, int j) { return v[i] < v[j]; };
  auto le = [&](int i, int j) { return v[i] <= v[j]; };
  struct Case {
    const char* what;
    FpIcp::Projection proj;
    std::function<bool(int, int)> holds;
  };
  // The neg rows negate the predicate and do not swap the operands: with NaN on either side
  // neither a < b nor b <= a holds, so the failure of one is not the other.
  const Case cases[] = {
      {"eq_arg1", &FpIcp::proj_eq_arg1, eq},
      {"eq_arg2", &FpIcp::proj_eq_arg2, eq},
      {"eq_neg_arg1", &FpIcp::proj_eq_neg_arg1, [&](int i, int j) { return !eq(i, j); }},
      {"eq_neg_arg2", &FpIcp::proj_eq_neg_arg2, [&](int i, int j) { return !eq(i, j); }},
      {"fpeq_arg1", &FpIcp::proj_fpeq_arg1, fpeq},
      {"fpeq_arg2", &FpIcp::proj_fpeq_arg2, fpeq},
      {"fpeq_neg_arg1", &FpIcp::proj_fpeq_neg_arg1, [&](int i, int j) { return !fpeq(i, j); }},
      {"fpeq_neg_arg2", &FpIcp::proj_fpeq_neg_arg2, [&](int i, int j) { return !fpeq(i, j); }},
      {"lt_arg1", &FpIcp::proj_lt_arg1, lt},
      {"lt_arg2", &FpIcp::proj_lt_arg2, lt},
      {"lt_neg_arg1", &FpIcp::proj_lt_neg_arg1, [&](int i, int j) { return !lt(i, j); }},
      {"lt_neg_arg2", &FpIcp::proj_lt_neg_arg2, [&](int i, int j) { return !lt(i, j); }},
      {"le_arg1", &FpIcp::proj_le_arg1, le},
      {"le_arg2", &FpIcp::proj_le_arg2, le},
      {"le_neg_arg1", &FpIcp::proj_le_neg_arg1, [&](int i, int j) { return !le(i, j); }},
      {"le_neg_arg2", &FpIcp::proj_le_neg_arg2, [&](int i, int j) { return !le(i, j); }},
  };
  for (const Case& c : cases) check_pair(*this, c.what, c.proj, d, a, tu, y, tu, c.holds);
}

TEST_F(IcpBruteForce, ClassificationProjectionsAreSoundOnEveryInterval) {
  const FpIcp::ProjData d{nullptr, a, nullptr, nullptr};
  struct Case {
    const char* what;
    FpIcp::Projection holds_proj, fails_proj;
    bool (IEEEFloat::*is)() const;
  };
  const Case cases[] = {
      {"isNaN", &FpIcp::proj_isnan, &FpIcp::proj_isnan_neg, &IEEEFloat::is_nan},
      {"isInfinite", &FpIcp::proj_isinf, &FpIcp::proj_isinf_neg, &IEEEFloat::is_inf},
      {"isZero", &FpIcp::proj_iszero, &FpIcp::proj_iszero_neg, &IEEEFloat::is_zero},
      {"isSubnormal", &FpIcp::proj_issubnormal, &FpIcp::proj_issubnormal_neg,
       &IEEEFloat::is_subnormal},
      {"isNormal", &FpIcp::proj_isnormal, &FpIcp::proj_isnormal_neg, &IEEEFloat::is_normal},
  };
  for (const Case& c : cases) {
    // The second index is ignored. Passing a as both p and q selects the mode of check_pair that
    // tries every range of a.
    auto in_class = [&](int i, int) { return (tu.vals[i].*c.is)(); };
    check_pair(*this, c.what, c.holds_proj, d, a, tu, a, tu, in_class);
    // The failing projection is checked against the complement, so each value belongs to exactly
    // one of the two relations.
    check_pair(*this, c.what, c.fails_proj, d, a, tu, a, tu,
               [&](int i, int j) { return !in_class(i, j); });
  }
}

TEST_F(IcpBruteForce, NegationAndConversionProjectionsAreSound) {
  const Term_* x = f.tm.make_fp_neg(a);
  const FpIcp::ProjData neg{x, a, nullptr, nullptr};
  // Comparing bits keeps the zeros apart: the negation of +0 is -0 and nothing else.
  auto negates = [&](int i, int j) {
    IEEEFloat v = tu.vals[i];
    v.self_neg();
    return v.get_bits() == tu.vals[j].get_bits();
  };
  check_pair(*this, "neg_direct", &FpIcp::proj_neg_direct, neg, a, tu, x, tu, negates);
  check_pair(*this, "neg_inv", &FpIcp::proj_neg_inv, neg, a, tu, x, tu, negates);
  // Narrowing to the smaller format, widening to the larger one, and the
  // identity within one format.
  const Term_* s_arg = f.var("s", small_sort);
  // The universes are held by reference and belong to the fixture, which outlives the table.
  struct Direction {
    const char* what;
    const Term_* arg;
    const Universe& from;
    const Universe& to;
  };
  const Direction directions[] = {
      {"to tiny", s_arg, su, tu}, {"to small", a, tu, su}, {"to itself", a, tu, tu}};
  for (const Direction& dir : directions) {
    // casts[m][i]: the rank in the target of value i converted under mode m.
    std::vector<std::vector<int>> casts(4);
    for (int m = 0; m < 4; ++m) {
      for (const IEEEFloat& v : dir.from.vals) {
        IEEEFloat c = v;
        // The mode must be set before the format changes, as the conversion rounds under it. The
        // largest small value, 240, becomes +oo (rank 58) to nearest but 14 (rank 57) toward zero.
        c.rounding = all_modes[m];
        c.set_format(dir.to.fmt);
        // The rank is taken in the target's universe, because c has the target's format by now.
        casts[m].push_back(dir.to.rank(c));
      }
    }
    for (const Rounding& r : roundings()) {
      SCOPED_TRACE(std::string(dir.what) + " " + r.what);
      const Term_* cx =
          f.tm.make_fp_cast(dir.to.fmt.exp_width, dir.to.fmt.mant_width, r.rm, dir.arg);
      const FpIcp::ProjData d{cx, dir.arg, nullptr, r.rm};
      // A pair counts as soon as one permitted mode produces it, so a free rounding term makes the
      // projection keep the results of all four modes.
      auto converts = [&](int i, int j) {
        for (IcpBruteForceMode m : r.modes) {
          if (casts[m][i] == j) return true;
        }
        return false;
      };
      check_pair(*this, "cast_direct", &FpIcp::proj_cast_direct, d, dir.arg, dir.from, cx, dir.to,
                 converts);
      check_pair(*this, "cast_inv", &FpIcp::proj_cast_inv, d, dir.arg, dir.from, cx, dir.to,
                 converts);
    }
  }
}

// One term as both operands: every value a with its own a op a (under a
// mode the rounding term may denote) inside the result interval survives.
// Against exact hulls: a finite a gives a - a its one zero and a / a 1 for a
// finite a without zero; a * a is never negative.
TEST_F(IcpBruteForce, ProjectionsOfOneTermWithItselfAreSound) {
  // Addition has no direct projection of its own for this case and runs the general one with a in
  // both places.
  const Proj projs[] = {
      {"add_direct", FpIcp::OP_ADD, &FpIcp::proj_add_direct},
      {"add_self_inv", FpIcp::OP_ADD, &FpIcp::proj_add_self_inv},
      {"sub_self_direct", FpIcp::OP_SUB, &FpIcp::proj_sub_self_direct},
      {"sub_self_inv", FpIcp::OP_SUB, &FpIcp::proj_sub_self_inv},
      {"mul_self_direct", FpIcp::OP_MUL, &FpIcp::proj_mul_self_direct},
      {"mul_self_inv", FpIcp::OP_MUL, &FpIcp::proj_mul_self_inv},
      {"div_self_direct", FpIcp::OP_DIV, &FpIcp::proj_div_self_direct},
      {"div_self_inv", FpIcp::OP_DIV, &FpIcp::proj_div_self_inv},
  };
  for (const Rounding& r : roundings()) {
    for (const Proj& pr : projs) {
      SCOPED_TRACE(r.what);
      const Term_* x = op_term(pr.op, r.rm, a, a);
      const FpIcp::ProjData d{x, a, a, r.rm};
      // Both operands are the same vals[i], so far fewer results are possible than for two
      // independent terms with equal ranges. The pairs checked are a value of a and a value of the
      // result.
      check_pair(*this, pr.name, pr.p, d, a, tu, x, tu, [&](int i, int j) {
        for (IcpBruteForceMode m : r.modes)
          if (tu.rank(rounded(pr.op, tu.vals[i], tu.vals[i], m)) == j) return true;
        return false;
      });
    }
  }
  const Term_* rne = f.tm.make_fprounding_even();
  const Term_* rtn = f.tm.make_fprounding_minus_inf();
  const int n = tu.size(), finite_lo = 2, finite_hi = n - 2;
  // In the tiny format these are ranks 29 and 42.
  const int neg_zero = tu.rank(zero(true, icp_brute_force_tiny)),
            one = tu.rank(val(1, 1, icp_brute_force_tiny));
  struct Exact {
    const char* what;
    const Term_* x;
    FpIcp::Projection p;
    Range A;
    Range X;  // the projected result
  };
  // An interval has to span all its values: 1 or NaN becomes ranks 0 to 42, with everything
  // between included. In the last case a runs over ranks 13 to 42 and the squares over 30 to 50;
  // independent operands would also allow -2 * 1 = -2.
  const Exact cases[] = {
      {"finite a - a is +0",
       f.tm.make_fp_sub(rne, a, a),
       &FpIcp::proj_sub_self_direct,
       {finite_lo, finite_hi},
       {neg_zero + 1, neg_zero + 1}},
      {"finite a - a is -0 toward -oo",
       f.tm.make_fp_sub(rtn, a, a),
       &FpIcp::proj_sub_self_direct,
       {finite_lo, finite_hi},
       {neg_zero, neg_zero}},
      {"a - a is a zero or NaN",
       f.tm.make_fp_sub(rne, a, a),
       &FpIcp::proj_sub_self_direct,
       {0, n - 1},
       {0, neg_zero + 1}},
      {"a / a for a in [-max, -min] is 1",
       f.tm.make_fp_div(rne, a, a),
       &FpIcp::proj_div_self_direct,
       {finite_lo, neg_zero - 1},
       {one, one}},
      {"a / a with a zero in reach is 1 or NaN",
       f.tm.make_fp_div(rne, a, a),
       &FpIcp::proj_div_self_direct,
       {finite_lo, finite_hi},
       {0, one}},
      {"a * a over [-2, 1] is [+0, 4]",
       f.tm.make_fp_mul(rne, a, a),
       &FpIcp::proj_mul_self_direct,
       {tu.rank(val(-2, 1, icp_brute_force_tiny)), one},
       {neg_zero + 1, tu.rank(val(4, 1, icp_brute_force_tiny))}},
  };
  for (const Exact& c : cases) {
    SCOPED_TRACE(c.what);
    set(a, tu, c.A);
    set(c.x, tu, {0, n - 1});
    // The result starts as the full range, so whatever bounds it has afterwards come from the
    // projection. Child 0 of the arithmetic term, passed as the last field, is its rounding term.
    start();
    (icp.*c.p)({c.x, a, a, c.x->get_child(0)});
    const Range X2 = projected(c.x, tu);
    EXPECT_EQ(X2.lo, c.X.lo);
    EXPECT_EQ(X2.hi, c.X.hi);
  }
}

// The propagator keeps, per check, where each term's intervals live. One
// propagator checking literal after literal over two elements, changed and
// cut down between checks, must answer each time as a fresh one does.
TEST_F(IcpBruteForce, AReusedPropagatorAnswersAsAFreshOne) {
  const Term_* c = f.var("c", tiny_sort);
  const Term_* rne = f.tm.make_fprounding_even();
  const Term_* sum = f.tm.make_fp_add(rne, a, b);
  const Term_* quot = f.tm.make_fp_div(free_rm, a, c);
  // The sum and the quotient each occur in two atoms, so a later check meets compound terms that
  // an earlier one already narrowed.
  const std::vector<const Term_*> atoms = {
      f.tm.make_fp_lt(sum, f.tm.make_fp_mul(f.tm.make_fprounding_zero(), a, b)),
      f.tm.make_equal(quot, b),
      f.tm.make_fp_le(f.tm.make_fp_sub(f.tm.make_fprounding_plus_inf(), c, c), sum),
      f.tm.make_fp_equal(f.tm.make_fp_neg(quot), c)};
  const Term_* leaves[] = {a, b, c};
  // With two elements in turn, an interval remembered from one would give a wrong answer on the
  // other.
  FpValueElement elems[2];
  FpIcp reused{nullptr, domain, true, 1};
  for (int round = 0; round < 600; ++round) {
    SCOPED_TRACE(round);
    FpValueElement& e = elems[rng() % 2];
    for (const Term_* t : leaves) {
      // A quarter of the time a leaf loses its entry, so a term found in an earlier check may have
      // none in this one.
      if (rng() % 4 == 0) {
        e.erase(t);
      } else {
        const Range r = random_range(tu);
        FpValueInterval i;
        i.init(tu.fmt);
        i.lower() = tu.vals[r.lo];
        i.upper() = tu.vals[r.hi];
        e[t] = i;
      }
    }
    if (rng() % 8 == 0) e.clear();
    const brox::fp::FpTLitConstraint lit(brox::TheoryLit(atoms[rng() % atoms.size()], rng() % 2));
    const bool stop_at_leaf = rng() % 2 == 0;
    // check_sat takes a modifiable element, so the fresh propagator gets a copy made beforehand
    // and both start from equal intervals. The reused one works on e itself, whose entries persist
    // across rounds.
    FpValueElement copy = e;
    FpIcp fresh{nullptr, domain, true, 1};
    const bool expected = fresh.check_sat(copy, lit, 1, stop_at_leaf);
    ASSERT_EQ(reused.check_sat(e, lit, 1, stop_at_leaf), expected);
    // Equal sizes rule out extra terms in the reused propagator's working set; the loop below then
    // compares the interval of each term the fresh one holds.
    ASSERT_EQ(reused.working.size(), fresh.working.size());
    std::vector<const Term_*> narrowed;
    fresh.working.in_table_order(narrowed);
    for (const Term_* t : narrowed) {
      const FpValueInterval& i = *fresh.working.find(t);
      const FpValueInterval& got = reused.current(t);
      EXPECT_TRUE(same(got.lower(), i.lower())) << t->to_shallow_str();
      EXPECT_TRUE(same(got.upper(), i.upper())) << t->to_shallow_str();
    }
    // Clearing only in some rounds means that checks start both from an emptied working set and
    // from what the previous check left behind.
    if (rng() % 3 == 0) reused.clear_working();
  }
}

}  // namespace
