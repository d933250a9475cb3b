/*
 * Assembles a state machine from a flat hierarchy and keeps it as expressions. sexp_fsm_init
 * copies the hierarchy, gathers a triple of initial, invariant and transition parts for each
 * variable and one more for the constant constraints, then writes the conjunction of these and the
 * remaining sections back into its copy, where the section getters read it. Copies own their
 * hierarchy, variable set and constant triple but share the per-variable triples, which a common
 * family counter keeps alive until the last holder is gone. The synchronous product gives a
 * machine triples of its own and takes it out of the family.
 */
#include "korvu/core/fsm/sexp/SexpFsm.h"

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/compile/FlatHierarchy.h"
#include "korvu/core/compile/pne/PredicateNormaliser.h"
#include "korvu/core/compile/symb_table/SymbCache.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/compile/symb_table/SymbType.h"
#include "korvu/core/fsm/sexp/SexpFsm_private.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/node/node_kinds.h"
#include "korvu/core/opt/opt.h"
#include "korvu/core/sexp/SexpInliner.h"
#include "korvu/core/utils/EnvObject.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/wff/ExprMgr.h"
#include "korvu/core/wff/wff_env.h"

namespace {

// Relies on self->st, so st has to be set before any helper that needs the environment is called.
KorvuEnv_ptr env_of(const SexpFsm_ptr self) {
  return EnvObject_get_environment(ENV_OBJECT(self->st));
}
NodeMgr_ptr nodes_of(const SexpFsm_ptr self) {
  return node_env_node_mgr(env_of(self));
}
ExprMgr_ptr exprs_of(const SexpFsm_ptr self) {
  return wff_env_expr_mgr(env_of(self));
}

// Packs three parts into two cells, (init . (invar . trans)), so the transition part is the tail
// of the second cell and not a car.
node_ptr triple(NodeMgr_ptr nodes, node_ptr init, node_ptr invar, node_ptr trans) {
  return NodeMgr_cons(nodes, init, NodeMgr_cons(nodes, invar, trans));
}
node_ptr triple_init(node_ptr t) {
  return car(t);
}
node_ptr triple_invar(node_ptr t) {
  return car(cdr(t));
}
node_ptr triple_trans(node_ptr t) {
  return cdr(cdr(t));
}
// Frees the two cells but not the expressions they point to, which may be in use elsewhere. The
// inner cell goes first because it is reached through the outer one.
void free_triple(NodeMgr_ptr nodes, node_ptr t) {
  if (t == nullptr) return;
  NodeMgr_free_node(nodes, cdr(t));
  NodeMgr_free_node(nodes, t);
}

// Drops conjuncts already recorded under the same section, so that a
// constraint reached both through a variable and through its section is
// kept once. Assignments are private nodes (they carry their own line), so
// they are recognised by their shared twin: a machine built from another
// machine's hierarchy meets each assignment once more, as a new node.
class Deduplicator {
 public:
  Deduplicator(ExprMgr_ptr exprs, NodeMgr_ptr nodes)
      : exprs_(exprs), nodes_(nodes), seen_(new_assoc()) {}
  ~Deduplicator() { free_assoc(seen_); }

  // Returns e without the conjuncts already seen under kind; an absent expression becomes true.
  // Once A is recorded under TRANS, simplifying A & C under TRANS joins true with C. Dropping A
  // loses nothing, because sexp_fsm_init joins all the parts back into the section.
  node_ptr simplify(node_ptr e, int kind) {
    if (e == nullptr) return ExprMgr_true(exprs_);
    node_ptr key = node_get_type(e) == EQDEF ? NodeMgr_find_node(nodes_, EQDEF, car(e), cdr(e)) : e;
    // The table keeps one kind per expression, the latest, so an expression met under another
    // section is kept and recorded anew.
    if (find_assoc(seen_, key) == NODE_FROM_INT(kind)) return ExprMgr_true(exprs_);
    node_ptr result = e;
    if (node_get_type(e) == AND) {
      node_ptr left = simplify(car(e), kind);
      node_ptr right = simplify(cdr(e), kind);
      result = ExprMgr_and(exprs_, left, right);
    }
    // The whole conjunction is recorded as well as its conjuncts, so meeting it again ends at the
    // lookup without a descent.
    insert_assoc(seen_, key, NODE_FROM_INT(kind));
    return result;
  }

 private:
  ExprMgr_ptr exprs_;
  NodeMgr_ptr nodes_;
  hash_ptr seen_;
};

// An assignment as a node carrying the line of its right-hand side.
node_ptr assignment(NodeMgr_ptr nodes, node_ptr lhs, node_ptr rhs, bool shared) {
  // The line comes from the global korvu_yylineno, which is switched for the creation of the node
  // and put back afterwards.
  const int saved = korvu_yylineno;
  korvu_yylineno = node_get_lineno(rhs);
  node_ptr result =
      shared ? NodeMgr_find_node(nodes, EQDEF, lhs, rhs) : NodeMgr_new_node(nodes, EQDEF, lhs, rhs);
  korvu_yylineno = saved;
  return result;
}

// Fills hash_var_fsm with one triple per variable. The hierarchy is asked under three keys:
// init(v) for the initial part, v for the invariant and next(v) for the transition; the
// constraints and the assignment found under a key are joined. One deduplicator serves all
// variables, so a constraint recorded under both x and y can end up only in the triple of the one
// visited first.
void build_variable_triples(SexpFsm_ptr self, Deduplicator& dedup) {
  NodeMgr_ptr nodes = nodes_of(self);
  ExprMgr_ptr exprs = exprs_of(self);
  FlatHierarchy_ptr fh = self->hierarchy;
  // Each part starts from true, so an unconstrained variable still gets a complete triple.
  node_ptr one = ExprMgr_true(exprs);
  for (Set_Iterator_t it = Set_GetFirstIter(self->vars_set); !Set_IsEndIter(it);
       it = Set_GetNextIter(it)) {
    node_ptr v = Set_GetMember(self->vars_set, it);
    node_ptr init_v = NodeMgr_find_node(nodes, SMALLINIT, v, nullptr);
    node_ptr next_v = NodeMgr_find_node(nodes, NEXT, v, nullptr);
    node_ptr init = ExprMgr_and_nil(exprs, one, FlatHierarchy_lookup_constraints(fh, init_v));
    node_ptr invar = ExprMgr_and_nil(exprs, one, FlatHierarchy_lookup_constraints(fh, v));
    node_ptr trans = ExprMgr_and_nil(exprs, one, FlatHierarchy_lookup_constraints(fh, next_v));
    node_ptr a = FlatHierarchy_lookup_assign(fh, init_v);
    if (a != nullptr) init = ExprMgr_and_nil(exprs, init, assignment(nodes, init_v, a, true));
    a = FlatHierarchy_lookup_assign(fh, v);
    if (a != nullptr) invar = ExprMgr_and_nil(exprs, invar, assignment(nodes, v, a, false));
    a = FlatHierarchy_lookup_assign(fh, next_v);
    if (a != nullptr) trans = ExprMgr_and_nil(exprs, trans, assignment(nodes, next_v, a, false));
    insert_assoc(self->hash_var_fsm, v,
                 triple(nodes, dedup.simplify(init, INIT), dedup.simplify(invar, INVAR),
                        dedup.simplify(trans, TRANS)));
  }
}

// The order matters. INVAR goes first, and its result stays alive until TRANS is done because its
// equivalences and invariants are fed back into the inliner. Facts from INIT hold in the first
// state only: if x = 0 came from there, putting 0 for x in TRANS would alter later steps.
void inline_sections(SexpFsm_ptr self) {
  FlatHierarchy_ptr fh = self->hierarchy;
  SexpInliner_ptr inliner = SexpInliner_create(self->st, 0);
  InlineRes_ptr invar = SexpInliner_inline(inliner, FlatHierarchy_get_invar(fh), nullptr);
  InlineRes_ptr init = SexpInliner_inline(inliner, FlatHierarchy_get_init(fh), nullptr);
  // TRANS is inlined only with what INVAR established.
  SexpInliner_clear_equivalences(inliner);
  SexpInliner_clear_invariants(inliner);
  SexpInliner_force_equivalences(inliner, InlineRes_get_equivalences(invar));
  SexpInliner_force_invariants(inliner, InlineRes_get_invariants(invar));
  InlineRes_ptr trans = SexpInliner_inline(inliner, FlatHierarchy_get_trans(fh), nullptr);
  FlatHierarchy_set_invar(fh, InlineRes_get_result_unique(invar));
  FlatHierarchy_set_init(fh, InlineRes_get_result_unique(init));
  FlatHierarchy_set_trans(fh, InlineRes_get_result_unique(trans));
  InlineRes_destroy(trans);
  InlineRes_destroy(init);
  InlineRes_destroy(invar);
  SexpInliner_destroy(inliner);
}

// The conjunction of two triples (either may be absent).
node_ptr triple_product(SexpFsm_ptr self, node_ptr a, node_ptr b) {
  // The result has new cells even when one side is absent, so it never shares cells with its
  // arguments and can be freed on its own. With both absent, each part is true.
  NodeMgr_ptr nodes = nodes_of(self);
  ExprMgr_ptr exprs = exprs_of(self);
  if (a == nullptr && b == nullptr) {
    node_ptr one = ExprMgr_true(exprs);
    return triple(nodes, one, one, one);
  }
  if (a == nullptr) return triple(nodes, triple_init(b), triple_invar(b), triple_trans(b));
  if (b == nullptr) return triple(nodes, triple_init(a), triple_invar(a), triple_trans(a));
  return triple(nodes, ExprMgr_and_nil(exprs, triple_init(a), triple_init(b)),
                ExprMgr_and_nil(exprs, triple_invar(a), triple_invar(b)),
                ExprMgr_and_nil(exprs, triple_trans(a), triple_trans(b)));
}

// Callers must pass a variable of the machine; one without a triple is reported as an internal
// error.
node_ptr var_triple(const SexpFsm_ptr self, node_ptr var) {
  node_ptr t = static_cast<node_ptr>(find_assoc(self->hash_var_fsm, var));
  if (t == nullptr) {
    ErrorMgr_internal_error(node_env_error_mgr(env_of(self)),
                            "SexpFsm: the variable is not in the machine");
  }
  return t;
}

// Meant for the last machine of a family, since the members share these triples. The table itself
// is left to the caller.
void free_var_triples(SexpFsm_ptr self) {
  NodeMgr_ptr nodes = nodes_of(self);
  st_generator* gen = st_init_gen(self->hash_var_fsm);
  void* key;
  void* value;
  while (st_gen(gen, &key, &value)) free_triple(nodes, static_cast<node_ptr>(value));
  st_free_gen(gen);
}

void sexp_fsm_finalize(Object_ptr object, void*) {
  SexpFsm_ptr self = SEXP_FSM(object);
  sexp_fsm_deinit(self);
  delete self;
}

Object_ptr sexp_fsm_copy(const Object_ptr object) {
  SexpFsm_ptr copy = new SexpFsm_TAG();
  sexp_fsm_copy_aux(SEXP_FSM(object), copy);
  return OBJECT(copy);
}

// Builds a new list in the same order by normalising the tail first. With pairs set, each element
// is a cell whose halves are normalised separately. The recursion is as deep as the list is long.
node_ptr normalise_list(NodeMgr_ptr nodes, MasterCompilePredicateNormaliser_ptr normaliser,
                        node_ptr list, bool pairs) {
  if (list == nullptr) return nullptr;
  node_ptr rest = normalise_list(nodes, normaliser, cdr(list), pairs);
  node_ptr e = car(list);
  node_ptr normalised =
      pairs ? NodeMgr_cons(
                  nodes, MasterCompilePredicateNormaliser_normalise_expr(normaliser, car(e), false),
                  MasterCompilePredicateNormaliser_normalise_expr(normaliser, cdr(e), false))
            : MasterCompilePredicateNormaliser_normalise_expr(normaliser, e, false);
  return NodeMgr_cons(nodes, normalised, rest);
}

bool absent_or_true(ExprMgr_ptr exprs, node_ptr e) {
  return e == nullptr || ExprMgr_is_true(exprs, e);
}

}  // namespace

// Fills in a record the caller has allocated. The hierarchy and the variable set are copied, so
// rewriting the sections does not reach the caller's. A derived machine installs its own finalizer
// and copier after this call.
void sexp_fsm_init(SexpFsm_ptr self, const FlatHierarchy_ptr hierarchy, const Set_t vars_set) {
  object_init(OBJECT(self));
  OBJECT(self)->finalize = sexp_fsm_finalize;
  OBJECT(self)->copy = sexp_fsm_copy;
  self->st = FlatHierarchy_get_symb_table(hierarchy);
  self->hierarchy = FlatHierarchy_copy(hierarchy);
  self->vars_set = Set_Copy(vars_set);
  self->symbols = nullptr;
  self->inlining =
      OptsHandler_get_bool_option_value(node_env_options(env_of(self)), OPT_SEXP_INLINING);
  self->is_boolean = false;
  self->hash_var_fsm = new_assoc();
  // Counts the machines sharing the per-variable triples; it lives on the heap because they all
  // point to the same counter.
  self->family_counter = new int(1);

  NodeMgr_ptr nodes = nodes_of(self);
  ExprMgr_ptr exprs = exprs_of(self);
  FlatHierarchy_ptr fh = self->hierarchy;
  // One deduplicator sees the variable parts first, then the constant ones and the sections last,
  // so what a section repeats is dropped from the section's remainder and stays in the triples.
  Deduplicator dedup(exprs, nodes);
  build_variable_triples(self, dedup);

  node_ptr const_invar =
      dedup.simplify(FlatHierarchy_lookup_constant_constraints(fh, INVAR), INVAR);
  node_ptr const_init = dedup.simplify(FlatHierarchy_lookup_constant_constraints(fh, INIT), INIT);
  node_ptr const_trans =
      dedup.simplify(FlatHierarchy_lookup_constant_constraints(fh, TRANS), TRANS);
  self->const_var_fsm = triple(nodes, const_init, const_invar, const_trans);

  node_ptr init = dedup.simplify(FlatHierarchy_get_init(fh), INIT);
  node_ptr invar = dedup.simplify(FlatHierarchy_get_invar(fh), INVAR);
  node_ptr trans = dedup.simplify(FlatHierarchy_get_trans(fh), TRANS);
  // The dropped pieces come back from here on. If TRANS was A & C and A belongs to x, the
  // remainder is true & C and the triple of x adds A, so A and C each count once.
  init = ExprMgr_and_nil(exprs, init, const_init);
  invar = ExprMgr_and_nil(exprs, invar, const_invar);
  trans = ExprMgr_and_nil(exprs, trans, const_trans);
  for (Set_Iterator_t it = Set_GetFirstIter(self->vars_set); !Set_IsEndIter(it);
       it = Set_GetNextIter(it)) {
    node_ptr t = var_triple(self, Set_GetMember(self->vars_set, it));
    init = ExprMgr_and_nil(exprs, init, triple_init(t));
    invar = ExprMgr_and_nil(exprs, invar, triple_invar(t));
    trans = ExprMgr_and_nil(exprs, trans, triple_trans(t));
  }
  FlatHierarchy_set_init(fh, init);
  FlatHierarchy_set_invar(fh, invar);
  FlatHierarchy_set_trans(fh, trans);
  // Only the sections are inlined; the triples keep the expressions as gathered.
  if (self->inlining) inline_sections(self);
}

// Releases what the record holds but not the record, which the finalizer deletes. The constant
// triple is private and is freed each time. The variable triples go with the last holder: with two
// machines, the first call takes the counter from 2 to 1 and leaves them, the second reaches 0 and
// frees them. That walk needs hash_var_fsm, so the table is freed after it.
void sexp_fsm_deinit(SexpFsm_ptr self) {
  NodeMgr_ptr nodes = nodes_of(self);
  free_triple(nodes, self->const_var_fsm);
  if (--*self->family_counter == 0) {
    free_var_triples(self);
    delete self->family_counter;
  }
  free_assoc(self->hash_var_fsm);
  FlatHierarchy_destroy(self->hierarchy);
  Set_ReleaseSet(self->vars_set);
  if (self->symbols != nullptr) NodeList_destroy(self->symbols);
  object_deinit(OBJECT(self));
}

// The copied table maps to the same triples as the original, hence the raised counter, while the
// constant triple gets cells of its own. The symbol list is not copied but built again on demand.
void sexp_fsm_copy_aux(const SexpFsm_ptr self, SexpFsm_ptr copy) {
  object_copy_aux(OBJECT(self), OBJECT(copy));
  copy->st = self->st;
  copy->hierarchy = FlatHierarchy_copy(self->hierarchy);
  copy->vars_set = Set_Copy(self->vars_set);
  copy->symbols = nullptr;
  copy->hash_var_fsm = copy_assoc(self->hash_var_fsm);
  node_ptr c = self->const_var_fsm;
  copy->const_var_fsm = triple(nodes_of(self), triple_init(c), triple_invar(c), triple_trans(c));
  copy->family_counter = self->family_counter;
  ++*copy->family_counter;
  copy->inlining = self->inlining;
  copy->is_boolean = self->is_boolean;
}

SexpFsm_ptr SexpFsm_create(const FlatHierarchy_ptr hierarchy, const Set_t vars_set) {
  SexpFsm_ptr self = new SexpFsm_TAG();
  sexp_fsm_init(self, hierarchy, vars_set);
  return self;
}

// Goes through the copier installed in the object, so a Boolean machine is copied with its extra
// members.
SexpFsm_ptr SexpFsm_copy(const SexpFsm_ptr self) {
  return SEXP_FSM(Object_copy(OBJECT(self)));
}

void SexpFsm_destroy(SexpFsm_ptr self) {
  Object_destroy(OBJECT(self), nullptr);
}

// Normalises the sections in the copy's own hierarchy. The constant and per-variable triples keep
// their former expressions, and an absent section stays null without reaching the normaliser.
SexpFsm_ptr SexpFsm_create_predicate_normalised_copy(
    const SexpFsm_ptr self, MasterCompilePredicateNormaliser_ptr normaliser) {
  SexpFsm_ptr copy = SexpFsm_copy(self);
  FlatHierarchy_ptr fh = copy->hierarchy;
  NodeMgr_ptr nodes = nodes_of(self);
  auto normalise = [normaliser](node_ptr e) {
    return e == nullptr ? nullptr
                        : MasterCompilePredicateNormaliser_normalise_expr(normaliser, e, false);
  };
  FlatHierarchy_set_init(fh, normalise(FlatHierarchy_get_init(fh)));
  FlatHierarchy_set_invar(fh, normalise(FlatHierarchy_get_invar(fh)));
  FlatHierarchy_set_trans(fh, normalise(FlatHierarchy_get_trans(fh)));
  FlatHierarchy_set_input(fh, normalise(FlatHierarchy_get_input(fh)));
  FlatHierarchy_set_justice(
      fh, normalise_list(nodes, normaliser, FlatHierarchy_get_justice(fh), false));
  FlatHierarchy_set_compassion(
      fh, normalise_list(nodes, normaliser, FlatHierarchy_get_compassion(fh), true));
  return copy;
}

// Conjoins other into self. Triples taken from other are rebuilt in new cells, so freeing other's
// cells later does not affect self.
void SexpFsm_apply_synchronous_product(SexpFsm_ptr self, SexpFsm_ptr other) {
  NodeMgr_ptr nodes = nodes_of(self);
  self->vars_set = Set_Union(self->vars_set, other->vars_set);
  // The cached list was built for the old variable set; dropping it makes the next request build a
  // new one.
  if (self->symbols != nullptr) {
    NodeList_destroy(self->symbols);
    self->symbols = nullptr;
  }
  node_ptr constants = triple_product(self, self->const_var_fsm, other->const_var_fsm);
  free_triple(nodes, self->const_var_fsm);
  self->const_var_fsm = constants;

  // With other members in the family the old triples are still in use and must not be freed;
  // otherwise this machine is their sole holder.
  const bool shared = *self->family_counter > 1;
  for (Set_Iterator_t it = Set_GetFirstIter(self->vars_set); !Set_IsEndIter(it);
       it = Set_GetNextIter(it)) {
    node_ptr v = Set_GetMember(self->vars_set, it);
    node_ptr mine = static_cast<node_ptr>(find_assoc(self->hash_var_fsm, v));
    node_ptr theirs = static_cast<node_ptr>(find_assoc(other->hash_var_fsm, v));
    // The new triple takes its place in the table before the old cells are freed. For a variable
    // that only other has, mine is null, which free_triple accepts.
    insert_assoc(self->hash_var_fsm, v, triple_product(self, mine, theirs));
    if (!shared) free_triple(nodes, mine);
  }
  FlatHierarchy_mergeinto(self->hierarchy, other->hierarchy);
  // By now the triples in the table belong to this machine alone, so it leaves the family: a
  // counter of 3 drops to 2 for the others and a new one starts at 1 here.
  if (shared) {
    --*self->family_counter;
    self->family_counter = new int(1);
  }
}

// Judges by form only: a condition that always holds but is not recognised as the constant true
// makes the answer false.
bool SexpFsm_is_syntactically_universal(SexpFsm_ptr self) {
  ExprMgr_ptr exprs = exprs_of(self);
  FlatHierarchy_ptr fh = self->hierarchy;
  return absent_or_true(exprs, FlatHierarchy_get_init(fh)) &&
         absent_or_true(exprs, FlatHierarchy_get_invar(fh)) &&
         absent_or_true(exprs, FlatHierarchy_get_trans(fh)) &&
         absent_or_true(exprs, FlatHierarchy_get_input(fh)) &&
         FlatHierarchy_get_justice(fh) == nullptr && FlatHierarchy_get_compassion(fh) == nullptr;
}

// The machine's variable set may be larger than the hierarchy's, but it must cover it.
void SexpFsm_self_check(const SexpFsm_ptr self) {
  FlatHierarchy_self_check(self->hierarchy);
  if (!Set_Contains(self->vars_set, FlatHierarchy_get_vars(self->hierarchy))) {
    ErrorMgr_internal_error(node_env_error_mgr(env_of(self)), "SexpFsm failed self-check.");
  }
}

bool SexpFsm_is_boolean(const SexpFsm_ptr self) {
  return self->is_boolean;
}
SymbTable_ptr SexpFsm_get_symb_table(const SexpFsm_ptr self) {
  return self->st;
}
FlatHierarchy_ptr SexpFsm_get_hierarchy(const SexpFsm_ptr self) {
  return self->hierarchy;
}
node_ptr SexpFsm_get_init(const SexpFsm_ptr self) {
  return FlatHierarchy_get_init(self->hierarchy);
}
node_ptr SexpFsm_get_invar(const SexpFsm_ptr self) {
  return FlatHierarchy_get_invar(self->hierarchy);
}
node_ptr SexpFsm_get_trans(const SexpFsm_ptr self) {
  return FlatHierarchy_get_trans(self->hierarchy);
}
node_ptr SexpFsm_get_urgent(const SexpFsm_ptr self) {
  return FlatHierarchy_get_urgent(self->hierarchy);
}
node_ptr SexpFsm_get_input(const SexpFsm_ptr self) {
  return FlatHierarchy_get_input(self->hierarchy);
}
node_ptr SexpFsm_get_justice(const SexpFsm_ptr self) {
  return FlatHierarchy_get_justice(self->hierarchy);
}
node_ptr SexpFsm_get_compassion(const SexpFsm_ptr self) {
  return FlatHierarchy_get_compassion(self->hierarchy);
}
node_ptr SexpFsm_get_var_init(const SexpFsm_ptr self, node_ptr var_name) {
  return triple_init(var_triple(self, var_name));
}
node_ptr SexpFsm_get_var_invar(const SexpFsm_ptr self, node_ptr var_name) {
  return triple_invar(var_triple(self, var_name));
}
node_ptr SexpFsm_get_var_trans(const SexpFsm_ptr self, node_ptr var_name) {
  return triple_trans(var_triple(self, var_name));
}
// No input part is kept per variable, so the answer is true for any name, even one outside the
// machine.
node_ptr SexpFsm_get_var_input(const SexpFsm_ptr self, node_ptr) {
  return ExprMgr_true(exprs_of(self));
}
Set_t SexpFsm_get_vars(const SexpFsm_ptr self) {
  return self->vars_set;
}
NodeList_ptr SexpFsm_get_vars_list(const SexpFsm_ptr self) {
  return Set_Set2List(self->vars_set);
}

// Built on the first call and then cached: the variables, followed by the defines of the symbol
// table. Defines added to the table later do not appear until the cache is dropped.
NodeList_ptr SexpFsm_get_symbols_list(const SexpFsm_ptr self) {
  if (self->symbols == nullptr) {
    // Copied first, so that the defines are not appended to the list obtained from the set.
    self->symbols = NodeList_copy(Set_Set2List(self->vars_set));
    SymbTableIter iter;
    for (SymbTable_gen_iter(self->st, &iter, STT_DEFINE); !SymbTable_iter_is_end(self->st, &iter);
         SymbTable_iter_next(self->st, &iter)) {
      NodeList_append(self->symbols, SymbTable_iter_get_symbol(self->st, &iter));
    }
  }
  return self->symbols;
}

// Reports an error, with what naming the kind of machine, if a variable has infinite precision or
// is a word or integer array. Names without a type are skipped.
void sexp_fsm_check_finite_vars(SymbTable_ptr st, const Set_t vars, const char* what) {
  for (Set_Iterator_t it = Set_GetFirstIter(vars); !Set_IsEndIter(it); it = Set_GetNextIter(it)) {
    SymbType_ptr type = SymbTable_get_var_type(st, Set_GetMember(vars, it));
    if (type == nullptr) continue;
    if (SymbType_is_infinite_precision(type) || SymbType_is_wordarray(type) ||
        SymbType_is_intarray(type)) {
      ErrorMgr_rpterr(node_env_error_mgr(EnvObject_get_environment(ENV_OBJECT(st))),
                      "Impossible to build a %s FSM with infinite precision variables", what);
    }
  }
}

// Asks the whole symbol table, so a function the machine does not use is refused too.
void sexp_fsm_check_no_functions(SymbTable_ptr st, const char* what) {
  if (SymbTable_contains_functions(st)) {
    ErrorMgr_rpterr(node_env_error_mgr(EnvObject_get_environment(ENV_OBJECT(st))),
                    "Impossible to build a %s FSM with uninterpreted functions", what);
  }
}
