#include "senvil/core/hreltl/HreltlDiscretizer.h"

#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/compile/compileUtil.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/compile/type_checking/TypeChecker.h"
#include "korvu/core/hrc/HrcFlattener.h"
#include "korvu/core/node/node.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/node/printers/MasterPrinter.h"
#include "korvu/core/node/printers/PrinterWffCore.h"
#include "korvu/core/opt/opt.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/Logger.h"
#include "korvu/core/utils/UStringMgr.h"
#include "korvu/core/utils/invalid_code.h"
#include "korvu/core/utils/util.h"
#include "korvu/core/utils/utils_env.h"
#include "korvu/core/wff/ExprMgr.h"
#include "korvu/core/wff/wff_env.h"
#include "senvil/core/hreltl/HreltlTypes.h"
#include "senvil/core/hreltl/Hreltl_private.h"
#include "senvil/core/hreltl/hreltlKinds.h"
#include "senvil/core/hreltl/walkers/HreltlWalkers.h"
#include "senvil/core/parser/SenvilNodeKinds.h"

struct HreltlDiscretizer_TAG {
  Hreltl_ptr hreltl;
  HrcNode_ptr result;
  std::vector<node_ptr> frame_vars;  // (name, type) declarations, newest first
  node_ptr delta_time;
  node_ptr delta_zero;
  node_ptr delta_positive;
  node_ptr time_point;
  std::vector<node_ptr> plain_preds, next_preds, flow_preds;  // newest first
  std::unordered_map<node_ptr, node_ptr> formula_memo, term_memo;
  // A flow predicate's form in a step of duration 0, and the input that
  // stands for each derivative there, in order of first use.
  std::unordered_map<node_ptr, node_ptr> flow_at_point;
  std::vector<node_ptr> derivative_inputs;
  std::unordered_map<std::string, node_ptr> derivative_input_of;
  // The guards (delta_zero AND the name of a next predicate) that stand in
  // the conditions of choices for what those conditions read of a discrete
  // step, and each term's form with them false, as in a continuous step.
  std::unordered_set<node_ptr> step_guards;
  std::unordered_map<node_ptr, node_ptr> flow_form_memo;
  // Whether a translated formula holds a temporal operator.
  std::unordered_map<node_ptr, bool> temporal_memo;
  // Whether a term or predicate holds a derivative.
  std::unordered_map<node_ptr, bool> derivative_memo;
  // Which source expressions hold a temporal operator, through the
  // defines they name, and their spelling with those defines' bodies.
  CompileTemporalDefines temporal_defines;
};

namespace {

KorvuEnv_ptr env_of(HreltlDiscretizer_ptr self) {
  return node_env_of(self->hreltl);
}

node_ptr text_atom(KorvuEnv_ptr env, const std::string& text) {
  auto* strings = utils_env_string_mgr(env);
  return NodeMgr_find_node(
      node_env_node_mgr(env), ATOM,
      reinterpret_cast<node_ptr>(UStringMgr_find_string(strings, text.c_str())), nullptr);
}

std::string printed(KorvuEnv_ptr env, node_ptr e) {
  // The simplifier leaves the choices of min, max and abs as cases, whose
  // text doubles with each nested call.
  e = PrinterWffCore_choices_as_calls(node_env_node_mgr(env), e);
  char* text = sprint_node(node_env_wff_printer(env), e);
  std::string result = text != nullptr ? text : "";
  MMfree(text);
  return result;
}

// The printed form without quotes and newlines, fit to go inside a quoted
// name.
std::string unquoted(KorvuEnv_ptr env, node_ptr e) {
  std::string text;
  for (char c : printed(env, e)) {
    if (c != '"') text += c == '\n' ? ' ' : c;
  }
  return text;
}

// The same predicate always gets the same name: its printed form, in
// double quotes.
node_ptr pred_name(KorvuEnv_ptr env, node_ptr pred) {
  return text_atom(env, "\"" + unquoted(env, pred) + "\"");
}

bool is_leaf(int kind) {
  switch (kind) {
    case ATOM:
    case ARRAY:
    case NUMBER:
    case DOT:
    case BIT:
    case NUMBER_FRAC:
    case NUMBER_REAL:
    case NUMBER_EXP:
      return true;
    default:
      return false;
  }
}

struct Builder {
  HreltlDiscretizer_ptr self;
  KorvuEnv_ptr env;
  NodeMgr_ptr nmgr;
  ExprMgr_ptr exprs;

  node_ptr n(int kind, node_ptr l, node_ptr r = nullptr) const {
    return NodeMgr_find_node(nmgr, kind, l, r);
  }
  node_ptr boolean() const { return n(BOOLEAN, nullptr); }

  // Each node is asked once: max, min and abs name their operands twice,
  // so nested calls are a shared graph whose walk as a tree doubles with
  // each level.
  bool has_derivative(node_ptr e) {
    if (e == nullptr) return false;
    const int kind = node_get_type(e);
    if (kind == HRELTL_DER || kind == DER) return true;
    // A negated derivative is as much a derivative term as a difference,
    // and a condition of a choice is no less a predicate on derivatives for
    // being a conjunction, a disjunction or a negation of comparisons.
    if (!(hreltl_is_relation(kind) || hreltl_is_term_operator(kind) || kind == UMINUS ||
          hreltl_is_connective(kind))) {
      return false;
    }
    if (auto it = self->derivative_memo.find(e); it != self->derivative_memo.end()) {
      return it->second;
    }
    const bool found = has_derivative(car(e)) || has_derivative(cdr(e));
    self->derivative_memo.emplace(e, found);
    return found;
  }
  node_ptr in_discrete_step(node_ptr e) const { return n(AND, self->delta_zero, e); }

  void log(const char* routine, const char* format, node_ptr e) const {
    if (!opt_verbose_level_gt(node_env_options(env), 2)) return;
    Logger_ptr logger = node_env_logger(env);
    Logger_log(logger, "%s: ", routine);
    Logger_nlog(logger, node_env_wff_printer(env), format, e);
  }

  // The source's type checker knows the source's symbols only: a term whose
  // conditions hold guards is typed in its form without them.
  SymbType_ptr type_of(node_ptr e) {
    SymbTable_ptr st = HrcNode_get_symbol_table(HRC_NODE(self->hreltl));
    return TypeChecker_get_expression_type(SymbTable_get_type_checker(st), without_guards(e),
                                           nullptr);
  }

  // e with each guard false: its value in a continuous step, and a form of
  // the source's symbols alone. Guards are put only where the term walk
  // goes, so this walk goes no further.
  node_ptr without_guards(node_ptr e) {
    if (e == nullptr || self->step_guards.empty()) return e;
    if (self->step_guards.count(e) != 0) return ExprMgr_false(exprs);
    const int kind = node_get_type(e);
    if (!(kind == NEXT || hreltl_is_term_operator(kind) || hreltl_is_connective(kind) ||
          hreltl_is_relation(kind))) {
      return e;
    }
    auto memo = self->flow_form_memo.find(e);
    if (memo != self->flow_form_memo.end()) return memo->second;
    node_ptr l = without_guards(car(e));
    node_ptr r = without_guards(cdr(e));
    node_ptr result = l == car(e) && r == cdr(e) ? e : n(kind, l, r);
    self->flow_form_memo[e] = result;
    return result;
  }

  // What the duration of a step scales is a number: a truth value, a word
  // or a symbol beside a derivative is compared as it is (a Boolean times
  // the duration is ill-typed), and a comparison free of derivatives keeps
  // its truth over a step of positive duration.
  bool is_quantity(node_ptr e) {
    SymbType_ptr type = type_of(e);
    return type == nullptr ||
           !(SymbType_is_boolean(type) || SymbType_is_word(type) ||
             SymbType_is_pure_symbolic_enum(type) || SymbType_is_int_symbolic_enum(type));
  }

  bool is_boolean_input(node_ptr name) const {
    node_ptr pair = HrcNode_find_var(self->result, name, IVAR);
    return pair != nullptr && cdr(pair) != nullptr && node_get_type(cdr(pair)) == BOOLEAN;
  }

  node_ptr flow_to_trans(node_ptr e) {
    if (e == nullptr) return nullptr;
    const int kind = node_get_type(e);
    if (kind == HRELTL_DER || kind == DER) {
      node_ptr x = car(e);
      return NodeMgr_new_node(nmgr, MINUS, NodeMgr_new_node(nmgr, NEXT, x, nullptr), x);
    }
    if (kind == FAILURE || kind == FALSE || kind == TRUE) return nullptr;
    // A branch alone has no type; the choice that holds it has one.
    if (!has_derivative(e) && kind != COLON && !is_quantity(e)) return e;
    // The predicate speaks of der(v) = (next(v) - v) / delta; multiplied
    // through by delta > 0 it keeps its direction and stays linear when a
    // quantity free of derivatives is scaled once, as a whole. Scaling each
    // leaf would scale both factors of a product: 2 * 3 would become
    // 2 delta * 3 delta, and 2 * der(x) the nonlinear 2 delta (next(x) - x).
    // A branch of a choice is no quantity, nor is a truth value.
    if (!has_derivative(e) && (is_leaf(kind) || (hreltl_is_term_operator(kind) && kind != COLON))) {
      return ExprMgr_times(exprs, e, self->delta_time);
    }
    // A factor free of derivatives multiplies the other one, already
    // scaled, and stays as it is; so does a divisor.
    if (kind == TIMES && !has_derivative(car(e))) {
      node_ptr r = flow_to_trans(cdr(e));
      return NodeMgr_new_node(nmgr, TIMES, car(e), r);
    }
    if ((kind == TIMES || kind == DIVIDE) && !has_derivative(cdr(e))) {
      node_ptr l = flow_to_trans(car(e));
      return NodeMgr_new_node(nmgr, kind, l, cdr(e));
    }
    // A product of derivatives or a division by one is not linear in them:
    // multiplied through by delta it would speak of der(x)^2 / delta, not of
    // der(x)^2.
    if (kind == TIMES || kind == DIVIDE) {
      ErrorMgr_rpterr_node(node_env_error_mgr(env), e, "not allowed in predicate on derivative\n");
    }
    // The condition of a choice is a truth value, not a quantity of the
    // step: scaling a Boolean by the duration is ill-typed, and a relation
    // without a derivative keeps its truth over a step of positive
    // duration. Only a condition on a derivative needs the rewriting.
    // A branch alone does not print: one that cannot be rewritten is
    // reported at the choice that holds it.
    if (kind == COLON && !has_derivative(car(e))) {
      node_ptr r = flow_to_trans(cdr(e));
      return cdr(e) != nullptr && r == nullptr ? nullptr : NodeMgr_new_node(nmgr, COLON, car(e), r);
    }
    node_ptr l = flow_to_trans(car(e));
    node_ptr r = flow_to_trans(cdr(e));
    if ((car(e) != nullptr && l == nullptr) || (cdr(e) != nullptr && r == nullptr)) {
      if (kind == COLON) return nullptr;
      ErrorMgr_rpterr_node(node_env_error_mgr(env), e, "not allowed in predicate on derivative\n");
    }
    return NodeMgr_new_node(nmgr, kind, l, r);
  }

  // A step of duration 0 has no flow to read a derivative from, yet every
  // predicate over der(x) in that step must speak of one value of it:
  // left free, der(x) > 0 and der(x) <= 0 could both be false there. Each
  // derivative becomes a real input, so it takes an arbitrary value per
  // step that all predicates of the step share.
  node_ptr derivative_input(node_ptr x) {
    const std::string text = unquoted(env, x);
    auto known = self->derivative_input_of.find(text);
    if (known != self->derivative_input_of.end()) return known->second;
    node_ptr input = text_atom(env, "\"der(" + text + ")\"");
    self->derivative_input_of.emplace(text, input);
    self->derivative_inputs.push_back(input);
    return input;
  }

  // The body of the define (or array-define element) e names, flattened;
  // null for any other term. A define is its body: at a point as along a
  // flow, der(d) with d := y is der(y), not a derivative of its own.
  node_ptr define_body(node_ptr e) {
    const int kind = node_get_type(e);
    if (kind != ATOM && kind != DOT && kind != ARRAY) return nullptr;
    SymbTable_ptr st = HrcNode_get_symbol_table(HRC_NODE(self->hreltl));
    return SymbTable_is_symbol_define(st, e) ? SymbTable_get_define_flatten_body(st, e) : nullptr;
  }

  // Whether e keeps its value along every flow: numbers, truth values,
  // frozen variables and constants, and what is built of them alone.
  bool is_steady(node_ptr e) {
    if (e == nullptr) return true;
    const int kind = node_get_type(e);
    switch (kind) {
      case NUMBER:
      case NUMBER_FRAC:
      case NUMBER_REAL:
      case NUMBER_EXP:
      case TRUE:
      case FALSE:
      case FAILURE:
        return true;
      case ATOM:
      case DOT:
      case ARRAY: {
        if (node_ptr body = define_body(e)) return is_steady(body);
        SymbTable_ptr st = HrcNode_get_symbol_table(HRC_NODE(self->hreltl));
        return SymbTable_is_symbol_frozen_var(st, e) || SymbTable_is_symbol_constant(st, e);
      }
      default:
        break;
    }
    if (hreltl_is_term_operator(kind) || hreltl_is_relation(kind) || hreltl_is_connective(kind) ||
        kind == UMINUS || kind == CASE || kind == IFTHENELSE || kind == COLON) {
      return is_steady(car(e)) && is_steady(cdr(e));
    }
    return false;
  }

  // The derivative of a term in a step of duration 0. The flow form of
  // der(e) is next(e) - e, which is linear in the variables' changes: the
  // derivative of a sum is the sum of the derivatives, a steady factor or
  // divisor stays, a steady term has none, and a choice on steady
  // conditions takes the derivative of its branches. Read at a point the
  // same way, der(x + z) is der(x) + der(z) there too, and a connection
  // through an expression (or a parametric one, a choice on a parameter)
  // keeps the derivatives its sides share. Any other term has a
  // derivative input of its own.
  node_ptr point_derivative(node_ptr e) {
    if (is_steady(e)) return ExprMgr_number(exprs, 0);
    if (node_ptr body = define_body(e)) return point_derivative(body);
    const int kind = node_get_type(e);
    switch (kind) {
      case PLUS:
      case MINUS:
        if (cdr(e) == nullptr) return n(kind, point_derivative(car(e)));
        return n(kind, point_derivative(car(e)), point_derivative(cdr(e)));
      case UMINUS:
        return n(UMINUS, point_derivative(car(e)));
      case TIMES:
        if (is_steady(car(e))) return n(TIMES, car(e), point_derivative(cdr(e)));
        if (is_steady(cdr(e))) return n(TIMES, point_derivative(car(e)), cdr(e));
        break;
      case DIVIDE:
        if (is_steady(cdr(e))) return n(DIVIDE, point_derivative(car(e)), cdr(e));
        break;
      case CASE:
      case IFTHENELSE: {
        node_ptr branch = car(e);
        node_ptr rest = cdr(e);
        if (branch == nullptr || node_get_type(branch) != COLON || !is_steady(car(branch))) break;
        node_ptr other = node_get_type(rest) == FAILURE ? rest : point_derivative(rest);
        return n(kind, n(COLON, car(branch), point_derivative(cdr(branch))), other);
      }
      default:
        break;
    }
    return derivative_input(e);
  }

  // The predicate with each derivative replaced by its value at the
  // point; it follows the shape flow_to_trans accepted. What is free of
  // derivatives stays as it is: a word constant holds no child nodes to
  // walk.
  node_ptr at_point(node_ptr e) {
    if (e == nullptr) return nullptr;
    const int kind = node_get_type(e);
    if (kind == HRELTL_DER || kind == DER) return point_derivative(car(e));
    if (!has_derivative(e)) return e;
    node_ptr l = at_point(car(e));
    return NodeMgr_new_node(nmgr, kind, l, at_point(cdr(e)));
  }

  // Event clocks are rewritten before discretizing; one left here is a
  // specification this translation does not support, not a reason to
  // stop the program.
  [[noreturn]] void unsupported_event_clock(node_ptr e) const {
    ErrorMgr_rpterr_node(node_env_error_mgr(env), e,
                         "event-clock operator not supported in this translation: ");
  }

  // The condition of a choice is a truth value of the step, as a formula
  // is: each of its comparisons and Boolean operands that reads a next state
  // or an input holds only in a discrete step, and becomes a next predicate
  // of its own, guarded as a formula's is. Left in the condition, it would
  // make the whole predicate that holds the choice one of a discrete step,
  // false in every continuous step even where the condition does not need
  // it: ((x < 0 or next(x) > x) ? 1 : 0) = 1 would ask every step to be
  // discrete while x < 0 or next(x) > x does not. A choice between truth
  // values is walked as the connectives are. An operand on a derivative
  // stays: the flow predicate that contains it reads it.
  node_ptr guard_step_reads(node_ptr condition) {
    if (condition == nullptr) return nullptr;
    const int kind = node_get_type(condition);
    if (hreltl_is_connective(kind) || kind == CASE || kind == IFTHENELSE || kind == COLON) {
      node_ptr l = guard_step_reads(car(condition));
      return n(kind, l, guard_step_reads(cdr(condition)));
    }
    if (has_derivative(condition) || !hreltl_is_next_present(self->hreltl, condition)) {
      return condition;
    }
    // A comparison that reads no more of the step than Boolean inputs has
    // a value in a continuous step too: (e = FALSE ? 1 : 0) = 1 holds there.
    if (hreltl_is_relation(kind)) {
      node_ptr q = guard_boolean_inputs(condition);
      if (q != condition && !hreltl_is_next_present(self->hreltl, q)) return q;
    }
    self->next_preds.insert(self->next_preds.begin(), condition);
    log("hreltl_discretizer_translate_recur", "Adding a next predicate\n%N\n", condition);
    node_ptr guard = in_discrete_step(pred_name(env, condition));
    self->step_guards.insert(guard);
    return guard;
  }

  // Each comparison of a choice's condition, under the connectives too, is
  // a plain predicate: over a continuous variable it needs the constraints
  // that keep its truth continuous along a flow, or the variable could leap
  // over the bound within one continuous step. A comparison on a derivative
  // holds only within a continuous step: it is discretised with the flow
  // predicate that contains it, and as a plain predicate it would reach the
  // state encoding with the derivative still in it. A comparison reading a
  // next state or an input has been made a next predicate of its own
  // (guard_step_reads): it has no flow to stay continuous along, and its
  // continuity constraints would take the next state of a next state.
  void note_comparisons(node_ptr condition) {
    if (condition == nullptr) return;
    const int kind = node_get_type(condition);
    // A choice between truth values is one as well: its branches are
    // comparisons of the condition (its own conditions are noted when the
    // choice is translated).
    if (hreltl_is_connective(kind) || kind == CASE || kind == IFTHENELSE) {
      note_comparisons(car(condition));
      note_comparisons(cdr(condition));
    } else if (kind == COLON) {
      note_comparisons(cdr(condition));
    } else if (hreltl_is_relation(kind) && !has_derivative(condition)) {
      self->plain_preds.insert(self->plain_preds.begin(), condition);
    }
  }

  node_ptr term(node_ptr e) {
    if (e == nullptr) return nullptr;
    auto memo = self->term_memo.find(e);
    if (memo != self->term_memo.end()) return memo->second;
    node_ptr result = e;
    const int kind = node_get_type(e);
    if (kind == COLON) {
      node_ptr condition = guard_step_reads(term(car(e)));
      note_comparisons(condition);
      result = n(COLON, condition, term(cdr(e)));
    } else if (kind == NEXT) {
      result = n(NEXT, term(car(e)));
    } else if (kind == IFTHENELSE || kind == CASE || kind == PLUS || kind == MINUS ||
               kind == TIMES || kind == DIVIDE || hreltl_is_connective(kind) ||
               hreltl_is_relation(kind)) {
      // A condition is a truth value: its connectives and comparisons are
      // walked as the arithmetic is, since its comparisons may hold choices
      // of their own. A case is walked as a choice is: an array read at a
      // run-time index arrives as one, and its branches may name defines
      // over events.
      node_ptr l = term(car(e));
      result = n(kind, l, term(cdr(e)));
    } else if (kind == HRELTL_TIME_UNTIL || kind == HRELTL_TIME_SINCE) {
      unsupported_event_clock(e);
    } else if (node_ptr body = define_body(e);
               body != nullptr &&
               (has_derivative(body) || hreltl_is_next_present(self->hreltl, body))) {
      // What a define reads of a step is read where the define is used: a
      // derivative left behind the name would reach the encodings as it
      // is, and an event (an input) would be read in continuous steps too.
      result = term(body);
    }
    self->term_memo[e] = result;
    return result;
  }

  // The comparison with each Boolean input it reads as an operand, not as
  // the condition of a choice (guard_step_reads has those), replaced by its
  // value in the step: an event holds in discrete steps only, so in a
  // continuous step e = FALSE is true, not false. Each input becomes a next
  // predicate guarded as a condition's read is. A next state is read in
  // discrete steps only, and what it reads stays as it is.
  node_ptr guard_boolean_inputs(node_ptr e) {
    if (e == nullptr) return nullptr;
    const int kind = node_get_type(e);
    if (kind == ATOM || kind == ARRAY || kind == DOT) {
      if (!is_boolean_input(e)) return e;
      self->next_preds.insert(self->next_preds.begin(), e);
      log("hreltl_discretizer_translate_recur", "Adding a next predicate\n%N\n", e);
      node_ptr guard = in_discrete_step(pred_name(env, e));
      self->step_guards.insert(guard);
      return guard;
    }
    if (self->step_guards.count(e) != 0) return e;
    // The walk reaches where without_guards does, so the form of the
    // comparison in a continuous step still types.
    if (!(hreltl_is_relation(kind) || hreltl_is_term_operator(kind) ||
          hreltl_is_connective(kind))) {
      return e;
    }
    node_ptr l = guard_boolean_inputs(car(e));
    node_ptr r = guard_boolean_inputs(cdr(e));
    return l == car(e) && r == cdr(e) ? e : n(kind, l, r);
  }

  // Whether a translated formula holds a temporal operator, looking through
  // its connectives and choices. The formula is a graph when it reads a
  // define twice, so each node is asked once.
  bool is_temporal(node_ptr e) {
    if (e == nullptr) return false;
    if (Hreltl_is_temporal_op(e)) return true;
    const int kind = node_get_type(e);
    if (!(hreltl_is_connective(kind) || kind == IFTHENELSE || kind == COLON || kind == CASE)) {
      return false;
    }
    auto memo = self->temporal_memo.find(e);
    if (memo != self->temporal_memo.end()) return memo->second;
    const bool result = is_temporal(car(e)) || is_temporal(cdr(e));
    self->temporal_memo[e] = result;
    return result;
  }

  node_ptr relation(node_ptr e) {
    log("hreltl_discretizer_translate_recur", "Input predicate\n%N\n", e);
    node_ptr a = term(car(e));
    node_ptr p = n(node_get_type(e), a, term(cdr(e)));
    const bool next_present = hreltl_is_next_present(self->hreltl, p);
    if (has_derivative(p)) {
      node_ptr q = flow_to_trans(p);
      self->flow_preds.insert(self->flow_preds.begin(), q);
      if (self->flow_at_point.count(q) == 0) self->flow_at_point[q] = at_point(p);
      node_ptr name = pred_name(env, q);
      return next_present ? in_discrete_step(name) : name;
    }
    if (next_present) {
      // A comparison whose only step reads are Boolean inputs has a value
      // in every step; one that reads a next state or another input keeps
      // to the discrete steps, where it is the comparison as written.
      node_ptr q = guard_boolean_inputs(p);
      if (q != p && !hreltl_is_next_present(self->hreltl, q)) {
        self->plain_preds.insert(self->plain_preds.begin(), q);
        return pred_name(env, q);
      }
      self->next_preds.insert(self->next_preds.begin(), p);
      log("hreltl_discretizer_translate_recur", "Adding a next predicate\n%N\n", p);
      return in_discrete_step(pred_name(env, p));
    }
    self->plain_preds.insert(self->plain_preds.begin(), p);
    return pred_name(env, p);
  }

  node_ptr formula(node_ptr e) {
    if (e == nullptr) return nullptr;
    auto memo = self->formula_memo.find(e);
    if (memo != self->formula_memo.end()) return memo->second;
    node_ptr result = e;
    const int kind = node_get_type(e);
    switch (kind) {
      case CONTEXT:
      case CONS:
      case COLON:
      case IMPLIES:
      case IFF:
      // Exclusive or is a connective like the others: left unchanged, its
      // operands would escape the translation (next steps not marked as
      // discrete, derivatives not turned into flows).
      case XOR:
      case XNOR:
      case OR:
      case AND:
      case S:
      case U:
      case T:
      case V:
      case 7007:
      case 7008:
      case HRELTLSPEC: {
        // The left child first: translating records predicates in order.
        node_ptr l = formula(car(e));
        result = n(kind, l, formula(cdr(e)));
        break;
      }
      // A choice between truth values is translated as a formula, case as
      // much as if-then-else: left unchanged, a Boolean input in one of its
      // branches (an event, as a parametric connection writes it) would be
      // read in continuous steps too, where it is false.
      case CASE:
      case IFTHENELSE: {
        node_ptr l = formula(car(e));
        node_ptr r = formula(cdr(e));
        result = n(kind, l, r);
        // The LTL encodings read a choice as an expression of one state: a
        // choice between formulas of other steps (a Boolean next becomes
        // an X) is written with the connectives instead.
        if (l != nullptr && node_get_type(l) == COLON && (is_temporal(l) || is_temporal(r))) {
          node_ptr condition = car(l);
          result = n(OR, n(AND, condition, cdr(l)), n(AND, n(NOT, condition), r));
        }
        break;
      }
      case NOT:
      case G:
      case F:
      case H:
      case O:
        result = n(kind, formula(car(e)));
        break;
      case X:
        result = in_discrete_step(n(X, formula(car(e))));
        break;
      case Y:
        result = n(Y, in_discrete_step(formula(car(e))));
        break;
      // A define is read as its body: an event it names holds in discrete
      // steps only, and a comparison in it is a predicate of the step.
      case ATOM:
      case ARRAY:
      case DOT:
        if (node_ptr body = define_body(e)) {
          result = formula(body);
        } else if (is_boolean_input(e)) {
          result = in_discrete_step(e);
        }
        break;
      case NEXT:
        result = SymbType_is_boolean(type_of(car(e))) ? in_discrete_step(n(X, formula(car(e))))
                                                      : formula(car(e));
        break;
      case HRELTL_STEP:
        result = self->delta_zero;
        break;
      case HRELTL_CONSTRAINT:
        result = n(HRELTLSPEC, formula(car(e)));
        break;
      case HRELTL_TIME_UNTIL:
        unsupported_event_clock(e);
      case VAR:
        UTIL_REACHED_INVALID_CODE();
      default:
        if (hreltl_is_relation(kind)) {
          // A comparison that chooses by a temporal formula, here or in a
          // define it names, is the choice over the comparison with each
          // value in its place: the X of the condition then holds in
          // discrete steps only, as every X does. Translated as a
          // predicate, its X would take no step reading.
          node_ptr spelled = Compile_spell_temporal_defines(
              HrcNode_get_symbol_table(HRC_NODE(self->hreltl)), e, &self->temporal_defines);
          node_ptr lifted = Compile_temporal_out_of_atoms(env, spelled);
          result = lifted != spelled ? formula(lifted) : relation(e);
        }
        break;
    }
    self->formula_memo[e] = result;
    return result;
  }

  node_ptr frame(node_ptr v, node_ptr type) const {
    if (type != nullptr && (node_get_type(type) == ARRAY || node_get_type(type) == ARRAY_TYPE) &&
        car(type) != nullptr && node_get_type(car(type)) == TWODOTS) {
      // Counted wide: the highest index may be the largest int.
      const long long hi = node_get_int(cdr(car(type)));
      node_ptr all = ExprMgr_true(exprs);
      for (long long i = node_get_int(car(car(type))); i <= hi; ++i) {
        node_ptr index = ExprMgr_number(exprs, static_cast<int>(i));
        all = ExprMgr_and(exprs, all, frame(n(ARRAY, v, index), cdr(type)));
      }
      return all;
    }
    return n(EQUAL, n(NEXT, v), v);
  }

  void populate_source() const {
    HrcNode_ptr source = HRC_NODE(self->hreltl);
    hreltl_declare_symbols(source, HrcNode_get_symbol_table(source), false);
  }

  HrcNode_ptr discretize();
};

HrcNode_ptr Builder::discretize() {
  HrcNode_ptr source = HRC_NODE(self->hreltl);
  HrcNode_ptr r = HrcNode_create(env);
  self->result = r;
  populate_source();
  OLIST_FOREACH(source->state_variables, it) {
    auto pair = static_cast<node_ptr>(Oiter_element(it));
    if (HreltlNodeSymbType_contains_continuous(nmgr, cdr(pair))) {
      HrcNode_add_state_variable(
          r, NodeMgr_new_node(nmgr, CONS, car(pair),
                              HreltlNodeSymbType_continuous2real(nmgr, cdr(pair))));
    } else {
      HrcNode_add_state_variable(r, NodeMgr_new_node(nmgr, CONS, car(pair), cdr(pair)));
      self->frame_vars.insert(self->frame_vars.begin(), pair);
    }
  }
  OLIST_FOREACH(source->input_variables, it) {
    auto pair = static_cast<node_ptr>(Oiter_element(it));
    HrcNode_add_input_variable(
        r, NodeMgr_new_node(nmgr, CONS, car(pair),
                            HreltlNodeSymbType_continuous2real(nmgr, cdr(pair))));
  }
  OLIST_FOREACH(source->frozen_variables, it) {
    auto pair = static_cast<node_ptr>(Oiter_element(it));
    HrcNode_add_frozen_variable(r, NodeMgr_new_node(nmgr, CONS, car(pair), cdr(pair)));
  }
  OLIST_FOREACH(source->defines, it) {
    auto pair = static_cast<node_ptr>(Oiter_element(it));
    HrcNode_add_define(r, NodeMgr_new_node(nmgr, CONS, car(pair), formula(cdr(pair))));
  }
  OLIST_FOREACH(self->hreltl->hreltl_properties, it) {
    auto p = static_cast<node_ptr>(Oiter_element(it));
    HrcNode_add_ltl_property_expr(r, NodeMgr_new_node(nmgr, LTLSPEC, formula(car(p)), cdr(p)));
  }
  HrcNode_add_state_variable(r, NodeMgr_new_node(nmgr, CONS, self->time_point, boolean()));
  for (node_ptr p : self->next_preds) {
    node_ptr name = pred_name(env, p);
    if (HrcNode_find_var(r, name, VAR) != nullptr) continue;
    HrcNode_add_state_variable(r, NodeMgr_new_node(nmgr, CONS, name, boolean()));
    node_ptr trans = n(IFF, name, p);
    HrcNode_add_trans_expr(r, trans);
    log("hreltl_discretizer_translate", "Adding TRANS var <-> expr with expr is\n%N\n", p);
  }
  for (node_ptr p : self->plain_preds) {
    // A predicate whose choices read a discrete step in their conditions is
    // that step's: it is defined as it is, and its form in a continuous
    // step, with the guards false, is what keeps its truth along a flow.
    node_ptr flow_form = without_guards(p);
    node_ptr a = car(flow_form);
    node_ptr b = cdr(flow_form);
    const bool continuous =
        SymbType_is_continuous(type_of(a)) || SymbType_is_continuous(type_of(b));
    if (flow_form != p || !continuous) {
      node_ptr name = pred_name(env, p);
      if (HrcNode_find_define(r, name) == nullptr) {
        HrcNode_add_define(r, NodeMgr_new_node(nmgr, CONS, name, p));
      }
    }
    if (!continuous) continue;
    auto named = [&](int kind) { return pred_name(env, n(kind, a, b)); };
    if (HrcNode_find_define(r, named(EQUAL)) != nullptr) continue;
    for (int kind : {EQUAL, LT, NOTEQUAL, GE, LE, GT}) {
      HrcNode_add_define(r, NodeMgr_new_node(nmgr, CONS, named(kind), n(kind, a, b)));
    }
    node_ptr eq = named(EQUAL);
    node_ptr positive = self->delta_positive;
    HrcNode_add_trans_expr(
        r, n(IMPLIES, n(AND, n(NOT, self->time_point), positive), n(IMPLIES, eq, n(NEXT, eq))));
    HrcNode_add_trans_expr(
        r, n(IMPLIES, n(AND, self->time_point, positive), n(IMPLIES, n(NEXT, eq), eq)));
    HrcNode_add_trans_expr(r, n(IMPLIES, positive,
                                n(AND, n(IMPLIES, named(LT), n(NEXT, named(LE))),
                                  n(IMPLIES, named(GT), n(NEXT, named(GE))))));
  }
  for (node_ptr p : self->flow_preds) {
    node_ptr name = pred_name(env, p);
    if (HrcNode_find_var(r, name, VAR) != nullptr) continue;
    HrcNode_add_state_variable(r, NodeMgr_new_node(nmgr, CONS, name, boolean()));
    HrcNode_add_trans_expr(r, n(IMPLIES, self->delta_positive, n(IFF, name, p)));
    log("hreltl_discretizer_translate", "Adding TRANS delta>0 -> (var <-> expr) with expr is\n%N\n",
        p);
    node_ptr point = self->flow_at_point.at(p);
    HrcNode_add_trans_expr(r, n(IMPLIES, self->delta_zero, n(IFF, name, point)));
    log("hreltl_discretizer_translate", "Adding TRANS delta=0 -> (var <-> expr) with expr is\n%N\n",
        point);
  }
  for (node_ptr input : self->derivative_inputs) {
    HrcNode_add_input_variable(r, NodeMgr_new_node(nmgr, CONS, input, n(REAL, nullptr)));
  }
  HrcNode_add_input_variable(r, NodeMgr_new_node(nmgr, CONS, self->delta_time, n(REAL, nullptr)));
  HrcNode_add_define(r, NodeMgr_new_node(nmgr, CONS, self->delta_zero,
                                         n(EQUAL, self->delta_time, ExprMgr_number(exprs, 0))));
  HrcNode_add_define(r, NodeMgr_new_node(nmgr, CONS, self->delta_positive,
                                         n(GT, self->delta_time, ExprMgr_number(exprs, 0))));
  node_ptr tp = self->time_point;
  HrcNode_add_init_expr(r, tp);
  node_ptr point_to_point = n(AND, tp, n(AND, self->delta_zero, n(NEXT, tp)));
  node_ptr point_to_interval = n(AND, tp, n(AND, self->delta_positive, n(NEXT, n(NOT, tp))));
  node_ptr interval_to_point = n(AND, n(NOT, tp), n(AND, self->delta_positive, n(NEXT, tp)));
  HrcNode_add_trans_expr(r, n(OR, point_to_point, n(OR, point_to_interval, interval_to_point)));
  HrcNode_add_justice_expr(r, self->delta_positive);
  for (node_ptr decl : self->frame_vars) {
    node_ptr frame_condition = n(IMPLIES, self->delta_positive, frame(car(decl), cdr(decl)));
    HrcNode_add_trans_expr(r, frame_condition);
    log("hreltl_discretizer_translate", "Adding TRANS with frame condition\n%N\n", frame_condition);
  }
  self->result = nullptr;
  return r;
}

}  // namespace

FlatHierarchy_ptr hreltl_declare_symbols(HrcNode_ptr module, SymbTable_ptr st, bool whole) {
  return hreltl_declare_symbols_in_layer(module, st, HRELTL_PROBLEM_LAYER, whole);
}

FlatHierarchy_ptr hreltl_declare_symbols_in_layer(HrcNode_ptr module, SymbTable_ptr st,
                                                  const char* layer_name, bool whole) {
  SymbLayer_ptr layer = SymbTable_has_layer(st, layer_name)
                            ? SymbTable_get_layer(st, layer_name)
                            : SymbTable_create_layer(st, layer_name, SYMB_LAYER_POS_DEFAULT);
  HrcFlattener_ptr flattener = HrcFlattener_create(node_env_of(module), module, st, layer);
  HrcFlattener_allow_symb_table_update(flattener);
  FlatHierarchy_ptr fh = nullptr;
  try {
    if (whole) {
      HrcFlattener_flatten_hierarchy(flattener);
      fh = HrcFlattener_get_flat_hierarchy(flattener);
    } else {
      HrcFlattener_populate_symbol_table(flattener);
    }
  } catch (...) {
    HrcFlattener_destroy(flattener);
    throw;
  }
  HrcFlattener_destroy(flattener);
  return fh;
}

HreltlDiscretizer_ptr HreltlDiscretizer_create(Hreltl_ptr hreltl) {
  auto* self = new HreltlDiscretizer_TAG();
  self->hreltl = hreltl;
  KorvuEnv_ptr env = node_env_of(hreltl);
  self->delta_time = text_atom(env, "delta_time");
  const std::string delta = printed(env, self->delta_time);
  self->delta_zero = text_atom(env, "\"" + delta + "=0\"");
  self->delta_positive = text_atom(env, "\"" + delta + ">0\"");
  self->time_point = text_atom(env, "time_point");
  return self;
}

void HreltlDiscretizer_destroy(HreltlDiscretizer_ptr self) {
  delete self;
}

void HreltlDiscretizer_set_delta_time(HreltlDiscretizer_ptr self, node_ptr identifier) {
  self->delta_time = identifier;
}

void HreltlDiscretizer_set_time_point(HreltlDiscretizer_ptr self, node_ptr identifier) {
  self->time_point = identifier;
}

HrcNode_ptr HreltlDiscretizer_discretize(HreltlDiscretizer_ptr self) {
  switch (Hreltl_get_language_fragment(self->hreltl)) {
    case HRELTL_FRAGMENT_LTL:
    case HRELTL_FRAGMENT_LTL_SMT:
      return Hreltl_ltl_hreltl_to_hrc_node(self->hreltl);
    case HRELTL_FRAGMENT_TIME_UNTIL:
    case HRELTL_FRAGMENT_HRELTL:
    case HRELTL_FRAGMENT_UNDECIDED:
      break;
    default:
      UTIL_REACHED_INVALID_CODE();
  }
  KorvuEnv_ptr env = env_of(self);
  Builder b{self, env, node_env_node_mgr(env), wff_env_expr_mgr(env)};
  try {
    return b.discretize();
  } catch (...) {
    if (self->result != nullptr) HrcNode_destroy(self->result);
    self->result = nullptr;
    throw;
  }
}
