/*
 * Exercises indented streams, printf-like formatters with an extra %N directive for nodes, stream
 * redirection, logging and string interning. Output goes to temporary files that Capture reads
 * back, so whole texts are compared, spaces and newlines included. A fake node is a plain struct
 * cast to node_ptr, and the two fake printers cast it back. The printers are installed through
 * UtilsIO_set_node_printers, which takes no context, so tests that print nodes set them first and
 * put null back at the end. Ownership of a file decides the cleanup: either the Capture closes it,
 * or release() hands it to the object under test.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/opt/OptsHandler.h"
#include "korvu/core/utils/Logger.h"
#include "korvu/core/utils/OStream.h"
#include "korvu/core/utils/StreamMgr.h"
#include "korvu/core/utils/UStringMgr.h"
#include "korvu/core/utils/UtilsIO.h"
#include "korvu/core/utils/util.h"
#include "korvu/core/node/node_env.h"

namespace {

// A scratch file whose whole content can be read back.
class Capture {
 public:
  // tmpfile opens the file for update, which is what lets read() see what was written through the
  // same FILE.
  Capture() : file_(tmpfile()) {}
  // After release() the pointer is null, so a file that has a new owner is not closed a second
  // time here.
  ~Capture() {
    if (file_ != nullptr) fclose(file_);
  }
  FILE* file() const { return file_; }
  // Hands the file over to an owner that will close it.
  FILE* release() {
    FILE* f = file_;
    file_ = nullptr;
    return f;
  }
  // The position after the flush is taken as the length, so the file must be positioned at its end
  // on entry. After "xa\n    b\n" the position is 9, and 9 bytes are read back.
  static std::string read(FILE* f) {
    fflush(f);
    long end = ftell(f);
    std::string text(static_cast<size_t>(end), '\0');
    rewind(f);
    size_t got = fread(text.data(), 1, text.size(), f);
    // A short read gives a shorter string instead of one padded with null characters.
    text.resize(got);
    // An update stream needs a positioning call between reading and writing. Going to the end also
    // makes later output append, which tests that read, print and read again depend on.
    fseek(f, 0, SEEK_END);
    return text;
  }
  std::string text() const { return read(file_); }

 private:
  FILE* file_;
};

// Nodes as the printers see them: here, just a name.
struct StreamsFakeNode {
  const char* name;
};
// The result may only reach the fake printers, and the struct must outlive the call that prints
// it.
node_ptr fake(StreamsFakeNode* n) {
  return reinterpret_cast<node_ptr>(n);
}
// This value is only passed along: both fake printers leave the parameter unused, so they never
// dereference it.
MasterPrinter_ptr streams_fake_printer() {
  return reinterpret_cast<MasterPrinter_ptr>(0x10);
}

// Returns a new allocation instead of the name itself, so that the receiver can release it without
// touching the string literal.
char* fake_sprint(MasterPrinter_ptr, node_ptr node) {
  return util_strsav(reinterpret_cast<StreamsFakeNode*>(node)->name);
}
// fputs returns a negative value on failure, so the comparison turns its result into 1 for success
// and 0 for failure.
int fake_print(MasterPrinter_ptr, FILE* file, node_ptr node) {
  return fputs(reinterpret_cast<StreamsFakeNode*>(node)->name, file) >= 0;
}

// Gives each test a fresh scratch file and a stream writing to it. TearDown runs before the
// members are destroyed, so the stream is gone by the time the Capture closes the file.
class StreamTest : public testing::Test {
 protected:
  void SetUp() override {
    UtilsIO_set_node_printers(fake_sprint, fake_print);
    stream = OStream_create(capture.file());
  }
  void TearDown() override {
    // The safe form is needed because the Capture still owns the file and closes it itself.
    OStream_destroy_safe(stream);
    UtilsIO_set_node_printers(nullptr, nullptr);
  }
  Capture capture;
  OStream_ptr stream = nullptr;
};

TEST_F(StreamTest, SplitNewlineIndentsEveryLineOfTheFormat) {
  OStream_printf(stream, "x");  // mid-line: the next text is not indented
  OStream_set_indent_size(stream, 2);
  OStream_printf(stream, "a\nb\n");
  // Level 2 means four spaces, two per level. The final newline does not write the next line's
  // indentation at once: it stays pending until "c" arrives, as the second check shows.
  EXPECT_EQ(capture.text(), "xa\n    b\n");
  OStream_printf(stream, "c");
  EXPECT_EQ(capture.text(), "xa\n    b\n    c");
}

TEST_F(StreamTest, NewlinesInsideArgumentsAndNodesDoNotIndent) {
  StreamsFakeNode two_lines{"x\ny"};
  OStream_inc_indent_size(stream);
  OStream_nprintf(stream, streams_fake_printer(), "%s|%N\n\nend", "p\nq", fake(&two_lines));
  // One level puts two spaces at the start and after each newline of the format, the empty line
  // included. The newlines inside "p\nq" and "x\ny" pass through unchanged.
  EXPECT_EQ(capture.text(), "  p\nq|x\ny\n  \n  end");
}

// Indentation is considered once at the start of a call and depends on whether the output so far
// ended a line. So "a" and "d" get two spaces, "b" gets none because it is inside a call, and "c"
// gets none because it continues the line of "b".
TEST_F(StreamTest, WithoutSplitNewlineIndentationIsWrittenOncePerCall) {
  OStream_set_split_newline(stream, false);
  OStream_set_indent_size(stream, 1);
  OStream_printf(stream, "a\nb");
  OStream_printf(stream, "c\n");
  OStream_printf(stream, "d");
  EXPECT_EQ(capture.text(), "  a\nbc\n  d");
}

TEST_F(StreamTest, IndentLevelOperations) {
  OStream_inc_indent_size(stream);
  OStream_inc_indent_size(stream);
  OStream_dec_indent_size(stream);
  EXPECT_EQ(OStream_get_indent_size(stream), 1);
  OStream_reset_indent_size(stream);
  EXPECT_EQ(OStream_get_indent_size(stream), 0);
}

// Resetting hands the file back still open. Text printed while no file is attached is lost, not
// queued, so only "kept" appears after the file is put back.
TEST_F(StreamTest, DetachedStreamDiscardsOutput) {
  FILE* f = OStream_reset_stream(stream);
  EXPECT_EQ(f, capture.file());
  OStream_printf(stream, "lost %d\n", 1);
  OStream_flush(stream);
  OStream_set_stream(stream, f);
  OStream_printf(stream, "kept");
  EXPECT_EQ(capture.text(), "kept");
}

TEST(OStream, SettingAStandardStreamNeverClosesIt) {
  OStream_ptr s = OStream_create(stdout);
  OStream_set_stream(s, stderr);
  OStream_set_stream(s, stderr);  // the current file: nothing happens
  OStream_destroy(s);
  // An empty write and a flush show that the stream still works without adding anything to the
  // test's own output.
  EXPECT_NE(fputs("", stdout), EOF);
  EXPECT_EQ(fflush(stdout), 0);
  EXPECT_EQ(fflush(stderr), 0);
}

TEST(OStream, CopySharesTheFileAndKeepsTheState) {
  Capture capture;
  OStream_ptr s = OStream_create(capture.file());
  OStream_set_indent_size(s, 3);
  OStream_ptr copy = OStream_copy(s);
  EXPECT_EQ(OStream_get_stream(copy), capture.file());
  EXPECT_EQ(OStream_get_indent_size(copy), 3);
  // Both streams and the Capture hold the same FILE, and only the Capture may close it.
  OStream_destroy_safe(copy);
  OStream_destroy_safe(s);
}

// "%%" is one percent sign in every formatter, and other directives read
// their argument by class and length modifier.
TEST_F(StreamTest, DirectivesInAllFormatters) {
  const char* fmt = "%% %d %5.2f %lld %zu %c %s %hhd %Lg %p";
  // This value needs more than 32 bits. Its low 32 bits are all zero, so a formatter that read it
  // as an int would print 0.
  long long big = 1LL << 40;
  size_t z = 12;
  long double ld = 2.5L;
  char expected[256];
  // The C library formats the same arguments, so the expected text follows the platform wherever
  // the output is its own choice, as for a null %p.
  snprintf(expected, sizeof(expected), fmt, -3, 1.5, big, z, 'q', "str", 7, ld, nullptr);

  OStream_nprintf(stream, streams_fake_printer(), fmt, -3, 1.5, big, z, 'q', "str", 7, ld, nullptr);
  EXPECT_EQ(capture.text(), expected);

  Capture file_capture;
  int n = UtilsIO_node_fprintf(streams_fake_printer(), file_capture.file(), fmt, -3, 1.5, big, z,
                               'q', "str", 7, ld, nullptr);
  EXPECT_EQ(file_capture.text(), expected);
  EXPECT_EQ(n, static_cast<int>(strlen(expected)));

  char buffer[256];
  n = UtilsIO_node_snprintf(streams_fake_printer(), buffer, sizeof(buffer), fmt, -3, 1.5, big, z,
                            'q', "str", 7, ld, nullptr);
  EXPECT_STREQ(buffer, expected);
  EXPECT_EQ(n, static_cast<int>(strlen(expected)));
}

// With 4 bytes, three characters and the terminator are stored while the full length is returned:
// "abcdef" gives 6, and "12345|zz" gives 8 although the cut falls inside the number. A null buffer
// of size 0 only measures. The printer may be null because no format here uses %N.
TEST(UtilsIO, SnprintfTruncatesAndReportsTheFullLength) {
  char buffer[4] = {'x', 'x', 'x', 'x'};
  EXPECT_EQ(UtilsIO_node_snprintf(nullptr, buffer, sizeof(buffer), "abcdef"), 6);
  EXPECT_STREQ(buffer, "abc");
  EXPECT_EQ(UtilsIO_node_snprintf(nullptr, buffer, sizeof(buffer), "%d|%s", 12345, "zz"), 8);
  EXPECT_STREQ(buffer, "123");
  EXPECT_EQ(UtilsIO_node_snprintf(nullptr, nullptr, 0, "%s", "four"), 4);
}

TEST(UtilsIO, NodeDirectivePrintsThroughThePrinter) {
  UtilsIO_set_node_printers(fake_sprint, fake_print);
  StreamsFakeNode a{"x.y"};
  char buffer[32];
  EXPECT_EQ(UtilsIO_node_snprintf(streams_fake_printer(), buffer, sizeof(buffer), "[%N]", fake(&a)),
            5);
  EXPECT_STREQ(buffer, "[x.y]");
  UtilsIO_set_node_printers(nullptr, nullptr);
}

// The length runs from the percent sign through the conversion letter and ignores what follows:
// "%-08.3lxrest" gives 8, with the l modifier included and "rest" left out.
TEST(UtilsIO, ParamLengthAndClass) {
  struct Case {
    const char* text;
    int len;
    UtilsIO_ParamClass cls;
    UtilsIO_LengthModifier mod;
  } cases[] = {
      {"%d", 2, UTILS_IO_PARAM_INTEGER, UTILS_IO_MOD_NONE},
      {"%-08.3lxrest", 8, UTILS_IO_PARAM_INTEGER, UTILS_IO_MOD_L},
      {"%llu", 4, UTILS_IO_PARAM_INTEGER, UTILS_IO_MOD_LL},
      {"%hhX", 4, UTILS_IO_PARAM_INTEGER, UTILS_IO_MOD_HH},
      {"%zd", 3, UTILS_IO_PARAM_INTEGER, UTILS_IO_MOD_Z},
      {"%c", 2, UTILS_IO_PARAM_CHARACTER, UTILS_IO_MOD_NONE},
      {"%10s", 4, UTILS_IO_PARAM_STRING, UTILS_IO_MOD_NONE},
      {"%p", 2, UTILS_IO_PARAM_POINTER, UTILS_IO_MOD_NONE},
      {"%Le", 3, UTILS_IO_PARAM_FLOATING, UTILS_IO_MOD_CAPITAL_L},
      {"%G", 2, UTILS_IO_PARAM_FLOATING, UTILS_IO_MOD_NONE},
  };
  for (const Case& c : cases) {
    UtilsIO_ParamClass cls;
    UtilsIO_LengthModifier mod;
    EXPECT_EQ(UtilsIO_get_param_len(c.text, &cls, &mod), c.len) << c.text;
    EXPECT_EQ(cls, c.cls) << c.text;
    EXPECT_EQ(mod, c.mod) << c.text;
  }
}

// Each format runs in a child process that must exit with code 4, so the loop can go on to the
// next one. The formats include a width on %N, a lone percent sign at the end and L on an integer.
TEST(UtilsIODeathTest, UnsupportedDirectivesAreUnreachableCode) {
  Capture capture;
  for (const char* fmt : {"%n", "%jd", "%5N", "abc %", "%ls", "%Ld"}) {
    SCOPED_TRACE(fmt);
    EXPECT_EXIT(UtilsIO_node_fprintf(nullptr, capture.file(), fmt, 0), testing::ExitedWithCode(4),
                "reached invalid code");
  }
}

TEST(StreamMgr, IndentationAndRedirection) {
  StreamMgr_ptr mgr = StreamMgr_create();
  EXPECT_EQ(StreamMgr_get_output_stream(mgr), stdout);
  EXPECT_EQ(StreamMgr_get_error_stream(mgr), stderr);
  EXPECT_EQ(StreamMgr_get_input_stream(mgr), stdin);

  Capture out, err;
  // The manager closes its files when destroyed, so the Captures must give theirs up first.
  StreamMgr_set_output_stream(mgr, out.release());
  StreamMgr_set_error_stream(mgr, err.release());
  // One level serves both streams, which is why the output and the error text each start with two
  // spaces.
  StreamMgr_inc_indent_size(mgr);
  EXPECT_EQ(StreamMgr_get_indent_size(mgr), 1);
  StreamMgr_print_output(mgr, "o%d\n", 1);
  StreamMgr_print_error(mgr, "e\n");
  EXPECT_EQ(Capture::read(StreamMgr_get_output_stream(mgr)), "  o1\n");
  EXPECT_EQ(Capture::read(StreamMgr_get_error_stream(mgr)), "  e\n");

  // Command output sent elsewhere and the saved file put back.
  FILE* saved = StreamMgr_reset_output_stream(mgr);
  StreamMgr_print_output(mgr, "dropped\n");
  // The earlier read left this file positioned at its end, so "back" lands after "o1" and the
  // dropped line leaves no trace.
  StreamMgr_set_output_stream(mgr, saved);
  StreamMgr_reset_indent_size(mgr);
  StreamMgr_print_output(mgr, "back\n");
  EXPECT_EQ(Capture::read(saved), "  o1\nback\n");
  StreamMgr_destroy(mgr);  // closes both scratch files
}

// Starts with verbose_level registered at 0. The logger receives the released file, so the Capture
// no longer closes it.
class LoggerTest : public testing::Test {
 protected:
  void SetUp() override {
    opts = OptsHandler_create();
    OptsHandler_register_int_option(opts, "verbose_level", 0, true);
    logger = Logger_create(capture.release());
  }
  void TearDown() override {
    Logger_destroy(logger);
    OptsHandler_destroy(opts);
  }
  Capture capture;
  OptsHandler_ptr opts = nullptr;
  Logger_ptr logger = nullptr;
};

// A message appears when its level is not above verbose_level: 1 against 0 is hidden, 2 against 2
// is shown, 3 against 2 is hidden. Logger_log ignores the option.
TEST_F(LoggerTest, VerboseLevelGatesMessages) {
  Logger_vlog(logger, opts, 1, "hidden\n");
  Logger_log(logger, "always\n");
  OptsHandler_set_int_option_value(opts, "verbose_level", 2);
  Logger_vlog(logger, opts, 2, "level %d\n", 2);
  Logger_vlog(logger, opts, 3, "too deep\n");
  Logger_inc_indent_size(logger);
  Logger_vlog(logger, opts, 0, "indented\n");
  EXPECT_EQ(Capture::read(Logger_get_stream(logger)), "always\nlevel 2\n  indented\n");
}

TEST_F(LoggerTest, NodeFormsPrintNodes) {
  UtilsIO_set_node_printers(fake_sprint, fake_print);
  StreamsFakeNode v{"v"};
  Logger_nlog(logger, streams_fake_printer(), "%N;", fake(&v));
  Logger_vnlog(logger, streams_fake_printer(), opts, 1, "%N hidden", fake(&v));
  Logger_vnlog(logger, streams_fake_printer(), opts, 0, "%N shown", fake(&v));
  EXPECT_EQ(Capture::read(Logger_get_stream(logger)), "v;v shown");
  UtilsIO_set_node_printers(nullptr, nullptr);
}

// The stream package is initialised before the logger and shut down after it. Each quit must also
// leave its environment value reading as null.
TEST(Logger, PackageHooksUseTheErrorStreamOfTheEnvironment) {
  KorvuEnv_ptr env = KorvuEnv_create();
  Stream_init(env);
  Logger_init(env);
  Logger_ptr logger = node_env_logger(env);
  ASSERT_NE(logger, nullptr);
  EXPECT_EQ(Logger_get_stream(logger), stderr);
  Logger_quit(env);
  Stream_quit(env);
  EXPECT_EQ(KorvuEnv_get_value(env, ENV_LOGGER), nullptr);
  EXPECT_EQ(KorvuEnv_get_value(env, ENV_STREAM_MANAGER), nullptr);
  KorvuEnv_destroy(env);
}

TEST(UStringMgr, EqualTextsGiveTheSameRecord) {
  UStringMgr_ptr mgr = UStringMgr_create();
  // Two separate buffers with equal text: getting one record for both shows that texts are
  // compared, not addresses.
  std::string a = "counter", b = "counter";
  string_ptr s = UStringMgr_find_string(mgr, a.c_str());
  EXPECT_EQ(UStringMgr_find_string(mgr, b.c_str()), s);
  EXPECT_NE(UStringMgr_get_string_text(s), a.c_str());
  EXPECT_STREQ(UStringMgr_get_string_text(s), "counter");
  EXPECT_NE(UStringMgr_find_string(mgr, "Counter"), s);
  string_ptr empty = UStringMgr_find_string(mgr, "");
  EXPECT_EQ(UStringMgr_find_string(mgr, ""), empty);
  EXPECT_STREQ(UStringMgr_get_string_text(empty), "");
  UStringMgr_destroy(mgr);
}

// Enough texts to need several record blocks and to share buckets.
TEST(UStringMgr, ManyTextsStayDistinctAndStable) {
  UStringMgr_ptr mgr = UStringMgr_create();
  std::vector<string_ptr> records;
  for (int i = 0; i < 3000; ++i) {
    // The text is a temporary that dies at the end of this statement, so the record must hold its
    // own copy.
    records.push_back(UStringMgr_find_string(mgr, ("v" + std::to_string(i)).c_str()));
  }
  for (int i = 0; i < 3000; ++i) {
    std::string text = "v" + std::to_string(i);
    // Looking up again after all insertions shows that earlier records did not move as the manager
    // grew.
    ASSERT_EQ(UStringMgr_find_string(mgr, text.c_str()), records[i]);
    ASSERT_EQ(text, UStringMgr_get_string_text(records[i]));
  }
  UStringMgr_destroy(mgr);
}

// The first and last quotes count as delimiters and stay bare, while a quote between them gets a
// backslash unless it already has one. In a"b"c"d only the middle quote changes, and a single
// quote is left alone.
TEST(UStringMgr, EscapingForAtoms) {
  UStringMgr_ptr mgr = UStringMgr_create();
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"a\"b\"c\"d", "a\"b\\\"c\"d"},
      {"only \" one", "only \" one"},
      {"none", "none"},
      {"\"x\"", "\"x\""},
      {"\"a\\\"b\"", "\"a\\\"b\""},  // already escaped quotes stay as they are
      {"\"a\"b\"c\\\"", "\"a\\\"b\"c\\\""},
  };
  for (const Case& c : cases) {
    string_ptr s = UStringMgr_escape_string_for_atom(mgr, c.in);
    EXPECT_STREQ(UStringMgr_get_string_text(s), c.out) << c.in;
    // The escaped text is itself interned: looking it up in the same manager gives the very same
    // record.
    EXPECT_EQ(s, UStringMgr_find_string(mgr, c.out));
  }
  UStringMgr_destroy(mgr);
}

}  // namespace
