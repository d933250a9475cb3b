// The synchronisation matrix: entries, transitive closure, conditions,
// vectors (the known cases and a brute-force enumeration over random
// networks), the Graphviz picture and the model errors.
#include "senvil/core/network/SenvilNetworkMatrix.h"

#include <algorithm>
#include <random>
#include <set>
#include <string>
#include <tuple>

#include "korvu/core/utils/ErrorMgr.h"
#include "senvil/core/network/SenvilNetworkMatrix_private.h"
#include "senvil/core/utils/senvilUtils.h"
#include "tests/unit/senvil/core/network/network_env.h"

namespace {

// Builds a synchronisation matrix from a list of syncs and process names, then reads it back as
// partners, strengths, conditions, joint vectors, sorted entries and Graphviz text. The fixture
// holds one matrix at a time: build fills it, the helpers query it, and TearDown releases what is
// left. A test that builds again first destroys the old matrix and nulls the pointer. Small
// networks are checked against results written out by hand, while the random ones are checked
// against an enumeration or a second way of computing the closure.
class SenvilNetworkMatrixTest : public NetworkEnvTest {
 protected:
  void TearDown() override {
    if (matrix != nullptr) SenvilNetworkMatrix_destroy(matrix);
    NetworkEnvTest::TearDown();
  }
  // Whether the matrix was built; a model error fails the command.
  bool build(const std::vector<node_ptr>& syncs, const std::vector<std::string>& names) {
    // Both lists are temporary and are released whether or not the creation succeeds, because
    // ErrorMgr_protect returns on either path.
    Olist_ptr s = Olist_create(), n = Olist_create();
    for (node_ptr sync : syncs) Olist_append(s, sync);
    for (const std::string& name : names) Olist_append(n, atom(name));
    // On a model error the assignment inside the lambda is not reached, so matrix keeps its former
    // value. That is why a test must null it before a build that may fail.
    const bool built = ErrorMgr_protect(node_env_error_mgr(env),
                                        [&] { matrix = SenvilNetworkMatrix_create(env, s, n); });
    Olist_destroy(s);
    Olist_destroy(n);
    return built;
  }
  node_ptr partner(const std::string& p, const std::string& e, const std::string& q) {
    // Nodes are compared by pointer throughout these tests, so a partner can be checked directly
    // against atom(name). No partner comes back as nullptr.
    return SenvilNetworkMatrix_lookup_shared_event(matrix, atom(p), atom(e), atom(q));
  }
  bool is_weak(const std::string& p, const std::string& e, const std::string& q) {
    return SenvilNetworkMatrix_sync_involves_weak(matrix, atom(p), atom(e), atom(q));
  }
  std::string dump(SenvilNetworkMatrix_ptr of = nullptr) {
    // The dump goes to a temporary stream because the function under test writes to a FILE. A null
    // argument selects the fixture's own matrix.
    FILE* f = tmpfile();
    SenvilNetworkMatrix_dump(of == nullptr ? matrix : of, f);
    // A stream opened for update must be repositioned between writing and reading, and the text
    // has to be read from its start.
    rewind(f);
    std::string text;
    // The character is kept as an int so that EOF stays distinct from a byte of value 255.
    for (int c; (c = fgetc(f)) != EOF;) text.push_back(static_cast<char>(c));
    fclose(f);
    return text;
  }
  std::vector<Vector> vectors(const std::vector<std::pair<std::string, std::string>>& group) {
    Olist_ptr g = Olist_create();
    // The order of the group is kept, so a caller can test whether the result depends on which
    // process is named first.
    for (const auto& [p, e] : group) Olist_append(g, Pair_create(atom(p), atom(e)));
    Olist_ptr out = SenvilNetworkMatrix_get_sync_vectors(matrix, g);
    // The pairs were created here and are released one by one while the list that reaches them
    // still exists. The vectors are read only afterwards, from the separate list in out.
    for (Oiter i = Olist_first(g); !Oiter_is_end(i); i = Oiter_next(i))
      Pair_destroy(static_cast<Pair_ptr>(Oiter_element(i)));
    Olist_destroy(g);
    return read_vectors(out);
  }
  // The conditions of the entry as printed pairs.
  std::vector<std::string> conditions(const std::string& p, const std::string& e,
                                      const std::string& q) {
    std::vector<std::string> out;
    Olist_ptr records = SenvilNetworkMatrix_convert_to_list(matrix);
    for (Oiter i = Olist_first(records); !Oiter_is_end(i); i = Oiter_next(i)) {
      auto* r = static_cast<SenvilNetworkMatrixRecord*>(Oiter_element(i));
      // A record matches in one direction only: p is the row and q the column, so the mirrored
      // entry needs a second call with the arguments swapped. Processes are compared in their proc
      // form, the event as a plain atom.
      if (r->row_process == proc(p) && r->column_process == proc(q) && r->event == atom(e))
        for (node_ptr l = r->conditions; l != nullptr; l = cdr(l))
          out.push_back(printed(car(car(l))) + "=" + printed(cdr(car(l))));
      // Each record is freed, matching or not, before the list itself goes.
      FREE(r);
    }
    Olist_destroy(records);
    return out;
  }

  // Every entry of the matrix with its strength and conditions, in the
  // order the records come.
  std::string entries(SenvilNetworkMatrix_ptr of) {
    std::string out;
    Olist_ptr records = SenvilNetworkMatrix_convert_to_list(of);
    for (Oiter i = Olist_first(records); !Oiter_is_end(i); i = Oiter_next(i)) {
      auto* r = static_cast<SenvilNetworkMatrixRecord*>(Oiter_element(i));
      // The strength is asked of the matrix through the record's own keys, so each line also
      // exercises that lookup. It must be asked of the matrix passed in, as two matrices can be
      // alive at once.
      const bool weak =
          SenvilNetworkMatrix_sync_involves_weak(of, r->row_process, r->event, r->column_process);
      // One line per entry: a weak sync of P.e with Q.a gives "P.e -> Q.a weak", followed by its
      // conditions, and the mirrored entry gives a line of its own. The callers split and count on
      // the newline.
      out += printed(r->row_process) + "." + printed(r->event) + " -> " +
             printed(r->column_process) + "." + printed(r->partner) + (weak ? " weak" : "");
      for (node_ptr l = r->conditions; l != nullptr; l = cdr(l))
        out += " " + printed(car(car(l))) + "=" + printed(cdr(car(l)));
      out += "\n";
      FREE(r);
    }
    Olist_destroy(records);
    return out;
  }

  // Owned by the fixture. Code that destroys it early must set it back to nullptr, or TearDown
  // would destroy it a second time.
  SenvilNetworkMatrix_ptr matrix = nullptr;
};

TEST_F(SenvilNetworkMatrixTest, WithoutSynchronisationsOnlyNodesAreDrawn) {
  // An empty sync list is valid input: lookups find nothing, and the picture still numbers its
  // nodes from 1 in the order of the names.
  build({}, {"P", "Q"});
  EXPECT_EQ(partner("P", "a", "Q"), nullptr);
  EXPECT_FALSE(SenvilNetworkMatrix_is_event_shared(matrix, atom("P"), atom("a")));
  EXPECT_EQ(dump(),
            "graph {\n  center = true;\n  edge [fontname=\"Courier\", fontsize=10];\n"
            "node1 [shape = circle] [label = \"P\"]\n"
            "node2 [shape = circle] [label = \"Q\"]\n}\n");
}

TEST_F(SenvilNetworkMatrixTest, ClosureDerivesEntriesBetweenPartners) {
  struct Case {
    bool second_weak;
  } cases[] = {{false}, {true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.second_weak);
    // P.e meets both Q.a and R.b, so the closure must pair Q.a with R.b although no sync names
    // them together. The derived entry is weak as soon as one of the two edges is weak, and it
    // exists in both directions.
    node_ptr second = c.second_weak ? weak("P", "e", atom("g1"), "R", "b", atom("g2"))
                                    : strong("P", "e", "R", "b");
    build({strong("P", "e", "Q", "a"), second}, {"P", "Q", "R"});
    EXPECT_EQ(partner("Q", "a", "R"), atom("b"));
    EXPECT_EQ(partner("R", "b", "Q"), atom("a"));
    EXPECT_EQ(is_weak("Q", "a", "R"), c.second_weak);
    EXPECT_EQ(is_weak("R", "b", "Q"), c.second_weak);
    EXPECT_TRUE(SenvilNetworkMatrix_is_event_shared(matrix, atom("Q"), atom("a")));
    Set_t connected = SenvilNetworkMatrix_lookup_connected_process(matrix, atom("Q"));
    // Q is connected to P by its own sync and to R through the closure.
    EXPECT_EQ(Set_GiveCardinality(connected), 2);
    Set_ReleaseSet(connected);
    SenvilNetworkMatrix_destroy(matrix);
    matrix = nullptr;
  }
}

TEST_F(SenvilNetworkMatrixTest, ClosureJoinsTheConditionsThroughTheSharedVariable) {
  node_ptr px = dot("P", "x");
  // P.x is paired with Q.y on one edge and with R.z on the other. Joining the two through P.x
  // leaves one condition between Q.y and R.z on the derived entry.
  build({strong("P", "e", "Q", "a", pair(px, dot("Q", "y"))),
         strong("P", "e", "R", "b", pair(px, dot("R", "z")))},
        {"P", "Q", "R"});
  std::vector<std::string> qr = conditions("Q", "a", "R");
  ASSERT_EQ(qr.size(), 1u);
  // Either side may come first, since an equality reads the same both ways.
  EXPECT_TRUE(qr[0] == "R.z=Q.y" || qr[0] == "Q.y=R.z") << qr[0];
  EXPECT_EQ(conditions("R", "b", "Q").size(), 1u);
  // The equality placed at two times, each side in its own process.
  node_ptr eq =
      SenvilNetworkMatrix_get_shared_vars_eq(matrix, atom("P"), atom("e"), 0, atom("Q"), 1);
  EXPECT_EQ(printed(eq), "@0{P.x} = @1{Q.y}");
  SenvilNetworkMatrix_destroy(matrix);
  matrix = nullptr;
  // Here the edges constrain different variables of P, u and x, so nothing links Q.y to R.z and
  // the derived entry has no condition.
  build({strong("P", "e", "Q", "a", pair(dot("P", "u"), dot("Q", "y"))),
         strong("P", "e", "R", "b", pair(px, dot("R", "z")))},
        {"P", "Q", "R"});
  EXPECT_TRUE(conditions("Q", "a", "R").empty());
}

TEST_F(SenvilNetworkMatrixTest, VectorCountsFollowTheStrongGroups) {
  node_ptr g = atom("g");
  struct Case {
    bool strong_pq;
    // With g groups that move independently there are 2^g - 1 vectors, as the choice where nobody
    // moves is left out. Three weakly linked processes give 7; a strong P and Q form one group,
    // which leaves two groups and 3 vectors.
    size_t vectors;
  } cases[] = {{false, 7}, {true, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.strong_pq);
    node_ptr pq = c.strong_pq ? strong("P", "e", "Q", "a") : weak("P", "e", g, "Q", "a", g);
    build({pq, weak("P", "e", g, "R", "b", g)}, {"P", "Q", "R"});
    std::vector<Vector> got = vectors({{"P", "e"}, {"Q", "a"}, {"R", "b"}});
    EXPECT_EQ(got.size(), c.vectors);
    // A set drops repeats, so equal sizes prove that no vector was produced twice.
    std::set<Vector> distinct(got.begin(), got.end());
    EXPECT_EQ(distinct.size(), got.size());
    node_ptr stutter = sen_vil_utils_get_stutter_event_value(env);
    for (const Vector& v : got) {
      bool all_stutter = true;
      // A process stands still in a vector when its conjuncts contain the equality of its event
      // with the stutter value.
      for (const auto& [p, conjuncts] : v) all_stutter &= conjuncts.count(event_is(p, stutter)) > 0;
      EXPECT_FALSE(all_stutter);
      if (c.strong_pq) {  // P and Q move together or not at all
        // Each count is 0 or 1, so equality means that both stutter or both move.
        EXPECT_EQ(v.at(proc("P")).count(event_is(proc("P"), stutter)),
                  v.at(proc("Q")).count(event_is(proc("Q"), stutter)));
      }
    }
    SenvilNetworkMatrix_destroy(matrix);
    matrix = nullptr;
  }
}

TEST_F(SenvilNetworkMatrixTest, WeakGuardsLandInTheMovingAndStutteringSides) {
  node_ptr gp = atom("gp"), gq = atom("gq");
  build({weak("P", "e", gp, "Q", "e", gq)}, {"P", "Q"});
  std::vector<Vector> got = vectors({{"P", "e"}, {"Q", "e"}});
  node_ptr e = atom("e"), stutter = sen_vil_utils_get_stutter_event_value(env);
  node_ptr P = proc("P"), Q = proc("Q");
  // When both move, both guards hold. When one process moves alone, the other stutters and its own
  // guard is negated, while the mover carries no guard. Both events are called e, but event_is
  // ties each to its own process.
  std::set<Vector> want = {
      {{P, {gp, event_is(P, e)}}, {Q, {gq, event_is(Q, e)}}},
      {{P, {event_is(P, e)}}, {Q, {ExprMgr_not(em, gq), event_is(Q, stutter)}}},
      {{Q, {event_is(Q, e)}}, {P, {ExprMgr_not(em, gp), event_is(P, stutter)}}},
  };
  EXPECT_EQ(std::set<Vector>(got.begin(), got.end()), want);
  EXPECT_EQ(got.size(), 3u);
}

TEST_F(SenvilNetworkMatrixTest, DumpWritesEveryEntryAndOneSuffix) {
  // Two syncs between the same processes must share a single edge, their labels joined by a comma.
  // The strong one ends in its conditions, the weak one in its guards.
  build({strong("P", "a", "Q", "b", pair(dot("P", "x"), dot("Q", "y"))),
         weak("P", "c", atom("g1"), "Q", "d", atom("g2"))},
        {"P", "Q"});
  EXPECT_EQ(dump(),
            "graph {\n  center = true;\n  edge [fontname=\"Courier\", fontsize=10];\n"
            "node1 [shape = circle] [label = \"P\"]\n"
            "node2 [shape = circle] [label = \"Q\"]\n"
            "\"node1\" -- \"node2\" [label = \"a_b_[(P.x,Q.y)::(P.x,Q.y)], "
            "c_d_weak_(g1,g2)\"]\n}\n");
}

// P and Q share twelve events, more than a cell scans before it indexes
// them; R synchronises with P on each: every one reaches Q through P, and
// a repeated event is still caught once the cell is indexed.
TEST_F(SenvilNetworkMatrixTest, CellsWithManyEventsKeepEveryPartner) {
  const int kEvents = 12;
  std::vector<node_ptr> syncs;
  for (int i = 0; i < kEvents; ++i) {
    // For i = 3 the syncs are P.e3 with Q.a3 and P.e3 with R.b3, so the closure must pair Q.a3
    // with R.b3 and leave the other indices apart.
    const std::string e = "e" + std::to_string(i);
    syncs.push_back(strong("P", e, "Q", "a" + std::to_string(i)));
    syncs.push_back(strong("P", e, "R", "b" + std::to_string(i)));
  }
  ASSERT_TRUE(build(syncs, {"P", "Q", "R"})) << errors();
  for (int i = 0; i < kEvents; ++i) {
    const std::string n = std::to_string(i);
    EXPECT_EQ(partner("P", "e" + n, "Q"), atom("a" + n));
    EXPECT_EQ(partner("Q", "a" + n, "P"), atom("e" + n));
    EXPECT_EQ(partner("Q", "a" + n, "R"), atom("b" + n));
    EXPECT_EQ(partner("R", "b" + n, "Q"), atom("a" + n));
  }
  // The event b0 belongs to R, so looking it up in the row of Q must find nothing, however many
  // events the cell holds.
  EXPECT_EQ(partner("Q", "b0", "R"), nullptr);
  SenvilNetworkMatrix_destroy(matrix);
  // The next build is meant to fail and will not assign matrix, so the destroyed pointer has to be
  // cleared here.
  matrix = nullptr;
  // P.e3 already has the partner a3 in Q. A second partner z for the same event and process pair
  // is the duplicate that the message reports.
  syncs.push_back(strong("P", "e3", "Q", "z"));
  EXPECT_FALSE(build(syncs, {"P", "Q", "R"}));
  EXPECT_EQ(errors(), "Duplicate insertion in matrix indexes.\n (p1,p2): (P, Q) EVENT {e3, z}\n");
}

TEST_F(SenvilNetworkMatrixTest, ModelErrorsFailTheCommand) {
  // One event of P cannot have two partners in Q. No cleanup is needed between these builds, as a
  // failed one leaves matrix null.
  EXPECT_FALSE(build({strong("P", "a", "Q", "b"), strong("P", "a", "Q", "c")}, {"P", "Q"}));
  EXPECT_EQ(errors(), "Duplicate insertion in matrix indexes.\n (p1,p2): (P, Q) EVENT {a, c}\n");
  // Z is missing from the list of names. The check looks for a phrase rather than the whole text,
  // so other messages around it do not matter.
  EXPECT_FALSE(build({strong("P", "a", "Z", "b")}, {"P", "Q"}));
  EXPECT_NE(errors().find("process \"Z\" is not a process of the network"), std::string::npos);
}

// Random networks whose events synchronise in stars: a centre event with
// strong or weak edges to one event of each other member. The closure then
// pairs every two members (strong when both edges are), and the vectors of
// each group are every non-empty choice of moving groups, with the guards
// the edges give: what the enumeration below builds without the matrix.
TEST_F(SenvilNetworkMatrixTest, VectorsMatchABruteForceEnumeration) {
  std::mt19937 rng(20261219);
  node_ptr stutter = sen_vil_utils_get_stutter_event_value(env);
  for (int round = 0; round < 60; ++round) {
    // Between 2 and 5 processes.
    const int n = 2 + static_cast<int>(rng() % 4);
    std::vector<std::string> names;
    for (int i = 0; i < n; ++i) names.push_back("p" + std::to_string(i));
    struct Member {
      int process;
      node_ptr event;
      bool strong;     // edge to the centre (the centre: unused)
      node_ptr guard;  // member's side of a weak edge
      node_ptr centre_guard;
    };
    std::vector<std::vector<Member>> actions;
    std::vector<node_ptr> syncs;
    // Each process takes a fresh event for each action it joins, e0, then e1 and so on. No event
    // is shared by two actions, so the closure cannot merge their stars.
    std::vector<int> next_event(n, 0);
    int guards = 0;
    const int count = 1 + static_cast<int>(rng() % 3);
    for (int a = 0; a < count; ++a) {
      std::vector<int> procs(n);
      for (int i = 0; i < n; ++i) procs[i] = i;
      std::shuffle(procs.begin(), procs.end(), rng);
      // A star has between 2 and n members: with n = 5 the remainder is 0 to 3, giving 2 to 5.
      procs.resize(2 + rng() % (n - 1));
      std::vector<Member> members;
      for (int p : procs)
        members.push_back(
            {p, atom("e" + std::to_string(next_event[p]++)), false, nullptr, nullptr});
      for (size_t m = 1; m < members.size(); ++m) {
        // The first member after the shuffle is the centre; the others are joined to it and never
        // to one another.
        Member& c = members[0];
        Member& j = members[m];
        j.strong = rng() % 2 == 0;
        if (j.strong) {
          syncs.push_back(senvil_expr_sync(env, atom(names[c.process]), atom(names[j.process]),
                                           c.event, j.event, nullptr));
        } else {
          // Guard names are numbered across the whole round, so each side of each weak edge can be
          // told apart in the expected vectors.
          j.centre_guard = atom("g" + std::to_string(guards++));
          j.guard = atom("g" + std::to_string(guards++));
          node_ptr can_do = senvil_expr_can_do_elem(env, c.event, j.event, j.centre_guard, j.guard);
          syncs.push_back(senvil_expr_weak_sync(env, atom(names[c.process]), atom(names[j.process]),
                                                can_do, nullptr));
        }
      }
      actions.push_back(members);
    }
    // The matrix must not depend on the order in which the syncs are declared.
    std::shuffle(syncs.begin(), syncs.end(), rng);
    build(syncs, names);
    for (const std::vector<Member>& action : actions) {
      // The strong group: the centre and its strong members, when any.
      std::vector<std::vector<size_t>> groups;
      // Members are held by index, 0 being the centre. A strong member joins this group, while a
      // weak one opens a group of its own because it can move without the centre.
      std::vector<size_t> strong_group = {0};
      for (size_t m = 1; m < action.size(); ++m)
        (action[m].strong ? strong_group : groups.emplace_back()).push_back(m);
      if (strong_group.size() > 1)
        groups.push_back(strong_group);
      else
        groups.push_back({0});
      std::set<Vector> want;
      // Each bit of the mask lets one group move. Starting at 1 skips the empty choice, so three
      // groups give the masks 1 to 7.
      for (unsigned mask = 1; mask < (1u << groups.size()); ++mask) {
        std::vector<bool> moves(action.size(), false);
        for (size_t g = 0; g < groups.size(); ++g)
          if (mask & (1u << g))
            for (size_t m : groups[g]) moves[m] = true;
        Vector v;
        for (size_t m = 0; m < action.size(); ++m) {
          node_ptr p = proc(names[action[m].process]);
          std::set<node_ptr>& conj = v[p];
          conj.insert(event_is(p, moves[m] ? action[m].event : stutter));
          // Only the centre's weak edges carry guards.
          for (size_t k = 0; k < action.size(); ++k) {
            // Only a moving partner puts a guard on this member; a partner that stands still adds
            // nothing.
            if (k == m || !moves[k]) continue;
            // An edge is stored with its outer member, so seen from the centre it is found at k,
            // and seen from an outer member at m itself.
            const Member& edge = action[m == 0 ? k : m];
            // Two outer members have no edge of their own, and a strong edge has no guards.
            if ((m != 0 && k != 0) || edge.strong) continue;
            node_ptr g = m == 0 ? edge.centre_guard : edge.guard;
            // A member that moves with its partner satisfies its guard; one left behind does so
            // because its guard is false. If the centre moves and a weak member stays, that member
            // gets the negated guard and the centre gets none from this edge.
            conj.insert(moves[m] ? g : ExprMgr_not(em, g));
          }
        }
        want.insert(v);
      }
      // Each member takes a turn at the head of the group, since the vectors must be the same
      // whichever process the matrix starts from.
      for (size_t first = 0; first < action.size(); ++first) {
        std::vector<std::pair<std::string, std::string>> group = {
            {names[action[first].process], printed(action[first].event)}};
        for (size_t m = 0; m < action.size(); ++m)
          if (m != first) group.push_back({names[action[m].process], printed(action[m].event)});
        std::vector<Vector> got = vectors(group);
        // The size is compared as well because turning the result into a set would hide repeated
        // vectors.
        ASSERT_EQ(got.size(), want.size()) << "round " << round;
        ASSERT_EQ(std::set<Vector>(got.begin(), got.end()), want) << "round " << round;
      }
    }
    SenvilNetworkMatrix_destroy(matrix);
    matrix = nullptr;
  }
}

// A network of 40 processes whose rows fill unevenly: a hub meets every
// leaf on one event, so the closure fills the leaves' rows too, while a
// chain on other events leaves one or two cells a row. Declared in
// shuffled order, the entries still come row by row and column by column,
// each pair of the picture once, and none is lost or duplicated.
TEST_F(SenvilNetworkMatrixTest, EntriesComeInRowAndColumnOrderHoweverTheRowsFill) {
  const int n = 40;
  std::vector<std::string> names;
  for (int i = 0; i < n; ++i) names.push_back("p" + std::to_string(i));
  std::vector<node_ptr> syncs;
  for (int j = 1; j < n; ++j) syncs.push_back(strong(names[0], "a", names[j], "b", nullptr));
  // The chain uses c and d, apart from the hub's a and b. A process inside the chain has c towards
  // its successor and d towards its predecessor, so no event meets two partners and the closure
  // adds nothing here.
  for (int j = 1; j + 1 < n; ++j)
    syncs.push_back(strong(names[j], "c", names[j + 1], "d", nullptr));
  std::mt19937 rng(66);
  std::shuffle(syncs.begin(), syncs.end(), rng);
  ASSERT_TRUE(build(syncs, names)) << errors();
  std::set<std::string> want;
  auto entry = [&](int p, const char* e, int q, const char* f) {
    want.insert(names[p] + "." + e + " -> " + names[q] + "." + f + "\n");
  };
  for (int j = 1; j < n; ++j) {
    entry(0, "a", j, "b");
    entry(j, "b", 0, "a");
    // Any two different leaves meet through the hub, in both directions.
    for (int k = 1; k < n; ++k)
      if (k != j) entry(j, "b", k, "b");
  }
  for (int j = 1; j + 1 < n; ++j) {
    entry(j, "c", j + 1, "d");
    entry(j + 1, "d", j, "c");
  }
  const std::string got = entries(matrix);
  // A multiset keeps repeated lines, so a duplicated entry shows up in the comparison with want.
  std::multiset<std::string> lines;
  std::vector<std::pair<int, int>> order;
  for (size_t at = 0, end; at < got.size(); at = end + 1) {
    end = got.find('\n', at);
    const std::string line = got.substr(at, end - at + 1);
    lines.insert(line);
    const size_t arrow = line.find(" -> ");
    // From "p12.b -> p3.b" this takes 12 and 3: the arrow text is four characters long and the p
    // one more, hence the 5. Comparing numbers instead of names keeps p10 after p2.
    order.push_back({std::stoi(line.substr(1, line.find('.') - 1)),
                     std::stoi(line.substr(arrow + 5, line.find('.', arrow) - arrow - 5))});
  }
  EXPECT_EQ(lines, std::multiset<std::string>(want.begin(), want.end()));
  // Equal neighbours are allowed: p1 and p2 have both a b entry and a c entry in the same cell.
  EXPECT_TRUE(std::is_sorted(order.begin(), order.end()));
  // The picture draws each pair once, lower process first, in order.
  const std::string picture = dump();
  std::vector<std::pair<int, int>> edges;
  // Quoted node names occur only in the edges, as the node declarations are written without
  // quotes. The loop step finds the first end of an edge and the body finds the second.
  for (size_t at = picture.find("\"node"); at != std::string::npos;
       at = picture.find("\"node", at + 1)) {
    // The offset 5 skips the quote and the word node; stoi then stops at the closing quote.
    const int i = std::stoi(picture.substr(at + 5));
    at = picture.find("\"node", at + 1);
    edges.push_back({i, std::stoi(picture.substr(at + 5))});
  }
  // 39 pairs with the hub plus 39 * 38 / 2 = 741 pairs of leaves make 780. The chain adds none,
  // because its neighbours are already paired as leaves.
  EXPECT_EQ(edges.size(), static_cast<size_t>((n - 1) + (n - 1) * (n - 2) / 2));
  EXPECT_TRUE(std::is_sorted(edges.begin(), edges.end()));
  const std::set<std::pair<int, int>> distinct(edges.begin(), edges.end());
  EXPECT_EQ(distinct.size(), edges.size());
}

// Random networks of 2 to 6 processes with a few events each, strong and
// weak synchronisations, shared and unrelated conditions, and events that
// meet several events of one process through the closure (where the first
// derived entry wins): the closure gives, entry for entry and in the same
// order, what the visit of every triple of processes gives.
TEST_F(SenvilNetworkMatrixTest, ClosureMatchesTheVisitOfEveryTriple) {
  std::mt19937 rng(20261220);
  int derived_rounds = 0;
  for (int round = 0; round < 300; ++round) {
    const int n = 2 + static_cast<int>(rng() % 5);
    const int events = 1 + static_cast<int>(rng() % 3);
    std::vector<std::string> names;
    for (int i = 0; i < n; ++i) names.push_back("p" + std::to_string(i));
    // Keeps an event of a process from getting two direct partners in the same other process,
    // which would fail the build as a duplicate.
    std::set<std::tuple<int, int, int>> used;  // (process, event, other process)
    std::vector<node_ptr> syncs;
    const int count = static_cast<int>(rng() % (2 * n + 2));
    for (int s = 0; s < count; ++s) {
      const int p = static_cast<int>(rng() % n);
      // The offset runs from 1 to n - 1, so q is never p. With n = 4 and p = 3 it yields 0, 1 or
      // 2.
      const int q = (p + 1 + static_cast<int>(rng() % (n - 1))) % n;
      const int a = static_cast<int>(rng() % events), b = static_cast<int>(rng() % events);
      if (used.count({p, a, q}) || used.count({q, b, p})) continue;
      // Both directions are recorded, so used ends up with two elements per accepted sync, the
      // number of entries present before any closure.
      used.insert({p, a, q});
      used.insert({q, b, p});
      const std::string ea = "e" + std::to_string(a), eb = "e" + std::to_string(b);
      node_ptr condition = nullptr;
      switch (rng() % 3) {
        case 0:  // a shared variable, often the same one of p
          condition = pair(dot(names[p], "x" + std::to_string(rng() % 2)),
                           dot(names[q], "x" + std::to_string(rng() % 2)));
          break;
        case 1:
          condition = ExprMgr_equal(em, dot(names[p], "x0"), dot(names[q], "x1"), nullptr);
          break;
        default:
          break;
      }
      if (rng() % 3 == 0) {
        node_ptr g1 = atom("g" + std::to_string(s)), g2 = atom("h" + std::to_string(s));
        node_ptr can_do = senvil_expr_can_do_elem(env, atom(ea), atom(eb), g1, g2);
        syncs.push_back(
            senvil_expr_weak_sync(env, atom(names[p]), atom(names[q]), can_do, condition));
      } else {
        syncs.push_back(strong(names[p], ea, names[q], eb, condition));
      }
    }
    ASSERT_TRUE(build(syncs, names)) << errors();
    // The first matrix is set aside and the member cleared, so that the second build does not
    // overwrite the only pointer to it.
    SenvilNetworkMatrix_ptr grouped = matrix;
    matrix = nullptr;
    // This matrix starts with the processes alone and is filled by the visit of triples from the
    // same syncs in the same order. The order matters where the first derived entry wins.
    ASSERT_TRUE(build({}, names));
    Olist_ptr s = Olist_create(), m = Olist_create();
    for (node_ptr sync : syncs) Olist_append(s, sync);
    for (const std::string& name : names) Olist_append(m, atom(name));
    sen_vil_network_matrix_update_by_triples(matrix, s, m);
    Olist_destroy(s);
    Olist_destroy(m);
    const std::string got = entries(grouped), want = entries(matrix);
    SCOPED_TRACE(round);
    EXPECT_EQ(got, want);
    EXPECT_EQ(dump(grouped), dump());
    // There is one line per entry, so more lines than direct entries means the closure derived at
    // least one in this round.
    if (std::count(want.begin(), want.end(), '\n') > static_cast<long>(used.size()))
      ++derived_rounds;
    SenvilNetworkMatrix_destroy(grouped);
    SenvilNetworkMatrix_destroy(matrix);
    matrix = nullptr;
  }
  // Keeps the comparison from passing merely because the random networks gave the closure nothing
  // to derive.
  EXPECT_GT(derived_rounds, 100);  // the closure had work in most rounds
}

}  // namespace
