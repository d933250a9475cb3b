// Extension of nominal models: every instance of a module that a fault
// extension library names gets, per applicable fault model, a fault-model
// module (its mode, events, effects and dynamics) that takes over the
// affected symbols, and gives back one fault-mode predicate per fault mode.
//
// The hierarchy is changed in place (extend it once). Predicates returned
// belong to the caller. Errors (an affected symbol without a usable type, a
// bad transition keyword, a library text or raw code that does not parse)
// stop the command through the error manager.
#ifndef FENK_CORE_FE_FEEXTEND_H
#define FENK_CORE_FE_FEEXTEND_H

#include <map>
#include <vector>

#include "fenk/core/fe/FMPredicate.h"
#include "fenk/core/fe/FeMaps.h"

typedef struct HrcNode_TAG* HrcNode_ptr;
typedef struct KorvuEnv_TAG* KorvuEnv_ptr;

typedef std::vector<FMPredicate_ptr> FMPredicates;
// Module name of the library -> the instances extended, in order.
typedef std::map<string_ptr, std::vector<HrcNode_ptr>> FeExtendedInstances;

FMPredicates Fe_extend_all_nominal_hrcs(KorvuEnv_ptr env, HrcNode_ptr root, FeMaps_ptr maps,
                                        FeExtendedInstances* extended);
FMPredicates Fe_extend_nominal_hrc(KorvuEnv_ptr env, HrcNode_ptr instance, UStringMgr_ptr strings,
                                   NCinfo_ptr nc, CEinfo_ptr ce, FeLibDoc_ptr doc,
                                   std::vector<HrcNode_ptr>* extended);
// The fault-model module of an instance (not attached); its predicates are
// appended to preds (destroyed when preds is null).
HrcNode_ptr Fe_generate_FM(KorvuEnv_ptr env, UStringMgr_ptr strings, HrcNode_ptr nominal,
                           FMinfo_ptr fm, CEinfo_ptr ce, FeLibDoc_ptr doc, FMPredicates* preds);

// Null when the fault model has an empty name.
node_ptr Fe_get_FM_instance_name(KorvuEnv_ptr env, FMinfo_ptr fm, FeLibDoc_ptr doc);
node_ptr Fe_get_fm_mode_predicate(const FeFmEntry& fm, KorvuEnv_ptr env, UStringMgr_ptr strings);
node_ptr Fe_get_fm_fault_cando_predicate(const FeFmEntry& fm, KorvuEnv_ptr env,
                                         UStringMgr_ptr strings);
// The literal of an event: mode name (or "_") "#" event name, dots as "#";
// with no event "_#NoEvent".
node_ptr fe_get_event_lit(const FeFmEntry* fm, FeLibElem_ptr event, KorvuEnv_ptr env,
                          UStringMgr_ptr strings, FeLibDoc_ptr doc);
// Adds an SMV module body to the node; false, with the parser's report on
// the error stream, when it does not parse (the node is left unchanged).
bool fe_hrc_add_raw_code(KorvuEnv_ptr env, HrcNode_ptr node, const char* text);

#endif
