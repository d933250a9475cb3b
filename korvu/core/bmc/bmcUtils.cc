/*
 * Supports bounded model checking with loop arithmetic, solver loading and input checks. Loops
 * travel as ints in which two reserved values mean no loop and all loops, so the conversions test
 * for these before treating a number as a position. A user's loop is normally parsed, made
 * absolute and checked against k before successor times are computed from it. Other helpers inline
 * and convert a problem to CNF for a solver, list the bits that tell states apart, filter fairness
 * formulas, and turn constraint text into a BE under error recovery.
 */
#include "korvu/core/bmc/bmcUtils.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "korvu/core/bmc/bmcConv.h"
#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/compile/compileBooleanize.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/compile/type_checking/TypeChecker.h"
#include "korvu/core/enc/base/BaseEnc.h"
#include "korvu/core/enc/be/BeEnc.h"
#include "korvu/core/enc/bool/BoolEnc.h"
#include "korvu/core/fsm/sexp/SexpFsm.h"
#include "korvu/core/node/node.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/opt/opt.h"
#include "korvu/core/parser/parser.h"
#include "korvu/core/prob/prop/Prop.h"
#include "korvu/core/sat/SatIncSolver.h"
#include "korvu/core/sat/SatSolver.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/Logger.h"
#include "korvu/core/utils/NodeList.h"
#include "korvu/core/wff/lr/MasterLogicRecognizer.h"
#include "korvu/core/wff/wff_env.h"

namespace {

// At most this many offending formulae are recorded and this many kept.
constexpr int kMaxFormulae = 2047;

// Ends the process with status 5 instead of returning, so callers of the loop conversion never go
// on with a truncated text.
[[noreturn]] void buffer_failure(const char* fn, bool overflow) {
  fprintf(stderr,
          overflow ? "%s:%d:%s: String buffer overflow" : "%s:%d:%s: Error in buffer writing",
          __FILE__, __LINE__, fn);
  exit(5);
}

OptsHandler_ptr opts_of(Be_Manager_ptr be_mgr) {
  return node_env_options(Be_Manager_GetEnvironment(be_mgr));
}

// The polarity given to the conversion is the one then set in the solver, so the two must be
// changed together. The CNF belongs to this function and is deleted once the solver has taken it
// in.
void add_cnf(SatSolver_ptr solver, SatSolverGroup group, Be_Manager_ptr be_mgr, be_ptr prob,
             int cnf_alg) {
  Be_Cnf_ptr cnf = Be_ConvertToCnf(be_mgr, prob, 1, cnf_alg);
  SatSolver_add(solver, cnf, group);
  SatSolver_set_polarity(solver, cnf, 1, group);
  Be_Cnf_Delete(cnf);
}

}  // namespace

int Bmc_Utils_GetNoLoopback() {
  return BMC_NO_LOOPBACK;
}
int Bmc_Utils_GetAllLoopbacks() {
  return BMC_ALL_LOOPBACKS;
}
const char* Bmc_Utils_GetAllLoopbacksString() {
  return BMC_ALL_LOOPBACKS_STRING;
}
bool Bmc_Utils_IsNoLoopback(int l) {
  return l == BMC_NO_LOOPBACK;
}
bool Bmc_Utils_IsAllLoopbacks(int l) {
  return l == BMC_ALL_LOOPBACKS;
}
bool Bmc_Utils_IsSingleLoopback(int l) {
  return !Bmc_Utils_IsNoLoopback(l) && !Bmc_Utils_IsAllLoopbacks(l);
}
bool Bmc_Utils_IsNoLoopbackString(const char* text) {
  return text != nullptr && strcmp(text, BMC_NO_LOOPBACK_STRING) == 0;
}
bool Bmc_Utils_IsAllLoopbacksString(const char* text) {
  return text != nullptr && strcmp(text, BMC_ALL_LOOPBACKS_STRING) == 0;
}

// The marker texts are tried before the number. Null, unparsable text and a number equal to a
// marker's value all fail; the returned int means nothing then, so a caller that passes a null
// outcome cannot detect the failure.
int Bmc_Utils_ConvertLoopFromString(const char* text, int* outcome) {
  int result = 0;
  int status = BMC_OUTCOME_SUCCESS;
  if (text == nullptr) {
    status = BMC_OUTCOME_FAILURE;
  } else if (Bmc_Utils_IsAllLoopbacksString(text)) {
    result = BMC_ALL_LOOPBACKS;
  } else if (Bmc_Utils_IsNoLoopbackString(text)) {
    result = BMC_NO_LOOPBACK;
  } else if (util_str2int(text, &result) != 0 || !Bmc_Utils_IsSingleLoopback(result)) {
    // The markers' values are reserved for their texts.
    status = BMC_OUTCOME_FAILURE;
  }
  if (outcome != nullptr) *outcome = status;
  return result;
}

// Writes the marker text or the decimal number. The usable length is smaller than the buffer:
// snprintf gets size - 2, so a buffer of 16 holds at most 13 characters and the terminator.
// Anything longer ends the process through buffer_failure.
void Bmc_Utils_ConvertLoopFromInteger(int l, char* buffer, size_t size) {
  if (size < 3) buffer_failure(__func__, true);
  buffer[size - 1] = '\0';
  int chars;
  if (Bmc_Utils_IsAllLoopbacks(l)) {
    chars = snprintf(buffer, size - 2, "%s", BMC_ALL_LOOPBACKS_STRING);
  } else if (Bmc_Utils_IsNoLoopback(l)) {
    chars = snprintf(buffer, size - 2, "%s", BMC_NO_LOOPBACK_STRING);
  } else {
    chars = snprintf(buffer, size - 2, "%d", l);
  }
  if (chars < 0) buffer_failure(__func__, false);
  if (static_cast<size_t>(chars) >= size - 2) buffer_failure(__func__, true);
}

// A negative loop counts back from the bound: l = -1 with k = 10 becomes 9. Markers pass through
// unchanged even if their values are negative. The result can still be negative, as for l = -12
// with k = 10, which Bmc_Utils_Check_k_l then rejects.
int Bmc_Utils_RelLoop2AbsLoop(int l, int k) {
  if (Bmc_Utils_IsSingleLoopback(l) && l < 0) return l + k;
  return l;
}

// Expects an absolute loop. A single loop must lie in 0 to k - 1, so k = 0 admits no single loop,
// while the two markers are accepted for any k that is not negative.
int Bmc_Utils_Check_k_l(int k, int l) {
  if (k < 0) return BMC_OUTCOME_FAILURE;
  if (Bmc_Utils_IsSingleLoopback(l) && (l < 0 || l >= k)) return BMC_OUTCOME_FAILURE;
  return BMC_OUTCOME_SUCCESS;
}

// Meant for a single loop or no loop; the marker for all loops names no successor and would be
// returned as if it were a time.
int Bmc_Utils_GetSuccTime(int t, int k, int l) {
  if (Bmc_Utils_IsNoLoopback(l)) return t < k ? t + 1 : BMC_NO_LOOPBACK;
  // State k is the same as state l on a looping path, so k itself is never produced: with k = 5
  // and l = 2, time 3 leads to 4 and time 4 leads to 2.
  return t < k - 1 ? t + 1 : l;
}

std::vector<int> Bmc_Utils_GetPathTimes(int t, int k, int l, int n) {
  // The result has at least one element even for n below 1, so storing the start time is valid.
  // With t = 0, k = 3, l = 1 and n = 6 the times are 0, 1, 2, 1, 2, 1.
  std::vector<int> times(static_cast<size_t>(std::max(n, 1)));
  times[0] = t;
  for (size_t j = 1; j < times.size(); ++j) times[j] = Bmc_Utils_GetSuccTime(times[j - 1], k, l);
  return times;
}

// Returns f itself when inlining is switched off. Otherwise the lazy option takes precedence, and
// the counterexample option matters just when lazy inlining is off.
be_ptr Bmc_Utils_apply_inlining(Be_Manager_ptr be_mgr, be_ptr f) {
  OptsHandler_ptr opts = opts_of(be_mgr);
  if (!opt_rbc_inlining(opts)) return f;
  if (opt_rbc_inlining_lazy(opts)) return Be_apply_inlining(be_mgr, f, false);
  return Be_apply_inlining(be_mgr, f, opt_counter_examples(opts));
}

// For incremental solvers the lazy and counterexample options are ignored and the last argument is
// fixed to true.
be_ptr Bmc_Utils_apply_inlining4inc(Be_Manager_ptr be_mgr, be_ptr f) {
  if (!opt_rbc_inlining(opts_of(be_mgr))) return f;
  return Be_apply_inlining(be_mgr, f, true);
}

// The caller picks the group, so what is added here can be dealt with apart from the rest of the
// solver's content.
void Bmc_Utils_add_be_into_inc_solver_positively(SatIncSolver_ptr solver, int group, be_ptr prob,
                                                 BeEnc_ptr enc, int cnf_alg) {
  Be_Manager_ptr be_mgr = BeEnc_get_be_manager(enc);
  add_cnf(SAT_SOLVER(solver), group, be_mgr, Bmc_Utils_apply_inlining4inc(be_mgr, prob), cnf_alg);
}

// Without incremental groups to choose from, the problem goes into the solver's permanent group.
void Bmc_Utils_add_be_into_non_inc_solver_positively(SatSolver_ptr solver, be_ptr prob,
                                                     BeEnc_ptr enc, int cnf_alg) {
  Be_Manager_ptr be_mgr = BeEnc_get_be_manager(enc);
  add_cnf(solver, SatSolver_get_permanent_group(solver), be_mgr,
          Bmc_Utils_apply_inlining(be_mgr, prob), cnf_alg);
}

// The template is copied first and the expansion works in place on the result, so the template
// stays unchanged. A template of length characters or more is cut to length - 1, and a length of
// zero writes nothing.
void Bmc_Utils_ExpandMacrosInFilename(const char* templ, const SubstString* macros, size_t count,
                                      char* result, size_t length) {
  if (length == 0) return;
  strncpy(result, templ, length);
  // Unlike a bare strncpy the result is always terminated.
  result[length - 1] = '\0';
  // Macros are applied in array order to the text so far, so a later macro also sees what an
  // earlier one inserted.
  for (size_t i = 0; i < count; ++i) apply_string_macro_expansion(&macros[i], result, length);
}

// Collects untimed BE variables for the state variables of the FSM; inputs and frozen variables
// are skipped. Scalar variables contribute one entry per bit, since the encoding has no single BE
// variable for them. The list is newly created and handed to the caller.
lsList Bmc_Utils_get_vars_list_for_uniqueness_fsm(BeEnc_ptr enc, SexpFsm_ptr sexp_fsm) {
  SymbTable_ptr st = BaseEnc_get_symb_table(BASE_ENC(enc));
  BoolEnc_ptr bool_enc = BoolEncClient_get_bool_enc(BOOL_ENC_CLIENT(enc));
  lsList result = lsCreate();
  NodeList_ptr vars = SexpFsm_get_vars_list(sexp_fsm);
  for (ListIter_ptr it = NodeList_get_first_iter(vars); !ListIter_is_end(it);
       it = ListIter_get_next(it)) {
    node_ptr var = NodeList_get_elem_at(vars, it);
    if (!SymbTable_is_symbol_state_var(st, var)) continue;
    if (SymbTable_is_symbol_bool_var(st, var)) {
      lsNewEnd(result, BeEnc_name_to_untimed(enc, var), nullptr);
      continue;
    }
    NodeList_ptr bits = BoolEnc_get_var_bits(bool_enc, var);
    for (ListIter_ptr b = NodeList_get_first_iter(bits); !ListIter_is_end(b);
         b = ListIter_get_next(b)) {
      lsNewEnd(result, BeEnc_name_to_untimed(enc, NodeList_get_elem_at(bits, b)), nullptr);
    }
    // The bit list is released here, whereas the variable list obtained from the FSM is left
    // alone.
    NodeList_destroy(bits);
  }
  return result;
}

lsList Bmc_Utils_get_vars_list_for_uniqueness(BeEnc_ptr enc, Prop_ptr prop) {
  return Bmc_Utils_get_vars_list_for_uniqueness_fsm(enc, Prop_get_bool_sexp_fsm(prop));
}

// Reports elements for which the predicate is false; a true answer means the element passes.
// Positions are zero-based in the whole list, so if the elements at 1 and 3 fail, indexes becomes
// 1, 3, -1 and the result is 2. The scan stops once max failures have been found.
int Bmc_WffListMatchProperty(node_ptr context, node_ptr list, BMC_PF_MATCH predicate,
                             void* predicate_data, int max, int* indexes,
                             BMC_PF_MATCH_ANSWER action, void* action_data) {
  // A max of -1 selects the built-in limit; zero and other negative values inspect nothing.
  int limit = max == -1 ? kMaxFormulae : max;
  int failed = 0;
  if (limit > 0) {
    int i = 0;
    for (node_ptr l = list; l != nullptr && limit > 0; l = cdr(l), ++i) {
      if (predicate(context, car(l), i, predicate_data)) continue;
      if (indexes != nullptr) indexes[failed] = i;
      if (action != nullptr) action(context, car(l), i, action_data);
      ++failed;
      --limit;
    }
  }
  // The terminator needs a slot of its own, so indexes must have room for the limit plus one: 2048
  // ints when max is -1.
  if (indexes != nullptr) indexes[failed] = -1;
  return failed;
}

// ErrorMgr reaches the loop conversion through this pointer, so the hook's signature has to stay
// in step with Bmc_Utils_ConvertLoopFromInteger.
void Bmc_Utils_install_hooks() {
  ErrorMgr_hooks()->bmc_loop_to_text = Bmc_Utils_ConvertLoopFromInteger;
}

// Returns a new list of the propositional formulas in their original order and leaves the input
// list unmodified. An empty input, or one in which all formulas are dropped, gives null.
node_ptr Bmc_CheckFairnessListForPropositionalFormulae(KorvuEnv_ptr env, node_ptr wffList) {
  MasterLogicRecognizer_ptr recognizer = wff_env_logic_recognizer(env);
  std::vector<int> offending;
  int position = 0;
  for (node_ptr l = wffList; l != nullptr && offending.size() < kMaxFormulae;
       l = cdr(l), ++position) {
    if (MasterLogicRecognizer_recognize(recognizer, car(l), nullptr) != EXP_SIMPLE) {
      offending.push_back(position);
    }
  }

  NodeMgr_ptr nodes = node_env_node_mgr(env);
  node_ptr kept = nullptr;
  int kept_count = 0;
  size_t next_offending = 0;
  position = 0;
  for (node_ptr l = wffList; l != nullptr && kept_count < kMaxFormulae; l = cdr(l), ++position) {
    // Offending positions were recorded in ascending order, so one cursor is enough to match them.
    // For the list p, G p, q the cursor skips position 1, and p and q are kept.
    if (next_offending < offending.size() && offending[next_offending] == position) {
      ++next_offending;
      continue;
    }
    kept = NodeMgr_cons(nodes, car(l), kept);
    ++kept_count;
  }
  // Prepending built the list back to front; this restores the order of the input.
  kept = reverse(kept);

  OptsHandler_ptr opts = node_env_options(env);
  // Verbosity governs the message alone; the offending formulas have been dropped either way.
  if (!offending.empty() && opt_verbose_level_gt(opts, 0)) {
    std::string positions;
    for (size_t i = 0; i < offending.size(); ++i) {
      if (i > 0) positions += ", ";
      positions += std::to_string(offending[i]);
    }
    Logger_ptr logger = node_env_logger(env);
    if (offending.size() == 1) {
      Logger_log(logger,
                 "Warning!\n  One offending fairness formula contains one or more temporal "
                 "operators.\n  The offending formula has been found at index [%s] into the "
                 "fairness list.\n  (The first formula is located at index zero.)\n  The invalid "
                 "formula will be ignored.\n",
                 positions.c_str());
    } else {
      Logger_log(logger,
                 "Warning!\n  %d offending fairness formulae contain one or more temporal "
                 "operators.\n  The offending formulae have been found at indexes [%s] into the "
                 "fairness list.\n  (The first formula is located at index zero.)\n  All invalid "
                 "formulae will be ignored.\n",
                 static_cast<int>(offending.size()), positions.c_str());
    }
  }
  return kept;
}

namespace {

// Parses the text, type-checks it and converts it to a BE, returning null if a stage fails. The
// parser and the expected top node both depend on accept_next, so the two choices must agree.
be_ptr bmc_utils_costraint_from_string(BeEnc_ptr be_enc, BddEnc_ptr bdd_enc, const char* text,
                                       bool accept_next, node_ptr* expr_out) {
  KorvuEnv_ptr env = EnvObject_get_environment(ENV_OBJECT(be_enc));
  auto errmgr = node_env_error_mgr(env);
  if (expr_out != nullptr) *expr_out = nullptr;
  // Parse, type and conversion errors land at these recovery points and
  // become the one message below.
  node_ptr parsed = nullptr;
  // Starts as a failure, so null text or an error that leaves the parser early is not mistaken for
  // a successful parse.
  int status = 1;
  if (text != nullptr) {
    ErrorMgr_protect(errmgr, [&] {
      status = accept_next ? Parser_ReadNextExprFromString(env, text, &parsed)
                           : Parser_ReadSimpExprFromString(env, text, &parsed);
    });
  }
  be_ptr result = nullptr;
  if (status == 0 && parsed != nullptr &&
      node_get_type(parsed) == (accept_next ? NEXTWFF : SIMPWFF)) {
    // The parser wraps the expression in a top node of the kind just checked; its car is the
    // expression itself.
    node_ptr constraint = car(parsed);
    ErrorMgr_protect(errmgr, [&] {
      TypeChecker_ptr checker = BaseEnc_get_type_checker(BASE_ENC(bdd_enc));
      if (!TypeChecker_is_expression_wellformed(checker, constraint, nullptr)) {
        ErrorMgr_error_type_system_violation(errmgr);
      }
      // The type check comes first so that an ill-formed expression is not handed to the
      // conversion. Scalar parts become boolean here, before the BE is built from the result.
      node_ptr bexpr = Compile_detexpr2bexpr(bdd_enc, constraint);
      result = Bmc_Conv_Bexp2Be(be_enc, bexpr);
    });
    // The expression is handed out just after a successful conversion. On failure the caller finds
    // the null stored at the start, even if the error report below does not return.
    if (result != nullptr && expr_out != nullptr) *expr_out = constraint;
  }
  if (result == nullptr) {
    ErrorMgr_rpterr(errmgr, "Conversion from expression to BE (aka RBC) failed.");
  }
  return result;
}

}  // namespace

be_ptr Bmc_Utils_simple_costraint_from_string(BeEnc_ptr be_enc, BddEnc_ptr bdd_enc,
                                              const char* text, node_ptr* expr_out) {
  return bmc_utils_costraint_from_string(be_enc, bdd_enc, text, false, expr_out);
}

be_ptr Bmc_Utils_next_costraint_from_string(BeEnc_ptr be_enc, BddEnc_ptr bdd_enc, const char* text,
                                            node_ptr* expr_out) {
  return bmc_utils_costraint_from_string(be_enc, bdd_enc, text, true, expr_out);
}

// Maps a solver result to an error message. The tests are not joined by else, so reporting a
// single message depends on ErrorMgr_internal_error not returning.
void Bmc_Utils_solver_failure(KorvuEnv_ptr env, int result, const char* unexpected) {
  ErrorMgr_ptr errmgr = node_env_error_mgr(env);
  if (result == SAT_SOLVER_TIMEOUT || result == SAT_SOLVER_MEMOUT) {
    ErrorMgr_internal_error(errmgr,
                            "Sorry, solver ran out of resources and aborted the execution.\n");
  }
  if (result == SAT_SOLVER_INTERNAL_ERROR) {
    ErrorMgr_internal_error(
        errmgr, "Sorry, solver answered with a fatal Internal Failure during problem solving.\n");
  }
  // Passed as an argument rather than as the format, so a percent sign in the caller's text is
  // printed literally.
  ErrorMgr_internal_error(errmgr, "%s", unexpected);
}
