// Requirement analyses: consistency, possibility and assertion questions
// about a set of temporal requirements over the model the environment holds
// (its symbol table, flat hierarchy, encodings and state machines), each
// answered by one new property whose status and trace are the verdict:
//
//   consistency  not (r1 and ... and rn)       False: consistent, the trace
//                                              is a run satisfying them
//   possibility  not (p and r1 and ... and rn) False: possible, trace is a
//                                              witness
//   assertion    (r1 and ... and rn) implies a True: the assertion holds
//
// Unchecked means undecided within a bound. Requirements are a Set of Prop,
// visited in insertion order; the caller keeps them. Every property these
// functions return is new and belongs to the caller. Type mixes the engines
// cannot take and engine failures leave through the error manager.
#ifndef TABRI_CORE_REQAN_REQAN_H
#define TABRI_CORE_REQAN_REQAN_H

#include "korvu/core/prob/prop/Prop.h"
#include "korvu/core/set/Set.h"
#include "korvu/core/utils/Olist.h"
#include "tabri/core/ic3/ic3Smt.h"
#include "tabri/core/hasdel/hasdel.h"

typedef struct KorvuEnv_TAG* KorvuEnv_ptr;
typedef struct BroxEnc_TAG* BroxEnc_ptr;

// The engine codes of Reqan_common_checks.
typedef enum ReqanEngine {
  REQAN_ENGINE_NONE = 0,
  REQAN_ENGINE_BDD = 1,
  REQAN_ENGINE_SAT = 2,
  REQAN_ENGINE_IC3 = 3,
  REQAN_ENGINE_BROX = 4,
  REQAN_ENGINE_KZENO = 5,
} ReqanEngine;

// The options of the SMT bounded model checking.
typedef struct ReqanOptBrox {
  int loopback;  // carried, not used by the SMT engines
  int bound;
  bool virtual_unrolling;
  bool completeness_check;
} ReqanOptBrox;

void Reqan_init(KorvuEnv_ptr env);
void Reqan_quit(KorvuEnv_ptr env);

// "bdd", "sat", "ic3", "brox", "kzeno" exactly; anything else gives 0.
ReqanEngine Reqan_engine_from_string(const char* text);
// loopback from "bmc_loopback", bound from "bmc_length", virtual unrolling
// on, completeness check off.
void ReqanOptBrox_init(ReqanOptBrox* self, KorvuEnv_ptr env);

// Property builders.
Prop_ptr Reqan_get_conjunction(KorvuEnv_ptr env, Set_t requirements);
Prop_ptr Reqan_get_possibility(KorvuEnv_ptr env, Set_t requirements, Prop_ptr possibility);
Prop_ptr Reqan_get_assertion(KorvuEnv_ptr env, Set_t requirements, Prop_ptr assertion);

// BDD model checking. With empty_fsm the property is checked over the
// model's variables with no INIT, INVAR or TRANS constraint.
Prop_ptr Reqan_check_consistency_bdd(KorvuEnv_ptr env, Set_t requirements, bool empty_fsm);
Prop_ptr Reqan_check_possibility_bdd(KorvuEnv_ptr env, Set_t requirements, Prop_ptr possibility,
                                     bool empty_fsm);
Prop_ptr Reqan_check_assertion_bdd(KorvuEnv_ptr env, Set_t requirements, Prop_ptr assertion,
                                   bool empty_fsm);

// SAT-based bounded model checking up to bound, loopback as the BMC
// commands take it.
Prop_ptr Reqan_check_consistency_sbmc(KorvuEnv_ptr env, Set_t requirements, int bound, int loopback,
                                      bool empty_fsm);
Prop_ptr Reqan_check_possibility_sbmc(KorvuEnv_ptr env, Set_t requirements, Prop_ptr possibility,
                                      int bound, int loopback, bool empty_fsm);
Prop_ptr Reqan_check_assertion_sbmc(KorvuEnv_ptr env, Set_t requirements, Prop_ptr assertion,
                                    int bound, int loopback, bool empty_fsm);

// SMT-based bounded model checking up to options.bound: invariants by the
// zigzag algorithm, LTL by incremental SBMC. On the given encoder, or, when
// it is null, on a temporary one over the BDD encoding.
Prop_ptr Reqan_check_consistency_brox(KorvuEnv_ptr env, BroxEnc_ptr enc, Set_t requirements,
                                      ReqanOptBrox options, bool empty_fsm);
Prop_ptr Reqan_check_possibility_brox(KorvuEnv_ptr env, BroxEnc_ptr enc, Set_t requirements,
                                      Prop_ptr possibility, ReqanOptBrox options, bool empty_fsm);
Prop_ptr Reqan_check_assertion_brox(KorvuEnv_ptr env, BroxEnc_ptr enc, Set_t requirements,
                                    Prop_ptr assertion, ReqanOptBrox options, bool empty_fsm);

// SMT IC3: invariants proved by IC3, LTL by k-liveness (or liveness to
// safety, as the options say); the verdict line is printed after the
// check. The encoder is not used: every check makes its own.
Prop_ptr Reqan_check_consistency_ic3_smt(KorvuEnv_ptr env, BroxEnc_ptr enc, Set_t requirements,
                                         bool empty_fsm, Ic3BroxOpts options);
Prop_ptr Reqan_check_possibility_ic3_smt(KorvuEnv_ptr env, BroxEnc_ptr enc, Set_t requirements,
                                         Prop_ptr possibility, bool empty_fsm, Ic3BroxOpts options);
Prop_ptr Reqan_check_assertion_ic3_smt(KorvuEnv_ptr env, BroxEnc_ptr enc, Set_t requirements,
                                       Prop_ptr assertion, bool empty_fsm, Ic3BroxOpts options);

// K-Zeno: LTL properties proved on the runs on which the options' time
// variable diverges (plain k-liveness without one); invariants and other
// types stop the program. With bound, the progress bound is stored there.
Prop_ptr Reqan_check_consistency_kzeno(KorvuEnv_ptr env, Set_t requirements, bool empty_fsm,
                                       node_ptr* bound, HasdelZenoOpts options);
Prop_ptr Reqan_check_possibility_kzeno(KorvuEnv_ptr env, Set_t requirements, Prop_ptr possibility,
                                       bool empty_fsm, node_ptr* bound, HasdelZenoOpts options);
Prop_ptr Reqan_check_assertion_kzeno(KorvuEnv_ptr env, Set_t requirements, Prop_ptr assertion,
                                     bool empty_fsm, node_ptr* bound, HasdelZenoOpts options);

// The region of the parameters (names of frozen variables) under which
// every path satisfies all the requirements, by bounded model checking
// (SMT or SAT-based) with, for the klive form, the IC3 completeness check;
// with empty_fsm over the unconstrained model. Null when parameter
// synthesis gives none (it refuses the problem, or the route fails).
node_ptr Reqan_get_param_region_bmc(KorvuEnv_ptr env, Set_t requirements, Olist_ptr params,
                                    bool empty_fsm, bool use_smt);
node_ptr Reqan_get_param_region_klive(KorvuEnv_ptr env, Set_t requirements, Olist_ptr params,
                                      bool empty_fsm, bool use_smt);

// Give the property an unconstrained model over the environment's
// variables: a scalar and a BDD machine, a Boolean and a circuit one, or a
// scalar one only (all the SMT engines read).
void reqan_prop_set_empty_fsm_bdd(Prop_ptr prop, KorvuEnv_ptr env);
void reqan_prop_set_empty_fsm_sbmc(Prop_ptr prop, KorvuEnv_ptr env);
void reqan_prop_set_empty_fsm_brox(Prop_ptr prop, KorvuEnv_ptr env);
void reqan_prop_set_empty_fsm_kzeno(Prop_ptr prop, KorvuEnv_ptr env);

// Verdict lines on the output stream; 1 for the consistency report of an
// errored property (status 5), else 0.
int Reqan_show_consistency_result(KorvuEnv_ptr env, Prop_ptr prop);
int Reqan_show_possibility_result(KorvuEnv_ptr env, Prop_ptr prop);
int Reqan_show_assertion_result(KorvuEnv_ptr env, Prop_ptr prop);

// 0 when the engine can check the requirements on the current model, else
// 1 after saying why on the error stream.
int Reqan_common_checks(KorvuEnv_ptr env, ReqanEngine engine, Set_t requirements);

#endif
