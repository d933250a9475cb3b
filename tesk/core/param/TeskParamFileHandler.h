// The values that a parameter-assignment file (or the same text given on the
// command line) gives to the architecture parameters, keyed by the instance
// path of each parameter from the system component. During instantiation it
// follows the descent into the instance tree, records which values were
// taken, which parameters still lack one and which need none.
#ifndef TESK_CORE_PARAM_TESK_PARAM_FILE_HANDLER_H
#define TESK_CORE_PARAM_TESK_PARAM_FILE_HANDLER_H

#include <cstdio>

#include "korvu/core/node/node.h"
#include "korvu/core/set/Set.h"
#include "korvu/core/utils/assoc.h"

typedef struct Olist_TAG* Olist_ptr;
typedef struct TeskParamFileHandler_TAG* TeskParamFileHandler_ptr;

#define TESK_PARAM_FILE_HANDLER(x) (reinterpret_cast<TeskParamFileHandler_ptr>(x))

// A handler over the TESK_PARAM_ASSIGNMENT nodes of the list (null or
// empty: no assignment). A bound that cannot be resolved is an error; the
// environment's symbol table is left as it was either way.
TeskParamFileHandler_ptr TeskParamFileHandler_create(KorvuEnv_ptr env, Olist_ptr assignments);
// The same from a CONS list.
TeskParamFileHandler_ptr TeskParamFileHandler_create_from_cons(KorvuEnv_ptr env,
                                                               node_ptr assignments);
TeskParamFileHandler_ptr TeskParamFileHandler_copy(const TeskParamFileHandler_ptr self);
void TeskParamFileHandler_destroy(TeskParamFileHandler_ptr self);

// Concrete normalised path to value; owned by the handler.
hash_ptr TeskParamFileHandler_get_param_assoc(const TeskParamFileHandler_ptr self);
// The keys of that table in first-assignment order; owned by the handler.
Set_t TeskParamFileHandler_get_assigned_params(const TeskParamFileHandler_ptr self);

node_ptr TeskParamFileHandler_get_context(const TeskParamFileHandler_ptr self);
void TeskParamFileHandler_set_context(TeskParamFileHandler_ptr self, node_ptr context);
void TeskParamFileHandler_add_instance_to_context(TeskParamFileHandler_ptr self, node_ptr instance);
// The context without its last instance.
node_ptr TeskParamFileHandler_pop_context(TeskParamFileHandler_ptr self);

// A new table (the caller's): each parameter of the set that has a value
// for the instance (in the current context; instance null: the context
// itself) mapped to it; the paths taken are marked used.
hash_ptr TeskParamFileHandler_get_subinst_parameters(TeskParamFileHandler_ptr self,
                                                     Set_t parameters, node_ptr instance);
// Error when a parameter of the CONS list of EQDEF(parameter, value) that
// connections give to the instance also has a value in the table.
void TeskParamFileHandler_check_subinst_assignments(TeskParamFileHandler_ptr self, hash_ptr values,
                                                    node_ptr assignments);
// A new set of the assigned paths no step took, in assignment order.
Set_t TeskParamFileHandler_get_unused_params(const TeskParamFileHandler_ptr self);

// Paths may hold index ranges lo..hi standing for every element.
Set_t TeskParamFileHandler_get_not_found_parameters(const TeskParamFileHandler_ptr self);
// Takes the set over (the previous one is released).
void TeskParamFileHandler_set_not_found_parameters(TeskParamFileHandler_ptr self, Set_t set);
// Removes a concrete path, splitting the first range entry that covers it.
void TeskParamFileHandler_remove_from_not_founds(TeskParamFileHandler_ptr self, node_ptr found);

void TeskParamFileHandler_add_not_required_parameter(TeskParamFileHandler_ptr self, node_ptr name);
Set_t TeskParamFileHandler_get_not_required_parameters(const TeskParamFileHandler_ptr self);

// The not-found entries separated by ", ", as they are (as_is) or with
// every range expanded into its concrete paths; no line break.
void TeskParamFileHandler_print_not_found_parameters(const TeskParamFileHandler_ptr self, FILE* out,
                                                     bool as_is);
// "path = value" for each assignment, separated by ", "; no line break.
void TeskParamFileHandler_print_assignments(const TeskParamFileHandler_ptr self, FILE* out);

#endif
