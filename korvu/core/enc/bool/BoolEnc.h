// BoolEnc: the Boolean encoding of the finite-domain and word variables of
// a symbol table into bit variables BIT(v, i), declared in a companion
// layer named after each committed layer with the suffix "_bool".
#ifndef KORVU_CORE_ENC_BOOL_BOOL_ENC_H
#define KORVU_CORE_ENC_BOOL_BOOL_ENC_H

#include "korvu/core/enc/base/BaseEnc.h"
#include "korvu/core/set/Set.h"

typedef struct BoolEnc_TAG* BoolEnc_ptr;
typedef struct BitValues_TAG* BitValues_ptr;

#define BOOL_ENC(x) (reinterpret_cast<BoolEnc_ptr>(x))

BoolEnc_ptr BoolEnc_create(SymbTable_ptr symb_table);
void BoolEnc_destroy(BoolEnc_ptr self);
const char* BoolEnc_scalar_layer_to_bool_layer(const BoolEnc_ptr self, const char* layer_name);
bool BoolEnc_is_bool_layer(const char* layer_name);

bool BoolEnc_is_var_bit(const BoolEnc_ptr self, node_ptr name);
bool BoolEnc_is_var_scalar(const BoolEnc_ptr self, node_ptr name);
node_ptr BoolEnc_get_var_encoding(const BoolEnc_ptr self, node_ptr name);
node_ptr BoolEnc_get_scalar_var_from_bit(const BoolEnc_ptr self, node_ptr name);
int BoolEnc_get_index_from_bit(const BoolEnc_ptr self, node_ptr name);
node_ptr BoolEnc_make_var_bit(const BoolEnc_ptr self, node_ptr var, int index);
// A new list (the caller's) of the bits of the variable.
NodeList_ptr BoolEnc_get_var_bits(const BoolEnc_ptr self, node_ptr name);
node_ptr BoolEnc_get_var_mask(const BoolEnc_ptr self, node_ptr name);
node_ptr BoolEnc_get_value_from_var_bits(const BoolEnc_ptr self, const BitValues_ptr bit_values);
node_ptr BoolEnc_get_values_bool_encoding(const BoolEnc_ptr self, node_ptr values, Set_t* bits);

// One value per bit of one variable: 0 false, 1 true, 2 unassigned.
enum BitValue { BIT_VALUE_FALSE = 0, BIT_VALUE_TRUE = 1, BIT_VALUE_DONTCARE = 2 };

BitValues_ptr BitValues_create(BoolEnc_ptr enc, node_ptr var);
void BitValues_destroy(BitValues_ptr self);
unsigned int BitValues_get_size(const BitValues_ptr self);
node_ptr BitValues_get_scalar_var(const BitValues_ptr self);
NodeList_ptr BitValues_get_bits(const BitValues_ptr self);
void BitValues_reset(BitValues_ptr self);
BitValue BitValues_get(const BitValues_ptr self, unsigned int index);
void BitValues_set(BitValues_ptr self, unsigned int index, BitValue value);
void BitValues_set_from_expr(BitValues_ptr self, unsigned int index, node_ptr expr);
BitValue BitValues_get_value_from_expr(const BitValues_ptr self, node_ptr expr);
void BitValues_set_from_values_list(BitValues_ptr self, const BoolEnc_ptr enc, node_ptr vals);

#endif
