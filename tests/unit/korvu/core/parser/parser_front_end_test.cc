// The front end: model files with and without preprocessors, string and
// file readers, the input-file name in messages and the syntax-error list.

#include <gtest/gtest.h>

#include "korvu/core/parser/parserInt.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "unit/korvu/core/parser/parser_test_env.h"

namespace {

// What the start-up package gives the option checks: the program file of
// a known preprocessor.
char* test_preprocessor_file(KorvuEnv_ptr env, const char* name) {
  const char* file = get_preprocessor_filename(env, name);
  // The caller gets a copy of its own; an unknown name stays null.
  return file == nullptr ? nullptr : util_strsav(file);
}

class ParserFrontEndTest : public ParserTestEnv {
 protected:
  void SetUp() override {
    ParserTestEnv::SetUp();
    Opt_get_hooks()->preprocessor_filename = test_preprocessor_file;
  }

  // Returns the parser's status, 0 for success and 1 for syntax errors, or -2 when an error
  // unwound to the recovery point and no status came back.
  int read(const std::string& path) {
    int status = -1;
    if (!protect([&] { status = Parser_ReadSMVFromFile(env, path.c_str()); })) return -2;
    return status;
  }
};

TEST_F(ParserFrontEndTest, ReadsAModelDirectlyFromLineOne) {
  const std::string path = write_file("m.smv", "MODULE main\nVAR x : boolean;\n");
  EXPECT_EQ(read(path), 0);
  node_ptr module = car(Parser_get_parsed_tree(env));
  EXPECT_EQ(node_get_lineno(module), 1);
  EXPECT_EQ(node_get_lineno(car(cdr(module))), 2);
}

TEST_F(ParserFrontEndTest, PreprocessorChainLeavesNoFileBehind) {
  ASSERT_TRUE(set_pp_list(opts, "cpp m4", env));
  // cpp replaces WIDTH with 3, and m4, after switching its quotes to brackets, replaces LOW with
  // 0. The range 0..3 in the tree therefore shows that both ran.
  const std::string path = write_file(
      "m.smv",
      "#define WIDTH 3\nchangequote([,])define([LOW], [0])\nMODULE main\nVAR x : LOW..WIDTH;\n");
  EXPECT_EQ(read(path), 0) << errors();
  EXPECT_EQ(dump_tree(Parser_get_parsed_tree(env)),
            "CONS(MODULE(MODTYPE(main),CONS(VAR(CONS(COLON(x,TWODOTS(0,3)))))))");
  EXPECT_EQ(scratch_files(), std::vector<std::string>{"m.smv"});
}

TEST_F(ParserFrontEndTest, FileNamesNeverReachAShell) {
  ASSERT_TRUE(set_pp_list(opts, "m4", env));
  // The name holds a command substitution, double quotes, spaces and a semicolon, all special to a
  // shell. The read finds the file only if the name is passed on unchanged.
  const std::string name = "odd $(touch pwned) \"name\";touch pwned2.smv";
  const std::string path = write_file(name, "MODULE main\n");
  EXPECT_EQ(read(path), 0) << errors();
  EXPECT_EQ(scratch_files(), std::vector<std::string>{name});
}

TEST_F(ParserFrontEndTest, AFailedParseKeepsTheUsersFile) {
  ASSERT_TRUE(set_pp_list(opts, "m4", env));
  const std::string path = write_file("bad.smv", "MODULE main\nINIT ;\n");
  // A plain syntax error comes back as status 1, unlike the illegal character below, which unwinds
  // and gives -2.
  EXPECT_EQ(read(path), 1);
  EXPECT_EQ(scratch_files(), std::vector<std::string>{"bad.smv"});
  // An error raised while reading closes the pipe and is re-raised.
  const std::string illegal = write_file("ill.smv", "MODULE main\nINIT a # b;\n");
  clear_errors();
  // To m4 a # starts a comment, which it copies to its output, so the character still reaches the
  // scanner.
  EXPECT_EQ(read(illegal), -2);
  EXPECT_NE(errors().find("illegal character : \"#\""), std::string::npos) << errors();
  EXPECT_NE(errors().find("Parser error"), std::string::npos) << errors();
}

TEST_F(ParserFrontEndTest, UnknownPreprocessorsAndMissingFilesFail) {
  // The list must be set while m4 is still known, because setting it checks the names.
  ASSERT_TRUE(set_pp_list(opts, "m4", env));
  quit_preprocessors(env);  // the list names a preprocessor no longer known
  const std::string path = write_file("m.smv", "MODULE main\n");
  clear_errors();
  EXPECT_EQ(read(path), -2);
  EXPECT_NE(errors().find("Unknown preprocessor: m4\n"), std::string::npos) << errors();
  // Registered again for the next set_pp_list and for TearDown, which quits the preprocessors once
  // more.
  init_preprocessors(env);
  // With an empty list the file is opened directly, so the failure below comes from the missing
  // file and not from a preprocessor.
  ASSERT_TRUE(set_pp_list(opts, "", env));
  clear_errors();
  EXPECT_EQ(read(scratch_dir() + "/missing.smv"), -2);
  EXPECT_NE(errors().find("cannot open input file " + scratch_dir() + "/missing.smv"),
            std::string::npos);
}

TEST_F(ParserFrontEndTest, CommandStringsReportTheCommandLine) {
  set_input_file(opts, "model.smv");
  clear_errors();
  // The expression breaks off after the equals sign. The message must name the command line even
  // though an input file is set, and that setting must survive the parse.
  EXPECT_EQ(expr("a = ", "SIMPWFF "), "<fail>");
  EXPECT_NE(errors().find("file <command-line>: "), std::string::npos) << errors();
  EXPECT_STREQ(get_input_file(opts), "model.smv");
  // A string whose place a subject names (a section of a library) is
  // reported there, with or without a file being read.
  for (bool file_set : {true, false}) {
    // The second round runs with no input file, which must still be unset after the parse.
    if (!file_set) reset_input_file(opts);
    clear_errors();
    {
      // The subject holds only inside this block, so it covers the parse and is gone before the
      // checks.
      const ErrorMgrSubjectScope subject("in the guard section at lib.xml:7");
      EXPECT_EQ(expr("a = ", "SIMPWFF "), "<fail>");
    }
    EXPECT_NE(errors().find("\nin the guard section at lib.xml:7: at token"), std::string::npos)
        << errors();
    EXPECT_EQ(errors().find("command-line"), std::string::npos) << errors();
    if (file_set) {
      EXPECT_STREQ(get_input_file(opts), "model.smv");
    } else {
      EXPECT_EQ(get_input_file(opts), nullptr);
    }
  }
}

TEST_F(ParserFrontEndTest, ReadsCommandsAndFormulasFromFiles) {
  const std::string cmd = write_file("cmd.txt", "INIT a & b;\n");
  node_ptr tree = nullptr;
  // Commands come back through the output argument, while the LTL reader below leaves its result
  // as the environment's parsed tree.
  ASSERT_TRUE(protect([&] { EXPECT_EQ(Parser_ReadCmdFromFile(env, cmd.c_str(), &tree), 0); }));
  EXPECT_EQ(dump_tree(tree), "INIT(AND(a,b))");
  const std::string ltl = write_file("f.ltl", "G (a -> F b)\n");
  ASSERT_TRUE(protect([&] { EXPECT_EQ(Parser_ReadLtlExprFromFile(env, ltl.c_str()), 0); }));
  EXPECT_EQ(dump_tree(Parser_get_parsed_tree(env)), "G(IMPLIES(a,F(b)))");
}

TEST_F(ParserFrontEndTest, ReadModelPrintsTheLaxModeErrorsInSourceOrder) {
  OptsHandler_set_bool_option_value(opts, OPT_PARSER_IS_LAX, true);
  const std::string path =
      write_file("lax.smv", "MODULE main\nINIT ;\nVAR x : boolean;\nINVAR );\n");
  clear_errors();
  ASSERT_TRUE(protect([&] { EXPECT_EQ(Parser_read_model(env, path.c_str()), 0); }));
  EXPECT_EQ(errors(), "\nfile " + path + ": line 2: at token \";\": syntax error\nfile " + path +
                          ": line 4: at token \")\": syntax error\n");
}

TEST_F(ParserFrontEndTest, ReadModelFailsThroughTheErrorManager) {
  const std::string path = write_file("bad.smv", "MODULE main\nINIT ;\n");
  // Lax mode is not set here, so the same faulty INIT unwinds instead of returning a status as
  // Parser_ReadSMVFromFile does.
  EXPECT_FALSE(protect([&] { Parser_read_model(env, path.c_str()); }));
}

TEST_F(ParserFrontEndTest, RecordsWithoutTokenPrintWithoutIt) {
  // A null file name prints as "stdin", and a null token drops the "at token" part but keeps its
  // colon.
  parser_add_syntax_error(env, nullptr, 7, nullptr, "some message");
  parser_add_syntax_error(env, "f.smv", 8, "tok", "other");
  node_ptr list = Parser_get_syntax_errors_list(env);
  char buffer[256] = {0};
  FILE* out = fmemopen(buffer, sizeof buffer, "w");
  Parser_print_syntax_error(car(list), out);
  Parser_print_syntax_error(car(cdr(list)), out);
  // Closing the stream flushes the text into the buffer, so it must come before the comparison.
  fclose(out);
  EXPECT_STREQ(buffer,
               "file stdin: line 7: : some message\nfile f.smv: line 8: at token \"tok\": other\n");
}

}  // namespace
