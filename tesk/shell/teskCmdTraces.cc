// tesk_show_traces and tesk_show_property: the traces the contract checks
// left, each with the component and the kind of check it belongs to, and
// the contract property database.
#include <cstdint>
#include <functional>

#include "korvu/core/compile/compileUtil.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/opt/opt.h"
#include "korvu/core/prob/ProblemDbAccessor.h"
#include "korvu/core/trace/TraceMgr.h"
#include "korvu/core/trace/TraceOpt.h"
#include "korvu/core/trace/trace_env.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/Logger.h"
#include "korvu/core/utils/OStream.h"
#include "korvu/core/utils/StreamMgr.h"
#include "korvu/shell/cmd/cmd.h"
#include "korvu/shell/cmd/cmdGetopt.h"
#include "korvu/shell/cmd/traceCmd.h"
#include "tesk/core/TeskCmdState.h"
#include "tesk/core/TeskComponent.h"
#include "tesk/core/TeskPkg.h"
#include "tesk/core/TeskSpecTraces.h"
#include "tesk/core/TeskTimeDomain.h"
#include "tesk/core/prop/TeskPropDbAccessor.h"
#include "tesk/core/teskInt.h"
#include "tesk/shell/teskCmd.h"

namespace {

TeskSpec_ptr traces_built_spec(KorvuEnv_ptr env) {
  TeskCmdState_ptr state = TeskPkg_cmd_state(env);
  return TeskCmdState_is_tesk_built(state) ? TeskCmdState_get_tesk(state) : nullptr;
}

int stored_plugin_index(KorvuEnv_ptr env, const char* key) {
  return static_cast<int>(reinterpret_cast<intptr_t>(KorvuEnv_get_value(env, key))) - 1;
}

// The plugin index whose -a output gets a banner per trace.
constexpr int kBannerPlugin = 9;

// What tesk_show_traces holds while it prints, released on every way out,
// also when an error unwinds the command. The trace manager's default
// plugin is put back as well: the command picks one per trace, and leaving
// the last pick behind would change what the core's show_traces prints.
struct ShownTraces {
  StreamMgr_ptr streams;
  TraceMgr_ptr traces;
  int saved_plugin;
  TraceOpt_ptr opts;
  FILE* pipe = nullptr;
  FILE* file = nullptr;

  explicit ShownTraces(KorvuEnv_ptr env)
      : streams(node_env_streams(env)),
        traces(trace_env_trace_mgr(env)),
        saved_plugin(TraceMgr_get_default_plugin(traces)),
        opts(TraceOpt_create_from_env(env)) {}
  ShownTraces(const ShownTraces&) = delete;
  ShownTraces& operator=(const ShownTraces&) = delete;
  ~ShownTraces() {
    StreamMgr_reset_indent_size(streams);
    // The options flush their output first, while the pipe or file is open.
    TraceOpt_destroy(opts);
    if (pipe != nullptr) CmdClosePipe(pipe);
    if (file != nullptr) CmdCloseFile(file);
    TraceMgr_set_default_plugin(traces, saved_plugin);
  }
};

// Whether the traces of a check are printed with the changes-only plugin.
bool shown_changes_only(KorvuEnv_ptr env, int category) {
  return category == TESK_TRACE_VALIDATION_CHECK || category == TESK_TRACE_REFINEMENT_CHECK ||
         (category == TESK_TRACE_CONSISTENCY_CHECK &&
          TeskTimeDomain_get_time_domain(env) != TESK_TIME_DOMAIN_HYBRID);
}

// The plugin a trace is printed with, made the default. A trace that no
// contract check registered (category 0) is printed like the explained
// traces of the other checks.
int choose_plugin(KorvuEnv_ptr env, TraceMgr_ptr traces, int category) {
  if (shown_changes_only(env, category)) {
    const int plugin = stored_plugin_index(env, TESK_TRACE_CHANGES_ONLY_PLUGIN_KEY);
    TraceMgr_set_default_plugin(traces, plugin);
    return plugin;
  }
  TraceMgr_set_default_plugin(traces, stored_plugin_index(env, ENV_TRACE_EXPLAINER));
  return get_default_trace_plugin(node_env_options(env));
}

// The plugins that write a trace into the stream as XML: a whole document
// and an element to embed.
constexpr int kXmlDocumentPlugin = 4;
constexpr int kXmlElementPlugin = 6;

bool writes_xml(int plugin) {
  return plugin == kXmlDocumentPlugin || plugin == kXmlElementPlugin;
}

// Prints trace number n (from 1) and the lines telling where it comes from.
// The lines go where the trace went (the -o file or the pager), so that
// they stay with it, except when an XML plugin wrote the trace into a
// file: that file is read back as XML, and the plain lines would spoil it,
// so they go to the output stream. A trace without a registered component
// gets no such lines: nothing is known about it.
int show_one(KorvuEnv_ptr env, ShownTraces& shown, TeskSpec_ptr spec, int n, int count, bool all,
             int from_state, int to_state) {
  const int category = spec != nullptr ? TeskSpec_get_categ_check_from_trace(spec, n - 1) : 0;
  TeskComponent_ptr component =
      spec != nullptr ? TeskSpec_get_comp_info_from_trace(spec, n - 1) : nullptr;
  const int plugin = choose_plugin(env, shown.traces, category);
  OStream_ptr out = TraceOpt_output_stream(shown.opts);
  if (all && plugin == kBannerPlugin) {
    OStream_printf(out, "<!-- ################### Trace number: %d ################### -->\n", n);
  }
  const int result =
      TraceMgr_show_traces(shown.traces, plugin, false, n, shown.opts, count, from_state, to_state);
  StreamMgr_dec_indent_size(shown.streams);
  StreamMgr_dec_indent_size(shown.streams);
  // A single trace the printer refused (a wrong state range) gets no lines.
  if (!all && result != 0) return result;
  if (component == nullptr || category == 0) return result;
  if (shown.file != nullptr && writes_xml(plugin)) {
    out = StreamMgr_get_output_ostream(shown.streams);
  }
  // A trace printed with its names obfuscated is one to hand out: the
  // component, a name of the user's, is not named beside it.
  if (!TraceOpt_obfuscate(shown.opts)) {
    OStream_nprintf(out, node_env_wff_printer(env), "Trace Component: %N\n",
                    TeskComponent_get_name(component));
  }
  OStream_printf(out, all ? "Check Performed: %s\n\n " : "Check performed: %s\n\n",
                 TeskSpec_get_categ_from_trace_as_string(spec, n - 1));
  return result;
}

}  // namespace

int tesk_cmd_tesk_show_traces(KorvuEnv_ptr env, int argc, char** argv) {
  ShownTraces shown(env);
  StreamMgr_ptr streams = shown.streams;
  const int count = TraceMgr_get_size(shown.traces);
  bool all = false;
  bool count_only = false;
  bool verbose = false;
  bool use_pager = false;
  const char* out_name = nullptr;

  CmdGetopt opt;
  for (int c; (c = opt.next(argc, argv, "hvAatmo:")) != EOF;) {
    switch (c) {
      case 'A':
        TraceOpt_set_obfuscate(shown.opts, true);
        break;
      case 'a':
        all = true;
        break;
      case 't':
        count_only = true;
        break;
      case 'v':
        verbose = true;
        break;
      case 'm':
        if (out_name != nullptr) {
          tesk_cmd_usage_tesk_show_traces(env);
          return 1;
        }
        use_pager = true;
        break;
      case 'o':
        if (use_pager) {
          tesk_cmd_usage_tesk_show_traces(env);
          return 1;
        }
        out_name = opt.arg();
        break;
      case 'h':
        tesk_cmd_usage_tesk_show_traces(env);
        return 1;
      default:
        // The parser has named the letter on the error stream.
        break;
    }
  }

  if (count == 0) {
    StreamMgr_print_error(streams, "There are no traces currently available.\n");
    return 0;
  }
  if (verbose && shown.saved_plugin != 0) {
    StreamMgr_print_error(streams, "Warning: -v option ignored.\n");
  }

  int trace_no = count;
  int from_state = 0;
  int to_state = 0;
  if (argc > opt.index()) {
    if (all) {
      tesk_cmd_usage_tesk_show_traces(env);
      return 1;
    }
    if (traceCmd_parse_reference(env, argv[opt.index()], count, &trace_no, &from_state,
                                 &to_state) != 0) {
      return 1;
    }
  }

  // Each trace the XML document plugin writes is a document of its own, and
  // two documents in one file make no document: such a file is refused
  // before it is opened, so that nothing in it is lost.
  TeskSpec_ptr spec = traces_built_spec(env);
  if (all && out_name != nullptr && count > 1 && !count_only &&
      get_default_trace_plugin(node_env_options(env)) == kXmlDocumentPlugin) {
    for (int n = 1; n <= count; ++n) {
      const int category = spec != nullptr ? TeskSpec_get_categ_check_from_trace(spec, n - 1) : 0;
      if (shown_changes_only(env, category)) continue;
      StreamMgr_print_error(streams,
                            "Error: the XML document plugin writes one trace per file: "
                            "the %d traces cannot all go to \"%s\".\n",
                            count, out_name);
      return 1;
    }
  }

  if (use_pager) {
    shown.pipe = CmdOpenPipe(env, 0);
    if (shown.pipe == nullptr) return 1;
    TraceOpt_set_output_stream(shown.opts, shown.pipe);
  } else if (out_name != nullptr) {
    shown.file = CmdOpenFile(env, out_name);
    if (shown.file == nullptr) return 1;
    TraceOpt_set_output_stream(shown.opts, shown.file);
  }

  if (count_only) {
    StreamMgr_print_error(streams,
                          count == 1 ? "There is %d trace currently available.\n"
                                     : "There are %d traces currently available.\n",
                          count);
    return 0;
  }

  // The traces were made over the built model's time domain, and the
  // plugin of a consistency trace is chosen by the domain now set: shown
  // over another, a trace would read as made there. The count stays.
  tesk_cmd_refuse_other_time_domain(env, false);
  if (!all) return show_one(env, shown, spec, trace_no, count, false, from_state, to_state);
  // Every trace is printed; a failure on one is the command's result.
  int result = 0;
  for (int n = 1; n <= count; ++n) {
    const int one = show_one(env, shown, spec, n, count, true, 0, 0);
    if (one != 0) result = one;
  }
  return result;
}

bool tesk_cmd_select_prop(KorvuEnv_ptr env, TeskSpec_ptr spec, int* index, const char* name,
                          const char* unnamed) {
  StreamMgr_ptr streams = node_env_streams(env);
  ProblemDbAccessor_ptr problems = PROBLEM_DB_ACCESSOR(TeskPropDbAccessor_of(env));
  if (*index != -1 && !ProblemDbAccessor_is_index_valid(problems, *index)) {
    int first = -1;
    int last = -1;
    ProblemDbAccessor_get_indices_range(problems, &first, &last);
    StreamMgr_print_error(
        streams, "Error: property index \"%d\" is not valid (must be in the range [%d,%d]).\n",
        *index, first, last);
    return false;
  }
  if (name == nullptr) return true;
  *index = tesk_cmd_get_prop_index(env, spec, name);
  if (*index != -1) return true;
  StreamMgr_print_error(streams, unnamed, name);
  return false;
}

int tesk_cmd_run_on_properties(KorvuEnv_ptr env, int argc, char** argv, const char* name,
                               const std::function<int(OptsHandler_ptr, TeskSpec_ptr)>& body) {
  TeskCmdOpts_ptr opts = tesk_cmd_opts_create(env, name);
  ErrorMgr_ptr errors = node_env_error_mgr(env);
  StreamMgr_ptr streams = node_env_streams(env);
  int status = 0;
  const bool done = ErrorMgr_protect(errors, [&] {
    status = TeskCmdOpts_get_opts(opts, argc, argv);
    if (status == 2) return;
    if (status != 0) ErrorMgr_korvu_exit(errors, 1);
    TeskSpec_ptr spec = traces_built_spec(env);
    if (spec == nullptr) {
      StreamMgr_print_error(streams, "A model must be read before. \n");
      return;
    }
    Logger_vlog(tesk_logger(env), node_env_options(env), 3, "%s", "tesk already built\n");
    status = body(TeskCmdOpts_get_handler(opts), spec);
  });
  TeskCmdOpts_destroy(opts);
  if (done) return status;
  StreamMgr_print_error(streams, "Error: a problem occured during %s\n", name);
  return 1;
}

int tesk_cmd_tesk_show_property(KorvuEnv_ptr env, int argc, char** argv) {
  return tesk_cmd_run_on_properties(
      env, argc, argv, "tesk_show_property", [&](OptsHandler_ptr h, TeskSpec_ptr spec) {
        StreamMgr_ptr streams = node_env_streams(env);
        auto flag = [&](const char* letter) {
          return OptsHandler_get_bool_option_value(h, letter);
        };
        const char* component_name = OptsHandler_get_string_option_value(h, "c");
        const char* prop_name = OptsHandler_get_string_option_value(h, "P");
        int index = OptsHandler_get_int_option_value(h, "n");
        node_ptr component = nullptr;
        if (component_name != nullptr) {
          component = tesk_normalize(env, sym_intern(env, component_name));
          if (TeskSpec_get_component(spec, component) == nullptr) {
            StreamMgr_nprint_error(streams, node_env_wff_printer(env),
                                   "The component name '%N' does not exist in the input spec. \n",
                                   component);
            return 0;
          }
        }
        TeskPropDbAccessor_ptr db = TeskPropDbAccessor_of(env);
        if (!tesk_cmd_select_prop(env, spec, &index, prop_name, "No property named '%s'\n"))
          return 1;
        // The verdicts are those of the checks over the built model's time
        // domain, as tesk_check_refinement's stored result is: neither is
        // shown as if made over another one. The count stays.
        if (!flag("s")) tesk_cmd_refuse_other_time_domain(env, false);
        const int status = TeskPropDbAccessor_show_property(
            db, spec, flag("s"), StreamMgr_get_output_ostream(streams), component, flag("v"),
            flag("a"), flag("g"), flag("q"), flag("r"), flag("t"), flag("f"), index);
        if (flag("r") && !TeskPropDbAccessor_exists_proof_oblig(db)) {
          StreamMgr_print_output(streams,
                                 "No proof obligation has been yet stored. \nUse command "
                                 "'tesk_check_refinement' in order to store them. \n");
        }
        return status;
      });
}
