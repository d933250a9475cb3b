// The property database over a model: cone-size order, cone groups and the
// batch check entry.

#include <string>
#include <vector>

#include "korvu/core/mc/mc.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/opt/opt.h"
#include "korvu/core/prob/probPkg.h"
#include "korvu/core/prob/prob_env.h"
#include "korvu/core/prob/prop/PropDbAccessor.h"
#include "korvu/core/set/Set.h"
#include "korvu/core/trace/TraceMgr.h"
#include "unit/korvu/core/fsm/bdd/bdd_fsm_test_env.h"

namespace {

// Runs the property database on a small model in which a reads b, b reads c, and z depends on
// itself alone, so that cones of three variables and of one can be told apart. The fixture reads
// the model and stores its machines in the environment, since the database calls are given no
// machine. The tests then add or check properties by text and look them up by index, which counts
// from 0 in order of insertion. TearDown empties the database again before the machines are
// withdrawn.
const char* const kChain =
    "MODULE main\n"
    "VAR a : boolean; b : boolean; c : boolean; z : boolean;\n"
    "ASSIGN init(a) := FALSE; init(b) := FALSE; init(c) := TRUE; init(z) := FALSE;\n"
    "  next(a) := b; next(b) := c; next(c) := c; next(z) := z;\n";

class PropDbTest : public BddFsmTestEnv {
 protected:
  void SetUp() override {
    BddFsmTestEnv::SetUp();
    // The packages are set up only when the environment does not have them yet.
    if (!KorvuEnv_has_value(env, ENV_PROBLEM_DB)) ProbPkg_init(env);
    if (!KorvuEnv_has_value(env, ENV_TRACE_MGR)) TracePkg_init(env);
    dba = prob_env_prop_db(env);
    read(kChain);
    // The environment's machines, as the model-building commands store them.
    KorvuEnv_set_value(env, ENV_BDD_FSM, machine());
    KorvuEnv_set_value(env, ENV_SEXP_FSM, sexp);
  }
  void TearDown() override {
    // The properties go first, while the machines are still registered. Both environment entries
    // set by this fixture are then removed before the base class tears down the rest.
    ProblemDbAccessor_clean(PROBLEM_DB_ACCESSOR(dba));
    KorvuEnv_remove_value(env, ENV_BDD_FSM);
    KorvuEnv_remove_value(env, ENV_SEXP_FSM);
    BddFsmTestEnv::TearDown();
  }
  // Returns the index of the new property, or -1 when the text is refused.
  int add(const char* text) {
    return PropDbAccessor_prop_parse_and_add(dba, st(), text, Prop_Ctl, nullptr);
  }
  PropDbAccessor_ptr dba = nullptr;
};

TEST_F(PropDbTest, ConeSizeOrderIsStableAndEqualConesGroup) {
  const int first = add("AG a");        // cone a, b, c
  const int second = add("AG z");       // cone z
  const int third = add("AG (a | b)");  // cone a, b, c
  // Index 2 for the third property shows that all three were accepted, which the order below
  // relies on.
  ASSERT_EQ(third, 2) << errors();
  NodeList_ptr ordered = PropDbAccessor_get_ordered_props_of_type(dba, fh(), Prop_Ctl);
  std::vector<int> order;
  for (ListIter_ptr it = NodeList_get_first_iter(ordered); !ListIter_is_end(it);
       it = ListIter_get_next(it)) {
    order.push_back(Prop_get_index(PROP(NodeList_get_elem_at(ordered, it))));
  }
  // The caller frees the list, but the properties in it still belong to the database and are used
  // again below.
  NodeList_destroy(ordered);
  // The cone of z has one variable and comes first. The other two tie at three variables and keep
  // the order in which they were added.
  EXPECT_EQ(order, (std::vector<int>{second, first, third}));

  NodeList_ptr groups = PropDbAccessor_get_coi_grouped_properties(dba, fh());
  EXPECT_EQ(NodeList_get_length(groups), 2u);
  NodeMgr_ptr nodes = node_env_node_mgr(env);
  std::vector<int> sizes;
  for (ListIter_ptr it = NodeList_get_first_iter(groups); !ListIter_is_end(it);
       it = ListIter_get_next(it)) {
    node_ptr g = NodeList_get_elem_at(groups, it);
    // Each group is a pair whose second half is the set of properties. The caller releases both
    // sets, then the pair, and finally the list.
    sizes.push_back(Set_GiveCardinality(reinterpret_cast<Set_t>(cdr(g))));
    Set_ReleaseSet(reinterpret_cast<Set_t>(car(g)));
    Set_ReleaseSet(reinterpret_cast<Set_t>(cdr(g)));
    NodeMgr_free_node(nodes, g);
  }
  NodeList_destroy(groups);
  // AG z stands alone in its group, and the two properties over a, b and c share the other.
  EXPECT_EQ(sizes, (std::vector<int>{1, 2}));
}

TEST_F(PropDbTest, TheBatchEntryChecksTextsAndRefusesBadOnes) {
  // The next value of z is z itself, so the formula holds.
  EXPECT_EQ(PropDbAccessor_check_property(dba, Prop_Ctl, "AG (z -> AX z)", -1), 0);
  EXPECT_EQ(Prop_get_status(PropDbAccessor_get_last(dba)), Prop_True);
  // a starts as FALSE, so the invariant fails in the initial state.
  EXPECT_EQ(PropDbAccessor_check_property(dba, Prop_Invar, "a", -1), 0);
  EXPECT_EQ(Prop_get_status(PropDbAccessor_get_last(dba)), Prop_False);
  EXPECT_NE(output().find("-- invariant a  is false\n"), std::string::npos);
  EXPECT_EQ(PropDbAccessor_check_property(dba, Prop_Ctl, "AG (", -1), 1);
  EXPECT_NE(errors().find("Parsing error: expected an \"CTL\" expression.\n"), std::string::npos);
  // All properties at once, in cone-size order.
  add("AG c");
  // No type, no text and index -1 select every stored property. The last one is AG c, which is
  // true because c starts as TRUE and keeps its value.
  EXPECT_EQ(PropDbAccessor_check_property(dba, Prop_NoType, nullptr, -1), 0);
  EXPECT_EQ(Prop_get_status(PropDbAccessor_get_last(dba)), Prop_True);
}

TEST_F(PropDbTest, IllTypedPropertiesAreRefusedAndListsSelect) {
  EXPECT_EQ(add("AG (a + 1)"), -1);
  // The backspace before the closing quote belongs to the expected message.
  EXPECT_NE(errors().find("ERROR: Property \"AG a + 1 \b\" is not correct or not well typed.\n"),
            std::string::npos)
      << errors();
  add("AG a");
  // The refused property took no index, so AG a has index 0 and this one 1.
  EXPECT_EQ(PropDbAccessor_prop_parse_and_add(dba, st(), "c", Prop_Invar, nullptr), 1);
  // The status is set by hand to give the filter below something to select without running a
  // check.
  Prop_set_status(PropDbAccessor_get_prop_at_index(dba, 1), Prop_True);

  FILE* f = tmpfile();
  // Type and status must both match, which leaves only property 1 in the listing.
  EXPECT_EQ(
      PropDbAccessor_show_property(dba, false, PROP_PRINT_FMT_TABULAR, Prop_Invar, Prop_True, 0, f),
      0);
  std::string text = read_all(f);
  fclose(f);
  EXPECT_NE(text.find("001 :c \n"), std::string::npos) << text;
  EXPECT_EQ(text.find("000 :"), std::string::npos) << text;
  EXPECT_EQ(PropDbAccessor_get_print_fmt(dba), PROP_PRINT_FMT_TABULAR);

  f = tmpfile();
  // Only indices 0 and 1 exist, so asking for 7 returns 1. The closing tag is written all the
  // same, and the print format is still tabular afterwards.
  EXPECT_EQ(PropDbAccessor_show_property(dba, false, PROP_PRINT_FMT_XML, Prop_NoType, Prop_NoStatus,
                                         7, f),
            1);
  text = read_all(f);
  fclose(f);
  EXPECT_NE(text.find("</properties>\n"), std::string::npos);
  EXPECT_EQ(PropDbAccessor_get_print_fmt(dba), PROP_PRINT_FMT_TABULAR);

  EXPECT_EQ(PropDbAccessor_show_property(dba, true, PROP_PRINT_FMT_TABULAR, Prop_NoType,
                                         Prop_NoStatus, -1, nullptr),
            0);
  // The count of 2 confirms that the ill-typed property was never stored.
  EXPECT_NE(output().find("Current number of stored properties: 2\n"), std::string::npos);
}

}  // namespace
