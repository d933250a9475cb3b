// The shell's own commands: alias, echo, help, quit, source, unalias, time,
// usage, history, which and the internal ones.
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "korvu/core/cinit/KorvuCore.h"
#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/util.h"
#include "korvu/shell/cmd/cmdGetopt.h"
#include "korvu/shell/cmd/cmdInt.h"

// Nested scripts beyond this depth are refused, so that a script sourcing
// itself fails cleanly instead of exhausting the recovery points. Each level
// holds one of the error manager's 20 points while its commands run, and a
// check takes several more of its own (about five for a refinement check):
// the depth leaves them room, as at 16 a check of the deepest script failed
// with an internal error.
static const int MAX_SOURCE_DEPTH = 10;
// Size of the read buffer that each running source_file holds. With ten nested scripts that makes
// 655360 bytes, which is why the buffer is a heap vector and not a local array.
static const int SOURCE_LINE_SIZE = 65536;
// Ends of input the interactive reader answers with a reminder before
// taking the sixth as leaving.
static const int MAX_EOF_REMINDERS = 5;

// Process-wide state of the interpreter: how deep sourced scripts nest.
static int source_depth = 0;

static const char* const H_LINE = "   -h \t\tPrints the command usage.\n";

// Prints a command's usage on the error stream, one print per piece, and
// gives the usage error's code.
static int usage_of(KorvuEnv_ptr env, std::initializer_list<const char*> pieces) {
  // The "%s" keeps a percent sign in a usage text from being read as a format. As the code is 1
  // for -h too, a script that asks a command for its usage stops at that line.
  StreamMgr_ptr streams = node_env_streams(env);
  for (const char* piece : pieces) StreamMgr_print_error(streams, "%s", piece);
  return 1;
}

static int UsageAlias(KorvuEnv_ptr env) {
  return usage_of(env, {"usage: alias [-h] [command [string]]\n", H_LINE});
}

static void print_alias(StreamMgr_ptr streams, CmdAliasDescr_t* alias) {
  StreamMgr_print_output(streams, "%s\t", alias->name);
  for (int i = 0; i < alias->argc; ++i) StreamMgr_print_output(streams, " %s", alias->argv[i]);
  StreamMgr_print_output(streams, "\n");
}

static int CommandAlias(KorvuEnv_ptr env, int argc, char** argv) {
  CmdGetopt opt;
  if (opt.next(argc, argv, "h") != EOF) return UsageAlias(env);
  StreamMgr_ptr streams = node_env_streams(env);
  CmdAliasTable* aliases = cmd_alias_table(env);
  int first = opt.index();
  // The number of words picks the action: none lists all aliases, one shows that alias, and more
  // define it. Asking for an unknown alias prints nothing and still succeeds.
  if (argc == first) {
    for (auto& entry : *aliases) print_alias(streams, entry.second);
    return 0;
  }
  if (argc == first + 1) {
    CmdAliasDescr_t* alias = cmd_alias_get(env, argv[first]);
    if (alias != nullptr) print_alias(streams, alias);
    return 0;
  }
  // The table owns its descriptors, so an earlier definition has to be freed before its slot is
  // taken over.
  auto it = aliases->find(argv[first]);
  if (it != aliases->end()) {
    CmdAliasFree(it->second);
    aliases->erase(it);
  }
  // Everything is copied, as the alias must outlive the argument vector of this call. For "alias e
  // echo hi", argc is 4 and first is 1, so the alias gets the 2 words "echo" and "hi".
  // CmdAliasFree releases the copies.
  CmdAliasDescr_t* alias = ALLOC(CmdAliasDescr_t, 1);
  alias->name = util_strsav(argv[first]);
  alias->argc = argc - first - 1;
  alias->argv = ALLOC(char*, alias->argc);
  for (int i = 0; i < alias->argc; ++i) alias->argv[i] = util_strsav(argv[first + 1 + i]);
  (*aliases)[alias->name] = alias;
  return 0;
}

static int CommandUnalias(KorvuEnv_ptr env, int argc, char** argv) {
  CmdGetopt opt;
  auto usage = [&] { return usage_of(env, {"usage: unalias [-h] alias_names\n", H_LINE}); };
  if (opt.next(argc, argv, "h") != EOF) return usage();
  if (argc - opt.index() < 1) return usage();
  CmdAliasTable* aliases = cmd_alias_table(env);
  for (int i = opt.index(); i < argc; ++i) {
    auto it = aliases->find(argv[i]);
    // Unknown names are skipped without a message, and the command still succeeds.
    if (it == aliases->end()) continue;
    CmdAliasFree(it->second);
    aliases->erase(it);
  }
  return 0;
}

static int UsageEcho(KorvuEnv_ptr env) {
  return usage_of(env, {"usage: echo [-h] [-2] [-n] [[-o filename] [-a]] string \n", H_LINE,
                        "   -2 \t\tRedirects to the standard error.\n",
                        "   -n \t\tDoes not output the trailing newline.\n",
                        "   -o filename \tRedirects the output to the specified file.\n",
                        "   -a \t\tAppends the output to the end of the file specified \n"
                        "      \t\tby the option -o\n"});
}

// The words after the options are printed; a cluster such as "-2n" counts
// as the options it holds, whatever its number of letters.
static int CommandEcho(KorvuEnv_ptr env, int argc, char** argv) {
  CmdGetopt opt;
  bool to_err = false, newline = true, append = false;
  const char* file_name = nullptr;
  for (int c; (c = opt.next(argc, argv, "h2no:a")) != EOF;) {
    switch (c) {
      case '2':
        to_err = true;
        break;
      case 'n':
        newline = false;
        break;
      case 'o':
        file_name = opt.arg();
        break;
      case 'a':
        append = true;
        break;
      default:
        return UsageEcho(env);
    }
  }
  StreamMgr_ptr streams = node_env_streams(env);
  std::string text;
  // Each word is followed by a space, the last one too: "echo a b" prints "a b " and then the
  // newline, and -n drops just the newline.
  for (int i = opt.index(); i < argc; ++i) {
    text += argv[i];
    text += ' ';
  }
  if (newline) text += '\n';
  // A file takes precedence over -2, and -a matters just together with -o.
  if (file_name != nullptr) {
    FILE* file = fopen(file_name, append ? "a" : "w");
    if (file == nullptr) {
      StreamMgr_print_error(streams, "echo: unable to open file %s for writing.\n", file_name);
      // The write below uses the file unconditionally, so this call has to leave the function by
      // raising the error.
      ErrorMgr_rpterr(node_env_error_mgr(env), "echo: an error occured");
    }
    fputs(text.c_str(), file);
    fclose(file);
  } else if (to_err) {
    StreamMgr_print_error(streams, "%s", text.c_str());
  } else {
    StreamMgr_print_output(streams, "%s", text.c_str());
  }
  return 0;
}

static int UsageHelp(KorvuEnv_ptr env) {
  return usage_of(env, {"usage: help [-h] [-a] [-p] [command]\n", H_LINE,
                        "   -a \t\tPrints help for all internal (hidden) commands.\n",
                        "   -p \t\tDisable the use of a pager like 'more'\n"});
}

static int CommandHelp(KorvuEnv_ptr env, int argc, char** argv) {
  CmdGetopt opt;
  bool internal = false, use_pager = true;
  for (int c; (c = opt.next(argc, argv, "hap")) != EOF;) {
    if (c == 'a') {
      internal = true;
    } else if (c == 'p') {
      use_pager = false;
    } else {
      return UsageHelp(env);
    }
  }
  StreamMgr_ptr streams = node_env_streams(env);
  int args = argc - opt.index();
  if (args == 0) {
    const int width = 35;
    bool half = false;
    // Prints the names in two columns. half is true while the left column is filled and its line
    // still open; a name too wide for a column first closes such a line and then gets one of its
    // own.
    for (auto& entry : *cmd_command_table(env)) {
      const std::string& name = entry.first;
      // Internal commands are those whose name starts with an underscore. With -a they are listed
      // instead of the others, not in addition to them.
      if ((name[0] == '_') != internal) continue;
      if (static_cast<int>(name.size()) >= width) {
        if (half) StreamMgr_print_output(streams, "\n");
        StreamMgr_print_output(streams, "%s\n", name.c_str());
        half = false;
        continue;
      }
      // The 35 in the format must match width, or the second column no longer lines up.
      StreamMgr_print_output(streams, "%-35s", name.c_str());
      if (half) StreamMgr_print_output(streams, "\n");
      half = !half;
    }
    if (half) StreamMgr_print_output(streams, "\n");
    return 0;
  }
  if (args != 1) return UsageHelp(env);
  const char* name = argv[opt.index()];
  CmdAliasDescr_t* alias = cmd_alias_get(env, name);
  // Help for an alias is the help for the first word it stands for. This is a single step: if that
  // word is itself an alias, it is not followed further.
  if (alias != nullptr && alias->argc > 0) name = alias->argv[0];
  const char* text = cmd_help_get(env, name);
  if (text == nullptr) {
    StreamMgr_print_error(streams, "Unfound help for command: %s.\n", name);
    return 1;
  }
  if (!use_pager) {
    StreamMgr_print_output(streams, "%s\n", text);
    return 0;
  }
  // The pager writes to the terminal on its own, so buffered output has to go out first to keep
  // its place before the help text.
  StreamMgr_flush_streams(streams);
  FILE* pager = CmdOpenPipe(env, 1);
  if (pager == nullptr) {
    StreamMgr_print_error(streams, "Use option -p to disable the use of pager.\n");
    return 1;
  }
  fprintf(pager, "%s\n", text);
  CmdClosePipe(pager);
  return 0;
}

static int UsageSource(KorvuEnv_ptr env) {
  return usage_of(
      env,
      {"usage: source [-h] [-p] [-s] [-x] file_name [args]\n", "\t-h Prints the command usage.\n",
       "\t-p Supplies prompt before reading each line.\n",
       "\t-s Silently ignores nonexistent file.\n", "\t-x Echoes each line as it is executed.\n"});
}

static int source_file(KorvuEnv_ptr env, const char* file_name, bool interactive, bool prompt,
                       bool silent, bool echo);

static int CommandSource(KorvuEnv_ptr env, int argc, char** argv) {
  CmdGetopt opt;
  bool interactive = false, prompt = false, silent = false, echo = false;
  for (int c; (c = opt.next(argc, argv, "hipsx")) != EOF;) {
    switch (c) {
      case 'i':
        interactive = true;
        break;
      case 'p':
        prompt = true;
        break;
      case 's':
        silent = true;
        break;
      case 'x':
        echo = true;
        break;
      default:
        return UsageSource(env);
    }
  }
  if (argc - opt.index() < 1) return UsageSource(env);
  const char* file_name = argv[opt.index()];
  // The depth counts the scripts already running. With ten of them open the test holds, so the
  // eleventh is refused before its file is opened.
  if (source_depth >= MAX_SOURCE_DEPTH) {
    StreamMgr_print_error(node_env_streams(env),
                          "Error: scripts nested more than %d levels deep, '%s' not read\n",
                          MAX_SOURCE_DEPTH, file_name);
    return 1;
  }
  // Nothing may return between this increment and the guard below, or the depth would stay one too
  // high for the rest of the process.
  ++source_depth;
  int status = 1;
  // The depth is given back however the script ends.
  struct DepthGuard {
    ~DepthGuard() { --source_depth; }
  } guard;
  status = source_file(env, file_name, interactive, prompt, silent, echo);
  return status;
}

static int source_file(KorvuEnv_ptr env, const char* file_name, bool interactive, bool prompt,
                       bool silent, bool echo) {
  StreamMgr_ptr streams = node_env_streams(env);
  // The file and its name are released however the script ends, also when
  // an interrupt unwinds through here.
  struct OpenScript {
    char* real_name = nullptr;
    FILE* fp = nullptr;
    ~OpenScript() {
      // Standard input belongs to the process and later reads still need it, so it stays open.
      if (fp != nullptr && fp != stdin) fclose(fp);
      FREE(real_name);
    }
  } script;
  script.fp = Cmd_FileOpen(env, file_name, "r", &script.real_name, silent ? 1 : 0);
  // With -s a failed open counts as success, so a script that sources an optional file goes on.
  if (script.fp == nullptr) return silent ? 0 : 1;
  FILE* fp = script.fp;
  std::vector<char> line(SOURCE_LINE_SIZE);
  const char* the_prompt = prompt ? KorvuCore_get_prompt_string() : nullptr;
  int eofs = 0;
  int status = 0;
  for (;;) {
    cmd_poll_interrupt(env);
    // At the interactive prompt no command runs: an interrupt only drops
    // the line being typed.
    if (interactive) cmd_ignore_interrupts(env);
    // Cleared so that the message below cannot report an error left over from an earlier call; if
    // the failed read sets no errno, EIO stands in.
    errno = 0;
    char* read = CmdFgetsFilec(env, line.data(), SOURCE_LINE_SIZE, fp, the_prompt);
    if (read == nullptr) {
      // A script that fails to read has not ended: the commands after the
      // failure would be lost while the source reported success.
      if (!interactive && ferror(fp)) {
        StreamMgr_print_error(streams, "%s: %s\n", script.real_name,
                              strerror(errno != 0 ? errno : EIO));
        status = 1;
        break;
      }
      if (!interactive) {
        // Reaching the end of a script means success, since a failing command would have left the
        // loop before.
        status = 0;
        break;
      }
      // The counter goes from 0 to 4 for the five reminders; at the sixth end of input in a row it
      // is 5 and the reader leaves with -1, the code of a plain quit. A command that succeeds sets
      // it back to 0.
      if (eofs++ < MAX_EOF_REMINDERS) {
        StreamMgr_print_output(streams, "\nUse \"quit\" to leave %s.\n", KorvuCore_get_tool_name());
        // The stream remembers the end of input; without clearing it, the next read could fail at
        // once and use up the reminders without waiting for the user.
        clearerr(fp);
        continue;
      }
      status = -1;
      break;
    }
    if (echo) StreamMgr_print_output(streams, "%s", read);
    // The plain reader keeps the line end; a substitution must not carry it
    // into the middle of a line (as "^old^new" would).
    size_t len = strlen(read);
    while (len > 0 && (read[len - 1] == '\n' || read[len - 1] == '\r')) read[--len] = '\0';
    int changed;
    char* command = CmdHistorySubstitution(env, read, &changed);
    // A failed substitution ends the loop like a failed command does, and nothing is executed for
    // the line.
    if (command == nullptr) {
      status = 1;
      break;
    }
    if (interactive && changed) StreamMgr_print_output(streams, "%s\n", command);
    std::string text(command);
    // Lines from scripts and empty lines are not recorded. The text is stored after substitution
    // and before execution, so a history command finds itself as the last entry.
    if (interactive && !text.empty()) {
      cmd_history(env)->push_back(util_strsav(text.c_str()));
      FILE* history_file = Cmd_get_history_file();
      if (history_file != nullptr) {
        fprintf(history_file, "%s\n", text.c_str());
        // Flushed before the command runs, so the line is in the file even if the command ends the
        // process.
        fflush(history_file);
      }
    }
    status = Cmd_CommandExecute(env, text.c_str());
    // Any code but 0 ends the reading, at the interactive prompt as well; negative codes travel up
    // this way to whoever handles quitting.
    if (status != 0) break;
    eofs = 0;
  }
  // Quitting codes are negative and are not failures, so they print no message. A positive code is
  // reported by each enclosing script in turn as it is passed outwards.
  if (fp != stdin && status > 0) {
    StreamMgr_print_error(streams, "aborting 'source %s'\n", script.real_name);
  }
  // Turns a failure into a quitting code. An enclosing script then sees -3, which is not positive,
  // so it stops without a message and hands the same code on.
  if (status > 0 &&
      OptsHandler_get_bool_option_value(node_env_options(env), "on_failure_script_quits")) {
    return -3;
  }
  return status;
}

static int CommandQuit(KorvuEnv_ptr env, int argc, char** argv) {
  CmdGetopt opt;
  auto usage = [&] {
    return usage_of(env, {"usage: quit [-h] [-s] | [-x] \n", "   -h  Prints the command usage.\n",
                          "   -s  Frees all the used memory before quitting.\n",
                          "   -x  Exits abruptly and silently.\n"});
  };
  // The first option decides.
  int c = opt.next(argc, argv, "hsx");
  // Quitting is requested through the return code, not done here: -1 is a plain quit, -2 asks for
  // the memory to be freed first, and -4 for an abrupt exit.
  if (c == 's') return -2;
  if (c == 'x') return -4;
  // Takes in -h, an unknown option and stray arguments alike.
  if (c != EOF || argc != opt.index()) return usage();
  return -1;
}

static int CommandUsage(KorvuEnv_ptr env, int argc, char** argv) {
  CmdGetopt opt;
  auto usage = [&] { return usage_of(env, {"usage: usage [-h]\n", H_LINE}); };
  if (opt.next(argc, argv, "h") != EOF) return usage();
  if (argc != opt.index()) return usage();
  util_print_cpu_stats(StreamMgr_get_output_stream(node_env_streams(env)));
  return 0;
}

static int CommandTime(KorvuEnv_ptr env, int argc, char** argv) {
  CmdGetopt opt;
  auto usage = [&] { return usage_of(env, {"usage: time [-h]\n", H_LINE}); };
  if (opt.next(argc, argv, "h") != EOF) return usage();
  if (argc != opt.index()) return usage();
  // Both times are processor milliseconds stored with one added, so that a
  // stored 0 reads as "none yet".
  auto stored = [&](const char* key) {
    return static_cast<long>(reinterpret_cast<intptr_t>(KorvuEnv_get_value(env, key)));
  };
  // Both subtractions of one undo the offset of the stored values. With a stored start of 101 and
  // 2600 ms used now, total is 2500. If the last total was stored as 2001, elapse is 2500 - 2000 =
  // 500, printed as 0.50 seconds.
  long total_ms = util_cpu_time() - (stored("cmdStartTime") - 1);
  long previous = stored(CMD_LAST_TIME);
  long elapse_ms = total_ms - (previous == 0 ? 0 : previous - 1);
  StreamMgr_print_output(node_env_streams(env), "elapse: %2.2f seconds, total: %2.2f seconds\n",
                         elapse_ms / 1000.0, total_ms / 1000.0);
  // What is kept is the total since the start, not the raw processor time; the subtraction above
  // relies on both being measured from the same point.
  KorvuEnv_set_or_replace_value(env, CMD_LAST_TIME,
                                reinterpret_cast<void*>(static_cast<intptr_t>(total_ms + 1)));
  return 0;
}

static int CommandHistory(KorvuEnv_ptr env, int argc, char** argv) {
  auto usage = [&] {
    return usage_of(
        env, {"usage: history [-h] [num]\n", H_LINE, "   num \t\tPrints the last num commands.\n"});
  };
  if (argc > 3) return usage();
  int num = 30;
  bool numbered = true;
  for (int i = 1; i < argc; ++i) {
    if (argv[i][0] == '-') {
      // The arguments are order-dependent: -h in second place, as in "history 5 -h", leaves out
      // the numbers, while -h in first place asks for the usage.
      if (argv[i][1] == 'h' && i == 2) {
        numbered = false;
        continue;
      }
      return usage();
    }
    char* end;
    // strtoll with errno: on 32-bit hosts strtol saturates at INT_MAX, which
    // would pass the range check for any larger count.
    errno = 0;
    long long n = strtoll(argv[i], &end, 10);
    // An empty argument leaves end at its terminator but yields 0, so the range check rejects it.
    // A number in second place is refused as well.
    if (*end != '\0' || errno == ERANGE || n < 1 || n > INT_MAX || i == 2) return usage();
    num = static_cast<int>(n);
  }
  CmdHistory* history = cmd_history(env);
  int count = static_cast<int>(history->size());
  // With 42 entries and the default of 30, first is 12, so entries 13 to 42 are printed. The
  // numbers shown count from 1 over the whole history, whatever num is.
  int first = count > num ? count - num : 0;
  StreamMgr_ptr streams = node_env_streams(env);
  for (int i = first; i < count; ++i) {
    if (numbered) StreamMgr_print_output(streams, "%d\t", i + 1);
    StreamMgr_print_output(streams, "%s\n", (*history)[i]);
  }
  return 0;
}

static int CommandWhich(KorvuEnv_ptr env, int argc, char** argv) {
  CmdGetopt opt;
  auto usage = [&] { return usage_of(env, {"usage: which [-h] file_name\n", H_LINE}); };
  if (opt.next(argc, argv, "h") != EOF) return usage();
  if (argc - opt.index() != 1) return usage();
  char* real_name = nullptr;
  // Finds the file by opening it the way source does, prints the name that the open resolved to,
  // and closes it again. The command returns 0 also when no file was found.
  FILE* fp = Cmd_FileOpen(env, argv[opt.index()], "r", &real_name, 0);
  if (fp != nullptr) {
    StreamMgr_print_output(node_env_streams(env), "%s\n", real_name);
    if (fp != stdin) fclose(fp);
  }
  FREE(real_name);
  return 0;
}

static int CommandPrintToolCompilationMode(KorvuEnv_ptr env, int argc, char** argv) {
  CmdGetopt opt;
  auto usage = [&] {
    return usage_of(env, {"usage: _print_tool_compilation_mode [-h]\n", H_LINE});
  };
  if (opt.next(argc, argv, "h") != EOF) return usage();
  if (argc != opt.index()) return usage();
  StreamMgr_print_output(node_env_streams(env),
                         CInit_print_tool_compilation_mode() ? "Release mode\n" : "Debug mode\n");
  return 0;
}

static int CommandMemoryProfile(KorvuEnv_ptr env, int argc, char** argv) {
  CmdGetopt opt;
  for (int c; (c = opt.next(argc, argv, "f:hpu:")) != EOF;) {
    // The options are parsed just to tell valid use from a request for the usage; their values are
    // ignored.
    if (c == 'f' || c == 'p' || c == 'u') continue;
    return usage_of(
        env, {"usage: _memory_profile [-h] [-f <filename>]", "[-p] [-u <units>] <filenames>\n",
              "   -h\t\tPrints the command usage.\n", "   -f <file>\tFile to read the memprof dump",
              " from. The default is \"memprof.log\".\n",
              "   -p\t\tPrints also the packages that do not ", "allocate any memory.\n",
              "   -u <units>\tUnits to print the memory usage", " in. It may be b for bytes\n",
              "     \t\tk for kilobytes, m for megabytes and ", "g for gigabytes.\n"});
  }
  StreamMgr_ptr streams = node_env_streams(env);
  StreamMgr_print_error(streams, "Command not available: Korvu has not been ");
  StreamMgr_print_error(streams, "compiled with memprof.\n");
  // Returns success although nothing was profiled, so a script containing the command goes on.
  return 0;
}

static int CommandShowHelp(KorvuEnv_ptr env, int argc, char** argv) {
  CmdGetopt opt;
  bool long_help = false;
  for (int c; (c = opt.next(argc, argv, "fh")) != EOF;) {
    if (c == 'f') {
      long_help = true;
      continue;
    }
    return usage_of(
        env, {"usage: _show_help [-f] [-h]\n", "   -f \t\tPrints the long help for all commands.\n",
              "      \t\tBy default the short help is printed.\n"});
  }
  StreamMgr_ptr streams = node_env_streams(env);
  const std::string rule(78, '=');
  std::vector<std::string> names;
  // The names are copied first because the loop below executes commands, and one that changed the
  // command table would upset a walk over it.
  for (auto& entry : *cmd_command_table(env)) names.push_back(entry.first);
  for (const std::string& name : names) {
    StreamMgr_print_error(streams, "%s\n", rule.c_str());
    if (long_help) {
      char* lib = CInit_KorvuObtainLibrary();
      char path[1024];
      SNPRINTF_CHECK(snprintf(path, sizeof(path), "%s/help/%sCmd.txt", lib, name.c_str()),
                     sizeof(path));
      FREE(lib);
      FILE* f = fopen(path, "r");
      if (f == nullptr) {
        StreamMgr_print_error(streams, "The manual for the command '%s'is not available.\n",
                              name.c_str());
      } else {
        FILE* err = StreamMgr_get_error_stream(streams);
        // ch is an int so that EOF stays distinct from each byte value. The manual goes to the
        // error stream, where the short usages go too.
        for (int ch; (ch = fgetc(f)) != EOF;) fputc(ch, err);
        fclose(f);
      }
    } else {
      StreamMgr_print_error(streams, "COMMAND = %s\n", name.c_str());
      char line[1024];
      SNPRINTF_CHECK(snprintf(line, sizeof(line), "%s -h", name.c_str()), sizeof(line));
      // The return code is ignored on purpose of the walk: each handler gives 1 for its usage.
      // Running "quit -h" prints its usage and does not quit, and "_show_help -h" returns its
      // usage before the loop, so it does not recurse.
      Cmd_CommandExecute(env, line);
    }
    StreamMgr_print_error(streams, "%s\n", rule.c_str());
  }
  return 0;
}

void Cmd_init_cmd(KorvuEnv_ptr env) {
  // The last argument marks each of these commands as reentrant, source included, although the
  // commands run by a script carry their own marks.
  Cmd_CommandAdd(env, "alias", CommandAlias, 0, true);
  Cmd_CommandAdd(env, "echo", CommandEcho, 0, true);
  Cmd_CommandAdd(env, "help", CommandHelp, 0, true);
  Cmd_CommandAdd(env, "quit", CommandQuit, 0, true);
  Cmd_CommandAdd(env, "source", CommandSource, 0, true);
  Cmd_CommandAdd(env, "unalias", CommandUnalias, 0, true);
  Cmd_CommandAdd(env, "time", CommandTime, 0, true);
  Cmd_CommandAdd(env, "usage", CommandUsage, 0, true);
  Cmd_CommandAdd(env, "history", CommandHistory, 0, true);
  Cmd_CommandAdd(env, "which", CommandWhich, 0, true);
  Cmd_CommandAdd(env, "_print_tool_compilation_mode", CommandPrintToolCompilationMode, 0, true);
  Cmd_CommandAdd(env, "_memory_profile", CommandMemoryProfile, 0, true);
  Cmd_CommandAdd(env, "_show_help", CommandShowHelp, 0, true);
  cmd_help_init(env);
}

void Cmd_quit_cmd(KorvuEnv_ptr env) {
  // Undoes the cmd_help_init at the end of Cmd_init_cmd; the command table is not touched here.
  cmd_help_quit(env);
}

int Utils_check_non_option_args(KorvuEnv_ptr env, int argc, int expected, int first_index,
                                int (*usage)(KorvuEnv_ptr env, void* arg), void* usage_arg) {
  // first_index is where the non-option arguments begin. With argc 4, first_index 2 and expected
  // 1, the message says that 2 were given. The result is 0 when the count fits and otherwise the
  // code of usage, or 1 without one, so a handler can return it as its own.
  if (argc == first_index + expected) return 0;
  StreamMgr_print_error(node_env_streams(env),
                        "Error: wrong number of non option arguments; given %d but expected %d.\n",
                        argc - first_index, expected);
  return usage != nullptr ? usage(env, usage_arg) : 1;
}
