// The k-zeno check: an LTL property of a hybrid network, discretised with
// one explicit (merged) time variable, decided by the SMT IC3 engine's
// k-liveness procedure extended with a k-zeno bound: the engine is told the
// time variable and, as the bound, a fresh real state variable factor fixed
// in every state to the largest of the candidate values (SenvilLtlBounds).
// SenvilKZenoWrap is the model-checking wrapper (SenvilMcWrapper.h) that
// owns the checker; the same set-up can be written as an SMT-LIB 2
// transition system instead of being checked.
//
// A set-up the engine refuses stops the check with an error: a verdict
// reached without the bound would not be the k-zeno one.
#ifndef SENVIL_CORE_TRANSLATE_SENVIL_KZENO_H
#define SENVIL_CORE_TRANSLATE_SENVIL_KZENO_H

#include <string>

#include "korvu/core/node/node.h"
#include "korvu/core/utils/Olist.h"

typedef struct BroxEnc_TAG* BroxEnc_ptr;
typedef struct Prop_TAG* Prop_ptr;
typedef struct OStream_TAG* OStream_ptr;
typedef struct SenvilKZeno_TAG* SenvilKZeno_ptr;
typedef struct SenvilKZenoWrap_TAG* SenvilKZenoWrap_ptr;
typedef struct SenvilTranslateComp_TAG* SenvilTranslateComp_ptr;
typedef struct SenvilHreltl2Ltl_TAG* SenvilHreltl2Ltl_ptr;

// The composition (discretisation, asynchronous-to-synchronous, network to
// monolithic) is both the translation and the list of translations. Set-up
// failures are printed and leave the wrapper uninitialised.
SenvilKZenoWrap_ptr SenvilKZenoWrap_create(SenvilTranslateComp_ptr composition, int model_type,
                                           int bound_mode, bool counterexample, bool klive_use_bmc,
                                           int max_frames, int klive_max_k, int verbosity,
                                           unsigned char ic3_mode);
// Over an HRELTL-to-LTL translation: its composition gives the options.
SenvilKZenoWrap_ptr SenvilKZenoWrap_create_from_hreltl(SenvilHreltl2Ltl_ptr translation,
                                                       int model_type, int bound_mode,
                                                       bool counterexample, bool klive_use_bmc,
                                                       int max_frames, int klive_max_k,
                                                       int verbosity, unsigned char ic3_mode);
void SenvilKZenoWrap_destroy(SenvilKZenoWrap_ptr self);
// Writes the k-zeno problem of the source property; false when it could
// not be written (the reason has been reported).
bool SenvilKZenoWrap_write_vmt(SenvilKZenoWrap_ptr self, Prop_ptr prop, OStream_ptr out);

// The candidates (destination expressions) are copied; a layer
// "kzeno_layer" with factor is declared and committed to the encodings.
SenvilKZeno_ptr SenvilKZeno_create(BroxEnc_ptr enc, node_ptr time_var, Olist_ptr candidates);
void SenvilKZeno_destroy(SenvilKZeno_ptr self);
// When the engine itself fails, reason (the caller's, or null) becomes its
// message on one line.
int SenvilKZeno_verify(SenvilKZeno_ptr self, Prop_ptr prop, bool counterexample, bool klive_use_bmc,
                       int max_frames, int klive_max_k, int verbosity, unsigned char ic3_mode,
                       std::string* reason = nullptr);
void SenvilKZeno_write_vmt(SenvilKZeno_ptr self, Prop_ptr prop, OStream_ptr out);

#endif
