// The incremental SBMC tableau: an LTL formula with past operators (NNF)
// becomes constraints that a solver receives bound by bound. Every
// subformula reads its operands through state vectors, per time index
// (0 the loop state L, 1 the end state E, model time i at i + 2) and past
// depth; subformulas with translation variables take them as their values
// and are defined by the constraints. Constraints fall into the base ones
// at L and E (once), the per-time ones of each new model time, the loop
// and simple-path constraints per model time, and the constraints of the
// current bound, which the caller drops before the next bound.
#ifndef KORVU_CORE_BMC_SBMC_SBMC_TABLEAU_INC_H
#define KORVU_CORE_BMC_SBMC_SBMC_TABLEAU_INC_H

#include <algorithm>
#include <vector>

#include "korvu/core/be/be.h"
#include "korvu/core/bmc/sbmc/sbmcStateVars.h"
#include "korvu/core/node/node.h"
#include "korvu/core/node/node_kinds.h"
#include "korvu/core/utils/array.h"
#include "korvu/core/utils/assoc.h"
#include "korvu/core/utils/list.h"

typedef struct KorvuEnv_TAG* KorvuEnv_ptr;
typedef struct SymbLayer_TAG* SymbLayer_ptr;
typedef struct BeEnc_TAG* BeEnc_ptr;

// The node-info map of the formula: past depths (all 0 without virtual
// unrolling) and the translation and auxiliary variables, declared in the
// layer, their names put in front of the three lists.
hash_ptr sbmc_init_LTL_info(KorvuEnv_ptr env, SymbLayer_ptr layer, node_ptr ltlspec,
                            lsList state_vars_formula_pd0, lsList state_vars_formula_pdx,
                            lsList state_vars_formula_aux, bool opt_force_state_vars,
                            bool do_virtual_unrolling);

// Fills the state vectors of every subformula at time index t. With a
// LastState name, input variables read at t are masked by
// (not LastState(t) or LoopExists).
void sbmc_init_state_vector(BeEnc_ptr be_enc, node_ptr ltlspec, hash_ptr info_map, unsigned i_real,
                            node_ptr LastState_var, be_ptr be_LoopExists);

// The conjunction of (v at i <=> v at j) over the names of the list.
be_ptr sbmc_equal_vectors_formula(BeEnc_ptr be_enc, lsList vars, unsigned i, unsigned j);

// Builds InLoop(i) once; the constraint (InLoop(i-1) => not l(i)) for
// i > 0, null for i = 0.
be_ptr sbmc_build_InLoop_i(BeEnc_ptr be_enc, state_vars_struct_ptr state_vars,
                           array_t* InLoop_array, unsigned i_model);

// The simple-path constraints between model time k and each earlier time.
lsList sbmc_SimplePaths(BeEnc_ptr be_enc, state_vars_struct_ptr state_vars, array_t* InLoop_array,
                        unsigned k);

lsList sbmc_unroll_base(BeEnc_ptr be_enc, node_ptr ltlspec, hash_ptr info_map, be_ptr be_LoopExists,
                        bool do_optimization);

lsList sbmc_dependent(BeEnc_ptr be_enc, node_ptr ltlspec, unsigned k,
                      state_vars_struct_ptr state_vars, array_t* InLoop_array, be_ptr be_LoopExists,
                      hash_ptr info_map);

lsList sbmc_formula_dependent(BeEnc_ptr be_enc, node_ptr ltlspec, unsigned k, hash_ptr info_map);

// The per-time constraints of the model times max(p+1, 0)..k: for each, the
// future part followed by the past part.
lsList sbmc_unroll_invariant(BeEnc_ptr be_enc, node_ptr ltlspec, int previous_k, int new_k,
                             state_vars_struct_ptr state_vars, array_t* InLoop_array,
                             hash_ptr info_map, be_ptr be_LoopExists, bool opt_do_optimization);

lsList sbmc_unroll_invariant_f(BeEnc_ptr be_enc, node_ptr ltlspec, unsigned i_model,
                               hash_ptr info_map, be_ptr InLoop_i, be_ptr l_i, be_ptr LastState_i,
                               be_ptr LoopExists, bool opt_do_optimization);

lsList sbmc_unroll_invariant_p(BeEnc_ptr be_enc, node_ptr ltlspec, unsigned i_model,
                               hash_ptr info_map, be_ptr InLoop_i, be_ptr l_i,
                               bool opt_do_optimization);

// Shared by the builders of the tableau.

// The subformulas, each once, operands before the node and the right
// operand before the left one.
std::vector<node_ptr> sbmc_tableau_subformulas(node_ptr ltlspec);
bool sbmc_tableau_is_variable(node_ptr node);
// The record of a subformula: the internal error "Should not happen" when
// it has none.
sbmc_node_info* sbmc_tableau_info(BeEnc_ptr be_enc, hash_ptr info_map, node_ptr node);
// x(node, t, d): the state-vector entry at time index t and depth d.
be_ptr sbmc_tableau_x(BeEnc_ptr be_enc, hash_ptr info_map, node_ptr node, unsigned t, unsigned d);
// Appends the constraint; at verbose level 2 and above logs the message,
// at level 6 and above followed by ": " and the dump of the BE.
void sbmc_tableau_add(BeEnc_ptr be_enc, lsList list, be_ptr constraint, const char* fmt, ...);
// The internal errors of a kind the builders reject.
[[noreturn]] void sbmc_tableau_not_nnf(BeEnc_ptr be_enc, const char* file, int line);
[[noreturn]] void sbmc_tableau_unexpected(BeEnc_ptr be_enc, node_ptr node, const char* message,
                                          const char* file, int line);
// Rejects IMPLIES, IFF, XOR and XNOR ("Formula not in NNF") and any kind
// outside the tableau's (the node printed, then the error of the format
// unknown, which takes the source position); the list of the constraints
// built so far is destroyed first.
void sbmc_tableau_check_kind(BeEnc_ptr be_enc, node_ptr node, lsList built, const char* unknown);
bool sbmc_tableau_is_past(node_ptr node);

// The past depth of an operator of the tableau from its operands', read
// through depth_of(operand): Y, Z, H, O, S and T reach one step further
// back. Propositional connectives take translation variables only where the
// caller forces them; temporal operators always do. False on any other kind:
// the leaves are each tableau's own, as they accept different atoms.
struct sbmc_operator_depth {
  unsigned past_depth;
  bool temporal;
};
template <class DepthOf>
bool sbmc_operator_past_depth(node_ptr n, DepthOf depth_of, sbmc_operator_depth* out) {
  switch (node_get_type(n)) {
    case AND:
    case OR:
    case IMPLIES:
    case IFF:
    case XOR:
    case XNOR:
      *out = {std::max(depth_of(car(n)), depth_of(cdr(n))), false};
      return true;
    case NOT:
      *out = {depth_of(car(n)), false};
      return true;
    case X:
    case F:
    case G:
      *out = {depth_of(car(n)), true};
      return true;
    case U:
    case V:
      *out = {std::max(depth_of(car(n)), depth_of(cdr(n))), true};
      return true;
    case Y:
    case Z:
    case H:
    case O:
      *out = {depth_of(car(n)) + 1, true};
      return true;
    case S:
    case T:
      *out = {std::max(depth_of(car(n)), depth_of(cdr(n))) + 1, true};
      return true;
    default:
      return false;
  }
}

#endif
