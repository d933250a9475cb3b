// HRELTL properties of a hybrid network checked as LTL properties of a
// discrete model. SenvilHreltl2Ltl stacks on the composition that made the
// network one monolithic discrete model: its destination is a copy of that
// model in synchronous product with the discretized negation of one HRELTL
// property, whose time points are tied to the network's timed steps.
// SenvilHreltlNoContinuous2Ltl works on a hierarchy without continuous
// variables: its destination model is the discretized negation of the
// property alone, finished for the BDD engine.
// SenvilHreltlWrap runs one engine on an HRELTL property through a new
// SenvilHreltl2Ltl per property.
//
// Ownership: the composition is the caller's and must outlive the
// translation; the wrapper owns its options record.
#ifndef SENVIL_CORE_TRANSLATE_SENVIL_HRELTL2LTL_H
#define SENVIL_CORE_TRANSLATE_SENVIL_HRELTL2LTL_H

typedef struct SenvilHreltl2Ltl_TAG* SenvilHreltl2Ltl_ptr;
typedef struct SenvilHreltlNoContinuous2Ltl_TAG* SenvilHreltlNoContinuous2Ltl_ptr;
typedef struct SenvilHreltlWrap_TAG* SenvilHreltlWrap_ptr;
typedef struct KorvuEnv_TAG* KorvuEnv_ptr;
typedef struct HrcNode_TAG* HrcNode_ptr;
typedef struct SenvilTranslateBase_TAG* SenvilTranslateBase_ptr;
typedef struct SenvilTranslateComp_TAG* SenvilTranslateComp_ptr;

#define SENVIL_HRELTL2LTL(x) (reinterpret_cast<SenvilHreltl2Ltl_ptr>(x))

// One property per translation: a second, different one is an internal
// error; the same one again gives the stored result.
SenvilHreltl2Ltl_ptr SenvilHreltl2Ltl_create(SenvilTranslateComp_ptr composition);
void SenvilHreltl2Ltl_destroy(SenvilHreltl2Ltl_ptr self);
SenvilTranslateComp_ptr SenvilHreltl2Ltl_get_trans_comp(SenvilHreltl2Ltl_ptr self);

// The model stays the caller's and must outlive the translation; its
// symbols are declared in the layer "model" of the environment's symbol
// table. Every property translated replaces the destination model; one
// with continuous variables or event-clock operators fails through the
// error manager.
SenvilHreltlNoContinuous2Ltl_ptr SenvilHreltlNoContinuous2Ltl_create(KorvuEnv_ptr env,
                                                                     HrcNode_ptr model);
void SenvilHreltlNoContinuous2Ltl_destroy(SenvilHreltlNoContinuous2Ltl_ptr self);

// Engines of the HRELTL wrapper.
enum {
  SENVIL_HRELTL_KZENO = 2,
  SENVIL_HRELTL_BMC = 3,
  SENVIL_HRELTL_SBMC = 4,
  SENVIL_HRELTL_BDD = 5,  // over a SenvilHreltlNoContinuous2Ltl
};

struct SenvilHreltlWrapAlgOpts {
  int kzeno_bound_mode;
  int bound;  // the BMC bound, also the k-zeno maximum number of frames
  int klive_max_k;
};
void SenvilHreltlWrapAlgOpts_init(SenvilHreltlWrapAlgOpts* self);

// Over the composition from the source to the monolithic model; options
// null means all zero (copied otherwise). Run it with
// SenvilMcWrapper_call_mc.
SenvilHreltlWrap_ptr SenvilHreltlWrap_create(SenvilTranslateComp_ptr composition, int model_type,
                                             int algorithm, const SenvilHreltlWrapAlgOpts* opts);
// The BDD engine (SENVIL_HRELTL_BDD) over the translation, which stays the
// caller's.
SenvilHreltlWrap_ptr SenvilHreltlWrap_create_bdd(SenvilHreltlNoContinuous2Ltl_ptr translation,
                                                 int model_type);
void SenvilHreltlWrap_destroy(SenvilHreltlWrap_ptr self);

#endif
