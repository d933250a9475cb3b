// All models of the encoder's assertions projected on variables: as an
// expression, as a BDD and through a callback, each checked against the
// BDD of the asserted formula (an independent encoding of the same set).
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "korvu/core/dd/dd.h"
#include "korvu/core/enc/bdd/BddEnc.h"
#include "korvu/core/set/Set.h"
#include "korvu/core/utils/NodeList.h"
#include "tabri/core/quendle/models/quendleModels.h"
#include "unit/tabri/core/quendle/brox_enc_test_env.h"

namespace {

class AllSatTest : public BroxEncTest {
 protected:
  NodeList_ptr vars(std::initializer_list<const char*> names) {
    NodeList_ptr l = NodeList_create();
    for (const char* n : names) NodeList_append(l, name(n));
    lists.push_back(l);
    return l;
  }
  bdd_ptr bdd_of(node_ptr e) { return keep(BddEnc_expr_to_bdd(enc, e, nullptr)); }
  void TearDown() override {
    for (NodeList_ptr l : lists) NodeList_destroy(l);
    BroxEncTest::TearDown();
  }
  std::vector<NodeList_ptr> lists;
};

const char* const bool_model =
    "MODULE main\nVAR a : boolean; b : boolean; c : boolean; i : integer;\n";

TEST_F(AllSatTest, ExpressionBddAndCallbackGiveTheAssertedSet) {
  build(bool_model);
  const char* const formulas[] = {
      "(a | b) & !(a & c)",
      "a & i > 3",  // the integer is projected away
      "(next(a) <-> !a) & b",
      "a & !a",  // no model
  };
  for (const char* f : formulas) {
    SCOPED_TRACE(f);
    node_ptr e = parse(f);
    BroxEnc_push_backtrack_point(brox);
    ASSERT_EQ(BroxEnc_assert_expr(brox, e), 0);
    node_ptr models = Brox_get_all_models_as_expr(brox, vars({"a", "b", "c", "i"}), 1);
    BroxEnc_pop_backtrack_point(brox);
    // The projection of the formula on a, b, c at times 0 and 1.
    bdd_ptr expected = std::string(f) == "a & i > 3" ? bdd_of(name("a")) : bdd_of(e);
    EXPECT_EQ(bdd_of(BroxEnc_expr_to_untimed_expr(brox, models)), expected) << print(models);

    BroxEnc_push_backtrack_point(brox);
    ASSERT_EQ(BroxEnc_assert_expr(brox, e), 0);
    bdd_ptr as_bdd = keep(Brox_get_all_models_as_bdd(brox, vars({"a", "b", "c"}), 1));
    BroxEnc_pop_backtrack_point(brox);
    EXPECT_EQ(as_bdd, expected);
  }
  EXPECT_NE(take_output().find("***********************************************************"),
            std::string::npos);
}

struct Collected {
  std::set<std::string> models;
  int stop_after = -1;
  std::function<std::string(node_ptr)> print;
};

int collect(NodeList_ptr literals, void* data) {
  auto* c = static_cast<Collected*>(data);
  std::set<std::string> lits;
  for (ListIter_ptr it = NodeList_get_first_iter(literals); !ListIter_is_end(it);
       it = ListIter_get_next(it)) {
    lits.insert(c->print(NodeList_get_elem_at(literals, it)));
  }
  std::string text;
  for (const std::string& l : lits) text += l + ";";
  c->models.insert(text);
  return c->stop_after < 0 || static_cast<int>(c->models.size()) < c->stop_after;
}

TEST_F(AllSatTest, CallbackSeesEachModelOnceAndMayStop) {
  build(bool_model);
  BroxEnc_push_backtrack_point(brox);
  ASSERT_EQ(BroxEnc_assert_expr(brox, parse("(a | b) & !(a & c)")), 0);
  Set_t atoms = Set_AddMember(Set_AddMember(Set_MakeEmpty(), name("a")), name("c"));
  auto printer = [this](node_ptr n) { return print(n); };
  Collected all{{}, -1, printer};
  EXPECT_EQ(Brox_untimed_all_sat(brox, atoms, collect, &all), 3);
  // a & !c, !a & c, !a & !c (b then true): the models over a and c.
  EXPECT_EQ(all.models, (std::set<std::string>{"!c;a;", "!a;c;", "!a;!c;"}))
      << ::testing::PrintToString(all.models);
  BroxEnc_pop_backtrack_point(brox);

  BroxEnc_push_backtrack_point(brox);
  ASSERT_EQ(BroxEnc_assert_expr(brox, parse("(a | b) & !(a & c)")), 0);
  Collected one{{}, 1, printer};
  EXPECT_EQ(Brox_timed_all_sat(brox, atoms, collect, &one), -1);
  EXPECT_EQ(one.models.size(), 1u);
  BroxEnc_pop_backtrack_point(brox);
  Set_ReleaseSet(atoms);
}

}  // namespace
