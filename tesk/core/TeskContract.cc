/*
 * Implements the contract record as a C-style class: creation allocates and runs
 * tesk_contract_init, which installs the finalizer and the normalize operation that subclasses can
 * replace. Formulas and names are node pointers that the contract holds but does not free, so a
 * copy shares them with its source. Each side has a formula, which the checks and named properties
 * use, and optionally an assertion name, which only printing uses; the setters keep the two in
 * step. The named getters build property nodes afresh from the current id and formulas, so later
 * changes to the contract show up in them.
 */
#include "tesk/core/TeskContract.h"

#include "korvu/core/compile/compileUtil.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/utils/util.h"
#include "korvu/core/wff/wff_env.h"
#include "tesk/core/TeskContract_private.h"
#include "tesk/core/TeskTimeDomain.h"
#include "tesk/core/teskInt.h"

// The HRELTL property kind of the hybrid layer.
static const int TESK_HRELTL_PROPERTY_KIND = 8011;

static void tesk_contract_finalize(Object_ptr object, void* dummy);

static KorvuEnv_ptr env_of(const TeskContract_ptr self) {
  return node_env_of(self);
}

TeskContract_ptr TeskContract_create(KorvuEnv_ptr env) {
  TeskContract_ptr self = ALLOC(TeskContract_TAG, 1);
  tesk_contract_init(self, env);
  return self;
}

// The id stays null until TeskContract_set_id is called, and both sides count as plain formulas.
// The lines are read from the given nodes now, since later setters do not update them.
TeskContract_ptr TeskContract_create_from_assertions(KorvuEnv_ptr env, node_ptr assumption,
                                                     node_ptr guarantee) {
  TeskContract_ptr self = TeskContract_create(env);
  self->assumption = assumption;
  self->guarantee = guarantee;
  tesk_contract_set_written_lines(self, assumption, guarantee);
  return self;
}

TeskContract_ptr TeskContract_copy(const TeskContract_ptr self) {
  TeskContract_ptr copy = ALLOC(TeskContract_TAG, 1);
  // Init has to come first, because the copy routine reads the destination's normalize pointer
  // before it writes anything. It also makes the result a plain contract, whatever normalize the
  // source has.
  tesk_contract_init(copy, env_of(self));
  tesk_contract_copy_aux(self, copy);
  return copy;
}

// Accepts null and then does nothing.
void TeskContract_destroy(TeskContract_ptr self) {
  if (self != nullptr) Object_destroy(OBJECT(self), nullptr);
}

void tesk_contract_init(TeskContract_ptr self, KorvuEnv_ptr env) {
  env_object_init(ENV_OBJECT(self), env);
  OBJECT(self)->finalize = tesk_contract_finalize;
  self->id = nullptr;
  self->assumption_assertion = nullptr;
  self->guarantee_assertion = nullptr;
  self->assumption = nullptr;
  self->guarantee = nullptr;
  self->assumption_is_assertion = false;
  self->guarantee_is_assertion = false;
  self->assumption_line = 0;
  self->guarantee_line = 0;
  self->normalize = tesk_contract_normalize;
}

void tesk_contract_set_written_lines(TeskContract_ptr self, node_ptr assumption,
                                     node_ptr guarantee) {
  self->assumption_line = assumption != nullptr ? node_get_lineno(assumption) : 0;
  self->guarantee_line = guarantee != nullptr ? node_get_lineno(guarantee) : 0;
}

// Drops the pointers without freeing the nodes, and leaves the base part for last. The memory of
// the record itself is released by the finalizer.
void tesk_contract_deinit(TeskContract_ptr self) {
  self->id = nullptr;
  self->assumption = nullptr;
  self->guarantee = nullptr;
  env_object_deinit(ENV_OBJECT(self));
}

// Copies everything but the normalize operation, which stays the
// destination's own.
void tesk_contract_copy_aux(const TeskContract_ptr self, TeskContract_ptr copy) {
  void (*normalize)(TeskContract_ptr) = copy->normalize;
  env_object_copy_aux(ENV_OBJECT(self), ENV_OBJECT(copy));
  // Set again after the base part is copied, so the copy ends up with this class's finalizer
  // whatever the source had. A subclass that chains to this routine must install its own finalizer
  // afterwards.
  OBJECT(copy)->finalize = tesk_contract_finalize;
  copy->id = self->id;
  copy->assumption_assertion = self->assumption_assertion;
  copy->guarantee_assertion = self->guarantee_assertion;
  copy->assumption = self->assumption;
  copy->guarantee = self->guarantee;
  copy->assumption_is_assertion = self->assumption_is_assertion;
  copy->guarantee_is_assertion = self->guarantee_is_assertion;
  copy->assumption_line = self->assumption_line;
  copy->guarantee_line = self->guarantee_line;
  copy->normalize = normalize;
}

// The base operation behind the normalize pointer. It replaces the three nodes by their normalized
// forms; the written lines are separate numbers and so survive the replacement.
void tesk_contract_normalize(TeskContract_ptr self) {
  KorvuEnv_ptr env = env_of(self);
  self->id = tesk_normalize(env, self->id);
  self->assumption = tesk_normalize(env, self->assumption);
  self->guarantee = tesk_normalize(env, self->guarantee);
}

// Deinit must run before MMfree, as it still writes to the record.
static void tesk_contract_finalize(Object_ptr object, void*) {
  TeskContract_ptr self = TESK_CONTRACT(object);
  tesk_contract_deinit(self);
  MMfree(self);
}

node_ptr TeskContract_get_id(const TeskContract_ptr self) {
  return self->id;
}

void TeskContract_set_id(TeskContract_ptr self, node_ptr name) {
  self->id = name;
}

char* TeskContract_get_id_as_string(const TeskContract_ptr self) {
  return sprint_node(node_env_wff_printer(env_of(self)), self->id);
}

node_ptr TeskContract_get_assumption(const TeskContract_ptr self) {
  return self->assumption;
}

node_ptr TeskContract_get_guarantee(const TeskContract_ptr self) {
  return self->guarantee;
}

int TeskContract_get_assumption_line(const TeskContract_ptr self) {
  return self->assumption_line;
}

int TeskContract_get_guarantee_line(const TeskContract_ptr self) {
  return self->guarantee_line;
}

// The name and its flag are cleared together: printing chooses by the flag, and a stale one would
// show the old assertion instead of the new formula. The written line is left alone.
void TeskContract_set_assumption(TeskContract_ptr self, node_ptr formula) {
  self->assumption = formula;
  self->assumption_assertion = nullptr;
  self->assumption_is_assertion = false;
}

void TeskContract_set_guarantee(TeskContract_ptr self, node_ptr formula) {
  self->guarantee = formula;
  self->guarantee_assertion = nullptr;
  self->guarantee_is_assertion = false;
}

// The formula is what the getters hand out for checking, while the assertion is kept for
// TeskContract_print.
void TeskContract_set_assumption_with_assertion(TeskContract_ptr self, node_ptr assertion,
                                                node_ptr formula) {
  self->assumption = formula;
  self->assumption_assertion = assertion;
  self->assumption_is_assertion = true;
}

void TeskContract_set_guarantee_with_assertion(TeskContract_ptr self, node_ptr assertion,
                                               node_ptr formula) {
  self->guarantee = formula;
  self->guarantee_assertion = assertion;
  self->guarantee_is_assertion = true;
}

bool TeskContract_is_assumption_assertion(const TeskContract_ptr self) {
  return self->assumption_is_assertion;
}

bool TeskContract_is_guarantee_assertion(const TeskContract_ptr self) {
  return self->guarantee_is_assertion;
}

node_ptr TeskContract_get_norm_guarantee(const TeskContract_ptr self) {
  return ExprMgr_implies(wff_env_expr_mgr(env_of(self)), self->assumption, self->guarantee);
}

// The name with the suffix; for an element of a contract array the suffix
// goes to the innermost base name, inside the access (c[2] -> c_suffix[2]).
static node_ptr suffixed_name(KorvuEnv_ptr env, node_ptr name, const char* suffix) {
  // An access keeps its index on the right and what it indexes on the left, so the recursion
  // descends on the left and rebuilds each level: c[2][3] with "_guarantee" becomes
  // c_guarantee[2][3]. The name is symbolic text only at the bottom, where the suffix is added.
  if (name != nullptr && node_get_type(name) == ARRAY) {
    return NodeMgr_find_node(node_env_node_mgr(env), ARRAY, suffixed_name(env, car(name), suffix),
                             cdr(name));
  }
  return Compile_Util_symbol_from_expr(env, name, "", suffix);
}

static node_ptr named_property(const TeskContract_ptr self, node_ptr formula, const char* suffix) {
  KorvuEnv_ptr env = env_of(self);
  // The time domain is read from the environment at each call, so the same contract gives a
  // different kind of property once the domain changes. For id c and "_assumption" outside the
  // hybrid domain, the result is an LTLSPEC node with the formula and c_assumption.
  const int kind = TeskTimeDomain_get_time_domain(env) == TESK_TIME_DOMAIN_HYBRID
                       ? TESK_HRELTL_PROPERTY_KIND
                       : LTLSPEC;
  return NodeMgr_find_node(node_env_node_mgr(env), kind, formula,
                           suffixed_name(env, self->id, suffix));
}

node_ptr TeskContract_get_named_assumption(const TeskContract_ptr self) {
  return named_property(self, self->assumption, "_assumption");
}

node_ptr TeskContract_get_named_guarantee(const TeskContract_ptr self) {
  return named_property(self, self->guarantee, "_guarantee");
}

node_ptr TeskContract_get_named_norm_guarantee(const TeskContract_ptr self) {
  // The implication is made on the spot and not stored in the contract, so it follows later
  // changes to either side.
  return named_property(self, TeskContract_get_norm_guarantee(self), "_norm_guarantee");
}

// Goes through the pointer so that a subclass's own operation runs; calling
// tesk_contract_normalize directly would handle only the base fields.
void TeskContract_normalize(TeskContract_ptr self) {
  self->normalize(self);
}

void TeskContract_print(const TeskContract_ptr self, FILE* out) {
  MasterPrinter_ptr printer = node_env_wff_printer(env_of(self));
  fprintf(out, "CONTRACT ");
  print_node(printer, out, self->id);
  fprintf(out, "\nassume:\n");
  // A side set through an assertion prints as that assertion's name, not as the formula it stands
  // for. The guarantee is chosen the same way but by its own flag, so one side can be a name and
  // the other a formula.
  print_node(printer, out,
             self->assumption_is_assertion ? self->assumption_assertion : self->assumption);
  fprintf(out, ";\nguarantee:\n");
  print_node(printer, out,
             self->guarantee_is_assertion ? self->guarantee_assertion : self->guarantee);
  fprintf(out, ";\n");
}
