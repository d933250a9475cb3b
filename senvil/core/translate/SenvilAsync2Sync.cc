/*
 * Fills in the translation hooks that turn an asynchronous network of discrete processes into a
 * stuttering one, either synchronous or still asynchronous. Both variants share initialisation,
 * property translation and destruction, and differ only in the stored translate hook. Symbols are
 * mapped and declared in the destination first, because the processes and constraints built
 * afterwards refer to them. The synchronous variant then folds all synchronisations into one
 * formula that a single process carries, while the stuttering variant copies the synchronisations
 * as they are. Names and expressions read from the source network belong to the source environment
 * and are ported before they enter a destination formula.
 */
#include "senvil/core/translate/SenvilAsync2Sync.h"

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/compile/FlatHierarchy.h"
#include "korvu/core/compile/compile_env.h"
#include "korvu/core/compile/symb_table/SymbLayer.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/compile/symb_table/SymbType.h"
#include "korvu/core/fsm/sexp/SexpFsm.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/node/printers/MasterPrinter.h"
#include "korvu/core/prob/prop/Prop.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/StreamMgr.h"
#include "korvu/core/utils/Tuples.h"
#include "korvu/core/utils/invalid_code.h"
#include "korvu/core/utils/util.h"
#include "korvu/core/wff/ExprMgr.h"
#include "korvu/core/wff/wff_env.h"
#include "senvil/core/network/SenvilNetwork.h"
#include "senvil/core/parser/SenvilNodeKinds.h"
#include "senvil/core/translate/SenvilTranslateBase_private.h"
#include "senvil/core/translate/SenvilTranslateMap.h"
#include "senvil/core/translate/SenvilTranslateOpt.h"
#include "senvil/core/translate/senvilTranslateUtils.h"
#include "senvil/core/utils/SenvilEnvUtils.h"
#include "senvil/core/utils/SenvilExpr.h"
#include "senvil/core/utils/senvilFlagsUtils.h"
#include "senvil/core/utils/senvilUtils.h"
#include "tabri/core/abstraction/utils/e2e.h"

// The parent must stay the first member, because the cast macros reinterpret one pointer as either
// the base or the derived type.
struct SenvilAsync2Sync_TAG {
  SenvilTranslateBase_TAG parent;
};

// Same layout rule as above: the base comes first. It adds no field of its own, which is what lets
// both types share one finalizer.
struct SenvilAsync2Stutter_TAG {
  SenvilTranslateBase_TAG parent;
};

namespace {

SenvilNetworkAsync_ptr src_net(SenvilTranslateBase_ptr self) {
  return SENVIL_NETWORK_ASYNC(self->src_model);
}

// Process (a destination name) takes value (a destination event value).
node_ptr takes(KorvuEnv_ptr dst, node_ptr process, node_ptr dst_event, node_ptr value) {
  return sen_vil_utils_get_event_eq(dst, process, dst_event, value);
}

node_ptr stutters(KorvuEnv_ptr dst, node_ptr process, node_ptr dst_event) {
  return takes(dst, process, dst_event, sen_vil_utils_get_stutter_event_value(dst));
}

// Gives the condition of a synchronisation as a destination formula. A missing condition becomes
// TRUE, so callers can always use the result in an implication.
node_ptr condition_of(KorvuEnv_ptr src, KorvuEnv_ptr dst, node_ptr sync) {
  node_ptr c = senvil_expr_sync_get_condition(sync);
  if (c == nullptr) return ExprMgr_true(wff_env_expr_mgr(dst));
  // A CONS holds the two sides of an equality, not a formula: the pair (x . y) becomes x = y, with
  // each side ported on its own.
  if (node_get_type(c) == CONS)
    return ExprMgr_equal(wff_env_expr_mgr(dst), E2E_port_node(src, dst, car(c)),
                         E2E_port_node(src, dst, cdr(c)), nullptr);
  return E2E_port_node(src, dst, c);
}

// Maps, declares and copies the symbols; the destination event symbol.
node_ptr copy_symbols(SenvilTranslateBase_ptr self, bool ensure_model_layer) {
  KorvuEnv_ptr src = self->src_env, dst = self->dst_env;
  SenvilNetworkAsync_ptr net = src_net(self);
  node_ptr dst_event = sen_vil_utils_get_event_symbol(dst);
  // The event symbols enter the map before anything is declared, since the declaration and copying
  // steps below work from that map.
  sen_vil_translate_utils_map_events(src, dst, net, self->map, dst_event);
  // An existing "model" layer is kept. A new one takes the insertion policy of the source's layer,
  // or the default policy when the source has none.
  if (ensure_model_layer && SymbTable_get_layer(compile_env_symb_table(dst), "model") == nullptr) {
    SymbLayer_ptr model = SymbTable_get_layer(compile_env_symb_table(src), "model");
    SymbTable_create_layer(
        compile_env_symb_table(dst), "model",
        model == nullptr ? SYMB_LAYER_POS_DEFAULT : SymbLayer_get_insert_policy(model));
  }
  Set_t events = SenvilNetworkAsync_get_event_vars(net);
  // Event variables are declared apart from the other symbols because their destination type also
  // needs the stutter value. The same set then goes to the general copy, so that it can tell them
  // from the rest.
  sen_vil_translate_utils_declare_events(src, dst, self->map, events,
                                         sen_vil_utils_get_stutter_event_value(dst));
  sen_vil_translate_utils_copy_symbols(src, dst, self->map, events);
  Set_ReleaseSet(events);
  return dst_event;
}

// Copies every process into the destination network, the main one with
// the extra constraint on its transitions.
void copy_processes(SenvilTranslateBase_ptr self, SenvilNetwork_ptr out, node_ptr dst_event,
                    node_ptr extra) {
  KorvuEnv_ptr src = self->src_env, dst = self->dst_env;
  // The iteration covers the unnamed main process too. The extra constraint is passed along with
  // every process name, and the copying helper decides from the name where it belongs; TRUE stands
  // for no constraint.
  for (SenvilNetworkIter it =
           SenvilNetworkIter_get_first(SENVIL_NETWORK(src_net(self)), SENVIL_NET_ALL);
       !SenvilNetworkIter_is_end(it); it = SenvilNetworkIter_get_next(it)) {
    SenvilNetworkProcess_ptr proc = SenvilNetworkIter_get_proc(it);
    node_ptr name = SenvilNetworkProcess_get_name(proc);
    Set_t vars = SenvilNetworkProcess_get_proc_vars(proc);
    SexpFsm_ptr fsm = SenvilNetworkProcDisc_get_fsm(SENVIL_NETWORK_PROC_DISC(proc));
    FlatHierarchy_ptr h = sen_vil_translate_utils_copy_hierarchy(
        src, dst, SexpFsm_get_hierarchy(fsm), name, vars, dst_event, extra);
    Set_t dst_vars = E2E_port_node_set(src, dst, vars);
    SenvilNetworkProcDisc_ptr p =
        SenvilNetworkProcDisc_create(dst, E2E_port_node(src, dst, name), dst_vars);
    // The machine is built while the hierarchy still exists, as its variables are read from there.
    // The hierarchy and the ported set are released afterwards, whereas the process itself is
    // handed to the network and not destroyed here.
    SenvilNetworkProcDisc_create_fsm(p, h, FlatHierarchy_get_vars(h));
    FlatHierarchy_destroy(h);
    Set_ReleaseSet(dst_vars);
    SenvilNetwork_add_process(out, SENVIL_NETWORK_PROCESS(p));
  }
}

// With no main process the constraint would be lost: one is added that
// carries only the constraint.
void ensure_main(SenvilTranslateBase_ptr self, SenvilNetwork_ptr out, node_ptr constraint) {
  // A main process in the source means that copy_processes has already placed the constraint, so
  // nothing is added.
  if (SenvilNetwork_has_main(SENVIL_NETWORK(src_net(self)))) return;
  KorvuEnv_ptr dst = self->dst_env;
  FlatHierarchy_ptr h = FlatHierarchy_create(compile_env_symb_table(dst));
  // TRUE is recognised by comparing node pointers, and then no transition constraint is stored.
  if (constraint != ExprMgr_true(wff_env_expr_mgr(dst))) FlatHierarchy_add_trans(h, constraint);
  Set_t none = Set_MakeEmpty();
  sen_vil_translate_utils_declare_hierarchy_vars(dst, h, none);
  sen_vil_translate_utils_calc_var_cons(h);
  // The null name is what makes this the main process. It has no variables of its own, hence the
  // empty set.
  SenvilNetworkProcDisc_ptr p = SenvilNetworkProcDisc_create(dst, nullptr, none);
  SenvilNetworkProcDisc_create_fsm(p, h, FlatHierarchy_get_vars(h));
  FlatHierarchy_destroy(h);
  Set_ReleaseSet(none);
  SenvilNetwork_add_process(out, SENVIL_NETWORK_PROCESS(p));
}

// The constraint is encoded after the symbols exist and before the processes are copied, because
// the main process receives it during the copy. Exactly one of the last two calls places it:
// copy_processes when the source has a main process, ensure_main otherwise.
void sync_translate(SenvilTranslateBase_ptr self) {
  node_ptr dst_event = copy_symbols(self, true);
  SenvilNetworkDiscSync_ptr out = SenvilNetworkDiscSync_create(self->dst_env);
  self->dst_model = out;
  node_ptr constraint = SenvilAsync2Sync_encode_sync(SENVIL_ASYNC2SYNC(self), dst_event);
  copy_processes(self, SENVIL_NETWORK(out), dst_event, constraint);
  ensure_main(self, SENVIL_NETWORK(out), constraint);
}

// Processes get TRUE as extra constraint, since the synchronisations remain explicit in the
// destination network. The matrix is updated last, once all processes and synchronisations are in
// place.
void stutter_translate(SenvilTranslateBase_ptr self) {
  node_ptr dst_event = copy_symbols(self, false);
  SenvilNetworkDiscAsync_ptr out = SenvilNetworkDiscAsync_create(self->dst_env, dst_event);
  self->dst_model = out;
  copy_processes(self, SENVIL_NETWORK(out), dst_event,
                 ExprMgr_true(wff_env_expr_mgr(self->dst_env)));
  sen_vil_translate_utils_copy_sync(self->src_env, self->dst_env, src_net(self),
                                    SENVIL_NETWORK_ASYNC(out), false);
  SenvilNetworkAsync_update_matrix(SENVIL_NETWORK_ASYNC(out));
}

// A property translated before is returned from the map, so repeated calls give the same
// destination property. The type is checked before copying, so a refused property leaves no copy
// behind; its expression is printed with the source environment's printer because it still belongs
// there.
Prop_ptr trans_prop(SenvilTranslateBase_ptr self, Prop_ptr prop) {
  Prop_ptr known = senvil_translate_base_known_prop(self, prop);
  if (known != nullptr) return known;
  const Prop_Type type = Prop_get_type(prop);
  if (type != Prop_Ltl && type != Prop_Invar) {
    StreamMgr_ptr streams = node_env_streams(self->src_env);
    auto* printer = node_env_wff_printer(self->src_env);
    StreamMgr_print_error(streams,
                          "The following property is not currently supported by the async2sync "
                          "process: \n");
    StreamMgr_nprint_error(streams, printer, "%N\n", Prop_get_expr(prop));
    StreamMgr_print_error(streams,
                          "Recall that the tool currently handles INVARPSEC and LTLSPEC "
                          "properties\n");
    ErrorMgr_rpterr(node_env_error_mgr(self->src_env), "Unhandled property type\n");
  }
  return senvil_translate_base_copy_prop(self, prop);
}

// The destination is reported as exact for both variants, whatever the options are.
bool not_abstract(SenvilTranslateBase_ptr) {
  return false;
}

// Serves both types, which is right only while neither owns anything beyond its base. A new owned
// field in one of them needs a finalizer that releases it before the base is freed.
void finalize(Object_ptr object, void*) {
  auto* self = SENVIL_TRANSLATE_BASE(object);
  senvil_translate_base_deinit(self);
  FREE(self);
}

void init(SenvilTranslateBase_ptr self, KorvuEnv_ptr src_env, SenvilNetworkDiscAsync_ptr net,
          SenvilAsync2SyncOpt_ptr options, void (*translate)(SenvilTranslateBase_ptr)) {
  // The base is initialised first and the hooks are assigned after it, so that these assignments
  // are the ones that last.
  senvil_translate_base_init(self, src_env, net, SENVIL_TRANSLATE_OPT(options), true);
  OBJECT(self)->finalize = finalize;
  self->translate = translate;
  self->trans_prop = trans_prop;
  self->is_dst_abstract = not_abstract;
}

}  // namespace

// Construction only stores the hooks; the network is translated when the translate hook is run.
SenvilAsync2Sync_ptr SenvilAsync2Sync_create(KorvuEnv_ptr src_env, SenvilNetworkDiscAsync_ptr net,
                                             SenvilAsync2SyncOpt_ptr options) {
  SenvilAsync2Sync_ptr self = ALLOC(SenvilAsync2Sync_TAG, 1);
  init(SENVIL_TRANSLATE_BASE(self), src_env, net, options, sync_translate);
  return self;
}

void SenvilAsync2Sync_destroy(SenvilAsync2Sync_ptr self) {
  Object_destroy(OBJECT(self), nullptr);
}

SenvilAsync2Stutter_ptr SenvilAsync2Stutter_create(KorvuEnv_ptr src_env,
                                                   SenvilNetworkDiscAsync_ptr net,
                                                   SenvilAsync2SyncOpt_ptr options) {
  SenvilAsync2Stutter_ptr self = ALLOC(SenvilAsync2Stutter_TAG, 1);
  init(SENVIL_TRANSLATE_BASE(self), src_env, net, options, stutter_translate);
  return self;
}

// Destruction goes through the finalize hook set in init, which also frees the object, so the
// pointer must not be used afterwards.
void SenvilAsync2Stutter_destroy(SenvilAsync2Stutter_ptr self) {
  Object_destroy(OBJECT(self), nullptr);
}

// Starts from TRUE and conjoins up to three groups: one constraint per synchronisation, optionally
// the demand that some process moves, and, unless step semantics is chosen, the interleaving rule.
// It reads the source network and the options and builds destination nodes, leaving the
// translation's fields unchanged.
node_ptr SenvilAsync2Sync_encode_sync(SenvilAsync2Sync_ptr self, node_ptr dst_event) {
  SenvilTranslateBase_ptr base = SENVIL_TRANSLATE_BASE(self);
  KorvuEnv_ptr src = base->src_env, dst = base->dst_env;
  ExprMgr_ptr em = wff_env_expr_mgr(dst);
  SenvilNetworkAsync_ptr net = src_net(base);
  auto p = [&](node_ptr n) { return E2E_port_node(src, dst, n); };
  node_ptr out = ExprMgr_true(em);
  for (SenvilSyncIter it = SenvilSyncIter_get_first(net, SENVIL_SYNC_ALL);
       !SenvilSyncIter_is_end(it); it = SenvilSyncIter_get_next(it)) {
    node_ptr sync = SenvilSyncIter_get_sync(it);
    node_ptr p1 = p(senvil_expr_sync_get_p1_name(sync));
    node_ptr p2 = p(senvil_expr_sync_get_p2_name(sync));
    node_ptr c = condition_of(src, dst, sync);
    if (node_get_type(sync) == SYNC) {
      node_ptr t1 = takes(dst, p1, dst_event, p(senvil_expr_strong_sync_get_p1_event(sync)));
      node_ptr t2 = takes(dst, p2, dst_event, p(senvil_expr_strong_sync_get_p2_event(sync)));
      // The equivalence makes both partners move together or not at all. Stating the condition for
      // t1 alone is enough, as t2 implies t1. If p1 takes a and p2 must answer with b, a step with
      // a but without b is excluded.
      out = ExprMgr_and(em, out,
                        ExprMgr_and(em, ExprMgr_iff(em, t1, t2), ExprMgr_implies(em, t1, c)));
    } else if (node_get_type(sync) == WEAK) {
      node_ptr can_do = senvil_expr_weak_sync_get_can_do(sync);
      node_ptr t1 = takes(dst, p1, dst_event, p(senvil_expr_can_do_get_e1(can_do)));
      node_ptr t2 = takes(dst, p2, dst_event, p(senvil_expr_can_do_get_e2(can_do)));
      node_ptr g1 = p(senvil_expr_can_do_get_guard1(can_do));
      node_ptr g2 = p(senvil_expr_can_do_get_guard2(can_do));
      // Each guard belongs to the process of the same number. When p1 takes its event, p2 must
      // join if g2 holds and must stutter if it does not; the same holds with the roles swapped.
      // Both events can thus occur together only when both guards hold. There is no equivalence
      // between t1 and t2 here, so the condition is stated for each of them.
      node_ptr parts[] = {
          ExprMgr_implies(em, ExprMgr_and(em, t1, g2), t2),
          ExprMgr_implies(em, ExprMgr_and(em, t2, g1), t1),
          ExprMgr_implies(em, ExprMgr_and(em, t1, ExprMgr_not(em, g2)),
                          stutters(dst, p2, dst_event)),
          ExprMgr_implies(em, ExprMgr_and(em, t2, ExprMgr_not(em, g1)),
                          stutters(dst, p1, dst_event)),
          ExprMgr_implies(em, t1, c),
          ExprMgr_implies(em, t2, c),
      };
      for (node_ptr part : parts) out = ExprMgr_and(em, out, part);
    } else {
      UTIL_REACHED_INVALID_CODE();
    }
  }
  auto* options = SENVIL_ASYNC2SYNC_OPT(base->options);
  if (SenvilAsync2SyncOpt_is_avoid_stuttering(options)) {
    // The disjunction grows from FALSE and excludes the step in which every named process
    // stutters. The unnamed main process is left out because it has no event by which it could be
    // seen to move.
    node_ptr some = ExprMgr_false(em);
    for (SenvilNetworkIter it = SenvilNetworkIter_get_first(SENVIL_NETWORK(net), SENVIL_NET_NAMED);
         !SenvilNetworkIter_is_end(it); it = SenvilNetworkIter_get_next(it))
      some = ExprMgr_or(
          em, some,
          ExprMgr_not(
              em, stutters(dst, p(SenvilNetworkProcess_get_name(SenvilNetworkIter_get_proc(it))),
                           dst_event)));
    out = ExprMgr_and(em, out, some);
  }
  // Under step semantics, processes that share no event may move in the same step, so the
  // interleaving rule below is left out.
  if (SenvilAsync2SyncOpt_is_step_semantics(options)) return out;
  SymbTable_ptr sst = compile_env_symb_table(src);
  node_ptr src_event = SenvilNetworkAsync_get_event_symbol(net);
  for (SenvilNetworkIter i = SenvilNetworkIter_get_first(SENVIL_NETWORK(net), SENVIL_NET_NAMED);
       !SenvilNetworkIter_is_end(i); i = SenvilNetworkIter_get_next(i)) {
    node_ptr pname = SenvilNetworkProcess_get_name(SenvilNetworkIter_get_proc(i));
    // Collects the moves of other processes in which pname has no part. For P with event a and Q
    // with events b and c, where a and b are synchronised, P gets "Q takes c" and Q gets nothing:
    // when Q takes c, P must stutter.
    node_ptr others = ExprMgr_false(em);
    for (SenvilNetworkIter j = SenvilNetworkIter_get_first(SENVIL_NETWORK(net), SENVIL_NET_NAMED);
         !SenvilNetworkIter_is_end(j); j = SenvilNetworkIter_get_next(j)) {
      node_ptr qname = SenvilNetworkProcess_get_name(SenvilNetworkIter_get_proc(j));
      if (qname == pname) continue;
      node_ptr qvar = sen_vil_utils_get_event_var_from_symbol(src, qname, src_event);
      // The values come from the source type, so the stutter value introduced for the destination
      // is not counted as a move.
      for (node_ptr v = SymbType_get_enum_type_values(SymbTable_get_var_type(sst, qvar));
           v != nullptr; v = cdr(v)) {
        // A shared event is skipped because the synchronisation constraints above already settle
        // what pname does when it occurs.
        if (SenvilNetworkAsync_lookup_shared_event(net, qname, car(v), pname) != nullptr) continue;
        others = ExprMgr_or(em, others, takes(dst, p(qname), dst_event, p(car(v))));
      }
    }
    // With no foreign move collected the premise is FALSE and the implication holds trivially.
    // Otherwise two processes can move in one step only if each one's event is shared with the
    // other.
    out = ExprMgr_and(em, out, ExprMgr_implies(em, others, stutters(dst, p(pname), dst_event)));
  }
  return out;
}

Olist_ptr SenvilAsync2Sync_translate_sync_vec(SenvilAsync2Sync_ptr self, Olist_ptr vector) {
  SenvilTranslateBase_ptr base = SENVIL_TRANSLATE_BASE(self);
  KorvuEnv_ptr src = base->src_env, dst = base->dst_env;
  node_ptr dst_event = sen_vil_utils_get_event_symbol(dst);
  Olist_ptr out = sen_vil_env_utils_sync_vec_change_env(src, dst, vector);
  // The source vector is walked in step with its ported copy, which relies on both having the same
  // length and order. Only the copy is extended; the caller's vector stays as it was.
  Oiter source = Olist_first(vector);
  for (Oiter d = Olist_first(out); !Oiter_is_end(d);
       d = Oiter_next(d), source = Oiter_next(source)) {
    auto* disjunct = static_cast<Olist_ptr>(Oiter_element(d));
    auto* listed = static_cast<Olist_ptr>(Oiter_element(source));
    for (SenvilNetworkIter it =
             SenvilNetworkIter_get_first(SENVIL_NETWORK(src_net(base)), SENVIL_NET_NAMED);
         !SenvilNetworkIter_is_end(it); it = SenvilNetworkIter_get_next(it)) {
      node_ptr name = SenvilNetworkProcess_get_name(SenvilNetworkIter_get_proc(it));
      bool present = false;
      // Presence is tested on the source disjunct, since names are compared by pointer and the
      // iterator yields source names.
      for (Oiter p = Olist_first(listed); !Oiter_is_end(p) && !present; p = Oiter_next(p))
        present = Pair_get_first(static_cast<Pair_ptr>(Oiter_element(p))) == name;
      if (present) continue;
      node_ptr dst_name = E2E_port_node(src, dst, name);
      // With processes P, Q and R, a disjunct that lists only P gains one pair for Q and one for
      // R, each stating that the process stutters. An empty disjunct gains a pair for every named
      // process.
      Olist_append(disjunct, Pair_create(dst_name, stutters(dst, dst_name, dst_event)));
    }
  }
  return out;
}
