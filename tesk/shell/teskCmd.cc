#include "tesk/shell/teskCmd.h"

#include <cstring>

#include "korvu/shell/cmd/cmd.h"
#include "tesk/core/TeskOpt.h"
#include "tesk/core/TeskPkg.h"
#include "tesk/core/recept/recept.h"

namespace {

const TeskCmdDescr commands[] = {
    {"tesk_check_refinement", Tesk_Cmd_tesk_check_refinement, "C:hi:k:a:f:o:c:Ot:swj",
     "[-C <string>] [-h] [-i <file>] [-k <int>] [-a <string> [-t <id>]] [-f <string>] "
     "[-o <file>] [-s] [-w] [-j]  [-c <string>] [-O]"},
    {"tesk_print_proof_obligations", Tesk_Cmd_tesk_dump_proof_obligations,
     "hi:o:", "[-h] [-i <file>] [-o <file>]"},
    {"tesk_check_implementation", tesk_cmd_tesk_check_implementation, "c:C:f:hi:I:o:k:l:a:t:",
     "-I <file> [-C <string>] [-h] [-i <file>] [-c <name>] [-k <int>] [-l <int>] "
     "[-a <string> [-t <id>]] [-f (text|xml)] [-o <file>]"},
    {"tesk_check_syntax", tesk_cmd_tesk_check_syntax, "hi:p:Q", "(-i <file> | -p <string>) [-Q]"},
    {"tesk_print_system_implementation", tesk_cmd_tesk_print_system_implementation,
     "a:hi:Lm:o:", "[-h] [-i <file>] [-L] [-m <file>] [-o <file>]"},
    {"_tesk_print_info", tesk_cmd_tesk_print_info, "hi:", "[-h] [-i <file>]"},
    {"tesk_check_receptiveness", tesk_cmd_tesk_check_receptiveness,
     "c:C:hi:I:", "-I <file> [-C <string>] [-h] [-i <file>] [-c <name>]"},
    {"tesk_check_consistency", tesk_cmd_tesk_validate_contracts, "hi:j", "[-h] [-i <file>] [-j]"},
    {"_tesk_validate_xml", tesk_cmd_tesk_validate_xml, "hx:s:", "[-h] -x -s"},
    {"tesk_check_composite_impl", tesk_cmd_tesk_compositional_check, "a:C:f:hi:k:l:Lm:Mo:Rs:S:t:",
     "-m <file> [-C <string>] [-h] [-a <string> [-t <id>]] [-f <string>] [-i <file>] [-k <int>] "
     "[-l <int>] [-L] [-M] [-o <file>] [-R] [-s <file>] [-S <string>]"},
    {"tesk_check_validation_prop", tesk_cmd_tesk_check_validation_prop, "hi:a:wP:T:c:r:p:f:o:us",
     "[-i <file>] [-a <string>] [-w] [-P <string>] [-T <string> [-c <string>] -r <string> "
     "[-p <expr>]] [-f <string>] [-o <file>] [-u] [-s]"},
    {"go_tesk", tesk_cmd_go_tesk, "hi:", "[-h] [-i <file>]"},
    {"tesk_write_anonymized_models", tesk_cmd_tesk_write_anononymized_models,
     "hi:m:d:", "[-h] [-i <file>] [-m <file>] [-d <file>]"},
    {"tesk_print_implementation_template", tesk_cmd_tesk_print_implementation_template,
     "hc:Fi:Lm:", "[-h] [-c <name>] [-F] [-i <file>] [-L] [-m <file>]"},
    {"_tesk_split_contracts", tesk_cmd_tesk_split_contracts, "hi:", "[-h] [-i <file>]"},
    {"tesk_compute_fault_tree", Tesk_Cmd_tesk_compute_fault_tree, "C:hi:k:a:m:x:f:o:",
     "[-C <string>] [-h] [-i <file>] [-k <int>] [-a <string>] [-m <file>] [-x <file>] "
     "[-f <format>] [-o <file>]"},
    {"_tesk_generate_miter", Tesk_Cmd_tesk_generate_miter,
     "hi:a:o:m:", "[-h] [-i <file>] [-o <file>] [-m <file>] [-a <string>]"},
    {"tesk_show_traces", tesk_cmd_tesk_show_traces, nullptr, nullptr},
    {"tesk_show_property", tesk_cmd_tesk_show_property, "hvc:agqrtfn:P:s",
     "[-h] [-v] [[-c <name>] | [-a] | [-g] | [-q] | [-r] | [-s] [-t | -f] ] | [-n index] | "
     "[-P \"name\"]"},
    {"tesk_check_ltlspec_on_trace", tesk_cmd_tesk_check_ltlspec_on_trace, nullptr, nullptr},
    {"tesk_debug_property", tesk_cmd_tesk_debug_property, "hn:P:s", "[-h] [-n | -P] [-s]"},
    {"tesk_tighten_contract_refinement", tesk_cmd_tesk_tighten_contract_refinement,
     "C:hc:g:i:f:o:s",
     "-C <string> [-h] [-O <string>] [-g <string>] [-i <file>] [-f <string>] [-o <file>] [-s]"},
    {"_tesk_generate_tighten_script", tesk_cmd_tesk_generate_tighten_script, "hi:s",
     "[-h] [-i <file>]"},
    {"_tesk_write_constraint_2_behaviour_model", tesk_cmd_write_constraint2behaviour_model,
     "ho:", "[-h] [-o <fname>]"},
    {"tesk_instantiate_parametric_arch", tesk_cmd_tesk_instantiate_parametric_arch,
     "hi:I:p:o:", "(-I <file> | -p <string>) -i <file> -o <file>"},
    {"tesk_instantiate_automatically_arch", tesk_cmd_tesk_instantiate_automatically_arch,
     "hi:I:p:b:", "(-I <file> | -p <string>) -i <file> [-b <int>]"},
    {"tesk_get_required_arch_params", tesk_cmd_tesk_get_required_arch_params, "hi:o:X",
     "-i <file> -o <file> [-X]"},
    {"tesk_check_param_refinement", tesk_cmd_tesk_check_param_refinement, "C:hi:k:a:f:o:c:Ot:b:s",
     "[-C <string>] [-h] [-i <file>] [-k <int>] [-a <string> [-t <id>]] [-f <string>] "
     "[-o <file>] [-s] [-b <int>]"},
};

}  // namespace

int tesk_cmd_count() {
  return static_cast<int>(sizeof(commands) / sizeof(commands[0]));
}

const TeskCmdDescr* tesk_cmd_descr(int i) {
  return &commands[i];
}

const TeskCmdDescr* tesk_cmd_find(const char* name) {
  for (const TeskCmdDescr& command : commands) {
    if (strcmp(command.name, name) == 0) return &command;
  }
  return nullptr;
}

TeskCmdOpts_ptr tesk_cmd_opts_create(KorvuEnv_ptr env, const char* name) {
  const TeskCmdDescr* command = tesk_cmd_find(name);
  return TeskCmdOpts_create(env, command->name, command->letters, command->usage);
}

void Tesk_Cmd_init(KorvuEnv_ptr env) {
  for (const TeskCmdDescr& command : commands) {
    Cmd_CommandAdd(env, command.name, command.handler, 0, false);
  }
  Recept_init_cmd(env);
  TeskPkg_state_env_init(env);
  TeskOpt_init_cmd_opt();
  tesk_cmd_help_init(env);
}

bool Tesk_Cmd_quit(KorvuEnv_ptr env) {
  tesk_cmd_help_deinit(env);
  TeskPkg_state_env_quit(env);
  Recept_quit_cmd(env);
  for (const TeskCmdDescr& command : commands) {
    if (!Cmd_CommandRemove(env, command.name)) return false;
  }
  return true;
}
