// The predicate normaliser's walker for the core kinds.

#include <vector>

#include "korvu/core/node/NodeLineScope.h"
#include "korvu/core/compile/compile.h"
#include "korvu/core/compile/flattening/MasterCompileFlattener.h"
#include "korvu/core/compile/pne/PredicateNormaliser_private.h"
#include "korvu/core/compile/symb_table/ResolveSymbol.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/compile/type_checking/TypeChecker.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/node/node_kind_classes.h"
#include "korvu/core/node/printers/MasterPrinter.h"
#include "korvu/core/utils/StackDepth.h"
#include "korvu/core/utils/WordNumberMgr.h"
#include "korvu/core/utils/invalid_code.h"
#include "korvu/core/utils/util.h"
#include "korvu/core/utils/utils_env.h"
#include "korvu/core/wff/ExprMgr.h"
#include "korvu/core/wff/wff_env.h"

namespace {

// One normalisation step: the walker, its support and the services used.
struct PnWalk {
  PredicateNormaliserBase_ptr self;
  // Carries what the walkers share between calls: the memo of finished normalisations, the visited
  // table of a collection, the type checker and the symbol table that st repeats.
  PredicateNormaliserSupport_ptr support;
  KorvuEnv_ptr env;
  ExprMgr_ptr exprs;
  NodeMgr_ptr nodes;
  SymbTable_ptr st;

  // Recursion goes back through the dispatching routine and not straight to the core function, so
  // an operand of a kind that another walker handles reaches that walker.
  node_ptr norm(node_ptr e, node_ptr ctx, bool expand) const {
    return predicate_normaliser_base_throw_normalise_expr(self, support, e, ctx, expand);
  }
  node_ptr make(int kind, node_ptr l, node_ptr r) const {
    return ExprMgr_resolve(exprs, st, kind, l, r);
  }
  node_ptr atom(node_ptr n) const { return NodeMgr_find_atom(nodes, n); }
  SymbType_ptr type_of(node_ptr e, node_ptr ctx) const {
    return TypeChecker_get_expression_type(support->type_checker, e, ctx);
  }
  node_ptr word1(int value) const {
    auto* words = utils_env_word_number_mgr(env);
    return NodeMgr_find_node(nodes, NUMBER_UNSIGNED_WORD,
                             NODE_PTR(WordNumberMgr_integer_to_word_number(words, value, 1)),
                             nullptr);
  }
};

// Null is accepted because unary operators are lifted with a null right operand.
bool pn_is_case(node_ptr e) {
  return e != nullptr && (node_get_type(e) == CASE || node_get_type(e) == IFTHENELSE);
}

bool pn_is_boolean(SymbType_ptr t) {
  return t != nullptr && SymbType_is_boolean(t);
}

bool pn_is_bool_or_bool_set(SymbType_ptr t) {
  return t != nullptr && (SymbType_is_boolean(t) || SymbType_get_tag(t) == SYMB_TYPE_SET_BOOL);
}

}  // namespace

// Lifts the conditionals of l, then of r, above k, one level at a time.
static node_ptr pred_norm_core_push_ite_up(const PnWalk& w, int k, node_ptr l, node_ptr r) {
  // Both operands are already normalised, so a conditional can only stand at their top or in its
  // own branches. With k PLUS, l "case c: 1; else 2" and r "case d: 3; else 4", the left is split
  // first and each half then splits the right: case c: (case d: 1+3; else 1+4); else (case d: 2+3;
  // else 2+4). The leaves are the product of the branch counts of l and r.
  if (pn_is_case(l)) {
    node_ptr p = caar(l);
    node_ptr rest = cdr(l);
    // A FAILURE tail marks the end of a conditional without a default. It is kept bare, since
    // applying the operator to it would hide it from the tests for a FAILURE tail.
    node_ptr t = node_get_type(rest) == FAILURE ? rest : pred_norm_core_push_ite_up(w, k, rest, r);
    // The condition is read at the same time as the value it selects.
    if (k == NEXT || k == SMALLINIT || k == ATTIME) p = w.make(k, p, r);
    node_ptr v = pred_norm_core_push_ite_up(w, k, cdar(l), r);
    return w.make(CASE, w.make(COLON, p, v), t);
  }
  if (pn_is_case(r)) {
    node_ptr rest = cdr(r);
    // By now l is no conditional, so only the branches of r remain to be split; l is repeated in
    // each of them.
    node_ptr v = pred_norm_core_push_ite_up(w, k, l, cdar(r));
    node_ptr t = node_get_type(rest) == FAILURE ? rest : pred_norm_core_push_ite_up(w, k, l, rest);
    return w.make(CASE, w.make(COLON, caar(r), v), t);
  }
  return w.make(k, l, r);
}

// Turns a Boolean into a one-bit word: e becomes "case e: 1; else 0" with word constants. A
// constant, also when written as the number 0 or 1, gives the word directly and so adds no
// conditional for the callers to lift.
static node_ptr pred_norm_core_bool2word1(const PnWalk& w, node_ptr e) {
  const int k = node_get_type(e);
  if (k == TRUE || (k == NUMBER && node_get_int(e) == 1)) return w.word1(1);
  if (k == FALSE || (k == NUMBER && node_get_int(e) == 0)) return w.word1(0);
  return w.make(CASE, w.make(COLON, e, w.word1(1)), w.word1(0));
}

// Types are read from the operands as written, in ctx, while the relation is built from their
// normalised forms. For integers, x = (case c: 1; else 2) becomes case c: x = 1; else x = 2, so
// that each relation is free of conditionals.
static node_ptr pred_norm_core_relation(const PnWalk& w, node_ptr e, node_ptr ctx, bool x) {
  int k = node_get_type(e);
  SymbType_ptr ta = w.type_of(car(e), ctx);
  SymbType_ptr tb = w.type_of(cdr(e), ctx);
  node_ptr a = w.norm(car(e), ctx, x);
  node_ptr b = w.norm(cdr(e), ctx, x);
  // Between two Booleans the operands are themselves Boolean positions, so their conditionals may
  // stay where they are. Two integer arrays or two word arrays are likewise related as they stand,
  // without lifting.
  if ((pn_is_bool_or_bool_set(ta) && pn_is_bool_or_bool_set(tb)) ||
      (ta != nullptr && tb != nullptr &&
       ((SymbType_is_intarray(ta) && SymbType_is_intarray(tb)) ||
        (SymbType_is_wordarray(ta) && SymbType_is_wordarray(tb))))) {
    return w.make(k, a, b);
  }
  // A Boolean against a one-bit word compares two Booleans; the cast is
  // lifted like any other non-Boolean operator so its operand stays free of
  // conditionals.
  if (pn_is_boolean(ta) && tb != nullptr && SymbType_is_word_1(tb)) {
    return w.make(k, a, pred_norm_core_push_ite_up(w, CAST_BOOL, b, nullptr));
  }
  if (ta != nullptr && SymbType_is_word_1(ta) && pn_is_boolean(tb)) {
    return w.make(k, pred_norm_core_push_ite_up(w, CAST_BOOL, a, nullptr), b);
  }
  // A Boolean on the left of EQDEF with an integer or integer set on the right is turned into a
  // membership test, and the lifting below then works with SETIN.
  if (k == EQDEF && pn_is_boolean(ta) && tb != nullptr &&
      (SymbType_is_integer(tb) || SymbType_get_tag(tb) == SYMB_TYPE_SET_INT)) {
    k = SETIN;
  }
  return pred_norm_core_push_ite_up(w, k, a, b);
}

// Gives the context-free form of a symbol: the resolved name for variables, constants, functions
// and arrays, and the normalised definition or actual argument otherwise. pn_symbol_operands makes
// the same case split and has to be kept in step with it.
static node_ptr pred_norm_core_symbol(const PnWalk& w, node_ptr e, node_ptr ctx, bool x) {
  ResolveSymbol_ptr rs = SymbTable_resolve_symbol(w.st, e, ctx);
  node_ptr name = ResolveSymbol_get_resolved_name(rs);
  if (ResolveSymbol_is_var(rs) || ResolveSymbol_is_constant(rs) || ResolveSymbol_is_function(rs) ||
      ResolveSymbol_is_array(rs) || ResolveSymbol_is_array_def(rs)) {
    return name;
  }
  if (ResolveSymbol_is_define(rs)) {
    // Without expansion a define stays a name, so conditionals inside its body are not lifted into
    // the expression that uses it.
    if (!x) return name;
    return w.norm(SymbTable_get_define_flatten_body(w.st, name), nullptr, true);
  }
  if (ResolveSymbol_is_parameter(rs)) {
    // The actual argument is normalised in the context recorded for it and not in ctx, because its
    // names belong to the place where it was passed.
    return w.norm(SymbTable_get_actual_parameter(w.st, name),
                  SymbTable_get_actual_parameter_context(w.st, name), x);
  }
  auto* wff = node_env_wff_printer(w.env);
  char* text = sprint_node(wff, name != nullptr ? name : e);
  ErrorMgr_internal_error(node_env_error_mgr(w.env), "Symbol is unexpectedly undefined: %s", text);
}

static node_ptr pred_norm_core_normalise(const PnWalk& w, node_ptr e, node_ptr ctx, bool x) {
  const int kind = node_get_type(e);
  // Decides whether an operator must be lifted over. A Boolean result means that conditionals may
  // remain below the operator; otherwise they are pushed above it. So next(case c: 1; else 2) over
  // integers becomes case next(c): next(1); else next(2), while a Boolean next keeps its operand
  // whole.
  const bool boolean = pn_is_boolean(w.type_of(e, ctx));
  switch (kind) {
    case ATTIME: {
      node_ptr l = w.norm(car(e), ctx, x);
      // The time is only made a shared node, not normalised. Passed as the right operand of the
      // lifting, it also reaches the conditions, which are then read at that time.
      node_ptr time = w.atom(cdr(e));
      return boolean ? w.make(ATTIME, l, time) : pred_norm_core_push_ite_up(w, ATTIME, l, time);
    }
    case FAILURE:
    case TWODOTS:
    case FALSE:
    case TRUE:
    case NUMBER:
    case NUMBER_UNSIGNED_WORD:
    case NUMBER_SIGNED_WORD:
    case NUMBER_FRAC:
    case NUMBER_REAL:
    case NUMBER_EXP:
      return w.make(kind, car(e), cdr(e));
    // The CONTEXT node itself disappears: its context is joined to ctx and the names below are
    // resolved there, so the result can be used with a null context.
    case CONTEXT:
      return w.norm(cdr(e), CompileFlatten_concat_contexts(w.env, ctx, car(e)), x);
    case MINU:
    case MAXU:
      return w.make(kind, w.norm(car(e), ctx, x), w.norm(cdr(e), ctx, x));
    case ARRAY: {
      ResolveSymbol_ptr rs = SymbTable_resolve_symbol(w.st, e, ctx);
      // An array reference that resolves to no symbol is flattened first. The flattener has then
      // applied ctx already, hence the null context for the result.
      if (ResolveSymbol_is_undefined(rs)) {
        return w.norm(Compile_FlattenSexp(w.st, e, ctx), nullptr, x);
      }
      return pred_norm_core_symbol(w, e, ctx, x);
    }
    case ATOM:
    case DOT:
    case BIT:
      return pred_norm_core_symbol(w, e, ctx, x);
    // A list is read as a conjunction and a missing tail as TRUE, so the list a, b is built as a
    // AND (b AND TRUE).
    case CONS: {
      node_ptr l = w.norm(car(e), ctx, x);
      node_ptr r = cdr(e) != nullptr ? w.norm(cdr(e), ctx, x) : w.make(TRUE, nullptr, nullptr);
      return boolean ? w.make(AND, l, r) : pred_norm_core_push_ite_up(w, AND, l, r);
    }
    // Both kinds come out as CASE. Nothing is lifted here, since this conditional is what the
    // operator above will lift.
    case CASE:
    case IFTHENELSE: {
      node_ptr p = w.norm(caar(e), ctx, x);
      node_ptr v = w.norm(cdar(e), ctx, x);
      node_ptr rest = w.norm(cdr(e), ctx, x);
      return w.make(CASE, w.make(COLON, p, v), rest);
    }
    // A COLON is taken apart by the conditional or bit selection that holds it and is never
    // normalised by itself.
    case COLON:
      UTIL_REACHED_INVALID_CODE();
    case UNION:
      return pred_norm_core_push_ite_up(w, UNION, w.norm(car(e), ctx, x), w.norm(cdr(e), ctx, x));
    case BIT_SELECTION: {
      node_ptr l = w.norm(car(e), ctx, x);
      // The bounds are normalised with defines expanded whatever x says. pn_operands has to ask
      // for them with the same flag, or the results it prepares are stored under another memo key.
      node_ptr hi = w.norm(car(cdr(e)), ctx, true);
      node_ptr lo = w.norm(cdr(cdr(e)), ctx, true);
      return pred_norm_core_push_ite_up(w, BIT_SELECTION, l, w.make(COLON, hi, lo));
    }
    case CONCATENATION: {
      node_ptr l = w.norm(car(e), ctx, x);
      node_ptr r = w.norm(cdr(e), ctx, x);
      // A Boolean operand is made a one-bit word before lifting, and the conditional this
      // introduces is lifted too: b :: w becomes case b: 1 :: w; else 0 :: w.
      if (pn_is_boolean(w.type_of(car(e), ctx))) l = pred_norm_core_bool2word1(w, l);
      if (pn_is_boolean(w.type_of(cdr(e), ctx))) r = pred_norm_core_bool2word1(w, r);
      return pred_norm_core_push_ite_up(w, CONCATENATION, l, r);
    }
    case CAST_BOOL:
      return pred_norm_core_push_ite_up(w, CAST_BOOL, w.norm(car(e), ctx, x), nullptr);
    case CAST_WORD1:
      return pred_norm_core_bool2word1(w, w.norm(car(e), ctx, x));
    case WAWRITE: {
      node_ptr array = w.norm(car(e), ctx, x);
      node_ptr index = w.norm(car(cdr(e)), ctx, x);
      node_ptr value = w.norm(cdr(cdr(e)), ctx, x);
      // Index and value travel as a pair in an inner WAWRITE node, the shape that car(cdr(e)) and
      // cdr(cdr(e)) read above. The pair is lifted first: value "case c: v1; else v2" gives case
      // c: (i, v1); else (i, v2), and the outer call then puts the array under each branch.
      return pred_norm_core_push_ite_up(w, WAWRITE, array,
                                        pred_norm_core_push_ite_up(w, WAWRITE, index, value));
    }
    case UWCONST:
    case SWCONST:
      return w.make(kind, w.norm(car(e), ctx, x), w.norm(cdr(e), ctx, x));
    case WRESIZE:
      return pred_norm_core_push_ite_up(w, WRESIZE, w.norm(car(e), ctx, x), w.norm(cdr(e), ctx, x));
    case WSIZEOF:
      // The size is worked out by the flattener, so the operand is not normalised; its result
      // needs neither a context nor the expansion of defines.
      return w.norm(Compile_FlattenSexp(w.st, e, ctx), nullptr, false);
    case CAST_TOINT:
      return pred_norm_core_push_ite_up(w, CAST_TOINT, w.norm(car(e), ctx, x), nullptr);
    case NFUNCTION: {
      // The arguments are gathered in temporary cells and come out reversed: a, b, c is held as c,
      // b, a. The second loop reverses them again into shared nodes, so the order is kept, and the
      // temporary cells can be freed before the function node is built. Conditionals are not
      // lifted out of the arguments here.
      node_ptr args = nullptr;
      for (node_ptr a = cdr(e); a != nullptr; a = cdr(a)) {
        args = NodeMgr_cons(w.nodes, w.norm(car(a), ctx, x), args);
      }
      node_ptr shared = nullptr;
      for (node_ptr a = args; a != nullptr; a = cdr(a)) {
        shared = NodeMgr_find_node(w.nodes, CONS, car(a), shared);
      }
      free_list(w.nodes, args);
      node_ptr name = car(e);
      ResolveSymbol_ptr rs = SymbTable_resolve_symbol(w.st, name, ctx);
      if (ResolveSymbol_is_function(rs)) name = ResolveSymbol_get_resolved_name(rs);
      return ExprMgr_function(w.exprs, name, shared);
    }
    case COUNT: {
      // Built in two passes like the arguments of a function, to keep the order of the items while
      // ending up with shared nodes.
      node_ptr items = nullptr;
      for (node_ptr a = car(e); a != nullptr; a = cdr(a)) {
        items = NodeMgr_cons(w.nodes, w.atom(w.norm(car(a), ctx, x)), items);
      }
      node_ptr shared = nullptr;
      for (node_ptr a = items; a != nullptr; a = cdr(a)) {
        shared = NodeMgr_find_node(w.nodes, CONS, car(a), shared);
      }
      free_list(w.nodes, items);
      // The operand is a list and no conditional, so this builds the COUNT node directly;
      // conditionals inside the items stay there.
      return pred_norm_core_push_ite_up(w, COUNT, shared, nullptr);
    }
    case ITYPE:
    case WORDARRAY_TYPE:
    case INTARRAY_TYPE:
      return e;
    default: {
      if (node_kind_is_binary_temporal(kind) || node_kind_is_binary_boolean(kind)) {
        node_ptr l = car(e) != nullptr ? w.norm(car(e), ctx, x) : nullptr;
        node_ptr r = cdr(e) != nullptr ? w.norm(cdr(e), ctx, x) : nullptr;
        return boolean ? w.make(kind, l, r) : pred_norm_core_push_ite_up(w, kind, l, r);
      }
      if (node_kind_is_unary_temporal(kind) || kind == NOT || kind == UMINUS || kind == NEXT ||
          kind == SMALLINIT || kind == FLOOR || kind == TYPEOF) {
        node_ptr l = w.norm(car(e), ctx, x);
        // The second operand is carried over as a shared node without being normalised, which is
        // why pn_operands lists only the first one for these kinds.
        node_ptr r = w.atom(cdr(e));
        return boolean ? w.make(kind, l, r) : pred_norm_core_push_ite_up(w, kind, l, r);
      }
      if (kind == EQDEF || node_kind_is_relational(kind) || kind == SETIN) {
        return pred_norm_core_relation(w, e, ctx, x);
      }
      if (node_kind_is_arithmetic(kind) || node_kind_is_word_shift(kind) || kind == CAST_SIGNED ||
          kind == CAST_UNSIGNED || kind == EXTEND || kind == WAREAD || kind == CONST_ARRAY ||
          kind == CAST_TO_UNSIGNED_WORD) {
        // These operators are lifted over without looking at the type of the result. The unary
        // ones have a null second operand, which passes through the lifting unchanged.
        node_ptr l = w.norm(car(e), ctx, x);
        node_ptr r = cdr(e) != nullptr ? w.norm(cdr(e), ctx, x) : nullptr;
        return pred_norm_core_push_ite_up(w, kind, l, r);
      }
      auto* sexp = node_env_sexp_printer(w.env);
      StreamMgr_ptr streams = node_env_streams(w.env);
      StreamMgr_nprint_error(streams, sexp, "%N", e);
      StreamMgr_print_error(streams, "unknown token = %d\n", kind);
      UTIL_REACHED_INVALID_CODE();
    }
  }
}

namespace {

// Machine-built expressions (a path unrolled a hundred thousand steps) nest
// deeper than any stack can recurse. The outermost normalisation, and any
// that recursion took more than a few levels deep, first normalises the
// expression's operands bottom-up from an explicit stack: each operand's own
// normalisation then finds its operands in the memo (and their types in the
// type checker's) and recurses one level only. The results are the walk's
// own, made in the same order; only the depth of the stack changes.
constexpr int kDirectDepth = 64;

// The recursion depth of the walks of this thread (the stack is per thread).
thread_local int pn_depth = 0;

// Counts one level of recursion for as long as it lives, also when an exception unwinds the walk.
// Level 1 starts with a bottom-up pass, levels 2 to 64 recurse plainly, and from level 65 on a
// further pass is made.
class PnDepth {
 public:
  PnDepth() : level_(++pn_depth) {}
  ~PnDepth() { --pn_depth; }
  PnDepth(const PnDepth&) = delete;
  PnDepth& operator=(const PnDepth&) = delete;
  bool walks_operands_first() const { return level_ == 1 || level_ > kDirectDepth; }

 private:
  int level_;
};

// The normalisations of the bottom-up pass recurse from the outermost level,
// where the pass itself stands.
class PnDepthRestart {
 public:
  // Starting from 1 gives the normalisations made by the pass level 2, so they recurse plainly;
  // starting from 0 would make each of them begin a pass of its own. A pass begun at level 65 sets
  // the count to 1 and puts 65 back when it ends.
  PnDepthRestart() : saved_(pn_depth) { pn_depth = 1; }
  ~PnDepthRestart() { pn_depth = saved_; }
  PnDepthRestart(const PnDepthRestart&) = delete;
  PnDepthRestart& operator=(const PnDepthRestart&) = delete;

 private:
  int saved_;
};

// One normalisation the walk of an expression asks for.
struct PnRequest {
  node_ptr e;
  node_ptr ctx;
  bool x;
  // False on the first visit, when the operands still have to be pushed; true once they lie above
  // this entry on the stack, so that popping it again means they are done.
  bool operands_done;
};

using PnRequests = std::vector<PnRequest>;

// Lists what pred_norm_core_symbol would normalise for the same symbol, with the same context and
// flag. An undefined symbol lists nothing and raises no error here; the walk reports it.
void pn_symbol_operands(const PnWalk& w, node_ptr e, node_ptr ctx, bool x, PnRequests* out) {
  ResolveSymbol_ptr rs = SymbTable_resolve_symbol(w.st, e, ctx);
  node_ptr name = ResolveSymbol_get_resolved_name(rs);
  if (ResolveSymbol_is_var(rs) || ResolveSymbol_is_constant(rs) || ResolveSymbol_is_function(rs) ||
      ResolveSymbol_is_array(rs) || ResolveSymbol_is_array_def(rs)) {
    return;
  }
  if (ResolveSymbol_is_define(rs)) {
    if (x) out->push_back({SymbTable_get_define_flatten_body(w.st, name), nullptr, true, false});
    return;
  }
  if (ResolveSymbol_is_parameter(rs)) {
    out->push_back({SymbTable_get_actual_parameter(w.st, name),
                    SymbTable_get_actual_parameter_context(w.st, name), x, false});
  }
}

// The kinds the walk normalises without normalising operands of theirs
// (constants, types) or whose operands it finds by flattening first. The
// word constants, constant leaves with operands, are listed before.
bool pn_is_leaf_kind(int kind) {
  return node_kind_is_constant_leaf(kind) || kind == TWODOTS || kind == COLON || kind == WSIZEOF ||
         kind == ITYPE || kind == WORDARRAY_TYPE || kind == INTARRAY_TYPE;
}

// The normalisations pred_norm_core_normalise asks for on e, in its order.
// Listing fewer only costs depth (the walk makes the rest itself); listing
// one it does not make could raise an error it never raises, so a kind whose
// operands are found by flattening or other work lists none.
void pn_operands(const PnWalk& w, node_ptr e, node_ptr ctx, bool x, PnRequests* out) {
  // Each request must carry exactly the context and flag the walk will use, because both are part
  // of the memo key. With a different one the prepared result is not found and the walk recurses
  // into the operand after all.
  const int kind = node_get_type(e);
  auto add = [&](node_ptr sub, node_ptr sub_ctx, bool sub_x) {
    // Absent operands, such as the tail of a list's last cell, are dropped here so that the cases
    // below need not test for them.
    if (sub != nullptr) out->push_back({sub, sub_ctx, sub_x, false});
  };
  switch (kind) {
    case ATTIME:
    case CAST_BOOL:
    case CAST_WORD1:
    case CAST_TOINT:
      add(car(e), ctx, x);
      return;
    case CONTEXT:
      add(cdr(e), CompileFlatten_concat_contexts(w.env, ctx, car(e)), x);
      return;
    case MINU:
    case MAXU:
    case CONS:
    case UNION:
    case CONCATENATION:
    case UWCONST:
    case SWCONST:
    case WRESIZE:
      add(car(e), ctx, x);
      add(cdr(e), ctx, x);
      return;
    case ARRAY:
      // An undefined array reference is left out because the walk flattens it and normalises the
      // outcome, not these operands.
      if (!ResolveSymbol_is_undefined(SymbTable_resolve_symbol(w.st, e, ctx))) {
        pn_symbol_operands(w, e, ctx, x, out);
      }
      return;
    case CASE:
    case IFTHENELSE:
      add(caar(e), ctx, x);
      add(cdar(e), ctx, x);
      add(cdr(e), ctx, x);
      return;
    case BIT_SELECTION:
      add(car(e), ctx, x);
      add(car(cdr(e)), ctx, true);
      add(cdr(cdr(e)), ctx, true);
      return;
    case WAWRITE:
      add(car(e), ctx, x);
      add(car(cdr(e)), ctx, x);
      add(cdr(cdr(e)), ctx, x);
      return;
    case NFUNCTION:
      // The elements are listed and not the list cells, since the walk normalises each argument by
      // itself.
      for (node_ptr a = cdr(e); a != nullptr; a = cdr(a)) add(car(a), ctx, x);
      return;
    case COUNT:
      for (node_ptr a = car(e); a != nullptr; a = cdr(a)) add(car(a), ctx, x);
      return;
    case ATOM:
    case DOT:
    case BIT:
      pn_symbol_operands(w, e, ctx, x, out);
      return;
    default:
      break;
  }
  if (pn_is_leaf_kind(kind)) return;
  if (node_kind_is_binary_temporal(kind) || node_kind_is_binary_boolean(kind)) {
    add(car(e), ctx, x);
    add(cdr(e), ctx, x);
    return;
  }
  if (node_kind_is_unary_temporal(kind) || kind == NOT || kind == UMINUS || kind == NEXT ||
      kind == SMALLINIT || kind == FLOOR || kind == TYPEOF) {
    add(car(e), ctx, x);
    return;
  }
  if (kind == EQDEF || node_kind_is_relational(kind) || kind == SETIN ||
      node_kind_is_arithmetic(kind) || node_kind_is_word_shift(kind) || kind == CAST_SIGNED ||
      kind == CAST_UNSIGNED || kind == EXTEND || kind == WAREAD || kind == CONST_ARRAY ||
      kind == CAST_TO_UNSIGNED_WORD) {
    add(car(e), ctx, x);
    add(cdr(e), ctx, x);
  }
}

bool pn_is_memoised(const PnWalk& w, const PnRequest& r) {
  node_ptr key = predicate_normaliser_memo_key(w.nodes, r.ctx, r.e, r.x);
  return find_assoc(w.support->memo, key) != nullptr;
}

// Only the operands of kinds this walker hands to the core are listed:
// another walker's kinds are normalised by it, recursing as it does.
bool pn_walks_here(const PnWalk& w, node_ptr e) {
  // Both tests are needed: predicate_normaliser_core_init lets a walker over another range of
  // kinds share this code, and the core kinds are the ones pn_operands knows about.
  const int kind = node_get_type(e);
  return kind >= NODE_KIND_CORE_FIRST && kind <= NODE_KIND_CORE_LAST &&
         NodeWalker_can_handle(NODE_WALKER(w.self), e);
}

void pn_push_operands(const PnWalk& w, const PnRequest& r, PnRequests* operands,
                      PnRequests* stack) {
  // The operands are pushed in reverse so that the first is popped first: for a and b the stack
  // ends in b, a. This keeps the order in which the recursive walk would create its results.
  operands->clear();
  pn_operands(w, r.e, r.ctx, r.x, operands);
  stack->insert(stack->end(), operands->rbegin(), operands->rend());
}

void pred_norm_core_normalise_operands_first(const PnWalk& w, node_ptr e, node_ptr ctx, bool x) {
  PnDepthRestart restart;
  PnRequests stack;
  PnRequests operands;
  // Only the operands of e are pushed, not e itself, which the caller normalises afterwards. For a
  // + b * c the normalisations run a, b, c, b * c, and the sum then finds both operands in the
  // memo.
  pn_push_operands(w, {e, ctx, x, false}, &operands, &stack);
  while (!stack.empty()) {
    // Copied, because the entry is removed at once and later pushes may move the vector's storage.
    const PnRequest r = stack.back();
    stack.pop_back();
    if (r.operands_done) {
      // The result is dropped on purpose; what counts is the memo entry this call leaves behind.
      w.norm(r.e, r.ctx, r.x);
      continue;
    }
    // A subexpression shared by several parents may be on the stack more than once. The later
    // copies stop here, so its operands are not walked again.
    if (pn_is_memoised(w, r)) continue;
    stack.push_back({r.e, r.ctx, r.x, true});
    // For a kind left to another walker nothing is pushed above the marker, so it is popped next
    // and normalised by that walker directly.
    if (pn_walks_here(w, r.e)) pn_push_operands(w, r, &operands, &stack);
  }
}

}  // namespace

node_ptr predicate_normaliser_core_normalise_expr(PredicateNormaliserBase_ptr self,
                                                  PredicateNormaliserSupport_ptr support,
                                                  node_ptr e, node_ptr ctx, bool x) {
  // Null stands for an absent operand and stays null; it needs no memo entry.
  if (e == nullptr) return nullptr;
  const NodeLineScope line(-1);
  KorvuEnv_ptr env = node_env_of(self);
  NodeMgr_ptr nodes = node_env_node_mgr(env);
  // The same expression can normalise differently in another context or with defines expanded, so
  // all three make up the key.
  node_ptr key = predicate_normaliser_memo_key(nodes, ctx, e, x);
  auto* hit = static_cast<node_ptr>(find_assoc(support->memo, key));
  // A hit returns before the depth is counted, so results prepared by the bottom-up pass use up no
  // level.
  if (hit != nullptr) return hit;
  auto* exprs = wff_env_expr_mgr(env);
  const PnWalk w{self, support, env, exprs, nodes, support->symb_table};
  const PnDepth depth;
  if (depth.walks_operands_first()) pred_norm_core_normalise_operands_first(w, e, ctx, x);
  node_ptr res = pred_norm_core_normalise(w, e, ctx, x);
  // Null is not stored, as a lookup could not tell it from a missing entry.
  if (res != nullptr) insert_assoc(support->memo, key, res);
  return res;
}

// Specifications are normalised from the null context with defines expanded. The type checker is
// then run on the normalised form wrapped in a SPEC node, while the caller receives the bare
// expression.
node_ptr predicate_normaliser_core_normalise_specification(PredicateNormaliserBase_ptr self,
                                                           PredicateNormaliserSupport_ptr support,
                                                           node_ptr e) {
  const NodeLineScope line(-1);
  node_ptr res = predicate_normaliser_base_throw_normalise_expr(self, support, e, nullptr, true);
  NodeMgr_ptr nodes = node_env_node_mgr(node_env_of(self));
  TypeChecker_is_specification_wellformed(support->type_checker,
                                          NodeMgr_find_node(nodes, SPEC, res, nullptr));
  return res;
}

// Expects a normalised expression, whose names are already resolved, hence the null context in the
// type queries. The set is passed by address because Set_AddMember returns the set to go on with.
static void pred_norm_core_collect(PredicateNormaliserBase_ptr self,
                                   PredicateNormaliserSupport_ptr support, Set_t* preds,
                                   node_ptr e) {
  // Shared subexpressions are entered once per collection; without this the work could grow with
  // the number of paths to them and not with the number of nodes.
  if (e == nullptr || find_assoc(support->visited, e) != nullptr) return;
  KorvuEnv_ptr env = node_env_of(self);
  // Unlike normalisation, this walk has no explicit stack and recurses for each level of nesting,
  // so the stack is checked on every entry.
  StackDepth_check(env);
  auto collect = [&](node_ptr sub) {
    predicate_normaliser_base_throw_get_predicates_only(self, support, preds, sub);
  };
  const int kind = node_get_type(e);
  switch (kind) {
    case FAILURE:
    case FALSE:
    case TRUE:
      return;
    case ARRAY:
    case ATOM:
    case DOT:
    case BIT:
      // A Boolean variable is no predicate; its type is checked all the same.
      TypeChecker_get_expression_type(support->type_checker, e, nullptr);
      break;
    case CASE:
    case IFTHENELSE:
      collect(caar(e));
      collect(cdar(e));
      if (node_get_type(cdr(e)) != FAILURE) collect(cdr(e));
      break;
    // A cast of a one-bit word to Boolean stands for a relation: bool(w) contributes the predicate
    // w = 1, with 1 as a one-bit word, and w itself is not entered.
    case CAST_BOOL: {
      auto* exprs = wff_env_expr_mgr(env);
      auto* words = utils_env_word_number_mgr(env);
      node_ptr one =
          NodeMgr_find_node(node_env_node_mgr(env), NUMBER_UNSIGNED_WORD,
                            NODE_PTR(WordNumberMgr_integer_to_word_number(words, 1, 1)), nullptr);
      *preds = Set_AddMember(*preds, ExprMgr_equal(exprs, car(e), one, support->symb_table));
      break;
    }
    // After normalisation these kinds occur inside relations, which are added whole without being
    // entered. Reaching one here means the expression was not normalised or is not Boolean, as
    // with a bare a + b.
    case CONTEXT:
    case TWODOTS:
    case COLON:
    case NUMBER:
    case MOD:
    case PLUS:
    case MINUS:
    case TIMES:
    case DIVIDE:
    case UMINUS:
    case NUMBER_UNSIGNED_WORD:
    case NUMBER_SIGNED_WORD:
    case NUMBER_FRAC:
    case NUMBER_REAL:
    case NUMBER_EXP:
    case LSHIFT:
    case RSHIFT:
    case LROTATE:
    case RROTATE:
    case BIT_SELECTION:
    case CONCATENATION:
    case CAST_WORD1:
    case CAST_SIGNED:
    case CAST_UNSIGNED:
    case EXTEND:
    case WAREAD:
    case WAWRITE:
    case UWCONST:
    case SWCONST:
    case WRESIZE:
    case WSIZEOF:
    case CAST_TOINT:
    case COUNT:
    case CONST_ARRAY:
    case TYPEOF:
    case CAST_TO_UNSIGNED_WORD:
      UTIL_REACHED_INVALID_CODE();
    default: {
      if (node_kind_is_binary_temporal(kind) || node_kind_is_binary_boolean(kind) || kind == CONS ||
          kind == UNION) {
        collect(car(e));
        collect(cdr(e));
        break;
      }
      if (node_kind_is_unary_temporal(kind) || kind == NOT || kind == NEXT || kind == SMALLINIT ||
          kind == ATTIME) {
        // The operator is left out of the predicate: next(x = 1) over an integer x contributes x =
        // 1.
        collect(car(e));
        break;
      }
      if (kind == EQDEF || node_kind_is_relational(kind) || kind == SETIN) {
        SymbType_ptr ta = TypeChecker_get_expression_type(support->type_checker, car(e), nullptr);
        SymbType_ptr tb = TypeChecker_get_expression_type(support->type_checker, cdr(e), nullptr);
        // A relation between Booleans acts as a connective, so its sides are searched: (x = 1) = b
        // yields x = 1 for an integer x and a Boolean variable b. Any other relation, such as x =
        // y + 1, is a predicate as a whole.
        if (pn_is_boolean(ta) && pn_is_bool_or_bool_set(tb)) {
          collect(car(e));
          collect(cdr(e));
        } else {
          *preds = Set_AddMember(*preds, e);
        }
        break;
      }
      auto* sexp = node_env_sexp_printer(env);
      StreamMgr_nprint_error(node_env_streams(env), sexp, "%N", e);
      ErrorMgr_internal_error(node_env_error_mgr(env), "unknown kind of an expression (see above)");
    }
  }
  insert_assoc(support->visited, e, e);
}

node_ptr predicate_normaliser_memo_key(NodeMgr_ptr nodes, node_ptr context, node_ptr expr,
                                       bool expand_defines) {
  // The node kind serves only to keep the two values of the flag apart. Lookups rely on
  // NodeMgr_find_node returning the same node for the same kind and children.
  return NodeMgr_find_node(nodes, expand_defines ? EU : CONTEXT, context, expr);
}

// The visited table lives for one collection: the outermost call owns it.
void predicate_normaliser_core_get_predicates_only(PredicateNormaliserBase_ptr self,
                                                   PredicateNormaliserSupport_ptr support,
                                                   Set_t* preds, node_ptr e) {
  // A table already present means this call came from pred_norm_core_collect through the
  // dispatcher; it must go on using that table and leave it to the outermost call.
  if (support->visited != nullptr) {
    pred_norm_core_collect(self, support, preds, e);
    return;
  }
  support->visited = new_assoc();
  try {
    pred_norm_core_collect(self, support, preds, e);
  } catch (...) {
    // The table is released and the field cleared before the error goes on; otherwise the next
    // collection would take itself for a nested one and use a freed table.
    free_assoc(support->visited);
    support->visited = nullptr;
    throw;
  }
  free_assoc(support->visited);
  support->visited = nullptr;
}

static void pred_norm_core_finalize(Object_ptr object, void*) {
  predicate_normaliser_core_deinit(PREDICATE_NORMALISER_CORE(object));
  FREE(object);
}

// The base is initialised first, and the finaliser and the three routines are set after it so that
// these settings stand. A walker derived from this one can call this function and then replace
// them in turn.
void predicate_normaliser_core_init(PredicateNormaliserCore_ptr self, KorvuEnv_ptr env,
                                    const char* name, int low, size_t num, bool handles_null) {
  PredicateNormaliserBase_ptr base = PREDICATE_NORMALISER_BASE(self);
  predicate_normaliser_base_init(base, env, name, low, num, handles_null);
  OBJECT(self)->finalize = pred_norm_core_finalize;
  base->normalise_expr = predicate_normaliser_core_normalise_expr;
  base->normalise_specification = predicate_normaliser_core_normalise_specification;
  base->get_predicates_only = predicate_normaliser_core_get_predicates_only;
}

void predicate_normaliser_core_deinit(PredicateNormaliserCore_ptr self) {
  predicate_normaliser_base_deinit(PREDICATE_NORMALISER_BASE(self));
}

PredicateNormaliserCore_ptr PredicateNormaliserCore_create(KorvuEnv_ptr env, const char* name) {
  PredicateNormaliserCore_ptr self = ALLOC(PredicateNormaliserCore_TAG, 1);
  // The range includes both ends, hence the + 1: first 10 and last 19 would make 10 kinds. The
  // walker declares that it handles null, in line with the null tests in the normalisation and the
  // collection.
  predicate_normaliser_core_init(self, env, name, NODE_KIND_CORE_FIRST,
                                 NODE_KIND_CORE_LAST - NODE_KIND_CORE_FIRST + 1, true);
  return self;
}

void PredicateNormaliserCore_destroy(PredicateNormaliserCore_ptr self) {
  // Destruction goes through the object layer with the finaliser stored at initialisation, so a
  // derived walker that replaced it is released by its own.
  Object_destroy(OBJECT(self), nullptr);
}
