// Data structures of the SBMC engines: the per-environment unique-id
// counter of generated names, a pointer-keyed open-addressing table, a
// pointer stack and a set of expression nodes.
#ifndef KORVU_CORE_BMC_SBMC_SBMC_STRUCTS_H
#define KORVU_CORE_BMC_SBMC_SBMC_STRUCTS_H

#include <cstdint>

#include "korvu/core/node/node.h"
#include "korvu/core/utils/assoc.h"

typedef struct KorvuEnv_TAG* KorvuEnv_ptr;

void SBmc_Init(KorvuEnv_ptr env);
void SBmc_Quit(KorvuEnv_ptr env);

void sbmc_reset_unique_id(KorvuEnv_ptr env);
void sbmc_increment_unique_id(KorvuEnv_ptr env);
int sbmc_get_unique_id(KorvuEnv_ptr env);

struct Bmc_Hash_Entry {
  node_ptr key;
  int32_t value;
};
typedef struct Bmc_Hash_TAG {
  uint32_t capacity;
  uint32_t count;
  Bmc_Hash_Entry* slots;
} * Bmc_Hash;

Bmc_Hash Bmc_Hash_new_htable(KorvuEnv_ptr env);
void Bmc_Hash_insert(Bmc_Hash table, node_ptr key, int value);
// -1 when the key is absent.
int Bmc_Hash_find(Bmc_Hash table, node_ptr key);
unsigned Bmc_Hash_size(Bmc_Hash table);
void Bmc_Hash_delete_table(Bmc_Hash table);

typedef struct Bmc_Stack_TAG {
  uint32_t capacity;
  uint32_t size;
  node_ptr* items;
} * Bmc_Stack;

Bmc_Stack Bmc_Stack_new_stack(KorvuEnv_ptr env);
void Bmc_Stack_push(Bmc_Stack stack, node_ptr item);
node_ptr Bmc_Stack_pop(Bmc_Stack stack);
node_ptr Bmc_Stack_top(Bmc_Stack stack);
unsigned Bmc_Stack_size(Bmc_Stack stack);
void Bmc_Stack_delete(Bmc_Stack stack);

hash_ptr sbmc_set_create();
void sbmc_set_destroy(hash_ptr set);
void sbmc_set_insert(hash_ptr set, node_ptr node);
bool sbmc_set_is_in(hash_ptr set, node_ptr node);

#endif
