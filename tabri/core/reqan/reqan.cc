/*
 * Questions about a set of requirements are turned into a single temporary property, which one of
 * several engines then checks. The requirements are brought to a common property type and joined:
 * the negated conjunction serves consistency and possibility, an implication serves assertions.
 * The check functions pass that property through run, which can first give it a machine without
 * constraints and which destroys it if the engine fails; otherwise the caller receives it and
 * hands it to the matching report function. The parameter region functions share the conjunction
 * but end in parameter synthesis instead of a verdict.
 */
#include "tabri/core/reqan/reqan.h"

#include "tabri/core/hasdel/hasdel.h"

#include <cstring>
#include <string>
#include <vector>

#include "korvu/core/bmc/bmc.h"
#include "korvu/core/bmc/bmcCheck.h"
#include "korvu/core/bmc/bmcUtils.h"
#include "korvu/core/bmc/sbmc/sbmcBmc.h"
#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/compile/FlatHierarchy.h"
#include "korvu/core/compile/compilePkg.h"
#include "korvu/core/compile/compile_env.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/compile/type_checking/TypeChecker.h"
#include "korvu/core/enc/bdd/BddEnc.h"
#include "korvu/core/enc/be/BeEnc.h"
#include "korvu/core/enc/enc_env.h"
#include "korvu/core/fsm/FsmBuilder.h"
#include "korvu/core/fsm/bdd/BddFsm.h"
#include "korvu/core/fsm/be/BeFsm.h"
#include "korvu/core/fsm/sexp/BoolSexpFsm.h"
#include "korvu/core/fsm/sexp/SexpFsm.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/node/printers/MasterPrinter.h"
#include "korvu/core/opt/opt.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/Logger.h"
#include "korvu/core/utils/StreamMgr.h"
#include "korvu/core/wff/ExprMgr.h"
#include "korvu/core/wff/wff_env.h"
#include "tabri/core/quendle/bmc/bmcEncoder.h"
#include "tabri/core/quendle/bmc/bmcInc.h"
#include "tabri/core/quendle/bmc/sbmc/sbmcBmcInc.h"
#include "tabri/core/quendle/enc/BroxEnc.h"
#include "tabri/core/quendle/quendle.h"
#include "tabri/core/psynth/PSynth.h"

namespace {

// Copies the set's members into a list in iteration order. The list borrows the properties; they
// still belong to whoever owns them.
std::vector<Prop_ptr> members(Set_t set) {
  std::vector<Prop_ptr> props;
  for (Set_Iterator_t it = Set_GetFirstIter(set); !Set_IsEndIter(it); it = Set_GetNextIter(it)) {
    props.push_back(PROP(Set_GetMember(set, it)));
  }
  return props;
}

// The least type that every member converts to: invariants alone stay
// invariants, CTL absorbs invariants, LTL and PSL absorb invariants, and CTL
// never meets LTL.
Prop_Type reqan_get_min_common_prop_type(KorvuEnv_ptr env, Set_t set) {
  ErrorMgr_ptr errors = node_env_error_mgr(env);
  // An empty set leaves this value as the result. Otherwise the type can only move up from an
  // invariant: INVAR, LTL, INVAR gives Prop_Invar, then Prop_Ltl, and stays there.
  Prop_Type result = Prop_NoType;
  for (Prop_ptr p : members(set)) {
    switch (Prop_get_type(p)) {
      case Prop_Ctl:
        // The conflict is tested here and again in the LTL case, so it is reported whichever of
        // the two kinds comes first in the set.
        if (result != Prop_NoType && result != Prop_Ctl && result != Prop_Invar) {
          ErrorMgr_rpterr(errors, "CTL can occur only with other CTL or INVAR properties");
        }
        result = Prop_Ctl;
        break;
      case Prop_Psl:
        if (!Prop_is_psl_ltl(p))
          ErrorMgr_rpterr(errors, "Only PSL convertible to LTL are supported");
        // A PSL property that passed the test counts as LTL from here on, including the conflict
        // with CTL.
        [[fallthrough]];
      case Prop_Ltl:
        if (result == Prop_Ctl) {
          ErrorMgr_rpterr(errors, "LTL/PSL can occur only with other LTL/PSL/INVAR properties");
        }
        result = Prop_Ltl;
        break;
      case Prop_Invar:
        // An invariant sets the type only when nothing came before it, so it does not pull a CTL
        // or LTL result back down.
        if (result == Prop_NoType) result = Prop_Invar;
        break;
      default:
        ErrorMgr_internal_error(errors, "Invalid property type");
    }
  }
  return result;
}

// Gives the property's expression in the form the common type needs. An invariant p becomes AG p
// for CTL and G p for LTL, and stays p among invariants. The type should come from
// reqan_get_min_common_prop_type over a set holding this property, which rules out the
// combinations that have no conversion.
node_ptr reqan_get_converted_prop_expr(KorvuEnv_ptr env, Prop_ptr prop, Prop_Type type) {
  static const char* const kName = "reqan_get_converted_prop_expr";
  Logger_ptr logger = node_env_logger(env);
  OptsHandler_ptr opts = node_env_options(env);
  MasterPrinter_ptr printer = node_env_wff_printer(env);
  Logger_vnlog(logger, printer, opts, 3, "%s: Prop Res type: %d\n", kName, type);
  Logger_vnlog(logger, printer, opts, 3, "%s: Prop type %d\n", kName, Prop_get_type(prop));
  Logger_vnlog(logger, printer, opts, 3, "%s: Input:\n%N\n", kName, Prop_get_expr(prop));
  // Stays null for a pair of types without a conversion, such as an LTL property wanted as CTL,
  // and the test after the switch turns that into an internal error.
  node_ptr result = nullptr;
  switch (Prop_get_type(prop)) {
    case Prop_Ctl:
      result = Prop_get_expr(prop);
      break;
    case Prop_Ltl:
      if (type == Prop_Ltl) result = Prop_get_expr(prop);
      break;
    case Prop_Psl:
      // The core expression is taken here, not the PSL text of the property. The type computation
      // has already refused PSL that does not convert to LTL.
      result = Prop_get_expr_core(prop);
      break;
    case Prop_Invar:
      if (type == Prop_Ctl) {
        result = NodeMgr_find_node(node_env_node_mgr(env), AG, Prop_get_expr(prop), nullptr);
      } else if (type == Prop_Ltl) {
        result = NodeMgr_find_node(node_env_node_mgr(env), G, Prop_get_expr(prop), nullptr);
      } else if (type == Prop_Invar) {
        result = Prop_get_expr(prop);
      }
      break;
    default:
      break;
  }
  if (result == nullptr) {
    ErrorMgr_internal_error(node_env_error_mgr(env), "Invalid result property type");
  }
  Logger_vnlog(logger, printer, opts, 3, "%s: Output:\n%N\n", kName, result);
  return result;
}

// Joins the converted members into a new property, which the caller must destroy. For an invariant
// p and an LTL formula f the expression is G p and f, negated as a whole if asked. The negation
// does not change the type. An empty set gives TRUE with the type Prop_NoType.
Prop_ptr reqan_build_conjunction(KorvuEnv_ptr env, Set_t set, bool negate) {
  const Prop_Type type = reqan_get_min_common_prop_type(env, set);
  ExprMgr_ptr exprs = wff_env_expr_mgr(env);
  // TRUE is neutral for the conjunction, so the first member needs no special case.
  node_ptr expr = ExprMgr_true(exprs);
  for (Prop_ptr p : members(set)) {
    expr = ExprMgr_and(exprs, expr, reqan_get_converted_prop_expr(env, p, type));
  }
  if (negate) expr = ExprMgr_not(exprs, expr);
  return Prop_create_partial(env, expr, type);
}

template <typename T>
T* env_value(KorvuEnv_ptr env, const char* key) {
  // The cast is unchecked, so T has to be the type that was stored under the key.
  return static_cast<T*>(KorvuEnv_get_value(env, key));
}

// The environment's variables over an empty flat hierarchy: the model
// without INIT, INVAR or TRANS constraints. The hierarchy is the caller's.
FlatHierarchy_ptr empty_hierarchy(KorvuEnv_ptr env) {
  return FlatHierarchy_create(compile_env_symb_table(env));
}

Set_t model_vars(KorvuEnv_ptr env) {
  // The variables come from the real model even when the constraints do not, so a machine built
  // over the empty hierarchy still ranges over the same variables.
  return FlatHierarchy_get_vars(compile_env_flat_hierarchy(env));
}

void verify_bdd(Prop_ptr prop) {
  Prop_verify(prop);
}

void verify_sbmc(KorvuEnv_ptr env, Prop_ptr prop, int bound, int loopback) {
  // The other engines meet an ill-typed formula (an enumeration compared
  // with a real a connection wrote) while they normalise it; the Boolean
  // encoding would stop on the constant as an unexpected node.
  TypeChecker_ptr types = SymbTable_get_type_checker(compile_env_symb_table(env));
  if (!TypeChecker_check_property(types, prop)) ErrorMgr_korvu_exit(node_env_error_mgr(env), 1);
  switch (Prop_get_type(prop)) {
    case Prop_Invar:
      // The loopback plays no part for an invariant; the bound alone limits the search.
      Bmc_GenSolveInvarZigzag(env, prop, bound);
      break;
    case Prop_Ltl:
      Bmc_SBMCGenSolveLtl(env, prop, bound, loopback, true, true, BMC_DUMP_NONE, nullptr);
      break;
    // CTL ends here as an internal error. Reqan_common_checks refuses CTL requirements for this
    // engine beforehand, with a message for the user.
    default:
      ErrorMgr_internal_error(node_env_error_mgr(env), "Invalid property type");
  }
}

void verify_brox_on(KorvuEnv_ptr env, BroxEnc_ptr enc, Prop_ptr prop, const ReqanOptBrox& options) {
  // An invariant uses the bound from the options; LTL also uses the virtual unrolling and
  // completeness settings.
  switch (Prop_get_type(prop)) {
    case Prop_Invar:
      BroxBmc_SolveInvar_ZigZag(env, prop, enc, options.bound);
      break;
    case Prop_Ltl:
      Brox_Sbmc_zigzag_incr(env, enc, prop, options.bound, options.virtual_unrolling,
                            options.completeness_check);
      break;
    default:
      ErrorMgr_internal_error(node_env_error_mgr(env), "Invalid property type");
  }
}

// A temporary encoder goes after the check, also when the check ended in
// an error.
void verify_brox(KorvuEnv_ptr env, BroxEnc_ptr enc, Prop_ptr prop, const ReqanOptBrox& options) {
  // As for the Boolean encoding: the SMT encoder stopped on an ill-typed
  // formula with an internal error where the other engines report it.
  TypeChecker_ptr types = SymbTable_get_type_checker(compile_env_symb_table(env));
  if (!TypeChecker_check_property(types, prop)) ErrorMgr_korvu_exit(node_env_error_mgr(env), 1);
  // An encoder handed in by the caller is used as it is and stays the caller's, to be used again
  // for further checks. Only one made here is destroyed here.
  if (enc != nullptr) {
    verify_brox_on(env, enc, prop, options);
    return;
  }
  BroxEnc_ptr own = brox_bmc_new_encoder(env_value<BddEnc_TAG>(env, ENV_BDD_ENCODER));
  try {
    verify_brox_on(env, own, prop, options);
  } catch (...) {
    BroxEnc_destroy(own);
    // Passed on after the cleanup, because run still has to destroy the property for the same
    // error.
    throw;
  }
  BroxEnc_destroy(own);
}

// A check the engine could not carry out fails the command: its property
// would otherwise come back unchecked, which reads as "bound reached".
void verify_ic3_smt(KorvuEnv_ptr env, Prop_ptr prop, const Ic3BroxOpts& options) {
  // Tested before the engine starts, so a CTL property is reported as a wrong type and not as a
  // check the engine failed to carry out.
  if (Prop_get_type(prop) != Prop_Invar && Prop_get_type(prop) != Prop_Ltl) {
    ErrorMgr_internal_error(node_env_error_mgr(env), "Invalid property type");
  }
  // The engine's own message goes to the output stream, which the callers
  // of a refinement check silence: the error says it.
  std::string reason;
  if (Ic3_smt_check_property_with_reason(env, prop, &options, &reason) != 0) {
    StreamMgr_print_error(node_env_streams(env),
                          "Error: the SMT IC3 engine could not check the property%s%s\n",
                          reason.empty() ? "" : ": ", reason.c_str());
    ErrorMgr_korvu_exit(node_env_error_mgr(env), 1);
  }
  // Reached only when the engine returned 0, so no verdict is printed for a check that did not
  // run.
  Ic3_print_verification_result(env, prop);
}

// Like the SMT IC3 family, a k-zeno check that could not run fails the
// command rather than come back unchecked, and one that ran prints its
// verdict with the run that shows it.
void verify_kzeno(KorvuEnv_ptr env, Prop_ptr prop, node_ptr* bound, const HasdelZenoOpts& options) {
  switch (Prop_get_type(prop)) {
    case Prop_Invar:
      // Kept apart from the default case so that an invariant gets a message naming the algorithm.
      // Reqan_common_checks lets requirements through for k-zeno when their common type is LTL or
      // there are none, but it does not see the possibility or the assertion.
      ErrorMgr_internal_error(node_env_error_mgr(env), "%s",
                              "Invar property not supported by kzeno algorithm\n");
    case Prop_Ltl:
      break;
    default:
      ErrorMgr_internal_error(node_env_error_mgr(env), "Invalid property type");
  }
  std::string reason;
  if (hasdel_check_ltl_property_kzeno_with_reason(env, prop, bound, options, &reason) != 0) {
    StreamMgr_print_error(node_env_streams(env),
                          "Error: the k-zeno engine could not check the property%s%s\n",
                          reason.empty() ? "" : ": ", reason.c_str());
    ErrorMgr_korvu_exit(node_env_error_mgr(env), 1);
  }
  Ic3_print_verification_result(env, prop);
}

// Runs the engine over a freshly built property; the property goes with an
// error, so that nothing is left behind.
template <typename Check>
Prop_ptr run(KorvuEnv_ptr env, Prop_ptr prop, bool empty_fsm,
             void (*set_empty)(Prop_ptr, KorvuEnv_ptr), Check check) {
  try {
    // The machine has to be in place before the check, since it is the property that carries the
    // machine to the engine. Without the flag the property keeps no machine set from here.
    if (empty_fsm) set_empty(prop, env);
    check(prop);
  } catch (...) {
    Prop_destroy(prop);
    throw;
  }
  // On success the property, with its status and trace, becomes the caller's to report on and
  // destroy.
  return prop;
}

void print_output(KorvuEnv_ptr env, const char* fmt, int number = 0) {
  StreamMgr_ptr streams = node_env_streams(env);
  // The number is passed even when the format has no place for it; printf-style formatting ignores
  // surplus arguments.
  StreamMgr_print_output(streams, fmt, number);
}

}  // namespace

void Reqan_init(KorvuEnv_ptr) {}
void Reqan_quit(KorvuEnv_ptr) {}

// Matches the whole name, case included, and returns REQAN_ENGINE_NONE for other text. The text
// must not be null, since strcmp reads it.
ReqanEngine Reqan_engine_from_string(const char* text) {
  static const char* const kNames[] = {"bdd", "sat", "ic3", "brox", "kzeno"};
  for (int i = 0; i < 5; ++i) {
    // A name's position plus one is its enumerator, so "bdd" gives 1 and "kzeno" gives 5. The
    // table has to follow the order of ReqanEngine, and the loop limit the length of the table.
    if (strcmp(text, kNames[i]) == 0) return static_cast<ReqanEngine>(i + 1);
  }
  return REQAN_ENGINE_NONE;
}

// The loopback and the bound are read from the environment's options at the time of the call, so a
// later change of those options does not reach a structure already filled.
void ReqanOptBrox_init(ReqanOptBrox* self, KorvuEnv_ptr env) {
  OptsHandler_ptr opts = node_env_options(env);
  self->loopback = Bmc_Utils_ConvertLoopFromString(get_bmc_pb_loop(opts), nullptr);
  self->bound = get_bmc_pb_length(opts);
  self->virtual_unrolling = true;
  self->completeness_check = false;
}

Prop_ptr Reqan_get_conjunction(KorvuEnv_ptr env, Set_t requirements) {
  // A counterexample to the negated conjunction satisfies all the requirements together. A false
  // property therefore means that they are consistent, and a true one that they are not.
  return reqan_build_conjunction(env, requirements, true);
}

// Builds the negation of the possibility joined with the requirements, so a counterexample is a
// witness of the possibility. With invariants r1 and r2 and an LTL possibility p, the requirements
// first become one invariant, and the result is the LTL negation of G (r1 and r2) and p.
Prop_ptr Reqan_get_possibility(KorvuEnv_ptr env, Set_t requirements, Prop_ptr possibility) {
  Set_t set = Set_MakeSingleton(reinterpret_cast<Set_Element_t>(possibility));
  Prop_ptr conjunction = nullptr;
  // An empty set would give a conjunction of type Prop_NoType, which the type computation over the
  // outer set rejects as invalid. Leaving it out makes the query just the negated possibility.
  if (!Set_IsEmpty(requirements)) {
    conjunction = reqan_build_conjunction(env, requirements, false);
    set = Set_AddMember(set, reinterpret_cast<Set_Element_t>(conjunction));
  }
  Prop_ptr result = nullptr;
  try {
    result = reqan_build_conjunction(env, set, true);
  } catch (...) {
    // The conjunction is a helper that is not part of the result, so it is destroyed on the error
    // path here and on the normal path below.
    if (conjunction != nullptr) Prop_destroy(conjunction);
    Set_ReleaseSet(set);
    throw;
  }
  if (conjunction != nullptr) Prop_destroy(conjunction);
  Set_ReleaseSet(set);
  return result;
}

// Builds "requirements imply assertion" without a negation, so here a true property means that the
// assertion holds and a counterexample is a run that meets the requirements but breaks it.
Prop_ptr Reqan_get_assertion(KorvuEnv_ptr env, Set_t requirements, Prop_ptr assertion) {
  Set_t set = Set_MakeSingleton(reinterpret_cast<Set_Element_t>(assertion));
  Prop_ptr conjunction = nullptr;
  Prop_ptr result = nullptr;
  try {
    if (Set_IsEmpty(requirements)) {
      // Computing the type over the single assertion turns a PSL assertion into an LTL property
      // and refuses PSL that does not convert.
      const Prop_Type type = reqan_get_min_common_prop_type(env, set);
      result = Prop_create_partial(env, reqan_get_converted_prop_expr(env, assertion, type), type);
    } else {
      conjunction = reqan_build_conjunction(env, requirements, false);
      set = Set_AddMember(set, reinterpret_cast<Set_Element_t>(conjunction));
      // The type is computed over both sides so that they are converted alike. Invariant
      // requirements r with an LTL assertion a give G r implies a, while with an invariant
      // assertion the whole implication r implies a stays an invariant.
      const Prop_Type type = reqan_get_min_common_prop_type(env, set);
      node_ptr expr = ExprMgr_implies(wff_env_expr_mgr(env),
                                      reqan_get_converted_prop_expr(env, conjunction, type),
                                      reqan_get_converted_prop_expr(env, assertion, type));
      result = Prop_create_partial(env, expr, type);
    }
  } catch (...) {
    if (conjunction != nullptr) Prop_destroy(conjunction);
    Set_ReleaseSet(set);
    throw;
  }
  if (conjunction != nullptr) Prop_destroy(conjunction);
  Set_ReleaseSet(set);
  return result;
}

// Gives the property a scalar machine and the BDD machine built from it, both over the model's
// variables but without its constraints, so the check depends on the formula alone.
void reqan_prop_set_empty_fsm_bdd(Prop_ptr prop, KorvuEnv_ptr env) {
  FsmBuilder_ptr builder = env_value<FsmBuilder_TAG>(env, ENV_FSM_BUILDER);
  FlatHierarchy_ptr empty = empty_hierarchy(env);
  SexpFsm_ptr sexp = FsmBuilder_create_scalar_sexp_fsm(builder, empty, model_vars(env));
  // The hierarchy is needed just while the scalar machine is built; the BDD machine is made from
  // that machine.
  FlatHierarchy_destroy(empty);
  BddFsm_ptr bdd = FsmBuilder_create_bdd_fsm(
      builder, enc_env_bdd_encoder(env), sexp,
      static_cast<TransType>(get_partition_method(node_env_options(env))));
  Prop_set_scalar_sexp_fsm(prop, sexp);
  Prop_set_bdd_fsm(prop, bdd);
  // The local machines are released after they were set on the property, the BDD machine before
  // the scalar one it was built from.
  BddFsm_destroy(bdd);
  SexpFsm_destroy(sexp);
}

// The Boolean counterpart: a Boolean machine made with the BDD encoder's help, then the circuit
// machine derived from it with the BE encoder. Both encoders must therefore exist in the
// environment.
void reqan_prop_set_empty_fsm_sbmc(Prop_ptr prop, KorvuEnv_ptr env) {
  FsmBuilder_ptr builder = env_value<FsmBuilder_TAG>(env, ENV_FSM_BUILDER);
  FlatHierarchy_ptr empty = empty_hierarchy(env);
  BoolSexpFsm_ptr bool_fsm = FsmBuilder_create_boolean_sexp_fsm(builder, empty, model_vars(env),
                                                                enc_env_bdd_encoder(env), nullptr);
  // Can go before the circuit machine is built, which takes the Boolean machine and not the
  // hierarchy.
  FlatHierarchy_destroy(empty);
  BeFsm_ptr be = BeFsm_create_from_sexp_fsm(enc_env_be_encoder(env), bool_fsm);
  Prop_set_bool_sexp_fsm(prop, bool_fsm);
  Prop_set_be_fsm(prop, be);
  BeFsm_destroy(be);
  BoolSexpFsm_destroy(bool_fsm);
}

// The SMT checks get just the scalar machine, with no Boolean or BDD form, so this also serves
// models with infinite-domain variables. The incremental SMT, IC3 and k-zeno checks share it.
void reqan_prop_set_empty_fsm_brox(Prop_ptr prop, KorvuEnv_ptr env) {
  FlatHierarchy_ptr empty = empty_hierarchy(env);
  SexpFsm_ptr sexp = FsmBuilder_create_scalar_sexp_fsm(
      env_value<FsmBuilder_TAG>(env, ENV_FSM_BUILDER), empty, model_vars(env));
  FlatHierarchy_destroy(empty);
  Prop_set_scalar_sexp_fsm(prop, sexp);
  SexpFsm_destroy(sexp);
}

Prop_ptr Reqan_check_consistency_bdd(KorvuEnv_ptr env, Set_t requirements, bool empty_fsm) {
  // The query is built before run is entered. If building it fails, for instance because CTL and
  // LTL are mixed, there is no property yet for run to destroy.
  return run(env, Reqan_get_conjunction(env, requirements), empty_fsm, reqan_prop_set_empty_fsm_bdd,
             verify_bdd);
}

Prop_ptr Reqan_check_possibility_bdd(KorvuEnv_ptr env, Set_t requirements, Prop_ptr possibility,
                                     bool empty_fsm) {
  return run(env, Reqan_get_possibility(env, requirements, possibility), empty_fsm,
             reqan_prop_set_empty_fsm_bdd, verify_bdd);
}

Prop_ptr Reqan_check_assertion_bdd(KorvuEnv_ptr env, Set_t requirements, Prop_ptr assertion,
                                   bool empty_fsm) {
  return run(env, Reqan_get_assertion(env, requirements, assertion), empty_fsm,
             reqan_prop_set_empty_fsm_bdd, verify_bdd);
}

Prop_ptr Reqan_check_consistency_sbmc(KorvuEnv_ptr env, Set_t requirements, int bound, int loopback,
                                      bool empty_fsm) {
  return run(env, Reqan_get_conjunction(env, requirements), empty_fsm,
             reqan_prop_set_empty_fsm_sbmc,
             [&](Prop_ptr p) { verify_sbmc(env, p, bound, loopback); });
}

Prop_ptr Reqan_check_possibility_sbmc(KorvuEnv_ptr env, Set_t requirements, Prop_ptr possibility,
                                      int bound, int loopback, bool empty_fsm) {
  return run(env, Reqan_get_possibility(env, requirements, possibility), empty_fsm,
             reqan_prop_set_empty_fsm_sbmc,
             [&](Prop_ptr p) { verify_sbmc(env, p, bound, loopback); });
}

Prop_ptr Reqan_check_assertion_sbmc(KorvuEnv_ptr env, Set_t requirements, Prop_ptr assertion,
                                    int bound, int loopback, bool empty_fsm) {
  return run(env, Reqan_get_assertion(env, requirements, assertion), empty_fsm,
             reqan_prop_set_empty_fsm_sbmc,
             [&](Prop_ptr p) { verify_sbmc(env, p, bound, loopback); });
}

Prop_ptr Reqan_check_consistency_brox(KorvuEnv_ptr env, BroxEnc_ptr enc, Set_t requirements,
                                      ReqanOptBrox options, bool empty_fsm) {
  // A null encoder is allowed here and in the two checks below; verify_brox then makes one for
  // this check.
  return run(env, Reqan_get_conjunction(env, requirements), empty_fsm,
             reqan_prop_set_empty_fsm_brox, [&](Prop_ptr p) { verify_brox(env, enc, p, options); });
}

Prop_ptr Reqan_check_possibility_brox(KorvuEnv_ptr env, BroxEnc_ptr enc, Set_t requirements,
                                      Prop_ptr possibility, ReqanOptBrox options, bool empty_fsm) {
  return run(env, Reqan_get_possibility(env, requirements, possibility), empty_fsm,
             reqan_prop_set_empty_fsm_brox, [&](Prop_ptr p) { verify_brox(env, enc, p, options); });
}

Prop_ptr Reqan_check_assertion_brox(KorvuEnv_ptr env, BroxEnc_ptr enc, Set_t requirements,
                                    Prop_ptr assertion, ReqanOptBrox options, bool empty_fsm) {
  return run(env, Reqan_get_assertion(env, requirements, assertion), empty_fsm,
             reqan_prop_set_empty_fsm_brox, [&](Prop_ptr p) { verify_brox(env, enc, p, options); });
}

Prop_ptr Reqan_check_consistency_ic3_smt(KorvuEnv_ptr env, BroxEnc_ptr, Set_t requirements,
                                         bool empty_fsm, Ic3BroxOpts options) {
  // A failed IC3 check leaves as an error and not as an unchecked property, so a property that
  // comes back was really processed by the engine.
  return run(env, Reqan_get_conjunction(env, requirements), empty_fsm,
             reqan_prop_set_empty_fsm_brox, [&](Prop_ptr p) { verify_ic3_smt(env, p, options); });
}

Prop_ptr Reqan_check_possibility_ic3_smt(KorvuEnv_ptr env, BroxEnc_ptr, Set_t requirements,
                                         Prop_ptr possibility, bool empty_fsm,
                                         Ic3BroxOpts options) {
  return run(env, Reqan_get_possibility(env, requirements, possibility), empty_fsm,
             reqan_prop_set_empty_fsm_brox, [&](Prop_ptr p) { verify_ic3_smt(env, p, options); });
}

Prop_ptr Reqan_check_assertion_ic3_smt(KorvuEnv_ptr env, BroxEnc_ptr, Set_t requirements,
                                       Prop_ptr assertion, bool empty_fsm, Ic3BroxOpts options) {
  return run(env, Reqan_get_assertion(env, requirements, assertion), empty_fsm,
             reqan_prop_set_empty_fsm_brox, [&](Prop_ptr p) { verify_ic3_smt(env, p, options); });
}

// Status 5 stands for a check that ended in an error; only the consistency
// report has a line for it.
int Reqan_show_consistency_result(KorvuEnv_ptr env, Prop_ptr prop) {
  int result = 0;
  // Compared as an integer so that the plain 5 can stand as a label beside the named statuses.
  switch (static_cast<int>(Prop_get_status(prop))) {
    case Prop_Unchecked:
      print_output(env, "ReqAn: could not find if requisites are consistent or not\n");
      break;
    case Prop_True:
      // The property is the negated conjunction, so the verdict reads in reverse: true means that
      // no run satisfies all the requirements.
      print_output(env, "ReqAn: given requisites are NOT consistent\n");
      break;
    case Prop_False:
      print_output(env, "ReqAn: given requisites are consistent\n");
      break;
    case 5:
      print_output(env, "ReqAn: an error occurred\n");
      result = 1;
      break;
    default:
      break;
  }
  // Flushed so that the verdict is out before the caller goes on to print or run anything else.
  StreamMgr_flush_streams(node_env_streams(env));
  return result;
}

int Reqan_show_possibility_result(KorvuEnv_ptr env, Prop_ptr prop) {
  switch (Prop_get_status(prop)) {
    case Prop_Unchecked:
      print_output(env, "ReqAn: cannot say if possibility exists\n");
      break;
    // Reversed like the consistency report: the property says that the possibility cannot occur
    // together with the requirements.
    case Prop_True:
      print_output(env, "ReqAn: possibility does not exist\n");
      break;
    case Prop_False:
      // The trace is the counterexample of the negated query, which makes it an example of the
      // possibility.
      print_output(env, "ReqAn: possibility exists, and trace %d is a witness\n",
                   Prop_get_trace(prop));
      break;
    default:
      break;
  }
  StreamMgr_flush_streams(node_env_streams(env));
  return 0;
}

int Reqan_show_assertion_result(KorvuEnv_ptr env, Prop_ptr prop) {
  switch (Prop_get_status(prop)) {
    case Prop_Unchecked:
      print_output(env, "ReqAn: cannot say if assertion holds\n");
      break;
    case Prop_True:
      // Not reversed, since Reqan_get_assertion does not negate its formula. The trace printed in
      // the false case is a real counterexample to the assertion.
      print_output(env, "ReqAn: assertion holds\n");
      break;
    case Prop_False:
      print_output(env, "ReqAn: assertion does not hold, and trace %d is a ctx\n",
                   Prop_get_trace(prop));
      break;
    default:
      break;
  }
  StreamMgr_flush_streams(node_env_streams(env));
  return 0;
}

// Tells whether a check with this engine can go ahead: 0 to go on, 1 after a refusal. It looks at
// the requirements but not at a possibility or assertion, which the caller passes to the check
// separately.
int Reqan_common_checks(KorvuEnv_ptr env, ReqanEngine engine, Set_t requirements) {
  const Prop_Type type =
      Set_IsEmpty(requirements) ? Prop_NoType : reqan_get_min_common_prop_type(env, requirements);
  StreamMgr_ptr streams = node_env_streams(env);
  FILE* err = StreamMgr_get_error_stream(streams);
  SymbTable_ptr st = compile_env_symb_table(env);
  bool finite = true;
  SymbTableIter iter;
  // Stops at the first variable with an infinite domain, since one is enough to rule out the SAT
  // and BDD engines. A model without variables counts as finite.
  for (SymbTable_gen_iter(st, &iter, STT_VAR); finite && !SymbTable_iter_is_end(st, &iter);
       SymbTable_iter_next(st, &iter)) {
    finite = SymbTable_is_var_finite(st, SymbTable_iter_get_symbol(st, &iter));
  }
  const bool smt =
      engine == REQAN_ENGINE_IC3 || engine == REQAN_ENGINE_BROX || engine == REQAN_ENGINE_KZENO;
  // Comes before the model tests, so a user with an infinite-domain model hears that the engine
  // does not fit, not that a Boolean model is missing.
  if (!finite && !smt) {
    StreamMgr_print_error(streams, "Infinite domain cannot be dealt by sat or bdd engine.\n");
    return 1;
  }
  bool model_ok = true;
  if (smt) {
    model_ok = Quendle_check_if_model_was_built(env, err) == 0;
  } else if (engine == REQAN_ENGINE_BDD) {
    if (Compile_check_if_model_was_built(env, err, true) != 0) return 1;
  } else if (engine == REQAN_ENGINE_SAT) {
    model_ok = Bmc_check_if_model_was_built(env, err, true) == 0;
  } else {
    // REQAN_ENGINE_NONE, the result for an unknown engine name, ends up here.
    ErrorMgr_internal_error(node_env_error_mgr(env), "Invalid engine");
  }
  // BDD is the one engine that takes CTL, so it skips the search for CTL properties; its model
  // test has already returned on failure.
  if (engine != REQAN_ENGINE_BDD) {
    if (!model_ok) return 1;
    for (Prop_ptr p : members(requirements)) {
      if (Prop_get_type(p) == Prop_Ctl) {
        StreamMgr_print_error(streams, "CTL properties can be checked only with BDD engine\n");
        return 1;
      }
    }
  }
  if (engine == REQAN_ENGINE_IC3 && type != Prop_NoType && type != Prop_Ltl && type != Prop_Invar) {
    StreamMgr_print_error(streams, "ic3 engine only support invar and ltl properties\n");
    return 1;
  }
  // Invariants are accepted beside an LTL requirement, because the common type is then LTL and
  // they are wrapped in G. A set made of invariants alone is refused.
  if (engine == REQAN_ENGINE_KZENO && type != Prop_NoType && type != Prop_Ltl) {
    StreamMgr_print_error(streams, "kzeno engine only support ltl properties\n");
    return 1;
  }
  return 0;
}

void reqan_prop_set_empty_fsm_kzeno(Prop_ptr prop, KorvuEnv_ptr env) {
  // The k-zeno check starts from the same scalar machine as the other SMT checks. The separate
  // name lets the k-zeno functions follow the same pattern as the rest.
  reqan_prop_set_empty_fsm_brox(prop, env);
}

Prop_ptr Reqan_check_consistency_kzeno(KorvuEnv_ptr env, Set_t requirements, bool empty_fsm,
                                       node_ptr* bound, HasdelZenoOpts options) {
  return run(env, Reqan_get_conjunction(env, requirements), empty_fsm,
             reqan_prop_set_empty_fsm_kzeno,
             [&](Prop_ptr p) { verify_kzeno(env, p, bound, options); });
}

Prop_ptr Reqan_check_possibility_kzeno(KorvuEnv_ptr env, Set_t requirements, Prop_ptr possibility,
                                       bool empty_fsm, node_ptr* bound, HasdelZenoOpts options) {
  return run(env, Reqan_get_possibility(env, requirements, possibility), empty_fsm,
             reqan_prop_set_empty_fsm_kzeno,
             [&](Prop_ptr p) { verify_kzeno(env, p, bound, options); });
}

Prop_ptr Reqan_check_assertion_kzeno(KorvuEnv_ptr env, Set_t requirements, Prop_ptr assertion,
                                     bool empty_fsm, node_ptr* bound, HasdelZenoOpts options) {
  return run(env, Reqan_get_assertion(env, requirements, assertion), empty_fsm,
             reqan_prop_set_empty_fsm_kzeno,
             [&](Prop_ptr p) { verify_kzeno(env, p, bound, options); });
}

namespace {

// The region under which every path satisfies all the requirements.
node_ptr param_region(KorvuEnv_ptr env, Set_t requirements, Olist_ptr params, bool empty_fsm,
                      bool use_smt, bool klive) {
  // The conjunction is not negated here: the region wanted is the one where the requirements hold
  // on every path, not where a run refutes them.
  Prop_ptr prop = reqan_build_conjunction(env, requirements, false);
  if (empty_fsm) {
    if (use_smt) {
      reqan_prop_set_empty_fsm_brox(prop, env);
    } else {
      // The engines without SMT get both forms, the Boolean and circuit machines here and the
      // scalar and BDD machines from the next call.
      reqan_prop_set_empty_fsm_sbmc(prop, env);
      reqan_prop_set_empty_fsm_bdd(prop, env);
    }
  }
  PSynthOptions options;
  // The defaults have to be filled in first, since they would overwrite the choices made below.
  PSynth_init_options(&options);
  if (klive) {
    // With klive the bounded search is combined with IC3, otherwise it works alone; use_smt picks
    // the SMT or the Boolean variant. So klive without SMT gives PSYNTH_ENGINE_BMC_IC3_KLIVE, and
    // neither flag gives PSYNTH_ENGINE_BMC.
    options.engine = use_smt ? PSYNTH_ENGINE_SMT_BMC_IC3 : PSYNTH_ENGINE_BMC_IC3_KLIVE;
  } else {
    options.engine = use_smt ? PSYNTH_ENGINE_SMT_BMC : PSYNTH_ENGINE_BMC;
  }
  options.allow_bmc = true;
  options.monotonic_atmost = -1;
  options.monotonic_layering = true;
  options.rewrite_property = false;
  return PSynth_resolve_universal_region(env, prop, params, PARAM_MONOTONICITY_NEGATIVE, &options);
}

}  // namespace

node_ptr Reqan_get_param_region_bmc(KorvuEnv_ptr env, Set_t requirements, Olist_ptr params,
                                    bool empty_fsm, bool use_smt) {
  // The final false selects bounded model checking alone, where the klive variant passes true to
  // add IC3.
  return param_region(env, requirements, params, empty_fsm, use_smt, false);
}

node_ptr Reqan_get_param_region_klive(KorvuEnv_ptr env, Set_t requirements, Olist_ptr params,
                                      bool empty_fsm, bool use_smt) {
  return param_region(env, requirements, params, empty_fsm, use_smt, true);
}
