/*
 * Declares fresh Boolean variables in a symbol layer, records them in a map under the conjuncts
 * they stand for, and copies or frees nested lists of pairs. The machine-level function runs the
 * conjunction function on init, trans and invar, and that one asks the single-flag function for a
 * variable per conjunct, so one map passed in by the caller gathers the flags of the whole
 * machine. The list functions are independent of this: a copy has its own lists and pairs but
 * shares the pair members, and destroying it leaves those members alone.
 */
#include "senvil/core/utils/senvilFlagsUtils.h"

#include <initializer_list>

#include "korvu/core/compile/symb_table/SymbLayer.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/compile/symb_table/SymbType.h"
#include "korvu/core/fsm/sexp/SexpFsm.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/node/printers/MasterPrinter.h"
#include "korvu/core/utils/NodeList.h"
#include "korvu/core/utils/Tuples.h"
#include "senvil/core/utils/SenvilExpr.h"
#include "senvil/core/utils/senvilUtils.h"

node_ptr sen_vil_flags_utils_declare_flag_with_name(SymbTable_ptr st, SymbLayer_ptr layer,
                                                    const char* base, int kind) {
  KorvuEnv_ptr env = node_env_of(st);
  const char* as = nullptr;
  switch (kind) {
    case IVAR:
      as = " as input variable variable\n";
      break;
    case FROZENVAR:
      as = " as frozen variable\n";
      break;
    case VAR:
      as = " as state variable\n";
      break;
    default:
      // A wrong kind has to stop here: the chain of tests below would otherwise declare it as a
      // state variable, and the log text would still be null.
      ErrorMgr_internal_error(node_env_error_mgr(env),
                              "sen_vil_flags_utils_declare_flag_with_name: %d is not a correct "
                              "variable type (i.e. VAR, FROZEN_VAR or IVAR\n.",
                              kind);
  }
  // The name search takes a list of layers, so the single layer is wrapped in a list that lives
  // just for this call.
  NodeList_ptr layers = NodeList_create_from_element(reinterpret_cast<node_ptr>(layer));
  node_ptr flag = sen_vil_utils_get_fresh_symbol_layers(st, layers, nullptr, base);
  NodeList_destroy(layers);
  SymbType_ptr type = SymbType_create(env, SYMB_TYPE_BOOLEAN, nullptr);
  if (kind == IVAR)
    SymbLayer_declare_input_var(layer, flag, type);
  else if (kind == FROZENVAR)
    SymbLayer_declare_frozen_var(layer, flag, type);
  else
    SymbLayer_declare_state_var(layer, flag, type);
  OptsHandler_ptr opts = node_env_options(env);
  if (opt_verbose_level_gt(opts, 1)) {
    auto* printer = node_env_wff_printer(env);
    Logger_nlog(node_env_logger(env), printer, "sen_vil_flags_utils: Declared new flag: %N", flag);
    Logger_log(node_env_logger(env), "%s", as);
  }
  return flag;
}

void sen_vil_flags_utils_declare_flag_for_conjunction(SymbTable_ptr st, SymbLayer_ptr layer,
                                                      node_ptr formula, hash_ptr flags,
                                                      const char* base, int kind) {
  SenvilExprIter_ptr it = SenvilExprIter_create(formula);
  for (; !SenvilExprIter_is_empty(it); SenvilExprIter_next(it)) {
    // A variable is declared without looking in the map first. For a & b & a, three variables
    // enter the layer while the map ends with two keys.
    node_ptr flag = sen_vil_flags_utils_declare_flag_with_name(st, layer, base, kind);
    insert_assoc(flags, SenvilExprIter_get_expr(it), flag);
  }
  SenvilExprIter_destroy(it);
}

void sen_vil_flags_utils_declare_flag_for_fsm(SymbTable_ptr st, SymbLayer_ptr layer,
                                              SexpFsm_ptr fsm, hash_ptr flags, const char* base,
                                              int kind) {
  // The three parts share one map, so a conjunct found in both init and invar ends with the flag
  // made for invar; the earlier variable stays declared in the layer.
  for (node_ptr part : {SexpFsm_get_init(fsm), SexpFsm_get_trans(fsm), SexpFsm_get_invar(fsm)})
    sen_vil_flags_utils_declare_flag_for_conjunction(st, layer, part, flags, base, kind);
}

Olist_ptr sen_vil_utils_copy_sync_vector(Olist_ptr vectors) {
  Olist_ptr copy = Olist_create();
  for (Oiter v = Olist_first(vectors); !Oiter_is_end(v); v = Oiter_next(v)) {
    Olist_ptr vector = Olist_create();
    auto* from = static_cast<Olist_ptr>(Oiter_element(v));
    for (Oiter p = Olist_first(from); !Oiter_is_end(p); p = Oiter_next(p)) {
      auto* pair = static_cast<Pair_ptr>(Oiter_element(p));
      // The pair is new while its two members are the same pointers, so setting a member in the
      // copy does not change the original.
      Olist_append(vector, Pair_create(Pair_get_first(pair), Pair_get_second(pair)));
    }
    Olist_append(copy, vector);
  }
  return copy;
}

void sen_vil_utils_destroy_sync_vector(Olist_ptr vectors) {
  if (vectors == nullptr) return;
  for (Oiter v = Olist_first(vectors); !Oiter_is_end(v); v = Oiter_next(v)) {
    auto* vector = static_cast<Olist_ptr>(Oiter_element(v));
    // The pairs are reached through the list, so they go before it.
    for (Oiter p = Olist_first(vector); !Oiter_is_end(p); p = Oiter_next(p))
      Pair_destroy(static_cast<Pair_ptr>(Oiter_element(p)));
    Olist_destroy(vector);
  }
  Olist_destroy(vectors);
}
