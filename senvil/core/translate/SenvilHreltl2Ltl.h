// HRELTL properties of a hybrid network checked as LTL properties of a
// discrete model. SenvilHreltl2Ltl stacks on the composition that made the
// network one monolithic discrete model: its destination is a copy of that
// model in synchronous product with the discretized negation of one HRELTL
// property, whose time points are tied to the network's timed steps.
// SenvilHreltlWrap runs one engine on an HRELTL property through a new
// SenvilHreltl2Ltl per property.
//
// Ownership: the composition is the caller's and must outlive the
// translation; the wrapper owns its options record.
#ifndef SENVIL_CORE_TRANSLATE_SENVIL_HRELTL2LTL_H
#define SENVIL_CORE_TRANSLATE_SENVIL_HRELTL2LTL_H

typedef struct SenvilHreltl2Ltl_TAG* SenvilHreltl2Ltl_ptr;
typedef struct SenvilHreltlWrap_TAG* SenvilHreltlWrap_ptr;
typedef struct SenvilTranslateBase_TAG* SenvilTranslateBase_ptr;
typedef struct SenvilTranslateComp_TAG* SenvilTranslateComp_ptr;

#define SENVIL_HRELTL2LTL(x) (reinterpret_cast<SenvilHreltl2Ltl_ptr>(x))

// One property per translation: a second, different one is an internal
// error; the same one again gives the stored result.
SenvilHreltl2Ltl_ptr SenvilHreltl2Ltl_create(SenvilTranslateComp_ptr composition);
void SenvilHreltl2Ltl_destroy(SenvilHreltl2Ltl_ptr self);
SenvilTranslateComp_ptr SenvilHreltl2Ltl_get_trans_comp(SenvilHreltl2Ltl_ptr self);

// Engines of the HRELTL wrapper.
enum {
  SENVIL_HRELTL_KZENO = 2,
  SENVIL_HRELTL_BMC = 3,
  SENVIL_HRELTL_SBMC = 4,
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
void SenvilHreltlWrap_destroy(SenvilHreltlWrap_ptr self);

#endif
