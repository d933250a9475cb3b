// Model-checking wrappers over translated models: a wrapper takes a
// translation (or a composition), translates a property of the source
// model, runs one engine on the destination model with the engine's own
// output detached, carries the verdict and the counterexample back through
// the translation's map and prints the result in the source environment.
//
// SenvilMcWrapMono is the base of the wrappers over a monolithic model
// built for the SMT engines; SenvilLtlBmcWrap checks LTL by SMT bounded
// model checking (mode 1) or incremental SBMC (mode 2) on the product with
// a non-Zeno constraint; SenvilLtlBddWrap by the BDD tableau check.
//
// A wrapper whose set-up failed has printed why and stays uninitialised;
// calling it then stops with an internal error (test
// SenvilMcWrapper_is_initialized first). The translation is the caller's
// and must outlive the wrapper.
#ifndef SENVIL_CORE_TRANSLATE_SENVIL_MC_WRAPPER_H
#define SENVIL_CORE_TRANSLATE_SENVIL_MC_WRAPPER_H

#include <string>

#include "korvu/core/utils/list.h"

typedef struct Prop_TAG* Prop_ptr;
typedef struct SenvilMcWrapper_TAG* SenvilMcWrapper_ptr;
typedef struct SenvilMcWrapMono_TAG* SenvilMcWrapMono_ptr;
typedef struct SenvilLtlBmcWrap_TAG* SenvilLtlBmcWrap_ptr;
typedef struct SenvilLtlBddWrap_TAG* SenvilLtlBddWrap_ptr;
typedef struct SenvilTranslateBase_TAG* SenvilTranslateBase_ptr;
typedef struct SenvilTranslateComp_TAG* SenvilTranslateComp_ptr;
typedef struct SenvilHreltl2Ltl_TAG* SenvilHreltl2Ltl_ptr;

#define SENVIL_MC_WRAPPER(x) (reinterpret_cast<SenvilMcWrapper_ptr>(x))

enum { SENVIL_LTL_BMC = 1, SENVIL_LTL_SBMC = 2 };

SenvilMcWrapper_ptr SenvilMcWrapper_create(SenvilTranslateBase_ptr translation, int model_type);
// Any wrapper.
void SenvilMcWrapper_destroy(SenvilMcWrapper_ptr self);
// 0 when every check ran (a property checked already is skipped), 1 at
// the first engine error.
int SenvilMcWrapper_call_mc_list(SenvilMcWrapper_ptr self, lsList props);
int SenvilMcWrapper_call_mc(SenvilMcWrapper_ptr self, Prop_ptr prop);
bool SenvilMcWrapper_is_initialized(SenvilMcWrapper_ptr self);
// When the SMT IC3 engine of a later check fails, reason (the caller's,
// which must outlive those checks; null for none) becomes its message on
// one line. Engines that give no reason leave it as it is.
void SenvilMcWrapper_set_reason(SenvilMcWrapper_ptr self, std::string* reason);

SenvilMcWrapMono_ptr SenvilMcWrapMono_create(SenvilTranslateBase_ptr translation, int model_type);
void SenvilMcWrapMono_destroy(SenvilMcWrapMono_ptr self);

// The composition is both the translation and the list of translations;
// its first member must be the discretisation.
SenvilLtlBmcWrap_ptr SenvilLtlBmcWrap_create(SenvilTranslateComp_ptr composition, int model_type,
                                             int bound, int mode);
// Over an HRELTL-to-LTL translation: its composition gives the options.
SenvilLtlBmcWrap_ptr SenvilLtlBmcWrap_create_from_hreltl(SenvilHreltl2Ltl_ptr translation,
                                                         int model_type, int bound, int mode);
void SenvilLtlBmcWrap_destroy(SenvilLtlBmcWrap_ptr self);

// Over a composition whose destination has no continuous variable.
SenvilLtlBddWrap_ptr SenvilLtlBddWrap_create(SenvilTranslateComp_ptr composition, int model_type);
// Over any translation whose destination has no continuous variable.
SenvilLtlBddWrap_ptr SenvilLtlBddWrap_create_from_translation(SenvilTranslateBase_ptr translation,
                                                              int model_type);
void SenvilLtlBddWrap_destroy(SenvilLtlBddWrap_ptr self);

#endif
