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
typedef struct NodeList_TAG* NodeList_ptr;
typedef struct TraceOpt_TAG* TraceOpt_ptr;
typedef struct SymbTable_TAG* SymbTable_ptr;
typedef struct node_TAG* node_ptr;
typedef struct TraceVarFrame_TAG* TraceIter;
typedef struct BroxEnc_TAG* BroxEnc_ptr;
typedef struct SenvilNetworkAsync_TAG* SenvilNetworkAsync_ptr;
typedef struct st_table* hash_ptr;
typedef struct array_t array_t;

// Copies one step: each listed symbol in the target's language takes the
// value of its counterpart in the source step (itself without a map; with
// one, its source symbol when to_dst is set, its image when clear), ported
// when the environments differ; symbols without a source value stay
// unassigned. A target cursor past the end gets a new step first. The
// cursors are not advanced.
void sen_vil_trace_utils_copy_trace_single_step(KorvuEnv_ptr src_env, KorvuEnv_ptr dst_env,
                                                Trace_ptr src, SenvilTranslateMap_ptr map,
                                                Trace_ptr dst, TraceIter src_step,
                                                TraceIter* dst_step, NodeList_ptr symbols,
                                                bool to_dst);
// n single-step copies in one environment, both cursors advanced after
// each; then the rigid-function values whose function the target declares.
void sen_vil_trace_utils_copy_trace(KorvuEnv_ptr env, Trace_ptr src, Trace_ptr dst,
                                    TraceIter* src_step, TraceIter* dst_step, int n,
                                    NodeList_ptr symbols);
// False for a define whose body has the derivative operator.
bool sen_vil_trace_utils_filter_der(SymbTable_ptr st, node_ptr symbol);
// Runs a plugin (negative: the default one) on a trace the manager does
// not hold; options from the environment when opts is null.
int sen_vil_trace_utils_print_unregistered_trace(KorvuEnv_ptr env, Trace_ptr trace,
                                                 TraceOpt_ptr opts, int plugin);

// A new trace (the caller's, not registered), loopbacks kept. With to_dst
// clear, a trace of dst brought back to src: every source variable with an
// image takes the image's values step by step. With to_dst set, a trace of
// src carried over to dst: every destination variable with a source symbol
// takes that symbol's values.
Trace_ptr sen_vil_trace_utils_map(KorvuEnv_ptr src, KorvuEnv_ptr dst, SenvilTranslateMap_ptr map,
                                  Trace_ptr trace, bool to_dst);
// The source property takes the destination's status (False becomes
// Unchecked on an abstract destination: the trace is only a candidate)
// and, when the destination has a trace, the mapped trace registered in
// the source trace manager.
void sen_vil_trace_utils_env_copy_trace(KorvuEnv_ptr src, KorvuEnv_ptr dst,
                                        SenvilTranslateMap_ptr map, Prop_ptr src_prop,
                                        Prop_ptr dst_prop, bool abstract);
// The trace at index mapped as sen_vil_trace_utils_map does and
// registered: taken from dst's manager into src's with to_dst clear, from
// src's into dst's with it set. Its index in the manager it joined, or -1
// when the manager read has no trace at index.
int sen_vil_trace_utils_map_and_register(KorvuEnv_ptr src, KorvuEnv_ptr dst, int index,
                                         SenvilTranslateMap_ptr map, bool to_dst);

// One trace of the whole network merged from the traces of its named
// processes (traces maps each process name to the 1-based index of its
// trace in the manager of the encoder's environment): a process moves
// alone on a local event, together with every partner on a shared one,
// and stutters otherwise or once its trace has ended. The language is the
// symbols of the encoder's committed layers. The merged trace is
// registered; its index.
int sen_vil_trace_utils_construct_global_trace(BroxEnc_ptr enc, SenvilNetworkAsync_ptr net,
                                               hash_ptr traces);

// The solver's current model up to bound (at most the encoder's last
// time) registered as a counterexample over the variables of the layers
// (the encoder's committed ones) and printed with the default plugin; the
// layers are registered with the trace manager for the printing only.
void sen_vil_trace_utils_print_trace(BroxEnc_ptr enc, int bound);
void sen_vil_trace_utils_print_trace_from_layers(BroxEnc_ptr enc, int bound, const array_t* layers);
// A new trace (the caller's) of the solver's current model over the
// symbols of the encoder's committed layers in st, steps 0 to the
// encoder's last time; null when the solver has no model.
Trace_ptr sen_vil_trace_utils_extract_trace(BroxEnc_ptr enc, SymbTable_ptr st, const char* desc);

// "-- " the property and its verdict, with its trace when it has one; an
// undecided property names the bound. 0, or 1 with the reason on the
// error stream for a property type (LTL, invariant, HRELTL) or status
// (true, false, unchecked) the report does not know.
int sen_vil_utils_print_mc_result(KorvuEnv_ptr env, Prop_ptr prop, int bound);

#endif
