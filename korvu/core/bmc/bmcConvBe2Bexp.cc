// Conversion of a BE back into a Boolean expression over the model's
// variables, a timed variable becoming its untimed one under nested X.

#include <cstdint>
#include <map>
#include <vector>

#include "korvu/core/bmc/bmcConv.h"
#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/enc/be/BeEnc.h"
#include "korvu/core/enc/bool/BoolEnc.h"
#include "korvu/core/node/node.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/node/node_kinds.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/Slist.h"
#include "korvu/core/utils/array.h"
#include "korvu/core/wff/ExprMgr.h"
#include "korvu/core/wff/wff.h"
#include "korvu/core/wff/wff_env.h"
#include "tabri/core/rbc/rbc.h"

namespace {

// Traversal state, handed to the callbacks through their char* argument. The stack carries the
// expressions of finished sub-circuits that no parent has consumed yet.
struct Be2BexpData {
  BeEnc_ptr enc;
  NodeMgr_ptr nodes;
  ErrorMgr_ptr errmgr;
  std::vector<node_ptr> stack;
};

// Shared sub-circuits are expanded at every occurrence: the result is a tree.
int visit_again(Rbc, char*, int) {
  return -1;
}
void nothing(Rbc, char*, int) {}

// Works in post-order: operands are left before their parent, so their expressions lie on top of
// the stack. A handled node takes its operands off and puts one expression back; breaking that
// balance would give a later parent the wrong operands. A nonzero sign means the node is used
// negated.
void on_leave(Rbc f, char* raw, int sign) {
  Be2BexpData* d = reinterpret_cast<Be2BexpData*>(raw);
  node_ptr result;
  // Truth is the one constant of an RBC and falsity is its negation, so the sign picks the
  // constant and no NOT node is built.
  if (Rbc_is_top(f)) {
    result = NodeMgr_find_node(d->nodes, sign != 0 ? FALSE : TRUE, nullptr, nullptr);
    d->stack.push_back(result);
    return;
  }
  if (Rbc_is_var(f)) {
    const int index = Rbc_GetVarIndex(f);
    // An untimed variable comes with a negative time and gets no X. A variable at time 2 gives X X
    // over its untimed name.
    const int time = BeEnc_index_to_time(d->enc, index);
    node_ptr name = BeEnc_index_to_name(d->enc, BeEnc_index_to_untimed_index(d->enc, index));
    result = Wff_make_opnext_times(d->nodes, name, time < 0 ? 0 : time);
  } else if (Rbc_is_and(f) || Rbc_is_iff(f)) {
    // The second operand was pushed last and so comes off first.
    node_ptr second = d->stack.back();
    d->stack.pop_back();
    node_ptr first = d->stack.back();
    d->stack.pop_back();
    result = NodeMgr_find_node(d->nodes, Rbc_is_and(f) ? AND : IFF, first, second);
  } else {
    ErrorMgr_internal_error(d->errmgr, "rbc had an invalid value.\n");
    return;
  }
  if (sign != 0) result = Wff_make_not(d->nodes, result);
  d->stack.push_back(result);
}

// Rewrites a chain of AND cells over Boolean literals into one over
// EQUAL(variable, value), encoding bits gathered into their scalar variable.
node_ptr literals_to_scalars(NodeMgr_ptr nodes, ExprMgr_ptr exprs, BoolEnc_ptr bool_enc,
                             node_ptr list) {
  node_ptr out = nullptr;
  std::vector<std::pair<node_ptr, BitValues_ptr>> scalars;  // first appearance order
  for (node_ptr cell = list; cell != nullptr; cell = cdr(cell)) {
    node_ptr lit = car(cell);
    const bool negative = node_get_type(lit) == NOT;
    node_ptr var = negative ? car(lit) : lit;
    if (BoolEnc_is_var_bit(bool_enc, var)) {
      node_ptr scalar = BoolEnc_get_scalar_var_from_bit(bool_enc, var);
      BitValues_ptr bits = nullptr;
      for (auto& [name, b] : scalars) {
        if (name == scalar) bits = b;
      }
      if (bits == nullptr) {
        bits = BitValues_create(bool_enc, scalar);
        scalars.emplace_back(scalar, bits);
      }
      // Bits of one scalar may be scattered over the list, so here they are only noted. For bits
      // b1 and b0 of x, the literals b1 and NOT b0 set one bit true and the other false in the
      // same record, and x appears once in the output.
      BitValues_set(bits, BoolEnc_get_index_from_bit(bool_enc, var),
                    negative ? BIT_VALUE_FALSE : BIT_VALUE_TRUE);
    } else {
      node_ptr value = negative ? ExprMgr_false(exprs) : ExprMgr_true(exprs);
      out = NodeMgr_new_node(nodes, AND, NodeMgr_find_node(nodes, EQUAL, var, value), out);
    }
  }
  // Decoding waits until the whole list is read, since a value depends on all the bits seen.
  // Prepending puts these cells ahead of those of the plain Booleans.
  for (auto& [scalar, bits] : scalars) {
    node_ptr eq =
        NodeMgr_find_node(nodes, EQUAL, scalar, BoolEnc_get_value_from_var_bits(bool_enc, bits));
    out = NodeMgr_new_node(nodes, AND, eq, out);
    BitValues_destroy(bits);
  }
  // Only the cells of the old chain are freed, not the literals they hold. The caller must replace
  // its old head with the returned one.
  while (list != nullptr) {
    node_ptr next = cdr(list);
    NodeMgr_free_node(nodes, list);
    list = next;
  }
  return out;
}

}  // namespace

node_ptr Bmc_Conv_Be2Bexp(BeEnc_ptr be_enc, be_ptr be) {
  Be_Manager_ptr mgr = BeEnc_get_be_manager(be_enc);
  Rbc_Manager* rbc_mgr = static_cast<Rbc_Manager*>(Be_Manager_GetSpecManager(mgr));
  Rbc f = static_cast<Rbc>(Be_Manager_Be2Spec(mgr, be));
  KorvuEnv_ptr env = Rbc_ManagerGetEnvironment(rbc_mgr);
  Be2BexpData data{be_enc, node_env_node_mgr(env), node_env_error_mgr(env), {}};
  data.stack.reserve(10);
  Rbc_DfsFunctions_t funs{visit_again, nothing, nothing, on_leave};
  Rbc_Dfs_clean_exported(f, rbc_mgr);
  Rbc_Dfs_exported(f, &funs, reinterpret_cast<char*>(&data), rbc_mgr);
  // The root is left last, when the other expressions have been consumed, so what remains is the
  // whole result.
  return data.stack.back();
}

void Bmc_Conv_get_BeModel2SymbModel(BeEnc_ptr be_enc, Slist_ptr be_model, int k, bool to_scalars,
                                    node_ptr* frozen_out, array_t** states_out,
                                    array_t** inputs_out) {
  Be_Manager_ptr be = BeEnc_get_be_manager(be_enc);
  Rbc_Manager* rbc_mgr = static_cast<Rbc_Manager*>(Be_Manager_GetSpecManager(be));
  KorvuEnv_ptr env = Rbc_ManagerGetEnvironment(rbc_mgr);
  NodeMgr_ptr nodes = node_env_node_mgr(env);
  ExprMgr_ptr exprs = wff_env_expr_mgr(env);
  node_ptr frozen = nullptr;
  array_t* states = array_alloc(node_ptr, k + 1);
  array_t* inputs = array_alloc(node_ptr, k + 1);
  // The loop over the literals fetches a slot before prepending to it, so each time must start as
  // the empty list; a time without literals stays that way.
  for (int t = 0; t <= k; ++t) {
    array_insert(node_ptr, states, t, nullptr);
    array_insert(node_ptr, inputs, t, nullptr);
  }
  SLIST_FOREACH(be_model, it) {
    const int be_lit = static_cast<int>(reinterpret_cast<intptr_t>(Siter_element(it)));
    const int var_index =
        BeEnc_var_to_index(be_enc, Be_Index2Var(be, Be_BeLiteral2BeIndex(be, be_lit)));
    node_ptr lit = BeEnc_index_to_name(be_enc, BeEnc_index_to_untimed_index(be_enc, var_index));
    if (!Be_BeLiteral_IsSignPositive(be, be_lit)) lit = ExprMgr_not(exprs, lit);
    // Sorted out before the time test, so that a frozen literal is kept whatever time its index
    // yields.
    if (BeEnc_is_index_frozen_var(be_enc, var_index)) {
      frozen = NodeMgr_new_node(nodes, AND, lit, frozen);
      continue;
    }
    const int time = BeEnc_index_to_time(be_enc, var_index);
    // Untimed or out-of-bound literals have no place in the per-time lists.
    if (time < 0 || time > k) continue;
    array_t* to = BeEnc_is_index_input_var(be_enc, var_index) ? inputs : states;
    array_insert(node_ptr, to, time,
                 NodeMgr_new_node(nodes, AND, lit, array_fetch(node_ptr, to, time)));
  }
  if (to_scalars) {
    BoolEnc_ptr bool_enc = BoolEncClient_get_bool_enc(BOOL_ENC_CLIENT(be_enc));
    // The conversion frees the cells it is given, so each list head is overwritten by the result
    // at once.
    frozen = literals_to_scalars(nodes, exprs, bool_enc, frozen);
    for (array_t* a : {states, inputs}) {
      for (int t = 0; t <= k; ++t) {
        array_insert(node_ptr, a, t,
                     literals_to_scalars(nodes, exprs, bool_enc, array_fetch(node_ptr, a, t)));
      }
    }
  }
  *frozen_out = frozen;
  *states_out = states;
  *inputs_out = inputs;
}
