// The contract tool's symbol tables, and the merge of layers of one table
// into another under a context.
#ifndef TESK_CORE_UTILS_TESK_SYMB_TABLE_H
#define TESK_CORE_UTILS_TESK_SYMB_TABLE_H

#include "korvu/core/compile/FlatHierarchy.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/utils/Olist.h"

typedef SymbTable_ptr TeskSymbTable_ptr;

TeskSymbTable_ptr TeskSymbTable_create(KorvuEnv_ptr env);
void TeskSymbTable_destroy(TeskSymbTable_ptr self);
// The name, simplified, resolved in the context: the name under which the
// table declares it (or would declare it).
node_ptr TeskSymbTable_resolve_symbol(TeskSymbTable_ptr self, node_ptr name, node_ptr context);

// A new flat hierarchy over the table that only lists its state, input and
// frozen variables, in the table's order; every section is empty.
FlatHierarchy_ptr ts_create_flat_hierarchy_with_language(KorvuEnv_ptr env, SymbTable_ptr st);

// Copies every symbol of the source layers (a list of SymbLayer_ptr) into
// dst, each name put in the context. The target is dst_layer, or a new
// layer of the source layer's name, policy and class. With check set a
// symbol the layer cannot declare is skipped; without, declaring it is an
// error of the symbol table. Returns 0.
int Tesk_merge_symb_tables(SymbTable_ptr dst, SymbTable_ptr src, Olist_ptr src_layers,
                           SymbLayer_ptr dst_layer, node_ptr context, Set_t skip, bool check);

#endif
