// The question every contract check ends in: is a temporal formula over a
// component satisfiable?
#ifndef TESK_CORE_TESK_SAT_H
#define TESK_CORE_TESK_SAT_H

#include <string>

#include "korvu/core/set/Set.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "senvil/core/reqan/ReqanProxy.h"
#include "tesk/core/TeskSpec.h"

typedef struct FlatHierarchy_TAG* FlatHierarchy_ptr;

// Answers of TeskSat_check_satisfiability.
typedef enum TeskSatResult {
  TESK_SAT_UNSAT_UP_TO_BOUND = 2,  // a bounded engine found no witness
  TESK_SAT_SAT = 3,                // witness: the trace manager's last trace
  TESK_SAT_UNSAT = 4,
} TeskSatResult;

// Problem kinds: the model the formula is asked over.
typedef enum TeskSatProblem {
  TESK_SAT_REFINEMENT_PROBLEM = 11,  // the component and its subcomponents
  TESK_SAT_WHOLE_ARCHITECTURE = 12,  // the system hierarchy
  TESK_SAT_INTERFACE_PROBLEM = 13,   // the component alone
} TeskSatProblem;

// formula is over the component's names; algorithm a code of the checks'
// algorithm option (auto takes the specification's default). A check that
// cannot be completed ends the command through the error manager.
TeskSatResult TeskSat_check_satisfiability(TeskSpec_ptr spec, TeskComponent_ptr component,
                                           node_ptr formula, int algorithm, TeskSatProblem kind);

// The same question over an architecture hierarchy built by the caller, in
// any time domain: formula is over the component's names and is put under
// context (the dotted path of the component's instance). In hybrid time
// the architecture's constraints over continuous values are premises, as
// in the validation check over it. The hierarchy's symbol table is put back
// as it was.
TeskSatResult TeskSat_check_satisfiability_in_context(TeskSpec_ptr spec,
                                                      TeskComponent_ptr component, HrcNode_ptr arch,
                                                      node_ptr context, node_ptr formula,
                                                      int algorithm);

// What a check over the whole architecture's model assumes besides the model
// (TRUE when nothing): in hybrid time that model binds its composite
// components' constraints over continuous values at its discrete steps only,
// so a formula over the system's names takes every one of them, over those
// names, as a premise; TeskSat_check_satisfiability conjoins them.
node_ptr TeskSat_architecture_premises(TeskSpec_ptr spec, TeskComponent_ptr component);

// The hierarchy of the problem kind for the component, new and the
// caller's (HrcNode_destroy_recur).
HrcNode_ptr TeskSat_build_problem_hrc(TeskSpec_ptr spec, TeskComponent_ptr component,
                                      TeskSatProblem kind);
// The flat hierarchy of root, its symbols declared in st (both the
// caller's); a hierarchy that does not flatten fails the command.
FlatHierarchy_ptr TeskSat_flatten_hierarchy(KorvuEnv_ptr env, HrcNode_ptr root, SymbTable_ptr st);
// Timed models give event clocks meaning in properties only, where the
// defines holding them are expanded before the clocks are rewritten
// (hreltl_flatten_with_event_clocks). Left in the model's table, such a
// define would be met unrewritten by every walk over all defines (the
// tableau's checks, the trace builder): this removes from model every
// define that, resolved in names (which may be model), holds an event clock.
void TeskSat_drop_event_clock_defines(SymbTable_ptr names, SymbTable_ptr model);
// Resets and destroys the proxy, then the flat hierarchy unless the proxy
// took it over when it was set up; either may be null.
void TeskSat_release_proxy(KorvuEnv_ptr env, ReqanProxy_ptr proxy, FlatHierarchy_ptr fh);

// While it lives, errors of the core name "in the check of component <name>"
// where they would name an input file and line: the formulas of a check
// are built by the program and come from no line of a file.
class TeskCheckSubject {
 public:
  explicit TeskCheckSubject(TeskComponent_ptr component);

 private:
  static std::string text(TeskComponent_ptr component);
  ErrorMgrSubjectScope scope_;
};

// 0 with the answer in result, 1 when the check failed.
int tesk_sat_check(TeskSpec_ptr spec, TeskComponent_ptr component, ReqanProxy_ptr proxy,
                   Set_t props, int algorithm, TeskSatResult* result);

#endif
