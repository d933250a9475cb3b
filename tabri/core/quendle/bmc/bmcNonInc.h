// SMT invariant checking: the one-shot algorithms (classic induction,
// Een-Sorensson induction with simple paths, falsification in batches)
// and the driver that runs any invariant algorithm by its code on fresh
// encoders. Verdicts are left in the property (status and trace number);
// algorithms act only on Unchecked properties. Errors inside an algorithm
// end the running command through the error manager; the driver catches
// them and answers 1.
#ifndef TABRI_CORE_QUENDLE_BMC_BMC_NON_INC_H
#define TABRI_CORE_QUENDLE_BMC_BMC_NON_INC_H

#include <string>

#include "korvu/core/utils/node_fwd.h"

typedef struct KorvuEnv_TAG* KorvuEnv_ptr;
typedef struct BroxEnc_TAG* BroxEnc_ptr;
typedef struct Prop_TAG* Prop_ptr;
typedef struct SexpFsm_TAG* SexpFsm_ptr;
typedef struct NodeList_TAG* NodeList_ptr;

// Invariant algorithm codes of Quendle_bmc_check_invar.
enum BroxBmcInvarAlgorithm {
  BROX_BMC_INVAR_CLASSIC = 1,
  BROX_BMC_INVAR_EEN_SORENSSON = 2,
  BROX_BMC_INVAR_FALSIFICATION = 3,
  BROX_BMC_INVAR_DUAL = 4,
  BROX_BMC_INVAR_ZIGZAG = 5,
  BROX_BMC_INVAR_INTERP_SEQ = 6,
  BROX_BMC_INVAR_INTERPOLANTS = 7,
};

// Asserts the problem, solves, and prints the texts of the answer (text
// 1, the property, text 2, each when given, then a newline when any was).
// True when satisfiable.
bool brox_bmc_invoke_sat_solver_for_problem(BroxEnc_ptr enc, node_ptr problem,
                                            const char* sat_text1, Prop_ptr sat_prop,
                                            const char* sat_text2, const char* unsat_text1,
                                            Prop_ptr unsat_prop, const char* unsat_text2);

// dump_template null: no dumps; dump_format as "brox_dump_format". With
// solve false the problems are only generated (and dumped).
int BroxBmc_GenSolveInvar(KorvuEnv_ptr env, BroxEnc_ptr enc, Prop_ptr prop, bool solve,
                          const char* dump_template, int dump_format);
int BroxBmc_GenSolveInvar_EenSorensson(KorvuEnv_ptr env, BroxEnc_ptr enc, Prop_ptr prop, int k,
                                       bool solve, bool extra_step, const char* dump_template,
                                       int dump_format);
// step: the number of bounds per query (at least 1).
int BroxBmc_GenSolveInvar_falsification(KorvuEnv_ptr env, BroxEnc_ptr enc, Prop_ptr prop, int k,
                                        int step, bool solve, const char* dump_template,
                                        int dump_format);

// 0, or 1 when an error interrupted the algorithm. The encoders are the
// driver's own, over the environment's BDD encoding.
int Quendle_bmc_check_invar(KorvuEnv_ptr env, Prop_ptr prop, int k, int step, int algorithm,
                            bool incremental, bool dump_only, bool extra_step, int dump_format,
                            const char* dump_template);
// Stops at the first property whose check answers non-zero.
int Quendle_bmc_check_invar_props(KorvuEnv_ptr env, NodeList_ptr props, int k, int step,
                                  int algorithm, bool incremental, bool dump_only, bool extra_step,
                                  int dump_format, const char* dump_template);

// Fair paths of the environment's scalar machine: lassos of k + 1 states
// visiting every justice constraint in their loop. dump_prefix null: no
// dumps (file names are the prefix, "_bmc_" and the bound). Both answer 0;
// the first stops at the first bound with a fair path, the second looks at
// bound k only.
int BroxBmc_GenSolveFP(KorvuEnv_ptr env, BroxEnc_ptr enc, int k, bool solve,
                       const char* dump_prefix, int dump_format);
int BroxBmc_GenSolveFPOnePb(KorvuEnv_ptr env, BroxEnc_ptr enc, int k, bool solve,
                            const char* dump_prefix, int dump_format);

// The LTL problem of bound k for the loopback (relative, as below) on the
// negated property wff, with "Generating problem with bound ..." logged at
// verbose level 1 and above; null, after the warning that the loopback is
// not allowed at k, when it is a single loopback outside the path.
node_ptr BroxBmc_ltl_bound_problem(KorvuEnv_ptr env, SexpFsm_ptr fsm, BroxEnc_ptr enc,
                                   node_ptr wff, int k, int loopback);

// The tail of "-- no counterexample found with bound %d" for the loopback at
// bound k: " and no loop", " and loop at " with the loopback, or nothing for
// all loopbacks.
std::string BroxBmc_loop_suffix(int k, int loopback);

// LTL bounded model checking: a counterexample to the property is searched
// bound by bound (all bounds 0 .. max_k when increasing, else max_k only)
// for the loopback (relative: negative counts back from the bound, or the
// no-loopback or all-loopbacks marker). lemma_span > 0 prints the
// solver's theory lemmas of at most that span. 0 when it ran; 1 for a
// property with a past operator (or the forced PLTL tableau).
int BroxBmc_GenSolveLtl(KorvuEnv_ptr env, BroxEnc_ptr enc, Prop_ptr prop, int max_k, int loopback,
                        bool increasing, bool solve, int lemma_span, const char* dump_template,
                        int dump_format);
// The same on an encoder of its own; 1 also when an error interrupted it,
// and past operators are refused with a message.
int Quendle_bmc_check_ltl(KorvuEnv_ptr env, Prop_ptr prop, int k, int loopback, int lemma_span,
                          bool dump_only, int dump_format, const char* dump_template);
int Quendle_bmc_check_ltl_props(KorvuEnv_ptr env, NodeList_ptr props, int k, int loopback,
                                int lemma_span, bool dump_only, int dump_format,
                                const char* dump_template);

#endif
