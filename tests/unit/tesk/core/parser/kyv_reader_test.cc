// The kyv reader: files, standard input, preprocessor chains and strings,
// the state it leaves behind, and how its failures surface.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>

#include "korvu/core/cinit/KorvuCore.h"
#include "korvu/core/opt/opt.h"
#include "unit/tesk/core/parser/kyv_test_env.h"

namespace {

// Reads one small model by every route, from a file, redirected standard input, a string or a
// chain of preprocessors, and expects the same tree each time. The tests write their inputs to a
// scratch directory, read them through the fixture's helpers and then look at what is left behind:
// the line counter, the input file option and the files in the directory. Options and preprocessor
// lists are shared state, so tests put them back when done. The text and its printed tree below
// belong together and must change together.
const char* const kSpec = "COMPONENT c INTERFACE\n  x : boolean;\n";
const char* const kSpecTree =
    "CONS(nil,CONS(COMPONENT(c,CONS(CONS(DIRECTED(4,PORT(x,BOOLEAN)))))))";

// What the start-up package gives the option checks: the program file of a
// known preprocessor.
char* known_preprocessor_file(KorvuEnv_ptr env, const char* name) {
  // An unknown name gives null, which is passed on and never reaches util_strsav. A known one is
  // answered as a fresh copy, so the caller does not hold the string kept by the environment.
  const char* file = get_preprocessor_filename(env, name);
  return file == nullptr ? nullptr : util_strsav(file);
}

// Adds the file and standard input helpers to the common fixture, and the hook that preprocessor
// lists are checked with.
class KyvReaderTest : public KyvTest {
 protected:
  void SetUp() override {
    // The base set-up comes first and the hook is installed on top of it, before any test calls
    // set_pp_list.
    KyvTest::SetUp();
    Opt_get_hooks()->preprocessor_filename = known_preprocessor_file;
  }

  // With one_formula the text is read as a single formula, otherwise as a whole model.
  std::string read_file(const std::string& path, bool one_formula = false) {
    return run([&] { return TeskParser_ReadKYVFromFile(env, path.c_str(), one_formula, &parsed); });
  }
  // Reads standard input redirected from a file.
  std::string read_stdin(const std::string& path) {
    fflush(stdin);
    // Keeps the real standard input open under another number, since dup2 below replaces
    // descriptor 0.
    const int saved = dup(STDIN_FILENO);
    const int fd = open(path.c_str(), O_RDONLY);
    dup2(fd, STDIN_FILENO);
    // Descriptor 0 now refers to the file by itself, so the first descriptor is no longer needed.
    close(fd);
    // An end-of-file mark left by an earlier read would make stdio report the end at once.
    clearerr(stdin);
    // A null path selects standard input. The result is kept until the descriptor is restored,
    // which also happens after a failure, because run answers it as text.
    const std::string out =
        run([&] { return TeskParser_ReadKYVFromFile(env, nullptr, false, &parsed); });
    dup2(saved, STDIN_FILENO);
    close(saved);
    clearerr(stdin);
    return out;
  }
};

TEST_F(KyvReaderTest, ReadsFilesAndLeavesTheLineCounterAtZero) {
  const std::string path = write_file("spec.kyv", kSpec);
  EXPECT_EQ(read_file(path), kSpecTree);
  EXPECT_EQ(tesk_yylineno, 0);
  EXPECT_EQ(node_get_lineno(car(cdr(parsed))), 1);
  const std::string one = write_file("f.kyv", "\n\nG p");
  EXPECT_EQ(read_file(one, true), "G(p)");
  EXPECT_EQ(node_get_lineno(parsed), 3);
  // Parameter assignments have an entry point of their own, and the newline after the comma does
  // not matter.
  const std::string params = write_file("p.kyv", "n = 2,\nm = 3");
  EXPECT_EQ(
      run([&] { return TeskParser_ReadParamAssignmentFromFile(env, params.c_str(), &parsed); }),
      "CONS(PARAM_ASSIGNMENT(EQDEF(n,2)),CONS(PARAM_ASSIGNMENT(EQDEF(m,3))))");
  EXPECT_EQ(read_stdin(path), kSpecTree);
}

TEST_F(KyvReaderTest, CommentsRunningIntoTheEndOfAFile) {
  EXPECT_EQ(read_file(write_file("c1.kyv", std::string(kSpec) + "-- last line without newline")),
            kSpecTree);
  // The warning goes to standard output and not into the collected errors, hence the capture.
  testing::internal::CaptureStdout();
  // The model is complete before the comment opens, so the unclosed comment costs no more than a
  // warning.
  const std::string out = read_file(write_file("c2.kyv", std::string(kSpec) + "/-- open\n\n"));
  const std::string printed = testing::internal::GetCapturedStdout();
  EXPECT_EQ(out, kSpecTree);
  EXPECT_EQ(printed, "\n Warning: There is no terminator for multiline comment!\n");
  testing::internal::CaptureStdout();
  // Here the comment swallows the place where the type should stand, so the input ends early and
  // the grammar refuses it.
  EXPECT_EQ(spec("COMPONENT c INTERFACE x : /-- open"), "<fail>");
  testing::internal::GetCapturedStdout();
}

TEST_F(KyvReaderTest, ExpandsALeadingTilde) {
  write_file("home.kyv", kSpec);
  const char* old = getenv("HOME");
  // The value is copied before setenv, which may invalidate the text old points to. Afterwards old
  // only tells whether HOME was set at all.
  const std::string saved = old != nullptr ? old : "";
  setenv("HOME", scratch_dir().c_str(), 1);
  const std::string out = read_file("~/home.kyv");
  // An unset HOME is removed again rather than set to an empty value, so later tests see the same
  // environment.
  if (old != nullptr) {
    setenv("HOME", saved.c_str(), 1);
  } else {
    unsetenv("HOME");
  }
  EXPECT_EQ(out, kSpecTree);
}

TEST_F(KyvReaderTest, FileFailures) {
  clear_errors();
  // A file that cannot be opened unwinds, also outside batch mode, and the message holds the full
  // path.
  EXPECT_EQ(read_file(scratch_dir() + "/missing.kyv"), "<error>");
  EXPECT_NE(errors().find("cannot open input file " + scratch_dir() + "/missing.kyv"),
            std::string::npos)
      << errors();
  // A syntax error answers 1 outside batch mode ...
  const std::string bad = write_file("bad.kyv", "COMPONENT c INTERFACE\n x : ;\n");
  clear_errors();
  EXPECT_EQ(read_file(bad), "<fail>");
  EXPECT_EQ(errors(), "\nline 2: at token \";\": syntax error\n");
  // ... and unwinds with "Parser error" in batch mode, as a scanner error
  // always does.
  set_batch(opts);
  clear_errors();
  EXPECT_EQ(read_file(bad), "<error>");
  EXPECT_NE(errors().find("Parser error"), std::string::npos) << errors();
  unset_batch(opts);
  const std::string illegal = write_file("ill.kyv", "COMPONENT c INTERFACE\n\n x : boolean ~;\n");
  clear_errors();
  EXPECT_EQ(read_file(illegal), "<error>");
  EXPECT_NE(errors().find("line 3: illegal character : \"~\""), std::string::npos) << errors();
  EXPECT_NE(errors().find("Parser error"), std::string::npos) << errors();
  // A line that starts with "#" and is no line directive is reported at its
  // own line, not at the one its newline begins.
  const std::string directive =
      write_file("dir.kyv", "COMPONENT c INTERFACE\n\n#define X\n x : boolean;\n");
  clear_errors();
  EXPECT_EQ(read_file(directive), "<error>");
  EXPECT_NE(errors().find("line 3: Unexpected preprocessor directive:\n #define X\n"),
            std::string::npos)
      << errors();
  // The reader is usable again after an error unwound through it.
  EXPECT_EQ(read_file(write_file("ok.kyv", kSpec)), kSpecTree);
}

TEST_F(KyvReaderTest, StringsRestoreTheInputFileOption) {
  // A value that differs from "<command-line>" makes it visible whether the string reader puts the
  // option back.
  set_input_file(opts, "model.kyv");
  EXPECT_EQ(run([&] { return TeskParser_ReadKYVFromString(env, kSpec, false, &parsed); }),
            kSpecTree);
  EXPECT_STREQ(get_input_file(opts), "model.kyv");
  clear_errors();
  // The text parses but fails the permission check. The report names "<command-line>", not
  // model.kyv, and the old name is back afterwards.
  EXPECT_EQ(formula("next(next(x)) = 1"), "<fail>");
  EXPECT_EQ(errors().rfind("\nfile <command-line>: line 1: syntax error: unexpected 'next'", 0), 0u)
      << errors();
  EXPECT_STREQ(get_input_file(opts), "model.kyv");
  // A scanner error leaves through the caller's recovery point, and still
  // restores the option.
  EXPECT_EQ(formula("p ~ q"), "<error>");
  EXPECT_STREQ(get_input_file(opts), "model.kyv");
  // Having no input file is a state to restore too: after the read the option must be null again.
  reset_input_file(opts);
  EXPECT_EQ(formula("p"), "p");
  EXPECT_EQ(get_input_file(opts), nullptr);
  EXPECT_EQ(run([&] { return TeskParser_ReadPropIdsFromString(env, "a", &parsed); }), "CONS(a)");
}

TEST_F(KyvReaderTest, PreprocessorChainReadsThroughPipesAndLeavesNoFile) {
  // The order matters to the text below: cpp replaces PORTNAME by x, and m4 then replaces TYPE by
  // boolean. changequote makes the brackets m4's quotes before define uses them.
  ASSERT_TRUE(set_pp_list(opts, "cpp m4", env));
  const std::string path =
      write_file("pp.kyv",
                 "#define PORTNAME x\nchangequote([,])define([TYPE], [boolean])\n"
                 "COMPONENT c INTERFACE\n  PORTNAME : TYPE;\n");
  EXPECT_EQ(read_file(path), kSpecTree) << errors();
  // Only the input itself remains, so no intermediate file was left in the directory.
  EXPECT_EQ(scratch_files(), std::vector<std::string>{"pp.kyv"});
  // The line directives of the preprocessor keep the user's line numbers.
  ASSERT_TRUE(set_pp_list(opts, "cpp", env));
  const std::string bad = write_file("ppbad.kyv", "#define X 1\n\nCOMPONENT c INTERFACE\n x : ;\n");
  clear_errors();
  EXPECT_EQ(read_file(bad), "<fail>");
  EXPECT_EQ(errors(), "\nline 4: at token \";\": syntax error\n");
  ASSERT_TRUE(set_pp_list(opts, "", env));
}

TEST_F(KyvReaderTest, PreprocessorsNeverSeeAShellAndReadStandardInputAsDash) {
  ASSERT_TRUE(set_pp_list(opts, "m4", env));
  // A shell would run the $(...) part and split the command at the semicolon. Handed over as one
  // argument, the name simply opens the file.
  const std::string name = "odd $(touch pwned) \"name\";touch pwned2.kyv";
  const std::string path = write_file(name, kSpec);
  EXPECT_EQ(read_file(path), kSpecTree) << errors();
  EXPECT_EQ(scratch_files(), std::vector<std::string>{name});
  // The calls of preprocessors are logged at this level, on standard error, which is captured for
  // the read only.
  set_verbose_level(opts, 3);
  testing::internal::CaptureStderr();
  const std::string out = read_stdin(path);
  const std::string log = testing::internal::GetCapturedStderr();
  set_verbose_level(opts, 0);
  EXPECT_EQ(out, kSpecTree);
  EXPECT_NE(log.find("Calling m4 preprocessor"), std::string::npos) << log;
  // With no file name to pass, m4 gets a dash, its name for standard input.
  EXPECT_NE(log.find("Invoking the command: 'm4 -'"), std::string::npos) << log;
  ASSERT_TRUE(set_pp_list(opts, "", env));
}

TEST_F(KyvReaderTest, UnknownOrMissingPreprocessorInputsFail) {
  ASSERT_TRUE(set_pp_list(opts, "m4", env));
  clear_errors();
  EXPECT_EQ(read_file(scratch_dir() + "/none.kyv"), "<error>");
  // With a preprocessor in the list the wording differs from the "cannot open input file" of a
  // plain read.
  EXPECT_NE(errors().find("cannot open " + scratch_dir() + "/none.kyv for input"),
            std::string::npos)
      << errors();
  quit_preprocessors(env);  // the list names a preprocessor no longer known
  const std::string path = write_file("m.kyv", kSpec);
  clear_errors();
  // The names in the list are looked up again at the time of reading, so a list accepted earlier
  // can still fail.
  EXPECT_EQ(read_file(path), "<error>");
  EXPECT_NE(errors().find("Unknown preprocessor: m4\n"), std::string::npos) << errors();
  // Makes the preprocessors known again before the list is touched.
  init_preprocessors(env);
  ASSERT_TRUE(set_pp_list(opts, "", env));
}

}  // namespace
