// BaseEnc: the abstract encoding over a symbol table, with the layers
// committed to it. Subclasses commit and remove layers through the two
// virtual operations.
#ifndef KORVU_CORE_ENC_BASE_BASE_ENC_H
#define KORVU_CORE_ENC_BASE_BASE_ENC_H

#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/utils/NodeList.h"
#include "korvu/core/utils/array.h"

typedef struct BaseEnc_TAG* BaseEnc_ptr;
typedef struct TypeChecker_TAG* TypeChecker_ptr;

#define BASE_ENC(x) (reinterpret_cast<BaseEnc_ptr>(x))

void BaseEnc_destroy(BaseEnc_ptr self);
SymbTable_ptr BaseEnc_get_symb_table(const BaseEnc_ptr self);
TypeChecker_ptr BaseEnc_get_type_checker(const BaseEnc_ptr self);
bool BaseEnc_layer_occurs(const BaseEnc_ptr self, const char* layer_name);
NodeList_ptr BaseEnc_get_committed_layers(const BaseEnc_ptr self);
// The names of the committed layers in list order; owned by the encoding
// and valid until the next commit or removal.
const array_t* BaseEnc_get_committed_layer_names(BaseEnc_ptr self);

void BaseEnc_commit_layer(BaseEnc_ptr self, const char* layer_name);
void BaseEnc_remove_layer(BaseEnc_ptr self, const char* layer_name);
// Commit (remove) every named layer not yet committed (committed); the
// number of layers committed (removed).
int BaseEnc_commit_layers(BaseEnc_ptr self, const array_t* layer_names);
int BaseEnc_commit_layers_list(BaseEnc_ptr self, NodeList_ptr layers);
int BaseEnc_remove_layers(BaseEnc_ptr self, const array_t* layer_names);

#endif
