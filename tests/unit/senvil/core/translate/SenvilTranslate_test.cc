// The translation pipeline on compiled zemo models: the order of its steps
// and what a failed step leaves behind, the compositions, and the
// synchronous product's reachable states against an explicit explorer of
// the asynchronous network, ring by ring.
#include "senvil/core/translate/SenvilTranslate.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/compile/compile_env.h"
#include "korvu/core/dd/dd.h"
#include "korvu/core/enc/bdd/BddEnc.h"
#include "korvu/core/enc/enc_env.h"
#include "korvu/core/fsm/FsmBuilder.h"
#include "korvu/core/fsm/bdd/BddFsm.h"
#include "korvu/core/fsm/fsm_env.h"
#include "korvu/core/fsm/sexp/SexpFsm.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/opt/opt.h"
#include "korvu/core/prob/prob_env.h"
#include "korvu/core/prob/prop/Prop.h"
#include "korvu/core/prob/prop/PropDbAccessor.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/compile/symb_table/SymbType.h"
#include "korvu/core/opt/OptsHandler.h"
#include "senvil/core/compile/SenvilCompile.h"
#include "senvil/core/network/SenvilNetwork.h"
#include "senvil/core/prop/SenvilProp.h"
#include "senvil/core/translate/SenvilHyb2Disc.h"
#include "senvil/core/translate/SenvilTranslateBase.h"
#include "senvil/core/translate/SenvilTranslateOpt.h"
#include "senvil/core/utils/SenvilCompileStruct.h"
#include "senvil/core/utils/senvilUtils.h"
#include "tests/unit/senvil/core/parser/zemo_env.h"
#include "tests/unit/senvil/core/translate/tank_model.h"
#include "unit/small_stack.h"

namespace {

const std::string kTranslateTank =
    tank_model("LTLSPEC G (t.x <= 10)\nHRELTLSPEC G (t.x <= 10)\n", false, false);

class SenvilTranslateTest : public ZemoEnvTest {
 protected:
  // Reads and compiles the model text; false with the errors seen.
  bool compile(const std::string& text, bool discrete) {
    const std::string path = write_file("model.zemo", text);
    set_input_file(opts, path.c_str());
    if (SenvilParseFile(env, SenvilCompile_get_compile_struct(env), path.c_str()) != 0)
      return false;
    return SenvilCompileModel(env, SenvilCompile_get_compile_struct(env), discrete) == 0;
  }
  unsigned status() {
    return SenvilCompileStruct_get_status(SenvilCompile_get_compile_struct(env));
  }
  int discretize(int untime_mode, bool use_rel_abs = false) {
    return SenvilTranslate_discretize(env, untime_mode, false, false, false, false, use_rel_abs, 0,
                                      0, 0, true);
  }
};

TEST_F(SenvilTranslateTest, StepsRunInOrderAndOnce) {
  ASSERT_TRUE(compile(kTranslateTank, false)) << errors();
  errors();
  EXPECT_EQ(SenvilTranslate_async2sync(env, false, true), 1);
  EXPECT_EQ(first_error(), "The network of (async) discrete processes must be built before!");
  EXPECT_FALSE(SenvilTranslate_has_async2sync(env));
  EXPECT_EQ(SenvilTranslate_net2mono(env, false), 1);
  EXPECT_EQ(first_error(), "The network of (sync) discrete processes must be built before!");

  ASSERT_EQ(discretize(SENVIL_UNTIME_GLOBAL), 0) << errors();
  SenvilHyb2Disc_ptr stored = SenvilTranslate_get_hyb2disc(env);
  EXPECT_EQ(discretize(SENVIL_UNTIME_GLOBAL), 1);
  EXPECT_EQ(first_error(),
            "The (asynchronous) network of discrete processes has already been built!");
  EXPECT_EQ(SenvilTranslate_get_hyb2disc(env), stored);

  EXPECT_EQ(SenvilTranslate_get_src2mono(env), nullptr);
  ASSERT_EQ(SenvilTranslate_async2sync(env, false, true), 0) << errors();
  ASSERT_EQ(SenvilTranslate_net2mono(env, false), 0) << errors();
  EXPECT_EQ(status() & 0x36u, 0x36u);
  SenvilTranslateComp_ptr chain = SenvilTranslate_get_src2mono(env);
  ASSERT_NE(chain, nullptr);
  int steps = 0;
  for (Oiter it = SenvilTranslateComp_get_trans_list_iter(chain); !Oiter_is_end(it);
       it = Oiter_next(it))
    ++steps;
  EXPECT_EQ(steps, 3);
  SenvilTranslateBase_ptr base = SENVIL_TRANSLATE_BASE(chain);
  EXPECT_EQ(SenvilTranslateBase_get_src_env(base), env);
  EXPECT_FALSE(SenvilTranslateBase_is_dst_abstract(base));
  // The LTL property crossed every step; the HRELTL one stayed behind.
  KorvuEnv_ptr dst = SenvilTranslateBase_get_dst_env(base);
  auto* dst_db = prob_env_prop_db(dst);
  NodeList_ptr ltl = PropDbAccessor_get_props_of_type(dst_db, Prop_Ltl);
  NodeList_ptr hreltl =
      PropDbAccessor_get_props_of_type(dst_db, static_cast<Prop_Type>(SENVIL_PROP_HRELTL));
  EXPECT_EQ(NodeList_get_length(ltl), 1);
  EXPECT_EQ(NodeList_get_length(hreltl), 0);
  NodeList_destroy(ltl);
  NodeList_destroy(hreltl);
  SenvilTranslateComp_destroy(chain);
  // The stored steps outlive the composition.
  EXPECT_TRUE(SenvilTranslate_has_net2mono(env));
}

TEST_F(SenvilTranslateTest, AFailedDiscretisationStoresNothing) {
  struct Case {
    const char* flow;
    bool rel_abs;
    const char* message;
  };
  const Case cases[] = {
      {"der(x) = x * y & der(y) = 1", false, "The system dynamic is non-linear"},
      {"der(x) = x * y & der(y) = 1", true, "The system dynamic is non-linear"},
      {"der(x) = -x + 1 & der(y) = x", true,
       "Cannot compute the eigensystem without linking the LAPACK library!\n"},
  };
  for (const Case& c : cases) {
    KorvuCore_reset(env);
    const std::string model =
        std::string("MODULE main\nVAR t : M;\nMODULE M\nVAR x : continuous;\n") +
        "  y : continuous;\nFLOW " + c.flow + "\n";
    ASSERT_TRUE(compile(model, false)) << errors();
    errors();
    EXPECT_EQ(discretize(SENVIL_UNTIME_GLOBAL, c.rel_abs), 1) << c.flow;
    EXPECT_NE(errors().find(c.message), std::string::npos) << c.flow;
    EXPECT_FALSE(SenvilTranslate_has_hyb2disc(env));
    EXPECT_EQ(status() & 4u, 0u);
  }
}

// The discrete model's walks run in the destination environment: a
// transition nesting deeper than their stack fails the step with the
// nesting error, as a failure in the source environment does, rather than
// ending the program. The walks stop at a share of the stack, not at a
// number of levels, and a level's frames differ from build to build: the
// chain doubles until the step refuses it, and every shorter chain must
// have been translated.
TEST_F(SenvilTranslateTest, ANestingTooDeepForTheDiscreteModelFailsTheStep) {
  int code = 0;
  int depth = 150;
  while (code == 0 && depth < 40000) {
    depth *= 2;
    KorvuCore_reset(env);
    std::string chain;
    for (int i = 0; i < depth; ++i) chain += "i ? TRUE : ";
    const std::string model =
        "MODULE main\nVAR r : M;\nMODULE M\nVAR o : boolean; i : boolean;\n"
        "TRANS next(o) = " +
        chain + "FALSE\n";
    ASSERT_TRUE(compile(model, false)) << depth << ": " << errors();
    errors();
    ASSERT_TRUE(run_on_small_stack([&] { code = discretize(SENVIL_UNTIME_GLOBAL); }));
    EXPECT_EQ(SenvilTranslate_has_hyb2disc(env), code == 0) << depth;
  }
  // The destination environment prints the error on its own stream.
  EXPECT_EQ(code, 1) << depth;
}

TEST_F(SenvilTranslateTest, APolynomialFlowRefusesADisjunctionInItsInvariant) {
  // With the convexity check off the invariant reaches the discretisation.
  OptsHandler_register_bool_option(opts, "_senvil_disable_conv_check", true, false);
  ASSERT_TRUE(compile(R"(MODULE main
VAR t : M;
MODULE M
VAR
  x : continuous;
  y : continuous;
INVAR x <= 3 | y <= 4
FLOW der(x) = 1 & der(y) = x
)",
                      false))
      << errors();
  errors();
  EXPECT_EQ(discretize(SENVIL_UNTIME_GLOBAL), 1);
  EXPECT_NE(errors().find("Unsupported model: a disjunction in the invariant of a polynomial flow"),
            std::string::npos);
  EXPECT_FALSE(SenvilTranslate_has_hyb2disc(env));
}

TEST_F(SenvilTranslateTest, TheStutteringTranslationKeepsTheNetworkAsynchronous) {
  ASSERT_TRUE(compile(R"(MODULE main
VAR
  a : M;
  b : M;
SYNC a, b EVENTS go, go;
MODULE M
VAR n : boolean;
EVENT go, wait;
TRANS EVENT = go -> next(n) = !n
)",
                      true))
      << errors();
  SenvilTranslateComp_ptr chain = SenvilTranslate_get_src2stutter(env);
  ASSERT_NE(chain, nullptr) << errors();
  SenvilTranslateBase_ptr base = SENVIL_TRANSLATE_BASE(chain);
  KorvuEnv_ptr dst = SenvilTranslateBase_get_dst_env(base);
  auto* net = SENVIL_NETWORK_ASYNC(SenvilTranslateBase_get_dst_model(base));
  int syncs = 0;
  for (SenvilSyncIter it = SenvilSyncIter_get_first(net, SENVIL_SYNC_ALL);
       !SenvilSyncIter_is_end(it); it = SenvilSyncIter_get_next(it))
    ++syncs;
  EXPECT_EQ(syncs, 1);
  // Every alphabet gains the stutter value.
  auto* st = compile_env_symb_table(dst);
  node_ptr stutter = sen_vil_utils_get_stutter_event_value(dst);
  for (SenvilNetworkIter p = SenvilNetworkIter_get_first(SENVIL_NETWORK(net), SENVIL_NET_NAMED);
       !SenvilNetworkIter_is_end(p); p = SenvilNetworkIter_get_next(p)) {
    node_ptr event = SenvilNetworkAsync_get_proc_event_var(net, SenvilNetworkIter_get_proc(p));
    bool found = false;
    for (node_ptr v = SymbType_get_enum_type_values(SymbTable_get_var_type(st, event));
         v != nullptr; v = cdr(v))
      found |= car(v) == stutter;
    EXPECT_TRUE(found);
  }
  // Not a pipeline step: no status bit.
  EXPECT_EQ(status() & 16u, 0u);
  SenvilTranslateComp_destroy(chain);
}

TEST_F(SenvilTranslateTest, LocalTimeIsRefusedWithSharedConstraints) {
  ASSERT_TRUE(compile(R"(MODULE main
VAR
  a : M;
  b : M;
INVAR a.x <= b.x
MODULE M
VAR
  x : continuous;
FLOW der(x) = 1
)",
                      false))
      << errors();
  errors();
  EXPECT_EQ(discretize(SENVIL_UNTIME_LOCAL), 1);
  EXPECT_EQ(first_error(),
            "Cannot use local-time semantic when the model contains shared constraints!");
  EXPECT_FALSE(SenvilTranslate_has_hyb2disc(env));
}

// Small networks of counters modulo 3 with events inc and rst (back to 0);
// p0.inc is strongly synchronised with p1.rst, p1.inc with p2.inc.
struct Network {
  int processes;
  std::vector<std::pair<std::pair<int, int>, std::pair<int, int>>> syncs;  // (p, e) <-> (q, f)
};

enum { INC = 0, RST = 1, STUTTER = 2 };

std::string zemo(const Network& net) {
  std::string text = "MODULE main\nVAR\n";
  for (int p = 0; p < net.processes; ++p) text += "  p" + std::to_string(p) + " : Counter;\n";
  for (const auto& [a, b] : net.syncs)
    text += "SYNC p" + std::to_string(a.first) + ", p" + std::to_string(b.first) + " EVENTS " +
            (a.second == INC ? "inc" : "rst") + ", " + (b.second == INC ? "inc" : "rst") + ";\n";
  return text +
         "MODULE Counter\nVAR\n  n : 0..2;\nEVENT inc, rst;\nINIT n = 0\n"
         "TRANS EVENT = inc -> next(n) = (n + 1) mod 3\nTRANS EVENT = rst -> next(n) = 0\n";
}

// The reachable states of the asynchronous network explored explicitly: a
// move gives each process an event or the stutter, synchronised events
// together; interleaving lets only one event or one synchronised pair move.
// The sizes of the breadth-first layers: the states first reached after 0,
// 1, 2, ... steps.
std::vector<double> explore(const Network& net, bool step_semantics) {
  const int n = net.processes;
  std::set<std::vector<int>> seen;
  std::vector<std::vector<int>> layer{std::vector<int>(n, 0)};
  seen.insert(layer.front());
  std::vector<double> sizes;
  while (!layer.empty()) {
    sizes.push_back(static_cast<double>(layer.size()));
    std::vector<std::vector<int>> next_layer;
    for (const std::vector<int>& state : layer) {
      std::vector<int> move(n, STUTTER);
      std::function<void(int)> choose = [&](int p) {
        if (p < n) {
          for (int e : {INC, RST, STUTTER}) {
            move[p] = e;
            choose(p + 1);
          }
          return;
        }
        for (const auto& [a, b] : net.syncs)
          if ((move[a.first] == a.second) != (move[b.first] == b.second)) return;
        if (!step_semantics) {
          // Every moving process must share its event with every other
          // moving one.
          for (int p1 = 0; p1 < n; ++p1)
            for (int p2 = 0; p2 < n; ++p2) {
              if (p1 == p2 || move[p1] == STUTTER || move[p2] == STUTTER) continue;
              bool shared = false;
              for (const auto& [a, b] : net.syncs)
                shared |=
                    (a == std::make_pair(p1, move[p1]) && b == std::make_pair(p2, move[p2])) ||
                    (b == std::make_pair(p1, move[p1]) && a == std::make_pair(p2, move[p2]));
              if (!shared) return;
            }
        }
        std::vector<int> next = state;
        for (int p = 0; p < n; ++p)
          if (move[p] == INC)
            next[p] = (state[p] + 1) % 3;
          else if (move[p] == RST)
            next[p] = 0;
        if (seen.insert(next).second) next_layer.push_back(next);
      };
      choose(0);
    }
    layer = next_layer;
  }
  return sizes;
}

TEST_F(SenvilTranslateTest, SynchronousProductReachesWhatTheNetworkReaches) {
  const Network networks[] = {
      {2, {}},
      {2, {{{0, INC}, {1, RST}}}},
      {3, {{{0, INC}, {1, RST}}, {{1, INC}, {2, INC}}}},
  };
  for (const Network& net : networks)
    for (bool step : {false, true})
      for (bool avoid : {false, true}) {
        KorvuCore_reset(env);
        ASSERT_TRUE(compile(zemo(net), true)) << errors();
        ASSERT_EQ(SenvilTranslate_async2sync(env, step, avoid), 0) << errors();
        ASSERT_EQ(SenvilTranslate_net2mono(env, false), 0) << errors();
        SenvilTranslateComp_ptr chain = SenvilTranslate_get_src2mono(env);
        SenvilTranslateBase_ptr base = SENVIL_TRANSLATE_BASE(chain);
        KorvuEnv_ptr dst = SenvilTranslateBase_get_dst_env(base);
        auto* fsm = static_cast<SexpFsm_ptr>(SenvilTranslateBase_get_dst_model(base));
        auto* builder = fsm_env_builder(dst);
        auto* bdd = enc_env_bdd_encoder(dst);
        BddFsm_ptr machine = FsmBuilder_create_bdd_fsm(
            builder, bdd, fsm, static_cast<TransType>(get_partition_method(node_env_options(dst))));
        std::vector<double> rings;
        for (int d = 0;; ++d) {
          bdd_ptr ring = BddFsm_get_reachable_states_at_distance(machine, d);
          bdd_ptr masked = BddEnc_apply_state_frozen_vars_mask_bdd(bdd, ring);
          const double count = BddEnc_count_states_of_bdd(bdd, masked);
          bdd_free(BddEnc_get_dd_manager(bdd), masked);
          bdd_free(BddEnc_get_dd_manager(bdd), ring);
          if (count == 0) break;
          rings.push_back(count);
        }
        BddFsm_destroy(machine);
        SenvilTranslateComp_destroy(chain);
        EXPECT_EQ(rings, explore(net, step))
            << net.processes << " processes, " << net.syncs.size() << " syncs, step " << step
            << ", avoid stuttering " << avoid;
      }
}

}  // namespace
