// The twin plant of the model as read: the main module becomes module
// "twin", instantiated twice (twin_L and twin_R) in a new main module; the
// result is flattened and the flat model gets the observation equalities,
// the stutter constraints and the observation history that the twin-plant
// parameters ask for.
//
// Errors: messages go to the error stream and the functions answer 1 (or
// false). A failure after the hierarchy was flattened leaves a partly
// changed model behind; the caller records it in the progress flags, and
// Diag_twin_plant_is_usable refuses every later analysis.
#ifndef FENK_CORE_DIAG_DIAG_TWIN_PLANT_H
#define FENK_CORE_DIAG_DIAG_TWIN_PLANT_H

#include "korvu/core/node/node.h"

typedef struct FlatHierarchy_TAG* FlatHierarchy_ptr;
typedef struct SymbTable_TAG* SymbTable_ptr;

bool preconditions_for_BTP_are_met(KorvuEnv_ptr env);
int Diag_build_twin_plant(KorvuEnv_ptr env);
// False, after a message, when a failed build left the model half-changed
// or no twin plant was built.
bool Diag_twin_plant_is_usable(KorvuEnv_ptr env);

node_ptr find_module_node(const char* name, node_ptr module_list);
int parse_new_model(KorvuEnv_ptr env);
// Replaces the assignments to target by target := value; the new list.
node_ptr update_fh_assign(KorvuEnv_ptr env, FlatHierarchy_ptr fh, node_ptr target, node_ptr value);
node_ptr remove_assignment(KorvuEnv_ptr env, node_ptr tree, node_ptr target);
void refresh_global_flat_hierarchy(KorvuEnv_ptr env, SymbTable_ptr st);
node_ptr add_stutter_constraints(KorvuEnv_ptr env, node_ptr constraint);
// The twin tag atom all tagged names of the expression share, or null.
node_ptr get_twinplant_context(KorvuEnv_ptr env, node_ptr expression);
node_ptr get_twin_mockup(KorvuEnv_ptr env);
bool have_identical_structure(node_ptr a, node_ptr b);

#endif
