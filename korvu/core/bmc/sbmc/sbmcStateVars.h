// Records of the incremental SBMC encoding: the variables one problem
// introduces, and what the tableau knows of each subformula.
#ifndef KORVU_CORE_BMC_SBMC_SBMC_STATE_VARS_H
#define KORVU_CORE_BMC_SBMC_SBMC_STATE_VARS_H

#include <cstdio>

#include "korvu/core/be/be.h"
#include "korvu/core/node/node.h"
#include "korvu/core/utils/array.h"
#include "korvu/core/utils/assoc.h"
#include "korvu/core/utils/list.h"

typedef struct KorvuEnv_TAG* KorvuEnv_ptr;

// Filled step by step through the setters after creation. The record owns its seven lists but not
// the nodes in them.
typedef struct state_vars_struct_TAG {
  // Kept because printing needs the node printer of the environment.
  KorvuEnv_ptr env;
  lsList trans_state_vars;
  // Translation variables are split by depth: those of depth 0 here, those of any greater depth in
  // the next list.
  lsList translation_vars_pd0;
  lsList translation_vars_pdx;
  lsList translation_vars_aux;
  // This variable and the two after it are null until set.
  node_ptr l_var;
  node_ptr LoopExists_var;
  node_ptr LastState_var;
  lsList formula_state_vars;
  lsList formula_input_vars;
  lsList simple_path_system_vars;
} * state_vars_struct_ptr;

// The result belongs to the caller, who ends it with sbmc_state_vars_destroy.
state_vars_struct_ptr sbmc_state_vars_create(KorvuEnv_ptr env);
void sbmc_state_vars_destroy(state_vars_struct_ptr svs);
void sbmc_state_vars_print(state_vars_struct_ptr svs, FILE* out);

// Declares the accessor pairs that a matching macro in the source file defines. A new field needs
// a line in both places.
#define SBMC_STATE_VARS_LIST(field)                                    \
  lsList sbmc_state_vars_get_##field(const state_vars_struct_ptr ssv); \
  void sbmc_state_vars_set_##field(const state_vars_struct_ptr ssv, lsList list);
SBMC_STATE_VARS_LIST(trans_state_vars)
SBMC_STATE_VARS_LIST(translation_vars_pd0)
SBMC_STATE_VARS_LIST(translation_vars_pdx)
SBMC_STATE_VARS_LIST(translation_vars_aux)
SBMC_STATE_VARS_LIST(formula_state_vars)
SBMC_STATE_VARS_LIST(formula_input_vars)
SBMC_STATE_VARS_LIST(simple_path_system_vars)
#undef SBMC_STATE_VARS_LIST
#define SBMC_STATE_VARS_NODE(field)                                      \
  node_ptr sbmc_state_vars_get_##field(const state_vars_struct_ptr ssv); \
  void sbmc_state_vars_set_##field(const state_vars_struct_ptr ssv, node_ptr var);
SBMC_STATE_VARS_NODE(l_var)
SBMC_STATE_VARS_NODE(LoopExists_var)
SBMC_STATE_VARS_NODE(LastState_var)
#undef SBMC_STATE_VARS_NODE

typedef struct sbmc_node_info_TAG {
  // Fixes the length of the arrays below: a past depth of 2 means 3 entries, for depths 0 to 2.
  unsigned past_depth;
  node_ptr* trans_vars;  // past_depth + 1 entries, or null
  array_t* trans_bes;    // per time index: an array of past_depth + 1 BEs
  // Null, like aux_G_node, until one is set.
  node_ptr aux_F_node;
  node_ptr aux_G_node;
} sbmc_node_info;

sbmc_node_info* sbmc_alloc_node_info();
void sbmc_node_info_free(sbmc_node_info* info);
unsigned sbmc_node_info_get_past_depth(sbmc_node_info* h);
void sbmc_node_info_set_past_depth(sbmc_node_info* h, unsigned s);
node_ptr* sbmc_node_info_get_trans_vars(sbmc_node_info* h);
// The array is taken over and released with the info, so it must come from ALLOC and belong to no
// other info.
void sbmc_node_info_set_past_trans_vars(sbmc_node_info* h, node_ptr* s);
array_t* sbmc_node_info_get_trans_bes(sbmc_node_info* h);
void sbmc_node_info_set_trans_bes(sbmc_node_info* h, array_t* s);
node_ptr sbmc_node_info_get_aux_F_node(sbmc_node_info* h);
void sbmc_node_info_set_aux_F_node(sbmc_node_info* h, node_ptr s);
node_ptr sbmc_node_info_get_aux_G_node(sbmc_node_info* h);
void sbmc_node_info_set_aux_G_node(sbmc_node_info* h, node_ptr s);

hash_ptr sbmc_node_info_assoc_create();
void sbmc_node_info_assoc_insert(hash_ptr a, node_ptr n, sbmc_node_info* i);
// Null when the node has no info.
sbmc_node_info* sbmc_node_info_assoc_find(hash_ptr a, node_ptr n);
// Frees the infos as well and sets the caller's handle to null.
void sbmc_node_info_assoc_free(hash_ptr* a);

// Either of prefix and postfix may be null and is then left out.
void sbmc_print_node(KorvuEnv_ptr env, FILE* out, const char* prefix, node_ptr node,
                     const char* postfix);
void sbmc_print_node_list(KorvuEnv_ptr env, FILE* out, lsList l);

#endif
