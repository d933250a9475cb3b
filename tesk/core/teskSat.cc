#include "tesk/core/teskSat.h"

#include <cstdlib>
#include <vector>

#include "korvu/core/compile/flattening/MasterCompileFlattener.h"
#include "korvu/core/compile/symb_table/SymbLayer.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/hrc/HrcFlattener.h"
#include "korvu/core/opt/opt.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/StreamMgr.h"
#include "korvu/core/utils/invalid_code.h"
#include "korvu/core/wff/ExprMgr.h"
#include "korvu/core/wff/wff_env.h"
#include "senvil/core/hreltl/HreltlEventClock.h"
#include "senvil/core/prop/SenvilProp.h"
#include "tesk/core/Tesk2Hrc.h"
#include "tesk/core/TeskAsync.h"
#include "tesk/core/TeskImplementation.h"
#include "tesk/core/TeskMessages.h"
#include "tesk/core/TeskOpt.h"
#include "tesk/core/TeskSpecFlat.h"
#include "tesk/core/TeskTimeDomain.h"
#include "tesk/core/reqan/teskReqan.h"
#include "tesk/core/teskInt.h"
#include "tesk/core/utils/TeskNode.h"
#include "tesk/core/utils/TeskSymbTable.h"
#include "tesk/core/walkers/MasterTransWff.h"

TeskCheckSubject::TeskCheckSubject(TeskComponent_ptr component) : scope_(text(component)) {}

std::string TeskCheckSubject::text(TeskComponent_ptr component) {
  char* name = TeskComponent_get_name_as_string(component);
  std::string text = std::string("in the check of component ") + name;
  free(name);
  return text;
}

HrcNode_ptr TeskSat_build_problem_hrc(TeskSpec_ptr spec, TeskComponent_ptr component,
                                      TeskSatProblem kind) {
  Tesk2Hrc_ptr translator = Tesk2Hrc_create(spec, TeskComponent_get_name(component));
  HrcNode_ptr root = nullptr;
  try {
    switch (kind) {
      case TESK_SAT_REFINEMENT_PROBLEM:
        root = Tesk2Hrc_build_refinement_problem_hrc(translator);
        break;
      case TESK_SAT_WHOLE_ARCHITECTURE:
        root = Tesk2Hrc_get_hrc_node(translator);
        break;
      case TESK_SAT_INTERFACE_PROBLEM:
        root = Tesk2Hrc_build_interface_problem_hrc(translator);
        break;
      default:
        UTIL_REACHED_INVALID_CODE();
    }
  } catch (...) {
    Tesk2Hrc_destroy(translator);
    throw;
  }
  Tesk2Hrc_destroy(translator);
  return root;
}

FlatHierarchy_ptr TeskSat_flatten_hierarchy(KorvuEnv_ptr env, HrcNode_ptr root, SymbTable_ptr st) {
  HrcFlattener_ptr flattener = HrcFlattener_create(env, root, st, nullptr);
  const bool flattened =
      ErrorMgr_protect(node_env_error_mgr(env), [&] { HrcFlattener_flatten_hierarchy(flattener); });
  FlatHierarchy_ptr fh = HrcFlattener_get_flat_hierarchy(flattener);
  HrcFlattener_destroy(flattener);
  if (!flattened) {
    // A flattening stopped before it built anything (an undefined name in a
    // definition) leaves no hierarchy to release.
    if (fh != nullptr) FlatHierarchy_destroy(fh);
    ErrorMgr_korvu_exit(node_env_error_mgr(env), 1);
  }
  return fh;
}

namespace {

const char* const kSatFsmInitEmpty = "fsm_init_empty";

// The problem's names, declared in st: they resolve the formula, written
// over the component's names, in the context of its instance in "main".
void declare_problem_names(KorvuEnv_ptr env, HrcNode_ptr root, SymbTable_ptr st) {
  HrcFlattener_ptr flattener = HrcFlattener_create(env, root, st, nullptr);
  try {
    HrcFlattener_populate_symbol_table(flattener);
  } catch (...) {
    HrcFlattener_destroy(flattener);
    throw;
  }
  HrcFlattener_destroy(flattener);
}

// What a check owns while it runs; released whatever way it ends.
struct SatCheck {
  KorvuEnv_ptr env;
  FILE* saved_output = nullptr;
  HrcNode_ptr root = nullptr;
  SymbTable_ptr names = nullptr;  // resolves the formula's names, when not st
  SymbTable_ptr st = nullptr;     // the model's
  FlatHierarchy_ptr fh = nullptr;
  ReqanProxy_ptr proxy = nullptr;
  Prop_ptr prop = nullptr;
  Set_t props = nullptr;
  // A hierarchy of the caller's, flattened in st: it gets its own table back.
  HrcNode_ptr lent = nullptr;
  SymbTable_ptr lent_table = nullptr;

  // The flat LTL formula, its names resolved in formula_names, as the one
  // property of a discrete or timed check over fh.
  void install_ltl(int domain, SymbTable_ptr formula_names, node_ptr flat) {
    if (domain == TESK_TIME_DOMAIN_TIMED) {
      TeskSat_drop_event_clock_defines(formula_names, st);
      flat = TeskNode_timed_event_clocks(node_env_node_mgr(env), flat);
    }
    prop = Prop_create_partial(env, flat, Prop_Ltl);
    props = Set_MakeSingleton(reinterpret_cast<Set_Element_t>(prop));
    proxy = ReqanProxy_create(
        env, fh,
        domain == TESK_TIME_DOMAIN_DISCRETE ? REQAN_PROXY_TYPE_DISCRETE : REQAN_PROXY_TYPE_TIMED,
        REQAN_PROXY_LANGUAGE_DEFAULT, false);
  }

  ~SatCheck() {
    if (saved_output != nullptr) {
      StreamMgr_set_output_stream(node_env_streams(env), saved_output);
    }
    ErrorMgr_enable_tag(node_env_error_mgr(env), kSatFsmInitEmpty);
    Set_ReleaseSet(props);
    if (prop != nullptr) Prop_destroy(prop);
    TeskSat_release_proxy(env, proxy, fh);
    if (lent != nullptr) HrcNode_set_symbol_table(lent, lent_table);
    if (st != nullptr) TeskSymbTable_destroy(st);
    if (names != nullptr) TeskSymbTable_destroy(names);
    if (root != nullptr) HrcNode_destroy_recur(root);
  }
};

}  // namespace

TeskSatResult TeskSat_check_satisfiability(TeskSpec_ptr spec, TeskComponent_ptr component,
                                           node_ptr formula, int algorithm, TeskSatProblem kind) {
  KorvuEnv_ptr env = node_env_of(spec);
  if (algorithm == TESK_ALGO_AUTO) algorithm = TeskSpec_get_default_algorithm(spec);
  const int domain = TeskTimeDomain_get_time_domain(env);
  if (domain != TESK_TIME_DOMAIN_DISCRETE && domain != TESK_TIME_DOMAIN_TIMED &&
      domain != TESK_TIME_DOMAIN_HYBRID) {
    UTIL_REACHED_INVALID_CODE();
  }
  TeskSatResult result = TESK_SAT_UNSAT;
  int failed = 1;
  {
    const TeskCheckSubject subject(component);
    SatCheck c{env};
    c.saved_output = StreamMgr_reset_output_stream(node_env_streams(env));
    if (kind == TESK_SAT_REFINEMENT_PROBLEM || kind == TESK_SAT_WHOLE_ARCHITECTURE) {
      formula = TeskAsync_add_gf_not_stutter(component, formula);
    }
    ErrorMgr_disable_tag(node_env_error_mgr(env), kSatFsmInitEmpty);
    // Reordering in every time domain: the hybrid BDD engine's images over
    // nested past and future operators grow by orders of magnitude in the
    // order its encoding first builds, and whether an earlier validation
    // check had switched the option on must not decide how long this takes.
    set_dynamic_reorder(node_env_options(env));
    if (domain == TESK_TIME_DOMAIN_HYBRID) {
      // The hybrid analysis compiles the hierarchy itself; the formula stays
      // over the component's names until the check flattens it.
      if (kind == TESK_SAT_WHOLE_ARCHITECTURE) {
        formula = ExprMgr_and(wff_env_expr_mgr(env), formula,
                              TeskSat_architecture_premises(spec, component));
      }
      c.root = TeskSat_build_problem_hrc(spec, component, kind);
      c.prop = Prop_create_partial(env, formula, static_cast<Prop_Type>(SENVIL_PROP_HRELTL));
      c.props = Set_MakeSingleton(reinterpret_cast<Set_Element_t>(c.prop));
      c.proxy = ReqanProxy_create(env, c.root, REQAN_PROXY_TYPE_HYBRID,
                                  TeskReqan_get_language_fragment(spec), false);
    } else {
      c.root = TeskSat_build_problem_hrc(spec, component, kind);
      c.names = TeskSymbTable_create(env);
      declare_problem_names(env, c.root, c.names);
      node_ptr flat = hreltl_flatten_with_event_clocks(c.names, formula,
                                                       Tesk2Hrc_component_context(env, component));
      c.st = TeskSymbTable_create(env);
      c.fh = TeskSat_flatten_hierarchy(env, c.root, c.st);
      c.install_ltl(domain, c.names, flat);
    }
    failed = tesk_sat_check(spec, component, c.proxy, c.props, algorithm, &result);
  }
  if (failed != 0) ErrorMgr_korvu_exit(node_env_error_mgr(env), 1);
  return result;
}

TeskSatResult TeskSat_check_satisfiability_in_context(TeskSpec_ptr spec,
                                                      TeskComponent_ptr component, HrcNode_ptr arch,
                                                      node_ptr context, node_ptr formula,
                                                      int algorithm) {
  KorvuEnv_ptr env = node_env_of(spec);
  if (algorithm == TESK_ALGO_AUTO) algorithm = TeskSpec_get_default_algorithm(spec);
  const int domain = TeskTimeDomain_get_time_domain(env);
  if (domain != TESK_TIME_DOMAIN_DISCRETE && domain != TESK_TIME_DOMAIN_TIMED &&
      domain != TESK_TIME_DOMAIN_HYBRID) {
    UTIL_REACHED_INVALID_CODE();
  }
  TeskSatResult result = TESK_SAT_UNSAT;
  int failed = 1;
  {
    const TeskCheckSubject subject(component);
    SatCheck c{env};
    c.saved_output = StreamMgr_reset_output_stream(node_env_streams(env));
    ErrorMgr_disable_tag(node_env_error_mgr(env), kSatFsmInitEmpty);
    c.lent = arch;
    c.lent_table = HrcNode_get_symbol_table(arch);
    set_dynamic_reorder(node_env_options(env));
    if (domain == TESK_TIME_DOMAIN_HYBRID) {
      // Asked as the validation check asks over the architecture: the
      // hybrid analysis compiles the hierarchy itself, without a table of
      // the hierarchy's, and flattens the formula in the system instance,
      // so the formula goes to it relative to that instance. Hybrid runs
      // are fair already: no stuttering fairness is added.
      c.names = TeskSymbTable_create(env);
      declare_problem_names(env, arch, c.names);
      HrcNode_set_symbol_table(arch, c.names);
      MasterTransWff_ptr trans = MasterTransWff_create(env, arch, nullptr, true);
      node_ptr flat = nullptr;
      try {
        flat = hreltl_flatten_with_event_clocks(c.names, formula, context);
        // The architecture's model binds its composite components'
        // constraints over continuous values at its discrete steps only; the
        // validation check over it takes them as premises, and so does this
        // question, which shrinks that check's cores: without them it would
        // see runs the check did not have.
        TeskComponent_ptr system = TeskSpec_get_system_component(spec);
        TeskSpec_for_each_continuous_constraint(
            spec, system, Tesk2Hrc_component_context(env, system),
            [&](TeskComponent_ptr, node_ptr constraint, node_ptr at) {
              flat = ExprMgr_and(wff_env_expr_mgr(env), flat,
                                 hreltl_flatten_with_event_clocks(c.names, constraint, at));
            });
        flat = MasterTransWff_translate(trans, flat);
      } catch (...) {
        MasterTransWff_destroy(trans);
        throw;
      }
      MasterTransWff_destroy(trans);
      NodeMgr_ptr nodes = node_env_node_mgr(env);
      node_ptr system_instance = NodeMgr_find_node(
          nodes, DOT, nullptr,
          TeskImplementation_get_module_instance_name(env, TeskSpec_get_system_component(spec)));
      flat = TeskNode_remove_nil_context_from_expr(
          env, TeskNode_substitute(nodes, flat, system_instance, nullptr));
      HrcNode_set_symbol_table(arch, nullptr);
      c.prop = Prop_create_partial(env, flat, Prop_Ltl);
      c.props = Set_MakeSingleton(reinterpret_cast<Set_Element_t>(c.prop));
      c.proxy = ReqanProxy_create(env, arch, REQAN_PROXY_TYPE_HYBRID,
                                  TeskReqan_get_language_fragment(spec), false);
    } else {
      formula = TeskAsync_add_gf_not_stutter(component, formula);
      c.st = TeskSymbTable_create(env);
      HrcNode_set_symbol_table(arch, c.st);
      c.fh = TeskSat_flatten_hierarchy(env, arch, c.st);
      node_ptr placed = TeskNode_contextualize_expr(
          env, formula, TeskNode_remove_nil_context_from_expr(env, context), nullptr);
      c.install_ltl(domain, c.st, hreltl_flatten_with_event_clocks(c.st, placed, nullptr));
    }
    failed = tesk_sat_check(spec, component, c.proxy, c.props, algorithm, &result);
  }
  if (failed != 0) ErrorMgr_korvu_exit(node_env_error_mgr(env), 1);
  return result;
}

node_ptr TeskSat_architecture_premises(TeskSpec_ptr spec, TeskComponent_ptr component) {
  KorvuEnv_ptr env = node_env_of(spec);
  // The premises are over the system's names, which only a formula of the
  // system speaks: the checks over the whole architecture ask there.
  if (TeskTimeDomain_get_time_domain(env) != TESK_TIME_DOMAIN_HYBRID ||
      component != TeskSpec_get_system_component(spec)) {
    return ExprMgr_true(wff_env_expr_mgr(env));
  }
  return TeskSpec_continuous_constraints_over_system(spec);
}

void TeskSat_drop_event_clock_defines(SymbTable_ptr names, SymbTable_ptr model) {
  std::vector<node_ptr> defines;
  std::vector<node_ptr> flat;
  SymbTableIter iter;
  for (SymbTable_gen_iter(model, &iter, STT_DEFINE); !SymbTable_iter_is_end(model, &iter);
       SymbTable_iter_next(model, &iter)) {
    node_ptr d = SymbTable_iter_get_symbol(model, &iter);
    if (SymbTable_is_symbol_define(names, d)) {
      defines.push_back(d);
      flat.push_back(Compile_FlattenSexp(names, d, nullptr));
    }
  }
  // A chain of defines names each body below another: one search for all.
  const std::vector<bool> clocked = hreltl_event_clocks_of(names, flat);
  for (size_t i = 0; i < defines.size(); ++i) {
    if (clocked[i]) {
      node_ptr d = defines[i];
      SymbLayer_remove_define(SymbTable_symbol_get_layer(model, d), d);
    }
  }
}

void TeskSat_release_proxy(KorvuEnv_ptr env, ReqanProxy_ptr proxy, FlatHierarchy_ptr fh) {
  if (proxy != nullptr) {
    // Once it has installed the flat hierarchy the proxy owns it.
    if (KorvuEnv_has_value(env, ENV_FLAT_HIERARCHY) &&
        KorvuEnv_get_value(env, ENV_FLAT_HIERARCHY) == fh) {
      fh = nullptr;
    }
    ReqanProxy_reset(proxy);
    ReqanProxy_destroy(proxy);
  }
  if (fh != nullptr) FlatHierarchy_destroy(fh);
}

int tesk_sat_check(TeskSpec_ptr spec, TeskComponent_ptr component, ReqanProxy_ptr proxy,
                   Set_t props, int algorithm, TeskSatResult* result) {
  KorvuEnv_ptr env = node_env_of(spec);
  Prop_ptr prop = nullptr;
  if (!ErrorMgr_protect(node_env_error_mgr(env), [&] {
        prop = TeskReqan_check_consistency(proxy, props, algorithm, nullptr, spec, component);
      })) {
    return 1;
  }
  const Prop_Status status = Prop_get_status(prop);
  // The verdict holds copies of the proxy's machines: it goes first.
  Prop_destroy(prop);
  switch (status) {
    case Prop_Unchecked:
      *result = TESK_SAT_UNSAT_UP_TO_BOUND;
      return 0;
    case Prop_True:
      *result = TESK_SAT_UNSAT;
      return 0;
    case Prop_False:
      *result = TESK_SAT_SAT;
      return 0;
    default:
      break;
  }
  // Made an error by "tesk_make_warnings_errors", it fails the same way.
  ErrorMgr_protect(node_env_error_mgr(env), [&] {
    Tesk_warning_or_error_message(env, 1, "Error in %s\n", "tesk_sat_check");
  });
  return 1;
}
