/*
 * Translates Boolean expression trees into BE formulas by recursion, with the encoder supplying
 * the variables. Conversion starts untimed and looks results up in a table stored with the symbol
 * table; an ATTIME node switches its subtree to the variables of one time step, which bypasses
 * that table. Both entry points build a short-lived converter from the encoder and differ in
 * taking one expression or a list.
 */
#include "korvu/core/bmc/bmcConv.h"

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/enc/base/BaseEnc.h"
#include "korvu/core/enc/be/BeEnc.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/node/node_kinds.h"
#include "korvu/core/node/printers/MasterPrinter.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/EnvObject.h"
#include "korvu/core/utils/assoc.h"
#include "korvu/core/wff/ExprMgr.h"
#include "korvu/core/wff/wff_env.h"

namespace {

// Time of a conversion: untimed (memoised) or a time step.
constexpr int kUntimed = -1;

// Holds borrowed pointers and owns none of them, so a copy is cheap; the ATTIME case relies on
// this to change where for a subtree.
struct Converter {
  BeEnc_ptr enc;
  Be_Manager_ptr be;
  KorvuEnv_ptr env;
  ErrorMgr_ptr errmgr;
  hash_ptr memo;  // untimed conversions only
  const char* where;

  be_ptr variable(node_ptr name, int time) {
    return time == kUntimed ? BeEnc_name_to_untimed(enc, name)
                            : BeEnc_name_to_timed(enc, name, time);
  }

  // The untimed next-state variable; a frozen variable has only itself.
  be_ptr next_variable(node_ptr name) {
    SymbTable_ptr st = BaseEnc_get_symb_table(BASE_ENC(enc));
    // Frozen variables keep their value along a run, so the current variable stands for the next
    // one and no NEXT node is looked up.
    if (SymbTable_is_symbol_frozen_var(st, name)) return BeEnc_name_to_untimed(enc, name);
    NodeMgr_ptr nodes = node_env_node_mgr(env);
    return BeEnc_name_to_untimed(enc, NodeMgr_find_node(nodes, NEXT, name, nullptr));
  }

  be_ptr failure(node_ptr e) {
    switch (ErrorMgr_failure_get_kind(errmgr, e)) {
      case FAILURE_CASE_NOT_EXHAUSTIVE:
        ErrorMgr_warning_case_not_exhaustive(errmgr, e);
        break;
      case FAILURE_DIV_BY_ZERO:
        ErrorMgr_warning_possible_div_by_zero(errmgr, e);
        break;
      case FAILURE_ARRAY_OUT_OF_BOUNDS:
        ErrorMgr_warning_possible_array_out_of_bounds(errmgr, e);
        break;
      default:
        ErrorMgr_report_failure_node(errmgr, e);
    }
    // True adds no constraint. For a case whose last branch is a failure, the result is Ite(cond,
    // value, true): inputs that reach the failure are left free after the warning.
    return Be_Truth(be);
  }

  [[noreturn]] void unexpected(node_ptr e) {
    print_node(node_env_sexp_printer(env), stderr, e);
    ErrorMgr_internal_error(errmgr, "%s: Unexpected case value. Node type = %d\n", where,
                            node_get_type(e));
  }

  be_ptr convert(node_ptr e, int time) {
    // An empty expression is true, the neutral value of a conjunction, so the null tail of a CONS
    // list adds nothing.
    if (e == nullptr) return Be_Truth(be);
    // The table is keyed by the node alone. Timed results must stay out, or x at step 1 would be
    // returned for x at step 2.
    if (time == kUntimed) {
      be_ptr known = static_cast<be_ptr>(find_assoc(memo, e));
      if (known != nullptr) return known;
    }
    be_ptr result = convert_node(e, time);
    if (time == kUntimed) insert_assoc(memo, e, result);
    return result;
  }

  be_ptr convert_node(node_ptr e, int time) {
    switch (node_get_type(e)) {
      case ASSIGN:
      case IFF:
      case EQUAL:
        return Be_Iff(be, convert(car(e), time), convert(cdr(e), time));
      case FAILURE:
        return failure(e);
      case TRUE:
        return Be_Truth(be);
      case FALSE:
        return Be_Falsity(be);
      case ARRAY:
      case DOT:
      case BIT:
        return variable(e, time);
      // A list is read as the conjunction of its elements.
      case CONS:
      case AND:
        return Be_And(be, convert(car(e), time), convert(cdr(e), time));
      case OR:
        return Be_Or(be, convert(car(e), time), convert(cdr(e), time));
      case IMPLIES:
        return Be_Implies(be, convert(car(e), time), convert(cdr(e), time));
      case XOR:
        return Be_Xor(be, convert(car(e), time), convert(cdr(e), time));
      case XNOR:
        return Be_Not(be, Be_Xor(be, convert(car(e), time), convert(cdr(e), time)));
      case NOT:
        return Be_Not(be, convert(car(e), time));
      case CASE:
      case IFTHENELSE: {
        be_ptr cond = convert(car(car(e)), time);
        // With a constant condition the other branch is not converted at all, so a failure node in
        // it raises no warning and a variable in it is not looked up.
        if (Be_IsTrue(be, cond)) return convert(cdr(car(e)), time);
        if (Be_IsFalse(be, cond)) return convert(cdr(e), time);
        return Be_Ite(be, cond, convert(cdr(car(e)), time), convert(cdr(e), time));
      }
      case NUMBER: {
        // In a Boolean expression a number can stand for a truth value, so 1 and 0 are accepted
        // and any other value is an internal error.
        const int value = node_get_int(e);
        if (value == 1) return Be_Truth(be);
        if (value == 0) return Be_Falsity(be);
        if (time != kUntimed) {
          ErrorMgr_internal_error(errmgr, "bmc_apply_time_on_expr: Unexpected number value [%d]\n",
                                  value);
        }
        unexpected(e);
      }
      case ATTIME: {
        // Times do not nest: an ATTIME inside a subtree that already has a step is an internal
        // error. Otherwise the body is converted at the given step, so x at time 3 becomes the
        // encoder's variable for x at step 3.
        if (time != kUntimed) unexpected(e);
        ExprMgr_ptr exprs = wff_env_expr_mgr(env);
        Converter timed = *this;
        timed.where = "bmc_apply_time_on_expr";
        return timed.convert(car(e), ExprMgr_attime_get_time(exprs, e));
      }
      case NEXT:
        return next_variable(car(e));
      case ATOM:
        ErrorMgr_internal_error(errmgr, "Not DOT node as variable has been found!\n");
      case UNSIGNED_WORD:
        ErrorMgr_internal_error(errmgr, "Words cannot be met in boolean expressions!\n");
      default:
        unexpected(e);
    }
  }
};

Converter converter_of(BeEnc_ptr enc) {
  SymbTable_ptr st = BaseEnc_get_symb_table(BASE_ENC(enc));
  KorvuEnv_ptr env = EnvObject_get_environment(ENV_OBJECT(st));
  // The table belongs to the symbol table and outlives the converter, so later calls find earlier
  // results. It is registered with a handler that clears it on removals, since a removed symbol
  // could otherwise leave outdated formulas behind.
  hash_ptr memo =
      SymbTable_get_handled_hash_ptr(st, "bcbh", nullptr, nullptr, nullptr, nullptr,
                                     SymbTable_clear_handled_remove_action_hash, nullptr);
  return Converter{enc,  BeEnc_get_be_manager(enc), env, node_env_error_mgr(env),
                   memo, "bmc_conv_bexp2be_recur"};
}

}  // namespace

be_ptr Bmc_Conv_Bexp2Be(BeEnc_ptr be_enc, node_ptr bexp) {
  Converter c = converter_of(be_enc);
  return c.convert(bexp, kUntimed);
}

node_ptr Bmc_Conv_BexpList2BeList(BeEnc_ptr be_enc, node_ptr bexp_list) {
  if (bexp_list == nullptr) return nullptr;
  Converter c = converter_of(be_enc);
  NodeMgr_ptr nodes = node_env_node_mgr(c.env);
  node_ptr result = nullptr;
  // Prepending builds the list backwards and the final reverse restores the input order. The
  // elements are BE formulas cast to node pointers, so they must be cast back and not walked as
  // expressions.
  for (node_ptr l = bexp_list; l != nullptr; l = cdr(l)) {
    result = NodeMgr_cons(nodes, reinterpret_cast<node_ptr>(c.convert(car(l), kUntimed)), result);
  }
  return reverse(result);
}
