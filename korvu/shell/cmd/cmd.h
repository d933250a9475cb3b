// The command interpreter: the per-environment tables of commands, aliases,
// history and help texts, the execution of command lines under a recovery
// point of the error manager, and the core commands.
#ifndef KORVU_SHELL_CMD_CMD_H
#define KORVU_SHELL_CMD_CMD_H

#include <cstdio>

typedef struct KorvuEnv_TAG* KorvuEnv_ptr;

// A command handler: 0 is success; any other code is passed back to the
// caller of the interpreter (negative codes mean quitting).
typedef int (*PFI)(KorvuEnv_ptr env, int argc, char** argv);

typedef struct CommandDescr_TAG {
  char* name;
  PFI command_fp;
  int changes_hmgr;  // given at registration, stored and copied, not consulted
  bool reentrant;    // an interrupt during the command leaves the tool consistent
} CommandDescr_t;

typedef struct CmdAliasDescr_TAG {
  char* name;
  int argc;
  char** argv;
} CmdAliasDescr_t;

// Set-up, from the core start-up.
void Cmd_Init(KorvuEnv_ptr env);
void Cmd_End(KorvuEnv_ptr env);

// Command table.
void Cmd_CommandAdd(KorvuEnv_ptr env, const char* name, PFI fn, int changes, bool reentrant);
bool Cmd_CommandRemove(KorvuEnv_ptr env, const char* name);
void Cmd_CommandRemoveAllBut(KorvuEnv_ptr env, const char** names);
bool Cmd_CommandDefined(KorvuEnv_ptr env, const char* name);
CommandDescr_t* Cmd_CommandGet(KorvuEnv_ptr env, const char* name);
CommandDescr_t* CmdCommandCopy(CommandDescr_t* value);
void CmdCommandFree(CommandDescr_t* value);
int Cmd_command_not_available(KorvuEnv_ptr env, int argc, char** argv);

// Execution.
int Cmd_CommandExecute(KorvuEnv_ptr env, const char* command);
int Cmd_SecureCommandExecute(KorvuEnv_ptr env, const char* command);
const char* split_line(KorvuEnv_ptr env, const char* command, int* argc, char*** argv);
int apply_alias(KorvuEnv_ptr env, int* argcp, char*** argvp, int* loop);
// Null when the references nest deeper than the interpreter allows (the
// message has been printed).
char* variableInterpolationRecur(KorvuEnv_ptr env, const char* str);
int com_dispatch(KorvuEnv_ptr env, int argc, char** argv);
void CmdFreeArgv(int argc, char** argv);
void CmdAliasFree(CmdAliasDescr_t* alias);
int Cmd_Misc_KorvurcSource(KorvuEnv_ptr env);

// Help texts.
void cmd_help_init(KorvuEnv_ptr env);
void cmd_help_quit(KorvuEnv_ptr env);
const char* cmd_help_get(KorvuEnv_ptr env, const char* name);
void cmd_help_add(KorvuEnv_ptr env, const char* name, const char* text);
void cmd_help_remove(KorvuEnv_ptr env, const char* name);

// Input, history substitution, files and pipes.
char* CmdFgetsFilec(KorvuEnv_ptr env, char* buf, int size, FILE* stream, const char* prompt);
char* CmdHistorySubstitution(KorvuEnv_ptr env, const char* line, int* changed);
FILE* Cmd_FileOpen(KorvuEnv_ptr env, const char* fileName, const char* mode, char** realFileName_p,
                   int silent);
char** command_completion(const char* text, int start, int end);
char* command_completion_generator(const char* text, int state);
FILE* CmdOpenPipe(KorvuEnv_ptr env, int useMore);
void CmdClosePipe(FILE* file);
FILE* CmdOpenFile(KorvuEnv_ptr env, const char* filename);
void CmdCloseFile(FILE* file);
bool Cmd_Misc_open_pipe_or_file(KorvuEnv_ptr env, const char* dbg_file, FILE** outstream);
int Cmd_Misc_set_global_out_stream(KorvuEnv_ptr env, const char* filename, FILE** prev);
void Cmd_Misc_restore_global_out_stream(KorvuEnv_ptr env, bool is_file, FILE* prev);

// Whether a model has been read into the environment; the model compiler
// installs it. While it is null no model can have been read.
extern bool (*Cmd_model_is_read)(KorvuEnv_ptr env);

// The file to which every line read interactively is appended, or null.
FILE* Cmd_get_history_file();
void Cmd_set_history_file(FILE* file);
// Closes the history file when one is open (core end).
void Cmd_close_history_file();

// Initialisers of the start-up table: the shell's own commands, and the
// `set`/`unset` pair over the options handler.
void Cmd_init_cmd(KorvuEnv_ptr env);
void Cmd_quit_cmd(KorvuEnv_ptr env);
void Opt_Cmd_init(KorvuEnv_ptr env);

// The shared check of the number of non-option arguments of a command.
int Utils_check_non_option_args(KorvuEnv_ptr env, int argc, int expected, int first_index,
                                int (*usage)(KorvuEnv_ptr env, void* arg), void* usage_arg);

#endif
