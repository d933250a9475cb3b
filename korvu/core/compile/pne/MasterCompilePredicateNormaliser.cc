// The predicate normaliser's master, its base walker and the package's
// walker lists.

#include "korvu/core/compile/pne/PredicateNormaliser.h"

#include "korvu/core/compile/pne/PredicateNormaliser_private.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/compile/type_checking/TypeChecker.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/node/printers/MasterPrinter.h"
#include "korvu/core/utils/util.h"

// ---------------------------------------------------------------------------
// Walker lists

Slist_ptr pne_walkers_list(KorvuEnv_ptr env, const char* key) {
  // The list is stored in the environment as an untyped value, so the cast holds only for keys
  // whose value was put there by pne_walkers_init. A null result means that the list was not
  // created yet or was already destroyed, and callers have to test for it.
  return static_cast<Slist_ptr>(KorvuEnv_get_value(env, key));
}

// Messages appear only when the verbosity level is above 4, so level 4 itself stays silent. The
// text goes through "%s" as an argument, which means that a percent sign in a message is printed
// and not read as a format.
void pne_log(KorvuEnv_ptr env, const char* msg) {
  if (opt_verbose_level_gt(node_env_options(env), 4)) Logger_log(node_env_logger(env), "%s", msg);
}

// Adapts the core walker's constructor to the PneWalkerCreateFun shape that an entry stores. The
// cast to the general walker type is needed because the master registers walkers of any derived
// type through one pointer type.
static NodeWalker_ptr pne_create_core_walker(KorvuEnv_ptr env, const char* name) {
  return NODE_WALKER(PredicateNormaliserCore_create(env, name));
}

// Builds an entry on the heap and hands it to the given register function, which decides the list
// it lands in. No walker is made here: the entry holds the recipe, and a master calls create
// later.
void pne_walkers_add(KorvuEnv_ptr env, const char* msg,
                     void (*register_entry)(KorvuEnv_ptr, PneWalkerEntry*), const char* name,
                     PneWalkerCreateFun create) {
  pne_log(env, msg);
  PneWalkerEntry* entry = ALLOC(PneWalkerEntry, 1);
  // The pointer is stored, not the text, so the name must live as long as the entry does. String
  // literals, as used by the package initialiser, meet this.
  entry->name = name;
  entry->create = create;
  register_entry(env, entry);
}

// Must run before a master is created, since a master reads the list once, in its constructor.
// Calling it twice without a quit in between puts two entries of the same name on the list,
// because registration does not look for duplicates.
void PredicateNormaliserPkg_init(KorvuEnv_ptr env) {
  pne_walkers_add(env,
                  "Instantiating the Predicate Normaliser instance within the given "
                  "environment...\n",
                  PnePkg_register_predicate_normaliser_walker, "Predicate Normaliser core",
                  pne_create_core_walker);
}

// Frees the list and its entries but leaves alone the walkers that existing masters created from
// them. A master created after this finds no list and gets no walkers.
void PredicateNormaliserPkg_quit(KorvuEnv_ptr env) {
  pne_log(env, "Clearing the Predicate Normaliser instance in the given environment...\n");
  PnePkg_destroy_predicate_normaliser_walkers_list(env);
}

// Creates the list under the key only if the environment has none, so it can be called before
// every registration without losing entries that are already there.
void pne_walkers_init(KorvuEnv_ptr env, const char* key, const char* msg) {
  if (KorvuEnv_has_value(env, key)) return;
  pne_log(env, msg);
  KorvuEnv_set_value(env, key, Slist_create());
}

// Makes sure that the list exists before pushing, so a caller need not initialise it first. From
// here on the list holds the pointer itself, and pne_walkers_destroy will free it unless the entry
// is unlinked before that.
void pne_walkers_register(KorvuEnv_ptr env, const char* key, PneWalkerEntry* entry,
                          const char* init_msg, const char* msg) {
  pne_walkers_init(env, key, init_msg);
  Slist_push(pne_walkers_list(env, key), entry);
  pne_log(env, msg);
}

// Takes the first entry with the given name off the list and returns it without freeing it, so the
// caller decides what happens to the memory. Null covers a missing list, an unknown name and a
// failed removal alike.
PneWalkerEntry* pne_walkers_unlink(KorvuEnv_ptr env, const char* key, const char* name,
                                   const char* msg) {
  pne_log(env, msg);
  Slist_ptr list = pne_walkers_list(env, key);
  if (list == nullptr) return nullptr;
  for (Siter it = Slist_first(list); !Siter_is_end(it); it = Siter_next(it)) {
    auto* entry = static_cast<PneWalkerEntry*>(Siter_element(it));
    // Names are compared by their text, so the caller's string need not be the registered pointer.
    // The function returns straight after the removal, so the iterator is not used again on the
    // changed list. With two entries of the same name, one call removes one of them.
    if (strcmp(entry->name, name) == 0) return Slist_remove(list, entry) ? entry : nullptr;
  }
  return nullptr;
}

// Frees the entry alone; its name is borrowed and must not be freed with it.
static void pne_free_entry(void* entry) {
  FREE(entry);
}

void pne_walkers_destroy(KorvuEnv_ptr env, const char* key, const char* msg) {
  // The list leaves the environment before its memory is released, so a lookup under the key
  // cannot return a freed list, and the next registration starts a new one. If there was no list,
  // nothing is logged or freed, which makes a second call harmless.
  auto* list = static_cast<Slist_ptr>(KorvuEnv_remove_value(env, key));
  if (list == nullptr) return;
  pne_log(env, msg);
  Slist_destroy_and_free_elements(list, pne_free_entry);
}

// Shared by the explicit initialiser and by registration, because either of them may be the one
// that creates the list.
constexpr const char* kNormaliserListInit =
    "Initializing the PredicateNormaliserCoreWalkers Slist within the given environment...\n";

void PnePkg_init_predicate_normaliser_walkers_list(KorvuEnv_ptr env) {
  pne_walkers_init(env, PNE_NORMALISER_WALKERS, kNormaliserListInit);
}

void PnePkg_register_predicate_normaliser_walker(KorvuEnv_ptr env, PneWalkerEntry* entry) {
  pne_walkers_register(env, PNE_NORMALISER_WALKERS, entry, kNormaliserListInit,
                       "Registering the predicate normaliser within the given environment...\n");
}

// The entry stays its registrant's to free.
bool PnePkg_unregister_predicate_normaliser_walker(KorvuEnv_ptr env, const char* name) {
  return pne_walkers_unlink(
             env, PNE_NORMALISER_WALKERS, name,
             "Removing the predicate normalise instance within the given environment...\n") !=
         nullptr;
}

void PnePkg_destroy_predicate_normaliser_walkers_list(KorvuEnv_ptr env) {
  pne_walkers_destroy(env, PNE_NORMALISER_WALKERS,
                      "Clearing the Predicate instance in the given environment...\n");
}

// The first registered walker that handles the expression; none is a fatal
// report with the expression in both notations.
static PredicateNormaliserBase_ptr pn_master_walker_for(MasterCompilePredicateNormaliser_ptr self,
                                                        node_ptr expr) {
  // List order decides which walker wins when two of them accept the same kind of node.
  NodeList_ptr walkers = MASTER_NODE_WALKER(self)->walkers;
  for (ListIter_ptr it = NodeList_get_first_iter(walkers); !ListIter_is_end(it);
       it = ListIter_get_next(it)) {
    auto* walker = PREDICATE_NORMALISER_BASE(NodeList_get_elem_at(walkers, it));
    if (NodeWalker_can_handle(NODE_WALKER(walker), expr)) return walker;
  }
  // Reached only when every walker refused the expression. The branch ends in an exit with status
  // 1 and returns nothing, which is why callers use the result without a null test.
  KorvuEnv_ptr env = node_env_of(self);
  StreamMgr_ptr streams = node_env_streams(env);
  auto* wff = node_env_wff_printer(env);
  auto* sexp = node_env_sexp_printer(env);
  StreamMgr_print_error(streams,
                        "Error: no compatible predicate normaliser found for expression:\n");
  StreamMgr_nprint_error(streams, wff, "%N", expr);
  StreamMgr_print_error(streams, "\n");
  StreamMgr_nprint_error(streams, sexp, "%N", expr);
  ErrorMgr_korvu_exit(node_env_error_mgr(env), 1);
}

// ---------------------------------------------------------------------------
// Base walker

static node_ptr pn_base_normalise_expr(PredicateNormaliserBase_ptr self,
                                       PredicateNormaliserSupport_ptr, node_ptr, node_ptr, bool) {
  // The default handlers stop with an internal error, so a derived walker that leaves a slot unset
  // is noticed at its first call and does not return a made-up result.
  ErrorMgr_internal_error(node_env_error_mgr(node_env_of(self)),
                          "PredicateNormaliserBase: Pure virtual method normalise expr not "
                          "implemented\n");
}

static node_ptr pn_base_normalise_specification(PredicateNormaliserBase_ptr self,
                                                PredicateNormaliserSupport_ptr, node_ptr) {
  ErrorMgr_internal_error(node_env_error_mgr(node_env_of(self)),
                          "PredicateNormaliserBase: Pure virtual method normalise specification "
                          "not implemented\n");
}

static void pn_base_get_predicates_only(PredicateNormaliserBase_ptr self,
                                        PredicateNormaliserSupport_ptr, Set_t*, node_ptr) {
  ErrorMgr_internal_error(node_env_error_mgr(node_env_of(self)),
                          "PredicateNormaliserBase: Pure virtual method get predicates only not "
                          "implemented\n");
}

// The general object destructor calls this through the finalize slot. The parts are released first
// and the memory last, since the deinitialiser still reads the object.
static void pn_base_finalize(Object_ptr object, void*) {
  predicate_normaliser_base_deinit(PREDICATE_NORMALISER_BASE(object));
  FREE(object);
}

// A derived initialiser has to call this first and install its own handlers afterwards, because
// this one writes the finalize slot and all three operation slots. In the reverse order the
// derived handlers would be replaced by the failing defaults. The walker covers num kinds starting
// at low, so low 10 with num 3 stands for the kinds 10, 11 and 12.
void predicate_normaliser_base_init(PredicateNormaliserBase_ptr self, KorvuEnv_ptr env,
                                    const char* name, int low, size_t num, bool handles_null) {
  node_walker_init(NODE_WALKER(self), env, name, low, num, handles_null);
  OBJECT(self)->finalize = pn_base_finalize;
  self->normalise_expr = pn_base_normalise_expr;
  self->normalise_specification = pn_base_normalise_specification;
  self->get_predicates_only = pn_base_get_predicates_only;
}

// Releases what the base part holds but not the object's own memory, so a derived finaliser can
// call it and then free the whole object once.
void predicate_normaliser_base_deinit(PredicateNormaliserBase_ptr self) {
  node_walker_deinit(NODE_WALKER(self));
}

PredicateNormaliserBase_ptr PredicateNormaliserBase_create(KorvuEnv_ptr env, const char* name,
                                                           int low, size_t num, bool handles_null) {
  PredicateNormaliserBase_ptr self = ALLOC(PredicateNormaliserBase_TAG, 1);
  predicate_normaliser_base_init(self, env, name, low, num, handles_null);
  return self;
}

// Goes through the finalize slot, so a derived object is torn down by its own finaliser even when
// it is destroyed through a base pointer.
void PredicateNormaliserBase_destroy(PredicateNormaliserBase_ptr self) {
  Object_destroy(OBJECT(self), nullptr);
}

node_ptr PredicateNormaliserBase_normalise_expr(PredicateNormaliserBase_ptr self,
                                                PredicateNormaliserSupport_ptr support,
                                                node_ptr expr, node_ptr context,
                                                bool expand_defines) {
  // Calls the handler directly and does not ask whether the walker accepts this kind; the caller
  // must have checked that.
  return self->normalise_expr(self, support, expr, context, expand_defines);
}

node_ptr PredicateNormaliserBase_normalise_specification(PredicateNormaliserBase_ptr self,
                                                         PredicateNormaliserSupport_ptr support,
                                                         node_ptr expr) {
  return self->normalise_specification(self, support, expr);
}

void PredicateNormaliserBase_get_predicates_only(PredicateNormaliserBase_ptr self,
                                                 PredicateNormaliserSupport_ptr support,
                                                 Set_t* preds, node_ptr expr) {
  self->get_predicates_only(self, support, preds, expr);
}

node_ptr predicate_normaliser_base_throw_normalise_expr(PredicateNormaliserBase_ptr self,
                                                        PredicateNormaliserSupport_ptr support,
                                                        node_ptr expr, node_ptr context,
                                                        bool expand_defines) {
  // A walker tries itself first, so recursion within its own kinds skips the search through the
  // master's list. Other kinds go to the master, which requires that the walker has been
  // registered with one; otherwise the master pointer used below is not valid.
  if (NodeWalker_can_handle(NODE_WALKER(self), expr)) {
    return self->normalise_expr(self, support, expr, context, expand_defines);
  }
  return MasterCompilePredicateNormaliser_normalise_expr(
      MASTER_COMPILE_PREDICATE_NORMALISER(NODE_WALKER(self)->master), expr, expand_defines);
}

void predicate_normaliser_base_throw_get_predicates_only(PredicateNormaliserBase_ptr self,
                                                         PredicateNormaliserSupport_ptr support,
                                                         Set_t* preds, node_ptr expr) {
  // The same self-first choice as for normalising, but here the foreign walker is looked up and
  // called directly. It receives the caller's support and the caller's set, so predicates found by
  // different walkers collect in one place.
  if (NodeWalker_can_handle(NODE_WALKER(self), expr)) {
    self->get_predicates_only(self, support, preds, expr);
    return;
  }
  PredicateNormaliserBase_ptr walker =
      pn_master_walker_for(MASTER_COMPILE_PREDICATE_NORMALISER(NODE_WALKER(self)->master), expr);
  walker->get_predicates_only(walker, support, preds, expr);
}

// ---------------------------------------------------------------------------
// Master

static void pn_master_finalize(Object_ptr object, void*) {
  MasterCompilePredicateNormaliser_ptr self = MASTER_COMPILE_PREDICATE_NORMALISER(object);
  // The support is released before the walker part, and the object's memory goes last because both
  // steps still read it.
  MasterCompilePredicateNormaliser_support_deinit(self);
  master_node_walker_deinit(MASTER_NODE_WALKER(self));
  FREE(self);
}

// Builds a master bound to one symbol table, taking the environment from that table. The walkers
// are made from the entries registered at this moment; later changes to the list do not reach this
// master.
MasterCompilePredicateNormaliser_ptr MasterCompilePredicateNormaliser_create(SymbTable_ptr st) {
  KorvuEnv_ptr env = node_env_of(st);
  MasterCompilePredicateNormaliser_ptr self = ALLOC(MasterCompilePredicateNormaliser_TAG, 1);
  master_node_walker_init(MASTER_NODE_WALKER(self), env);
  OBJECT(self)->finalize = pn_master_finalize;
  // Set before anything else can look at it, because support_deinit takes null to mean that there
  // is nothing to free.
  self->support = nullptr;
  pne_log(env, "Initializing all the predicate normaliser within the given environment...\n");
  Slist_ptr list = pne_walkers_list(env, PNE_NORMALISER_WALKERS);
  // A missing list is not an error here. The master is then created without walkers, and the first
  // expression given to it ends in the fatal report of pn_master_walker_for.
  if (list != nullptr) {
    for (Siter it = Slist_first(list); !Siter_is_end(it); it = Siter_next(it)) {
      auto* entry = static_cast<PneWalkerEntry*>(Siter_element(it));
      // The create function runs once per entry for every master, so two masters do not share
      // walker objects.
      MasterNodeWalker_register_walker(MASTER_NODE_WALKER(self), entry->create(env, entry->name));
    }
  }
  MasterCompilePredicateNormaliser_support_init(self, st);
  return self;
}

void MasterCompilePredicateNormaliser_destroy(MasterCompilePredicateNormaliser_ptr self) {
  Object_destroy(OBJECT(self), nullptr);
}

// Allocates the state that is passed along to each handler call. It overwrites the support pointer
// without freeing an earlier one, so a second call needs support_deinit in between.
void MasterCompilePredicateNormaliser_support_init(MasterCompilePredicateNormaliser_ptr self,
                                                   SymbTable_ptr st) {
  PredicateNormaliserSupport_ptr support = ALLOC(PredicateNormaliserSupport_TAG, 1);
  // The memo is requested from the symbol table under a fixed name and is registered with a
  // clearing action for removed symbols, so that results do not outlive the symbols they were
  // built from.
  support->memo = SymbTable_get_handled_hash_ptr(
      st, "___predicate_normalizer_core_hash___", nullptr, nullptr, nullptr, nullptr,
      SymbTable_clear_handled_remove_action_hash, nullptr);
  support->type_checker = SymbTable_get_type_checker(st);
  support->symb_table = st;
  support->visited = nullptr;
  self->support = support;
}

void MasterCompilePredicateNormaliser_support_deinit(MasterCompilePredicateNormaliser_ptr self) {
  if (self->support == nullptr) return;
  // Only the struct is freed. The memo, the type checker and the symbol table were obtained from
  // outside and are left as they are. Clearing the pointer afterwards turns a repeated call into a
  // no-op.
  FREE(self->support);
  self->support = nullptr;
}

node_ptr MasterCompilePredicateNormaliser_normalise_expr(MasterCompilePredicateNormaliser_ptr self,
                                                         node_ptr expr, bool expand_defines) {
  // Dispatch looks at the top node only; subexpressions of other kinds are sent on by the walkers
  // through the throw functions. The walk starts with a null context.
  PredicateNormaliserBase_ptr walker = pn_master_walker_for(self, expr);
  return walker->normalise_expr(walker, self->support, expr, nullptr, expand_defines);
}

node_ptr MasterCompilePredicateNormaliser_normalise_specification(
    MasterCompilePredicateNormaliser_ptr self, node_ptr expr) {
  PredicateNormaliserBase_ptr walker = pn_master_walker_for(self, expr);
  return walker->normalise_specification(walker, self->support, expr);
}

void MasterCompilePredicateNormaliser_get_predicates_only(MasterCompilePredicateNormaliser_ptr self,
                                                          Set_t* preds, node_ptr expr) {
  // The type checker sees the whole expression before a walker does. The throw variant used for
  // subexpressions has no such step, so outside callers should enter here.
  TypeChecker_is_expression_wellformed(self->support->type_checker, expr, nullptr);
  PredicateNormaliserBase_ptr walker = pn_master_walker_for(self, expr);
  walker->get_predicates_only(walker, self->support, preds, expr);
}

void MasterCompilePredicateNormaliser_print_predicates_only(
    MasterCompilePredicateNormaliser_ptr self, FILE* stream, node_ptr expr) {
  KorvuEnv_ptr env = node_env_of(self);
  auto* wff = node_env_wff_printer(env);
  // The set is passed by address because adding a member can yield a different set value, which
  // the walkers must be able to write back. It belongs to this function and is released after
  // printing; its members are nodes and are not freed with it.
  Set_t preds = Set_MakeEmpty();
  MasterCompilePredicateNormaliser_get_predicates_only(self, &preds, expr);
  for (Set_Iterator_t it = Set_GetFirstIter(preds); !Set_IsEndIter(it); it = Set_GetNextIter(it)) {
    print_node(wff, stream, static_cast<node_ptr>(Set_GetMember(preds, it)));
    fprintf(stream, "\n\n");
  }
  Set_ReleaseSet(preds);
}
