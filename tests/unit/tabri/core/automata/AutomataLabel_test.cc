// BDD and hybrid labels, the label combinator, and locations with their
// per-location algorithms.
#include <gtest/gtest.h>

#include "tabri/core/automata/labels/AutomataHybridLabel.h"
#include "tabri/core/automata/labels/AutomataLabelCombinator.h"
#include "tabri/core/automata/utils/AutomataLocSet.h"
#include "unit/tabri/core/automata/automata_test_env.h"

namespace {

// Masks have one bit per letter over a and b: bit 0 is neither, bit 1 only a, bit 2 only b, bit 3
// both. So a is 0b1010, b is 0b1100 and !b is 0b0011.
class AutomataLabelTest : public AutomataTest {
 protected:
  // Type 0 is the BDD label. The tests destroy these labels themselves unless they give them to a
  // transition.
  AutomataLabel_ptr label(node_ptr e) { return automata_create_label_from_expr(0, enc, e); }

  std::string print_label(AutomataLabel_ptr l) {
    // The printer writes to a FILE, so a temporary one catches the text, which is copied into a
    // string before fclose removes the file.
    FILE* f = tmpfile();
    AutomataLabel_print_label(l, env, f);
    std::string text = read_all(f);
    fclose(f);
    return text;
  }

  std::string print_loc(AutomataLoc_ptr l) {
    FILE* f = tmpfile();
    AutomataLoc_print(l, env, f);
    std::string text = read_all(f);
    fclose(f);
    return text;
  }

  // Ids come in list order with repeated targets kept, so a test sees both the order of the
  // transitions and whether any were merged.
  std::vector<int> targets(AutomataLoc_ptr l) {
    std::vector<int> res;
    SLIST_FOREACH(AutomataLoc_get_transitions(l), it) {
      auto t = static_cast<AutomataTransition_ptr>(Siter_element(it));
      res.push_back(AutomataLoc_get_id(AutomataTransition_get_end_location(t)));
    }
    return res;
  }

  AutomataLoc_ptr loc(int id) {
    AutomataLoc_ptr l = AutomataLoc_create(AUTOMATA_BDD_LABEL, false);
    AutomataLoc_set_id(l, id);
    return l;
  }
};

TEST_F(AutomataLabelTest, Algebra) {
  AutomataLabel_ptr t = label(ltrue());
  AutomataLabel_ptr not_t = AutomataLabel_complement(t);
  EXPECT_TRUE(AutomataLabel_is_sat(t));
  EXPECT_TRUE(AutomataLabel_is_true(t));
  EXPECT_FALSE(AutomataLabel_is_sat(not_t));
  AutomataLabel_ptr ab = label(land(a, b));
  AutomataLabel_ptr ba = label(land(b, a));
  AutomataLabel_ptr x = label(a);
  EXPECT_TRUE(AutomataLabel_is_equivalent(ab, ba));
  EXPECT_TRUE(AutomataLabel_is_contained(ab, ab));
  // Containment asks whether every letter of the first label belongs to the second: a & b is
  // 0b1000, within 0b1010 for a, while the reverse fails on bit 1.
  EXPECT_TRUE(AutomataLabel_is_contained(ab, x));
  EXPECT_FALSE(AutomataLabel_is_contained(x, ab));
  EXPECT_TRUE(AutomataLabel_is_model(x, land(a, lnot(b))));
  EXPECT_FALSE(AutomataLabel_is_model(x, lnot(a)));
  AutomataLabel_ptr u = AutomataLabel_union(x, ab);
  // The complement of TRUE has no letters, so this label is unsatisfiable and its mask is 0. The
  // operands stay intact and are destroyed separately at the end.
  AutomataLabel_ptr i = AutomataLabel_intersection(x, not_t);
  EXPECT_EQ(mask_of(u), 0b1010u);  // a & !b and a & b
  EXPECT_EQ(mask_of(i), 0u);
  EXPECT_EQ(print_label(ab), "(a & b)");
  // A label made from a BDD reads its expression back from it.
  bdd_ptr bdd = AutomataBddLabel_get_bdd(AUTOMATA_BDD_LABEL(x));
  AutomataLabel_ptr from_bdd = AUTOMATA_LABEL(AutomataBddLabel_create_from_bdd(enc, bdd));
  // The getter's result is a reference the test has to release. from_bdd is still read afterwards,
  // so it cannot depend on this reference.
  bdd_free(dd, bdd);
  EXPECT_EQ(mask_of(from_bdd), 0b1010u);
  EXPECT_NE(AutomataLabel_get_expr(from_bdd), nullptr);
  for (AutomataLabel_ptr l : {t, not_t, ab, ba, x, u, i, from_bdd}) AutomataLabel_destroy(l);
}

TEST_F(AutomataLabelTest, Support) {
  node_ptr c = name("c");
  struct Case {
    node_ptr expr;
    std::set<node_ptr> support;
  };
  const Case cases[] = {{lor(land(a, b), c), {a, b, c}}, {ltrue(), {}}, {lnot(b), {b}}};
  for (const Case& k : cases) {
    AutomataLabel_ptr l = label(k.expr);
    Set_t s = AutomataLabel_get_support(l);
    // Supports are compared as sets of node addresses, so the order in which the label lists its
    // variables does not matter.
    std::set<node_ptr> got;
    for (Set_Iterator_t it = Set_GetFirstIter(s); !Set_IsEndIter(it); it = Set_GetNextIter(it)) {
      got.insert(Set_GetMember(s, it));
    }
    EXPECT_EQ(got, k.support) << print_label(l);
    Set_ReleaseSet(s);
    AutomataLabel_destroy(l);
  }
}

// Labels of parallel transitions may overlap; the combinator splits them into disjoint ones, each
// with the locations its letters reach. With a to t1 and b to t2, 0b1000 leads to both, 0b0100 to
// t2, 0b0010 to t1 and the uncovered 0b0001 to none.
TEST_F(AutomataLabelTest, Combinations) {
  AutomataLoc_ptr t1 = loc(1);
  AutomataLoc_ptr t2 = loc(2);
  struct Case {
    std::vector<std::pair<node_ptr, AutomataLoc_ptr>> in;
    // Letters and targets of each case, in order.
    std::vector<std::pair<unsigned, std::vector<int>>> out;
  };
  // A single TRUE label still yields a leftover entry with mask 0 and no targets, while a with !a
  // yields none. Users of the result must cope with an unsatisfiable label.
  const Case cases[] = {
      {{{ltrue(), t1}}, {{0b1111u, {1}}, {0u, {}}}},
      {{{a, t1}, {lnot(a), t2}}, {{0b0101u, {2}}, {0b1010u, {1}}}},
      {{{a, t1}, {b, t2}}, {{0b1000u, {2, 1}}, {0b0100u, {2}}, {0b0010u, {1}}, {0b0001u, {}}}},
  };
  AutomataLabelCombinator_ptr combinator = automata_create_combinator(0, enc);
  for (const Case& c : cases) {
    Set_t pairs = Set_MakeEmpty();
    std::vector<AutomataLabel_ptr> labels;
    for (const auto& [e, target] : c.in) {
      labels.push_back(label(e));
      // The cons cell carries a label and a location cast to node pointers, so its car and cdr
      // must not be read as expressions. The test frees each cell itself once the result has been
      // checked.
      pairs = Set_AddMember(
          pairs, NodeMgr_new_node(nodes(), CONS, reinterpret_cast<node_ptr>(labels.back()),
                                  reinterpret_cast<node_ptr>(target)));
    }
    Set_t res = AutomataLabelCombinator_combine(combinator, pairs);
    std::vector<std::pair<unsigned, std::vector<int>>> got;
    for (Set_Iterator_t it = Set_GetFirstIter(res); !Set_IsEndIter(it); it = Set_GetNextIter(it)) {
      node_ptr pair = Set_GetMember(res, it);
      auto l = reinterpret_cast<AutomataLabel_ptr>(car(pair));
      auto s = reinterpret_cast<AutomataLocSet_ptr>(cdr(pair));
      std::vector<int> ids;
      for (Set_Iterator_t j = AutomataLocSet_get_first_iter(s); !Set_IsEndIter(j);
           j = Set_GetNextIter(j)) {
        ids.push_back(AutomataLoc_get_id(AutomataLocSet_get_member(s, j)));
      }
      // The mask and ids are copied out before their owners are freed. Destroying the location set
      // must leave the locations alone, as t1 and t2 serve the next case too.
      got.push_back({mask_of(l), ids});
      AutomataLabel_destroy(l);
      AutomataLocSet_destroy(s);
      NodeMgr_free_node(nodes(), pair);
    }
    EXPECT_EQ(got, c.out);
    Set_ReleaseSet(res);
    for (Set_Iterator_t it = Set_GetFirstIter(pairs); !Set_IsEndIter(it);
         it = Set_GetNextIter(it)) {
      NodeMgr_free_node(nodes(), Set_GetMember(pairs, it));
    }
    Set_ReleaseSet(pairs);
    for (AutomataLabel_ptr l : labels) AutomataLabel_destroy(l);
  }
  AutomataLabelCombinator_destroy(combinator);
  AutomataLoc_destroy(t1);
  AutomataLoc_destroy(t2);
}

TEST_F(AutomataLabelTest, HybridLabelExpression) {
  AutomataHybridLabel_ptr h = AutomataHybridLabel_create();
  node_ptr e = name("e"), g1 = name("c"), g2 = name("d"), f = b;
  AutomataHybridLabel_set_event(h, e);
  AutomataHybridLabel_add_guard(h, g1);
  AutomataHybridLabel_add_guard(h, g2);
  AutomataHybridLabel_add_effect(h, f);
  // The conjunction nests to the left: event, guards in the order added, then the effect. The
  // comparison is by node address, so it relies on equal nodes being shared.
  EXPECT_EQ(AutomataHybridLabel_compute_expr(h, nodes()),
            node(AND, node(AND, node(AND, e, g1), g2), f));
  EXPECT_EQ(AutomataLabel_get_label_type(AUTOMATA_LABEL(h)), AUTOMATA_HYBRID_LABEL);
  // A guard added after the effect still comes before it in the expression, which therefore has to
  // be computed anew.
  AutomataHybridLabel_add_guard(h, a);
  EXPECT_EQ(AutomataHybridLabel_compute_expr(h, nodes()),
            node(AND, node(AND, node(AND, node(AND, e, g1), g2), a), f));
  AutomataHybridLabel_destroy(h);
}

TEST_F(AutomataLabelTest, MergingParallelTransitions) {
  AutomataLoc_ptr t1 = loc(1), t2 = loc(2), src = loc(3);
  AutomataLoc_ptr three = loc(4);
  // The three labels are 0b1010, 0b1100 and 0b0001, which together cover 0b1111; merging must
  // leave one transition carrying all of it.
  for (node_ptr e : {a, b, land(lnot(a), lnot(b))}) {
    AutomataLoc_create_transition(three, t1, label(e), errmgr());
  }
  AutomataLoc_merge_duplicates(three);
  EXPECT_EQ(AutomataLoc_get_transitions_count(three), 1);
  auto only = static_cast<AutomataTransition_ptr>(Slist_top(AutomataLoc_get_transitions(three)));
  EXPECT_EQ(mask_of(AutomataTransition_get_label(only)), 0b1111u);
  // Added t1, t2, t1: listed t1, t2, t1; merged into t2, t1.
  AutomataLoc_create_transition(src, t1, label(a), errmgr());
  AutomataLoc_create_transition(src, t2, label(b), errmgr());
  AutomataLoc_create_transition(src, t1, label(lnot(b)), errmgr());
  AutomataLoc_merge_duplicates(src);
  EXPECT_EQ(targets(src), (std::vector<int>{2, 1}));
  // The second transition goes to t1 and carries the union of a (0b1010) and !b (0b0011), which is
  // 0b1011.
  auto last = static_cast<AutomataTransition_ptr>(
      Siter_element(Siter_next(Slist_first(AutomataLoc_get_transitions(src)))));
  EXPECT_EQ(mask_of(AutomataTransition_get_label(last)), 0b1011u);
  AutomataLoc_reset_transitions(src);
  EXPECT_EQ(AutomataLoc_get_transitions_count(src), 0);
  EXPECT_TRUE(Slist_is_empty(AutomataLoc_get_transitions(src)));
  for (AutomataLoc_ptr l : {t1, t2, src, three}) AutomataLoc_destroy(l);
}

TEST_F(AutomataLabelTest, TypeAndCompletion) {
  struct Case {
    std::vector<node_ptr> labels;
    int type;
    int added_mask;  // the completing transition's letters, -1 for none
  };
  // Labels sharing a letter make a location nondeterministic: a and TRUE meet wherever a holds, a
  // and !a nowhere. Letters no label covers go to the sink: a alone misses 0b0101, an empty list
  // misses 0b1111.
  const Case cases[] = {
      {{a, lnot(a)}, AUTOMATA_DETERMINISTIC, -1},
      {{a, ltrue()}, AUTOMATA_NONDETERMINISTIC, -1},
      {{a}, AUTOMATA_DETERMINISTIC, 0b0101},
      {{}, AUTOMATA_DETERMINISTIC, 0b1111},
  };
  for (const Case& c : cases) {
    AutomataLoc_ptr sink = loc(9);
    AutomataLoc_ptr x = loc(1);
    for (node_ptr e : c.labels) AutomataLoc_create_transition(x, x, label(e), errmgr());
    EXPECT_EQ(AutomataLoc_update_type(x), c.type);
    // The return value tells whether a transition had to be added, not whether the location is
    // complete; afterwards is_complete holds either way.
    EXPECT_EQ(AutomataLoc_update_is_complete(x, sink, enc), c.added_mask >= 0);
    EXPECT_TRUE(AutomataLoc_is_complete(x));
    if (c.added_mask >= 0) {
      // The completing transition is put at the front of the list, so it is found on top.
      auto t = static_cast<AutomataTransition_ptr>(Slist_top(AutomataLoc_get_transitions(x)));
      EXPECT_EQ(AutomataTransition_get_end_location(t), sink);
      EXPECT_EQ(static_cast<int>(mask_of(AutomataTransition_get_label(t))), c.added_mask);
    }
    // The sink without transitions completes to nothing.
    EXPECT_FALSE(AutomataLoc_update_is_complete(sink, sink, enc));
    EXPECT_TRUE(AutomataLoc_is_complete(sink));
    AutomataLoc_destroy(x);
    AutomataLoc_destroy(sink);
  }
}

TEST_F(AutomataLabelTest, TextForms) {
  AutomataLoc_ptr x = loc(3), y = loc(5);
  AutomataLoc_set_final(x, true);
  AutomataLoc_create_transition(x, y, label(ltrue()), errmgr());
  EXPECT_EQ(print_loc(x),
            "STATE 3\nFINAL STATE\nSTART TRANS: \nEnd location: 5 - label: TRUE\nEND TRANS\n");
  // Not being final, y gets no FINAL STATE line, and without transitions one line replaces the
  // whole START TRANS block.
  EXPECT_EQ(print_loc(y), "STATE 5\nNO OUT TRANS\n");
  FILE* f = tmpfile();
  // The dot text draws a final location as a double circle. Only x is declared; y appears just as
  // the end of the edge.
  AutomataLoc_print_dot(x, env, f);
  EXPECT_EQ(read_all(f),
            "node3 [shape = doublecircle] [label = \"3\"]\n"
            "\"node3\" -> \"node5\" [label = \"TRUE\"]\n");
  fclose(f);
  AutomataLoc_destroy(x);
  AutomataLoc_destroy(y);
}

}  // namespace

namespace {

// A hybrid label's expression comes from its parts, and hybrid labels
// cannot be combined: both stop the program as faults of the caller.
TEST_F(AutomataLabelTest, HybridLabelsRefuseExpressionsAndCombinators) {
  // EXPECT_EXIT runs the call in a child process, so the exit with code 4 does not end the test
  // program; the message is matched against the child's standard error.
  EXPECT_EXIT(automata_create_label_from_expr(AUTOMATA_HYBRID_LABEL, enc, a),
              testing::ExitedWithCode(4), "reached invalid code");
  EXPECT_EXIT(automata_create_combinator(AUTOMATA_HYBRID_LABEL, enc), testing::ExitedWithCode(4),
              "reached invalid code");
  AutomataLabel_ptr base = AutomataLabel_create_from_expr(a);
  EXPECT_EQ(AutomataLabel_get_expr(base), a);
  // A base label can return its expression but has no satisfiability check of its own, so asking
  // for one ends the program.
  EXPECT_EXIT(AutomataLabel_is_sat(base), testing::ExitedWithCode(4), "reached invalid code");
  AutomataLabel_destroy(base);
}

}  // namespace
