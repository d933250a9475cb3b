// The help texts of the contract tool's commands, shown by `help`.
#include <string>
#include <vector>

#include "korvu/shell/cmd/cmd.h"
#include "tesk/shell/teskCmd.h"

namespace {

struct HelpOption {
  const char* flag;
  const char* text;
};

struct HelpRow {
  const char* key;
  const char* summary;
  const char* usage;
  const char* description;  // null: none
  std::vector<HelpOption> options;
  bool side_effects;
  bool indent;  // the explanations are indented by four blanks
};

const HelpOption help = {"-h", "Print the command usage."};
const HelpOption input = {"-i file",
                          "Read the specification from the specified file [default=stdin]."};
const HelpOption bound = {"-k num",
                          "With bmc: bound on the length of paths; with ic3 or kzeno: bound of "
                          "the underlying IC3 [default=10]."};
const HelpOption output = {"-o file", "Write the output to the file [default=stdout]."};

const std::vector<HelpRow>& help_rows() {
  static const std::vector<HelpRow> rows = {
      {"tesk_check_refinement",
       "Check recursively the component\ncontracts refinement.",
       "tesk_check_refinement [-h] [-i file] [-k int]",
       nullptr,
       {help,
        input,
        bound,
        {"-w",
         "Enable cross level refinement verification: the whole architecture is considered for "
         "the checks (in this case no property is added to the database)."},
        {"-j", "Consider leaf component contracts as subcontracts during refinement verification."},
        {"-C string", "Check just the specified contract, rather than all of them [default=None]"},
        {"-c string", "Check the specified component [default=system]"},
        {"-O",
         "Check only the local refinement of the selected component, without the recursive "
         "refinement check of its subcomponents."},
        {"-s", "Print a summary of the results."}},
       true,
       true},
      {"tesk_compute_fault_tree",
       "Generates a Fault Tree given an\nTesk component.",
       "tesk_compute_fault_tree [-C <string>] [-h] [-i <file>] [-k <int>] [-a <string>] "
       "[-m <file>] [-x <file>] [-f <format>] [-o <file>]",
       nullptr,
       {help, input, bound},
       true,
       true},
      {"_tesk_generate_miter",
       "Generates a Miter composition an\nTesk component.",
       "_tesk_generate_miter [-h] [-i <file>] [-o <file>] [-m <file>] [-a <string>]",
       nullptr,
       {help, input, bound},
       true,
       true},
      {"tesk_print_proof_obligations",
       "Print the proof\nobligation corresponding to a component contracts refinement.",
       "tesk_print_proof_obligations [-h] [-i <file>] [-o <file>]",
       "Builds recursively the proof obligations of the contract refinements of the "
       "components\nand prints them.",
       {help, input, {"-o file", "Write the obligations into the file."}},
       true,
       true},
      {"tesk_check_implementation",
       "Check a FSM against the\ncontracts of a component interface",
       "tesk_check_implementation [-h] [-i <file>] -I <file>\n       [-c <name>] [-a <string>]",
       nullptr,
       {help, input, {"-I file", ""}},
       true,
       true},
      {"tesk_check_syntax",
       "parse a model and type check it",
       "tesk_check_syntax (-i <file> | -p <string>) [-Q]",
       nullptr,
       {help,
        input,
        {"-p string", "Read the specification from a string as an assertion."},
        {"-Q", "Skip instantiation check"}},
       true,
       true},
      {"tesk_check_validation_prop",
       "check the validations\nassertions (CONSISTENCY, POSSIBILITY and ENTAILMENT) defined "
       "by\nthe user",
       "tesk_check_validation_prop [-i <file>] [-a <string>] [-w] [-P <string>] [-T <string> "
       "[-c <string>] -r <string> [-p <expr>]] [-f <string>] [-o <file>] [-u] [-s]",
       nullptr,
       {help,
        input,
        {"-P \"name\"", "Check only the validation property with the given name."},
        {"-a string", "Force the algorithm: bmc, bdd, ic3, auto [default=auto]"},
        {"-w",
         "The whole architecture is considered for the checks (in this case no property is "
         "added to the database)."},
        {"-T string",
         "Select the type of validation property to be checked: consistency, possibility, "
         "entailment."},
        {"-c string",
         "Check the validation property in the given component [default=system]; 'ALL' "
         "considers all components."},
        {"-r string",
         "The subset of properties, given as formula names separated by commas; 'ALL' "
         "considers all contracts and all subcomponent contracts."},
        {"-p string", "The possibility or assertion given as a formula."},
        {"-f string", "Select the output format: text, xml [default=text]"},
        {"-o", "Set the output file [default=stdout]."},
        {"-u", "Compute unsat cores."},
        {"-s", "Print a summary of the results."}},
       true,
       true},
      {"go_tesk",
       "parsing, compilation, type checking, syntactic\nchecking",
       "go_tesk [-h] [-i <file>]",
       nullptr,
       {help, input},
       true,
       true},
      {"tesk_print_system_implementation",
       "Given a set of FSM of\nthe leaf components, an KYV specification and a mapping between "
       "KVC\nand FSM, it returns the FSM of the system.",
       "tesk_print_system_implementation [-h] [-i <file>] [-L] [-m <file>] [-o <file>]",
       nullptr,
       {help,
        input,
        {"-L", "Disable printing of the contracts [default=enabled]."},
        {"-m file", "Set the file with the mapping from kyv components to SMV files."},
        {"-o file", "Write the system implementation into the file [default=stdout]."}},
       true,
       true},
      {"tesk_print_info",
       "parse a model, type check it and print\ninformations",
       "_tesk_print_info [-h] [-i <file>]",
       nullptr,
       {help, input},
       true,
       true},
      {"tesk_check_receptiveness",
       "Checks if a component\nimplementation is receptive wrt the IN ports of the "
       "interface\nassumptions. PARAMETER are considered IN ports",
       "tesk_check_receptiveness -I <file> [-C <string>] [-h] [-i <file>] [-c <name>]",
       nullptr,
       {help,
        input,
        {"-I file", "Reads the SMV specification."},
        {"-c string", "The component whose implementation is checked."}},
       true,
       true},
      {"tesk_check_consistency",
       "Check if the contracts of the\nwhole specification are satisfiable",
       "tesk_check_consistency [-h] [-i <file>] [-j]",
       "By default each assertion is checked for consistency. With -j the assumption and the "
       "guarantee\nof each contract are checked together, and for each composite component its "
       "assumption\nwith the assumptions and guarantees of all its subcomponents.",
       {help,
        input,
        {"-j",
         "For each contract, check the consistency of the conjunction of its assumption and "
         "guarantee,\n    and for each composite component C the consistency of the "
         "assumption of C with the\n    assumptions and guarantees of all its subcomponents."}},
       true,
       true},
      // The command reads a document and a schema: those are its options.
      {"tesk_validate_xml",
       "Checks an xml document against a xsd",
       "_tesk_validate_xml [-h] -x -s",
       nullptr,
       {help,
        {"-x file", "Read the xml document [no default]."},
        {"-s file", "Read the schema [no default]."}},
       true,
       true},
      {"tesk_check_composite_impl",
       "Check the system\nimplementation compositionally or monolithically",
       "tesk_check_composite_impl -m <file> [-C <string>] [-h] [-a <string> [-t <id>]] "
       "[-f <string>] [-i <file>] [-k <int>] [-l <int>] [-L] [-M] [-o <file>] [-R] [-s <file>] "
       "[-S <string>]",
       "The compositional check is the refinement check together with the implementation check "
       "of\neach leaf component. With -M the system implementation is composed and checked "
       "monolithically.\nReceptiveness is checked only in discrete time.",
       {help,
        input,
        {"-m file", "Set the file with the mapping from kyv components to SMV files."},
        {"-C string", "Check just the specified contract, rather than all of them."},
        {"-a string", "Force the algorithm: bmc, bdd, ic3, auto [default=auto]"},
        {"-f string", "Select the output format: text, xml, xml_no_text [default=text]"},
        {"-k int", "Bound of the engines [default=10]."},
        {"-l", "bound of K-Liveness [default=10]"},
        {"-L", "Disable printing of the contracts [default=enabled]."},
        {"-M", "Perform a monolithic verification by building the system implementation."},
        {"-o", "Set the output file [default=stdout]."},
        {"-R", "Skip the refinement check."},
        {"-s", "Set the output file for the system implementation."},
        {"-S",
         "Select which checks are performed on the leaves: full, implementation, none, "
         "receptiveness\n    [default=implementation]"}},
       false,
       true},
      {"tesk_write_anonymized_models",
       "Prints the SMV templates\nof the leaf components",
       "tesk_write_anonymized_models [-h] [-i <file>] [-m <file>] [-d <file>]",
       nullptr,
       {help,
        input,
        {"-m file", "Set the file with the mapping from kyv components to SMV files."},
        {"-d file", "Dump the anonymization map onto file [default= don't map]"}},
       false,
       true},
      {"tesk_print_implementation_template",
       "Prints the SMV\nZeMO templates of the leaf components",
       "tesk_print_implementation_template [-h] [-c <name>] [-F] [-i <file>] [-L] [-m <file>]",
       "Aids the modelling of leaf implementations by generating one or more SMV/ZeMO files.",
       {help,
        input,
        {"-L", "Disable printing of the contracts [default=enabled]."},
        {"-c string", "Print the template of the specified component only."},
        {"-m file", "Set the file with the mapping from kyv components to the files to write."}},
       true,
       true},
      {"tesk_show_traces",
       "Show trace information of the\nspecification",
       "tesk_show_traces [-h] [-v] [-t] [-A] [-m | -o file] [-a | "
       "trace_number[.from_state[:[to_state]]]",
       nullptr,
       {help,
        {"-v", "Verbosely print traces content (unchanged variables also)."},
        {"-t", "Print only the total number of currently stored traces."},
        {"-a", "Print all the currently stored traces."},
        {"-m",
         "Pipe the output through the program specified by the PAGER environment variable if "
         "defined,\n    else through the UNIX command \"more\"."},
        output,
        {"trace_number", "The number of the trace to be printed."},
        {"from_step", "Left end of the trace slice to be printed."},
        {"to_step", "Right end of the trace slice to be printed (if omitted, the last step)."},
        {"-A", "Print the trace in anonymized form."}},
       true,
       true},
      {"tesk_show_property",
       "Show contracts information of the\nspecification",
       "tesk_show_property [-h] [-v] [[-c <name>] | [-a] | [-g] | [-q] | [-r] | [-s] [-t | -f] "
       "] | [-n index] | [-P \"name\"]",
       nullptr,
       {{"-h", "Shows a brief description of the available options."},
        {"-v", "Verbosely print formula contents."},
        {"-c", "Print the properties of the component with the given name."},
        {"-a", "Print contract assumptions."},
        {"-g", "Print contract guarantees."},
        {"-q", "Print validation properties."},
        {"-r", "Print proof obligations."},
        {"-t", "Print only those properties found to be OK."}},
       true,
       true},
      {"tesk_check_ltlspec_on_trace",
       "Tests whether an LTL\n    formula is satisfied on a trace.",
       "tesk_check_ltlspec_on_trace [-h] [-i] [-n number | -p \"ltl-expr\" | -P \"name\"] "
       "[-l loopback] trace_number",
       nullptr,
       {help,
        {"-i", "Forces the use of SMT solver"},
        {"-n number", "Check the property with the given index."},
        {"-p \"ltl-expr\"", "Check the given LTL formula."},
        {"-P \"name\"", "Check the property with the given name."},
        {"-l loopback", "The loopback step of the trace."},
        {"trace_number", "The number of the trace to check."}},
       true,
       true},
      {"tesk_debug_property",
       "Debug unsatisfied properties",
       "tesk_debug_property [-h] [-n | -P] [-s]",
       nullptr,
       {help,
        {"-n", "Debug only the property numbered \"index\"."},
        {"-P \"name\"", "Debug only the property named \"name\"."},
        {"-s", "Print a summary of the results."}},
       true,
       false},
      // The command tightens a refinement: its own options are described.
      {"tesk_tighten_contract_refinement",
       "Tighten a contract\nrefinement",
       "tesk_tighten_contract_refinement -C <string> [-h] [-O <string>] [-g <string>] "
       "[-i <file>] [-f <string>] [-o <file>] [-s]",
       "By default the refinement is tightened top-down, weakening the assumption of the parent "
       "and\nthe guarantees of the subcontracts; -g selects w (top-down) or s (bottom-up). With "
       "-s the\nrefinements at the same level that have subcontracts in common are taken into "
       "account.",
       {help,
        {"-C string", "Tighten the specified contract refinement."},
        {"-c string", "The component of the contract."},
        {"-g string", "The approach: w (top-down) or s (bottom-up) [default=w]."},
        input,
        {"-f string", "Select the output format: text, xml [default=text]"},
        output,
        {"-s",
         "Take into account the contract refinements at the same level that have subcontracts "
         "in common."}},
       true,
       true},
      {"tesk_instantiate_parametric_arch",
       "Instantiate a\nparametric architecture specifying parameters values",
       "tesk_instantiate_parametric_arch (-I <file> | -p <string>) -i <file> -o <file>",
       nullptr,
       {help,
        input,
        {"-I file", "Reads the csv assignments from the specified file"},
        {"-p string", "Read the parameter assignments from a string."},
        {"-o file", "Write the instantiated specification into the file."}},
       true,
       true},
      {"tesk_instantiate_automatically_arch",
       "Instantiate a\nparametric architecture with all possible parameters values",
       "tesk_instantiate_automatically_arch (-I <file> | -p <string>) -i <file> [-b <int>]",
       nullptr,
       {help,
        input,
        {"-I file", "Reads the csv assignments from the specified file"},
        {"-p string", "Read the parameter assignments from a string."},
        {"-b num", "[default=256]"}},
       true,
       true},
      {"tesk_get_required_arch_params",
       "Return the required\nparameters for the instantiation",
       "tesk_get_required_arch_params -i <file> -o <file> [-X]",
       nullptr,
       {help,
        input,
        {"-o file", "Write the required parameters into the file."},
        {"-X", "Show parameters in compact form"}},
       true,
       true},
      {"tesk_check_param_refinement",
       "Check recursively the\ncomponent contracts refinement of a parametrized model.",
       "tesk_check_param_refinement [-C <string>] [-h] [-i <file>] [-k <int>] "
       "[-a <string> [-t <id>]] [-f <string>] [-o <file>] [-s] [-b <int>]",
       nullptr,
       {help, input, bound, {"-b num", "[default=256]"}, {"-a string", "Force algorithm type"}},
       true,
       true},
      {"_recept_edit_uncontrollables",
       "Manages the list of\nuncontrollables",
       "_recept_edit_uncontrollables [-h] [-a var (add)] [-r var (remove)] [-l (list)]",
       nullptr,
       {},
       true,
       true},
      {"_recept_check_receptiveness",
       "Performs the\nreceptiveness test on the FSM",
       "_recept_check_receptiveness [-h] [-e bdd:smt] [-a assumption] [-p (stop after property "
       "generation)]",
       nullptr,
       {},
       true,
       true},
  };
  return rows;
}

std::string help_page(const HelpRow& row) {
  std::string page =
      std::string("COMMAND= ") + row.key + "   " + row.summary + "\nusage: " + row.usage + "\n";
  if (row.description != nullptr) page += std::string(row.description) + "\n";
  if (!row.options.empty()) page += "Command options:\n";
  for (const HelpOption& option : row.options) {
    page += std::string(option.flag) + "\n\n" + (row.indent ? "    " : "") + option.text + "\n\n";
  }
  if (row.side_effects) page += "Side Effects: ";
  return page;
}

// The texts live as long as the process: the help table keeps pointers.
const std::vector<std::string>& help_pages() {
  static std::vector<std::string> pages;
  if (pages.empty()) {
    for (const HelpRow& row : help_rows()) pages.push_back(help_page(row));
  }
  return pages;
}

}  // namespace

int tesk_cmd_help_count() {
  return static_cast<int>(help_rows().size());
}

const char* tesk_cmd_help_key(int i) {
  return help_rows()[i].key;
}

const char* tesk_cmd_help_text(int i) {
  return help_pages()[i].c_str();
}

void tesk_cmd_help_init(KorvuEnv_ptr env) {
  for (int i = 0; i < tesk_cmd_help_count(); ++i) {
    cmd_help_add(env, tesk_cmd_help_key(i), tesk_cmd_help_text(i));
  }
}

void tesk_cmd_help_deinit(KorvuEnv_ptr env) {
  for (int i = 0; i < tesk_cmd_help_count(); ++i) cmd_help_remove(env, tesk_cmd_help_key(i));
}
