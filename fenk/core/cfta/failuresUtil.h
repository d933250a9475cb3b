// Failure variables and hierarchical fault trees of the contract-based
// fault-tree analysis: naming failure variables, moving expressions between
// instance paths, walking a table of event definitions into gates and basic
// faults, and writing the tree as text, as an SMV model and as an FT+ tree
// of gates "G%d" and events "E%d".
//
// A failure name is a name whose printed text holds "FAILURE_O" (the
// component fails its guarantee) or "FAILURE_I" (its environment fails the
// assumption). Nodes belong to the node manager; errors (an invalid name,
// cyclic event definitions, a file that cannot be written) stop the
// command through the error manager.
#ifndef FENK_CORE_CFTA_FAILURESUTIL_H
#define FENK_CORE_CFTA_FAILURESUTIL_H

#include <map>
#include <utility>
#include <vector>

#include "korvu/core/utils/node_fwd.h"

typedef struct KorvuEnv_TAG* KorvuEnv_ptr;
typedef struct BdpNode* bdd_ptr;

// Event (normalised, fully prefixed) -> (component, defining formula).
typedef std::map<node_ptr, std::pair<void*, node_ptr>> TeskEventTable;

// The gates reached from a top event, in the order reached, with their
// definitions, and the basic faults (events without a definition).
struct TeskGates {
  std::vector<node_ptr> order;
  std::map<node_ptr, node_ptr> gate;
  std::vector<node_ptr> basic;
};

// a.b -> a.b-SUFFIX (the last part), x[2] -> x-SUFFIX[2].
node_ptr TeskFailuresUtil_variable_add_fault(KorvuEnv_ptr env, node_ptr name, const char* suffix);
// Names get the prefix's parts in front (without the name's first part
// with skip_first); other nodes are rebuilt, constants kept.
node_ptr TeskFailuresUtil_expr_add_prefix(KorvuEnv_ptr env, node_ptr expr, node_ptr prefix,
                                          bool skip_first);
node_ptr TeskFailuresUtil_expr_normalize(KorvuEnv_ptr env, node_ptr expr);
bool TeskFailuresUtil_is_failure_port(KorvuEnv_ptr env, const char* name);
// 1 for a guarantee failure, 2 for an assumption failure, else 0.
int TeskFailuresUtil_get_failure_port_direction(void* unused, const char* name);

// The atoms of the expression, left to right.
void expr_to_alist(node_ptr expr, std::vector<node_ptr>* list);
// The failure names of the expression, left to right, repeats kept.
void get_failure_variables(KorvuEnv_ptr env, node_ptr expr, std::vector<node_ptr>* list);
// The expression without its negated literals (null when nothing is left).
node_ptr remove_false(KorvuEnv_ptr env, node_ptr expr);
// The names of a formula, left to right; a negated dotted name is skipped.
void formula_get_leaves(node_ptr expr, std::vector<node_ptr>* list);
// With a kind, the operands of its maximal chains; with -1 every name;
// TRUE and FALSE wherever met.
void get_all_subtrees(node_ptr expr, int kind, std::vector<node_ptr>* list);

// The gates and basic faults reached from the top event. Cyclic
// definitions are refused.
TeskGates compute_gates(KorvuEnv_ptr env, const std::map<node_ptr, node_ptr>& events, node_ptr top);
// Prints the events and basic faults; with write_model also writes them as
// the SMV model prefix + "model.smv" (intermediate events DEFINEd over free
// Boolean basic faults).
void TeskFailuresUtil_print_hft(KorvuEnv_ptr env, const TeskEventTable& table, const char* prefix,
                                node_ptr top, bool write_model);
// Builds the FT+ tree and writes it: without xml the tables prefix +
// "gates.txt", "events.txt" and prefix + "ft.xml", with xml that file only.
void TeskFailuresUtil_print_hft_ftplus(KorvuEnv_ptr env, const TeskEventTable& table,
                                       const char* prefix, node_ptr top, const char* xml);

// The DNF of a BDD over failure variables: one conjunction of the true
// failure variables per minterm (TRUE for the minterm with none), as a
// disjunction. Other variables of the support are projected away.
node_ptr TeskFailuresUtil_construct_dnf(KorvuEnv_ptr env, bdd_ptr b);
// The minimal cut sets of a failure condition over failure variables: its
// assignments whose set of true failure variables has no strict subset that
// also satisfies it. Failures the condition does not name are left free.
// The caller frees the result.
bdd_ptr TeskFailuresUtil_compute_minimal_cutsets(KorvuEnv_ptr env, node_ptr condition);

#endif
