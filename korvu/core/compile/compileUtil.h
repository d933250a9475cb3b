// Symbol names and expressions read from strings.
#ifndef KORVU_CORE_COMPILE_COMPILE_UTIL_H
#define KORVU_CORE_COMPILE_COMPILE_UTIL_H

#include "korvu/core/node/node.h"
#include "korvu/core/set/Set.h"
#include "korvu/core/utils/NodeList.h"

typedef struct SymbTable_TAG* SymbTable_ptr;
typedef struct string_TAG* string_ptr;

node_ptr sym_intern(KorvuEnv_ptr env, const char* text);
node_ptr sym_intern_from_ustring(KorvuEnv_ptr env, string_ptr text);
bool sym_names_are_equal(KorvuEnv_ptr env, node_ptr a, node_ptr b);
node_ptr Compile_Util_symbol_from_expr(KorvuEnv_ptr env, node_ptr expr, const char* prefix,
                                       const char* suffix);
node_ptr Compile_compile_simpwff_from_string(KorvuEnv_ptr env, SymbTable_ptr st, const char* str);
node_ptr Compile_compile_nextwff_from_string(KorvuEnv_ptr env, SymbTable_ptr st, const char* str);
node_ptr Compile_compile_spec_from_string(KorvuEnv_ptr env, SymbTable_ptr st, const char* str,
                                          int prop_type);
node_ptr Compile_pop_distrib_ops(KorvuEnv_ptr env, node_ptr formula);
node_ptr Compile_remove_ltl_bop(KorvuEnv_ptr env, node_ptr formula);
// next over a formula with temporal operators is that formula one step
// later: it becomes X, so that no engine meets a temporal operator inside
// an atom. next over state expressions is left as it is.
node_ptr Compile_next_over_temporal_to_x(KorvuEnv_ptr env, node_ptr formula);
Set_t Compile_make_sorted_vars_list_from_order(SymbTable_ptr st, NodeList_ptr vars,
                                               NodeList_ptr order);

#endif
