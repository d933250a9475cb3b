// Test driver: reads an SMV model marked "@TIME_DOMAIN continuous" (or
// discrete), builds its untimed model and checks its INVARSPEC and LTLSPEC
// properties there by bounded model checking, printing a verdict line per
// property; every counterexample is printed as a timed trace, re-executed
// with the "timed" executor, and executed again with one value changed.
//
//   timedsmv [-a bmc|ic3] [-k N] [-w FILE] [-x] [-r TRACE] [-s N] model.smv
//
// -s N simulates N random steps from an initial state instead of checking,
// and replays the simulated trace. -k is the bound (10 by default); -w writes the untimed model
// with its properties; -x writes every counterexample as XML (traceN.xml), reads it back and writes
// it again (traceN.again.xml), saying whether the traces are equal and the files the same; -r reads
// a timed trace from an XML file instead of checking, and prints it and its XML. -a ic3 checks
// by SMT IC3 (LTL by k-liveness), without a bound.
//
// Exit status: 0 when every check ran, 1 when the model could not be built
// or a check failed, 2 on a usage error.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/compile/compile_env.h"
#include "korvu/core/fsm/fsm_env.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/node/printers/MasterPrinter.h"
#include "korvu/core/opt/OptsHandler.h"
#include "korvu/core/opt/opt.h"
#include "korvu/core/prob/prob_env.h"
#include "korvu/core/prob/prop/Prop.h"
#include "korvu/core/prob/prop/PropDbAccessor.h"
#include "korvu/core/trace/Trace.h"
#include "korvu/core/trace/TraceMgr.h"
#include "korvu/core/trace/TraceOpt.h"
#include "korvu/core/trace/plugins/TracePlugin.h"
#include "korvu/core/fsm/sexp/SexpFsm.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/trace/trace_env.h"
#include "korvu/core/utils/NodeList.h"
#include "korvu/core/utils/Olist.h"
#include "korvu/core/utils/StreamMgr.h"
#include "korvu/core/wff/ExprMgr.h"
#include "korvu/core/wff/wff_env.h"
#include "tabri/core/time/TimePkg.h"
#include "tabri/core/time/TimedTrace.h"
#include "tests/drivers/tesk_lib_env.h"

namespace {

int usage() {
  fputs("usage: timedsmv [-a bmc|ic3] [-k N] [-w FILE] [-x] [-r TRACE] [-s N] model.smv\n", stderr);
  return 2;
}

// Flips the first Boolean state value of the last step: the trace no
// longer follows the model (in a lasso, in the loop).
bool change_one_value(KorvuEnv_ptr env, Trace_ptr trace) {
  ExprMgr_ptr em = wff_env_expr_mgr(env);
  TraceIter last = Trace_last_iter(trace);
  TraceStepIter values;
  Trace_step_iter(&values, trace, last, TRACE_ITER_SF_VARS);
  node_ptr sym, value;
  while (Trace_step_iter_fetch(&values, &sym, &value)) {
    if (value == ExprMgr_true(em) || value == ExprMgr_false(em)) {
      // The trace stays frozen: its loop, if any, is kept.
      Trace_step_put_value(trace, last, sym,
                           ExprMgr_is_true(em, value) ? ExprMgr_false(em) : ExprMgr_true(em));
      return true;
    }
  }
  return false;
}

// The value of a time or delta constant: an integer, a real ("4.0") or a
// fraction ("f'19/4").
bool number_of(KorvuEnv_ptr env, node_ptr value, double* out) {
  if (value == nullptr) return false;
  auto* printer = node_env_wff_printer(env);
  char* text = sprint_node(printer, value);
  const char* t = strncmp(text, "f'", 2) == 0 ? text + 2 : text;
  char* end = nullptr;
  double v = strtod(t, &end);
  if (*end == '/') v /= strtod(end + 1, &end);
  const bool ok = *end == '\0';
  free(text);
  *out = v;
  return ok;
}

// Times never decrease along the trace, every time elapse has a positive
// delta and ends at its start plus its delta, every discrete transition
// takes no time, and the last step of a lasso leaves as its loop start
// does; prints the time of the last step.
void check_times(KorvuEnv_ptr env, Trace_ptr trace) {
  StreamMgr_ptr streams = node_env_streams(env);
  double previous = 0, elapse = 0;
  bool ok = true, first = true;
  for (TraceIter s = Trace_first_iter(trace); !TraceIter_is_end(s); s = TraceIter_get_next(s)) {
    double now;
    if (!number_of(env, TimedTrace_get_time(trace, s), &now)) {
      ok = false;
      break;
    }
    // Fractions are read as doubles: sums compare within rounding.
    if (!first && (now < previous || std::fabs(now - (previous + elapse)) > 1e-9 * (1 + now)))
      ok = false;
    double delta = 0;
    node_ptr d = TimedTrace_get_delta(trace, s);
    if (d != nullptr && !number_of(env, d, &delta)) ok = false;
    if (delta < 0) ok = false;
    previous = now;
    elapse = delta;
    first = false;
  }
  TraceIter loop = nullptr;
  if (Trace_get_first_loopback_from(trace, &loop) >= 0 && loop != nullptr &&
      TimedTrace_get_delta(trace, loop) != TimedTrace_get_delta(trace, Trace_last_iter(trace))) {
    ok = false;
  }
  if (ok) {
    StreamMgr_print_output(streams, "-- times checked: last step at time %g\n", previous);
  } else {
    StreamMgr_print_output(streams, "-- times checked: WRONG\n");
  }
}

// Writes the trace as XML into the file (the caller's name; the file is
// closed here).
bool write_xml(KorvuEnv_ptr env, Trace_ptr trace, const std::string& path) {
  FILE* f = fopen(path.c_str(), "w");
  if (f == nullptr) return false;
  TracePlugin_ptr xml = TimedTraceXmlDumper_create(false);
  TraceOpt_ptr opts = TraceOpt_create_from_env(env);
  TraceOpt_set_output_stream(opts, f);
  TracePlugin_action(xml, trace, opts);
  TraceOpt_destroy(opts);
  Object_destroy(OBJECT(xml), nullptr);
  return true;
}

std::string contents(const std::string& path) {
  std::string res;
  FILE* f = fopen(path.c_str(), "r");
  if (f == nullptr) return res;
  for (int c; (c = fgetc(f)) != EOF;) res.push_back(static_cast<char>(c));
  fclose(f);
  return res;
}

// The trace written as XML and read back is the same trace, and written
// again gives the same bytes.
void xml_round_trip(KorvuEnv_ptr env, Trace_ptr trace, int number) {
  StreamMgr_ptr streams = node_env_streams(env);
  const std::string first = "trace" + std::to_string(number) + ".xml";
  const std::string second = "trace" + std::to_string(number) + ".again.xml";
  Trace_ptr read = nullptr;
  if (write_xml(env, trace, first)) {
    read = TimedTracePkg_read_trace(Trace_get_symb_table(trace), Trace_get_symbols(trace),
                                    first.c_str(), true, true);
  }
  if (read == nullptr) {
    StreamMgr_print_output(streams, "-- XML round trip: the trace does not read back\n");
    return;
  }
  const bool equal = TimedTrace_equals(trace, read);
  // The first file names the registered trace's id, which the trace read
  // back has not.
  std::string written = contents(first);
  const std::string id = " id=\"" + std::to_string(number) + "\"";
  const size_t at = written.find(id);
  if (at != std::string::npos) written.erase(at, id.size());
  const bool same = write_xml(env, read, second) && written == contents(second);
  StreamMgr_print_output(streams, "-- XML round trip: %s, %s\n",
                         equal ? "equal traces" : "DIFFERENT traces",
                         same ? "same bytes" : "DIFFERENT bytes");
  Trace_destroy(read);
}

// Reads a timed trace from an XML file, prints it and writes it back as XML
// on the output.
int read_trace(KorvuEnv_ptr env, const char* file) {
  auto* fsm = fsm_env_sexp_fsm(env);
  auto* st = compile_env_symb_table(env);
  Trace_ptr trace = TimedTracePkg_read_trace(st, SexpFsm_get_symbols_list(fsm), file, true, true);
  if (trace == nullptr) return 1;
  TraceMgr_ptr mgr = trace_env_trace_mgr(env);
  const int index = TraceMgr_register_trace(mgr, trace);
  TraceMgr_execute_plugin(mgr, nullptr, TraceMgr_get_default_plugin(mgr), index);
  TraceMgr_execute_plugin(mgr, nullptr,
                          PTR_TO_INT(KorvuEnv_get_value(env, ENV_TRACE_XML_DUMPER)) - 1, index);
  return 0;
}

// A random simulation of the given number of steps, printed and replayed.
int simulate_and_replay(KorvuEnv_ptr env, int steps) {
  if (TimePkg_simulate(env, nullptr, 0, steps, true, false, true, true) != 0) return 1;
  TraceMgr_ptr mgr = trace_env_trace_mgr(env);
  const int index = TraceMgr_get_size(mgr) - 1;
  check_times(env, TraceMgr_get_trace_at_index(mgr, index));
  return TracePkg_execute_traces(env, mgr, StreamMgr_get_output_stream(node_env_streams(env)),
                                 "timed", 0, index + 1);
}

void report(KorvuEnv_ptr env, Prop_ptr prop, int k, bool xml) {
  StreamMgr_ptr streams = node_env_streams(env);
  char* text = Prop_get_text(prop);
  const char* kind = Prop_get_type(prop) == Prop_Invar ? "invariant" : "specification";
  if (Prop_get_status(prop) == Prop_False) {
    StreamMgr_print_output(streams, "-- %s %s is false\n", kind, text);
  } else if (Prop_get_status(prop) == Prop_True) {
    StreamMgr_print_output(streams, "-- %s %s is true\n", kind, text);
  } else {
    StreamMgr_print_output(streams, "-- no counterexample found for %s %s up to %d\n", kind, text,
                           k);
  }
  free(text);
  if (Prop_get_status(prop) != Prop_False || Prop_get_trace(prop) <= 0) return;
  TraceMgr_ptr mgr = trace_env_trace_mgr(env);
  const int index = Prop_get_trace(prop) - 1;
  StreamMgr_print_output(streams, "-- as demonstrated by the following execution sequence\n");
  TraceMgr_execute_plugin(mgr, nullptr, TraceMgr_get_default_plugin(mgr), index);
  check_times(env, TraceMgr_get_trace_at_index(mgr, index));
  if (xml) xml_round_trip(env, TraceMgr_get_trace_at_index(mgr, index), index + 1);
  FILE* out = StreamMgr_get_output_stream(streams);
  TracePkg_execute_traces(env, mgr, out, "timed", 0, index + 1);
  if (change_one_value(env, TraceMgr_get_trace_at_index(mgr, index))) {
    StreamMgr_print_output(streams, "-- with one value changed:\n");
    TracePkg_execute_traces(env, mgr, out, "timed", 0, index + 1);
  }
}

int check_all(KorvuEnv_ptr env, int k, bool bmc, bool xml) {
  auto* db = prob_env_prop_db(env);
  int status = 0;
  for (Prop_Type type : {Prop_Invar, Prop_Ltl}) {
    NodeList_ptr props = PropDbAccessor_get_props_of_type(db, type);
    NODE_LIST_FOREACH(props, it) {
      auto prop = reinterpret_cast<Prop_ptr>(NodeList_get_elem_at(props, it));
      Olist_ptr one = Olist_create();
      Olist_append(one, prop);
      const int res = type == Prop_Invar ? TimePkg_check_invar_properties(env, one, k, !bmc, bmc)
                                         : TimePkg_check_ltl_properties(env, one, k, bmc);
      Olist_destroy(one);
      if (res != 0) {
        status = 1;
        continue;
      }
      report(env, prop, k, xml);
    }
    NodeList_destroy(props);
  }
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  const char* algorithm = "bmc";
  int k = 10;
  const char* untimed = nullptr;
  const char* trace_file = nullptr;
  bool xml = false;
  int simulate = 0;
  const char* model = nullptr;
  for (int i = 1; i < argc; ++i) {
    const bool has_value = i + 1 < argc;
    if (strcmp(argv[i], "-a") == 0 && has_value) {
      algorithm = argv[++i];
    } else if (strcmp(argv[i], "-k") == 0 && has_value) {
      k = atoi(argv[++i]);
    } else if (strcmp(argv[i], "-w") == 0 && has_value) {
      untimed = argv[++i];
    } else if (strcmp(argv[i], "-r") == 0 && has_value) {
      trace_file = argv[++i];
    } else if (strcmp(argv[i], "-s") == 0 && has_value) {
      simulate = atoi(argv[++i]);
    } else if (strcmp(argv[i], "-x") == 0) {
      xml = true;
    } else if (argv[i][0] != '-' && model == nullptr) {
      model = argv[i];
    } else {
      return usage();
    }
  }
  if (model == nullptr) return usage();
  const bool bmc = strcmp(algorithm, "bmc") == 0;
  if (!bmc && strcmp(algorithm, "ic3") != 0) return usage();

  KorvuEnv_ptr env = tesk_lib_env_create();
  OptsHandler_ptr opts = node_env_options(env);
  if (!OptsHandler_is_option_registered(opts, "timed_enabled")) {
    OptsHandler_register_bool_option(opts, "timed_enabled", true, false);
  }
  OptsHandler_set_bool_option_value(opts, "timed_enabled", true);
  set_input_file(opts, model);
  int status = 1;
  if (TimePkg_go(env) == 0) {
    status = 0;
    if (untimed != nullptr) {
      FILE* out = fopen(untimed, "w");
      if (out == nullptr || TimePkg_write_untimed_model(env, out, true) != 0) status = 1;
      if (out != nullptr) fclose(out);
    }
    if (status == 0 && simulate > 0) {
      status = simulate_and_replay(env, simulate);
    } else if (status == 0 && trace_file != nullptr) {
      status = read_trace(env, trace_file);
    } else if (status == 0) {
      status = check_all(env, k, bmc, xml);
    }
  }
  fflush(stdout);
  tesk_lib_env_destroy(env);
  return status;
}
