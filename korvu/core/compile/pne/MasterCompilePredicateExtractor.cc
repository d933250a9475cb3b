// The predicate extractor's master, base walker, clusters and listing, the
// extractor's walker list and the package start-up of both walker lists.

#include <initializer_list>

#include "korvu/core/compile/FlatHierarchy.h"
#include "korvu/core/compile/dependency/FormulaDependency.h"
#include "korvu/core/compile/pne/PredicateExtractor_private.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/node/printers/MasterPrinter.h"
#include "korvu/core/utils/WordNumberMgr.h"
#include "korvu/core/utils/util.h"
#include "korvu/core/utils/utils_env.h"

// ---------------------------------------------------------------------------
// Package

void PnePkg_init(KorvuEnv_ptr env) {
  PredicateExtractorPkg_init(env);
  PredicateNormaliserPkg_init(env);
}

void PnePkg_quit(KorvuEnv_ptr env) {
  PredicateExtractorPkg_quit(env);
  PredicateNormaliserPkg_quit(env);
}

static NodeWalker_ptr pe_create_core_walker(KorvuEnv_ptr env, const char* name) {
  // Walker entries share one factory signature that returns the generic walker type, so the core
  // walker is cast to it here.
  return NODE_WALKER(PredicateExtractorCore_create(env, name));
}

void PredicateExtractorPkg_init(KorvuEnv_ptr env) {
  // Hands over a factory and a name, not a walker. MasterCompilePredicateExtractor_create calls
  // the factories when a master is built, so a walker registered later does not reach a master
  // that already exists.
  pne_walkers_add(env,
                  "Instantiating the Predicate Extractor instance within the given "
                  "environment...\n",
                  PnePkg_register_predicate_extractor_walker, "Predicate Extractor core",
                  pe_create_core_walker);
}

void PredicateExtractorPkg_quit(KorvuEnv_ptr env) {
  pne_log(env, "Clearing the Predicate Extractor instance in the given environment...\n");
  PnePkg_destroy_predicate_extractor_walkers_list(env);
}

constexpr const char* kExtractorListInit =
    "Initializing the PredicateExtractorCoreWalkers Slist within the given environment...\n";

void PnePkg_init_predicate_extractor_walkers_list(KorvuEnv_ptr env) {
  pne_walkers_init(env, PNE_EXTRACTOR_WALKERS, kExtractorListInit);
}

void PnePkg_register_predicate_extractor_walker(KorvuEnv_ptr env, PneWalkerEntry* entry) {
  pne_walkers_register(
      env, PNE_EXTRACTOR_WALKERS, entry, kExtractorListInit,
      "Registering the predicate extractor instance within the given environment...\n");
}

// Unlike the normaliser's list, this one frees what it removes.
bool PnePkg_unregister_predicate_extractor_walker(KorvuEnv_ptr env, const char* name) {
  // Unlinking hands the entry over to this function, or gives null when no entry has that name.
  // Since the entry is freed below, it must be heap memory and the caller must not use it after a
  // successful removal.
  PneWalkerEntry* entry = pne_walkers_unlink(
      env, PNE_EXTRACTOR_WALKERS, name,
      "Removing the predicate extractor instance within the given environment...\n");
  if (entry == nullptr) return false;
  FREE(entry);
  return true;
}

void PnePkg_destroy_predicate_extractor_walkers_list(KorvuEnv_ptr env) {
  pne_walkers_destroy(env, PNE_EXTRACTOR_WALKERS,
                      "Clearing the Predicate Extractor instance in the given environment...\n");
}

// ---------------------------------------------------------------------------
// Base walker

static Set_t pe_base_compute_preds(PredicateExtractorBase_ptr self, PredicateExtractorSupport_ptr,
                                   node_ptr, node_ptr) {
  // Stands in the slot until a derived walker puts its own function there. No return follows, so
  // this relies on the error call not coming back.
  ErrorMgr_internal_error(node_env_error_mgr(node_env_of(self)),
                          "PredicateExtractorBase: Pure virtual method compute preds not "
                          "implemented\n");
}

static void pe_base_finalize(Object_ptr object, void*) {
  // Frees the record after its base part is released. A derived walker that owns more than the
  // base needs a finalizer of its own, which chains to predicate_extractor_base_deinit.
  predicate_extractor_base_deinit(PREDICATE_EXTRACTOR_BASE(object));
  FREE(object);
}

void predicate_extractor_base_init(PredicateExtractorBase_ptr self, KorvuEnv_ptr env,
                                   const char* name, int low, size_t num, bool handles_null) {
  // The parent part is set up first and then its finalizer is replaced. A derived init follows the
  // same pattern: call this one, then override compute_preds, or the first extraction ends in the
  // internal error.
  node_walker_init(NODE_WALKER(self), env, name, low, num, handles_null);
  OBJECT(self)->finalize = pe_base_finalize;
  self->compute_preds = pe_base_compute_preds;
}

void predicate_extractor_base_deinit(PredicateExtractorBase_ptr self) {
  // Releases what the record holds but not the record itself, so that derived finalizers can call
  // it and then free their own memory.
  node_walker_deinit(NODE_WALKER(self));
}

PredicateExtractorBase_ptr PredicateExtractorBase_create(KorvuEnv_ptr env, const char* name,
                                                         int low, size_t num, bool handles_null) {
  PredicateExtractorBase_ptr self = ALLOC(PredicateExtractorBase_TAG, 1);
  predicate_extractor_base_init(self, env, name, low, num, handles_null);
  return self;
}

void PredicateExtractorBase_destroy(PredicateExtractorBase_ptr self) {
  Object_destroy(OBJECT(self), nullptr);
}

Set_t PredicateExtractorBase_compute_preds(PredicateExtractorBase_ptr self,
                                           PredicateExtractorSupport_ptr support, node_ptr expr,
                                           node_ptr context) {
  return self->compute_preds(self, support, expr, context);
}

Set_t predicate_extractor_base_throw_compute_preds(PredicateExtractorBase_ptr self,
                                                   PredicateExtractorSupport_ptr support,
                                                   node_ptr expr, node_ptr context) {
  // Derived walkers come here for subexpressions. The walker tries itself first, which avoids a
  // search, and otherwise the master looks for another one. The walker must already be registered
  // with a master, because the fallback reads its master field. On that path the context is not
  // passed on: the master calls its walkers with a null context.
  if (NodeWalker_can_handle(NODE_WALKER(self), expr)) {
    return self->compute_preds(self, support, expr, context);
  }
  return MasterCompilePredicateExtractor_compute_preds(
      MASTER_COMPILE_PREDICATE_EXTRACTOR(NODE_WALKER(self)->master), expr);
}

Set_t pred_extract_own(PredicateExtractorSupport_ptr support, Set_t set) {
  // Null and the mark are not real sets, so they pass through without being frozen or recorded.
  if (set == nullptr || pe_is_mark(set)) return set;
  set = Set_Freeze(set);
  // Each set is its own key in the table, so a set that arrives twice has one entry and
  // support_deinit can release it by key. Callers get the set back as a borrowed one.
  if (find_assoc(support->owned, set) == nullptr) insert_assoc(support->owned, set, set);
  return set;
}

// ---------------------------------------------------------------------------
// Master

static void pe_master_finalize(Object_ptr object, void*) {
  MasterCompilePredicateExtractor_ptr self = MASTER_COMPILE_PREDICATE_EXTRACTOR(object);
  // The support goes first, then the walkers' master part, and the record that holds both goes
  // last.
  MasterCompilePredicateExtractor_support_deinit(self);
  master_node_walker_deinit(MASTER_NODE_WALKER(self));
  FREE(self);
}

MasterCompilePredicateExtractor_ptr MasterCompilePredicateExtractor_create(SymbTable_ptr st,
                                                                           bool limit_products) {
  KorvuEnv_ptr env = node_env_of(st);
  MasterCompilePredicateExtractor_ptr self = ALLOC(MasterCompilePredicateExtractor_TAG, 1);
  master_node_walker_init(MASTER_NODE_WALKER(self), env);
  OBJECT(self)->finalize = pe_master_finalize;
  // With a null support, support_deinit returns at once, so the finalizer has a defined value to
  // test even before the support is built.
  self->support = nullptr;
  pne_log(env, "Initializing all the predicate extractor within the given environment...\n");
  Slist_ptr list = pne_walkers_list(env, PNE_EXTRACTOR_WALKERS);
  // The list may be absent when nothing was registered. The master is then still created, but its
  // first extraction finds no walker and exits with an error.
  if (list != nullptr) {
    for (Siter it = Slist_first(list); !Siter_is_end(it); it = Siter_next(it)) {
      auto* entry = static_cast<PneWalkerEntry*>(Siter_element(it));
      // Walkers are obtained from the factories for this master and added in list order, which
      // compute_preds later follows when it searches for a match.
      MasterNodeWalker_register_walker(MASTER_NODE_WALKER(self), entry->create(env, entry->name));
    }
  }
  MasterCompilePredicateExtractor_support_init(self, st, limit_products);
  return self;
}

void MasterCompilePredicateExtractor_destroy(MasterCompilePredicateExtractor_ptr self) {
  Object_destroy(OBJECT(self), nullptr);
}

void MasterCompilePredicateExtractor_support_init(MasterCompilePredicateExtractor_ptr self,
                                                  SymbTable_ptr st, bool limit_products) {
  KorvuEnv_ptr env = node_env_of(st);
  auto* words = utils_env_word_number_mgr(env);
  NodeMgr_ptr nodes = node_env_node_mgr(env);
  // The words 0 and 1 of width 1 are the only members of the three shared word sets below: {0},
  // {1} and {0, 1}.
  node_ptr w0 =
      NodeMgr_find_node(nodes, NUMBER_UNSIGNED_WORD,
                        NODE_PTR(WordNumberMgr_integer_to_word_number(words, 0, 1)), nullptr);
  node_ptr w1 =
      NodeMgr_find_node(nodes, NUMBER_UNSIGNED_WORD,
                        NODE_PTR(WordNumberMgr_integer_to_word_number(words, 1, 1)), nullptr);
  PredicateExtractorSupport_ptr s = ALLOC(PredicateExtractorSupport_TAG, 1);
  s->predicates = Set_MakeEmpty();
  // Holds predicates that have no cluster yet. pe_update_clusters empties it, whereas the
  // predicates set keeps its members.
  s->pending_preds = Set_MakeEmpty();
  s->clusters = Set_MakeEmpty();
  // These two tables and the clusters set describe one partition of the variables: variable to
  // cluster, and cluster to its predicates. They refer to a cluster by its pointer and must change
  // together.
  s->cluster_of_var = new_assoc();
  s->preds_of_cluster = new_assoc();
  s->memo = new_assoc();
  s->word1_false = Set_Freeze(Set_MakeSingleton(w0));
  s->word1_true = Set_Freeze(Set_MakeSingleton(w1));
  s->word1_any = Set_Freeze(Set_AddMember(Set_MakeSingleton(w0), w1));
  s->type_checker = SymbTable_get_type_checker(st);
  // The symbol table is borrowed: support_deinit does not release it, and clustering and printing
  // still read it later.
  s->symb_table = st;
  s->limit_products = limit_products;
  s->owned = new_assoc();
  self->support = s;
}

static enum st_retval pe_release_set(void* key, void*, void*) {
  // Used on the table of owned sets, where key and value are the same set, so releasing the key
  // alone is enough.
  Set_ReleaseSet(static_cast<Set_t>(key));
  return ST_DELETE;
}

static enum st_retval pe_release_value_set(void*, void* value, void*) {
  // Used on preds_of_cluster. The key there is a cluster, which is released through the clusters
  // set, so only the value is released here.
  Set_ReleaseSet(static_cast<Set_t>(value));
  return ST_DELETE;
}

void MasterCompilePredicateExtractor_support_deinit(MasterCompilePredicateExtractor_ptr self) {
  PredicateExtractorSupport_ptr s = self->support;
  if (s == nullptr) return;
  // The word sets are handed out borrowed, never owned twice.
  remove_assoc(s->owned, s->word1_false);
  remove_assoc(s->owned, s->word1_true);
  remove_assoc(s->owned, s->word1_any);
  // The word sets left the owned table just above, so the sweep over that table cannot release
  // them a second time.
  Set_ReleaseSet(s->word1_false);
  Set_ReleaseSet(s->word1_true);
  Set_ReleaseSet(s->word1_any);
  clear_assoc_and_free_entries(s->owned, pe_release_set);
  free_assoc(s->owned);
  clear_assoc_and_free_entries(s->preds_of_cluster, pe_release_value_set);
  // Releases the clusters together with the set that lists them. The values of cluster_of_var are
  // these same clusters, which is why that table is later freed without visiting its entries.
  Set_ReleaseSetOfSet(s->clusters);
  Set_ReleaseSet(s->pending_preds);
  Set_ReleaseSet(s->predicates);
  free_assoc(s->cluster_of_var);
  free_assoc(s->preds_of_cluster);
  free_assoc(s->memo);
  FREE(s);
  // Makes a second call return at the null test above.
  self->support = nullptr;
}

Set_t MasterCompilePredicateExtractor_compute_preds(MasterCompilePredicateExtractor_ptr self,
                                                    node_ptr expr) {
  NodeList_ptr walkers = MASTER_NODE_WALKER(self)->walkers;
  for (ListIter_ptr it = NodeList_get_first_iter(walkers); !ListIter_is_end(it);
       it = ListIter_get_next(it)) {
    auto* walker = PREDICATE_EXTRACTOR_BASE(NodeList_get_elem_at(walkers, it));
    // The first walker that accepts the expression wins, so registration order decides between
    // walkers whose ranges overlap.
    if (NodeWalker_can_handle(NODE_WALKER(walker), expr)) {
      return walker->compute_preds(walker, self->support, expr, nullptr);
    }
  }
  KorvuEnv_ptr env = node_env_of(self);
  StreamMgr_ptr streams = node_env_streams(env);
  auto* wff = node_env_wff_printer(env);
  auto* sexp = node_env_sexp_printer(env);
  // The expression is printed twice, first in source form and then as a node structure, which
  // still shows the kind when the first printer gives little help. The exit call ends the
  // function, so no set is returned.
  StreamMgr_print_error(streams,
                        "Error: no compatible predicate extractor found for expression:\n");
  StreamMgr_nprint_error(streams, wff, "%N", expr);
  StreamMgr_print_error(streams, "\n");
  StreamMgr_nprint_error(streams, sexp, "%N", expr);
  ErrorMgr_korvu_exit(node_env_error_mgr(env), 1);
}

void MasterCompilePredicateExtractor_compute_preds_from_hierarchy(
    MasterCompilePredicateExtractor_ptr self, FlatHierarchy_ptr fh) {
  // The returned sets are ignored; the call matters for what the walkers collect in the support. A
  // section goes in untested, so a null one needs a walker that accepts null, otherwise the master
  // exits.
  for (node_ptr section : {FlatHierarchy_get_init(fh), FlatHierarchy_get_invar(fh),
                           FlatHierarchy_get_trans(fh), FlatHierarchy_get_input(fh),
                           FlatHierarchy_get_justice(fh), FlatHierarchy_get_compassion(fh)}) {
    MasterCompilePredicateExtractor_compute_preds(self, section);
  }
  SymbTable_ptr st = self->support->symb_table;
  NodeMgr_ptr nodes = node_env_node_mgr(node_env_of(self));
  array_t* layers = SymbTable_get_class_layer_names(st, nullptr);
  // The null test sits in the loop condition, so having no layer names simply means no assignments
  // to visit.
  for (int i = 0; layers != nullptr && i < array_n(layers); ++i) {
    SymbLayer_ptr layer = SymbTable_get_layer(st, array_fetch(const char*, layers, i));
    if (layer == nullptr) continue;
    SymbLayerIter iter;
    for (SymbLayer_gen_iter(layer, &iter, STT_VAR); !SymbLayer_iter_is_end(layer, &iter);
         SymbLayer_iter_next(layer, &iter)) {
      node_ptr var = SymbLayer_iter_get_symbol(layer, &iter);
      // A variable x can be assigned in three ways, x, init(x) and next(x), and each is looked up
      // on its own.
      for (node_ptr lhs : {var, NodeMgr_find_node(nodes, SMALLINIT, var, nullptr),
                           NodeMgr_find_node(nodes, NEXT, var, nullptr)}) {
        node_ptr rhs = FlatHierarchy_lookup_assign(fh, lhs);
        if (rhs == nullptr) continue;
        // Joins both sides again into lhs := rhs, so the walkers see the assigned variable
        // together with its value. For next(x) := y the extraction gets the whole equation and not
        // just y.
        MasterCompilePredicateExtractor_compute_preds(self,
                                                      NodeMgr_find_node(nodes, EQDEF, lhs, rhs));
      }
    }
  }
}

Set_t MasterCompilePredicateExtractor_get_all_preds(MasterCompilePredicateExtractor_ptr self) {
  return self->support->predicates;
}

// Places the pending predicates: the variables of one predicate end up in
// one cluster, merging clusters as needed.
static void pe_update_clusters(MasterCompilePredicateExtractor_ptr self) {
  // Clusters are built lazily: extraction can run many times, and the getters call this when they
  // need the partition. Take p over {x, y} and then q over {y, z}, visited in that order. For p, x
  // starts a cluster and y joins it; for q, the cluster of y is found, q is added to its
  // predicates and z joins, giving {x, y, z} with p and q.
  PredicateExtractorSupport_ptr s = self->support;
  if (Set_IsEmpty(s->pending_preds)) return;
  for (Set_Iterator_t it = Set_GetFirstIter(s->pending_preds); !Set_IsEndIter(it);
       it = Set_GetNextIter(it)) {
    node_ptr pred = Set_GetMember(s->pending_preds, it);
    Set_t deps = Formula_GetDependencies(s->symb_table, pred, nullptr);
    // A predicate without variables, such as a constant, gets no cluster. It remains visible only
    // through get_all_preds and the plain predicate listing.
    if (!Set_IsEmpty(deps)) {
      Set_Iterator_t v = Set_GetFirstIter(deps);
      node_ptr x = Set_GetMember(deps, v);
      auto cluster = static_cast<Set_t>(find_assoc(s->cluster_of_var, x));
      if (cluster != nullptr) {
        auto preds = static_cast<Set_t>(find_assoc(s->preds_of_cluster, cluster));
        // The predicate is stored once, with the cluster of its first variable. Later merges carry
        // it along, so the loop over the other variables does not add it again.
        insert_assoc(s->preds_of_cluster, cluster, Set_AddMember(preds, pred));
      } else {
        cluster = Set_MakeSingleton(x);
        insert_assoc(s->cluster_of_var, x, cluster);
        s->clusters = Set_AddMember(s->clusters, NODE_PTR(cluster));
        insert_assoc(s->preds_of_cluster, cluster, Set_MakeSingleton(pred));
      }
      for (v = Set_GetNextIter(v); !Set_IsEndIter(v); v = Set_GetNextIter(v)) {
        node_ptr y = Set_GetMember(deps, v);
        auto other = static_cast<Set_t>(find_assoc(s->cluster_of_var, y));
        if (other == nullptr) {
          // The other tables know the cluster by its pointer, and only y gets a new entry here. A
          // cluster must therefore keep its pointer while it grows, and must not be frozen.
          cluster = Set_AddMember(cluster, y);
          insert_assoc(s->cluster_of_var, y, cluster);
          continue;
        }
        // The variable is already in the right place. Without this test the code below would merge
        // the cluster into itself and then release it.
        if (other == cluster) continue;
        // Two clusters meet in one predicate, and the one found for y survives. With {x} current
        // and {y, z} found, x is moved over and remapped, giving {x, y, z}, and the old {x} is
        // dropped.
        for (Set_Iterator_t m = Set_GetFirstIter(cluster); !Set_IsEndIter(m);
             m = Set_GetNextIter(m)) {
          node_ptr member = Set_GetMember(cluster, m);
          other = Set_AddMember(other, member);
          insert_assoc(s->cluster_of_var, member, other);
        }
        // The predicates of the absorbed cluster, including the one being placed, move to the
        // survivor. The entry is removed before its key is released below, so the table keeps no
        // pointer to a dead cluster.
        auto preds = static_cast<Set_t>(remove_assoc(s->preds_of_cluster, cluster));
        auto other_preds = static_cast<Set_t>(find_assoc(s->preds_of_cluster, other));
        insert_assoc(s->preds_of_cluster, other, Set_Union(other_preds, preds));
        Set_ReleaseSet(preds);
        // Taken off the list before it is released, for the same reason.
        s->clusters = Set_RemoveMember(s->clusters, NODE_PTR(cluster));
        Set_ReleaseSet(cluster);
        // The remaining variables of this predicate must join the survivor, since the former
        // cluster no longer exists.
        cluster = other;
      }
    }
    Set_ReleaseSet(deps);
  }
  // A fresh empty set means each predicate is placed once; those extracted later wait for the next
  // call.
  Set_ReleaseSet(s->pending_preds);
  s->pending_preds = Set_MakeEmpty();
}

Set_t MasterCompilePredicateExtractor_get_all_clusters(MasterCompilePredicateExtractor_ptr self) {
  // Brings the partition up to date first. The result stays owned by the support, and a cluster
  // pointer kept from an earlier call may be dead if new predicates have caused a merge since.
  pe_update_clusters(self);
  return self->support->clusters;
}

Set_t MasterCompilePredicateExtractor_get_var_cluster(MasterCompilePredicateExtractor_ptr self,
                                                      node_ptr var) {
  pe_update_clusters(self);
  // Gives null for a variable that no placed predicate mentions.
  return static_cast<Set_t>(find_assoc(self->support->cluster_of_var, var));
}

Set_t MasterCompilePredicateExtractor_get_preds_of_a_cluster(
    MasterCompilePredicateExtractor_ptr self, Set_t cluster) {
  // The lookup goes by pointer, so the argument must be a cluster obtained from one of the two
  // getters above, not a copy with equal members. Pending predicates are not placed here; those
  // getters do that.
  return static_cast<Set_t>(find_assoc(self->support->preds_of_cluster, cluster));
}

// Every cluster is listed, numbered from 0 in set order.
void MasterCompilePredicateExtractor_print(MasterCompilePredicateExtractor_ptr self, FILE* stream,
                                           bool print_preds, bool print_clusters) {
  KorvuEnv_ptr env = node_env_of(self);
  PredicateExtractorSupport_ptr s = self->support;
  auto* wff = node_env_wff_printer(env);
  // At least one flag must be set. Predicates alone give the flat list and return early; clusters,
  // with or without their predicates, give the numbered listing.
  if (!print_preds && !print_clusters) {
    ErrorMgr_rpterr(node_env_error_mgr(env),
                    "Function MasterCompilePredicateExtractor_print needs at least one  of "
                    "printPredicates and printClusters to be true.");
  }
  if (!print_clusters) {
    fprintf(stream, "\nPredicates are :\n-------------------------------\n");
    for (Set_Iterator_t it = Set_GetFirstIter(s->predicates); !Set_IsEndIter(it);
         it = Set_GetNextIter(it)) {
      fprintf(stream, "\n   ");
      print_node(wff, stream, Set_GetMember(s->predicates, it));
    }
    fprintf(stream, "\n------------------------------------\n");
    return;
  }
  // Goes through the getter and not the field, so that pending predicates are placed before
  // anything is printed.
  Set_t clusters = MasterCompilePredicateExtractor_get_all_clusters(self);
  int number = 0;
  for (Set_Iterator_t it = Set_GetFirstIter(clusters); !Set_IsEndIter(it);
       it = Set_GetNextIter(it), ++number) {
    // The outer set stores its clusters as node pointers, so each member is cast back to the set
    // it is.
    auto cluster = reinterpret_cast<Set_t>(Set_GetMember(clusters, it));
    fprintf(stream,
            "\n--------------------------------------------------\n---- Cluster %d \n \t [\n",
            number);
    for (Set_Iterator_t v = Set_GetFirstIter(cluster); !Set_IsEndIter(v); v = Set_GetNextIter(v)) {
      node_ptr var = Set_GetMember(cluster, v);
      fprintf(stream, " \t   ");
      print_node(wff, stream, var);
      fprintf(stream, " : ");
      SymbType_print(SymbTable_get_var_type(s->symb_table, var), wff, stream);
      fprintf(stream, "\n");
    }
    fprintf(stream, " \t ]\n");
    if (!print_preds) continue;
    fprintf(stream, " \t Predicates for Cluster %d\n \t (\n", number);
    // The getter above has already placed the pending predicates, and nothing in this loop alters
    // the clusters, so the direct lookup finds the current entry.
    Set_t preds = MasterCompilePredicateExtractor_get_preds_of_a_cluster(self, cluster);
    for (Set_Iterator_t p = Set_GetFirstIter(preds); !Set_IsEndIter(p); p = Set_GetNextIter(p)) {
      fprintf(stream, " \t   ");
      print_node(wff, stream, Set_GetMember(preds, p));
      fprintf(stream, "\n");
    }
    fprintf(stream, " \t )\n\n");
  }
}
