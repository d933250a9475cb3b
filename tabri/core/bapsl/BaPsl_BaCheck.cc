// The rounds of a satisfiability check over the prime implicants of the
// Boolean abstraction, and the whole-formula search.
#include <climits>
#include <initializer_list>

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/compile/FlatHierarchy.h"
#include "korvu/core/compile/compile_env.h"
#include "korvu/core/dd/dd.h"
#include "korvu/core/enc/bdd/BddEnc.h"
#include "korvu/core/fsm/bdd/BddFsm.h"
#include "korvu/core/node/node.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/node/node_kinds.h"
#include "korvu/core/opt/opt.h"
#include "korvu/core/parser/psl/pslNode.h"
#include "korvu/core/utils/Logger.h"
#include "korvu/core/utils/StreamMgr.h"
#include "korvu/core/wff/ExprMgr.h"
#include "korvu/core/wff/wff_env.h"
#include "tabri/core/bapsl/BaPsl.h"
#include "tabri/core/bapsl/BaPsl_Ba_private.h"
#include "tabri/core/bapsl/BaPsl_BaSearch.h"

namespace {

// Gives the qualified name under which the atom was declared; the bare atom is only the key of the
// lists and maps.
node_ptr atom_var(BaPsl_Ba_ptr self, node_ptr atom) {
  return NodeMgr_find_node(node_env_node_mgr(bapsl_ba_env(self)), DOT, car(self->formula), atom);
}

// Visits the SAT atoms before the theory atoms, each list in order of creation. Lists that do not
// exist yet are skipped.
template <typename Visit>
void for_each_atom(BaPsl_Ba_ptr self, Visit visit) {
  for (lsList list : {self->ba_sat_atoms, self->ba_theory_atoms}) {
    if (list == nullptr) continue;
    lsGen gen = lsStart(list);
    lsGeneric atom;
    while (lsNext(gen, &atom, nullptr) == LS_OK) visit(static_cast<node_ptr>(atom));
    lsFinish(gen);
  }
}

// The abstraction with the PSL spellings of the connectives replaced by the
// core's, which the BDD encoding reads.
node_ptr core_connectives(NodeMgr_ptr nm, node_ptr e) {
  // Reached for the missing second operand of a negation.
  if (e == nullptr) return e;
  int kind = node_get_type(e);
  switch (kind) {
    case PSL_TILDE:
      kind = NOT;
      break;
    case PSL_OR:
    case PSL_WORD_OR:
      kind = OR;
      break;
    case PSL_AND:
      kind = AND;
      break;
    case PSL_CARET:
      kind = XOR;
      break;
    case NOT:
    case AND:
    case OR:
    case XOR:
    case IMPLIES:
    case IFF:
      break;
    default:
      // Atoms, constants and constant comparisons end the recursion and are kept as they are.
      return e;
  }
  return NodeMgr_find_node(nm, kind, core_connectives(nm, car(e)), core_connectives(nm, cdr(e)));
}

// Builds the conjunction of all atom variables, which serves as a variable set. Without atoms it
// is the constant true, the empty set. The caller frees it.
bdd_ptr atoms_cube(BaPsl_Ba_ptr self) {
  DDMgr_ptr dd = self->dd_manager;
  bdd_ptr cube = bdd_true(dd);
  for_each_atom(self, [&](node_ptr atom) {
    bdd_ptr v = BddEnc_expr_to_bdd(self->bdd_enc, atom_var(self, atom), nullptr);
    bdd_and_accumulate(dd, &cube, v);
    bdd_free(dd, v);
  });
  return cube;
}

// f with every variable but the atoms quantified out.
bdd_ptr project_on_atoms(BaPsl_Ba_ptr self, bdd_ptr f) {
  DDMgr_ptr dd = self->dd_manager;
  bdd_ptr support = bdd_support(dd, f);
  bdd_ptr atoms = atoms_cube(self);
  // The variables of f that are not atoms, which are the ones to quantify. Atoms that f does not
  // mention make no difference.
  bdd_ptr others = bdd_cube_diff(dd, support, atoms);
  bdd_ptr r = bdd_forsome(dd, f, others);
  bdd_free(dd, support);
  bdd_free(dd, atoms);
  bdd_free(dd, others);
  return r;
}

// Replaces *from by *from AND NOT pi and leaves pi to the caller. Taking a out of a OR b leaves
// NOT a AND b: assignments that pi shares with other implicants go too.
void remove_cube(DDMgr_ptr dd, bdd_ptr* from, bdd_ptr pi) {
  bdd_ptr not_pi = bdd_not(dd, pi);
  bdd_and_accumulate(dd, from, not_pi);
  bdd_free(dd, not_pi);
}

// Prints the literals on the error stream, a 0 in the pair as a leading minus: the pairs (c, 0),
// (a, 1) come out as "-c, a, ".
void log_pairs(BaPsl_Ba_ptr self, node_ptr pairs) {
  KorvuEnv_ptr env = bapsl_ba_env(self);
  BaPslTrace trace(env, "bapsl_ba_print_ba_listpairs", true);
  StreamMgr_ptr streams = node_env_streams(env);
  for (node_ptr p = pairs; p != nullptr; p = cdr(p)) {
    if (node_get_int(cdr(car(p))) == 0) StreamMgr_print_error(streams, "-");
    StreamMgr_nprint_error(streams, node_env_wff_printer(env), "%N, ", car(car(p)));
  }
}

// The search of one formula under the settings of the check; 0 decided
// (*out set), 1 undecided within the bound, -1 ended by a budget or a
// failure of the solver.
struct Searcher {
  BaPsl_Ba_ptr self;
  bool use_bdd;
  BaPslSearchSettings settings;

  int run(node_ptr f, bdd_ptr* out, node_ptr pairs, bool with_atoms, bool assume, int k) {
    // The BDD search knows no bound, so it either decides or fails. The pairs, the two flags and k
    // matter to the SAT search only.
    if (use_bdd) return bapsl_ba_compute_fair_states_pi_bdds(self, f, out, settings) == 0 ? 0 : -1;
    // INT_MAX as k stands for no bound. Callers that pass it therefore never see status 1 and need
    // to tell only 0 from -1.
    const int status =
        bapsl_ba_compute_fair_states_pi_sat(self, f, out, with_atoms, pairs, assume, settings, k);
    if (status == 0) return 0;
    // An unbounded search that stops undecided did so by its budget.
    return status == 1 && k != INT_MAX ? 1 : -1;
  }
};

// With the forward Emerson-Lei algorithm and no compassion, the BDD
// searches run with the options that algorithm needs; the caller's come
// back however the check ends.
struct ForwardOptions {
  KorvuEnv_ptr env;
  void* saved = nullptr;
  ForwardOptions(KorvuEnv_ptr e, bool use_bdd) : env(e) {
    // A flat hierarchy that is not there counts as one without compassion.
    auto* fh = compile_env_flat_hierarchy(env);
    if (use_bdd && (fh == nullptr || FlatHierarchy_get_compassion(fh) == nullptr) &&
        get_oreg_justice_emptiness_bdd_algorithm(node_env_options(env)) ==
            BDD_OREG_JUSTICE_EMPTINESS_BDD_ALGORITHM_EL_FWD) {
      saved = Bdd_elfwd_check_set_and_save_options(env, BDD_ELFWD_OPT_ALL);
    }
  }
  ~ForwardOptions() {
    // A null pointer means the options were never switched, so there is nothing to put back.
    if (saved != nullptr) Bdd_elfwd_restore_options(env, BDD_ELFWD_OPT_ALL, saved);
  }
};

void flush(KorvuEnv_ptr env) {
  StreamMgr_flush_streams(node_env_streams(env));
}

// Counts over as many variables as there are atoms, so b must not depend on others. With three
// atoms, a OR b holds in 6 of the 8 assignments.
double minterms(BaPsl_Ba_ptr self, bdd_ptr b) {
  return bdd_count_minterm(self->dd_manager, b, self->atom_counter);
}

void log_verdict(KorvuEnv_ptr env, int result, int examined, int originally) {
  const int verbose = get_verbose_level(node_env_options(env));
  if (result < 0) {
    BaPsl_Log(env, 0, "The satisfiability of the formula is unknown.\n\n\n");
    return;
  }
  const char* word = result == 1 ? "satisfiable" : "unsatisfiable";
  // The original number of implicants is computed only from this verbosity on; below it the value
  // is -1 and must not be printed. Both thresholds have to move together.
  if (verbose >= 3) {
    BaPsl_Log(env, 3,
              "The formula is %s after looking at %d out of originally %d prime implicants.\n\n\n",
              word, examined, originally);
  } else if (verbose >= 1) {
    BaPsl_Log(env, 1, "The formula is %s after looking at %d prime implicants.\n\n\n", word,
              examined);
  } else {
    BaPsl_Log(env, 0, "The formula is %s.\n\n\n", word);
  }
}

// Both arrays grow in step, so one index names the same implicant in each; the statistics depend
// on that.
void record(BaPsl_Ba_ptr self, node_ptr pairs, node_ptr psl) {
  if (self->ba_prime_implicants == nullptr) {
    self->ba_prime_implicants = array_alloc(node_ptr, 0);
    self->psl_prime_implicants = array_alloc(node_ptr, 0);
  }
  array_insert_last(node_ptr, self->ba_prime_implicants, pairs);
  array_insert_last(node_ptr, self->psl_prime_implicants, psl);
}

// Under the universal quantifier the formula searched is the negated property, so a satisfiable
// result means that a counterexample exists.
void note_no_counterexample(KorvuEnv_ptr env, bool use_bdd, int result, bool universal) {
  // The fair-state search of the BDD route keeps no path to show.
  if (use_bdd && result == 1 && universal && opt_counter_examples(node_env_options(env))) {
    BaPsl_Log(env, 0, "No counterexample: the BDD search builds none.\n\n");
  }
}

}  // namespace

// Reads the literals of a cube by testing each atom both ways. For the cube a AND NOT c over the
// atoms a, b, c, only a = 1 and c = 0 are possible while b can be either, so b is left out. New
// pairs go to the front, which gives (c, 0), (a, 1).
node_ptr bapsl_ba_convert_pi_bdd_to_listpairs(BaPsl_Ba_ptr self, bdd_ptr cube) {
  KorvuEnv_ptr env = bapsl_ba_env(self);
  BaPslTrace trace(env, "bapsl_ba_convert_pi_bdd_to_listpairs", true);
  NodeMgr_ptr nm = node_env_node_mgr(env);
  ExprMgr_ptr exprs = wff_env_expr_mgr(env);
  DDMgr_ptr dd = self->dd_manager;
  node_ptr list = nullptr;
  for_each_atom(self, [&](node_ptr atom) {
    bdd_ptr v = BddEnc_expr_to_bdd(self->bdd_enc, atom_var(self, atom), nullptr);
    bdd_ptr not_v = bdd_not(dd, v);
    bdd_ptr with = bdd_and(dd, cube, v);
    bdd_ptr without = bdd_and(dd, cube, not_v);
    const bool can_be_1 = !bdd_is_false(dd, with);
    const bool can_be_0 = !bdd_is_false(dd, without);
    // The two are equal when the atom is free, and also when the cube is false and admits neither
    // value. A false cube therefore yields an empty list, just as the true cube does.
    if (can_be_1 != can_be_0) {
      node_ptr pair = NodeMgr_find_node(nm, COLON, atom, ExprMgr_number(exprs, can_be_1 ? 1 : 0));
      list = NodeMgr_find_node(nm, CONS, pair, list);
    }
    bdd_free(dd, v);
    bdd_free(dd, not_v);
    bdd_free(dd, with);
    bdd_free(dd, without);
  });
  return list;
}

// Turns the pairs back into a conjunction of subformulas. The list (c, 0), (a, 1) gives A AND NOT
// C, where A and C are the subformulas behind the atoms. With with_atoms set it gives (a -> A) AND
// (NOT c -> NOT C), which ties the atom variables to their meaning, so that the fair states found
// also speak about the atoms.
node_ptr bapsl_ba_convert_pi_listpairs_to_pslnode(BaPsl_Ba_ptr self, node_ptr pairs,
                                                  bool with_atoms) {
  KorvuEnv_ptr env = bapsl_ba_env(self);
  BaPslTrace trace(env, "bapsl_ba_convert_pi_listpairs_to_pslnode", true);
  NodeMgr_ptr nm = node_env_node_mgr(env);
  node_ptr formula = nullptr;
  for (node_ptr p = pairs; p != nullptr; p = cdr(p)) {
    node_ptr atom = car(car(p));
    const bool positive = node_get_int(cdr(car(p))) == 1;
    node_ptr sub = static_cast<node_ptr>(find_assoc(self->ba_map_atom_expr, atom));
    if (!positive) sub = NodeMgr_find_node(nm, NOT, sub, nullptr);
    node_ptr item = sub;
    if (with_atoms) {
      node_ptr var = atom_var(self, atom);
      node_ptr literal = positive ? var : NodeMgr_find_node(nm, NOT, var, nullptr);
      item = NodeMgr_find_node(nm, IMPLIES, literal, sub);
    }
    formula = formula == nullptr ? item : NodeMgr_find_node(nm, AND, item, formula);
  }
  // An empty list constrains nothing, so it stands for true.
  if (formula == nullptr) formula = psl_node_make_true(nm);
  return NodeMgr_find_node(nm, CONTEXT, car(self->formula), formula);
}

// Works in three steps, each of which can settle the result: a constant abstraction, the literals
// shared by all prime implicants, and then rounds over the implicants with a growing bound. The
// abstraction must have been generated before. One satisfiable implicant is enough for the answer
// 1, whereas 0 needs every candidate ruled out.
int BaPsl_Ba_check(BaPsl_Ba_ptr self, bool use_bdd, bool feedback, bool date07, bool normalise,
                   bool ltl_modules, bool autlib) {
  KorvuEnv_ptr env = bapsl_ba_env(self);
  BaPslTrace trace(env, "BaPsl_Ba_check", false);
  NodeMgr_ptr nm = node_env_node_mgr(env);
  DDMgr_ptr dd = self->dd_manager;
  const int verbose = get_verbose_level(node_env_options(env));
  Searcher search{self, use_bdd, {date07, normalise, ltl_modules, autlib}};
  ForwardOptions forward(env, use_bdd);

  bdd_ptr A = BddEnc_expr_to_bdd(self->bdd_enc, core_connectives(nm, cdr(self->ba_formula)),
                                 car(self->ba_formula));
  int originally = -1;
  if (verbose >= 3) {
    // Enumerating all primes can be costly and serves only the log, so it is done at high
    // verbosity alone.
    array_t* primes = bdd_compute_primes(dd, A);
    originally = array_n(primes);
    for (int i = 0; i < array_n(primes); ++i) bdd_free(dd, array_fetch(bdd_ptr, primes, i));
    array_free(primes);
    BaPsl_Log(env, 3, "The Boolean abstraction is covered by %d prime implicant(s).\n\n",
              originally);
  }
  const double total = minterms(self, A);
  BaPsl_Log(env, 1, "The Boolean abstraction is covered by %f minterm(s).\n\n", total);
  // The fewest minterms seen remaining so far; it is used only for the coverage report at the end.
  double smallest = total;
  auto shrink = [&](bdd_ptr b) {
    const double n = minterms(self, b);
    if (n < smallest) smallest = n;
  };
  int result = 0;
  int examined = 0;
  bool rounds = true;
  // A true abstraction holds whatever the atoms mean, and a false one cannot be met by any, so
  // neither needs a search.
  if (bdd_is_true(dd, A) || bdd_is_false(dd, A)) {
    result = bdd_is_true(dd, A) ? 1 : 0;
    BaPsl_Log(env, 1, "The formula is equivalent to %s.\n\n\n", result == 1 ? "TRUE" : "FALSE");
    rounds = false;
  }
  // True is the neutral start: the rounds can conjoin Q to an implicant whether or not there were
  // essentials.
  node_ptr Q = NodeMgr_find_node(nm, CONTEXT, nullptr, psl_node_make_true(nm));
  if (rounds) {
    // The essentials are the literals that A implies. For a AND (b OR c) this is a alone.
    bdd_ptr E = bdd_compute_essentials(dd, A);
    if (!bdd_is_true(dd, E)) {
      node_ptr pairs = bapsl_ba_convert_pi_bdd_to_listpairs(self, E);
      Q = bapsl_ba_convert_pi_listpairs_to_pslnode(self, pairs, false);
      bdd_ptr F = nullptr;
      // Searched without a bound, so a non-zero status is a failure or a spent budget, and the
      // check ends undecided. If the essentials cannot be met, no implicant can, as all of them
      // contain these literals.
      const int status = search.run(Q, &F, pairs, true, false, INT_MAX);
      if (status != 0) {
        result = -1;
        rounds = false;
      } else if (bdd_is_false(dd, F)) {
        BaPsl_Log(env, 2, "The essentials are unsatisfiable.\n\n\n");
        result = 0;
        rounds = false;
      } else {
        BaPsl_Log(env, 2, "The essentials are satisfiable.\n\n\n");
        bdd_ptr support = bdd_support(dd, E);
        // Removes the essential atoms from A: a AND (b OR c) becomes b OR c. Nothing is lost,
        // because Q carries their subformulas into each later search.
        bdd_ptr rest = bdd_forsome(dd, A, support);
        bdd_free(dd, support);
        bdd_free(dd, A);
        A = rest;
      }
      if (F != nullptr) bdd_free(dd, F);
    }
    bdd_free(dd, E);
    flush(env);
  }
  if (rounds) {
    // R holds the assignments not yet decided over all rounds, and Rc those still to be visited in
    // the current one.
    bdd_ptr R = bdd_dup(A);
    // Raised before its first use, so the rounds run with 11, 23, 47 and so on.
    int k = 5;
    for (int round = 1;; ++round) {
      // A satisfiable implicant would have left the loop already, so an empty R means the
      // candidates were all refuted.
      if (bdd_is_false(dd, R)) {
        result = 0;
        break;
      }
      bdd_ptr Rc = bdd_dup(R);
      // The bound doubles up to the 32-bit range and stays there.
      k = k > (INT_MAX - 1) / 2 ? INT_MAX : 2 * k + 1;
      BaPsl_Log(env, 2, "\n\nEntering round %d with maximum k=%d.\n\n", round, k);
      int count = 0;
      bool satisfiable = false;
      bool undecided_left = false;
      while (!bdd_is_false(dd, Rc) && result >= 0) {
        // The implicant is one of A, while Rc holds what this round has still to cover. Both the
        // decided and the undecided branch take pi out of Rc, which moves the loop towards its
        // end.
        bdd_ptr pi = bdd_compute_prime_low(dd, A, Rc);
        node_ptr pairs = bapsl_ba_convert_pi_bdd_to_listpairs(self, pi);
        node_ptr P = bapsl_ba_convert_pi_listpairs_to_pslnode(self, pairs, feedback);
        // Later rounds only revisit the first round's undecided ones.
        if (round == 1) record(self, pairs, P);
        // Only the body of Q is used, since its context may be null; the context of the result
        // comes from P.
        node_ptr C =
            NodeMgr_find_node(nm, CONTEXT, car(P), NodeMgr_find_node(nm, AND, cdr(Q), cdr(P)));
        int bound = k;
        // Tests whether pi covers all that is left in R. With R = a AND b and pi = a, removing pi
        // leaves false. No other implicant could then give a quicker answer, so this one is
        // searched without a bound instead of again in later rounds.
        if (!use_bdd) {
          bdd_ptr others = bdd_dup(R);
          remove_cube(dd, &others, pi);
          if (bdd_is_false(dd, others)) {
            bound = INT_MAX;
            BaPsl_Log(env, 2, "\n\nOnly one prime implicant left. Setting maximum k=%d.\n\n",
                      bound);
          }
          bdd_free(dd, others);
        }
        ++count;
        if (verbose >= 2) {
          BaPsl_Log(env, 2,
                    "Computing the set of fair states for abstract prime implicant %d in round "
                    "%d with maximum k=%d:\n\n",
                    count, round, bound);
          log_pairs(self, pairs);
          Logger_nlog(node_env_logger(env), node_env_wff_printer(env),
                      "\n\ncorresponding to concrete prime implicant:\n\n%N\n\n", C);
        }
        bdd_ptr F = nullptr;
        const int status = search.run(C, &F, pairs, true, feedback, bound);
        flush(env);
        if (status < 0) {
          // Ends the inner loop through its condition, so the BDDs of this pass are still freed
          // below.
          result = -1;
        } else if (status == 1) {
          BaPsl_Log(env, 2,
                    "The prime implicant %d is undecided in round %d with maximum k=%d.\n\n\n",
                    count, round, bound);
          // Taken out of Rc only. R keeps the implicant, and that is what brings it back in the
          // next round with a larger bound.
          remove_cube(dd, &Rc, pi);
          shrink(Rc);
          undecided_left = true;
        } else {
          // F may range over model variables as well. It has to be reduced to the atoms before it
          // is combined with R and Rc, whose minterms are counted over atoms alone.
          if (feedback) {
            bdd_ptr projected = project_on_atoms(self, F);
            bdd_free(dd, F);
            F = projected;
          }
          // With feedback the formula consists of implications, which also hold where the literals
          // of pi are false. Fair states outside pi therefore say nothing about pi, and only the
          // part of F inside it counts. Without feedback the formula states the subformulas
          // themselves, so any fair state will do.
          bdd_ptr test = feedback ? bdd_and(dd, F, pi) : bdd_dup(F);
          const bool nonempty = !bdd_is_false(dd, test);
          bdd_free(dd, test);
          BaPsl_Log(env, 2, "The prime implicant %d is %s in round %d with maximum k=%d.\n\n\n",
                    count, nonempty ? "satisfiable" : "unsatisfiable", round, bound);
          // A decided implicant leaves both sets and is not searched again.
          remove_cube(dd, &Rc, pi);
          remove_cube(dd, &R, pi);
          shrink(R);
          // After a satisfiable implicant the loop stops anyway, so in that case the pruning only
          // makes the logged coverage more exact.
          if (feedback && (!nonempty || verbose >= 2) && !bdd_is_false(dd, R)) {
            // The abstract assignments the search found no fair state for
            // are dropped.
            bdd_and_accumulate(dd, &Rc, F);
            bdd_and_accumulate(dd, &R, F);
            shrink(R);
          }
          satisfiable = nonempty;
        }
        // F can still be null after a failed search. Both BDDs are released before the break
        // below, so leaving early loses nothing.
        if (F != nullptr) bdd_free(dd, F);
        bdd_free(dd, pi);
        if (satisfiable) break;
      }
      bdd_free(dd, Rc);
      BaPsl_Log(env, 2, "\n\nExiting round %d after looking at %d prime implicants.\n\n", round,
                count);
      // Later rounds come back to implicants already counted here, so adding their counts would
      // count those twice.
      if (round == 1) examined = count;
      if (result < 0) break;
      if (satisfiable) {
        result = 1;
        break;
      }
      // Only undecided implicants are left; with the bound at its limit
      // another round would search them again the same way.
      if (undecided_left && k == INT_MAX) {
        result = -1;
        break;
      }
    }
    bdd_free(dd, R);
  }
  // Releases either the original abstraction or the one left after the essentials were removed.
  bdd_free(dd, A);
  // The total is 0 for a false abstraction, and the percentage would then divide by zero. With 6
  // minterms in all and 2 remaining, 4 are covered, which is 66.67%.
  if (total > 0) {
    BaPsl_Log(env, 1, "The search stopped with %f remaining minterm(s).\n", smallest);
    BaPsl_Log(env, 1, "The search covered %f minterm(s).\n", total - smallest);
    BaPsl_Log(env, 1, "The search covered %f %% of all minterm(s).\n\n",
              (total - smallest) * 100 / total);
  }
  log_verdict(env, result, examined, originally);
  note_no_counterexample(env, use_bdd, result, self->path_quantifier == 1);
  flush(env);
  return result;
}

// Searches the whole formula in one step, so it reads no atoms or implicants itself and records
// none. It needs only the property to be set, and the quantifier where it differs from universal.
int BaPsl_Ba_check_noba(BaPsl_Ba_ptr self, bool use_bdd, bool date07, bool normalise,
                        bool ltl_modules, bool autlib) {
  KorvuEnv_ptr env = bapsl_ba_env(self);
  BaPslTrace trace(env, "BaPsl_Ba_check_noba", false);
  DDMgr_ptr dd = self->dd_manager;
  Searcher search{self, use_bdd, {date07, normalise, ltl_modules, autlib}};
  ForwardOptions forward(env, use_bdd);
  bdd_ptr F = nullptr;
  int result = -1;
  // The search has no bound, so any non-zero status leaves the result at -1. Otherwise an empty
  // set of fair states means unsatisfiable.
  if (search.run(self->formula, &F, nullptr, false, false, INT_MAX) == 0) {
    result = bdd_is_false(dd, F) ? 0 : 1;
  }
  // A search that failed may have set no BDD.
  if (F != nullptr) bdd_free(dd, F);
  if (result < 0) {
    BaPsl_Log(env, 0, "The satisfiability of the formula is unknown.\n\n\n");
  } else {
    BaPsl_Log(env, 0, "The formula is %s.\n\n\n", result == 1 ? "satisfiable" : "unsatisfiable");
  }
  note_no_counterexample(env, use_bdd, result, self->path_quantifier == 1);
  flush(env);
  return result;
}
