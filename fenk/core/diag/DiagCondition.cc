/*
 * Turns pairs of conditions on the left and right copies of a twin plant into model constraints
 * and properties to check. A condition is created, filled through its setters, registered in a
 * list to get its number, and then processed when the list is loaded. Processing writes monitors,
 * invariants and possibly a delay counter into the shared flat hierarchy and symbol table, then
 * adds an LTL or invariant property to the property database. Because the hierarchy changes on the
 * way, loading ends by refreshing the global one. Results such as the top-level expression and
 * property index are kept in the condition.
 */
#include "fenk/core/diag/DiagCondition.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "fenk/core/diag/diag.h"
#include "fenk/core/diag/diagTwinPlant.h"
#include "fenk/core/diag/diagUtils.h"
#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/compile/FlatHierarchy.h"
#include "korvu/core/compile/compilePkg.h"
#include "korvu/core/compile/compileTypes.h"
#include "korvu/core/compile/compileUtil.h"
#include "korvu/core/compile/compile_env.h"
#include "korvu/core/compile/symb_table/SymbLayer.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/compile/symb_table/SymbType.h"
#include "korvu/core/compile/symb_table/symb_table.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/node/node_kinds.h"
#include "korvu/core/node/printers/MasterPrinter.h"
#include "korvu/core/opt/opt.h"
#include "korvu/core/prob/ProblemDbAccessor.h"
#include "korvu/core/prob/prob_env.h"
#include "korvu/core/prob/prop/Prop.h"
#include "korvu/core/prob/prop/PropDbAccessor.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/StreamMgr.h"
#include "korvu/core/utils/UStringMgr.h"
#include "korvu/core/utils/util.h"
#include "korvu/core/utils/utils_env.h"
#include "korvu/core/wff/ExprMgr.h"
#include "korvu/core/wff/wff_env.h"

// One condition to check, with its inputs and the results of processing. It owns its three lists,
// while the expression nodes in them and in the other fields are only referred to.
struct Diag_Condition_TAG {
  // Position given at registration, from 1; it stays -1 before that. It becomes part of the
  // monitor names.
  int number;
  // Index in the property database, or -1 while no property has been added, which includes
  // synthesis mode, where none is created.
  int property_index;
  bool processed;
  node_ptr condition_left;
  node_ptr condition_right;
  // Both conditions joined with the last monitor of each side. It is assigned during processing,
  // so readers must go through the getter, which checks the processed flag.
  node_ptr tle;
  // Runs parallel to restrictions_right: entry i of both lists forms one pair, so the two must
  // always have the same length.
  NodeList_ptr restrictions_left;
  NodeList_ptr restrictions_right;
  NodeList_ptr contexts;
  // Used only when the right one is set as well; a single side has no effect on the formula.
  node_ptr ltl_context_left;
  node_ptr ltl_context_right;
};

Diag_Condition_ptr Diag_Condition_create() {
  auto* self = ALLOC(Diag_Condition_TAG, 1);
  self->number = -1;
  self->property_index = -1;
  self->processed = false;
  self->condition_left = nullptr;
  self->condition_right = nullptr;
  self->tle = nullptr;
  self->restrictions_left = NodeList_create();
  self->restrictions_right = NodeList_create();
  self->contexts = NodeList_create();
  self->ltl_context_left = nullptr;
  self->ltl_context_right = nullptr;
  return self;
}

// Frees the lists and the record but not the expressions they refer to. A condition still held in
// a list must not be destroyed here, since destroying that list would free it a second time.
void Diag_Condition_destroy(Diag_Condition_ptr self) {
  NodeList_destroy(self->restrictions_left);
  NodeList_destroy(self->restrictions_right);
  NodeList_destroy(self->contexts);
  FREE(self);
}

// Takes over the list and its conditions: each is popped and destroyed before the list itself
// goes. A null list is accepted and does nothing.
void Diag_Condition_destroy_list(Slist_ptr conditions) {
  if (conditions == nullptr) return;
  while (!Slist_is_empty(conditions)) {
    Diag_Condition_destroy(static_cast<Diag_Condition_ptr>(Slist_pop(conditions)));
  }
  Slist_destroy(conditions);
}

// Not the opposite of the completeness test: with just one side set, both tests return false.
bool Diag_Condition_is_empty(Diag_Condition_ptr self) {
  return self->condition_left == nullptr && self->condition_right == nullptr;
}
bool Diag_Condition_is_complete(Diag_Condition_ptr self) {
  return self->condition_left != nullptr && self->condition_right != nullptr;
}
bool Diag_Condition_has_ltl_context(Diag_Condition_ptr self) {
  return self->ltl_context_left != nullptr && self->ltl_context_right != nullptr;
}

// The number is the list's size after the push, so the first condition gets 1. Register before
// processing, because otherwise the monitor names would be built from -1.
void Diag_Condition_register(Diag_Condition_ptr self, Slist_ptr list) {
  Slist_push(list, self);
  self->number = Slist_get_size(list);
}

int Diag_Condition_get_number(Diag_Condition_ptr self) {
  return self->number;
}
int Diag_Condition_get_property_index(Diag_Condition_ptr self) {
  return self->property_index;
}
bool Diag_Condition_is_processed(Diag_Condition_ptr self) {
  return self->processed;
}
void Diag_Condition_set_condition_left(Diag_Condition_ptr self, node_ptr expr) {
  self->condition_left = expr;
}
void Diag_Condition_set_condition_right(Diag_Condition_ptr self, node_ptr expr) {
  self->condition_right = expr;
}
node_ptr Diag_Condition_get_condition_left(Diag_Condition_ptr self) {
  return self->condition_left;
}
node_ptr Diag_Condition_get_condition_right(Diag_Condition_ptr self) {
  return self->condition_right;
}
// Appends to both lists at once to keep them in step; processing takes its count from the left
// list and uses the same index on the right. The order of calls matters, as each pair is awaited
// only after the one before it.
void Diag_Condition_add_path_restriction(Diag_Condition_ptr self, node_ptr left, node_ptr right) {
  NodeList_append(self->restrictions_left, left);
  NodeList_append(self->restrictions_right, right);
}
void Diag_Condition_add_context(Diag_Condition_ptr self, node_ptr context) {
  NodeList_append(self->contexts, context);
}
void Diag_Condition_set_ltl_context_left(Diag_Condition_ptr self, node_ptr expr) {
  self->ltl_context_left = expr;
}
void Diag_Condition_set_ltl_context_right(Diag_Condition_ptr self, node_ptr expr) {
  self->ltl_context_right = expr;
}
node_ptr Diag_Condition_get_ltl_context_left(Diag_Condition_ptr self) {
  return self->ltl_context_left;
}
node_ptr Diag_Condition_get_ltl_context_right(Diag_Condition_ptr self) {
  return self->ltl_context_right;
}
int Diag_Condition_get_num_contexts(Diag_Condition_ptr self) {
  return static_cast<int>(NodeList_get_length(self->contexts));
}
int Diag_Condition_get_num_restrictions(Diag_Condition_ptr self) {
  return static_cast<int>(NodeList_get_length(self->restrictions_left));
}
// Gives null until processing has succeeded, even though the expression is stored earlier, before
// the property is added.
node_ptr Diag_Condition_get_tle(Diag_Condition_ptr self) {
  return self->processed ? self->tle : nullptr;
}

static std::vector<node_ptr> elements(NodeList_ptr list) {
  std::vector<node_ptr> result;
  for (ListIter_ptr it = NodeList_get_first_iter(list); !ListIter_is_end(it);
       it = ListIter_get_next(it)) {
    result.push_back(NodeList_get_elem_at(list, it));
  }
  return result;
}

void Diag_Condition_print(Diag_Condition_ptr self, KorvuEnv_ptr env) {
  StreamMgr_ptr streams = node_env_streams(env);
  MasterPrinter_ptr printer = node_env_wff_printer(env);
  StreamMgr_print_output(streams, "Condition %d\n", self->number);
  StreamMgr_nprint_output(streams, printer, "condition_left: '%N'\n", self->condition_left);
  StreamMgr_nprint_output(streams, printer, "condition_right: '%N'\n", self->condition_right);
  for (node_ptr r : elements(self->restrictions_left)) {
    StreamMgr_nprint_output(streams, printer, "restriction (L): '%N'\n", r);
  }
  for (node_ptr r : elements(self->restrictions_right)) {
    StreamMgr_nprint_output(streams, printer, "restriction (R): '%N'\n", r);
  }
  for (node_ptr c : elements(self->contexts)) {
    StreamMgr_nprint_output(streams, printer, "context: '%N'\n", c);
  }
}

// Condition 2, restriction 0 and side 'L' give "have_monitor_2_0_L". The three parts together keep
// monitors of different conditions, steps and sides apart.
node_ptr get_monitor_name(KorvuEnv_ptr env, int condition_number, int restriction_index,
                          char side) {
  const std::string text = "have_monitor_" + std::to_string(condition_number) + "_" +
                           std::to_string(restriction_index) + "_" + side;
  return diag_name(env, text.c_str());
}

// The text has six decimals, so 2.5 becomes "2.500000" and differences beyond the sixth decimal
// are lost. The string is obtained from the string manager, because the node must not point into
// the local buffer.
node_ptr double_to_real_node(KorvuEnv_ptr env, double x) {
  char text[64];
  snprintf(text, sizeof text, "%f", x);
  auto* strings = utils_env_string_mgr(env);
  return NodeMgr_find_node(node_env_node_mgr(env), NUMBER_REAL,
                           reinterpret_cast<node_ptr>(UStringMgr_find_string(strings, text)),
                           nullptr);
}

// Builds a temporary property only to have the text parsed and flattened, and returns the
// flattened expression. Errors in either stage are caught and reported to the caller as null.
node_ptr parse_ltl_prop_to_expr(KorvuEnv_ptr env, const char* text) {
  Prop_ptr prop = nullptr;
  const bool built = ErrorMgr_protect(node_env_error_mgr(env),
                                      [&] { prop = Prop_create_from_string(env, text, Prop_Ltl); });
  if (!built || prop == nullptr) return nullptr;
  node_ptr expr = nullptr;
  // Flattening is protected separately so that, when it fails, control still reaches the
  // destruction of the temporary property.
  const bool flattened = ErrorMgr_protect(node_env_error_mgr(env), [&] {
    expr = Prop_get_flattened_expr(prop, compile_env_symb_table(env));
  });
  Prop_destroy(prop);
  return flattened ? expr : nullptr;
}

// The delay's bound: a real literal over infinite-precision models, its
// integer part otherwise.
static node_ptr delay_bound(KorvuEnv_ptr env, double delay, bool real) {
  if (real) return double_to_real_node(env, delay);
  return ExprMgr_number(wff_env_expr_mgr(env), static_cast<int>(delay));
}

// Adds a counter that is -1 while idle, starts at 0 on an occurrence of tle and then grows until
// it stops at the bound. With delay 3 and step 1 it can run -1, 0, 1, 2, 3, 3. The Boolean r gets
// no assignment, so it is free in every state and decides whether an occurrence starts the
// counter; checking all its values therefore covers later occurrences too, not just the first.
void setup_delay_counter(KorvuEnv_ptr env, node_ptr tle, node_ptr delta_t, double delay) {
  SymbTable_ptr st = compile_env_symb_table(env);
  ExprMgr_ptr exprs = wff_env_expr_mgr(env);
  NodeMgr_ptr nodes = node_env_node_mgr(env);
  FlatHierarchy_ptr fh = compile_env_flat_hierarchy(env);
  SymbLayer_ptr model = SymbTable_get_layer(st, MODEL_LAYER_NAME);
  node_ptr c = diag_name(env, DIAG_DELAY_COUNTER);
  node_ptr r = diag_name(env, DIAG_DELAY_COUNTER_RND);
  const bool real = delta_t != nullptr && SymbTable_contains_infinite_precision_variables(st);
  node_ptr d = delay_bound(env, delay, real);
  // The integer range must hold both the idle value and the bound: a delay of 3 gives -1..3. Real
  // time steps need a real counter instead.
  SymbType_ptr type =
      real ? SymbTablePkg_real_type(env)
           : SymbType_create(env, SYMB_TYPE_ENUM,
                             CompileFlatten_expand_range(env, -1, static_cast<int>(delay)));
  SymbLayer_declare_state_var(model, c, type);
  SymbLayer_declare_state_var(model, r, SymbTablePkg_boolean_type(env));
  FlatHierarchy_add_var(fh, c);
  FlatHierarchy_add_var(fh, r);
  node_ptr minus_one = ExprMgr_number(exprs, -1);
  node_ptr zero = ExprMgr_number(exprs, 0);
  node_ptr idle = ExprMgr_equal(exprs, c, minus_one, st);
  node_ptr next_tle = ExprMgr_next(exprs, tle, st);
  // The initial state needs its own case, since tle may already hold there and no earlier state
  // exists to look ahead from.
  update_fh_assign(env, fh, NodeMgr_find_node(nodes, SMALLINIT, c, nullptr),
                   ExprMgr_ite(exprs, ExprMgr_and(exprs, tle, r), zero, minus_one, st));
  // Without a time step expression the counter counts transitions, one each.
  node_ptr step = delta_t != nullptr ? delta_t : ExprMgr_number(exprs, 1);
  node_ptr grown = ExprMgr_plus(exprs, c, step);
  // The first three cases apply only while idle: they look at tle in the next state but at r in
  // the current one. Once started, the counter ignores both and takes the last case, which caps it
  // at d so that it stays inside its declared range.
  node_ptr next_value = ExprMgr_ite(
      exprs, ExprMgr_and(exprs, idle, ExprMgr_not(exprs, next_tle)), minus_one,
      ExprMgr_ite(
          exprs, ExprMgr_and(exprs, idle, ExprMgr_and(exprs, next_tle, ExprMgr_not(exprs, r))),
          minus_one,
          ExprMgr_ite(exprs, ExprMgr_and(exprs, idle, ExprMgr_and(exprs, next_tle, r)), zero,
                      ExprMgr_ite(exprs, ExprMgr_lt(exprs, grown, d), grown, d, st), st),
          st),
      st);
  update_fh_assign(env, fh, NodeMgr_find_node(nodes, NEXT, c, nullptr), next_value);
}

// The invariant fails once the counter reaches the bound: with delay 2, values 0 and 1 pass and 2
// violates it. With a history expression, only states where that holds can violate it.
node_ptr create_invar_verification_formula(KorvuEnv_ptr env, node_ptr counter, node_ptr history,
                                           double delay) {
  ExprMgr_ptr exprs = wff_env_expr_mgr(env);
  const bool real = SymbTable_contains_infinite_precision_variables(compile_env_symb_table(env));
  node_ptr below = ExprMgr_lt(exprs, counter, delay_bound(env, delay, real));
  return history == nullptr ? below : ExprMgr_implies(exprs, history, below);
}

// States that tle is never followed by p at the given delay, where p is the history or TRUE. Delay
// 0 gives G !(tle & p), delay 2 gives G !(tle & X X p), and exactly -1 means no bound, giving G
// !(tle & G p).
node_ptr create_ltl_verification_formula(KorvuEnv_ptr env, node_ptr tle, node_ptr history,
                                         double delay) {
  ExprMgr_ptr exprs = wff_env_expr_mgr(env);
  NodeMgr_ptr nodes = node_env_node_mgr(env);
  node_ptr p = history != nullptr ? history : ExprMgr_true(exprs);
  if (delay == -1.0) {
    p = NodeMgr_find_node(nodes, G, p, nullptr);
  } else if (delay != 0.0) {
    int k = static_cast<int>(delay);
    // The fraction is cut off, so 2.7 means two steps; a delay such as 0.5 would leave none and is
    // raised to one.
    if (k < 1) k = 1;
    for (int i = 0; i < k; ++i) p = NodeMgr_find_node(nodes, X, p, nullptr);
  }
  return NodeMgr_find_node(
      nodes, G, NodeMgr_find_node(nodes, NOT, NodeMgr_find_node(nodes, AND, tle, p), nullptr),
      nullptr);
}

// Extends the model first and builds the property last, since the formula refers to the monitors
// and counter declared on the way. Returns 0 on success and 1 when the property database refuses
// the formula; model additions made by then are not undone.
int Diag_Condition_process(Diag_Condition_ptr self, KorvuEnv_ptr env, bool joint_restrictions,
                           bool invariant, double delay) {
  DiagTwinPlantParams* params = Diag_get_twin_plant_params(env);
  SymbTable_ptr st = compile_env_symb_table(env);
  ExprMgr_ptr exprs = wff_env_expr_mgr(env);
  FlatHierarchy_ptr fh = compile_env_flat_hierarchy(env);
  StreamMgr_ptr streams = node_env_streams(env);
  MasterPrinter_ptr printer = node_env_wff_printer(env);
  const bool verbose = opt_verbose_level_gt(node_env_options(env), 2);
  const bool stuttering = params->asynchronous || params->obs_history;
  // Contexts become invariants of the shared hierarchy, so they restrict the whole model and not
  // just this condition's formula.
  for (node_ptr c : elements(self->contexts)) FlatHierarchy_add_invar(fh, c);

  SymbLayer_ptr model = SymbTable_get_layer(st, MODEL_LAYER_NAME);
  const std::vector<node_ptr> lefts = elements(self->restrictions_left);
  const std::vector<node_ptr> rights = elements(self->restrictions_right);
  node_ptr ml_prev = nullptr;
  node_ptr mr_prev = nullptr;
  // Each restriction pair gets two monitors that start false and record that the pair's step has
  // been reached. Without restrictions the loop adds nothing and both previous monitors stay null.
  for (size_t i = 0; i < lefts.size(); ++i) {
    node_ptr ml = get_monitor_name(env, self->number, static_cast<int>(i), 'L');
    node_ptr mr = get_monitor_name(env, self->number, static_cast<int>(i), 'R');
    SymbLayer_declare_state_var(model, ml, SymbTablePkg_boolean_type(env));
    SymbLayer_declare_state_var(model, mr, SymbTablePkg_boolean_type(env));
    FlatHierarchy_add_init(fh, ExprMgr_and(exprs, ExprMgr_not(exprs, ml), ExprMgr_not(exprs, mr)));
    node_ptr l = lefts[i];
    node_ptr r = rights[i];
    // Requiring the previous monitor makes the restrictions occur in order and in different
    // states. If the first holds in state 0, its monitor is true from state 1, so the second can
    // count from state 1 and its own monitor is true from state 2 at the earliest.
    if (i > 0) {
      l = ExprMgr_and(exprs, l, ml_prev);
      r = ExprMgr_and(exprs, r, mr_prev);
    }
    // Joint restrictions must hold on both sides in the same state, so the two monitors share one
    // trigger; otherwise each side advances at its own pace.
    node_ptr left_trigger = joint_restrictions ? ExprMgr_and(exprs, l, r) : l;
    node_ptr right_trigger = joint_restrictions ? ExprMgr_and(exprs, l, r) : r;
    // A side that stutters is not taking a step of its own, so its monitor must not advance then.
    if (stuttering) {
      left_trigger =
          ExprMgr_and(exprs, left_trigger, ExprMgr_not(exprs, diag_name(env, "stutter_L")));
      right_trigger =
          ExprMgr_and(exprs, right_trigger, ExprMgr_not(exprs, diag_name(env, "stutter_R")));
    }
    // A trigger forces the monitor true in the next state; otherwise it keeps its value. Once true
    // it therefore stays true.
    auto monitor_step = [&](node_ptr trigger, node_ptr m) {
      node_ptr next_m = ExprMgr_next(exprs, m, st);
      return ExprMgr_ite(exprs, trigger, next_m, ExprMgr_equal(exprs, m, next_m, st), st);
    };
    FlatHierarchy_set_trans(fh, ExprMgr_and(exprs,
                                            ExprMgr_and_nil(exprs, FlatHierarchy_get_trans(fh),
                                                            monitor_step(left_trigger, ml)),
                                            monitor_step(right_trigger, mr)));
    ml_prev = ml;
    mr_prev = mr;
  }
  node_ptr tle = ExprMgr_and(exprs, self->condition_left, self->condition_right);
  // The last monitors are enough, because each one can become true only after its predecessor and
  // none is ever reset.
  if (ml_prev != nullptr) tle = ExprMgr_and(exprs, ExprMgr_and(exprs, tle, ml_prev), mr_prev);
  self->tle = tle;

  if (invariant) {
    node_ptr dt = Diag_get_delta_t_left_name(env);
    setup_delay_counter(env, tle, dt, delay);
    params->delay_counter = diag_name(env, DIAG_DELAY_COUNTER);
    params->delay = delay;
  }
  // In synthesis mode the model is still extended and tle stored, but no property is added.
  if (!params->c1c2_synthesis) {
    node_ptr history = params->obs_history ? diag_name(env, DIAG_OBS_HISTORY_NAME) : nullptr;
    node_ptr formula = nullptr;
    Prop_Type type = Prop_Ltl;
    if (invariant) {
      formula = create_invar_verification_formula(env, diag_name(env, DIAG_DELAY_COUNTER), history,
                                                  delay);
      if (verbose) StreamMgr_nprint_error(streams, printer, "invar formula: '%N'\n", formula);
      type = Prop_Invar;
    } else {
      formula = create_ltl_verification_formula(env, tle, history, delay);
      if (Diag_Condition_has_ltl_context(self)) {
        if (verbose) {
          StreamMgr_nprint_error(streams, printer, "ltl formula: '%N'\n", formula);
          StreamMgr_nprint_error(streams, printer, "adding context twin_L: '%N'\n",
                                 self->ltl_context_left);
          StreamMgr_nprint_error(streams, printer, "adding context twin_R: '%N'\n\n",
                                 self->ltl_context_right);
        }
        // The contexts are assumptions: paths that break either one satisfy the implication and
        // cannot count as counterexamples.
        formula = ExprMgr_implies(
            exprs, ExprMgr_and(exprs, self->ltl_context_left, self->ltl_context_right), formula);
      }
      if (verbose) StreamMgr_nprint_error(streams, printer, "ltl formula: '%N'\n", formula);
    }
    auto* db = prob_env_prop_db(env);
    const int index = PropDbAccessor_prop_create_and_add(db, st, formula, type);
    if (index == -1) {
      StreamMgr_print_error(streams,
                            "Error while registering diagnosability condition #%d with the "
                            "property manager.\n",
                            self->number);
      return 1;
    }
    self->property_index = index;
  }
  self->processed = true;
  return 0;
}

// Processes the stored conditions in turn and stops at the first that fails, returning its code; a
// missing list counts as success.
int Diag_load_conditions(KorvuEnv_ptr env, const DiagLoadOptions* options) {
  auto* db = prob_env_prop_db(env);
  // Clearing has to come before the loop, or it would remove the properties that processing adds.
  if (options->clear_properties) {
    ProblemDbAccessor_clean(PROBLEM_DB_ACCESSOR(db));
    if (opt_verbose_level_gt(node_env_options(env), 3)) {
      StreamMgr_print_output(node_env_streams(env), "Property database has been cleared.\n");
    }
  }
  DiagConditionStore* store = Diag_get_condition_store(env);
  int result = 0;
  if (store->conditions != nullptr) {
    for (Siter it = Slist_first(store->conditions); !Siter_is_end(it); it = Siter_next(it)) {
      result =
          Diag_Condition_process(static_cast<Diag_Condition_ptr>(Siter_element(it)), env,
                                 options->joint_restrictions, options->invariant, options->delay);
      if (result != 0) break;
    }
  }
  // Processing declares variables and adds constraints, so the global hierarchy is rebuilt once,
  // after all of them are in place.
  refresh_global_flat_hierarchy(env, compile_env_symb_table(env));
  Diag_get_progress(env)->conditions_loaded = true;
  return result;
}
