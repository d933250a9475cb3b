// The contract tool's commands: their registration with the command
// interpreter, their help texts, the handlers and the steps they share.
//
// Every handler has the command form (environment, word count, words) and
// returns 0 on success, 1 on failure; some return 2 after printing their
// usage. The words begin with the command name.
#ifndef TESK_SHELL_TESK_CMD_H
#define TESK_SHELL_TESK_CMD_H

#include <functional>
#include <string>

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/opt/OptsHandler.h"
#include "tesk/core/TeskSpec.h"
#include "tesk/core/param/TeskInstantiator.h"
#include "tesk/core/param/TeskParamFileHandler.h"
#include "tesk/shell/TeskCmdOpts.h"

typedef struct TeskOutputMgr_TAG* TeskOutputMgr_ptr;

// Pair 9 of the start-up table: registers the 28 commands, the two
// receptiveness commands, the command state, the contract tool's
// command-line options and the help texts; the quit function undoes all of
// it but the command-line options, which live in the process-wide table.
// The quit function is true when every command removal succeeded.
void Tesk_Cmd_init(KorvuEnv_ptr env);
bool Tesk_Cmd_quit(KorvuEnv_ptr env);

// The 27 help texts, stored under their keys (replacing) and removed.
void tesk_cmd_help_init(KorvuEnv_ptr env);
void tesk_cmd_help_deinit(KorvuEnv_ptr env);
// The number of help texts, and the key and text of the i-th, in table
// order.
int tesk_cmd_help_count();
const char* tesk_cmd_help_key(int i);
const char* tesk_cmd_help_text(int i);

// The registered commands, in table order: name, the rows of its letters
// and the usage text as the option set takes them (rows and usage are null
// for the two commands that parse their words themselves).
struct TeskCmdDescr {
  const char* name;
  int (*handler)(KorvuEnv_ptr env, int argc, char** argv);
  const TeskLetter* rows;
  int row_count;
  const char* usage;
};
int tesk_cmd_count();
const TeskCmdDescr* tesk_cmd_descr(int i);
// The entry of a command name, or null.
const TeskCmdDescr* tesk_cmd_find(const char* name);

// Handlers, in table order.
int Tesk_Cmd_tesk_check_refinement(KorvuEnv_ptr env, int argc, char** argv);
int Tesk_Cmd_tesk_dump_proof_obligations(KorvuEnv_ptr env, int argc, char** argv);
int tesk_cmd_tesk_check_implementation(KorvuEnv_ptr env, int argc, char** argv);
int tesk_cmd_tesk_check_syntax(KorvuEnv_ptr env, int argc, char** argv);
int tesk_cmd_tesk_print_system_implementation(KorvuEnv_ptr env, int argc, char** argv);
int tesk_cmd_tesk_print_info(KorvuEnv_ptr env, int argc, char** argv);
int tesk_cmd_tesk_check_receptiveness(KorvuEnv_ptr env, int argc, char** argv);
int tesk_cmd_tesk_validate_contracts(KorvuEnv_ptr env, int argc, char** argv);
int tesk_cmd_tesk_validate_xml(KorvuEnv_ptr env, int argc, char** argv);
int tesk_cmd_tesk_compositional_check(KorvuEnv_ptr env, int argc, char** argv);
int tesk_cmd_tesk_check_validation_prop(KorvuEnv_ptr env, int argc, char** argv);
int tesk_cmd_go_tesk(KorvuEnv_ptr env, int argc, char** argv);
int tesk_cmd_tesk_write_anononymized_models(KorvuEnv_ptr env, int argc, char** argv);
int tesk_cmd_tesk_print_implementation_template(KorvuEnv_ptr env, int argc, char** argv);
int tesk_cmd_tesk_split_contracts(KorvuEnv_ptr env, int argc, char** argv);
int Tesk_Cmd_tesk_compute_fault_tree(KorvuEnv_ptr env, int argc, char** argv);
int Tesk_Cmd_tesk_generate_miter(KorvuEnv_ptr env, int argc, char** argv);
int tesk_cmd_tesk_show_traces(KorvuEnv_ptr env, int argc, char** argv);
int tesk_cmd_tesk_show_property(KorvuEnv_ptr env, int argc, char** argv);
int tesk_cmd_tesk_check_ltlspec_on_trace(KorvuEnv_ptr env, int argc, char** argv);
int tesk_cmd_tesk_debug_property(KorvuEnv_ptr env, int argc, char** argv);
int tesk_cmd_tesk_tighten_contract_refinement(KorvuEnv_ptr env, int argc, char** argv);
int tesk_cmd_tesk_generate_tighten_script(KorvuEnv_ptr env, int argc, char** argv);
int tesk_cmd_write_constraint2behaviour_model(KorvuEnv_ptr env, int argc, char** argv);
int tesk_cmd_tesk_instantiate_parametric_arch(KorvuEnv_ptr env, int argc, char** argv);
int tesk_cmd_tesk_instantiate_automatically_arch(KorvuEnv_ptr env, int argc, char** argv);
int tesk_cmd_tesk_get_required_arch_params(KorvuEnv_ptr env, int argc, char** argv);
int tesk_cmd_tesk_check_param_refinement(KorvuEnv_ptr env, int argc, char** argv);

// The option set of a registered command, by its table entry.
TeskCmdOpts_ptr tesk_cmd_opts_create(KorvuEnv_ptr env, const char* name);

// Shared steps. Each ends the command through the error manager (status 1)
// on failure, after the readers and compilers have printed why.

// While a command reads and compiles the -i file of its option set, the
// headers of the readers' and type checker's errors name that file: the
// core's option "input_file" holds it for the scope's life and gets its
// earlier value back afterwards. Without -i (the standard input) nothing
// changes. The second form names a given file (none changes nothing): the
// one the command state's specification was read from, for what a later
// command reports or writes about it.
class TeskCmdSpecFileScope {
 public:
  explicit TeskCmdSpecFileScope(TeskCmdOpts_ptr opts);
  TeskCmdSpecFileScope(KorvuEnv_ptr env, const char* file);
  ~TeskCmdSpecFileScope();
  TeskCmdSpecFileScope(const TeskCmdSpecFileScope&) = delete;
  TeskCmdSpecFileScope& operator=(const TeskCmdSpecFileScope&) = delete;

 private:
  OptsHandler_ptr options_ = nullptr;  // null: nothing to restore
  bool had_value_ = false;
  std::string saved_;
};

// Reads the specification of the option set's command: with -p for
// tesk_check_syntax a single assertion (nothing is recorded), otherwise the
// -i file or the standard input, whose name (null for the standard input)
// is recorded in the command state. Returns the parse tree. read_anew as
// for TeskCmdOpts_precondition_kyv.
node_ptr tesk_cmd_parse_kyv_model(TeskCmdOpts_ptr opts, bool read_anew = false);
// Compiles the parse tree of a contract model into a new specification,
// stores it in the command state as built and returns it. Called only when
// none is built.
TeskSpec_ptr tesk_cmd_compile_tesk(TeskCmdOpts_ptr opts, node_ptr tree);
// Reads the specification, compiles it partially and instantiates it with
// the parameter assignments of tesk_instantiate_parametric_arch (none for
// the other commands); stores it in the command state as built, warns about
// the assignments no part used, and returns the instantiator (the caller
// destroys it; the contract model belongs to the command state).
TeskInstantiator_ptr tesk_cmd_instantiate_tesk(TeskCmdOpts_ptr opts);
// The time port of the kzeno algorithm in discrete time: the -t name must
// be a state variable of every component; it becomes the specification's
// time port. 0, or 1 when the name is wrong (the reason printed); 0 at once
// for other algorithms and time domains.
int tesk_cmd_parse_and_set_time_port(KorvuEnv_ptr env, TeskSpec_ptr spec, OptsHandler_ptr options);
// Writes the instantiator's specification into "<prefix>_<number>.kyv" and
// its parameter assignments into "<prefix>_<number>.csv"; a file that
// cannot be opened ends the command.
void tesk_cmd_print_instantiation_func(TeskInstantiator_ptr instantiator, const char* prefix,
                                       int number);
// A handler over the parameter assignments of the -I file, or of the -p
// text; "Error: unable to read properly %s file.\n" ends the command when
// they cannot be read.
TeskParamFileHandler_ptr tesk_cmd_parse_param_assignment_file(TeskCmdOpts_ptr opts);
TeskParamFileHandler_ptr tesk_cmd_parse_param_assignment_from_string(TeskCmdOpts_ptr opts);
// Ends the command with an error when the command state holds a built
// specification or a refinement result (with param, also a parametric one)
// made over a time domain other than the one the options give now: its
// compilation checked it against the other domain, and its verdicts are
// those of the other domain. So does either of them while both time
// options are set, as reading a model then does.
void tesk_cmd_refuse_other_time_domain(KorvuEnv_ptr env, bool param);
// A stored result is shown as it is: when options that would have changed
// the check were given (changed), a warning names the check and the options
// that are not applied.
void tesk_cmd_warn_stored_result(KorvuEnv_ptr env, bool changed, const char* check,
                                 const char* options);
// The built specification of the command state, null when none is built;
// one an instantiation command left is compiled completely first, and a
// failure there prints the errors, clears the command state and ends the
// command. One made over another time domain ends the command
// (tesk_cmd_refuse_other_time_domain).
TeskSpec_ptr tesk_cmd_built_tesk(KorvuEnv_ptr env);
// The built specification of the command state, or the one read and
// compiled now (the specification precondition runs either way).
TeskSpec_ptr tesk_cmd_get_or_build_tesk(TeskCmdOpts_ptr opts);
// The index in the contract property database of the property with the
// printed name (a validation property's name stands for its name under its
// component), or -1.
int tesk_cmd_get_prop_index(KorvuEnv_ptr env, TeskSpec_ptr spec, const char* name);
// The property the letters -n (*index, -1 when absent) and -P (name, or
// null) select, in *index; false after a message when the index is not in
// the database or nothing bears the name (unnamed, its "%s" the name).
// The frame of the property commands: options parsed (usage: 2), "A model
// must be read before. " without a built specification (0), then body's
// status; an error in them prints "Error: a problem occured during <name>"
// and gives 1.
int tesk_cmd_run_on_properties(KorvuEnv_ptr env, int argc, char** argv, const char* name,
                               const std::function<int(OptsHandler_ptr, TeskSpec_ptr)>& body);
bool tesk_cmd_select_prop(KorvuEnv_ptr env, TeskSpec_ptr spec, int* index, const char* name,
                          const char* unnamed);
// The leaf checks of the implementation commands. mode is a leaf check
// mode of the letter S; out receives the results (none in receptiveness
// mode); the implementation files are read in sub-environments and the
// traces of their checks come back to the specification's environment.
// Reading, building and compatibility failures end the command, and so
// does an algorithm of opts that the machine built for a leaf cannot be
// checked with.
// Every leaf reached by the contract's refinement, with the file the map
// (component type name -> interned file name) gives it.
void tesk_cmd_check_contract_leaves(TeskSpec_ptr spec, TeskComponent_ptr component,
                                    TeskContract_ptr contract, hash_ptr impl_map, int algorithm,
                                    int k, int l, int mode, TeskOutputMgr_ptr out,
                                    TeskCmdOpts_ptr opts);
// One leaf against impl_file, for the contract named or (null) each of its
// contracts. With system_model, impl_file is the architecture's written
// model (see TeskImplementation_check_contract).
void tesk_cmd_check_leaf(TeskSpec_ptr spec, node_ptr component_name, node_ptr contract_name,
                         int algorithm, int k, int l, int mode, TeskOutputMgr_ptr out,
                         TeskCmdOpts_ptr opts, const char* impl_file, bool system_model);

// Prints the usage of tesk_show_traces on the output stream.
void tesk_cmd_usage_tesk_show_traces(KorvuEnv_ptr env);

#endif
