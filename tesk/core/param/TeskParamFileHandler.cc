/*
 * Turns a list of parameter assignments into a table from concrete paths to values, then answers
 * which of those values apply to an instance while a caller walks the instance hierarchy. Names
 * with index ranges and assignments with range clauses are expanded during creation, in list
 * order, so a bound can use a parameter assigned earlier. The walk keeps its place in a context
 * that is pushed and popped; a lookup joins the context to a parameter name and records the path
 * as used. Assigned paths minus used ones give the unused assignments. Separately, a set of
 * not-found entries shrinks as parameters turn up, and an entry with an index range is split
 * around the element found.
 */
#include "tesk/core/param/TeskParamFileHandler.h"

#include <unordered_map>
#include <vector>

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/compile/compile.h"
#include "korvu/core/compile/compileUtil.h"
#include "korvu/core/compile/compile_env.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/node/printers/MasterPrinter.h"
#include "korvu/core/utils/EnvObject_private.h"
#include "korvu/core/utils/Olist.h"
#include "korvu/core/utils/invalid_code.h"
#include "korvu/core/utils/util.h"
#include "korvu/core/wff/ExprMgr.h"
#include "korvu/core/wff/wff_env.h"
#include "tesk/core/TeskMessages.h"
#include "tesk/core/parser/tesk_node_kinds.h"
#include "tesk/core/teskInt.h"
#include "tesk/core/utils/TeskNode.h"
#include "tesk/core/utils/TeskSymbTable.h"
#include "tesk/core/utils/TeskUtils.h"

// Paths are kept as nodes in normal form so that a lookup can compare them with a path built
// later. The table and the four sets belong to the handler and are released by its finalizer;
// context is only a node reference and is not freed.
struct TeskParamFileHandler_TAG {
  EnvObject_TAG __parent__;
  node_ptr context;
  // The context is known to be its own normal form: none, a normalisation's
  // result, or the shared DOT of such a context and a shared atom. Adding a
  // shared atom to it and popping it then need no normalisation walk, which
  // would go down the whole context at every level of a deep hierarchy.
  bool context_normal;
  // Normalised concrete path to normalised value. The value is stored as written after
  // normalisation, not evaluated.
  hash_ptr values;
  // An entry may carry index ranges, such as a[0..3].b, and then stands for one path per index.
  Set_t not_found;
  // Paths whose value was handed out by get_subinst_parameters; get_unused_params subtracts them
  // from order.
  Set_t used;
  // Normalised full paths, built from the context in force when each name was added.
  Set_t not_required;
  // The keys of values in first-assignment order: the hash table's own
  // order depends on addresses, and printed assignments must be stable.
  Set_t order;
};

static KorvuEnv_ptr env_of(const TeskParamFileHandler_ptr self) {
  return EnvObject_get_environment(ENV_OBJECT(self));
}

static void tesk_param_file_handler_finalize(Object_ptr object, void*) {
  TeskParamFileHandler_ptr self = TESK_PARAM_FILE_HANDLER(object);
  free_assoc(self->values);
  Set_ReleaseSet(self->not_found);
  Set_ReleaseSet(self->used);
  Set_ReleaseSet(self->not_required);
  Set_ReleaseSet(self->order);
  env_object_deinit(ENV_OBJECT(self));
  MMfree(self);
}

static TeskParamFileHandler_ptr handler_alloc(KorvuEnv_ptr env) {
  TeskParamFileHandler_ptr self = ALLOC(TeskParamFileHandler_TAG, 1);
  env_object_init(ENV_OBJECT(self), env);
  OBJECT(self)->finalize = tesk_param_file_handler_finalize;
  self->context = nullptr;
  // An empty context counts as normal, so the first shared atoms pushed take the cheap route.
  self->context_normal = true;
  self->values = new_assoc();
  self->not_found = Set_MakeEmpty();
  self->used = Set_MakeEmpty();
  self->not_required = Set_MakeEmpty();
  self->order = Set_MakeEmpty();
  return self;
}

// ---------------------------------------------------------------------------
// Bounds and concrete paths

// Bounds are evaluated in a contract-tool symbol table of their own, put in
// place of the environment's for the length of the work and put back even
// when the work fails.
template <typename Work>
static void with_bound_symb_table(KorvuEnv_ptr env, Work&& work) {
  SymbTable_ptr st = TeskSymbTable_create(env);
  void* previous = KorvuEnv_set_or_replace_value(env, ENV_SYMB_TABLE, st);
  // The environment is pointed away from the temporary table before that table is destroyed, so it
  // never holds a dangling one. With no earlier table the key is removed rather than set to null.
  auto restore = [&] {
    if (previous != nullptr) {
      KorvuEnv_set_or_replace_value(env, ENV_SYMB_TABLE, previous);
    } else {
      KorvuEnv_remove_value(env, ENV_SYMB_TABLE);
    }
    TeskSymbTable_destroy(st);
  };
  try {
    work(st);
  } catch (...) {
    restore();
    throw;
  }
  restore();
}

// The value of the expression in the installed symbol table, with the
// values assigned so far as the values of names.
static node_ptr evaluate(TeskParamFileHandler_ptr self, node_ptr expr, int line = 0) {
  // Has to run inside with_bound_symb_table, because the symbol table is read from the
  // environment. The map is rebuilt on each call, which is how an assignment just stored becomes
  // visible to the next bound or index. A line number of the expression's own wins over the one
  // passed in.
  KorvuEnv_ptr env = env_of(self);
  std::unordered_map<node_ptr, node_ptr> values;
  for (node_ptr key : tesk_assoc_keys(self->values)) {
    values[key] = static_cast<node_ptr>(find_assoc(self->values, key));
  }
  auto* st = compile_env_symb_table(env);
  if (node_get_lineno(expr) > 0) line = node_get_lineno(expr);
  return TeskNode_evaluate_expression(env, st, tesk_normalize(env, expr), &values, expr, line);
}

static int eval_bound(TeskParamFileHandler_ptr self, node_ptr bound, int line) {
  // Gives the bound as an int. A bound that fails to evaluate and one that evaluates to something
  // other than a number get separate messages. The code after each message reads value unguarded,
  // so it relies on the message call not returning.
  KorvuEnv_ptr env = env_of(self);
  if (node_get_lineno(bound) > 0) line = node_get_lineno(bound);
  node_ptr value = evaluate(self, bound, line);
  if (value == nullptr || node_get_type(value) == FAILURE) {
    Tesk_warning_or_error_message(env, 0, "Error: unable to resolve bound %N at line %d\n", bound,
                                  line);
  }
  if (node_get_type(value) != NUMBER) {
    Tesk_warning_or_error_message(
        env, 0, "Error: invalid type for bound %N in parameter assignment at line %d", value, line);
  }
  return node_get_int(value);
}

// An index written as an expression of constants or of parameters already
// assigned is looked up by its value, as a range bound would be; one that
// does not evaluate to a number is kept as written.
static node_ptr concrete_index(TeskParamFileHandler_ptr self, node_ptr index) {
  // With N assigned 2, a[N + 1] is looked up as a[3]. A symbolic index that stays unresolved is
  // still usable as a key in the form it was written.
  if (index == nullptr || node_get_type(index) == NUMBER) return index;
  node_ptr value = evaluate(self, index);
  return value != nullptr && node_get_type(value) == NUMBER ? value : index;
}

// The concrete paths a name stands for, in order, appended to out.
static void expand_name(TeskParamFileHandler_ptr self, node_ptr name, int line,
                        std::vector<node_ptr>& out) {
  // Works from the last component back to the first: the prefix is expanded by recursion, then
  // each resulting context is combined with each index. For a[0..1].b[2..3] the prefix gives a[0]
  // and a[1], and the output is a[0].b[2], a[0].b[3], a[1].b[2], a[1].b[3]. The index on the right
  // varies fastest. Ranges include both ends, and one with its lower bound above its upper yields
  // no path.
  KorvuEnv_ptr env = env_of(self);
  NodeMgr_ptr nmgr = node_env_node_mgr(env);
  ExprMgr_ptr exprs = wff_env_expr_mgr(env);
  const int kind = name == nullptr ? -1 : node_get_type(name);
  if (kind == ATOM) {
    out.push_back(name);
    return;
  }
  if (kind == DOT) {
    // A DOT without a left side is the same name as its bare member, so the empty prefix is
    // dropped and both spellings give one path.
    if (car(name) == nullptr) {
      out.push_back(cdr(name));
      return;
    }
    std::vector<node_ptr> contexts;
    expand_name(self, car(name), line, contexts);
    for (node_ptr c : contexts) out.push_back(NodeMgr_find_node(nmgr, DOT, c, cdr(name)));
    return;
  }
  // Names are made of atoms, dots and subscripts only; null or another kind means the caller broke
  // that precondition.
  if (kind != ARRAY) UTIL_REACHED_INVALID_CODE();
  node_ptr array = car(name);
  node_ptr index = cdr(name);
  const int array_kind = array == nullptr ? -1 : node_get_type(array);
  std::vector<node_ptr> indexes;
  if (index != nullptr && node_get_type(index) == TWODOTS) {
    // A range expands the elements of a named array; one after another
    // subscript would stand for a slice, which assignments cannot name.
    if (array_kind != ATOM && array_kind != DOT) {
      Tesk_warning_or_error_message(
          env, 0, "Error: invalid index range on %N in parameter assignment at line %d", array,
          line);
    }
    const int lo = eval_bound(self, car(index), line);
    const int hi = eval_bound(self, cdr(index), line);
    // Counted past hi in a wider type: hi may be the largest int.
    for (long long k = lo; k <= hi; ++k) indexes.push_back(ExprMgr_number(exprs, int(k)));
  } else {
    if (array_kind != ATOM && array_kind != DOT) return;
    indexes.push_back(concrete_index(self, index));
  }
  if (array_kind == ATOM) {
    for (node_ptr k : indexes) out.push_back(NodeMgr_find_node(nmgr, ARRAY, array, k));
    return;
  }
  std::vector<node_ptr> contexts;
  if (car(array) == nullptr) {
    // A null context stands for "no prefix", so the loop below still runs once and uses the bare
    // member as the array name.
    contexts.push_back(nullptr);
  } else {
    expand_name(self, car(array), line, contexts);
  }
  for (node_ptr c : contexts) {
    node_ptr member = c == nullptr ? cdr(array) : NodeMgr_find_node(nmgr, DOT, c, cdr(array));
    for (node_ptr k : indexes) out.push_back(NodeMgr_find_node(nmgr, ARRAY, member, k));
  }
}

static void store_name(TeskParamFileHandler_ptr self, node_ptr name, node_ptr value, int line) {
  KorvuEnv_ptr env = env_of(self);
  // One written name may stand for several paths, which then share the value. Keys are normalised
  // here because lookups build their paths from normalised parts. Nothing is stored when the
  // expansion is empty.
  std::vector<node_ptr> paths;
  expand_name(self, name, line, paths);
  for (node_ptr p : paths) {
    node_ptr key = tesk_normalize(env, p);
    insert_assoc(self->values, key, tesk_normalize(env, value));
    self->order = Set_AddMember(self->order, key);
  }
}

// An assignment is a pair of a name and value, followed by a list of range clauses that may be
// empty. Each clause is a pair of relations, bound against variable and variable against bound.
// With 0 <= i < 3, a name a[i] is stored as a[0], a[1] and a[2].
static void process_assignment(TeskParamFileHandler_ptr self, node_ptr assignment) {
  KorvuEnv_ptr env = env_of(self);
  NodeMgr_ptr nmgr = node_env_node_mgr(env);
  ExprMgr_ptr exprs = wff_env_expr_mgr(env);
  node_ptr eqdef = car(assignment);
  const int line = node_get_lineno(assignment);
  if (cdr(assignment) == nullptr) {
    store_name(self, car(eqdef), cdr(eqdef), line);
    return;
  }
  Olist_ptr ranges = Olist_create();
  Olist_ptr instances = Olist_create();
  // Bound evaluation, expansion and storing can all leave by an exception; both lists are released
  // on that way out too.
  try {
    for (node_ptr l = cdr(assignment); l != nullptr; l = cdr(l)) {
      node_ptr lower = car(car(l));
      node_ptr upper = cdr(car(l));
      // The variable and the equation are normalised alike, so that the variable in the range is
      // the same one as in the expression being expanded.
      node_ptr var = tesk_normalize(env, cdr(lower));
      // Both bounds must come to numbers here, before any instance exists, using the parameters
      // assigned so far.
      const int lo = eval_bound(self, car(lower), line);
      const int hi = eval_bound(self, cdr(upper), line);
      // The relations are kept: the expansion steps past a strict lower or
      // a non-strict upper bound, and refuses a range that would step past
      // the largest int.
      node_ptr range = NodeMgr_find_node(
          nmgr, CONS,
          NodeMgr_new_lined_node(nmgr, node_get_type(lower), ExprMgr_number(exprs, lo), var, line),
          NodeMgr_new_lined_node(nmgr, node_get_type(upper), var, ExprMgr_number(exprs, hi), line));
      Olist_prepend(ranges, range);
    }
    TeskUtils_expand_iteration_bounds_expression(env, tesk_normalize(env, eqdef), ranges,
                                                 instances);
    OLIST_FOREACH(instances, it) {
      node_ptr instance = static_cast<node_ptr>(Oiter_element(it));
      store_name(self, car(instance), cdr(instance), line);
    }
  } catch (...) {
    Olist_destroy(ranges);
    Olist_destroy(instances);
    throw;
  }
  Olist_destroy(ranges);
  Olist_destroy(instances);
}

// Shared by both constructors, which differ only in how they walk their list. One temporary symbol
// table serves the whole list, and assignments are stored one by one, so list order matters: a
// bound that uses N needs N assigned before it. If one fails, the half-filled handler is destroyed
// and the exception passes on.
template <typename Each>
static TeskParamFileHandler_ptr create_over(KorvuEnv_ptr env, Each&& for_each_assignment) {
  TeskParamFileHandler_ptr self = handler_alloc(env);
  try {
    with_bound_symb_table(env, [&](SymbTable_ptr) {
      for_each_assignment([&](node_ptr a) { process_assignment(self, a); });
    });
  } catch (...) {
    TeskParamFileHandler_destroy(self);
    throw;
  }
  return self;
}

TeskParamFileHandler_ptr TeskParamFileHandler_create(KorvuEnv_ptr env, Olist_ptr assignments) {
  return create_over(env, [&](auto&& process) {
    // No list gives a handler without assignments, as an empty one does.
    if (assignments == nullptr) return;
    OLIST_FOREACH(assignments, it) process(static_cast<node_ptr>(Oiter_element(it)));
  });
}

TeskParamFileHandler_ptr TeskParamFileHandler_create_from_cons(KorvuEnv_ptr env,
                                                               node_ptr assignments) {
  return create_over(env, [&](auto&& process) {
    for (node_ptr l = assignments; l != nullptr; l = cdr(l)) process(car(l));
  });
}

TeskParamFileHandler_ptr TeskParamFileHandler_copy(const TeskParamFileHandler_ptr self) {
  // Fields are filled directly rather than through handler_alloc, whose new table would be
  // overwritten here and leak. The copy gets its own table and sets, since the finalizer releases
  // them once per handler, and it starts at the same context.
  TeskParamFileHandler_ptr copy = ALLOC(TeskParamFileHandler_TAG, 1);
  env_object_init(ENV_OBJECT(copy), env_of(self));
  OBJECT(copy)->finalize = tesk_param_file_handler_finalize;
  copy->context = self->context;
  copy->context_normal = self->context_normal;
  copy->values = copy_assoc(self->values);
  copy->not_found = Set_Copy(self->not_found);
  copy->used = Set_Copy(self->used);
  copy->not_required = Set_Copy(self->not_required);
  copy->order = Set_Copy(self->order);
  return copy;
}

void TeskParamFileHandler_destroy(TeskParamFileHandler_ptr self) {
  if (self != nullptr) Object_destroy(OBJECT(self), nullptr);
}

// ---------------------------------------------------------------------------
// Accessors and context

hash_ptr TeskParamFileHandler_get_param_assoc(const TeskParamFileHandler_ptr self) {
  // The handler's own table, not a copy; it must not be freed by the caller.
  return self->values;
}

Set_t TeskParamFileHandler_get_assigned_params(const TeskParamFileHandler_ptr self) {
  // Still owned by the handler, in first-assignment order.
  return self->order;
}

node_ptr TeskParamFileHandler_get_context(const TeskParamFileHandler_ptr self) {
  return self->context;
}

void TeskParamFileHandler_set_context(TeskParamFileHandler_ptr self, node_ptr context) {
  self->context = context;
  // A context from outside is not inspected, so it counts as normal only when null. A later pop
  // through TeskNode_pop_context sets the flag again.
  self->context_normal = context == nullptr;
}

// The normal form of an atom is the shared atom of its text.
static bool is_shared_atom(KorvuEnv_ptr env, node_ptr n) {
  return n != nullptr && node_get_type(n) == ATOM &&
         NodeMgr_find_atom(node_env_node_mgr(env), n) == n;
}

// Must be paired with pop_context. The instance must not be null once a context exists, as its
// type is read below. Pushing the shared atoms a and b gives a.b with the flag still set; pushing
// c[0] next goes through the concatenation and clears it, so the following push is concatenated as
// well.
void TeskParamFileHandler_add_instance_to_context(TeskParamFileHandler_ptr self,
                                                  node_ptr instance) {
  KorvuEnv_ptr env = env_of(self);
  const bool shared = is_shared_atom(env, instance);
  if (self->context == nullptr) {
    self->context = instance;
    self->context_normal = shared;
  } else if (self->context_normal && shared) {
    // Normalising the DOT of two normal forms rebuilds the same shared node.
    self->context = NodeMgr_find_node(node_env_node_mgr(env), DOT, self->context, instance);
  } else {
    self->context = CompileFlatten_concat_contexts(env, self->context, instance);
    self->context_normal = node_get_type(instance) == ATOM;
  }
}

node_ptr TeskParamFileHandler_pop_context(TeskParamFileHandler_ptr self) {
  node_ptr context = self->context;
  // The cheap route only drops the last component, turning a.b.c into a.b. A single component, a
  // subscripted end or a context not known to be normal needs the general pop.
  if (self->context_normal && context != nullptr && node_get_type(context) == DOT &&
      car(context) != nullptr) {
    // The prefix of a normal form is a normal form.
    self->context = car(context);
  } else {
    self->context = TeskNode_pop_context(env_of(self), context);
    self->context_normal = true;
  }
  return self->context;
}

hash_ptr TeskParamFileHandler_get_subinst_parameters(TeskParamFileHandler_ptr self,
                                                     Set_t parameters, node_ptr instance) {
  // In context top with instance s, parameter N is looked up as top.s.N, and a value found is
  // returned under the plain name N. Parameters without an assignment are left out of the result
  // instead of being mapped to null. The new table is the caller's to free.
  KorvuEnv_ptr env = env_of(self);
  NodeMgr_ptr nmgr = node_env_node_mgr(env);
  // The instance is pushed only for the length of the lookup and popped below, so the context is
  // unchanged for the caller; with a null instance the current context itself is searched.
  if (instance != nullptr) TeskParamFileHandler_add_instance_to_context(self, instance);
  hash_ptr result = new_assoc();
  for (Set_Iterator_t it = Set_GetFirstIter(parameters); !Set_IsEndIter(it);
       it = Set_GetNextIter(it)) {
    node_ptr q = tesk_normalize(env, Set_GetMember(parameters, it));
    node_ptr path = self->context == nullptr ? q : NodeMgr_find_node(nmgr, DOT, self->context, q);
    node_ptr value = static_cast<node_ptr>(find_assoc(self->values, path));
    if (value == nullptr) continue;
    insert_assoc(result, q, value);
    // The full path is recorded, not q, because the same parameter name can occur under several
    // instances and each assignment is tracked separately.
    self->used = Set_AddMember(self->used, path);
  }
  if (instance != nullptr) TeskParamFileHandler_pop_context(self);
  return result;
}

void TeskParamFileHandler_check_subinst_assignments(TeskParamFileHandler_ptr self, hash_ptr values,
                                                    node_ptr assignments) {
  // Refuses a parameter that gets a value twice: once in values, keyed by names local to the
  // instance, and once through the given list of name and value pairs. The context serves only to
  // show the full name in the message.
  KorvuEnv_ptr env = env_of(self);
  for (node_ptr l = assignments; l != nullptr; l = cdr(l)) {
    node_ptr name = car(car(l));
    if (find_assoc(values, name) == nullptr) continue;
    node_ptr shown = TeskNode_concat_contexts(env, self->context, name);
    Tesk_warning_or_error_message(
        env, 0, "Error: parameter '%N' already assigned with connections\n", shown);
  }
}

Set_t TeskParamFileHandler_get_unused_params(const TeskParamFileHandler_ptr self) {
  // A new set that the caller releases. Walking order keeps first-assignment order: with a.M and
  // a.N assigned and only a.M used, the result is a.N alone.
  Set_t unused = Set_MakeEmpty();
  for (Set_Iterator_t it = Set_GetFirstIter(self->order); !Set_IsEndIter(it);
       it = Set_GetNextIter(it)) {
    node_ptr path = Set_GetMember(self->order, it);
    if (!Set_IsMember(self->used, path)) unused = Set_AddMember(unused, path);
  }
  return unused;
}

Set_t TeskParamFileHandler_get_not_found_parameters(const TeskParamFileHandler_ptr self) {
  return self->not_found;
}

void TeskParamFileHandler_set_not_found_parameters(TeskParamFileHandler_ptr self, Set_t set) {
  // Ownership passes to the handler. Storing the set it already holds must not release it first,
  // or the field would be left pointing at a released set.
  if (set != self->not_found) Set_ReleaseSet(self->not_found);
  self->not_found = set;
}

void TeskParamFileHandler_add_not_required_parameter(TeskParamFileHandler_ptr self, node_ptr name) {
  KorvuEnv_ptr env = env_of(self);
  node_ptr path =
      self->context == nullptr ? name : CompileFlatten_concat_contexts(env, self->context, name);
  // Normalised like the required parameters it is subtracted from: the
  // name comes straight from a connection's parse tree.
  self->not_required = Set_AddMember(self->not_required, tesk_normalize(env, path));
}

Set_t TeskParamFileHandler_get_not_required_parameters(const TeskParamFileHandler_ptr self) {
  return self->not_required;
}

// ---------------------------------------------------------------------------
// Not-found entries with index ranges

static bool has_range(node_ptr n) {
  return TeskNode_contains_node_type(n, TWODOTS);
}

static bool same_array_name(node_ptr a, node_ptr b) {
  // For a dotted name only the last member is compared. In a[0..3].b[1] against a[2].b[1] the two
  // prefixes are different nodes although the entry covers the path; entry_covers checks the
  // prefix itself when its walk gets there.
  if (a == nullptr || b == nullptr) return a == b;
  if (node_get_type(a) != node_get_type(b)) return false;
  if (node_get_type(a) == DOT) return cdr(a) == cdr(b);
  return a == b;
}

// Whether the concrete path f lies within the entry e.
static bool entry_covers(node_ptr e, node_ptr f) {
  // Both names are walked together from the last component to the first. For a[0..3].b and a[2].b,
  // the members b agree, then 2 lies within 0..3, then the atoms a are the same. Comparing nodes
  // by identity needs both names in normal form, and the bounds of a range must already be
  // numbers.
  while (true) {
    // Two names that run out together match; one that is longer than the other does not.
    if (e == nullptr || f == nullptr) return e == f;
    const int kind = node_get_type(e);
    if (kind != node_get_type(f)) return false;
    switch (kind) {
      case ATOM:
        return e == f;
      case DOT:
        if (cdr(e) != cdr(f)) return false;
        break;
      case ARRAY: {
        if (!same_array_name(car(e), car(f))) return false;
        node_ptr range = cdr(e);
        node_ptr k = cdr(f);
        if (range != nullptr && node_get_type(range) == TWODOTS) {
          if (k == nullptr || node_get_type(k) != NUMBER) return false;
          // Both ends of the range belong to it.
          if (node_get_int(k) < node_get_int(car(range)) ||
              node_get_int(k) > node_get_int(cdr(range))) {
            return false;
          }
        } else if (range != k) {
          return false;
        }
        break;
      }
      default:
        UTIL_REACHED_INVALID_CODE();
    }
    e = car(e);
    f = car(f);
  }
}

// w with the index of the ARRAY reached by depth left steps replaced.
static node_ptr replace_index_at(NodeMgr_ptr nmgr, node_ptr w, int depth, node_ptr index) {
  // The path is rebuilt around the new index and w itself stays as it was. For a[0..3].b, depth 1
  // and index 2 the result is a[2].b. The depth has to lead to a subscript.
  if (depth == 0) return NodeMgr_find_node(nmgr, ARRAY, car(w), index);
  return NodeMgr_find_node(nmgr, node_get_type(w), replace_index_at(nmgr, car(w), depth - 1, index),
                           cdr(w));
}

static node_ptr index_range(KorvuEnv_ptr env, int lo, int hi) {
  ExprMgr_ptr exprs = wff_env_expr_mgr(env);
  // A range of one element becomes a plain index, so has_range no longer sees it and later
  // removals compare the entry as an ordinary name. Expects lo <= hi.
  if (lo == hi) return ExprMgr_number(exprs, lo);
  return NodeMgr_find_node(node_env_node_mgr(env), TWODOTS, ExprMgr_number(exprs, lo),
                           ExprMgr_number(exprs, hi));
}

// The entries that cover e without f.
static Set_t split_entry(KorvuEnv_ptr env, node_ptr e, node_ptr f) {
  // Requires that entry_covers(e, f) holds: the two are walked in step and f must have a number
  // wherever e has a range. Each range adds the parts below and above f's index, then w is fixed
  // to that index, which keeps the pieces disjoint. Taking a[2].b[1] out of a[0..3].b[0..1] gives
  // a[0..3].b[0], then a[0..1].b[1] and a[3].b[1]: seven of the eight elements. If every range
  // holds just one element, the result is empty.
  NodeMgr_ptr nmgr = node_env_node_mgr(env);
  Set_t rest = Set_MakeEmpty();
  node_ptr w = e;
  int depth = 0;
  for (node_ptr ce = e, cf = f; ce != nullptr && node_get_type(ce) != ATOM;
       ce = car(ce), cf = car(cf), ++depth) {
    if (node_get_type(ce) != ARRAY) continue;
    node_ptr range = cdr(ce);
    if (range == nullptr || node_get_type(range) != TWODOTS) {
      // w loses one range per split, so once it has none the remaining components cannot add a
      // piece.
      if (!has_range(w)) break;
      continue;
    }
    const int lo = node_get_int(car(range));
    const int hi = node_get_int(cdr(range));
    const int k = node_get_int(cdr(cf));
    // The guards drop empty parts at the ends and also keep k - 1 and k + 1 from overflowing.
    if (k > lo)
      rest = Set_AddMember(rest, replace_index_at(nmgr, w, depth, index_range(env, lo, k - 1)));
    if (k < hi)
      rest = Set_AddMember(rest, replace_index_at(nmgr, w, depth, index_range(env, k + 1, hi)));
    w = replace_index_at(nmgr, w, depth, ExprMgr_number(wff_env_expr_mgr(env), k));
  }
  return rest;
}

void TeskParamFileHandler_remove_from_not_founds(TeskParamFileHandler_ptr self, node_ptr found) {
  // Removes one parameter from the first entry that matches and leaves the set alone if none does.
  // With N[0..2] in the set, finding N[1] replaces it by N[0] and N[2].
  KorvuEnv_ptr env = env_of(self);
  for (Set_Iterator_t it = Set_GetFirstIter(self->not_found); !Set_IsEndIter(it);
       it = Set_GetNextIter(it)) {
    node_ptr entry = Set_GetMember(self->not_found, it);
    if (!has_range(entry)) {
      if (!sym_names_are_equal(env, entry, found)) continue;
      self->not_found = Set_RemoveMember(self->not_found, entry);
      // Returning at once matters: the set has just been changed, so the iterator must not be
      // advanced.
      return;
    }
    if (!entry_covers(entry, found)) continue;
    Set_t rest = split_entry(env, entry, found);
    self->not_found = Set_RemoveMember(self->not_found, entry);
    // The remaining pieces are joined to the set after the whole entry is gone; rest is a
    // temporary set and is released separately.
    self->not_found = Set_Union(self->not_found, rest);
    Set_ReleaseSet(rest);
    return;
  }
}

// ---------------------------------------------------------------------------
// Printing

void TeskParamFileHandler_print_not_found_parameters(const TeskParamFileHandler_ptr self, FILE* out,
                                                     bool as_is) {
  KorvuEnv_ptr env = env_of(self);
  MasterPrinter_ptr printer = node_env_wff_printer(env);
  // Paths are gathered before printing so that the separators come out right when one entry
  // expands to several names. An entry a[0..2] is printed as it stands with as_is, otherwise as
  // its three elements.
  std::vector<node_ptr> paths;
  for (Set_Iterator_t it = Set_GetFirstIter(self->not_found); !Set_IsEndIter(it);
       it = Set_GetNextIter(it)) {
    node_ptr entry = Set_GetMember(self->not_found, it);
    if (as_is || !has_range(entry)) {
      paths.push_back(entry);
    } else {
      // Expansion evaluates the range bounds, which needs the temporary symbol table installed
      // again, as it was during creation.
      with_bound_symb_table(env, [&](SymbTable_ptr) { expand_name(self, entry, 0, paths); });
    }
  }
  for (size_t i = 0; i < paths.size(); ++i) {
    if (i > 0) fputs(", ", out);
    print_node(printer, out, paths[i]);
  }
}

void TeskParamFileHandler_print_assignments(const TeskParamFileHandler_ptr self, FILE* out) {
  KorvuEnv_ptr env = env_of(self);
  NodeMgr_ptr nmgr = node_env_node_mgr(env);
  bool first = true;
  for (Set_Iterator_t it = Set_GetFirstIter(self->order); !Set_IsEndIter(it);
       it = Set_GetNextIter(it)) {
    node_ptr path = Set_GetMember(self->order, it);
    if (!first) fputs(", ", out);
    first = false;
    node_ptr value = static_cast<node_ptr>(find_assoc(self->values, path));
    // An EQUAL node is built just so that the expression printer writes the pair, in
    // first-assignment order. The output has no trailing separator or newline.
    print_node(node_env_wff_printer(env), out, NodeMgr_find_node(nmgr, EQUAL, path, value));
  }
}
