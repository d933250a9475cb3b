// The encodings package: the three global encodings of an environment, the
// names of the variable-ordering kinds and static order heuristics, and the
// initial BDD order.
#ifndef KORVU_CORE_ENC_ENC_H
#define KORVU_CORE_ENC_ENC_H

#include "korvu/core/node/node.h"
#include "korvu/core/utils/NodeList.h"

typedef struct SymbTable_TAG* SymbTable_ptr;
typedef struct StreamMgr_TAG* StreamMgr_ptr;
typedef struct BddEnc_TAG* BddEnc_ptr;

enum VarsOrdType {
  VARS_ORD_INPUTS_BEFORE = 0,
  VARS_ORD_INPUTS_AFTER = 1,
  VARS_ORD_TOPOLOGICAL = 2,
  VARS_ORD_INPUTS_BEFORE_BI = 3,
  VARS_ORD_INPUTS_AFTER_BI = 4,
  VARS_ORD_TOPOLOGICAL_BI = 5,
  VARS_ORD_UNKNOWN = 6,
};

enum BddSohEnum {
  BDD_STATIC_ORDER_HEURISTICS_NONE = 0,
  BDD_STATIC_ORDER_HEURISTICS_BASIC = 1,
  BDD_STATIC_ORDER_HEURISTICS_ERROR = 2,
};

void Enc_init_encodings(KorvuEnv_ptr env);
void Enc_init_bool_encoding(KorvuEnv_ptr env);
void Enc_init_bdd_encoding(KorvuEnv_ptr env, const char* input_order_file_name);
void Enc_init_be_encoding(KorvuEnv_ptr env);
void Enc_quit_encodings(KorvuEnv_ptr env);

const char* Enc_vars_ord_to_string(VarsOrdType vot);
VarsOrdType Enc_string_to_vars_ord(const char* str, StreamMgr_ptr streams);
const char* Enc_get_valid_vars_ord_types();
const char* Enc_bdd_static_order_heuristics_to_string(BddSohEnum h);
BddSohEnum Enc_string_to_bdd_static_order_heuristics(const char* str);
const char* Enc_get_valid_bdd_static_order_heuristics();
int Enc_clean_evaluation_cache(KorvuEnv_ptr unused, BddEnc_ptr enc);

// Inserts a Boolean variable into a list kept in descending bit-number
// order for bit interleaving (non-bit variables first). The cache is the
// caller's chain of cells, null at the start, freed with free_list.
void Enc_append_bit_to_sorted_list(SymbTable_ptr symb_table, NodeList_ptr list, node_ptr var,
                                   node_ptr* sorting_cache);

#endif
