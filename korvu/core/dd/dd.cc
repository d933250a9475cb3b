// The decision-diagram wrapper: lifecycle, callbacks and the thin
// operations over the package.

#include "korvu/core/dd/dd.h"

#include <cmath>

#include "bddpkg/Bdp.h"
#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/dd/VarsHandler.h"
#include "korvu/core/dd/ddInt.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/node/printers/MasterPrinter.h"
#include "korvu/core/opt/opt.h"
#include "korvu/core/utils/EnvObject_private.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/Logger.h"
#include "korvu/core/utils/StreamMgr.h"
#include "korvu/core/wff/ExprMgr.h"
#include "korvu/core/wff/wff_env.h"

namespace {

// Fixed creation parameters of the package manager.
constexpr unsigned kUniqueSlots = 256;
constexpr unsigned kCacheSlots = 0x40000;
// The largest index add_new_var_with_index accepts: 2147483645 itself still passes and 2147483646
// is reported as an error.
constexpr int kMaxVarIndex = 2147483645;

// Installed by DDMgr_create and run through Object_destroy. The package manager is closed first,
// while the wrapper holding its pointer still exists; the wrapper's own memory goes last.
void dd_mgr_finalize(Object_ptr object, void*) {
  DDMgr_ptr self = DD_MGR(object);
  Bdp_Quit(self->dd);
  env_object_deinit(ENV_OBJECT(self));
  delete self;
}

// The env argument of these callbacks is the environment handed to Bdp_Init as its last argument,
// not the DDMgr wrapper, so the cast has to be to KorvuEnv_ptr.
int dd_manager_print_node_fun(BdpManager*, FILE* stream, node_ptr value, void* env) {
  return print_node(node_env_wff_printer(static_cast<KorvuEnv_ptr>(env)), stream, value);
}

char* dd_manager_sprint_node_fun(BdpManager*, node_ptr value, void* env) {
  return sprint_node(node_env_wff_printer(static_cast<KorvuEnv_ptr>(env)), value);
}

// The package's own stream does not follow redirections of the error
// stream, so the handlers write to the environment's current one.
FILE* error_stream(KorvuEnv_ptr env) {
  return StreamMgr_get_error_stream(node_env_streams(env));
}

// Takes the place of the package's own report: the stream passed in is ignored, and the offending
// leaf is printed as an expression through the environment's printer, between the start and finish
// calls of the error manager.
void dd_manager_type_error_fun(BdpManager*, FILE*, node_ptr value, void* env) {
  KorvuEnv_ptr e = static_cast<KorvuEnv_ptr>(env);
  ErrorMgr_ptr errmgr = node_env_error_mgr(e);
  FILE* stream = error_stream(e);
  ErrorMgr_start_parsing_err(errmgr);
  fprintf(stream, "\ntype error: value = ");
  print_node(node_env_wff_printer(e), stream, value);
  fprintf(stream, "\nExpected a boolean expression\n");
  ErrorMgr_finish_parsing_err(errmgr);
}

void dd_manager_fatal_error_fun(BdpManager*, FILE*, const char* message, void* env) {
  ErrorMgr_ptr errmgr = node_env_error_mgr(static_cast<KorvuEnv_ptr>(env));
  FILE* stream = error_stream(static_cast<KorvuEnv_ptr>(env));
  ErrorMgr_start_parsing_err(errmgr);
  fprintf(stream, "\nFatal error: %s\n", message);
  ErrorMgr_finish_parsing_err(errmgr);
}

// Leaves carry node pointers, so a failure is recognised by its node type. The null test comes
// first because the type is read from the node.
int dd_is_failure_leaf(node_ptr value) {
  return value != nullptr && node_get_type(value) == FAILURE;
}

// The result referenced for the caller, or the error with the message.
dd_ptr checked(DDMgr_ptr dd, dd_ptr result, const char* message) {
  // Relies on dd_fail not returning; if it did, the next line would reference a null result.
  if (result == nullptr) dd_fail(dd, message);
  // This reference belongs to the caller, who gives it back with add_free or bdd_free. It is taken
  // before any other package operation runs, as until then nothing here protects the new node.
  Bdp_Ref(result);
  return result;
}

// acc := result (referenced), the old accumulator released; on failure the
// accumulator is left as it was.
void accumulate(DDMgr_ptr dd, dd_ptr* acc, dd_ptr result, const char* message) {
  // The new result is referenced before the old accumulator is released, because the two may share
  // nodes or be the same one. When acc AND true gives acc back, its count goes from 1 to 2 and
  // then to 1; the other order would let it touch 0.
  dd_ptr r = checked(dd, result, message);
  Bdp_RecursiveDeref(dd->dd, *acc);
  *acc = r;
}

// The result of a second step over a temporary: the temporary released,
// the result referenced or reported.
dd_ptr after_temporary(DDMgr_ptr dd, dd_ptr temporary, dd_ptr result, const char* message) {
  // The result may be built on nodes of the temporary, so it needs its reference before the
  // temporary goes. The failure is reported last, since dd_fail leaves the function and the
  // temporary would otherwise stay referenced.
  if (result != nullptr) Bdp_Ref(result);
  Bdp_RecursiveDeref(dd->dd, temporary);
  if (result == nullptr) dd_fail(dd, message);
  return result;
}

}  // namespace

// When the package ran out of memory or reached one of its limits, the
// message says so before naming the operation that lost its result.
void dd_fail(DDMgr_ptr dd, const char* message) {
  // The error code is read at once, before other calls can touch the package. With BdpMemoryOut, a
  // failed add_and reads "BDD package: out of memory (add_and: result = NULL)"; a code outside the
  // three listed gives the bare message.
  const BdpErrorCode code = Bdp_ReadErrorCode(dd->dd);
  const char* why = code == BdpMemoryOut        ? "out of memory"
                    : code == BdpTooManyNodes   ? "the limit of live nodes was reached"
                    : code == BdpMaxMemExceeded ? "the memory limit was reached"
                                                : nullptr;
  ErrorMgr_ptr errors = node_env_error_mgr(DDMgr_get_environment(dd));
  // Expected not to return, so that the plain report below it serves just the case without a known
  // reason.
  if (why != nullptr) ErrorMgr_rpterr(errors, "BDD package: %s (%s)", why, message);
  ErrorMgr_rpterr(errors, "%s", message);
}

// The environment must already hold its expression manager and error manager, as the constants and
// the failure report come from them.
DDMgr_ptr DDMgr_create(KorvuEnv_ptr env) {
  DDMgr_ptr self = new DDMgr_TAG();
  env_object_init(ENV_OBJECT(self), env);
  ExprMgr_ptr exprs = wff_env_expr_mgr(env);
  // The package gets four constants: the numbers 0 and 1 and the expressions false and true. This
  // is why add_zero and add_one exist beside add_false and add_true, and why a test for one pair
  // does not answer for the other.
  self->dd = Bdp_Init(0, 0, kUniqueSlots, kCacheSlots, 0, ExprMgr_number(exprs, 0),
                      ExprMgr_number(exprs, 1), ExprMgr_false(exprs), ExprMgr_true(exprs),
                      dd_manager_print_node_fun, dd_manager_sprint_node_fun,
                      dd_manager_type_error_fun, dd_manager_fatal_error_fun, env);
  // The finalizer is not installed yet, so the half-built wrapper is undone by hand. The error
  // manager is then reached through env, because self is already deleted.
  if (self->dd == nullptr) {
    env_object_deinit(ENV_OBJECT(self));
    delete self;
    ErrorMgr_rpterr(node_env_error_mgr(env), "%s",
                    "init_dd_package: Unable to initialize the manager.");
  }
  Bdp_SetIsFailureFun(self->dd, dd_is_failure_leaf);
  OBJECT(self)->finalize = dd_mgr_finalize;
  return self;
}

void DDMgr_destroy(DDMgr_ptr self) {
  Object_destroy(OBJECT(self), nullptr);
}

BdpManager* DDMgr_get_dd_manager(DDMgr_ptr self) {
  return self->dd;
}

KorvuEnv_ptr DDMgr_get_environment(DDMgr_ptr self) {
  return EnvObject_get_environment(ENV_OBJECT(self));
}

// The manager is made before the handler, which keeps a pointer to it for its whole life.
void Dd_init(KorvuEnv_ptr env) {
  DDMgr_ptr dd = DDMgr_create(env);
  KorvuEnv_set_value(env, ENV_DD_MGR, dd);
  KorvuEnv_set_value(env, ENV_DD_VARS_HANDLER, VarsHandler_create(dd));
}

// Tears down in the reverse order of Dd_init: destroying the handler dissolves its package groups
// through the manager, so the manager must outlive it. Either entry may be absent and is then
// skipped.
void Dd_quit(KorvuEnv_ptr env) {
  VarsHandler_ptr handler =
      static_cast<VarsHandler_ptr>(KorvuEnv_remove_value(env, ENV_DD_VARS_HANDLER));
  DDMgr_ptr dd = DD_MGR(KorvuEnv_remove_value(env, ENV_DD_MGR));
  if (handler != nullptr) VarsHandler_destroy(handler);
  if (dd != nullptr) DDMgr_destroy(dd);
}

// ---------------------------------------------------------------------------
// ADDs

add_ptr add_true(DDMgr_ptr dd) {
  // Even a constant is returned with a reference of its own, so callers can free every result of
  // these constructors in the same way.
  return checked(dd, Bdp_ReadTrue(dd->dd), "add_true: result = NULL");
}
add_ptr add_false(DDMgr_ptr dd) {
  return checked(dd, Bdp_ReadFalse(dd->dd), "add_false: result = NULL");
}
add_ptr add_one(DDMgr_ptr dd) {
  return checked(dd, Bdp_ReadOne(dd->dd), "add_one: result = NULL");
}
add_ptr add_zero(DDMgr_ptr dd) {
  return checked(dd, Bdp_ReadZero(dd->dd), "add_zero: result = NULL");
}
// Comparing pointers is enough because the package keeps a single node for the constant. The test
// neither takes nor consumes a reference.
bool add_is_true(DDMgr_ptr dd, add_ptr a) {
  return a == Bdp_ReadTrue(dd->dd);
}
bool add_is_false(DDMgr_ptr dd, add_ptr a) {
  return a == Bdp_ReadFalse(dd->dd);
}
bool add_is_one(DDMgr_ptr dd, add_ptr a) {
  return a == Bdp_ReadOne(dd->dd);
}
bool add_is_zero(DDMgr_ptr dd, add_ptr a) {
  return a == Bdp_ReadZero(dd->dd);
}

add_ptr add_leaf(DDMgr_ptr dd, node_ptr value) {
  return checked(dd, Bdp_addConst(dd->dd, value), "add_leaf: result = NULL");
}

bool add_isleaf(add_ptr a) {
  return Bdp_IsConstant(a) != 0;
}

// Insists on a leaf and reports an error for an inner node, whereas add_value passes its argument
// on without this check.
node_ptr add_get_leaf(DDMgr_ptr dd, add_ptr a) {
  if (!add_isleaf(a)) dd_fail(dd, "add_get_leaf: not a leaf!");
  return Bdp_V(a);
}

node_ptr add_value(DDMgr_ptr, add_ptr a) {
  return Bdp_add_value(a);
}

// The child is returned without a new reference: it lives as long as its parent does. A caller who
// wants to keep it longer must take one with add_dup.
add_ptr add_then(DDMgr_ptr, add_ptr a) {
  return Bdp_T(a);
}
add_ptr add_else(DDMgr_ptr, add_ptr a) {
  return Bdp_E(a);
}
int add_index(DDMgr_ptr, add_ptr a) {
  return static_cast<int>(Bdp_NodeReadIndex(a));
}

// VarsHandler_reserve_group frees the result at once: it wants the variable to exist in the order,
// not the diagram that stands for it.
add_ptr add_new_var_with_index(DDMgr_ptr dd, int index) {
  if (index > kMaxVarIndex) {
    ErrorMgr_rpterr(node_env_error_mgr(DDMgr_get_environment(dd)),
                    "Unable to allocate a new BDD variable, max. number exceeded (%d)", index);
  }
  return checked(dd, Bdp_addIthVar(dd->dd, index), "add_new_var_with_index: result = NULL");
}

add_ptr add_new_var_at_level(DDMgr_ptr dd, int level) {
  return checked(dd, Bdp_addNewVarAtLevel(dd->dd, level), "add_new_var_at_level: result = NULL");
}

// A node whose two branches are equal would test a variable that makes no difference, and a
// reduced diagram has no such nodes. The common branch is returned instead, with a fresh reference
// so that both paths hand over ownership alike.
add_ptr add_build(DDMgr_ptr dd, int index, add_ptr t, add_ptr e) {
  if (t == e) return add_dup(t);
  return checked(dd, Bdp_UniqueInter(dd->dd, index, t, e), "add_build: result = NULL");
}

bdd_ptr add_to_bdd(DDMgr_ptr dd, add_ptr a) {
  return checked(dd, Bdp_addBddBooleanMap(dd->dd, a), "add_to_bdd: result = NULL");
}
add_ptr bdd_to_add(DDMgr_ptr dd, bdd_ptr b) {
  return checked(dd, Bdp_BddToAdd(dd->dd, b), "bdd_to_add: result = NULL");
}
add_ptr bdd_to_01_add(DDMgr_ptr dd, bdd_ptr b) {
  return checked(dd, Bdp_BddTo01Add(dd->dd, b), "bdd_to_01_add: result = NULL");
}

// The environment travels along as the last argument, for the use of op when it combines leaves.
add_ptr add_apply(DDMgr_ptr dd, NPFNNE op, add_ptr a, add_ptr b) {
  return checked(dd, Bdp_addApply(dd->dd, op, a, b, DDMgr_get_environment(dd)),
                 "add_apply: result = NULL");
}

// Reuses the binary apply with the constant true as second operand, so op keeps its two-operand
// signature and must draw its result from the first one.
add_ptr add_monadic_apply(DDMgr_ptr dd, NPFNNE op, add_ptr a) {
  return checked(dd, Bdp_addApply(dd->dd, op, a, Bdp_ReadTrue(dd->dd), DDMgr_get_environment(dd)),
                 "add_monadic_apply: result = NULL");
}

add_ptr add_and(DDMgr_ptr dd, add_ptr a, add_ptr b) {
  return checked(dd, Bdp_addAnd(dd->dd, a, b), "add_and: result = NULL");
}
add_ptr add_or(DDMgr_ptr dd, add_ptr a, add_ptr b) {
  return checked(dd, Bdp_addOr(dd->dd, a, b), "add_or: result = NULL");
}
add_ptr add_xor(DDMgr_ptr dd, add_ptr a, add_ptr b) {
  return checked(dd, Bdp_addXor(dd->dd, a, b), "add_xor: result = NULL");
}
add_ptr add_not(DDMgr_ptr dd, add_ptr a) {
  return checked(dd, Bdp_addNot(dd->dd, a), "add_not: result = NULL");
}

// Computed as a XOR NOT b: for a = b = true the negation is false and the XOR gives true; for a =
// true, b = false it is true XOR true, which is false.
add_ptr add_xnor(DDMgr_ptr dd, add_ptr a, add_ptr b) {
  add_ptr not_b = checked(dd, Bdp_addNot(dd->dd, b), "add_xnor: not(b) = NULL");
  return after_temporary(dd, not_b, Bdp_addXor(dd->dd, a, not_b), "add_xor: result = NULL");
}

// Computed as NOT a OR b, so a false a gives true whatever b is. The negation is a diagram of its
// own here and is released by after_temporary.
add_ptr add_implies(DDMgr_ptr dd, add_ptr a, add_ptr b) {
  add_ptr not_a = checked(dd, Bdp_addNot(dd->dd, a), "add_implies: not(a) = NULL");
  return after_temporary(dd, not_a, Bdp_addOr(dd->dd, not_a, b), "add_implies: result = NULL");
}

// Negates the XOR of the operands, where add_xnor negates one operand first; on boolean leaves
// both give the same function.
add_ptr add_iff(DDMgr_ptr dd, add_ptr a, add_ptr b) {
  add_ptr x = checked(dd, Bdp_addXor(dd->dd, a, b), "add_iff: xor(a,b) = NULL");
  return after_temporary(dd, x, Bdp_addNot(dd->dd, x), "add_iff: result = NULL");
}

// The accumulator must hold a reference on entry, which is released in exchange for the new one.
// The operand stays the caller's, and after a failure *acc is still valid.
void add_and_accumulate(DDMgr_ptr dd, add_ptr* acc, add_ptr a) {
  accumulate(dd, acc, Bdp_addAnd(dd->dd, *acc, a), "add_and_accumulate: result = NULL");
}

void add_or_accumulate(DDMgr_ptr dd, add_ptr* acc, add_ptr a) {
  accumulate(dd, acc, Bdp_addOr(dd->dd, *acc, a), "add_or_accumulate: result = NULL");
}

add_ptr add_ifthenelse(DDMgr_ptr dd, add_ptr c, add_ptr t, add_ptr e) {
  return checked(dd, Bdp_addIte(dd->dd, c, t, e), "add_ifthenelse: result = NULL");
}

add_ptr add_if_then(DDMgr_ptr dd, add_ptr c, add_ptr t) {
  return checked(dd, Bdp_addIfThen(dd->dd, c, t), "add_if_then: result = NULL");
}

// The cube comes as a BDD, while the abstraction is run on ADDs, so a converted copy is made and
// released afterwards. The branches of an abstracted variable are combined with node_plus.
add_ptr add_exist_abstract(DDMgr_ptr dd, add_ptr a, bdd_ptr cube) {
  add_ptr add_cube = checked(dd, Bdp_BddToAdd(dd->dd, cube), "add_exist_abstract: cube = NULL");
  return after_temporary(dd, add_cube,
                         Bdp_addAbstract(dd->dd, node_plus, a, add_cube, DDMgr_get_environment(dd)),
                         "add_exist_abstract: result = NULL");
}

add_ptr add_cube_diff(DDMgr_ptr dd, add_ptr a, add_ptr b) {
  return checked(dd, Bdp_addCubeDiff(dd->dd, a, b), "add_cube_diff: result = NULL");
}

add_ptr add_permute(DDMgr_ptr dd, add_ptr a, int* permutation) {
  return checked(dd, Bdp_addPermute(dd->dd, a, permutation), "add_permute: result = NULL");
}

// The support is first obtained as a BDD cube and then converted, so that the caller gets an ADD
// like the operand.
add_ptr add_support(DDMgr_ptr dd, add_ptr a) {
  bdd_ptr s = checked(dd, Bdp_Support(dd->dd, a), "add_support: tmp_1 = NULL");
  return after_temporary(dd, s, Bdp_BddToAdd(dd->dd, s), "add_support: result = NULL");
}

add_ptr add_simplify_assuming(DDMgr_ptr dd, add_ptr a, add_ptr care) {
  return checked(dd, Bdp_addRestrict(dd->dd, a, care), "add_simplify_assuming: result = NULL");
}

int add_size(DDMgr_ptr, add_ptr a) {
  return Bdp_DagSize(a);
}

double add_count_minterm(DDMgr_ptr dd, add_ptr a, int nvars) {
  return Bdp_CountMinterm(dd->dd, a, nvars);
}

namespace {
// Adapts a callback that expects the wrapper as first argument to a package walk that passes an
// opaque pointer. It can live on the stack of add_walkleaves because the walk ends before that
// function returns.
struct LeafWalk {
  DDMgr_ptr dd;
  VPFDDCUSTOM f;
};
void leaf_walk_trampoline(void* data, node_ptr value) {
  LeafWalk* walk = static_cast<LeafWalk*>(data);
  walk->f(walk->dd, value);
}
}  // namespace

void add_walkleaves(DDMgr_ptr dd, VPFDDCUSTOM f, add_ptr a) {
  LeafWalk walk{dd, f};
  // Zero is the failure result of the walk. The callback may already have seen some leaves by
  // then, so its effects can be partial.
  if (Bdp_addWalkLeaves(dd->dd, leaf_walk_trampoline, a, &walk) == 0)
    dd_fail(dd, "add_walkleaves: out of memory");
}

// No adapter is needed: the callback already has the form the package calls, and data reaches it
// unchanged.
void add_walkleaves_data(DDMgr_ptr dd, VPFDDLEAF f, void* data, add_ptr a) {
  if (Bdp_addWalkLeaves(dd->dd, f, a, data) == 0) dd_fail(dd, "add_walkleaves: out of memory");
}

add_ptr add_dup(add_ptr a) {
  Bdp_Ref(a);
  return a;
}
void add_ref(add_ptr a) {
  Bdp_Ref(a);
}
// Drops the count of this node alone; add_free uses the recursive release, which also lets go of
// the descendants when the node dies. Ending ownership of a diagram is the job of add_free.
void add_deref(add_ptr a) {
  Bdp_Deref(a);
}
// A null diagram is reported as an error, not quietly ignored.
void add_free(DDMgr_ptr dd, add_ptr a) {
  if (a == nullptr) dd_fail(dd, "add_free: dd_node = NULL");
  Bdp_RecursiveDeref(dd->dd, a);
}

// ---------------------------------------------------------------------------
// BDDs

bdd_ptr bdd_true(DDMgr_ptr dd) {
  return checked(dd, Bdp_ReadTrue(dd->dd), "bdd_true: result = NULL");
}
bdd_ptr bdd_false(DDMgr_ptr dd) {
  // The false of BDDs is read with Bdp_ReadLogicFalse, while add_false uses Bdp_ReadFalse. The
  // tests below use the same source, so a BDD should be tested with bdd_is_false and not with
  // add_is_false.
  return checked(dd, Bdp_ReadLogicFalse(dd->dd), "bdd_false: result = NULL");
}
bool bdd_is_true(DDMgr_ptr dd, bdd_ptr b) {
  return b == Bdp_ReadTrue(dd->dd);
}
bool bdd_isnot_true(DDMgr_ptr dd, bdd_ptr b) {
  return b != Bdp_ReadTrue(dd->dd);
}
bool bdd_is_false(DDMgr_ptr dd, bdd_ptr b) {
  return b == Bdp_ReadLogicFalse(dd->dd);
}
bool bdd_isnot_false(DDMgr_ptr dd, bdd_ptr b) {
  return b != Bdp_ReadLogicFalse(dd->dd);
}

bdd_ptr bdd_not(DDMgr_ptr dd, bdd_ptr b) {
  bdd_ptr r = Bdp_Not(b);
  if (r == nullptr) dd_fail(dd, "bdd_not: result == NULL");
  Bdp_Ref(r);
  return r;
}

bdd_ptr bdd_and(DDMgr_ptr dd, bdd_ptr a, bdd_ptr b) {
  return checked(dd, Bdp_bddAnd(dd->dd, a, b), "bdd_and: result = NULL");
}
bdd_ptr bdd_or(DDMgr_ptr dd, bdd_ptr a, bdd_ptr b) {
  return checked(dd, Bdp_bddOr(dd->dd, a, b), "bdd_or: result = NULL");
}
bdd_ptr bdd_xor(DDMgr_ptr dd, bdd_ptr a, bdd_ptr b) {
  return checked(dd, Bdp_bddXor(dd->dd, a, b), "bdd_xor: result = NULL");
}

// The XOR needs no reference of its own: negating a BDD just flips the complement mark on the
// pointer, so x and r name the same node and the one reference on r holds it. In add_iff the
// negation builds another diagram, hence the temporary there.
bdd_ptr bdd_iff(DDMgr_ptr dd, bdd_ptr a, bdd_ptr b) {
  bdd_ptr x = Bdp_bddXor(dd->dd, a, b);
  if (x == nullptr) dd_fail(dd, "bdd_iff: bdd_xor(a,b) = NULL");
  bdd_ptr r = Bdp_Not(x);
  if (r == nullptr) dd_fail(dd, "bdd_iff: result = NULL");
  Bdp_Ref(r);
  return r;
}

bdd_ptr bdd_imply(DDMgr_ptr dd, bdd_ptr a, bdd_ptr b) {
  // Left unreferenced, as it shares the node of a, which the caller's reference keeps alive during
  // the OR.
  bdd_ptr not_a = Bdp_Not(a);
  if (not_a == nullptr) dd_fail(dd, "bdd_imply: not(a) = NULL");
  return checked(dd, Bdp_bddOr(dd->dd, not_a, b), "bdd_imply: result = NULL");
}

void bdd_and_accumulate(DDMgr_ptr dd, bdd_ptr* acc, bdd_ptr b) {
  accumulate(dd, acc, Bdp_bddAnd(dd->dd, *acc, b), "bdd_and_accumulate: result = NULL");
}

void bdd_or_accumulate(DDMgr_ptr dd, bdd_ptr* acc, bdd_ptr b) {
  accumulate(dd, acc, Bdp_bddOr(dd->dd, *acc, b), "bdd_or_accumulate: result = NULL");
}

bdd_ptr bdd_ite(DDMgr_ptr dd, bdd_ptr i, bdd_ptr t, bdd_ptr e) {
  return checked(dd, Bdp_bddIte(dd->dd, i, t, e), "bdd_ite: result = NULL");
}
// Quantifies existentially over the variables of the cube: for b = x AND y and the cube x, the
// result is y. The bdd_forall below gives false for the same input, since b fails when x is false.
bdd_ptr bdd_forsome(DDMgr_ptr dd, bdd_ptr b, bdd_ptr cube) {
  return checked(dd, Bdp_bddExistAbstract(dd->dd, b, cube), "bdd_forsome: result = NULL");
}
bdd_ptr bdd_forall(DDMgr_ptr dd, bdd_ptr b, bdd_ptr cube) {
  return checked(dd, Bdp_bddUnivAbstract(dd->dd, b, cube), "bdd_forall: result = NULL");
}
// Gives the same function as bdd_forsome over bdd_and(a, b), but in one pass, which avoids
// building the full conjunction first.
bdd_ptr bdd_and_abstract(DDMgr_ptr dd, bdd_ptr a, bdd_ptr b, bdd_ptr cube) {
  return checked(dd, Bdp_bddAndAbstract(dd->dd, a, b, cube), "bdd_and_abstract: result = NULL");
}
bdd_ptr bdd_permute(DDMgr_ptr dd, bdd_ptr b, int* permutation) {
  return checked(dd, Bdp_bddPermute(dd->dd, b, permutation), "bdd_permute: result = NULL");
}
bdd_ptr bdd_swap_variables(DDMgr_ptr dd, bdd_ptr b, bdd_ptr* x, bdd_ptr* y, int n) {
  return checked(dd, Bdp_bddSwapVariables(dd->dd, b, x, y, n),
                 "bdd_swap_variables: result == NULL");
}
bdd_ptr bdd_compose(DDMgr_ptr dd, bdd_ptr b, bdd_ptr g, int index) {
  return checked(dd, Bdp_bddCompose(dd->dd, b, g, index), "bdd_compose: result == NULL");
}
// The result agrees with b wherever care holds and may differ elsewhere, which is the freedom used
// to look for a smaller diagram. It can replace b just in a context that also asserts care.
bdd_ptr bdd_simplify_assuming(DDMgr_ptr dd, bdd_ptr b, bdd_ptr care) {
  return checked(dd, Bdp_bddRestrict(dd->dd, b, care), "bdd_simplify_assuming: result = NULL");
}
bdd_ptr bdd_minimize(DDMgr_ptr dd, bdd_ptr b, bdd_ptr care) {
  return checked(dd, Bdp_bddRestrict(dd->dd, b, care), "bdd_minimize: result = NULL");
}
// Uses constrain where the two functions above use restrict. Both agree with b inside care, but
// their values outside it can differ, so they are not interchangeable.
bdd_ptr bdd_cofactor(DDMgr_ptr dd, bdd_ptr b, bdd_ptr care) {
  return checked(dd, Bdp_bddConstrain(dd->dd, b, care), "bdd_cofactor: result = NULL");
}

// True when a implies b, decided without building the implication, so there is no result to free.
bool bdd_entailed(DDMgr_ptr dd, bdd_ptr a, bdd_ptr b) {
  return Bdp_bddLeq(dd->dd, a, b) != 0;
}
bool bdd_leq(DDMgr_ptr dd, bdd_ptr a, bdd_ptr b) {
  return Bdp_bddLeq(dd->dd, a, b) != 0;
}
// The operands meet exactly when a does not imply NOT b. For a = b = x, x does not imply NOT x, so
// the answer is true; for b = NOT x, x implies x and it is false. No conjunction is built, and a
// false operand is answered without the comparison.
bool bdd_intersected(DDMgr_ptr dd, bdd_ptr a, bdd_ptr b) {
  if (bdd_is_false(dd, a) || bdd_is_false(dd, b)) return false;
  return Bdp_bddLeq(dd->dd, a, Bdp_Not(b)) == 0;
}

bdd_ptr bdd_support(DDMgr_ptr dd, bdd_ptr b) {
  return checked(dd, Bdp_Support(dd->dd, b), "bdd_support: result = NULL");
}
int bdd_size(DDMgr_ptr, bdd_ptr b) {
  return Bdp_DagSize(b);
}
// Drops the fractional part of the package's floating-point count; add_count_minterm returns that
// count as it is.
double bdd_count_minterm(DDMgr_ptr dd, bdd_ptr b, int nvars) {
  return std::floor(Bdp_CountMinterm(dd->dd, b, nvars));
}

bdd_ptr bdd_new_var_with_index(DDMgr_ptr dd, int index) {
  return checked(dd, Bdp_bddIthVar(dd->dd, index), "bdd_new_var_with_index: result = NULL");
}

bdd_ptr bdd_cube_diff(DDMgr_ptr dd, bdd_ptr a, bdd_ptr b) {
  return checked(dd, Bdp_bddCubeDiff(dd->dd, a, b), "bdd_cube_diff: result = NULL");
}
// A cube is the conjunction of its variables, so conjoining two cubes yields the union of their
// sets: x AND y with y AND z gives x AND y AND z.
bdd_ptr bdd_cube_union(DDMgr_ptr dd, bdd_ptr a, bdd_ptr b) {
  return checked(dd, Bdp_bddAnd(dd->dd, a, b), "bdd_and: result = NULL");
}
// Removes from a what b does not share. With a = {1, 2, 3} and b = {2, 3, 4}, only_a is {1}, and a
// without it is {2, 3}. The intermediate cube already carries a reference from bdd_cube_diff,
// which after_temporary gives back.
bdd_ptr bdd_cube_intersection(DDMgr_ptr dd, bdd_ptr a, bdd_ptr b) {
  bdd_ptr only_a = bdd_cube_diff(dd, a, b);
  return after_temporary(dd, only_a, Bdp_bddCubeDiff(dd->dd, a, only_a),
                         "bdd_cube_diff: result = NULL");
}

int bdd_get_lowest_index(DDMgr_ptr dd, bdd_ptr b) {
  return Bdp_BddGetLowestVar(dd->dd, b);
}

bdd_ptr bdd_pick_one_minterm(DDMgr_ptr dd, bdd_ptr b, bdd_ptr* vars, int n) {
  // False has no minterm to pick, so it is returned itself, with a new reference to match the
  // ownership of the normal result.
  if (bdd_is_false(dd, b)) return bdd_dup(b);
  return checked(dd, Bdp_bddPickOneMintermNR(dd->dd, b, vars, n),
                 "bdd_pick_one_minterm: result = NULL");
}
bdd_ptr bdd_pick_one_minterm_rand(DDMgr_ptr dd, bdd_ptr b, bdd_ptr* vars, int n) {
  if (bdd_is_false(dd, b)) return bdd_dup(b);
  return checked(dd, Bdp_bddPickOneMinterm(dd->dd, b, vars, n),
                 "bdd_pick_one_minterm_rand: result = NULL");
}
bdd_ptr bdd_make_prime(DDMgr_ptr dd, bdd_ptr cube, bdd_ptr b) {
  return checked(dd, Bdp_bddMakePrime(dd->dd, cube, b), "bdd_make_prime: result = NULL");
}
bdd_ptr bdd_largest_cube(DDMgr_ptr dd, bdd_ptr b, int* length) {
  return checked(dd, Bdp_LargestCube(dd->dd, b, length), "bdd_largest_cube: result = NULL");
}
bdd_ptr bdd_compute_essentials(DDMgr_ptr dd, bdd_ptr b) {
  return checked(dd, Bdp_FindEssential(dd->dd, b), "bdd_compute_essentials: result = NULL");
}

bdd_ptr bdd_dup(bdd_ptr b) {
  Bdp_Ref(b);
  return b;
}
void bdd_ref(bdd_ptr b) {
  Bdp_Ref(b);
}
void bdd_deref(bdd_ptr b) {
  Bdp_Deref(b);
}
void bdd_free(DDMgr_ptr dd, bdd_ptr b) {
  if (b == nullptr) dd_fail(dd, "bdd_free: dd_node = NULL");
  Bdp_RecursiveDeref(dd->dd, b);
}

// ---------------------------------------------------------------------------
// Node inspection

bool bdd_isleaf(bdd_ptr b) {
  return Bdp_IsConstant(b) != 0;
}
bool bdd_iscomplement(DDMgr_ptr, bdd_ptr b) {
  return Bdp_IsComplement(b) != 0;
}
int bdd_index(DDMgr_ptr, bdd_ptr b) {
  return static_cast<int>(Bdp_NodeReadIndex(b));
}
// Turns the fixed index of the top variable into its current level. The level changes when
// variables are reordered, so it should not be kept across operations that may reorder.
int bdd_readperm(DDMgr_ptr dd, bdd_ptr b) {
  return Bdp_ReadPerm(dd->dd, static_cast<int>(Bdp_NodeReadIndex(b)));
}
// A constant has no branches, hence the error. As with add_then, the branch is not referenced for
// the caller.
bdd_ptr bdd_then(DDMgr_ptr dd, bdd_ptr b) {
  if (bdd_isleaf(b)) dd_fail(dd, "bdd_then: called on a constant bdd.");
  return Bdp_T(b);
}
bdd_ptr bdd_else(DDMgr_ptr dd, bdd_ptr b) {
  if (bdd_isleaf(b)) dd_fail(dd, "bdd_else: called on a constant bdd.");
  return Bdp_E(b);
}
int bdd_ref_count(DDMgr_ptr dd, bdd_ptr b) {
  if (Bdp_Regular(b) == nullptr) {
    dd_fail(dd, "Could not make node regular, while getting ref-count.");
  }
  return static_cast<int>(Bdp_NodeReadRef(b));
}

// ---------------------------------------------------------------------------
// Variable order and groups

int dd_get_size(DDMgr_ptr dd) {
  return Bdp_ReadSize(dd->dd);
}

// Valid levels run from 0 to size - 1: with 10 variables, 9 is accepted and 10 is an error.
// VarsHandler tests the size before calling, because an empty group may start just past the last
// variable.
int dd_get_index_at_level(DDMgr_ptr dd, int level) {
  if (level < 0 || level >= Bdp_ReadSize(dd->dd)) {
    ErrorMgr_rpterr(node_env_error_mgr(DDMgr_get_environment(dd)),
                    "dd_get_index_at_level: level %d out of bound.", level);
  }
  return Bdp_ReadInvPerm(dd->dd, level);
}

int dd_get_level_at_index(DDMgr_ptr dd, int index) {
  return Bdp_ReadPerm(dd->dd, index);
}

// Moves variables to other levels, so the ranges recorded by the variables handler are out of date
// until VarsHandler_update_levels runs. The package's status is passed on for the caller to check.
int dd_set_order(DDMgr_ptr dd, int* permutation) {
  return Bdp_ShuffleHeap(dd->dd, permutation);
}

// Writes nothing unless the verbosity is above 5. It reads the fields of the group, which must
// therefore still exist.
static void log_block(DDMgr_ptr dd, const char* what, dd_block group) {
  KorvuEnv_ptr env = DDMgr_get_environment(dd);
  OptsHandler_ptr opts = node_env_options(env);
  if (!opt_verbose_level_gt(opts, 5)) return;
  Logger_ptr logger = node_env_logger(env);
  Logger_log(logger, "%s: low=%d, idx=%d, size=%d\n", what, static_cast<int>(group->low),
             static_cast<int>(group->index), static_cast<int>(group->size));
}

// The group is named by the index of its first variable, not by a level. The top int value gives
// null without a report, whereas a refusal by the package goes through dd_fail, which
// VarsHandler_reserve_group catches in order to clean up.
dd_block dd_new_var_block(DDMgr_ptr dd, int index, int size) {
  if (index == 2147483647) return nullptr;
  dd_block group = Bdp_MakeTreeNode(dd->dd, static_cast<unsigned>(index),
                                    static_cast<unsigned>(size), GTR_FIXED);
  if (group == nullptr) dd_fail(dd, "dd_new_var_block: group = NULL");
  log_block(dd, "dd_new_var_block", group);
  return group;
}

// The variant that answers null where the other would report. Blocks starting at level 0 are
// refused too, and so are those past the end: with 10 variables, level 7 takes size 3 (7 + 3 = 10)
// but not size 4.
dd_block dd_try_new_var_block(DDMgr_ptr dd, int index, int size) {
  const int level = dd_get_level_at_index(dd, index);
  if (size <= 0 || level <= 0 || level + size > dd_get_size(dd)) return nullptr;
  GtrNode* tree = Bdp_ReadTree(dd->dd);
  // A group with exactly this range already belongs to someone. Handing it out again would give it
  // two owners, and both would dissolve it.
  if (tree != nullptr &&
      Gtr_FindGroup(tree, static_cast<unsigned>(level), static_cast<unsigned>(size)) != nullptr) {
    return nullptr;
  }
  dd_block group = Bdp_MakeTreeNode(dd->dd, static_cast<unsigned>(index),
                                    static_cast<unsigned>(size), GTR_FIXED);
  if (group != nullptr) log_block(dd, "dd_new_var_block", group);
  return group;
}

namespace {

// Whether a group of the tree, or one nested in it, holds both level - 1
// and level.
bool any_group_spans(const GtrNode* group, unsigned level) {
  // Siblings are followed in the loop and nested groups by recursion, so an empty list of children
  // simply ends the search.
  for (; group != nullptr; group = group->younger) {
    // Both comparisons leave out the edges: a group with low 4 and size 3 holds levels 4 to 6, so
    // it spans 5 and 6, while 4 and 7 lie at its borders and do not split it.
    if (group->low < level && level < group->low + group->size) return true;
    if (any_group_spans(group->child, level)) return true;
  }
  return false;
}

}  // namespace

bool dd_level_between_blocks(DDMgr_ptr dd, int level) {
  // Nothing lies above the first level, so no block can be cut there. This also keeps negative
  // values away from the unsigned cast below.
  if (level <= 0) return true;
  const GtrNode* tree = Bdp_ReadTree(dd->dd);
  // The root spans the whole order; only the blocks under it count.
  return tree == nullptr || !any_group_spans(tree->child, static_cast<unsigned>(level));
}

bool dd_free_var_block(DDMgr_ptr dd, dd_block group) {
  // Logged before the dissolve, since the group's fields cannot be relied on afterwards.
  log_block(dd, "dd_free_var_block", group);
  return Gtr_DissolveGroup(group) != nullptr;
}

void dd_forget_fruitless_reorderings(DDMgr_ptr dd) {
  Bdp_ForgetFruitlessReorderings(dd->dd);
}

int get_dd_nodes_allocated(DDMgr_ptr dd) {
  return static_cast<int>(Bdp_ReadKeys(dd->dd));
}

int dd_checkzeroref(DDMgr_ptr dd) {
  return Bdp_CheckZeroRef(dd->dd);
}

// The list cells hold diagram pointers cast to nodes, so car is cast back before the call. No
// references are taken or dropped here.
void walk_dd(DDMgr_ptr dd, VPFCVT f, node_ptr list) {
  for (node_ptr l = list; l != nullptr; l = cdr(l)) f(dd, reinterpret_cast<dd_ptr>(car(l)));
}

// Builds a new list with the results in the order of the input, which is left unchanged. The
// results are stored as f returned them, so any reference f took now has to be released through
// the new list.
node_ptr map_dd(DDMgr_ptr dd, NPFCVT f, node_ptr list) {
  if (list == nullptr) return nullptr;
  NodeMgr_ptr nodes = node_env_node_mgr(DDMgr_get_environment(dd));
  node_ptr head = nullptr;
  node_ptr tail = nullptr;
  for (node_ptr l = list; l != nullptr; l = cdr(l)) {
    node_ptr cell = NodeMgr_new_node(
        nodes, CONS, reinterpret_cast<node_ptr>(f(dd, reinterpret_cast<dd_ptr>(car(l)))), nullptr);
    // The first cell becomes the head; later ones are hung on the last cell, which keeps the order
    // without a final reversal or a walk to the end each time.
    if (tail == nullptr) {
      head = cell;
    } else {
      setcdr(tail, cell);
    }
    tail = cell;
  }
  return head;
}

int dd_printminterm(DDMgr_ptr dd, dd_ptr d) {
  StreamMgr_ptr streams = node_env_streams(DDMgr_get_environment(dd));
  // The package prints to a stream of its own, so it is pointed at the environment's current
  // output for this one call and then put back, leaving other package output where it was.
  FILE* saved = Bdp_ReadStdout(dd->dd);
  Bdp_SetStdout(dd->dd, StreamMgr_get_output_stream(streams));
  const int result = Bdp_PrintMinterm(dd->dd, d);
  Bdp_SetStdout(dd->dd, saved);
  return result;
}
