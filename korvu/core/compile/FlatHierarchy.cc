// The flat hierarchy.

#include "korvu/core/compile/FlatHierarchy.h"

#include <initializer_list>
#include <utility>

#include "korvu/core/compile/dependency/FormulaDependency.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/compile/type_checking/TypeChecker.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/node/normalizers/MasterNormalizer.h"
#include "korvu/core/node/printers/MasterPrinter.h"
#include "korvu/core/utils/invalid_code.h"
#include "korvu/core/utils/util.h"
#include "korvu/core/wff/ExprMgr.h"
#include "korvu/core/wff/wff_env.h"

// Holds a flattened model as node expressions, one per section, plus tables derived from them.
// Each key x, init(x) or next(x) in var_expr_associations maps to a CONS pair: car is the
// assignment, cdr the constraints that mention the variable. Pieces without variables go to
// constants_associations, keyed by section kind. The constraints are computed late: the first
// constraint lookup splits the init, invar, trans and urgent sections and sets vars_constr_built,
// and replacing one of these sections through its setter clears the flag again. Merging, ordering
// and checking all work on these sections and tables.
struct FlatHierarchy_TAG {
  SymbTable_ptr st;
  bool vars_constr_built;
  NodeMgr_ptr node_mgr;
  node_ptr init_expr;
  node_ptr invar_expr;
  node_ptr trans_expr;
  node_ptr input_expr;
  node_ptr assign;
  node_ptr urgent_expr;
  node_ptr justice;
  node_ptr compassion;
  node_ptr spec;
  node_ptr ltlspec;
  node_ptr invarspec;
  node_ptr pslspec;
  node_ptr compute;
  node_ptr preds;
  node_ptr mirrors;
  node_ptr property_patterns;
  node_ptr psynth_problems;
  node_ptr kltl_problems;
  Set_t var_set;
  hash_ptr var_expr_associations;
  hash_ptr constants_associations;
  hash_ptr property_names;
};

// The environment is reached through the symbol table, so these helpers need a valid st, and
// FlatHierarchy_set_symb_table changes what they return.
static KorvuEnv_ptr fh_env(const FlatHierarchy_ptr self) {
  return node_env_of(self->st);
}
static ExprMgr_ptr fh_emgr(const FlatHierarchy_ptr self) {
  return wff_env_expr_mgr(fh_env(self));
}

// ALLOC gives raw memory, so the whole struct is value-initialised before use: sections start as
// null, meaning "nothing stated", and the built flag starts false. The symbol table is borrowed;
// FlatHierarchy_destroy does not release it.
FlatHierarchy_ptr FlatHierarchy_create(SymbTable_ptr st) {
  FlatHierarchy_ptr self = ALLOC(FlatHierarchy_TAG, 1);
  *self = FlatHierarchy_TAG{};
  self->st = st;
  self->node_mgr = node_env_node_mgr(node_env_of(st));
  self->var_set = Set_MakeEmpty();
  self->var_expr_associations = new_assoc();
  self->constants_associations = new_assoc();
  self->property_names = new_assoc();
  return self;
}

// The untimed form has no urgent section, so null is passed in its place.
FlatHierarchy_ptr FlatHierarchy_create_from_members(SymbTable_ptr st, node_ptr init, node_ptr invar,
                                                    node_ptr trans, node_ptr input,
                                                    node_ptr justice, node_ptr compassion) {
  return FlatHierarchy_create_from_members_timed(st, init, invar, trans, nullptr, input, justice,
                                                 compassion);
}

// Writes the sections directly instead of through fh_set_section: the hierarchy is new, its built
// flag is still false, and there is nothing to invalidate. The expressions are stored as given,
// and constraints are left to the first lookup.
FlatHierarchy_ptr FlatHierarchy_create_from_members_timed(SymbTable_ptr st, node_ptr init,
                                                          node_ptr invar, node_ptr trans,
                                                          node_ptr urgent, node_ptr input,
                                                          node_ptr justice, node_ptr compassion) {
  FlatHierarchy_ptr self = FlatHierarchy_create(st);
  self->init_expr = init;
  self->invar_expr = invar;
  self->trans_expr = trans;
  self->urgent_expr = urgent;
  self->input_expr = input;
  self->justice = justice;
  self->compassion = compassion;
  return self;
}

// Table callback: arg carries the node manager. Only the CONS pair is freed, not the assignment
// and constraints it points to, and ST_DELETE makes the table drop the entry so that no freed pair
// stays reachable.
static enum st_retval fh_free_pair(void*, void* value, void* arg) {
  NodeMgr_free_node(static_cast<NodeMgr_ptr>(arg), static_cast<node_ptr>(value));
  return ST_DELETE;
}

// The pairs of var_expr_associations belong to this hierarchy and go with it. The other two tables
// hold shared expressions and markers, so only the tables themselves are freed. Section
// expressions are left to the node manager.
void FlatHierarchy_destroy(FlatHierarchy_ptr self) {
  Set_ReleaseSet(self->var_set);
  clear_assoc_and_free_entries_arg(self->var_expr_associations, fh_free_pair, self->node_mgr);
  free_assoc(self->var_expr_associations);
  free_assoc(self->constants_associations);
  free_assoc(self->property_names);
  FREE(self);
}

// Section expressions are shared with the original, while the set and the tables are duplicated.
// The built flag is carried over by the struct copy, which is right because the constraints
// already computed are copied as well.
FlatHierarchy_ptr FlatHierarchy_copy(const FlatHierarchy_ptr self) {
  FlatHierarchy_ptr res = ALLOC(FlatHierarchy_TAG, 1);
  *res = *self;
  res->var_set = Set_Copy(self->var_set);
  res->var_expr_associations = new_assoc();
  // Each pair is rebuilt, not just referenced, because setcar and setcdr change pairs in place and
  // FlatHierarchy_destroy frees them. With shared pairs, an assignment inserted in the copy would
  // show up in the original, and destroying both would free each pair twice.
  st_generator* gen = st_init_gen(self->var_expr_associations);
  void* key;
  void* value;
  while (st_gen(gen, &key, &value)) {
    node_ptr pair = static_cast<node_ptr>(value);
    insert_assoc(res->var_expr_associations, key,
                 NodeMgr_new_node(self->node_mgr, CONS, car(pair), cdr(pair)));
  }
  st_free_gen(gen);
  res->constants_associations = copy_assoc(self->constants_associations);
  res->property_names = copy_assoc(self->property_names);
  return res;
}

// ---------------------------------------------------------------------------
// Sections

static void fh_set_section(FlatHierarchy_ptr self, node_ptr* field, node_ptr n) {
  // Compares node pointers, so storing the node already there keeps the computed constraints. Any
  // other node makes the next constraint lookup run the calculation again. The test has to come
  // before the field is overwritten.
  if (*field != n) self->vars_constr_built = false;
  *field = n;
}

node_ptr FlatHierarchy_get_init(const FlatHierarchy_ptr self) {
  return self->init_expr;
}
void FlatHierarchy_set_init(FlatHierarchy_ptr self, node_ptr n) {
  fh_set_section(self, &self->init_expr, n);
}
// Conjoins n to what is there; the _nil variant accepts a section that is still null, so the first
// addition needs no special case. The invar and trans versions work the same way.
void FlatHierarchy_add_init(FlatHierarchy_ptr self, node_ptr n) {
  fh_set_section(self, &self->init_expr, ExprMgr_and_nil(fh_emgr(self), self->init_expr, n));
}
node_ptr FlatHierarchy_get_invar(const FlatHierarchy_ptr self) {
  return self->invar_expr;
}
void FlatHierarchy_set_invar(FlatHierarchy_ptr self, node_ptr n) {
  fh_set_section(self, &self->invar_expr, n);
}
void FlatHierarchy_add_invar(FlatHierarchy_ptr self, node_ptr n) {
  fh_set_section(self, &self->invar_expr, ExprMgr_and_nil(fh_emgr(self), self->invar_expr, n));
}
node_ptr FlatHierarchy_get_trans(const FlatHierarchy_ptr self) {
  return self->trans_expr;
}
void FlatHierarchy_set_trans(FlatHierarchy_ptr self, node_ptr n) {
  fh_set_section(self, &self->trans_expr, n);
}
void FlatHierarchy_add_trans(FlatHierarchy_ptr self, node_ptr n) {
  fh_set_section(self, &self->trans_expr, ExprMgr_and_nil(fh_emgr(self), self->trans_expr, n));
}
node_ptr FlatHierarchy_get_urgent(const FlatHierarchy_ptr self) {
  return self->urgent_expr;
}
// Unlike init, invar and trans, the urgent section has no add function here; a caller that wants
// to extend it must build the disjunction itself, since urgent pieces combine with OR.
void FlatHierarchy_set_urgent(FlatHierarchy_ptr self, node_ptr n) {
  fh_set_section(self, &self->urgent_expr, n);
}

// For fields that do not feed the constraint calculation. The setter therefore assigns directly
// and leaves vars_constr_built alone; a section that FlatHierarchy_calculate_vars_constraints
// reads must use fh_set_section instead.
#define FH_FIELD(field, Get, Set)                                    \
  node_ptr FlatHierarchy_get_##Get(const FlatHierarchy_ptr self) {   \
    return self->field;                                              \
  }                                                                  \
  void FlatHierarchy_set_##Set(FlatHierarchy_ptr self, node_ptr n) { \
    self->field = n;                                                 \
  }
// Getter and setter suffixes are separate arguments because they differ for two fields: get_preds
// goes with set_pred, and get_mirrors with set_mirror.
FH_FIELD(input_expr, input, input)
FH_FIELD(assign, assign, assign)
FH_FIELD(justice, justice, justice)
FH_FIELD(compassion, compassion, compassion)
FH_FIELD(spec, spec, spec)
FH_FIELD(ltlspec, ltlspec, ltlspec)
FH_FIELD(invarspec, invarspec, invarspec)
FH_FIELD(pslspec, pslspec, pslspec)
FH_FIELD(compute, compute, compute)
FH_FIELD(preds, preds, pred)
FH_FIELD(mirrors, mirrors, mirror)
FH_FIELD(property_patterns, property_patterns, property_patterns)
FH_FIELD(psynth_problems, psynth_problems, psynth_problems)
FH_FIELD(kltl_problems, kltl_problems, kltl_problems)
#undef FH_FIELD

void FlatHierarchy_add_pred(FlatHierarchy_ptr self, node_ptr n) {
  // The new entry goes to the front, so adding p and then q yields the list (q p). No check for
  // duplicates is made; the four add functions below behave alike.
  self->preds = NodeMgr_cons(self->node_mgr, n, self->preds);
}
void FlatHierarchy_add_mirror(FlatHierarchy_ptr self, node_ptr n) {
  self->mirrors = NodeMgr_cons(self->node_mgr, n, self->mirrors);
}
void FlatHierarchy_add_property_pattern(FlatHierarchy_ptr self, node_ptr n) {
  self->property_patterns = NodeMgr_cons(self->node_mgr, n, self->property_patterns);
}
void FlatHierarchy_add_psynth_problem(FlatHierarchy_ptr self, node_ptr n) {
  self->psynth_problems = NodeMgr_cons(self->node_mgr, n, self->psynth_problems);
}
void FlatHierarchy_add_kltl_problem(FlatHierarchy_ptr self, node_ptr n) {
  self->kltl_problems = NodeMgr_cons(self->node_mgr, n, self->kltl_problems);
}

// Returns false and changes nothing if the name is already registered. The stored 1 is only a
// marker: find_assoc reports a missing key as null, so the value must be something else than null.
bool FlatHierarchy_add_property_name(FlatHierarchy_ptr self, node_ptr name) {
  if (find_assoc(self->property_names, name) != nullptr) return false;
  insert_assoc(self->property_names, name, NODE_FROM_INT(1));
  return true;
}

// ---------------------------------------------------------------------------
// Variables

Set_t FlatHierarchy_get_vars(const FlatHierarchy_ptr self) {
  // Hands out the hierarchy's own set, not a copy, so the caller must not release it.
  return self->var_set;
}
void FlatHierarchy_add_var(FlatHierarchy_ptr self, node_ptr var) {
  // The set operations return the set to use from then on, so the result must be stored back. The
  // built flag is not touched, as the constraint calculation does not read var_set.
  self->var_set = Set_AddMember(self->var_set, var);
}
void FlatHierarchy_remove_var(FlatHierarchy_ptr self, node_ptr var) {
  self->var_set = Set_RemoveMember(self->var_set, var);
}

// ---------------------------------------------------------------------------
// Assignments and constraints

[[noreturn]] static void error_bit_selection_assignment_not_supported(KorvuEnv_ptr env,
                                                                      node_ptr name) {
  ErrorMgr_ptr errmgr = node_env_error_mgr(env);
  ErrorMgr_rpterr_node(errmgr, name, "Assignment to bit selections is not supported: ");
}

// Rejects keys that select bits of a word. One init or next wrapper is stripped first, so both
// w[3:3] and next(w[3:3]) are caught; the message shows the full name, wrapper included. The error
// call does not return.
static void fh_check_key(const FlatHierarchy_ptr self, node_ptr name) {
  node_ptr target = name;
  if (node_get_type(name) == SMALLINIT || node_get_type(name) == NEXT) target = car(name);
  if (target != nullptr && node_get_type(target) == BIT_SELECTION) {
    error_bit_selection_assignment_not_supported(fh_env(self), name);
  }
}

// Finds the (assignment . constraints) pair of a key. Lookups pass create as false so that asking
// about an unknown name does not leave an empty entry behind, which FlatHierarchy_get_ordered_vars
// would then list as a variable.
static node_ptr fh_pair(FlatHierarchy_ptr self, node_ptr name, bool create) {
  node_ptr pair = static_cast<node_ptr>(find_assoc(self->var_expr_associations, name));
  if (pair == nullptr && create) {
    // The pair is made with NodeMgr_new_node because it is changed in place later and freed by the
    // table's owner, so it has to be a node of its own.
    pair = NodeMgr_new_node(self->node_mgr, CONS, nullptr, nullptr);
    insert_assoc(self->var_expr_associations, name, pair);
  }
  return pair;
}

// Null means either that the key is unknown or that it has only constraints so far; the two cases
// are not told apart. A bit selection ends in an error instead of a null result.
node_ptr FlatHierarchy_lookup_assign(FlatHierarchy_ptr self, node_ptr name) {
  fh_check_key(self, name);
  node_ptr pair = fh_pair(self, name, false);
  return pair == nullptr ? nullptr : car(pair);
}

// Replaces an earlier assignment of the same key, and leaves the constraints in the cdr of the
// pair as they are.
void FlatHierarchy_insert_assign(FlatHierarchy_ptr self, node_ptr name, node_ptr assign) {
  setcar(fh_pair(self, name, true), assign);
}

// The name must carry the wrapper of the section wanted: next(x) for pieces of trans, init(x) for
// pieces of init, and plain x for invar and urgent.
node_ptr FlatHierarchy_lookup_constraints(FlatHierarchy_ptr self, node_ptr name) {
  if (!self->vars_constr_built) {
    KorvuEnv_ptr env = fh_env(self);
    if (opt_verbose_level_gt(node_env_options(env), 1)) {
      Logger_log(node_env_logger(env), "Triggering postponed calculation of vars constraints\n");
    }
    // Cannot recurse: the calculation stores through fh_pair and the add functions, and none of
    // them performs a constraint lookup.
    FlatHierarchy_calculate_vars_constraints(self);
  }
  node_ptr pair = fh_pair(self, name, false);
  return pair == nullptr ? nullptr : cdr(pair);
}

// Joins expr to the constraints of the key with the section's own operator, OR for urgent and AND
// otherwise. The node is built without simplification and grows to the left: adding a, b and c as
// invar pieces gives (a AND b) AND c.
void FlatHierarchy_add_constraints_type(FlatHierarchy_ptr self, node_ptr name, node_ptr expr,
                                        int section_kind) {
  node_ptr pair = fh_pair(self, name, true);
  const int op = section_kind == URGENT ? OR : AND;
  node_ptr old = cdr(pair);
  setcdr(pair, old == nullptr ? expr : NodeMgr_find_node(self->node_mgr, op, old, expr));
}

void FlatHierarchy_add_constraints(FlatHierarchy_ptr self, node_ptr name, node_ptr expr) {
  FlatHierarchy_add_constraints_type(self, name, expr, INVAR);
}

// Same delayed calculation as for variables, here for the pieces that mention no variable. Null
// means that no such piece was kept for this section kind.
node_ptr FlatHierarchy_lookup_constant_constraints(FlatHierarchy_ptr self, int section_kind) {
  if (!self->vars_constr_built) {
    KorvuEnv_ptr env = fh_env(self);
    if (opt_verbose_level_gt(node_env_options(env), 1)) {
      Logger_log(node_env_logger(env), "Triggering postponed calculation of vars constraints\n");
    }
    FlatHierarchy_calculate_vars_constraints(self);
  }
  return static_cast<node_ptr>(
      find_assoc(self->constants_associations, NODE_FROM_INT(section_kind)));
}

// Keeps one expression per section kind, with the kind itself as key. Conjunctive sections and
// urgent need different operators, so a new section kind must be given its own branch here.
void FlatHierarchy_add_constant_constraints(FlatHierarchy_ptr self, node_ptr expr,
                                            int section_kind) {
  node_ptr key = NODE_FROM_INT(section_kind);
  node_ptr old = static_cast<node_ptr>(find_assoc(self->constants_associations, key));
  node_ptr res;
  if (old == nullptr) {
    res = expr;
  } else if (section_kind == TRANS || section_kind == INIT || section_kind == INVAR) {
    res = ExprMgr_and(fh_emgr(self), old, expr);
  } else if (section_kind == URGENT) {
    res = ExprMgr_or_nil(fh_emgr(self), old, expr);
  } else {
    UTIL_REACHED_INVALID_CODE();
  }
  insert_assoc(self->constants_associations, key, res);
}

// The default covers urgent, the only other kind that the calculation passes in.
static const char* fh_section_name(int kind) {
  switch (kind) {
    case TRANS:
      return "TRANS";
    case INIT:
      return "INIT";
    case INVAR:
      return "INVAR";
    default:
      return "URGENT";
  }
}

// Iterative over the section's own combining operator, so that a section of
// many conjuncts does not deepen the stack.
static void flat_hierarchy_calc_var_const_recur(FlatHierarchy_ptr self, node_ptr expr, int kind) {
  KorvuEnv_ptr env = fh_env(self);
  NodeMgr_ptr nmgr = self->node_mgr;
  const int op = kind == URGENT ? OR : AND;
  // Explicit stack of pieces still to handle, kept as a cons list. Each cell is freed as soon as
  // it is popped, after its contents and successor have been read.
  node_ptr stack = NodeMgr_cons(nmgr, expr, nullptr);
  while (stack != nullptr) {
    node_ptr e = car(stack);
    node_ptr next = cdr(stack);
    NodeMgr_free_node(nmgr, stack);
    stack = next;
    if (e == nullptr) continue;
    if (node_get_type(e) == op) {
      // The right operand is pushed first so that the left one is popped first: (a AND b) AND c is
      // handled as a, b, c. Only the section's own operator is split; an OR inside an invar stays
      // one piece and is filed under every variable it mentions.
      stack = NodeMgr_cons(nmgr, cdr(e), stack);
      stack = NodeMgr_cons(nmgr, car(e), stack);
      continue;
    }
    // korvu_yylineno is global state. It points at the current piece while dependencies are
    // computed, so that messages raised meanwhile can refer to its line, and it must be restored
    // before the next piece.
    const int saved = korvu_yylineno;
    korvu_yylineno = node_get_lineno(e);
    Set_t deps = Formula_GetDependencies(self->st, e, nullptr);
    if (Set_IsEmpty(deps)) {
      const bool verbose = opt_verbose_level_gt(node_env_options(env), 1);
      const bool is_true = ExprMgr_is_true(fh_emgr(self), e);
      if (verbose) {
        auto* printer = node_env_wff_printer(env);
        Logger_log(node_env_logger(env), "Constant expression found in a %s statement in",
                   fh_section_name(kind));
        ErrorMgr_start_parsing_err(node_env_error_mgr(env));
        Logger_nlog(node_env_logger(env), printer, " The expression is \"%N\"", e);
        Logger_log(node_env_logger(env), is_true ? " (Skipped)\n" : "\n");
      }
      if (!is_true) FlatHierarchy_add_constant_constraints(self, e, kind);
    }
    for (Set_Iterator_t it = Set_GetFirstIter(deps); !Set_IsEndIter(it); it = Set_GetNextIter(it)) {
      node_ptr v = Set_GetMember(deps, it);
      // The key records which section the piece came from. For a trans piece mentioning x and y,
      // the whole piece is stored under both next(x) and next(y); an init piece goes under init(x)
      // and init(y), while invar and urgent pieces use the bare variable.
      node_ptr key = v;
      if (kind == TRANS) key = NodeMgr_find_node(nmgr, NEXT, v, nullptr);
      if (kind == INIT) key = NodeMgr_find_node(nmgr, SMALLINIT, v, nullptr);
      FlatHierarchy_add_constraints_type(self, key, e, kind);
    }
    Set_ReleaseSet(deps);
    korvu_yylineno = saved;
  }
}

// Splits the four sections that restrict the model and files their pieces. It can be called
// directly, for example before reading the tables through their getters, which do not start the
// calculation.
void FlatHierarchy_calculate_vars_constraints(FlatHierarchy_ptr self) {
  KorvuEnv_ptr env = fh_env(self);
  const bool verbose = opt_verbose_level_gt(node_env_options(env), 1);
  if (verbose) Logger_log(node_env_logger(env), "FlatHierarchy: calculating vars constraints...\n");
  const std::pair<node_ptr, int> sections[] = {{self->init_expr, INIT},
                                               {self->invar_expr, INVAR},
                                               {self->trans_expr, TRANS},
                                               {self->urgent_expr, URGENT}};
  for (const auto& [expr, kind] : sections) {
    // A null section states nothing and is skipped.
    if (expr == nullptr) continue;
    const int saved = korvu_yylineno;
    korvu_yylineno = node_get_lineno(expr);
    flat_hierarchy_calc_var_const_recur(self, expr, kind);
    korvu_yylineno = saved;
  }
  // Set last, once all sections have been filed, so that it vouches for a finished calculation.
  self->vars_constr_built = true;
  if (verbose) Logger_log(node_env_logger(env), "FlatHierarchy: vars constraints calculated\n");
}

// Returns the live table without starting the calculation, so constraints may still be missing
// from the pairs. Entries are CONS pairs and must stay so, as other functions apply car and cdr to
// them.
hash_ptr FlatHierarchy_get_var_expr_associations(FlatHierarchy_ptr self) {
  return self->var_expr_associations;
}
// The hierarchy takes the table over: FlatHierarchy_destroy frees both it and the pairs in it, so
// the caller must not share those pairs with another hierarchy.
void FlatHierarchy_set_var_expr_associations(FlatHierarchy_ptr self, hash_ptr h) {
  self->var_expr_associations = h;
}
// Empties the assignments along with the constraints. The built flag stays as it was, so if it was
// set, later lookups find nothing until the calculation runs again.
void FlatHierarchy_clear_var_expr_associations(FlatHierarchy_ptr self) {
  clear_assoc(self->var_expr_associations);
}
hash_ptr FlatHierarchy_get_constants_associations(FlatHierarchy_ptr self) {
  return self->constants_associations;
}
void FlatHierarchy_set_constants_associations(FlatHierarchy_ptr self, hash_ptr h) {
  self->constants_associations = h;
}
void FlatHierarchy_clear_constants_associations(FlatHierarchy_ptr self) {
  clear_assoc(self->constants_associations);
}

// ---------------------------------------------------------------------------
// Merging

void FlatHierarchy_mergeinto(FlatHierarchy_ptr self, const FlatHierarchy_ptr other) {
  ExprMgr_ptr emgr = fh_emgr(self);
  NodeMgr_ptr nmgr = self->node_mgr;
  // A section missing on one side is null, and the _nil variants then have only the other side to
  // take. Urgent is the exception in the group and is disjoined.
  self->init_expr = ExprMgr_and_nil(emgr, self->init_expr, other->init_expr);
  self->invar_expr = ExprMgr_and_nil(emgr, self->invar_expr, other->invar_expr);
  self->trans_expr = ExprMgr_and_nil(emgr, self->trans_expr, other->trans_expr);
  self->input_expr = ExprMgr_and_nil(emgr, self->input_expr, other->input_expr);
  self->urgent_expr = ExprMgr_or_nil(emgr, self->urgent_expr, other->urgent_expr);

  // Assignments, conjoined per context.
  hash_ptr per_ctx = new_assoc();
  node_ptr ctx_order = nullptr;
  // Collects other's assignments by context, skipping empty and TRUE ones. Example: self holds (m
  // . b) and other holds (m . c), (n . d), (n . e). Here per_ctx becomes m to c, n to d AND e; the
  // next loop turns self's entry into (m . b AND c), and the last one adds (n . d AND e) in front.
  for (node_ptr l = other->assign; l != nullptr; l = cdr(l)) {
    node_ptr ctx = caar(l);
    node_ptr a = cdar(l);
    if (a == nullptr || ExprMgr_is_true(emgr, a)) continue;
    // The outermost context is null; NODE_NO_VALUE stands in for it as a table key, while
    // ctx_order and the final list keep the null.
    node_ptr key = ctx == nullptr ? NODE_NO_VALUE : ctx;
    node_ptr old = static_cast<node_ptr>(find_assoc(per_ctx, key));
    if (old == nullptr) ctx_order = NodeMgr_cons(nmgr, ctx, ctx_order);
    insert_assoc(per_ctx, key, ExprMgr_and_nil(emgr, old, a));
  }
  for (node_ptr l = self->assign; l != nullptr; l = cdr(l)) {
    node_ptr ctx = caar(l);
    node_ptr key = ctx == nullptr ? NODE_NO_VALUE : ctx;
    node_ptr conj = static_cast<node_ptr>(find_assoc(per_ctx, key));
    if (conj == nullptr) continue;
    // Changes the entry in place, so any other list that holds this cell sees the longer
    // conjunction too.
    setcdr(car(l), ExprMgr_and_nil(emgr, cdar(l), conj));
    // Removing the context marks it as done: a second entry of self with the same context does not
    // receive the conjunction again, and the loop over ctx_order adds only contexts that self
    // lacks.
    remove_assoc(per_ctx, key);
  }
  ctx_order = reverse(ctx_order);
  for (node_ptr l = ctx_order; l != nullptr; l = cdr(l)) {
    node_ptr ctx = car(l);
    node_ptr key = ctx == nullptr ? NODE_NO_VALUE : ctx;
    node_ptr conj = static_cast<node_ptr>(find_assoc(per_ctx, key));
    if (conj == nullptr) continue;
    self->assign = NodeMgr_cons(nmgr, NodeMgr_cons(nmgr, ctx, conj), self->assign);
  }
  free_list(nmgr, ctx_order);
  free_assoc(per_ctx);

  // The lookup may start other's own delayed calculation, so other's tables can be filled by a
  // merge even though its sections do not change.
  for (int kind : {INIT, INVAR, TRANS}) {
    node_ptr theirs = FlatHierarchy_lookup_constant_constraints(other, kind);
    node_ptr key = NODE_FROM_INT(kind);
    node_ptr mine = static_cast<node_ptr>(find_assoc(self->constants_associations, key));
    if (theirs == nullptr) continue;
    insert_assoc(self->constants_associations, key,
                 mine == nullptr ? theirs : ExprMgr_and(emgr, mine, theirs));
  }
  {
    // Kept apart from the loop above because urgent constants are disjoined.
    node_ptr theirs = FlatHierarchy_lookup_constant_constraints(other, URGENT);
    node_ptr key = NODE_FROM_INT(URGENT);
    node_ptr mine = static_cast<node_ptr>(find_assoc(self->constants_associations, key));
    if (theirs != nullptr)
      insert_assoc(self->constants_associations, key, ExprMgr_or_nil(emgr, mine, theirs));
  }

  self->justice = append_ns(nmgr, self->justice, other->justice);
  self->compassion = append_ns(nmgr, self->compassion, other->compassion);
  self->spec = append_ns(nmgr, self->spec, other->spec);
  self->ltlspec = append_ns(nmgr, self->ltlspec, other->ltlspec);
  self->invarspec = append_ns(nmgr, self->invarspec, other->invarspec);
  self->pslspec = append_ns(nmgr, self->pslspec, other->pslspec);
  self->compute = append_ns(nmgr, self->compute, other->compute);
  self->preds = append_ns(nmgr, self->preds, other->preds);
  self->mirrors = append_ns(nmgr, self->mirrors, other->mirrors);
  self->property_patterns = append_ns(nmgr, self->property_patterns, other->property_patterns);
  self->psynth_problems = append_ns(nmgr, self->psynth_problems, other->psynth_problems);
  self->kltl_problems = append_ns(nmgr, self->kltl_problems, other->kltl_problems);

  self->var_set = Set_Union(self->var_set, other->var_set);

  for (Set_Iterator_t it = Set_GetFirstIter(other->var_set); !Set_IsEndIter(it);
       it = Set_GetNextIter(it)) {
    // Walks the variables of other and tries the three keys each may have. Associations are found
    // through var_set, so a variable must be registered there for its assignments and constraints
    // to be carried over.
    node_ptr v = Set_GetMember(other->var_set, it);
    for (node_ptr key : {v, NodeMgr_find_node(nmgr, SMALLINIT, v, nullptr),
                         NodeMgr_find_node(nmgr, NEXT, v, nullptr)}) {
      fh_check_key(other, key);
      node_ptr a = FlatHierarchy_lookup_assign(other, key);
      // An assignment from other replaces the one self has under the same key, whereas constraints
      // are added to the existing ones.
      if (a != nullptr) FlatHierarchy_insert_assign(self, key, a);
      node_ptr c = FlatHierarchy_lookup_constraints(other, key);
      if (c != nullptr) FlatHierarchy_add_constraints(self, key, c);
    }
  }

  st_generator* gen = st_init_gen(other->property_names);
  void* key;
  void* value;
  while (st_gen(gen, &key, &value))
    FlatHierarchy_add_property_name(self, static_cast<node_ptr>(key));
  st_free_gen(gen);
}

// ---------------------------------------------------------------------------
// Ordered variables

static void flat_hierarchy_visit_dag(hash_ptr edges, node_ptr name, hash_ptr visited,
                                     NodeList_ptr result) {
  // Depth-first walk that puts a name in front of the result after all its successors, so it ends
  // up before them. Marking the name before descending makes the walk stop on cycles; names on a
  // cycle then get no strict order. Recursion is as deep as the longest chain of edges.
  if (find_assoc(visited, name) != nullptr) return;
  insert_assoc(visited, name, NODE_FROM_INT(1));
  Set_t succ = static_cast<Set_t>(find_assoc(edges, name));
  for (Set_Iterator_t it = Set_GetFirstIter(succ); !Set_IsEndIter(it); it = Set_GetNextIter(it)) {
    flat_hierarchy_visit_dag(edges, Set_GetMember(succ, it), visited, result);
  }
  NodeList_prepend(result, name);
}

static enum st_retval fh_release_set(void*, void* value, void*) {
  Set_ReleaseSet(static_cast<Set_t>(value));
  return ST_DELETE;
}

NodeList_ptr FlatHierarchy_get_ordered_vars(const FlatHierarchy_ptr self,
                                            hash_ptr* outbound_edges) {
  // Lists names so that a variable comes before those that depend on it, barring cycles. If x is
  // assigned from y, the edges are y to x and y to next(x), and the result is y, next(x), x or y,
  // x, next(x). Only what the table holds counts: constraints not yet calculated are not seen.
  KorvuEnv_ptr env = fh_env(self);
  NodeMgr_ptr nmgr = self->node_mgr;
  auto* norm = node_env_normalizer(env);
  hash_ptr edges = new_assoc();
  Set_t all = Set_MakeEmpty();
  // An edge leads from a name to one that depends on it. The set is stored back after each
  // addition because adding may yield a different set.
  auto add_edge = [&](node_ptr from, node_ptr to) {
    Set_t s = static_cast<Set_t>(find_assoc(edges, from));
    insert_assoc(edges, from, Set_AddMember(s, to));
  };
  st_generator* gen = st_init_gen(self->var_expr_associations);
  void* k;
  void* value;
  while (st_gen(gen, &k, &value)) {
    node_ptr key = static_cast<node_ptr>(k);
    node_ptr pair = static_cast<node_ptr>(value);
    const int kind = node_get_type(key);
    const bool plain = kind != SMALLINIT && kind != NEXT;
    // init(x) counts as x itself, so init keys do not appear in the result. A next key stays
    // separate, and a plain key stands for both x and next(x), as its assignment holds in every
    // state.
    node_ptr target = kind == SMALLINIT ? car(key) : key;
    node_ptr next_target = plain ? NodeMgr_find_node(nmgr, NEXT, key, nullptr) : nullptr;
    // Assignment and constraints are joined into one CONS so that a single dependency query covers
    // both.
    node_ptr whole =
        MasterNormalizer_normalize_node(norm, NodeMgr_find_node(nmgr, CONS, car(pair), cdr(pair)));
    Set_t deps =
        Formula_GetDependenciesByType(self->st, whole, nullptr, DEPENDENCY_FILTER_ALL_VARS, true);
    all = Set_AddMember(all, target);
    if (next_target != nullptr) all = Set_AddMember(all, next_target);
    for (Set_Iterator_t it = Set_GetFirstIter(deps); !Set_IsEndIter(it); it = Set_GetNextIter(it)) {
      node_ptr d = Set_GetMember(deps, it);
      // A name gets no edge to itself. For next(x) assigned from x, the target is next(x) and the
      // dependency x, so that edge is kept and x comes first.
      if (d != target) {
        add_edge(d, target);
        if (next_target != nullptr) add_edge(d, next_target);
      }
      all = Set_AddMember(all, d);
    }
    Set_ReleaseSet(deps);
  }
  st_free_gen(gen);
  NodeList_ptr result = NodeList_create();
  hash_ptr visited = new_assoc();
  for (Set_Iterator_t it = Set_GetFirstIter(all); !Set_IsEndIter(it); it = Set_GetNextIter(it)) {
    flat_hierarchy_visit_dag(edges, Set_GetMember(all, it), visited, result);
  }
  free_assoc(visited);
  Set_ReleaseSet(all);
  // With outbound_edges given, the caller takes over the table and the sets stored in it and must
  // release both. Otherwise the sets are released first, since freeing the table alone would not
  // free them.
  if (outbound_edges != nullptr) {
    *outbound_edges = edges;
  } else {
    clear_assoc_and_free_entries(edges, fh_release_set);
    free_assoc(edges);
  }
  return result;
}

// ---------------------------------------------------------------------------
// Other

SymbTable_ptr FlatHierarchy_get_symb_table(const FlatHierarchy_ptr self) {
  return self->st;
}
// The node manager was taken from the first table's environment at creation and is not renewed
// here, so the new table must belong to the same environment.
void FlatHierarchy_set_symb_table(FlatHierarchy_ptr self, SymbTable_ptr st) {
  self->st = st;
}
KorvuEnv_ptr FlatHierarchy_get_environment(const FlatHierarchy_ptr self) {
  return fh_env(self);
}

// Checks that each listed section depends only on variables in var_set, and stops at the first one
// that does not, printing the expression and both sets.
void FlatHierarchy_self_check(const FlatHierarchy_ptr self) {
  KorvuEnv_ptr env = fh_env(self);
  const node_ptr exprs[] = {self->init_expr, self->invar_expr,  self->trans_expr, self->input_expr,
                            self->assign,    self->urgent_expr, self->justice,    self->compassion,
                            self->spec,      self->ltlspec,     self->invarspec,  self->compute};
  for (node_ptr e : exprs) {
    Set_t deps = Formula_GetDependencies(self->st, e, nullptr);
    const bool ok = Set_Contains(self->var_set, deps);
    if (!ok) {
      auto* printer = node_env_wff_printer(env);
      StreamMgr_ptr streams = node_env_streams(env);
      StreamMgr_nprint_error(streams, printer, "The dependency set of expr\n%N\n", e);
      Set_PrintSet(printer, StreamMgr_get_error_stream(streams), deps, nullptr, nullptr);
      StreamMgr_print_error(streams, "is not cointained in the set of vars of the flat hierarchy");
      Set_PrintSet(printer, StreamMgr_get_error_stream(streams), self->var_set, nullptr, nullptr);
      // The set is released before the internal error because that call does not come back; if it
      // did, the release after the block would free the set twice.
      Set_ReleaseSet(deps);
      ErrorMgr_internal_error(node_env_error_mgr(env), "FlatHierachy failed self-check.");
    }
    Set_ReleaseSet(deps);
  }
}

// Checks the layers first, and the constraints only if every layer passed; the loop ends at the
// first bad layer. A failure is reported through the error manager, not through the return value.
bool FlatHierarchy_type_check(FlatHierarchy_ptr self) {
  KorvuEnv_ptr env = fh_env(self);
  TypeChecker_ptr tc = SymbTable_get_type_checker(self->st);
  NodeList_ptr layers = SymbTable_get_layers(self->st);
  bool ok = true;
  for (ListIter_ptr it = NodeList_get_first_iter(layers); ok && !ListIter_is_end(it);
       it = ListIter_get_next(it)) {
    ok = TypeChecker_check_layer(tc,
                                 reinterpret_cast<SymbLayer_ptr>(NodeList_get_elem_at(layers, it)));
  }
  if (ok) {
    node_ptr assigns = nullptr;
    for (node_ptr l = self->assign; l != nullptr; l = cdr(l)) {
      // The checker is given bare assignments, so the contexts are dropped: ((m . a) (n . b))
      // becomes (a b). Consing builds the list backwards, hence the reverse, and the temporary
      // list is freed after the check.
      assigns = NodeMgr_cons(self->node_mgr, cdar(l), assigns);
    }
    assigns = reverse(assigns);
    ok = TypeChecker_check_constraints(tc, self->init_expr, self->trans_expr, self->invar_expr,
                                       assigns, self->urgent_expr, self->justice, self->compassion);
    free_list(self->node_mgr, assigns);
  }
  if (!ok) ErrorMgr_error_type_system_violation(node_env_error_mgr(env));
  return true;
}
