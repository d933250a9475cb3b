// Minimal cut sets of a failure condition on decision diagrams of the BDD
// encoding, and the BDD road that finds them on a model.
//
// A fault configuration is the set of failure variables (Boolean) that are
// true; a set of configurations is a BDD over the bits of those variables.
// Results are referenced BDDs that the caller frees.
#ifndef FENK_CORE_SA_SACUTSETS_H
#define FENK_CORE_SA_SACUTSETS_H

#include <optional>
#include <string>
#include <vector>

#include "korvu/core/dd/dd.h"

typedef struct KorvuEnv_TAG* KorvuEnv_ptr;
typedef struct BddEnc_TAG* BddEnc_ptr;
typedef struct BddFsm_TAG* BddFsm_ptr;
typedef struct Hreltl_TAG* Hreltl_ptr;

// A classification of a variable by its printed name.
typedef bool (*SaVarPredicate)(KorvuEnv_ptr env, const char* name);

// f closed upwards over the variables: whenever a configuration is in it,
// so is every configuration that also fails more of them.
bdd_ptr WidenedCutSets(BddEnc_ptr enc, const std::vector<node_ptr>& vars, bdd_ptr f);

// The configurations of f with no strictly smaller configuration in f (its
// minimal elements), f being a function of the variables' bits only.
bdd_ptr ComputeMinimalCutSets(BddEnc_ptr enc, bdd_ptr f, const std::vector<node_ptr>& vars);

// The Boolean state, frozen and input variables of the model whose printed
// names the predicate accepts, in symbol-table order.
std::vector<node_ptr> get_failure_variables(KorvuEnv_ptr env, BddEnc_ptr enc,
                                            SaVarPredicate predicate);

// The configurations of a set of minimal elements (an antichain), each as
// the sorted printed names of its failed variables, sorted by size and
// then by names.
std::vector<std::vector<std::string>> cutsets_of_bdd(KorvuEnv_ptr env, BddEnc_ptr enc, bdd_ptr f,
                                                     const std::vector<node_ptr>& vars);

// The minimal cut sets of the invariant failure: the fault configurations
// of the reachable states of the machine in which `condition` (a state
// formula) holds, reduced to their minimal elements. The variables the
// predicate accepts are the faults. Progress marks at verbose level 0: "["
// at the start, "+" per cut set, "]\n" at the end.
// known: cut sets found already (an expression over the failure variables,
// null for none), joined to the search's before the minimal ones are kept.
std::vector<std::vector<std::string>> ComputeFaultsDeps_DBDD(KorvuEnv_ptr env, BddFsm_ptr fsm,
                                                             node_ptr condition,
                                                             SaVarPredicate predicate,
                                                             node_ptr known = nullptr);

// The cut sets found first by parameter regions over bounded model checking
// of at most `bound` steps (no completeness check), then completed by the
// BDD search above; "BMC: Cut Sets: " and "BDD: Cut Sets: " are printed at
// verbose level 2 and more. Nothing when the Boolean model, the bounded
// model checking set-up or the parameter region cannot be built.
std::optional<std::vector<std::vector<std::string>>> ComputeFaultsDeps_DBMC_BDD(
    KorvuEnv_ptr env, BddFsm_ptr fsm, node_ptr condition, int bound, SaVarPredicate predicate);

// The cut sets of a temporal failure formula by SMT bounded model checking:
// a run of k = 0 .. bound steps (loopback of the option bmc_loopback) that
// satisfies the formula and on which no cut set found so far ever holds in
// full is searched, the failure variables deciding first and false first;
// the failure variables that are true in the run's last state make the
// next cut set, and the union is reduced to its minimal elements. Each run
// is registered as the trace "BROX BMC counterexample". Progress marks as
// above; at verbose level 1 and more the function, each bound and "Cut
// Set: " lines. Cut sets that need longer runs are not found.
std::optional<std::vector<std::vector<std::string>>> ComputeFaultsDeps_DBMC(
    KorvuEnv_ptr env, node_ptr formula, int bound, SaVarPredicate predicate);

// The cut sets of an HRELTL specification whose properties describe the
// failing behaviours: its satisfying runs are searched by SMT bounded
// model checking (up to the option bmc_length, the failure variables
// decided first), the failure variables the predicate accepts that are true
// in the last state of a run make a cut set, and each set found is excluded
// by an invariant before the next search. Works on a copy of the
// specification. FALSE when no run fails, TRUE when one fails without any
// fault, else the minimal cut sets as construct_dnf gives them.
node_ptr ComputeFaultsDeps_HBMC(KorvuEnv_ptr env, Hreltl_ptr spec, SaVarPredicate predicate);

// The cut sets as an expression: FALSE when there is none, TRUE when one
// is empty (the failure happens without any fault), else the disjunction
// (the newest on the left) of the conjunctions of their variables.
node_ptr construct_dnf(KorvuEnv_ptr env, const std::vector<std::vector<std::string>>& cutsets);

// The minimal sets by inclusion, each sorted, sorted by size and then by
// names.
std::vector<std::vector<std::string>> minimal_cutsets(std::vector<std::vector<std::string>> sets);

#endif
