// The BddEnc record, shared by the files of the BDD encoding.
#ifndef KORVU_CORE_ENC_BDD_BDD_ENC_PRIVATE_H
#define KORVU_CORE_ENC_BDD_BDD_ENC_PRIVATE_H

#include <list>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "korvu/core/enc/base/BoolEncClient_private.h"
#include "korvu/core/enc/bdd/BddEnc.h"
#include "korvu/core/enc/bdd/BddEncCache.h"

typedef struct SymbLayer_TAG* SymbLayer_ptr;

// The minterm arrays, in the order of the Data model.
enum BddEncMintermArray {
  MINTERM_INPUT = 0,
  MINTERM_STATE,
  MINTERM_NEXT,
  MINTERM_FROZEN,
  MINTERM_STATE_FROZEN,
  MINTERM_ALL,
  MINTERM_ARRAYS
};

struct BddEncPrintFrame {
  NodeList_ptr symbols;  // the caller's
  bool changes_only;
  std::unordered_map<node_ptr, node_ptr> last_values;
};

struct BddEnc_TAG {
  BoolEncClient_TAG parent;
  TypeChecker_ptr type_checker;
  VarsHandler_ptr dd_vars_hndr;
  DDMgr_ptr dd;
  BddEncCache_ptr cache;
  OrdGroups_ptr ord_groups;
  std::unordered_map<SymbLayer_ptr, std::vector<GroupInfo_ptr>> layer2groups;
  std::vector<int> level2index;
  int saved_reord_method;
  int saved_reord_status;
  int reord_locked_num;
  int curr_reorderings;
  int input_vars_num;
  int state_vars_num;
  int frozen_vars_num;
  std::vector<node_ptr> index2name;
  std::unordered_map<node_ptr, int> name2index;
  std::vector<int> current2next;
  std::vector<int> next2current;
  // current2next and next2current over every variable of the manager, as
  // bdd_permute takes them: kept between calls, which would otherwise
  // build them afresh each time (a frontier step's image computation
  // takes two), and built again after any change to the two maps or to
  // index2name (perms_stale) or a new variable of the manager.
  std::vector<int> to_next_perm;
  std::vector<int> to_current_perm;
  bool perms_stale;
  std::vector<bdd_ptr> minterms[MINTERM_ARRAYS];
  std::list<std::pair<int, int>> index_gaps;  // (first index, size), ascending
  int used_levels;                            // top level
  // For the next commit: a new variable -> the variable it goes below.
  std::unordered_map<node_ptr, node_ptr> placement;
  add_ptr input_vars_add;
  add_ptr state_vars_add;
  add_ptr next_state_vars_add;
  add_ptr frozen_vars_add;
  bdd_ptr input_vars_bdd;
  bdd_ptr state_vars_bdd;
  bdd_ptr next_state_vars_bdd;
  bdd_ptr frozen_vars_bdd;
  bdd_ptr state_frozen_vars_bdd;
  std::vector<BddEncPrintFrame*> print_stack;
  bool enforce_constant;
  add_ptr input_vars_mask_add;
  add_ptr state_frozen_vars_mask_add;
  add_ptr state_frozen_input_vars_mask_add;
  bdd_ptr input_vars_mask_bdd;
  bdd_ptr state_frozen_vars_mask_bdd;
  bdd_ptr state_frozen_input_vars_mask_bdd;
  std::unordered_set<add_ptr> failure_checked;  // each holds a reference
  // The last cube asked about by BddEnc_is_var_in_cube (referenced, so the
  // pointer keeps naming the same function) and its support as a flag per
  // DD index: a trace step asks about every symbol with the same cube.
  add_ptr support_cube;
  std::vector<char> support_cube_indices;
};

void bdd_enc_lock_reordering(BddEnc_ptr self);
void bdd_enc_unlock_reordering(BddEnc_ptr self);
// A new list of the Boolean variables of the layers, in the order of the
// option "vars_order_type"; *interleaved tells bits were interleaved
// across more than one layer.
NodeList_ptr bdd_enc_get_vars_list(BddEnc_ptr self, NodeList_ptr layers, bool* interleaved);

// The environment, node manager and symbol table the encoding works in.
KorvuEnv_ptr bdd_enc_env_of(const BddEnc_ptr self);
NodeMgr_ptr bdd_enc_nodes_of(const BddEnc_ptr self);
SymbTable_ptr bdd_enc_table_of(const BddEnc_ptr self);

#endif
