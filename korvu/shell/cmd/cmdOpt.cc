// The commands `set` and `unset` over the options handler, and the history
// file that `set history` opens.
#include <climits>
#include <cstring>
#include <string>

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/utils/util.h"
#include "korvu/shell/cmd/cmdGetopt.h"
#include "korvu/shell/cmd/cmdInt.h"

// Process-wide state of the interpreter, as the line editor's history is.
static FILE* history_file = nullptr;

// Process-wide: installed once by the package that reads models.
bool (*Cmd_model_is_read)(KorvuEnv_ptr env) = nullptr;

// Null while no history file is open, so a caller has to test the result before writing to it.
FILE* Cmd_get_history_file() {
  return history_file;
}

// Only the pointer is replaced. A file held before is not closed here, so call
// Cmd_close_history_file first if one is open.
void Cmd_set_history_file(FILE* file) {
  history_file = file;
}

// "set history -" makes the standard output the history file: closing the
// history must not close it, or every later output is lost.
void Cmd_close_history_file() {
  if (history_file != nullptr && history_file != stdout) fclose(history_file);
  // Forgetting the pointer makes a second close do nothing instead of calling fclose twice on one
  // file.
  history_file = nullptr;
}

// The 1 becomes the command's status: com_dispatch passes it on, and Cmd_CommandExecute then drops
// the rest of the command line.
static int UsageSetVariable(KorvuEnv_ptr env) {
  StreamMgr_ptr streams = node_env_streams(env);
  StreamMgr_print_output(streams, "usage: set [-h] [name [value]]\n");
  StreamMgr_print_error(streams, "   -h \t\tPrints the command usage.\n");
  return 1;
}

// Installs the named file (or the standard stream) as the output or error
// stream; the previous one is closed unless it is a standard stream. "-" (or
// no name) is the stream's own standard stream: for the error stream that
// is the standard error, not the standard output that "-" means to
// Cmd_FileOpen.
static void redirect_stream(KorvuEnv_ptr env, const char* value, bool output) {
  bool standard = *value == '\0' || strcmp(value, "-") == 0;
  FILE* file = nullptr;
  // Cmd_FileOpen is skipped in just one case, the error stream with "-" or no name; file then
  // stays null and the fallback below picks stderr.
  if (!standard || output) file = Cmd_FileOpen(env, standard ? "-" : value, "w", nullptr, 0);
  if (file != nullptr) {
    // Line buffering sends each finished line to the file at once, instead of holding it until a
    // large buffer fills.
    setvbuf(file, nullptr, _IOLBF, 0);
  } else {
    // A file that could not be opened also ends here, so the stream manager is never given a null
    // stream.
    file = output ? stdout : stderr;
  }
  StreamMgr_ptr streams = node_env_streams(env);
  if (output) {
    StreamMgr_set_output_stream(streams, file);
  } else {
    StreamMgr_set_error_stream(streams, file);
  }
}

// The array and each string in it belong to this function, which frees them while joining the
// values with single blanks. set_variable calls it for boolean options as well as for
// enumerations.
static void print_possible_values(KorvuEnv_ptr env, const char* name) {
  char** values;
  int count;
  OptsHandler_get_enum_option_values(node_env_options(env), name, &values, &count);
  std::string list;
  for (int i = 0; i < count; ++i) {
    if (i > 0) list += ' ';
    list += values[i];
    FREE(values[i]);
  }
  FREE(values);
  StreamMgr_print_error(node_env_streams(env), "Possible values are: \"%s\"\n", list.c_str());
}

// While `set` runs, a loaded model keeps its input file.
static bool input_file_trigger(OptsHandler_ptr, const char*, const char*, Trigger_Action action,
                               void* arg) {
  // True lets the change through, false refuses it. Actions other than ACTION_SET pass, and so
  // does everything while no package has installed Cmd_model_is_read.
  KorvuEnv_ptr env = static_cast<KorvuEnv_ptr>(arg);
  if (action != ACTION_SET || Cmd_model_is_read == nullptr || !Cmd_model_is_read(env)) return true;
  StreamMgr_ptr streams = node_env_streams(env);
  StreamMgr_print_output(streams,
                         "***** Warning: a model is already loaded -- input_file not changed.\n");
  StreamMgr_print_output(streams,
                         "***** The model should be reset (e.g., using command \"reset\")\n");
  StreamMgr_print_output(streams, "***** before the input_file can be changed.\n");
  return false;
}

static int set_variable(KorvuEnv_ptr env, int argc, char** argv);

static int CommandSetVariable(KorvuEnv_ptr env, int argc, char** argv) {
  OptsHandler_ptr opts = node_env_options(env);
  // The result is kept so that the guard removes the trigger only if this call added it.
  bool guarded = OptsHandler_add_option_trigger(opts, "input_file", input_file_trigger, env);
  // The trigger goes however the command ends.
  struct TriggerGuard {
    OptsHandler_ptr opts;
    bool guarded;
    ~TriggerGuard() {
      if (guarded) OptsHandler_remove_option_trigger(opts, "input_file", input_file_trigger);
    }
  } guard{opts, guarded};
  return set_variable(env, argc, argv);
}

static int set_variable(KorvuEnv_ptr env, int argc, char** argv) {
  CmdGetopt opt;
  if (opt.next(argc, argv, "h") != EOF) return UsageSetVariable(env);
  // Counts the words after the options: "set name value" has argc 3 and index 1, which gives 2.
  int args = argc - opt.index();
  if (args > 2) return UsageSetVariable(env);
  OptsHandler_ptr opts = node_env_options(env);
  StreamMgr_ptr streams = node_env_streams(env);
  if (args == 0) {
    OptsHandler_print_all_options(opts, StreamMgr_get_output_stream(streams), false);
    return 0;
  }
  const char* name = argv[opt.index()];
  // A missing value reads as the empty string, but args still tells the two apart: `set x ""` has
  // 2 words, because split_line keeps a quoted empty word, while "set x" has 1.
  const char* value = args == 2 ? argv[opt.index() + 1] : "";

  if (strcmp(name, "korvu_stdout") == 0) redirect_stream(env, value, true);
  if (strcmp(name, "korvu_stderr") == 0) redirect_stream(env, value, false);
  // The old file is closed before the new one is opened, so naming the same file again never has
  // it open twice. Without a value the history is just closed.
  if (strcmp(name, "history") == 0) {
    Cmd_close_history_file();
    if (*value != '\0') history_file = Cmd_FileOpen(env, value, "w", nullptr, 0);
  }

  // An unknown name is no error but defines a user option. "set x" gives it the value "1", while
  // "set x abc" gives it "abc".
  if (!OptsHandler_is_option_registered(opts, name)) {
    StreamMgr_print_output(streams, "Defining new environment variable \"%s\"\n", name);
    if (!OptsHandler_register_user_option(opts, name, args == 2 ? value : "1")) {
      StreamMgr_print_error(streams, "Some error occurred while registering option \"%s\"\n", name);
      return 1;
    }
    return 0;
  }
  if (!OptsHandler_is_option_public(opts, name)) {
    StreamMgr_print_error(streams, "Option \"%s\" is private. Cannot set value for \"%s\"\n", name,
                          name);
    return 1;
  }
  // A name alone switches a boolean option on; other types only get a request for a value. Both
  // return 0, so the commands that follow on the line still run.
  if (args == 1) {
    if (OptsHandler_is_bool_option(opts, name)) {
      OptsHandler_set_bool_option_value(opts, name, true);
    } else {
      StreamMgr_print_error(streams, "Please provide a value for option \"%s\"\n", name);
    }
    return 0;
  }
  if (OptsHandler_set_option_value(opts, name, value)) return 0;
  if (OptsHandler_is_enum_option(opts, name) || OptsHandler_is_bool_option(opts, name)) {
    print_possible_values(env, name);
  } else if (OptsHandler_is_int_option(opts, name)) {
    int n;
    // The text is read a second time only to learn why it was refused: with a 32-bit int,
    // 3000000000 gets the message with the limits, while "abc" gets the plain one.
    if (Opts_read_int(value, &n) == OPTS_INT_OUT_OF_RANGE) {
      StreamMgr_print_error(streams, "The option requires an integer argument from %d to %d\n",
                            INT_MIN, INT_MAX);
    } else {
      StreamMgr_print_error(streams, "The option requires an integer argument\n");
    }
  }
  StreamMgr_print_error(streams, "Cannot assign value \"%s\" to option \"%s\"\n", value, name);
  return 1;
}

static int UsageUnsetVariable(KorvuEnv_ptr env) {
  StreamMgr_ptr streams = node_env_streams(env);
  StreamMgr_print_error(streams, "usage: unset [-h] variables \n");
  StreamMgr_print_error(streams, "   -h \t\tPrints the command usage.\n");
  return 1;
}

static int CommandUnsetVariable(KorvuEnv_ptr env, int argc, char** argv) {
  CmdGetopt opt;
  if (opt.next(argc, argv, "h") != EOF) return UsageUnsetVariable(env);
  if (argc - opt.index() < 1) return UsageUnsetVariable(env);
  OptsHandler_ptr opts = node_env_options(env);
  // Each name is handled by itself: an unregistered one causes a warning, the others are still
  // processed, and the status stays 0.
  for (int i = opt.index(); i < argc; ++i) {
    const char* name = argv[i];
    if (!OptsHandler_is_option_registered(opts, name)) {
      StreamMgr_print_error(node_env_streams(env), "Warning: Option \"%s\" is not registered\n",
                            name);
    } else if (OptsHandler_is_user_option(opts, name)) {
      // Tested before the type, so a user option disappears altogether whatever it holds, and a
      // later `set` defines it anew. Built-in options stay registered: booleans become false, the
      // others are reset.
      OptsHandler_unregister_option(opts, name);
    } else if (OptsHandler_is_bool_option(opts, name)) {
      OptsHandler_set_bool_option_value(opts, name, false);
    } else {
      OptsHandler_reset_option_value(opts, name);
    }
  }
  return 0;
}

// Needs Cmd_Init first, since Cmd_CommandAdd looks up the table it creates. The final true marks
// the commands re-entrant, so an interrupt in them prints no warning about an inconsistent status.
void Opt_Cmd_init(KorvuEnv_ptr env) {
  Cmd_CommandAdd(env, "set", CommandSetVariable, 0, true);
  Cmd_CommandAdd(env, "unset", CommandUnsetVariable, 0, true);
}
