// The command-line option table: registration, the core's own flags, the
// parser with its requirement and conflict checks, and the usage text.
#include <strings.h>

#include <algorithm>
#include <cstdarg>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/cinit/cinitInt.h"
#include "korvu/core/opt/opt.h"
#include "korvu/core/utils/StreamMgr.h"
#include "korvu/core/utils/util.h"
#include "korvu/core/node/node_env.h"

static const int WRAP_COLUMN = 70;

static void add_option(const char* name, const char* usage, const char* parameter,
                       FP_B_OEC check_and_apply, const char* env_var, bool is_public,
                       bool is_deprecated, const char* dependency, const char* conflicts) {
  KorvuCoreData* d = korvu_core_data();
  CmdLineOpt_TAG* opt = new CmdLineOpt_TAG();
  opt->name = util_strsav(name);
  opt->usage = util_strsav(usage);
  opt->parameter = util_strsav(parameter);
  opt->check_and_apply = check_and_apply;
  opt->env_option = util_strsav(env_var);
  opt->deprecated = is_deprecated;
  opt->is_public = is_public;
  if (dependency != nullptr) opt->dependency = dependency;
  if (conflicts != nullptr) {
    std::string text(conflicts);
    size_t pos = 0;
    while ((pos = text.find_first_not_of(' ', pos)) != std::string::npos) {
      size_t end = text.find(' ', pos);
      if (end == std::string::npos) end = text.size();
      std::string flag = text.substr(pos, end - pos);
      if (std::find(opt->conflicts.begin(), opt->conflicts.end(), flag) == opt->conflicts.end()) {
        opt->conflicts.push_back(flag);
      }
      pos = end;
    }
  }
  auto it = d->cmd_line_options.find(name);
  if (it != d->cmd_line_options.end()) {
    CmdLineOpt_TAG* old = it->second;
    FREE(old->name);
    FREE(old->usage);
    FREE(old->parameter);
    FREE(old->env_option);
    delete old;
  }
  d->cmd_line_options[name] = opt;
}

void KorvuCore_add_env_command_line_option(const char* name, const char* usage,
                                           const char* parameter, const char* env_var,
                                           bool is_public, bool is_deprecated,
                                           const char* dependency, const char* conflicts) {
  add_option(name, usage, parameter, nullptr, env_var, is_public, is_deprecated, dependency,
             conflicts);
}

void KorvuCore_add_command_line_option(const char* name, const char* usage, const char* parameter,
                                       FP_B_OEC check_and_apply, bool is_public, bool is_deprecated,
                                       const char* dependency, const char* conflicts) {
  add_option(name, usage, parameter, check_and_apply, nullptr, is_public, is_deprecated, dependency,
             conflicts);
}

void cinit_free_cmd_line_options(KorvuCoreData* data) {
  for (auto& entry : data->cmd_line_options) {
    CmdLineOpt_TAG* opt = entry.second;
    FREE(opt->name);
    FREE(opt->usage);
    FREE(opt->parameter);
    FREE(opt->env_option);
    delete opt;
  }
  data->cmd_line_options.clear();
}

void korvu_core_print_string(FILE* file, const char* text, int indent) {
  auto blanks = [&] {
    for (int i = 0; i < indent; ++i) fputc(' ', file);
  };
  blanks();
  int col = indent;
  int line_chars = 0;
  size_t len = strlen(text);
  for (size_t i = 0; i < len; ++i) {
    if (col == 0) {
      blanks();
      col = indent;
    }
    char c = text[i];
    char next = text[i + 1];
    if (c == '\n') {
      if (next == '\n' || next == '\0') continue;
      fputc('\n', file);
      col = 0;
      line_chars = 0;
    } else if (c == ' ') {
      if (next == ' ' || next == '\0' || line_chars == 0) continue;
      fputc(' ', file);
      if (col >= WRAP_COLUMN) {
        fputc('\n', file);
        col = 0;
        line_chars = 0;
      }
    } else {
      fputc(c, file);
      ++col;
      ++line_chars;
    }
  }
  if (len > 0 && text[len - 1] != '\n') fputc('\n', file);
}

static std::string format(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  char* text = nullptr;
  int n = vasprintf(&text, fmt, args);
  va_end(args);
  if (n < 0) return std::string();
  std::string result(text);
  free(text);
  return result;
}

static std::string names_list(const std::vector<std::string>& names) {
  std::string list;
  for (const std::string& n : names) list += n + " ";
  return list;
}

static void print_usage(KorvuEnv_ptr env) {
  OptsHandler_ptr opts = node_env_options(env);
  StreamMgr_ptr streams = node_env_streams(env);
  FILE* err = StreamMgr_get_error_stream(streams);
  KorvuCoreData* d = korvu_core_data();
  if (!opt_get_quiet_mode(opts)) d->banner_fun(err);
  fprintf(err, "Usage:  %s [-h | -help] [options]* [input_file]\n", d->tool_name);
  fprintf(err, "   -h | -help\n");
  korvu_core_print_string(err, "prints out current message", 6);
  std::vector<CmdLineOpt_TAG*> shown;
  for (auto& entry : d->cmd_line_options) {
    if (entry.second->is_public) shown.push_back(entry.second);
  }
  std::stable_sort(shown.begin(), shown.end(), [](CmdLineOpt_TAG* a, CmdLineOpt_TAG* b) {
    return strcasecmp(a->name, b->name) < 0;
  });
  for (CmdLineOpt_TAG* opt : shown) {
    std::string head = opt->name;
    if (opt->parameter != nullptr) head += std::string(" ") + opt->parameter;
    korvu_core_print_string(err, head.c_str(), 3);
    korvu_core_print_string(err, opt->usage, 6);
    if (!opt->dependency.empty()) {
      korvu_core_print_string(
          err, format("NOTE: Requires option \"%s\"", opt->dependency.c_str()).c_str(), 6);
    }
    if (!opt->conflicts.empty()) {
      korvu_core_print_string(
          err,
          format("NOTE: Incompatible with option%s %s", opt->conflicts.size() > 1 ? "s" : "",
                 names_list(opt->conflicts).c_str())
              .c_str(),
          6);
    }
    if (opt->deprecated) {
      korvu_core_print_string(err,
                              format("WARNING: option \"%s\" is deprecated", opt->name).c_str(), 6);
    }
  }
  fprintf(err, "   input-file\n");
  korvu_core_print_string(err, "the file both the model and the spec were read from", 6);
}

int cinit_parse_cmd_line(KorvuEnv_ptr env, int argc, const char** argv) {
  OptsHandler_ptr opts = node_env_options(env);
  StreamMgr_ptr streams = node_env_streams(env);
  KorvuCoreData* d = korvu_core_data();
  std::vector<CmdLineOpt_TAG*> given;
  std::set<std::string> seen;
  bool option_failed = false;

  for (int i = 1; i < argc; ++i) {
    const char* word = argv[i];
    if (strcmp(word, "-help") == 0 || strcmp(word, "-h") == 0) {
      print_usage(env);
      return 2;
    }
    if (i == argc - 1 && word[0] != '-') {
      set_input_file(opts, word);
      break;
    }
    auto it = d->cmd_line_options.find(word);
    if (seen.count(word) != 0) {
      StreamMgr_print_error(streams,
                            "Warning: Option \"%s\" given more than once.\n"
                            "Warning: Only the first occurrence will be taken into account\n",
                            word);
      if (it != d->cmd_line_options.end() && it->second->parameter != nullptr) ++i;
      continue;
    }
    if (it == d->cmd_line_options.end()) {
      StreamMgr_print_error(streams, "The command line option \"%s\" is unknown\n", word);
      return -1;
    }
    CmdLineOpt_TAG* opt = it->second;
    const char* value = nullptr;
    if (opt->parameter != nullptr) {
      if (i == argc - 1) {
        StreamMgr_print_error(streams, "The \"%s\" command line option requires an argument.\n",
                              word);
        return -1;
      }
      value = argv[++i];
    }
    seen.insert(word);
    given.push_back(opt);
    if (opt->env_option != nullptr) {
      // The option belongs to a layer that is not linked in.
      if (!OptsHandler_is_option_registered(opts, opt->env_option)) {
        StreamMgr_print_error(streams, "An error occurred with option \"%s\"\n", word);
        option_failed = true;
        continue;
      }
      if (OptsHandler_is_bool_option(opts, opt->env_option)) {
        bool flipped = !OptsHandler_get_bool_option_default_value(opts, opt->env_option);
        if (!OptsHandler_set_bool_option_value(opts, opt->env_option, flipped)) {
          StreamMgr_print_error(streams, "An error occurred with option \"%s\"\n", word);
          option_failed = true;
          continue;
        }
      } else if (!OptsHandler_set_option_value(opts, opt->env_option, value)) {
        StreamMgr_print_error(streams, "Cannot set value \"%s\" to option \"%s\"\n",
                              value != nullptr ? value : "", word);
        return -1;
      }
    } else if (!opt->check_and_apply(opts, value, env, opt)) {
      if (value != nullptr) {
        StreamMgr_print_error(streams, "Cannot set value \"%s\" to option \"%s\"\n", value, word);
      } else {
        StreamMgr_print_error(streams, "Cannot use option \"%s\"\n", word);
      }
      return -1;
    }
    if (opt->deprecated) StreamMgr_print_error(streams, "Warning: %s is deprecated\n", word);
  }
  if (option_failed) return -1;

  int status = 0;
  std::set<std::string> reported;
  FILE* err = StreamMgr_get_error_stream(streams);
  for (CmdLineOpt_TAG* opt : given) {
    std::vector<std::string> clashes;
    for (const std::string& other : opt->conflicts) {
      if (seen.count(other) != 0 && reported.count(other) == 0) clashes.push_back(other);
    }
    if (!clashes.empty() && reported.count(opt->name) == 0) {
      korvu_core_print_string(err,
                              format("Option %s cannot be used with option%s %s", opt->name,
                                     clashes.size() > 1 ? "s" : "", names_list(clashes).c_str())
                                  .c_str(),
                              0);
      reported.insert(opt->name);
      reported.insert(clashes.begin(), clashes.end());
      status = -1;
    }
    if (!opt->dependency.empty() && seen.count(opt->dependency) == 0) {
      StreamMgr_print_error(streams, "Option \"%s\" requires option \"%s\"\n", opt->name,
                            opt->dependency.c_str());
      status = -1;
    }
  }
  return status;
}

// Actions of the flags that set more than one option or filter a value.

static bool prepend_pp_list(OptsHandler_ptr opts, const char* first) {
  const char* previous = get_pp_list(opts);
  std::string list(first);
  if (previous != nullptr && *previous != '\0') list += std::string(" ") + previous;
  return OptsHandler_set_option_value(opts, "pp_list", list.c_str());
}

static bool cmd_line_pre(OptsHandler_ptr opts, const char* value, KorvuEnv_ptr, CmdLineOpt_ptr) {
  return prepend_pp_list(opts, value);
}

static bool cmd_line_cpp(OptsHandler_ptr opts, const char*, KorvuEnv_ptr, CmdLineOpt_ptr) {
  return prepend_pp_list(opts, "cpp");
}

static bool on_off(OptsHandler_ptr opts, const char* value, const char* option) {
  if (strcmp(value, "on") == 0) return OptsHandler_set_bool_option_value(opts, option, true);
  if (strcmp(value, "off") == 0) return OptsHandler_set_bool_option_value(opts, option, false);
  return false;
}

static bool cmd_line_sin(OptsHandler_ptr opts, const char* value, KorvuEnv_ptr, CmdLineOpt_ptr) {
  return on_off(opts, value, OPT_SEXP_INLINING);
}

static bool cmd_line_rin(OptsHandler_ptr opts, const char* value, KorvuEnv_ptr, CmdLineOpt_ptr) {
  return on_off(opts, value, OPT_RBC_INLINING);
}

static bool cmd_line_mono(OptsHandler_ptr opts, const char*, KorvuEnv_ptr, CmdLineOpt_ptr) {
  return set_monolithic(opts);
}

static bool cmd_line_iwls95(OptsHandler_ptr opts, const char* value, KorvuEnv_ptr, CmdLineOpt_ptr) {
  return set_iwls95cp_partitioning(opts) &&
         OptsHandler_set_option_value(opts, OPT_IMAGE_CLUSTER_SIZE, value);
}

static bool cmd_line_thresh(OptsHandler_ptr opts, const char* value, KorvuEnv_ptr, CmdLineOpt_ptr) {
  return set_conj_partitioning(opts) &&
         OptsHandler_set_option_value(opts, OPT_CONJ_PART_THRESHOLD, value);
}

static bool cmd_line_forward(OptsHandler_ptr, const char*, KorvuEnv_ptr, CmdLineOpt_ptr) {
  return true;
}

static bool cmd_line_dp(OptsHandler_ptr, const char*, KorvuEnv_ptr env, CmdLineOpt_ptr) {
  StreamMgr_print_error(node_env_streams(env),
                        "WARNING: Disjunctive partitioning is no longer supported.\n");
  return false;
}

void KorvuCore_init_cmd_options(KorvuEnv_ptr env) {
  const char* rc = KorvuCore_get_tool_rc_file_name();
  char* lib = CInit_KorvuObtainLibrary();
  std::string s_help =
      format("does not read any initialization file (%s/master%s, ~/%s) (default in batch mode)",
             lib, rc, rc);
  FREE(lib);
  char* names = get_preprocessor_names(env);
  std::string available = *names != '\0'
                              ? format("The available preprocessors are: %s", names)
                              : std::string("Warning: there are no available preprocessors");
  FREE(names);
  std::string pre_help = format(
      "defines a space-separated list of pre-processors to run (in the order given) on the input "
      "file. The list must be in double quotes if there is more than one pre-processor named.\n%s",
      available.c_str());
  OptHooks* hooks = Opt_get_hooks();
  std::string solvers;
  if (hooks->sat_available_solvers != nullptr) {
    char* list = hooks->sat_available_solvers();
    solvers = list;
    FREE(list);
  }
  std::string sat_help =
      format("sets the sat_solver variable, used by BMC. The available SAT solvers are: %s",
             solvers.c_str());
  std::string ojeba_help = format(
      "sets the algorthim used for BDD-based language emptiness of Buchi fair transition systems "
      "(default is %s). The available algorthims are: %s, %s",
      "EL_bwd", "EL_fwd", "EL_bwd");

  auto env_opt = [](const char* name, const char* usage, const char* param, const char* option) {
    KorvuCore_add_env_command_line_option(name, usage, param, option, true, false, nullptr,
                                          nullptr);
  };
  env_opt("-s", s_help.c_str(), nullptr, OPT_IGNORE_INIT_FILE);
  env_opt("-old_div_op",
          "enables the old semantics of \"/\" and \"mod\" operations instead of ANSI C semantics",
          nullptr, OPT_USE_ANSI_C_DIV_OP);
  env_opt("-m", "sets the variable ordering method to \"method\". Reordering will be activated",
          "method", OPT_REORDER_METHOD);
  env_opt("-ojeba", ojeba_help.c_str(), "str", OPT_OREG_JUSTICE_EMPTINESS_BDD_ALGORITHM);
  KorvuCore_add_command_line_option("-pre", pre_help.c_str(), "pp_list", cmd_line_pre, true, false,
                                    nullptr, nullptr);
  env_opt("-sat_solver", sat_help.c_str(), "str", OPT_SAT_SOLVER);
  KorvuCore_add_command_line_option("-sin",
                                    "enables (on) or disables sexp inlining (default is off)",
                                    "on|off", cmd_line_sin, true, false, nullptr, nullptr);
  KorvuCore_add_command_line_option("-rin", "enables (on) or disables rbc inlining (default is on)",
                                    "on|off", cmd_line_rin, true, false, nullptr, nullptr);
  KorvuCore_add_command_line_option("-mono", "enables monolithic transition relation", nullptr,
                                    cmd_line_mono, true, false, nullptr, "-thresh -iwls95 -cp");
  KorvuCore_add_command_line_option("-iwls95", "enables Iwls95 conjunctive partitioning and sets",
                                    "cp_t", cmd_line_iwls95, true, false, nullptr,
                                    "-thresh -mono -cp");
  KorvuCore_add_command_line_option(
      "-thresh",
      "conjunctive partitioning with threshold of each partition set to \"cp_t\" (DEFAULT, with "
      "cp_t=1000)",
      "cp_t", cmd_line_thresh, true, false, nullptr, "-iwls95 -mono -cp");
  KorvuCore_add_command_line_option(
      "-cp",
      "conjunctive partitioning with threshold of each partition set to \"cp_t\" (DEFAULT, with "
      "cp_t=1000). Use -thresh instead of this.",
      "cp_t", cmd_line_thresh, true, true, nullptr, "-iwls95 -mono -thresh");
  KorvuCore_add_command_line_option(
      "-cpp",
      "runs preprocessor on SMV files before any specified with -pre. Environment variable 'CPP' "
      "can be used to specify a different preprocessor. ",
      nullptr, cmd_line_cpp, true, true, nullptr, nullptr);
  env_opt("-r", "enables printing of reachable states", nullptr, OPT_PRINT_REACHABLE);
  KorvuCore_add_command_line_option("-f",
                                    "computes the reachable states (forward search) (default)",
                                    nullptr, cmd_line_forward, true, true, nullptr, "-df");
  KorvuCore_add_env_command_line_option("-df", "disables the computation of reachable states",
                                        nullptr, OPT_FORWARD_SEARCH, true, false, nullptr, "-f");
  KorvuCore_add_command_line_option("-dp", "UNSUPPORTED", nullptr, cmd_line_dp, false, true,
                                    nullptr, nullptr);
  env_opt("-old", "keeps backward compatibility with older versions of Korvu", nullptr,
          OPT_BACKWARD_COMPATIBILITY);
  env_opt("-ctt", "enables checking for the totality of the transition relation", nullptr,
          OPT_CHECK_FSM);
  env_opt("-lp", "lists all properties in SMV model", nullptr, OPT_LIST_PROPERTIES);
  env_opt("-n", "specifies which property of SMV model should be checked", "idx", OPT_PROP_NO);
  env_opt("-is", "does not check SPEC", nullptr, OPT_IGNORE_SPEC);
  env_opt("-ic", "does not check COMPUTE", nullptr, OPT_IGNORE_COMPUTE);
  env_opt("-ils", "does not check LTLSPEC", nullptr, OPT_IGNORE_LTLSPEC);
  env_opt("-ips", "does not check PSLSPEC", nullptr, OPT_IGNORE_PSLSPEC);
  env_opt("-ii", "does not check INVARSPEC", nullptr, OPT_IGNORE_INVAR);
  env_opt("-flt", "computes the reachable states also for the LTL Tableau", nullptr,
          OPT_LTL_TABLEAU_FORWARD_SEARCH);
  env_opt("-i", "reads order of variables from file \"iv_file\"", "iv_file", OPT_INPUT_ORDER_FILE);
  env_opt("-o", "prints order of variablesto file \"ov_file\"", "ov_file", OPT_OUTPUT_ORDER_FILE);
  env_opt("-t", "reads order of vars for clustering from file \"tv_file\"", "tv_file",
          OPT_TRANS_ORDER_FILE);
  env_opt("-AG", "enables AG only search", nullptr, OPT_AG_ONLY_SEARCH);
  env_opt("-reorder", "enables reordering of variables before exiting", nullptr,
          OPT_ENABLE_REORDER);
  env_opt("-dynamic", "enables dynamic reordering of variables", nullptr, OPT_DYNAMIC_REORDER);
  env_opt("-disable_sexp2bdd_caching", "disables caching of expressionsevaluation to BDD", nullptr,
          OPT_ENABLE_SEXP2BDD_CACHING);
  env_opt("-bdd_soh", "sets the static variable ordering heuristics to \"heuristics\"",
          "heuristics", OPT_BDD_STATIC_ORDER_HEURISTICS);
  env_opt("-coi", "enables cone of influence reduction", nullptr, OPT_CONE_OF_INFLUENCE);
  env_opt("-noaffinity", "disables affinity clustering", nullptr, OPT_AFFINITY);
  env_opt("-iwl95preorder", "enables iwls95 preordering", nullptr, OPT_IWLS95PREORDER);
  env_opt("-ofm", "prints flattened model to file \"fn_file\"", "fn_file",
          OPT_OUTPUT_FLATTEN_MODEL_FILE);
  env_opt("-disable_daggifier", "disables the SMV model dumper daggifier", nullptr,
          OPT_DAGGIFIER_ENABLED);
  env_opt("-obm", "prints boolean model to file \"bn_file\"", "bn_file",
          OPT_OUTPUT_BOOLEAN_MODEL_FILE);
  KorvuCore_add_env_command_line_option("-bmc_length", "sets bmc_length variable, used by BMC", "k",
                                        "bmc_length", true, false, "-bmc", nullptr);
  env_opt("-bmc", "enables BMC instead of BDD model checking", nullptr, "bmc_mode");
  env_opt("-int", "enables interactive mode", nullptr, OPT_BATCH);
  env_opt("-dcx", "disables computation of counter-examples", nullptr, OPT_COUNTER_EXAMPLES);
  KorvuCore_add_env_command_line_option("-load", "executes Korvu commands from file", "sc_file",
                                        OPT_SCRIPT_FILE, true, true, nullptr, "-source");
  KorvuCore_add_env_command_line_option("-source", "executes Korvu commands from file", "sc_file",
                                        OPT_SCRIPT_FILE, true, false, nullptr, "-load");
  KorvuCore_add_env_command_line_option("-quiet", "Quiet mode", nullptr, OPT_QUIET_MODE, false,
                                        false, nullptr, nullptr);
  env_opt("-v", "sets verbose level to \"vl\"", "vl", OPT_VERBOSE_LEVEL);
  env_opt("-disable_syntactic_checks",
          "Skips some correctness checks over the input model. Warning: when using this option, "
          "the input model MUST be correct, otherwise the tool may crash",
          nullptr, OPT_DISABLE_SYNTACTIC_CHECKS);
  env_opt("-keep_single_value_vars",
          "Does not convert variables that have only one single possible value into constant "
          "DEFINEs",
          nullptr, OPT_KEEP_SINGLE_VALUE_VARS);
}
