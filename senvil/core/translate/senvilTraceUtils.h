// Verdicts and traces carried from a translated model back to its source:
// a destination trace rebuilt over the source symbols that have an image
// in a translation map, the verdict copied into the source property, and
// the result line printed in the source environment.
#ifndef SENVIL_CORE_TRANSLATE_SENVIL_TRACE_UTILS_H
#define SENVIL_CORE_TRANSLATE_SENVIL_TRACE_UTILS_H

typedef struct KorvuEnv_TAG* KorvuEnv_ptr;
typedef struct Prop_TAG* Prop_ptr;
typedef struct Trace_TAG* Trace_ptr;
typedef struct SenvilTranslateMap_TAG* SenvilTranslateMap_ptr;

// A new trace of the source (the caller's, not registered): every source
// variable with an image takes the image's values step by step; loopbacks
// are kept.
Trace_ptr sen_vil_trace_utils_map(KorvuEnv_ptr src, KorvuEnv_ptr dst, SenvilTranslateMap_ptr map,
                                  Trace_ptr trace);
// The source property takes the destination's status (False becomes
// Unchecked on an abstract destination: the trace is only a candidate)
// and, when the destination has a trace, the mapped trace registered in
// the source trace manager.
void sen_vil_trace_utils_env_copy_trace(KorvuEnv_ptr src, KorvuEnv_ptr dst,
                                        SenvilTranslateMap_ptr map, Prop_ptr src_prop,
                                        Prop_ptr dst_prop, bool abstract);
// "-- " the property and its verdict, with its trace when it has one; an
// undecided property names the bound. 0, or 1 with the reason on the
// error stream for a property type (LTL, invariant, HRELTL) or status
// (true, false, unchecked) the report does not know.
int sen_vil_utils_print_mc_result(KorvuEnv_ptr env, Prop_ptr prop, int bound);

#endif
