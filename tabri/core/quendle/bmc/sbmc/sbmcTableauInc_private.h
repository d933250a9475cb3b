// The SMT encoder's side of the incremental SBMC builders shared with the
// Boolean encoder (korvu/core/bmc/sbmc/sbmcTableauInc.h): expressions, each
// put in front of the list.
#ifndef TABRI_CORE_QUENDLE_BMC_SBMC_SBMC_TABLEAU_INC_PRIVATE_H
#define TABRI_CORE_QUENDLE_BMC_SBMC_SBMC_TABLEAU_INC_PRIVATE_H

#include "korvu/core/bmc/sbmc/sbmcTableauInc.h"
#include "korvu/core/node/node.h"
#include "korvu/core/wff/ExprMgr.h"
#include "tabri/core/quendle/bmc/bmcModel.h"
#include "tabri/core/quendle/bmc/sbmc/sbmcTableauInc.h"
#include "tabri/core/quendle/enc/BroxEnc_private.h"

// The adapter keeps the encoder, the expression manager and the node-info map fixed and turns each
// operation on formulas into a call on them. Only add changes anything held here, namely res. Past
// depths, translation variables and the aux nodes are all read from the info record of the node,
// so they reflect whatever that record holds at the moment of the call.
struct BroxSbmcTableau {
  using Value = node_ptr;
  BroxEnc_ptr enc;
  ExprMgr_ptr mgr;
  hash_ptr map;
  BroxSbmcConstraints res;

  void check(node_ptr n) { brox_sbmc_check_kind(enc, n); }
  // This hook and set_depth keep nothing: x receives the depth as an argument.
  void visit(node_ptr, unsigned) {}
  void set_depth(unsigned) {}
  unsigned past_depth(node_ptr n) { return brox_sbmc_info(enc, map, n)->past_depth; }
  bool has_vars(node_ptr n) { return !brox_sbmc_info(enc, map, n)->trans_vars.empty(); }
  node_ptr x(node_ptr n, unsigned t, unsigned d) {
    return brox_sbmc_x(enc, map, n, static_cast<int>(t), d);
  }
  bool is_atom(node_ptr n) { return brox_sbmc_is_atom(n); }
  bool is_input(node_ptr n) { return brox_sbmc_is_input_var(enc, n); }
  node_ptr at(node_ptr v, unsigned t) {
    return BroxBmc_untimed_expr_to_time(mgr, v, static_cast<int>(t));
  }
  // A constant node is already an expression, so it needs no conversion.
  node_ptr constant(node_ptr n) { return n; }
  node_ptr false_() { return ExprMgr_false(mgr); }
  node_ptr true_() { return ExprMgr_true(mgr); }
  node_ptr aux_F(node_ptr n) { return brox_sbmc_info(enc, map, n)->aux_F; }
  node_ptr aux_G(node_ptr n) { return brox_sbmc_info(enc, map, n)->aux_G; }
  node_ptr and_(node_ptr a, node_ptr b) { return ExprMgr_and(mgr, a, b); }
  node_ptr or_(node_ptr a, node_ptr b) { return ExprMgr_or(mgr, a, b); }
  node_ptr not_(node_ptr a) { return ExprMgr_not(mgr, a); }
  node_ptr iff(node_ptr a, node_ptr b) { return ExprMgr_iff(mgr, a, b); }
  node_ptr implies(node_ptr a, node_ptr b) { return ExprMgr_implies(mgr, a, b); }
  node_ptr ite(node_ptr c, node_ptr a, node_ptr b) {
    return ExprMgr_ite(mgr, c, a, b, brox_enc_st(enc));
  }
  // Inserting at the front reverses the order of the calls: adding a and then b leaves b, a in
  // res.
  void add(node_ptr c) { res.insert(res.begin(), c); }
};

#endif
