// The untiming translation: a timed flat hierarchy (clocks, `time`,
// time_until, time_since, the at-operators, URGENT, bounded temporal
// operators; discrete or continuous time) becomes an untimed, discrete-step,
// infinite-state model in an environment of its own, the discrete
// environment, which the translation creates and owns.
//
// Every step of the untimed model is a discrete transition (no time passes)
// or a timed one (time advances by __delta > 0); every state is a time
// point (__iota) or an open interval (!__iota). Clocks advance by __delta on
// timed transitions. Reserved symbols, in the layer "model": time (state,
// the clock's inner type), __delta (input, same type), __iota (Boolean
// state) and __is_timed_trans (define, time != next(time)).
#ifndef TABRI_CORE_TIME_TRANSLATE_UNTIME_H
#define TABRI_CORE_TIME_TRANSLATE_UNTIME_H

#include <cstdio>

#include "tabri/core/time/DivergingVars.h"
#include "tabri/core/time/TranslateBase.h"

typedef struct TranslateUntime_TAG* TranslateUntime_ptr;
typedef struct FlatHierarchy_TAG* FlatHierarchy_ptr;
typedef struct node_TAG* node_ptr;
typedef struct NodeList_TAG* NodeList_ptr;

#define TRANSLATE_UNTIME(x) (reinterpret_cast<TranslateUntime_ptr>(x))

// A translation of the flat hierarchy (borrowed) of the environment; the
// caller's, destroyed by TranslateBase_destroy. Nothing is translated until
// TranslateBase_get_dst_model, which raises the translation's errors
// through the environment's error manager and answers null for an untimed
// model.
TranslateUntime_ptr TranslateUntime_create(KorvuEnv_ptr env, FlatHierarchy_ptr hierarchy);

KorvuEnv_ptr translate_untime_get_disc_env(TranslateUntime_ptr self);
// The reserved symbols of the discrete environment; null before the
// model translation.
node_ptr tabri_translate_untime_get_time_var(TranslateUntime_ptr self);
node_ptr tabri_translate_untime_get_delta_var(TranslateUntime_ptr self);
node_ptr tabri_translate_untime_get_iota_var(TranslateUntime_ptr self);
node_ptr tabri_translate_untime_get_is_timed_var(TranslateUntime_ptr self);
// The candidates for divergence that the model's constraints keep, with
// their conditions; empty before the model translation.
const DivergingMap& translate_untime_get_diverging_map(TranslateUntime_ptr self);
// Monitor, trigger and reserved variables: left out of traces of the
// timed model.
bool translate_untime_is_reserved(TranslateUntime_ptr self, node_ptr symbol);

// The untimed form of an expression of the timed model (null when
// refused, with the reason on err when given). Without a layer, monitors
// are not declared.
node_ptr TranslateUntime_trans_expression(TranslateUntime_ptr self, node_ptr expr,
                                          SymbLayer_ptr layer, FILE* err);

// The untimed forms of a kltl problem (null for null) and of a
// parameter-synthesis problem of the timed model, in the shapes the flat
// hierarchy keeps them: their formula untimed as an LTL property
// (monitors declared in layer), every other part as an expression.
node_ptr TranslateUntime_trans_kltlproblem(TranslateUntime_ptr self, node_ptr problem,
                                           SymbLayer_ptr layer);
node_ptr TranslateUntime_trans_psynth(TranslateUntime_ptr self, node_ptr problem,
                                      SymbLayer_ptr layer);
// A property pattern, as TranslateUntime_trans_expression.
node_ptr TranslateUntime_trans_prop_pattern(TranslateUntime_ptr self, node_ptr pattern,
                                            SymbLayer_ptr layer, FILE* err);

// A new trace of the discrete environment from a timed trace: the timed
// values become time, __iota and __delta; symbols null takes the trace's.
// Null, with the reason on err, when the trace cannot be discretised (a
// step without time).
Trace_ptr TranslateUntime_discretize_trace(TranslateUntime_ptr self, Trace_ptr timed,
                                           NodeList_ptr symbols, FILE* err);

#endif
