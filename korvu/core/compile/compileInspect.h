// Showing a compiled model to the user: variables and defines with their
// types, summaries by type, and the Boolean model.
#ifndef KORVU_CORE_COMPILE_COMPILE_INSPECT_H
#define KORVU_CORE_COMPILE_COMPILE_INSPECT_H

#include <cstdio>

#include "korvu/core/node/node.h"

typedef struct SymbTable_TAG* SymbTable_ptr;
typedef struct SymbType_TAG* SymbType_ptr;
typedef struct OStream_TAG* OStream_ptr;
typedef struct NodeList_TAG* NodeList_ptr;

// A hash-consed node standing for the declared type: equal types give the
// identical node.
node_ptr Compile_get_var_type(KorvuEnv_ptr env, SymbType_ptr type);
// The type and a newline; `width` limits an enumeration's values (0: all).
void Compile_print_type(KorvuEnv_ptr env, OStream_ptr out, node_ptr ntype, int width);
void Compile_print_summary(KorvuEnv_ptr env, OStream_ptr out, SymbTable_ptr st, NodeList_ptr names,
                           const char* title, bool limited);
void Compile_show_vars(KorvuEnv_ptr env, bool total, bool defines, bool list_only, bool state,
                       bool frozen, bool input, OStream_ptr out, bool verbose);
// The Boolean model as one flat module into `out` (not closed); `name` is
// for messages only. 0 on success, 1 when the writing failed.
int Compile_write_model_flat_bool(KorvuEnv_ptr env, const char* name, FILE* out);

#endif
