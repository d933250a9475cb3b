// The graph's two conversions into clauses, read directly: the shape of
// Tseitin's multi-input ANDs, literals already given, the proxy node and the
// scope record, and clauses of both that define the root's function exactly.
#include <gtest/gtest.h>

#include <bit>
#include <string>
#include <vector>

#include "smtsolver/bv/AigClauseSink.h"
#include "smtsolver/operations/AigManager.h"

namespace {

using brox::AigManager;
using brox::bv::AigClauseSink;
using brox::bv::BvLit;
using brox::bv::l_undef;
using Clauses = std::vector<std::vector<int32_t>>;

struct RecordingSink : brox::bv::ClauseSink {
  BvLit new_atom() override { return BvLit::of_var(vars++); }
  bool get_proxy(const brox::Term_*, BvLit*) override { return false; }
  void add_clause() override {
    clauses.emplace_back();
    for (const BvLit l : clause) clauses.back().push_back(l.code());
    clause.clear();
  }
  int32_t vars = 0;
  Clauses clauses;
};

struct Conversion : ::testing::Test {
  AigClauseSink record(std::vector<uint64_t>* scope = nullptr, uint64_t proxy_node = 0,
                       BvLit proxy_lit = l_undef) {
    return AigClauseSink{&sink, &literals, scope, l_undef, proxy_node, proxy_lit};
  }
  BvLit lit(uint64_t aig_lit) { return record().lit_of(aig_lit); }
  // Whether, for every value of the inputs, the clauses leave the root's
  // literal exactly one value, the one f gives (other variables free).
  template <class F>
  bool defines(BvLit root, const std::vector<uint64_t>& inputs, F f) {
    const int32_t n = sink.vars;
    for (uint32_t in = 0; in < (1u << inputs.size()); ++in) {
      bool can[2] = {false, false};
      for (uint32_t all = 0; all < (1u << n); ++all) {
        auto value = [all](int32_t code) {
          const bool v = ((all >> ((code < 0 ? -code : code) - 2)) & 1) != 0;
          return code < 0 ? !v : v;
        };
        bool ok = true;
        for (size_t i = 0; i < inputs.size(); ++i) {
          ok = ok && value(lit(inputs[i]).code()) == (((in >> i) & 1) != 0);
        }
        for (const auto& c : sink.clauses) {
          bool sat = false;
          for (const int32_t l : c) sat = sat || value(l);
          ok = ok && sat;
        }
        if (ok) can[value(root.code())] = true;
      }
      const bool expected = f(in);
      if (!can[expected] || can[!expected]) return false;
    }
    return true;
  }

  AigManager aig;
  RecordingSink sink;
  brox::hsh::HashMap<uint64_t, BvLit> literals;
  uint64_t a = aig.aig_var(2);
  uint64_t b = aig.aig_var(3);
  uint64_t c = aig.aig_var(4);
};

TEST_F(Conversion, TseitinMakesOneAndOfASingleParentTree) {
  const uint64_t root = aig.aig_and(aig.aig_and(a, b), c);
  std::vector<uint64_t> scope;
  AigClauseSink out = record(&scope);
  aig.aig2cnf_tseitin(root, out);
  const BvLit l = out.result;
  ASSERT_FALSE(l.is_undef());
  // Three inputs and the root: the inner node gets no literal.
  EXPECT_EQ(sink.vars, 4);
  EXPECT_EQ(scope.size(), 4u);
  ASSERT_EQ(sink.clauses.size(), 4u);
  for (size_t i = 0; i < 3; ++i) {
    ASSERT_EQ(sink.clauses[i].size(), 2u);
    EXPECT_EQ(sink.clauses[i][0], -l.code());
  }
  EXPECT_EQ(sink.clauses[3].size(), 4u);
  EXPECT_EQ(sink.clauses[3][0], l.code());
  EXPECT_TRUE(defines(l, {a, b, c}, [](uint32_t in) { return in == 7; }));
  // Converted again: nothing new, and the complemented root is ~L.
  AigClauseSink again = record();
  aig.aig2cnf_tseitin(AigManager::aig_not(root), again);
  EXPECT_EQ(again.result, -l);
  EXPECT_EQ(sink.clauses.size(), 4u);
}

TEST_F(Conversion, ASharedInnerNodeGetsALiteralOfItsOwn) {
  const uint64_t d = aig.aig_var(5);
  const uint64_t inner = aig.aig_and(a, b);
  const uint64_t root = aig.aig_and(aig.aig_and(inner, c), aig.aig_and(inner, d));
  AigClauseSink out = record();
  aig.aig2cnf_tseitin(root, out);
  EXPECT_FALSE(lit(inner).is_undef());
  EXPECT_TRUE(defines(out.result, {a, b, c, d}, [](uint32_t in) { return in == 15; }));
}

TEST_F(Conversion, AnInputRootTakesTheProxyLiteralAndNoClause) {
  const BvLit p = BvLit::of_var(40);
  for (const bool cuts : {false, true}) {
    literals.clear();
    AigClauseSink out = record(nullptr, a & ~uint64_t{1}, p);
    if (cuts) {
      aig.aig2cnf_ls(AigManager::aig_not(a), out, 0, true);
    } else {
      aig.aig2cnf_tseitin(AigManager::aig_not(a), out);
    }
    EXPECT_EQ(out.result, -p);
    EXPECT_TRUE(sink.clauses.empty());
  }
}

// A multiplexer and an exclusive or: cones whose best cuts are not plain
// conjunctions, with and without the cut filters and with two cuts per node.
TEST_F(Conversion, CutBasedClausesDefineTheRootsFunction) {
  const uint64_t mux =
      AigManager::aig_not(aig.aig_and(AigManager::aig_not(aig.aig_and(a, b)),
                                      AigManager::aig_not(aig.aig_and(AigManager::aig_not(a), c))));
  const uint64_t both = aig.aig_and(aig.aig_not(aig.aig_and(a, b)),
                                    aig.aig_not(aig.aig_and(aig.aig_not(a), aig.aig_not(b))));
  auto mux_value = [](uint32_t in) { return (in & 1) != 0 ? (in & 2) != 0 : (in & 4) != 0; };
  auto xor_value = [](uint32_t in) { return ((in & 1) != 0) != ((in & 2) != 0); };
  for (const auto& [max_cuts, filter] : {std::pair<size_t, bool>{0, true}, {0, false}, {2, true}}) {
    literals.clear();
    sink.clauses.clear();
    sink.vars = 0;
    AigClauseSink out = record();
    aig.aig2cnf_ls(mux, out, max_cuts, filter);
    EXPECT_TRUE(defines(out.result, {a, b, c}, mux_value)) << max_cuts << filter;
    AigClauseSink second = record();
    aig.aig2cnf_ls(both, second, max_cuts, filter);
    EXPECT_TRUE(defines(second.result, {a, b, c}, xor_value)) << max_cuts << filter;
  }
}

// Multiplexers, exclusive ors and full-adder carries as the word circuits
// build them, some over complemented inputs, converted by Tseitin at either
// polarity: each must define its function, and with a literal for the root
// alone beside the three inputs.
TEST_F(Conversion, TseitinStatesMultiplexersAndCarriesOverTheirInputs) {
  const auto n = [](uint64_t x) { return AigManager::aig_not(x); };
  const auto ite = [&](uint64_t s, uint64_t x, uint64_t y) {
    return n(aig.aig_and(n(aig.aig_and(s, x)), n(aig.aig_and(n(s), y))));
  };
  const auto exor = [&](uint64_t x, uint64_t y) {
    return aig.aig_and(n(aig.aig_and(x, y)), n(aig.aig_and(n(x), n(y))));
  };
  const auto carry = [&](uint64_t x, uint64_t y, uint64_t z) {
    return n(aig.aig_and(n(aig.aig_and(x, y)), n(aig.aig_and(exor(x, y), z))));
  };
  struct Case {
    const char* name;
    uint64_t root;
    bool (*value)(uint32_t);
  };
  const Case cases[] = {
      {"ite(a, b, c)", ite(a, b, c),
       [](uint32_t in) { return (in & 1) != 0 ? (in & 2) != 0 : (in & 4) != 0; }},
      {"a ^ b ^ c", exor(exor(a, b), c), [](uint32_t in) { return (std::popcount(in) & 1) != 0; }},
      {"~a ^ b ^ c", exor(exor(n(a), b), c),
       [](uint32_t in) { return (std::popcount(in) & 1) == 0; }},
      {"maj(a, b, c)", carry(a, b, c), [](uint32_t in) { return std::popcount(in) >= 2; }},
      {"maj(~a, b, c)", carry(n(a), b, c), [](uint32_t in) { return std::popcount(in ^ 1u) >= 2; }},
      {"maj(c, ~a, ~b)", carry(c, n(a), n(b)),
       [](uint32_t in) { return std::popcount(in ^ 3u) >= 2; }},
  };
  for (const Case& k : cases) {
    for (const bool complement : {false, true}) {
      literals.clear();
      sink.clauses.clear();
      sink.vars = 0;
      AigClauseSink out = record();
      aig.aig2cnf_tseitin(complement ? n(k.root) : k.root, out);
      const auto f = k.value;
      EXPECT_TRUE(defines(out.result, {a, b, c}, [&](uint32_t in) { return f(in) != complement; }))
          << k.name << complement;
      // The sum's inner exclusive or keeps its literal.
      const int32_t extra = std::string(k.name).find('^') != std::string::npos ? 1 : 0;
      EXPECT_EQ(sink.vars, 4 + extra) << k.name;
    }
  }
}

// A cone whose function is constant (a and not a three levels down, out of
// reach of the graph's local rewriting): its best cut has no leaves left and
// the root gets a unit clause.
TEST_F(Conversion, ConstantConeGetsAUnitClause) {
  const uint64_t d = aig.aig_var(5);
  const uint64_t left = aig.aig_and(aig.aig_and(a, b), c);
  const uint64_t right = aig.aig_and(aig.aig_and(AigManager::aig_not(a), d), c);
  const uint64_t root = aig.aig_and(left, right);
  ASSERT_NE(root, aig.aig_false());
  AigClauseSink out = record();
  aig.aig2cnf_ls(root, out, 0, true);
  ASSERT_FALSE(out.result.is_undef());
  EXPECT_EQ(sink.clauses, (Clauses{{-out.result.code()}}));
}

}  // namespace
