// Timed specification patterns decided on the time-divergent paths of a
// model encoded for the SMT engines: each becomes one LTL property over the
// model extended with a fresh real clock (and, for the two-formula
// patterns, a second, unconstrained real variable that shows in traces),
// checked by k-zeno with BMC in lockstep and counterexamples.
//
// The formulas and the bound come flattened; opts.time_var names the time
// variable. Each check leaves the symbol table and the encodings as it
// found them. Results are the caller's (delete); null when the k-zeno
// check failed.
#ifndef TABRI_CORE_HASDEL_HASDEL_PATTERNS_H
#define TABRI_CORE_HASDEL_HASDEL_PATTERNS_H

#include "tabri/core/hasdel/hasdel.h"

class HasdelArtifactLayer;

struct HasdelPatternResult {
  int status;       // the property's status: 1 unchecked, 2 true, 3 false
  int trace_index;  // index in the trace manager of its trace, -1 when none
};

// p holds at every point while a clock started at 0 follows time up to T.
HasdelPatternResult* hasdelPatterns_check_universality(KorvuEnv_ptr env, SexpFsm_ptr fsm,
                                                       node_ptr p, node_ptr T, HasdelZenoOpts opts);
// The universality of !p.
HasdelPatternResult* hasdelPatterns_check_absence(KorvuEnv_ptr env, SexpFsm_ptr fsm, node_ptr p,
                                                  node_ptr T, HasdelZenoOpts opts);
// p occurs before a clock started at 0 and following time exceeds T.
HasdelPatternResult* hasdelPatterns_check_existence(KorvuEnv_ptr env, SexpFsm_ptr fsm, node_ptr p,
                                                    node_ptr T, HasdelZenoOpts opts);
// Every p is preceded by a q at most T time units before.
HasdelPatternResult* hasdelPatterns_check_precedence(KorvuEnv_ptr env, SexpFsm_ptr fsm, node_ptr p,
                                                     node_ptr q, node_ptr T, HasdelZenoOpts opts);
// Every p is followed by a q at most T time units later.
HasdelPatternResult* hasdelPatterns_check_response_global(KorvuEnv_ptr env, SexpFsm_ptr fsm,
                                                          node_ptr p, node_ptr q, node_ptr T,
                                                          HasdelZenoOpts opts);

// A copy of the machine in synchronous product with an unconstrained one
// over the layer's new variables ("_layer_hasdel_patterns"): the second
// variable first when asked for, then the clock. The caller owns the
// machine and the layer.
SexpFsm_ptr hasdelPatterns_create_mod_fsm(KorvuEnv_ptr env, SexpFsm_ptr fsm,
                                          HasdelArtifactLayer* layer, node_ptr* clock,
                                          node_ptr* second);

#endif
