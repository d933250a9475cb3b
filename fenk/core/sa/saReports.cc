/*
 * Prints cut sets, prime implicants and failure states as numbered lists, tallies them by order
 * and, on request, writes an example trace for an entry to a file. Lists go to the environment's
 * output stream, which SaReportFile can point at a file for a while. To get a trace, a property is
 * built as text, added on the machines of the analysed property and checked; a counterexample
 * registered by the check is the latest entry of the trace manager, which is what gets written.
 * The listing functions fill the order counters that print_pi_order later turns into a table.
 */
#include "fenk/core/sa/saReports.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>

#include "fenk/core/sa/TaskFile.h"
#include "fenk/core/sa/saFmea.h"
#include "fenk/core/sa/saUtils.h"
#include "korvu/core/compile/compile_env.h"
#include "korvu/core/enc/bdd/BddEnc.h"
#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/enc/enc_env.h"
#include "korvu/core/node/node.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/node/printers/MasterPrinter.h"
#include "korvu/core/prob/prob_env.h"
#include "korvu/core/trace/trace_env.h"
#include "korvu/core/utils/StreamMgr.h"
#include "korvu/core/utils/invalid_code.h"
#include "korvu/core/bmc/bmc.h"
#include "korvu/core/bmc/bmcCheck.h"
#include "korvu/core/bmc/bmcDump.h"
#include "korvu/core/bmc/bmcUtils.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/opt/opt.h"
#include "korvu/core/prob/prop/Prop.h"
#include "korvu/core/prob/prop/PropDbAccessor.h"
#include "korvu/core/trace/Trace.h"
#include "korvu/core/trace/TraceMgr.h"
#include "korvu/core/wff/ExprMgr.h"
#include "korvu/core/trace/TraceOpt.h"
#include "korvu/core/mc/mcEval.h"
#include "korvu/core/wff/wff_env.h"
#include "tabri/core/quendle/bmc/bmcNonInc.h"
#include "tabri/core/quendle/quendleOpt.h"
#include "korvu/core/utils/ErrorMgr.h"

namespace {

// The variable of a literal and its number of negations.
node_ptr strip_negations(node_ptr lit, int* negations) {
  *negations = 0;
  while (node_get_type(lit) == NOT) {
    ++*negations;
    lit = car(lit);
  }
  return lit;
}

// An order above SA_MAX_ORDER has no slot: it is announced and left out of the counters, so the
// table's total can be smaller than the number of entries listed.
void count_order(KorvuEnv_ptr env, size_t order, SaOrderCounters* counters) {
  if (order > SA_MAX_ORDER) {
    StreamMgr_print_output(node_env_streams(env), "\nWarning: prime implicants with order > %d\n\n",
                           SA_MAX_ORDER);
    return;
  }
  ++(*counters)[order];
}

// The printed form of the variable is the lookup key. The text belongs to this function and is
// freed after the lookup.
int history_number(const SaCompareContext* ctx, node_ptr var) {
  char* text = sprint_node(node_env_wff_printer(ctx->env), var);
  const int n = TRAVINE_get_number_from_history(ctx->task, text);
  free(text);
  return n;
}

// G ! ((T) & l1 = TRUE & ... & f1 = FALSE & ...): violated exactly by the
// runs that fail with the cut set's faults and no other.
std::string cutset_trace_formula(KorvuEnv_ptr env, const std::vector<node_ptr>& cutset,
                                 const SaTraceRequest& trace) {
  // For top T, faults f1, f2, f3 and cut set {f1} the text is G ! ((T) & f1 = TRUE & f2 = FALSE &
  // f3 = FALSE). Without the FALSE parts, a run with further faults would also count as an
  // example.
  std::string text = "G ! ((" + my_sprint_node(env, trace.top) + ")";
  std::set<node_ptr> in_cutset;
  for (node_ptr lit : cutset) {
    text += " & " + my_sprint_node(env, lit) + " = TRUE";
    int negations = 0;
    in_cutset.insert(strip_negations(lit, &negations));
  }
  for (node_ptr f : *trace.faults) {
    if (in_cutset.count(f) == 0) text += " & " + my_sprint_node(env, f) + " = FALSE";
  }
  return text + ")";
}

// The property of the text (its kind given), on the analysed property's
// machines; null when the text does not parse.
Prop_ptr add_trace_property(KorvuEnv_ptr env, const std::string& text, Prop_Type type,
                            const SaTraceRequest& trace) {
  auto* db = prob_env_prop_db(env);
  auto* st = compile_env_symb_table(env);
  const int added = PropDbAccessor_prop_parse_and_add(db, st, text.c_str(), type, nullptr);
  if (added == -1) return nullptr;
  Prop_ptr prop = PropDbAccessor_get_prop_at_index(db, added);
  // The new property borrows the machines already set on the analysed one, so it is checked
  // against the same model. The BDD machine may still be null here; check_for_trace handles that.
  Prop_set_scalar_sexp_fsm(prop, Prop_get_scalar_sexp_fsm(trace.property));
  Prop_set_bool_sexp_fsm(prop, Prop_get_bool_sexp_fsm(trace.property));
  Prop_set_be_fsm(prop, Prop_get_be_fsm(trace.property));
  Prop_set_bdd_fsm(prop, Prop_get_bdd_fsm(trace.property));
  return prop;
}

// How a check for an example trace ended: the engine failed, it ran without
// registering a counterexample (the property holds within the bound), or it
// registered one.
enum class TraceCheck { engine_failed, no_trace, registered };

// Checks the property by the trace mode (1 BDD, 2 SAT and 3 SMT bounded
// model checking up to bound k with the loopback).
TraceCheck check_for_trace(KorvuEnv_ptr env, Prop_ptr prop, int mode, int k, int loop) {
  OptsHandler_ptr opts = node_env_options(env);
  auto* tm = trace_env_trace_mgr(env);
  // A counterexample is recognised by growth of the trace manager: 4 traces before and 5 after
  // mean one was registered. In BDD mode status stays 0, so only a raised error counts as an
  // engine failure there.
  const int before = TraceMgr_get_size(tm);
  // The bounded checkers report their own failures by a non-zero result
  // (after printing why); an error raised inside any engine is one too.
  int status = 0;
  const bool ran = ErrorMgr_protect(node_env_error_mgr(env), [&] {
    switch (mode) {
      case SA_TRACE_BDD:
        // The analysed property may have been handled without BDDs and have no such machine to
        // pass on; the environment's machines are then used.
        if (Prop_get_bdd_fsm(prop) == nullptr) Prop_set_environment_fsms(env, prop);
        Mc_CheckCTLSpec(env, prop);
        break;
      case SA_TRACE_SAT_BMC:
        status = Bmc_GenSolveLtl(env, prop, k, loop, true, true, BMC_DUMP_NONE, nullptr);
        break;
      case SA_TRACE_SMT_BMC:
        status = Quendle_bmc_check_ltl(env, prop, k, loop, -1, false, get_brox_dump_format(opts),
                                       nullptr);
        break;
      default:
        UTIL_REACHED_INVALID_CODE();
    }
  });
  if (!ran || status != 0) return TraceCheck::engine_failed;
  return TraceMgr_get_size(tm) > before ? TraceCheck::registered : TraceCheck::no_trace;
}

// The same up to the option bmc_length with its loopback.
TraceCheck check_for_trace(KorvuEnv_ptr env, Prop_ptr prop, int mode) {
  OptsHandler_ptr opts = node_env_options(env);
  return check_for_trace(env, prop, mode, get_bmc_pb_length(opts),
                         Bmc_Utils_ConvertLoopFromString(get_bmc_pb_loop(opts), nullptr));
}

// Trace number trace (the latest when negative), by the default plugin (1
// when that is 0), into the file of the index; a file that cannot be
// created or written is reported.
void write_latest_trace(KorvuEnv_ptr env, const char* base, int index, int trace = -1) {
  StreamMgr_ptr streams = node_env_streams(env);
  auto* tm = trace_env_trace_mgr(env);
  const std::string file = generate_file_name(base, 0, index);
  FILE* out = fopen(file.c_str(), "w");
  if (out == nullptr) {
    StreamMgr_print_error(streams, "Unable to open file \"%s\".\n", file.c_str());
    return;
  }
  int plugin = TraceMgr_get_default_plugin(tm);
  if (plugin == 0) plugin = 1;
  TraceOpt_ptr topts = TraceOpt_create_from_env(env);
  TraceOpt_set_output_stream(topts, out);
  TraceMgr_execute_plugin(tm, topts, plugin, trace >= 0 ? trace : TraceMgr_get_size(tm) - 1);
  TraceOpt_destroy(topts);
  // Output is buffered, so a write error such as a full disk may show up only when the file is
  // closed.
  if (fclose(out) != 0)
    StreamMgr_print_error(streams, "Unable to write file \"%s\".\n", file.c_str());
}

// The BDD of a trace step's frozen and state values.
bdd_ptr step_bdd(KorvuEnv_ptr env, BddEnc_ptr enc, Trace_ptr trace, TraceIter step) {
  auto* exprs = wff_env_expr_mgr(env);
  auto* st = compile_env_symb_table(env);
  node_ptr values = ExprMgr_true(exprs);
  TraceSymbolsIter it;
  Trace_symbols_iter(&it, trace, TRACE_ITER_SF_VARS);
  node_ptr sym = nullptr;
  while (Trace_symbols_iter_fetch(&it, &sym)) {
    node_ptr v = Trace_step_get_value(trace, step, sym);
    // A symbol without a value at this step adds no constraint, so the resulting BDD covers all
    // its possible values.
    if (v != nullptr) values = ExprMgr_and(exprs, values, ExprMgr_equal(exprs, sym, v, st));
  }
  return BddEnc_expr_to_bdd(enc, values, nullptr);
}

// The first trace from number first on with a step inside the set (any
// step, or only the last one), or -1.
int find_trace_inside(KorvuEnv_ptr env, BddEnc_ptr enc, bdd_ptr set, int first, bool last_only) {
  auto* tm = trace_env_trace_mgr(env);
  DDMgr_ptr dd = BddEnc_get_dd_manager(enc);
  for (int t = std::max(first, 0); t < TraceMgr_get_size(tm); ++t) {
    Trace_ptr trace = TraceMgr_get_trace_at_index(tm, t);
    for (TraceIter step = last_only ? Trace_last_iter(trace) : Trace_first_iter(trace);
         !TraceIter_is_end(step); step = TraceIter_get_next(step)) {
      bdd_ptr b = step_bdd(env, enc, trace, step);
      // The whole step must lie in the set, not merely overlap it. A step that leaves a relevant
      // variable open therefore matches only if every value of that variable stays inside.
      const bool inside = bdd_leq(dd, b, set);
      bdd_free(dd, b);
      if (inside) return t;
    }
  }
  return -1;
}

void print_example_trace(KorvuEnv_ptr env, const std::vector<node_ptr>& cutset, int index,
                         const SaTraceRequest& trace) {
  StreamMgr_ptr streams = node_env_streams(env);
  Prop_ptr prop =
      add_trace_property(env, cutset_trace_formula(env, cutset, trace), Prop_Ltl, trace);
  if (prop == nullptr) {
    StreamMgr_print_error(streams, "\nProperty adding error in function print_cutset\n");
    return;
  }
  StreamMgr_print_output(streams, "\nPrinting example trace for minimal cut set\n\n");
  // An engine failure and a run that ends without a counterexample are treated alike: the message
  // is printed and no file is created.
  if (check_for_trace(env, prop, trace.smt ? SA_TRACE_SMT_BMC : SA_TRACE_SAT_BMC) !=
      TraceCheck::registered) {
    StreamMgr_print_error(streams, trace.smt ? "\nBROX property verification failure!\n"
                                             : "\nBMC property verification failure!\n");
    return;
  }
  write_latest_trace(env, trace.file_base, index);
}

enum class TraceOutcome { written, not_found, not_added };

TraceOutcome failure_state_trace(KorvuEnv_ptr env, BddEnc_ptr enc, node_ptr top, bdd_ptr state,
                                 const std::vector<node_ptr>& vars, const SaFailureTraces& t,
                                 int index) {
  StreamMgr_ptr streams = node_env_streams(env);
  DDMgr_ptr dd = BddEnc_get_dd_manager(enc);
  auto* tm = trace_env_trace_mgr(env);
  StreamMgr_print_output(streams, "\nPrinting example trace for minimal cut set %d:\n\n", index);
  int existing = -1;
  // Types 4 to 6 first try to reuse a trace already in the manager, from number t.first on. For 4
  // and 5 any step may match, but it must satisfy the top event as well as the state; for 6 only
  // the last step is tested, against the state alone. Types 1 to 3 skip the search and go straight
  // to a check.
  if (t.type == 4 || t.type == 5) {
    bdd_ptr failing = BddEnc_expr_to_bdd(enc, top, nullptr);
    bdd_ptr inside = bdd_and(dd, failing, state);
    existing = find_trace_inside(env, enc, inside, t.first, false);
    bdd_free(dd, inside);
    bdd_free(dd, failing);
  } else if (t.type == 6) {
    existing = find_trace_inside(env, enc, state, t.first, true);
    if (existing < 0) StreamMgr_print_output(streams, "\nWarning: property not in DB\n");
  }
  if (existing >= 0) {
    TraceOpt_ptr topts = TraceOpt_create_from_env(env);
    // A reused trace is run through plugin 0 with the environment's trace options, then written to
    // the index's file. Its number is passed on explicitly, because it need not be the latest one.
    TraceMgr_execute_plugin(tm, topts, 0, existing);
    TraceOpt_destroy(topts);
    write_latest_trace(env, t.file_base, index, existing);
    return TraceOutcome::written;
  }
  int mode = SA_TRACE_NONE;
  // Types 4, 5 and 6 arrive here only when no existing trace matched, and fall back on the same
  // engines as 1, 2 and 3.
  switch (t.type) {
    case 1:
    case 4:
      mode = SA_TRACE_BDD;
      break;
    case 2:
    case 5:
      mode = SA_TRACE_SAT_BMC;
      break;
    case 3:
    case 6:
      mode = SA_TRACE_SMT_BMC;
      break;
    default:
      UTIL_REACHED_INVALID_CODE();
  }
  const bool ctl = mode == SA_TRACE_BDD;
  const std::string text = ctl ? GenerateFmeaString(enc, top, state, vars)
                               : GenerateFmeaStringBmc(enc, top, state, vars);
  const SaTraceRequest request{t.property, top, &vars, t.file_base};
  Prop_ptr prop = add_trace_property(env, text, ctl ? Prop_Ctl : Prop_Ltl, request);
  if (prop == nullptr) {
    StreamMgr_print_error(streams, "\nProperty adding error in function show_failure_states\n");
    return TraceOutcome::not_added;
  }
  const TraceCheck checked = check_for_trace(env, prop, mode, t.bound, t.loop);
  // An engine failure gets its own message and then also reaches the general one below, so it
  // prints two errors and returns not_found.
  if (checked == TraceCheck::engine_failed) {
    if (mode == SA_TRACE_BDD) {
      StreamMgr_print_error(streams, "\nProperty verification failure (prop. %d)!\n",
                            Prop_get_index(prop));
    } else {
      StreamMgr_print_error(streams, mode == SA_TRACE_SMT_BMC
                                         ? "\nBROX property verification failure!\n"
                                         : "\nBMC property verification failure!\n");
    }
  }
  if (checked != TraceCheck::registered) {
    StreamMgr_print_error(streams, "\nError: counterexample trace not found!\n");
    return TraceOutcome::not_found;
  }
  write_latest_trace(env, t.file_base, index);
  return TraceOutcome::written;
}

}  // namespace

void print_cutset(KorvuEnv_ptr env, const std::vector<node_ptr>& cutset, int index,
                  SaOrderCounters* counters, const SaTraceRequest* trace) {
  StreamMgr_ptr streams = node_env_streams(env);
  StreamMgr_print_output(streams, "%d) -------------------------\n", index);
  for (node_ptr lit : cutset) {
    int negations = 0;
    node_ptr var = strip_negations(lit, &negations);
    StreamMgr_nprint_output(streams, node_env_wff_printer(env), "    %N = ", var);
    // Parity decides the value: f and !!f print TRUE, !f prints FALSE.
    StreamMgr_print_output(streams, "%s\n", negations % 2 == 1 ? "FALSE" : "TRUE");
  }
  if (cutset.empty()) StreamMgr_print_output(streams, "    [cut set with no variables]\n");
  count_order(env, cutset.size(), counters);
  if (trace != nullptr) print_example_trace(env, cutset, index, *trace);
  StreamMgr_print_output(streams, "\n");
}

void print_pi_order(KorvuEnv_ptr env, FILE* file, const SaOrderCounters& counters) {
  FILE* out = file != nullptr ? file : StreamMgr_get_output_stream(node_env_streams(env));
  int top = 0;
  // The search for the highest used order can stop at 1 because row 0 is printed in any case. With
  // two entries of order 1 and one of order 3, the rows 0 to 3 show the numbers 0, 2, 0, 1 and the
  // running sums 0, 2, 2, 3.
  for (int n = SA_MAX_ORDER; n >= 1; --n) {
    if (counters[n] > 0) {
      top = n;
      break;
    }
  }
  fprintf(out, "***************  STATISTICS  *************\n\n");
  fprintf(out, "%9s %15s %15s\n", "Order", "Number", "Cumul");
  int cumul = 0;
  for (int n = 0; n <= top; ++n) {
    cumul += counters[n];
    fprintf(out, "%9d %15d %15d\n", n, counters[n], cumul);
  }
  fprintf(out, "\n");
}

SaReportFile::SaReportFile(KorvuEnv_ptr env, const char* path) : streams_(node_env_streams(env)) {
  // Without a path, or when the file cannot be opened, file_ stays null: output keeps going to the
  // current stream and close() does nothing.
  if (path == nullptr) return;
  file_ = fopen(path, "w");
  if (file_ == nullptr) return;
  saved_ = StreamMgr_reset_output_stream(streams_);
  StreamMgr_set_output_stream(streams_, file_);
}

void SaReportFile::close() {
  if (file_ == nullptr) return;
  // This closes whatever stream is current, so code that redirected the output in the meantime
  // must have put this file back first. Clearing file_ makes a second call harmless.
  fclose(StreamMgr_reset_output_stream(streams_));
  StreamMgr_set_output_stream(streams_, saved_);
  file_ = nullptr;
}

std::string generate_file_name(const char* prefix, int kind, int index) {
  std::string name = prefix != nullptr ? prefix : "";
  switch (kind) {
    case 0:
      name += "fault_cfg";
      break;
    case 1:
      name += "fmea_trace";
      break;
    default:
      UTIL_REACHED_INVALID_CODE();
  }
  // Prefix "out_", kind 0 and index 3 give "out_fault_cfg_3.trc"; a negative index leaves the
  // number out and gives "out_fault_cfg.trc".
  if (index >= 0) name += "_" + std::to_string(index);
  return name + ".trc";
}

int cut_cmp(node_ptr a, node_ptr b, const SaCompareContext* ctx) {
  int na = 0;
  int nb = 0;
  node_ptr va = strip_negations(a, &na);
  node_ptr vb = strip_negations(b, &nb);
  const bool neg_a = na > 0;
  const bool neg_b = nb > 0;
  // Positive literals come before negated ones. Within a group the history number decides: 3
  // against 7 gives -4, so the first literal goes first. Callers may rely only on the sign.
  if (neg_a != neg_b) return neg_a ? 1 : -1;
  return history_number(ctx, va) - history_number(ctx, vb);
}

int cutset_cmp(const std::vector<node_ptr>& a, const std::vector<node_ptr>& b,
               const SaCompareContext* ctx) {
  // Smaller cut sets come first. Sets of equal size are compared position by position, so both
  // need their literals in the same order; otherwise two sets with the same literals can compare
  // as different.
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  for (size_t i = 0; i < a.size(); ++i) {
    const int c = cut_cmp(a[i], b[i], ctx);
    if (c != 0) return c;
  }
  return 0;
}

void print_implicant_leaf(KorvuEnv_ptr env, node_ptr t, SaAssignments* list) {
  switch (node_get_type(t)) {
    case TRUE:
      return;
    case EQUAL: {
      StreamMgr_nprint_output(node_env_streams(env), node_env_wff_printer(env), "    %N = %N\n",
                              car(t), cdr(t));
      const std::string value = my_sprint_node(env, cdr(t));
      // Every assignment is printed, but a FALSE one is not listed. Since the caller takes the
      // list's length as the order, a = TRUE & b = FALSE shows two lines and counts as order 1.
      if (value != "FALSE") list->emplace_back(my_sprint_node(env, car(t)), value);
      return;
    }
    case AND:
      print_implicant_leaf(env, car(t), list);
      print_implicant_leaf(env, cdr(t), list);
      return;
    default:
      UTIL_REACHED_INVALID_CODE();
  }
}

int print_prime_implicants(KorvuEnv_ptr env, node_ptr top, const std::vector<node_ptr>& implicants,
                           std::vector<SaAssignments>* lists, SaOrderCounters* counters,
                           int trace_mode, const SaTraceRequest* trace) {
  StreamMgr_ptr streams = node_env_streams(env);
  counters->fill(0);
  StreamMgr_print_output(streams, "\n-- prime implicants for specification ");
  StreamMgr_nprint_output(streams, node_env_wff_printer(env), "%N\n", top);
  StreamMgr_print_output(streams, "\n***************  PRIME IMPLICANTS  *************\n");
  if (implicants.empty()) StreamMgr_print_output(streams, "\n    [no implicant found]\n");
  auto* enc = enc_env_bdd_encoder(env);
  int number = 0;
  for (node_ptr implicant : implicants) {
    StreamMgr_print_output(streams, "\n%d) -------------------------\n", ++number);
    SaAssignments list;
    // An implicant must be TRUE or a conjunction at its root. A single assignment has to come
    // wrapped, for example as a conjunction with TRUE, because a bare equality ends in the
    // internal error.
    if (node_get_type(implicant) == TRUE) {
      StreamMgr_print_output(streams, "    [implicant with no variables]\n");
    } else if (node_get_type(implicant) == AND) {
      print_implicant_leaf(env, implicant, &list);
    } else {
      UTIL_REACHED_INVALID_CODE();
    }
    count_order(env, list.size(), counters);
    // A list is appended for each implicant, even an empty one, so positions follow the printed
    // numbers. Lists already in the vector are kept, while the counters were reset above.
    lists->push_back(list);
    if (trace_mode == SA_TRACE_NONE) continue;
    StreamMgr_print_output(streams, "\nPrinting example trace for prime implicant %d:\n\n", number);
    const bool linear = trace_mode != SA_TRACE_BDD;
    const std::string text =
        GenerateNmFmeaString(enc, trace->top, implicant, *trace->faults, linear);
    Prop_ptr prop = add_trace_property(env, text, linear ? Prop_Ltl : Prop_Ctl, *trace);
    if (prop == nullptr) {
      StreamMgr_print_error(streams,
                            "\nProperty adding error in function print_prime_implicants\n");
      // Only a property that cannot be added ends the listing early and returns 1. A check that
      // yields no trace is reported below, and the loop goes on with the next implicant.
      return 1;
    }
    if (check_for_trace(env, prop, trace_mode) != TraceCheck::registered) {
      StreamMgr_print_error(streams, "\nProperty verification failure (prop no. %d)!\n",
                            Prop_get_index(prop));
      continue;
    }
    write_latest_trace(env, trace->file_base, number);
  }
  StreamMgr_print_output(streams, "\n");
  return 0;
}

int show_failure_states(KorvuEnv_ptr env, BddEnc_ptr enc, node_ptr top, bdd_ptr states,
                        const std::vector<node_ptr>& vars, const char* header,
                        SaOrderCounters* counters, const SaFailureTraces* traces,
                        std::vector<SaAssignments>* orderings) {
  StreamMgr_ptr streams = node_env_streams(env);
  DDMgr_ptr dd = BddEnc_get_dd_manager(enc);
  counters->fill(0);
  // The bits of the variables, top first.
  bdd_ptr cube = bdd_true(dd);
  // A variable with more than two values is encoded by several bits, so the support of its ADD is
  // collected rather than one index per variable. The union keeps a bit shared by two variables
  // from appearing twice.
  for (node_ptr v : vars) {
    add_ptr a = BddEnc_expr_to_add(enc, v, nullptr);
    add_ptr support = add_support(dd, a);
    bdd_ptr bits = add_to_bdd(dd, support);
    bdd_ptr both = bdd_cube_union(dd, cube, bits);
    for (bdd_ptr b : {cube, bits}) bdd_free(dd, b);
    cube = both;
    add_free(dd, support);
    add_free(dd, a);
  }
  std::vector<bdd_ptr> bit_vars;
  // Each node of the cube stands for one bit and its then branch leads to the next, until true.
  // The walk takes no references of its own, so the cube may be freed only afterwards.
  for (bdd_ptr c = cube; !bdd_is_true(dd, c); c = bdd_then(dd, c)) {
    bit_vars.push_back(bdd_new_var_with_index(dd, bdd_index(dd, c)));
  }
  bdd_free(dd, cube);
  // The count ranges over exactly these bits, so states should depend on no others. With 3 bits, a
  // set that fixes one and leaves two open has 4 minterms, each listed as a state of its own.
  const double count = bdd_count_minterm(dd, states, static_cast<int>(bit_vars.size()));
  int result = 0;
  std::vector<bdd_ptr> minterms;
  // The count is tested while still a double, since the casts to int below would overflow. In that
  // case nothing is listed, the array stays empty and the function returns 1.
  if (count > INT_MAX) {
    StreamMgr_print_output(streams, "Integer overflow in function show_failure_states\n\n");
    result = 1;
  } else {
    StreamMgr_print_output(streams, "\nComputing Array of Failure States (dim = %d) ... ",
                           static_cast<int>(count));
    minterms.assign(static_cast<size_t>(count), nullptr);
    if (bit_vars.empty()) {
      // No variable: the set itself is the one state, when not empty.
      if (!minterms.empty()) minterms[0] = bdd_dup(states);
    } else if (!minterms.empty()) {
      bdd_pick_all_terms(dd, states, bit_vars.data(), static_cast<int>(bit_vars.size()),
                         minterms.data(), static_cast<int>(minterms.size()));
    }
    StreamMgr_print_output(streams, "done!\n");
    if (strstr(header, "MINIMAL CUT SETS") != nullptr) {
      StreamMgr_print_output(streams, "\n-- minimal cut sets for specification ");
      StreamMgr_nprint_output(streams, node_env_wff_printer(env), "%N\n", top);
    }
    StreamMgr_print_output(streams, "%s", header);
    if (orderings != nullptr) orderings->assign(minterms.size(), SaAssignments());
    for (size_t i = 0; i < minterms.size(); ++i) {
      StreamMgr_print_output(streams, "\n%zu) -------------------------\n", i + 1);
      SaAssignments shown;
      for (node_ptr v : vars) {
        const std::string value = my_sprint_node(env, value_under_minterm(enc, v, minterms[i]));
        // Variables that are FALSE are neither printed nor counted: a state with a = TRUE, b =
        // FALSE, c = TRUE is shown with two lines and has order 2.
        if (value == "FALSE") continue;
        shown.emplace_back(my_sprint_node(env, v), value);
        StreamMgr_print_output(streams, "    %s = %s\n", shown.back().first.c_str(), value.c_str());
      }
      if (shown.empty()) StreamMgr_print_output(streams, "    [cut set with no variables]\n");
      count_order(env, shown.size(), counters);
      // Slot i belongs to the state printed as i + 1. States with fewer than two shown variables
      // keep an empty list, as there is nothing to order among them.
      if (orderings != nullptr && shown.size() > 1) (*orderings)[i] = shown;
      if (traces == nullptr) continue;
      const TraceOutcome outcome =
          failure_state_trace(env, enc, top, minterms[i], vars, *traces, static_cast<int>(i) + 1);
      // A state without a trace makes the result 1, but the remaining states are still listed. A
      // property that cannot be added stops the loop.
      if (outcome == TraceOutcome::not_found) result = 1;
      if (outcome == TraceOutcome::not_added) {
        result = 1;
        break;
      }
    }
    if (minterms.empty()) StreamMgr_print_output(streams, "\n    [no cut set found]\n");
    StreamMgr_print_output(streams, "\n");
  }
  // All paths end here, including the overflow and the early break, so the minterms and bit
  // variables are released in one place. Entries not filled in are still null and are skipped.
  for (bdd_ptr m : minterms) {
    if (m != nullptr) bdd_free(dd, m);
  }
  for (bdd_ptr b : bit_vars) bdd_free(dd, b);
  return result;
}
