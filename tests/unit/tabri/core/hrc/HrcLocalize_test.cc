// Hierarchy localisation: what a localised hierarchy keeps, with and without
// following dependencies, through instances, parameters and arrays.
#include <unistd.h>

#include <string>
#include <vector>

#include "korvu/core/hrc/hrc.h"
#include "korvu/core/set/Set.h"
#include "tabri/core/hrc/HrcLocalize.h"
#include "tabri/core/hrc/dumpers/TabriHrcDumperSmv.h"
#include "unit/tabri/core/tabri_test_env.h"

namespace {

const char* const kModel =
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

class HrcLocalizeTest : public TabriTest {
 protected:
  HrcNode_ptr root() {
    return static_cast<HrcNode_ptr>(KorvuEnv_get_value(env, ENV_HRC_HIERARCHY));
  }
  // A flattened name: "v", or an array element "arr[0]".
  node_ptr symbol(const std::string& text) {
    const size_t bracket = text.find('[');
    if (bracket == std::string::npos) return name(text.c_str());
    return node(ARRAY, name(text.substr(0, bracket).c_str()),
                node(NUMBER, NODE_FROM_INT(std::stoi(text.substr(bracket + 1)))));
  }
  std::string localise(const std::vector<std::string>& names, bool follow) {
    Set_t set = Set_MakeEmpty();
    for (const std::string& n : names) set = Set_AddMember(set, symbol(n));
    HrcNode_ptr local = Hrc_localize_hierarchy(root(), set, follow);
    Set_ReleaseSet(set);
    FILE* f = tmpfile();
    const int fd = dup(fileno(f));
    HrcDumper_ptr dumper = TabriHrcDumperSmv_create(env, f);
    Hrc_DumpModel(local, dumper);
    HrcDumper_destroy(dumper);  // closes f
    HrcNode_destroy_recur(local);
    FILE* again = fdopen(fd, "r");
    rewind(again);
    std::string text;
    for (int c; (c = fgetc(again)) != EOF;) text += static_cast<char>(c);
    fclose(again);
    return text;
  }
};

TEST_F(HrcLocalizeTest, KeptAndDroppedParts) {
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
  ASSERT_TRUE(load(kModel)) << errors();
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

}  // namespace
