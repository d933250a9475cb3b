/*
 * Turns the command lines of the timed analyses into calls of the package's checks and prints the
 * verdicts. Each handler works in the same order: read the options into nodes and numbers, make
 * sure the model is built, refuse missing options, and only then flatten names and run the engine
 * inside guarded, which turns a raised error into a failed command. The five pattern commands
 * share one body and differ in the check and the usage text they hand to it. A handler returns 0
 * when the check gave an answer, "unknown" included, and non-zero otherwise. Nothing is kept
 * between commands here; result structures come from the checks and are deleted once printed.
 */
#include "tabri/core/hasdel/hasdelCmd.h"

#include <cstdio>
#include <string>

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/compile/compile.h"
#include "korvu/core/compile/flattening/MasterCompileFlattener.h"
#include "korvu/core/fsm/fsm_env.h"
#include "korvu/core/fsm/sexp/SexpFsm.h"
#include "korvu/core/ltl/ltl.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/node/node_kinds.h"
#include "korvu/core/node/printers/MasterPrinter.h"
#include "korvu/core/opt/opt.h"
#include "korvu/core/parser/parser.h"
#include "korvu/core/prob/prob_env.h"
#include "korvu/core/prob/prop/Prop.h"
#include "korvu/core/prob/prop/PropDbAccessor.h"
#include "korvu/core/trace/Trace.h"
#include "korvu/core/trace/TraceMgr.h"
#include "korvu/core/trace/trace_env.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/NodeList.h"
#include "korvu/core/utils/StreamMgr.h"
#include "korvu/core/utils/invalid_code.h"
#include "korvu/core/utils/utils.h"
#include "korvu/shell/cmd/cmd.h"
#include "korvu/shell/cmd/propShell.h"
#include "tabri/core/hasdel/hasdel.h"
#include "tabri/core/hasdel/hasdelPatterns.h"
#include "tabri/core/quendle/quendle.h"

namespace {

// Returns 1 so that a handler can leave with "return usage(env)". The option letter h has no case
// of its own in the handlers: it lands in their default branch, so asking for help also prints on
// the error stream and ends with status 1. The text goes through "%s" so that a percent sign in it
// is not read as a format.
int print_usage(KorvuEnv_ptr env, const std::string& text) {
  StreamMgr_print_error(node_env_streams(env), "%s", text.c_str());
  return 1;
}

int usage_state_zeno(KorvuEnv_ptr env) {
  return print_usage(
      env,
      "usage: hasdel_is_state_zeno_usage [-h] -s formula -t identifier [-k bound] [-l bound] "
      "[-v verbose_level] \n"
      "   -h \t\tPrints the command usage.\n"
      "   -s <formula>\tState to check.\n"
      "   -t <symbol>\tName of the time variable.\n"
      "   -k <integer>\tMaximum depth of the search.\n"
      "   -l <integer>\tMaximum bound of k-liveness.\n"
      "   -v <integer>\tVerbosity of the ic3 backend.\n");
}

int usage_kzeno(KorvuEnv_ptr env) {
  return print_usage(
      env,
      "usage: check_ltlspec_kzeno [-h] -t identifier [-p formula] [-P formula_name][-n "
      "formula_index] [-l bound] [-v verbose_level] \n"
      "   -h \t\tPrints the command usage.\n"
      "   -t <symbol>\tName of the time variable.\n"
      "   -l <integer>\tMaximum bound of k-liveness.\n"
      "   -p <string>\tLTL formula to check.\n"
      "   -P <string>\tName of the LTL formula to check.\n"
      "   -n <integer>\tIndex of the LTL formula to check.\n"
      "   -v <integer>\tVerbosity of the ic3 backend.\n");
}

int usage_divergence(KorvuEnv_ptr env) {
  return print_usage(
      env,
      "usage: hasdel_check_clock_divergence [-h] -c clock_name [-b bound | -s] [-k bound] [-v "
      "verbose_level]\n"
      "   -h \t\tPrints the command usage.\n"
      "   -c <symbol>\tName of the clock variable.\n"
      "   -b <real>\tBound of the clock (as smv real number).\n"
      "   -s \t\tSynthetize bound of the clock.\n"
      "   -k <integer>\tMaximum bound of the search.\n"
      "   -v <integer>\tVerbosity of the ic3 backend.\n");
}

// two_formulas adds -q to both the synopsis and the option list. It has to agree with the kind of
// check the command runs, because the option reader refuses -q for a one-formula pattern.
int pattern_usage(KorvuEnv_ptr env, const char* name, bool two_formulas) {
  return print_usage(
      env, std::string("usage: ") + name + " [-h] -p formula" +
               (two_formulas ? " -q formula" : "") +
               " -T formula -t identifier [-k bound] [-l bound] [-v verbose_level] \n"
               "   -h \t\tPrints the command usage.\n"
               "   -p <formula>\tState formula to instantiate pattern p.\n" +
               (two_formulas ? "   -q <formula>\tState formula to instantiate pattern q.\n" : "") +
               "   -T <formula>\tTime bound to instantiate pattern T.\n"
               "   -t <symbol>\tName of the time variable.\n"
               "   -k <integer>\tMaximum depth of the search.\n"
               "   -l <integer>\tMaximum bound of k-liveness.\n"
               "   -v <integer>\tVerbosity of the ic3 backend.\n");
}

// This wrapper and the four after it bind a command name and a formula count to pattern_usage,
// giving the plain int (*)(KorvuEnv_ptr) signature that the shared option reader takes as its
// usage argument.
int hasdel_patterns_absence_usage(KorvuEnv_ptr env) {
  return pattern_usage(env, "hasdel_check_pattern_absence", false);
}
int hasdel_patterns_existence_usage(KorvuEnv_ptr env) {
  return pattern_usage(env, "hasdel_check_pattern_existence", false);
}
int hasdel_patterns_universality_usage(KorvuEnv_ptr env) {
  return pattern_usage(env, "hasdel_check_pattern_universality", false);
}
int hasdel_patterns_precedence_usage(KorvuEnv_ptr env) {
  return pattern_usage(env, "hasdel_check_pattern_precedence", true);
}
int hasdel_patterns_response_global_usage(KorvuEnv_ptr env) {
  return pattern_usage(env, "hasdel_check_pattern_response_global", true);
}

// The content of the simple expression the text spells, or null with
// "Error parsing the expression %s".
node_ptr read_formula(KorvuEnv_ptr env, const char* text) {
  node_ptr parsed = nullptr;
  // Starts as a failure: when the reader raises an error the assignment in the body is never
  // reached, and the value left here sends the text to the error message.
  int failed = 1;
  ErrorMgr_protect(node_env_error_mgr(env),
                   [&] { failed = Parser_ReadSimpExprFromString(env, text, &parsed); });
  // The reader wraps an expression in a SIMPWFF node, and its car is the expression itself. The
  // null test has to come before the node type is asked for.
  if (failed == 0 && parsed != nullptr && node_get_type(parsed) == SIMPWFF) return car(parsed);
  StreamMgr_print_error(node_env_streams(env), "Error parsing the expression %s\n", text);
  return nullptr;
}

// error is a printf format, not a finished message: it must hold exactly one %s, which receives
// the text. The name comes back unflattened and is not looked up in the model, so this works
// before a model is built.
node_ptr read_identifier(KorvuEnv_ptr env, const char* text, const char* error) {
  node_ptr parsed = nullptr;
  int failed = 1;
  // A syntax error the reader raises is a failed parse like any other.
  ErrorMgr_protect(node_env_error_mgr(env),
                   [&] { failed = Parser_ReadIdentifierExprFromString(env, text, &parsed); });
  if (failed == 0 && parsed != nullptr && node_get_type(parsed) == COMPID) return car(parsed);
  StreamMgr_print_error(node_env_streams(env), error, text);
  return nullptr;
}

// util_str2int gives 0 on success. The letter serves only the message; the caller prints the usage
// and ends the command on false.
bool read_number(KorvuEnv_ptr env, char letter, const char* text, int* out) {
  if (util_str2int(text, out) == 0) return true;
  StreamMgr_print_error(node_env_streams(env), "Number expected as argument of -%c\n ", letter);
  return false;
}

// The numbers every analysis command takes: -k, -l and -v.
bool read_zeno_number(KorvuEnv_ptr env, int option, const char* text, HasdelZenoOpts* opts) {
  // Callers pass only k, l or v, so the default branch stands for v; a new letter routed here
  // without its own case would overwrite the verbosity. Ranges are not checked, since the sign has
  // a meaning further on: -l 0 asks for no limit on k-liveness, while a negative value leaves the
  // engine option unset, and -k counts as a limit only when positive.
  switch (option) {
    case 'k':
      return read_number(env, 'k', text, &opts->bmc_max_k);
    case 'l':
      return read_number(env, 'l', text, &opts->k_zeno_max_k);
    default:
      return read_number(env, 'v', text, &opts->verbosity);
  }
}

// Handlers call this after the option loop and before they touch the environment's machine. In
// that order the help text and malformed options are answered even when no model has been built.
bool model_built(KorvuEnv_ptr env) {
  return Quendle_check_if_model_was_built(env, StreamMgr_get_error_stream(node_env_streams(env))) ==
         0;
}

// Flattens from the top-level context (the null argument) against the symbol table of the
// environment's machine. It is called from inside guarded only, so an error raised while
// flattening fails the command instead of escaping from it.
node_ptr flat(KorvuEnv_ptr env, node_ptr e) {
  return Compile_FlattenSexp(SexpFsm_get_symb_table(fsm_env_sexp_fsm(env)), e, nullptr);
}

// The time variable's flat name, taken as it is written: a name the model
// does not declare is refused as no state variable, not as an undefined
// symbol of an expression.
node_ptr flat_time_var(KorvuEnv_ptr env, node_ptr name) {
  node_ptr flat_name = CompileFlatten_concat_contexts(env, nullptr, name);
  // The test happens here so that the user gets a message naming the symbol. The caller only has
  // to turn the null into status 1.
  if (SymbTable_is_symbol_state_var(SexpFsm_get_symb_table(fsm_env_sexp_fsm(env)), flat_name)) {
    return flat_name;
  }
  StreamMgr_nprint_error(node_env_streams(env), node_env_wff_printer(env),
                         "The symbol %N is not a state variable.\n", flat_name);
  return nullptr;
}

// "is false, a counter-example of size N exists" and the trace.
void print_counterexample(KorvuEnv_ptr env, int trace_index) {
  // A negative index means that the check left no trace. Callers may therefore pass the index of
  // any result without testing it first.
  if (trace_index < 0) return;
  Trace_ptr trace = TraceMgr_get_trace_at_index(trace_env_trace_mgr(env), trace_index);
  StreamMgr_print_output(node_env_streams(env), "is false, a counter-example of size %d exists\n",
                         static_cast<int>(Trace_get_length(trace)));
  StreamMgr_print_output(node_env_streams(env),
                         "-- as demonstrated by the following execution sequence\n");
  TraceMgr_execute_plugin(trace_env_trace_mgr(env), nullptr, -1, trace_index);
}

// Runs the body, any error it raises failing the command.
template <typename Body>
int guarded(KorvuEnv_ptr env, Body&& body) {
  // Holds the status for a body that does not finish. A body that runs to its end replaces it with
  // its own return value, so a body reports failure either by returning non-zero or by raising an
  // error.
  int status = 1;
  if (!ErrorMgr_protect(node_env_error_mgr(env), [&] { status = body(); })) return 1;
  return status;
}

using OneFormulaCheck = HasdelPatternResult* (*)(KorvuEnv_ptr, SexpFsm_ptr, node_ptr, node_ptr,
                                                 HasdelZenoOpts);
using TwoFormulaCheck = HasdelPatternResult* (*)(KorvuEnv_ptr, SexpFsm_ptr, node_ptr, node_ptr,
                                                 node_ptr, HasdelZenoOpts);

// The nodes are as parsed, not flattened, and null means that the option was not given, which is
// what the tests for mandatory options rely on. The flattened time variable is not here yet:
// opts.time_var is filled in later, by hasdel_cmd_pattern_general.
struct PatternParams {
  node_ptr p = nullptr;
  node_ptr q = nullptr;
  node_ptr T = nullptr;
  node_ptr time = nullptr;
  HasdelZenoOpts opts;
};

// 0 with the parameters read, else the command's status (the reason and
// the usage printed).
int hasdel_cmd_pattern_get_params(KorvuEnv_ptr env, int argc, char** argv, bool two_formulas,
                                  int (*usage)(KorvuEnv_ptr), PatternParams* out) {
  // The defaults must be in place before the loop, because -k, -l and -v overwrite single fields
  // of them. A repeated option simply replaces the earlier value.
  HasdelZenoOpts_init(&out->opts, env);
  UtilsGetopt g;
  Utils_getopt_init(&g);
  int c;
  while ((c = Utils_getopt(&g, argc, argv, "hp:q:T:t:k:l:v:")) != -1) {
    switch (c) {
      case 'p':
      case 'q':
      case 'T': {
        // The option string is shared by all five patterns and accepts q for each of them, so a
        // one-formula pattern has to refuse it here.
        if (c == 'q' && !two_formulas) return usage(env);
        node_ptr f = read_formula(env, g.optarg);
        if (f == nullptr) return usage(env);
        (c == 'p' ? out->p : c == 'q' ? out->q : out->T) = f;
        break;
      }
      case 't':
        // Only the spelling is checked at this point. Whether the model declares the name is
        // decided in flat_time_var, once the model is known to be built.
        out->time = HasdelCmd_parse_time_var(env, g.optarg);
        if (out->time == nullptr) return usage(env);
        break;
      case 'k':
      case 'l':
      case 'v':
        if (!read_zeno_number(env, c, g.optarg, &out->opts)) return usage(env);
        break;
      default:
        return usage(env);
    }
  }
  if (!model_built(env)) return usage(env);
  StreamMgr_ptr s = node_env_streams(env);
  if (out->p == nullptr) {
    StreamMgr_print_error(s, "You must provide a value for the p (-p option).\n");
    return usage(env);
  }
  // For a one-formula pattern q stays null, and that is not an error.
  if (two_formulas && out->q == nullptr) {
    StreamMgr_print_error(s, "You must provide a value for the q (-q option).\n");
    return usage(env);
  }
  if (out->T == nullptr) {
    StreamMgr_print_error(s, "You must provide the time bound (-T option).\n");
    return usage(env);
  }
  if (out->time == nullptr) {
    StreamMgr_print_error(s, "You must provide the symbol of the time variable (-t option).\n");
    return usage(env);
  }
  return 0;
}

// Exactly one of one and two is given, the other being null. Whether two is set decides both how
// the options are read (-q required or refused) and which call is made, so the usage function
// passed along must describe the same kind of pattern.
int hasdel_cmd_pattern_general(KorvuEnv_ptr env, int argc, char** argv, OneFormulaCheck one,
                               TwoFormulaCheck two, int (*usage)(KorvuEnv_ptr)) {
  PatternParams params;
  const int read = hasdel_cmd_pattern_get_params(env, argc, argv, two != nullptr, usage, &params);
  // The reader has already printed the reason and the usage, so the status is handed on without
  // another message.
  if (read != 0) return read;
  return guarded(env, [&] {
    HasdelZenoOpts& opts = params.opts;
    // Resolved before the formulas are flattened, so an unknown time variable is reported first
    // and no check is started.
    opts.time_var = flat_time_var(env, params.time);
    if (opts.time_var == nullptr) return 1;
    SexpFsm_ptr fsm = fsm_env_sexp_fsm(env);
    node_ptr p = flat(env, params.p);
    node_ptr T = flat(env, params.T);
    // q is flattened inside the two-formula branch only, because params.q is null for the other
    // patterns.
    HasdelPatternResult* result =
        two != nullptr ? two(env, fsm, p, flat(env, params.q), T, opts) : one(env, fsm, p, T, opts);
    if (result == nullptr) return 1;
    // Opens a sentence that the cases below finish. With a trace of length 4 the user reads "The
    // property is false, a counter-example of size 4 exists", the second half coming from
    // print_counterexample.
    StreamMgr_print_output(node_env_streams(env), "The property ");
    switch (result->status) {
      case Prop_False:
        print_counterexample(env, result->trace_index);
        break;
      case Prop_True:
        StreamMgr_print_output(node_env_streams(env), "is true\n");
        break;
      case Prop_Unchecked:
        StreamMgr_print_output(node_env_streams(env), "is unknown\n");
        break;
      default:
        // Freed before the macro, since control is not expected to go on to the delete below.
        delete result;
        UTIL_REACHED_INVALID_CODE();
    }
    delete result;
    return 0;
  });
}

// One row per shell command. The same table drives registration and removal, so the two cannot
// drift apart when a command is added.
struct CommandRow {
  const char* name;
  PFI handler;
};

const CommandRow kCommands[] = {
    {"hasdel_is_state_zeno", CommandHasdelIsStateZeno},
    {"check_ltlspec_kzeno", CommandCheckLtlSpecKZeno},
    {"hasdel_check_pattern_absence", CommandHasdelCheckAbsence},
    {"hasdel_check_pattern_existence", CommandHasdelCheckExistence},
    {"hasdel_check_pattern_universality", CommandHasdelCheckUniversality},
    {"hasdel_check_pattern_precedence", CommandHasdelCheckPrecedence},
    {"hasdel_check_pattern_response_global", CommandHasdelCheckResponseGlobal},
    {"hasdel_check_clock_divergence", CommandHasdelCheckDivergence},
};

}  // namespace

void HasdelCmd_init(KorvuEnv_ptr env) {
  // The 0 says that the command does not change the model hierarchy, and true that it is
  // reentrant.
  for (const CommandRow& row : kCommands) Cmd_CommandAdd(env, row.name, row.handler, 0, true);
}

bool HasdelCmd_quit(KorvuEnv_ptr env) {
  for (const CommandRow& row : kCommands) {
    // Stops at once: the rows before this one are already removed, while this one and those after
    // it are left as they were.
    if (!Cmd_CommandRemove(env, row.name)) return false;
  }
  return true;
}

// Gives the name as written, neither flattened nor looked up. A caller has to flatten it and check
// that it is a state variable before using it as HasdelZenoOpts::time_var.
node_ptr HasdelCmd_parse_time_var(KorvuEnv_ptr env, const char* text) {
  return read_identifier(env, text, "Error parsing the time variable name %s\n");
}

// Reads a state formula and a time variable, has hasdel_check_zeno_state decide reachability and
// zeno-ness, and words the verdict. Both -s and -t are mandatory; -k limits the depth of the
// search and -l the k-liveness bound.
int CommandHasdelIsStateZeno(KorvuEnv_ptr env, int argc, char** argv) {
  HasdelZenoOpts opts;
  HasdelZenoOpts_init(&opts, env);
  node_ptr state = nullptr;
  node_ptr time = nullptr;
  UtilsGetopt g;
  Utils_getopt_init(&g);
  int c;
  while ((c = Utils_getopt(&g, argc, argv, "hs:t:k:l:v:")) != -1) {
    switch (c) {
      case 's':
        state = read_formula(env, g.optarg);
        if (state == nullptr) return usage_state_zeno(env);
        break;
      case 't':
        time = HasdelCmd_parse_time_var(env, g.optarg);
        if (time == nullptr) return usage_state_zeno(env);
        break;
      case 'k':
      case 'l':
      case 'v':
        if (!read_zeno_number(env, c, g.optarg, &opts)) return usage_state_zeno(env);
        break;
      default:
        return usage_state_zeno(env);
    }
  }
  if (!model_built(env)) return usage_state_zeno(env);
  StreamMgr_ptr s = node_env_streams(env);
  if (state == nullptr) {
    StreamMgr_print_error(s, "You must provide a state to check (-s option).\n");
    return usage_state_zeno(env);
  }
  if (time == nullptr) {
    StreamMgr_print_error(s, "You must provide the symbol of the time variable (-t option).\n");
    return usage_state_zeno(env);
  }
  return guarded(env, [&] {
    node_ptr flat_state = flat(env, state);
    // Only the flat name is built here, without the test flat_time_var makes:
    // hasdel_check_zeno_state itself gives null for a name that is not a state variable, which
    // ends the command with status 1.
    opts.time_var = CompileFlatten_concat_contexts(env, nullptr, time);
    HasdelZenoStateResult* result =
        hasdel_check_zeno_state(env, fsm_env_sexp_fsm(env), flat_state, opts);
    if (result == nullptr) return 1;
    switch (result->verdict) {
      case HASDEL_STATE_UNREACHABLE:
        StreamMgr_print_output(s, "The state is unreachable\n");
        break;
      // Both verdicts mean that the state is reachable, so they share the code that shows the
      // trace; print_counterexample stays silent when there is none.
      case HASDEL_STATE_ZENO:
      case HASDEL_STATE_NON_ZENO:
        StreamMgr_print_output(s, result->verdict == HASDEL_STATE_ZENO ? "The state is ZENO\n"
                                                                       : "The state is NON-ZENO\n");
        print_counterexample(env, result->trace_index);
        break;
      case HASDEL_STATE_REACHABILITY_UNKNOWN:
        StreamMgr_print_output(s, "The check did not complete\n");
        // The number is the depth limit in force: the argument of -k, or the value
        // HasdelZenoOpts_init set when -k was not given.
        StreamMgr_print_output(s, "Cannot find a zeno-path in %d steps\n", opts.bmc_max_k);
        break;
      // Left for HASDEL_STATE_ZENO_UNKNOWN, the one verdict that comes with a bound. A verdict
      // added to the enum needs a case of its own above, or it would be printed with a bound that
      // is not set.
      default:
        StreamMgr_print_output(s, "The check did not complete\n");
        StreamMgr_nprint_output(s, node_env_wff_printer(env),
                                "Cannot prove the absence of zeno paths up-to %N\n", result->bound);
    }
    delete result;
    return 0;
  });
}

// Checks either the single property picked with -p, -P or -n, or else the LTL properties of the
// database. The engine runs over the whole list first and verdicts are printed afterwards.
int CommandCheckLtlSpecKZeno(KorvuEnv_ptr env, int argc, char** argv) {
  HasdelZenoOpts opts;
  HasdelZenoOpts_init(&opts, env);
  auto* dba = prob_env_prop_db(env);
  StreamMgr_ptr s = node_env_streams(env);
  const char* formula = nullptr;
  int index = -1;
  // Kept apart from index because -p selects a property that has no index yet; it gets one only
  // when the formula is added to the database.
  bool selected = false;
  node_ptr time = nullptr;
  UtilsGetopt g;
  Utils_getopt_init(&g);
  int c;
  while ((c = Utils_getopt(&g, argc, argv, "hs:t:l:n:p:P:v:")) != -1) {
    switch (c) {
      case 'p':
      case 'P':
      case 'n':
        // The three selectors exclude each other, and giving the same one twice is refused as
        // well.
        if (selected) return usage_kzeno(env);
        selected = true;
        if (c == 'p') {
          // Only the text is kept for now. Parsing it adds a property to the database, which is
          // put off until the model is built and the time variable is accepted, so a command
          // refused for either reason leaves the database as it was.
          formula = g.optarg;
        } else if (c == 'P') {
          // Unlike -p, the options -P and -n name properties that already exist, so their index is
          // resolved at once and a bad name or number ends the command during option reading.
          index = PropDbAccessor_prop_parse_name(dba, g.optarg);
          if (index < 0) {
            StreamMgr_print_error(s, "No property named \"%s\"\n", g.optarg);
            return usage_kzeno(env);
          }
        } else {
          index = PropShell_get_prop_index_from_string(dba, g.optarg);
          if (index < 0) return usage_kzeno(env);
        }
        break;
      case 't':
        time = HasdelCmd_parse_time_var(env, g.optarg);
        if (time == nullptr) return usage_kzeno(env);
        break;
      case 'l':
      case 'v':
        if (!read_zeno_number(env, c, g.optarg, &opts)) return usage_kzeno(env);
        break;
      default:
        return usage_kzeno(env);
    }
  }
  if (!model_built(env)) return usage_kzeno(env);
  if (time == nullptr) {
    StreamMgr_print_error(s, "You must provide the symbol of the time variable (-t option).\n");
    return usage_kzeno(env);
  }
  return guarded(env, [&] {
    SymbTable_ptr st = SexpFsm_get_symb_table(fsm_env_sexp_fsm(env));
    opts.time_var = flat_time_var(env, time);
    if (opts.time_var == nullptr) return 1;
    if (formula != nullptr) {
      index = PropDbAccessor_prop_parse_and_add(dba, st, formula, Prop_Ltl, nullptr);
      if (index < 0) return 1;
    }
    NodeList_ptr props = nullptr;
    if (selected) {
      Prop_ptr prop = PropDbAccessor_get_prop_at_index(dba, index);
      // Needed for -P and -n, which can point at a property of any type. It comes before the list
      // is created, so this early return has nothing to destroy.
      if (Prop_get_type(prop) != Prop_Ltl) {
        StreamMgr_print_error(s, "Only LTL properties are allowed\n");
        return usage_kzeno(env);
      }
      // A list of one element lets the loops below serve a selected property and the whole
      // database alike.
      props = NodeList_create();
      NodeList_append(props, reinterpret_cast<node_ptr>(prop));
    } else {
      props = PropDbAccessor_prepare_prop_list(dba, Prop_Ltl);
    }
    int status = 0;
    NODE_LIST_FOREACH(props, it) {
      auto* prop = reinterpret_cast<Prop_ptr>(NodeList_get_elem_at(props, it));
      status = hasdel_check_ltl_property_kzeno(env, prop, nullptr, opts);
      // The first engine failure ends the run, and verdicts are printed only if every check ran.
      // With three properties and a failure on the second, the third is not checked, no verdict
      // line appears, and the engine's status becomes that of the command.
      if (status != 0) break;
    }
    if (status == 0) {
      const int method = get_prop_print_method(node_env_options(env));
      NODE_LIST_FOREACH(props, it) {
        auto* prop = reinterpret_cast<Prop_ptr>(NodeList_get_elem_at(props, it));
        StreamMgr_print_output(s, "-- ");
        print_ltlspec(StreamMgr_get_output_ostream(s), prop, method);
        // Only two answers are worded: Prop_True prints as true and any other status as unknown,
        // without a trace.
        StreamMgr_print_output(s,
                               Prop_get_status(prop) == Prop_True ? " is true\n" : " is unknown\n");
      }
    }
    // Reached after a failed check too. Only the list is released; the properties still belong to
    // the database.
    NodeList_destroy(props);
    return status;
  });
}

// Passing null for the two-formula check is what makes the shared body refuse -q; the existence
// and universality commands do the same.
int CommandHasdelCheckAbsence(KorvuEnv_ptr env, int argc, char** argv) {
  return hasdel_cmd_pattern_general(env, argc, argv, hasdelPatterns_check_absence, nullptr,
                                    hasdel_patterns_absence_usage);
}

int CommandHasdelCheckExistence(KorvuEnv_ptr env, int argc, char** argv) {
  return hasdel_cmd_pattern_general(env, argc, argv, hasdelPatterns_check_existence, nullptr,
                                    hasdel_patterns_existence_usage);
}

int CommandHasdelCheckUniversality(KorvuEnv_ptr env, int argc, char** argv) {
  return hasdel_cmd_pattern_general(env, argc, argv, hasdelPatterns_check_universality, nullptr,
                                    hasdel_patterns_universality_usage);
}

// Here the one-formula check is null, so -q becomes mandatory and its formula is passed to the
// check after p. The response command follows the same scheme.
int CommandHasdelCheckPrecedence(KorvuEnv_ptr env, int argc, char** argv) {
  return hasdel_cmd_pattern_general(env, argc, argv, nullptr, hasdelPatterns_check_precedence,
                                    hasdel_patterns_precedence_usage);
}

int CommandHasdelCheckResponseGlobal(KorvuEnv_ptr env, int argc, char** argv) {
  return hasdel_cmd_pattern_general(env, argc, argv, nullptr, hasdelPatterns_check_response_global,
                                    hasdel_patterns_response_global_usage);
}

// Asks whether a clock stays within a bound. It reads its own two numbers instead of
// HasdelZenoOpts: frames stays -1 without -k, and verbosity 0 without -v.
int CommandHasdelCheckDivergence(KorvuEnv_ptr env, int argc, char** argv) {
  node_ptr clock = nullptr;
  node_ptr bound = nullptr;
  bool synthesise = false;
  int frames = -1;
  int verbosity = 0;
  StreamMgr_ptr s = node_env_streams(env);
  UtilsGetopt g;
  Utils_getopt_init(&g);
  int c;
  while ((c = Utils_getopt(&g, argc, argv, "hc:b:sk:v:")) != -1) {
    switch (c) {
      case 'c':
        clock = read_identifier(env, g.optarg, "Error parsing the clock variable name %s\n");
        if (clock == nullptr) return usage_divergence(env);
        break;
      case 'b': {
        // Read as one side of an equality, so that any number the model
        // language writes is taken.
        const std::string text = std::string(g.optarg) + " = " + g.optarg;
        node_ptr parsed = nullptr;
        int failed = 1;
        ErrorMgr_protect(node_env_error_mgr(env), [&] {
          failed = Parser_ReadSimpExprFromString(env, text.c_str(), &parsed);
        });
        // For -b 3.5 the text read is "3.5 = 3.5", which parses to an EQUAL node with 3.5 on both
        // sides. An argument whose own operators bind more loosely than equality does not leave
        // EQUAL at the top and is refused below.
        node_ptr equality = failed == 0 && parsed != nullptr && node_get_type(parsed) == SIMPWFF
                                ? car(parsed)
                                : nullptr;
        // The expression may come wrapped in a CONTEXT node, whose cdr is the expression proper;
        // without this step the EQUAL test would reject it.
        if (equality != nullptr && node_get_type(equality) == CONTEXT) equality = cdr(equality);
        if (equality == nullptr || node_get_type(equality) != EQUAL) {
          StreamMgr_print_error(s, "Error parsing the expression %s\n", g.optarg);
          return usage_divergence(env);
        }
        // Both sides are the same text, so the left one is the bound. It goes to the check as
        // read, whereas the clock is flattened first.
        bound = car(equality);
        break;
      }
      case 's':
        synthesise = true;
        break;
      case 'k':
        if (!read_number(env, 'k', g.optarg, &frames)) return usage_divergence(env);
        break;
      case 'v':
        if (!read_number(env, 'v', g.optarg, &verbosity)) return usage_divergence(env);
        break;
      default:
        return usage_divergence(env);
    }
  }
  if (!model_built(env)) return usage_divergence(env);
  if (clock == nullptr) {
    StreamMgr_print_error(s, "You must provide the name of a clock (-c option)\n");
    return usage_divergence(env);
  }
  // Together with the next test this demands exactly one of -b and -s: neither is refused here,
  // both are refused there. Testing after the loop makes the order of the options irrelevant.
  if (bound == nullptr && !synthesise) {
    StreamMgr_print_error(s,
                          "You must either provide a bound for the clock (-b option) or "
                          "synthetize the bound automatically (-s option)\n");
    return usage_divergence(env);
  }
  if (bound != nullptr && synthesise) {
    StreamMgr_print_error(s, "You must provide only one option among -b and -s.\n");
    return usage_divergence(env);
  }
  return guarded(env, [&] {
    // The clock is flattened like an expression, without the state-variable test that
    // flat_time_var applies to time variables.
    node_ptr flat_clock = flat(env, clock);
    HasdelClockDivergenceResult* result = hasdel_check_clock_divergence(
        env, fsm_env_sexp_fsm(env), flat_clock, bound, synthesise, frames, verbosity);
    // Covers an engine failure and also a request for synthesis, for which the check gives null;
    // the command then ends with status 1.
    if (result == nullptr) return 1;
    MasterPrinter_ptr printer = node_env_wff_printer(env);
    // Tested first because bounded and bound say something about the clock only when the check
    // reached a decision. An undecided check still ends with status 0.
    if (!result->decided) {
      StreamMgr_nprint_output(s, printer, "The check on the clock divergence for %N is UNKNOWN\n",
                              flat_clock);
    } else if (result->bounded) {
      StreamMgr_nprint_output(s, printer, "The clock %N is BOUNDED\n", flat_clock);
      if (result->bound != nullptr) {
        StreamMgr_nprint_output(s, printer, "The bound is %N\n", result->bound);
      }
    } else {
      StreamMgr_nprint_output(s, printer, "The clock %N is UNBOUNDED\n", flat_clock);
      StreamMgr_print_output(s, "-- as demonstrated by the following execution sequence\n");
      TraceMgr_execute_plugin(trace_env_trace_mgr(env), nullptr, -1, result->trace_index);
    }
    delete result;
    return 0;
  });
}
