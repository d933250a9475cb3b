// Every word circuit of both clausifiers (clause level, graph level with
// Tseitin and with cut-based conversion), run exhaustively at widths 1 to 4:
// the inputs are fixed by assumptions, the solver's model gives the output,
// and the output must be the operator's value as the bit-vector arithmetic
// of the foundation computes it.
#include <gmpxx.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "smtsolver/bv/AigWordClausifier.h"
#include "smtsolver/bv/WordClausifier.h"
#include "smtsolver/bv/eager/EagerClauseSink.h"
#include "smtsolver/dpll/DpllSolver.h"
#include "smtsolver/foundation/BVNumber.h"
#include "smtsolver/foundation/Configuration.h"
#include "smtsolver/terms/TermManager.h"

namespace {

using brox::BVNumber;
using brox::QNumber;
using brox::Term_;
using brox::TermManager;
using brox::bv::BvLit;
using brox::bv::Word;
using U = uint64_t;

U word_circuits_mask(U w) {
  return (U{1} << w) - 1;
}
bool sign(U a, U w) {
  return ((a >> (w - 1)) & 1) != 0;
}
U with(void (*f)(unsigned long, const QNumber&, const QNumber&, QNumber&), U a, U b, U w) {
  QNumber out;
  f(w, QNumber(static_cast<int64_t>(a)), QNumber(static_cast<int64_t>(b)), out);
  return static_cast<U>(out.to_mpq().get_num().get_ui());
}

// A clausifier over its own solver; inputs go in as assumptions.
struct Harness {
  Harness(TermManager* tm, int mode, bool ite_hooks = false)
      : solver(&config.dpll, tm), sink(&solver) {
    config.theory.bv.bit_blast_mode = mode;
    sink.enable_proxy(false);
    if (mode == 0) {
      c = std::make_unique<brox::bv::WordClausifier>(tm, &config.theory.bv, ite_hooks);
    } else {
      c = std::make_unique<brox::bv::AigWordClausifier>(tm, &config.theory.bv, ite_hooks);
    }
  }

  // The bits of a term, as literals of the solver.
  Word bits(const Term_* t) {
    c->notify_interface_term(t, &sink);
    Word w;
    EXPECT_TRUE(c->make_bits(t, w, &sink));
    return w;
  }

  void fix(const Word& w, U value, std::vector<int32_t>& out) const {
    for (size_t i = 0; i < w.size(); ++i) {
      const BvLit l = ((value >> i) & 1) != 0 ? w[i] : -w[i];
      out.push_back(l.to_dpll());
    }
  }

  U read(const Word& w) {
    U v = 0;
    for (size_t i = 0; i < w.size(); ++i) {
      bool set = w[i].is_true();
      if (!w[i].is_const()) set = solver.get_model_value(w[i].var()) == (w[i].is_negated() ? 1 : 0);
      if (set) v |= U{1} << i;
    }
    return v;
  }

  // The output under the inputs x = a, y = b.
  U eval(const Word& x, U a, const Word& y, U b, const Word& out) {
    std::vector<int32_t> assumptions;
    fix(x, a, assumptions);
    fix(y, b, assumptions);
    EXPECT_TRUE(solver.solve(assumptions));
    return read(out);
  }

  brox::Configuration config;
  brox::DpllSolver solver;
  brox::bv::eager::EagerClauseSink sink;
  std::unique_ptr<brox::bv::WordClausifierInterface> c;
};

using Build = std::function<const Term_*(TermManager&, const Term_*, const Term_*)>;
using Ref = std::function<U(U, U, U)>;

struct Op {
  const char* name;
  Build build;
  Ref ref;
  bool predicate;
};

std::vector<Op> operators() {
  using T = const Term_*;
  using M = TermManager;
  auto truth = [](bool b) -> U { return b ? 1 : 0; };
  auto slt = [](U a, U b, U w) { return sign(a, w) != sign(b, w) ? sign(a, w) : a < b; };
  return {
      {"bvadd", [](M& m, T x, T y) { return m.make_bv_add(x, y); },
       [](U a, U b, U w) { return (a + b) & word_circuits_mask(w); }, false},
      {"bvsub", [](M& m, T x, T y) { return m.make_bv_sub(x, y); },
       [](U a, U b, U w) { return (a - b) & word_circuits_mask(w); }, false},
      {"bvmul", [](M& m, T x, T y) { return m.make_bv_mul(x, y); },
       [](U a, U b, U w) { return with(BVNumber::mul, a, b, w); }, false},
      {"bvneg", [](M& m, T x, T) { return m.make_bv_neg(x); },
       [](U a, U, U w) {
         QNumber out;
         BVNumber::neg(w, QNumber(static_cast<int64_t>(a)), out);
         return static_cast<U>(out.to_mpq().get_num().get_ui());
       },
       false},
      {"bvnot", [](M& m, T x, T) { return m.make_bv_not(x); },
       [](U a, U, U w) { return ~a & word_circuits_mask(w); }, false},
      {"bvand", [](M& m, T x, T y) { return m.make_bv_and(x, y); },
       [](U a, U b, U) { return a & b; }, false},
      {"bvor", [](M& m, T x, T y) { return m.make_bv_or(x, y); }, [](U a, U b, U) { return a | b; },
       false},
      {"bvxor", [](M& m, T x, T y) { return m.make_bv_xor(x, y); },
       [](U a, U b, U) { return a ^ b; }, false},
      // Division by zero: the all-ones quotient and the dividend as remainder;
      // signed, the quotient is 1 for a negative dividend.
      {"bvudiv", [](M& m, T x, T y) { return m.make_bv_udiv(x, y); },
       [](U a, U b, U w) { return b == 0 ? word_circuits_mask(w) : a / b; }, false},
      {"bvurem", [](M& m, T x, T y) { return m.make_bv_urem(x, y); },
       [](U a, U b, U) { return b == 0 ? a : a % b; }, false},
      {"bvsdiv", [](M& m, T x, T y) { return m.make_bv_sdiv(x, y); },
       [](U a, U b, U w) {
         if (b == 0) return sign(a, w) ? U{1} : word_circuits_mask(w);
         return with(BVNumber::sdiv, a, b, w);
       },
       false},
      {"bvsrem", [](M& m, T x, T y) { return m.make_bv_srem(x, y); },
       [](U a, U b, U w) { return b == 0 ? a : with(BVNumber::srem, a, b, w); }, false},
      {"bvshl", [](M& m, T x, T y) { return m.make_bv_lshl(x, y); },
       [](U a, U b, U w) {
         return BVNumber::lshl(w, QNumber(int64_t(a)), QNumber(int64_t(b)))
             .to_mpq()
             .get_num()
             .get_ui();
       },
       false},
      {"bvlshr", [](M& m, T x, T y) { return m.make_bv_lshr(x, y); },
       [](U a, U b, U w) {
         return BVNumber::lshr(w, QNumber(int64_t(a)), QNumber(int64_t(b)))
             .to_mpq()
             .get_num()
             .get_ui();
       },
       false},
      {"bvashr", [](M& m, T x, T y) { return m.make_bv_ashr(x, y); },
       [](U a, U b, U w) { return with(BVNumber::ashr, a, b, w); }, false},
      {"bvcomp", [](M& m, T x, T y) { return m.make_bv_comp(x, y); },
       [truth](U a, U b, U) { return truth(a == b); }, false},
      {"concat", [](M& m, T x, T y) { return m.make_bv_concat(x, y); },
       [](U a, U b, U w) { return (a << w) | b; }, false},
      {"=", [](M& m, T x, T y) { return m.make_equal(x, y); },
       [truth](U a, U b, U) { return truth(a == b); }, true},
      {"bvult", [](M& m, T x, T y) { return m.make_bv_ult(x, y); },
       [truth](U a, U b, U) { return truth(a < b); }, true},
      {"bvule", [](M& m, T x, T y) { return m.make_bv_ule(x, y); },
       [truth](U a, U b, U) { return truth(a <= b); }, true},
      {"bvslt", [](M& m, T x, T y) { return m.make_bv_slt(x, y); },
       [truth, slt](U a, U b, U w) { return truth(slt(a, b, w)); }, true},
      {"bvsle", [](M& m, T x, T y) { return m.make_bv_sle(x, y); },
       [truth, slt](U a, U b, U w) { return truth(!slt(b, a, w)); }, true},
  };
}

struct WordCircuits : ::testing::TestWithParam<int> {
  const Term_* var(const std::string& name, U w) {
    return tm.make_constant(tm.make_symbol(name, tm.get_bv_type(w)));
  }
  // The bits of x and y (w bits each) and of the four division operators
  // over them.
  struct Dividers {
    Word udiv, urem, sdiv, srem, wx, wy;
  };
  Dividers dividers(Harness& h, U w) {
    const std::string suffix = std::to_string(w);
    const Term_* x = var("x" + suffix, w);
    const Term_* y = var("y" + suffix, w);
    return {h.bits(tm.make_bv_udiv(x, y)),
            h.bits(tm.make_bv_urem(x, y)),
            h.bits(tm.make_bv_sdiv(x, y)),
            h.bits(tm.make_bv_srem(x, y)),
            h.bits(x),
            h.bits(y)};
  }
  TermManager tm;
};

TEST_P(WordCircuits, EveryOperatorExhaustivelyAtWidthsOneToFour) {
  for (const Op& op : operators()) {
    for (U w = 1; w <= 4; ++w) {
      const Term_* x = var("x" + std::to_string(w), w);
      const Term_* y = var("y" + std::to_string(w), w);
      Harness h(&tm, GetParam());
      const Term_* t = op.build(tm, x, y);
      Word out;
      if (op.predicate) {
        out.assign(1, h.c->bit_blast(t, &h.sink));
      } else {
        out = h.bits(t);
      }
      const Word wx = h.bits(x);
      const Word wy = h.bits(y);
      for (U a = 0; a <= word_circuits_mask(w); ++a) {
        for (U b = 0; b <= word_circuits_mask(w); ++b) {
          ASSERT_EQ(h.eval(wx, a, wy, b, out), op.ref(a, b, w))
              << op.name << " width " << w << " a=" << a << " b=" << b;
        }
      }
    }
  }
}

// Constant amounts and constant first factors take the rewiring and the
// shift-and-add paths instead of the general circuits.
TEST_P(WordCircuits, NumeralOperandsExhaustively) {
  for (U w = 1; w <= 4; ++w) {
    const Term_* x = var("x" + std::to_string(w), w);
    Harness h(&tm, GetParam());
    for (U k = 0; k <= word_circuits_mask(w); ++k) {
      const Term_* n = tm.make_bv_number(static_cast<int32_t>(k), w);
      const Word shl = h.bits(tm.make_bv_lshl(x, n));
      const Word lshr = h.bits(tm.make_bv_lshr(x, n));
      const Word ashr = h.bits(tm.make_bv_ashr(x, n));
      const Word mulc = h.bits(tm.make_bv_mul(n, x));
      const Word wx = h.bits(x);
      for (U a = 0; a <= word_circuits_mask(w); ++a) {
        const QNumber qa(static_cast<int64_t>(a));
        const QNumber qk(static_cast<int64_t>(k));
        EXPECT_EQ(h.eval(wx, a, {}, 0, shl), BVNumber::lshl(w, qa, qk).to_mpq().get_num().get_ui());
        EXPECT_EQ(h.eval(wx, a, {}, 0, lshr),
                  BVNumber::lshr(w, qa, qk).to_mpq().get_num().get_ui());
        EXPECT_EQ(h.eval(wx, a, {}, 0, ashr), with(BVNumber::ashr, a, k, w));
        EXPECT_EQ(h.eval(wx, a, {}, 0, mulc), with(BVNumber::mul, k, a, w)) << k << "*" << a;
      }
    }
  }
}

// The reader expands bvsmod into an unsigned remainder of two absolute
// values, term-level if-then-else that the clause level takes as leaves.
// After a signed division of the same operands that remainder reuses the
// divider of the magnitudes, its leaves bound to them; the other way
// round the signed division binds its magnitudes to the leaves. Either
// way every input keeps a model and the second operator its value.
TEST_P(WordCircuits, AbsoluteValueDivisionSharesTheSignedDivider) {
  if (GetParam() != 0) GTEST_SKIP() << "the graph levels leave if-then-else terms free";
  using T = const Term_*;
  auto abs_ite = [this](T x, U w) {
    T sign_clear = tm.make_equal(tm.make_bv_extract(w - 1, w - 1, x), tm.make_bv_number(0, 1));
    return tm.make_term_ite(sign_clear, x, tm.make_bv_neg(x));
  };
  auto magnitude = [](U a, U w) { return sign(a, w) ? (U{0} - a) & word_circuits_mask(w) : a; };
  auto urem_of_abs = [magnitude](U a, U b, U w) {
    const U x = magnitude(a, w);
    const U y = magnitude(b, w);
    return y == 0 ? x : x % y;
  };
  auto udiv_of_abs = [magnitude](U a, U b, U w) {
    const U y = magnitude(b, w);
    return y == 0 ? word_circuits_mask(w) : magnitude(a, w) / y;
  };
  const std::vector<Op> ops = operators();
  auto op = [&ops](const std::string& name) {
    for (const Op& o : ops) {
      if (name == o.name) return o;
    }
    throw std::logic_error(name);
  };
  struct Case {
    const char* first;
    const char* second;
    bool second_of_abs;
    Ref ref;
  };
  const Case cases[] = {
      {"bvsrem", "bvurem", true, urem_of_abs},
      {"bvsdiv", "bvudiv", true, udiv_of_abs},
      {"bvurem", "bvsrem", false, op("bvsrem").ref},
      {"bvudiv", "bvsdiv", false, op("bvsdiv").ref},
  };
  for (const Case& k : cases) {
    for (U w = 1; w <= 4; ++w) {
      const Term_* x = var("x" + std::to_string(w), w);
      const Term_* y = var("y" + std::to_string(w), w);
      Harness h(&tm, 0);
      const Word wx = h.bits(x);
      const Word wy = h.bits(y);
      auto build = [&](const char* name, bool of_abs) {
        return of_abs ? op(name).build(tm, abs_ite(x, w), abs_ite(y, w)) : op(name).build(tm, x, y);
      };
      h.bits(build(k.first, !k.second_of_abs));
      const Word out = h.bits(build(k.second, k.second_of_abs));
      for (U a = 0; a <= word_circuits_mask(w); ++a) {
        for (U b = 0; b <= word_circuits_mask(w); ++b) {
          ASSERT_EQ(h.eval(wx, a, wy, b, out), k.ref(a, b, w))
              << k.first << " then " << k.second << " width " << w << " a=" << a << " b=" << b;
        }
      }
    }
  }
}

TEST_P(WordCircuits, StructuralOperatorsExhaustively) {
  for (U w = 1; w <= 4; ++w) {
    const Term_* x = var("x" + std::to_string(w), w);
    Harness h(&tm, GetParam());
    struct Shape {
      const Term_* term;
      std::function<U(U)> ref;
    };
    std::vector<Shape> shapes;
    for (U k = 0; k <= w + 1; ++k) {
      shapes.push_back({tm.make_bv_rotate_left(k, x), [w, k](U a) {
                          const U s = k % w;
                          return ((a << s) | (a >> (w - s))) & word_circuits_mask(w);
                        }});
      shapes.push_back({tm.make_bv_rotate_right(k, x), [w, k](U a) {
                          const U s = k % w;
                          return ((a >> s) | (a << (w - s))) & word_circuits_mask(w);
                        }});
    }
    for (U n = 0; n <= 2; ++n) {
      shapes.push_back({tm.make_bv_zero_extend(n, x), [](U a) { return a; }});
      shapes.push_back({tm.make_bv_sign_extend(n, x),
                        [w, n](U a) { return sign(a, w) ? a | (word_circuits_mask(n) << w) : a; }});
    }
    for (U hi = 0; hi < w; ++hi) {
      for (U lo = 0; lo <= hi; ++lo) {
        shapes.push_back({tm.make_bv_extract(hi, lo, x),
                          [hi, lo](U a) { return (a >> lo) & word_circuits_mask(hi - lo + 1); }});
      }
    }
    std::vector<Word> outs;
    for (const Shape& s : shapes) outs.push_back(h.bits(s.term));
    const Word wx = h.bits(x);
    for (size_t i = 0; i < shapes.size(); ++i) {
      for (U a = 0; a <= word_circuits_mask(w); ++a) {
        EXPECT_EQ(h.eval(wx, a, {}, 0, outs[i]), shapes[i].ref(a))
            << shapes[i].term->to_shallow_str() << " a=" << a;
      }
    }
  }
}

// With the if-then-else hook an ite term is a multiplexer under its
// condition's circuit, not a leaf of free bits.
TEST_P(WordCircuits, IfThenElseTermsExhaustivelyWithTheirHook) {
  for (U w = 1; w <= 4; ++w) {
    const Term_* x = var("x" + std::to_string(w), w);
    const Term_* y = var("y" + std::to_string(w), w);
    Harness h(&tm, GetParam(), true);
    const Word least = h.bits(tm.make_term_ite(tm.make_bv_ult(x, y), x, y));
    const Word flip = h.bits(tm.make_term_ite(tm.make_equal(x, y), tm.make_bv_not(x), y));
    const Word wx = h.bits(x);
    const Word wy = h.bits(y);
    for (U a = 0; a <= word_circuits_mask(w); ++a) {
      for (U b = 0; b <= word_circuits_mask(w); ++b) {
        ASSERT_EQ(h.eval(wx, a, wy, b, least), a < b ? a : b) << "width " << w;
        ASSERT_EQ(h.eval(wx, a, wy, b, flip), a == b ? ~a & word_circuits_mask(w) : b)
            << "width " << w;
      }
    }
  }
}

// The cases every divider must get right, at width 8.
TEST_P(WordCircuits, DivisionAndRemainderAtWidthEight) {
  Harness h(&tm, GetParam());
  const auto [udiv, urem, sdiv, srem, wx, wy] = dividers(h, 8);
  auto byte = [](int v) { return static_cast<U>(v) & 0xff; };
  struct Case {
    int a, b, q, r;
  };
  // Divisors of 128 and more: only the last stages can subtract them.
  for (const Case& c :
       {Case{200, 7, 28, 4}, Case{5, 0, 255, 5}, Case{0, 0, 255, 0}, Case{200, 150, 1, 50},
        Case{255, 255, 1, 0}, Case{127, 128, 0, 127}, Case{255, 1, 255, 0}}) {
    EXPECT_EQ(h.eval(wx, byte(c.a), wy, byte(c.b), udiv), byte(c.q)) << c.a << "/" << c.b;
    EXPECT_EQ(h.eval(wx, byte(c.a), wy, byte(c.b), urem), byte(c.r)) << c.a << "%" << c.b;
  }
  for (const Case& c : {Case{-7, 2, -3, -1}, Case{7, -2, -3, 1}, Case{-7, -2, 3, -1},
                        Case{-128, -1, -128, 0}, Case{-5, 0, 1, -5}, Case{5, 0, -1, 5}}) {
    EXPECT_EQ(h.eval(wx, byte(c.a), wy, byte(c.b), sdiv), byte(c.q)) << c.a << "/s" << c.b;
    EXPECT_EQ(h.eval(wx, byte(c.a), wy, byte(c.b), srem), byte(c.r)) << c.a << "%s" << c.b;
  }
}

// The four division operators as the SMT-LIB definitions state them, over
// words of up to 64 bits: the unsigned ones with their values at a zero
// divisor, the signed ones by the signs of the operands around them.
struct DivisionByDefinition {
  U w;
  U neg(U a) const { return (U{0} - a) & word_circuits_mask(w); }
  bool negative(U a) const { return sign(a, w); }
  U udiv(U a, U b) const { return b == 0 ? word_circuits_mask(w) : a / b; }
  static U urem(U a, U b) { return b == 0 ? a : a % b; }
  U sdiv(U a, U b) const {
    if (!negative(a) && !negative(b)) return udiv(a, b);
    if (negative(a) && !negative(b)) return neg(udiv(neg(a), b));
    if (!negative(a)) return neg(udiv(a, neg(b)));
    return udiv(neg(a), neg(b));
  }
  U srem(U a, U b) const {
    if (!negative(a) && !negative(b)) return urem(a, b);
    if (negative(a) && !negative(b)) return neg(urem(neg(a), b));
    if (!negative(a)) return urem(a, neg(b));
    return neg(urem(neg(a), neg(b)));
  }
  U of(const std::string& name, U a, U b) const {
    if (name == "bvudiv") return udiv(a, b);
    if (name == "bvurem") return urem(a, b);
    if (name == "bvsdiv") return sdiv(a, b);
    return srem(a, b);
  }
};

// Every dividend against every divisor, one model per pair read for all
// four operators at once. A second clausifier has the same operators over
// x and x (no divider at all) and over every numeral divisor up to width 5
// and the zero and power-of-two ones above it (wired, not divided), one
// model per dividend. The circuits are one template over the gates, so the
// graph levels, whose solver calls cost more, stop at width 6.
TEST_P(WordCircuits, DividersExhaustivelyUpToWidthEight) {
  std::vector<Op> ops;
  for (const Op& o : operators()) {
    for (const char* n : {"bvudiv", "bvurem", "bvsdiv", "bvsrem"}) {
      if (n == std::string(o.name)) ops.push_back(o);
    }
  }
  ASSERT_EQ(ops.size(), 4u);
  struct Out {
    const Op* op;
    Word bits;
    U divisor;  // x itself when `itself`
  };
  constexpr U itself = ~U{0};
  const U widest = GetParam() == 0 ? 8 : 6;
  for (U w = 1; w <= widest; ++w) {
    const DivisionByDefinition def{w};
    const Term_* x = var("x" + std::to_string(w), w);
    const Term_* y = var("y" + std::to_string(w), w);
    Harness pairs(&tm, GetParam());
    Harness single(&tm, GetParam());
    std::vector<Out> by_y;
    std::vector<Out> by_x;
    for (const Op& o : ops) {
      by_y.push_back({&o, pairs.bits(o.build(tm, x, y)), 0});
      by_x.push_back({&o, single.bits(o.build(tm, x, x)), itself});
      for (U k = 0; k <= word_circuits_mask(w); ++k) {
        if (w > 5 && (k & (k - 1)) != 0) continue;
        const Term_* n = tm.make_bv_number(static_cast<int32_t>(k), w);
        by_x.push_back({&o, single.bits(o.build(tm, x, n)), k});
      }
    }
    const Word px = pairs.bits(x);
    const Word py = pairs.bits(y);
    const Word sx = single.bits(x);
    for (U a = 0; a <= word_circuits_mask(w); ++a) {
      for (U b = 0; b <= word_circuits_mask(w); ++b) {
        pairs.eval(px, a, py, b, {});
        for (const Out& o : by_y) {
          ASSERT_EQ(pairs.read(o.bits), def.of(o.op->name, a, b))
              << o.op->name << " width " << w << " a=" << a << " b=" << b;
        }
      }
      single.eval(sx, a, {}, 0, {});
      for (const Out& o : by_x) {
        const U d = o.divisor == itself ? a : o.divisor;
        ASSERT_EQ(single.read(o.bits), def.of(o.op->name, a, d))
            << o.op->name << " width " << w << " a=" << a << " by " << d;
      }
    }
  }
}

// At 128 bits, where the stages of the divider are many: operands fixed
// bit by bit, the results against the definitions computed with GMP.
TEST_P(WordCircuits, DividersAtWidth128) {
  const U w = 128;
  const mpz_class top = mpz_class(1) << 128;
  const mpz_class half = mpz_class(1) << 127;
  Harness h(&tm, GetParam());
  const auto [udiv, urem, sdiv, srem, wx, wy] = dividers(h, w);
  auto wrap = [&top](const mpz_class& v) -> mpz_class { return ((v % top) + top) % top; };
  auto signed_of = [&](const mpz_class& v) -> mpz_class { return v >= half ? v - top : v; };
  auto fix = [](const Word& word, const mpz_class& v, std::vector<int32_t>& out) {
    for (size_t i = 0; i < word.size(); ++i) {
      out.push_back((mpz_tstbit(v.get_mpz_t(), i) != 0 ? word[i] : -word[i]).to_dpll());
    }
  };
  auto read = [&h](const Word& word) {
    mpz_class v = 0;
    for (size_t i = 0; i < word.size(); ++i) {
      bool set = word[i].is_true();
      if (!word[i].is_const()) {
        set = h.solver.get_model_value(word[i].var()) == (word[i].is_negated() ? 1 : 0);
      }
      if (set) mpz_setbit(v.get_mpz_t(), i);
    }
    return v;
  };
  const mpz_class big("0xf45104787fde5e0a025595a20d9f0679");
  const mpz_class mid("0x9b3c1d2e4f5a6b7c");
  const std::vector<std::pair<mpz_class, mpz_class>> cases = {
      {big, mid},       {mid, big},     {big, 0},          {top - 1, 1}, {half, top - 1},
      {big, top - mid}, {top - big, 7}, {top - big, half}, {big, big},   {0, 0},
  };
  for (const auto& [a, b] : cases) {
    std::vector<int32_t> as;
    fix(wx, a, as);
    fix(wy, b, as);
    ASSERT_TRUE(h.solver.solve(as));
    // Unsigned: all ones and the dividend at a zero divisor. Signed: the
    // quotient of the magnitudes truncated toward zero, negated when the
    // signs differ; the remainder takes the dividend's sign.
    const mpz_class q = b == 0 ? top - 1 : mpz_class(a / b);
    const mpz_class r = b == 0 ? a : mpz_class(a % b);
    const mpz_class sa = signed_of(a);
    const mpz_class sb = signed_of(b);
    mpz_class sq = sa < 0 ? mpz_class(1) : mpz_class(top - 1);
    mpz_class sr = sa;
    if (sb != 0) {
      mpz_tdiv_qr(sq.get_mpz_t(), sr.get_mpz_t(), sa.get_mpz_t(), sb.get_mpz_t());
    }
    EXPECT_EQ(read(udiv), q) << a << " / " << b;
    EXPECT_EQ(read(urem), r) << a << " % " << b;
    EXPECT_EQ(read(sdiv), wrap(sq)) << a << " /s " << b;
    EXPECT_EQ(read(srem), wrap(sr)) << a << " %s " << b;
  }
}

// A remainder at least its nonzero divisor, in magnitude for the signed
// one, is refuted: impossible by the definitions. Through the divider's
// 128 stages alone the search takes minutes; the divider states the
// bound on its outputs as a clause of its own.
TEST_P(WordCircuits, RemainderBelowANonzeroDivisorAt128Bits) {
  const U w = 128;
  const Term_* x = var("x128", w);
  const Term_* y = var("y128", w);
  const Term_* zero = tm.make_bv_number(0, w);
  auto magnitude = [&](const Term_* t) {
    return tm.make_term_ite(tm.make_bv_slt(t, zero), tm.make_bv_neg(t), t);
  };
  const Term_* nonzero = tm.make_not(tm.make_equal(y, zero));
  const Term_* cases[] = {
      tm.make_bv_ule(y, tm.make_bv_urem(x, y)),
      tm.make_bv_ule(magnitude(y), magnitude(tm.make_bv_srem(x, y))),
  };
  for (const Term_* atom : cases) {
    Harness h(&tm, GetParam(), true);
    const BvLit a = h.c->bit_blast(atom, &h.sink);
    const BvLit nz = h.c->bit_blast(nonzero, &h.sink);
    EXPECT_FALSE(h.solver.solve({a.to_dpll(), nz.to_dpll()})) << atom->to_shallow_str();
  }
}

// In mode 1 a division by zero is free: both quotients occur for 5 / 0,
// while a non-zero divisor still gives the one true quotient.
TEST_P(WordCircuits, DivisionByZeroLeftFreeInModeOne) {
  const Term_* x = var("x4", 4);
  const Term_* y = var("y4", 4);
  Harness h(&tm, GetParam());
  h.config.theory.bv.div_by_zero_mode = 1;
  const Word q = h.bits(tm.make_bv_udiv(x, y));
  const Word wx = h.bits(x);
  const Word wy = h.bits(y);
  for (const U want : {U{3}, U{9}}) {
    std::vector<int32_t> as;
    h.fix(wx, 5, as);
    h.fix(wy, 0, as);
    h.fix(q, want, as);
    EXPECT_TRUE(h.solver.solve(as)) << "5 / 0 = " << want;
  }
  std::vector<int32_t> as;
  h.fix(wx, 7, as);
  h.fix(wy, 2, as);
  h.fix(q, 4, as);
  EXPECT_FALSE(h.solver.solve(as));
  EXPECT_EQ(h.eval(wx, 7, wy, 2, q), 3u);
}

INSTANTIATE_TEST_SUITE_P(Modes, WordCircuits, ::testing::Values(0, 1, 2),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return std::string(info.param == 0   ? "ClauseLevel"
                                              : info.param == 1 ? "Tseitin"
                                                                : "CutBased");
                         });

}  // namespace
