/*
 * Copies the parts of a model from one environment to another for the translations: symbols, event
 * variables, state machines and synchronisations. Expressions are ported node by node, and the
 * pairs of old and new symbols are recorded in a translation map. Event variables have to be
 * mapped before they are declared, because the declaration asks the map for the new name. Copying
 * a machine goes through its hierarchy, whose sections are filled first, and whose variables and
 * constraint associations are then derived from the finished sections. Arguments described as
 * belonging to the destination, such as its event symbol, are used as they are and not ported.
 */
#include "senvil/core/translate/senvilTranslateUtils.h"

#include <initializer_list>

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/compile/FlatHierarchy.h"
#include "korvu/core/compile/compile_env.h"
#include "korvu/core/compile/dependency/FormulaDependency.h"
#include "korvu/core/compile/symb_table/SymbLayer.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/compile/symb_table/SymbType.h"
#include "korvu/core/fsm/sexp/SexpFsm.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/node/normalizers/MasterNormalizer.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/UStringMgr.h"
#include "korvu/core/utils/invalid_code.h"
#include "korvu/core/wff/ExprMgr.h"
#include "korvu/core/wff/wff_env.h"
#include "senvil/core/network/SenvilNetwork.h"
#include "senvil/core/parser/SenvilNodeKinds.h"
#include "senvil/core/translate/SenvilTranslateMap.h"
#include "senvil/core/utils/SenvilExpr.h"
#include "senvil/core/utils/senvilExprUtils.h"
#include "senvil/core/utils/senvilUtils.h"
#include "tabri/core/abstraction/utils/e2e.h"

namespace {

node_ptr port(KorvuEnv_ptr src, KorvuEnv_ptr dst, node_ptr e) {
  return E2E_port_node(src, dst, e);
}

// Conjoins c to the section unless it is TRUE.
template <typename Add>
void add_unless_true(KorvuEnv_ptr env, node_ptr c, Add&& add) {
  // TRUE is recognised by comparing nodes, so env must be the environment that c was built in. A
  // null c adds nothing either.
  if (c == nullptr || c == ExprMgr_true(wff_env_expr_mgr(env))) return;
  add(c);
}

// A CONS list of the elements in order; the list is consumed.
node_ptr to_list(NodeMgr_ptr nm, Olist_ptr elements) {
  // Consing puts each element in front, so the list is reversed first: a, b, c becomes c, b, a,
  // and consing in that order yields (a b c).
  node_ptr out = nullptr;
  Olist_reverse(elements);
  for (Oiter it = Olist_first(elements); !Oiter_is_end(it); it = Oiter_next(it))
    out = NodeMgr_cons(nm, static_cast<node_ptr>(Oiter_element(it)), out);
  Olist_destroy(elements);
  return out;
}

// Lets an absent section be conjoined like any other, since TRUE is neutral in a conjunction.
node_ptr or_true_node(KorvuEnv_ptr env, node_ptr e) {
  return e == nullptr ? ExprMgr_true(wff_env_expr_mgr(env)) : e;
}

}  // namespace

// The hierarchy copy below carries over only init, invar, trans, assign and justice. Without this
// check, the three sections tested here would vanish silently and the translated model would mean
// something else.
void sen_vil_translate_utils_has_unsup_section(KorvuEnv_ptr env, FlatHierarchy_ptr hierarchy,
                                               const char* name) {
  ErrorMgr_ptr errors = node_env_error_mgr(env);
  if (FlatHierarchy_get_compassion(hierarchy) != nullptr)
    ErrorMgr_internal_error(
        errors, "Compassion constraints are not handled in the %s translation!\n", name);
  if (FlatHierarchy_get_preds(hierarchy) != nullptr)
    ErrorMgr_internal_error(errors, "Pred constraints are not handled in the %s translation!\n",
                            name);
  if (FlatHierarchy_get_mirrors(hierarchy) != nullptr)
    ErrorMgr_internal_error(errors, "Mirror constraints are not handled in the %s translation!\n",
                            name);
}

// An event variable is found from a process name and an event symbol. The source side uses the
// network's own symbol; dst_event must already be a node of dst, as only the process name is
// ported.
void sen_vil_translate_utils_map_events(KorvuEnv_ptr src, KorvuEnv_ptr dst,
                                        SenvilNetworkAsync_ptr net, SenvilTranslateMap_ptr map,
                                        node_ptr dst_event) {
  for (SenvilNetworkIter it = SenvilNetworkIter_get_first(SENVIL_NETWORK(net), SENVIL_NET_NAMED);
       !SenvilNetworkIter_is_end(it); it = SenvilNetworkIter_get_next(it)) {
    node_ptr name = SenvilNetworkProcess_get_name(SenvilNetworkIter_get_proc(it));
    node_ptr src_var = sen_vil_utils_get_event_var_from_symbol(
        src, name, SenvilNetworkAsync_get_event_symbol(net));
    node_ptr dst_var =
        sen_vil_utils_get_event_var_from_symbol(dst, port(src, dst, name), dst_event);
    SenvilTranslateMap_add_symb_bijection(map, src_var, dst_var);
  }
}

// Declares the image of each event variable as an input variable of dst, with extra_value added to
// its values. The map must already hold the images, and extra_value must be a node of dst.
void sen_vil_translate_utils_declare_events(KorvuEnv_ptr src, KorvuEnv_ptr dst,
                                            SenvilTranslateMap_ptr map, Set_t event_vars,
                                            node_ptr extra_value) {
  SymbTable_ptr sst = compile_env_symb_table(src);
  SymbTable_ptr dst_st = compile_env_symb_table(dst);
  NodeMgr_ptr nm = node_env_node_mgr(dst);
  auto* normalizer = node_env_normalizer(src);
  SymbLayer_ptr src_layer = nullptr;
  for (Set_Iterator_t i = Set_GetFirstIter(event_vars); !Set_IsEndIter(i); i = Set_GetNextIter(i)) {
    auto* e = static_cast<node_ptr>(Set_GetMember(event_vars, i));
    node_ptr image = SenvilTranslateMap_get_dst_symbol(map, e);
    // The layer found last is kept and tested first, so a run of variables from one layer needs a
    // single lookup in the table.
    if (src_layer == nullptr || !SymbLayer_is_symbol_in_layer(src_layer, e))
      src_layer = SymbTable_symbol_get_layer(sst, e);
    SymbLayer_ptr layer;
    if (src_layer == nullptr) {
      // A variable without a layer in the source goes into the layer named "model", which is
      // created if dst lacks it.
      layer = sen_vil_utils_get_or_create_layer(dst_st, "model", SYMB_LAYER_POS_DEFAULT, nullptr);
    } else {
      const char* name = SymbLayer_get_name(src_layer);
      layer = SymbTable_get_layer(dst_st, name);
      if (layer == nullptr) {
        // The new layer takes over the name, insertion policy and class of its source, so code
        // that selects layers by name or class finds the same grouping in dst.
        layer = SymbTable_create_layer(dst_st, name, SymbLayer_get_insert_policy(src_layer));
        const char* layer_class = SymbTable_get_class_of_layer(sst, name);
        if (layer_class != nullptr) SymbTable_layer_add_to_class(dst_st, name, layer_class);
      }
    }
    node_ptr values = nullptr;
    if (SymbTable_is_symbol_var(sst, e)) {
      values = SymbType_get_enum_type_values(SymbTable_get_var_type(sst, e));
    } else if (SymbTable_is_symbol_define(sst, e)) {
      // A define counts as having one value, its body, wrapped in a list so that both cases
      // continue alike. A symbol that is not declared at all leaves values null, and its image can
      // then take only extra_value.
      values = NodeMgr_cons(node_env_node_mgr(src), SymbTable_get_define_body(sst, e), nullptr);
    } else if (SymbTable_is_symbol_declared(sst, e)) {
      UTIL_REACHED_INVALID_CODE();
    }
    values = port(src, dst, MasterNormalizer_normalize_node(normalizer, values));
    // Several variables may share values, and extra_value comes back in every round, so each
    // constant is declared only if the table does not have it yet.
    if (!SymbTable_is_symbol_constant(dst_st, extra_value))
      SymbLayer_declare_constant(layer, extra_value);
    for (node_ptr v = values; v != nullptr; v = cdr(v))
      if (!SymbTable_is_symbol_constant(dst_st, car(v))) SymbLayer_declare_constant(layer, car(v));
    // extra_value comes first: with values a and b and the extra value s, the type is {s, a, b}.
    // The image is an input variable even if the source symbol was a define.
    SymbLayer_declare_input_var(
        layer, image, SymbType_create(dst, SYMB_TYPE_ENUM, NodeMgr_cons(nm, extra_value, values)));
  }
}

void sen_vil_translate_utils_copy_symbols(KorvuEnv_ptr src, KorvuEnv_ptr dst,
                                          SenvilTranslateMap_ptr map, Set_t skip) {
  SymbTable_ptr sst = compile_env_symb_table(src);
  SymbTable_ptr dst_st = compile_env_symb_table(dst);
  // A null skip set means nothing is skipped. The empty set made in its place is released at the
  // end, while a set handed in is left to the caller.
  Set_t skipped = skip == nullptr ? Set_MakeEmpty() : skip;
  // If both environments share one table, there is nothing to copy, and only the map is filled.
  if (sst != dst_st) {
    SymbTable_set_default_layers_class_name(dst_st, SymbTable_get_default_layers_class_name(sst));
    Set_ReleaseSet(E2E_copy_table(sst, dst_st, Set_MakeEmpty(), skipped, false));
  }
  SymbTableIter it;
  for (SymbTable_gen_iter(sst, &it, STT_ALL); !SymbTable_iter_is_end(sst, &it);
       SymbTable_iter_next(sst, &it)) {
    node_ptr symbol = SymbTable_iter_get_symbol(sst, &it);
    // Skipped symbols get no entry in the map either, so the caller has to add their images
    // itself, as sen_vil_translate_utils_map_events does for event variables.
    if (Set_IsMember(skipped, symbol)) continue;
    SenvilTranslateMap_add_symb_bijection(map, symbol, port(src, dst, symbol));
  }
  if (skip == nullptr) Set_ReleaseSet(skipped);
}

// Has two modes. With proc_name the result is one process that may stutter, and extra is not used.
// Without it the sections keep their places, extra is conjoined to the transition relation, and
// dst_event is not used. extra must already be a node of dst.
FlatHierarchy_ptr sen_vil_translate_utils_copy_hierarchy(KorvuEnv_ptr src, KorvuEnv_ptr dst,
                                                         FlatHierarchy_ptr hierarchy,
                                                         node_ptr proc_name, Set_t proc_vars,
                                                         node_ptr dst_event, node_ptr extra) {
  sen_vil_translate_utils_has_unsup_section(src, hierarchy, "ASYNC2SYNC");
  SymbTable_ptr dst_st = compile_env_symb_table(dst);
  ExprMgr_ptr em = wff_env_expr_mgr(dst);
  FlatHierarchy_ptr out = FlatHierarchy_create(dst_st);
  node_ptr init = or_true_node(dst, port(src, dst, FlatHierarchy_get_init(hierarchy)));
  node_ptr invar = or_true_node(dst, port(src, dst, FlatHierarchy_get_invar(hierarchy)));
  node_ptr trans = or_true_node(dst, port(src, dst, FlatHierarchy_get_trans(hierarchy)));
  Set_t vars = E2E_port_node_set(src, dst, proc_vars);
  if (proc_name != nullptr) {
    node_ptr name = port(src, dst, proc_name);
    // True in exactly the steps where the process's event variable has the stutter value; it
    // selects between moving and standing still below.
    node_ptr stutter = sen_vil_utils_get_event_eq(dst, name, dst_event,
                                                  sen_vil_utils_get_stutter_event_value(dst));
    add_unless_true(dst, init, [&](node_ptr c) { FlatHierarchy_add_init(out, c); });
    // For a process the invariant becomes a start condition here and a condition on both ends of a
    // move below, instead of an invariant of the result.
    add_unless_true(dst, invar, [&](node_ptr c) { FlatHierarchy_add_init(out, c); });
    // The frame says that the variables keep their values. Only those that need a frame condition
    // contribute, and with none of them it stays TRUE.
    node_ptr frame = ExprMgr_true(em);
    for (Set_Iterator_t i = Set_GetFirstIter(vars); !Set_IsEndIter(i); i = Set_GetNextIter(i)) {
      auto* v = static_cast<node_ptr>(Set_GetMember(vars, i));
      if (sen_vil_utils_var_needs_fc(dst_st, v))
        frame = ExprMgr_and(em, frame, sen_vil_utils_create_fc(v, nullptr, false, dst_st));
    }
    // As an example, take invar x < 5 and trans next(x) = x + 1, with x needing a frame condition.
    // A move then demands x < 5, next(x) = x + 1 and next(x) < 5, so x = 4 cannot move. A stutter
    // step makes the first implication below hold trivially, and the second one keeps x unchanged.
    node_ptr moves =
        ExprMgr_and(em, ExprMgr_and(em, trans, invar), ExprMgr_next(em, invar, dst_st));
    add_unless_true(dst,
                    ExprMgr_and(em, ExprMgr_implies(em, ExprMgr_not(em, stutter), moves),
                                ExprMgr_implies(em, stutter, frame)),
                    [&](node_ptr c) { FlatHierarchy_add_trans(out, c); });
  } else {
    add_unless_true(dst, init, [&](node_ptr c) { FlatHierarchy_add_init(out, c); });
    add_unless_true(dst, invar, [&](node_ptr c) { FlatHierarchy_add_invar(out, c); });
    add_unless_true(dst, ExprMgr_and(em, trans, or_true_node(dst, extra)),
                    [&](node_ptr c) { FlatHierarchy_add_trans(out, c); });
  }
  FlatHierarchy_set_assign(
      out, sen_vil_translate_utils_copy_assign_list(src, dst, FlatHierarchy_get_assign(hierarchy),
                                                    sen_vil_translate_utils_copy_assign));
  sen_vil_translate_utils_copy_justice(src, dst, node_env_node_mgr(dst), hierarchy, out);
  // Has to follow the filling of the sections, because it collects the variables from them; vars
  // adds those that occur in no formula.
  sen_vil_translate_utils_declare_hierarchy_vars(dst, out, vars);
  Set_ReleaseSet(vars);
  // Comes last, as it works from the sections and assignments as they finally stand.
  sen_vil_translate_utils_calc_var_cons(out);
  return out;
}

SexpFsm_ptr sen_vil_translate_utils_copy_fsm(KorvuEnv_ptr src, KorvuEnv_ptr dst, SexpFsm_ptr fsm,
                                             node_ptr proc_name, Set_t proc_vars,
                                             node_ptr dst_event, node_ptr extra) {
  FlatHierarchy_ptr h = sen_vil_translate_utils_copy_hierarchy(
      src, dst, SexpFsm_get_hierarchy(fsm), proc_name, proc_vars, dst_event, extra);
  // h is only needed to build the machine. Its variable set is read from it here, so it cannot be
  // destroyed any earlier.
  SexpFsm_ptr out = SexpFsm_create(h, FlatHierarchy_get_vars(h));
  FlatHierarchy_destroy(h);
  return out;
}

// The section is read as a list with one entry: car of the entry is its context, cdr the list of
// assignments, each a pair of left and right side. The copy keeps this shape and the order of the
// assignments.
node_ptr sen_vil_translate_utils_copy_assign_list(KorvuEnv_ptr src, KorvuEnv_ptr dst,
                                                  node_ptr section, SenvilAssignBuilder build) {
  if (section == nullptr) return nullptr;
  NodeMgr_ptr nm = node_env_node_mgr(dst);
  node_ptr entry = car(section);
  Olist_ptr copied = Olist_create();
  for (node_ptr a = entry == nullptr ? nullptr : cdr(entry); a != nullptr; a = cdr(a)) {
    node_ptr assign = car(a);
    // Both sides are ported before build sees them, so a builder works purely in dst and decides
    // only what form the copied assignment takes.
    Olist_append(copied, build(dst, port(src, dst, car(assign)), port(src, dst, cdr(assign))));
  }
  return NodeMgr_cons(
      nm,
      NodeMgr_new_node(nm, node_get_type(entry), port(src, dst, car(entry)), to_list(nm, copied)),
      nullptr);
}

// The plain builder, leaving both sides as they are. Callers that must alter assignments pass
// another one to the list copy.
node_ptr sen_vil_translate_utils_copy_assign(KorvuEnv_ptr dst, node_ptr left, node_ptr right) {
  return NodeMgr_new_node(node_env_node_mgr(dst), EQDEF, left, right);
}

void sen_vil_translate_utils_copy_justice(KorvuEnv_ptr src, KorvuEnv_ptr dst, NodeMgr_ptr nm,
                                          FlatHierarchy_ptr from, FlatHierarchy_ptr to) {
  node_ptr justice = FlatHierarchy_get_justice(from);
  // Without justice constraints, the target's section is left untouched.
  if (justice == nullptr) return;
  Olist_ptr copied = Olist_create();
  for (node_ptr j = justice; j != nullptr; j = cdr(j)) Olist_append(copied, port(src, dst, car(j)));
  FlatHierarchy_set_justice(to, to_list(nm, copied));
}

void sen_vil_translate_utils_calc_var_cons(FlatHierarchy_ptr hierarchy) {
  // Old associations are cleared first, so the function can be run again after a change without
  // keeping constraints that no longer hold.
  FlatHierarchy_clear_var_expr_associations(hierarchy);
  FlatHierarchy_calculate_vars_constraints(hierarchy);
  node_ptr section = FlatHierarchy_get_assign(hierarchy);
  if (section == nullptr || car(section) == nullptr) return;
  for (node_ptr a = cdr(car(section)); a != nullptr; a = cdr(a)) {
    node_ptr left = car(car(a));
    // An assignment is added only if the calculation above has left none for this left side, so
    // existing entries are not replaced.
    if (FlatHierarchy_lookup_assign(hierarchy, left) == nullptr)
      FlatHierarchy_insert_assign(hierarchy, left, car(a));
  }
}

// Each synchronisation is taken apart and rebuilt from ported pieces, because the two kinds are
// created by different constructors.
void sen_vil_translate_utils_copy_sync(KorvuEnv_ptr src, KorvuEnv_ptr dst,
                                       SenvilNetworkAsync_ptr from, SenvilNetworkAsync_ptr to,
                                       bool add_time) {
  for (SenvilSyncIter it = SenvilSyncIter_get_first(from, SENVIL_SYNC_ALL);
       !SenvilSyncIter_is_end(it); it = SenvilSyncIter_get_next(it)) {
    node_ptr sync = SenvilSyncIter_get_sync(it);
    node_ptr p1 = port(src, dst, senvil_expr_sync_get_p1_name(sync));
    node_ptr p2 = port(src, dst, senvil_expr_sync_get_p2_name(sync));
    node_ptr condition = port(src, dst, senvil_expr_sync_get_condition(sync));
    // Done before the kinds are told apart, so strong and weak synchronisations both get the time
    // condition. The names and the condition have been ported by then, as the helper expects.
    if (add_time) condition = sen_vil_translate_utils_add_time_to_condition(dst, condition, p1, p2);
    node_ptr copy;
    if (node_get_type(sync) == SYNC) {
      copy =
          senvil_expr_sync(dst, p1, p2, port(src, dst, senvil_expr_strong_sync_get_p1_event(sync)),
                           port(src, dst, senvil_expr_strong_sync_get_p2_event(sync)), condition);
    } else if (node_get_type(sync) == WEAK) {
      // A weak synchronisation holds an event and a guard for each side in its can-do element,
      // where a strong one names just the two events.
      node_ptr can_do = senvil_expr_weak_sync_get_can_do(sync);
      copy = senvil_expr_weak_sync(
          dst, p1, p2,
          senvil_expr_can_do_elem(dst, port(src, dst, senvil_expr_can_do_get_e1(can_do)),
                                  port(src, dst, senvil_expr_can_do_get_e2(can_do)),
                                  port(src, dst, senvil_expr_can_do_get_guard1(can_do)),
                                  port(src, dst, senvil_expr_can_do_get_guard2(can_do))),
          condition);
    } else {
      UTIL_REACHED_INVALID_CODE();
    }
    SenvilNetworkAsync_add_sync(to, copy, false);
  }
}

// Demands that the time variables of the two processes be equal when they synchronise. Without a
// condition, that equality is the whole result.
node_ptr sen_vil_translate_utils_add_time_to_condition(KorvuEnv_ptr env, node_ptr condition,
                                                       node_ptr p1, node_ptr p2) {
  ExprMgr_ptr em = wff_env_expr_mgr(env);
  node_ptr times = ExprMgr_equal(em, sen_vil_utils_get_time_var(env, p1),
                                 sen_vil_utils_get_time_var(env, p2), nullptr);
  if (condition == nullptr) return times;
  // A CONS here is a pair standing for an equation, not a formula, so it is turned into one before
  // the conjunction: the pair of x and y gives x = y together with the equality of the two times.
  if (node_get_type(condition) == CONS)
    condition = ExprMgr_equal(em, car(condition), cdr(condition), nullptr);
  return ExprMgr_and(em, condition, times);
}

// Collects the variables on which the five sections depend, then those in vars. The set vars stays
// the caller's, while the dependency sets made here are released.
void sen_vil_translate_utils_declare_hierarchy_vars(KorvuEnv_ptr env, FlatHierarchy_ptr hierarchy,
                                                    Set_t vars) {
  SymbTable_ptr st = compile_env_symb_table(env);
  auto add_all = [&](Set_t set) {
    for (Set_Iterator_t i = Set_GetFirstIter(set); !Set_IsEndIter(i); i = Set_GetNextIter(i)) {
      auto* v = static_cast<node_ptr>(Set_GetMember(set, i));
      // Both sources may contain symbols that are not variables, such as defines, and these are
      // left out.
      if (SymbTable_is_symbol_var(st, v)) FlatHierarchy_add_var(hierarchy, v);
    }
  };
  for (node_ptr section : {FlatHierarchy_get_init(hierarchy), FlatHierarchy_get_invar(hierarchy),
                           FlatHierarchy_get_trans(hierarchy), FlatHierarchy_get_assign(hierarchy),
                           FlatHierarchy_get_justice(hierarchy)}) {
    if (section == nullptr) continue;
    Set_t deps = Formula_GetDependencies(st, section, nullptr);
    add_all(deps);
    Set_ReleaseSet(deps);
  }
  add_all(vars);
}
