/*
 * Builds finite-state machines in two stages: first a machine of expressions from a flattened
 * model, then a BDD machine from that one and an encoding. For the second stage the variable
 * layers are committed, the per-variable transition conditions are joined in a chosen order, and
 * the conjunction is split into clusters that form the transition relation. Fairness lists and the
 * remaining sections are then translated and handed over with the relation. Errors can unwind the
 * build midway, so intermediate BDDs and finished parts sit in guards. A separate entry point
 * clusters a single expression after removing repeated conjuncts.
 */
#include "korvu/core/fsm/FsmBuilder.h"

#include "korvu/core/fsm/sexp/SexpFsm_private.h"

#include <cerrno>
#include <cstdio>
#include <vector>

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/compile/FlatHierarchy.h"
#include "korvu/core/compile/compileUtil.h"
#include "korvu/core/compile/dependency/FormulaDependency.h"
#include "korvu/core/compile/symb_table/SymbLayer.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/enc/base/BoolEncClient.h"
#include "korvu/core/enc/bdd/BddEnc.h"
#include "korvu/core/enc/bool/BoolEnc.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/node/node_kinds.h"
#include "korvu/core/node/printers/MasterPrinter.h"
#include "korvu/core/opt/opt.h"
#include "korvu/core/parser/ParserIdList.h"
#include "korvu/core/trans/bdd/BddTrans.h"
#include "korvu/core/trans/bdd/ClusterOptions.h"
#include "korvu/core/utils/EnvObject_private.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/Logger.h"
#include "korvu/core/utils/StreamMgr.h"
#include "korvu/core/utils/assoc.h"
#include "korvu/core/wff/ExprMgr.h"
#include "korvu/core/wff/wff_env.h"

// The three caches of built machines are looked up by identity of the
// model; nothing stores into them, so every request builds a new machine
// (the sound choice: a cached machine could outlive the encoding it was
// built on). They are kept, empty, as the record describes.
struct FsmBuilder_TAG {
  EnvObject_TAG parent;
  // Only filled during FsmBuilder_clusterize_expr, which empties it before and after use.
  hash_ptr simplification_hash;  // seen expressions of the duplicate removal
  hash_ptr bdd_fsms;
  hash_ptr sexp_fsms;
  hash_ptr bool_fsms;
};

namespace {

KorvuEnv_ptr env_of(const FsmBuilder_ptr self) {
  return EnvObject_get_environment(ENV_OBJECT(self));
}
OptsHandler_ptr opts_of(const FsmBuilder_ptr self) {
  return node_env_options(env_of(self));
}
Logger_ptr logger_of(const FsmBuilder_ptr self) {
  return node_env_logger(env_of(self));
}
ErrorMgr_ptr errors_of(const FsmBuilder_ptr self) {
  return node_env_error_mgr(env_of(self));
}
ExprMgr_ptr exprs_of(const FsmBuilder_ptr self) {
  return wff_env_expr_mgr(env_of(self));
}

// Runs through Object_destroy. It frees the tables themselves and takes the base part down before
// the record is deleted.
void fsm_builder_finalize(Object_ptr object, void*) {
  FsmBuilder_ptr self = FSM_BUILDER(object);
  free_assoc(self->simplification_hash);
  free_assoc(self->bdd_fsms);
  free_assoc(self->sexp_fsms);
  free_assoc(self->bool_fsms);
  env_object_deinit(ENV_OBJECT(self));
  delete self;
}

}  // namespace

// A copy of the hierarchy whose sections are cleared: the machine's
// conditions then come from the per-variable constraints only.
FlatHierarchy_ptr fsm_builder_machine_hierarchy(FlatHierarchy_ptr fh) {
  FlatHierarchy_calculate_vars_constraints(fh);
  FlatHierarchy_ptr copy = FlatHierarchy_copy(fh);
  FlatHierarchy_set_init(copy, nullptr);
  FlatHierarchy_set_invar(copy, nullptr);
  FlatHierarchy_set_trans(copy, nullptr);
  FlatHierarchy_set_input(copy, nullptr);
  return copy;
}

namespace {

// Makes the encoding know the variables by committing their layers. Variables without a layer and
// layers already present are skipped, so a second call for the same set commits nothing.
void commit_layers_of_vars(BddEnc_ptr enc, const Set_t vars) {
  SymbTable_ptr st = BaseEnc_get_symb_table(BASE_ENC(enc));
  BaseEnc_ptr bool_enc = BASE_ENC(BoolEncClient_get_bool_enc(BOOL_ENC_CLIENT(enc)));
  for (Set_Iterator_t it = Set_GetFirstIter(vars); !Set_IsEndIter(it); it = Set_GetNextIter(it)) {
    SymbLayer_ptr layer = SymbTable_variable_get_layer(st, Set_GetMember(vars, it));
    if (layer == nullptr) continue;
    const char* name = SymbLayer_get_name(layer);
    if (BaseEnc_layer_occurs(BASE_ENC(enc), name)) continue;
    // The BDD encoding needs the layer's bits from the Boolean encoding.
    if (!BaseEnc_layer_occurs(bool_enc, name)) BaseEnc_commit_layer(bool_enc, name);
    BaseEnc_commit_layer(BASE_ENC(enc), name);
  }
}

// The machine's variables in the order the transition relation follows.
Set_t ordered_vars(const FsmBuilder_ptr self, const SexpFsm_ptr sexp_fsm, BddEnc_ptr enc) {
  SymbTable_ptr st = SexpFsm_get_symb_table(sexp_fsm);
  OptsHandler_ptr opts = opts_of(self);
  NodeList_ptr vars = SexpFsm_get_vars_list(sexp_fsm);
  if (!opt_trans_order_file(opts)) {
    if (opt_verbose_level_gt(opts, 1)) {
      Logger_log(logger_of(self), "Reading the trans variable ordering from the BDD encoder\n");
    }
    NodeList_ptr order = BddEnc_get_var_ordering(enc, 0);
    Set_t result = Compile_make_sorted_vars_list_from_order(st, vars, order);
    NodeList_destroy(order);
    return result;
  }
  const char* file_name = get_trans_order_file(opts);
  if (opt_verbose_level_gt(opts, 1)) {
    Logger_log(logger_of(self), "Reading the trans variable ordering from file '%s'\n", file_name);
  }
  ErrorMgr_refuse_directory(errors_of(self), file_name);
  FILE* file = fopen(file_name, "r");
  if (file == nullptr) {
    StreamMgr_print_error(node_env_streams(env_of(self)),
                          "While opening the specified trans ordering file:\n");
    ErrorMgr_error_file_not_found(errors_of(self), file_name);
  }
  ParserIdList_ptr reader = ParserIdList_create(env_of(self));
  // An error while parsing comes back as false, so the file is closed and the reader destroyed
  // before the program exits.
  const bool parsed =
      ErrorMgr_protect(errors_of(self), [&] { ParserIdList_parse_from_file(reader, file); });
  fclose(file);
  if (!parsed) {
    ParserIdList_destroy(reader);
    ErrorMgr_korvu_exit(errors_of(self), 1);
  }
  Set_t result =
      Compile_make_sorted_vars_list_from_order(st, vars, ParserIdList_get_id_list(reader));
  ParserIdList_destroy(reader);
  return result;
}

// Looks at the variables the transition expression really depends on, before a BDD is built for
// it. Names for which the table gives no type are passed over.
void check_trans_vars(const FsmBuilder_ptr self, SymbTable_ptr st, node_ptr trans) {
  Set_t deps = Formula_GetDependencies(st, trans, nullptr);
  for (Set_Iterator_t it = Set_GetFirstIter(deps); !Set_IsEndIter(it); it = Set_GetNextIter(it)) {
    SymbType_ptr type = SymbTable_get_var_type(st, Set_GetMember(deps, it));
    if (type != nullptr && (SymbType_is_infinite_precision(type) || SymbType_is_array(type))) {
      // The error call leaves this function, so the set has to be released first.
      Set_ReleaseSet(deps);
      ErrorMgr_rpterr(errors_of(self),
                      "Impossible to build a BDD FSM with infinite precision variables");
    }
  }
  Set_ReleaseSet(deps);
}

// The caller keeps its own reference to relation and still has to free it.
void append_cluster(ClusterList_ptr list, DDMgr_ptr dd, bdd_ptr relation) {
  Cluster_ptr c = Cluster_create(dd);
  Cluster_set_trans(c, dd, relation);
  ClusterList_append_cluster(list, c);
}

// One cluster per conjunct whose BDD is new; TRUE conjuncts add nothing.
class ClusteringWalk {
 public:
  ClusteringWalk(FsmBuilder_ptr builder, BddEnc_ptr enc, ClusterList_ptr list)
      : builder_(builder),
        enc_(enc),
        dd_(BddEnc_get_dd_manager(enc)),
        list_(list),
        used_(new_assoc()) {}
  // Each table entry holds one reference, with the BDD as both key and value, so it is freed once,
  // through the key.
  ~ClusteringWalk() {
    st_generator* gen = st_init_gen(used_);
    void* key;
    void* value;
    while (st_gen(gen, &key, &value)) bdd_free(dd_, static_cast<bdd_ptr>(key));
    st_free_gen(gen);
    free_assoc(used_);
  }

  // Descends through AND nodes, left before right, so clusters follow the order of the conjuncts.
  // The flag in_conjunction tells whether e stands below an AND. For x & (TRUE & x) the first x
  // gives a cluster, TRUE gives none and the second x is found in used_.
  void walk(node_ptr e, bool in_conjunction) {
    if (e == nullptr) return;
    // Lets an error raised while this expression is encoded refer to its line.
    korvu_yylineno = node_get_lineno(e);
    if (node_get_type(e) == AND) {
      walk(car(e), true);
      walk(cdr(e), true);
      // Only the outermost AND gets here with the flag unset. If its conjuncts left the list
      // empty, a single TRUE cluster stands for the whole conjunction.
      if (!in_conjunction && ClusterList_length(list_) == 0) {
        if (opt_verbose_level_gt(opts_of(builder_), 2)) {
          Logger_log(logger_of(builder_), "FsmBuilder: created cluster for expression: True\n");
        }
        bdd_ptr one = bdd_true(dd_);
        append_cluster(list_, dd_, one);
        bdd_free(dd_, one);
      }
      return;
    }
    bdd_ptr b = BddEnc_expr_to_bdd(enc_, e, nullptr);
    // Equivalent expressions have the same BDD within one manager, so this also catches conjuncts
    // that are written differently, such as p -> q and !p | q. The new reference is given back, as
    // the table already has one.
    if (find_assoc(used_, b) != nullptr) {
      bdd_free(dd_, b);
      return;
    }
    // A TRUE that is the whole expression still gets its cluster; only a TRUE inside a conjunction
    // is dropped.
    if (!(in_conjunction && bdd_is_true(dd_, b))) {
      append_cluster(list_, dd_, b);
      OptsHandler_ptr opts = opts_of(builder_);
      Logger_ptr logger = logger_of(builder_);
      if (opt_verbose_level_gt(opts, 3)) {
        Logger_log(logger, "FsmBuilder: created cluster for expression");
        if (opt_verbose_level_gt(opts, 5)) {
          Logger_nlog(logger, node_env_wff_printer(env_of(builder_)), ": %N", e);
        }
        Logger_log(logger, "\n");
      }
    }
    insert_assoc(used_, b, b);  // the table keeps the reference
  }

 private:
  FsmBuilder_ptr builder_;
  BddEnc_ptr enc_;
  DDMgr_ptr dd_;
  ClusterList_ptr list_;
  hash_ptr used_;
};

// Conjuncts already met become TRUE; each sub-expression is recorded after
// its operands.
node_ptr remove_duplicates(FsmBuilder_ptr self, node_ptr e) {
  if (e == nullptr || find_assoc(self->simplification_hash, e) != nullptr) {
    return ExprMgr_true(exprs_of(self));
  }
  node_ptr result = e;
  if (node_get_type(e) == AND) {
    node_ptr left = remove_duplicates(self, car(e));
    node_ptr right = remove_duplicates(self, cdr(e));
    result = ExprMgr_and(exprs_of(self), left, right);
  }
  // The original node is recorded, not the simplified one, because later lookups are made with
  // original nodes.
  insert_assoc(self->simplification_hash, e, e);
  return result;
}

// Releases what it holds when an error unwinds the build.
struct BddsGuard {
  DDMgr_ptr dd;
  std::vector<bdd_ptr> bdds;
  // Runs on normal exit too, so a BDD placed here must not also be freed by hand.
  ~BddsGuard() {
    for (bdd_ptr b : bdds) bdd_free(dd, b);
  }
};

// Destroys the list on success as well, once the relation has been made from it.
struct ClusterListGuard {
  ClusterList_ptr list;
  ~ClusterListGuard() { ClusterList_destroy(list); }
};

// Destroys a part of the machine unless the machine has taken it over: an
// error while a later part is built (a case without a matching branch, say)
// then frees the parts built before it.
template <typename T>
class PartGuard {
 public:
  PartGuard(T part, void (*destroy)(T)) : part_(part), destroy_(destroy) {}
  ~PartGuard() {
    if (part_ != nullptr) destroy_(part_);
  }
  // Two guards on one part would destroy it twice, so copying is ruled out.
  PartGuard(const PartGuard&) = delete;
  PartGuard& operator=(const PartGuard&) = delete;
  T get() const { return part_; }
  // Hands the part to the caller and forgets it, which keeps the destructor from destroying it.
  T release() {
    T part = part_;
    part_ = nullptr;
    return part;
  }

 private:
  T part_;
  void (*destroy_)(T);
};

// Gives Object_destroy the one-argument, typed form that PartGuard expects.
template <typename List>
void destroy_list(List list) {
  Object_destroy(OBJECT(list), nullptr);
}

// Translates the conditions in list order; a null list gives an empty justice list. The guard
// destroys the half-filled list if a condition cannot be encoded.
JusticeList_ptr justice_of(BddEnc_ptr enc, node_ptr list) {
  DDMgr_ptr dd = BddEnc_get_dd_manager(enc);
  PartGuard<JusticeList_ptr> result(JusticeList_create(dd), destroy_list);
  for (node_ptr l = list; l != nullptr; l = cdr(l)) {
    bdd_ptr p = BddEnc_expr_to_bdd(enc, car(l), nullptr);
    JusticeList_append_p(result.get(), p);
    bdd_free(dd, p);
  }
  return result.release();
}

CompassionList_ptr compassion_of(BddEnc_ptr enc, node_ptr list) {
  DDMgr_ptr dd = BddEnc_get_dd_manager(enc);
  PartGuard<CompassionList_ptr> result(CompassionList_create(dd), destroy_list);
  for (node_ptr l = list; l != nullptr; l = cdr(l)) {
    bdd_ptr p = BddEnc_expr_to_bdd(enc, car(car(l)), nullptr);
    // Building q can raise an error, so p is guarded first. The guard also frees p at the end of
    // each round, while q is freed by hand after the append.
    const BddsGuard first{dd, {p}};
    bdd_ptr q = BddEnc_expr_to_bdd(enc, cdr(car(l)), nullptr);
    CompassionList_append_p_q(result.get(), p, q);
    bdd_free(dd, q);
  }
  return result.release();
}

// A missing section puts no restriction on the machine and so becomes TRUE. Either way the caller
// owns the reference.
bdd_ptr section_bdd(BddEnc_ptr enc, node_ptr e) {
  if (e == nullptr) return bdd_true(BddEnc_get_dd_manager(enc));
  return BddEnc_expr_to_bdd(enc, e, nullptr);
}

}  // namespace

FsmBuilder_ptr FsmBuilder_create(KorvuEnv_ptr env) {
  FsmBuilder_ptr self = new FsmBuilder_TAG();
  env_object_init(ENV_OBJECT(self), env);
  // Destroying the object reaches the builder's own cleanup through this pointer.
  OBJECT(self)->finalize = fsm_builder_finalize;
  self->simplification_hash = new_assoc();
  self->bdd_fsms = new_assoc();
  self->sexp_fsms = new_assoc();
  self->bool_fsms = new_assoc();
  return self;
}

void FsmBuilder_destroy(FsmBuilder_ptr self) {
  Object_destroy(OBJECT(self), nullptr);
}

// Computes the per-variable constraints on the caller's hierarchy as a side effect. The cleared
// copy serves only the construction and is destroyed here.
SexpFsm_ptr FsmBuilder_create_scalar_sexp_fsm(const FsmBuilder_ptr,
                                              FlatHierarchy_ptr flat_hierarchy, const Set_t vars) {
  FlatHierarchy_ptr copy = fsm_builder_machine_hierarchy(flat_hierarchy);
  SexpFsm_ptr result = SexpFsm_create(copy, vars);
  FlatHierarchy_destroy(copy);
  return result;
}

BddFsm_ptr FsmBuilder_create_bdd_fsm(const FsmBuilder_ptr self, BddEnc_ptr enc,
                                     const SexpFsm_ptr sexp_fsm, const TransType trans_type) {
  // Must come before the cubes are taken from the encoding, so that they cover the variables of
  // newly committed layers.
  commit_layers_of_vars(enc, SexpFsm_get_vars(sexp_fsm));
  const BddsGuard cubes{BddEnc_get_dd_manager(enc),
                        {BddEnc_get_state_vars_cube(enc), BddEnc_get_input_vars_cube(enc),
                         BddEnc_get_next_state_vars_cube(enc)}};
  // The cubes are passed in the order state, input, next state, as listed in the guard, which
  // frees them after the build.
  return FsmBuilder_create_bdd_fsm_of_vars(self, sexp_fsm, trans_type, enc, cubes.bdds[0],
                                           cubes.bdds[1], cubes.bdds[2]);
}

BddFsm_ptr FsmBuilder_create_bdd_fsm_of_vars(const FsmBuilder_ptr self, const SexpFsm_ptr sexp_fsm,
                                             const TransType trans_type, BddEnc_ptr enc,
                                             bdd_ptr state_vars_cube, bdd_ptr input_vars_cube,
                                             bdd_ptr next_state_vars_cube) {
  SymbTable_ptr st = SexpFsm_get_symb_table(sexp_fsm);
  DDMgr_ptr dd = BddEnc_get_dd_manager(enc);
  ExprMgr_ptr exprs = exprs_of(self);
  // Unsuitable models are refused before layers are committed and BDDs built. Variables are
  // checked against the machine's symbol table, functions against that of the encoding.
  sexp_fsm_check_finite_vars(st, SexpFsm_get_vars(sexp_fsm), "BDD");
  sexp_fsm_check_no_functions(BaseEnc_get_symb_table(BASE_ENC(enc)), "BDD");
  // Needed for callers that come here directly with their own cubes; after
  // FsmBuilder_create_bdd_fsm it finds the layers already in place.
  commit_layers_of_vars(enc, SexpFsm_get_vars(sexp_fsm));

  Set_t order = ordered_vars(self, sexp_fsm, enc);
  node_ptr trans = SexpFsm_get_trans(sexp_fsm);
  // Each variable's condition is joined on the right, so the order x, y gives (trans & x) & y. The
  // walk visits left before right, which makes this the order of the clusters.
  for (Set_Iterator_t it = Set_GetFirstIter(order); !Set_IsEndIter(it); it = Set_GetNextIter(it)) {
    trans =
        ExprMgr_and_nil(exprs, trans, SexpFsm_get_var_trans(sexp_fsm, Set_GetMember(order, it)));
  }
  Set_ReleaseSet(order);
  check_trans_vars(self, st, trans);

  PartGuard<BddTrans_ptr> relation(
      [&] {
        const ClusterListGuard clusters{ClusterList_create(dd)};
        {
          // The inner block ends the walk, and with it the references held in its table, before
          // the transition relation is built from the clusters.
          ClusteringWalk walk(self, enc, clusters.list);
          walk.walk(trans, false);
        }
        ClusterOptions_ptr options = ClusterOptions_create(opts_of(self));
        BddTrans_ptr r = BddTrans_create(dd, clusters.list, state_vars_cube, input_vars_cube,
                                         next_state_vars_cube, trans_type, options);
        ClusterOptions_destroy(options);
        return r;
      }(),
      BddTrans_destroy);

  PartGuard<JusticeList_ptr> justice(justice_of(enc, SexpFsm_get_justice(sexp_fsm)), destroy_list);
  PartGuard<CompassionList_ptr> compassion(compassion_of(enc, SexpFsm_get_compassion(sexp_fsm)),
                                           destroy_list);
  // Filled one by one, so an error in a later section still frees the earlier ones. Indices 0, 1
  // and 2 are init, invar and input, in the order of the loop.
  BddsGuard sections{dd, {}};
  for (node_ptr section :
       {SexpFsm_get_init(sexp_fsm), SexpFsm_get_invar(sexp_fsm), SexpFsm_get_input(sexp_fsm)}) {
    sections.bdds.push_back(section_bdd(enc, section));
  }
  // The relation and the two fairness lists pass to the machine, while the guard still frees its
  // three section BDDs after the call.
  return BddFsm_create(enc, sections.bdds[0], sections.bdds[1], sections.bdds[2],
                       relation.release(), justice.release(), compassion.release());
}

ClusterList_ptr FsmBuilder_clusterize_expr(FsmBuilder_ptr self, BddEnc_ptr enc, node_ptr expr) {
  // Entries left from another expression would turn conjuncts of this one into TRUE and lose them,
  // so the table starts empty.
  clear_assoc(self->simplification_hash);
  node_ptr simplified = remove_duplicates(self, expr);
  clear_assoc(self->simplification_hash);
  ClusterList_ptr result = ClusterList_create(BddEnc_get_dd_manager(enc));
  ClusteringWalk walk(self, enc, result);
  // A null expression was simplified to TRUE and, standing alone, gives a list with one TRUE
  // cluster. The caller owns the list.
  walk.walk(simplified, false);
  return result;
}
