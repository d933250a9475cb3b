// An observable of a twin-plant analysis: a variable or define of the model
// as read that a sensor can see, read from one line of the observables file
// ("NAME" or "NAME COST").
//
// Ownership: an observable owns its name text; its names are nodes of the
// node manager. The list Diag_parseObservablesFile returns is the caller's,
// with its observables (destroy each, then the list). Errors: reported on
// the error stream with the file's line number; the functions answer null
// or false and leave nothing behind.
#ifndef FENK_CORE_DIAG_DIAG_OBSERVABLE_H
#define FENK_CORE_DIAG_DIAG_OBSERVABLE_H

#include "korvu/core/node/node.h"
#include "korvu/core/utils/Slist.h"

typedef struct SymbTable_TAG* SymbTable_ptr;
typedef struct Diag_Observable_TAG* Diag_Observable_ptr;

// Null when the line (edited in place) is not NAME or NAME COST.
Diag_Observable_ptr Diag_Observable_create(KorvuEnv_ptr env, char* line);
void Diag_Observable_destroy(Diag_Observable_ptr self);

node_ptr Diag_Observable_get_name(Diag_Observable_ptr self);
const char* Diag_Observable_get_name_string(Diag_Observable_ptr self);
node_ptr Diag_Observable_get_twinL_name(Diag_Observable_ptr self);
node_ptr Diag_Observable_get_twinR_name(Diag_Observable_ptr self);
node_ptr Diag_Observable_get_activation_name(Diag_Observable_ptr self);
int Diag_Observable_get_cost(Diag_Observable_ptr self);

// Against the flattened twin plant's symbols; false after a message.
bool Diag_Observable_is_valid(Diag_Observable_ptr self, KorvuEnv_ptr env, SymbTable_ptr st);

// The first observable whose name or activation name is the name (its twin
// tag stripped first), or null.
Diag_Observable_ptr get_observable_by_name(KorvuEnv_ptr env, Slist_ptr observables, node_ptr name);
bool symb_is_observable(KorvuEnv_ptr env, Slist_ptr observables, node_ptr name);

// The observables of a file, the last line's on top; an empty list for a
// file without observables; null on any error.
Slist_ptr Diag_parseObservablesFile(KorvuEnv_ptr env, const char* path, bool check_in_model);

// Destroys the observables of a list, then the list (null is ignored).
void Diag_Observable_destroy_list(Slist_ptr observables);

#endif
