/*
 * Extends the master walkers to the HRELTL node kinds by supplying one small record per job, each
 * built on the matching base class. A create function allocates the record, runs the base init
 * with the kind range 7000 to 7016, and then installs the finalizer and the working function. That
 * function handles the HRELTL node itself and sends its children back through the base's throw
 * routines, so operands of other kinds reach the walkers that know them. The type checker and the
 * dependency walker also record their results in tables supplied from outside. Kinds a walker has
 * no rule for are reported as errors.
 */
#include "senvil/core/hreltl/walkers/HreltlWalkers.h"

#include "korvu/core/compile/dependency/DependencyBase_private.h"
#include "korvu/core/compile/flattening/MasterCompileFlattener_private.h"
#include "korvu/core/compile/symb_table/symb_table.h"
#include "korvu/core/compile/type_checking/checkers/CheckerBase_private.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/node/normalizers/NormalizerBase_private.h"
#include "korvu/core/node/printers/MasterPrinter.h"
#include "korvu/core/node/printers/PrinterBase_private.h"
#include "korvu/core/opt/opt.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/StreamMgr.h"
#include "korvu/core/utils/util.h"

namespace {

KorvuEnv_ptr env_of(const void* walker) {
  return node_env_of(walker);
}

// Every walker here frees its record after its base's deinit.
template <typename Record, void (*deinit)(Record*)>
void finalize_walker(Object_ptr object, void*) {
  // The cast relies on the base being the first member of each record, so that the Object and the
  // record share one address.
  auto* self = reinterpret_cast<Record*>(object);
  deinit(self);
  MMfree(self);
}

// ---------------------------------------------------------------------------
// Normalizer: the shared node over the normalised children.

node_ptr normalize(NormalizerBase_ptr self, node_ptr n) {
  node_ptr left = normalizer_base_throw_normalize_node(self, car(n));
  node_ptr right = normalizer_base_throw_normalize_node(self, cdr(n));
  return NodeMgr_find_node(node_env_node_mgr(env_of(self)), node_get_type(n), left, right);
}

// ---------------------------------------------------------------------------
// Printers: a word for the leaf kinds, a prefix and a suffix around the
// operand for the unary ones.

struct Shape {
  const char* prefix;  // the whole text of a leaf kind
  const char* suffix;  // null for a leaf kind
};

// Both printed forms of each kind, so that a kind cannot gain one form and
// miss the other.
struct KindShapes {
  int kind;
  Shape infix;
  Shape sexp;
};

constexpr KindShapes kShapes[] = {
    {HRELTL_EVENT, {"event", nullptr}, {"(HRELTL_EVENT)", nullptr}},
    {HRELTL_STEP, {"STEP", nullptr}, {"(HRELTL_STEP)", nullptr}},
    {HRELTL_EVOL, {"EVOL", nullptr}, {"(HRELTL_EVOL)", nullptr}},
    {HRELTL_DER, {"der(", ") "}, {"\n(HRELTL_DER (", ")) "}},
    {HRELTL_CONSTRAINT, {"CONSTRAINT\n", "\n"}, {"\n(HRELTL_CONSTRAINT ", ")"}},
    {HRELTL_TIME_UNTIL, {"time_until(", ") "}, {"\n(HRELTL_TIME_UNTIL ", ")"}},
    {HRELTL_TIME_SINCE, {"time_since(", ") "}, {"\n(HRELTL_TIME_SINCE ", ")"}},
    {HRELTL_CONSTANT, {"constant", nullptr}, {"(HRELTL_CONSTANT)", nullptr}},
    {HRELTL_INT_SYMBOLIC_ENUM_TYPE,
     {"int_symbolic_enum_type", nullptr},
     {"(HRELTL_INT_SYMBOLIC_ENUM_TYPE)", nullptr}},
    {HRELTL_PURE_SYMBOL_ENUM_TYPE,
     {"pure_symbol_enum_type", nullptr},
     {"(HRELTL_PURE_SYMBOL_ENUM_TYPE)", nullptr}},
};

// Returns a pointer into the static table, or null for a kind without a row. The walkers are
// registered for the whole range, so a kind such as 7005 can arrive here and find none.
const KindShapes* shapes_of(int kind) {
  for (const KindShapes& k : kShapes)
    if (k.kind == kind) return &k;
  return nullptr;
}

// Returns 0 as soon as one piece fails to print, which leaves the later pieces unwritten. For der
// over x the infix form prints "der(", then x through the master printer, then the closing text.
int print_shape(PrinterBase_ptr self, node_ptr n, const Shape& shape) {
  if (printer_base_print_string(self, shape.prefix) == 0) return 0;
  if (shape.suffix == nullptr) return 1;
  if (printer_base_throw_print_node(self, car(n), 0) == 0) return 0;
  return printer_base_print_string(self, shape.suffix);
}

// Reads the kind at once, so n must not be null; the s-expression printer below takes null as
// well.
int print_infix(PrinterBase_ptr self, node_ptr n, int) {
  const KindShapes* shapes = shapes_of(node_get_type(n));
  if (shapes == nullptr) {
    ErrorMgr_internal_error(node_env_error_mgr(env_of(self)), "%s:%d:%s: unsupported type = %d",
                            "senvil/core/hreltl/walkers/PrinterHreltl", __LINE__,
                            "printer_hreltl_print_node", node_get_type(n));
  }
  return print_shape(self, n, shapes->infix);
}

int print_sexp(PrinterBase_ptr self, node_ptr n, int) {
  if (n == nullptr) return printer_base_print_string(self, " Nil ");
  const KindShapes* shapes = shapes_of(node_get_type(n));
  if (shapes == nullptr) {
    ErrorMgr_internal_error(node_env_error_mgr(env_of(self)),
                            "senvil_hreltl_sexp_printer_print_node: unsupported type = %d",
                            node_get_type(n));
  }
  return print_shape(self, n, shapes->sexp);
}

// The kinds that have one operand and stand inside expressions. The flattener and the dependency
// walker accept just these three; STEP, EVOL and CONSTRAINT end in their error branches.
bool is_operator(int kind) {
  return kind == HRELTL_DER || kind == HRELTL_TIME_UNTIL || kind == HRELTL_TIME_SINCE;
}

// ---------------------------------------------------------------------------
// Flattener: a fresh node with the line of the source node over the
// flattened operand.

node_ptr flatten(FlattenerBase_ptr self, SymbTable_ptr st, hash_ptr def_hash, node_ptr n,
                 node_ptr context, int mode) {
  if (n == nullptr) return nullptr;
  KorvuEnv_ptr env = env_of(self);
  if (!is_operator(node_get_type(n))) {
    ErrorMgr_rpterr(node_env_error_mgr(env), "%s: This expression type cannot be flattened: %d ",
                    "flattener_hreltl_flatten", node_get_type(n));
  }
  // The global line number follows the node while its operand is flattened, so that code reading
  // it meanwhile sees the source line of this expression. It is put back afterwards, because the
  // caller may still be working on another line.
  const int saved = korvu_yylineno;
  korvu_yylineno = node_get_lineno(n);
  node_ptr operand = flattener_base_throw_flatten(self, st, def_hash, car(n), context, mode);
  node_ptr result = NodeMgr_new_lined_node(node_env_node_mgr(env), node_get_type(n), operand,
                                           nullptr, node_get_lineno(n));
  korvu_yylineno = saved;
  return result;
}

// ---------------------------------------------------------------------------
// Dependencies: those of the operand.

Set_t dependencies(DependencyBase_ptr self, SymbTable_ptr st, node_ptr f, node_ptr context,
                   DependencyFilter filter, bool preserve_time, int time, hash_ptr memo) {
  // A filter of 0 asks for no kind of symbol, so the answer is empty without a look at the
  // formula.
  if (f == nullptr || filter == 0) return Set_MakeEmpty();
  KorvuEnv_ptr env = env_of(self);
  if (!is_operator(node_get_type(f))) {
    StreamMgr_print_error(node_env_streams(env),
                          "\nsen_vil_hreltl_dep_get_dependencies: Reached undefined connective "
                          "(%d)\n",
                          node_get_type(f));
    ErrorMgr_korvu_exit(node_env_error_mgr(env), 1);
  }
  Set_t result = dependency_base_throw_get_dependencies(self, st, car(f), context, filter,
                                                        preserve_time, time, memo);
  Tuple5 key;
  // The key holds the filter, the time and the time flag beside formula and context, since the
  // same formula gives another set when any of them changes. An empty result is stored as a mark
  // in place of a set, so code that reads the memo has to translate it back.
  formula_dependency_mk_hash_key(f, context, filter, preserve_time, time, &key);
  formula_dependency_insert_hash(memo, &key, Set_IsEmpty(result) ? DEPENDENCY_EMPTY_MARK : result);
  return result;
}

// ---------------------------------------------------------------------------
// Type checker

const char* operator_name(int kind) {
  switch (kind) {
    case HRELTL_DER:
      return "der";
    case HRELTL_TIME_UNTIL:
      return "time_until";
    case HRELTL_TIME_SINCE:
      return "time_since";
    default:
      return nullptr;
  }
}

// Types that may stand where a formula is expected under the milder back-compatibility violation
// instead of the mandatory one.
bool is_backward_compatible(SymbType_ptr t) {
  return SymbType_is_word_1(t) || SymbType_is_boolean(t) || SymbType_is_pure_int_enum(t);
}

// Computes the type once per expression and context: the key is looked up first and the result is
// stored under it at the end. An operand that already has the error type passes it on without a
// second report. When a violation is found, the base decides whether it counts as an error; if it
// does not, checking goes on with the type the expression would otherwise have.
SymbType_ptr check_expr(CheckerBase_ptr self, node_ptr e, node_ptr context) {
  KorvuEnv_ptr env = env_of(self);
  TypeChecker_ptr tc = checker_base_get_type_checker(self);
  node_ptr key = type_checker_key(tc, e, context);
  if (SymbType_ptr memo = tc_lookup_expr_type(tc, key)) return memo;
  SymbType_ptr error = SymbTablePkg_error_type(env);
  SymbType_ptr result = nullptr;
  switch (node_get_type(e)) {
    case HRELTL_TIME_UNTIL:
    case HRELTL_TIME_SINCE: {
      // A Boolean operand gives a continuous result, since the operator measures a time span. Any
      // other operand type is a mandatory violation.
      SymbType_ptr t = checker_base_type_of(self, car(e), context);
      if (t == error) {
        result = error;
      } else if (SymbType_is_boolean(t)) {
        result = SymbTablePkg_continuous_type(env);
      } else {
        const bool is_error = checker_base_manage_violation(self, TC_VIOLATION_TYPE_MANDATORY, key);
        result = is_error ? error : SymbTablePkg_continuous_type(env);
      }
      break;
    }
    case HRELTL_DER: {
      // The derivative takes over the type of its operand unchanged, the error type included, and
      // no restriction is placed on that operand here.
      result = checker_base_type_of(self, car(e), context);
      break;
    }
    // STEP is a formula of the reader's grammar, true in discrete steps;
    // EVOL its counterpart of continuous evolution.
    case HRELTL_STEP:
    case HRELTL_EVOL:
      result = SymbTablePkg_boolean_type(env);
      break;
    case HRELTL_CONSTRAINT: {
      // A constraint stands at the top level, so its formula is typed with a null context. Boolean
      // and statement types pass; an integer enumeration, for example, raises the
      // back-compatibility violation and, if that is tolerated, becomes the type of the constraint
      // itself.
      SymbType_ptr t = checker_base_type_of(self, car(e), nullptr);
      if (t == error || SymbType_is_boolean(t) || SymbType_is_statement(t)) {
        result = t;
      } else {
        const int violation =
            is_backward_compatible(t) ? TC_VIOLATION_TYPE_BACK_COMP : TC_VIOLATION_TYPE_MANDATORY;
        result = checker_base_manage_violation(self, violation, e) ? error : t;
      }
      break;
    }
    default:
      ErrorMgr_internal_error(node_env_error_mgr(env), "%s: not supported type",
                              "checker_sen_vil_hreltl_check_expr");
  }
  return tc_set_expression_type(tc, key, result);
}

// Called when a violation has been raised. The base opens the report, replaces e and context with
// the parts to print, and sets is_error. A false return from it ends the matter with nothing more
// printed and no error.
bool violation_handler(CheckerBase_ptr self, int violation, node_ptr e) {
  node_ptr context = nullptr;
  bool is_error = false;
  if (!checker_base_open_report(self, violation, &e, &context, &is_error)) return false;
  FILE* err = StreamMgr_get_error_stream(node_env_streams(env_of(self)));
  const char* name = operator_name(node_get_type(e));
  if (violation >= TC_VIOLATION_TYPE_MANDATORY && violation <= TC_VIOLATION_TYPE_WARNING) {
    // The wording follows the same flag that is returned, so the message and the outcome of the
    // check agree.
    fputs(is_error ? "illegal " : "potentially incorrect ", err);
    if (name != nullptr) {
      fprintf(err, "operand type of: %s\" : ", name);
      checker_base_print_type(self, err, car(e), context);
    } else {
      // A constraint over a formula that is neither Boolean nor a
      // statement.
      fputs("type of the formula of CONSTRAINT : ", err);
      checker_base_print_type(self, err, car(e), nullptr);
    }
  }
  fputs("\n", err);
  return is_error;
}

// ---------------------------------------------------------------------------
// Records

struct NormalizerHreltl {
  NormalizerBase_TAG base;
};
struct PrinterHreltl {
  PrinterBase_TAG base;
};
struct FlattenerHreltl {
  FlattenerBase_TAG base;
};
struct SenvilHreltlDep {
  DependencyBase_TAG base;
};
struct CheckerSenvilHreltl {
  CheckerBase_TAG base;
};

void normalizer_deinit(NormalizerHreltl* self) {
  normalizer_base_deinit(&self->base);
}
void printer_deinit(PrinterHreltl* self) {
  printer_base_deinit(&self->base);
}
void flattener_deinit(FlattenerHreltl* self) {
  flattener_base_deinit(&self->base);
}
void dependency_deinit(SenvilHreltlDep* self) {
  dependency_base_deinit(&self->base);
}
void checker_deinit(CheckerSenvilHreltl* self) {
  checker_base_deinit(&self->base);
}

}  // namespace

// The finalizer and the function pointer are set after the base init, which would otherwise
// overwrite them with its own. The same order holds in the create functions below.
NormalizerBase_ptr NormalizerHreltl_create(KorvuEnv_ptr env, const char* name) {
  auto* self = ALLOC(NormalizerHreltl, 1);
  normalizer_base_init(&self->base, env, name, HRELTL_FIRST_KIND, HRELTL_KINDS_NUM, false);
  OBJECT(self)->finalize = finalize_walker<NormalizerHreltl, normalizer_deinit>;
  self->base.normalize_node = normalize;
  return &self->base;
}

// Shared by both printers, which differ in their name, in whether null is accepted and in the
// function that prints.
static PrinterBase_ptr printer_create(KorvuEnv_ptr env, const char* name, bool null_ok,
                                      int (*print)(PrinterBase_ptr, node_ptr, int)) {
  auto* self = ALLOC(PrinterHreltl, 1);
  printer_base_init(&self->base, env, name, HRELTL_FIRST_KIND, HRELTL_KINDS_NUM, null_ok);
  OBJECT(self)->finalize = finalize_walker<PrinterHreltl, printer_deinit>;
  self->base.print_node = print;
  return &self->base;
}

PrinterBase_ptr PrinterHreltl_create(KorvuEnv_ptr env, const char* name) {
  return printer_create(env, name, false, print_infix);
}

// Passes true for null_ok, in line with the branch of print_sexp that writes null as " Nil ".
PrinterBase_ptr SenvilHreltlSexpPrinter_create(KorvuEnv_ptr env) {
  return printer_create(env, "SENVIL_HRELTL_SEXP_PRINTER_NAME", true, print_sexp);
}

FlattenerBase_ptr FlattenerHreltl_create(KorvuEnv_ptr env) {
  auto* self = ALLOC(FlattenerHreltl, 1);
  flattener_base_init(&self->base, env, "HRELTL FLATTENER", HRELTL_FIRST_KIND, HRELTL_KINDS_NUM,
                      true);
  OBJECT(self)->finalize = finalize_walker<FlattenerHreltl, flattener_deinit>;
  self->base.flatten = flatten;
  return &self->base;
}

// Object_destroy runs the finalizer installed at creation, so this frees the record too and the
// pointer is dead afterwards.
void FlattenerHreltl_destroy(FlattenerBase_ptr self) {
  Object_destroy(OBJECT(self), nullptr);
}

DependencyBase_ptr SenvilHreltlDep_create(KorvuEnv_ptr env) {
  auto* self = ALLOC(SenvilHreltlDep, 1);
  dependency_base_init(&self->base, env, "SENVIL HRELTL DEPENDENCY", HRELTL_FIRST_KIND,
                       HRELTL_KINDS_NUM, true);
  OBJECT(self)->finalize = finalize_walker<SenvilHreltlDep, dependency_deinit>;
  self->base.get_dependencies = dependencies;
  return &self->base;
}

void SenvilHreltlDep_destroy(DependencyBase_ptr self) {
  Object_destroy(OBJECT(self), nullptr);
}

CheckerBase_ptr CheckerSenvilHreltl_create(KorvuEnv_ptr env) {
  auto* self = ALLOC(CheckerSenvilHreltl, 1);
  checker_base_init(&self->base, env, "SENVIL HRELTL CHECKER", HRELTL_FIRST_KIND, HRELTL_KINDS_NUM);
  OBJECT(self)->finalize = finalize_walker<CheckerSenvilHreltl, checker_deinit>;
  self->base.check_expr = check_expr;
  self->base.viol_handler = violation_handler;
  return &self->base;
}

void CheckerSenvilHreltl_destroy(CheckerBase_ptr self) {
  Object_destroy(OBJECT(self), nullptr);
}
