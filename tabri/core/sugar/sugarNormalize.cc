/*
 * Rewrites PSL formulas in two stages and holds the record that carries the result. The first
 * stage pushes negations inward through two mutually recursive functions, one for plain formulas
 * and one for the operand of a NOT. The second walks a formula, puts a fresh variable in place of
 * each suffix expression it meets, and collects the defining formulas in the record on the way; it
 * expects input in the shape the first stage yields. Fresh names combine a process-wide counter
 * with a memo table held per environment, which has to be set up before the second stage runs.
 */
#include "tabri/core/sugar/sugarNormalize.h"

#include <initializer_list>

#include "korvu/core/compile/compileUtil.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/node/node_kinds.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/StreamMgr.h"
#include "korvu/core/utils/assoc.h"
#include "korvu/core/node/printers/MasterPrinter.h"
#include "korvu/core/utils/invalid_code.h"
#include "korvu/core/utils/util.h"
#include "tabri/core/sugar/sugarUtils.h"

normalized_psl_ptr normalized_psl_create() {
  normalized_psl_ptr self = ALLOC(normalized_psl, 1);
  self->ltl = nullptr;
  self->ltls = lsCreate();
  self->psl = lsCreate();
  self->new_symbols = lsCreate();
  return self;
}

// The null test is needed because the set functions can put null in place of a list. The record
// itself must not be null, in contrast to the get functions, which accept that.
void normalized_psl_destroy(normalized_psl_ptr self) {
  for (lsList l : {self->ltls, self->psl, self->new_symbols})
    if (l != nullptr) lsDestroy(l, nullptr);
  FREE(self);
}

void normalized_psl_set_ltl(normalized_psl_ptr self, node_ptr ltl) {
  self->ltl = ltl;
}
node_ptr normalized_psl_get_ltl(normalized_psl_ptr self) {
  return self == nullptr ? nullptr : self->ltl;
}
void normalized_psl_set_ltls(normalized_psl_ptr self, lsList ltls) {
  self->ltls = ltls;
}
void normalized_psl_add_ltls(normalized_psl_ptr self, node_ptr ltl) {
  lsNewEnd(self->ltls, ltl, nullptr);
}
// Hands out the live list and not a copy: later adds show up in it, and it ends with the record.
lsList normalized_psl_get_ltls(normalized_psl_ptr self) {
  return self == nullptr ? nullptr : self->ltls;
}
void normalized_psl_set_psl(normalized_psl_ptr self, lsList psl) {
  self->psl = psl;
}
void normalized_psl_add_psl(normalized_psl_ptr self, PslNode_ptr psl) {
  lsNewEnd(self->psl, psl, nullptr);
}
lsList normalized_psl_get_psl(normalized_psl_ptr self) {
  return self == nullptr ? nullptr : self->psl;
}
void normalized_psl_set_new_symbols(normalized_psl_ptr self, lsList symbols) {
  self->new_symbols = symbols;
}
void normalized_psl_add_new_symbol(normalized_psl_ptr self, node_ptr symbol) {
  lsNewEnd(self->new_symbols, symbol, nullptr);
}
lsList normalized_psl_get_new_symbols(normalized_psl_ptr self) {
  return self == nullptr ? nullptr : self->new_symbols;
}

int PslNode_print(FILE* out, MasterPrinter_ptr printer, PslNode_ptr expr) {
  return print_node(printer, out, PslNode_convert_to_node_ptr(expr));
}

bool psl_node_is_suffix_expression(PslNode_ptr expr) {
  if (expr == nullptr) return false;
  const PslOp op = psl_node_get_op(expr);
  return op == PSL_PIPEMINUSGT || op == PSL_DIAMONDMINUSGT || op == PSL_PIPEEQGT;
}

// Reads the shape op(COLON(premise, consequence), marker) without testing the operator, so callers
// must already know that expr is a suffix expression.
PslNode_ptr psl_node_suffix_expression_get_premise(PslNode_ptr expr) {
  return psl_node_get_left(psl_node_get_left(expr));
}

PslNode_ptr psl_node_suffix_expression_get_consequence(PslNode_ptr expr) {
  return psl_node_get_right(psl_node_get_left(expr));
}

// Converts only the operator. The operands go in as they are, so they must already be nodes of the
// target kind.
node_ptr psl_conv_new_node(NodeMgr_ptr nm, PslOpConvType type, PslOp op, node_ptr left,
                           node_ptr right) {
  KorvuEnv_ptr env = node_env_of(nm);
  const int converted = psl_conv_op(env, type, op);
  if (type == PSL2PSL) return psl_new_node(nm, converted, left, right);
  if (type == PSL2SMV) return NodeMgr_find_node(nm, converted, left, right);
  // The conversion type is chosen by the translation's own code, never by
  // input: any other value is a programming error.
  StreamMgr_print_error(node_env_streams(env), "psl_conv_new_node: undefined type %d\n",
                        static_cast<int>(type));
  UTIL_REACHED_INVALID_CODE();
}

// ---------------------------------------------------------------------------
// Negation normal form

namespace {

// Two functions share the work: run takes a formula as it stands, negation takes the operand of a
// NOT. Each hands subformulas back to run, wrapped in a new NOT where the negation has to travel
// further down.
struct Nnf {
  NodeMgr_ptr nm;

  PslNode_ptr mk(int op, PslNode_ptr l, PslNode_ptr r = nullptr) {
    return psl_new_node(nm, op, l, r);
  }
  // A NOT without operand serves as the marker in the right child of a suffix expression. It is
  // not a formula: run and negation both leave a null operand alone.
  PslNode_ptr strong() { return mk(NOT, nullptr); }
  PslNode_ptr neg(PslNode_ptr a) { return mk(NOT, a); }
  // {s} <>-> TRUE: some match of s.
  PslNode_ptr matched(PslNode_ptr s) {
    return mk(PSL_DIAMONDMINUSGT, mk(COLON, s, psl_node_make_true(nm)), strong());
  }
  // The marker is always set anew, so whatever the right child of the source expression held is
  // not carried over.
  PslNode_ptr suffix(int op, PslNode_ptr premise, PslNode_ptr consequence) {
    return mk(op, mk(COLON, premise, consequence), strong());
  }

  // {r} |=> c as {r ; TRUE} |-> c.
  PslNode_ptr overlapping(PslNode_ptr x) {
    // The extra TRUE step moves the start of the consequence one position on: if r matches
    // positions 0 to 2, {r ; TRUE} ends at 3, which is where |=> wants c to begin.
    PslNode_ptr p =
        psl_node_make_sere_concat(nm, psl_node_suffix_expression_get_premise(x),
                                  psl_node_make_sere_propositional(nm, psl_node_make_true(nm)));
    return mk(PSL_PIPEMINUSGT, mk(COLON, p, psl_node_suffix_expression_get_consequence(x)),
              psl_node_get_right(x));
  }

  PslNode_ptr run(PslNode_ptr f) {
    if (f == nullptr || psl_node_is_leaf(f) || psl_node_is_id(f)) return f;
    PslNode_ptr a = psl_node_get_left(f);
    PslNode_ptr b = psl_node_get_right(f);
    const int op = psl_node_get_op(f);
    switch (op) {
      case IMPLIES:
        return mk(OR, run(neg(a)), run(b));
      case IFF:
        // Each operand is visited twice, once plain and once negated, so the work doubles with
        // every nested equivalence: three levels deep, the innermost operands are visited eight
        // times.
        return mk(AND, run(mk(OR, neg(a), b)), run(mk(OR, a, neg(b))));
      case G:
      case F:
      case PSL_ALWAYS:
      case PSL_EVENTUALLYBANG:
        // A SERE directly below these operators is turned into a suffix conjunction, so that the
        // operand is a formula. The right child b is passed through untouched.
        return mk(op, psl_node_is_sere(a) ? matched(a) : run(a), b);
      case PSL_PIPEMINUSGT:
      case PSL_DIAMONDMINUSGT: {
        PslNode_ptr c = psl_node_suffix_expression_get_consequence(f);
        PslNode_ptr p = psl_node_suffix_expression_get_premise(f);
        // The premise stays exactly as written, since it is a regular expression and not a
        // formula; only the consequence is normalised.
        return suffix(op, p, psl_node_is_sere(c) ? matched(run(c)) : run(c));
      }
      case PSL_NEVER:
        // never a is always !a. With a SERE as a, the negation yields {a} |-> FALSE below the
        // always.
        return mk(PSL_ALWAYS, run(neg(a)));
      case PSL_PIPEEQGT:
        return run(overlapping(f));
      case NOT:
        return negation(f, a);
      default:
        return mk(op, run(a), run(b));
    }
  }

  // f is the whole NOT x. It is passed along so that atoms can return the existing node instead of
  // building an equal one.
  PslNode_ptr negation(PslNode_ptr f, PslNode_ptr x) {
    if (x == nullptr || psl_node_is_leaf(x) || psl_node_is_id(x)) return f;
    PslNode_ptr a = psl_node_get_left(x);
    PslNode_ptr b = psl_node_get_right(x);
    const int op = psl_node_get_op(x);
    switch (op) {
      case EQUAL:
      case NOTEQUAL:
        return f;
      case IMPLIES:
        // An implication fails only where a holds and b does not, so a keeps its sign and just b
        // is negated.
        return mk(AND, run(a), run(neg(b)));
      case IFF:
        return mk(OR, run(mk(AND, a, neg(b))), run(mk(AND, neg(a), b)));
      case OR:
        return mk(AND, run(neg(a)), run(neg(b)));
      case AND:
        return mk(OR, run(neg(a)), run(neg(b)));
      case NOT:
        return run(a);
      case U:
      case PSL_UNTILBANG:
        // Release is the dual of until: !(p U q) becomes !p V !q, meaning that q stays false up to
        // and including the first point where p is false.
        return mk(V, run(neg(a)), run(neg(b)));
      case V:
        return mk(PSL_UNTILBANG, run(neg(a)), run(neg(b)));
      case PSL_W:
      case PSL_UNTIL:
        // a W b and the weak a until b both read (a U b) | always a.
        return mk(AND, mk(V, run(neg(a)), run(neg(b))), mk(PSL_EVENTUALLYBANG, run(neg(a))));
      case X:
        return mk(X, run(neg(a)));
      case PSL_NEXTBANG:
      case PSL_NEXT:
      case PSL_XBANG:
      case PSL_X:
        // Over infinite paths the weak and strong forms are each other's
        // duals; a count stays as it is.
        return mk(op, run(neg(a)), b);
      case G:
      case PSL_ALWAYS:
        return mk(PSL_EVENTUALLYBANG, run(neg(a)));
      case F:
      case PSL_EVENTUALLYBANG:
        return mk(PSL_ALWAYS, run(neg(a)));
      case PSL_NEVER:
        // never a fails as soon as a holds once. The new eventually goes through run again so that
        // a SERE operand gets wrapped there.
        return run(mk(PSL_EVENTUALLYBANG, a));
      case PSL_PIPEEQGT:
        // The rewritten expression has the operator |->, so this second call ends in the suffix
        // case below and f is not returned from it.
        return negation(f, overlapping(x));
      case PSL_PIPEMINUSGT:
      case PSL_DIAMONDMINUSGT: {
        PslNode_ptr c = psl_node_suffix_expression_get_consequence(x);
        PslNode_ptr p = psl_node_suffix_expression_get_premise(x);
        const int dual = op == PSL_PIPEMINUSGT ? PSL_DIAMONDMINUSGT : PSL_PIPEMINUSGT;
        // The dual swaps "every match" for "some match" and negates the consequence: !({r} |-> c)
        // becomes {r} <>-> !c. The premise keeps its sign.
        return suffix(dual, p, run(neg(psl_node_is_sere(c) ? matched(c) : c)));
      }
      default:
        break;
    }
    // A SERE is false where it has no match, which is the same as saying that every match leads to
    // FALSE.
    if (psl_node_is_sere(x)) return suffix(PSL_PIPEMINUSGT, x, psl_node_make_false(nm));
    // Relational and other propositional atoms keep their negation.
    if (PslNode_is_propositional(x)) return f;
    KorvuEnv_ptr env = node_env_of(nm);
    StreamMgr_print_error(node_env_streams(env), "PslNNF: operator type not supported \"%d\"\n",
                          op);
    ErrorMgr_korvu_exit(node_env_error_mgr(env), 1);
  }
};

}  // namespace

PslNode_ptr PslNNF(NodeMgr_ptr nm, PslNode_ptr expr) {
  return Nnf{nm}.run(expr);
}

// ---------------------------------------------------------------------------
// Normalisation with fresh variables

namespace {

// Setup, teardown and fresh_for must all use this one name, as it selects the table.
const char kReplaceVarMemo[] = "replace_var_normalize_memoizing_hash";

// Process-wide: names stay unique across properties and environments.
int next_fresh_variable_number() {
  static int counter = 0;
  return counter++;
}

// Suffix operators and SEREs, and the release the negation normal form
// introduces: what the front end's LTL reading does not take.
bool needs_own_reading(PslNode_ptr f) {
  if (f == nullptr || psl_node_is_leaf(f) || psl_node_is_id(f)) return false;
  if (psl_node_is_suffix_expression(f) || psl_node_is_sere(f) || psl_node_get_op(f) == V) {
    return true;
  }
  return needs_own_reading(psl_node_get_left(f)) || needs_own_reading(psl_node_get_right(f));
}

// State of one split. The two tables last for a single call and record which definitions are
// already in out, whereas the memo behind fresh_for outlives the call and only fixes the names.
struct Normalizer {
  KorvuEnv_ptr env;
  NodeMgr_ptr nm;
  normalized_psl_ptr out;
  hash_ptr suffix_vars;
  hash_ptr consequence_vars;

  node_ptr core(int op, node_ptr l, node_ptr r = nullptr) {
    return NodeMgr_find_node(nm, op, l, r);
  }

  // Keys are compared as shared nodes, so a formula met again in a later property gets its earlier
  // variable back. Its definition must still be added to the new record, which is why callers
  // consult their own table first.
  node_ptr fresh_for(node_ptr key) {
    node_ptr v = static_cast<node_ptr>(sugar_memoized(env, key, kReplaceVarMemo));
    if (v != nullptr) return v;
    v = PslNormalize_fmcad_make_new_variable(env, next_fresh_variable_number());
    sugar_memoize(env, key, v, kReplaceVarMemo);
    return v;
  }

  [[noreturn]] void refuse(int op) {
    ErrorMgr_rpterr(node_env_error_mgr(env),
                    "PslNormalize_fmcad: operator type not supported \"%d\"", op);
  }

  // Replaces a suffix expression by a variable v and records always (v -> {p} op d), where d
  // stands for the consequence. Starting from number 0 with an empty memo, {p} |-> {c} gives _PN_0
  // for {c} <>-> TRUE, then _PN_1 with G (_PN_1 -> _PN_0), and finally returns _PN_2 for {p} |->
  // _PN_1.
  node_ptr suffix(PslNode_ptr f) {
    PslNode_ptr p = psl_node_suffix_expression_get_premise(f);
    PslNode_ptr c = psl_node_suffix_expression_get_consequence(f);
    int op = psl_node_get_op(f);
    if (op == PSL_PIPEEQGT) {
      // {r} |=> c is {r ; TRUE} |-> c.
      op = PSL_PIPEMINUSGT;
      p = psl_node_make_sere_concat(nm, p,
                                    psl_node_make_sere_propositional(nm, psl_node_make_true(nm)));
      f = psl_new_node(nm, op, psl_new_node(nm, COLON, p, c), psl_node_get_right(f));
    }
    if (op == PSL_PIPEMINUSGT && psl_node_is_sere(c)) {
      PslNode_ptr strong = psl_new_node(nm, NOT, nullptr, nullptr);
      PslNode_ptr matched = psl_new_node(
          nm, PSL_DIAMONDMINUSGT, psl_new_node(nm, COLON, c, psl_node_make_true(nm)), strong);
      f = psl_new_node(nm, op, psl_new_node(nm, COLON, p, matched), strong);
      c = matched;
    }
    // The consequence comes first because it may hold suffix expressions of its own, whose
    // variables then appear in cc.
    node_ptr cc = run(c);
    run(p);
    // The lookup has to follow the rewriting above, so that {r} |=> c and {r ; TRUE} |-> c end up
    // with the same variable.
    if (node_ptr v = static_cast<node_ptr>(find_assoc(suffix_vars, f))) return v;
    node_ptr d;
    // A consequence that is plainly true, written TRUE or !FALSE, needs no variable and no side
    // condition; TRUE is used in the recorded formula.
    if (node_get_type(cc) == TRUE ||
        (node_get_type(cc) == NOT && car(cc) != nullptr && node_get_type(car(cc)) == FALSE)) {
      d = nullptr;
    } else if ((d = static_cast<node_ptr>(find_assoc(consequence_vars, cc))) == nullptr) {
      d = fresh_for(cc);
      // Only d -> cc is recorded, not an equivalence. One direction is enough as long as the
      // suffix expression occurs without a negation above it, which the negation normal form
      // provides.
      normalized_psl_add_ltls(out, core(G, core(IMPLIES, d, cc)));
      normalized_psl_add_new_symbol(out, d);
      insert_assoc(consequence_vars, cc, d);
    }
    node_ptr v = fresh_for(f);
    normalized_psl_add_new_symbol(out, v);
    insert_assoc(suffix_vars, f, v);
    PslNode_ptr dp = d == nullptr ? psl_node_make_true(nm) : PslNode_convert_id(env, d, PSL2PSL);
    PslNode_ptr body = psl_new_node(nm, op, psl_new_node(nm, COLON, p, dp),
                                    psl_new_node(nm, NOT, nullptr, nullptr));
    normalized_psl_add_psl(
        out, psl_new_node(nm, PSL_ALWAYS,
                          psl_new_node(nm, IMPLIES, PslNode_convert_id(env, v, PSL2PSL), body),
                          nullptr));
    return v;
  }

  node_ptr run(PslNode_ptr f) {
    if (f == nullptr) return nullptr;
    if (psl_node_is_id(f)) return PslNode_convert_id(env, f, PSL2SMV);
    if (psl_node_is_leaf(f)) {
      return psl_conv_new_node(nm, PSL2SMV, psl_node_get_op(f), car(f), cdr(f));
    }
    if (psl_node_is_sere(f)) return core(TRUE, nullptr);
    if (psl_node_is_suffix_expression(f)) return suffix(f);
    // Without suffix operators the front end's own LTL reading applies,
    // with every derived PSL operator expanded.
    if (!needs_own_reading(f)) return PslNode_pslltl2ltl(env, f, PSL2SMV);
    const int op = psl_node_get_op(f);
    // The right operand goes first, and this order fixes the numbering: in ({a} |-> b) & ({c} |->
    // d) the variables for the right side get the lower numbers.
    node_ptr r = run(psl_node_get_right(f));
    node_ptr l = run(psl_node_get_left(f));
    switch (op) {
      case PSL_NEVER:
        return core(G, core(NOT, l));
      case V:
        // The target is given release in terms of until: l V r is !(!l U !r).
        return core(NOT, core(U, core(NOT, l), core(NOT, r)));
      case PSL_W:
      case PSL_UNTIL:
        return core(OR, core(U, l, r), core(G, l));
      case PSL_NEXT:
      case PSL_NEXTBANG:
      case PSL_X:
      case PSL_XBANG:
        // An extended next over a suffix operator has no plain reading.
        if (psl_node_extended_next_get_when(f) != nullptr) refuse(op);
        return core(X, l);
      default:
        break;
    }
    const int converted = psl_conv_op(env, PSL2SMV, op);
    // A negative code means that the operator has no core counterpart.
    if (converted < 0) refuse(op);
    return core(converted, l, r);
  }
};

}  // namespace

// For n = 7 the atom is _PN_7. Both buffers belong to this function and are released once the name
// is interned.
node_ptr PslNormalize_fmcad_make_new_variable(KorvuEnv_ptr env, int n) {
  char* digits = util_inttostr(n);
  char* name = util_strcat3("_PN_", digits, "");
  node_ptr v = sym_intern(env, name);
  MMfree(name);
  MMfree(digits);
  return v;
}

void replace_var_normalize_memoize_init(KorvuEnv_ptr env) {
  sugar_memoize_init(env, kReplaceVarMemo);
}
void replace_var_normalize_memoize_quit(KorvuEnv_ptr env) {
  sugar_memoize_quit(env, kReplaceVarMemo);
}

// Cleanup tells success from failure by n.out: it is cleared only after the walk has finished, so
// a refusal on the way frees the half-filled record, while a normal return leaves it to the
// caller.
normalized_psl_ptr PslNormalize_fmcad(KorvuEnv_ptr env, PslNode_ptr expr) {
  if (expr == nullptr) return nullptr;
  Normalizer n{env, node_env_node_mgr(env), normalized_psl_create(), new_assoc(), new_assoc()};
  // The tables, and the record when a refusal unwinds the split, are freed
  // on the way out.
  struct Cleanup {
    Normalizer& n;
    ~Cleanup() {
      free_assoc(n.suffix_vars);
      free_assoc(n.consequence_vars);
      if (n.out == nullptr) return;
      lsDestroy(n.out->ltls, nullptr);
      lsDestroy(n.out->psl, nullptr);
      lsDestroy(n.out->new_symbols, nullptr);
      FREE(n.out);
    }
  } cleanup{n};
  normalized_psl_set_ltl(n.out, n.run(expr));
  normalized_psl_ptr res = n.out;
  n.out = nullptr;
  return res;
}
