// The k-zeno check's set-up: a bound the engine cannot take stops the
// check instead of letting it run without the bound.
#include "senvil/core/translate/SenvilKZeno.h"

#include <gtest/gtest.h>

#include <string>

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/compile/compileFlatten.h"
#include "korvu/core/fsm/sexp/SexpFsm.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/opt/opt.h"
#include "korvu/core/prob/prop/Prop.h"
#include "korvu/core/prob/prop/PropDbAccessor.h"
#include "korvu/core/utils/NodeList.h"
#include "korvu/core/utils/UStringMgr.h"
#include "korvu/core/utils/utils_env.h"
#include "senvil/core/compile/SenvilCompile.h"
#include "senvil/core/prop/SenvilProp.h"
#include "senvil/core/translate/SenvilTranslate.h"
#include "senvil/core/translate/SenvilTranslateBase.h"
#include "senvil/core/translate/SenvilTranslateOpt.h"
#include "tabri/core/quendle/enc/BroxEncRegistry.h"
#include "tests/unit/senvil/core/parser/zemo_env.h"
#include "tests/unit/senvil/core/translate/tank_model.h"

namespace {

// Translates a tank model and its LTL property into the chain's destination environment and starts
// the k-zeno check there with a Boolean as time variable. Two environments are in play: env holds
// the source model and property, while dst holds the translated ones together with the encoder,
// nodes, flattener and error stream that the checker uses. The check has to stop with result 1,
// leave the property undecided and name the failed step on the error stream of dst.
const std::string kKZenoTank = tank_model("LTLSPEC G (t.x <= 10)\n");

class SenvilKZenoTest : public ZemoEnvTest {};

TEST_F(SenvilKZenoTest, ABoundTheEngineRefusesStopsTheCheck) {
  const std::string path = write_file("tank.zemo", kKZenoTank);
  set_input_file(opts, path.c_str());
  ASSERT_EQ(SenvilParseFile(env, SenvilCompile_get_compile_struct(env), path.c_str()), 0);
  ASSERT_EQ(SenvilCompileModel(env, SenvilCompile_get_compile_struct(env), false), 0) << errors();
  ASSERT_EQ(SenvilTranslate_discretize(env, SENVIL_UNTIME_GLOBAL, false, true, true, false, false,
                                       0, 0, 0, true),
            0)
      << errors();
  // The network and then the single module are derived from the discretized model, so src2mono can
  // be asked for only after both steps.
  ASSERT_EQ(SenvilTranslate_async2sync(env, false, true), 0) << errors();
  ASSERT_EQ(SenvilTranslate_net2mono(env, false), 0) << errors();
  SenvilTranslateComp_ptr chain = SenvilTranslate_get_src2mono(env);
  SenvilTranslateBase_ptr base = SENVIL_TRANSLATE_BASE(chain);
  KorvuEnv_ptr dst = SenvilTranslateBase_get_dst_env(base);
  NodeList_ptr props = PropDbAccessor_get_props_of_type(SenvilProp_get_db_accessor(env), Prop_Ltl);
  // The model has one LTLSPEC, so the first element is the property wanted; it outlives the list
  // that is freed next.
  auto* prop =
      reinterpret_cast<Prop_ptr>(NodeList_get_elem_at(props, NodeList_get_first_iter(props)));
  NodeList_destroy(props);
  Prop_ptr image = SenvilTranslateBase_trans_prop(base, prop);
  // The image gets the destination model as its state machine, so the check runs on the translated
  // model and not on the source.
  Prop_set_scalar_sexp_fsm(image,
                           static_cast<SexpFsm_ptr>(SenvilTranslateBase_get_dst_model(base)));
  // The Boolean up is no clock: the engine refuses it as the time variable.
  node_ptr not_a_clock = NodeMgr_find_node(
      node_env_node_mgr(dst), DOT,
      NodeMgr_find_node(node_env_node_mgr(dst), ATOM,
                        NODE_PTR(UStringMgr_find_string(utils_env_string_mgr(dst), "t")), nullptr),
      NodeMgr_find_node(node_env_node_mgr(dst), ATOM,
                        NODE_PTR(UStringMgr_find_string(utils_env_string_mgr(dst), "up")),
                        nullptr));
  // The wrapper's set-up: the tableau of the property is flattened there.
  CompileFlatten_init_flattener(dst);
  Olist_ptr none = Olist_create();
  SenvilKZeno_ptr checker = SenvilKZeno_create(Brox_get_brox_encoding(dst), not_a_clock, none);
  // The list can go before the check starts; the checker is used below without it.
  Olist_destroy(none);
  FILE* dst_err = tmpfile();
  // The checker reports to the stream manager of dst, so the message has to be caught there.
  StreamMgr_set_error_stream(node_env_streams(dst), dst_err);
  EXPECT_EQ(SenvilKZeno_verify(checker, image, true, true, 10, 10, 0, 1), 1);
  // A failed set-up must not look like a verdict, so the status is checked next to the return
  // value.
  EXPECT_EQ(Prop_get_status(image), Prop_Unchecked);
  fflush(dst_err);
  rewind(dst_err);
  std::string text;
  for (int c; (c = fgetc(dst_err)) != EOF;) text.push_back(static_cast<char>(c));
  EXPECT_NE(text.find("The k-zeno set-up failed (time variable)"), std::string::npos) << text;
  SenvilKZeno_destroy(checker);
  // Undone in reverse order: the checker, then the flattener of dst, and last the chain through
  // which dst was reached.
  CompileFlatten_quit_flattener(dst);
  SenvilTranslateComp_destroy(chain);
}

}  // namespace
