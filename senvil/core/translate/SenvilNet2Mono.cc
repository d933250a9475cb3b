/*
 * Flattens a network of discrete processes into one expression state machine in a destination
 * environment. The translate hook copies the symbol table first, then ports the processes'
 * machines one by one and folds them into a running product; with disjunctive partitioning that
 * product is an intermediate, replaced by the machine partition builds from it. The translation
 * owns the resulting machine even when the destination environment also points to it, so finalize
 * unhooks it there before tearing down the base.
 */
#include "senvil/core/translate/SenvilNet2Mono.h"

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/compile/FlatHierarchy.h"
#include "korvu/core/compile/compile_env.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/fsm/sexp/SexpFsm.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/prob/prop/Prop.h"
#include "korvu/core/utils/Tuples.h"
#include "korvu/core/utils/util.h"
#include "korvu/core/wff/ExprMgr.h"
#include "korvu/core/wff/wff_env.h"
#include "senvil/core/network/SenvilNetwork.h"
#include "senvil/core/translate/SenvilTranslateBase_private.h"
#include "senvil/core/translate/SenvilTranslateMap.h"
#include "senvil/core/translate/SenvilTranslateOpt.h"
#include "senvil/core/translate/senvilTranslateUtils.h"
#include "senvil/core/utils/SenvilEnvUtils.h"
#include "senvil/core/utils/senvilExprUtils.h"
#include "senvil/core/utils/senvilFlagsUtils.h"
#include "tabri/core/abstraction/utils/e2e.h"

struct SenvilNet2Mono_TAG {
  SenvilTranslateBase_TAG parent;
  Olist_ptr sync_vector;  // owned copy, or null
};

namespace {

// A hierarchy holds null for a section without constraints; reading it as TRUE lets partition
// conjoin sections without testing each.
node_ptr or_true(KorvuEnv_ptr env, node_ptr e) {
  return e == nullptr ? ExprMgr_true(wff_env_expr_mgr(env)) : e;
}

// The process's machine rebuilt over the destination table.
SexpFsm_ptr copy_process(SenvilTranslateBase_ptr self, SenvilNetworkProcess_ptr proc) {
  KorvuEnv_ptr src = self->src_env, dst = self->dst_env;
  FlatHierarchy_ptr from =
      SexpFsm_get_hierarchy(SenvilNetworkProcDisc_get_fsm(SENVIL_NETWORK_PROC_DISC(proc)));
  sen_vil_translate_utils_has_unsup_section(src, from, "NET2MONO");
  FlatHierarchy_ptr h = FlatHierarchy_create(compile_env_symb_table(dst));
  node_ptr yes = ExprMgr_true(wff_env_expr_mgr(dst));
  node_ptr init = E2E_port_node(src, dst, FlatHierarchy_get_init(from));
  node_ptr invar = E2E_port_node(src, dst, FlatHierarchy_get_invar(from));
  node_ptr trans = E2E_port_node(src, dst, FlatHierarchy_get_trans(from));
  // Null and TRUE both mean no constraint, so neither is added. The pointer comparison relies on
  // TRUE being one shared node per expression manager.
  if (init != nullptr && init != yes) FlatHierarchy_add_init(h, init);
  if (invar != nullptr && invar != yes) FlatHierarchy_add_invar(h, invar);
  if (trans != nullptr && trans != yes) FlatHierarchy_add_trans(h, trans);
  FlatHierarchy_set_assign(
      h, sen_vil_translate_utils_copy_assign_list(src, dst, FlatHierarchy_get_assign(from),
                                                  sen_vil_translate_utils_copy_assign));
  sen_vil_translate_utils_copy_justice(src, dst, node_env_node_mgr(dst), from, h);
  Set_t vars = E2E_port_node_set(src, dst, SenvilNetworkProcess_get_proc_vars(proc));
  sen_vil_translate_utils_declare_hierarchy_vars(dst, h, vars);
  Set_ReleaseSet(vars);
  sen_vil_translate_utils_calc_var_cons(h);
  SexpFsm_ptr fsm = SexpFsm_create(h, FlatHierarchy_get_vars(h));
  FlatHierarchy_destroy(h);
  return fsm;
}

// init(e) wrappers removed, definitions read as equalities.
node_ptr remove_init(KorvuEnv_ptr env, node_ptr e) {
  if (e == nullptr) return nullptr;
  switch (node_get_type(e)) {
    // Leaves end the recursion: their car holds a payload, such as the integer of a NUMBER, and
    // descending would read it as a node.
    case FAILURE:
    case TRUE:
    case FALSE:
    case ATOM:
    case NUMBER:
    case NUMBER_UNSIGNED_WORD:
    case NUMBER_SIGNED_WORD:
    case NUMBER_FRAC:
    case NUMBER_REAL:
    case NUMBER_EXP:
      return e;
    case SMALLINIT:
      return remove_init(env, car(e));
    // An assignment init(x) := 0 arrives as EQDEF over SMALLINIT(x) and 0 and leaves as x = 0: the
    // recursive call strips the wrapper, then the equality joins both sides.
    case EQDEF:
      return ExprMgr_equal(wff_env_expr_mgr(env), remove_init(env, car(e)),
                           remove_init(env, cdr(e)), nullptr);
    default:
      return NodeMgr_find_node(node_env_node_mgr(env), node_get_type(e), remove_init(env, car(e)),
                               remove_init(env, cdr(e)));
  }
}

// One disjunct per global move of the vector, each inlined.
SexpFsm_ptr partition(SenvilNet2Mono_ptr self, SexpFsm_ptr product) {
  SenvilTranslateBase_ptr base = SENVIL_TRANSLATE_BASE(self);
  KorvuEnv_ptr dst = base->dst_env;
  ExprMgr_ptr em = wff_env_expr_mgr(dst);
  SymbTable_ptr st = compile_env_symb_table(dst);
  Olist_ptr vector = sen_vil_env_utils_sync_vec_change_env(base->src_env, dst, self->sync_vector);
  FlatHierarchy_ptr from = SexpFsm_get_hierarchy(product);
  // The new hierarchy gets no separate invariant, so it is folded into the other formulas. With
  // init I, invariant V and transition T, init becomes I & V and the common transition T & V &
  // next(V), which constrains the first state and both ends of a step.
  node_ptr invar = or_true(dst, FlatHierarchy_get_invar(from));
  node_ptr init =
      remove_init(dst, ExprMgr_and(em, or_true(dst, FlatHierarchy_get_init(from)), invar));
  node_ptr trans = remove_init(
      dst, ExprMgr_and(em, ExprMgr_and(em, or_true(dst, FlatHierarchy_get_trans(from)), invar),
                       ExprMgr_next(em, invar, st)));
  // FALSE is neutral for the disjunction; a vector without entries therefore leaves no transition
  // at all.
  node_ptr moves = ExprMgr_false(em);
  for (Oiter d = Olist_first(vector); !Oiter_is_end(d); d = Oiter_next(d)) {
    // A vector entry is a list of pairs whose second parts are expressions to conjoin. With
    // entries {e1, e2} and {e3} and common transition T, the loop yields (T & e1 & e2) | (T & e3);
    // an entry without pairs contributes T alone.
    node_ptr move = trans;
    auto* disjunct = static_cast<Olist_ptr>(Oiter_element(d));
    for (Oiter p = Olist_first(disjunct); !Oiter_is_end(p); p = Oiter_next(p))
      move = ExprMgr_and(
          em, move,
          static_cast<node_ptr>(Pair_get_second(static_cast<Pair_ptr>(Oiter_element(p)))));
    moves = ExprMgr_or(em, moves, sen_vil_utils_inline_expr(st, move));
  }
  sen_vil_utils_destroy_sync_vector(vector);
  FlatHierarchy_ptr h = FlatHierarchy_create(st);
  FlatHierarchy_add_init(h, init);
  // Built directly through the node manager, so the transition has the fixed shape AND(moves,
  // TRUE) with the whole disjunction as its left operand.
  FlatHierarchy_add_trans(h,
                          NodeMgr_find_node(node_env_node_mgr(dst), AND, moves, ExprMgr_true(em)));
  FlatHierarchy_set_invarspec(h, FlatHierarchy_get_invarspec(from));
  FlatHierarchy_set_justice(h, FlatHierarchy_get_justice(from));
  // The product's variables are declared here: a machine over no variable
  // would encode nothing of the model.
  sen_vil_translate_utils_declare_hierarchy_vars(dst, h, SexpFsm_get_vars(product));
  SexpFsm_ptr out = SexpFsm_create(h, FlatHierarchy_get_vars(h));
  FlatHierarchy_destroy(h);
  return out;
}

void translate(SenvilTranslateBase_ptr self) {
  KorvuEnv_ptr src = self->src_env, dst = self->dst_env;
  SymbTable_set_default_layers_class_name(
      compile_env_symb_table(dst),
      SymbTable_get_default_layers_class_name(compile_env_symb_table(src)));
  // The destination table must hold the symbols before copy_process ports expressions and declares
  // variables over it. The returned set is not used, hence released at once.
  Set_ReleaseSet(E2E_copy_table(compile_env_symb_table(src), compile_env_symb_table(dst),
                                Set_MakeEmpty(), Set_MakeEmpty(), true));
  SymbTableIter it;
  SymbTable_ptr sst = compile_env_symb_table(src);
  for (SymbTable_gen_iter(sst, &it, STT_ALL); !SymbTable_iter_is_end(sst, &it);
       SymbTable_iter_next(sst, &it)) {
    node_ptr symbol = SymbTable_iter_get_symbol(sst, &it);
    SenvilTranslateMap_add_symb_bijection(self->map, symbol, E2E_port_node(src, dst, symbol));
  }
  SexpFsm_ptr product = nullptr;
  for (SenvilNetworkIter p =
           SenvilNetworkIter_get_first(SENVIL_NETWORK(self->src_model), SENVIL_NET_ALL);
       !SenvilNetworkIter_is_end(p); p = SenvilNetworkIter_get_next(p)) {
    SexpFsm_ptr fsm = copy_process(self, SenvilNetworkIter_get_proc(p));
    // The first machine is taken over as the accumulator, so it is not destroyed here. With three
    // processes, the second and third are then applied to it in turn and freed.
    if (product == nullptr) {
      product = fsm;
    } else {
      SexpFsm_apply_synchronous_product(product, fsm);
      SexpFsm_destroy(fsm);
    }
  }
  // A network without processes still yields a machine, one over no variables, so dst_model is not
  // left null.
  if (product == nullptr) {
    FlatHierarchy_ptr empty = FlatHierarchy_create(compile_env_symb_table(dst));
    product = SexpFsm_create(empty, FlatHierarchy_get_vars(empty));
    FlatHierarchy_destroy(empty);
  }
  // Without partitioning the product itself becomes the destination model and passes to the
  // translation, so this path must not destroy it.
  if (!SenvilNet2MonoOpt_is_disj_partitioning(SENVIL_NET2MONO_OPT(self->options))) {
    self->dst_model = product;
    return;
  }
  self->dst_model = partition(SENVIL_NET2MONO(self), product);
  SexpFsm_destroy(product);
}

Prop_ptr trans_prop(SenvilTranslateBase_ptr self, Prop_ptr prop) {
  // A property translated before is handed back as it is, so asking again does not make a second
  // copy.
  Prop_ptr known = senvil_translate_base_known_prop(self, prop);
  return known != nullptr ? known : senvil_translate_base_copy_prop(self, prop);
}

bool not_abstract(SenvilTranslateBase_ptr) {
  return false;
}

void finalize(Object_ptr object, void*) {
  auto* self = SENVIL_NET2MONO(object);
  SenvilTranslateBase_ptr base = SENVIL_TRANSLATE_BASE(self);
  if (self->sync_vector != nullptr) sen_vil_utils_destroy_sync_vector(self->sync_vector);
  // The environment must not destroy the machine the translation owns.
  if (base->dst_env != nullptr && KorvuEnv_has_value(base->dst_env, ENV_SEXP_FSM))
    KorvuEnv_remove_value(base->dst_env, ENV_SEXP_FSM);
  // Has to follow the removal above, which still reads dst_env.
  senvil_translate_base_deinit(base);
  FREE(self);
}

}  // namespace

SenvilNet2Mono_ptr SenvilNet2Mono_create(KorvuEnv_ptr src_env, SenvilNetworkDiscSync_ptr net,
                                         SenvilNet2MonoOpt_ptr options, Olist_ptr sync_vector) {
  SenvilNet2Mono_ptr self = ALLOC(SenvilNet2Mono_TAG, 1);
  SenvilTranslateBase_ptr base = SENVIL_TRANSLATE_BASE(self);
  senvil_translate_base_init(base, src_env, net, SENVIL_TRANSLATE_OPT(options), true);
  OBJECT(self)->finalize = finalize;
  base->translate = translate;
  base->trans_prop = trans_prop;
  base->is_dst_abstract = not_abstract;
  self->sync_vector =
      sync_vector == nullptr ? nullptr : sen_vil_utils_copy_sync_vector(sync_vector);
  return self;
}

void SenvilNet2Mono_destroy(SenvilNet2Mono_ptr self) {
  Object_destroy(OBJECT(self), nullptr);
}
