#include "tabri/core/time/TranslateUntime.h"

#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "korvu/addons_core/addonsCore.h"
#include "korvu/core/cinit/KorvuCore.h"
#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/compile/FlatHierarchy.h"
#include "korvu/core/compile/compileFlatten.h"
#include "korvu/core/compile/compilePkg.h"
#include "korvu/core/compile/compileUtil.h"
#include "korvu/core/compile/compile_env.h"
#include "korvu/core/compile/flattening/MasterCompileFlattener.h"
#include "korvu/core/compile/symb_table/SymbLayer.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/compile/symb_table/SymbType.h"
#include "korvu/core/compile/symb_table/symb_table.h"
#include "korvu/core/compile/type_checking/TypeChecker.h"
#include "korvu/core/fsm/fsm_env.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/node/printers/MasterPrinter.h"
#include "korvu/core/opt/OptsHandler.h"
#include "korvu/core/parser/parserInt.h"
#include "korvu/core/opt/opt.h"
#include "korvu/core/prob/prop/Prop.h"
#include "korvu/core/trace/BaseEvaluator.h"
#include "korvu/core/trace/Trace.h"
#include "korvu/core/trace/TraceMgr.h"
#include "korvu/core/trace/trace_env.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/Logger.h"
#include "korvu/core/utils/NodeList.h"
#include "korvu/core/utils/StreamMgr.h"
#include "korvu/core/utils/invalid_code.h"
#include "korvu/core/utils/util.h"
#include "korvu/core/wff/ExprMgr.h"
#include "korvu/core/wff/wff_env.h"
#include "tabri/core/abstraction/utils/e2e.h"
#include "tabri/core/quendle/quendle.h"
#include "tabri/core/tabri.h"
#include "tabri/core/time/TimedTrace.h"
#include "tabri/core/quendle/enc/BroxEnc.h"
#include "tabri/core/quendle/enc/BroxEncRegistry.h"
#include "tabri/core/quendle/models/quendleModels.h"
#include "tabri/core/time/infinite_trace/InfiniteTrace.h"
#include "tabri/core/time/infinite_trace/eval/InfiniteTraceEval.h"
#include "tabri/core/time/infinite_trace/exec/InfiniteTraceExecutor.h"
#include "korvu/core/fsm/sexp/SexpFsm.h"
#include "tabri/core/time/TranslateUntime_private.h"

namespace {

// The discrete environment runs the core and the extended layer only.
// A process-wide table, never written.
FP_V_E disc_env_start_up[][2] = {
    {AddonsCore_Init, AddonsCore_Quit},
    {Tabri_Init, Tabri_Quit},
};

void log(TranslateUntime_ptr self, const char* message) {
  KorvuEnv_ptr env = translate_untime_src_env(self);
  if (opt_verbose_level_ge(node_env_options(env), 2)) {
    Logger_log(node_env_logger(env), "%s: %s\n", "TranslateUntime", message);
  }
}

node_ptr var_name(KorvuEnv_ptr env, const char* name) {
  return NodeMgr_find_node(node_env_node_mgr(env), DOT, nullptr, sym_intern(env, name));
}

// The clock type becomes the inner type; arrays of clocks arrays of it.
SymbType_ptr replace_clock_type(TranslateUntime_ptr self, SymbType_ptr type) {
  if (SymbType_is_clock(type)) return self->clock_inner_type;
  if (!SymbType_is_array(type)) return nullptr;
  SymbType_ptr sub = replace_clock_type(self, SymbType_get_array_subtype(type));
  if (sub == nullptr) return nullptr;
  return SymbType_create_array(sub, SymbType_get_array_lower_bound(type),
                               SymbType_get_array_upper_bound(type));
}

[[noreturn]] void reserved_word(TranslateUntime_ptr self, node_ptr name) {
  KorvuEnv_ptr src = translate_untime_src_env(self);
  StreamMgr_nprint_error(node_env_streams(src), node_env_wff_printer(src),
                         "Invalid usage of reserved word: %N\n", name);
  // The message is said: the error goes to the recovery point as it is.
  ErrorMgr_long_jmp(node_env_error_mgr(src));
  UTIL_REACHED_INVALID_CODE();
}

// The symbols of the timed model: every layer but the predicates', with
// clocks of the inner type. Returns the clock variables; the variables that
// may jump on time elapses go to noncontinuous.
std::vector<node_ptr> populate_symbols(TranslateUntime_ptr self,
                                       std::vector<node_ptr>* noncontinuous) {
  KorvuEnv_ptr src = translate_untime_src_env(self);
  KorvuEnv_ptr disc = self->disc_env;
  SymbTable_ptr from = translate_untime_src_st(self);
  SymbTable_ptr to = translate_untime_disc_st(self);
  std::vector<node_ptr> clocks;
  if (const char* name = SymbTable_get_default_layers_class_name(from)) {
    SymbTable_set_default_layers_class_name(to, name);
  }
  NodeList_ptr layers = SymbTable_get_layers(from);
  NODE_LIST_FOREACH(layers, it) {
    auto* layer = reinterpret_cast<SymbLayer_ptr>(NodeList_get_elem_at(layers, it));
    const char* name = SymbLayer_get_name(layer);
    if (strcmp(name, "____PI___LAYER___") == 0) continue;
    SymbLayer_ptr copy = SymbTable_get_layer(to, name);
    if (copy == nullptr) {
      copy = SymbTable_create_layer(to, name, SymbLayer_get_insert_policy(layer));
      if (const char* cls = SymbTable_get_class_of_layer(from, name)) {
        SymbTable_layer_add_to_class(to, name, cls);
      }
    }
    SymbLayerIter iter;
    SymbLayer_gen_iter(layer, &iter, STT_ALL);
    for (; !SymbLayer_iter_is_end(layer, &iter); SymbLayer_iter_next(layer, &iter)) {
      node_ptr sym = SymbLayer_iter_get_symbol(layer, &iter);
      const bool var =
          SymbTable_is_symbol_var(from, sym) || SymbTable_is_symbol_variable_array(from, sym);
      SymbType_ptr type = var ? SymbTable_get_symbol_type(from, sym) : nullptr;
      SymbType_ptr untimed = type != nullptr ? replace_clock_type(self, type) : nullptr;
      if (untimed == nullptr) {
        E2E_declare_from_symbol(from, sym, to, copy);
        if (var && SymbTable_is_var_non_continuous(from, sym)) {
          noncontinuous->push_back(E2E_port_node(src, disc, sym));
        }
        continue;
      }
      if (SymbTable_is_symbol_frozen_var(from, sym)) UTIL_REACHED_INVALID_CODE();
      node_ptr name_copy = E2E_port_node(src, disc, sym);
      if (SymbTable_is_symbol_variable_array(from, sym)) {
        SymbLayer_declare_variable_array(copy, name_copy, untimed);
      } else {
        SymbLayer_declare_state_var(copy, name_copy, untimed);
        clocks.push_back(name_copy);
      }
    }
  }
  return clocks;
}

void declare_reserved(TranslateUntime_ptr self) {
  KorvuEnv_ptr disc = self->disc_env;
  SymbLayer_ptr model = SymbTable_get_layer(translate_untime_disc_st(self), MODEL_LAYER_NAME);
  self->time_var = var_name(disc, "time");
  self->delta_var = var_name(disc, "__delta");
  self->is_timed_var = var_name(disc, "__is_timed_trans");
  self->iota_var = var_name(disc, "__iota");
  if (!SymbLayer_can_declare_var(model, self->time_var)) reserved_word(self, self->time_var);
  SymbLayer_declare_state_var(model, self->time_var, self->clock_inner_type);
  if (!SymbLayer_can_declare_var(model, self->delta_var)) reserved_word(self, self->delta_var);
  SymbLayer_declare_input_var(model, self->delta_var, self->clock_inner_type);
  if (!SymbLayer_can_declare_define(model, self->is_timed_var)) {
    reserved_word(self, self->is_timed_var);
  }
  ExprMgr_ptr em = wff_env_expr_mgr(disc);
  SymbTable_ptr st = translate_untime_disc_st(self);
  SymbLayer_declare_define(
      model, self->is_timed_var, nullptr,
      ExprMgr_notequal(em, self->time_var, ExprMgr_next(em, self->time_var, st), st));
  if (!SymbLayer_can_declare_var(model, self->iota_var)) reserved_word(self, self->iota_var);
  SymbLayer_declare_state_var(model, self->iota_var, SymbTablePkg_boolean_type(disc));
  for (node_ptr s : {self->time_var, self->delta_var, self->is_timed_var, self->iota_var}) {
    self->reserved->insert(s);
  }
}

// Discrete time: the clocks are whole numbers.
bool discrete_time(TranslateUntime_ptr self) {
  return SymbType_is_integer(self->clock_inner_type);
}

// Whether e reads the builtin `time`. Flattened bodies share their
// subexpressions (a define named twice is one node): timeless holds the
// nodes found not to read it, kept across the bodies of one search, so
// that none is looked into twice, where following every path through a
// chain of defines doubled the work with each define.
bool mentions_time(node_ptr e, std::unordered_set<node_ptr>& timeless) {
  if (e == nullptr) return false;
  const int kind = node_get_type(e);
  if (kind == TIME) return true;
  if (node_is_leaf(e) || kind == ATOM || kind == BIT) return false;
  if (timeless.count(e) != 0) return false;
  if (mentions_time(car(e), timeless) || mentions_time(cdr(e), timeless)) return true;
  timeless.insert(e);
  return false;
}

// A define that reads the builtin `time` is untimed as the constraints that
// use it are: copied as it is, it would leave in the untimed model an
// operator that its encodings do not know.
void untime_timed_defines(TranslateUntime_ptr self, UntimeWalker& w) {
  KorvuEnv_ptr src = translate_untime_src_env(self);
  SymbTable_ptr src_st = translate_untime_src_st(self);
  SymbTable_ptr st = translate_untime_disc_st(self);
  std::vector<node_ptr> timed;
  std::unordered_set<node_ptr> timeless;
  SymbTableIter iter;
  SymbTable_gen_iter(src_st, &iter, STT_DEFINE);
  for (; !SymbTable_iter_is_end(src_st, &iter); SymbTable_iter_next(src_st, &iter)) {
    node_ptr d = SymbTable_iter_get_symbol(src_st, &iter);
    if (mentions_time(SymbTable_get_define_flatten_body(src_st, d), timeless)) timed.push_back(d);
  }
  for (node_ptr d : timed) {
    node_ptr body = w.untime(SymbTable_get_define_flatten_body(src_st, d));
    node_ptr name = E2E_port_node(src, self->disc_env, d);
    SymbLayer_ptr layer = SymbTable_symbol_get_layer(st, name);
    SymbLayer_remove_define(layer, name);
    SymbLayer_declare_define(layer, name, nullptr, body);
  }
}

// The untimed constraints of the model, into the destination hierarchy.
void translate_constraints(TranslateUntime_ptr self, FlatHierarchy_ptr dst,
                           const std::vector<node_ptr>& clocks,
                           const std::vector<node_ptr>& noncontinuous) {
  KorvuEnv_ptr disc = self->disc_env;
  ExprMgr_ptr em = wff_env_expr_mgr(disc);
  SymbTable_ptr st = translate_untime_disc_st(self);
  auto* src_fh = static_cast<FlatHierarchy_ptr>(self->base.src_model);
  SymbTable_ptr src_st = translate_untime_src_st(self);
  UntimeWalker w(self, SymbTable_get_layer(st, MODEL_LAYER_NAME));
  untime_timed_defines(self, w);
  node_ptr iota = self->iota_var, delta = self->delta_var, timed = self->is_timed_var;
  auto zero = [&] { return ExprMgr_number(em, 0); };
  auto next = [&](node_ptr e) { return ExprMgr_next(em, e, st); };

  log(self, "translate INIT constraints\n");
  node_ptr init = w.untime(FlatHierarchy_get_init(src_fh));
  init = ExprMgr_and_nil(em, init,
                         ExprMgr_and(em, ExprMgr_equal(em, self->time_var, zero(), st), iota));

  log(self, "translate TRANS constraints\n");
  node_ptr urgent = w.untime(FlatHierarchy_get_urgent(src_fh));
  node_ptr trans = w.untime(FlatHierarchy_get_trans(src_fh));
  node_ptr a1 = urgent != nullptr
                    ? ExprMgr_implies(em, urgent, ExprMgr_equal(em, delta, zero(), st))
                    : ExprMgr_true(em);
  node_ptr frame = nullptr;
  SymbTableIter iter;
  SymbTable_gen_iter(st, &iter, STT_STATE_VAR);
  for (; !SymbTable_iter_is_end(st, &iter); SymbTable_iter_next(st, &iter)) {
    node_ptr v = SymbTable_iter_get_symbol(st, &iter);
    if (v == iota ||
        std::find(noncontinuous.begin(), noncontinuous.end(), v) != noncontinuous.end()) {
      continue;
    }
    const bool clock =
        std::find(clocks.begin(), clocks.end(), v) != clocks.end() || v == self->time_var;
    node_ptr value = clock ? ExprMgr_plus(em, v, delta) : v;
    frame = ExprMgr_and_nil(em, frame, ExprMgr_equal(em, next(v), value, st));
  }
  // Whole-number time has no instant between two points, and a state that
  // lasted longer than one unit would hide the instants inside it from the
  // properties: in discrete time each time elapse lasts exactly one unit
  // and leads from a point to a point.
  const bool whole = discrete_time(self);
  node_ptr elapse =
      whole ? ExprMgr_equal(em, delta, ExprMgr_number(em, 1), st) : ExprMgr_gt(em, delta, zero());
  node_ptr a2 = ExprMgr_implies(em, timed, ExprMgr_and_nil(em, elapse, frame));
  node_ptr discrete = ExprMgr_and_nil(
      em, trans,
      ExprMgr_and(em, ExprMgr_equal(em, delta, zero(), st), ExprMgr_and(em, iota, next(iota))));
  node_ptr a3 = ExprMgr_implies(em, ExprMgr_not(em, timed), discrete);
  node_ptr a4 = ExprMgr_implies(
      em, ExprMgr_or(em, ExprMgr_not(em, iota), ExprMgr_not(em, next(iota))), timed);
  node_ptr trans_u = ExprMgr_and(em, ExprMgr_and(em, ExprMgr_and(em, a1, a2), a3), a4);

  log(self, "translate INVAR constraints\n");
  std::vector<node_ptr> pure, timed_part;
  extract_pure_and_timed_invar(self, FlatHierarchy_get_invar(src_fh), &pure, &timed_part);
  node_ptr timed_invar = w.untime(tabri_check_timedinvar(self, timed_part));
  node_ptr pure_invar = w.untime(tabri_check_pureinvar(self, pure));
  node_ptr invar = ExprMgr_and_nil(em, pure_invar, timed_invar);
  if (whole) invar = ExprMgr_and_nil(em, invar, iota);

  log(self, "translate ASSIGN constraints\n");
  NodeMgr_ptr src_nodes = node_env_node_mgr(translate_untime_src_env(self));
  SymbTableIter vars;
  SymbTable_gen_iter(src_st, &vars, STT_VAR);
  for (; !SymbTable_iter_is_end(src_st, &vars); SymbTable_iter_next(src_st, &vars)) {
    node_ptr v = SymbTable_iter_get_symbol(src_st, &vars);
    node_ptr vu = w.untime(v);
    auto assigned = [&](int kind) {
      node_ptr name = kind == 0 ? v : NodeMgr_find_node(src_nodes, kind, v, nullptr);
      return FlatHierarchy_lookup_assign(src_fh, name);
    };
    auto relation = [&](node_ptr lhs, node_ptr e) {
      SymbType_ptr t =
          TypeChecker_get_expression_type(SymbTable_get_type_checker(src_st), e, nullptr);
      node_ptr eu = w.untime(e);
      return t != nullptr && SymbType_is_set(t) ? ExprMgr_setin(em, lhs, eu, st)
                                                : ExprMgr_equal(em, lhs, eu, st);
    };
    if (node_ptr e = assigned(SMALLINIT)) init = ExprMgr_and_nil(em, init, relation(vu, e));
    if (node_ptr e = assigned(0)) invar = ExprMgr_and_nil(em, invar, relation(vu, e));
    if (node_ptr e = assigned(NEXT)) {
      trans_u = ExprMgr_and(em, trans_u,
                            ExprMgr_implies(em, ExprMgr_not(em, timed), relation(next(vu), e)));
    }
  }
  self->diverging->clear();
  for (node_ptr c : clocks) (*self->diverging)[c];
  DivergingVarsWalker dw;
  diverging_vars_walker_init(&dw, disc, self->time_var);
  for (node_ptr constraint : {init, trans_u, invar}) {
    // A define is walked where it is used: a comparison inside it is a use
    // of its candidates as any other.
    if (constraint != nullptr) {
      collect_diverging_vars(&dw, self->diverging,
                             Compile_FlattenSexpExpandDefine(st, constraint, nullptr));
    }
  }
  diverging_vars_walker_deinit(&dw);
  log_diverging_vars_map(disc, *self->diverging, 4);
  FlatHierarchy_set_init(dst, init);
  FlatHierarchy_set_trans(dst, trans_u);
  FlatHierarchy_set_invar(dst, invar);
  FlatHierarchy_set_justice(dst, w.untime(FlatHierarchy_get_justice(src_fh)));
  FlatHierarchy_set_compassion(dst, w.untime(FlatHierarchy_get_compassion(src_fh)));
  self->model_threshold = w.threshold;
}

// The untimed model's traces are infinite traces: printed with their
// diverging symbols, evaluated and executed around their loops.
void register_untimed_trace_tools(KorvuEnv_ptr disc) {
  InfiniteTracePkg_init(disc);
  TraceMgr_ptr mgr = trace_env_trace_mgr(disc);
  BroxEnc_ptr enc = Brox_get_brox_encoding(disc);
  auto* fsm = fsm_env_sexp_fsm(disc);
  TraceMgr_register_evaluator(mgr, BASE_EVALUATOR(InfiniteTraceEval_create(enc)));
  TraceMgr_register_complete_trace_executor(mgr, "smt", "SMT complete infinite trace execution",
                                            CompleteInfiniteTraceExecutor_create(fsm, enc));
  TraceMgr_register_partial_trace_executor(mgr, "smt",
                                           "SMT partial infinite trace execution (no restart)",
                                           PartialInfiniteTraceExecutor_create(fsm, enc, false));
  TraceMgr_register_partial_trace_executor(mgr, "smt_r",
                                           "SMT partial infinite trace execution (restart)",
                                           PartialInfiniteTraceExecutor_create(fsm, enc, true));
}

void build_encodings(TranslateUntime_ptr self) {
  KorvuEnv_ptr disc = self->disc_env;
  cmp_struct_ptr state = Compile_get_state(disc);
  cmp_struct_set_read_model(state);
  cmp_struct_set_hrc_built(state);
  cmp_struct_set_flatten_hrc(state);
  Compile_register_model_layer_with_traces(disc);
  if (Quendle_go(disc, true) != 0) {
    ErrorMgr_internal_error(node_env_error_mgr(translate_untime_src_env(self)),
                            "failed to create encodings for discretized model");
  }
  register_untimed_trace_tools(disc);
}

void translate_model(TranslateBase_ptr base) {
  TranslateUntime_ptr self = TRANSLATE_UNTIME(base);
  KorvuEnv_ptr src = translate_untime_src_env(self);
  if (PTR_TO_INT(KorvuEnv_get_value(src, ENV_TIME_DOMAIN_TYPE)) == 1) return;
  KorvuEnv_ptr disc = KorvuEnv_create();
  KorvuCore_init(disc, disc_env_start_up,
                 static_cast<int>(sizeof(disc_env_start_up) / sizeof(disc_env_start_up[0])));
  KorvuCore_copy_options(src, disc);
  // Empty module tables: the LTL tableau of an engine on the untimed model
  // (SMT IC3's live signal) declares its module there.
  CompileFlatten_init_flattener(disc);
  self->disc_env = disc;
  self->clock_inner_type = PTR_TO_INT(KorvuEnv_get_value(src, ENV_TIME_DOMAIN_TYPE)) == 2
                               ? SymbTablePkg_integer_type(disc)
                               : SymbTablePkg_real_type(disc);
  log(self, "start untiming\n");
  log(self, "populate destination symbol table\n");
  std::vector<node_ptr> noncontinuous;
  std::vector<node_ptr> clocks = populate_symbols(self, &noncontinuous);
  SymbTable_unmark_all_non_continuous_vars(translate_untime_disc_st(self));
  declare_reserved(self);
  clocks.push_back(self->time_var);
  FlatHierarchy_ptr dst = FlatHierarchy_create(translate_untime_disc_st(self));
  KorvuEnv_set_or_replace_value(disc, ENV_FLAT_HIERARCHY, dst);
  log(self, "translate source into destination constraints\n");
  self->base.dst_model = dst;
  translate_constraints(self, dst, clocks, noncontinuous);
  SymbTable_ptr st = translate_untime_disc_st(self);
  SymbTableIter iter;
  SymbTable_gen_iter(st, &iter, STT_VAR);
  for (; !SymbTable_iter_is_end(st, &iter); SymbTable_iter_next(st, &iter)) {
    FlatHierarchy_add_var(dst, SymbTable_iter_get_symbol(st, &iter));
  }
  FlatHierarchy_calculate_vars_constraints(dst);
  build_encodings(self);
}

// The timed form of an LTL property holds on runs where timed transitions
// switch between points and intervals, comparisons hold still inside
// intervals, monitors follow their definitions and the thresholds are
// eventually passed.
node_ptr ltl_assumptions(TranslateUntime_ptr self, const UntimeWalker& w) {
  KorvuEnv_ptr disc = self->disc_env;
  ExprMgr_ptr em = wff_env_expr_mgr(disc);
  SymbTable_ptr st = translate_untime_disc_st(self);
  NodeMgr_ptr nodes = node_env_node_mgr(disc);
  auto op = [&](int kind, node_ptr a) { return NodeMgr_find_node(nodes, kind, a, nullptr); };
  node_ptr iota = self->iota_var;
  node_ptr monitors = nullptr;
  for (const auto& [var, constraint] : *w.monitors) {
    monitors = ExprMgr_and_nil(em, monitors, constraint);
    self->reserved->insert(var);
  }
  node_ptr m = monitors != nullptr ? op(G, monitors) : ExprMgr_true(em);
  node_ptr h = ExprMgr_and_nil(em, w.threshold, self->model_threshold);
  node_ptr d = op(F, op(G, h != nullptr ? h : ExprMgr_true(em)));
  // In discrete time every state is a point (the model says so): the
  // alternation of points and intervals, and the stability of comparisons
  // inside intervals, would exclude every run on which time passes.
  if (discrete_time(self)) return ExprMgr_and(em, m, d);
  node_ptr p = op(G, ExprMgr_implies(em, self->is_timed_var, ExprMgr_xor(em, iota, op(X, iota))));
  node_ptr s = nullptr;
  std::vector<node_ptr> seen;
  for (const auto& [q, c] : *w.comparisons) {
    node_ptr le = ExprMgr_le(em, q, c, st);
    if (std::find(seen.begin(), seen.end(), le) != seen.end()) continue;
    seen.push_back(le);
    node_ptr ge = ExprMgr_ge(em, q, c, st);
    // Inside an interval q <= c carries over to the next point, and q >= c
    // held at the previous one. The second half is stated forwards (the
    // engines take future operators only): every run starts at a point, so
    // !iota -> (q >= c -> Y (q >= c)) is X !iota -> (X (q >= c) -> q >= c).
    //
    // A monitor starts again at its event, so there the value at the point
    // is not the limit inside the interval: before a point where e holds
    // the time until e tends to 0, after one the time since e starts from
    // 0. Where e holds all along the interval the monitor stays 0.
    node_ptr end = op(X, le);
    node_ptr start = ge;
    auto event = w.events->find(q);
    if (event != w.events->end()) {
      node_ptr e = event->second.second;
      node_ptr zero = ExprMgr_number(em, 0);
      if (event->second.first) {
        end = ExprMgr_or(em, e,
                         ExprMgr_or(em, ExprMgr_and(em, op(X, e), ExprMgr_le(em, zero, c, st)),
                                    ExprMgr_and(em, ExprMgr_not(em, op(X, e)), end)));
      } else {
        start = ExprMgr_or(em, op(X, e),
                           ExprMgr_or(em, ExprMgr_and(em, e, ExprMgr_ge(em, zero, c, st)),
                                      ExprMgr_and(em, ExprMgr_not(em, e), ge)));
      }
    }
    node_ptr carried =
        op(G, ExprMgr_implies(em, ExprMgr_not(em, iota), ExprMgr_implies(em, le, end)));
    node_ptr held = op(G, ExprMgr_implies(em, op(X, ExprMgr_not(em, iota)),
                                          ExprMgr_implies(em, op(X, ge), start)));
    s = ExprMgr_and_nil(em, s, ExprMgr_and(em, carried, held));
  }
  return ExprMgr_and(em, ExprMgr_and(em, m, ExprMgr_and_nil(em, p, s)), d);
}

Prop_ptr translate_property(TranslateBase_ptr base, Prop_ptr prop, SymbLayer_ptr layer) {
  TranslateUntime_ptr self = TRANSLATE_UNTIME(base);
  log(self, "translate properties\n");
  KorvuEnv_ptr src = translate_untime_src_env(self);
  KorvuEnv_ptr disc = self->disc_env;
  ExprMgr_ptr em = wff_env_expr_mgr(disc);
  node_ptr phi = Prop_get_expr(prop);
  // Defines are expanded: the comparisons of clocks and of the time inside
  // them must be kept stable inside intervals as those written in the
  // property are.
  if (phi != nullptr && node_get_type(phi) == CONTEXT) {
    phi = Compile_FlattenSexpExpandDefine(translate_untime_src_st(self), cdr(phi), car(phi));
  } else if (phi != nullptr) {
    phi = Compile_FlattenSexpExpandDefine(translate_untime_src_st(self), phi, nullptr);
  }
  UntimeWalker w(self, layer);
  w.ltl = Prop_get_type(prop) == Prop_Ltl;
  node_ptr untimed = w.untime(phi);
  node_ptr expr = untimed;
  if (Prop_get_type(prop) == Prop_Ltl) {
    expr = ExprMgr_implies(em, ltl_assumptions(self, w), untimed);
  } else if (Prop_get_type(prop) == Prop_Invar) {
    expr = ExprMgr_implies(em, self->iota_var, untimed);
  }
  Prop_ptr res = Prop_create_partial(disc, expr, Prop_get_type(prop));
  Prop_set_name(res, E2E_port_node(src, disc, Prop_get_name(prop)));
  return res;
}

// A counterexample of the untimed model as a timed trace of the model.
Trace_ptr translate_trace(TranslateBase_ptr base, Trace_ptr trace) {
  TranslateUntime_ptr self = TRANSLATE_UNTIME(base);
  KorvuEnv_ptr src = translate_untime_src_env(self);
  KorvuEnv_ptr disc = self->disc_env;
  SymbTable_ptr src_st = translate_untime_src_st(self);
  NodeList_ptr symbols = NodeList_create();
  NodeList_ptr from = Trace_get_symbols(trace);
  NODE_LIST_FOREACH(from, it) {
    node_ptr sym = NodeList_get_elem_at(from, it);
    if (translate_untime_is_reserved(self, sym)) continue;
    node_ptr copy = E2E_port_node(disc, src, sym);
    if (SymbTable_is_symbol_declared(src_st, copy)) NodeList_append(symbols, copy);
  }
  // The trace keeps a symbol table of its own: it outlives the timed model
  // when that model was built for one check only.
  Trace_ptr res =
      TimedTrace_create(src_st, Trace_get_desc(trace), Trace_get_type(trace), symbols, false);
  NodeList_destroy(symbols);
  Trace_freeze(res);
  // Defines are evaluated here, by the untimed model's evaluator, which
  // decides comparisons of clocks against constants; the timed model's own
  // evaluator would leave them as unsimplified comparisons.
  Trace_Eval_evaluate_defines(trace);
  auto copy_values = [&](TraceIter s, TraceIter t, unsigned sections) {
    TraceStepIter values;
    Trace_step_iter(&values, trace, s, sections);
    node_ptr sym, value;
    while (Trace_step_iter_fetch(&values, &sym, &value)) {
      if (translate_untime_is_reserved(self, sym)) continue;
      node_ptr copy = E2E_port_node(disc, src, sym);
      if (Trace_symbol_in_language(res, copy)) {
        Trace_step_put_value(res, t, copy, E2E_port_node(disc, src, value));
      }
    }
  };
  TraceIter t = Trace_first_iter(res);
  for (TraceIter s = Trace_first_iter(trace); !TraceIter_is_end(s); s = TraceIter_get_next(s)) {
    if (s != Trace_first_iter(trace)) t = Trace_append_step(res);
    node_ptr delta_in = Trace_step_get_value(trace, s, self->delta_var);
    const bool timed_in = s != Trace_first_iter(trace) && delta_in != nullptr &&
                          !timed_trace_util_is_zero(src, E2E_port_node(disc, src, delta_in));
    if (Trace_step_is_loopback(trace, s)) Trace_step_force_loopback(res, t);
    TimedTrace_set_time(res, t,
                        E2E_port_node(disc, src, Trace_step_get_value(trace, s, self->time_var)));
    TimedTrace_set_iota(res, t,
                        E2E_port_node(disc, src, Trace_step_get_value(trace, s, self->iota_var)));
    copy_values(
        s, t,
        TRACE_ITER_SF_VARS | TRACE_ITER_S_DEFINES | TRACE_ITER_N_DEFINES | TRACE_ITER_SN_DEFINES);
    // Inputs and the defines that read them label a discrete transition
    // only: across a time elapse the inputs are not those of a step.
    if (!timed_in) {
      copy_values(s, t,
                  TRACE_ITER_I_SYMBOLS | TRACE_ITER_SI_DEFINES | TRACE_ITER_IN_DEFINES |
                      TRACE_ITER_SIN_DEFINES);
    }
    // The delta of a step is the time to the step after it; the last step
    // of a lasso is the loopback step again, so its successor is the step
    // after the loopback step.
    TraceIter after = TraceIter_get_next(s);
    if (TraceIter_is_end(after)) {
      TraceIter loop = nullptr;
      if (Trace_get_first_loopback_from(trace, &loop) >= 0 && loop != nullptr) {
        after = TraceIter_get_next(loop);
      }
    }
    if (!TraceIter_is_end(after)) {
      TimedTrace_set_delta(
          res, t, E2E_port_node(disc, src, Trace_step_get_value(trace, after, self->delta_var)));
    }
  }
  return res;
}

void finalize(Object_ptr object, void*) {
  TranslateUntime_ptr self = TRANSLATE_UNTIME(object);
  if (self->disc_env != nullptr) {
    KorvuCore_quit_extended(self->disc_env, true);
    KorvuEnv_destroy(self->disc_env);
  }
  delete self->reserved;
  delete self->diverging;
  tabri_translate_base_deinit(&self->base);
  FREE(self);
}

}  // namespace

KorvuEnv_ptr translate_untime_src_env(TranslateUntime_ptr self) {
  return EnvObject_get_environment(ENV_OBJECT(self));
}

SymbTable_ptr translate_untime_src_st(TranslateUntime_ptr self) {
  return FlatHierarchy_get_symb_table(static_cast<FlatHierarchy_ptr>(self->base.src_model));
}

SymbTable_ptr translate_untime_disc_st(TranslateUntime_ptr self) {
  return compile_env_symb_table(self->disc_env);
}

TranslateUntime_ptr TranslateUntime_create(KorvuEnv_ptr env, FlatHierarchy_ptr hierarchy) {
  TranslateUntime_ptr self = ALLOC(TranslateUntime_TAG, 1);
  tabri_translate_base_init(&self->base, env, hierarchy);
  OBJECT(self)->finalize = finalize;
  OBJECT(self)->copy = nullptr;
  self->base.translate = translate_model;
  self->base.trans_property = translate_property;
  self->base.trans_trace = translate_trace;
  self->disc_env = nullptr;
  self->clock_inner_type = nullptr;
  self->time_var = self->delta_var = self->is_timed_var = self->iota_var = nullptr;
  self->model_threshold = nullptr;
  self->reserved = new std::unordered_set<node_ptr>;
  self->diverging = new DivergingMap;
  return self;
}

KorvuEnv_ptr translate_untime_get_disc_env(TranslateUntime_ptr self) {
  return self->disc_env;
}
node_ptr tabri_translate_untime_get_time_var(TranslateUntime_ptr self) {
  return self->time_var;
}
node_ptr tabri_translate_untime_get_delta_var(TranslateUntime_ptr self) {
  return self->delta_var;
}
node_ptr tabri_translate_untime_get_iota_var(TranslateUntime_ptr self) {
  return self->iota_var;
}
node_ptr tabri_translate_untime_get_is_timed_var(TranslateUntime_ptr self) {
  return self->is_timed_var;
}

const DivergingMap& translate_untime_get_diverging_map(TranslateUntime_ptr self) {
  return *self->diverging;
}

bool translate_untime_is_reserved(TranslateUntime_ptr self, node_ptr symbol) {
  return self->reserved->count(symbol) != 0;
}

node_ptr TranslateUntime_trans_expression(TranslateUntime_ptr self, node_ptr expr,
                                          SymbLayer_ptr layer, FILE* err) {
  UntimeWalker w(self, layer);
  node_ptr res = w.untime(expr);
  if (layer == nullptr && !w.monitors->empty()) {
    if (err != nullptr) fputs("Constraint cannot contain `time at` operators\n", err);
    return nullptr;
  }
  if (w.comparisons->size() > *w.clock_comparisons) {
    if (err != nullptr) fputs("Constraint cannot contain `time` comparisons\n", err);
    return nullptr;
  }
  return res;
}

namespace {

// The untimed form of a problem's temporal formula: the formula as an LTL
// property of the timed model, so that it gains the assumptions under
// which the untimed model behaves as a timed one.
node_ptr untime_problem_spec(TranslateUntime_ptr self, node_ptr spec, SymbLayer_ptr layer) {
  Prop_ptr timed = Prop_create_partial(translate_untime_src_env(self), spec, Prop_Ltl);
  Prop_ptr untimed = nullptr;
  try {
    untimed = translate_property(&self->base, timed, layer);
  } catch (...) {
    Prop_destroy(timed);
    throw;
  }
  node_ptr res = Prop_get_expr(untimed);
  Prop_destroy(untimed);
  Prop_destroy(timed);
  return res;
}

}  // namespace

node_ptr TranslateUntime_trans_kltlproblem(TranslateUntime_ptr self, node_ptr problem,
                                           SymbLayer_ptr layer) {
  if (problem == nullptr) return nullptr;
  NodeMgr_ptr nodes = node_env_node_mgr(self->disc_env);
  node_ptr context = car(problem);
  node_ptr eqdef = cdr(context);
  node_ptr body = cdr(eqdef);
  node_ptr agents_spec = cdr(body);
  node_ptr spec = untime_problem_spec(self, cdr(agents_spec), layer);
  UntimeWalker w(self, layer);
  node_ptr ctx = w.untime(car(context));
  node_ptr name = w.untime(car(eqdef));
  node_ptr recall = w.untime(car(body));
  node_ptr agents = w.untime(car(agents_spec));
  auto node = [&](int kind, node_ptr a, node_ptr b) {
    return NodeMgr_find_node(nodes, kind, a, b);
  };
  return node(node_get_type(problem),
              node(CONTEXT, ctx,
                   node(EQDEF, name,
                        node(KLTL_PROB_BODY, recall, NodeMgr_new_node(nodes, CONS, agents, spec)))),
              nullptr);
}

node_ptr TranslateUntime_trans_psynth(TranslateUntime_ptr self, node_ptr problem,
                                      SymbLayer_ptr layer) {
  NodeMgr_ptr nodes = node_env_node_mgr(self->disc_env);
  node_ptr context = car(problem);
  node_ptr body = cdr(context);
  node_ptr colon = car(body);
  node_ptr quantified = car(colon);
  node_ptr spec = untime_problem_spec(self, cdr(quantified), layer);
  UntimeWalker w(self, layer);
  node_ptr ctx = w.untime(car(context));
  node_ptr name = w.untime(cdr(body));
  node_ptr parameters = w.untime(car(quantified));
  node_ptr options = w.untime(cdr(colon));
  auto node = [&](int kind, node_ptr a, node_ptr b) {
    return NodeMgr_find_node(nodes, kind, a, b);
  };
  return node(
      node_get_type(problem),
      node(CONTEXT, ctx,
           node(PSYNTH_PROB_BODY,
                node(COLON, node(node_get_type(quantified), parameters, spec), options), name)),
      nullptr);
}

node_ptr TranslateUntime_trans_prop_pattern(TranslateUntime_ptr self, node_ptr pattern,
                                            SymbLayer_ptr layer, FILE* err) {
  return TranslateUntime_trans_expression(self, pattern, layer, err);
}

namespace {

bool is_number(node_ptr v) {
  if (v == nullptr) return false;
  const int kind = node_get_type(v);
  return kind == NUMBER || kind == NUMBER_FRAC || kind == NUMBER_REAL || kind == NUMBER_EXP;
}

// In the steps after the loopback step a diverging symbol holds its value
// at the previous step plus the increment: the symbol itself when its
// constant does not change, the sum with the difference otherwise.
// Values that are already expressions (over the builtin time) stay.
void write_loop_increments(Trace_ptr trace, NodeList_ptr diverging) {
  TraceIter loop = nullptr;
  if (Trace_get_first_loopback_from(trace, &loop) < 0 || loop == nullptr) return;
  ExprMgr_ptr em = wff_env_expr_mgr(EnvObject_get_environment(ENV_OBJECT(trace)));
  NODE_LIST_FOREACH(diverging, it) {
    node_ptr d = NodeList_get_elem_at(diverging, it);
    node_ptr before = Trace_step_get_value(trace, loop, d);
    for (TraceIter s = TraceIter_get_next(loop); !TraceIter_is_end(s); s = TraceIter_get_next(s)) {
      node_ptr now = Trace_step_get_value(trace, s, d);
      if (!is_number(before) || !is_number(now)) {
        before = now;
        continue;
      }
      Trace_step_put_value(trace, s, d,
                           now == before ? d : ExprMgr_plus(em, d, ExprMgr_minus(em, now, before)));
      before = now;
    }
  }
}

// One assignment of the trace's input variables (the reserved ones aside),
// as (variable, value) pairs, from a solve over no assertions: a time
// elapse leaves the inputs free, yet every step of a trace to execute needs
// their values. False when the solver gives none.
bool pick_input_assignment(TranslateUntime_ptr self, Trace_ptr trace,
                           std::vector<std::pair<node_ptr, node_ptr>>* picked) {
  NodeList_ptr inputs = NodeList_create();
  NodeList_ptr all = Trace_get_i_vars(trace);
  NODE_LIST_FOREACH(all, it) {
    node_ptr v = NodeList_get_elem_at(all, it);
    if (!translate_untime_is_reserved(self, v)) NodeList_append(inputs, v);
  }
  const bool none = NodeList_get_length(inputs) == 0;
  BroxEnc_ptr enc = none ? nullptr : Brox_get_brox_encoding(self->disc_env);
  bool ok = none;
  if (enc != nullptr) {
    BroxEnc_reset_assertions(enc);
    if (BroxEnc_solve(enc) == 1) {
      Trace_ptr values = Trace_create(translate_untime_disc_st(self), "Random assignment",
                                      TRACE_TYPE_EXECUTION, inputs, true);
      values = Brox_fill_trace_from_brox_model(enc, 1, values);
      if (values != nullptr) {
        TraceIter second = TraceIter_get_next(Trace_first_iter(values));
        NODE_LIST_FOREACH(inputs, it) {
          node_ptr v = NodeList_get_elem_at(inputs, it);
          node_ptr value = Trace_step_get_value(values, second, v);
          if (value != nullptr) picked->emplace_back(v, value);
        }
        Trace_destroy(values);
        ok = true;
      }
    }
    BroxEnc_reset_assertions(enc);
  }
  NodeList_destroy(inputs);
  return ok;
}

}  // namespace

Trace_ptr TranslateUntime_discretize_trace(TranslateUntime_ptr self, Trace_ptr timed,
                                           NodeList_ptr symbols, FILE* err) {
  KorvuEnv_ptr src = translate_untime_src_env(self);
  KorvuEnv_ptr disc = self->disc_env;
  NodeMgr_ptr nodes = node_env_node_mgr(disc);
  NodeList_ptr language = NodeList_create();
  for (node_ptr s : {self->time_var, self->iota_var, self->delta_var}) NodeList_append(language, s);
  NodeList_ptr given = symbols != nullptr ? symbols : Trace_get_symbols(timed);
  NODE_LIST_FOREACH(given, it) {
    NodeList_append(language, E2E_port_node(src, disc, NodeList_get_elem_at(given, it)));
  }
  // Along the loop the clocks and the time grow on every pass: they are the
  // diverging symbols of the untimed trace.
  NodeList_ptr diverging = NodeList_create();
  NodeList_append(diverging, self->time_var);
  if (InfiniteTrace_is_infinite(timed)) {
    NodeList_ptr timed_diverging = InfiniteTrace_get_diverging_symbs(INFINITE_TRACE(timed));
    NODE_LIST_FOREACH(timed_diverging, it) {
      node_ptr d = E2E_port_node(src, disc, NodeList_get_elem_at(timed_diverging, it));
      if (NodeList_belongs_to(language, d) && !NodeList_belongs_to(diverging, d) &&
          SymbTable_is_symbol_state_var(translate_untime_disc_st(self), d)) {
        NodeList_append(diverging, d);
      }
    }
  }
  Trace_ptr res =
      TRACE(InfiniteTrace_create(translate_untime_disc_st(self), Trace_get_desc(timed),
                                 Trace_get_type(timed), language, diverging, true, false));
  NodeList_destroy(language);
  std::vector<std::pair<node_ptr, node_ptr>> picked;
  if (!pick_input_assignment(self, res, &picked)) {
    if (err != nullptr) fputs("Unable to pick an assignment\n", err);
    Trace_destroy(res);
    NodeList_destroy(diverging);
    return nullptr;
  }
  // Values over the builtin time (in loops) become values over `time`.
  auto time_value = [&](node_ptr v) -> node_ptr {
    if (v == nullptr) return nullptr;
    if (node_get_type(v) == TIME) return self->time_var;
    if (node_get_type(v) == PLUS || node_get_type(v) == MINUS) {
      auto operand = [&](node_ptr o) {
        return node_get_type(o) == TIME ? self->time_var : E2E_port_node(src, disc, o);
      };
      return NodeMgr_find_node(nodes, node_get_type(v), operand(car(v)), operand(cdr(v)));
    }
    return E2E_port_node(src, disc, v);
  };
  TraceIter t = Trace_first_iter(res);
  TraceIter prev = nullptr;
  int number = 1;
  for (TraceIter p = Trace_first_iter(timed); !TraceIter_is_end(p);
       p = TraceIter_get_next(p), ++number) {
    if (p != Trace_first_iter(timed)) t = Trace_append_step(res);
    if (TimedTrace_get_time(timed, p) == nullptr || TimedTrace_get_iota(timed, p) == nullptr) {
      if (err != nullptr) fprintf(err, "Trace is missing a value for time at step %d\n", number);
      Trace_destroy(res);
      NodeList_destroy(diverging);
      return nullptr;
    }
    if (Trace_step_is_loopback(timed, p)) Trace_step_force_loopback(res, t);
    Trace_step_put_value(res, t, self->iota_var,
                         E2E_port_node(src, disc, TimedTrace_get_iota(timed, p)));
    Trace_step_put_value(res, t, self->time_var, time_value(TimedTrace_get_time(timed, p)));
    if (prev != nullptr && TimedTrace_get_delta(timed, prev) != nullptr) {
      node_ptr delta = TimedTrace_get_delta(timed, prev);
      if (!timed_trace_util_is_zero(src, delta)) {
        for (const auto& [v, value] : picked) Trace_step_put_value(res, t, v, value);
      }
      Trace_step_put_value(res, t, self->delta_var, E2E_port_node(src, disc, delta));
    }
    TraceStepIter values;
    Trace_step_iter(&values, timed, p, TRACE_ITER_SF_VARS | TRACE_ITER_I_VARS);
    node_ptr sym, value;
    while (Trace_step_iter_fetch(&values, &sym, &value)) {
      Trace_step_put_value(res, t, E2E_port_node(src, disc, sym), E2E_port_node(src, disc, value));
    }
    prev = p;
  }
  write_loop_increments(res, diverging);
  NodeList_destroy(diverging);
  return res;
}
