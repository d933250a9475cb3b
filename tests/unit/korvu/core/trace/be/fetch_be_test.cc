// A trace step as one Boolean expression of the BE encoding (own executable:
// the full model fixture resets process-wide settings the plugin tests use).

#include "korvu/core/be/be.h"
#include "korvu/core/enc/be/BeEnc.h"
#include "korvu/core/enc/enc.h"
#include "korvu/core/enc/enc_env.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/trace/Trace.h"
#include "korvu/core/utils/NodeList.h"
#include "tests/unit/korvu/core/fsm/bdd/bdd_fsm_test_env.h"

class FetchBeTest : public BddFsmTestEnv {};

TEST_F(FetchBeTest, StepAssignmentsBecomeOneConjunction) {
  read("MODULE main\nVAR a : boolean; b : boolean;\n");
  Enc_init_be_encoding(env);
  auto* be_enc = enc_env_be_encoder(env);
  array_t* layers = SymbTable_get_class_layer_names(st(), nullptr);
  for (int k = 0; k < array_n(layers); ++k)
    BaseEnc_commit_layer(BASE_ENC(be_enc), array_fetch(char*, layers, k));
  Be_Manager_ptr be = BeEnc_get_be_manager(be_enc);
  node_ptr a = name("a");
  node_ptr b = name("b");

  NodeList_ptr lang = NodeList_create();
  NodeList_append(lang, a);
  NodeList_append(lang, b);
  Trace_ptr t = Trace_create(st(), "t", TRACE_TYPE_SIMULATION, lang, false);
  TraceIter s = Trace_first_iter(t);
  NodeMgr_ptr nm = node_env_node_mgr(env);
  ASSERT_TRUE(Trace_step_put_value(t, s, a, NodeMgr_find_node(nm, TRUE, nullptr, nullptr)));
  ASSERT_TRUE(Trace_step_put_value(t, s, b, NodeMgr_find_node(nm, FALSE, nullptr, nullptr)));

  be_ptr got = TraceUtils_fetch_as_be(t, s, TRACE_ITER_SF_VARS, be_enc, enc);
  be_ptr want =
      Be_And(be, BeEnc_name_to_untimed(be_enc, a), Be_Not(be, BeEnc_name_to_untimed(be_enc, b)));
  EXPECT_EQ(got, want);
  // Inputs are masked out and there are none: the empty conjunction.
  EXPECT_EQ(TraceUtils_fetch_as_be(t, s, TRACE_ITER_I_VARS, be_enc, enc), Be_Truth(be));
  Trace_destroy(t);
  NodeList_destroy(lang);
}
