/*
 * Evaluates CTL formulas to the BDD of the states that satisfy them. eval_ctl_spec walks the
 * formula recursively: propositional parts are encoded directly, while temporal ones become
 * backward fixpoints built on ex, with the universal operators mostly computed as negated duals of
 * existential ones. Fair EG works on state-input pairs through the _si functions and drops the
 * inputs at the end. Operands are borrowed, and a returned BDD is an owned reference that the
 * caller must free.
 */
#include "korvu/core/mc/mcEval.h"

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/dd/dd.h"
#include "korvu/core/mc/BddRef.h"
#include "korvu/core/enc/base/BaseEnc.h"
#include "korvu/core/enc/bdd/BddEnc.h"
#include "korvu/core/fsm/bdd/BddFsm.h"
#include "korvu/core/fsm/bdd/FairnessList.h"
#include "korvu/core/node/node.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/node/node_kinds.h"
#include "korvu/core/node/printers/MasterPrinter.h"
#include "korvu/core/opt/opt.h"
#include "korvu/core/parser/parserInt.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/Logger.h"
#include "korvu/core/wff/wff.h"

namespace {

// Handles gathered once per operator call and passed down by reference. Nothing here is released
// by the struct.
struct Env {
  BddFsm_ptr fsm;
  BddEnc_ptr enc;
  DDMgr_ptr dd;
  KorvuEnv_ptr env;
  OptsHandler_ptr opts;
};

Env env_of(BddFsm_ptr fsm) {
  BddEnc_ptr enc = BddFsm_get_bdd_encoding(fsm);
  KorvuEnv_ptr env = EnvObject_get_environment(ENV_OBJECT(enc));
  return Env{fsm, enc, BddEnc_get_dd_manager(enc), env, node_env_options(env)};
}

using B = BddRef;

// Conjoins with the reachable states when the option asks for it.
bdd_ptr restrict_reach(const Env& e, bdd_ptr b) {
  // Takes over the reference to b: it is either handed back unchanged or freed after the
  // conjunction, so callers must not free what they passed in.
  if (!opt_use_reachable_states(e.opts)) return b;
  B reach(e.dd, BddFsm_get_reachable_states(e.fsm));
  bdd_ptr r = bdd_and(e.dd, b, reach.get());
  bdd_free(e.dd, b);
  return r;
}

// Unlike restrict_reach this borrows f and returns a new reference.
bdd_ptr and_fair(const Env& e, bdd_ptr f) {
  B fair(e.dd, BddFsm_get_fair_states(e.fsm));
  return bdd_and(e.dd, f, fair.get());
}

void log_step(const Env& e, int step, bdd_ptr y) {
  if (get_verbose_level(e.opts) <= 1) return;
  Logger_log(node_env_logger(e.env), "size of Y%d = %g states, %d BDD nodes\n", step,
             BddEnc_count_states_of_bdd(e.enc, y), bdd_size(e.dd, y));
}

// The first line of a fixpoint's log names the formula being evaluated,
// the node recorded for messages.
void log_start(const Env& e, const char* fmt) {
  if (get_verbose_level(e.opts) <= 1) return;
  ErrorMgr_ptr errmgr = node_env_error_mgr(e.env);
  Logger_nlog(node_env_logger(e.env), node_env_wff_printer(e.env), fmt,
              ErrorMgr_get_the_node(errmgr));
}

}  // namespace

// States with a successor in f that is itself fair. Fairness is applied to the target before the
// backward image, so a step into a state with no fair continuation does not count.
bdd_ptr ex(BddFsm_ptr fsm, bdd_ptr f) {
  Env e = env_of(fsm);
  B b(e.dd, restrict_reach(e, and_fair(e, f)));
  return restrict_reach(e, BddFsm_get_backward_image(fsm, b.get()));
}

// Least fixpoint grown from the fair g states backwards through f. If g holds in s2, f in s0 and
// s1, and the path is s0, s1, s2, then y grows as {s2}, {s1, s2}, {s0, s1, s2}.
bdd_ptr eu(BddFsm_ptr fsm, bdd_ptr f, bdd_ptr g) {
  Env e = env_of(fsm);
  log_start(e, "eu: computing fixed point approximations for %N ...\n");
  B y(e.dd, restrict_reach(e, and_fair(e, g)));
  // Holds the states added in the last pass. Taking the pre-image of these alone is enough,
  // because predecessors of older states were added earlier.
  B frontier(e.dd, bdd_dup(y.get()));
  int step = 1;
  while (!bdd_is_false(e.dd, frontier.get())) {
    log_step(e, step++, y.get());
    B pre(e.dd, ex(fsm, frontier.get()));
    B add(e.dd, bdd_and(e.dd, f, pre.get()));
    B grown(e.dd, bdd_or(e.dd, y.get(), add.get()));
    B old_not(e.dd, bdd_not(e.dd, y.get()));
    // Must be computed before y is replaced, since it is the difference between the new and the
    // old set. An empty difference ends the loop.
    frontier.reset(bdd_and(e.dd, grown.get(), old_not.get()));
    y.reset(grown.release());
  }
  return y.release();
}

bdd_ptr ef(BddFsm_ptr fsm, bdd_ptr f) {
  Env e = env_of(fsm);
  B t(e.dd, bdd_true(e.dd));
  return eu(fsm, t.get(), f);
}

// Pairs whose step can lead into the states of si. The inputs of si are quantified away first
// because they belong to the next step, while the weak backward image keeps the inputs of this
// one.
bdd_ptr ex_si(BddFsm_ptr fsm, bdd_ptr si) {
  Env e = env_of(fsm);
  B cube(e.dd, BddEnc_get_input_vars_cube(e.enc));
  B states(e.dd, bdd_forsome(e.dd, si, cube.get()));
  return restrict_reach(e, BddFsm_get_weak_backward_image(fsm, states.get()));
}

// The same frontier scheme as eu, but over state-input pairs and without conjoining the fair
// states: eg_si uses it while it is establishing fairness itself.
bdd_ptr eu_si(BddFsm_ptr fsm, bdd_ptr f, bdd_ptr g) {
  Env e = env_of(fsm);
  B y(e.dd, restrict_reach(e, bdd_dup(g)));
  B frontier(e.dd, bdd_dup(y.get()));
  while (!bdd_is_false(e.dd, frontier.get())) {
    B pre(e.dd, ex_si(fsm, frontier.get()));
    B add(e.dd, bdd_and(e.dd, pre.get(), f));
    B grown(e.dd, bdd_or(e.dd, y.get(), add.get()));
    B old_not(e.dd, bdd_not(e.dd, y.get()));
    frontier.reset(bdd_and(e.dd, grown.get(), old_not.get()));
    y.reset(grown.release());
  }
  return y.release();
}

// Greatest fixpoint of the pairs within g_si that can go on for ever while meeting each justice
// condition again and again. With an empty justice list the inner loop does nothing and this is
// plain EG over pairs.
bdd_ptr eg_si(BddFsm_ptr fsm, bdd_ptr g_si) {
  Env e = env_of(fsm);
  // Over every pair this is the machine's fixpoint of fair pairs, step for
  // step: the machine keeps it, and a witness of EG TRUE (the tableau's
  // counterexample) would otherwise compute it a second time.
  if (bdd_is_true(e.dd, g_si)) return BddFsm_get_fair_states_inputs(fsm);
  B cons(e.dd, BddFsm_get_states_inputs_constraints(fsm, BDD_FSM_DIR_BWD));
  B k(e.dd, restrict_reach(e, bdd_and(e.dd, cons.get(), g_si)));
  B z(e.dd, bdd_true(e.dd));
  JusticeList_ptr justice = BddFsm_get_justice(fsm);
  for (;;) {
    // A borrowed pointer, still valid at the comparison below because z keeps its reference until
    // the reset.
    bdd_ptr start = z.get();
    B zn(e.dd, bdd_dup(z.get()));
    for (FairnessListIterator_ptr it = FairnessList_begin(FAIRNESS_LIST(justice));
         !FairnessListIterator_is_end(it); it = FairnessListIterator_next(it)) {
      B j(e.dd, JusticeList_get_p(justice, it));
      // One pass keeps the pairs that can reach, through k, a pair of z where this condition
      // holds. All conditions are tested against the same z and their results intersected in zn.
      B zj(e.dd, bdd_and(e.dd, z.get(), j.get()));
      B reach(e.dd, eu_si(fsm, k.get(), zj.get()));
      zn.reset(bdd_and(e.dd, zn.get(), reach.get()));
    }
    // A further step into zn is required, so that a pair meeting the conditions now can also meet
    // them again later.
    B pre(e.dd, ex_si(fsm, zn.get()));
    B step(e.dd, bdd_and(e.dd, z.get(), pre.get()));
    bdd_ptr next = bdd_and(e.dd, step.get(), k.get());
    // BDDs are canonical, so equal pointers mean equal sets. The reset must follow the comparison,
    // as it drops the old set.
    const bool same = next == start;
    z.reset(next);
    if (same) break;
  }
  return z.release();
}

// Runs the fixpoint over pairs and then keeps a state if at least one of its inputs survives.
bdd_ptr eg(BddFsm_ptr fsm, bdd_ptr f) {
  Env e = env_of(fsm);
  if (bdd_is_true(e.dd, f)) return BddFsm_get_fair_states(fsm);
  B fairsi(e.dd, BddFsm_get_fair_states_inputs(fsm));
  // Starting inside the fair pairs shrinks the search without losing a solution, as a pair on a
  // fair path is itself fair.
  B g(e.dd, bdd_and(e.dd, fairsi.get(), f));
  B si(e.dd, eg_si(fsm, g.get()));
  B cube(e.dd, BddEnc_get_input_vars_cube(e.enc));
  return bdd_forsome(e.dd, si.get(), cube.get());
}

// A[f U g] fails when g stays false until a state with neither f nor g, or when g stays false for
// ever on a fair path. The result is the complement of those two cases.
bdd_ptr au(BddFsm_ptr fsm, bdd_ptr f, bdd_ptr g) {
  Env e = env_of(fsm);
  B not_f(e.dd, bdd_not(e.dd, f));
  B not_g(e.dd, bdd_not(e.dd, g));
  B both(e.dd, bdd_and(e.dd, not_f.get(), not_g.get()));
  B u(e.dd, eu(fsm, not_g.get(), both.get()));
  B gl(e.dd, eg(fsm, not_g.get()));
  B any(e.dd, bdd_or(e.dd, u.get(), gl.get()));
  return bdd_not(e.dd, any.get());
}

// Bounded until with an existential or universal next step.
static bdd_ptr bounded_until(BddFsm_ptr fsm, bdd_ptr f, bdd_ptr g, int inf, int sup, bool all) {
  Env e = env_of(fsm);
  // An empty or negative window can contain no g, so no state qualifies. ebg answers true for the
  // same window.
  if (sup < inf || inf < 0) return bdd_false(e.dd);
  // The universal step is the dual of ex: no fair successor lies outside y.
  auto next = [&](bdd_ptr y) {
    if (!all) return ex(fsm, y);
    B ny(e.dd, bdd_not(e.dd, y));
    B p(e.dd, ex(fsm, ny.get()));
    return bdd_not(e.dd, p.get());
  };
  log_start(e, all ? "abu: computing fixed point approximations for %N ...\n"
                   : "ebu: computing fixed point approximations for  %N ...\n");
  B y(e.dd, restrict_reach(e, and_fair(e, g)));
  int step = 1;
  // Widens backwards from g, once per step of slack. For the window 1..3 this runs twice, giving g
  // within 0 to 2 steps, and the second loop then puts one mandatory f step in front.
  while (sup > inf) {
    log_step(e, step++, y.get());
    B pre(e.dd, next(y.get()));
    B add(e.dd, bdd_and(e.dd, f, pre.get()));
    bdd_ptr grown = bdd_or(e.dd, y.get(), add.get());
    const bool same = grown == y.get();
    y.reset(grown);
    --sup;
    // At a fixpoint the remaining widening passes would add nothing.
    if (same) break;
  }
  // Here y is replaced and not enlarged: the states before the window must satisfy f and may not
  // count an early g as success.
  for (int k = 0; k < inf; ++k) {
    B pre(e.dd, next(y.get()));
    bdd_ptr n = bdd_and(e.dd, f, pre.get());
    const bool same = n == y.get();
    y.reset(n);
    if (same) break;
  }
  return y.release();
}

bdd_ptr ebu(BddFsm_ptr fsm, bdd_ptr f, bdd_ptr g, int inf, int sup) {
  return bounded_until(fsm, f, g, inf, sup, false);
}

bdd_ptr abu(BddFsm_ptr fsm, bdd_ptr f, bdd_ptr g, int inf, int sup) {
  return bounded_until(fsm, f, g, inf, sup, true);
}

bdd_ptr ebf(BddFsm_ptr fsm, bdd_ptr g, int inf, int sup) {
  Env e = env_of(fsm);
  B t(e.dd, bdd_true(e.dd));
  return ebu(fsm, t.get(), g, inf, sup);
}

// For the window 1..3, the first loop intersects twice, leaving states where g can hold for three
// consecutive states, and the second moves back one unconstrained step.
bdd_ptr ebg(BddFsm_ptr fsm, bdd_ptr g, int inf, int sup) {
  Env e = env_of(fsm);
  if (sup < inf || inf < 0) return bdd_true(e.dd);
  log_start(e, "ebg: computing fixed point approximations for %N ...\n");
  B y(e.dd, restrict_reach(e, and_fair(e, g)));
  int step = 1;
  while (sup > inf) {
    log_step(e, step++, y.get());
    B pre(e.dd, ex(fsm, y.get()));
    // The set can only shrink, because a state must stay in y and also have a successor there.
    bdd_ptr n = bdd_and(e.dd, y.get(), pre.get());
    const bool same = n == y.get();
    y.reset(n);
    --sup;
    if (same) break;
  }
  for (int k = 0; k < inf; ++k) {
    bdd_ptr n = ex(fsm, y.get());
    const bool same = n == y.get();
    y.reset(n);
    if (same) break;
  }
  return y.release();
}

static bdd_ptr eval(const Env& e, node_ptr n, node_ptr ctx);

static bdd_ptr leaf(const Env& e, node_ptr n, node_ptr ctx) {
  // A null result is reported as an error here, so callers need no check of their own.
  bdd_ptr r = BddEnc_expr_to_bdd(e.enc, n, ctx);
  if (r == nullptr) {
    ErrorMgr_rpterr(node_env_error_mgr(e.env),
                    "eval_ctl_spec: res = NULL after a call to \"eval\".");
  }
  return r;
}

static void range(const Env& e, node_ptr r, node_ptr ctx, int* inf, int* sup) {
  *inf = BddEnc_eval_num(e.enc, car(r), ctx);
  *sup = BddEnc_eval_num(e.enc, cdr(r), ctx);
}

// Dispatches on the operator, with operands evaluated first and held by BddRef so that they are
// released on return or exception.
static bdd_ptr eval_node(const Env& e, node_ptr n, node_ptr ctx) {
  SymbTable_ptr st = BaseEnc_get_symb_table(BASE_ENC(e.enc));
  // A wholly propositional subtree goes to the encoder in one piece, so the Boolean cases below
  // see formulas that contain a temporal operator.
  if (Wff_is_propositional(st, n, ctx, false)) return leaf(e, n, ctx);
  ErrorMgr_ptr errmgr = node_env_error_mgr(e.env);
  DDMgr_ptr dd = e.dd;
  const int kind = node_get_type(n);
  auto unary = [&]() { return B(dd, eval(e, car(n), ctx)); };
  switch (kind) {
    case CONTEXT:
      return eval(e, cdr(n), car(n));
    case AND:
    case OR:
    case XOR:
    case IMPLIES:
    case IFF:
    case XNOR: {
      B l(dd, eval(e, car(n), ctx));
      B r(dd, eval(e, cdr(n), ctx));
      // Set after the operands are evaluated, since nested evaluation records its own nodes.
      // Messages and fixpoint logs then name this operator.
      ErrorMgr_set_the_node(errmgr, n);
      switch (kind) {
        case AND:
          return bdd_and(dd, l.get(), r.get());
        case OR:
          return bdd_or(dd, l.get(), r.get());
        case XOR:
          return bdd_xor(dd, l.get(), r.get());
        case IMPLIES: {
          B nl(dd, bdd_not(dd, l.get()));
          return bdd_or(dd, nl.get(), r.get());
        }
        case IFF: {
          B x(dd, bdd_xor(dd, l.get(), r.get()));
          return bdd_not(dd, x.get());
        }
        default: {
          // XNOR, the one kind left here: exclusive or with one side negated equals IFF.
          B nr(dd, bdd_not(dd, r.get()));
          return bdd_xor(dd, l.get(), nr.get());
        }
      }
    }
    case NOT: {
      B f = unary();
      return bdd_not(dd, f.get());
    }
    case EX: {
      B f = unary();
      ErrorMgr_set_the_node(errmgr, n);
      return ex(e.fsm, f.get());
    }
    case AX:
    case AF:
    case AG: {
      B f = unary();
      ErrorMgr_set_the_node(errmgr, n);
      // AX f is not EX not f, AF f is not EG not f, and AG f is not EF not f.
      B nf(dd, bdd_not(dd, f.get()));
      B r(dd, kind == AX   ? ex(e.fsm, nf.get())
              : kind == AF ? eg(e.fsm, nf.get())
                           : ef(e.fsm, nf.get()));
      return bdd_not(dd, r.get());
    }
    case EF: {
      B f = unary();
      ErrorMgr_set_the_node(errmgr, n);
      return ef(e.fsm, f.get());
    }
    case EG: {
      B f = unary();
      ErrorMgr_set_the_node(errmgr, n);
      return eg(e.fsm, f.get());
    }
    case EU:
    case AU: {
      B f(dd, eval(e, car(n), ctx));
      B g(dd, eval(e, cdr(n), ctx));
      ErrorMgr_set_the_node(errmgr, n);
      return kind == EU ? eu(e.fsm, f.get(), g.get()) : au(e.fsm, f.get(), g.get());
    }
    case EBU:
    case ABU: {
      // The operands hang under car(n) as a pair, and cdr(n) holds the window bounds.
      B f(dd, eval(e, car(car(n)), ctx));
      B g(dd, eval(e, cdr(car(n)), ctx));
      int inf, sup;
      range(e, cdr(n), ctx, &inf, &sup);
      ErrorMgr_set_the_node(errmgr, n);
      return kind == EBU ? ebu(e.fsm, f.get(), g.get(), inf, sup)
                         : abu(e.fsm, f.get(), g.get(), inf, sup);
    }
    case EBF:
    case EBG:
    case ABF:
    case ABG: {
      B f = unary();
      int inf, sup;
      range(e, cdr(n), ctx, &inf, &sup);
      ErrorMgr_set_the_node(errmgr, n);
      if (kind == EBF) return ebf(e.fsm, f.get(), inf, sup);
      if (kind == EBG) return ebg(e.fsm, f.get(), inf, sup);
      // ABF is the negation of EBG of not f, and ABG the negation of EBF of not f, over the same
      // window. An empty window thus gives false for ABF and true for ABG.
      B nf(dd, bdd_not(dd, f.get()));
      B r(dd, kind == ABF ? ebg(e.fsm, nf.get(), inf, sup) : ebf(e.fsm, nf.get(), inf, sup));
      return bdd_not(dd, r.get());
    }
    default:
      return leaf(e, n, ctx);
  }
}

static bdd_ptr eval(const Env& e, node_ptr n, node_ptr ctx) {
  // A missing formula counts as true.
  if (n == nullptr) return bdd_true(e.dd);
  // The global line number follows the subformula for error messages and is put back on normal
  // return and on exception alike.
  const int saved = korvu_yylineno;
  korvu_yylineno = node_get_lineno(n);
  bdd_ptr r;
  try {
    r = eval_node(e, n, ctx);
  } catch (...) {
    korvu_yylineno = saved;
    throw;
  }
  korvu_yylineno = saved;
  return r;
}

bdd_ptr eval_ctl_spec(BddFsm_ptr fsm, BddEnc_ptr, node_ptr n, node_ptr context) {
  Env e = env_of(fsm);
  return eval(e, n, context);
}

// Mirrors the shape of the formula list, replacing a formula by a BDD node that holds one owned
// reference. Release them with free_formula_list.
node_ptr eval_formula_list(BddFsm_ptr fsm, BddEnc_ptr enc, node_ptr nodes, node_ptr context) {
  if (nodes == nullptr) return nullptr;
  KorvuEnv_ptr env = EnvObject_get_environment(ENV_OBJECT(enc));
  NodeMgr_ptr mgr = node_env_node_mgr(env);
  if (node_get_type(nodes) == CONS) {
    return NodeMgr_find_node(mgr, CONS, eval_formula_list(fsm, enc, car(nodes), context),
                             eval_formula_list(fsm, enc, cdr(nodes), context));
  }
  return NodeMgr_find_node(
      mgr, BDD, reinterpret_cast<node_ptr>(eval_ctl_spec(fsm, enc, nodes, context)), nullptr);
}

void free_formula_list(DDMgr_ptr dd, node_ptr list) {
  if (list == nullptr) return;
  if (node_get_type(list) == CONS) {
    free_formula_list(dd, car(list));
    free_formula_list(dd, cdr(list));
    return;
  }
  // Gives back the BDD reference but leaves the list nodes alone, as they come from
  // NodeMgr_find_node.
  bdd_free(dd, reinterpret_cast<bdd_ptr>(car(list)));
}
