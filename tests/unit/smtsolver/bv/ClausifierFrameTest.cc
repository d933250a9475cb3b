// Bit literals, clause filtering, the gates' folding, the printing of graph
// words and the clausifiers' frame: caching, the trail, scopes, bindings,
// leaves and failures.
#include <gmpxx.h>
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "smtsolver/bv/AigGates.h"
#include "smtsolver/bv/AigWordClausifier.h"
#include "smtsolver/bv/AigWordPrinter.h"
#include "smtsolver/bv/ClauseGates.h"
#include "smtsolver/bv/WordCircuits.h"
#include "smtsolver/bv/WordClausifier.h"
#include "smtsolver/foundation/Configuration.h"
#include "smtsolver/terms/TermManager.h"

namespace {

using brox::Term_;
using brox::TermManager;
using brox::bv::BvLit;
using brox::bv::l_false;
using brox::bv::l_true;
using brox::bv::l_undef;
using brox::bv::Word;

// Keeps every clause as DPLL literals; variables are numbered from 0.
struct ClausifierFrameRecordingSink : brox::bv::ClauseSink {
  BvLit new_atom() override { return BvLit::of_var(vars++); }
  bool get_proxy(const Term_*, BvLit*) override { return false; }
  void add_clause() override {
    std::vector<int32_t> lits;
    if (take_clause(lits)) clauses.push_back(lits);
  }
  int32_t vars = 0;
  std::vector<std::vector<int32_t>> clauses;
};

// A logger whose section "BV" writes into a string.
struct CapturedLog {
  explicit CapturedLog(int32_t verbosity) {
    logger.out = &out;
    logger.verbosity = verbosity;
    logger.enable_section("BV");
  }
  std::ostringstream out;
  brox::Logger logger;
};

std::string text(const Word& w) {
  std::ostringstream out;
  out << w;
  return out.str();
}

TEST(BvLit, PrintsConvertsAndFilters) {
  struct Case {
    int32_t code;
    const char* printed;
  };
  for (const Case c : {Case{1, "T"}, Case{-1, "F"}, Case{0, "?"}, Case{2, "0"}, Case{-2, "~0"},
                       Case{7, "5"}, Case{-7, "~5"}}) {
    std::ostringstream out;
    out << BvLit(c.code);
    EXPECT_EQ(out.str(), c.printed);
  }
  EXPECT_EQ(text({l_true, BvLit(-5), BvLit(7)}), "[ 5, ~3, T ]");
  EXPECT_EQ(text({BvLit(3)}), "[ 1 ]");
  EXPECT_EQ(text({}), "[ ]");
  EXPECT_EQ(BvLit(2).to_dpll(), 0);
  EXPECT_EQ(BvLit(-2).to_dpll(), 1);
  EXPECT_EQ(BvLit(9).to_dpll(), 14);
  EXPECT_EQ(BvLit(-9).to_dpll(), 15);

  ClausifierFrameRecordingSink sink;
  sink.add({l_false, BvLit(7), BvLit(-9)});
  sink.add({l_false, l_true, BvLit(7)});
  sink.add({l_false, l_false});
  EXPECT_TRUE(sink.clause.empty());
  const std::vector<std::vector<int32_t>> want{{10, 15}, {}};
  EXPECT_EQ(sink.clauses, want);
}

// A graph word prints its bits' node numbers, most significant first,
// without complement marks; a null handle prints as <NULL>.
TEST(AigWordPrinter, ShowsNodeNumbersMostSignificantFirst) {
  brox::AigManager m;
  const uint64_t x = m.aig_var(2);
  const uint64_t y = m.aig_var(3);
  const uint64_t n = m.aig_and(x, brox::AigManager::aig_not(y));
  struct Case {
    std::vector<uint64_t> word;
    const char* printed;
  };
  const std::vector<Case> cases{
      {{}, "[ ]"},
      {{x, brox::AigManager::aig_not(y)}, "[ 3, 2, ]"},
      {{n, 0, m.aig_false()}, "[ 1, <NULL>, 4, ]"},
  };
  for (const Case& k : cases) {
    CapturedLog log(1);
    log.logger("BV") << brox::loglevel(1) << brox::bv::outaiglist(m, k.word) << brox::endlog;
    EXPECT_EQ(log.out.str(), std::string(k.printed) + "\n");
  }
}

TEST(ClauseGates, FoldBeforeTheyBuild) {
  ClausifierFrameRecordingSink sink;
  brox::bv::ClauseGates g;
  g.sink = &sink;
  const BvLit a = sink.new_atom();
  const BvLit b = sink.new_atom();
  const int32_t before = sink.vars;
  EXPECT_EQ(g.bit_and(a, -a), l_false);
  EXPECT_EQ(g.bit_xor(a, a), l_false);
  EXPECT_EQ(g.bit_or(a, -a), l_true);
  EXPECT_EQ(g.bit_xor(a, -a), l_true);
  EXPECT_EQ(g.bit_ite(a, l_false, l_true), -a);
  EXPECT_EQ(g.bit_ite(a, l_true, l_false), a);
  EXPECT_EQ(g.bit_ite(a, b, b), b);
  BvLit sum;
  BvLit carry;
  g.full_adder(sum, carry, l_true, l_false, b);
  EXPECT_EQ(sum, -b);
  EXPECT_EQ(carry, b);
  g.full_adder(sum, carry, l_true, l_true, l_true);
  EXPECT_EQ(sum, l_true);
  EXPECT_EQ(carry, l_true);
  g.full_adder(sum, carry, b, b, l_true);
  EXPECT_EQ(sum, l_true);
  EXPECT_EQ(carry, b);
  g.full_adder(sum, carry, b, -b, l_false);
  EXPECT_EQ(sum, l_true);
  EXPECT_EQ(carry, l_false);
  EXPECT_EQ(sink.vars, before);
  EXPECT_TRUE(sink.clauses.empty());
  // No table of built gates: the same AND twice is two literals; an ite of
  // complementary branches is not folded.
  EXPECT_NE(g.bit_and(a, b), g.bit_and(a, b));
  EXPECT_EQ(sink.clauses.size(), 6u);
  g.bit_ite(a, b, -b);
  EXPECT_EQ(sink.clauses.size(), 10u);
  g.full_adder(sum, carry, a, a, b);
  EXPECT_EQ(sink.clauses.size(), 24u);
}

// Every clause-level gate writes its line, folded or not; a cell's gates
// write theirs after the cell's. The graph's gates write only the cells.
TEST(ClauseGates, VerboseRunsTraceEveryGate) {
  CapturedLog log(5);
  std::ostringstream& out = log.out;
  ClausifierFrameRecordingSink sink;
  brox::bv::ClauseGates g;
  g.sink = &sink;
  g.trace.logger = &log.logger;
  const BvLit a = sink.new_atom();
  const BvLit b = sink.new_atom();
  g.bit_not(a);
  g.bit_and(a, l_true);
  g.bit_or(a, b);
  g.bit_xor(a, b);
  g.bit_ite(a, b, l_false);
  BvLit sum;
  BvLit carry;
  g.full_adder(sum, carry, a, b, a);
  g.cas(sum, carry, a, l_false, b, l_false);
  std::string want;
  for (const char* line : {"bit_not ", "bit_and ", "bit_or ", "bit xor ", "bit ite ", "full adder ",
                           "sum_consts ", "word_cas ", "bit xor ", "bit xor ", "bit xor ",
                           "bit_and ", "bit_and ", "bit_or ", "bit_and ", "bit_or "}) {
    want += std::string("BV:Word clausifier - ") + line + "\n";
  }
  EXPECT_EQ(out.str(), want);

  out.str("");
  brox::bv::AigGates graph;
  graph.trace.logger = &log.logger;
  const uint64_t x = graph.fresh();
  const uint64_t y = graph.fresh();
  uint64_t s;
  uint64_t c;
  graph.bit_xor(graph.bit_or(x, y), graph.bit_ite(x, y, graph.F()));
  graph.full_adder(s, c, x, y, x);
  graph.cas(s, c, x, graph.F(), y, x);
  EXPECT_EQ(out.str(),
            "BV:AIG Word clausifier - full adder \nBV:AIG Word clausifier - word_cas \n");
}

// The graph's cells make their AND nodes in the order the circuit names
// them, whatever order the compiler evaluates arguments in.
TEST(AigGates, DivisionCellMakesItsCarryNodesInOrder) {
  brox::bv::AigGates g;
  const uint64_t d = g.fresh();
  const uint64_t p = g.fresh();
  const uint64_t x = g.fresh();
  const uint64_t z = g.fresh();
  uint64_t sum;
  uint64_t carry;
  g.cas(sum, carry, d, p, x, z);
  const uint64_t t = g.bit_xor(p, d);
  auto id = [](uint64_t lit) { return brox::AigManager::aig_node(lit)->id; };
  // x & z is the first node of x ^ z, made before both.
  EXPECT_LT(id(g.bit_and(t, x)), id(g.bit_and(t, z)));
}

std::string lines(const std::string& prefix, const std::vector<std::string>& texts) {
  std::string all;
  for (const std::string& t : texts) all += prefix + t + "\n";
  return all;
}

// Clause-level gates over a recording sink, tracing into a string.
struct TracedGates {
  explicit TracedGates(int32_t verbosity) : log(verbosity) {
    g.sink = &sink;
    g.trace.logger = &log.logger;
  }
  std::string trace() const { return log.out.str(); }

  CapturedLog log;
  ClausifierFrameRecordingSink sink;
  brox::bv::ClauseGates g;
};

// A one-bit division stage at level 4: the shifted remainder, the
// subtractor's cell written in place (no full adder line) whose carry is
// the quotient bit, the and with the divisor's high bits (none here) and
// the multiplexer that keeps the difference, each with its lines; then the
// remainder below a divisor that is not zero, stated once more.
TEST(ClauseGates, DividerStagesTraceTheirWordsAndCells) {
  TracedGates t(4);
  ClausifierFrameRecordingSink& sink = t.sink;
  brox::bv::ClauseGates& g = t.g;
  const Word a{sink.new_atom()};
  const Word b{sink.new_atom()};
  Word q;
  Word r;
  brox::bv::circuits::word_udiv_simple(g, a, b, q, r);
  EXPECT_EQ(t.trace(), lines("BV:Word clausifier - ", {"word_udiv ",
                                                       "[ 0 ] /u [ 1 ]",
                                                       "stage = 0",
                                                       "   remainder (shifted) = [ 0 ]",
                                                       "bit_not ",
                                                       "bit xor ",
                                                       "bit_or ",
                                                       "i = 0 x = 0 y = ~1 cin = T",
                                                       "   sum = ~2 = 3",
                                                       "bit_and ",
                                                       "bit ite ",
                                                       "   quotient bit = 3",
                                                       "   remainder (after) = [ 4 ]",
                                                       "bit_not ",
                                                       "bit_and ",
                                                       "wordt ult ",
                                                       "[ 4 ] < [ 1 ]",
                                                       "i = 0 x = 4 y = 1 w = F v = 5",
                                                       "1; ",
                                                       "2; ",
                                                       "3; ",
                                                       "4; ",
                                                       "5; ",
                                                       "6; ",
                                                       "i = 0 x = 4 y = 1 w = F v = 5",
                                                       "bit_or "}));
}

// Level 5 adds the adder's sum_consts line before each cell; a cell of
// three free inputs draws its two literals and fourteen clauses with no
// gate line.
TEST(ClauseGates, AdderCellsTraceEachBit) {
  TracedGates t(5);
  ClausifierFrameRecordingSink& sink = t.sink;
  brox::bv::ClauseGates& g = t.g;
  const Word x{sink.new_atom(), sink.new_atom()};
  const Word y{sink.new_atom(), sink.new_atom()};
  const Word sum = brox::bv::circuits::word_add(g, x, y);
  EXPECT_EQ(text(sum), "[ 6, 4 ]");
  EXPECT_EQ(sink.clauses.size(), 4u + 3u + 14u);
  EXPECT_EQ(t.trace(),
            lines("BV:Word clausifier - ",
                  {"word_add ", "sum_consts ", "bit xor ", "bit_and ", "i = 0 x = 0 y = 2 cin = F",
                   "   sum = 4 = 5", "sum_consts ", "i = 1 x = 1 y = 3 cin = 5", "   sum = 6 = 7",
                   "[ 1, 0 ] + [ 3, 2 ] = [ 6, 4 ]"}));
}

// The strict comparison writes each bit's running answer, twice for a bit
// that draws a literal, around its six labelled clauses; the others name
// themselves only.
TEST(ClauseGates, ComparisonsTraceTheirSteps) {
  TracedGates t(4);
  ClausifierFrameRecordingSink& sink = t.sink;
  brox::bv::ClauseGates& g = t.g;
  namespace c = brox::bv::circuits;
  const Word a{sink.new_atom(), l_true};
  const Word b{sink.new_atom(), sink.new_atom()};
  EXPECT_EQ(c::word_ult(g, a, b, l_undef), BvLit::of_var(4));
  const std::string at0 = "i = 0 x = 0 y = 1 w = F v = 3";
  EXPECT_EQ(t.trace(), lines("BV:Word clausifier - ",
                             {"wordt ult ", "[ T, 0 ] < [ 2, 1 ]", at0, "1; ", "2; ", "3; ", "4; ",
                              "5; ", "6; ", at0, "bit ite ", "i = 1 x = T y = 2 w = 3 v = 4"}));
  t.log.out.str("");
  c::word_ule(g, a, b, l_undef);
  c::word_equal(g, a, b, l_undef);
  EXPECT_EQ(t.trace(), lines("BV:Word clausifier - ", {"word_ule ", "[ T, 0 ] <=u [ 2, 1 ]",
                                                       "bit_and ", "word equal ", "bit_and "}));
}

// The sign correction always draws its literal: constant sign bits leave
// the clauses that decide it, and an atom's proxy is that literal itself.
TEST(ClauseGates, SignedComparisonsDefineOneLiteral) {
  ClausifierFrameRecordingSink sink;
  brox::bv::ClauseGates g;
  g.sink = &sink;
  const BvLit u = sink.new_atom();
  const BvLit o = g.signed_step(l_true, l_false, u, l_undef);
  EXPECT_EQ(o, BvLit::of_var(1));
  const std::vector<std::vector<int32_t>> forced{{o.to_dpll()}};
  EXPECT_EQ(sink.clauses, forced);

  struct ProxySink : ClausifierFrameRecordingSink {
    bool get_proxy(const Term_*, BvLit* out) override {
      *out = proxy;
      return true;
    }
    BvLit proxy = new_atom();
  } proxied;
  TermManager tm;
  brox::Configuration config;
  brox::bv::WordClausifier c(&tm, &config.theory.bv);
  const Term_* a = tm.make_constant(tm.make_symbol("a", tm.get_bv_type(1)));
  const Term_* b = tm.make_constant(tm.make_symbol("b", tm.get_bv_type(1)));
  EXPECT_EQ(c.bit_blast(tm.make_bv_slt(a, b), &proxied), proxied.proxy);
  // The unsigned step's six clauses less the two its false start
  // satisfies, and the correction's six; no tie.
  EXPECT_EQ(proxied.clauses.size(), 4u + 6u);
}

// A word of no bits has one value: every operation gives the word of no
// bits, and the comparisons their answer over no bits.
TEST(ClauseGates, WordsOfNoBits) {
  ClausifierFrameRecordingSink sink;
  brox::bv::ClauseGates g;
  g.sink = &sink;
  namespace c = brox::bv::circuits;
  const Word e;
  EXPECT_TRUE(c::word_add(g, e, e).empty());
  EXPECT_TRUE(c::word_neg(g, e).empty());
  EXPECT_TRUE(c::sub(g, e, e).empty());
  EXPECT_TRUE(c::mul(g, e, e).empty());
  EXPECT_TRUE(c::word_sl(g, e, e).empty());
  EXPECT_TRUE(c::word_sr(g, e, e, true).empty());
  Word q{l_true};
  Word r{l_true};
  c::word_udiv_simple(g, e, e, q, r);
  EXPECT_TRUE(q.empty() && r.empty());
  c::word_sdiv_simple(g, e, e, q, r);
  EXPECT_TRUE(q.empty() && r.empty());
  EXPECT_EQ(c::word_ult(g, e, e, l_undef), l_false);
  EXPECT_EQ(c::word_ule(g, e, e, l_undef), l_true);
  EXPECT_EQ(c::word_equal(g, e, e, l_undef), l_true);
  EXPECT_EQ(c::signed_less(g, e, e, false, l_undef), l_false);
  EXPECT_EQ(sink.vars, 0);
}

struct Frame : ::testing::TestWithParam<int> {
  Frame() { c = clausifier(false); }
  std::unique_ptr<brox::bv::WordClausifierInterface> clausifier(bool ite_hooks) {
    config.theory.bv.bit_blast_mode = GetParam();
    if (GetParam() == 0) {
      return std::make_unique<brox::bv::WordClausifier>(&tm, &config.theory.bv, ite_hooks);
    }
    return std::make_unique<brox::bv::AigWordClausifier>(&tm, &config.theory.bv, ite_hooks);
  }
  const Term_* var(const char* name, uint64_t w) {
    return tm.make_constant(tm.make_symbol(name, tm.get_bv_type(w)));
  }

  TermManager tm;
  brox::Configuration config;
  ClausifierFrameRecordingSink sink;
  std::unique_ptr<brox::bv::WordClausifierInterface> c;
};

TEST_P(Frame, RetractingAnAtomForgetsWhatItCached) {
  const Term_* a = var("a", 4);
  const Term_* b = var("b", 4);
  const Term_* sum = tm.make_bv_add(a, b);
  const Term_* atom = tm.make_bv_ult(sum, a);
  c->bit_blast(atom, &sink);
  for (const Term_* t : {atom, sum, a, b}) EXPECT_TRUE(c->is_cached(t));
  c->retract_upto(atom);
  for (const Term_* t : {atom, sum, a, b}) EXPECT_FALSE(c->is_cached(t));
  // A term that is not on the trail stops the walk at the trail's start.
  c->bit_blast(atom, &sink);
  c->retract_upto(tm.make_bv_not(a));
  EXPECT_FALSE(c->is_cached(atom));
  Word out;
  EXPECT_FALSE(c->make_bits(a, out, &sink));
  EXPECT_FALSE(c->get_bits(a, out));
}

TEST_P(Frame, RetractionsInAScopeKeepWordsBuiltBeforeIt) {
  const Term_* a = var("a", 2);
  const Term_* b = var("b", 2);
  const Term_* before = tm.make_bv_ult(a, b);
  c->bit_blast(before, &sink);
  Word bits;
  ASSERT_TRUE(c->get_bits(a, bits));
  c->push_backtrack_point();
  const Term_* inside = tm.make_bv_ule(b, var("d", 2));
  c->bit_blast(inside, &sink);
  // An equality over words of the outer scope reads them again.
  c->bit_blast_theory_eq(sink.new_atom(), a, b, &sink);
  c->retract_upto(inside);
  c->pop_backtrack_point();
  for (const Term_* t : {before, a, b}) EXPECT_TRUE(c->is_cached(t));
  Word again;
  ASSERT_TRUE(c->get_bits(a, again));
  EXPECT_EQ(text(again), text(bits));
}

TEST_P(Frame, InterfaceTermsGetEveryBit) {
  const Term_* a = var("a", 3);
  for (const Term_* t : {tm.make_bv_udiv(a, a), tm.make_bv_add(a, var("b", 3))}) {
    c->notify_interface_term(t, &sink);
    Word bits;
    ASSERT_TRUE(c->get_bits(t, bits)) << t->to_str();
    ASSERT_EQ(bits.size(), 3u);
    for (const BvLit l : bits) EXPECT_FALSE(l.is_undef()) << t->to_str();
  }
}

TEST_P(Frame, CachedAtomsAddNoClausesAndComplementaryEqualitiesNone) {
  const Term_* a = var("a", 4);
  const Term_* b = var("b", 4);
  const Term_* atom = tm.make_bv_ult(a, b);
  const BvLit first = c->bit_blast(atom, &sink);
  const size_t clauses = sink.clauses.size();
  EXPECT_GT(clauses, 0u);
  EXPECT_EQ(c->bit_blast(atom, &sink), first);
  EXPECT_EQ(sink.clauses.size(), clauses);
  // 5 and 6 differ in bit 0: the equality is impossible and costs nothing.
  const int32_t vars = sink.vars;
  EXPECT_FALSE(c->bit_blast_theory_eq(sink.new_atom(), tm.make_bv_number(5, 4),
                                      tm.make_bv_number(6, 4), &sink));
  EXPECT_EQ(sink.clauses.size(), clauses);
  EXPECT_EQ(sink.vars, vars + 1);
}

TEST_P(Frame, ClosingAScopeForgetsItsBits) {
  const Term_* a = var("a", 3);
  const Term_* b = var("b", 3);
  const Term_* atom = tm.make_bv_ule(a, b);
  c->push_backtrack_point();
  c->bit_blast(atom, &sink);
  const size_t clauses = sink.clauses.size();
  c->pop_backtrack_point();
  c->bit_blast(atom, &sink);
  // The atom's clauses come again, over fresh literals.
  EXPECT_EQ(sink.clauses.size(), 2 * clauses);
}

// The remainder's bound is a unit clause of the divider's: it comes with
// the divider's clauses, and again with them after their scope closed.
TEST_P(Frame, ClosingAScopeStatesTheRemaindersBoundAgain) {
  const Term_* a = var("a", 4);
  const Term_* b = var("b", 4);
  const Term_* atom = tm.make_bv_ule(b, tm.make_bv_urem(a, b));
  auto units = [this](size_t from) {
    size_t n = 0;
    for (size_t k = from; k < sink.clauses.size(); ++k) n += sink.clauses[k].size() == 1 ? 1 : 0;
    return n;
  };
  c->push_backtrack_point();
  c->bit_blast(atom, &sink);
  const size_t first = units(0);
  EXPECT_GE(first, 1u);
  c->pop_backtrack_point();
  const size_t mark = sink.clauses.size();
  c->bit_blast(atom, &sink);
  EXPECT_EQ(units(mark), first);
}

// The quotient and the remainder of the same operands come from one
// divider, unsigned with unsigned and signed with signed; so do the
// signed operators and an unsigned division of the operands' absolute
// values, as the reader expands bvsmod. A divider whose scope closed is
// built again, since its clauses went with its scope.
TEST_P(Frame, QuotientAndRemainderOfTheSameOperandsShareOneDivider) {
  if (GetParam() != 0) GTEST_SKIP() << "the graph levels share nodes by hashing";
  using Make = const Term_* (TermManager::*)(const Term_*, const Term_*);
  struct Case {
    Make first;
    Make second;
    bool shared;
    bool first_of_abs = false;
    bool second_of_abs = false;
    // A signed operator builds its sign and magnitude gates around a
    // shared divider all the same.
    size_t saving = 10;
  };
  const Case cases[] = {
      {&TermManager::make_bv_udiv, &TermManager::make_bv_urem, true},
      {&TermManager::make_bv_urem, &TermManager::make_bv_udiv, true},
      {&TermManager::make_bv_sdiv, &TermManager::make_bv_srem, true},
      {&TermManager::make_bv_srem, &TermManager::make_bv_sdiv, true},
      {&TermManager::make_bv_udiv, &TermManager::make_bv_srem, false},
      {&TermManager::make_bv_srem, &TermManager::make_bv_urem, true, false, true},
      {&TermManager::make_bv_urem, &TermManager::make_bv_sdiv, true, true, false, 2},
      {&TermManager::make_bv_udiv, &TermManager::make_bv_urem, true, true, true},
      {&TermManager::make_bv_urem, &TermManager::make_bv_urem, false, false, true},
  };
  const Term_* a = var("a", 8);
  const Term_* b = var("b", 8);
  auto abs_ite = [this](const Term_* x) {
    const Term_* sign_clear = tm.make_equal(tm.make_bv_extract(7, 7, x), tm.make_bv_number(0, 1));
    return tm.make_term_ite(sign_clear, x, tm.make_bv_neg(x));
  };
  auto make = [&](Make op, bool of_abs) {
    return of_abs ? (tm.*op)(abs_ite(a), abs_ite(b)) : (tm.*op)(a, b);
  };
  auto cost = [&](brox::bv::WordClausifierInterface& w, const Term_* t) {
    const size_t before = sink.clauses.size();
    w.notify_interface_term(t, &sink);
    return sink.clauses.size() - before;
  };
  for (const Case& k : cases) {
    const Term_* first = make(k.first, k.first_of_abs);
    const Term_* second = make(k.second, k.second_of_abs);
    const size_t alone = cost(*clausifier(false), second);
    ASSERT_GT(alone, 100u) << second->to_str();
    auto together = clausifier(false);
    cost(*together, first);
    const size_t after_first = cost(*together, second);
    if (k.shared) {
      EXPECT_LT(k.saving * after_first, alone) << second->to_str();
    } else {
      EXPECT_EQ(after_first, alone) << second->to_str();
    }
    auto scoped = clausifier(false);
    scoped->push_backtrack_point();
    cost(*scoped, first);
    scoped->pop_backtrack_point();
    EXPECT_EQ(cost(*scoped, second), alone) << second->to_str();
  }
}

TEST_P(Frame, BindingsTieFreshLiteralsToBits) {
  const Term_* a = var("a", 3);
  c->notify_interface_term(a, &sink);
  const size_t clauses = sink.clauses.size();
  Word out;
  ASSERT_TRUE(c->make_bits(a, out, &sink));
  EXPECT_EQ(out.size(), 3u);
  if (GetParam() == 0) {
    EXPECT_EQ(sink.clauses.size() - clauses, 6u);
  }
}

TEST_P(Frame, UnsupportedLeavesFail) {
  const Term_* arr = tm.make_constant(
      tm.make_symbol("arr", tm.get_array_type(tm.get_bv_type(2), tm.get_bv_type(2))));
  const std::string want = GetParam() == 0 ? "not supported: " : "not supported! ";
  try {
    const Term_* other = tm.make_constant(tm.make_symbol("other", arr->get_type()));
    c->bit_blast(tm.make_equal(arr, other), &sink);
    ADD_FAILURE() << "no error";
  } catch (const brox::Exception& e) {
    EXPECT_EQ(std::string(e.what()).rfind(want, 0), 0u) << e.what();
  }
}

// A numeral's bits follow its value and sort: as wide as a bit-vector sort
// (bits past 64 included), sign, exponent and significand for a
// floating-point sort, one bit, the lowest, for any other sort.
TEST_P(Frame, NumeralsGiveTheBitsOfTheirValue) {
  struct Case {
    const Term_* numeral;
    size_t width;
    std::vector<size_t> ones;
  };
  const mpz_class big = (mpz_class(1) << 70) + 1;
  const std::vector<Case> cases{
      {tm.make_bv_number(5, 8), 8, {0, 2}},
      {tm.make_bv_number(brox::QNumber(big, 1), 100), 100, {0, 70}},
      {tm.make_fp_bits_number(0x3f800000, 8, 23), 32, {23, 24, 25, 26, 27, 28, 29}},
      {tm.make_number(6), 1, {}},
      {tm.make_number(3), 1, {0}},
  };
  for (const Case& k : cases) {
    c->notify_interface_term(k.numeral, &sink);
    Word bits;
    ASSERT_TRUE(c->get_bits(k.numeral, bits)) << k.numeral->to_str();
    Word want(k.width, l_false);
    for (const size_t i : k.ones) want[i] = l_true;
    EXPECT_EQ(text(bits), text(want)) << k.numeral->to_str();
  }
  EXPECT_EQ(sink.vars, 0);
}

// Terms of no circuit get fresh bits by their sort; the arguments of an
// uninterpreted application get none through it.
TEST_P(Frame, LeavesGetFreshBitsByTheirSort) {
  const Term_* a = var("a", 4);
  const brox::DataType* w4 = tm.get_bv_type(4);
  const Term_* app = tm.make_term(tm.make_symbol("f", tm.get_function_type({w4}, w4)), {a});
  const Term_* p = tm.make_constant(tm.make_symbol("p", tm.bool_type));
  for (const Term_* t : {app, p}) c->notify_interface_term(t, &sink);
  EXPECT_FALSE(c->is_cached(a));
  Word bits;
  ASSERT_TRUE(c->get_bits(app, bits));
  Word boolean;
  ASSERT_TRUE(c->get_bits(p, boolean));
  bits.push_back(boolean.at(0));
  const Word fresh{BvLit::of_var(0), BvLit::of_var(1), BvLit::of_var(2), BvLit::of_var(3),
                   BvLit::of_var(4)};
  EXPECT_EQ(text(bits), text(fresh));
}

// Numerals print their word, the clause level's Boolean leaves their bit
// one level further down; bit-vector leaves and the graph's Boolean ones
// print no word.
TEST_P(Frame, LeavesTraceTheirBits) {
  CapturedLog log(4);
  c->set_logger(&log.logger);
  const bool clause_level = GetParam() == 0;
  const std::string pre = clause_level ? "BV:Word clausifier - " : "BV:AIG Word clausifier - ";
  const Term_* five = tm.make_bv_number(5, 3);
  const Term_* p = tm.make_constant(tm.make_symbol("p", tm.bool_type));
  const Term_* a = var("a", 2);
  struct Line {
    int32_t level;
    std::string text;
  };
  struct Case {
    const Term_* leaf;
    std::vector<Line> lines;
  };
  const std::string n = five->to_shallow_str();
  const std::vector<Case> cases{
      {five,
       {{3, "word_constant " + n},
        {3, "Constant " + n + ": " + (clause_level ? "[ T, F, T ]" : "[ 1, 1, 1, ]")}}},
      {p, clause_level ? std::vector<Line>{{3, "generic variable p"},
                                           {3, "bool variable p"},
                                           {4, "Variable p: [ 0 ]"}}
                       : std::vector<Line>{{3, "generic variable p"}}},
      {a, {{3, "generic variable a"}, {3, "word_variable a"}}},
  };
  for (const int32_t verbosity : {4, 3}) {
    log.logger.verbosity = verbosity;
    sink.vars = 0;
    for (const Case& k : cases) {
      log.out.str("");
      c->notify_interface_term(k.leaf, &sink);
      const std::string s = k.leaf->to_shallow_str();
      std::string want = verbosity < 4 ? "" : pre + "considering " + s + " s:0\n";
      want += pre + "calling a hook for " + s + "\n" + pre + "no hook for " + s + "\n";
      for (const Line& l : k.lines) {
        if (l.level <= verbosity) want += pre + l.text + "\n";
      }
      EXPECT_EQ(log.out.str(), want) << verbosity;
    }
    c->retract_upto(nullptr);
  }
}

// A verbose run writes the walk, the dispatch and the failure, each line
// at its level and with the clausifier's own prefix.
TEST_P(Frame, VerboseRunsTraceTheWalkAndTheFailure) {
  CapturedLog log(4);
  std::ostringstream& out = log.out;
  c->set_logger(&log.logger);
  const Term_* a = var("a", 2);
  const Term_* atom = tm.make_bv_ult(a, tm.make_bv_number(1, 2));
  c->bit_blast(atom, &sink);
  const std::string p = GetParam() == 0 ? "BV:Word clausifier - " : "BV:AIG Word clausifier - ";
  const std::string at = atom->to_shallow_str();
  const std::string one = tm.make_bv_number(1, 2)->to_shallow_str();
  std::string want = p + "considering " + at + " s:0\n" + p + "considering " + one + " s:0\n" + p +
                     "calling a hook for " + one + "\n" + p + "no hook for " + one + "\n" + p +
                     "word_constant " + one + "\n" + p + "Constant " + one + ": " +
                     (GetParam() == 0 ? "[ F, T ]" : "[ 1, 1, ]") + "\n" + p +
                     "considering a s:0\n" + p + "calling a hook for a\n" + p + "no hook for a\n" +
                     p + "generic variable a\n" + p + "word_variable a\n" + p + "considering " +
                     at + " s:0\n" + p + "calling a hook for " + at + "\n";
  EXPECT_EQ(out.str().substr(0, want.size()), want);
  if (GetParam() != 0) {
    const std::string converting =
        p + "bit blasting term: " + std::to_string(atom->get_id()) + "\n";
    EXPECT_NE(out.str().find(converting, want.size()), std::string::npos) << out.str();
  }

  // Level 1 keeps only the dispatch's misses and the failure.
  out.str("");
  log.logger.verbosity = 1;
  const Term_* i = tm.make_constant(tm.make_symbol("i", tm.int_type));
  const Term_* sum = tm.make_plus(i, i);
  EXPECT_THROW(c->bit_blast(sum, &sink), brox::Exception);
  want = p + "no hook for " + sum->to_shallow_str() + "\n" + p +
         "Trying to bitblast the unsuported term " + sum->to_shallow_str() +
         " type:" + tm.int_type->to_str() + " symbol:" + sum->get_symbol()->get_name() +
         " number:0 function:0 bv:0 bool:0\n";
  EXPECT_EQ(out.str(), want);
}

// Each operator's handler names itself and its term at level 3; the
// graph's Boolean connectives stay silent.
TEST_P(Frame, HandlersTraceTheirTerms) {
  CapturedLog log(3);
  std::ostringstream& out = log.out;
  c->set_logger(&log.logger);
  const Term_* a = var("a", 4);
  const Term_* b = var("b", 4);
  const Term_* p = tm.make_constant(tm.make_symbol("p", tm.bool_type));
  const Term_* q = tm.make_constant(tm.make_symbol("q", tm.bool_type));
  struct Case {
    const Term_* term;
    std::vector<std::string> lines;
    bool connective = false;
  };
  const std::vector<Case> cases{
      {tm.make_bv_not(a), {"word_not "}},
      {tm.make_bv_and(a, b), {"word_and B.."}},
      {tm.make_bv_or(a, b), {"word_or "}},
      {tm.make_bv_xor(a, b), {"word_xor "}},
      {tm.make_bv_lshl(a, b), {"word_lsl"}},
      {tm.make_bv_lshr(a, b), {"word_lsr..", "word_sr "}},
      {tm.make_bv_ashr(a, b), {"word_asr ", "word_sr "}},
      {tm.make_bv_rotate_left(1, a), {"word_rol..:"}},
      {tm.make_bv_rotate_right(1, a), {"word_ror "}},
      {tm.make_bv_extract(2, 1, a), {"word_sel "}},
      {tm.make_bv_concat(a, b), {"word_concat "}},
      {tm.make_bv_zero_extend(2, a), {"word_zext "}},
      {tm.make_bv_sign_extend(2, a), {"word_sext "}},
      {tm.make_bv_neg(a), {"word_neg B.."}},
      {tm.make_bv_add(a, b), {"word_add B.."}},
      {tm.make_bv_sub(a, b), {"word_sub "}},
      {tm.make_bv_mul(a, b), {"word_mul ", "word mul generic "}},
      {tm.make_bv_mul(tm.make_bv_number(3, 4), b), {"word_mul ", "word mul by c "}},
      {tm.make_bv_udiv(a, b), {"word_udiv "}},
      {tm.make_bv_urem(a, b), {"word_urem "}},
      {tm.make_bv_sdiv(a, b), {"word_sdiv B.."}},
      {tm.make_bv_srem(a, b), {"word_srem B.."}},
      {tm.make_bv_ult(a, b), {"word ult "}},
      {tm.make_bv_ule(a, b), {"word_ule B.."}},
      {tm.make_bv_sle(a, b), {"word_sle "}},
      {tm.make_equal(a, b), {"word equal B.."}},
      {tm.make_bv_comp(a, b), {"word equal B.."}},
      {tm.make_not(p), {"bool not "}, true},
      {tm.make_or(p, q), {"bool or "}, true},
  };
  const std::string prefix =
      GetParam() == 0 ? "BV:Word clausifier - " : "BV:AIG Word clausifier - ";
  for (const Case& k : cases) {
    out.str("");
    c->notify_interface_term(k.term, &sink);
    const std::string shallow = k.term->to_shallow_str();
    std::string want;
    if (GetParam() == 0 || !k.connective) {
      for (const std::string& line : k.lines) want += prefix + line + shallow + "\n";
    }
    const std::string got = out.str();
    const size_t hook = got.find(prefix + "calling a hook for " + shallow + "\n");
    ASSERT_NE(hook, std::string::npos) << got;
    const size_t start = got.find('\n', hook) + 1;
    EXPECT_EQ(got.substr(start, want.size()), want) << got;
    if (want.empty()) {
      EXPECT_EQ(got.find(prefix + "bool"), std::string::npos) << got;
    }
  }
  out.str("");
  c->notify_interface_term(tm.make_bv_slt(a, b), &sink);
  const std::string slt = tm.make_bv_slt(a, b)->to_shallow_str();
  EXPECT_NE(out.str().find(prefix + "word_slt " + slt + slt + "\n"), std::string::npos)
      << out.str();
}

// The graph's leaves number their inputs from 2, bit 0 first, and the
// graph below a bit prints as nested text, a shared node at every
// occurrence.
TEST(AigWordClausifier, LeavesNumberTheirInputsAndBitsPrintAsTheGraph) {
  TermManager tm;
  brox::Configuration config;
  brox::bv::AigWordClausifier c(&tm, &config.theory.bv);
  const auto var = [&](const char* name, const brox::DataType* sort) {
    return tm.make_constant(tm.make_symbol(name, sort));
  };
  const Term_* a = var("a", tm.get_bv_type(3));
  const Term_* p = var("p", tm.bool_type);
  const Term_* x = var("x", tm.get_bv_type(1));
  const Term_* y = var("y", tm.get_bv_type(1));
  const Term_* z = var("z", tm.get_bv_type(1));
  struct Case {
    const Term_* term;
    std::vector<std::string> bits;
  };
  const std::string xy = "(and v6 v7)";
  const std::vector<Case> cases{
      {a, {"v2", "v3", "v4"}},
      {p, {"v5"}},
      {x, {"v6"}},
      {y, {"v7"}},
      {z, {"v8"}},
      {tm.make_bv_number(2, 2), {"(not v0)", "v0"}},
      {tm.make_bv_not(x), {"(not v6)"}},
      {tm.make_bv_and(x, y), {xy}},
      {tm.make_bv_xor(tm.make_bv_and(x, y), z),
       {"(and (not (and v8 " + xy + ")) (not (and (not v8) (not " + xy + "))))"}},
  };
  for (const Case& k : cases) {
    std::vector<std::string> bits;
    for (const uint64_t b : c.bit_blast_term(k.term)) bits.push_back(c.aig2str(b));
    EXPECT_EQ(bits, k.bits) << k.term->to_str();
  }
}

// What a handler writes after its dispatch line, down to the gates: the
// clause-level and goes through the word form, whose detail line shows the
// words (b was built first, so its bits are 0 and 1); the graph builds
// both operators in place and says only the handler's line.
TEST_P(Frame, WordAndAndIteTraceTheirLinesDownToTheGates) {
  const Term_* a = var("a", 2);
  const Term_* b = var("b", 2);
  const Term_* p = tm.make_constant(tm.make_symbol("p", tm.bool_type));
  const Term_* both = tm.make_bv_and(a, b);
  const Term_* pick = tm.make_term_ite(p, a, b);
  const std::string sb = both->to_shallow_str();
  const std::string si = pick->to_shallow_str();
  struct Case {
    const Term_* term;
    std::vector<std::string> clause_level;
    std::vector<std::string> graph;
  };
  const std::vector<Case> cases{
      {both,
       {"word_and B.." + sb, "word_and ", "bit_and ", "bit_and ", "[ 3, 2 ] & [ 1, 0 ] = [ 5, 4 ]"},
       {"word_and B.." + sb}},
      {pick,
       {"generic ite " + si, "wordt ite " + si + si, "bit ite ", "bit ite "},
       {"word ite " + si}},
  };
  const std::string prefix =
      GetParam() == 0 ? "BV:Word clausifier - " : "BV:AIG Word clausifier - ";
  for (const Case& k : cases) {
    CapturedLog log(4);
    ClausifierFrameRecordingSink fresh;
    auto cl = clausifier(true);
    cl->set_logger(&log.logger);
    cl->notify_interface_term(k.term, &fresh);
    std::string want;
    for (const std::string& line : GetParam() == 0 ? k.clause_level : k.graph) {
      want += prefix + line + "\n";
    }
    const std::string got = log.out.str();
    const std::string hook = prefix + "calling a hook for " + k.term->to_shallow_str() + "\n";
    const size_t at = got.find(hook);
    ASSERT_NE(at, std::string::npos) << got;
    EXPECT_EQ(got.substr(at + hook.size()), want);
  }
}

// At level 4 the signed comparison and the dividers' handlers show their
// operands' words, and the dividers their final words: the quotient and
// remainder of the unsigned divider, the signed results the term keeps.
TEST(HandlerTrace, ComparisonsAndDividersShowTheirWords) {
  TermManager tm;
  brox::Configuration config;
  ClausifierFrameRecordingSink sink;
  brox::bv::WordClausifier c(&tm, &config.theory.bv);
  CapturedLog log(4);
  c.set_logger(&log.logger);
  const std::string p = "BV:Word clausifier - ";
  const Term_* a = tm.make_constant(tm.make_symbol("a", tm.get_bv_type(2)));
  const Term_* b = tm.make_constant(tm.make_symbol("b", tm.get_bv_type(2)));
  c.notify_interface_term(a, &sink);
  c.notify_interface_term(b, &sink);
  const std::string wa = text(*c.lookup(a));
  const std::string wb = text(*c.lookup(b));
  // The lines of t's handler, from the one after its hook's line.
  auto handled = [&](const Term_* t) {
    log.out.str("");
    c.notify_interface_term(t, &sink);
    const std::string all = log.out.str();
    const size_t hook = all.find(p + "calling a hook for " + t->to_shallow_str() + "\n");
    EXPECT_NE(hook, std::string::npos) << all;
    return all.substr(all.find('\n', hook) + 1);
  };
  const Term_* slt = tm.make_bv_slt(a, b);
  const std::string st = slt->to_shallow_str();
  EXPECT_EQ(
      handled(slt).rfind(lines(p, {"word_slt " + st + st, st, wa + " <s " + wb, "wordt ult "}), 0),
      0u);

  const Term_* sdiv = tm.make_bv_sdiv(a, b);
  std::string got = handled(sdiv);
  EXPECT_EQ(got.rfind(lines(p, {"word_sdiv B.." + sdiv->to_shallow_str(), "a", "b",
                                "width: 2 dividend: " + wa + "(2)-divisor:" + wb + "(2)\n",
                                "word_sdiv simple "}),
                      0),
            0u)
      << got;
  const std::string q = text(*c.lookup(sdiv));
  EXPECT_NE(got.find(p + "Final signed quotient = " + q + "\n" + p + "Final signed remainder = "),
            std::string::npos)
      << got;

  const Term_* udiv = tm.make_bv_udiv(a, b);
  const Term_* urem = tm.make_bv_urem(a, b);
  got = handled(udiv);
  const std::string want = p + "Final unsigned quotient = " + text(*c.lookup(udiv)) + "\n" + p +
                           "Final unsigned remainder = ";
  EXPECT_NE(got.find(want), std::string::npos) << got;
  // The remainder's handler ends with the remainder it keeps.
  got = handled(urem);
  const std::string last = "Final unsigned remainder = " + text(*c.lookup(urem)) + "\n";
  ASSERT_GE(got.size(), last.size());
  EXPECT_EQ(got.substr(got.size() - last.size()), last) << got;
}

// The frame reaches every circuit through the table: a hook registered for
// an operator replaces its circuit, a null one makes its terms leaves whose
// arguments are never built, and the table grows for a tag past its end.
template <class C>
void check_hook_table(TermManager& tm, C& c, ClausifierFrameRecordingSink& sink) {
  EXPECT_EQ(c.hook_table_size(), 62u);
  const Term_* x = tm.make_constant(tm.make_symbol("x", tm.get_bv_type(3)));
  const Term_* y = tm.make_constant(tm.make_symbol("y", tm.get_bv_type(3)));
  c.register_hook(brox::SymbolTag::BV_NOT,
                  [](typename C::Builder& b, const Term_* t) { return b.arg(t, 0); });
  c.notify_interface_term(tm.make_bv_not(x), &sink);
  ASSERT_TRUE(c.is_cached(x));
  EXPECT_EQ(*c.lookup(tm.make_bv_not(x)), *c.lookup(x));

  c.register_hook(brox::SymbolTag::BV_NOT, nullptr);
  const Term_* leaf = tm.make_bv_not(y);
  c.notify_interface_term(leaf, &sink);
  EXPECT_TRUE(c.is_cached(leaf));
  EXPECT_FALSE(c.is_cached(y));
  EXPECT_TRUE(c.is_terminal(x));

  c.register_hook(static_cast<brox::SymbolTag::tag>(70), nullptr);
  EXPECT_EQ(c.hook_table_size(), 71u);
}

// Shifts by numerals, rotations and extensions are wiring: every result
// bit is a bit of the argument or the false bit f, and no literal is drawn.
// Amounts at or above the width fill the word, also past a machine integer;
// a rotation by the largest machine amount is one by its remainder (0 at
// width 3, where adding first would wrap around).
template <class C, class Bit>
void check_wiring(TermManager& tm, C& c, ClausifierFrameRecordingSink& sink, Bit f) {
  const Term_* a = tm.make_constant(tm.make_symbol("a8", tm.get_bv_type(8)));
  const Term_* b = tm.make_constant(tm.make_symbol("b3", tm.get_bv_type(3)));
  const Term_* wide = tm.make_constant(tm.make_symbol("w80", tm.get_bv_type(80)));
  for (const Term_* t : {a, b, wide}) c.notify_interface_term(t, &sink);
  const std::vector<Bit> x = *c.lookup(a);
  const std::vector<Bit> y = *c.lookup(b);
  const std::vector<Bit> top(80, c.lookup(wide)->back());
  const mpz_class huge = mpz_class(1) << 70;
  const uint64_t most = ~uint64_t{0};
  struct Case {
    const Term_* term;
    std::vector<Bit> want;
  };
  const std::vector<Case> cases{
      {tm.make_bv_lshl(a, tm.make_bv_number(3, 8)), {f, f, f, x[0], x[1], x[2], x[3], x[4]}},
      {tm.make_bv_lshr(a, tm.make_bv_number(3, 8)), {x[3], x[4], x[5], x[6], x[7], f, f, f}},
      {tm.make_bv_ashr(a, tm.make_bv_number(3, 8)),
       {x[3], x[4], x[5], x[6], x[7], x[7], x[7], x[7]}},
      {tm.make_bv_lshl(a, tm.make_bv_number(8, 8)), std::vector<Bit>(8, f)},
      {tm.make_bv_ashr(a, tm.make_bv_number(200, 8)), std::vector<Bit>(8, x[7])},
      {tm.make_bv_ashr(wide, tm.make_bv_number(brox::QNumber(huge, 1), 80)), top},
      {tm.make_bv_rotate_left(1, a), {x[7], x[0], x[1], x[2], x[3], x[4], x[5], x[6]}},
      {tm.make_bv_rotate_right(most, b), y},
      {tm.make_bv_rotate_left(most, b), y},
      {tm.make_bv_rotate_right(1, b), {y[1], y[2], y[0]}},
      {tm.make_bv_sign_extend(2, b), {y[0], y[1], y[2], y[2], y[2]}},
      {tm.make_bv_zero_extend(2, b), {y[0], y[1], y[2], f, f}},
      {tm.make_bv_concat(b, tm.make_bv_extract(5, 4, a)), {x[4], x[5], y[0], y[1], y[2]}},
  };
  const int32_t vars = sink.vars;
  for (const Case& k : cases) {
    c.notify_interface_term(k.term, &sink);
    EXPECT_EQ(*c.lookup(k.term), k.want) << k.term->to_shallow_str();
  }
  EXPECT_EQ(sink.vars, vars);
}

TEST(Wiring, NumeralShiftsRotationsAndExtensionsDrawNothingInBothClausifiers) {
  TermManager tm;
  brox::Configuration config;
  ClausifierFrameRecordingSink sink;
  brox::bv::WordClausifier clauses(&tm, &config.theory.bv);
  check_wiring(tm, clauses, sink, l_false);
  brox::bv::AigWordClausifier graph(&tm, &config.theory.bv);
  check_wiring(tm, graph, sink, graph.get_aig_manager().aig_false());
}

TEST(HookTable, RegisteredHooksReplaceCircuitsInBothClausifiers) {
  TermManager tm;
  brox::Configuration config;
  ClausifierFrameRecordingSink sink;
  brox::bv::WordClausifier clauses(&tm, &config.theory.bv);
  check_hook_table(tm, clauses, sink);
  brox::bv::AigWordClausifier graph(&tm, &config.theory.bv);
  check_hook_table(tm, graph, sink);
}

INSTANTIATE_TEST_SUITE_P(Modes, Frame, ::testing::Values(0, 1, 2),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return std::string(info.param == 0   ? "ClauseLevel"
                                              : info.param == 1 ? "Tseitin"
                                                                : "CutBased");
                         });

}  // namespace
