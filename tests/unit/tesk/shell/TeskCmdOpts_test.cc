// The option sets of the contract commands: usages, parsing, the file
// checks of the options and the preconditions.
#include <sys/stat.h>

#include <functional>

#include "korvu/core/utils/util.h"
#include "shell_test_env.h"
#include "tesk/core/TeskSpec.h"
#include "tesk/shell/TeskCmdOpts.h"

namespace {

// Checks the option sets of the contract commands without running the commands themselves, apart
// from one complete run. A test usually selects the time domain, parses words into the current
// option set, and then reads the stored values or runs one precondition on the set. Errors that
// would end a command are caught at a recovery point and become a false result, and the messages
// are compared word for word. Most tests are driven by tables, so a new option or rule normally
// means a new row.
class TeskCmdOptsTest : public ShellTest {
 protected:
  // The set was created from the environment, so it is destroyed before the base class cleans up.
  // A test that never parsed anything has no set.
  void TearDown() override {
    if (set != nullptr) TeskCmdOpts_destroy(set);
    ShellTest::TearDown();
  }

  // The option set of the command with the words parsed; false when parsing
  // ended the command.
  bool parse(const char* command, const std::vector<std::string>& words) {
    // Only one set is alive at a time. Parsing again destroys the earlier one, so a handler
    // obtained from it must not be used any more.
    if (set != nullptr) TeskCmdOpts_destroy(set);
    set = tesk_cmd_opts_create(env, command);
    // The command name takes the place of argv[0], and the words follow as they would on a command
    // line.
    std::vector<std::string> line = {command};
    line.insert(line.end(), words.begin(), words.end());
    Words w(line);
    // Reset first, so that a parse which ends in an error cannot leave the status of an earlier
    // call behind.
    status = -1;
    return ErrorMgr_protect(node_env_error_mgr(env),
                            [&] { status = TeskCmdOpts_get_opts(set, w.argc(), w.argv()); });
  }

  // Runs a step under a recovery point: false when it ended the command.
  bool step(const std::function<void()>& work) {
    return ErrorMgr_protect(node_env_error_mgr(env), work);
  }

  // Looks the handler up in the current set on each call, so it stays right after another parse.
  // It needs a set, so parse must have come first.
  OptsHandler_ptr handler() { return TeskCmdOpts_get_handler(set); }

  TeskCmdOpts_ptr set = nullptr;
  // Result of the last parse: 0 when the words were accepted, 2 when the usage was printed, and -1
  // when an error ended the parsing.
  int status = -1;
};

TEST_F(TeskCmdOptsTest, EveryCommandPrintsItsUsage) {
  // The lists of algorithm names depend on the time domain, so the domain has to be fixed before
  // usages are compared with a stored text.
  set_time(TESK_DISCRETE_TIME);
  std::string printed;
  for (int i = 0; i < tesk_cmd_count(); ++i) {
    const TeskCmdDescr* command = tesk_cmd_descr(i);
    // A command without option rows has no set to create, so it is left out of the loop.
    if (command->rows == nullptr) continue;
    TeskCmdOpts_ptr o = tesk_cmd_opts_create(env, command->name);
    // Printing the usage answers 2, the same status that parsing gives when it ends in a usage.
    EXPECT_EQ(tesk_cmd_opts_usage(o), 2);
    TeskCmdOpts_destroy(o);
    printed += errors() + output();
  }
  // This command prints its usage through a function of its own, so it is called separately and
  // its text comes last.
  tesk_cmd_usage_tesk_show_traces(env);
  printed += output();
  // All usages are compared as one text. Changing an option's wording, adding a command or
  // reordering the commands therefore requires the same change in the data file.
  EXPECT_EQ(printed, read_file(TESK_TEST_DATA_DIR "/tesk/command_usages.txt"));
}

TEST_F(TeskCmdOptsTest, AlgorithmNamesDependOnTheCommandAndTheTimeDomain) {
  struct Case {
    const char* command;
    const char* time;  // option switched on; null: hybrid
    const char* name;  // null: the default
    int code;          // -1: refused with the list
    const char* valid;
  };
  // The same name can stand for different codes: "ic3" gives 7 in hybrid time but 5 in discrete
  // time, where 7 belongs to "kzeno". The valid names also vary by command: in discrete time
  // "kzeno" is accepted for the refinement check and refused for the fault tree. Codes must
  // therefore be read together with the command and the time domain.
  const Case cases[] = {
      {"tesk_check_refinement", nullptr, nullptr, 4, nullptr},
      {"tesk_check_refinement", nullptr, "ic3", 7, nullptr},
      {"tesk_check_refinement", nullptr, "kzeno", -1, "auto, bdd, bmc, ic3"},
      {"tesk_check_refinement", TESK_DISCRETE_TIME, "ic3", 5, nullptr},
      {"tesk_check_refinement", TESK_DISCRETE_TIME, "kzeno", 7, nullptr},
      {"tesk_check_refinement", TESK_TIMED, "bmc", 0, nullptr},
      {"tesk_check_refinement", TESK_DISCRETE_TIME, "sat", -1, "auto, bdd, bmc, ic3, kzeno"},
      {"tesk_compute_fault_tree", nullptr, "ic3", -1, "auto, bdd, bmc"},
      {"tesk_compute_fault_tree", TESK_DISCRETE_TIME, "ic3", 5, nullptr},
      {"tesk_compute_fault_tree", TESK_DISCRETE_TIME, "kzeno", -1, "auto, bdd, bmc, ic3"},
      {"_tesk_generate_miter", TESK_DISCRETE_TIME, nullptr, 3, nullptr},
      {"_tesk_generate_miter", nullptr, "mod_abs", 0, nullptr},
      {"_tesk_generate_miter", nullptr, "bdd", -1, "mod_abs, auto"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.command) + " " + (c.name ? c.name : "-"));
    // Has to precede the parsing, because the set of accepted names is chosen by the time domain.
    set_time(c.time);
    std::vector<std::string> words;
    // Without a name no word is passed at all, so the value read back is the default of the
    // command.
    if (c.name != nullptr) words = {"-a", c.name};
    const bool parsed = parse(c.command, words);
    if (c.code < 0) {
      EXPECT_FALSE(parsed);
      // The list of valid names is part of the message, including its order. Rows that expect a
      // refusal must give a name, since it is used to build this text.
      EXPECT_EQ(errors(), std::string("Error: option a cannot be set to \"") + c.name +
                              "\". Valid values are\n" + c.valid + "\n");
    } else {
      // The option can be read only after a successful parse, so a failure here stops the test and
      // shows the message.
      ASSERT_TRUE(parsed) << errors();
      EXPECT_EQ(OptsHandler_get_enum_option_value(handler(), "a"), c.code);
    }
  }
  // The two commands where a is no algorithm.
  ASSERT_TRUE(parse("tesk_show_property", {"-a"}));
  // For this command -a is a plain switch that takes no argument.
  EXPECT_TRUE(OptsHandler_get_bool_option_value(handler(), "a"));
  ASSERT_TRUE(parse("tesk_print_system_implementation", {"-a", "map.txt"}));
  // The file given with -a is read back under the letter m, so here the two letters lead to one
  // option.
  EXPECT_STREQ(OptsHandler_get_string_option_value(handler(), "m"), "map.txt");
}

TEST_F(TeskCmdOptsTest, ParsingErrorsAndUsage) {
  // The file may be empty: parsing the option checks that the file exists and does not read a
  // specification from it.
  write_file("spec.kyv", "");
  struct Case {
    const char* command;
    std::vector<std::string> words;
    int status;  // 0 parsed, 2 usage printed, -1 the command ended
    const char* errors;
  };
  // The rows separate the three outcomes. Accepted words give 0 and no message. A bad value, a
  // repeated option or an unusable file ends the command with one error. A superfluous argument or
  // -h returns normally with status 2 after the usage, and the superfluous argument gets an error
  // line in front of it.
  const Case cases[] = {
      {"go_tesk", {"-i", "spec.kyv"}, 0, ""},
      {"go_tesk", {"-i", "nosuch.kyv"}, -1, "Error: file nosuch.kyv does not exist\n"},
      {"tesk_check_syntax",
       {"-i", "spec.kyv", "-i", "spec.kyv"},
       -1,
       "Error: duplicated option i\n"},
      {"tesk_check_refinement",
       {"-k", "ten"},
       -1,
       "Error: int option k cannot be set to \"ten\".\n"},
      {"tesk_check_refinement",
       {"-o", "nodir/out.txt"},
       -1,
       "Error: file nodir/out.txt cannot be written\n"},
      {"tesk_check_composite_impl",
       {"-S", "most"},
       -1,
       "Error: option S cannot be set to \"most\". Valid values are\nfull, implementation, none, "
       "receptiveness\n"},
      {"tesk_check_composite_impl",
       {"-s", "nodir/sys.smv"},
       -1,
       "Error: file nodir/sys.smv cannot be written\n"},
      {"tesk_write_anonymized_models",
       {"-d", "nodir/map.csv"},
       -1,
       "Error: file nodir/map.csv cannot be written\n"},
      {"_tesk_validate_xml", {"-s", "nosuch.xsd"}, -1, "Error: file nosuch.xsd does not exist\n"},
      // The obligations' base name is no file of its own.
      {"tesk_print_proof_obligations", {"-o", "nodir/po"}, 0, ""},
      // The fault tree keeps text output for a format it does not know.
      {"tesk_compute_fault_tree", {"-f", "pdf"}, 0, ""},
      {"_tesk_print_info",
       {"spec.kyv"},
       2,
       "Error: wrong number of non option arguments; given 1 but expected 0.\n"
       "usage: _tesk_print_info [-h] [-i <file>]\n"
       " -h\t\tPrint the command usage\n"
       " -i <file>\tRead the specification from the specified file [default=stdin]\n"},
      {"go_tesk",
       {"-h"},
       2,
       "usage: go_tesk [-h] [-i <file>]\n"
       " -h\t\tPrint the command usage\n"
       " -i <file>\tRead the specification from the specified file [default=stdin]\n"},
  };
  for (const Case& c : cases) {
    // Reads the first word without a check, so each row needs at least one word.
    SCOPED_TRACE(c.command + (" " + c.words[0]));
    const bool parsed = parse(c.command, c.words);
    // When the command ended, the expected value is -1 whatever status holds.
    EXPECT_EQ(parsed ? status : -1, c.status);
    EXPECT_EQ(errors(), c.errors);
  }
  ASSERT_TRUE(parse("tesk_compute_fault_tree", {"-f", "pdf"}));
  // The unknown format was accepted without a message, and the value that is stored is text
  // output.
  EXPECT_EQ(OptsHandler_get_enum_option_value(handler(), "f"), TESK_OUTPUT_TEXT);
  // An unknown letter and a missing argument are told by the option reader.
  testing::internal::CaptureStderr();
  // These mistakes do not end the command with an error: parse returns true and the status is 2.
  // Their messages go to the stderr of the process and not to the stream behind errors, hence the
  // capture.
  ASSERT_TRUE(parse("go_tesk", {"-z"}));
  EXPECT_EQ(status, 2);
  ASSERT_TRUE(parse("go_tesk", {"-i"}));
  EXPECT_EQ(status, 2);
  // Both messages are read at once, in the order of the two calls, and reading them also ends the
  // capture.
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "go_tesk: unknown option z\ngo_tesk: i requires an argument\n");
}

// A failed command leaves the files named by its options as they were.
TEST_F(TeskCmdOptsTest, WritabilityChecksNeitherCreateNorTruncate) {
  struct Case {
    const char* command;
    const char* letter;
  };
  const Case cases[] = {{"tesk_check_refinement", "-o"},
                        {"tesk_write_anonymized_models", "-d"},
                        {"tesk_check_composite_impl", "-s"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    // Written again for each command, so that every row starts from a file with known content.
    write_file("kept.txt", "kept\n");
    // The first parse names a file that exists and the second one that does not. Both have to be
    // accepted, because a missing file in a writable directory can still be written later.
    ASSERT_TRUE(parse(c.command, {c.letter, "kept.txt"})) << errors();
    ASSERT_TRUE(parse(c.command, {c.letter, "new.txt"})) << errors();
    EXPECT_EQ(read_file("kept.txt"), "kept\n");
    struct stat st;
    // A non-zero result from stat shows that the check did not create the file just to find out
    // whether it could.
    EXPECT_NE(stat("new.txt", &st), 0);
  }
  // Through a whole command that then fails.
  EXPECT_EQ(run("tesk_check_refinement -o kept.txt -o new.txt"), 1);
  // The repeated -o makes the command fail, so nothing may have been written to either name: the
  // old content is still there and the new file was not created.
  EXPECT_EQ(read_file("kept.txt"), "kept\n");
  struct stat st;
  EXPECT_NE(stat("new.txt", &st), 0);
}

TEST_F(TeskCmdOptsTest, PreconditionsWarnOrEndTheCommand) {
  write_file("spec.kyv", "");
  write_file("impl.smv", "");
  using Check = void (*)(TeskCmdOpts_ptr);
  // The errors field covers warnings as well, since both arrive on the same stream. A row that
  // ends the command expects an error text, and a row that does not expects a warning or nothing.
  struct Case {
    const char* command;
    const char* time;
    std::vector<std::string> words;
    Check check;
    bool ends;
    const char* errors;
  };
  // Each row runs a single precondition on a newly parsed set, so messages of other checks cannot
  // mix in. The words are all valid for the parser; what is refused is their meaning or
  // combination. For example, "-k 0" parses because 0 is an integer, and only the bound check ends
  // the command with "must be greater than 0". With "-k 5 -a bdd" the bound is valid but unused,
  // so the same check only warns.
  const Case cases[] = {
      {"tesk_check_refinement",
       nullptr,
       {"-o", "r.txt"},
       TeskCmdOpts_precondition_output_fileformat,
       false,
       "Warning: o option ignored for text output. Did you forget -f xml?\n"},
      {"tesk_check_refinement",
       nullptr,
       {"-f", "xml", "-o", "r.xml"},
       TeskCmdOpts_precondition_output_fileformat,
       false,
       ""},
      {"tesk_check_refinement",
       nullptr,
       {"-f", "xml"},
       TeskCmdOpts_precondition_fileformat,
       true,
       "Error: option -o is mandatory with -f xml\n"},
      {"tesk_check_refinement",
       nullptr,
       {"-f", "xml_no_text"},
       TeskCmdOpts_precondition_fileformat,
       false,
       ""},
      // The composite check tells that -f cannot change the format of a
      // stored result whenever its refinement part runs, even with no
      // result stored yet and the default format.
      {"tesk_check_composite_impl",
       nullptr,
       {"-m", "map"},
       TeskCmdOpts_precondition_fileformat,
       false,
       "Warning: f option ignored. For changing the output format it is necessary to compute "
       "again the result. Issue \"reset\" and re-execute the command.\n"},
      {"tesk_check_composite_impl",
       nullptr,
       {"-m", "map", "-R", "-f", "xml_no_text"},
       TeskCmdOpts_precondition_fileformat,
       false,
       ""},
      {"tesk_check_refinement",
       nullptr,
       {"-k", "0"},
       TeskCmdOpts_precondition_bound,
       true,
       "Error: The bound specified with -k must be greater than 0\n"},
      {"tesk_check_refinement",
       nullptr,
       {"-k", "5", "-a", "bdd"},
       TeskCmdOpts_precondition_bound,
       false,
       "Warning: k option ignored with bdd algorithm\n"},
      {"tesk_check_implementation",
       TESK_DISCRETE_TIME,
       {"-l", "0"},
       TeskCmdOpts_precondition_bound,
       true,
       "Error: The bound specified with -l must be greater than 0\n"},
      {"tesk_check_implementation",
       TESK_DISCRETE_TIME,
       {"-l", "3", "-a", "bmc"},
       TeskCmdOpts_precondition_bound,
       false,
       "Warning: l option ignored with bdd and bmc algorithms\n"},
      {"tesk_check_implementation",
       TESK_DISCRETE_TIME,
       {"-l", "3", "-a", "kzeno"},
       TeskCmdOpts_precondition_bound,
       false,
       ""},
      // Hybrid time's "ic3" is k-zeno, bounded by -k alone.
      {"tesk_check_implementation",
       nullptr,
       {"-l", "30", "-a", "ic3"},
       TeskCmdOpts_precondition_bound,
       false,
       "Warning: l option ignored with hybrid time: -k bounds k-liveness too\n"},
      {"tesk_check_implementation",
       nullptr,
       {},
       TeskCmdOpts_precondition_impl_file,
       true,
       "Error: option -I is mandatory\n"},
      {"tesk_check_composite_impl",
       nullptr,
       {},
       TeskCmdOpts_precondition_map_file,
       true,
       "Error: option -m is mandatory\n"},
      {"tesk_check_composite_impl",
       nullptr,
       {},
       TeskCmdOpts_precondition_component2impl_file,
       true,
       "error: m option is mandatory\n"},
      {"tesk_check_composite_impl",
       nullptr,
       {"-m", "map", "-S", "none"},
       TeskCmdOpts_precondition_component2impl_file,
       false,
       "Warning: m option ignored with -S none\n"},
      {"tesk_print_implementation_template",
       nullptr,
       {"-m", "map", "-c", "C"},
       TeskCmdOpts_precondition_component2impl_file,
       false,
       "Warning: m option ignored when -c option is specified\n"},
      {"tesk_check_composite_impl",
       nullptr,
       {"-M"},
       TeskCmdOpts_precondition_system_file,
       true,
       "Error: option -s is mandatory with -M option\n"},
      {"tesk_check_composite_impl",
       nullptr,
       {"-s", "sys.smv"},
       TeskCmdOpts_precondition_system_file,
       false,
       "Warning: s option ignored without -M\n"},
      {"go_tesk",
       nullptr,
       {},
       TeskCmdOpts_precondition_kyv,
       false,
       "warning: waiting the kyv specification from standard input\n"},
      {"tesk_check_syntax",
       nullptr,
       {"-i", "spec.kyv", "-p", "a"},
       TeskCmdOpts_precondition_kyv_string,
       true,
       "error: it is not possible to specificy both -p and -i\n"},
      {"tesk_check_syntax",
       nullptr,
       {},
       TeskCmdOpts_precondition_kyv_string,
       false,
       "warning: waiting an kyv constraint from standard input\n"},
      {"tesk_check_syntax",
       nullptr,
       {"-i", "spec.kyv"},
       TeskCmdOpts_precondition_kyv_string,
       false,
       ""},
      {"tesk_check_composite_impl",
       nullptr,
       {"-S", "full"},
       TeskCmdOpts_precondition_S_opt,
       true,
       "Error: full and receptiveness mode are not supported with hybrid time\n"},
      {"tesk_check_composite_impl",
       TESK_DISCRETE_TIME,
       {"-S", "receptiveness", "-a", "kzeno"},
       TeskCmdOpts_precondition_S_opt,
       true,
       "Error: full and receptiveness mode are not supported by kzeno algorithm\n"},
      {"tesk_check_composite_impl",
       nullptr,
       {"-S", "none"},
       TeskCmdOpts_precondition_S_opt,
       false,
       ""},
      {"tesk_instantiate_parametric_arch",
       nullptr,
       {},
       TeskCmdOpts_precondition_instantiation,
       false,
       "Warning: no parameter assignment input was given to the specification.\n"},
      {"tesk_instantiate_parametric_arch",
       nullptr,
       {"-p", "n = 1", "-I", "spec.kyv"},
       TeskCmdOpts_precondition_instantiation,
       true,
       "Error: user can specify only -p option or -I, not both options\n"},
  };
  for (const Case& c : cases) {
    // A row may have no words, so the first one is looked at only when it exists.
    SCOPED_TRACE(c.command + (c.words.empty() ? std::string() : " " + c.words[0]));
    // Set before parsing, because both the accepted algorithm names and some of the preconditions
    // depend on the time domain. A null selects hybrid time.
    set_time(c.time);
    ASSERT_TRUE(parse(c.command, c.words)) << errors();
    // Makes sure that the words were accepted and no usage was printed, so the messages compared
    // below come from the precondition.
    ASSERT_EQ(status, 0);
    // A warning lets the step return, so it counts as true, and only an error that ends the
    // command gives false.
    EXPECT_EQ(step([&] { c.check(set); }), !c.ends);
    EXPECT_EQ(errors(), c.errors);
  }
}

TEST_F(TeskCmdOptsTest, WarningsBecomeErrorsOrVanishWithTheOptions) {
  ASSERT_TRUE(parse("tesk_check_refinement", {"-o", "r.txt"}));
  // With warnings ignored, the precondition that would complain about -o without -f xml returns
  // and prints nothing.
  OptsHandler_set_bool_option_value(opts(), TESK_IGNORE_WARNINGS, true);
  EXPECT_TRUE(step([&] { TeskCmdOpts_precondition_output_fileformat(set); }));
  EXPECT_EQ(errors(), "");
  // The option to ignore warnings is still on. With both set, turning warnings into errors takes
  // priority: the message appears again and the command ends.
  OptsHandler_set_bool_option_value(opts(), TESK_MAKE_WARNINGS_ERRORS, true);
  EXPECT_FALSE(step([&] { TeskCmdOpts_precondition_output_fileformat(set); }));
  // The text keeps the word Warning even though it now ends the command, so the prefix alone does
  // not tell whether a command went on.
  EXPECT_EQ(errors(), "Warning: o option ignored for text output. Did you forget -f xml?\n");
}

TEST_F(TeskCmdOptsTest, AlgorithmPrecondition) {
  TeskSpec_ptr continuous = TeskSpec_create(env);
  // Marks the specification as having continuous variables, which one row needs to show that the
  // choice of "bdd" is replaced.
  TeskSpec_set_is_there_continuous(continuous);
  struct Case {
    const char* command;
    const char* time;
    std::vector<std::string> words;
    TeskSpec_ptr spec;
    int code;  // -1: the command ends
    const char* errors;
  };
  // The result can differ from what was asked for. "kzeno" gives 5 in the timed domain but 7 in
  // discrete time. "bdd" gives 3 without a specification and 4, the default algorithm, with the
  // continuous one. In discrete time "kzeno" requires -t for the refinement check, but not for the
  // validation check, which has no such option. Where -t has no use it is ignored, in some rows
  // with a warning and in the timed row silently.
  const Case cases[] = {
      {"tesk_check_refinement", TESK_TIMED, {"-a", "kzeno"}, nullptr, 5, ""},
      {"tesk_check_refinement", TESK_TIMED, {"-a", "bmc", "-t", "x"}, nullptr, 0, ""},
      {"tesk_check_refinement",
       TESK_TIMED,
       {"-a", "bdd"},
       nullptr,
       -1,
       "Error: choosed algorithm not supported in timed domain.\n"},
      {"tesk_check_refinement",
       TESK_DISCRETE_TIME,
       {"-a", "kzeno"},
       nullptr,
       -1,
       "Error: option -t is mandatory with kzeno algorithm in discrete time\n"},
      {"tesk_check_refinement", TESK_DISCRETE_TIME, {"-a", "kzeno", "-t", "time"}, nullptr, 7, ""},
      // No -t to give: k-zeno runs without one.
      {"tesk_check_validation_prop", TESK_DISCRETE_TIME, {"-a", "kzeno"}, nullptr, 7, ""},
      {"tesk_check_refinement",
       TESK_DISCRETE_TIME,
       {"-a", "bmc", "-t", "time"},
       nullptr,
       0,
       "Warning: t option ignored with any algorithm other than kzeno\n"},
      {"tesk_check_refinement",
       nullptr,
       {"-a", "ic3", "-t", "time"},
       nullptr,
       7,
       "Warning: t option ignored with hybrid time\n"},
      {"tesk_check_refinement",
       nullptr,
       {"-a", "bdd"},
       continuous,
       4,
       "Warning: infinite precision and BDD algorithm are not compatible, switching to default "
       "algorithm.\n"},
      {"tesk_check_refinement", nullptr, {"-a", "bdd"}, nullptr, 3, ""},
  };
  for (const Case& c : cases) {
    // Uses the first two words as the label, so each row has to give at least an option and its
    // value.
    SCOPED_TRACE(c.words[0] + " " + c.words[1]);
    set_time(c.time);
    ASSERT_TRUE(parse(c.command, c.words)) << errors();
    // Stays at -1 when the precondition ends the command, because the assignment inside the step
    // is then never reached. That is why the result of step need not be checked.
    int code = -1;
    step([&] { code = TeskCmdOpts_precondition_algorithm(set, c.spec, nullptr); });
    EXPECT_EQ(code, c.code);
    EXPECT_EQ(errors(), c.errors);
  }
  // Destroyed only after the loop, since a row of the table holds a pointer to it.
  TeskSpec_destroy(continuous);
}

TEST_F(TeskCmdOptsTest, DefaultComponentIsTheImplementationBaseName) {
  // The implementation file is created first, so that -I names a file that exists.
  write_file("pump.smv", "");
  ASSERT_TRUE(parse("tesk_check_receptiveness", {"-I", "pump.smv"}));
  // No -c was given, so the component is derived from the value of -I by cutting the extension:
  // "pump.smv" gives "pump".
  TeskCmdOpts_default_component(set);
  EXPECT_STREQ(OptsHandler_get_string_option_value(handler(), "c"), "pump");
  ASSERT_TRUE(parse("tesk_check_receptiveness", {"-I", "pump.smv", "-c", "valve"}));
  // A component named with -c has priority, and the default leaves "valve" in place.
  TeskCmdOpts_default_component(set);
  EXPECT_STREQ(OptsHandler_get_string_option_value(handler(), "c"), "valve");
}

// Needs no fixture, because the function works on strings alone and uses no environment.
TEST(RemoveExt, CutsTheExtensionAndTheDirectory) {
  struct Case {
    const char* path;
    // The separator that ends the directory part. With 0 the path is not split and is treated as
    // one name.
    char dir;
    const char* expected;
  };
  // Only the last extension is cut, so "dir/name.tar.gz" gives "name.tar". A dot in the directory
  // does not count when a separator is given: "a.b/c" gives "c", while with 0 the cut is made at
  // that dot and leaves "a". A name that starts with its only dot, such as ".hidden", becomes the
  // empty string and not null.
  const Case cases[] = {{"models/pump.smv", '/', "pump"},
                        {"name.ext", '/', "name"},
                        {"a.b/c", '/', "c"},
                        {"name", '/', "name"},
                        {"dir/name.tar.gz", '/', "name.tar"},
                        {"a.b/c", 0, "a"},
                        {"dir/.hidden", '/', ""}};
  for (const Case& c : cases) {
    char* result = remove_ext(c.path, '.', c.dir);
    EXPECT_STREQ(result, c.expected) << c.path;
    // Each result is a string of its own that the caller has to release with FREE.
    FREE(result);
  }
  // A null path gives null, so there is nothing to free.
  EXPECT_EQ(remove_ext(nullptr, '.', '/'), nullptr);
}

}  // namespace
