/*
 * Gives types to the transcendental operators and to pi, and reports operands they do not accept.
 * The type checker calls check_expr through the slot set at creation; it types the operands
 * through the base, stores the result for the expression and hands a violation to
 * violation_handler, which prints it. The test for a too large power exponent serves both sides:
 * the check uses its verdict, and the handler calls it again to get the number to print. The
 * package functions put pi into a symbol table layer of its own and register the checker, and the
 * quit takes both back.
 */
#include "tabri/core/quendle/checkers/TranscendentalChecker.h"

#include <initializer_list>

#include "korvu/core/compile/compileTypes.h"
#include "korvu/core/compile/compile_env.h"
#include "korvu/core/compile/symb_table/SymbLayer.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/compile/symb_table/symb_table.h"
#include "korvu/core/enc/base/BaseEnc.h"
#include "korvu/core/enc/base/BoolEncClient.h"
#include "korvu/core/compile/type_checking/checkers/CheckerBase_private.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/parser/parserInt.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/StreamMgr.h"
#include "korvu/core/utils/invalid_code.h"
#include "korvu/core/utils/util.h"
#include "tabri/core/utils/tabriWalkers.h"

namespace {

// The violation of an operand type the operators refuse.
constexpr int kBadOperand = 14;
// The violation of a power whose constant exponent is past the largest.
constexpr int kExponentTooLarge = 1014;

// The largest constant exponent of a power: the solver multiplies out
// powers up to it and keeps larger ones as terms of their own, which its
// non-linear reasoning meets at model values past any computation (the
// exponential of two billion times a logarithm): a check of pow(x,
// 2147483647) never came back, from a contract as from a model.
constexpr long long kMaxPowExponent = 4096;

// The base must stay the first member: the finalizer casts the object pointer straight to this
// type, and the creator hands out the address of the base.
struct TranscendentalChecker {
  CheckerBase_TAG base;
};

KorvuEnv_ptr env_of(const void* walker) {
  return node_env_of(walker);
}

// Integers and reals only, so words and booleans are refused as operands.
bool is_number(SymbType_ptr t) {
  return SymbType_is_integer(t) || SymbType_is_real(t);
}

SymbType_ptr check_expr(CheckerBase_ptr self, node_ptr e, node_ptr context) {
  KorvuEnv_ptr env = env_of(self);
  TypeChecker_ptr tc = checker_base_get_type_checker(self);
  // A stored type ends the check at once. As the error type is stored as well, a faulty expression
  // is reported the first time and not again when the lookup finds it.
  if (SymbType_ptr memo = tc_lookup_expr_type(tc, e)) return memo;
  SymbType_ptr result = nullptr;
  if (parser_kind_is_unary_transcendental(node_get_type(e))) {
    if (is_number(checker_base_type_of(self, car(e), context))) {
      // The result is real even for an integer operand.
      result = SymbTablePkg_real_type(env);
    } else {
      checker_base_manage_violation(self, kBadOperand, e);
      result = SymbTablePkg_error_type(env);
    }
    return tc_set_expression_type(tc, e, result);
  }
  switch (node_get_type(e)) {
    case PI_CONST:
      result = SymbTablePkg_real_type(env);
      break;
    case POW_FUN: {
      SymbType_ptr base = checker_base_type_of(self, car(e), context);
      SymbType_ptr exponent = checker_base_type_of(self, cdr(e), context);
      // The size is tested before the type rules, because an integer exponent of any size would
      // satisfy them: pow(x, 4097) with an integer x would otherwise simply be typed as integer.
      if (SymbType_is_integer(exponent) &&
          TranscendentalChecker_pow_exponent_too_large(e, nullptr, TypeChecker_get_symb_table(tc),
                                                       context)) {
        // The handler finds the exponent again in the context.
        checker_base_manage_violation(
            self, kExponentTooLarge,
            NodeMgr_find_node(node_env_node_mgr(env), CONTEXT, context, e));
        result = SymbTablePkg_error_type(env);
      } else if (SymbType_is_integer(base) && SymbType_is_integer(exponent)) {
        // An integer base gives an integer and a real base a real, each with an integer exponent.
        // Any other pair is refused, so pow(x, 0.5) is a violation even for a real x.
        result = SymbTablePkg_integer_type(env);
      } else if (SymbType_is_real(base) && SymbType_is_integer(exponent)) {
        result = SymbTablePkg_real_type(env);
      } else {
        checker_base_manage_violation(self, kBadOperand, e);
        result = SymbTablePkg_error_type(env);
      }
      break;
    }
    default:
      // Reached by a kind of the registered range that is no operator, such as the opening kind
      // 5240.
      ErrorMgr_internal_error(node_env_error_mgr(env),
                              "transcendental_checker_check_expr: not supported type");
  }
  return tc_set_expression_type(tc, e, result);
}

const char* operator_name(int kind) {
  switch (kind) {
    case SIN_FUN:
      return "sin";
    case COS_FUN:
      return "cos";
    case TAN_FUN:
      return "tan";
    case LN_FUN:
      return "ln";
    case EXP_FUN:
      return "exp";
    case POW_FUN:
      return "pow";
    case ASIN_FUN:
      return "asin";
    case ACOS_FUN:
      return "acos";
    case ATAN_FUN:
      return "atan";
    case SQRT_FUN:
      return "sqrt";
    case PI_CONST:
      return "PI";
    default:
      return nullptr;
  }
}

// Violation 4 is an error unless backward compatibility is on, 5 (and 4
// with it) a warning when type-checking warnings are on and silent
// otherwise; 14 and a too large exponent are always errors.
bool violation_handler(CheckerBase_ptr self, int violation, node_ptr e) {
  // The result tells the caller whether the violation counts as an error; false covers both a
  // warning and silence.
  node_ptr context = nullptr;
  bool is_error = true;
  if (violation == kExponentTooLarge) {
    TypeChecker_ptr tc = checker_base_get_type_checker(self);
    long long exponent = 0;
    // Here e is the CONTEXT node built by check_expr, with the context on the left and the power
    // on the right. The violation carries no number, so the exponent is resolved again in that
    // context.
    TranscendentalChecker_pow_exponent_too_large(cdr(e), &exponent, TypeChecker_get_symb_table(tc),
                                                 car(e));
    type_checker_print_error_message(tc, cdr(e), true);
    TranscendentalChecker_print_pow_exponent_error(env_of(self), cdr(e), exponent);
    return true;
  }
  if (violation == kBadOperand) {
    // A CONTEXT wrapper is taken off so that the operand types are looked up in its context. A
    // bare expression is printed with a null context.
    if (node_get_type(e) == CONTEXT) {
      context = car(e);
      e = cdr(e);
    }
    type_checker_print_error_message(checker_base_get_type_checker(self), e, true);
  } else if (violation == TC_VIOLATION_TYPE_BACK_COMP || violation == TC_VIOLATION_TYPE_WARNING) {
    // The call may replace e, context and is_error through the pointers. If it returns false,
    // nothing more is printed.
    if (!checker_base_open_report(self, violation, &e, &context, &is_error)) return false;
  } else {
    UTIL_REACHED_INVALID_CODE();
  }
  FILE* err = StreamMgr_get_error_stream(node_env_streams(env_of(self)));
  fputs(is_error ? "illegal " : "potentially incorrect ", err);
  const int kind = node_get_type(e);
  if (kind != PI_CONST) {
    fprintf(err, "operand types of: %s\" : ", operator_name(kind));
    checker_base_print_type(self, err, car(e), context);
    if (kind == POW_FUN) {
      fputs(",", err);
      checker_base_print_type(self, err, cdr(e), context);
    }
  }
  fputs("\n", err);
  return is_error;
}

void checker_deinit(TranscendentalChecker* self) {
  checker_base_deinit(&self->base);
}

// Runs from Object_destroy through the finalize slot. The memory came from ALLOC, so it goes back
// through MMfree and not delete.
void checker_finalize(Object_ptr object, void*) {
  auto* self = reinterpret_cast<TranscendentalChecker*>(object);
  checker_deinit(self);
  MMfree(self);
}

}  // namespace

// False for a null node, for anything but a power and for an exponent that is not a constant
// number. In these cases the output parameter is left untouched.
bool TranscendentalChecker_pow_exponent_too_large(node_ptr e, long long* exponent, SymbTable_ptr st,
                                                  node_ptr context) {
  if (e == nullptr || node_get_type(e) != POW_FUN) return false;
  long long value = 0;
  // A literal, with or without a sign, is read directly and needs no symbol table.
  if (!Node_is_signed_number(cdr(e), &value)) {
    // A name of a constant (a define, a module parameter) or a constant
    // expression: the encoders evaluate it the same way.
    node_ptr number = st != nullptr ? CompileFlatten_resolve_number(st, cdr(e), context) : nullptr;
    if (number == nullptr || node_get_type(number) != NUMBER) return false;
    value = node_get_int(number);
  }
  // Written for every constant exponent, also one within the limit, so a set value does not mean
  // that it is too large.
  if (exponent != nullptr) *exponent = value;
  // Both limits are still allowed: 4096 and -4096 pass, 4097 and -4097 do not.
  return value > kMaxPowExponent || value < -kMaxPowExponent;
}

void TranscendentalChecker_print_pow_exponent_error(KorvuEnv_ptr env, node_ptr e,
                                                    long long exponent) {
  StreamMgr_ptr streams = node_env_streams(env);
  // The message is printed in three parts because only the middle one needs the expression
  // printer. For 5000 it reads: pow exponent 5000 is too large in '...': a constant exponent may
  // be at most 4096 in absolute value.
  StreamMgr_print_error(streams, "pow exponent %lld is too large in '", exponent);
  StreamMgr_nprint_error(streams, node_env_wff_printer(env), "%N", e);
  StreamMgr_print_error(streams, "': a constant exponent may be at most %lld in absolute value\n",
                        kMaxPowExponent);
}

CheckerBase_ptr TranscendentalChecker_create(KorvuEnv_ptr env) {
  auto* self = ALLOC(TranscendentalChecker, 1);
  checker_base_init(&self->base, env, "Transcendental Checker", TRANSCENDENTAL_FIRST_KIND,
                    TRANSCENDENTAL_KINDS_NUM);
  // The slots are filled after the base has been initialised, so that its own settings cannot
  // replace them.
  OBJECT(self)->finalize = checker_finalize;
  self->base.check_expr = check_expr;
  self->base.viol_handler = violation_handler;
  return &self->base;
}

void TranscendentalChecker_destroy(CheckerBase_ptr self) {
  Object_destroy(OBJECT(self), nullptr);
}

namespace {

constexpr const char* kArtifactsClass = "Artifacts Class";

}  // namespace

void TranscendentalCheckerPkg_init(KorvuEnv_ptr env) {
  SymbTable_ptr st = compile_env_symb_table(env);
  // The layer is made only when the table lacks it, so a repeated call does not declare pi again.
  // The registration below is outside this test.
  if (!SymbTable_has_layer(st, TRANSCENDENTAL_PI_LAYER)) {
    SymbLayer_ptr layer =
        SymbTable_create_layer(st, TRANSCENDENTAL_PI_LAYER, SYMB_LAYER_POS_DEFAULT);
    SymbTable_layer_add_to_class(st, TRANSCENDENTAL_PI_LAYER, kArtifactsClass);
    SymbLayer_declare_constant(
        layer, NodeMgr_find_node(node_env_node_mgr(env), PI_CONST, nullptr, nullptr));
  }
  tabri_register(tabri_type_checker(env), NODE_WALKER(TranscendentalChecker_create(env)));
}

void TranscendentalCheckerPkg_quit(KorvuEnv_ptr env) {
  SymbTable_ptr st = compile_env_symb_table(env);
  if (SymbTable_has_layer(st, TRANSCENDENTAL_PI_LAYER)) {
    // The layer must leave the encodings before it leaves the table. Without a BDD encoder in the
    // environment there is no encoding to clear here.
    if (KorvuEnv_has_value(env, ENV_BDD_ENCODER)) {
      auto* bdd = static_cast<BaseEnc_ptr>(KorvuEnv_get_value(env, ENV_BDD_ENCODER));
      auto* bool_enc = BASE_ENC(BoolEncClient_get_bool_enc(BOOL_ENC_CLIENT(bdd)));
      // The BDD encoder comes first, as it is a client of the boolean encoder and builds on its
      // variables.
      for (BaseEnc_ptr enc : {bdd, bool_enc}) {
        if (BaseEnc_layer_occurs(enc, TRANSCENDENTAL_PI_LAYER)) {
          BaseEnc_remove_layer(enc, TRANSCENDENTAL_PI_LAYER);
        }
      }
    }
    if (SymbTable_layer_class_exists(st, kArtifactsClass)) {
      SymbTable_layer_remove_from_class(st, TRANSCENDENTAL_PI_LAYER, kArtifactsClass);
    }
    SymbTable_remove_layer(st, SymbTable_get_layer(st, TRANSCENDENTAL_PI_LAYER));
  }
  // The checker is found by name, so this text must equal the one given to checker_base_init.
  tabri_unregister(tabri_type_checker(env), "Transcendental Checker");
}
