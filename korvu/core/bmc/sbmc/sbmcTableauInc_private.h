// The Boolean encoder's side of the incremental SBMC builders shared with
// the SMT encoder (sbmcTableauInc.h): BEs, appended to one list in order.
#ifndef KORVU_CORE_BMC_SBMC_SBMC_TABLEAU_INC_PRIVATE_H
#define KORVU_CORE_BMC_SBMC_SBMC_TABLEAU_INC_PRIVATE_H

#include <algorithm>

#include "korvu/core/bmc/sbmc/sbmcStructs.h"
#include "korvu/core/bmc/sbmc/sbmcTableauInc.h"
#include "korvu/core/bmc/sbmc/sbmcUtils.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/enc/base/BaseEnc.h"
#include "korvu/core/enc/be/BeEnc.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/opt/opt.h"
#include "korvu/core/utils/Logger.h"

// Gives the shared builders their operations over be_ptr. The default list argument is evaluated
// at each construction, so every builder made without an explicit list gets its own.
struct BeTableau {
  using Value = be_ptr;
  // result: the list the constraints go to, null for a builder of none.
  BeTableau(BeEnc_ptr be_enc, hash_ptr info_map, const char* unknown, const char* shape = nullptr,
            lsList result = lsCreate())
      : be_enc(be_enc),
        be(BeEnc_get_be_manager(be_enc)),
        info_map(info_map),
        result(result),
        unknown(unknown),
        shape(shape) {}

  BeEnc_ptr be_enc;
  Be_Manager_ptr be;
  hash_ptr info_map;
  // No destructor frees this list, so it outlives the builder and whoever takes it must destroy
  // it.
  lsList result;
  const char* unknown;  // the error of a kind outside the tableau
  // With it, each constraint is logged at verbose level 6 and above, with
  // the depth set last.
  const char* shape;
  // Stays 0 until set_depth is called, and affects nothing but the logged text.
  unsigned depth = 0;

  bool verbose6() const { return opt_verbose_level_ge(node_env_options(sbmc_enc_env(be_enc)), 6); }
  void check(node_ptr n) { sbmc_tableau_check_kind(be_enc, n, result, unknown); }
  void visit(node_ptr n, unsigned i) {
    if (!verbose6()) return;
    KorvuEnv_ptr env = sbmc_enc_env(be_enc);
    Logger_nlog(node_env_logger(env), node_env_wff_printer(env),
                " Translating formula %N at timestep %u\n", n, i);
  }
  void set_depth(unsigned d) { depth = d; }
  sbmc_node_info* info(node_ptr n) { return sbmc_tableau_info(be_enc, info_map, n); }
  unsigned past_depth(node_ptr n) { return sbmc_node_info_get_past_depth(info(n)); }
  // The array pointer is null until variables have been allocated for the node, so it doubles as
  // the test for that.
  bool has_vars(node_ptr n) { return sbmc_node_info_get_trans_vars(info(n)) != nullptr; }
  // Clamps the depth to the node's own past depth, the highest one it has a variable for. A node
  // of past depth 1 asked for at depth 3 thus yields its depth 1 value.
  be_ptr x(node_ptr n, unsigned t, unsigned d) {
    return sbmc_tableau_x(be_enc, info_map, n, t, std::min(d, past_depth(n)));
  }
  bool is_atom(node_ptr n) { return sbmc_tableau_is_variable(n); }
  // The variable test comes first, so the symbol table is asked about variables and not about
  // operators or constants.
  bool is_input(node_ptr n) {
    return sbmc_tableau_is_variable(n) &&
           SymbTable_is_symbol_input_var(BaseEnc_get_symb_table(BASE_ENC(be_enc)), n);
  }
  // t goes to the encoder unchanged, so it must already be an encoder time: model time 0 is passed
  // as 2.
  be_ptr at(node_ptr v, unsigned t) { return BeEnc_name_to_timed(be_enc, v, static_cast<int>(t)); }
  // Any kind other than TRUE becomes false, so callers must have established that n is a constant.
  be_ptr constant(node_ptr n) { return node_get_type(n) == TRUE ? Be_Truth(be) : Be_Falsity(be); }
  be_ptr false_() { return Be_Falsity(be); }
  be_ptr true_() { return Be_Truth(be); }
  node_ptr aux_F(node_ptr n) { return sbmc_node_info_get_aux_F_node(info(n)); }
  node_ptr aux_G(node_ptr n) { return sbmc_node_info_get_aux_G_node(info(n)); }
  be_ptr and_(be_ptr a, be_ptr b) { return Be_And(be, a, b); }
  be_ptr or_(be_ptr a, be_ptr b) { return Be_Or(be, a, b); }
  be_ptr not_(be_ptr a) { return Be_Not(be, a); }
  be_ptr iff(be_ptr a, be_ptr b) { return Be_Iff(be, a, b); }
  be_ptr implies(be_ptr a, be_ptr b) { return Be_Implies(be, a, b); }
  be_ptr ite(be_ptr c, be_ptr a, be_ptr b) { return Be_Ite(be, c, a, b); }
  // Appends to result in call order. The shape is dropped below verbose level 6, which leaves the
  // constraint itself unaffected.
  void add(be_ptr c) {
    sbmc_tableau_add(be_enc, result, c, shape != nullptr && verbose6() ? shape : nullptr, depth);
  }
};

#endif
