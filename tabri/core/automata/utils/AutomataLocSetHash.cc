/*
 * Maps a set of locations to one location by computing a canonical decision tree for the set and
 * using its address as the table key. Creation declares a scratch variable over the id range,
 * commits it to the Boolean encoding and keeps the resulting encoding tree. Each insertion or
 * lookup walks that tree, replacing id leaves by membership bits. The encoding is used for node
 * access and for the final layer removal, so it must outlive the hash.
 */
#include "tabri/core/automata/utils/AutomataLocSetHash.h"

#include <string>

#include "korvu/core/compile/compileTypes.h"
#include "korvu/core/compile/symb_table/SymbLayer.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/compile/symb_table/SymbType.h"
#include "korvu/core/enc/base/BaseEnc.h"
#include "korvu/core/enc/bool/BoolEnc.h"
#include "korvu/core/node/node.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/node/node_kinds.h"
#include "korvu/core/utils/EnvObject.h"
#include "korvu/core/utils/UStringMgr.h"
#include "korvu/core/utils/assoc.h"
#include "korvu/core/utils/invalid_code.h"
#include "korvu/core/utils/util.h"
#include "korvu/core/utils/utils_env.h"
#include "tabri/core/automata/utils/AutomataLocSet.h"

struct AutomataLocSetHash_TAG {
  int max_id;
  node_ptr encoding;  // the scratch variable's encoding tree
  SymbLayer_ptr layer;
  hash_ptr table;  // key node to location
  BoolEnc_ptr enc;
};

namespace {

NodeMgr_ptr nodes_of(AutomataLocSetHash_ptr self) {
  return node_env_node_mgr(EnvObject_get_environment(ENV_OBJECT(self->enc)));
}

// Rebuilds the encoding tree bottom-up with 1 or 0 at the leaves. For a subtree choosing between
// ids 2 and 3, the set {2} gives a choice between 1 and 0, while {2, 3} gives 1 on both sides and
// collapses to the single node 1.
node_ptr key_of(AutomataLocSetHash_ptr self, NodeMgr_ptr nodes, node_ptr tree,
                AutomataLocSet_ptr set) {
  auto bit = [&](bool holds) {
    return NodeMgr_find_node(nodes, NUMBER, NODE_FROM_INT(holds ? 1 : 0), nullptr);
  };
  switch (node_get_type(tree)) {
    case NUMBER:
      // The leaf is looked up again to get the shared NUMBER node, the form in which the set
      // stores its ids.
      return bit(AutomataLocSet_is_member_from_id_node(
          set, NodeMgr_find_node(nodes, NUMBER, car(tree), nullptr)));
    case BOOLEAN:
      return bit(AutomataLocSet_is_member_from_id(set, 1));
    case IFTHENELSE: {
      node_ptr branch = car(tree);
      node_ptr then_key = key_of(self, nodes, cdr(branch), set);
      node_ptr else_key = key_of(self, nodes, cdr(tree), set);
      // Comparing pointers is enough because both keys are hash-consed. Dropping the redundant
      // test keeps the key reduced, with no node whose two branches agree.
      if (then_key == else_key) return then_key;
      return NodeMgr_find_node(nodes, IFTHENELSE,
                               NodeMgr_find_node(nodes, COLON, car(branch), then_key), else_key);
    }
    default:
      UTIL_REACHED_INVALID_CODE();
  }
}

}  // namespace

AutomataLocSetHash_ptr AutomataLocSetHash_create(BoolEnc_ptr enc, int max_id) {
  KorvuEnv_ptr env = EnvObject_get_environment(ENV_OBJECT(enc));
  NodeMgr_ptr nodes = node_env_node_mgr(env);
  SymbTable_ptr st = BaseEnc_get_symb_table(BASE_ENC(enc));
  // The layer outlives earlier hashes in the symbol table, so it is reused when present and
  // created only the first time.
  SymbLayer_ptr layer = SymbTable_get_layer(st, AUTOMATA_LOC_HASH_LAYER);
  if (layer == nullptr) {
    layer = SymbTable_create_layer(st, AUTOMATA_LOC_HASH_LAYER, SYMB_LAYER_POS_DEFAULT);
  }
  SymbType_ptr type =
      SymbType_create(env, SYMB_TYPE_ENUM, CompileFlatten_expand_range(env, 0, max_id));
  auto* strings = utils_env_string_mgr(env);
  node_ptr var = nullptr;
  // Variables of earlier hashes stay declared, so the suffix counts up from 0 until a name is
  // free: with 0 and 1 taken, the new variable gets 2.
  for (int i = 0;; ++i) {
    const std::string name = "__AUTOMATA_LOC_HASH_VAR__" + std::string("_") + std::to_string(i);
    var = NodeMgr_find_node(
        nodes, ATOM, reinterpret_cast<node_ptr>(UStringMgr_find_string(strings, name.c_str())),
        nullptr);
    if (SymbLayer_can_declare_var(layer, var)) break;
  }
  // The order matters: the variable must be declared in the layer before the layer is committed,
  // and only after the commit does the encoding hold a tree for it to fetch below.
  SymbLayer_declare_state_var(layer, var, type);
  BaseEnc_commit_layer(BASE_ENC(enc), AUTOMATA_LOC_HASH_LAYER);

  AutomataLocSetHash_ptr self = ALLOC(AutomataLocSetHash_TAG, 1);
  self->max_id = max_id;
  self->encoding = BoolEnc_get_var_encoding(enc, var);
  self->layer = layer;
  self->table = new_assoc();
  self->enc = enc;
  return self;
}

void AutomataLocSetHash_destroy(AutomataLocSetHash_ptr self) {
  BaseEnc_remove_layer(BASE_ENC(self->enc), AUTOMATA_LOC_HASH_LAYER);
  free_assoc(self->table);
  FREE(self);
}

// Equal sets give the same node.
static node_ptr AutomataLocSetHash_key(AutomataLocSetHash_ptr self, AutomataLocSet_ptr set) {
  return key_of(self, nodes_of(self), self->encoding, set);
}

void AutomataLocSetHash_insert(AutomataLocSetHash_ptr self, AutomataLocSet_ptr set,
                               AutomataLoc_ptr loc) {
  insert_assoc(self->table, AutomataLocSetHash_key(self, set), loc);
}

AutomataLoc_ptr AutomataLocSetHash_find(AutomataLocSetHash_ptr self, AutomataLocSet_ptr set) {
  return static_cast<AutomataLoc_ptr>(find_assoc(self->table, AutomataLocSetHash_key(self, set)));
}

// Relies on stored locations being non-null; a set mapped to null would read as absent.
bool AutomataLocSetHash_has_key(AutomataLocSetHash_ptr self, AutomataLocSet_ptr set) {
  return AutomataLocSetHash_find(self, set) != nullptr;
}
