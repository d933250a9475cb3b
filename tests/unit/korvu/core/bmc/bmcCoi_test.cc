// Checks under cone of influence: every property checked by BMC commits its
// own determinization layer (with the Boolean companion of its bits) to the
// Boolean, BE and BDD encodings. The layer must leave every encoding before
// it is destroyed, whoever goes first: the property or the core at
// shut-down (run under the address sanitizer, which catches the rest).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "korvu/core/bmc/bmcCheck.h"
#include "korvu/core/bmc/bmcUtils.h"
#include "korvu/core/enc/base/BaseEnc.h"
#include "korvu/core/enc/base/BoolEncClient.h"
#include "korvu/core/enc/bool/BoolEnc.h"
#include "korvu/core/mc/mc.h"
#include "korvu/core/opt/opt.h"
#include "unit/korvu/core/bmc/bmc_setup_test_env.h"

namespace {

// x climbs to 3 and stays; y cycles a, b, c; w counts modulo 8.
const char* const kModel =
    "MODULE main\nVAR x : 0..3; y : {a, b, c}; w : unsigned word[3];\n"
    "INIT x = 0 & y = a & w = 0ud3_0\n"
    "TRANS next(x) = case x < 3 : x + 1; TRUE : x; esac\n"
    "TRANS next(y) = case y = a : b; y = b : c; TRUE : a; esac\n"
    "TRANS next(w) = w + 0ud3_1\n";

class BmcCoiTest : public BmcSetupTestEnv {
 protected:
  void SetUpCoi() {
    build(kModel);
    set_cone_of_influence(opts);
  }

  BaseEnc_ptr bool_enc() { return BASE_ENC(BoolEncClient_get_bool_enc(BOOL_ENC_CLIENT(be_enc()))); }

  // The encodings (Boolean, BE, BDD) that hold the layer.
  std::vector<bool> committed(const char* layer) {
    return {BaseEnc_layer_occurs(bool_enc(), layer),
            BaseEnc_layer_occurs(BASE_ENC(be_enc()), layer),
            BaseEnc_layer_occurs(BASE_ENC(bdd_enc()), layer)};
  }

  // The names of the properties' determinization layers (without their
  // Boolean companions, nor the model's own "determ" layer).
  std::vector<std::string> determ_layers() {
    std::vector<std::string> names;
    NodeList_ptr layers = SymbTable_get_layers(st());
    NODE_LIST_FOREACH(layers, it) {
      const std::string name = SymbLayer_get_name(SYMB_LAYER(NodeList_get_elem_at(layers, it)));
      if (name.rfind("determ_", 0) == 0 && !BoolEnc_is_bool_layer(name.c_str())) {
        names.push_back(name);
      }
    }
    std::sort(names.begin(), names.end());
    return names;
  }
};

const std::vector<bool> kEverywhere = {true, true, true};
const std::vector<bool> kNowhere = {false, false, false};

// Properties outside the database all have the index -1, so they would all
// name their layer determ_-01: each live one gets a layer of its own, the
// verdicts are those of the model, and the shut-down frees everything once.
TEST_F(BmcCoiTest, LivePropertiesOfOneIndexEachHoldTheirOwnLayer) {
  SetUpCoi();
  Prop_ptr invar = property("x <= 3", Prop_Invar);
  ASSERT_EQ(Bmc_GenSolveInvar(env, invar, true, BMC_DUMP_NONE, nullptr), 0);
  EXPECT_EQ(Prop_get_status(invar), Prop_True);
  Prop_ptr bad_invar = property("x < 2", Prop_Invar);
  ASSERT_EQ(Bmc_GenSolveInvar_EenSorensson(env, bad_invar, 4, BMC_DUMP_NONE, nullptr, false), 0);
  EXPECT_EQ(Prop_get_status(bad_invar), Prop_False);
  Prop_ptr ltl = property("G (w != 0ud3_5)", Prop_Ltl);
  ASSERT_EQ(
      Bmc_GenSolveLtl(env, ltl, 6, Bmc_Utils_GetNoLoopback(), true, true, BMC_DUMP_NONE, nullptr),
      0);
  EXPECT_EQ(Prop_get_status(ltl), Prop_False);
  Prop_ptr cyclic = property("G (y = a -> X y = b)", Prop_Ltl);
  ASSERT_EQ(Bmc_GenSolveLtl(env, cyclic, 4, 0, true, true, BMC_DUMP_NONE, nullptr), 0);
  EXPECT_EQ(Prop_get_status(cyclic), Prop_Unchecked);
  // The BDD checks share the encodings with the layers above.
  Prop_ptr by_bdd = property("y != c | x > 0", Prop_Invar);
  Mc_CheckInvar(env, by_bdd);
  EXPECT_EQ(Prop_get_status(by_bdd), Prop_True);

  const std::vector<std::string> expected = {"determ_-01", "determ_-01_1", "determ_-01_2",
                                             "determ_-01_3"};
  EXPECT_EQ(determ_layers(), expected);
  for (const std::string& name : expected) {
    EXPECT_EQ(committed(name.c_str()), kEverywhere) << name;
    EXPECT_EQ(committed((name + "_bool").c_str()), kEverywhere) << name;
  }
  // The second check of a property keeps its machines and its layer.
  Prop_set_status(ltl, Prop_Unchecked);
  ASSERT_EQ(
      Bmc_GenSolveLtl(env, ltl, 6, Bmc_Utils_GetNoLoopback(), true, true, BMC_DUMP_NONE, nullptr),
      0);
  EXPECT_EQ(Prop_get_status(ltl), Prop_False);
  EXPECT_EQ(determ_layers(), expected);
}

// The property owns its layer: releasing it, or destroying the property,
// takes the layer and its companion out of the three encodings and the
// symbol table, so that the next property of the index builds it afresh.
TEST_F(BmcCoiTest, ThePropertyReleasesItsLayerFromEveryEncoding) {
  SetUpCoi();
  Prop_ptr p = property("x <= 3", Prop_Invar);
  Prop_set_index(p, 7);
  Prop_apply_coi_for_bmc(env, p);
  ASSERT_NE(Prop_get_be_fsm(p), nullptr);
  EXPECT_EQ(determ_layers(), std::vector<std::string>({"determ_007"}));
  EXPECT_EQ(committed("determ_007"), kEverywhere);
  EXPECT_EQ(committed("determ_007_bool"), kEverywhere);

  Prop_destroy_coi_for_bmc(p);
  EXPECT_EQ(committed("determ_007"), kNowhere);
  EXPECT_EQ(committed("determ_007_bool"), kNowhere);
  EXPECT_TRUE(determ_layers().empty());
  EXPECT_FALSE(SymbTable_has_layer(st(), "determ_007_bool"));
  // The machines over the layer's variables went with it; a second release
  // has nothing to do.
  EXPECT_EQ(Prop_get_bool_sexp_fsm(p), nullptr);
  EXPECT_EQ(Prop_get_be_fsm(p), nullptr);
  Prop_destroy_coi_for_bmc(p);

  // Checking rebuilds them; destroying the property releases the layer.
  ASSERT_EQ(Bmc_GenSolveInvar(env, p, true, BMC_DUMP_NONE, nullptr), 0);
  EXPECT_EQ(Prop_get_status(p), Prop_True);
  EXPECT_EQ(committed("determ_007"), kEverywhere);
  Prop_destroy(p);
  props.clear();
  EXPECT_EQ(committed("determ_007"), kNowhere);
  EXPECT_TRUE(determ_layers().empty());

  Prop_ptr q = property("x < 2", Prop_Invar);
  Prop_set_index(q, 7);
  ASSERT_EQ(Bmc_GenSolveInvar_EenSorensson(env, q, 4, BMC_DUMP_NONE, nullptr, false), 0);
  EXPECT_EQ(Prop_get_status(q), Prop_False);
  EXPECT_EQ(determ_layers(), std::vector<std::string>({"determ_007"}));
  EXPECT_EQ(committed("determ_007_bool"), kEverywhere);
}

}  // namespace
