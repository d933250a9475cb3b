#include "fenk/core/sa/saMonitors.h"

#include <string>
#include <vector>

#include "fenk/core/fe/FeUtils.h"
#include "fenk/core/fenk.h"
#include "fenk/core/sa/TaskFile.h"
#include "fenk/core/sa/saUtils.h"
#include "korvu/core/bmc/bmc.h"
#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/compile/FlatHierarchy.h"
#include "korvu/core/compile/compileFlatten.h"
#include "korvu/core/compile/compilePkg.h"
#include "korvu/core/compile/compile_env.h"
#include "korvu/core/compile/dependency/FormulaDependency.h"
#include "korvu/core/compile/flattening/MasterCompileFlattener.h"
#include "korvu/core/compile/symb_table/ResolveSymbol.h"
#include "korvu/core/compile/symb_table/SymbLayer.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/compile/symb_table/symb_table.h"
#include "korvu/core/enc/base/BaseEnc.h"
#include "korvu/core/enc/base/BoolEncClient.h"
#include "korvu/core/enc/bdd/BddEnc.h"
#include "korvu/core/enc/be/BeEnc.h"
#include "korvu/core/enc/bool/BoolEnc.h"
#include "korvu/core/enc/enc_env.h"
#include "korvu/core/fsm/FsmBuilder.h"
#include "korvu/core/fsm/bdd/BddFsm.h"
#include "korvu/core/fsm/be/BeFsm.h"
#include "korvu/core/fsm/fsm_env.h"
#include "korvu/core/fsm/sexp/BoolSexpFsm.h"
#include "korvu/core/fsm/sexp/SexpFsm.h"
#include "korvu/core/node/node.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/set/Set.h"
#include "korvu/core/trace/TraceMgr.h"
#include "korvu/core/trace/trace_env.h"
#include "korvu/core/trans/generic/GenericTrans.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/StreamMgr.h"
#include "korvu/core/utils/UStringMgr.h"
#include "korvu/core/utils/utils_env.h"
#include "korvu/core/wff/ExprMgr.h"
#include "korvu/core/wff/wff_env.h"
#include "tabri/core/quendle/enc/BroxEnc.h"
#include "tabri/core/quendle/enc/BroxEncRegistry.h"

namespace {

constexpr int kKinds = 3;

// The state of one monitor module: its layer, the layer of the
// determinisation variables the Boolean machines need, its own machine and
// what has been installed where. The history and the future monitor share
// one (h), the guess monitor has its own (g).
struct MonitorState {
  bool layer_added = false;
  SymbLayer_ptr layer = nullptr;
  bool det_layer_added = false;
  SymbLayer_ptr det_layer = nullptr;
  bool hierarchy_created = false;
  FlatHierarchy_ptr hierarchy = nullptr;
  SexpFsm_ptr sexp_fsm = nullptr;
  bool layers_committed_bdd = false;
  bool layers_committed_bmc = false;
  bool layers_committed_brox = false;
  bool sexp_fsm_merged = false;
  bool bdd_fsm_merged = false;
  bool bmc_fsm_merged = false;
  bool brox_fsm_merged = false;
};

// Process-wide, as the task information the monitors come from: the
// safety package clears them when it stops (TRAVINE_monitors_quit).
MonitorState h;
MonitorState g;
bool history_vars_added[kKinds];
bool future_vars_added[kKinds];
bool guess_vars_added[kKinds];
int generate_fresh_history_name_index = 0;
int generate_fresh_future_name_index = 0;
int generate_define_future_name_index = 0;
int generate_fresh_guess_name_index = 0;

struct Names {
  const char* layer;
  const char* det_layer;
  const char* module;
};
constexpr Names kHistory{"_HISTORY_LAYER_", "_DET_HISTORY_LAYER_", " HISTORY MODULE "};
constexpr Names kFuture{"_FUTURE_LAYER_", "_DET_FUTURE_LAYER_", " FUTURE MODULE "};
constexpr Names kGuess{"_GUESS_LAYER_", "_DET_GUESS_LAYER_", " GUESS MODULE "};

struct Ctx {
  KorvuEnv_ptr env;
  NodeMgr_ptr nodes;
  ExprMgr_ptr exprs;
  SymbTable_ptr st;
  BddEnc_ptr bdd;
};

Ctx context_of(KorvuEnv_ptr env) {
  return Ctx{env, node_env_node_mgr(env), wff_env_expr_mgr(env), compile_env_symb_table(env),
             enc_env_bdd_encoder(env)};
}

node_ptr atom(const Ctx& c, const std::string& text) {
  auto* strings = utils_env_string_mgr(c.env);
  return NodeMgr_find_node(
      c.nodes, ATOM, reinterpret_cast<node_ptr>(UStringMgr_find_string(strings, text.c_str())),
      nullptr);
}

// The flattened identifier of a fresh name: prefix, the counter's next
// value, then the parts, joined by "_"; the counter moves on while the
// symbol table already declares the candidate.
node_ptr fresh_name(const Ctx& c, const char* prefix, int* counter,
                    const std::vector<std::string>& parts) {
  for (;;) {
    std::string text = std::string(prefix) + "_" + std::to_string(++*counter);
    for (const std::string& p : parts) text += "_" + p;
    node_ptr id = NodeMgr_find_node(c.nodes, DOT, nullptr, atom(c, text));
    if (!SymbTable_is_symbol_declared(c.st, id)) return id;
  }
}

BaseEnc_ptr bool_enc(const Ctx& c) {
  return BASE_ENC(BoolEncClient_get_bool_enc(BOOL_ENC_CLIENT(c.bdd)));
}

BaseEnc_ptr be_enc(const Ctx& c) {
  return KorvuEnv_has_value(c.env, ENV_BE_ENCODER)
             ? BASE_ENC(KorvuEnv_get_value(c.env, ENV_BE_ENCODER))
             : nullptr;
}

void commit(BaseEnc_ptr enc, const char* layer) {
  if (enc != nullptr && !BaseEnc_layer_occurs(enc, layer)) BaseEnc_commit_layer(enc, layer);
}

SymbLayer_ptr model_class_layer(const Ctx& c, const char* name, bool traced) {
  // A layer left from before TRAVINE_monitors_quit keeps the encoded
  // variables of the old monitor, which the environment's machines still
  // read: a rebuilt monitor gets a layer of its own beside it.
  std::string fresh = name;
  for (int k = 2; SymbTable_has_layer(c.st, fresh.c_str()); ++k)
    fresh = std::string(name) + std::to_string(k);
  SymbLayer_ptr layer = SymbTable_create_layer(c.st, fresh.c_str(), SYMB_LAYER_POS_DEFAULT);
  SymbTable_layer_add_to_class(c.st, fresh.c_str(), MODEL_LAYERS_CLASS);
  if (traced && KorvuEnv_has_value(c.env, ENV_TRACE_MGR)) {
    TraceMgr_register_layer(trace_env_trace_mgr(c.env), fresh.c_str());
  }
  return layer;
}

void create_layers(const Ctx& c, MonitorState* s, const Names& names, int kind) {
  if (!s->layer_added) {
    s->layer = model_class_layer(c, names.layer, true);
    s->layer_added = true;
  }
  if (kind != SA_ENGINE_BDD && !s->det_layer_added) {
    s->det_layer = model_class_layer(c, names.det_layer, false);
    s->det_layer_added = true;
  }
}

// Flattens the module of the declarations into the monitor's layer and
// makes the monitor's own machine of it.
void build_machine(const Ctx& c, MonitorState* s, const Names& names, node_ptr sections) {
  // Rebuilt after TRAVINE_monitors_quit in the same environment, the
  // module needs a name the flattener has not seen (as its layer does).
  std::string name = names.module;
  for (int k = 2; lookup_module_hash(c.env, atom(c, name)) != nullptr; ++k)
    name = names.module + std::to_string(k) + " ";
  node_ptr module = NodeMgr_new_node(
      c.nodes, MODULE, NodeMgr_new_node(c.nodes, MODTYPE, atom(c, name), nullptr), sections);
  CompileFlatten_hash_module(c.env, module);
  s->hierarchy = Compile_FlattenHierarchy(c.env, c.st, s->layer, car(car(module)), nullptr, nullptr,
                                          false, true, nullptr);
  s->sexp_fsm = SexpFsm_create(s->hierarchy, FlatHierarchy_get_vars(s->hierarchy));
  s->hierarchy_created = true;
}

void merge_sexp_fsm(const Ctx& c, MonitorState* s) {
  if (s->sexp_fsm_merged) return;
  auto* old = static_cast<SexpFsm_ptr>(KorvuEnv_remove_value(c.env, ENV_SEXP_FSM));
  SexpFsm_ptr merged = SexpFsm_copy(s->sexp_fsm);
  if (old != nullptr) {
    SexpFsm_apply_synchronous_product(merged, old);
    SexpFsm_destroy(old);
  }
  KorvuEnv_set_value(c.env, ENV_SEXP_FSM, merged);
  s->sexp_fsm_merged = true;
}

void merge_bdd_fsm(const Ctx& c, MonitorState* s) {
  if (s->bdd_fsm_merged) return;
  auto* old = static_cast<BddFsm_ptr>(KorvuEnv_remove_value(c.env, ENV_BDD_FSM));
  auto* builder = fsm_env_builder(c.env);
  BddFsm_ptr merged = FsmBuilder_create_bdd_fsm(
      builder, c.bdd, s->sexp_fsm,
      old != nullptr ? GenericTrans_get_type(GENERIC_TRANS(BddFsm_get_trans(old)))
                     : static_cast<TransType>(get_partition_method(node_env_options(c.env))));
  if (old != nullptr) {
    BddFsm_apply_synchronous_product(merged, old);
    BddFsm_destroy(old);
  }
  KorvuEnv_set_value(c.env, ENV_BDD_FSM, merged);
  // The executors read the machine they were made for: give them the new one.
  Compile_register_bdd_trace_executors(c.env);
  s->bdd_fsm_merged = true;
}

// The Boolean and BE machines rebuilt from the merged expression machine.
// The determinisation layer gets its variables while the Boolean machine
// is made, so it is committed after that, as the core does for its own.
void rebuild_bmc_fsms(const Ctx& c, MonitorState* s, const char* det_layer) {
  if (KorvuEnv_has_value(c.env, ENV_BOOL_FSM)) {
    BoolSexpFsm_destroy(static_cast<BoolSexpFsm_ptr>(KorvuEnv_remove_value(c.env, ENV_BOOL_FSM)));
  }
  BoolSexpFsm_ptr bfsm =
      BoolSexpFsm_create_from_scalar_fsm(fsm_env_sexp_fsm(c.env), c.bdd, s->det_layer);
  KorvuEnv_set_value(c.env, ENV_BOOL_FSM, bfsm);
  commit(bool_enc(c), det_layer);
  commit(BASE_ENC(c.bdd), det_layer);
  commit(be_enc(c), det_layer);
  Bmc_Pkg_build_master_be_fsm(c.env);
  Bmc_Pkg_register_sat_executors(c.env);
}

[[noreturn]] void abort_processing(const Ctx& c, const char* function, const std::string& message) {
  StreamMgr_ptr streams = node_env_streams(c.env);
  StreamMgr_print_error(streams, "%s", message.c_str());
  StreamMgr_print_error(streams, "%s: an error occured, aborting the processing\n", function);
  // Back to the command's recovery point; without one, out with status 1.
  ErrorMgr_long_jmp(node_env_error_mgr(c.env));
  ErrorMgr_korvu_exit(node_env_error_mgr(c.env), 1);
}

TaskInfo_ptr task_info(const Ctx& c, const char* function) {
  TaskInfo_ptr task = TRAVINE_get_task_info(c.env);
  if (task == nullptr) abort_processing(c, function, "Error: no task information was read\n");
  return task;
}

node_ptr sections_of(const Ctx& c, const std::vector<node_ptr>& sections) {
  node_ptr body = nullptr;
  for (auto it = sections.rbegin(); it != sections.rend(); ++it)
    body = NodeMgr_cons(c.nodes, *it, body);
  return body;
}

node_ptr list_of(const Ctx& c, const std::vector<node_ptr>& items) {
  node_ptr list = nullptr;
  for (auto it = items.rbegin(); it != items.rend(); ++it) list = NodeMgr_cons(c.nodes, *it, list);
  return list;
}

node_ptr boolean_decl(const Ctx& c, node_ptr name) {
  return NodeMgr_new_node(c.nodes, COLON, name,
                          NodeMgr_new_node(c.nodes, BOOLEAN, nullptr, nullptr));
}

// The flattened name of a text read as an identifier in the main module;
// null when it is no identifier (parsed false) or names nothing declared.
node_ptr resolve(const Ctx& c, const std::string& text, bool* parsed = nullptr) {
  node_ptr id = FeUtils_string_to_id_node(c.env, text.c_str());
  if (parsed != nullptr) *parsed = id != nullptr;
  if (id == nullptr) return nullptr;
  ResolveSymbol_ptr r = SymbTable_resolve_symbol(c.st, id, nullptr);
  return ResolveSymbol_is_defined(r) ? ResolveSymbol_get_resolved_name(r) : nullptr;
}

bool depends_on_input(const Ctx& c, node_ptr expr) {
  Set_t deps = Formula_GetDependencies(c.st, expr, nullptr);
  bool input = false;
  for (Set_Iterator_t it = Set_GetFirstIter(deps); !Set_IsEndIter(it); it = Set_GetNextIter(it))
    input = input || SymbTable_is_symbol_input_var(c.st, Set_GetMember(deps, it));
  Set_ReleaseSet(deps);
  return input;
}

// The history module's declarations and assignments; histories named in
// the task file are checked and indexed, the others are made.
node_ptr history_module(const Ctx& c, TaskInfo_ptr task) {
  const char* fn = "TRAVINE_add_history_vars";
  ExprMgr_ptr e = c.exprs;
  std::vector<node_ptr> decls, assigns;
  for (TaskFm* fm : task->fms) {
    if (fm->nominal_value != "FALSE") {
      abort_processing(
          c, fn, "\nError: fault variable \"" + fm->name + "\" must have a FALSE default value\n");
    }
    node_ptr f = nullptr;
    bool input = true;
    if (!fm->name.empty()) {
      bool parsed = false;
      f = resolve(c, fm->name, &parsed);
      if (!parsed)
        abort_processing(c, fn,
                         "\nError: Parsing of fault variable failed: \"" + fm->name + "\"\n");
      if (f == nullptr)
        abort_processing(c, fn, "\nError: Fault variable not found: \"" + fm->name + "\"\n");
      if (!SymbTable_is_symbol_bool_var(c.st, f))
        abort_processing(c, fn, "Error: Fault variable is not boolean: " + fm->name + "\n");
      input = depends_on_input(c, f);
    } else if (fm->history.size() != 1) {
      abort_processing(
          c, fn, "\nError: If the fault variable is empty a history variable must be specified\n");
    }
    if (!fm->history.empty()) {
      const std::string& name = fm->history.front().name;
      node_ptr hv = resolve(c, name);
      if (hv == nullptr) abort_processing(c, fn, "History variable not found: " + name + "\n");
      if (!SymbTable_is_symbol_state_var(c.st, hv) || !SymbTable_is_symbol_bool_var(c.st, hv))
        abort_processing(c, fn, "History variable not a state boolean var: " + name + "\n");
      task->history_index[name] = fm->name;
      continue;
    }
    node_ptr hv = fresh_name(c, "_hist_var", &generate_fresh_history_name_index,
                             {string_replace_dot(fm->name), "TRUE"});
    const std::string printed = my_sprint_node(c.env, hv);
    fm->history.push_back({"TRUE", printed});
    task->history_index[printed] = fm->name;
    decls.push_back(boolean_decl(c, hv));
    node_ptr init = input ? ExprMgr_false(e) : f;
    node_ptr next = input ? f : ExprMgr_next(e, f, nullptr);
    assigns.push_back(
        NodeMgr_new_node(c.nodes, EQDEF, NodeMgr_new_node(c.nodes, SMALLINIT, hv, nullptr), init));
    assigns.push_back(NodeMgr_new_node(c.nodes, EQDEF, NodeMgr_new_node(c.nodes, NEXT, hv, nullptr),
                                       ExprMgr_ite(e, hv, ExprMgr_true(e), next, nullptr)));
  }
  std::vector<node_ptr> sections{NodeMgr_new_node(c.nodes, VAR, list_of(c, decls), nullptr)};
  if (!assigns.empty())
    sections.push_back(NodeMgr_new_node(c.nodes, ASSIGN, list_of(c, assigns), nullptr));
  return sections_of(c, sections);
}

// The DEFINE printed as the name, else the variable; null when neither.
node_ptr fault_symbol(const Ctx& c, const std::string& name) {
  node_ptr id = resolve(c, name);
  if (id != nullptr && (SymbTable_is_symbol_define(c.st, id) || SymbTable_is_symbol_var(c.st, id)))
    return id;
  return nullptr;
}

node_ptr future_module(const Ctx& c, TaskInfo_ptr task) {
  ExprMgr_ptr e = c.exprs;
  std::vector<node_ptr> decls, trans, defines;
  for (TaskFm* fm : task->fms) {
    node_ptr f = fault_symbol(c, fm->name);
    if (f == nullptr) {
      StreamMgr_print_error(node_env_streams(c.env), "WARNING (fault variable not found): %s\n",
                            fm->name.c_str());
    }
    const std::string base = string_replace_dot(fm->name);
    node_ptr u =
        fresh_name(c, "_hist_var", &generate_fresh_future_name_index, {base, "TRUE", "Future_FM"});
    const std::string printed = my_sprint_node(c.env, u);
    fm->history.push_back({"TRUE", printed});
    task->history_index[printed] = fm->name;
    decls.push_back(boolean_decl(c, u));
    // A fault mode whose symbol is missing keeps its future variable free:
    // there is nothing to tie it to.
    if (f == nullptr) continue;
    for (const TaskHistory& t : fm->history) {
      // The new entry is not declared until the module is flattened.
      node_ptr tv = t.name == printed ? u : resolve(c, t.name);
      if (tv == nullptr) continue;
      node_ptr nt = ExprMgr_next(e, tv, nullptr);
      trans.push_back(
          ExprMgr_and(e,
                      ExprMgr_implies(e, ExprMgr_equal(e, nt, ExprMgr_true(e), nullptr),
                                      ExprMgr_equal(e, tv, ExprMgr_true(e), nullptr)),
                      ExprMgr_implies(e, ExprMgr_equal(e, nt, ExprMgr_false(e), nullptr),
                                      ExprMgr_equal(e, tv, f, nullptr))));
    }
    // One pair of DEFINEs per fault mode, over its future variable: made
    // for every history entry, the second pair would clash with the first.
    node_ptr d = fresh_name(c, "_def_future", &generate_define_future_name_index,
                            {base, "TRUE", "Future_FM"});
    // They go into the module, so that they are declared in the monitor
    // layer beside the variables they read.
    defines.push_back(NodeMgr_new_node(c.nodes, EQDEF, cdr(d), ExprMgr_equal(e, u, f, nullptr)));
    node_ptr failure = atom(c, "_def_failure_" + base);
    if (!SymbTable_is_symbol_declared(c.st, NodeMgr_find_node(c.nodes, DOT, nullptr, failure)))
      defines.push_back(NodeMgr_new_node(c.nodes, EQDEF, failure, f));
  }
  std::vector<node_ptr> sections{NodeMgr_new_node(c.nodes, VAR, list_of(c, decls), nullptr)};
  if (!defines.empty())
    sections.push_back(NodeMgr_new_node(c.nodes, DEFINE, list_of(c, defines), nullptr));
  for (node_ptr t : trans) sections.push_back(NodeMgr_new_node(c.nodes, TRANS, t, nullptr));
  return sections_of(c, sections);
}

// Installs the history/future monitor for the kind (the future monitor,
// which has no Boolean machine of its own to rebuild for the SMT engine,
// counts its BE commitment for both).
void install_h(const Ctx& c, int kind, bool future) {
  const char* layer = SymbLayer_get_name(h.layer);
  const char* det_layer = h.det_layer != nullptr ? SymbLayer_get_name(h.det_layer) : nullptr;
  if (!h.layers_committed_bdd) {
    commit(bool_enc(c), layer);
    commit(BASE_ENC(c.bdd), layer);
    h.layers_committed_bdd = true;
  }
  merge_sexp_fsm(c, &h);
  if (kind == SA_ENGINE_BDD) merge_bdd_fsm(c, &h);
  if (kind == SA_ENGINE_BMC && !h.layers_committed_bmc) {
    commit(be_enc(c), layer);
    h.layers_committed_bmc = true;
    if (future) h.layers_committed_brox = true;
  }
  if (kind == SA_ENGINE_SMT && !h.layers_committed_brox) {
    BroxEnc_ptr brox = Brox_get_brox_encoding(c.env);
    for (const char* l : {layer, det_layer}) {
      if (l == nullptr) continue;
      commit(bool_enc(c), l);
      commit(BASE_ENC(c.bdd), l);
      commit(be_enc(c), l);
      if (brox != nullptr) commit(BASE_ENC(brox), l);
    }
    h.layers_committed_brox = true;
  }
  if (kind == SA_ENGINE_BMC && !h.bmc_fsm_merged) {
    rebuild_bmc_fsms(c, &h, det_layer);
    h.bmc_fsm_merged = true;
    h.brox_fsm_merged = true;
  }
  if (kind == SA_ENGINE_SMT) h.brox_fsm_merged = true;
}

bool valid_kind(int kind) {
  return kind >= 0 && kind < kKinds;
}

}  // namespace

void TRAVINE_add_history_vars(KorvuEnv_ptr env, int kind) {
  if (h.bdd_fsm_merged && h.bmc_fsm_merged && h.brox_fsm_merged) return;
  if (!valid_kind(kind)) return;
  const Ctx c = context_of(env);
  TaskInfo_ptr task = task_info(c, "TRAVINE_add_history_vars");
  create_layers(c, &h, kHistory, kind);
  if (!h.hierarchy_created) build_machine(c, &h, kHistory, history_module(c, task));
  install_h(c, kind, false);
  history_vars_added[kind] = true;
}

void TRAVINE_add_future_vars(KorvuEnv_ptr env, int kind) {
  if (h.bdd_fsm_merged && h.bmc_fsm_merged && h.brox_fsm_merged) return;
  if (!valid_kind(kind)) return;
  const Ctx c = context_of(env);
  TaskInfo_ptr task = task_info(c, "TRAVINE_add_future_vars");
  create_layers(c, &h, kFuture, kind);
  if (!h.hierarchy_created) build_machine(c, &h, kFuture, future_module(c, task));
  install_h(c, kind, true);
  future_vars_added[kind] = true;
}

void TRAVINE_add_guess_vars(KorvuEnv_ptr env, int kind) {
  if (g.bdd_fsm_merged && g.bmc_fsm_merged) return;
  if (!valid_kind(kind)) return;
  const Ctx c = context_of(env);
  TaskInfo_ptr task = task_info(c, "TRAVINE_add_guess_vars");
  create_layers(c, &g, kGuess, kind);
  if (!g.hierarchy_created) {
    std::vector<node_ptr> decls;
    for (TaskObs& obs : task->observables) {
      node_ptr v = fresh_name(c, "_guess_var", &generate_fresh_guess_name_index, {obs.name});
      obs.guess_var = my_sprint_node(c.env, v);
      decls.push_back(boolean_decl(c, v));
    }
    build_machine(
        c, &g, kGuess,
        sections_of(c, {NodeMgr_new_node(c.nodes, FROZENVAR, list_of(c, decls), nullptr)}));
  }
  const char* layer = SymbLayer_get_name(g.layer);
  if (!g.layers_committed_bdd) {
    commit(bool_enc(c), layer);
    commit(BASE_ENC(c.bdd), layer);
    g.layers_committed_bdd = true;
  }
  merge_sexp_fsm(c, &g);
  if (kind == SA_ENGINE_BDD) merge_bdd_fsm(c, &g);
  if (kind == SA_ENGINE_BMC && !g.bmc_fsm_merged) {
    if (!g.layers_committed_bmc) {
      commit(be_enc(c), layer);
      g.layers_committed_bmc = true;
    }
    rebuild_bmc_fsms(c, &g, SymbLayer_get_name(g.det_layer));
    g.bmc_fsm_merged = true;
  }
  guess_vars_added[kind] = true;
}

bool TRAVINE_history_vars_added(int kind) {
  return valid_kind(kind) && history_vars_added[kind];
}
bool TRAVINE_future_vars_added(int kind) {
  return valid_kind(kind) && future_vars_added[kind];
}
bool TRAVINE_guess_vars_added(int kind) {
  return valid_kind(kind) && guess_vars_added[kind];
}

void TRAVINE_monitors_quit() {
  for (MonitorState* s : {&h, &g}) {
    if (s->sexp_fsm != nullptr) SexpFsm_destroy(s->sexp_fsm);
    if (s->hierarchy != nullptr) FlatHierarchy_destroy(s->hierarchy);
    *s = MonitorState{};
  }
  for (int k = 0; k < kKinds; ++k)
    history_vars_added[k] = future_vars_added[k] = guess_vars_added[k] = false;
  generate_fresh_history_name_index = 0;
  generate_fresh_guess_name_index = 0;
}
