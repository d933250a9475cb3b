// Whether a compiled hybrid hierarchy is a well-formed model: the type
// checker over its constraints, assignments, flows and synchronisations,
// and the placement and formula rules of the hybrid (or, with discrete,
// the discrete) semantics. Type errors are reported and answered with
// false; a broken structural rule is a model error through the error
// manager. The option "_senvil_disable_conv_check", when registered,
// turns the convexity check of invariants off.
#ifndef SENVIL_CORE_COMPILE_SENVIL_MODEL_CHECK_H
#define SENVIL_CORE_COMPILE_SENVIL_MODEL_CHECK_H

typedef struct KorvuEnv_TAG* KorvuEnv_ptr;
typedef struct SenvilHrcNode_TAG* SenvilHrcNode_ptr;

bool senvil_model_is_well_formed(KorvuEnv_ptr env, SenvilHrcNode_ptr root, bool discrete);

#endif
