// Translation maps: both directions of each kind, composed chains that drop
// what a later step drops, flattening and expression translation.
#include "senvil/core/translate/SenvilTranslateMap.h"

#include <gtest/gtest.h>

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/utils/UStringMgr.h"
#include "korvu/core/utils/utils_env.h"
#include "korvu/core/wff/ExprMgr.h"
#include "korvu/core/wff/wff_env.h"
#include "senvil/core/utils/SenvilEnvUtils.h"
#include "tabri/core/abstraction/utils/e2e.h"
#include "tests/unit/senvil/core/parser/zemo_env.h"

namespace {

// Checks a translation map as a store of symbol and property pairs, as a link in a composed chain,
// and as the renaming used to translate expressions. Atoms made in the fixture's environment serve
// as keys and values, so lookups are judged by comparing pointers. A composed map is built from a
// list of plain maps and queried through the same lookup calls. The last test adds a second
// environment, into which nodes are ported before they are compared.
class SenvilTranslateMapTest : public ZemoEnvTest {
 protected:
  node_ptr atom(const char* text) {
    return NodeMgr_find_node(node_env_node_mgr(env), ATOM,
                             NODE_PTR(UStringMgr_find_string(utils_env_string_mgr(env), text)),
                             nullptr);
  }
};

TEST_F(SenvilTranslateMapTest, EachKindMapsBothWaysAndALaterPairReplaces) {
  SenvilTranslateMap_ptr map = SenvilTranslateMap_create();
  node_ptr a = atom("a"), b = atom("b"), c = atom("c");
  // The test only compares these addresses and never reads a property through them, so plain atoms
  // can pose as properties.
  auto* p = reinterpret_cast<Prop_ptr>(a);
  auto* q = reinterpret_cast<Prop_ptr>(b);
  SenvilTranslateMap_add_symb_bijection(map, a, b);
  SenvilTranslateMap_add_prop_bijection(map, p, q);
  EXPECT_EQ(SenvilTranslateMap_get_dst_symbol(map, a), b);
  EXPECT_EQ(SenvilTranslateMap_get_src_symbol(map, SenvilTranslateMap_get_dst_symbol(map, a)), a);
  EXPECT_EQ(SenvilTranslateMap_get_dst_prop(map, p), q);
  EXPECT_EQ(SenvilTranslateMap_get_src_prop(map, q), p);
  // Kinds do not mix.
  EXPECT_EQ(SenvilTranslateMap_get_dst_trace(map, reinterpret_cast<Trace_ptr>(a)), nullptr);
  // Adding a again with c replaces b as its image, so the removal below has to name the pair (a,
  // c), and it clears both directions.
  SenvilTranslateMap_add_symb_bijection(map, a, c);
  EXPECT_EQ(SenvilTranslateMap_get_dst_symbol(map, a), c);
  SenvilTranslateMap_remove_symb_bijection(map, a, c);
  EXPECT_EQ(SenvilTranslateMap_get_dst_symbol(map, a), nullptr);
  EXPECT_EQ(SenvilTranslateMap_get_src_symbol(map, c), nullptr);
  SenvilTranslateMap_destroy(map);
}

TEST_F(SenvilTranslateMapTest, AComposedMapChainsAndDropsWhatALaterStepDrops) {
  node_ptr x = atom("x"), y = atom("y"), z = atom("z"), gone = atom("gone"), mid = atom("mid");
  SenvilTranslateMap_ptr first = SenvilTranslateMap_create();
  SenvilTranslateMap_ptr second = SenvilTranslateMap_create();
  SenvilTranslateMap_add_symb_bijection(first, x, y);
  SenvilTranslateMap_add_symb_bijection(second, y, z);
  SenvilTranslateMap_add_symb_bijection(first, gone, mid);  // the second step drops mid
  Olist_ptr maps = Olist_create();
  Olist_append(maps, first);
  Olist_append(maps, second);
  SenvilTranslateCompMap_ptr comp = SenvilTranslateCompMap_create(maps);
  // The chain is queried long after this, so it must not depend on the caller's list.
  Olist_destroy(maps);
  SenvilTranslateMap_ptr chain = SENVIL_TRANSLATE_MAP(comp);
  EXPECT_EQ(SenvilTranslateMap_get_dst_symbol(chain, x), z);
  EXPECT_EQ(SenvilTranslateMap_get_src_symbol(chain, z), x);
  EXPECT_EQ(SenvilTranslateMap_get_dst_symbol(chain, gone), nullptr);
  // A failed lookup caches nothing: the chain answers once the step maps it.
  SenvilTranslateMap_add_symb_bijection(second, mid, gone);
  // The path is now gone -> mid in the first map and mid -> gone in the second, so the result
  // equals the key.
  EXPECT_EQ(SenvilTranslateMap_get_dst_symbol(chain, gone), gone);

  // Flattened after an update, the plain copy answers both ways alone.
  SenvilTranslateCompMap_update(comp);
  SenvilTranslateMap_ptr flat = SenvilTranslateMap_copy_assoc(chain);
  EXPECT_EQ(SenvilTranslateMap_get_dst_symbol(flat, x), z);
  EXPECT_EQ(SenvilTranslateMap_get_src_symbol(flat, z), x);
  Vector_ptr keys = SenvilTranslateMap_get_obj_vec(flat, SENVIL_MAP_SYMBOL, false);
  // The two pairs are x with z and gone with gone; the intermediate y and mid do not appear as
  // extra entries.
  EXPECT_EQ(keys->size, 2u);
  Vector_destroy(keys);
  SenvilTranslateMap_destroy(flat);
  SenvilTranslateCompMap_destroy(comp);
  // Destroying the chain leaves its steps alone: the test still owns both maps and releases them
  // after it.
  SenvilTranslateMap_destroy(second);
  SenvilTranslateMap_destroy(first);

  Olist_ptr empty = Olist_create();
  SenvilTranslateCompMap_ptr none = SenvilTranslateCompMap_create(empty);
  Olist_destroy(empty);
  // A chain without steps maps nothing; it does not act as the identity.
  EXPECT_EQ(SenvilTranslateMap_get_dst_symbol(SENVIL_TRANSLATE_MAP(none), x), nullptr);
  SenvilTranslateCompMap_destroy(none);
}

TEST_F(SenvilTranslateMapTest, ExpressionsAreTranslatedIntoTheDestination) {
  cmp_struct_ptr state = nullptr;
  KorvuEnv_ptr dst = sen_vil_env_utils_create(env, &state);
  auto* em = wff_env_expr_mgr(env);
  auto* dst_em = wff_env_expr_mgr(dst);
  node_ptr a = atom("a"), b = atom("b");
  SenvilTranslateMap_ptr map = SenvilTranslateMap_create();
  // The map's value must already be a node of the destination environment, so the atom is ported
  // before it is added.
  node_ptr renamed = E2E_port_node(env, dst, atom("renamed"));
  SenvilTranslateMap_add_symb_bijection(map, a, renamed);
  node_ptr out =
      SenvilTranslateMap_trans_expr(map, env, dst, ExprMgr_and(em, a, ExprMgr_not(em, b)));
  // Here a & !b becomes renamed & !b: a goes through the map, while b has no pair and is carried
  // over under its own name. Pointer equality works because the destination's manager returns the
  // same node for the same expression.
  EXPECT_EQ(out, ExprMgr_and(dst_em, renamed, ExprMgr_not(dst_em, E2E_port_node(env, dst, b))));
  SenvilTranslateMap_destroy(map);
  sen_vil_env_utils_destroy(dst, state);
}

}  // namespace
