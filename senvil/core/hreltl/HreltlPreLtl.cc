#include "senvil/core/hreltl/HreltlPreLtl.h"

#include <map>
#include <unordered_map>
#include <utility>
#include <vector>

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/compile/compileUtil.h"
#include "korvu/core/compile/compile_env.h"
#include "korvu/core/compile/flattening/MasterCompileFlattener.h"
#include "korvu/core/compile/symb_table/SymbLayer.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/compile/symb_table/SymbType.h"
#include "korvu/core/compile/type_checking/TypeChecker.h"
#include "korvu/core/hrc/HrcNode_private.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/node/printers/MasterPrinter.h"
#include "korvu/core/opt/opt.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/Logger.h"
#include "korvu/core/wff/ExprMgr.h"
#include "korvu/core/wff/wff_env.h"
#include "senvil/core/hreltl/BroxLtlSat.h"
#include "senvil/core/hreltl/Hreltl.h"
#include "senvil/core/hreltl/HreltlDiscretizer.h"
#include "senvil/core/hreltl/HreltlSat.h"
#include "senvil/core/hreltl/HreltlTypes.h"
#include "senvil/core/hreltl/hreltlKinds.h"
#include "senvil/core/hreltl/walkers/HreltlWalkers.h"
#include "tabri/core/quendle/enc/BroxEncRegistry.h"

namespace {

const char* const kTranslateLayer = "__HRELTL_SMT_TRANSLATE__";
const char* const kModelLayer = "model";
const char* const kVarsLayer = "___HRELTL__VARS__LAYER___";

void log3(KorvuEnv_ptr env, const char* routine, const char* format, node_ptr e) {
  if (!opt_verbose_level_gt(node_env_options(env), 2)) return;
  Logger_ptr logger = node_env_logger(env);
  if (routine != nullptr) Logger_log(logger, "%s: ", routine);
  Logger_nlog(logger, node_env_wff_printer(env), format, e);
}

// Whether e reads a next state or an input outside the conditions of its
// choices: a condition is marked as a formula is (below), so what it reads
// of a step is marked there, not on the predicate that holds the choice.
bool reads_step(HrcNode_ptr module, node_ptr e) {
  if (e == nullptr) return false;
  const int kind = node_get_type(e);
  if (kind == COLON) return reads_step(module, cdr(e));
  if (kind == NEXT) return true;
  if (kind == ATOM || kind == ARRAY || kind == DOT) {
    return HrcNode_find_var(module, e, IVAR) != nullptr;
  }
  if (hreltl_is_relation(kind) || hreltl_is_term_operator(kind) || hreltl_is_connective(kind)) {
    return reads_step(module, car(e)) || reads_step(module, cdr(e));
  }
  return false;
}

// Whether the name e is a Boolean input of the module (an event, or an
// element of an array of events).
bool boolean_input(HrcNode_ptr module, node_ptr e) {
  node_ptr pair = HrcNode_find_var(module, e, IVAR);
  if (pair != nullptr) return cdr(pair) != nullptr && node_get_type(cdr(pair)) == BOOLEAN;
  SymbTable_ptr st = HrcNode_get_symbol_table(module);
  if (st == nullptr || node_get_type(e) != ARRAY || !SymbTable_is_symbol_input_var(st, e))
    return false;
  return SymbType_is_boolean(SymbTable_get_var_type(st, e));
}

// The module's defines as they were written, before their bodies are
// marked, and what each marked to, as a formula and inside a predicate.
struct Defines {
  std::unordered_map<node_ptr, node_ptr> body;
  std::map<std::pair<node_ptr, bool>, node_ptr> marked;
  // What each expression marked to, as a formula and inside a predicate:
  // a subformula shared by the expanded bodies of defines is marked once.
  std::map<std::pair<node_ptr, bool>, node_ptr> done;

  explicit Defines(HrcNode_ptr module) {
    OLIST_FOREACH(module->defines, it) {
      auto pair = static_cast<node_ptr>(Oiter_element(it));
      body.emplace(car(pair), cdr(pair));
    }
  }
};

// The comparison p with each Boolean input it reads as an operand, not in
// the condition of a choice (marked already), replaced by its value in the
// step: an event holds in discrete steps only, so while time passes
// e = FALSE is true and e = e too. `other` is set when p also reads a next
// state or another input, which only a discrete step gives a value.
node_ptr guard_events(HrcNode_ptr module, node_ptr p, bool& other) {
  if (p == nullptr) return nullptr;
  NodeMgr_ptr nmgr = node_env_node_mgr(node_env_of(module));
  const int kind = node_get_type(p);
  if (kind == NEXT) {
    other = true;
    return p;
  }
  if (kind == ATOM || kind == ARRAY || kind == DOT) {
    if (boolean_input(module, p))
      return NodeMgr_find_node(nmgr, AND, p, hreltl_step_var(node_env_of(module)));
    if (HrcNode_find_var(module, p, IVAR) != nullptr) other = true;
    return p;
  }
  node_ptr l = car(p);
  if (kind != COLON) {
    if (!(hreltl_is_relation(kind) || hreltl_is_term_operator(kind) || hreltl_is_connective(kind)))
      return p;
    l = guard_events(module, car(p), other);
  }
  node_ptr r = guard_events(module, cdr(p), other);
  return l == car(p) && r == cdr(p) ? p : NodeMgr_find_node(nmgr, kind, l, r);
}

// A comparison marked: one that reads the step keeps to discrete steps,
// unless all it reads of the step are Boolean inputs, which have a value
// in every step.
node_ptr mark_relation(HrcNode_ptr module, node_ptr p) {
  if (!reads_step(module, p)) return p;
  bool other = false;
  node_ptr q = guard_events(module, p, other);
  if (q != p && !other) return q;
  return NodeMgr_find_node(node_env_node_mgr(node_env_of(module)), AND, p,
                           hreltl_step_var(node_env_of(module)));
}

node_ptr mark_node(HrcNode_ptr module, Defines& defines, node_ptr e, bool in_predicate);

node_ptr mark(HrcNode_ptr module, Defines& defines, node_ptr e, bool in_predicate) {
  if (e == nullptr) return nullptr;
  const auto key = std::make_pair(e, in_predicate);
  auto known = defines.done.find(key);
  if (known != defines.done.end()) return known->second;
  node_ptr result = mark_node(module, defines, e, in_predicate);
  defines.done.emplace(key, result);
  return result;
}

node_ptr mark_node(HrcNode_ptr module, Defines& defines, node_ptr e, bool in_predicate) {
  KorvuEnv_ptr env = node_env_of(module);
  NodeMgr_ptr nmgr = node_env_node_mgr(env);
  node_ptr step = hreltl_step_var(env);
  const int kind = node_get_type(e);
  // A define is read as its body where it is used: the machine the
  // property is checked on keeps the define as it was written, so an event
  // it names (d := e) would be read in continuous steps too, where it is
  // free. A define whose body marks to itself stays a name, but for one
  // read by a predicate.
  if (hreltl_is_name(kind) || kind == ARRAY) {
    auto written = defines.body.find(e);
    if (written != defines.body.end()) {
      const auto key = std::make_pair(e, in_predicate);
      auto known = defines.marked.find(key);
      if (known != defines.marked.end()) return known->second;
      node_ptr body = mark(module, defines, written->second, in_predicate);
      // Inside a predicate a body that reads the step stands in for the
      // name, so that the comparison sees the events it reads (d = FALSE
      // with d := e holds while time passes).
      const bool expand = in_predicate && reads_step(module, body);
      node_ptr result = body == written->second && !expand ? e : body;
      defines.marked.emplace(key, result);
      return result;
    }
  }
  // An event occurs only in discrete steps: while time passes it is false,
  // as the discretized specification of the other engines reads it. Inside
  // a predicate the predicate is marked instead.
  if (!in_predicate && (hreltl_is_name(kind) || kind == ARRAY) && boolean_input(module, e))
    return NodeMgr_find_node(nmgr, AND, e, step);
  if (hreltl_is_constant(kind) || hreltl_is_name(kind) || kind == ARRAY) return e;
  switch (kind) {
    case X:
      return ExprMgr_and(
          wff_env_expr_mgr(env),
          NodeMgr_find_node(nmgr, X, mark(module, defines, car(e), in_predicate), nullptr), step);
    case Y:
      return NodeMgr_find_node(
          nmgr, Y, NodeMgr_find_node(nmgr, AND, step, mark(module, defines, car(e), in_predicate)),
          nullptr);
    case EQUAL:
    case NOTEQUAL:
    case LT:
    case GT:
    case LE:
    case GE: {
      return mark_relation(module,
                           NodeMgr_find_node(nmgr, kind, mark(module, defines, car(e), true),
                                             mark(module, defines, cdr(e), true)));
    }
    case COLON:
      // The condition of a choice in a predicate is a truth value of the
      // step, marked as a formula: ((a or next(a) != a) ? 1 : 0) = 1 holds
      // in any step where a holds, as a or next(a) != a does, not only in
      // discrete steps.
      if (in_predicate) {
        node_ptr condition = mark(module, defines, car(e), false);
        return NodeMgr_find_node(nmgr, COLON, condition, mark(module, defines, cdr(e), true));
      }
      break;
    case NEXT:
      return in_predicate ? e : NodeMgr_find_node(nmgr, AND, e, step);
    case HRELTL_STEP:
      return step;
    default:
      if (hreltl_is_relation(kind)) {
        node_ptr a = mark(module, defines, car(e), true);
        return mark_relation(module,
                             NodeMgr_find_node(nmgr, kind, a, mark(module, defines, cdr(e), true)));
      }
      break;
  }
  node_ptr l = mark(module, defines, car(e), in_predicate);
  node_ptr r = mark(module, defines, cdr(e), in_predicate);
  if (l == car(e) && r == cdr(e)) return e;
  return NodeMgr_find_node(nmgr, kind, l, r);
}

}  // namespace

node_ptr hreltl_step_var(KorvuEnv_ptr env) {
  return sym_intern(env, "step");
}

namespace {

node_ptr add_step(HrcNode_ptr module, Defines& defines, node_ptr expr, bool in_predicate) {
  KorvuEnv_ptr env = node_env_of(module);
  Logger_ptr logger = node_env_logger(env);
  Logger_inc_indent_size(logger);
  log3(env, "hreltl_add_step_to_next_pred", "Input:\n%N\n", expr);
  node_ptr result = mark(module, defines, expr, in_predicate);
  if (opt_verbose_level_gt(node_env_options(env), 2)) {
    if (result == expr) {
      Logger_log(logger, "Output: same as input\n");
    } else {
      log3(env, nullptr, "Output:\n%N\n", result);
    }
  }
  Logger_dec_indent_size(logger);
  return result;
}

}  // namespace

node_ptr hreltl_add_step_to_next_pred(HrcNode_ptr module, node_ptr expr, bool in_predicate) {
  Defines defines(module);
  return add_step(module, defines, expr, in_predicate);
}

HrcNode_ptr hreltl_preltl_add_progress_constraint(HrcNode_ptr module, bool frame_theory_vars,
                                                  bool frames_on_transitions) {
  KorvuEnv_ptr env = node_env_of(module);
  NodeMgr_ptr nmgr = node_env_node_mgr(env);
  node_ptr step = hreltl_step_var(env);
  const char* routine = "hreltl_preltl_add_progress_constraint";
  // Every body is marked as written: the properties read the defines as
  // their bodies, and a body marked twice would be marked again.
  Defines defines(module);
  OLIST_FOREACH(module->defines, it) {
    auto pair = static_cast<node_ptr>(Oiter_element(it));
    log3(env, routine, "Define symbol:\n%N\n", car(pair));
    log3(env, nullptr, "Input definition:\n%N\n", cdr(pair));
    setcdr(pair, add_step(module, defines, cdr(pair), false));
    log3(env, nullptr, "Output definition:\n%N\n", cdr(pair));
  }
  Olist_ptr properties = Olist_create();
  OLIST_FOREACH(module->ltl_properties, it) {
    auto p = static_cast<node_ptr>(Oiter_element(it));
    log3(env, routine, "Input LTL:\n%N\n", car(p));
    node_ptr marked = add_step(module, defines, car(p), false);
    log3(env, routine, "Output LTL:\n%N\n", marked);
    Olist_append(properties, NodeMgr_new_node(nmgr, LTLSPEC, marked, cdr(p)));
  }
  HrcNode_replace_ltl_properties(module, properties);
  node_ptr not_step = NodeMgr_find_node(nmgr, NOT, step, nullptr);
  node_ptr progress =
      NodeMgr_find_node(nmgr, G, NodeMgr_find_node(nmgr, F, not_step, nullptr), nullptr);
  log3(env, routine, "LTL progress constraint:\n%N\n", progress);
  HrcNode_add_ltl_property_expr(module, NodeMgr_new_node(nmgr, LTLSPEC, progress, nullptr));
  std::vector<node_ptr> state_vars;
  OLIST_FOREACH(module->state_variables, it)
  state_vars.push_back(static_cast<node_ptr>(Oiter_element(it)));
  for (node_ptr pair : state_vars) {
    node_ptr v = car(pair);
    node_ptr type = cdr(pair);
    if (type != nullptr && (node_get_type(type) == ARRAY || node_get_type(type) == ARRAY_TYPE)) {
      // Non-steps would have to keep every element; refused rather than
      // left unconstrained.
      ErrorMgr_rpterr_node(node_env_error_mgr(env), v,
                           "array state variable not supported in the progress constraint: ");
    }
    const bool boolean = type != nullptr && node_get_type(type) == BOOLEAN;
    if (!boolean && !frame_theory_vars) continue;
    node_ptr c = NodeMgr_find_node(nmgr, EQUAL, v, NodeMgr_find_node(nmgr, NEXT, v, nullptr));
    if (frames_on_transitions) {
      node_ptr frame = NodeMgr_find_node(nmgr, IMPLIES, not_step, c);
      log3(env, routine, "Frame condition during continuous evolution:\n%N\n", frame);
      HrcNode_add_trans_expr(module, frame);
      continue;
    }
    if (boolean) {
      node_ptr n = Compile_Util_symbol_from_expr(env, c, "", "");
      HrcNode_add_input_variable(module, NodeMgr_new_node(nmgr, CONS, n, type));
      HrcNode_add_trans_expr(module, NodeMgr_find_node(nmgr, IFF, n, c));
      c = n;
    }
    node_ptr frame =
        NodeMgr_find_node(nmgr, G, NodeMgr_find_node(nmgr, IMPLIES, not_step, c), nullptr);
    log3(env, routine, "Frame condition during continuous evolution:\n%N\n", frame);
    HrcNode_add_ltl_property_expr(module, NodeMgr_new_node(nmgr, LTLSPEC, frame, nullptr));
  }
  // Time passes from a time point into an open interval, which only more
  // time passing leaves, for the point at its end: a discrete step never
  // follows the first step of an elapse, as in the other engines' runs.
  // Without the interval a run could alternate discrete steps and single
  // elapses, and in the future (previously TRUE <-> then TRUE), which
  // holds in every interval, was refuted.
  node_ptr interval = sym_intern(env, "__step_interval");
  node_ptr boolean_type = NodeMgr_find_node(nmgr, BOOLEAN, nullptr, nullptr);
  HrcNode_add_init_expr(module, NodeMgr_find_node(nmgr, NOT, interval, nullptr));
  HrcNode_add_trans_expr(
      module, NodeMgr_find_node(
                  nmgr, AND, NodeMgr_find_node(nmgr, IMPLIES, interval, not_step),
                  NodeMgr_find_node(
                      nmgr, IFF, NodeMgr_find_node(nmgr, NEXT, interval, nullptr),
                      NodeMgr_find_node(nmgr, AND, NodeMgr_find_node(nmgr, NOT, interval, nullptr),
                                        not_step))));
  HrcNode_add_state_variable(module, NodeMgr_new_node(nmgr, CONS, step, boolean_type));
  HrcNode_add_state_variable(module, NodeMgr_new_node(nmgr, CONS, interval, boolean_type));
  return module;
}

bool hreltl_utils_can_rewrite_next_to_X(HrcNode_ptr module, node_ptr e) {
  SymbTable_ptr st = HrcNode_get_symbol_table(module);
  while (e != nullptr) {
    const int kind = node_get_type(e);
    if (hreltl_is_name(kind)) {
      node_ptr name = Compile_FlattenSexp(st, e, nullptr);
      if (!SymbTable_is_symbol_define(st, name)) return true;
      e = SymbTable_get_define_flatten_body(st, name);
      continue;
    }
    if (kind == NEXT) {
      return SymbType_is_boolean(
          TypeChecker_get_expression_type(SymbTable_get_type_checker(st), car(e), nullptr));
    }
    if (hreltl_is_constant(kind)) return true;
    if (!hreltl_utils_can_rewrite_next_to_X(module, car(e))) return false;
    e = cdr(e);
  }
  return true;
}

HrcNode_ptr hreltl_get_smtltl_subset(HrcNode_ptr module, bool without_trans) {
  KorvuEnv_ptr env = node_env_of(module);
  NodeMgr_ptr nmgr = node_env_node_mgr(env);
  HrcNode_ptr r = HrcNode_create(env);
  HrcNode_set_symbol_table(r, HrcNode_get_symbol_table(module));
  OLIST_FOREACH(module->ltl_properties, it) {
    auto p = static_cast<node_ptr>(Oiter_element(it));
    if (hreltl_utils_can_rewrite_next_to_X(module, car(p))) {
      HrcNode_add_ltl_property_expr(r, NodeMgr_new_node(nmgr, LTLSPEC, car(p), cdr(p)));
    }
  }
  struct Section {
    Olist_ptr from;
    void (*add)(HrcNode_ptr, node_ptr);
    bool wanted;
  };
  const Section sections[] = {
      {module->trans_exprs, HrcNode_add_trans_expr, !without_trans},
      {module->init_exprs, HrcNode_add_init_expr, true},
      {module->invar_exprs, HrcNode_add_invar_expr, true},
      {module->justice_exprs, HrcNode_add_justice_expr, true},
  };
  for (const Section& s : sections) {
    if (!s.wanted) continue;
    OLIST_FOREACH(s.from, it) {
      auto e = static_cast<node_ptr>(Oiter_element(it));
      if (hreltl_utils_can_rewrite_next_to_X(module, e)) s.add(r, e);
    }
  }
  struct Pairs {
    Olist_ptr from;
    void (*add)(HrcNode_ptr, node_ptr);
  };
  const Pairs pairs[] = {
      {module->state_variables, HrcNode_add_state_variable},
      {module->input_variables, HrcNode_add_input_variable},
      {module->frozen_variables, HrcNode_add_frozen_variable},
      {module->defines, HrcNode_add_define},
  };
  for (const Pairs& p : pairs) {
    OLIST_FOREACH(p.from, it) {
      auto e = static_cast<node_ptr>(Oiter_element(it));
      p.add(r, NodeMgr_new_node(nmgr, CONS, car(e), cdr(e)));
    }
  }
  HrcNode_destroy(module);
  return r;
}

Set_t hreltl_collect_possible_vars_from_expr_rec(node_ptr e, Set_t set) {
  if (e == nullptr) return set;
  const int kind = node_get_type(e);
  if (hreltl_is_name(kind)) return Set_AddMember(set, e);
  if (hreltl_is_constant(kind)) return set;
  // An element of an array port is a variable of its own: without it, a
  // predicate over na[1] would look variable-free and be frozen. Its index
  // is walked too, for an index that is itself a variable.
  if (kind == ARRAY) set = Set_AddMember(set, e);
  return hreltl_collect_possible_vars_from_expr_rec(
      cdr(e), hreltl_collect_possible_vars_from_expr_rec(car(e), set));
}

void hreltl_commit_layer(KorvuEnv_ptr env, SymbLayer_ptr layer) {
  hreltl_commit_layer_named(env, SymbLayer_get_name(layer));
}

void hreltl_remove_layer(KorvuEnv_ptr env, SymbLayer_ptr layer) {
  hreltl_remove_layer_named(env, SymbLayer_get_name(layer));
}

namespace {

SymbLayer_ptr layer_of(SymbTable_ptr st, const char* name, bool* created) {
  *created = !SymbTable_has_layer(st, name);
  return *created ? SymbTable_create_layer(st, name, SYMB_LAYER_POS_DEFAULT)
                  : SymbTable_get_layer(st, name);
}

void drop_layer(KorvuEnv_ptr env, SymbTable_ptr st, const char* name) {
  if (!SymbTable_has_layer(st, name)) return;
  hreltl_remove_layer_named(env, name);
  SymbTable_remove_layer(st, SymbTable_get_layer(st, name));
}

}  // namespace

HrcNode_ptr Hreltl_Sat_translate_ltl_smt_to_bool_ltl(
    HrcNode_ptr m, std::vector<std::pair<node_ptr, node_ptr>>* preds) {
  KorvuEnv_ptr env = node_env_of(m);
  NodeMgr_ptr nmgr = node_env_node_mgr(env);
  auto* st = compile_env_symb_table(env);
  bool created_translate = false;
  bool created_model = false;
  bool created_vars = false;
  SymbLayer_ptr translate = layer_of(st, kTranslateLayer, &created_translate);
  layer_of(st, kModelLayer, &created_model);
  drop_layer(env, st, HRELTL_PROBLEM_LAYER);
  layer_of(st, kVarsLayer, &created_vars);
  HrcNode_set_symbol_table(m, st);
  hreltl_declare_symbols_in_layer(m, st, kVarsLayer, false);
  hreltl_commit_layer_named(env, kModelLayer);
  hreltl_commit_layer_named(env, kVarsLayer);
  BroxLtlSat_ptr t = BroxLtlSat_translator_create(Brox_get_brox_encoding(env), translate);
  HrcNode_ptr r = HrcNode_create(env);
  // A formula the SMT encoder refuses (a remainder over integers) returns
  // to the caller's recovery point: the module, its translation and the
  // layers go with it.
  try {
    auto boolean = [&](node_ptr e) {
      return BroxLtlSat_translator_smt_to_bool(env, t,
                                               Compile_FlattenSexpExpandDefine(st, e, nullptr), m);
    };
    OLIST_FOREACH(m->ltl_properties, it) {
      auto p = static_cast<node_ptr>(Oiter_element(it));
      HrcNode_add_ltl_property_expr(r, NodeMgr_new_node(nmgr, LTLSPEC, boolean(car(p)), nullptr));
    }
    struct Section {
      Olist_ptr from;
      void (*add)(HrcNode_ptr, node_ptr);
    };
    const Section sections[] = {{m->trans_exprs, HrcNode_add_trans_expr},
                                {m->invar_exprs, HrcNode_add_invar_expr},
                                {m->init_exprs, HrcNode_add_init_expr},
                                {m->justice_exprs, HrcNode_add_justice_expr}};
    for (const Section& s : sections) {
      OLIST_FOREACH(s.from, it) s.add(r, boolean(static_cast<node_ptr>(Oiter_element(it))));
    }
    // The flattened names of the module's variables, by section.
    Set_t inputs = Set_MakeEmpty();
    Set_t frozen = Set_MakeEmpty();
    Set_t all = Set_MakeEmpty();
    struct Vars {
      Olist_ptr from;
      void (*add)(HrcNode_ptr, node_ptr);
      Set_t* kind;
    };
    Set_t states = Set_MakeEmpty();
    const Vars vars[] = {{m->state_variables, HrcNode_add_state_variable, &states},
                         {m->input_variables, HrcNode_add_input_variable, &inputs},
                         {m->frozen_variables, HrcNode_add_frozen_variable, &frozen}};
    for (const Vars& v : vars) {
      OLIST_FOREACH(v.from, it) {
        auto pair = static_cast<node_ptr>(Oiter_element(it));
        node_ptr flat = Compile_FlattenSexp(st, car(pair), nullptr);
        *v.kind = Set_AddMember(*v.kind, flat);
        all = Set_AddMember(all, flat);
        if (HreltlNodeSymbType_is_boolean(nmgr, cdr(pair))) {
          v.add(r, NodeMgr_new_node(nmgr, CONS, flat, cdr(pair)));
        }
      }
    }
    node_ptr boolean_type = NodeMgr_find_node(nmgr, BOOLEAN, nullptr, nullptr);
    if (preds != nullptr) *preds = BroxLtlSat_translator_get_var_pred(t);
    for (const auto& [var, pred] : BroxLtlSat_translator_get_var_pred(t)) {
      Set_t leaves = hreltl_collect_possible_vars_from_expr_rec(pred, Set_MakeEmpty());
      bool meets_inputs = false;
      bool all_frozen = true;
      for (Set_Iterator_t i = Set_GetFirstIter(leaves); !Set_IsEndIter(i); i = Set_GetNextIter(i)) {
        node_ptr leaf = Set_GetMember(leaves, i);
        if (!Set_IsMember(all, leaf)) continue;
        meets_inputs = meets_inputs || Set_IsMember(inputs, leaf);
        all_frozen = all_frozen && Set_IsMember(frozen, leaf);
      }
      Set_ReleaseSet(leaves);
      node_ptr decl = NodeMgr_new_node(nmgr, CONS, var, boolean_type);
      if (meets_inputs) {
        HrcNode_add_input_variable(r, decl);
      } else if (all_frozen) {
        HrcNode_add_frozen_variable(r, decl);
      } else {
        HrcNode_add_state_variable(r, decl);
      }
    }
    Set_ReleaseSet(states);
    Set_ReleaseSet(inputs);
    Set_ReleaseSet(frozen);
    Set_ReleaseSet(all);
    HrcNode_add_ltl_property_expr(
        r, NodeMgr_new_node(nmgr, LTLSPEC,
                            BroxLtlSat_translator_get_allsat_expression(env, t, nullptr), nullptr));
  } catch (...) {
    drop_layer(env, st, kTranslateLayer);
    drop_layer(env, st, kVarsLayer);
    if (created_model) drop_layer(env, st, kModelLayer);
    HrcNode_destroy(r);
    HrcNode_destroy(m);
    BroxLtlSat_translator_destroy(t);
    throw;
  }
  drop_layer(env, st, kTranslateLayer);
  drop_layer(env, st, kVarsLayer);
  if (created_model) drop_layer(env, st, kModelLayer);
  HrcNode_set_symbol_table(r, st);
  hreltl_declare_symbols(r, st, false);
  HrcNode_destroy(m);
  BroxLtlSat_translator_destroy(t);
  return r;
}
