// The trace commands: show_traces, show_plugins, read_trace, execute_traces
// and execute_partial_traces.
#include "korvu/shell/cmd/traceCmd.h"

#include <cstring>
#include <string>

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/compile/compilePkg.h"
#include "korvu/core/fsm/fsm_env.h"
#include "korvu/core/trace/TraceMgr.h"
#include "korvu/core/trace/TraceOpt.h"
#include "korvu/core/trace/trace_env.h"
#include "korvu/core/utils/StreamMgr.h"
#include "korvu/core/utils/array.h"
#include "korvu/core/utils/utils.h"
#include "korvu/shell/cmd/cmd.h"
#include "korvu/shell/cmd/cmdGetopt.h"
#include "korvu/core/node/node_env.h"

// A decimal int that fills the whole text: at least one digit and nothing
// after it. On failure *rest points where the number stops being one.
static bool parse_whole_int(const char* text, int* value, const char** rest) {
  char* end = nullptr;
  const bool converted = util_str2int_incr(text, &end, value) == 0;
  *rest = end;
  // Conversion alone does not suffice. An empty text converts to 0 with end still at its start,
  // and "12x" converts to 12 with end at the "x"; both are refused here.
  return converted && end != text && *end == '\0';
}

// A decimal int (possibly empty, meaning 0) that ends at the terminator or
// at the end of the text; *end is left after the number.
static bool parse_slice_part(const char* text, char terminator, int* value, const char** end) {
  char* stop = nullptr;
  if (util_str2int_incr(text, &stop, value) != 0) return false;
  *end = stop;
  // Both the end of the text and the terminator are accepted, so the caller looks at *end to learn
  // whether another part follows. A '\0' terminator leaves only the end of the text, as the last
  // part needs.
  return *stop == '\0' || (terminator != '\0' && *stop == terminator);
}

// Reads "trace[.from[:[to]]]" from left to right, each part starting one character after the
// separator that ended the one before. "3.2:5" gives 3, 2 and 5; "3.2" gives 3, 2 and 0; "3" gives
// 3, 0 and 0. The trace number is not compared with the stored traces here;
// traceCmd_parse_reference does that.
int traceCmd_parse_slice(KorvuEnv_ptr env, const char* text, int* trace_no, int* from_state,
                         int* to_state) {
  StreamMgr_ptr streams = node_env_streams(env);
  *trace_no = 0;
  *from_state = 0;
  *to_state = 0;
  const char* end = text;
  // A reference without a trace number, or with text after it that is
  // neither a state nor the end, would otherwise show another trace than the
  // one meant.
  if (!parse_slice_part(text, '.', trace_no, &end) || end == text) {
    StreamMgr_print_error(
        streams, "Error: \"%s\" is not a valid trace number (must be a positive  integer).\n",
        text);
    return 1;
  }
  // With parse_slice_part having succeeded, *end is either the separator or the end of the text,
  // so anything but "." means that the reference is complete.
  if (*end != '.') return 0;
  const char* from_text = end + 1;
  if (!parse_slice_part(from_text, ':', from_state, &end)) {
    StreamMgr_print_error(
        streams, "Error: \"%s\" is not a valid state number (must be an integer).\n", from_text);
    return 1;
  }
  if (*end != ':') return 0;
  const char* to_text = end + 1;
  if (!parse_slice_part(to_text, '\0', to_state, &end)) {
    StreamMgr_print_error(
        streams, "Error: \"%s\" is not a valid state number (must be an integer).\n", to_text);
    return 1;
  }
  // Reached only when a ":" was written. A right end left out, as in "3.2:", or written as 0
  // becomes -1, which keeps it apart from "3.2", where to_state stays 0.
  if (*to_state == 0) *to_state = -1;
  return 0;
}

// Adds the range check to the slice parser. Trace numbers start at 1, so with 4 stored traces "0"
// and "5" are refused and "4.1" is accepted. State numbers are not checked against the trace here.
int traceCmd_parse_reference(KorvuEnv_ptr env, const char* text, int count, int* trace_no,
                             int* from_state, int* to_state) {
  if (traceCmd_parse_slice(env, text, trace_no, from_state, to_state) != 0) return 1;
  if (*trace_no >= 1 && *trace_no <= count) return 0;
  StreamMgr_print_error(node_env_streams(env), "Invalid trace number (valid values are 1-%d).\n",
                        count);
  return 1;
}

// ---------------------------------------------------------------------------
// show_traces

int UsageShowTraces(KorvuEnv_ptr env) {
  StreamMgr_ptr s = node_env_streams(env);
  StreamMgr_print_error(s,
                        "usage: show_traces [-h] [-v] [-t] [-A] [-m | -o output-file] "
                        "[-p plugin-no] [-a | trace_number[.from_state[:[to_state]]] \n");
  StreamMgr_print_error(s, "  -h \t\tPrints the command usage.\n");
  StreamMgr_print_error(s, "  -v \t\tVerbosely prints traces content (unchanged vars also).\n");
  StreamMgr_print_error(s, "  -a \t\tPrints all the currently stored traces.\n");
  StreamMgr_print_error(s, "  -t \t\tPrints only the total number of currently stored traces.\n");
  StreamMgr_print_error(s, "  -A \t\tPrints the trace in anonimized form.\n");
  StreamMgr_print_error(s, "  -d \t\tDisables the printing of DEFINEs .\n");
  StreamMgr_print_error(s,
                        "  -m \t\tPipes output through the program specified by the \"PAGER\"\n");
  StreamMgr_print_error(s,
                        "     \t\tenvironment variable if defined, else through the UNIX\n"
                        "     \t\tcommand \"more\".\n");
  StreamMgr_print_error(s,
                        "  -p plugin-no\tUses the specified trace plugin to explain the trace.\n");
  StreamMgr_print_error(s, "  -o out-file\tWrites the generated output to \"file\".\n");
  StreamMgr_print_error(s,
                        "             \tIf -a is also specified, then each trace is stored in\n"
                        "             \ta separate file named \"num_output-file\" where num\n"
                        "             \tis the trace number\n");
  StreamMgr_print_error(s, "  trace_number\tThe number of the trace to be printed.\n");
  StreamMgr_print_error(s, "  from_state\tLeft end of the trace slice to be printed.\n");
  StreamMgr_print_error(s,
                        "  to_state\tRight end of the trace slice to printed.\n"
                        "  \t\t(if omitted, last step is assumed by default.)\n");
  StreamMgr_print_error(s,
                        "You can control the behavior of this command even through the variables:\n"
                        "traces_regex, traces_show_defines, traces_show_defines_with_next,\n"
                        "traces_hiding_prefix\n");
  return 1;
}

// What show_traces holds while it prints, released on every way out, also
// when an error unwinds the command.
struct ShowTracesState {
  StreamMgr_ptr streams;
  TraceOpt_ptr opts = nullptr;
  FILE* pipe = nullptr;
  FILE* file = nullptr;

  explicit ShowTracesState(StreamMgr_ptr s) : streams(s) {}
  ShowTracesState(const ShowTracesState&) = delete;
  ShowTracesState& operator=(const ShowTracesState&) = delete;
  ~ShowTracesState() {
    // An error can unwind out of the middle of a trace, so the indentation is put back here rather
    // than at the end of the printing.
    StreamMgr_reset_indent_size(streams);
    // The options flush their output first, while the pipe or file is open.
    if (opts != nullptr) TraceOpt_destroy(opts);
    if (pipe != nullptr) CmdClosePipe(pipe);
    if (file != nullptr) CmdCloseFile(file);
  }

  // The trace output goes back to the output stream before the file closes,
  // so that the options never hold a closed file.
  void close_file() {
    TraceOpt_set_output_stream(opts, StreamMgr_get_output_stream(streams));
    CmdCloseFile(file);
    // Cleared so that the destructor does not close the same file a second time.
    file = nullptr;
  }
};

// The file of trace n when all traces go to separate files: the number and
// "_" before the file's own name. A name with directories keeps them
// ("dir/1_out"): "1_dir/out" would name a directory that does not exist.
static std::string numbered_file_name(int n, const char* name) {
  const char* slash = strrchr(name, '/');
  // The length of the directory part including its slash, or 0 without one. For "dir/out" the
  // slash is at 3 and dir is 4, so trace 2 goes to "dir/" + "2" + "_" + "out".
  const size_t dir = slash == nullptr ? 0 : static_cast<size_t>(slash - name) + 1;
  return std::string(name, dir) + std::to_string(n) + "_" + (name + dir);
}

// Options are collected first, then the reference is checked, and only then is a pager or file
// opened and the printing handed to the trace manager. Everything acquired is stored in a
// ShowTracesState, so the many early returns need no cleanup of their own.
static int CommandShowTraces(KorvuEnv_ptr env, int argc, char** argv) {
  StreamMgr_ptr streams = node_env_streams(env);
  TraceMgr_ptr traces = trace_env_trace_mgr(env);
  int plugin = TraceMgr_get_default_plugin(traces);
  bool all = false;
  bool count_only = false;
  bool use_pager = false;
  bool anonymize = false;
  bool show_defines = true;
  const char* out_name = nullptr;

  CmdGetopt opt;
  for (int c; (c = opt.next(argc, argv, "hvAatmp:o:d")) != EOF;) {
    switch (c) {
      case 'v':
        // -v is a shorthand for plugin 1 and replaces plugin 0 only. After "-p 2", after another
        // -v, or with a default plugin other than 0 it just warns. A later -p still overrides it.
        if (plugin == 0) {
          plugin = 1;
        } else {
          StreamMgr_print_error(streams, "Warning: -v option ignored.\n");
        }
        break;
      case 'p': {
        const char* rest = nullptr;
        int n = -1;
        // Plugins are numbered from 0, so with 5 of them the accepted values are 0 to 4. The
        // number goes into n first, and plugin changes only once it has passed.
        if (!parse_whole_int(opt.arg(), &n, &rest) || n < 0 ||
            n >= TraceMgr_get_plugin_size(traces)) {
          StreamMgr_print_error(streams,
                                "Error: \"%s\" is not a valid trace plugin value for "
                                "\"show_traces -p\" command line option.\n",
                                opt.arg());
          return UsageShowTraces(env);
        }
        plugin = n;
        break;
      }
      case 'A':
        anonymize = true;
        break;
      case 'd':
        show_defines = false;
        break;
      case 'a':
        all = true;
        break;
      case 't':
        count_only = true;
        break;
      case 'm':
        // -m and -o exclude each other. Each case tests for the other, so the pair is refused in
        // whichever order it is typed.
        if (out_name != nullptr) return UsageShowTraces(env);
        use_pager = true;
        break;
      case 'o':
        if (use_pager) return UsageShowTraces(env);
        out_name = opt.arg();
        break;
      default:
        return UsageShowTraces(env);
    }
  }

  // Created after the option loop, so that a usage error there returns before any print options
  // exist.
  ShowTracesState state(streams);
  state.opts = TraceOpt_create_from_env(env);
  TraceOpt_set_obfuscate(state.opts, anonymize);
  if (!show_defines) TraceOpt_set_show_defines(state.opts, false);

  const int count = TraceMgr_get_size(traces);
  if (count == 0) {
    StreamMgr_print_error(streams, "There are no traces currently available.\n");
    // Having nothing to show counts as success, so Cmd_CommandExecute carries on with the rest of
    // the line. The return also comes before any reference is looked at, since no number could be
    // valid.
    return 0;
  }

  // Without a reference the trace with the highest number is shown, with both state bounds left at
  // 0.
  int trace_no = count;
  int from_state = 0;
  int to_state = 0;
  const bool has_reference = argc > opt.index();
  if (all && has_reference) return UsageShowTraces(env);
  if (!all && has_reference) {
    // Checked before the pager is started, so that a mistyped reference does not launch one. The
    // parser has already printed the message when it fails.
    if (traceCmd_parse_reference(env, argv[opt.index()], count, &trace_no, &from_state,
                                 &to_state) != 0) {
      return 1;
    }
  }

  if (use_pager) {
    state.pipe = CmdOpenPipe(env, 0);
    if (state.pipe == nullptr) return 1;
    // The options now write to the pipe and must be destroyed before it closes; the destructor of
    // the state keeps that order.
    TraceOpt_set_output_stream(state.opts, state.pipe);
  }

  if (count_only) {
    StreamMgr_print_error(streams,
                          count == 1 ? "There is %d trace currently available.\n"
                                     : "There are %d traces currently available.\n",
                          count);
    return 0;
  }

  // One trace, the referenced or the last one, goes to a single file under the name exactly as
  // given. Without -o the options keep the pager or the stream they started with.
  if (!all) {
    if (out_name != nullptr) {
      state.file = CmdOpenFile(env, out_name);
      if (state.file == nullptr) return 1;
      TraceOpt_set_output_stream(state.opts, state.file);
    }
    return TraceMgr_show_traces(traces, plugin, false, trace_no, state.opts, count, from_state,
                                to_state);
  }

  if (out_name == nullptr) {
    // The true asks for all traces, so trace number and state bounds are passed as 0. Pager output
    // comes this way too, as its pipe is already set in the options.
    return TraceMgr_show_traces(traces, plugin, true, 0, state.opts, count, 0, 0);
  }

  // Each file is opened, filled and closed before the next, so only one is open at a time. For 3
  // traces and "out" the files are "1_out", "2_out" and "3_out". The first failure ends the loop,
  // and files written before it remain.
  for (int i = 1; i <= count; ++i) {
    const std::string name = numbered_file_name(i, out_name);
    state.file = CmdOpenFile(env, name.c_str());
    if (state.file == nullptr) return 1;
    // Needed on every pass, because close_file has pointed the options back at the output stream.
    TraceOpt_set_output_stream(state.opts, state.file);
    const int shown = TraceMgr_show_traces(traces, plugin, false, i, state.opts, count, 0, 0);
    state.close_file();
    // The file is closed before the status is examined, so a failed trace leaves no open file
    // behind either.
    if (shown != 0) return shown;
  }
  return 0;
}

// ---------------------------------------------------------------------------
// show_plugins

static int UsageShowPlugins(KorvuEnv_ptr env) {
  StreamMgr_ptr s = node_env_streams(env);
  StreamMgr_print_error(s, "usage: show_plugins [-h]  [-n  plugin_index | -a]\n");
  StreamMgr_print_error(s, "  -h                Prints the command usage.\n");
  StreamMgr_print_error(s, "  -a                Shows all registered plugins.\n");
  StreamMgr_print_error(
      s, "  -n plugin_index   Shows only the description of the specified plugin_index.\n");
  return 1;
}

static int CommandShowPlugins(KorvuEnv_ptr env, int argc, char** argv) {
  StreamMgr_ptr streams = node_env_streams(env);
  bool all = false;
  bool one = false;
  int plugin = -1;

  CmdGetopt opt;
  for (int c; (c = opt.next(argc, argv, "hn:a")) != EOF;) {
    switch (c) {
      case 'a':
        // -a and -n exclude each other, tested from both sides so that the order does not matter.
        // This refusal is all that the variable all is used for.
        if (one) return UsageShowPlugins(env);
        all = true;
        break;
      case 'n': {
        if (all) return UsageShowPlugins(env);
        const char* rest = nullptr;
        if (!parse_whole_int(opt.arg(), &plugin, &rest)) {
          StreamMgr_print_error(streams,
                                "Error: \"%s\" is not a valid value for\"-show_plugins\" "
                                "command line option.\n",
                                rest);
          return UsageShowPlugins(env);
        }
        one = true;
        break;
      }
      default:
        return UsageShowPlugins(env);
    }
  }
  // The flag asks for every plugin unless -n was given, so "show_plugins" and "show_plugins -a" do
  // the same. plugin is still -1 in that case.
  return TraceMgr_show_plugins(trace_env_trace_mgr(env), !one, plugin);
}

// ---------------------------------------------------------------------------
// read_trace

static int UsageReadTrace(KorvuEnv_ptr env) {
  StreamMgr_print_error(node_env_streams(env),
                        "usage: read_trace [-u] [-s] (-h | file_name | -i file_name)\n"
                        "  -h \t Prints the command usage.\n"
                        "  -u \t Output a warning instead of an error for every undefined symbol.\n"
                        "  -s \t Output a warning instead of an error for every symbol placed in \n"
                        " \t inappropriate trace section.\n"
                        "  -i file_name  Option -i is deprecated.\n"
                        "  file-name     Trace is read from a given XML file.\n");
  return 1;
}

// The file name comes either from -i or from the single word after the options, never from both.
// All checks on it come before the model is consulted, and the trace is registered only once it
// has been read completely.
static int CommandReadTrace(KorvuEnv_ptr env, int argc, char** argv) {
  StreamMgr_ptr streams = node_env_streams(env);
  bool halt_if_undef = true;
  bool halt_if_wrong_section = true;
  const char* file = nullptr;

  CmdGetopt opt;
  for (int c; (c = opt.next(argc, argv, "husi:")) != EOF;) {
    switch (c) {
      case 'u':
        halt_if_undef = false;
        break;
      case 's':
        halt_if_wrong_section = false;
        break;
      case 'i':
        StreamMgr_print_error(streams, "Warning: option -i is deprecated feature.\n");
        // The name is not copied: it points into the command's own words, which live until the
        // command has returned. If -i is repeated, the last one counts.
        file = opt.arg();
        break;
      default:
        return UsageReadTrace(env);
    }
  }

  const int words = argc - opt.index();
  if (file == nullptr) {
    if (words == 0) {
      StreamMgr_print_error(streams, "Error: Input XML file has to be provided.\n");
      return 1;
    }
    if (words > 1) {
      StreamMgr_print_error(streams, "Error: Only one input XML file can be specified.\n");
      return 1;
    }
    file = argv[opt.index()];
  } else if (words > 0) {
    StreamMgr_print_error(streams, "Error: unknown option is provided to command : %s\n",
                          argv[opt.index()]);
    return 1;
  }
  if (*file == '\0') {
    StreamMgr_print_error(streams, "Error: Input XML file name is empty.\n");
    return 1;
  }

  // Has to come before fsm_env_sexp_fsm: the trace is read against the state machine of the
  // flattened model, which is there only once that model has been built.
  if (Compile_check_if_flat_model_was_built(env, StreamMgr_get_error_stream(streams), false) != 0) {
    return 1;
  }
  auto* sexp = fsm_env_sexp_fsm(env);
  Trace_ptr trace = TracePkg_read_trace(env, sexp, file, halt_if_undef, halt_if_wrong_section);
  if (trace == nullptr) {
    StreamMgr_print_error(streams, "Unable to load trace from XML File \"%s\".\n", file);
    return 1;
  }
  const int index = TraceMgr_register_trace(trace_env_trace_mgr(env), trace);
  // The manager counts from 0, while users count from 1: the first trace gets index 0 and is
  // reported as 1, the number that show_traces and execute_traces accept for it.
  StreamMgr_print_output(streams, "Trace is stored at %d index \n", index + 1);
  return 0;
}

// ---------------------------------------------------------------------------
// execute_traces and execute_partial_traces

// What tells the two execution commands apart.
struct ExecKind {
  const char* name;  // "complete" or "partial"
  // The getopt letters. Only the partial command lists "r", so -r given to execute_traces ends in
  // its usage text.
  const char* letters;
  bool partial;
  // The returned array belongs to the caller, and usage_execute frees it after listing the names.
  array_t* (*ids)(const TraceMgr_ptr);
  const char* (*desc)(const TraceMgr_ptr, const char*);
  // Null for a name that is not registered, which is how a wrong -e is noticed.
  BaseTraceExecutor_ptr (*get)(const TraceMgr_ptr, const char*);
  BaseTraceExecutor_ptr (*get_default)(const TraceMgr_ptr);
  int (*execute)(KorvuEnv_ptr, TraceMgr_ptr, FILE*, const char*, int, int);
};

static const ExecKind kCompleteExec = {
    "complete",
    "hvamo:e:",
    false,
    TraceMgr_get_complete_trace_executor_ids,
    TraceMgr_get_complete_trace_executor_desc,
    TraceMgr_get_complete_trace_executor,
    TraceMgr_get_default_complete_trace_executor,
    TracePkg_execute_traces,
};

static const ExecKind kPartialExec = {
    "partial",
    "hvamo:e:r",
    true,
    TraceMgr_get_partial_trace_executor_ids,
    TraceMgr_get_partial_trace_executor_desc,
    TraceMgr_get_partial_trace_executor,
    TraceMgr_get_default_partial_trace_executor,
    TracePkg_execute_partial_traces,
};

// Part of the text is built at run time: the executors registered at that moment are listed with
// their descriptions, or a note says that there are none yet. Like the other usage functions it
// returns 1 for the caller to pass on.
static int usage_execute(KorvuEnv_ptr env, const ExecKind& kind) {
  StreamMgr_ptr s = node_env_streams(env);
  if (kind.partial) {
    StreamMgr_print_error(s,
                          "usage: execute_partial_traces [-h] [-v] [-r] [-m | -o file] "
                          "[-e engine] [-a | trace_number]\n");
  } else {
    StreamMgr_print_error(
        s, "usage: execute_traces [-h] [-v] [-m | -o file] [-e engine] [-a | trace_number]\n");
  }
  StreamMgr_print_error(s, "  -h \t\tPrints the command usage.\n");
  StreamMgr_print_error(s, "  -v \t\tVerbosely prints execution steps.\n");
  StreamMgr_print_error(s, "  -a \t\tExecutes all the currently stored traces.\n");
  if (kind.partial) {
    StreamMgr_print_error(s, "  -r \t\tPerforms restart on complete states (deprecated).\n");
  }
  StreamMgr_print_error(s,
                        "  -m \t\tPipes output through the program specified by the \"PAGER\"\n"
                        "     \t\tenvironment variable if defined, else through the UNIX\n"
                        "     \t\tcommand \"more\".\n");
  StreamMgr_print_error(s,
                        "  -o file\tWrites the generated output to \"file\". This option \n"
                        "     \t\tis incompatible with -m.\n");
  StreamMgr_print_error(s, "  -e executor\tSelects an executor to perform trace re-execution.\n");
  TraceMgr_ptr traces = trace_env_trace_mgr(env);
  array_t* ids = kind.ids(traces);
  if (array_n(ids) == 0) {
    StreamMgr_print_error(s, "\t\t(no %s trace executors registered yet.)\n", kind.name);
  } else {
    StreamMgr_print_error(s, "\t\t(must be one of the following registered executors)\n");
    for (int i = 0; i < array_n(ids); ++i) {
      const char* id = array_fetch(const char*, ids, i);
      StreamMgr_print_error(s, "\t\t%s - %s\n", id, kind.desc(traces, id));
    }
    StreamMgr_print_error(s, "\n");
  }
  // Frees the array alone. The names in it were only borrowed for printing.
  array_free(ids);
  StreamMgr_print_error(s, "  trace_number\tThe number of the trace to be executed.\n");
  return 1;
}

int UsageExecuteTraces(KorvuEnv_ptr env) {
  return usage_execute(env, kCompleteExec);
}

int UsageExecutePartialTraces(KorvuEnv_ptr env) {
  return usage_execute(env, kPartialExec);
}

// The pager pipe or the output file of an execution, closed on every way
// out, also when an error unwinds the command.
struct ExecOutput {
  FILE* pipe = nullptr;
  FILE* file = nullptr;
  ExecOutput() = default;
  ExecOutput(const ExecOutput&) = delete;
  ExecOutput& operator=(const ExecOutput&) = delete;
  ~ExecOutput() {
    if (pipe != nullptr) CmdClosePipe(pipe);
    if (file != nullptr) CmdCloseFile(file);
  }
  // At most one of the two is set, because -m and -o exclude each other. With neither option the
  // result is null, and that is what the execution function receives.
  FILE* stream() const { return pipe != nullptr ? pipe : file; }
};

// The steps run from cheap to costly: options, executor, output, trace number, and last the
// execution itself. Each failing step prints its message and returns without reaching the next,
// and the ExecOutput closes what was opened.
static int execute_traces_command(KorvuEnv_ptr env, int argc, char** argv, const ExecKind& kind) {
  StreamMgr_ptr streams = node_env_streams(env);
  TraceMgr_ptr traces = trace_env_trace_mgr(env);
  int verbosity = 0;
  bool all = false;
  bool use_pager = false;
  bool restart = false;
  const char* out_name = nullptr;
  // A string of its own rather than a pointer to the option's word, because "_r" may be appended
  // to it.
  std::string executor;
  bool named = false;

  CmdGetopt opt;
  for (int c; (c = opt.next(argc, argv, kind.letters)) != EOF;) {
    switch (c) {
      case 'v':
        ++verbosity;
        break;
      case 'a':
        all = true;
        break;
      case 'm':
        if (out_name != nullptr) return usage_execute(env, kind);
        use_pager = true;
        break;
      case 'o':
        if (use_pager) return usage_execute(env, kind);
        out_name = opt.arg();
        break;
      case 'r':
        restart = true;
        break;
      case 'e':
        executor = opt.arg();
        if (restart) {
          executor += "_r";
          StreamMgr_print_error(streams, "Warning: Option -r is deprecated\n");
        }
        // Looked up while the options are still being read, so an unknown name is answered at once
        // with the usage text, which lists the valid ones.
        if (kind.get(traces, executor.c_str()) == nullptr) {
          StreamMgr_print_error(streams, "Error: \"%s\" is not a valid executor\n",
                                executor.c_str());
          return usage_execute(env, kind);
        }
        named = true;
        break;
      default:
        return usage_execute(env, kind);
    }
  }

  // The default executor the command will run must exist: without one the
  // trace package would be handed no executor at all.
  if (!named && kind.get_default(traces) == nullptr) {
    StreamMgr_print_error(streams,
                          "No valid executor found. Model must be built in order to perform "
                          "trace re-execution.\n");
    return 1;
  }

  ExecOutput output;
  if (use_pager) {
    output.pipe = CmdOpenPipe(env, 0);
    if (output.pipe == nullptr) return 1;
  } else if (out_name != nullptr) {
    output.file = CmdOpenFile(env, out_name);
    if (output.file == nullptr) return 1;
  }

  const int count = TraceMgr_get_size(traces);
  if (count == 0) {
    StreamMgr_print_error(streams, "There are no traces currently available.\n");
    return 0;
  }

  // 0 stands for all traces: it is what -a leaves in place. No typed number can produce it, since
  // the range check below starts at 1.
  int trace_no = 0;
  const bool has_number = argc > opt.index();
  if (all) {
    if (has_number) return usage_execute(env, kind);
  } else if (!has_number) {
    // Without -a and without a number the last stored trace is executed, the same default as in
    // show_traces.
    trace_no = count;
  } else {
    const char* rest = nullptr;
    // On failure the message shows the text from where the number stops: "3abc" is reported as
    // "abc".
    if (!parse_whole_int(argv[opt.index()], &trace_no, &rest)) {
      StreamMgr_print_error(
          streams, "Error: \"%s\" is not a valid value (must be a positive integer).\n", rest);
      return 1;
    }
    if (trace_no < 1 || trace_no > count) {
      StreamMgr_print_error(
          streams, "Error: \"%d\" is not a valid trace number. Acceptable range is 1..%d.\n",
          trace_no, count);
      return 1;
    }
  }

  // A null name stands for the default executor, whose existence was tested above. The executor
  // string outlives the call, so passing its characters is enough.
  return kind.execute(env, traces, output.stream(), named ? executor.c_str() : nullptr, verbosity,
                      trace_no);
}

static int CommandExecuteTraces(KorvuEnv_ptr env, int argc, char** argv) {
  return execute_traces_command(env, argc, argv, kCompleteExec);
}

static int CommandExecutePartialTraces(KorvuEnv_ptr env, int argc, char** argv) {
  return execute_traces_command(env, argc, argv, kPartialExec);
}

// Cmd_Init must have run, as the command table has to exist. Calling this again replaces the
// entries, because Cmd_CommandAdd frees an older one of the same name. All five are marked
// re-entrant, so an interrupt in them gives no warning about an inconsistent status.
void traceCmd_init(KorvuEnv_ptr env) {
  Cmd_CommandAdd(env, "show_traces", CommandShowTraces, 0, true);
  Cmd_CommandAdd(env, "show_plugins", CommandShowPlugins, 0, true);
  Cmd_CommandAdd(env, "read_trace", CommandReadTrace, 0, true);
  Cmd_CommandAdd(env, "execute_traces", CommandExecuteTraces, 0, true);
  Cmd_CommandAdd(env, "execute_partial_traces", CommandExecutePartialTraces, 0, true);
}
