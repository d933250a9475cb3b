// Decoding of solver terms into model expressions.
//
// Every operator the translation produces decodes; any other term is
// reported as unsupported (an internal error naming it), never guessed at.
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/compile/symb_table/NFunction.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/compile/symb_table/SymbType.h"
#include "korvu/core/compile/type_checking/TypeChecker.h"
#include "korvu/core/node/node.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/node/node_kinds.h"
#include "korvu/core/node/normalizers/MasterNormalizer.h"
#include "korvu/core/node/printers/MasterPrinter.h"
#include "korvu/core/opt/opt.h"
#include "korvu/core/parser/parserInt.h"
#include "korvu/core/utils/Logger.h"
#include "korvu/core/utils/NodeList.h"
#include "korvu/core/utils/StackDepth.h"
#include "korvu/core/utils/WordNumber.h"
#include "korvu/core/utils/UStringMgr.h"
#include "korvu/core/utils/util.h"
#include "korvu/core/utils/utils_env.h"
#include "korvu/core/wff/ExprMgr.h"
#include "korvu/core/wff/wff_env.h"
#include "tabri/core/quendle/enc/BroxEnc_private.h"
#include "tabri/core/quendle/enc/brox_compat.h"
#include "tabri/core/quendle/quendleOpt.h"

namespace {

// Decides how a timed variable reads in decode_leaf. The timed mode wraps it in ATTIME with its
// step, whatever the step is. The optimized mode writes time 0 as the bare variable and time 1 as
// its next, and accepts no other step.
enum class Mode { timed, optimized };

ExprMgr_ptr decode_exprs_of(const BroxEnc_ptr self) {
  return wff_env_expr_mgr(brox_enc_env(self));
}

// The text is interned through the string manager before it becomes the node's left child, so the
// node refers to the manager's string and not to the caller's buffer, which may be a local.
node_ptr text_leaf(const BroxEnc_ptr self, int kind, const std::string& text) {
  KorvuEnv_ptr env = brox_enc_env(self);
  auto* strings = utils_env_string_mgr(env);
  return NodeMgr_find_node(
      node_env_node_mgr(env), kind,
      reinterpret_cast<node_ptr>(UStringMgr_find_string(strings, text.c_str())), nullptr);
}

// The name arrives as a buffer that must be given back with brox_free, so it is copied first. A
// null name becomes the empty string.
std::string decl_name(brox_decl d) {
  char* text = brox_decl_get_name(d);
  std::string res = text == nullptr ? "" : text;
  brox_free(text);
  return res;
}

// Reads the decimal text of a solver integer. "2147483646" becomes a plain number, while
// "2147483647" falls outside the accepted range and becomes the real leaf "2147483647.0".
node_ptr integer_number(const BroxEnc_ptr self, const std::string& text) {
  // strtoll sets errno on overflow but does not clear it on success, so a stale value would send a
  // small number down the real path.
  errno = 0;
  char* end = nullptr;
  const long long v = strtoll(text.c_str(), &end, 10);
  // Values the model's 32-bit numbers cannot hold become exact reals.
  if (errno != 0 || *end != '\0' || v < -2147483647LL || v > 2147483646LL) {
    return text_leaf(self, NUMBER_REAL, text + ".0");
  }
  return ExprMgr_number(decode_exprs_of(self), static_cast<int>(v));
}

// The sign is split off and put back as a unary minus, so the leaf itself holds a magnitude.
// "-3/4" becomes the minus of f'3/4, and "2" becomes f'2/1. With the float option "-3/4" becomes
// the minus of 0.7500000000.
node_ptr rational_number(const BroxEnc_ptr self, const std::string& text) {
  ExprMgr_ptr exprs = decode_exprs_of(self);
  const bool negative = !text.empty() && text[0] == '-';
  const std::string magnitude = negative ? text.substr(1) : text;
  node_ptr value;
  if (opt_brox_dump_frac_as_float(node_env_options(brox_enc_env(self)))) {
    // Without a bar, find gives npos and substr takes the whole text, so an integral value is read
    // as it stands and not divided. The result is rounded to ten decimals: "1/3" is written
    // 0.3333333333 and is no longer exact.
    const size_t bar = magnitude.find('/');
    double q = strtod(magnitude.substr(0, bar).c_str(), nullptr);
    if (bar != std::string::npos) q /= strtod(magnitude.substr(bar + 1).c_str(), nullptr);
    char buf[128];
    snprintf(buf, sizeof buf, "%.10f", q);
    value = text_leaf(self, NUMBER_REAL, buf);
  } else {
    value = text_leaf(self, NUMBER_FRAC,
                      "f'" + magnitude + (magnitude.find('/') == std::string::npos ? "/1" : ""));
  }
  return negative ? ExprMgr_unary_minus(exprs, value) : value;
}

// The sign does not alter how the text is converted. It selects the node kind, and with it how the
// same bits read: 1111 on four bits is 15 unsigned and -1 signed.
node_ptr bv_number(const BroxEnc_ptr self, const std::string& text, bool is_signed) {
  KorvuEnv_ptr env = brox_enc_env(self);
  WordNumber_ptr w = brox_term_repr_bv(env, text.c_str());
  if (w == nullptr) brox_enc_internal_error(self, "failed conversion from term: %s", text.c_str());
  node_ptr n = NodeMgr_find_node(node_env_node_mgr(env),
                                 is_signed ? NUMBER_SIGNED_WORD : NUMBER_UNSIGNED_WORD,
                                 reinterpret_cast<node_ptr>(w), nullptr);
  // The number node is normalized before it is handed out, so that callers receive the
  // normalizer's node for this word.
  auto* normalizer = node_env_normalizer(env);
  return MasterNormalizer_normalize_node(normalizer, n);
}

// Declared ahead because the decoding is mutually recursive: the functions below call decode for
// their arguments, and decode dispatches to them.
node_ptr decode(BroxEnc_ptr self, brox_term term, bool is_signed, Mode mode);

// The type checker works on model expressions, so this can be asked of a term once it is decoded.
// Callers allow for a null type and then mostly leave the expression as it is.
SymbType_ptr type_of(const BroxEnc_ptr self, node_ptr e) {
  return TypeChecker_get_expression_type(SymbTable_get_type_checker(brox_enc_st(self)), e, nullptr);
}

// Operands of a word operation may come back one signed, one unsigned (the
// solver's bit-vectors carry no sign): the unsigned one is read as signed.
void fix_word_number_sign(BroxEnc_ptr self, node_ptr* left, node_ptr* right) {
  SymbType_ptr lt = type_of(self, *left);
  SymbType_ptr rt = type_of(self, *right);
  // Operands that are not both words, such as integers, Booleans or arrays, pass unchanged. That
  // lets equality and if-then-else call this without looking at their operand types first.
  if (lt == nullptr || rt == nullptr || !SymbType_is_word(lt) || !SymbType_is_word(rt)) return;
  // Past this test exactly one operand is unsigned, so a single cast makes the two agree.
  if (SymbType_get_tag(lt) == SymbType_get_tag(rt)) return;
  ExprMgr_ptr exprs = decode_exprs_of(self);
  if (SymbType_is_unsigned_word(lt)) {
    *left = ExprMgr_unsigned_word_to_signed(exprs, *left);
  } else {
    *right = ExprMgr_unsigned_word_to_signed(exprs, *right);
  }
}

// Forces one operand to a given sign, whereas fix_word_number_sign merely makes two operands
// agree. It is needed where the operator's meaning hangs on the sign: on four bits 1111 < 0001
// holds for signed words (-1 < 1) and fails for unsigned ones (15 < 1).
node_ptr word_ensure_sign(BroxEnc_ptr self, node_ptr expr, bool is_signed) {
  SymbType_ptr t = type_of(self, expr);
  if (t == nullptr) return expr;
  if (is_signed && SymbType_is_unsigned_word(t)) {
    return ExprMgr_unsigned_word_to_signed(decode_exprs_of(self), expr);
  }
  if (!is_signed && SymbType_is_signed_word(t)) {
    return ExprMgr_signed_word_to_unsigned(decode_exprs_of(self), expr);
  }
  return expr;
}

// The model type node of a solver type, for constant arrays.
// Choice: the NUMBER leaves are hash-consed like every other node; nothing
// compares them by address.
node_ptr array_type_node(BroxEnc_ptr self, brox_type type, bool is_signed) {
  brox_env env = self->solver_env;
  NodeMgr_ptr nodes = node_env_node_mgr(brox_enc_env(self));
  ExprMgr_ptr exprs = decode_exprs_of(self);
  brox_type index{nullptr};
  brox_type element{nullptr};
  // The call fills index and element when the type is an array. Elements that are arrays
  // themselves are handled by the recursion, which carries the same sign down to the innermost
  // word.
  if (brox_is_array_type(env, type, &index, &element) == 1) {
    size_t width = 0;
    node_ptr elem = array_type_node(self, element, is_signed);
    // A word index keeps its width in the node: an array from 4-bit words to integers becomes
    // WORDARRAY_TYPE with 4 and INTEGER. Any other index gives INTARRAY_TYPE, which records the
    // element type alone.
    if (brox_is_bv_type(env, index, &width) == 1) {
      return NodeMgr_find_node(nodes, WORDARRAY_TYPE,
                               ExprMgr_number(exprs, static_cast<int>(width)), elem);
    }
    return NodeMgr_find_node(nodes, INTARRAY_TYPE, elem, nullptr);
  }
  // What is neither an array, a real nor an integer ends as a word whose width is computed from
  // the enumeration code; a code of 13 gives width 8. Boolean elements come through here too, as
  // the solver keeps them as one-bit words.
  const int code = brox_type_to_enum(env, type);
  if (code == 3) return NodeMgr_find_node(nodes, REAL, nullptr, nullptr);
  if (code == 2) return NodeMgr_find_node(nodes, INTEGER, nullptr, nullptr);
  return NodeMgr_find_node(nodes, is_signed ? SIGNED_WORD : UNSIGNED_WORD,
                           ExprMgr_number(exprs, code - 5), nullptr);
}

// The solver folds shifts of shifts into one amount that may exceed the
// width (s >> 3 >> 3 on five bits is s >> 6), which the model language
// refuses. Every amount from the width up means the same (every bit
// shifted out, or the sign everywhere), so a constant amount is capped at
// the width.
node_ptr clamp_shift_amount(BroxEnc_ptr self, brox_term term, node_ptr amount) {
  // Only an unsigned word constant can be capped here. A variable or compound amount is returned
  // untouched, and so is a signed constant, which is why the caller converts the sign of the
  // amount beforehand.
  if (node_get_type(amount) != NUMBER_UNSIGNED_WORD) return amount;
  size_t width = 0;
  if (brox_is_bv_type(self->solver_env, brox_term_get_type(term), &width) != 1) return amount;
  auto* value = reinterpret_cast<WordNumber_ptr>(car(amount));
  // An amount equal to the width is kept. For a larger one the new constant has the width as its
  // value and the old amount's own word width, in which it fits because the old value was greater:
  // 6 shifted on five bits becomes 5.
  if (WordNumber_get_unsigned_value(value) <= width) return amount;
  ExprMgr_ptr exprs = decode_exprs_of(self);
  return ExprMgr_word_constant(exprs, brox_enc_st(self), UWCONST,
                               ExprMgr_number(exprs, static_cast<int>(width)),
                               ExprMgr_number(exprs, WordNumber_get_width(value)));
}

// Accepts null, which counts as not zero. An expression that merely evaluates to zero is not
// recognised, since the test looks at literal word nodes.
bool is_zero_word(node_ptr e) {
  const int kind = e == nullptr ? 0 : node_get_type(e);
  return (kind == NUMBER_UNSIGNED_WORD || kind == NUMBER_SIGNED_WORD) &&
         WordNumber_is_zero(reinterpret_cast<WordNumber_ptr>(car(e)));
}

// Handles terms of arity 0: truth values, timed variables, numbers and pi. The order matters,
// because a variable is also a constant to the solver and would otherwise run into the error for
// unknown constants further down.
node_ptr decode_leaf(BroxEnc_ptr self, brox_term term, bool is_signed, Mode mode) {
  brox_env env = self->solver_env;
  ExprMgr_ptr exprs = decode_exprs_of(self);
  brox_decl d = brox_term_get_decl(term);
  node_ptr var = nullptr;
  int time = -1;
  // Leaves var null when the term is none of the encoder's timed variables; the tests below rely
  // on that.
  BroxEnc_timed_var_from_term(self, term, &var, &time);
  if (brox_term_is_true(env, term) == 1) return ExprMgr_true(exprs);
  if (brox_term_is_false(env, term) == 1) return ExprMgr_false(exprs);
  if (var != nullptr) {
    if (mode == Mode::timed) return ExprMgr_attime(exprs, var, time, brox_enc_st(self));
    if (time == 0) return var;
    if (time == 1) return ExprMgr_next(exprs, var, brox_enc_st(self));
    // The printed name is copied so that its buffer can be released before the error call, which
    // ends the command. A variable at time 2 in optimized mode arrives here, as the untimed form
    // has no way to write it.
    char* text = sprint_node(node_env_wff_printer(brox_enc_env(self)), var);
    const std::string name = text == nullptr ? "" : text;
    MMfree(text);
    brox_enc_internal_error(self, "%s:%d:%s: Invalid time variable (%s)\nFound %d, expected 0 or 1",
                            __FILE__, __LINE__, __func__, name.c_str(), time);
  }
  // For a numeral the name of its declaration is its value as text, which the three converters
  // below parse.
  const std::string text = decl_name(d);
  brox_type type = brox_decl_get_return_type(d);
  size_t width = 0;
  // The type decides which converter reads the text. Only the word case needs the sign asked for
  // by the caller, because integers and rationals carry their own.
  if (brox_term_is_number(env, term) == 1) {
    if (brox_is_integer_type(env, type) == 1) return integer_number(self, text);
    if (brox_is_rational_type(env, type) == 1) return rational_number(self, text);
    if (brox_is_bv_type(env, type, &width) == 1) return bv_number(self, text, is_signed);
    if (brox_is_bool_type(env, type) == 1) {
      brox_enc_internal_error(self, "unexpected boolean constant");
    }
  }
  if (brox_term_is_constant(env, term) == 1) {
    // Choice: a solver constant that is none of this encoder's variables
    // (say, from a formula read from a file) cannot stand for any model
    // expression; naming it is the one sound answer.
    brox_enc_internal_error(self, "BroxEnc: the solver constant '%s' is no variable of the model",
                            text.c_str());
  }
  if (brox_term_is_pi(env, term) == 1) {
    return NodeMgr_find_node(node_env_node_mgr(brox_enc_env(self)), PI_CONST, nullptr, nullptr);
  }
  // Null tells decode that no leaf form fits, and decode then reports the term as unsupported.
  return nullptr;
}

// An application of an uninterpreted function. Boolean parameters reached
// the solver as numbers (1 for true): they come back as comparisons with 0.
node_ptr uninterpreted_application(BroxEnc_ptr self, brox_term term, bool is_signed, Mode mode) {
  ExprMgr_ptr exprs = decode_exprs_of(self);
  SymbTable_ptr st = brox_enc_st(self);
  NodeMgr_ptr nodes = node_env_node_mgr(brox_enc_env(self));
  // A null name means that the function is not known to the encoder. Null is passed on, and decode
  // ends the command with the unsupported term.
  node_ptr name = BroxEnc_function_term_to_function_name(self, term);
  if (name == nullptr) return nullptr;
  NFunction_ptr sig = SymbTable_get_function(st, name);
  NodeList_ptr params = NFunction_get_args(sig);
  // The kind of zero used for Boolean parameters follows the function's result type: a two-bit
  // unsigned word for a word-valued function, the number 0 otherwise.
  const bool word_valued = SymbType_is_word(NFunction_get_main_type(sig));
  std::vector<node_ptr> args;
  const size_t n = brox_term_arity(term);
  ListIter_ptr param_it = NodeList_get_first_iter(params);
  for (size_t i = 0; i < n; ++i) {
    node_ptr a = decode(self, brox_term_get_arg(term, i), is_signed, mode);
    SymbType_ptr param = nullptr;
    // The parameter list is walked in step with the arguments. Should it end first, the remaining
    // arguments have no declared type and keep their decoded form.
    if (!ListIter_is_end(param_it)) {
      param = reinterpret_cast<SymbType_ptr>(NodeList_get_elem_at(params, param_it));
      param_it = ListIter_get_next(param_it);
    }
    if (param != nullptr && SymbType_is_boolean(param)) {
      node_ptr zero = word_valued
                          ? ExprMgr_word_constant(exprs, st, UWCONST, ExprMgr_number(exprs, 0),
                                                  ExprMgr_number(exprs, 2))
                          : ExprMgr_number(exprs, 0);
      // The comparison is turned round so that zero means false: an argument of 0 gives FALSE, and
      // 1, like any other value, gives TRUE.
      a = ExprMgr_ite(exprs, ExprMgr_equal(exprs, a, zero, st), ExprMgr_false(exprs),
                      ExprMgr_true(exprs), st);
    }
    args.push_back(a);
  }
  node_ptr list = nullptr;
  // Consing from the last argument to the first leaves the list in call order: for arguments a and
  // b, b is consed first and a ends at the head.
  for (size_t i = args.size(); i-- > 0;) list = NodeMgr_find_node(nodes, CONS, args[i], list);
  return ExprMgr_function(exprs, name, list);
}

// One decoding step over a term with arguments, by the first matching
// operator; null when none matches.
node_ptr decode_application(BroxEnc_ptr self, brox_term term, bool is_signed, Mode mode) {
  brox_env env = self->solver_env;
  ExprMgr_ptr exprs = decode_exprs_of(self);
  SymbTable_ptr st = brox_enc_st(self);
  NodeMgr_ptr nodes = node_env_node_mgr(brox_enc_env(self));
  auto arg = [&](size_t i) { return brox_term_get_arg(term, i); };
  // The sign passed here is a wish for how word constants read, not a promise about the result: a
  // signed variable stays signed when false is passed. Hence the sign repairs below.
  auto sub = [&](size_t i, bool sign) { return decode(self, arg(i), sign, mode); };
  // Decodes two operands with the caller's sign. fix is set by operators that may act on words,
  // where a mixed pair of signs has to be evened out.
  auto both = [&](bool fix, node_ptr* l, node_ptr* r) {
    *l = sub(0, is_signed);
    *r = sub(1, is_signed);
    if (fix) fix_word_number_sign(self, l, r);
  };
  // Decodes two operands with the sign that the operator itself dictates, ignoring the caller's.
  // Used for comparisons and remainders, whose signed and unsigned forms are distinct solver
  // operators.
  auto ensured = [&](bool sign, node_ptr* l, node_ptr* r) {
    *l = word_ensure_sign(self, sub(0, sign), sign);
    *r = word_ensure_sign(self, sub(1, sign), sign);
  };
  node_ptr l = nullptr;
  node_ptr r = nullptr;
  size_t a = 0;
  size_t b = 0;

  // A write needs three operands, so index and value share a second WAWRITE node on the right.
  // BroxEnc_normalize_expr takes chains of this shape apart and rebuilds them. The index is
  // decoded as unsigned here and in reads, whatever sign the elements have.
  if (brox_term_is_array_write(env, term) == 1) {
    return NodeMgr_find_node(nodes, WAWRITE, sub(0, is_signed),
                             NodeMgr_find_node(nodes, WAWRITE, sub(1, false), sub(2, is_signed)));
  }
  if (brox_term_is_array_read(env, term) == 1) {
    return NodeMgr_find_node(nodes, WAREAD, sub(0, is_signed), sub(1, false));
  }
  if (brox_term_is_array_const(env, term) == 1) {
    node_ptr value = sub(0, is_signed);
    while (value != nullptr && node_get_type(value) == CONST_ARRAY) value = cdr(value);
    node_ptr type = NodeMgr_find_node(
        nodes, ITYPE, array_type_node(self, brox_term_get_type(term), is_signed), nullptr);
    return NodeMgr_find_node(nodes, CONST_ARRAY, type, value);
  }
  // The solver has separate operators for Booleans and words where the model has one. The sign
  // repair is asked for in the word case alone.
  if (brox_term_is_and(env, term) == 1 || brox_term_is_bv_and(env, term) == 1) {
    both(brox_term_is_bv_and(env, term) == 1, &l, &r);
    return ExprMgr_and(exprs, l, r);
  }
  if (brox_term_is_or(env, term) == 1 || brox_term_is_bv_or(env, term) == 1) {
    both(brox_term_is_bv_or(env, term) == 1, &l, &r);
    return ExprMgr_or(exprs, l, r);
  }
  if (brox_term_is_not(env, term) == 1 || brox_term_is_bv_not(env, term) == 1) {
    return ExprMgr_not(exprs, sub(0, is_signed));
  }
  if (brox_term_is_iff(env, term) == 1) {
    both(false, &l, &r);
    return ExprMgr_iff(exprs, l, r);
  }
  if (brox_term_is_bv_xor(env, term) == 1) {
    both(true, &l, &r);
    return ExprMgr_xor(exprs, l, r);
  }
  // The two branches must agree in sign, as they form one value. The condition is argument 0 and
  // takes no part in the repair.
  if (brox_term_is_term_ite(env, term) == 1) {
    l = sub(1, is_signed);
    r = sub(2, is_signed);
    fix_word_number_sign(self, &l, &r);
    return ExprMgr_ite(exprs, sub(0, is_signed), l, r, st);
  }
  if (brox_term_is_sin(env, term) == 1) {
    return NodeMgr_find_node(nodes, SIN_FUN, sub(0, is_signed), nullptr);
  }
  if (brox_term_is_exp(env, term) == 1) {
    return NodeMgr_find_node(nodes, EXP_FUN, sub(0, is_signed), nullptr);
  }
  if (brox_term_is_log(env, term) == 1) {
    return NodeMgr_find_node(nodes, LN_FUN, sub(0, is_signed), nullptr);
  }
  if (brox_term_is_pow(env, term) == 1) {
    return NodeMgr_find_node(nodes, POW_FUN, sub(0, is_signed), sub(1, is_signed));
  }
  if (brox_term_is_asin(env, term) == 1) {
    return NodeMgr_find_node(nodes, ASIN_FUN, sub(0, is_signed), nullptr);
  }
  if (brox_term_is_uf(env, term) == 1)
    return uninterpreted_application(self, term, is_signed, mode);
  // Repair is requested without asking for the operand type, since it does nothing unless both
  // sides are words.
  if (brox_term_is_equal(env, term) == 1) {
    both(true, &l, &r);
    return ExprMgr_equal(exprs, l, r, st);
  }
  if (brox_term_is_bv_ult(env, term) == 1 || brox_term_is_bv_slt(env, term) == 1) {
    ensured(brox_term_is_bv_slt(env, term) == 1, &l, &r);
    return ExprMgr_lt(exprs, l, r);
  }
  if (brox_term_is_leq(env, term) == 1) {
    both(false, &l, &r);
    return ExprMgr_le(exprs, l, r, st);
  }
  if (brox_term_is_bv_uleq(env, term) == 1 || brox_term_is_bv_sleq(env, term) == 1) {
    ensured(brox_term_is_bv_sleq(env, term) == 1, &l, &r);
    return ExprMgr_le(exprs, l, r, st);
  }
  if (brox_term_is_plus(env, term) == 1 || brox_term_is_bv_plus(env, term) == 1) {
    both(brox_term_is_bv_plus(env, term) == 1, &l, &r);
    return ExprMgr_plus(exprs, l, r);
  }
  if (brox_term_is_bv_minus(env, term) == 1) {
    both(true, &l, &r);
    return ExprMgr_minus(exprs, l, r);
  }
  // Negation is written as zero minus the operand. On four bits the negation of 3 becomes 0 - 3,
  // which wraps to 1101.
  if (brox_term_is_bv_neg(env, term) == 1) {
    node_ptr x = sub(0, is_signed);
    // The zero copies the sign that x really has, which may differ from is_signed when x contains
    // variables or casts. Its width comes from the solver type of the whole term.
    SymbType_ptr t = type_of(self, x);
    const bool signed_x = t != nullptr && SymbType_is_signed_word(t);
    size_t width = 0;
    brox_is_bv_type(env, brox_term_get_type(term), &width);
    node_ptr zero =
        ExprMgr_word_constant(exprs, st, signed_x ? SWCONST : UWCONST, ExprMgr_number(exprs, 0),
                              ExprMgr_number(exprs, static_cast<int>(width)));
    return ExprMgr_minus(exprs, zero, x);
  }
  if (brox_term_is_times(env, term) == 1 || brox_term_is_bv_times(env, term) == 1) {
    both(brox_term_is_bv_times(env, term) == 1, &l, &r);
    return ExprMgr_times(exprs, l, r);
  }
  if (brox_term_is_divide(env, term) == 1) {
    both(false, &l, &r);
    return ExprMgr_divide(exprs, l, r);
  }
  if (brox_term_is_bv_concat(env, term) == 1) {
    both(true, &l, &r);
    return ExprMgr_word_concatenate(exprs, l, r);
  }
  // A successful test also fills a and b, the upper and lower bit of the selection, which go into
  // the COLON node in that order.
  if (brox_term_is_bv_extract(env, term, &a, &b) == 1) {
    return ExprMgr_word_bit_select(
        exprs, sub(0, is_signed),
        NodeMgr_find_node(nodes, COLON, ExprMgr_number(exprs, static_cast<int>(a)),
                          ExprMgr_number(exprs, static_cast<int>(b))));
  }
  const bool left_shift = brox_term_is_bv_lshl(env, term) == 1;
  const bool arithmetic = brox_term_is_bv_ashr(env, term) == 1;
  if (left_shift || arithmetic || brox_term_is_bv_lshr(env, term) == 1) {
    both(false, &l, &r);
    // A right shift fills like its operand's sign: a logical one needs an
    // unsigned operand, an arithmetic one a signed operand.
    if (!left_shift) l = word_ensure_sign(self, l, arithmetic);
    // The amount is made unsigned whatever the sign of the shifted word. This has to precede the
    // clamp, which looks for unsigned constants.
    SymbType_ptr rt = type_of(self, r);
    if (rt != nullptr && SymbType_is_signed_word(rt)) {
      r = ExprMgr_signed_word_to_unsigned(exprs, r);
    }
    r = clamp_shift_amount(self, term, r);
    return left_shift ? ExprMgr_word_left_shift(exprs, l, r)
                      : ExprMgr_word_right_shift(exprs, l, r);
  }
  // Whichever of the two tests succeeds leaves the number of added bits in a. The second is
  // evaluated only when the first fails, so it cannot overwrite the value.
  const bool sext = brox_term_is_bv_sext(env, term, &a) == 1;
  if (sext || brox_term_is_bv_zext(env, term, &a) == 1) {
    // extend fills with the sign of a signed word and with zeros otherwise.
    return ExprMgr_word_extend(exprs, word_ensure_sign(self, sub(0, is_signed), sext),
                               ExprMgr_number(exprs, static_cast<int>(a)), st);
  }
  const bool sdiv = brox_term_is_bv_sdiv(env, term) == 1;
  if (sdiv || brox_term_is_bv_udiv(env, term) == 1) {
    r = sub(1, sdiv);
    // The solver's quotient by zero is the all-ones word.
    if (is_zero_word(r)) return ExprMgr_not(exprs, r);
    l = word_ensure_sign(self, sub(0, sdiv), sdiv);
    return ExprMgr_divide(exprs, l, word_ensure_sign(self, r, sdiv));
  }
  // The operator, not the caller, fixes the sign of both operands, because the bits alone are
  // ambiguous: 1101 on four bits is 13 or -3, with different remainders by 4.
  const bool srem = brox_term_is_bv_srem(env, term) == 1;
  if (srem || brox_term_is_bv_urem(env, term) == 1) {
    ensured(srem, &l, &r);
    return ExprMgr_mod(exprs, l, r);
  }
  if (brox_term_is_floor(env, term) == 1)
    return ExprMgr_simplify_floor(exprs, st, sub(0, is_signed));
  // a = b modulo k, which eliminating integer variables yields, as
  // (a - b) mod k = 0: divisibility does not depend on how mod rounds.
  {
    // The modulus may exceed any machine integer, so it is fetched as a GMP number. It is
    // initialised before the test and cleared on both ways out of this block.
    mpz_t modulus;
    mpz_init(modulus);
    const bool congruence = brox_term_is_int_modular_congruence(env, term, modulus) == 1;
    if (congruence) {
      // mpz_get_str needs room for a sign and the terminating zero besides the digits, and
      // mpz_sizeinbase may overestimate by one. The string is therefore allocated with two extra
      // characters and then cut at the terminator.
      std::string digits(mpz_sizeinbase(modulus, 10) + 2, '\0');
      mpz_get_str(digits.data(), 10, modulus);
      digits.resize(strlen(digits.c_str()));
      node_ptr k = integer_number(self, digits);
      mpz_clear(modulus);
      // For 7 and 1 modulo 3 the result reads (7 - 1) mod 3 = 0.
      both(false, &l, &r);
      return ExprMgr_equal(exprs, ExprMgr_mod(exprs, ExprMgr_minus(exprs, l, r), k),
                           integer_number(self, "0"), st);
    }
    mpz_clear(modulus);
  }
  // The translation makes these of toint: without them a decoded toint
  // would be a dead end.
  const bool from_signed = brox_term_is_int_from_sbv(env, term) == 1;
  // The operator tells how the bits count, so the operand is forced to that sign before the cast:
  // 1111 on four bits gives -1 from the signed form and 15 from the unsigned one.
  if (from_signed || brox_term_is_int_from_ubv(env, term) == 1) {
    return ExprMgr_cast_toint(exprs, word_ensure_sign(self, sub(0, from_signed), from_signed));
  }
  // The target width is not an argument of the term; it is read from the term's own type.
  if (brox_term_is_int_to_bv(env, term) == 1) {
    size_t width = 0;
    brox_is_bv_type(env, brox_term_get_type(term), &width);
    return ExprMgr_cast_to_unsigned_word(exprs, ExprMgr_number(exprs, static_cast<int>(width)),
                                         sub(0, is_signed));
  }
  // Reached when no operator above matched; decode turns the null into an error.
  return nullptr;
}

node_ptr decode(BroxEnc_ptr self, brox_term term, bool is_signed, Mode mode) {
  // The mode is part of the key: a variable at time 1 reads ATTIME(v, 1) in
  // one mode and next(v) in the other, and neither may answer for both.
  const BroxTransKey key{static_cast<node_ptr>(term.repr), mode == Mode::timed ? 0 : 1, is_signed};
  // The sign belongs to the key as well, since one word constant gives different nodes for the two
  // signs. Using the term's pointer as identity is sound because terms live as long as the encoder
  // that holds this cache.
  auto hit = self->term_expr_cache.find(key);
  if (hit != self->term_expr_cache.end()) return hit->second;
  // Decoding recurses once per level of the term, so a deep term can use much stack. A cached term
  // returns before this check.
  StackDepth_check(brox_enc_env(self));

  node_ptr res = brox_term_arity(term) == 0 ? decode_leaf(self, term, is_signed, mode)
                                            : decode_application(self, term, is_signed, mode);
  // The command ends here for an unsupported term, so a null result does not get into the cache.
  if (res == nullptr) {
    char* text = brox_term_repr(term);
    const std::string repr = text == nullptr ? "" : text;
    brox_free(text);
    brox_enc_internal_error(self, "%s:%d:%s unsupported term (%s)\nThe TAG for the term is: %d\n",
                            __FILE__, __LINE__, "brox_enc_term_to_expr_recur", repr.c_str(),
                            brox_decl_get_tag(self->solver_env, brox_term_get_decl(term)));
  }
  self->term_expr_cache.emplace(key, res);
  return res;
}

// Hands its argument back unchanged, so the public functions can wrap their result in it. It sits
// outside decode, which makes one log entry per request instead of one per subterm.
node_ptr logged(BroxEnc_ptr self, node_ptr res) {
  KorvuEnv_ptr env = brox_enc_env(self);
  if (opt_verbose_level_ge(node_env_options(env), 6)) {
    Logger_nlog(node_env_logger(env), node_env_wff_printer(env), "\nFormula from term \n%N\n", res);
  }
  return res;
}

}  // namespace

node_ptr BroxEnc_term_to_timed_expr(BroxEnc_ptr self, brox_term term) {
  return BroxEnc_term_to_timed_expr_with_sign(self, term, false);
}

node_ptr BroxEnc_term_to_timed_expr_with_sign(BroxEnc_ptr self, brox_term term, bool is_signed) {
  return logged(self, decode(self, term, is_signed, Mode::timed));
}

node_ptr BroxEnc_get_theory_lemmas(BroxEnc_ptr self) {
  brox_term* lemmas = nullptr;
  // The solver allocates the array and this function frees it, but not the terms inside. A count
  // of zero or less skips the loop and leaves the list null.
  const long n = brox_retrieve_theory_lemmas(self->solver_env, &lemmas);
  node_ptr list = nullptr;
  NodeMgr_ptr nodes = node_env_node_mgr(brox_enc_env(self));
  for (long i = 0; i < n; ++i) {
    list = NodeMgr_find_node(nodes, CONS, BroxEnc_term_to_timed_expr(self, lemmas[i]), list);
  }
  if (lemmas != nullptr) brox_free(lemmas);
  return list;
}

// Decodes in timed form first and leaves the removal of times to ExprMgr_untimed. The optimized
// variant instead writes the untimed form directly during decoding, and so is limited to times 0
// and 1.
node_ptr BroxEnc_term_to_untimed_expr(BroxEnc_ptr self, brox_term term) {
  node_ptr timed = decode(self, term, false, Mode::timed);
  return logged(self, ExprMgr_untimed(decode_exprs_of(self), brox_enc_st(self), timed));
}

node_ptr BroxEnc_term_to_untimed_expr_optimized(BroxEnc_ptr self, brox_term term) {
  return BroxEnc_term_to_untimed_expr_with_sign_optimized(self, term, false);
}

node_ptr BroxEnc_term_to_untimed_expr_with_sign_optimized(BroxEnc_ptr self, brox_term term,
                                                          bool is_signed) {
  return logged(self, decode(self, term, is_signed, Mode::optimized));
}

node_ptr BroxEnc_normalize_expr(BroxEnc_ptr self, node_ptr expr) {
  KorvuEnv_ptr env = brox_enc_env(self);
  ExprMgr_ptr exprs = decode_exprs_of(self);
  NodeMgr_ptr nodes = node_env_node_mgr(env);
  // The type is taken from the original expression, because the trip through the solver can lose
  // it. The repairs after decoding are guided by it.
  SymbType_ptr type = type_of(self, expr);
  // The table is scratch space for this one query and is released right after it. The answer
  // decides whether the result is decoded with ATTIME or in the optimized untimed form.
  hash_ptr timed_cache = new_assoc();
  const bool timed = ExprMgr_is_timed(exprs, expr, timed_cache);
  free_assoc(timed_cache);
  brox_term term = BroxEnc_expr_to_term(self, expr);

  // Arrays of arrays: the sign and Booleanness of the innermost element.
  const bool is_array =
      type != nullptr && (SymbType_is_wordarray(type) || SymbType_is_intarray(type));
  // Peels one array level per turn: for an array of arrays of signed words it stops at the signed
  // word. For a type that is no array, element stays the type itself, and is_array keeps both
  // flags below false.
  SymbType_ptr element = type;
  while (element != nullptr && (SymbType_is_wordarray(element) || SymbType_is_intarray(element))) {
    element = SymbType_is_wordarray(element) ? SymbType_get_wordarray_subtype(element)
                                             : SymbType_get_intarray_subtype(element);
  }
  const bool is_signed = is_array && element != nullptr && SymbType_is_signed_word(element);
  const bool bool_elements = is_array && element != nullptr && SymbType_is_boolean(element);

  node_ptr res = timed ? BroxEnc_term_to_timed_expr_with_sign(self, term, is_signed)
                       : BroxEnc_term_to_untimed_expr_with_sign_optimized(self, term, is_signed);
  if (is_array) {
    // The solver keeps Boolean elements as one-bit words and forgets the
    // declared type of a constant array: both come back here.
    auto as_bool = [&](node_ptr v) {
      // The literals TRUE and FALSE are Boolean already and must not be wrapped in a cast that
      // expects a one-bit word. With elements of another type the value passes as it is.
      const bool truth = v != nullptr && (ExprMgr_is_true(exprs, v) || ExprMgr_is_false(exprs, v));
      return bool_elements && !truth ? ExprMgr_word1_to_bool(exprs, v) : v;
    };
    // The chain is rebuilt rather than patched: its nodes are shared.
    std::vector<node_ptr> writes;
    // Walks from the outermost write down to the base array, collecting the index and value pairs;
    // the last write made comes first in the vector.
    node_ptr n = res;
    for (; n != nullptr && node_get_type(n) == WAWRITE; n = car(n)) writes.push_back(cdr(n));
    // Only a constant array as base is rebuilt, with the declared type in place of the one derived
    // from the solver. Another base, such as an array variable, is kept.
    if (n != nullptr && node_get_type(n) == CONST_ARRAY) {
      n = NodeMgr_find_node(nodes, CONST_ARRAY,
                            NodeMgr_find_node(nodes, ITYPE, SymbType_to_node(type, nodes), nullptr),
                            as_bool(cdr(n)));
    }
    // Going backwards puts the innermost write on first and restores the original nesting. The
    // order matters: when two writes hit the same index, the outer one must still win.
    for (size_t i = writes.size(); i-- > 0;) {
      n = NodeMgr_find_node(
          nodes, WAWRITE, n,
          NodeMgr_find_node(nodes, WAWRITE, car(writes[i]), as_bool(cdr(writes[i]))));
    }
    res = n;
  }
  // The solver may simplify a real expression to an integral value, for instance 1.5 + 1.5 to 3.
  // The type of the decoded result shows whether that happened.
  if (type != nullptr && SymbType_is_real(type)) {
    SymbType_ptr got = type_of(self, res);
    if (got != nullptr && SymbType_is_integer(got)) {
      // A number is rebuilt from the solver's text with a fraction part added, so that 3 becomes
      // the real leaf 3.0 and type-checks like the original expression.
      if (brox_term_is_number(self->solver_env, term) == 1) {
        char* text = brox_term_repr(term);
        const std::string repr = text == nullptr ? "" : text;
        brox_free(text);
        return text_leaf(self, NUMBER_REAL, repr + ".0");
      }
      return BroxEnc_term_to_timed_expr(self, term);
    }
  }
  return res;
}
