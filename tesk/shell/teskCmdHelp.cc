// The help texts of the contract tool's commands, shown by `help`. The
// options a page explains are the rows of the command's letters (teskCmd.cc)
// that carry a help text, in the page's order; the commands without letter
// rows, and the odd option a page explains that its command lacks, are
// written here.
#include <cstring>
#include <string>
#include <vector>

#include "korvu/core/utils/invalid_code.h"
#include "korvu/shell/cmd/cmd.h"
#include "tesk/shell/teskCmd.h"

namespace {

// A letter of the command, read from its row, or a text of its own.
struct HelpOption {
  // For an option with its own text, flag and text are both set and letter stays 0, as in {"-v",
  // "..."}. For one made by letter(), both are null until help_page looks the row up.
  const char* flag;
  const char* text;
  // Zero marks an option that carries its own text; any other value sends help_page to the
  // command's letter table. The default lets two-element initializers such as {"-i", "..."} leave
  // it out.
  char letter = 0;
};

// Makes an option whose words come from the command's letter table, so a page and its command
// share one text. The null pointers must not be printed: letter_row has to supply the label and
// text first.
constexpr HelpOption letter(char c) {
  return {nullptr, nullptr, c};
}

// One help page in parts, put together by help_page. The strings are literals, so the row owns
// none of them and they outlast every use. The vector member keeps the struct from being a plain
// constant table, which is why help_rows builds the rows at run time.
struct HelpRow {
  // Printed after "COMMAND= " and also the name the page is registered and removed under, so it
  // has to be unique in the table. It can differ from command: the page tesk_print_info reads the
  // letters of _tesk_print_info.
  const char* key;
  // Only options made by letter() need it. A row with null here, such as tesk_show_traces, may
  // list only options with their own text, since a letter would have no table to be found in.
  const char* command;  // whose letter rows the page reads; null: none
  // May hold its own line breaks. It starts on the same line as the key, so the first break comes
  // early to keep that line short.
  const char* summary;
  const char* usage;
  // Written without a final newline, which help_page adds. Null leaves the paragraph out
  // altogether, with no blank line in its place.
  const char* description;  // null: none
  // Printed in this order, whatever the order of the command's table. When empty, as for
  // _recept_check_receptiveness, the "Command options:" heading is dropped too.
  std::vector<HelpOption> options;
  // Whether the page ends with the "Side Effects: " label.
  bool side_effects;
  bool indent;  // the explanations are indented by four blanks
};

// The two commands that parse their own words explain -h as the others do.
const HelpOption own_help = {"-h", "Print the command usage."};
// Stands in _tesk_generate_miter's list where letter('k') would otherwise be. Having its own text
// it skips the letter lookup, so that page does not need a -k row with a help label in the
// command's table.
const HelpOption bound = {"-k num",
                          "With bmc: bound on the length of paths; with ic3 or kzeno: bound of "
                          "the underlying IC3 [default=10]."};
// Used by tesk_show_traces, whose row names no command and so cannot take -o through letter('o').
const HelpOption output = {"-o file", "Write the output to the file [default=stdout]."};

// The single source for the count, the keys, the pages and the registration: adding a row here is
// enough to add a page. A row's position is the index the tesk_cmd_help functions take, and it
// matches the position in help_pages.
const std::vector<HelpRow>& help_rows() {
  // Built on the first call and kept until the process ends, so references to rows stay valid
  // between calls. The order of static initialization across source files does not matter to it.
  static const std::vector<HelpRow> rows = {
      {"tesk_check_refinement",
       "tesk_check_refinement",
       "Check recursively the component\ncontracts refinement.",
       "tesk_check_refinement [-h] [-i file] [-k int]",
       nullptr,
       {letter('h'), letter('i'), letter('k'), letter('w'), letter('j'), letter('C'), letter('c'),
        letter('O'), letter('s')},
       true,
       true},
      {"tesk_compute_fault_tree",
       "tesk_compute_fault_tree",
       "Generates a Fault Tree given an\nTesk component.",
       "tesk_compute_fault_tree [-C <string>] [-h] [-i <file>] [-k <int>] [-a <string>] "
       "[-m <file>] [-x <file>] [-f <format>] [-o <file>]",
       nullptr,
       {letter('h'), letter('i'), letter('k')},
       true,
       true},
      {"_tesk_generate_miter",
       "_tesk_generate_miter",
       "Generates a Miter composition an\nTesk component.",
       "_tesk_generate_miter [-h] [-i <file>] [-o <file>] [-m <file>] [-a <string>]",
       nullptr,
       {letter('h'), letter('i'), bound},
       true,
       true},
      {"tesk_print_proof_obligations",
       "tesk_print_proof_obligations",
       "Print the proof\nobligation corresponding to a component contracts refinement.",
       "tesk_print_proof_obligations [-h] [-i <file>] [-o <file>]",
       "Builds recursively the proof obligations of the contract refinements of the "
       "components\nand prints them.",
       {letter('h'), letter('i'), letter('o')},
       true,
       true},
      {"tesk_check_implementation",
       "tesk_check_implementation",
       "Check a FSM against the\ncontracts of a component interface",
       "tesk_check_implementation [-h] [-i <file>] -I <file>\n       [-c <name>] [-a <string>]",
       nullptr,
       {letter('h'), letter('i'), letter('I')},
       true,
       true},
      {"tesk_check_syntax",
       "tesk_check_syntax",
       "parse a model and type check it",
       "tesk_check_syntax (-i <file> | -p <string>) [-Q]",
       nullptr,
       {letter('h'), letter('i'), letter('p'), letter('Q')},
       true,
       true},
      {"tesk_check_validation_prop",
       "tesk_check_validation_prop",
       "check the validations\nassertions (CONSISTENCY, POSSIBILITY and ENTAILMENT) defined "
       "by\nthe user",
       "tesk_check_validation_prop [-i <file>] [-a <string>] [-w] [-P <string>] [-T <string> "
       "[-c <string>] -r <string> [-p <expr>]] [-f <string>] [-o <file>] [-u] [-s]",
       nullptr,
       {letter('h'), letter('i'), letter('P'), letter('a'), letter('w'), letter('T'), letter('c'),
        letter('r'), letter('p'), letter('f'), letter('o'), letter('u'), letter('s')},
       true,
       true},
      {"go_tesk",
       "go_tesk",
       "parsing, compilation, type checking, syntactic\nchecking",
       "go_tesk [-h] [-i <file>]",
       nullptr,
       {letter('h'), letter('i')},
       true,
       true},
      {"tesk_print_system_implementation",
       "tesk_print_system_implementation",
       "Given a set of FSM of\nthe leaf components, an KYV specification and a mapping between "
       "KVC\nand FSM, it returns the FSM of the system.",
       "tesk_print_system_implementation [-h] [-i <file>] [-L] [-m <file>] [-o <file>]",
       nullptr,
       {letter('h'), letter('i'), letter('L'), letter('m'), letter('o')},
       true,
       true},
      {"tesk_print_info",
       "_tesk_print_info",
       "parse a model, type check it and print\ninformations",
       "_tesk_print_info [-h] [-i <file>]",
       nullptr,
       {letter('h'), letter('i')},
       true,
       true},
      {"tesk_check_receptiveness",
       "tesk_check_receptiveness",
       "Checks if a component\nimplementation is receptive wrt the IN ports of the "
       "interface\nassumptions. PARAMETER are considered IN ports",
       "tesk_check_receptiveness -I <file> [-C <string>] [-h] [-i <file>] [-c <name>]",
       nullptr,
       {letter('h'), letter('i'), letter('I'), letter('c')},
       true,
       true},
      {"tesk_check_consistency",
       "tesk_check_consistency",
       "Check if the contracts of the\nwhole specification are satisfiable",
       "tesk_check_consistency [-h] [-i <file>] [-j]",
       "By default each assertion is checked for consistency. With -j the assumption and the "
       "guarantee\nof each contract are checked together, and for each composite component its "
       "assumption\nwith the assumptions and guarantees of all its subcomponents.",
       {letter('h'), letter('i'), letter('j')},
       true,
       true},
      // The command reads a document and a schema: those are its options.
      {"tesk_validate_xml",
       "_tesk_validate_xml",
       "Checks an xml document against a xsd",
       "_tesk_validate_xml [-h] -x -s",
       nullptr,
       {letter('h'), letter('x'), letter('s')},
       true,
       true},
      {"tesk_check_composite_impl",
       "tesk_check_composite_impl",
       "Check the system\nimplementation compositionally or monolithically",
       "tesk_check_composite_impl -m <file> [-C <string>] [-h] [-a <string> [-t <id>]] "
       "[-f <string>] [-i <file>] [-k <int>] [-l <int>] [-L] [-M] [-o <file>] [-R] [-s <file>] "
       "[-S <string>]",
       "The compositional check is the refinement check together with the implementation check "
       "of\neach leaf component. With -M the system implementation is composed and checked "
       "monolithically.\nReceptiveness is checked only in discrete time.",
       {letter('h'), letter('i'), letter('m'), letter('C'), letter('a'), letter('f'), letter('k'),
        letter('l'), letter('L'), letter('M'), letter('o'), letter('R'), letter('s'), letter('S')},
       false,
       true},
      {"tesk_write_anonymized_models",
       "tesk_write_anonymized_models",
       "Prints the SMV templates\nof the leaf components",
       "tesk_write_anonymized_models [-h] [-i <file>] [-m <file>] [-d <file>]",
       nullptr,
       {letter('h'), letter('i'), letter('m'), letter('d')},
       false,
       true},
      {"tesk_print_implementation_template",
       "tesk_print_implementation_template",
       "Prints the SMV\nZeMO templates of the leaf components",
       "tesk_print_implementation_template [-h] [-c <name>] [-F] [-i <file>] [-L] [-m <file>]",
       "Aids the modelling of leaf implementations by generating one or more SMV/ZeMO files.",
       {letter('h'), letter('i'), letter('L'), letter('c'), letter('m')},
       true,
       true},
      {"tesk_show_traces",
       nullptr,
       "Show trace information of the\nspecification",
       "tesk_show_traces [-h] [-v] [-t] [-A] [-m | -o file] [-a | "
       "trace_number[.from_state[:[to_state]]]",
       nullptr,
       {own_help,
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
       "tesk_show_property",
       "Show contracts information of the\nspecification",
       "tesk_show_property [-h] [-v] [[-c <name>] | [-a] | [-g] | [-q] | [-r] | [-s] [-t | -f] "
       "] | [-n index] | [-P \"name\"]",
       nullptr,
       {letter('h'), letter('v'), letter('c'), letter('a'), letter('g'), letter('q'), letter('r'),
        letter('t')},
       true,
       true},
      {"tesk_check_ltlspec_on_trace",
       nullptr,
       "Tests whether an LTL\n    formula is satisfied on a trace.",
       "tesk_check_ltlspec_on_trace [-h] [-i] [-n number | -p \"ltl-expr\" | -P \"name\"] "
       "[-l loopback] trace_number",
       nullptr,
       {own_help,
        {"-i", "Forces the use of SMT solver"},
        {"-n number", "Check the property with the given index."},
        {"-p \"ltl-expr\"", "Check the given LTL formula."},
        {"-P \"name\"", "Check the property with the given name."},
        {"-l loopback", "The loopback step of the trace."},
        {"trace_number", "The number of the trace to check."}},
       true,
       true},
      {"tesk_debug_property",
       "tesk_debug_property",
       "Debug unsatisfied properties",
       "tesk_debug_property [-h] [-n | -P] [-s]",
       nullptr,
       {letter('h'), letter('n'), letter('P'), letter('s')},
       true,
       false},
      // The command tightens a refinement: its own options are described.
      {"tesk_tighten_contract_refinement",
       "tesk_tighten_contract_refinement",
       "Tighten a contract\nrefinement",
       "tesk_tighten_contract_refinement -C <string> [-h] [-O <string>] [-g <string>] "
       "[-i <file>] [-f <string>] [-o <file>] [-s]",
       "By default the refinement is tightened top-down, weakening the assumption of the parent "
       "and\nthe guarantees of the subcontracts; -g selects w (top-down) or s (bottom-up). With "
       "-s the\nrefinements at the same level that have subcontracts in common are taken into "
       "account.",
       {letter('h'), letter('C'), letter('c'), letter('g'), letter('i'), letter('f'), letter('o'),
        letter('s')},
       true,
       true},
      {"tesk_instantiate_parametric_arch",
       "tesk_instantiate_parametric_arch",
       "Instantiate a\nparametric architecture specifying parameters values",
       "tesk_instantiate_parametric_arch (-I <file> | -p <string>) -i <file> -o <file>",
       nullptr,
       {letter('h'), letter('i'), letter('I'), letter('p'), letter('o')},
       true,
       true},
      {"tesk_instantiate_automatically_arch",
       "tesk_instantiate_automatically_arch",
       "Instantiate a\nparametric architecture with all possible parameters values",
       "tesk_instantiate_automatically_arch (-I <file> | -p <string>) -i <file> [-b <int>]",
       nullptr,
       {letter('h'), letter('i'), letter('I'), letter('p'), letter('b')},
       true,
       true},
      {"tesk_get_required_arch_params",
       "tesk_get_required_arch_params",
       "Return the required\nparameters for the instantiation",
       "tesk_get_required_arch_params -i <file> -o <file> [-X]",
       nullptr,
       {letter('h'), letter('i'), letter('o'), letter('X')},
       true,
       true},
      {"tesk_check_param_refinement",
       "tesk_check_param_refinement",
       "Check recursively the\ncomponent contracts refinement of a parametrized model.",
       "tesk_check_param_refinement [-C <string>] [-h] [-i <file>] [-k <int>] "
       "[-a <string> [-t <id>]] [-f <string>] [-o <file>] [-s] [-b <int>]",
       nullptr,
       {letter('h'), letter('i'), letter('k'), letter('b'), letter('a')},
       true,
       true},
      {"_recept_edit_uncontrollables",
       nullptr,
       "Manages the list of\nuncontrollables",
       "_recept_edit_uncontrollables [-h] [-a var (add)] [-r var (remove)] [-l (list)]",
       nullptr,
       {},
       true,
       true},
      {"_recept_check_receptiveness",
       nullptr,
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

// The row of the letter in the command's table; every letter a page names
// is one of its command's, with a help text.
const TeskLetter& letter_row(const HelpRow& row, char letter) {
  // A row without a command skips the search, and a name that is not found gives null as well.
  // Both cases pass over the loop and end in the invalid-code report below.
  const TeskCmdDescr* command = row.command != nullptr ? tesk_cmd_find(row.command) : nullptr;
  for (int i = 0; command != nullptr && i < command->row_count; ++i) {
    const TeskLetter& candidate = command->rows[i];
    // A row with the right letter but no help label is passed over and the search goes on, so the
    // first labelled row wins if a letter occurs twice. Only the label is tested: a labelled row
    // must also have a help text, because help_page appends it unchecked.
    if (candidate.letter == letter && candidate.help_label != nullptr) return candidate;
  }
  // Reached when the table above names a letter its command does not explain, which is a mistake
  // in the tables and not in user input. Nothing is returned after it, so the macro must not come
  // back. Since all pages are built together, one such letter stops every page, not just its own.
  UTIL_REACHED_INVALID_CODE();
}

std::string help_page(const HelpRow& row) {
  std::string page =
      std::string("COMMAND= ") + row.key + "   " + row.summary + "\nusage: " + row.usage + "\n";
  if (row.description != nullptr) page += std::string(row.description) + "\n";
  if (!row.options.empty()) page += "Command options:\n";
  for (const HelpOption& option : row.options) {
    const char* flag = option.flag;
    const char* text = option.text;
    // Both pointers are replaced together here, so past this block neither is null for either kind
    // of option.
    if (option.letter != 0) {
      // Within this block the name hides the helper function letter().
      const TeskLetter& letter = letter_row(row, option.letter);
      flag = letter.help_label;
      text = letter.help_text;
    }
    // The flag stands on its own line, then a blank line, the text and another blank line. The
    // indent covers only the first line of the text: a text that wraps brings its own blanks, as
    // the -m option of tesk_show_traces does after its line break. With indent false, as for
    // tesk_debug_property, the text starts at the margin.
    page += std::string(flag) + "\n\n" + (row.indent ? "    " : "") + text + "\n\n";
  }
  // The label closes the page with nothing after it, not even a newline.
  if (row.side_effects) page += "Side Effects: ";
  return page;
}

// The texts live as long as the process (process-wide, built once): the
// help table keeps pointers.
const std::vector<std::string>& help_pages() {
  // Filled completely before any caller sees it and not changed afterwards. That matters because
  // growing the vector may move its strings and leave earlier c_str() pointers dangling.
  static std::vector<std::string> pages;
  // The first call builds every page, even when one text is asked for, so the commands' letter
  // tables must be ready for tesk_cmd_find by then. Later calls find the vector filled and skip
  // the work.
  if (pages.empty()) {
    for (const HelpRow& row : help_rows()) pages.push_back(help_page(row));
  }
  return pages;
}

}  // namespace

// Reads only the rows, so counting does not build the pages.
int tesk_cmd_help_count() {
  return static_cast<int>(help_rows().size());
}

// The index is not checked: it must lie from 0 to tesk_cmd_help_count() - 1. The pointer is to a
// literal and needs no freeing.
const char* tesk_cmd_help_key(int i) {
  return help_rows()[i].key;
}

// Takes the same unchecked index range as tesk_cmd_help_key, and the same index gives the matching
// page. The text belongs to the static vector: callers may keep the pointer but must not free it.
const char* tesk_cmd_help_text(int i) {
  return help_pages()[i].c_str();
}

// Registers each page under its key. The first pass builds all the pages, through
// tesk_cmd_help_text(0). The pages are shared by the whole process, so a second environment
// registers the same pointers.
void tesk_cmd_help_init(KorvuEnv_ptr env) {
  for (int i = 0; i < tesk_cmd_help_count(); ++i) {
    cmd_help_add(env, tesk_cmd_help_key(i), tesk_cmd_help_text(i));
  }
}

// Removes by key what tesk_cmd_help_init added to this environment. The pages themselves stay in
// memory, so other environments keep valid texts and a later init can register them again without
// rebuilding.
void tesk_cmd_help_deinit(KorvuEnv_ptr env) {
  for (int i = 0; i < tesk_cmd_help_count(); ++i) cmd_help_remove(env, tesk_cmd_help_key(i));
}
