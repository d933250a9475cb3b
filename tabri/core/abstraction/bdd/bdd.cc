/*
 * Abstracts BDD machines and cluster lists by conjoining them with the definitions of the
 * predicates and quantifying the unwanted concrete bits. Both entry points take the same path:
 * list the encoder's bits, let init_ctx add a temporary layer and build the definitions, gather
 * clusters, call project, and finish with quit_ctx. The definitions and the image range over
 * variables of the temporary layer, so quit_ctx must come after the last use of either. Results
 * are already BDDs of the abstract manager by then and do not depend on the layer.
 */
#include "tabri/core/abstraction/bdd/bdd.h"

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/compile/compile_env.h"
#include "korvu/core/compile/symb_table/SymbLayer.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/enc/base/BaseEnc.h"
#include "korvu/core/enc/bdd/BddEnc.h"
#include "korvu/core/enc/bool/BoolEnc.h"
#include "korvu/core/enc/enc_env.h"
#include "korvu/core/fsm/FsmBuilder.h"
#include "korvu/core/fsm/bdd/BddFsm.h"
#include "korvu/core/fsm/bdd/FairnessList.h"
#include "korvu/core/fsm/fsm_env.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/set/Set.h"
#include "korvu/core/trans/bdd/BddTrans.h"
#include "korvu/core/trans/bdd/Cluster.h"
#include "korvu/core/trans/bdd/ClusterList.h"
#include "korvu/core/trans/bdd/ClusterOptions.h"
#include "korvu/core/utils/BiMap.h"
#include "korvu/core/utils/NodeList.h"
#include "korvu/core/utils/object.h"
#include "korvu/core/wff/ExprMgr.h"
#include "korvu/core/wff/wff_env.h"
#include "tabri/core/abstraction/abstractionUtils.h"
#include "tabri/core/abstraction/utils/e2e.h"

namespace {

// State of one request, filled by init_ctx and released by quit_ctx. The environments are
// borrowed; the two cluster lists, the cube, the options and the constant are owned.
struct Ctx {
  KorvuEnv_ptr concrete;
  KorvuEnv_ptr abstract;
  ClusterList_ptr definitions;
  ClusterList_ptr next_definitions;
  bdd_ptr quantified;
  ClusterOptions_ptr options;
  bdd_ptr one;
};

// The predicates' abstract variables are declared in the concrete table so
// that the definitions and the result can be BDDs of the concrete encoding.
void init_ctx(Ctx* c, KorvuEnv_ptr concrete, KorvuEnv_ptr abstract, BiMap_ptr predicates,
              NodeList_ptr mirrors, NodeList_ptr vars) {
  SymbTable_ptr st = compile_env_symb_table(concrete);
  BddEnc_ptr enc = enc_env_bdd_encoder(concrete);
  DDMgr_ptr dd = BddEnc_get_dd_manager(enc);
  ExprMgr_ptr em = wff_env_expr_mgr(concrete);
  *c = Ctx{concrete, abstract, nullptr, nullptr, nullptr, nullptr, nullptr};

  SymbLayer_ptr layer = SymbTable_create_layer(st, ABSTRACTION_BDD_LAYER, SYMB_LAYER_POS_DEFAULT);
  NodeList_ptr preds = BiMap_domain(predicates);
  NODE_LIST_FOREACH(preds, it) {
    E2E_declare_from_symbol(compile_env_symb_table(abstract),
                            BiMap_get(predicates, NodeList_get_elem_at(preds, it)), st, layer);
  }
  // The layer goes to the Boolean encoder before the BDD encoder, and quit_ctx withdraws it in the
  // opposite order. Both commits must precede the clustering below, which needs BDD variables for
  // the abstract names.
  BaseEnc_commit_layer(BASE_ENC(KorvuEnv_get_value(concrete, ENV_BOOL_ENCODER)),
                       ABSTRACTION_BDD_LAYER);
  BaseEnc_commit_layer(BASE_ENC(enc), ABSTRACTION_BDD_LAYER);

  // Starting from true means an empty predicate map adds no constraint.
  node_ptr d = ExprMgr_true(em);
  node_ptr d_next = ExprMgr_true(em);
  NODE_LIST_FOREACH(preds, it) {
    node_ptr p = NodeList_get_elem_at(preds, it);
    // A predicate x > 3 mapped to a gives (x > 3) <-> a here and (next(x) > 3) <-> next(a) below.
    // Predicates must speak of the current state only, since make_next would put a second next on
    // one already there.
    node_ptr def = ExprMgr_iff(em, p, E2E_port_node(abstract, concrete, BiMap_get(predicates, p)));
    d = ExprMgr_and(em, def, d);
    d_next = ExprMgr_and(em, abstraction_make_next(concrete, def), d_next);
  }
  FsmBuilder_ptr builder = fsm_env_builder(concrete);
  c->definitions = FsmBuilder_clusterize_expr(builder, enc, d);
  c->next_definitions = FsmBuilder_clusterize_expr(builder, enc, d_next);

  Set_t gone = Set_MakeEmpty();
  NODE_LIST_FOREACH(vars, it) {
    node_ptr v = NodeList_get_elem_at(vars, it);
    // Mirrors survive by staying out of the cube. The abstract variables survive because vars was
    // listed before they were declared.
    if (!NodeList_belongs_to(mirrors, v)) gone = Set_AddMember(gone, v);
  }
  c->quantified = BddEnc_get_vars_cube(enc, gone, 15);
  Set_ReleaseSet(gone);
  c->options = ClusterOptions_create(node_env_options(concrete));
  c->one = bdd_true(dd);
}

void quit_ctx(Ctx* c, NodeList_ptr vars) {
  SymbTable_ptr st = compile_env_symb_table(c->concrete);
  BddEnc_ptr enc = enc_env_bdd_encoder(c->concrete);
  DDMgr_ptr dd = BddEnc_get_dd_manager(enc);
  // BDDs over the layer's variables are released while the encoder still has the layer.
  bdd_free(dd, c->one);
  ClusterOptions_destroy(c->options);
  bdd_free(dd, c->quantified);
  ClusterList_destroy(c->next_definitions);
  ClusterList_destroy(c->definitions);
  BaseEnc_remove_layer(BASE_ENC(enc), ABSTRACTION_BDD_LAYER);
  BaseEnc_remove_layer(BASE_ENC(KorvuEnv_get_value(c->concrete, ENV_BOOL_ENCODER)),
                       ABSTRACTION_BDD_LAYER);
  SymbTable_remove_layer(st, SymbTable_get_layer(st, ABSTRACTION_BDD_LAYER));
  // The list comes from the entry point but is destroyed here, so callers must not touch it after
  // quit_ctx.
  NodeList_destroy(vars);
}

// The cluster has to hold its own reference to b: callers free theirs straight after this call.
void append(ClusterList_ptr list, DDMgr_ptr dd, bdd_ptr b) {
  Cluster_ptr c = Cluster_create(dd);
  Cluster_set_trans(c, dd, b);
  ClusterList_append_cluster(list, c);
}

// Gives the list fresh clusters over the same BDDs. project destroys the list it receives, while
// the definitions are needed again for the transition relation and belong to the context until
// quit_ctx.
void append_copies(ClusterList_ptr list, DDMgr_ptr dd, ClusterList_ptr from) {
  for (ClusterListIterator_ptr it = ClusterList_begin(from); !ClusterListIterator_is_end(it);
       it = ClusterListIterator_next(it)) {
    bdd_ptr b = Cluster_get_trans(ClusterList_get_cluster(from, it));
    append(list, dd, b);
    bdd_free(dd, b);
  }
}

// The existential projection of the clusters' conjunction (consumed) on
// the kept bits, ported into the abstract encoding.
bdd_ptr project(const Ctx& c, ClusterList_ptr clusters) {
  DDMgr_ptr dd = BddEnc_get_dd_manager(enc_env_bdd_encoder(c.concrete));
  // Merging yields a separate list, so the input can go at once.
  ClusterList_ptr merged = ClusterList_apply_threshold(clusters, c.options);
  ClusterList_destroy(clusters);
  // The schedule lets a bit be quantified as soon as no remaining cluster mentions it, which keeps
  // intermediate BDDs smaller than conjoining everything first.
  ClusterList_build_schedule(merged, c.quantified, c.one);
  // Starting from true puts no restriction on the states, so the image is just the projection.
  // With clusters x and x <-> a, quantifying x leaves a.
  bdd_ptr image = ClusterList_get_image_state(merged, c.one);
  ClusterList_destroy(merged);
  bdd_ptr result = E2E_port_bdd(c.concrete, c.abstract, image);
  bdd_free(dd, image);
  return result;
}

}  // namespace

BddFsm_ptr Abstraction_Bdd_bddfsm_from_bddfsm(KorvuEnv_ptr concrete, KorvuEnv_ptr abstract,
                                              BiMap_ptr predicates, NodeList_ptr mirrors,
                                              BddFsm_ptr fsm) {
  BddEnc_ptr enc = enc_env_bdd_encoder(concrete);
  DDMgr_ptr dd = BddEnc_get_dd_manager(enc);
  DDMgr_ptr abs_dd = BddEnc_get_dd_manager(enc_env_bdd_encoder(abstract));
  // Must run before init_ctx: afterwards the encoder would also list the abstract variables, and
  // they would be quantified away with the concrete bits.
  NodeList_ptr vars = abstraction_get_vars_of_bddenc(enc);
  Ctx c;
  init_ctx(&c, concrete, abstract, predicates, mirrors, vars);

  bdd_ptr invar = BddFsm_get_state_constraints(fsm);
  bdd_ptr input = BddFsm_get_input_constraints(fsm);

  ClusterList_ptr init_list = ClusterList_create(dd);
  bdd_ptr init = BddFsm_get_init(fsm);
  append(init_list, dd, init);
  bdd_free(dd, init);
  // The invariant joins the initial states, so an abstract initial state needs a concrete one that
  // satisfies both.
  append(init_list, dd, invar);
  append_copies(init_list, dd, c.definitions);
  bdd_ptr abs_init = project(c, init_list);

  // The list is treated as this function's own: it is extended below and destroyed by project.
  ClusterList_ptr trans_list = BddTrans_get_clusterlist(BddFsm_get_trans(fsm));
  append(trans_list, dd, invar);
  // With the invariant on both sides, an abstract transition stands for a concrete step whose
  // source and target both satisfy it.
  bdd_ptr next_invar = BddEnc_state_var_to_next_state_var(enc, invar);
  append(trans_list, dd, next_invar);
  bdd_free(dd, next_invar);
  append(trans_list, dd, input);
  append_copies(trans_list, dd, c.definitions);
  append_copies(trans_list, dd, c.next_definitions);
  bdd_ptr abs_trans = project(c, trans_list);
  bdd_free(dd, input);
  bdd_free(dd, invar);

  // Both fairness lists are new, empty and consumed by the call; fairness of the concrete machine
  // is not carried over. The two BDDs stay ours and are freed next.
  BddFsm_ptr result = abstraction_bddfsm_from_bdd(
      abstract, abs_init, abs_trans, JusticeList_create(abs_dd), CompassionList_create(abs_dd));
  bdd_free(abs_dd, abs_trans);
  bdd_free(abs_dd, abs_init);
  quit_ctx(&c, vars);
  return result;
}

bdd_ptr Abstraction_Bdd_bdd_from_clusterlist(KorvuEnv_ptr concrete, KorvuEnv_ptr abstract,
                                             BiMap_ptr predicates, NodeList_ptr mirrors,
                                             ClusterList_ptr clusters) {
  DDMgr_ptr dd = BddEnc_get_dd_manager(enc_env_bdd_encoder(concrete));
  NodeList_ptr vars = abstraction_get_vars_of_bddenc(enc_env_bdd_encoder(concrete));
  Ctx c;
  init_ctx(&c, concrete, abstract, predicates, mirrors, vars);
  // project consumes its list, so the caller's clusters are copied first. Only the current-state
  // definitions are added here.
  ClusterList_ptr list = ClusterList_copy(clusters);
  append_copies(list, dd, c.definitions);
  bdd_ptr result = project(c, list);
  quit_ctx(&c, vars);
  return result;
}

void Abstraction_Bdd_get_default(KorvuEnv_ptr) {}
void Abstraction_Bdd_get_opts(KorvuEnv_ptr) {}
