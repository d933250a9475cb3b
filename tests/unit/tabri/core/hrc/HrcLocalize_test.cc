// Hierarchy localisation: what a localised hierarchy keeps, with and without
// following dependencies, through instances, parameters and arrays.
#include <unistd.h>

#include <string>
#include <vector>

#include "korvu/core/hrc/hrc.h"
#include "korvu/core/hrc/hrc_env.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/set/Set.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "tabri/core/hrc/HrcLocalize.h"
#include "tabri/core/hrc/dumpers/TabriHrcDumperSmv.h"
#include "unit/tabri/core/tabri_test_env.h"

namespace {

// Each part gives localisation something to keep or drop: v depends on u, z only on itself, arr is
// tied together by an invariant over two elements, and s receives u as its parameter. e supplies
// the identifier constants lo and hi.
const char* const kHrcLocalizeModel =
    "MODULE sub(a)\n"
    "VAR w : boolean;\n"
    "ASSIGN next(w) := a;\n"
    "INVAR w -> a;\n"
    "MODULE main\n"
    "VAR v : boolean; u : boolean; z : boolean; e : {lo, hi};\n"
    "  arr : array 0..1 of boolean; s : sub(u);\n"
    "ASSIGN next(v) := u; next(u) := !u; next(z) := z; next(e) := e;\n"
    "INVAR v | u;\n"
    "INVAR z;\n"
    "INVAR arr[1] -> arr[0];\n"
    "INVARSPEC v;\n";

// Cuts a hierarchy down to chosen variables and compares the result as SMV text. localise() takes
// names and turns them into a set of nodes, while localise_listed() passes them as an ordering
// file; both end in written(), so their texts can be compared directly. The localised hierarchy is
// separate from the one in env: written() destroys it, and the loaded model can be localised
// again.
class HrcLocalizeTest : public TabriTest {
 protected:
  HrcNode_ptr root() { return hrc_env_hierarchy(env); }
  // A flattened name: "v", or an array element "arr[0]".
  node_ptr symbol(const std::string& text) {
    const size_t bracket = text.find('[');
    if (bracket == std::string::npos) return name(text.c_str());
    // "arr[0]" becomes ARRAY over the name arr and the number 0. stoi stops at the closing
    // bracket, and only one index is handled.
    return node(ARRAY, name(text.substr(0, bracket).c_str()),
                node(NUMBER, NODE_FROM_INT(std::stoi(text.substr(bracket + 1)))));
  }
  std::string localise(const std::vector<std::string>& names, bool follow) {
    Set_t set = Set_MakeEmpty();
    // Adding a member returns the set to go on with, so the result has to be assigned back.
    for (const std::string& n : names) set = Set_AddMember(set, symbol(n));
    HrcNode_ptr local = Hrc_localize_hierarchy(root(), set, follow);
    Set_ReleaseSet(set);
    return written(local);
  }
  // The variables listed in an ordering file's text.
  std::string localise_listed(const std::string& ordering, bool follow) {
    FILE* f = tmpfile();
    fputs(ordering.c_str(), f);
    // Writing left the position at the end; without the rewind the reader would find an empty
    // file.
    rewind(f);
    HrcNode_ptr local = Hrc_localize_hierarchy_with_vars_file(env, root(), f, follow);
    fclose(f);
    return written(local);
  }
  // Writes a localised hierarchy as SMV and destroys it.
  std::string written(HrcNode_ptr local) {
    FILE* f = tmpfile();
    // Destroying the dumper closes f, and a temporary file has no name to open again. The
    // duplicated descriptor keeps it alive for reading.
    const int fd = dup(fileno(f));
    HrcDumper_ptr dumper = TabriHrcDumperSmv_create(env, f);
    Hrc_DumpModel(local, dumper);
    HrcDumper_destroy(dumper);  // closes f
    HrcNode_destroy_recur(local);
    FILE* again = fdopen(fd, "r");
    // A duplicated descriptor shares its offset with the first, which stands at the end after the
    // dump.
    rewind(again);
    std::string text;
    for (int c; (c = fgetc(again)) != EOF;) text += static_cast<char>(c);
    fclose(again);
    return text;
  }
};

TEST_F(HrcLocalizeTest, KeptAndDroppedParts) {
  // The entries of kept and dropped are pieces of the written text. The module of instance s is
  // written as sub_s, so a dropped "MODULE sub" rules out that copy as well as the plain module.
  struct Case {
    std::vector<std::string> names;
    bool follow;
    std::vector<std::string> kept;
    std::vector<std::string> dropped;
  } cases[] = {
      // A variable with its cone: u's own assignment, and the subprocess
      // that takes u as its parameter, with that parameter.
      {{"v"},
       true,
       {"v : boolean;", "u : boolean;", "next(v) := u;", "next(u) := !u;", "INVAR (v | u);",
        "INVARSPEC v;", "s : sub_s(u);", "MODULE sub_s(a)", "INVAR (w -> a);", "next(w) := a;"},
       {"z : boolean;", "INVAR z;", "arr", "next(e)"}},
      // Without the cone, u is only declared.
      {{"v"},
       false,
       {"v : boolean;", "u : boolean;", "next(v) := u;", "INVAR (v | u);"},
       {"next(u)", "INVAR z;", "MODULE sub"}},
      // An instance stands for everything it declares.
      {{"s"},
       false,
       {"MODULE sub_s(a)", "w : boolean;", "next(w) := a;", "INVAR (w -> a);"},
       {"v : boolean;", "next(v)"}},
      // An array element localises the whole array.
      {{"arr[0]"},
       true,
       {"arr : array 0 .. 1 of boolean;", "INVAR (arr[1] -> arr[0]);"},
       {"v : boolean;"}},
      // A variable no formula mentions but its own.
      {{"z"},
       false,
       {"z : boolean;", "next(z) := z;", "INVAR z;"},
       {"v : boolean;", "u : boolean;"}},
  };
  ASSERT_TRUE(load(kHrcLocalizeModel)) << errors();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.names[0] + (c.follow ? " (cone)" : ""));
    const std::string text = localise(c.names, c.follow);
    for (const std::string& k : c.kept)
      EXPECT_NE(text.find(k), std::string::npos) << k << "\n" << text;
    for (const std::string& d : c.dropped)
      EXPECT_EQ(text.find(d), std::string::npos) << d << "\n" << text;
    // Every identifier constant of the model stays declared.
    EXPECT_NE(text.find("CONSTANTS "), std::string::npos) << text;
    EXPECT_NE(text.find("lo"), std::string::npos) << text;
  }
}

TEST_F(HrcLocalizeTest, VariablesFromAnOrderingFile) {
  ASSERT_TRUE(load(kHrcLocalizeModel)) << errors();
  struct Case {
    const char* ordering;
    std::vector<std::string> names;
  } cases[] = {
      {"v\n", {"v"}},
      {"z\nv\n", {"z", "v"}},
      {"arr[0]\n", {"arr[0]"}},
      {"", {}},
  };
  for (const Case& c : cases) {
    for (bool follow : {true, false}) {
      SCOPED_TRACE(std::string(c.ordering) + (follow ? " (cone)" : ""));
      // The result of localise() is the reference, so file and set must lead to the same text. An
      // empty file counts as an empty set of variables.
      EXPECT_EQ(localise_listed(c.ordering, follow), localise(c.names, follow));
    }
  }
}

class HrcLocalizeRoutineTest : public HrcLocalizeTest {
 protected:
  // Runs the test routine; its report on the error stream, or "failed".
  std::string routine(bool powerset, const char* out_name) {
    // The report is read back from the error stream, so anything left there by loading or an
    // earlier run has to go first.
    clear_errors();
    const bool ok = ErrorMgr_protect(node_env_error_mgr(env), [&] {
      Hrc_Localize_test_hrc_localization(env, powerset, out_name);
    });
    return ok ? errors() : "failed: " + errors();
  }
};

TEST_F(HrcLocalizeRoutineTest, EveryNonEmptySubsetIsLocalised) {
  ASSERT_TRUE(
      load("MODULE main\nVAR a : boolean; b : 0..2;\nIVAR i : boolean;\n"
           "ASSIGN next(a) := i; next(b) := a ? 0 : 1;\n"))
      << errors();
  // Three variables give 2^3 - 1 = 7 subsets, the smaller ones first. The input variable i takes
  // part like the state variables, and the last OK is for the whole run.
  EXPECT_EQ(routine(true, nullptr),
            "Localization on powerset:\n"
            "Testing localizer on subset {a}: OK\n"
            "Testing localizer on subset {b}: OK\n"
            "Testing localizer on subset {i}: OK\n"
            "Testing localizer on subset {a, b}: OK\n"
            "Testing localizer on subset {a, i}: OK\n"
            "Testing localizer on subset {b, i}: OK\n"
            "Testing localizer on subset {a, b, i}: OK\n"
            "OK\n");
}

TEST_F(HrcLocalizeRoutineTest, PowersetThroughInstancesAndParameters) {
  ASSERT_TRUE(load(kHrcLocalizeModel)) << errors();
  const std::string report = routine(true, nullptr);
  // v, u, z, e, arr[0], arr[1] and s.w: 2^7 - 1 subsets, each built into a
  // state machine.
  size_t tested = 0;
  // Starting one character past the last hit keeps the search from finding the same line again.
  for (size_t at = report.find("Testing localizer on subset "); at != std::string::npos;
       at = report.find("Testing localizer on subset ", at + 1)) {
    ++tested;
  }
  EXPECT_EQ(tested, 127u) << report;
  // Only the closing OK stands on a line of its own after another OK. The first such pair must
  // therefore be the last six characters of the report.
  EXPECT_EQ(report.find("OK\nOK\n"), report.size() - 6) << report;
}

TEST_F(HrcLocalizeRoutineTest, StepsOnTheWholeHierarchy) {
  ASSERT_TRUE(load(kHrcLocalizeModel)) << errors();
  // mkstemp writes the chosen name into this array, so it cannot be a constant. The descriptor is
  // closed at once, as the routine is given the name.
  char templ[] = "/tmp/localize_flatXXXXXX";
  close(mkstemp(templ));
  EXPECT_EQ(routine(false, templ),
            "Step 1 (FH creation): OK\nStep 2 (SEXPFSM creation): OK\n"
            "Step 3 (ST population): OK\nStep 4 (FH dumping): OK\nOK\n");
  std::string flat;
  {
    FILE* f = fopen(templ, "r");
    ASSERT_NE(f, nullptr);
    for (int c; (c = fgetc(f)) != EOF;) flat += static_cast<char>(c);
    fclose(f);
  }
  unlink(templ);
  // In the flat model w has become s.w, and the parameter a is replaced by its argument u, so
  // next(w) := a reads next(s.w) := u.
  for (const char* part : {"MODULE main", "s.w : boolean;", "next(s.w) := u;", "(s.w -> u)"})
    EXPECT_NE(flat.find(part), std::string::npos) << part << "\n" << flat;

  // Without a file the flat model goes to the error stream, inside step 4.
  const std::string report = routine(false, nullptr);
  const size_t step4 = report.find("Step 4 (FH dumping): ");
  ASSERT_NE(step4, std::string::npos) << report;
  // Searching from the start of step 4 proves that the model was written inside that step and not
  // before it.
  EXPECT_NE(report.find("s.w : boolean;", step4), std::string::npos) << report;
  EXPECT_EQ(report.substr(report.size() - 6), "OK\nOK\n") << report;

  const std::string refused = routine(false, "/nonexistent/dir/flat.smv");
  // An rfind from position 0 tests the prefix only: the routine must leave through the recovery
  // point and not return normally.
  EXPECT_EQ(refused.rfind("failed: ", 0), 0u) << refused;
  EXPECT_NE(refused.find("cannot open output file /nonexistent/dir/flat.smv"), std::string::npos)
      << refused;
}

}  // namespace
