// The urgent constraints of a timed model, written as flat text: the
// flatteners chain the disjuncts in OR nodes with an absent operand, which
// must not reach the text ("(a | )" reads back as nothing).
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "korvu/core/compile/compileWrite_private.h"
#include "unit/korvu/core/compile/compile_test_env.h"

namespace {

class WriteUrgentTest : public CompileTest {
 protected:
  // Reads a model as the timed front end does.
  bool load_timed(const std::string& text) {
    if (!OptsHandler_is_option_registered(opts, "timed_enabled")) {
      OptsHandler_register_bool_option(opts, "timed_enabled", true, false);
    }
    OptsHandler_set_bool_option_value(opts, "timed_enabled", true);
    return load(text);
  }

  // The disjuncts of the flat hierarchy's urgent constraint, as printed.
  std::set<std::string> disjuncts() {
    std::set<std::string> result;
    for (node_ptr d : compile_split_disjuncts(FlatHierarchy_get_urgent(fh()))) {
      result.insert(print(d));
    }
    return result;
  }
};

const char* const kUrgentModel =
    "@TIME_DOMAIN continuous\n"
    "MODULE main\n"
    "VAR a : boolean; b : boolean; n : 0..3;\n"
    "URGENT a;\n"
    "URGENT b | n = 3;\n"
    "LTLSPEC G (a -> F b)\n";

// How each flattener chains the disjuncts: the model reader puts the absent
// operand first, the hierarchy flattener last.
enum class UrgentChain { kAsRead, kAbsentLast, kAbsentBoth };

struct UrgentCase {
  const char* what;
  UrgentChain chain;
};

const UrgentCase kUrgentChains[] = {
    {"as the reader builds them", UrgentChain::kAsRead},
    {"absent operand last, as the hierarchy flattener builds them", UrgentChain::kAbsentLast},
    {"absent operands on both sides, nested", UrgentChain::kAbsentBoth},
};

TEST_F(WriteUrgentTest, WrittenDisjunctsReadBackAsTheyWere) {
  for (const UrgentCase& c : kUrgentChains) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(load_timed(kUrgentModel)) << errors();
    const std::set<std::string> expected = disjuncts();
    ASSERT_EQ(expected, (std::set<std::string>{"a", "b", "n = 3"}));
    std::vector<node_ptr> items = compile_split_disjuncts(FlatHierarchy_get_urgent(fh()));
    auto* nmgr = node_env_node_mgr(env);
    node_ptr chain = nullptr;
    for (node_ptr item : items) {
      switch (c.chain) {
        case UrgentChain::kAsRead:
          chain = NodeMgr_find_node(nmgr, OR, chain, item);
          break;
        case UrgentChain::kAbsentLast:
          chain = NodeMgr_find_node(nmgr, OR, item, chain);
          break;
        case UrgentChain::kAbsentBoth:
          chain = NodeMgr_find_node(nmgr, OR, NodeMgr_find_node(nmgr, OR, item, nullptr), chain);
          break;
      }
    }
    FlatHierarchy_set_urgent(fh(), chain);
    const std::string text = write_flat();
    EXPECT_EQ(text.find("| )"), std::string::npos) << text;
    EXPECT_EQ(text.find("( |"), std::string::npos) << text;
    TearDown();
    SetUp();
    ASSERT_TRUE(load_timed(text)) << errors() << "\n" << text;
    EXPECT_EQ(disjuncts(), expected) << text;
    TearDown();
    SetUp();
  }
}

// A TRUE disjunct stops time for ever: dropping it, as a TRUE constraint of
// another section is dropped, would let time pass.
TEST_F(WriteUrgentTest, TrueDisjunctIsWritten) {
  ASSERT_TRUE(load_timed("@TIME_DOMAIN continuous\nMODULE main\nVAR a : boolean;\nURGENT TRUE;\n"))
      << errors();
  const std::string text = write_flat();
  EXPECT_NE(text.find("URGENT\n TRUE"), std::string::npos) << text;
}

}  // namespace
