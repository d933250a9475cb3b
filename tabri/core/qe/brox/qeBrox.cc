/*
 * Eliminates existential quantifiers with the SMT solver in one of two ways: it asserts the body
 * and enumerates models as cubes over the variables to keep, or it lets the solver's own procedure
 * remove the quantified variables from the term. Qe_Brox_quantifier_elimination and Qe_Brox_allsmt
 * work out the variable sets and whether the formula is timed, then call eliminate inside
 * with_encoder, which gives each call a fresh encoder. The functions that take an encoder work
 * directly on the caller's one. A failed elimination or enumeration ends in an error exit, not in
 * a null result.
 */
#include "tabri/core/qe/brox/qeBrox.h"

#include <vector>

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/enc/base/BaseEnc.h"
#include "korvu/core/enc/bdd/BddEnc.h"
#include "korvu/core/enc/enc_env.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/opt/OptsHandler.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/NodeList.h"
#include "korvu/core/utils/StreamMgr.h"
#include "korvu/core/wff/ExprMgr.h"
#include "korvu/core/wff/wff_env.h"
#include "tabri/core/qe/qe.h"
#include "tabri/core/qe/qeOpt.h"
#include "tabri/core/qe/utils/AprobWalkers.h"
#include "tabri/core/qe/utils/OwnedSet.h"
#include "tabri/core/qe/utils/qeTimers.h"
#include "tabri/core/quendle/enc/BroxEnc.h"
#include "tabri/core/quendle/models/quendleModels.h"

namespace {

const char kCubeTimer[] = "qe_brox_mtimer_cubes";

KorvuEnv_ptr env_of_enc(BroxEnc_ptr enc) {
  return node_env_of(BroxEnc_get_bdd_enc(enc));
}

BroxEnc_ptr create_encoder(KorvuEnv_ptr env) {
  BroxEnc_ptr enc = BroxEnc_create(enc_env_bdd_encoder(env), true);
  qe_commit_language(env, BASE_ENC(enc));
  return enc;
}

struct AllsmtData {
  KorvuEnv_ptr env;
  // The disjunction of the cubes seen so far. It starts as FALSE, so a formula without models
  // gives FALSE.
  node_ptr acc;
};

int allsmt_callback(NodeList_ptr literals, void* user) {
  auto* data = static_cast<AllsmtData*>(user);
  Qe_utils_lap_mtimer(data->env, kCubeTimer);
  ExprMgr_ptr exprs = wff_env_expr_mgr(data->env);
  node_ptr cube = nullptr;
  NODE_LIST_FOREACH(literals, it) {
    node_ptr lit = NodeList_get_elem_at(literals, it);
    cube = cube == nullptr ? lit : ExprMgr_and(exprs, cube, lit);
  }
  // A cube without literals restricts nothing, so it counts as TRUE.
  if (cube == nullptr) cube = ExprMgr_true(exprs);
  // The cubes (a, !b) and (b) build up (FALSE | (a & !b)) | b.
  data->acc = ExprMgr_or(exprs, data->acc, cube);
  return 1;
}

// Expects the formula to be asserted in the encoder already: eliminate does this, and direct
// callers of the two public wrappers must do it themselves.
node_ptr allsmt(BroxEnc_ptr enc, Set_t projection, bool timed) {
  KorvuEnv_ptr env = env_of_enc(enc);
  ExprMgr_ptr exprs = wff_env_expr_mgr(env);
  // With no variable to keep there are no cubes to form, so the answer is a constant found by one
  // satisfiability check.
  if (Set_IsEmpty(projection)) {
    return BroxEnc_solve(enc) == 1 ? ExprMgr_true(exprs) : ExprMgr_false(exprs);
  }
  AllsmtData data{env, ExprMgr_false(exprs)};
  // What the enumeration adds to the solver is dropped again by the matching pop, while the
  // formula asserted earlier stays. The pop comes before the result is examined, so it also
  // happens when the enumeration failed.
  BroxEnc_push_backtrack_point(enc);
  Qe_utils_start_mtimer(env, kCubeTimer);
  const int res = timed ? Brox_timed_all_sat(enc, projection, allsmt_callback, &data)
                        : Brox_untimed_all_sat(enc, projection, allsmt_callback, &data);
  Qe_utils_stop_mtimer(env, kCubeTimer);
  BroxEnc_pop_backtrack_point(enc);
  // An enumeration the solver could not complete gives TRUE, which
  // over-approximates every projection. One that failed has no answer: the
  // cubes found so far would pass an under-approximation off as the result.
  if (res == -2) return ExprMgr_true(exprs);
  if (res == -1) {
    StreamMgr_print_error(node_env_streams(env),
                          "Error: the enumeration of the models failed: %s\n",
                          brox_last_error_message(BroxEnc_get_environment(enc)));
    ErrorMgr_korvu_exit(node_env_error_mgr(env), 1);
  }
  return data.acc;
}

// The solver's elimination of vars from formula. A failure ends the
// command: there is no formula to hand back.
brox_term exist_elim(BroxEnc_ptr enc, node_ptr formula, Set_t vars, QeBroxOptions opts) {
  KorvuEnv_ptr env = env_of_enc(enc);
  brox_term term = BroxEnc_expr_to_term(enc, formula);
  std::vector<brox_term> terms;
  for (Set_Iterator_t it = Set_GetFirstIter(vars); !Set_IsEndIter(it); it = Set_GetNextIter(it)) {
    node_ptr v = static_cast<node_ptr>(Set_GetMember(vars, it));
    // The encoder wants the bare variable and its time separately. An ATTIME node carries its
    // time, NEXT means 1 and a plain variable 0: next(x) becomes x with time 1, and x at time 3
    // becomes x with time 3.
    int time = 0;
    if (node_get_type(v) == ATTIME) {
      time = ExprMgr_attime_get_time(wff_env_expr_mgr(env), v);
      v = ExprMgr_attime_get_untimed(wff_env_expr_mgr(env), v);
    } else if (node_get_type(v) == NEXT) {
      time = 1;
      v = car(v);
    }
    NodeList_ptr one = NodeList_create();
    NodeList_append(one, v);
    // The encoder answers with a list, so one variable can lead to several terms or to none; all
    // of them get the same time.
    NodeList_ptr encodable = BroxEnc_get_encodable_vars(enc, one);
    NodeList_destroy(one);
    NODE_LIST_FOREACH(encodable, jt) {
      // The variables of this time step have to exist before a term for one of them is requested.
      BroxEnc_allocates_vars_upto_time(enc, time);
      terms.push_back(BroxEnc_term_from_timed_var(enc, NodeList_get_elem_at(encodable, jt), time));
    }
    NodeList_destroy(encodable);
  }
  // The check in eliminate does not cover this path alone, since the timed and untimed wrappers
  // can be called directly with other options.
  if (opts.algorithm != QE_BROX_FM && opts.algorithm != QE_BROX_LW) {
    qe_error_unsupported(env, "exist_elim", opts.algorithm);
  }
  brox_exist_elim_options o{opts.toplevel_propagation ? 1 : 0, opts.boolean_simplifications ? 1 : 0,
                            opts.remove_redundant_constraints ? 1 : 0};
  brox_env solver = BroxEnc_get_environment(enc);
  brox_term result = brox_exist_elim(solver, term, terms.data(), terms.size(), opts.algorithm, o);
  // A null repr is the solver's sign of failure. The message can be null as well, hence the
  // fallback text.
  if (result.repr == nullptr) {
    const char* message = brox_last_error_message(solver);
    StreamMgr_print_error(node_env_streams(env), "Error: quantifier elimination failed: %s\n",
                          message != nullptr ? message : "no result");
    ErrorMgr_korvu_exit(node_env_error_mgr(env), 1);
  }
  return result;
}

// Each algorithm reads only one of the two sets: enumeration keeps free and ignores vars,
// elimination removes vars and ignores free. Callers may therefore leave the other set empty.
node_ptr eliminate(QeBroxOptions opts, KorvuEnv_ptr env, BroxEnc_ptr enc, node_ptr body, Set_t vars,
                   Set_t free, bool timed) {
  if (opts.algorithm == QE_BROX_ALLSMT) {
    // The assertion is not taken back here; for calls made through with_encoder it disappears with
    // the encoder.
    BroxEnc_assert_expr(enc, body);
    return timed ? Qe_Brox_timed_allsmt(enc, free) : Qe_Brox_untimed_allsmt(enc, free);
  }
  if (opts.algorithm == QE_BROX_FM || opts.algorithm == QE_BROX_LW) {
    return timed ? Qe_Brox_timed_exist_elim(enc, body, vars, opts)
                 : Qe_Brox_untimed_exist_elim(enc, body, vars, opts);
  }
  qe_error_unsupported(env, "Qe_Brox_quantifier_elimination", opts.algorithm);
}

// Runs work with a fresh encoder that is destroyed whatever happens.
template <typename Work>
node_ptr with_encoder(KorvuEnv_ptr env, Work&& work) {
  BroxEnc_ptr enc = create_encoder(env);
  node_ptr result = nullptr;
  // An error raised inside work is caught here so that the encoder is destroyed before the command
  // ends. On success the result is an expression node, not a solver term, so it can be used after
  // the encoder is gone.
  const bool completed = ErrorMgr_protect(node_env_error_mgr(env), [&] { result = work(enc); });
  BroxEnc_destroy(enc);
  if (!completed) ErrorMgr_korvu_exit(node_env_error_mgr(env), 1);
  return result;
}

}  // namespace

node_ptr Qe_Brox_quantifier_elimination(QeBroxOptions opts, KorvuEnv_ptr env, node_ptr formula) {
  const bool timed = ExprMgr_is_timed(wff_env_expr_mgr(env), formula, nullptr);
  return with_encoder(env, [&](BroxEnc_ptr enc) {
    // The formula is a pair of the quantified variables and the body. Enumeration needs the
    // variables that remain free in the whole pair, while elimination needs the quantified ones
    // from its car.
    OwnedSet free{opts.algorithm == QE_BROX_ALLSMT ? qe_get_free_variables(env, formula)
                                                   : Set_MakeEmpty()};
    OwnedSet vars{opts.algorithm == QE_BROX_ALLSMT ? Set_MakeEmpty() : Set_Make(car(formula))};
    return eliminate(opts, env, enc, cdr(formula), vars.set, free.set, timed);
  });
}

bdd_ptr Qe_Brox_allsmt(QeBroxOptions opts, KorvuEnv_ptr env, Set_t projection, node_ptr formula) {
  const bool timed = ExprMgr_is_timed(wff_env_expr_mgr(env), formula, nullptr);
  node_ptr result = with_encoder(env, [&](BroxEnc_ptr enc) {
    OwnedSet vars{Set_MakeEmpty()};
    if (opts.algorithm != QE_BROX_ALLSMT) {
      // Elimination needs the complement of the projection: for a formula over a, b and c with
      // projection a, it removes b and c.
      vars.set = Set_Difference(qe_get_variables(env, formula), projection);
    }
    return eliminate(opts, env, enc, formula, vars.set, projection, timed);
  });
  return BddEnc_expr_to_bdd(enc_env_bdd_encoder(env), result, nullptr);
}

node_ptr Qe_Brox_untimed_allsmt(BroxEnc_ptr enc, Set_t projection) {
  return allsmt(enc, projection, false);
}

node_ptr Qe_Brox_timed_allsmt(BroxEnc_ptr enc, Set_t projection) {
  return allsmt(enc, projection, true);
}

// The untimed and timed versions share exist_elim and differ only in how the resulting term is
// turned back into an expression.
node_ptr Qe_Brox_untimed_exist_elim(BroxEnc_ptr enc, node_ptr formula, Set_t vars,
                                    QeBroxOptions opts) {
  return BroxEnc_term_to_untimed_expr_optimized(enc, exist_elim(enc, formula, vars, opts));
}

node_ptr Qe_Brox_timed_exist_elim(BroxEnc_ptr enc, node_ptr formula, Set_t vars,
                                  QeBroxOptions opts) {
  return BroxEnc_term_to_timed_expr(enc, exist_elim(enc, formula, vars, opts));
}

QeBroxOptions Qe_Brox_get_opts(OptsHandler_ptr opts) {
  return {OptsHandler_get_enum_option_value(opts, QE_OPT_BROX_ENGINE),
          OptsHandler_get_bool_option_value(opts, QE_OPT_BROX_TOPLEVEL),
          OptsHandler_get_bool_option_value(opts, QE_OPT_BROX_BOOLEAN_SIMPLIFICATIONS),
          OptsHandler_get_bool_option_value(opts, QE_OPT_BROX_REMOVE_REDUNDANT)};
}

QeBroxOptions Qe_Brox_get_default(OptsHandler_ptr) {
  // The three flags are read only by exist_elim, so they have no effect on the enumeration chosen
  // here.
  return {QE_BROX_ALLSMT, false, false, false};
}

void qe_brox_init_benchmark(KorvuEnv_ptr env) {
  // Creates the timer that allsmt starts, laps for each cube and stops, always by this name.
  Qe_utils_init_mtimer(env, kCubeTimer);
}

void qe_brox_quit_benchmark(KorvuEnv_ptr env) {
  Qe_utils_quit_mtimer(env, kCubeTimer);
}

void Qe_Brox_print_benchmark(KorvuEnv_ptr env, FILE* out) {
  Qe_utils_print_mtimer(env, kCubeTimer, out);
}
