// The hierarchy dumps of a read model: indentation, formats and streams.

#include <string>

#include "korvu/core/compile/dependency/FormulaDependency.h"
#include "unit/korvu/core/compile/compile_test_env.h"

using HrcDumpTest = CompileTest;

// Dumps the hierarchy to a temporary file, returns its text and stores the result code in status.
static std::string dump(KorvuEnv_ptr env, HrcDumperFormat format, bool indent, int* status) {
  FILE* f = tmpfile();
  // The dump closes its stream, so a second descriptor is needed to get back at the file.
  const int fd = dup(fileno(f));
  *status = Hrc_dump_model(env, format, f, false, indent);  // closes f
  FILE* again = fdopen(fd, "r");
  // Duplicated descriptors share one file position, which stands at the end after writing.
  rewind(again);
  std::string text;
  for (int c; (c = fgetc(again)) != EOF;) text += static_cast<char>(c);
  fclose(again);
  return text;
}

TEST_F(HrcDumpTest, IndentationFollowsTheSwitch) {
  ASSERT_TRUE(
      load("MODULE m(p)\nVAR v : boolean;\nASSIGN next(v) := p;\n"
           "MODULE main\nVAR x : boolean; a : m(x); b : m(!x);\n"))
      << errors();
  // Starts at a value other than 0, so that success must come from the dump.
  int status = -1;
  const std::string indented = dump(env, HRC_DUMP_FORMAT_SMV, true, &status);
  EXPECT_EQ(status, 0);
  EXPECT_NE(indented.find("\n        a : m(x);\n"), std::string::npos) << indented;
  // First and last match coincide: m is written once although it has two instances.
  EXPECT_EQ(indented.find("MODULE m(p)"), indented.rfind("MODULE m(p)")) << indented;
  const std::string flat = dump(env, HRC_DUMP_FORMAT_SMV, false, &status);
  // Without indentation no line may start with a blank.
  EXPECT_EQ(flat.find("\n "), std::string::npos) << flat;
  const std::string debug = dump(env, HRC_DUMP_FORMAT_DEBUG, true, &status);
  EXPECT_NE(debug.find("    Begin End HDS_MOD_NAME\n"), std::string::npos) << debug;
  EXPECT_NE(debug.find("Begin HDS_COMPILER_INFO\n"), std::string::npos) << debug;
}

TEST_F(HrcDumpTest, ConstantsOfTheModel) {
  ASSERT_TRUE(
      load("MODULE main\nVAR c : {red, green};\nDEFINE d := c = red;\nINVAR d | c = green\n"))
      << errors();
  // Goes through the define to its body, c = red. That gives red alone; green occurs only in the
  // INVAR.
  Set_t constants = Formula_GetConstants(st(), name("d"), nullptr);
  EXPECT_EQ(Set_GiveCardinality(constants), 1);
  Set_ReleaseSet(constants);
}

// An element picked by an index read at run time names no symbol: its
// constants are those of the array and of the index.
TEST_F(HrcDumpTest, ConstantsOfAnElementPickedAtRunTime) {
  ASSERT_TRUE(
      load("MODULE main\nVAR a : array 0..1 of {red, green, blue}; k : 0..1;\n"
           "DEFINE e := a[k] = green | a[1 - k] = red;\n"
           "INVAR e | a[1] = blue\n"))
      << errors();
  Set_t constants = Formula_GetConstants(st(), name("e"), nullptr);
  // blue is not counted: it stands in the array's type and in the INVAR, not in the body of e.
  EXPECT_EQ(Set_GiveCardinality(constants), 3);  // green, red and the index's 1
  Set_ReleaseSet(constants);
}
