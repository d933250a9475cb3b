// The precision from PRED and MIRROR declarations, its printout and the
// precision file written and read back.
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>

#include "korvu/core/compile/compile.h"
#include "korvu/core/utils/NodeList.h"
#include "tabri/core/abstraction/AbstractionMgr.h"
#include "tabri/core/abstraction/abstraction.h"
#include "tabri/core/abstraction/precision.h"
#include "unit/tabri/core/tabri_test_env.h"

namespace {

// Follows a precision from PRED and MIRROR declarations into the abstraction manager, on to the
// printout, and out to a file and back. Tests append declarations to these variables, compute or
// read the precision, and then count what the manager holds or compare the text. The round trips
// write in one environment, rebuild, and read into a manager that starts empty. Throughout, status
// 0 means success.
const char kVars[] =
    "MODULE main\n"
    "VAR x : 0..7; y : 0..3; b : boolean; w : unsigned word[3]; n : integer;\n";

// At most one scratch file is remembered, in the member file, and it is deleted on tear-down
// unless the path is empty.
class PrecisionTest : public TabriTest {
 protected:
  void TearDown() override {
    if (!file.empty()) unlink(file.c_str());
    TabriTest::TearDown();
  }
  void load_encoded(const std::string& model) {
    ASSERT_TRUE(load(model)) << errors();
    ASSERT_EQ(Compile_encode_variables(env, nullptr, false), 0) << errors();
  }
  AbstractionMgr_ptr mgr() { return Abstraction_get_mgr(env); }
  uint64_t preds() { return NodeList_get_length(abstractionmgr_get_predicates(mgr())); }
  uint64_t mirrors() { return NodeList_get_length(abstractionmgr_get_mirrors(mgr())); }
  std::string output() {
    std::string text = read_all(out);
    // Emptying and rewinding the stream makes each call return only what was printed since the
    // last one. Without the rewind, the next print would start at the old offset and leave a gap
    // in front of it.
    if (ftruncate(fileno(out), 0) == 0) rewind(out);
    return text;
  }
  std::string scratch() {
    // mkstemp writes the chosen name over the X characters, so this has to be a writable array and
    // not a literal. Only the name is wanted, so the descriptor is closed at once.
    char templ[] = "/tmp/precision_testXXXXXX";
    close(mkstemp(templ));
    file = templ;
    return file;
  }
  std::string file_text() {
    FILE* f = fopen(file.c_str(), "r");
    std::string text = read_all(f);
    fclose(f);
    return text;
  }
  void write_file(const char* text) {
    FILE* f = fopen(scratch().c_str(), "w");
    fputs(text, f);
    fclose(f);
  }
  std::string file;
};

TEST_F(PrecisionTest, EmptyPrecisionPrintsDashes) {
  load_encoded(kVars);
  EXPECT_EQ(Abstraction_print_precision(env), 0);
  EXPECT_EQ(output(), "Predicates:\n  ---\nMirrors:\n  ---\n");
  // Nothing asked for: nothing happens.
  EXPECT_EQ(Abstraction_compute_precision(env, false, -1, -1), 0);
  EXPECT_EQ(preds() + mirrors(), 0u);
}

TEST_F(PrecisionTest, WrittenFileReadsBackIntoAnEmptyManager) {
  load_encoded(std::string(kVars) + "PRED x > 3;\nPRED y = 0;\nMIRROR b;\n");
  ASSERT_EQ(Abstraction_compute_precision(env, true, -1, -1), 0) << errors();
  ASSERT_EQ(preds(), 2u);
  ASSERT_EQ(mirrors(), 1u);
  ASSERT_EQ(write_precision_to_file(env, scratch().c_str()), 0);
  const std::string text = file_text();
  EXPECT_EQ(text, "PREDICATES\nPRED x > 3;\nPRED y = 0;\nMIRROR b;\n");
  Abstraction_print_precision(env);
  const std::string printed = output();

  // The file outlives the environment.
  const std::string path = file;
  // While the member is empty, tear-down has nothing to delete. The path is put back at the end of
  // the test so that the file is still removed.
  file.clear();
  rebuild();
  load_encoded(kVars);
  ASSERT_EQ(read_precision_from_file(env, path.c_str()), 0) << errors();
  EXPECT_EQ(preds(), 2u);
  EXPECT_EQ(mirrors(), 1u);
  // Reading the same file again must add nothing: predicates and mirrors already known are not
  // entered twice, so the counts stay at 2 and 1.
  ASSERT_EQ(read_precision_from_file(env, path.c_str()), 0);
  EXPECT_EQ(preds(), 2u);
  EXPECT_EQ(mirrors(), 1u);
  // The same predicates in the same order (fresh names aside).
  Abstraction_print_precision(env);
  // Drops what stands before " <=> " on a line, so "q <=> x > 3" becomes " <=> x > 3"; lines
  // without the arrow stay whole. The text must end with a newline, since the next line is looked
  // for just after the one found.
  auto strip_names = [](std::string s) {
    std::string res;
    for (size_t at = 0; at < s.size();) {
      const size_t eol = s.find('\n', at);
      std::string line = s.substr(at, eol - at);
      const size_t arrow = line.find(" <=> ");
      res += (arrow == std::string::npos ? line : line.substr(arrow)) + "\n";
      at = eol + 1;
    }
    return res;
  };
  EXPECT_EQ(strip_names(output()), strip_names(printed));
  file = path;
}

TEST_F(PrecisionTest, WordMirrorBecomesItsBitsAndReadsBack) {
  load_encoded(std::string(kVars) + "MIRROR w;\n");
  ASSERT_EQ(Abstraction_compute_precision(env, true, -1, -1), 0) << errors();
  // The word has three bits, and each becomes a mirror of its own.
  EXPECT_EQ(mirrors(), 3u);
  ASSERT_EQ(write_precision_to_file(env, scratch().c_str()), 0);
  const std::string text = file_text();
  // The file names single bits, such as w.0, so reading it back must accept bit names and arrive
  // at three mirrors again.
  EXPECT_NE(text.find("MIRROR w.0;\n"), std::string::npos) << text;
  const std::string path = file;
  file.clear();
  rebuild();
  load_encoded(kVars);
  ASSERT_EQ(read_precision_from_file(env, path.c_str()), 0) << errors();
  EXPECT_EQ(mirrors(), 3u);
  file = path;
}

TEST_F(PrecisionTest, FailedDeclarationsAreNamedAndNotAdded) {
  struct Case {
    const char* decls;
    const char* message;
    uint64_t preds, mirrors;  // what stays in the manager
  };
  // The rows that fail are a predicate of integer type, a name already taken by the variable y,
  // and a mirror of the unbounded n. The last row succeeds: x ranges over 0..7 and so takes three
  // bits, hence three mirrors beside the one predicate.
  const Case cases[] = {
      {"PRED x + 1;\n", "Error: found non boolean predicate\nx + 1\n", 0, 0},
      {"PRED y := y < 2;\n",
       "Error: found a predicate name with same name of another previously\n"
       "       declared symbol: 'y'\n",
       0, 0},
      {"MIRROR n;\n", "Error: mirror n has infinite precision domain, which is not supported yet\n",
       0, 0},
      {"MIRROR x;\nPRED b;\n", "", 1, 3},
  };
  for (const Case& c : cases) {
    rebuild();
    load_encoded(std::string(kVars) + c.decls);
    // The captured errors are dropped after loading, so the comparison below sees only the text
    // written by the computation.
    clear_errors();
    // The expected status follows from the message: an empty one means 0, any other 1.
    EXPECT_EQ(Abstraction_compute_precision(env, true, -1, -1), c.message[0] == '\0' ? 0 : 1)
        << c.decls;
    EXPECT_EQ(errors(), c.message) << c.decls;
    EXPECT_EQ(preds(), c.preds) << c.decls;
    EXPECT_EQ(mirrors(), c.mirrors) << c.decls;
  }
}

TEST_F(PrecisionTest, IndicesOutsideTheListsAreInvalid) {
  struct Case {
    const char* decls;
    int pred, mirror;
    int status;
    const char* message;
  };
  // Indices count from 0 and -1 selects nothing. Index 0 is thus already outside an empty list,
  // and in the second row the predicate exists but the missing mirror still makes the call fail.
  const Case cases[] = {
      {"", 0, -1, 1, "Invalid predicate index.\n"},
      {"PRED b;\n", 0, 0, 1, "Invalid mirror index.\n"},
      {"PRED b;\nMIRROR b;\n", 0, 0, 0, ""},
      {"PRED b;\nPRED x = 1;\n", 1, -1, 0, ""},
  };
  for (const Case& c : cases) {
    rebuild();
    load_encoded(std::string(kVars) + c.decls);
    clear_errors();
    EXPECT_EQ(Abstraction_compute_precision(env, false, c.pred, c.mirror), c.status) << c.decls;
    EXPECT_EQ(errors(), c.message) << c.decls;
  }
  // Only the selected declaration is taken.
  EXPECT_EQ(preds(), 1u);
}

TEST_F(PrecisionTest, ReaderTellsParseFailuresFromOtherInput) {
  load_encoded(kVars);
  write_file("PREDICATES\nPRED x > ;\n");
  EXPECT_EQ(read_precision_from_file(env, file.c_str()), 1);
  // The next write_file stores a new path in the member, so the first file has to be deleted by
  // hand here.
  unlink(file.c_str());
  // This text parses, but it is an expression and not a precision, which gives 2 where the syntax
  // error above gives 1.
  write_file("SIMPWFF x > 1\n");
  EXPECT_EQ(read_precision_from_file(env, file.c_str()), 2);
  EXPECT_EQ(preds() + mirrors(), 0u);
  EXPECT_EQ(write_precision_to_file(env, "/nonexistent/dir/p.txt"), 1);
}

}  // namespace
