// The requirement analyses over a timed model: consistency of a set of
// requirements, entailment of an assertion, compatibility of a possibility.
// Each builds one property from the requirements, checks it with the timed
// package (set up beforehand with TimePkg_setup_time) and returns it, the
// caller's, with its verdict: False means consistent (compatible), with a
// witness, or not entailed, with a counterexample. With empty_fsm the
// property is checked over the model's variables without constraints. A
// CTL or other unsupported property type raises an internal error.
#ifndef TABRI_CORE_TIME_TIMED_REQAN_H
#define TABRI_CORE_TIME_TIMED_REQAN_H

#include "korvu/core/set/Set.h"

typedef struct KorvuEnv_TAG* KorvuEnv_ptr;
typedef struct Prop_TAG* Prop_ptr;

Prop_ptr TimedReqan_check_consistency(KorvuEnv_ptr env, Set_t requirements, bool empty_fsm,
                                      bool abstraction, bool bmc, int k);
Prop_ptr TimedReqan_check_assertion(KorvuEnv_ptr env, Set_t requirements, Prop_ptr assertion,
                                    bool empty_fsm, bool abstraction, bool bmc, int k);
Prop_ptr TimedReqan_check_possibility(KorvuEnv_ptr env, Set_t requirements, Prop_ptr possibility,
                                      bool empty_fsm, bool abstraction, bool bmc, int k);

#endif
