// The containers the constructions keep their work in: location sets and
// their canonical keys, pair maps, predecessor lists and simulation
// relations.
#include <gtest/gtest.h>

#include "korvu/core/compile/symb_table/SymbLayer.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/utils/utils_env.h"
#include "tabri/core/automata/utils/AutomataLocCoupleHash.h"
#include "tabri/core/automata/utils/AutomataLocSet.h"
#include "tabri/core/automata/utils/AutomataLocSetHash.h"
#include "tabri/core/automata/utils/AutomataPredecessorsList.h"
#include "tabri/core/automata/utils/AutomataSimRel.h"
#include "unit/tabri/core/automata/automata_test_env.h"

namespace {

// Checks each container through its own interface on four shared locations with ids 1 to 4, which
// are made afresh for every test. The tests put pointers to these locations into sets, maps, lists
// and relations, then compare the pointers, ids or counts that come back. The fixture owns the
// locations, while each test destroys the containers it creates before it ends, so no container
// outlives the locations it refers to.
class AutomataContainersTest : public AutomataTest {
 protected:
  void SetUp() override {
    AutomataTest::SetUp();
    for (int id = 1; id <= 4; ++id) {
      locs.push_back(AutomataLoc_create(AUTOMATA_BDD_LABEL, false));
      AutomataLoc_set_id(locs.back(), id);
    }
  }
  void TearDown() override {
    // The locations are destroyed while the base fixture's environment is still up, the reverse of
    // the order in SetUp.
    for (AutomataLoc_ptr l : locs) AutomataLoc_destroy(l);
    locs.clear();
    AutomataTest::TearDown();
  }

  // Ids start at 1 and the vector at 0, so id 3 picks locs[2]; an id outside 1 to 4 would index
  // out of bounds. Repeated ids are passed on as they are, and the caller destroys the returned
  // set.
  AutomataLocSet_ptr set_of(std::vector<int> ids) {
    AutomataLocSet_ptr s = AutomataLocSet_create(env);
    for (int id : ids) AutomataLocSet_add_element(s, locs[static_cast<size_t>(id - 1)]);
    return s;
  }

  AutomataLoc_ptr at(int id) { return locs[static_cast<size_t>(id - 1)]; }

  std::vector<AutomataLoc_ptr> locs;
};

TEST_F(AutomataContainersTest, LocationSets) {
  // The second 3 must be absorbed: three insertions leave two members.
  AutomataLocSet_ptr s = set_of({3, 1, 3});
  EXPECT_EQ(Set_GiveCardinality(AutomataLocSet_get_set(s)), 2);
  EXPECT_EQ(AutomataLocSet_get_max_id(s), 3);
  EXPECT_TRUE(AutomataLocSet_is_member_from_id(s, 1));
  EXPECT_FALSE(AutomataLocSet_is_member_from_id(s, 2));
  EXPECT_TRUE(AutomataLocSet_is_memeber(s, at(3)));
  AutomataLocSet_ptr copy = AutomataLocSet_copy(s);
  AutomataLocSet_ptr other = set_of({4, 1});
  // The union changes its first argument in place: {1, 3} with {1, 4} becomes {1, 3, 4}. The
  // source set must still have two members afterwards, which shows that the copy does not share
  // its contents.
  AutomataLocSet_union(copy, other);
  EXPECT_EQ(Set_GiveCardinality(AutomataLocSet_get_set(copy)), 3);
  EXPECT_EQ(AutomataLocSet_get_max_id(copy), 4);
  EXPECT_EQ(Set_GiveCardinality(AutomataLocSet_get_set(s)), 2);
  AutomataLocSet_ptr empty = set_of({});
  EXPECT_TRUE(AutomataLocSet_is_empty(empty));
  // Real ids here start at 1, so 0 cannot be mistaken for a member's id.
  EXPECT_EQ(AutomataLocSet_get_max_id(empty), 0);
  for (AutomataLocSet_ptr x : {s, copy, other, empty}) AutomataLocSet_destroy(x);
}

TEST_F(AutomataContainersTest, KeysOfLocationSets) {
  AutomataLocSetHash_ptr hash = AutomataLocSetHash_create(bool_enc, 4);
  AutomataLocSet_ptr x = set_of({1, 2});
  AutomataLocSet_ptr y = set_of({2, 1});
  AutomataLocSet_ptr z = set_of({1, 3});
  AutomataLocSet_ptr none = set_of({});
  AutomataLocSetHash_insert(hash, x, at(4));
  // The set y holds the same members as x but was filled in the opposite order, so finding x's
  // value shows that the key depends on membership alone.
  EXPECT_EQ(AutomataLocSetHash_find(hash, y), at(4));
  EXPECT_FALSE(AutomataLocSetHash_has_key(hash, z));
  EXPECT_FALSE(AutomataLocSetHash_has_key(hash, none));
  // The empty set is a valid key of its own: absent until inserted, and adding it must not disturb
  // the entry for x.
  AutomataLocSetHash_insert(hash, none, at(3));
  EXPECT_EQ(AutomataLocSetHash_find(hash, none), at(3));
  EXPECT_EQ(AutomataLocSetHash_find(hash, x), at(4));
  // A second table while the first one's variable is declared takes the
  // next scratch name.
  auto declared = [&](const char* var) {
    SymbLayer_ptr layer = SymbTable_get_layer(st(), AUTOMATA_LOC_HASH_LAYER);
    return !SymbLayer_can_declare_var(
        layer, node(ATOM, reinterpret_cast<node_ptr>(
                              UStringMgr_find_string(utils_env_string_mgr(env), var))));
  };
  EXPECT_TRUE(declared("__AUTOMATA_LOC_HASH_VAR___0"));
  EXPECT_FALSE(declared("__AUTOMATA_LOC_HASH_VAR___1"));
  AutomataLocSetHash_ptr second = AutomataLocSetHash_create(bool_enc, 2);
  EXPECT_TRUE(declared("__AUTOMATA_LOC_HASH_VAR___1"));
  AutomataLocSetHash_destroy(second);
  AutomataLocSetHash_destroy(hash);
  // The layer leaves the encoding and stays in the symbol table.
  EXPECT_NE(SymbTable_get_layer(st(), AUTOMATA_LOC_HASH_LAYER), nullptr);
  for (AutomataLocSet_ptr s : {x, y, z, none}) AutomataLocSet_destroy(s);
}

TEST_F(AutomataContainersTest, PairsAreOrdered) {
  AutomataLocCoupleHash_ptr pairs = AutomataLocCoupleHash_create(env);
  // Only the address matters here. The value lives on the stack, so the map must hand the pointer
  // back without ever freeing it.
  int value = 0;
  AutomataLocCoupleHash_insert(pairs, at(1), at(2), &value);
  EXPECT_EQ(AutomataLocCoupleHash_find(pairs, at(1), at(2)), &value);
  EXPECT_FALSE(AutomataLocCoupleHash_has_key(pairs, at(2), at(1)));
  EXPECT_EQ(AutomataLocCoupleHash_find(pairs, at(2), at(1)), nullptr);
  node_ptr keys = AutomataLocCoupleHash_get_keys(pairs);
  ASSERT_NE(keys, nullptr);
  // A key is a pair of location ids, not of location pointers. Comparing with == relies on node()
  // returning the same shared node for equal contents.
  EXPECT_EQ(car(keys), node(CONS, node(NUMBER, NODE_FROM_INT(1)), node(NUMBER, NODE_FROM_INT(2))));
  EXPECT_EQ(cdr(keys), nullptr);
  AutomataLocCoupleHash_destroy(pairs);
}

TEST_F(AutomataContainersTest, Predecessors) {
  AutomataPredecessorsList_ptr preds = AutomataPredecessorsList_create(4);
  EXPECT_TRUE(Slist_is_empty(AutomataPredecessorsList_get_predecessor(preds, at(3))));
  AutomataPredecessorsList_insert(preds, at(2), at(1));
  // A self-loop: location 2 is recorded as its own predecessor. Of the three insertions,
  // collecting for 2 must yield only 1 and 3.
  AutomataPredecessorsList_insert(preds, at(2), at(2));
  AutomataPredecessorsList_insert(preds, at(2), at(3));
  Slist_ptr out = Slist_create();
  AutomataPredecessorsList_add_pred_to_list(preds, at(2), out);
  EXPECT_EQ(Slist_get_size(out), 2);
  EXPECT_FALSE(Slist_contains(out, at(2)));
  Slist_destroy(out);
  AutomataPredecessorsList_destroy(preds);
}

TEST_F(AutomataContainersTest, SimulationRepresentatives) {
  AutomataSimRel_ptr rel = AutomataSimRel_create(4);
  for (int id = 1; id <= 4; ++id) AutomataSimRel_insert(rel, at(id), at(id));
  // One direction only, so 4 and 2 are not yet equivalent and each still represents itself.
  AutomataSimRel_insert(rel, at(4), at(2));
  EXPECT_EQ(AutomataSimRel_get_representative(rel, at(4)), at(4));
  EXPECT_EQ(AutomataSimRel_get_representative(rel, at(2)), at(2));
  // With both (4, 2) and (2, 4) present the two simulate each other and share one representative,
  // here 2, the lower id. The representatives are then 1, 2 and 3, three for four locations.
  AutomataSimRel_insert(rel, at(2), at(4));
  EXPECT_EQ(AutomataSimRel_get_representative(rel, at(4)), at(2));
  EXPECT_EQ(AutomataSimRel_get_representative(rel, at(2)), at(2));
  Set_t reps = AutomataSimRel_get_all_rep(rel);
  EXPECT_EQ(Set_GiveCardinality(reps), 3);
  Set_ReleaseSet(reps);
  AutomataSimRel_destroy(rel);

  rel = AutomataSimRel_create(2);
  AutomataSimRel_insert(rel, at(1), at(1));
  // The pair is printed in argument order, as (2, 1); the reverse pair is not implied and must not
  // appear.
  AutomataSimRel_insert(rel, at(2), at(1));
  FILE* f = tmpfile();
  AutomataSimRel_print(rel, f);
  EXPECT_EQ(read_all(f), "Simulation relation:\n(1, 1), (2, 1)\n");
  fclose(f);
  AutomataSimRel_destroy(rel);
}

}  // namespace
