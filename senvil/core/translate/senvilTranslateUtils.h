// What the hybrid translations share: copying symbols, flat hierarchies,
// assignments, justice constraints and synchronisations from a source
// environment into a destination environment while recording symbol
// bijections in a map, declaring the destination event variables, and
// refusing hierarchy sections no translation handles.
//
// Every expression crosses environments through the node-copying
// operation; results live in the destination. New hierarchies and machines
// are the caller's. Refusals are internal errors (the innermost recovery
// point).
#ifndef SENVIL_CORE_TRANSLATE_SENVIL_TRANSLATE_UTILS_H
#define SENVIL_CORE_TRANSLATE_SENVIL_TRANSLATE_UTILS_H

#include "korvu/core/node/node.h"
#include "korvu/core/set/Set.h"

typedef struct KorvuEnv_TAG* KorvuEnv_ptr;
typedef struct FlatHierarchy_TAG* FlatHierarchy_ptr;
typedef struct SexpFsm_TAG* SexpFsm_ptr;
typedef struct NodeMgr_TAG* NodeMgr_ptr;
typedef struct SenvilTranslateMap_TAG* SenvilTranslateMap_ptr;
typedef struct SenvilNetworkAsync_TAG* SenvilNetworkAsync_ptr;

// Refuses COMPASSION, predicate and mirror sections, naming the
// translation.
void sen_vil_translate_utils_has_unsup_section(KorvuEnv_ptr env, FlatHierarchy_ptr hierarchy,
                                               const char* name);
// P.event <-> P'.dst_event for every named process P.
void sen_vil_translate_utils_map_events(KorvuEnv_ptr src, KorvuEnv_ptr dst,
                                        SenvilNetworkAsync_ptr net, SenvilTranslateMap_ptr map,
                                        node_ptr dst_event);
// Declares the images of the source event variables as input variables
// whose values are the extra value followed by the source values.
void sen_vil_translate_utils_declare_events(KorvuEnv_ptr src, KorvuEnv_ptr dst,
                                            SenvilTranslateMap_ptr map, Set_t event_vars,
                                            node_ptr extra_value);
// Copies the symbol table but the skipped symbols (null: none), recording
// each copied symbol.
void sen_vil_translate_utils_copy_symbols(KorvuEnv_ptr src, KorvuEnv_ptr dst,
                                          SenvilTranslateMap_ptr map, Set_t skip);
// A new destination hierarchy for the process (name null: the main one);
// a named process stutters on dst_event = stutter value and keeps its
// state then; the extra constraint joins the main process's transitions.
FlatHierarchy_ptr sen_vil_translate_utils_copy_hierarchy(KorvuEnv_ptr src, KorvuEnv_ptr dst,
                                                         FlatHierarchy_ptr hierarchy,
                                                         node_ptr proc_name, Set_t proc_vars,
                                                         node_ptr dst_event, node_ptr extra);
SexpFsm_ptr sen_vil_translate_utils_copy_fsm(KorvuEnv_ptr src, KorvuEnv_ptr dst, SexpFsm_ptr fsm,
                                             node_ptr proc_name, Set_t proc_vars,
                                             node_ptr dst_event, node_ptr extra);
typedef node_ptr (*SenvilAssignBuilder)(KorvuEnv_ptr dst, node_ptr left, node_ptr right);
node_ptr sen_vil_translate_utils_copy_assign_list(KorvuEnv_ptr src, KorvuEnv_ptr dst,
                                                  node_ptr section, SenvilAssignBuilder build);
// left := right.
node_ptr sen_vil_translate_utils_copy_assign(KorvuEnv_ptr dst, node_ptr left, node_ptr right);
void sen_vil_translate_utils_copy_justice(KorvuEnv_ptr src, KorvuEnv_ptr dst, NodeMgr_ptr nm,
                                          FlatHierarchy_ptr from, FlatHierarchy_ptr to);
void sen_vil_translate_utils_calc_var_cons(FlatHierarchy_ptr hierarchy);
void sen_vil_translate_utils_copy_sync(KorvuEnv_ptr src, KorvuEnv_ptr dst,
                                       SenvilNetworkAsync_ptr from, SenvilNetworkAsync_ptr to,
                                       bool add_time);
// condition (a pair read as an equality) and p1.time = p2.time.
node_ptr sen_vil_translate_utils_add_time_to_condition(KorvuEnv_ptr env, node_ptr condition,
                                                       node_ptr p1, node_ptr p2);
// Adds to the hierarchy every variable its sections use and the set's.
void sen_vil_translate_utils_declare_hierarchy_vars(KorvuEnv_ptr env, FlatHierarchy_ptr hierarchy,
                                                    Set_t vars);

#endif
