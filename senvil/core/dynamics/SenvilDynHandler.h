// The continuous behaviour of one hybrid process before it is discretised:
// its flow constraints (on der(x)) and explicit-flow constraints (on
// next(x)), under its invariant. The handler classifies the kinds of
// dynamics present, decides whether the process is a linear hybrid
// automaton, and splits the constraints into modes: pairs of a discrete
// condition and the dynamical system that holds under it.
//
// Dynamics kinds: 1 constant rates (or nothing), 2 linear explicit flows,
// 3 linear equations over continuous variables of no real type, 4 linear
// equations over other variables, 7 non-linear explicit flows, 9 non-linear
// flows or linear inequalities over variables.
//
// Ownership: the creator destroys the handler, which destroys the modes'
// systems; the encoder (whose symbol table declares the process's
// variables) must outlive it; the continuous variables are copied. The
// kinds set stays the handler's.
#ifndef SENVIL_CORE_DYNAMICS_SENVIL_DYN_HANDLER_H
#define SENVIL_CORE_DYNAMICS_SENVIL_DYN_HANDLER_H

#include "korvu/core/node/node.h"
#include "korvu/core/set/Set.h"
#include "korvu/core/utils/Olist.h"
#include "senvil/core/dynamics/SenvilDynSys.h"

typedef struct SenvilDynHandler_TAG* SenvilDynHandler_ptr;

#define SENVIL_DYN_HANDLER(x) (reinterpret_cast<SenvilDynHandler_ptr>(x))

SenvilDynHandler_ptr SenvilDynHandler_create(KorvuEnv_ptr env, BroxEnc_ptr enc, node_ptr flow,
                                             node_ptr explicit_flow, node_ptr invariant,
                                             Set_t cont_vars, node_ptr ind_var);
void SenvilDynHandler_destroy(SenvilDynHandler_ptr self);

// Guessed at the first query; "Found dynamics:" and the kinds on the error
// stream at verbosity 2.
Set_t SenvilDynHandler_get_dynamics(SenvilDynHandler_ptr self);
// The first flow or explicit-flow constraint of the kind, in conjunct
// order; none when no constraint has it.
node_ptr SenvilDynHandler_get_constraint_of_kind(SenvilDynHandler_ptr self, int kind);
bool SenvilDynHandler_is_dynamic_accurate(SenvilDynHandler_ptr self);
bool SenvilDynHandler_is_dynamic_lha(SenvilDynHandler_ptr self);
// One mode per constraint of a linear hybrid automaton, else the
// enumeration below.
void SenvilDynHandler_build_flow_expr(SenvilDynHandler_ptr self);
// One mode per satisfiable combination of the flow conditions, with the
// dynamics of the conditions that hold in it.
void SenvilDynHandler_enumerate_modes(SenvilDynHandler_ptr self);

typedef struct SenvilDynHandlerIter_TAG {
  SenvilDynHandler_ptr handler;
  Oiter pos;
} SenvilDynHandlerIter;

SenvilDynHandlerIter SenvilDynHandlerIter_get_first(SenvilDynHandler_ptr self);
bool SenvilDynHandlerIter_is_end(SenvilDynHandlerIter iter);
SenvilDynHandlerIter SenvilDynHandlerIter_get_next(SenvilDynHandlerIter iter);
SenvilDynSys_ptr SenvilDynHandlerIter_get_dyn_sys(SenvilDynHandlerIter iter);
node_ptr SenvilDynHandlerIter_get_disc_expr(SenvilDynHandlerIter iter);

#endif
