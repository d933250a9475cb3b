// Symbol names and expressions read from strings.
#ifndef KORVU_CORE_COMPILE_COMPILE_UTIL_H
#define KORVU_CORE_COMPILE_COMPILE_UTIL_H

#include <unordered_map>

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
// A formula whose atoms hold no temporal operator, so that no engine meets
// one there: next over a formula with temporal operators is that formula
// one step later, X, and an atom that chooses by a temporal formula (or a
// choice between formulas) becomes the choice over the atom with each value
// in its place. next over state expressions and other choices are left as
// they are.
node_ptr Compile_temporal_out_of_atoms(KorvuEnv_ptr env, node_ptr formula);
// What the spelling of temporal defines learnt of an expression's nodes,
// kept by a caller that spells many expressions of one symbol table.
struct CompileTemporalDefines {
  std::unordered_map<node_ptr, bool> temporal;
  std::unordered_map<node_ptr, node_ptr> spelled;
};
// The flattened expression with each define it names whose body holds a
// temporal operator, there or in the defines the body names, spelled out.
// Such a body is evaluated in the model, where the property's own
// rewritings do not reach it: spelled out, its temporal operators are the
// property's. Other defines are left as names.
node_ptr Compile_spell_temporal_defines(SymbTable_ptr st, node_ptr expr,
                                        CompileTemporalDefines* memo = nullptr);
Set_t Compile_make_sorted_vars_list_from_order(SymbTable_ptr st, NodeList_ptr vars,
                                               NodeList_ptr order);

#endif
