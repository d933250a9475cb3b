// Component partition, the SFTS text of small automata and the helpers of
// the subset constructions.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "tabri/core/sugar/SugarScc.h"
#include "tabri/core/sugar/SugarSfts.h"
#include "unit/tabri/core/sugar/sugar_build.h"

namespace {

using namespace sugar_lang;

// Writes one digit per location in list order, so position i of the text is the mode of location i
// in a new automaton. On the way it checks that lookup by number agrees with lookup by location,
// and that the search left mark null.
std::string modes(SugarAutomaton_ptr a) {
  SugarSccPartition_ptr p = SugarAutomatonFindSCCs(a);
  std::string s;
  for (auto n : items<Node>(a->nodes)) {
    s += std::to_string(SugarAutomatonDetermineVertexSCCMode(p, n));
    EXPECT_EQ(SugarAutomatonDetermineVertexSCCModeByID(p, n->id),
              SugarAutomatonDetermineVertexSCCMode(p, n));
    EXPECT_EQ(n->mark, nullptr);
  }
  SugarSccPartition_free(p);
  return s;
}

TEST(SugarScc, Partition) {
  SugarAutomaton_ptr a = Sugar_AutomatonCreate();
  Node q0 = SugarAutomatonNewNode(a);
  Node q1 = SugarAutomatonNewNode(a);
  Node q2 = SugarAutomatonNewNode(a);
  Node q3 = SugarAutomatonNewNode(a);
  Node q4 = SugarAutomatonNewNode(a);
  Node q5 = SugarAutomatonNewNode(a);
  add_edge(a, q0, {q1, q2}, {"a"}, 0);  // a chain through a universal edge
  add_edge(a, q2, {q3}, {}, 0);
  add_edge(a, q3, {q3}, {}, 0);  // alone with a self-loop
  add_edge(a, q4, {q5}, {}, 0);  // a cycle of two
  add_edge(a, q5, {q4}, {}, 0);
  // q0, q1 and q2 lie on no cycle and give 2. q3, alone with its loop and not accepting, gives 1.
  // q4 and q5 share a cycle and give 3.
  EXPECT_EQ(modes(a), "222133");
  // Acceptance is part of the mode: once q3 accepts, it moves from 1 to 2 although no edge
  // changed. The partition is computed anew by modes().
  array_insert_last(Node, a->accepting, q3);
  EXPECT_EQ(modes(a), "222233");
  Sugar_AutomatonFree(a);
}

TEST(SugarSfts, Helpers) {
  array_t* digits = array_alloc(int, 2);
  array_t* bounds = array_alloc(int, 2);
  array_insert_last(int, digits, 1);
  array_insert_last(int, digits, 0);
  array_insert_last(int, bounds, 2);
  array_insert_last(int, bounds, 3);
  // The first digit counts fastest and each digit stays below its bound. From (1,0) with bounds
  // (2,3) the first digit overflows to 0 and carries, which gives (0,1).
  EXPECT_FALSE(counter_array_incr(digits, bounds));
  EXPECT_EQ(array_fetch(int, digits, 0), 0);
  EXPECT_EQ(array_fetch(int, digits, 1), 1);
  array_insert(int, digits, 0, 1);
  array_insert(int, digits, 1, 2);
  // (1,2) is the largest value under these bounds, so the step wraps to (0,0) and reports it by
  // returning true. That return value is what can end a loop over all combinations.
  EXPECT_TRUE(counter_array_incr(digits, bounds));
  EXPECT_EQ(array_fetch(int, digits, 0), 0);
  EXPECT_EQ(array_fetch(int, digits, 1), 0);
  array_free(digits);
  array_free(bounds);
  char* s = SugarCreateSTFSStateVariableString(4, 2, 2, 1);
  EXPECT_STREQ(s, "next(qR_2_4)");
  MMfree(s);

  SugarAutomaton_ptr a = Sugar_AutomatonCreate();
  Node q0 = SugarAutomatonNewNode(a);
  Node q1 = SugarAutomatonNewNode(a);
  Node q2 = SugarAutomatonNewNode(a);
  // The term holds q1 and so asks for more than the term {q1} added next. It is dropped, and the
  // two that remain keep their order.
  array_insert_last(array_t*, a->initial, nodes_of({q2, q1, q2}));
  array_insert_last(array_t*, a->initial, nodes_of({q1}));
  array_insert_last(array_t*, a->initial, nodes_of({q0}));
  PruneInitialRedundancies(a);
  EXPECT_EQ(initial_text(a), "{1}{0}");
  // An empty term demands nothing and is contained in every other term, so it alone remains.
  array_insert_last(array_t*, a->initial, nodes_of({}));
  PruneInitialRedundancies(a);
  EXPECT_EQ(initial_text(a), "{}");
  EXPECT_EQ(SugarAutomatonLocIsAccepting(a, q0), 0);
  Sugar_AutomatonFree(a);
}

// Returns the whole text as a string, so that the tests can search it for single declarations.
// index becomes part of the variable names, as in qL_1_0 for index 1 and location 0.
std::string sfts(SugarAutomaton_ptr a, int index, int mode, int init_mode, int ltlspec) {
  FILE* f = tmpfile();
  CreateSFTSSMVFile(a, index, mode, init_mode, ltlspec, 1, f);
  rewind(f);
  std::string text;
  for (int c; (c = fgetc(f)) != EOF;) text += static_cast<char>(c);
  fclose(f);
  return text;
}

// Locations 0 .. count-1 of which those in `loops` have a self-loop labelled
// a and lead to the accepting end location.
SugarAutomaton_ptr loops_automaton(int count) {
  SugarAutomaton_ptr a = Sugar_AutomatonCreate();
  std::vector<Node> ns;
  for (int i = 0; i < count; ++i) ns.push_back(SugarAutomatonNewNode(a));
  // Created after the others, so its number equals count: with two loops it is location 2.
  Node end = SugarAutomatonNewNode(a);
  array_insert_last(Node, a->accepting, end);
  for (Node n : ns) {
    add_edge(a, n, {n}, {"a"}, 0);
    add_edge(a, n, {end}, {"!a"}, 0);
  }
  array_insert_last(array_t*, a->initial, nodes_of({ns[0]}));
  return a;
}

TEST(SugarSfts, CountersAndBreakpoint) {
  SugarAutomaton_ptr two = loops_automaton(2);
  // Index 1, mode 1, initial mode 2, with the specification part switched on.
  const std::string text = sfts(two, 1, 1, 2, 1);
  EXPECT_NE(text.find("VAR counter_1 : { z , 0 , 1 };\n"), std::string::npos) << text;
  EXPECT_NE(text.find("   (G F (counter_1=0)) &\n   (G F (counter_1=1))"), std::string::npos);
  EXPECT_NE(text.find("\nDEFINE __Rempty__1 := TRUE;\n\n"), std::string::npos);
  // The loop of location 0 may be taken only while the counter differs from 0. Since the premise
  // has the counter return to 0 again and again, a path cannot stay in this loop for ever and must
  // leave by the !a edge to location 2.
  EXPECT_NE(
      text.find("TRANS(qL_1_0 -> ((a & (counter_1 != 0) & next(qL_1_0)) | (!a & next(qL_1_2))))"),
      std::string::npos);
  EXPECT_NE(text.find("\n--T_F\n\n--T_N\n"), std::string::npos);
  EXPECT_NE(text.find("INIT ((qL_1_0));\n"), std::string::npos);
  EXPECT_EQ(text.find("counter_1_"), std::string::npos);
  Sugar_AutomatonFree(two);

  // 13 and 14 lie on either side of the point where mode 5 changes its encoding. With 13 loops
  // __Rempty__3 is defined over the qR variables; with 14 there is a boolean counter for each
  // loop, numbered from 0 to 13, with a fairness condition.
  for (int count : {13, 14}) {
    SugarAutomaton_ptr a = loops_automaton(count);
    const std::string t = sfts(a, 3, 5, 0, 0);
    EXPECT_EQ(t.find("VAR counter_3_13 : boolean;\n") != std::string::npos, count == 14);
    EXPECT_EQ(t.find("FAIRNESS (counter_3_0);\n") != std::string::npos, count == 14);
    EXPECT_EQ(t.find("DEFINE __Rempty__3 := (((((((((((((!qR_3_0)") != std::string::npos,
              count == 13)
        << t;
    Sugar_AutomatonFree(a);
  }

  // The strict initial condition names every location.
  SugarAutomaton_ptr s = loops_automaton(1);
  const std::string strict = sfts(s, 0, 2, 1, 0);
  // Location 0 is initial and location 1 is not, so the strict form also denies 1 at the start.
  // The two-loop text above, with initial mode 2, states only the positive part.
  EXPECT_NE(strict.find("INIT ((qL_0_0 & (!qL_0_1)));\n"), std::string::npos) << strict;
  // The strict form restricts arrival too: location 1 may hold next only if location 0, its one
  // predecessor, holds now.
  EXPECT_NE(strict.find("TRANS(next(qL_0_1) -> (qL_0_0))\n"), std::string::npos);
  EXPECT_NE(strict.find(
                "TRANS(!__Rempty__0 -> (qR_0_0 -> ((a & next(qR_0_0)) | (!a & next(qL_0_1)))))\n"),
            std::string::npos);
  Sugar_AutomatonFree(s);
}

}  // namespace
