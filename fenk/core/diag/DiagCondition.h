// A diagnosability condition and its processing into the twin plant: the
// restrictions become monitor variables, the state contexts invariants, the
// condition a top-level event (tle), and the whole an LTL or invariant
// property registered with the property database.
//
// Ownership: a condition owns its three lists; the expressions belong to
// the node manager. Errors: processing answers 1 when a property cannot be
// registered (reported on the error stream); an error raised inside (a
// type error of a context, say) unwinds to the caller's recovery point.
#ifndef FENK_CORE_DIAG_DIAG_CONDITION_H
#define FENK_CORE_DIAG_DIAG_CONDITION_H

#include "korvu/core/node/node.h"
#include "korvu/core/utils/NodeList.h"
#include "korvu/core/utils/Slist.h"

typedef struct Diag_Condition_TAG* Diag_Condition_ptr;

struct DiagLoadOptions {
  bool clear_properties;
  bool joint_restrictions;
  bool invariant;
  double delay;  // -1: unbounded but finite; otherwise fixed
};

#define DIAG_DELAY_COUNTER "diag_delay_counter"
#define DIAG_DELAY_COUNTER_RND "diag_delay_counter_rnd"
#define DIAG_OBS_HISTORY_NAME "h_obs_eq"

Diag_Condition_ptr Diag_Condition_create();
void Diag_Condition_destroy(Diag_Condition_ptr self);
// Destroys the conditions of a list, then the list (null is ignored).
void Diag_Condition_destroy_list(Slist_ptr conditions);

bool Diag_Condition_is_empty(Diag_Condition_ptr self);
bool Diag_Condition_is_complete(Diag_Condition_ptr self);
bool Diag_Condition_has_ltl_context(Diag_Condition_ptr self);
// Pushes the condition on the list; its number becomes the list's size.
void Diag_Condition_register(Diag_Condition_ptr self, Slist_ptr list);

int Diag_Condition_get_number(Diag_Condition_ptr self);
int Diag_Condition_get_property_index(Diag_Condition_ptr self);
bool Diag_Condition_is_processed(Diag_Condition_ptr self);
void Diag_Condition_set_condition_left(Diag_Condition_ptr self, node_ptr expr);
void Diag_Condition_set_condition_right(Diag_Condition_ptr self, node_ptr expr);
node_ptr Diag_Condition_get_condition_left(Diag_Condition_ptr self);
node_ptr Diag_Condition_get_condition_right(Diag_Condition_ptr self);
void Diag_Condition_add_path_restriction(Diag_Condition_ptr self, node_ptr left, node_ptr right);
void Diag_Condition_add_context(Diag_Condition_ptr self, node_ptr context);
void Diag_Condition_set_ltl_context_left(Diag_Condition_ptr self, node_ptr expr);
void Diag_Condition_set_ltl_context_right(Diag_Condition_ptr self, node_ptr expr);
node_ptr Diag_Condition_get_ltl_context_left(Diag_Condition_ptr self);
node_ptr Diag_Condition_get_ltl_context_right(Diag_Condition_ptr self);
int Diag_Condition_get_num_contexts(Diag_Condition_ptr self);
int Diag_Condition_get_num_restrictions(Diag_Condition_ptr self);
// The top-level event once processed, null before.
node_ptr Diag_Condition_get_tle(Diag_Condition_ptr self);
void Diag_Condition_print(Diag_Condition_ptr self, KorvuEnv_ptr env);

// The one-component name "have_monitor_<condition>_<restriction>_<side>".
node_ptr get_monitor_name(KorvuEnv_ptr env, int condition_number, int restriction_index, char side);

// Processes the conditions of the store; 0 on success, otherwise the
// failing condition's result.
int Diag_load_conditions(KorvuEnv_ptr env, const DiagLoadOptions* options);
int Diag_Condition_process(Diag_Condition_ptr self, KorvuEnv_ptr env, bool joint_restrictions,
                           bool invariant, double delay);

void setup_delay_counter(KorvuEnv_ptr env, node_ptr tle, node_ptr delta_t, double delay);
node_ptr create_invar_verification_formula(KorvuEnv_ptr env, node_ptr counter, node_ptr history,
                                           double delay);
node_ptr create_ltl_verification_formula(KorvuEnv_ptr env, node_ptr tle, node_ptr history,
                                         double delay);
// The real literal of x printed with "%f".
node_ptr double_to_real_node(KorvuEnv_ptr env, double x);
// The flattened expression of the LTL property text, or null.
node_ptr parse_ltl_prop_to_expr(KorvuEnv_ptr env, const char* text);

#endif
