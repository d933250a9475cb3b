// The spine of the core: the process-wide tool identity, the fixed order in
// which the core packages start, reset and stop in an environment, the table
// of initialise/quit pairs a program hands to the core, the main flow from
// the command line to the interactive prompt, the command-line options, the
// banners, the library directory and the known input preprocessors.
#ifndef KORVU_CORE_CINIT_KORVU_CORE_H
#define KORVU_CORE_CINIT_KORVU_CORE_H

#include <cstdio>
#include <functional>

typedef struct KorvuEnv_TAG* KorvuEnv_ptr;
typedef struct OptsHandler_TAG* OptsHandler_ptr;
typedef struct CmdLineOpt_TAG* CmdLineOpt_ptr;

// An initialiser or quit function of the start-up table.
typedef void (*FP_V_E)(KorvuEnv_ptr env);
typedef void (*FP_V_F)(FILE* file);
// The action of a command-line flag that sets no option directly: false
// refuses the flag. The value is null for a flag without argument.
typedef bool (*FP_B_OEC)(OptsHandler_ptr opts, const char* value, KorvuEnv_ptr env,
                         CmdLineOpt_ptr opt);

// Tool identity (process-wide; every setter stores a copy).
void KorvuCore_init_data();
void KorvuCore_set_tool_name(const char* name);
void KorvuCore_set_tool_version(const char* version);
void KorvuCore_set_build_date(const char* date);
void KorvuCore_set_prompt_string(const char* prompt);
void KorvuCore_set_email(const char* email);
void KorvuCore_set_website(const char* website);
void KorvuCore_set_bug_report_message(const char* message);
void KorvuCore_set_linked_addons(const char* addons);
void KorvuCore_set_library_name(const char* name);
void KorvuCore_set_library_build_date(const char* date);
void KorvuCore_set_library_email(const char* email);
void KorvuCore_set_library_website(const char* website);
void KorvuCore_set_banner_print_fun(FP_V_F fun);
void KorvuCore_set_batch_fun(FP_V_E fun);

const char* KorvuCore_get_tool_name();
const char* KorvuCore_get_tool_rc_file_name();
const char* KorvuCore_get_tool_version();
const char* KorvuCore_get_build_date();
const char* KorvuCore_get_prompt_string();
const char* KorvuCore_get_email();
const char* KorvuCore_get_website();
const char* KorvuCore_get_bug_report_message();
const char* KorvuCore_get_linked_addons();
const char* KorvuCore_get_library_name();
const char* KorvuCore_get_library_version();
const char* KorvuCore_get_library_build_date();
const char* KorvuCore_get_library_email();
const char* KorvuCore_get_library_website();
const char* KorvuCore_get_library_bug_report_message();

// Life cycle of an environment's core.
void KorvuCore_init(KorvuEnv_ptr env, FP_V_E funs[][2], int count);
void KorvuCore_quit(KorvuEnv_ptr env);
void KorvuCore_quit_extended(KorvuEnv_ptr env, bool keep_core_data);
void KorvuCore_reset(KorvuEnv_ptr env);
// The options of src copied into dst, an environment of its own core. The
// default trace plugin goes along only where dst has that plugin: src may
// name one a package of its own registered, and dst keeps its default then.
void KorvuCore_copy_options(KorvuEnv_ptr src, KorvuEnv_ptr dst);
// True when the caller must run KorvuCore_quit; the exit status goes to
// status.
bool KorvuCore_main(KorvuEnv_ptr env, int argc, const char** argv, int* status);
// Runs body on a thread whose stack is reserved large (the main flow's),
// for programs that walk deeply nested machine-written models; an exception
// of body is raised again in the caller.
void KorvuCore_run_on_large_stack(const std::function<void()>& body);

// The core packages in their fixed order.
void CInit_init(KorvuEnv_ptr env);
void CInit_end(KorvuEnv_ptr env);
void CInit_reset_first(KorvuEnv_ptr env);
void CInit_reset_last(KorvuEnv_ptr env);

bool CInit_print_tool_compilation_mode();
// New strings; the caller frees them.
char* CInit_KorvuObtainLibrary();
char* CInit_KorvuReadVersion();

void CInit_BannerPrint(FILE* file);
void CInit_BannerPrintLibrary(FILE* file);
void CInit_BannerPrint_korvu_library(FILE* file);
void CInit_BannerPrint_bddpkg(FILE* file);
void CInit_BannerPrint_cdclsat(FILE* file);
void CInit_BannerPrint_extsat(FILE* file);
// The core's default batch run: its status, 1 when it stopped (with the
// reason printed). CInit_batch_main ends the process with that status; a
// program that runs many batch runs in one process calls this.
int CInit_batch_run(KorvuEnv_ptr env);
void CInit_batch_main(KorvuEnv_ptr env);

// The known input preprocessors, under "preprocessors_list".
void init_preprocessors(KorvuEnv_ptr env);
void quit_preprocessors(KorvuEnv_ptr env);
// The command line to run for a name (the environment's own text), or null.
const char* get_preprocessor_call(KorvuEnv_ptr env, const char* name);
// The program file of a name (the environment's own text), or null.
const char* get_preprocessor_filename(KorvuEnv_ptr env, const char* name);
int get_preprocessors_num(KorvuEnv_ptr env);
// A new string of all names, each followed by one blank.
char* get_preprocessor_names(KorvuEnv_ptr env);

// Command-line options.
void KorvuCore_add_env_command_line_option(const char* name, const char* usage,
                                           const char* parameter, const char* env_var,
                                           bool is_public, bool is_deprecated,
                                           const char* dependency, const char* conflicts);
void KorvuCore_add_command_line_option(const char* name, const char* usage, const char* parameter,
                                       FP_B_OEC check_and_apply, bool is_public, bool is_deprecated,
                                       const char* dependency, const char* conflicts);
void KorvuCore_init_cmd_options(KorvuEnv_ptr env);
void korvu_core_print_string(FILE* file, const char* text, int indent);

// The commands `reset` and `print_usage`.
void cinit_AddCmd(KorvuEnv_ptr env);

#endif
