/*
 * Holds the command table of the contract tool and the letter rows behind each command's options,
 * and puts the commands into the shell and takes them out again. Small constexpr builders make one
 * row per letter, shared rows are copied into the arrays of the commands that use them, and each
 * array is tied to a name, handler and synopsis in the commands table. Tesk_Cmd_init walks that
 * table to add the handlers, and Tesk_Cmd_quit walks it again to remove them. A handler's option
 * set comes from tesk_cmd_opts_create, which finds the command by name and passes its rows on
 * without copying them.
 */
#include "tesk/shell/teskCmd.h"

#include <cstring>

#include "korvu/shell/cmd/cmd.h"
#include "tesk/core/TeskOpt.h"
#include "tesk/core/TeskPkg.h"
#include "tesk/core/recept/recept.h"

namespace {

// The letters' rows, shared by the commands in which a letter means the
// same. Columns: letter, kind, default, where the default comes from,
// values, file check, rules, usage block ("%c": the letter), what follows
// it with "%N" the values' names, on the output stream, option name.
constexpr TeskLetter flag(char letter, const char* usage, const char* fallback = "0") {
  // A flag's value when given is the opposite of its fallback. With the usual "0" the option reads
  // 1 once the letter is on the command line; a row built with "1" reads 0 instead, as
  // kNoContracts does.
  return {letter,        TESK_LETTER_FLAG, fallback, TESK_DEFAULT_ROW, TESK_VALUES_NONE,
          TESK_FILE_ANY, TESK_RULE_NONE,   usage,    nullptr,          false,
          nullptr,       nullptr,          nullptr};
}
// A null fallback means the option has no default, which lets a command tell an omitted letter
// from a given one. The file check and the rules come last so that most rows can leave them out.
constexpr TeskLetter text(char letter, const char* usage, const char* fallback = nullptr,
                          TeskLetterFile file = TESK_FILE_ANY, int rules = TESK_RULE_NONE) {
  return {letter, TESK_LETTER_TEXT, fallback, TESK_DEFAULT_ROW, TESK_VALUES_NONE, file,   rules,
          usage,  nullptr,          false,    nullptr,          nullptr,          nullptr};
}
// The fallback is written as text even though the kind is a number. A row that takes its default
// from a core option passes null here and names the source in from.
constexpr TeskLetter integer(char letter, const char* usage, const char* fallback,
                             TeskLetterDefault from = TESK_DEFAULT_ROW) {
  return {letter,        TESK_LETTER_INT, fallback, from,    TESK_VALUES_NONE,
          TESK_FILE_ANY, TESK_RULE_NONE,  usage,    nullptr, false,
          nullptr,       nullptr,         nullptr};
}
// This and the next three builders take the row by value and return the changed copy, so a shared
// constant such as kInput is never altered by the tables that adapt it.
constexpr TeskLetter from_core(TeskLetter row, TeskLetterDefault from) {
  row.from = from;
  return row;
}
// Replaces the whole rule set instead of adding to it. A row that already has a rule must be given
// the old bits and the new one together, joined with a bitwise or.
constexpr TeskLetter with_rules(TeskLetter row, int rules) {
  row.rules = rules;
  return row;
}
// Lets two letters store into one option. In system_implementation the letter a is named "m", so a
// file given with -a is read back under the same name as one given with -m.
constexpr TeskLetter named(TeskLetter row, const char* option) {
  row.option = option;
  return row;
}
// Needed for the T row of validation_prop, the one row here whose usage block goes to the output
// stream; the builders leave the setting false for the others.
constexpr TeskLetter on_output(TeskLetter row) {
  row.usage_on_output = true;
  return row;
}
// A short name for the header's function, held as a constant function pointer so that it can still
// be called inside constexpr rows. Wrapping a row a second time replaces the earlier label and
// text, and a row that is never wrapped stays off the help page while its usage block is still
// printed.
constexpr auto helped = TeskLetter_helped;
// The row stores which list of names applies, not the names themselves, because the algorithm
// names are settled only when the option set is created. The fallback must be a name from that
// list. Pass null for values_usage when the usage block already spells the names out.
constexpr TeskLetter choice(char letter, TeskLetterValues values, const char* fallback,
                            const char* usage, const char* values_usage,
                            int rules = TESK_RULE_NONE) {
  return {letter, TESK_LETTER_ENUM, fallback, TESK_DEFAULT_ROW, values,  TESK_FILE_ANY, rules,
          usage,  values_usage,     false,    nullptr,          nullptr, nullptr};
}

// The letter is left as %c here, while the names of the algorithms follow in kAlgorithmValues
// through %N. That way one text serves the general, fault tree and miter lists, which differ in
// their names.
constexpr const char* kAlgorithmUsage =
    " -%c <string>\tforce algorithm type [default=auto]\n"
    "\t\tWhere auto in discrete time interpretation is bdd when the model is finite state, ic3 "
    "otherwise.\n";
constexpr const char* kAlgorithmValues = " \t\tValid values are: %N\n";
// Both the letter f and the format names are written out, so this block fits only rows for f, and
// a new format name has to be added to this text by hand.
constexpr const char* kFormatUsage =
    " -f <string>\tselect output format [default=text]\n"
    " \t\tValid values are: text, xml, xml_no_text\n";

constexpr TeskLetter kHelp =
    helped(flag('h', " -h\t\tPrint the command usage\n", "1"), "-h", "Print the command usage.");
// The default is the core option "input_file", so a file set there is used when -i is omitted. The
// existence check applies to the argument of -i right after it is parsed, before any handler sees
// the value.
constexpr TeskLetter kInput = helped(
    from_core(
        text('i', " -i <file>\tRead the specification from the specified file [default=stdin]\n",
             nullptr, TESK_FILE_EXISTS),
        TESK_DEFAULT_INPUT_FILE),
    "-i file", "Read the specification from the specified file [default=stdin].");
// Used by the syntax check, where having read a model earlier is an error. The label and help text
// of kInput come along with the copy.
constexpr TeskLetter kInputFresh = with_rules(kInput, TESK_RULE_FRESH_MODEL);
// Kept apart from kBound because it has no help label: the implementation table uses it bare, so
// -k is left off that help page, and composite_impl wraps it with a label and text of its own.
constexpr TeskLetter kBoundRow = integer('k',
                                         " -k <int>\twith bmc: bound on length of path "
                                         "[default=10]\n\t\twith ic3 or kzeno: bound of "
                                         "underlying IC3 [default=10]\n",
                                         nullptr, TESK_DEFAULT_BMC_LENGTH);
constexpr const char* kBoundHelp =
    "With bmc: bound on the length of paths; with ic3 or kzeno: bound of the underlying IC3 "
    "[default=10].";
constexpr TeskLetter kBound = helped(kBoundRow, "-k num", kBoundHelp);
// Takes its default from the same core option as the k row, so changing "bmc_length" moves both
// bounds unless they are given on the command line.
constexpr TeskLetter kLiveness =
    integer('l', " -l <int>\tbound of K-Liveness [default=10]\n", nullptr, TESK_DEFAULT_BMC_LENGTH);
// The default is a fixed 256 held in the row, unlike the k and l bounds, which follow a core
// option. The usage and help texts repeat the number and must change with it.
constexpr TeskLetter kAssignments =
    helped(integer('b',
                   " -b <int>\tBound on the number of assignments to consider during "
                   "instantiation or parametrized verification [default=256]\n",
                   "256"),
           "-b num", "[default=256]");
// Has no help label, so a table that uses it bare, such as refinement, prints -a in the usage but
// not on the help page. kAlgorithmHelped is the same row with the label added.
constexpr TeskLetter kAlgorithm =
    choice('a', TESK_VALUES_ALGORITHMS, "auto", kAlgorithmUsage, kAlgorithmValues);
constexpr TeskLetter kAlgorithmHelped =
    helped(kAlgorithm, "-a string", "Force the algorithm: bmc, bdd, ic3, auto [default=auto]");
constexpr TeskLetter kFormat = choice('f', TESK_VALUES_FORMATS, "text", kFormatUsage, nullptr);
// The writability check concerns the file named with -o, so a path that cannot be opened for
// writing is reported while the options are parsed, before the command has done its work.
constexpr TeskLetter kOutput =
    text('o', " -o <file>\tSet the output file [default=stdout]\n", "-", TESK_FILE_WRITABLE);
constexpr const char* kOutputHelp = "Set the output file [default=stdout].";
// No default is set: without -c the option holds no name, which per its usage means the whole
// specification. TeskCmdOpts_default_component can fill c from the base name of the -I file for a
// command that calls it.
constexpr TeskLetter kComponent = text(
    'c', " -%c <name>\tConsider the specified component, rather than the whole specification\n");
constexpr TeskLetter kContract = text('C',
                                      " -%c <string>\tCheck just the specified contract, rather "
                                      "than all of them\n \t\t[default=none]\n");
constexpr TeskLetter kLocalOnly =
    flag('O',
         " -O \tchecks only the local refinement ofthe selected component, disabling the "
         "recursive refinement check of the subcomponents\n");
constexpr TeskLetter kTimePort =
    text('t', " -%c <id>\tSpecify the time port for kzeno algorithm [default=none]\n");
constexpr TeskLetter kSummary = flag('s', " -s\t\tPrints summary of the results\n");
constexpr const char* kSummaryHelp = "Print a summary of the results.";
// The mapping file gets no check while parsing, so a wrong path is not reported at that step. The
// row is also not required here; composite_impl builds its own m row to add that rule.
constexpr TeskLetter kMap = text('m',
                                 " -m <file>\tSet a file with the mapping KYV component -> SMV "
                                 "file.\n\t\tIts format is:\n\t\t(<KYV component name> <SMV "
                                 "filename>\\n)+\n\t\tEquivalent to deprecated -a\n");
constexpr const char* kMapHelp = "Set the file with the mapping from kyv components to SMV files.";
// The fallback is "1", so the value has the sense of printing the contracts: it reads 1 when -L is
// absent and 0 when it is given. Code that reads L must not take a true value to mean that the
// letter was used.
constexpr TeskLetter kNoContracts =
    flag('L', " -%c\t\tDisable printing of the contracts [default=enabled]\n", "1");
constexpr const char* kNoContractsHelp = "Disable printing of the contracts [default=enabled].";
constexpr TeskLetter kSmvInput =
    text('I', " -I <file>\tSet the smv input file\n", nullptr, TESK_FILE_EXISTS);
// Shares the letter and the existence check with kSmvInput but differs in its texts. A table can
// hold one of the two, since a letter names one option in a command.
constexpr TeskLetter kCsvInput =
    helped(text('I', " -I <file>\tSet the csv input file\n", nullptr, TESK_FILE_EXISTS), "-I file",
           "Reads the csv assignments from the specified file");
constexpr TeskLetter kParameters =
    helped(text('p', " -%c <string>\tRead the arch parameters assignment from a string\n"),
           "-p string", "Read the parameter assignments from a string.");

// The order of the rows is the order in which TeskCmdOpts_letters_of lists the letters. The usage
// text of w holds %c twice, and both stand for the letter.
constexpr TeskLetter refinement[] = {
    helped(kContract, "-C string",
           "Check just the specified contract, rather than all of them [default=None]"),
    kHelp,
    kInput,
    kBound,
    kAlgorithm,
    kFormat,
    kOutput,
    helped(kComponent, "-c string", "Check the specified component [default=system]"),
    helped(kLocalOnly, "-O",
           "Check only the local refinement of the selected component, without the recursive "
           "refinement check of its subcomponents."),
    kTimePort,
    helped(kSummary, "-s", kSummaryHelp),
    helped(flag('w',
                " -%c\t\tEnable cross level refinement verification -%c\t\tThe whole "
                "architecture is considered for the checks \n \t\t(in this case no property is "
                "added to the database)\n"),
           "-w",
           "Enable cross level refinement verification: the whole architecture is considered "
           "for the checks (in this case no property is added to the database)."),
    helped(flag('j',
                " -j\t\tConsiders leaf component contracts as subcontracts during refinement "
                "verification.\n"),
           "-j",
           "Consider leaf component contracts as subcontracts during refinement verification."),
};
// The o row is its own instead of kOutput because the value is described as a base name: it is not
// checked for being writable as the argument of kOutput is.
constexpr TeskLetter proof_obligations[] = {
    kHelp, kInput,
    helped(text('o', " -o <file>\tSet base output file name [default=<inputfile>]\n", "-"),
           "-o file", "Write the obligations into the file.")};
constexpr TeskLetter implementation[] = {
    kComponent, kContract, kFormat,   kHelp,      kInput,   helped(kSmvInput, "-I file", ""),
    kOutput,    kBoundRow, kLiveness, kAlgorithm, kTimePort};
// The assertion rule marks the text of -p as something to parse. The letter p has other meanings
// in parametric_arch and validation_prop, so shared code has to ask for the rule and not just for
// the letter.
constexpr TeskLetter syntax[] = {
    kHelp, kInputFresh,
    helped(text('p', " -%c <string>\tRead the specification from a string as an assertion\n",
                nullptr, TESK_FILE_ANY, TESK_RULE_ASSERTION),
           "-p string", "Read the specification from a string as an assertion."),
    helped(flag('Q', " -Q \t\tSkip instantiation check [default=false]\n"), "-Q",
           "Skip instantiation check")};
// There -a is the deprecated spelling of -m.
constexpr TeskLetter system_implementation[] = {
    named(text('a', nullptr), "m"),
    kHelp,
    kInput,
    helped(kNoContracts, "-L", kNoContractsHelp),
    helped(kMap, "-m file", kMapHelp),
    helped(kOutput, "-o file", "Write the system implementation into the file [default=stdout].")};
constexpr TeskLetter input_only[] = {kHelp, kInput};
// The -I file is checked for existence once it is parsed, but no row here makes it mandatory. Of
// the letters, C alone has no help label.
constexpr TeskLetter receptiveness[] = {
    helped(kComponent, "-c string", "The component whose implementation is checked."), kContract,
    kHelp, kInput, helped(kSmvInput, "-I file", "Reads the SMV specification.")};
constexpr TeskLetter consistency[] = {
    kHelp, kInput,
    helped(flag('j',
                " -j\t\tFor each contract, checks consistency of the conjunction of its \n"
                "   \t\tassumption and guarantee and for each composite component C, \n"
                "   \t\tchecks consistency among assumption of C and assumptions and \n"
                "   \t\tguarantees of all subcomponents\n"),
           "-j",
           "For each contract, check the consistency of the conjunction of its assumption and "
           "guarantee,\n    and for each composite component C the consistency of the "
           "assumption of C with the\n    assumptions and guarantees of all its subcomponents.")};
// Here s names a file to read, unlike the summary flag of other commands. Only the schema is
// checked for existence during parsing; the document named by -x is not.
constexpr TeskLetter validate_xml[] = {
    kHelp,
    helped(text('x', " -x <file>\tRead the xml doc [no defaults].\n"), "-x file",
           "Read the xml document [no default]."),
    helped(text('s', " -%c <file>\tRead the schema [no default]\n", nullptr, TESK_FILE_EXISTS),
           "-s file", "Read the schema [no default].")};
// The m row takes its usage text from kMap but is built anew to carry the required rule, so
// leaving out -m is an error. The f row keeps the format of a result that is already stored. The
// letter s is an output file here and must be writable when given.
constexpr TeskLetter composite_impl[] = {
    kAlgorithmHelped,
    helped(kContract, "-C string", "Check just the specified contract, rather than all of them."),
    helped(choice('f', TESK_VALUES_FORMATS, "text", kFormatUsage, nullptr, TESK_RULE_KEEPS_RESULT),
           "-f string", "Select the output format: text, xml, xml_no_text [default=text]"),
    kHelp,
    kInput,
    helped(kBoundRow, "-k int", "Bound of the engines [default=10]."),
    helped(kLiveness, "-l", "bound of K-Liveness [default=10]"),
    helped(kNoContracts, "-L", kNoContractsHelp),
    helped(text('m', kMap.usage, nullptr, TESK_FILE_ANY, TESK_RULE_REQUIRED), "-m file", kMapHelp),
    helped(flag('M',
                " -M\t\tPerform a monolithic verification by building the system implementation "
                "[default=no]\n"),
           "-M", "Perform a monolithic verification by building the system implementation."),
    helped(kOutput, "-o", kOutputHelp),
    helped(flag('R', " -%c\t\tSkip the refinement check\n"), "-R", "Skip the refinement check."),
    helped(text('s', " -%c <file>\tSet the output file for the system component [default=None]\n",
                nullptr, TESK_FILE_WRITABLE),
           "-s", "Set the output file for the system implementation."),
    helped(choice('S', TESK_VALUES_LEAF_CHECKS, "implementation",
                  " -%c <file>\tSelect which checks are performed on the leaves "
                  "[default=implementation]\n",
                  " \t\tValid values are %N\n"),
           "-S",
           "Select which checks are performed on the leaves: full, implementation, none, "
           "receptiveness\n    [default=implementation]"),
    kTimePort};
// T and r are plain text rows with no list of names, so the parser accepts any word for them and
// the values in their usage are descriptions only. The same holds for 'ALL', which reaches the
// command as ordinary text.
constexpr TeskLetter validation_prop[] = {
    kHelp,
    kInput,
    kAlgorithmHelped,
    helped(flag('w',
                " -%c\t\tThe whole architecture is considered for the checks \n \t\t(in this "
                "case no property is added to the database)\n"),
           "-w",
           "The whole architecture is considered for the checks (in this case no property is "
           "added to the database)."),
    helped(text('P', " -P \"name\"\tChecks only the validation property with the given name \n"),
           "-P \"name\"", "Check only the validation property with the given name."),
    helped(on_output(text('T',
                          " -T <string>\tSelect type of validation property to be checked\n"
                          "\t\tValid values are consistency, possibility, entailment\n")),
           "-T string",
           "Select the type of validation property to be checked: consistency, possibility, "
           "entailment."),
    helped(text('c',
                " -%c <name>\tCheck the input validation property in the given component name "
                "[default=system]\n\t\tValid value 'ALL' to consider all components \n"),
           "-c string",
           "Check the validation property in the given component [default=system]; 'ALL' "
           "considers all components."),
    helped(text('r',
                " -r <string>\tSubset of properties given as formulas id separated by comma "
                "','\n\t\tValid value 'ALL' to consider all contracts and all subcomponent "
                "contracts \n"),
           "-r string",
           "The subset of properties, given as formula names separated by commas; 'ALL' "
           "considers all contracts and all subcomponent contracts."),
    helped(text('p', " -%c <expr>\tPossibility/Assertion given as formula 'expr'\n"), "-p string",
           "The possibility or assertion given as a formula."),
    helped(kFormat, "-f string", "Select the output format: text, xml [default=text]"),
    helped(kOutput, "-o", kOutputHelp),
    helped(flag('u', " -%c\t\tCompute unsat cores\n"), "-u", "Compute unsat cores."),
    helped(kSummary, "-s", kSummaryHelp)};
// Without -d the option has no value, which the usage gives as no dump. When a file is given, it
// is tested for writing while the options are parsed.
constexpr TeskLetter anonymized_models[] = {
    kHelp, kInput, helped(kMap, "-m file", kMapHelp),
    helped(text('d', " -%c <file>\tDump the anonymization map onto file [default= don't dump]\n",
                nullptr, TESK_FILE_WRITABLE),
           "-d file", "Dump the anonymization map onto file [default= don't map]")};
// F has no help label, so it appears in the usage but not on the help page. As a flag with the
// fallback "0", it must be given before existing files count as allowed to be overwritten.
constexpr TeskLetter implementation_template[] = {
    kHelp,
    helped(kComponent, "-c string", "Print the template of the specified component only."),
    flag('F', " -%c\t\tForce the overwriting of output files\n"),
    kInput,
    helped(kNoContracts, "-L", kNoContractsHelp),
    helped(kMap, "-m file",
           "Set the file with the mapping from kyv components to the files to write.")};
// An example of the last rule: "-f abc" is no format name, so the option stays at "text" and no
// message is given.
constexpr TeskLetter fault_tree[] = {
    kContract, kHelp, kInput, kBound,
    choice('a', TESK_VALUES_FAULT_TREE_ALGORITHMS, "auto", kAlgorithmUsage, kAlgorithmValues), kMap,
    text('x', " -x <file>\tXML file describing the fault extension.\n"),
    // The fault tree keeps text output for a format it does not know.
    choice('f', TESK_VALUES_FORMATS, "text", kFormatUsage, nullptr, TESK_RULE_KEEP_DEFAULT),
    kOutput};
constexpr TeskLetter miter[] = {
    kHelp, kInput,
    choice('a', TESK_VALUES_MITER_ALGORITHMS, "auto", kAlgorithmUsage, kAlgorithmValues), kOutput,
    kMap};
// Several letters mean something else here than in the checking commands: a, f and r are flags,
// not values, so they take no argument and a word after them is not read as one.
constexpr TeskLetter show_property[] = {
    helped(kHelp, "-h", "Shows a brief description of the available options."),
    helped(flag('v', " -v\t\tVerbosely prints formula contents.\n"), "-v",
           "Verbosely print formula contents."),
    helped(text('c', " -%c <name>\tPrints properties of the component with the given name.\n"),
           "-c", "Print the properties of the component with the given name."),
    helped(flag('a', " -a\t\tPrints contract assumptions.\n"), "-a", "Print contract assumptions."),
    helped(flag('g', " -g\t\tPrints contract guarantees.\n"), "-g", "Print contract guarantees."),
    helped(flag('q', " -q\t\tPrints validation properties. \n"), "-q",
           "Print validation properties."),
    helped(flag('r', " -r\t\tPrints proof obligations. \n"), "-r", "Print proof obligations."),
    helped(flag('t', " -t\t\tPrints only those properties found to be OK.\n"), "-t",
           "Print only those properties found to be OK."),
    flag('f', " -f\t\tPrints only those properties found to be NOT OK.\n"),
    integer('n', " -n index\tPrints out the property numbered \"index\".\n", "-1"),
    text('P', " -P \"name\"\tPrints out the property named \"name\".\n"),
    flag('s', " -s\t\tPrints the number of stored properties.\n")};
constexpr TeskLetter debug_property[] = {
    kHelp,
    helped(integer('n', " -n index\tDebugs only the property numbered \"index\"\n", "-1"), "-n",
           "Debug only the property numbered \"index\"."),
    helped(text('P', " -P \"name\"\tDebugs only the property named \"name\"\n"), "-P \"name\"",
           "Debug only the property named \"name\"."),
    helped(kSummary, "-s", kSummaryHelp)};
// The approach g is a text row without a default, so the row itself neither limits it to w and s
// nor supplies the w named in the usage. Editing that text does not change what the option holds.
constexpr TeskLetter tighten[] = {
    helped(text('C', " -%c <string>\tTighten the specified contract refinement\n"), "-C string",
           "Tighten the specified contract refinement."),
    kHelp,
    helped(kComponent, "-c string", "The component of the contract."),
    helped(text('g',
                " -g <string>\tSelect approach to tighten contract refinement\n"
                "\t\tValid values: 'w' (top-down) and 's' (bottom-up), [default=w]\n"),
           "-g string", "The approach: w (top-down) or s (bottom-up) [default=w]."),
    kInput,
    helped(kFormat, "-f string", "Select the output format: text, xml [default=text]"),
    helped(kOutput, "-o file", "Write the output to the file [default=stdout]."),
    helped(flag('s',
                " -s\t\tTighten the given contract taking into account those contract "
                "refinements at same level\n \t\twhich have subcontracs in common \n"),
           "-s",
           "Take into account the contract refinements at the same level that have subcontracts "
           "in common.")};
constexpr TeskLetter tighten_script[] = {
    kHelp, kInput,
    flag('s',
         " -s\t\tGenerate script to check the given contract taking into account those contract "
         "refinements at same level\n \t\twhich have subcontracs in common \n")};
constexpr TeskLetter output_only[] = {kHelp, kOutput};
constexpr TeskLetter parametric_arch[] = {
    kHelp, kInput, with_rules(kCsvInput, TESK_RULE_ASSIGNMENTS),
    with_rules(kParameters, TESK_RULE_ASSIGNMENTS),
    helped(kOutput, "-o file", "Write the instantiated specification into the file.")};
constexpr TeskLetter automatic_arch[] = {kHelp, kInput, kCsvInput, kParameters, kAssignments};
constexpr TeskLetter arch_params[] = {
    kHelp, kInput, helped(kOutput, "-o file", "Write the required parameters into the file."),
    helped(flag('X', " -X\t\tShow parameters to be instantiated in compact form.\n"), "-X",
           "Show parameters in compact form")};
// Most shared rows are used bare, so the help page shows only h, i, k, a and b, while the usage
// covers the other letters too.
constexpr TeskLetter param_refinement[] = {kContract,
                                           kHelp,
                                           kInput,
                                           kBound,
                                           helped(kAlgorithm, "-a string", "Force algorithm type"),
                                           kFormat,
                                           kOutput,
                                           kComponent,
                                           kLocalOnly,
                                           kTimePort,
                                           kAssignments,
                                           kSummary};

// Expands to two initializers, the array and its length, which fill the rows and row_count fields
// in turn. For input_only, with two rows, that is "input_only, 2". It needs the array itself,
// since sizeof on a pointer would give a wrong count.
#define LETTERS(rows) rows, static_cast<int>(sizeof(rows) / sizeof(rows[0]))

// Names, rows and synopses are kept by pointer in the option sets, which is sound because all of
// them have static storage. The synopsis is written by hand, so a change to a command's letters
// has to be made there as well. The handler's name can differ from the command's, and lookups go
// by the command's name. A command with null rows and a count of 0 has no letters described here.
const TeskCmdDescr commands[] = {
    {"tesk_check_refinement", Tesk_Cmd_tesk_check_refinement, LETTERS(refinement),
     "[-C <string>] [-h] [-i <file>] [-k <int>] [-a <string> [-t <id>]] [-f <string>] "
     "[-o <file>] [-s] [-w] [-j]  [-c <string>] [-O]"},
    {"tesk_print_proof_obligations", Tesk_Cmd_tesk_dump_proof_obligations,
     LETTERS(proof_obligations), "[-h] [-i <file>] [-o <file>]"},
    {"tesk_check_implementation", tesk_cmd_tesk_check_implementation, LETTERS(implementation),
     "-I <file> [-C <string>] [-h] [-i <file>] [-c <name>] [-k <int>] [-l <int>] "
     "[-a <string> [-t <id>]] [-f (text|xml)] [-o <file>]"},
    {"tesk_check_syntax", tesk_cmd_tesk_check_syntax, LETTERS(syntax),
     "(-i <file> | -p <string>) [-Q]"},
    {"tesk_print_system_implementation", tesk_cmd_tesk_print_system_implementation,
     LETTERS(system_implementation), "[-h] [-i <file>] [-L] [-m <file>] [-o <file>]"},
    {"_tesk_print_info", tesk_cmd_tesk_print_info, LETTERS(input_only), "[-h] [-i <file>]"},
    {"tesk_check_receptiveness", tesk_cmd_tesk_check_receptiveness, LETTERS(receptiveness),
     "-I <file> [-C <string>] [-h] [-i <file>] [-c <name>]"},
    {"tesk_check_consistency", tesk_cmd_tesk_validate_contracts, LETTERS(consistency),
     "[-h] [-i <file>] [-j]"},
    {"_tesk_validate_xml", tesk_cmd_tesk_validate_xml, LETTERS(validate_xml), "[-h] -x -s"},
    {"tesk_check_composite_impl", tesk_cmd_tesk_compositional_check, LETTERS(composite_impl),
     "-m <file> [-C <string>] [-h] [-a <string> [-t <id>]] [-f <string>] [-i <file>] [-k <int>] "
     "[-l <int>] [-L] [-M] [-o <file>] [-R] [-s <file>] [-S <string>]"},
    {"tesk_check_validation_prop", tesk_cmd_tesk_check_validation_prop, LETTERS(validation_prop),
     "[-i <file>] [-a <string>] [-w] [-P <string>] [-T <string> [-c <string>] -r <string> "
     "[-p <expr>]] [-f <string>] [-o <file>] [-u] [-s]"},
    {"go_tesk", tesk_cmd_go_tesk, LETTERS(input_only), "[-h] [-i <file>]"},
    {"tesk_write_anonymized_models", tesk_cmd_tesk_write_anononymized_models,
     LETTERS(anonymized_models), "[-h] [-i <file>] [-m <file>] [-d <file>]"},
    {"tesk_print_implementation_template", tesk_cmd_tesk_print_implementation_template,
     LETTERS(implementation_template), "[-h] [-c <name>] [-F] [-i <file>] [-L] [-m <file>]"},
    {"_tesk_split_contracts", tesk_cmd_tesk_split_contracts, LETTERS(input_only),
     "[-h] [-i <file>]"},
    {"tesk_compute_fault_tree", Tesk_Cmd_tesk_compute_fault_tree, LETTERS(fault_tree),
     "[-C <string>] [-h] [-i <file>] [-k <int>] [-a <string>] [-m <file>] [-x <file>] "
     "[-f <format>] [-o <file>]"},
    {"_tesk_generate_miter", Tesk_Cmd_tesk_generate_miter, LETTERS(miter),
     "[-h] [-i <file>] [-o <file>] [-m <file>] [-a <string>]"},
    {"tesk_show_traces", tesk_cmd_tesk_show_traces, nullptr, 0, nullptr},
    {"tesk_show_property", tesk_cmd_tesk_show_property, LETTERS(show_property),
     "[-h] [-v] [[-c <name>] | [-a] | [-g] | [-q] | [-r] | [-s] [-t | -f] ] | [-n index] | "
     "[-P \"name\"]"},
    {"tesk_check_ltlspec_on_trace", tesk_cmd_tesk_check_ltlspec_on_trace, nullptr, 0, nullptr},
    {"tesk_debug_property", tesk_cmd_tesk_debug_property, LETTERS(debug_property),
     "[-h] [-n | -P] [-s]"},
    {"tesk_tighten_contract_refinement", tesk_cmd_tesk_tighten_contract_refinement,
     LETTERS(tighten),
     "-C <string> [-h] [-O <string>] [-g <string>] [-i <file>] [-f <string>] [-o <file>] [-s]"},
    {"_tesk_generate_tighten_script", tesk_cmd_tesk_generate_tighten_script,
     LETTERS(tighten_script), "[-h] [-i <file>]"},
    {"_tesk_write_constraint_2_behaviour_model", tesk_cmd_write_constraint2behaviour_model,
     LETTERS(output_only), "[-h] [-o <fname>]"},
    {"tesk_instantiate_parametric_arch", tesk_cmd_tesk_instantiate_parametric_arch,
     LETTERS(parametric_arch), "(-I <file> | -p <string>) -i <file> -o <file>"},
    {"tesk_instantiate_automatically_arch", tesk_cmd_tesk_instantiate_automatically_arch,
     LETTERS(automatic_arch), "(-I <file> | -p <string>) -i <file> [-b <int>]"},
    {"tesk_get_required_arch_params", tesk_cmd_tesk_get_required_arch_params, LETTERS(arch_params),
     "-i <file> -o <file> [-X]"},
    {"tesk_check_param_refinement", tesk_cmd_tesk_check_param_refinement, LETTERS(param_refinement),
     "[-C <string>] [-h] [-i <file>] [-k <int>] [-a <string> [-t <id>]] [-f <string>] "
     "[-o <file>] [-s] [-b <int>]"},
};

}  // namespace

int tesk_cmd_count() {
  return static_cast<int>(sizeof(commands) / sizeof(commands[0]));
}

// The index must lie from 0 to tesk_cmd_count() - 1, as it is not checked. The pointer refers into
// the static table, so it stays valid and must not be freed.
const TeskCmdDescr* tesk_cmd_descr(int i) {
  return &commands[i];
}

// Compares the whole name, including case and a leading underscore: "tesk_print_info" does not
// find "_tesk_print_info". The result is null when there is no match, and name itself must not be
// null because strcmp reads it.
const TeskCmdDescr* tesk_cmd_find(const char* name) {
  for (const TeskCmdDescr& command : commands) {
    if (strcmp(command.name, name) == 0) return &command;
  }
  return nullptr;
}

// The name must be one in the commands table, as its descriptor is read straight away. The caller
// ends the returned set with TeskCmdOpts_destroy; the table entries it points to are not part of
// what it owns.
TeskCmdOpts_ptr tesk_cmd_opts_create(KorvuEnv_ptr env, const char* name) {
  const TeskCmdDescr* command = tesk_cmd_find(name);
  return TeskCmdOpts_create(env, command->name, command->rows, command->row_count, command->usage);
}

// Each table entry is registered with its handler, so a new command needs a row in the table and
// no change here. The help is set up last, after the commands and the package state.
void Tesk_Cmd_init(KorvuEnv_ptr env) {
  for (const TeskCmdDescr& command : commands) {
    Cmd_CommandAdd(env, command.name, command.handler, 0, false);
  }
  Recept_init_cmd(env);
  TeskPkg_state_env_init(env);
  TeskOpt_init_cmd_opt();
  tesk_cmd_help_init(env);
}

// Takes down the parts in the reverse of the order in which Tesk_Cmd_init set them up, with the
// commands last.
bool Tesk_Cmd_quit(KorvuEnv_ptr env) {
  tesk_cmd_help_deinit(env);
  TeskPkg_state_env_quit(env);
  Recept_quit_cmd(env);
  for (const TeskCmdDescr& command : commands) {
    // Stops at the first command that cannot be removed and returns false. The entries before it
    // are already gone, those after it remain registered, and the help, package state and
    // receptiveness parts have been shut down by then.
    if (!Cmd_CommandRemove(env, command.name)) return false;
  }
  return true;
}
