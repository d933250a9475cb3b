// The difference-logic graph and solver: hand cases with known cycles, and a
// random push/check/pop differential against Bellman-Ford over the linear
// forms of the active literals, in which every conflict set and every
// learned lemma is checked to be infeasible (negated) on its own.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "smtsolver/dl/Solver.h"
#include "smtsolver/foundation/Configuration.h"
#include "smtsolver/foundation/Logger.h"
#include "smtsolver/la/ConstraintMapper.h"
#include "smtsolver/la/LinearTerm.h"
#include "smtsolver/la/Solver.h"
#include "smtsolver/terms/TermManager.h"

namespace brox::dl {
namespace {

using la::DNumber;

// x_v - x_u <= c + d·δ over integers c and d in {0, -1}; node 0 is zero.
struct Diff {
  int u, v;
  int64_t c;
  int d;
};

// Independent oracle: Bellman-Ford over (c, d) pairs compared
// lexicographically; true when some cycle has a negative weight.
bool infeasible(const std::vector<Diff>& sys, int nodes) {
  // Starting every node at zero acts like a source with a zero edge to each of them, so a negative
  // cycle is found wherever it lies, even in a part that node 0 cannot reach.
  std::vector<std::pair<int64_t, int64_t>> dist(static_cast<size_t>(nodes), {0, 0});
  // Without a negative cycle a shortest path has at most nodes - 1 edges, so some round within
  // these nodes + 1 changes nothing and returns false. Running out of rounds therefore proves a
  // negative cycle.
  for (int round = 0; round <= nodes; ++round) {
    bool changed = false;
    for (const Diff& e : sys) {
      const auto& du = dist[static_cast<size_t>(e.u)];
      // Pairs compare c first and d on ties, so a strict edge weighs slightly less than its
      // integer. A cycle of (0, 0) and (0, -1) keeps lowering the distances, while one of two (0,
      // 0) edges settles at once.
      const std::pair<int64_t, int64_t> cand{du.first + e.c, du.second + e.d};
      if (cand < dist[static_cast<size_t>(e.v)]) {
        dist[static_cast<size_t>(e.v)] = cand;
        changed = true;
      }
    }
    if (!changed) return false;
  }
  return true;
}

// Builds literals as terms, maps them to constraint ids and hands them to the solver under test,
// and turns the same literals back into Diff edges for the oracle. Both sides must number the
// variables alike: node 0 is zero and nodes 1 to 7 are x1 to x7, hence the 8 nodes passed to
// infeasible().
class DlFixture : public ::testing::Test {
 protected:
  DlFixture() : la(config.theory.la), mapper(&tm), cmapper(&mapper), simplex(false, 0) {
    for (int i = 1; i <= 7; ++i) {
      const Term_* x = tm.make_constant(tm.make_symbol("x" + std::to_string(i), tm.rat_type));
      // The tests and the oracle use i as the node of xs[i - 1], so the mapper has to hand out
      // exactly these numbers in this order.
      EXPECT_EQ(mapper.variable(x, false), i);
      xs.push_back(x);
    }
  }

  // The literal x_v - x_u op k (op one of <=, <, =), told to both cores.
  int tell(Solver& dl, int u, int v, int64_t k, const std::string& op) {
    // v must be at least 1 because it indexes xs directly; u may be 0, which term() turns into the
    // number zero and so makes the literal a plain bound on x_v.
    const Term_* lhs =
        tm.make_plus(xs[static_cast<size_t>(v - 1)], tm.make_times(tm.make_number(-1), term(u)));
    const Term_* rhs = tm.make_number(static_cast<int32_t>(k));
    const Term_* t = op == "=" ? tm.make_equal(lhs, rhs) : tm.make_leq(lhs, rhs);
    bool neg = false;
    // A strict bound is built as a negated one: x_v - x_u < k becomes not (k <= x_v - x_u),
    // replacing the term from the line before.
    if (op == "<") t = tm.make_not(tm.make_leq(rhs, lhs));
    // The mapper takes an atom and its polarity separately, so an outer negation is peeled off
    // into neg.
    if (t->get_symbol() == tm.not_symbol) {
      t = t->get_child(0);
      neg = true;
    }
    la::LinearTerm lt;
    const int c = mapper.map_term(t, neg, &lt, true);
    EXPECT_TRUE(lt.is_dl());
    cmapper.tell_constraint(&simplex, c, lt, &dl);
    return c;
  }
  const Term_* term(int n) { return n == 0 ? tm.make_number(0) : xs[static_cast<size_t>(n - 1)]; }

  // The difference constraints of a literal, from its linear form.
  void add_literal(const Term_* atom, bool negative, std::vector<Diff>& out) {
    const la::LinearTerm lt = mapper.make_linear(atom, negative);
    // A side without a variable stays at node 0. For x3 <= 4 this leaves p = 3 and n = 0, giving
    // the edge {0, 3, 4, 0}.
    int p = 0;
    int n = 0;
    for (const auto& t : lt.coeffs_.terms()) {
      ASSERT_TRUE(t.coeff == QNumber(1) || t.coeff == QNumber(-1));
      (t.coeff.sign() > 0 ? p : n) = t.var;
    }
    ASSERT_TRUE(lt.constant_.is_integer());
    const int64_t k = std::stoll(lt.constant_.to_str());
    switch (lt.op_) {
      case la::LinearTerm::LEQ:
        out.push_back({n, p, k, 0});
        break;
      case la::LinearTerm::LT:
        out.push_back({n, p, k, -1});
        break;
      case la::LinearTerm::GEQ:
        // A lower bound is turned round, since p - n >= k is the same as n - p <= -k. With the
        // strict relation below, x2 - x1 > 3 becomes {2, 1, -3, -1}.
        out.push_back({p, n, -k, 0});
        break;
      case la::LinearTerm::GT:
        out.push_back({p, n, -k, -1});
        break;
      case la::LinearTerm::EQ:
        // An equality needs both directions; their weights k and -k cancel, so it is consistent on
        // its own.
        out.push_back({n, p, k, 0});
        out.push_back({p, n, -k, 0});
        break;
      default:
        FAIL() << "unexpected relation " << lt.op_;
    }
  }
  void add_constraint(int c, std::vector<Diff>& out) {
    const TheoryLit l = mapper.constraint_to_lit(c);
    add_literal(l.atom(), l.negative(), out);
  }

  // Every queued lemma, negated, must be infeasible; answers the count.
  int drain_lemmas(Solver& dl) {
    int n = 0;
    while (dl.has_lemmas()) {
      std::vector<TheoryLit> lits;
      dl.get_lemma(lits);
      std::vector<Diff> negated;
      // A clause is valid exactly when the negations of its literals cannot hold together, so each
      // literal goes to the oracle with its sign flipped.
      for (TheoryLit l : lits) add_literal(l.atom(), !l.negative(), negated);
      EXPECT_TRUE(infeasible(negated, 8)) << "lemma " << n << " is not valid";
      ++n;
    }
    return n;
  }

  Configuration config;
  // Bound to a part of config, so it has to be declared after it; the mappers below likewise take
  // pointers to members declared before them.
  Configuration::Theory::La& la;
  TermManager tm;
  la::LinearTermMapper mapper;
  la::ConstraintMapper cmapper;
  la::Solver simplex;
  std::vector<const Term_*> xs;
};

TEST(DlGraphTest, EdgeTextAndListDump) {
  EXPECT_EQ(Edge(3, 7, DNumber(5, -1), 12).to_str(), "x3 -[5 - eps]-> x7 [id: 12]");
  EXPECT_EQ(Edge(0, 5, DNumber(3, 0), 4).to_str(), "x0 -[3]-> x5 [id: 4]");
  EXPECT_EQ(Edge(1, 2, DNumber(-1, 1), 2).to_str(), "x1 -[-1 + eps]-> x2 [id: 2]");
  Configuration config;
  Graph g(&config.theory.la, nullptr, nullptr);
  for (auto [ids, text] : {std::pair{std::vector<int>{}, "{ }"}, {{4, 9}, "{ 4, 9 }"}}) {
    std::ostringstream out;
    g.dump_edge_list(ids, out, false);
    EXPECT_EQ(out.str(), text);
  }
}

TEST(DlGraphTest, ChecksFindExactlyTheNegativeCycles) {
  struct Case {
    const char* name;
    std::vector<std::tuple<int, int, int, int>> edges;  // from, to, c, d; constraint i + 1
    std::vector<int> answers;                           // check after each push
    // The conflict starts at the edge that closed the cycle and follows it round. In the last case
    // that is 4, 1, 2 with weight -3 + 1 + 1 = -1; constraint 3 leads into the cycle from node 0
    // and must not appear.
    std::vector<int> conflict;
  };
  const std::vector<Case> cases = {
      {"x<=3 then x>=5", {{0, 1, 3, 0}, {1, 0, -5, 0}}, {1, 0}, {2, 1}},
      {"x-y<=0, y-x<=0", {{2, 1, 0, 0}, {1, 2, 0, 0}}, {1, 1}, {}},
      {"x-y<0, y-x<0", {{2, 1, 0, -1}, {1, 2, 0, -1}}, {1, 0}, {2, 1}},
      {"x-y<=0, y-x<0", {{2, 1, 0, 0}, {1, 2, 0, -1}}, {1, 0}, {2, 1}},
      {"chain closes late",
       {{1, 2, 1, 0}, {2, 3, 1, 0}, {0, 1, 5, 0}, {3, 1, -3, 0}},
       {1, 1, 1, 0},
       {4, 1, 2}},
  };
  for (const Case& k : cases) {
    Configuration config;
    Graph g(&config.theory.la, nullptr, nullptr);
    for (size_t i = 0; i < k.edges.size(); ++i) {
      auto [f, t, c, d] = k.edges[i];
      const int id = static_cast<int>(i) + 1;
      g.tell_edge(id, Edge(f, t, DNumber(c, d), id));
      g.push_edge(id);
      // Checking after every push pins down which edge closes the cycle, and leaves a failed
      // check, if there is one, as the last thing the graph did.
      EXPECT_EQ(g.check(false), k.answers[i]) << k.name << " push " << id;
    }
    std::vector<int> out;
    g.get_conflict_set(out);
    EXPECT_EQ(out, k.conflict) << k.name;
    EXPECT_EQ(g.num_conflicts(), k.conflict.empty() ? 0u : 1u) << k.name;
    // The committed potentials still satisfy every active edge.
    for (int n = 0; n <= 3; ++n) {
      if (!g.var_is_known(n)) continue;
      for (int id : g.node(n).pushed) {
        const Edge e = g.get_edge(id);
        // This must hold after a failed check too: the saved values have to be those of the last
        // consistent state, because no assignment satisfies all edges of a negative cycle.
        EXPECT_LE(la::cmp(g.saved_beta(e.to), g.saved_beta(e.from) + e.weight), 0) << k.name;
      }
    }
  }
}

TEST(DlGraphTest, EdgesAfterAFailedOneStayUncheckedUntilPopped) {
  Configuration config;
  Graph g(&config.theory.la, nullptr, nullptr);
  g.tell_edge(1, Edge(0, 1, DNumber(3, 0), 1));
  g.tell_edge(2, Edge(1, 0, DNumber(-5, 0), 2));
  g.tell_edge(3, Edge(0, 2, DNumber(1, 0), 3));
  for (int c : {1, 2, 3}) g.push_edge(c);
  EXPECT_EQ(g.check(false), 0);
  // Constraint c shows up here as edge 2c. Edge 4 fails with 3 - 5 = -2, and edge 6, harmless by
  // itself, is left waiting behind it.
  EXPECT_EQ(g.unchecked(), (std::vector<int>{4, 6}));
  EXPECT_EQ(g.node(0).pushed, (std::vector<int32_t>{2}));
  // Pops run in the reverse order of the pushes. Dropping the two unchecked edges must leave the
  // committed edge 2 alone.
  g.pop_edge(3);
  g.pop_edge(2);
  EXPECT_TRUE(g.unchecked().empty());
  EXPECT_EQ(g.node(0).pushed, (std::vector<int32_t>{2}));
  EXPECT_EQ(g.node(1).pushed, (std::vector<int32_t>{}));
  EXPECT_EQ(g.check(false), 1);
  g.pop_edge(1);
  g.retract_edge(1);
  EXPECT_FALSE(g.has_edge(2));
  // Popping deactivates an edge, while retracting also makes the graph forget it, so of node 0's
  // two edges just the one of constraint 3 remains known.
  EXPECT_EQ(g.node(0).notified, (std::vector<int32_t>{6}));
}

TEST(DlGraphTest, StatisticsShowAveragesOnlyAfterASearch) {
  Configuration config;
  Graph g(&config.theory.la, nullptr, nullptr);
  std::ostringstream out;
  g.print_stats(out);
  EXPECT_EQ(out.str(),
            "DL - Conflicts: 0\nDL - TLemma Searches: 0\nDL - Short TLemmas: 0\n"
            "DL - Long TLemmas: 0\nDL - Dup Short TLemmas: 0\nDL - Dup Long TLemmas: 0\n");
  Graph::Stats stats;
  g.get_stats(stats);
  // Other tests read these entries by position, so their number and order matter.
  ASSERT_EQ(stats.size(), 6u);
  EXPECT_EQ(stats[0], (std::pair<std::string, std::string>{"dl conflicts", "0"}));
  EXPECT_EQ(stats[5].first, "dl dup long tlemmas");
}

TEST_F(DlFixture, DisequalitiesStayWithTheSimplexCore) {
  Solver dl(&la, &mapper, &tm);
  // x1 != 3 alone is satisfiable; as two edges it would be a -2δ cycle.
  const Term_* t = tm.make_equal(xs[0], tm.make_number(3));
  la::LinearTerm lt;
  const int c = mapper.map_term(t, true, &lt, true);
  cmapper.tell_constraint(&simplex, c, lt, &dl);
  EXPECT_FALSE(dl.has_constraint(c));
  // Pushing a constraint that the solver does not hold has to succeed and leave the check
  // unaffected.
  EXPECT_TRUE(dl.push_constraint(c));
  EXPECT_TRUE(dl.check(false));
  EXPECT_FALSE(dl.is_unsat());
  // An equality is two edges forming a zero cycle: consistent.
  const int e = tell(dl, 2, 1, 4, "=");
  EXPECT_TRUE(dl.has_constraint(e));
  dl.push_constraint(e);
  EXPECT_TRUE(dl.check(false));
}

TEST_F(DlFixture, UnsatStaysUntilPopInitializeOrSuccessfulCheck) {
  Solver dl(&la, &mapper, &tm);
  // The weights 1 and -1 cancel, so this conflict rests entirely on the strictness of the first
  // constraint: the cycle weighs 0 - δ.
  const int a = tell(dl, 1, 2, 1, "<");
  const int b = tell(dl, 2, 1, -1, "<=");
  dl.push_constraint(a);
  dl.push_constraint(b);
  EXPECT_FALSE(dl.check(false));
  EXPECT_TRUE(dl.is_unsat());
  std::vector<int> ids;
  dl.get_conflict_set(ids);
  EXPECT_EQ(ids, (std::vector<int>{b, a}));
  dl.pop_constraint(12345);  // unknown: changes nothing
  EXPECT_TRUE(dl.is_unsat());
  dl.pop_constraint(b);
  EXPECT_FALSE(dl.is_unsat());
  EXPECT_TRUE(dl.check(false));
  EXPECT_EQ(dl.get_next_implied(), 0);
  EXPECT_EQ(dl.get_conflict_proof(), nullptr);
}

TEST_F(DlFixture, OverlappingCyclesGiveValidShortAndLongLemmas) {
  std::ostringstream log;
  Logger logger;
  logger.verbosity = 10;
  logger.out = &log;
  logger.enable_section("DL");
  Solver dl(&la, &mapper, &tm);
  // The duplicate counters checked at the end depend on this setting, and the message checks
  // depend on the verbosity and the section enabled above.
  dl.graph().lemma_settings().dl_check_duplicates = true;
  dl.set_logger(&logger);
  // Cycle 1: 3 -> 4 -> 7 -> 1 -> 3 (weight -1 - δ); cycle 2 swaps 7 -> 1 -> 3
  // for 7 -> 2 -> 3 and keeps the run 3 -> 4 -> 7 of weight 5 - δ.
  const int c34 = tell(dl, 3, 4, 2, "<=");
  const int c47 = tell(dl, 4, 7, 3, "<");
  const int c71 = tell(dl, 7, 1, -2, "<=");
  const int c13 = tell(dl, 1, 3, -4, "<=");
  const int c72 = tell(dl, 7, 2, -3, "<=");
  const int c23 = tell(dl, 2, 3, -3, "<=");
  for (int c : {c34, c47, c71}) dl.push_constraint(c);
  ASSERT_TRUE(dl.check(false));
  // Pops both constraints again in reverse order, so that each call starts from the same three
  // consistent edges.
  auto close = [&](int first, int second) {
    dl.push_constraint(first);
    dl.push_constraint(second);
    EXPECT_FALSE(dl.check(false));
    dl.pop_constraint(second);
    dl.pop_constraint(first);
  };
  close(c13, c72);  // cycle 1; c72 stays unchecked
  // A lemma comes from comparing a cycle with the one before it, and the first conflict has no
  // predecessor.
  EXPECT_FALSE(dl.has_lemmas());
  close(c72, c23);  // cycle 2
  EXPECT_EQ(dl.graph().num_searches(), 1u);
  EXPECT_NE(log.str().find("DL(graph) - found long interpolant: x3 -[<5,-1>]-> x7"),
            std::string::npos)
      << log.str();
  EXPECT_NE(log.str().find("DL(graph) - found short interpolant: x7 -[<-6,0>]-> x3"),
            std::string::npos)
      << log.str();
  EXPECT_EQ(drain_lemmas(dl), 3);
  // The same pair of cycles again: all three clauses are duplicates.
  close(c13, c72);
  Graph::Stats stats;
  dl.get_stats(stats);
  // The short and long counts stay at their values from the first comparison; the repeated clauses
  // raise just the duplicate counts and are not queued.
  EXPECT_EQ(stats[2], (std::pair<std::string, std::string>{"dl short tlemmas", "2"}));
  EXPECT_EQ(stats[3], (std::pair<std::string, std::string>{"dl long tlemmas", "1"}));
  EXPECT_EQ(stats[4], (std::pair<std::string, std::string>{"dl dup short tlemmas", "2"}));
  EXPECT_EQ(stats[5], (std::pair<std::string, std::string>{"dl dup long tlemmas", "1"}));
  EXPECT_FALSE(dl.has_lemmas());
}

TEST_F(DlFixture, RetractedEdgesInThePreviousCycleEndTheSearchQuietly) {
  Solver dl(&la, &mapper, &tm);
  const int a = tell(dl, 1, 2, 1, "<=");
  const int b = tell(dl, 2, 1, -2, "<=");
  const int c = tell(dl, 2, 1, -3, "<=");
  dl.push_constraint(a);
  dl.push_constraint(b);
  EXPECT_FALSE(dl.check(false));
  dl.pop_constraint(b);
  // The first cycle, of weight 1 - 2 = -1, now refers to an edge that no longer exists. The next
  // conflict, 1 - 3 = -2, must not be compared with it, so no search is counted.
  dl.retract_bound(b);
  dl.push_constraint(c);
  EXPECT_FALSE(dl.check(false));
  EXPECT_EQ(dl.graph().num_searches(), 0u);
  EXPECT_FALSE(dl.has_lemmas());
  // The same cycle found twice in a row: a search without a divergence.
  EXPECT_FALSE(dl.check(false));
  EXPECT_EQ(dl.graph().num_searches(), 1u);
  EXPECT_FALSE(dl.has_lemmas());
}

TEST_F(DlFixture, RandomStacksAgreeWithBellmanFord) {
  int conflicts = 0;
  int lemmas = 0;
  for (int seed = 1; seed <= 120; ++seed) {
    Solver dl(&la, &mapper, &tm);
    std::mt19937 rng(static_cast<unsigned>(seed));
    auto pick = [&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    std::vector<int> ids;
    const char* ops[] = {"<=", "<", "="};
    for (int i = 0; i < 14; ++i) {
      int u = pick(0, 5);
      int v = pick(1, 6);
      // Since v is at least 1, falling back to node 0 rules out a self-loop and yields a bound on
      // x_v instead.
      if (u == v) u = 0;
      // Draws 4 and 5 of the six pick the equality and the rest choose between the two
      // inequalities, so each operator has a one in three chance.
      ids.push_back(tell(dl, u, v, pick(-4, 4), ops[pick(0, 5) / 2 == 2 ? 2 : pick(0, 1)]));
    }
    std::vector<int> stack;
    for (int step = 0; step < 60; ++step) {
      if (!stack.empty() && pick(0, 3) == 0) {
        dl.pop_constraint(stack.back());
        stack.pop_back();
        continue;
      }
      // The same constraint can be drawn while it is already on the stack, so repeated pushes and
      // their matching pops are exercised as well.
      const int c = ids[static_cast<size_t>(pick(0, static_cast<int>(ids.size()) - 1))];
      dl.push_constraint(c);
      stack.push_back(c);
      std::vector<Diff> active;
      // The oracle gets the whole stack afresh at each step and shares no incremental state with
      // the solver.
      for (int s : stack) add_constraint(s, active);
      const bool sat = dl.check(false);
      ASSERT_EQ(sat, !infeasible(active, 8)) << "seed " << seed << " step " << step;
      if (sat) continue;
      ++conflicts;
      std::vector<int> conflict;
      dl.get_conflict_set(conflict);
      std::vector<Diff> core;
      for (int k : conflict) {
        // A conflict has to consist of active constraints and, as checked below, be infeasible
        // without the rest of the stack.
        ASSERT_NE(std::find(stack.begin(), stack.end(), k), stack.end()) << "seed " << seed;
        add_constraint(k, core);
      }
      EXPECT_TRUE(infeasible(core, 8)) << "seed " << seed << " step " << step;
      lemmas += drain_lemmas(dl);
      // Back off past the failing push, as the search would.
      const int drop = pick(1, static_cast<int>(stack.size()));
      // At least one constraint goes, which is the push that failed, so every step starts from a
      // consistent stack.
      for (int k = 0; k < drop; ++k) {
        dl.pop_constraint(stack.back());
        stack.pop_back();
      }
    }
    while (!stack.empty()) {
      dl.pop_constraint(stack.back());
      stack.pop_back();
    }
    for (int c : ids) {
      // The mappers and the simplex core outlive this seed's solver, so its constraints are
      // withdrawn before the next seed. The solver is told directly here, which is why the mapper
      // gets a null pointer in its place.
      dl.retract_bound(c);
      cmapper.retract_constraint(&simplex, c, nullptr);
    }
  }
  // These floors keep the agreement from being hollow: a run that hardly met a conflict or a lemma
  // would otherwise pass too.
  EXPECT_GT(conflicts, 100);
  EXPECT_GT(lemmas, 20);
}

}  // namespace
}  // namespace brox::dl
