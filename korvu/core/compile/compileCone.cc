// Cones of influence.
//
// The cones are memoised per flat hierarchy, inside a table of the symbol
// table: two hierarchies over one symbol table (a model and its restriction,
// or a hierarchy rebuilt after a change) have different assignments and
// constraints, so one's cones are never answered for the other. A record is
// checked against the assignments and constraints it was computed from
// before it is used (so a hierarchy changed since, or a new one created
// where a destroyed one was, is primed again), and dropped when symbols are
// removed from the table.

#include "korvu/core/compile/compileCone.h"

#include <initializer_list>
#include <string>
#include <vector>

#include "korvu/core/compile/FlatHierarchy.h"
#include "korvu/core/compile/compilePkg.h"
#include "korvu/core/compile/compileWrite.h"
#include "korvu/core/compile/dependency/FormulaDependency.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/fsm/FsmBuilder.h"
#include "korvu/core/fsm/sexp/SexpFsm.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/node/printers/MasterPrinter.h"
#include "korvu/core/prob/prob_env.h"
#include "korvu/core/prob/prop/Prop.h"
#include "korvu/core/prob/ProblemDb.h"
#include "korvu/core/prob/ProblemDbAccessor.h"
#include "korvu/core/prob/prop/PropDbAccessor.h"
#include "korvu/core/utils/StreamMgr.h"
#include "korvu/core/utils/OStream.h"
#include "korvu/core/utils/invalid_code.h"
#include "korvu/core/utils/util.h"
#include "korvu/core/utils/utils.h"
#include "korvu/core/wff/ExprMgr.h"
#include "korvu/core/wff/wff_env.h"

// A variable whose cone is not computed yet.
#define COI_UNCOMPUTED_MARK (reinterpret_cast<Set_t>(static_cast<intptr_t>(-12)))

// Every variable kind and functions, no defines.
static const DependencyFilter COI_FILTER = DEPENDENCY_FILTER_ALL_VARS | DEPENDENCY_FILTER_FUNCTION;

namespace {

// The cones of one flat hierarchy, with what they were computed from: for
// every variable in table order, the variable and the assignments and
// constraints of it, its init and its next value.
struct CompileConeRecord {
  // Each variable contributes seven entries: itself, then an assignment and a constraint for the
  // plain, init and next forms. Two variables therefore give fourteen. Missing expressions stay in
  // as null, so positions line up when two signatures are compared element by element, as
  // pointers.
  std::vector<node_ptr> signature;
  // A variable without dependencies holds the mark here, so in this table the mark means "empty"
  // and not "still to be computed".
  hash_ptr coi0;  // "cc0h": variable -> frozen set of its direct dependencies
  // Filled lazily: priming stores the mark for each variable, and coi_var_cone replaces it on the
  // first request.
  hash_ptr cone;  // "ccch": variable -> frozen closure, or the mark
};

// Walks the variables exactly as coi_prime does. Anything that coi_compute_coi0 reads from the
// hierarchy must also be recorded here, otherwise a change to it would leave an outdated record in
// use.
std::vector<node_ptr> cone_signature(SymbTable_ptr st, FlatHierarchy_ptr fh) {
  NodeMgr_ptr nodes = node_env_node_mgr(node_env_of(st));
  std::vector<node_ptr> sig;
  SymbTableIter iter;
  for (SymbTable_gen_iter(st, &iter, STT_VAR); !SymbTable_iter_is_end(st, &iter);
       SymbTable_iter_next(st, &iter)) {
    node_ptr v = SymbTable_iter_get_symbol(st, &iter);
    sig.push_back(v);
    for (node_ptr target : {v, NodeMgr_find_node(nodes, SMALLINIT, v, nullptr),
                            NodeMgr_find_node(nodes, NEXT, v, nullptr)}) {
      sig.push_back(FlatHierarchy_lookup_assign(fh, target));
      sig.push_back(FlatHierarchy_lookup_constraints(fh, target));
    }
  }
  return sig;
}

// Separates real sets from the two other values a lookup can give: null (no entry, or an empty
// set) and the mark. The mark is an integer cast to a pointer, so handing it to a set operation
// would dereference a bogus address.
bool is_set_value(Set_t s) {
  return s != nullptr && s != COI_UNCOMPUTED_MARK;
}

// Callback for emptying either table of a record. ST_DELETE makes the traversal drop the entry
// once its set is released.
enum st_retval coi_hash_free(void*, void* value, void*) {
  if (is_set_value(static_cast<Set_t>(value))) Set_ReleaseSet(static_cast<Set_t>(value));
  return ST_DELETE;
}

// Takes ownership of the record. The sets are released while the tables still exist, since freeing
// a table does not release the values stored in it.
void cone_record_free(CompileConeRecord* rec) {
  clear_assoc_and_free_entries(rec->coi0, coi_hash_free);
  clear_assoc_and_free_entries(rec->cone, coi_hash_free);
  free_assoc(rec->coi0);
  free_assoc(rec->cone);
  delete rec;
}

// Lets the symbol table destroy whole records when it clears the handled table, where the values
// are CompileConeRecord pointers and not sets.
enum st_retval cone_record_hash_free(void*, void* value, void*) {
  cone_record_free(static_cast<CompileConeRecord*>(value));
  return ST_DELETE;
}

}  // namespace

// Fetches the table that maps a flat hierarchy to its record. It belongs to the symbol table, so
// callers must not free it. One name is accepted, because the free callback below is right just
// for tables that hold these records.
static hash_ptr compile_cone_get_handled_hash(SymbTable_ptr st, const char* name) {
  if (strcmp(name, "ccch") != 0) {
    util_reached_invalid_code("korvu/core/compile/compileCone", __LINE__,
                              "compile_cone_get_handled_hash");
  }
  // The remove action clears the table when symbols are removed, because the stored sets and
  // signatures may mention them.
  return SymbTable_get_handled_hash_ptr(st, name, nullptr, nullptr, cone_record_hash_free, nullptr,
                                        SymbTable_clear_handled_remove_action_hash, nullptr);
}

// The direct dependencies of v: its assignments and the constraints the
// hierarchy associates with v, init(v) and next(v).
static Set_t coi_compute_coi0(SymbTable_ptr st, FlatHierarchy_ptr fh, node_ptr v,
                              bool* has_constraints) {
  NodeMgr_ptr nodes = node_env_node_mgr(node_env_of(st));
  // An assignment can be stored under the plain name or under init and next, so all three keys are
  // looked up. With init(v) := a and next(v) := b, the result is {a, b}.
  node_ptr targets[3] = {v, NodeMgr_find_node(nodes, SMALLINIT, v, nullptr),
                         NodeMgr_find_node(nodes, NEXT, v, nullptr)};
  // The accumulated set is handed to the caller, who must release or freeze and store it.
  // Set_Union takes over its first argument but not its second, hence the separate release of
  // deps.
  Set_t res = Set_MakeEmpty();
  *has_constraints = false;
  for (node_ptr target : targets) {
    for (bool constraint : {false, true}) {
      node_ptr e = constraint ? FlatHierarchy_lookup_constraints(fh, target)
                              : FlatHierarchy_lookup_assign(fh, target);
      if (e == nullptr) continue;
      // Set as soon as an expression comes from a constraint, even if that expression has no
      // dependencies.
      if (constraint) *has_constraints = true;
      Set_t deps = Formula_GetDependenciesByType(st, e, nullptr, COI_FILTER, false);
      res = Set_Union(res, deps);
      Set_ReleaseSet(deps);
    }
  }
  return res;
}

// Computes the direct dependencies of every variable up front but leaves the closures for later,
// so the cost of a closure is paid just for variables that are asked about. The caller takes
// ownership of the record.
static CompileConeRecord* coi_prime(SymbTable_ptr st, FlatHierarchy_ptr fh) {
  KorvuEnv_ptr env = node_env_of(st);
  OptsHandler_ptr opts = node_env_options(env);
  Logger_ptr logger = node_env_logger(env);
  auto* wff = node_env_wff_printer(env);
  if (opt_verbose_level_gt(opts, 1)) Logger_log(logger, "Initializing Cone Of Influence...\n");
  if (opt_verbose_level_gt(opts, 2)) Logger_log(logger, "*** INIT COI ***\n");
  auto* rec = new CompileConeRecord;
  // Taken from the same table and hierarchy as the sets below, so that a later comparison tells
  // whether those sets still hold.
  rec->signature = cone_signature(st, fh);
  rec->coi0 = new_assoc();
  rec->cone = new_assoc();
  SymbTableIter iter;
  for (SymbTable_gen_iter(st, &iter, STT_VAR); !SymbTable_iter_is_end(st, &iter);
       SymbTable_iter_next(st, &iter)) {
    node_ptr v = SymbTable_iter_get_symbol(st, &iter);
    bool has_constraints;
    Set_t coi0 = Set_Freeze(coi_compute_coi0(st, fh, v, &has_constraints));
    // An empty set is null, which a table cannot hold: the mark stands for it.
    insert_assoc(rec->coi0, v, coi0 != nullptr ? coi0 : COI_UNCOMPUTED_MARK);
    // The mark also registers v as a known variable: ComputeCOI skips a name with no entry in this
    // table.
    insert_assoc(rec->cone, v, COI_UNCOMPUTED_MARK);
    if (opt_verbose_level_gt(opts, 2)) {
      Logger_nlog(logger, wff, "Variable  %N\n", v);
      if (has_constraints) Logger_log(logger, "  Has non-assign constraints\n");
      Logger_log(logger, "  Initial coi: ");
      Set_PrintSet(wff, Logger_get_stream(logger), coi0, nullptr, nullptr);
      Logger_log(logger, "\n");
    }
  }
  if (opt_verbose_level_gt(opts, 1)) Logger_log(logger, "COI initialized.\n");
  return rec;
}

// The hierarchy's record, primed when missing or out of date.
static CompileConeRecord* coi_record(SymbTable_ptr st, FlatHierarchy_ptr fh) {
  // The record found here is keyed by the address of the hierarchy, which alone does not prove
  // that the contents are the same.
  hash_ptr table = compile_cone_get_handled_hash(st, "ccch");
  auto* rec = static_cast<CompileConeRecord*>(find_assoc(table, fh));
  if (rec != nullptr) {
    // The signature is rebuilt on each call, so even a hit costs one pass over the variables.
    // ComputeCOI therefore fetches the record once and reuses it for its whole loop.
    if (rec->signature == cone_signature(st, fh)) return rec;
    // The entry goes before the record is freed, so the table does not hold a dangling pointer
    // while coi_prime runs.
    remove_assoc(table, fh);
    cone_record_free(rec);
  }
  rec = coi_prime(st, fh);
  insert_assoc(table, fh, rec);
  return rec;
}

// The stored direct dependencies of v (empty for a non-variable), borrowed.
static Set_t coi_stored_coi0(CompileConeRecord* rec, node_ptr v) {
  auto s = static_cast<Set_t>(find_assoc(rec->coi0, v));
  return is_set_value(s) ? s : nullptr;
}

// Breadth-first closure over the stored direct dependencies, cached in the record. The result is
// borrowed: the record keeps ownership, and a caller that wants to extend it must union it into a
// set of its own. If m has no entry, null comes back.
static Set_t coi_var_cone(CompileConeRecord* rec, node_ptr m) {
  auto cone = static_cast<Set_t>(find_assoc(rec->cone, m));
  if (cone != COI_UNCOMPUTED_MARK) return cone;
  // m belongs to its own cone even when nothing else does. This also keeps the stored closure
  // non-empty, so it cannot be confused with the null of a missing entry.
  Set_t closure = Set_MakeSingleton(m);
  Set_t frontier = Set_MakeSingleton(m);
  // Ends on cyclic dependencies because already collected members leave the frontier. If a depends
  // on b and b on a, the frontier goes {a}, {b}, then {a} minus {a, b}, which is empty.
  while (!Set_IsEmpty(frontier)) {
    Set_t next = Set_MakeEmpty();
    for (Set_Iterator_t it = Set_GetFirstIter(frontier); !Set_IsEndIter(it);
         it = Set_GetNextIter(it)) {
      next = Set_Union(next, coi_stored_coi0(rec, Set_GetMember(frontier, it)));
    }
    Set_ReleaseSet(frontier);
    // The difference must be taken before closure absorbs next; after the union nothing would be
    // left and the walk would stop one level deep. The copy is needed because Set_Difference uses
    // up its first argument while next is still wanted below.
    frontier = Set_Difference(Set_Copy(next), closure);
    closure = Set_Union(closure, next);
    Set_ReleaseSet(next);
  }
  Set_ReleaseSet(frontier);
  closure = Set_Freeze(closure);
  // Overwrites the mark, which is no set and needs no release. From here on the record owns the
  // closure.
  insert_assoc(rec->cone, m, closure);
  return closure;
}

// Union of the cones of vars, returned as a set the caller must release. The members of vars are
// kept in the result, including functions and unknown names, which are not expanded.
Set_t ComputeCOI(SymbTable_ptr st, FlatHierarchy_ptr fh, Set_t vars) {
  Set_t res = Set_Copy(vars);
  // An empty request returns before the record is looked up, so it does not trigger priming.
  if (Set_IsEmpty(vars)) return res;
  CompileConeRecord* rec = coi_record(st, fh);
  for (Set_Iterator_t it = Set_GetFirstIter(vars); !Set_IsEndIter(it); it = Set_GetNextIter(it)) {
    node_ptr m = Set_GetMember(vars, it);
    if (find_assoc(rec->cone, m) == nullptr) continue;  // a function or an unknown name
    res = Set_Union(res, coi_var_cone(rec, m));
  }
  return res;
}

// Cone of an expression, either complete (steps of -1) or cut off after a number of dependency
// levels. The names in expr itself are level zero, so steps of 0 returns just those. The caller
// releases the result; reached_fixpoint may be null.
Set_t ComputeCOIFixpoint(SymbTable_ptr st, FlatHierarchy_ptr fh, node_ptr expr, int steps,
                         bool* reached_fixpoint) {
  Set_t d = Formula_GetDependenciesByType(st, expr, nullptr, COI_FILTER, false);
  if (steps == -1) {
    // The complete cone goes through the memoised record, whereas the bounded walk below
    // recomputes direct dependencies for each name it visits.
    Set_t res = ComputeCOI(st, fh, d);
    Set_ReleaseSet(d);
    if (reached_fixpoint != nullptr) *reached_fixpoint = true;
    return res;
  }
  Set_t frontier = Set_Copy(d);
  // Take expr mentioning a, where a depends on b, b on c, and c on nothing. One step gives {a, b}
  // and two give {a, b, c}, both with a non-empty frontier. The third step adds nothing and
  // empties the frontier.
  for (int i = 0; i < steps && !Set_IsEmpty(frontier); ++i) {
    Set_t next = Set_MakeEmpty();
    for (Set_Iterator_t it = Set_GetFirstIter(frontier); !Set_IsEndIter(it);
         it = Set_GetNextIter(it)) {
      bool has_constraints;
      Set_t coi0 = coi_compute_coi0(st, fh, Set_GetMember(frontier, it), &has_constraints);
      next = Set_Union(next, coi0);
      Set_ReleaseSet(coi0);
    }
    Set_ReleaseSet(frontier);
    // As in coi_var_cone, new names are separated out before d absorbs next.
    frontier = Set_Difference(Set_Copy(next), d);
    d = Set_Union(d, next);
    Set_ReleaseSet(next);
  }
  // An empty frontier proves that nothing more can be added. In the example above two steps
  // already yield the full set, yet true is reported from three steps on, since c has not been
  // expanded before that.
  if (reached_fixpoint != nullptr) *reached_fixpoint = Set_IsEmpty(frontier);
  Set_ReleaseSet(frontier);
  return d;
}

// Prints the properties followed by the names in their shared cone. The sets are just read and
// stay with the caller. The layout changes with the count: several properties get a numbered line
// each, a single one stays on the heading line.
void Compile_write_coi_prop(KorvuEnv_ptr env, Set_t cone, Set_t props, OStream_ptr out) {
  const bool several = Set_GiveCardinality(props) > 1;
  const auto fmt = static_cast<PropDb_PrintFmt>(get_prop_print_method(node_env_options(env)));
  OStream_printf(out, "Propert%s", several ? "ies\n" : "y ");
  int position = 1;
  for (Set_Iterator_t it = Set_GetFirstIter(props); !Set_IsEndIter(it);
       it = Set_GetNextIter(it), ++position) {
    if (several) OStream_printf(out, "\t%d) ", position);
    Prop_print(PROP(Set_GetMember(props, it)), out, fmt);
    if (several) OStream_printf(out, "\n");
  }
  OStream_printf(out, "%s COI:\n", several ? "share" : "has");
  auto* wff = node_env_wff_printer(env);
  OStream_printf(out, "   {\n   ");
  // Empty for the first member, then a comma and a line break, so no comma trails the last name. A
  // cone {a, b} prints a, then b on its own line.
  const char* sep = "";
  for (Set_Iterator_t it = Set_GetFirstIter(cone); !Set_IsEndIter(it); it = Set_GetNextIter(it)) {
    OStream_nprintf(out, wff, "%s%N", sep, Set_GetMember(cone, it));
    sep = ",\n   ";
  }
  OStream_printf(out, "\n   }\n");
}

// Writes a model reduced to the cone, with the given properties as its specifications. It builds a
// reduced machine, copies its hierarchy into a fresh one with assignments kept apart from
// constraints, attaches the properties and prints the result. cone and props remain the caller's.
void Compile_write_coi_prop_fsm(KorvuEnv_ptr env, FlatHierarchy_ptr hierarchy, Set_t cone,
                                Set_t props, OStream_ptr out) {
  NodeMgr_ptr nodes = node_env_node_mgr(env);
  SymbTable_ptr st = FlatHierarchy_get_symb_table(hierarchy);
  auto* emgr = wff_env_expr_mgr(env);
  FsmBuilder_ptr builder = FsmBuilder_create(env);
  SexpFsm_ptr fsm = nullptr;
  FlatHierarchy_ptr restricted = nullptr;
  // The property entries made here, freed with the hierarchy.
  std::vector<node_ptr> made;
  // Shared by the normal end, the early return and the exception path. It copes with a partly
  // built state: the two pointers start null and are tested, and made holds just the nodes created
  // so far.
  auto cleanup = [&] {
    for (node_ptr n : made) NodeMgr_free_node(nodes, n);
    if (restricted != nullptr) FlatHierarchy_destroy(restricted);
    if (fsm != nullptr) SexpFsm_destroy(fsm);
    FsmBuilder_destroy(builder);
  };
  try {
    fsm = FsmBuilder_create_scalar_sexp_fsm(builder, hierarchy, cone);
    // Obtained from the machine and not destroyed separately, so fsm has to live as long as
    // reduced is used.
    FlatHierarchy_ptr reduced = SexpFsm_get_hierarchy(fsm);
    node_ptr urgent = FlatHierarchy_get_urgent(reduced);
    // A missing or constantly false urgent condition is accepted. Anything else ends the process
    // with status 4, before any model text goes to out.
    if (urgent != nullptr && !ExprMgr_is_false(emgr, urgent)) {
      printf("COI of models with URGENT constraints is not supported");
      fflush(stdout);
      fprintf(stderr, "%s:%d:%s: reached invalid code\n", "korvu/core/compile/compile", 684,
              "Compile_write_coi_prop_fsm");
      exit(4);
    }
    // The init, invar and trans expressions are stripped of assignments here, and the loop below
    // enters those assignments under their variables instead. Leaving out either half would
    // duplicate or lose them.
    restricted = FlatHierarchy_create_from_members(
        st, Compile_remove_assignments(env, FlatHierarchy_get_init(reduced)),
        Compile_remove_assignments(env, FlatHierarchy_get_invar(reduced)),
        Compile_remove_assignments(env, FlatHierarchy_get_trans(reduced)),
        FlatHierarchy_get_input(reduced), FlatHierarchy_get_justice(reduced),
        FlatHierarchy_get_compassion(reduced));
    for (Set_Iterator_t it = Set_GetFirstIter(cone); !Set_IsEndIter(it); it = Set_GetNextIter(it)) {
      node_ptr v = Set_GetMember(cone, it);
      FlatHierarchy_add_var(restricted, v);
      node_ptr assign = FlatHierarchy_lookup_assign(reduced, v);
      // A plain assignment fixes v in every state, so the init and next keys are not consulted
      // once one is found.
      if (assign != nullptr) {
        FlatHierarchy_insert_assign(restricted, v, assign);
        continue;
      }
      for (int kind : {SMALLINIT, NEXT}) {
        node_ptr key = NodeMgr_find_node(nodes, kind, v, nullptr);
        node_ptr rhs = FlatHierarchy_lookup_assign(reduced, key);
        if (rhs != nullptr) FlatHierarchy_insert_assign(restricted, key, rhs);
      }
    }
    node_ptr lists[6] = {nullptr};  // indexed by property kind - SPEC
    for (Set_Iterator_t it = Set_GetFirstIter(props); !Set_IsEndIter(it);
         it = Set_GetNextIter(it)) {
      Prop_ptr prop = PROP(Set_GetMember(props, it));
      const Prop_Type type = Prop_get_type(prop);
      // These two types have no specification list to go into. The message goes to the error
      // stream and the function returns normally, without writing a model to out.
      if (type == Prop_NoType || type == Prop_CompId) {
        OStream_ptr err = StreamMgr_get_error_ostream(node_env_streams(env));
        OStream_printf(err, "Unhandled property \"");
        Prop_print(prop, err,
                   static_cast<PropDb_PrintFmt>(get_prop_print_method(node_env_options(env))));
        OStream_printf(err, "\"\n");
        cleanup();
        return;
      }
      const int kind = PropType_to_node_type(type);
      node_ptr entry = NodeMgr_new_node(nodes, kind, Prop_get_expr(prop), Prop_get_name(prop));
      made.push_back(entry);
      node_ptr& list = lists[kind - SPEC];
      // Entries are prepended, so properties visited as p1, p2 of one kind end up listed as p2,
      // p1. Each cons cell is recorded in made as well as its entry, because both are created here
      // with NodeMgr_new_node.
      list = NodeMgr_new_node(nodes, CONS, entry, list);
      made.push_back(list);
    }
    FlatHierarchy_set_spec(restricted, lists[SPEC - SPEC]);
    FlatHierarchy_set_ltlspec(restricted, lists[LTLSPEC - SPEC]);
    FlatHierarchy_set_pslspec(restricted, lists[PSLSPEC - SPEC]);
    FlatHierarchy_set_invarspec(restricted, lists[INVARSPEC - SPEC]);
    FlatHierarchy_set_compute(restricted, lists[COMPUTE - SPEC]);
    array_t* layers = SymbTable_get_class_layer_names(st, nullptr);
    // The writer needs restricted, the entries in made and the reduced expressions intact, so
    // cleanup runs after it.
    Compile_WriteRestrictedFlattenModel(env, OStream_get_stream(out), st, layers, "MODULE main",
                                        restricted, true);
  } catch (...) {
    // Frees what was built and passes the exception on, so the callers can release their own sets.
    cleanup();
    throw;
  }
  cleanup();
}

// Writes one model for all selected properties together, reduced to the union of their cones.
// Prop_NoType selects every type. When nothing matches, both sets stay empty and the writer is
// still called.
void Compile_write_global_coi_fsm(KorvuEnv_ptr env, FlatHierarchy_ptr hierarchy, int prop_type,
                                  OStream_ptr out) {
  auto* dba = prob_env_prop_db(env);
  SymbTable_ptr st = FlatHierarchy_get_symb_table(hierarchy);
  ProblemDb_ptr db = ProblemDbAccessor_get_db(PROBLEM_DB_ACCESSOR(dba));
  Set_t cone = Set_MakeEmpty();
  Set_t props = Set_MakeEmpty();
  ProblemDbIter iter;
  // The iteration is limited by the accessor's tag mask, so properties outside the accessor's
  // current selection are passed over.
  for (ProblemDb_iter_begin(db, ProblemDbAccessor_get_tags_mask(PROBLEM_DB_ACCESSOR(dba)), &iter);
       !ProblemDb_iter_is_end(db, &iter); ProblemDb_iter_next(db, &iter)) {
    Prop_ptr prop = PropDbAccessor_get_prop_at_iter(dba, &iter);
    if (prop_type != Prop_NoType && Prop_get_type(prop) != prop_type) continue;
    Set_t prop_cone = Prop_compute_cone(prop, hierarchy, st);
    cone = Set_Union(cone, prop_cone);
    Set_ReleaseSet(prop_cone);
    // The set stores the property pointers themselves, cast to nodes. Releasing the set later
    // frees the set and not the properties, which the database owns.
    props = Set_AddMember(props, reinterpret_cast<node_ptr>(prop));
  }
  try {
    Compile_write_coi_prop_fsm(env, hierarchy, cone, props, out);
  } catch (...) {
    // The sets are released here and again after the block, one place for each way out, because
    // the writer does not take them over.
    Set_ReleaseSet(cone);
    Set_ReleaseSet(props);
    throw;
  }
  Set_ReleaseSet(cone);
  Set_ReleaseSet(props);
}

// Releases the (cone . properties) groups from the given position on, and
// the list itself.
static void release_coi_groups(NodeMgr_ptr nodes, NodeList_ptr groups, ListIter_ptr from) {
  for (ListIter_ptr it = from; !ListIter_is_end(it); it = ListIter_get_next(it)) {
    node_ptr group = NodeList_get_elem_at(groups, it);
    // Each list element is a cons cell whose two halves are sets disguised as nodes, so they are
    // released as sets before the cell is freed.
    Set_ReleaseSet(reinterpret_cast<Set_t>(car(group)));
    Set_ReleaseSet(reinterpret_cast<Set_t>(cdr(group)));
    NodeMgr_free_node(nodes, group);
  }
  NodeList_destroy(groups);
}

// Writes one output per group of properties with the same cone: dependencies as text, or a reduced
// model. Without a prefix everything goes to the standard output stream; with one, each group gets
// its own file. Returns 0 on success and 1 when a file cannot be opened.
int Compile_write_properties_coi(KorvuEnv_ptr env, FlatHierarchy_ptr hierarchy, int prop_type,
                                 bool only_dependencies, const char* prefix) {
  StreamMgr_ptr streams = node_env_streams(env);
  NodeMgr_ptr nodes = node_env_node_mgr(env);
  auto* dba = prob_env_prop_db(env);
  NodeList_ptr groups = PropDbAccessor_get_coi_grouped_properties(dba, hierarchy);
  // Counts groups actually written, so file numbers have no gaps. If just the first and third
  // groups contain a matching property, the files are prefix.0 and prefix.1.
  int written = 0;
  for (ListIter_ptr it = NodeList_get_first_iter(groups); !ListIter_is_end(it);
       it = ListIter_get_next(it)) {
    node_ptr group = NodeList_get_elem_at(groups, it);
    // Cone and properties are borrowed from the group, which is why the groups are released after
    // the loop and selected is a separate set.
    Set_t cone = reinterpret_cast<Set_t>(car(group));
    Set_t all = reinterpret_cast<Set_t>(cdr(group));
    Set_t selected = Set_MakeEmpty();
    for (Set_Iterator_t p = Set_GetFirstIter(all); !Set_IsEndIter(p); p = Set_GetNextIter(p)) {
      node_ptr prop = Set_GetMember(all, p);
      if (prop_type == Prop_NoType || Prop_get_type(PROP(prop)) == prop_type) {
        selected = Set_AddMember(selected, prop);
      }
    }
    if (!Set_IsEmpty(selected)) {
      OStream_ptr out = StreamMgr_get_output_ostream(streams);
      OStream_ptr file_out = nullptr;
      if (prefix != nullptr) {
        // The name grows with the counter: any number of groups can be written.
        const std::string name = std::string(prefix) + "." + std::to_string(written);
        FILE* file = fopen(name.c_str(), "w");
        if (file == nullptr) {
          StreamMgr_print_error(streams, "Cannot open file '%s' for writing\n", name.c_str());
          Set_ReleaseSet(selected);
          release_coi_groups(nodes, groups, it);
          return 1;
        }
        file_out = OStream_create(file);
        out = file_out;
      }
      if (only_dependencies) {
        Compile_write_coi_prop(env, cone, selected, out);
      } else {
        Compile_write_coi_prop_fsm(env, hierarchy, cone, selected, out);
      }
      OStream_flush(out);
      // Just the per-group stream is destroyed. The shared output stream belongs to the stream
      // manager and is used again by later groups.
      if (file_out != nullptr) OStream_destroy(file_out);
      ++written;
    }
    Set_ReleaseSet(selected);
  }
  release_coi_groups(nodes, groups, NodeList_get_first_iter(groups));
  return 0;
}

// Counts the bits for one type: a boolean gives 1 and a word its width, so 8 for an 8-bit word. A
// null type gives 0, as does a type it cannot size.
static int compile_get_bits(KorvuEnv_ptr env, SymbType_ptr type) {
  if (type == nullptr) return 0;
  if (SymbType_is_boolean(type)) return 1;
  if (SymbType_is_enum(type)) {
    const int k = llength(SymbType_get_enum_type_values(type));
    // A one-value enumeration is counted as 1 directly, which keeps the logarithm's argument at 1
    // or more for non-empty enumerations.
    return k == 1 ? 1 : Utils_log2_round(static_cast<uint64_t>(k - 1));
  }
  if (SymbType_is_word(type)) return SymbType_get_word_width(type);
  if (SymbType_is_wordarray(type)) {
    SymbType_ptr sub = SymbType_get_wordarray_subtype(type);
    // Other element types, such as a nested array, fall through to the warning below.
    if (SymbType_is_boolean(sub) || SymbType_is_enum(sub) || SymbType_is_word(sub)) {
      return SymbType_get_wordarray_awidth(type) * compile_get_bits(env, sub);
    }
  }
  // The warning depends on the verbosity level, but the result is 0 either way, so at level 0 an
  // unsupported type silently adds nothing to a total.
  if (opt_verbose_level_gt(node_env_options(env), 0)) {
    auto* wff = node_env_wff_printer(env);
    StreamMgr_ptr streams = node_env_streams(env);
    StreamMgr_print_error(streams, "**WARNING** For type ");
    SymbType_print(type, wff, StreamMgr_get_error_stream(streams));
    StreamMgr_print_error(streams, " not possible to compute bits.\n");
  }
  return 0;
}

// Sums the bits over a list of names. A name listed twice is counted twice, and an empty list
// gives 0.
int Compile_get_bits(SymbTable_ptr st, NodeList_ptr names) {
  KorvuEnv_ptr env = node_env_of(st);
  int bits = 0;
  for (ListIter_ptr it = NodeList_get_first_iter(names); !ListIter_is_end(it);
       it = ListIter_get_next(it)) {
    node_ptr name = NodeList_get_elem_at(names, it);
    // Variable arrays and ordinary variables have their types behind different lookups, so the
    // kind of symbol is tested first.
    SymbType_ptr type = SymbTable_is_symbol_variable_array(st, name)
                            ? SymbTable_get_variable_array_type(st, name)
                            : SymbTable_get_var_type(st, name);
    bits += compile_get_bits(env, type);
  }
  return bits;
}
