// Flow discretisers: one mode's continuous dynamics (a SenvilDynSys) made a
// relation between the current and the next values of the process's real
// variables over one timed step of length delta. The linear flow takes
// linear hybrid dynamics (derivatives under linear constraints with
// constant coefficients), the polynomial flow dynamics whose solutions are
// polynomials in time; SenvilRelAbs (SenvilRelAbs.h) over-approximates the
// rest.
//
// Source expressions are copied into the destination environment; every
// expression returned lives there. Calling an operation a discretiser does
// not have is an internal error.
#ifndef SENVIL_CORE_TRANSLATE_SENVIL_TRANSLATE_FLOW_H
#define SENVIL_CORE_TRANSLATE_SENVIL_TRANSLATE_FLOW_H

#include "korvu/core/node/node.h"

typedef struct KorvuEnv_TAG* KorvuEnv_ptr;
typedef struct SenvilDynSys_TAG* SenvilDynSys_ptr;
typedef struct SenvilTranslateFlowBase_TAG* SenvilTranslateFlowBase_ptr;
typedef struct SenvilTranslateLHAFlow_TAG* SenvilTranslateLHAFlow_ptr;
typedef struct SenvilTranslatePolyFlow_TAG* SenvilTranslatePolyFlow_ptr;

#define SENVIL_TRANSLATE_FLOW_BASE(x) (reinterpret_cast<SenvilTranslateFlowBase_ptr>(x))

// delta: the process's delta variable in the destination.
SenvilTranslateFlowBase_ptr SenvilTranslateFlowBase_create(KorvuEnv_ptr src, KorvuEnv_ptr dst,
                                                           node_ptr delta);
// Any discretiser.
void SenvilTranslateFlowBase_destroy(SenvilTranslateFlowBase_ptr self);
node_ptr SenvilTranslateFlowBase_discretize_expr(SenvilTranslateFlowBase_ptr self, node_ptr expr);
node_ptr SenvilTranslateFlowBase_discretize_ode(SenvilTranslateFlowBase_ptr self, node_ptr var,
                                                node_ptr rhs);
node_ptr SenvilTranslateFlowBase_discretize_sys(SenvilTranslateFlowBase_ptr self,
                                                SenvilDynSys_ptr sys);
// (delta = 0) -> the conjunction of next(v) - v = 0 over the system's
// continuous variables.
node_ptr SenvilTranslateFlowBase_zero_flow(SenvilTranslateFlowBase_ptr self, SenvilDynSys_ptr sys);

SenvilTranslateLHAFlow_ptr SenvilTranslateLHAFlow_create(KorvuEnv_ptr src, KorvuEnv_ptr dst,
                                                         node_ptr delta);
void SenvilTranslateLHAFlow_destroy(SenvilTranslateLHAFlow_ptr self);
// parameter: handed to the polynomial invariant encoding.
SenvilTranslatePolyFlow_ptr SenvilTranslatePolyFlow_create(KorvuEnv_ptr src, KorvuEnv_ptr dst,
                                                           node_ptr delta, int parameter);
void SenvilTranslatePolyFlow_destroy(SenvilTranslatePolyFlow_ptr self);

#endif
