// The extended hierarchy dumpers: what a module with the extended sections
// becomes in SMV and XML, that the SMV text reads back to the same text,
// and the anonymising writer.
#include <unistd.h>

#include <string>

#include "korvu/core/hrc/hrc.h"
#include "korvu/core/hrc/hrc_env.h"
#include "korvu/core/node/anonymizers/NodeAnonymizerAtom.h"
#include "korvu/core/node/anonymizers/NodeAnonymizerBase.h"
#include "tabri/core/hrc/dumpers/TabriHrcDumperSmv.h"
#include "unit/tabri/core/tabri_test_env.h"

namespace {

const char* const kTabriHrcDumperModel =
    "MODULE sub(i)\n"
    "VAR o : boolean;\n"
    "ASSIGN next(o) := i;\n"
    "MODULE main\n"
    "VAR n : integer; r : real; x : boolean; s : sub(x);\n"
    "FROZENVAR p : boolean; q : boolean;\n"
    "FUN f : integer * integer -> real; g : boolean -> integer;\n"
    "PRED [2] <big> := n > 3;\n"
    "PRED r < 1.5;\n"
    "MIRROR x;\n"
    "PARSYNTH ps := { p, q | VALID G (p -> x) };\n"
    "KLTLPROBLEM kp := { RECALL 1; AGENT a := x; SPEC K [a] F x; };\n"
    "DEFINE_PROPERTY dp := ALWAYS_HOLDS_AFTER(x, s.o, 1, 2);\n"
    "INVAR f(n, n) > 0.5 & g(x) = n;\n";

class TabriHrcDumperTest : public TabriTest {
 protected:
  // The environment's hierarchy written in a format.
  std::string dump(HrcDumperFormat format) {
    FILE* f = tmpfile();
    // The temporary file has no name to reopen, so the duplicate, taken before the writer closes
    // f, is what keeps its contents reachable.
    const int fd = dup(fileno(f));
    EXPECT_EQ(Hrc_dump_model(env, format, f, false, false), 0) << errors();  // closes f
    return read_fd(fd);
  }
  // Takes over fd: the final fclose closes it. A duplicated descriptor shares its file offset with
  // the original, which the writer left at the end, so without the rewind nothing would be read.
  static std::string read_fd(int fd) {
    FILE* again = fdopen(fd, "r");
    rewind(again);
    std::string text;
    for (int c; (c = fgetc(again)) != EOF;) text += static_cast<char>(c);
    fclose(again);
    return text;
  }
};

TEST_F(TabriHrcDumperTest, SmvTextOfTheExtendedSections) {
  ASSERT_TRUE(load(kTabriHrcDumperModel)) << errors();
  const std::string text = dump(HRC_DUMP_FORMAT_SMV);
  const char* const lines[] = {
      "FUN\n",
      "f : integer * integer -> real;\n",
      "g : boolean -> integer;\n",
      "n : integer;\n",
      "r : real;\n",
      "PRED [2] <big> := n > 3;\n\n",
      // A predicate without a name has no name part.
      "PRED [0] r < 1.5;\n\n",
      "MIRROR x;\n\n",
      // Parameters in the order they were written.
      "PARSYNTH ps := { p, q | VALID G (p -> x) };\n\n",
      "KLTLPROBLEM kp := { RECALL 1; AGENT a := x;",
      "DEFINE_PROPERTY dp := ",
  };
  for (const char* line : lines) EXPECT_NE(text.find(line), std::string::npos) << line << text;
  // The module without functions has no FUN section.
  const size_t sub = text.find("MODULE sub");
  // The search for FUN runs from sub to the end of the text, so the check also relies on main,
  // which does have a FUN section, being written before sub.
  ASSERT_NE(sub, std::string::npos) << text;
  EXPECT_EQ(text.find("FUN", sub), std::string::npos) << text;
}

TEST_F(TabriHrcDumperTest, SmvTextReadsBackToItself) {
  ASSERT_TRUE(load(kTabriHrcDumperModel)) << errors();
  // The comparison is between two dumps, not with the source, because writing normalises the text:
  // "PRED r < 1.5" comes out as "PRED [0] r < 1.5".
  const std::string first = dump(HRC_DUMP_FORMAT_SMV);
  rebuild();
  ASSERT_TRUE(load(first)) << errors() << first;
  const std::string second = dump(HRC_DUMP_FORMAT_SMV);
  EXPECT_EQ(second, first);
}

TEST_F(TabriHrcDumperTest, XmlElementsOfTheExtendedSections) {
  ASSERT_TRUE(load(kTabriHrcDumperModel)) << errors();
  const std::string text = dump(HRC_DUMP_FORMAT_XML);
  const char* const parts[] = {
      "<Functions>",
      "<name>f</name><type>integer * integer -&gt; real</type></Function>",
      "<Predicates><Pred "
      "lineno=\"8\"><time>2</time><name>big</name><expr>n&#032;&gt;&#032;3</expr>",
      "<Pred lineno=\"9\"><time>0</time><expr>",
      "<Mirror lineno=\"10\"><expr>x</expr></Mirror>",
      "<ParSynthProblem lineno=",
      "<KltlProblem lineno=",
      "<DefineProperty lineno=\"13\">dp:=",
      "<type>integer</type>",
      "<type>real</type>",
  };
  for (const char* part : parts) EXPECT_NE(text.find(part), std::string::npos) << part << text;
  // The module without predicates or functions has neither element.
  const size_t sub = text.find("<name>sub</name>");
  ASSERT_NE(sub, std::string::npos) << text;
  // Here the search is cut off at the end of sub's own element, so the order in which the modules
  // are written does not matter.
  const size_t end = text.find("</Module>", sub);
  EXPECT_EQ(text.substr(sub, end - sub).find("Predicates"), std::string::npos) << text;
  EXPECT_EQ(text.substr(sub, end - sub).find("Functions"), std::string::npos) << text;
}

TEST_F(TabriHrcDumperTest, AnonymisedModulesButMain) {
  ASSERT_TRUE(
      load("MODULE sub(i)\nVAR secret : boolean;\nASSIGN next(secret) := i;\n"
           "MODULE main\nVAR hidden : boolean; inst : sub(hidden);\n"))
      << errors();
  // The test keeps ownership of the anonymizer and destroys it itself, after the dumper that uses
  // it.
  NodeAnonymizerBase_ptr anonymizer =
      reinterpret_cast<NodeAnonymizerBase_ptr>(NodeAnonymizerAtom_create(env, "x", 0));
  FILE* f = tmpfile();
  const int fd = dup(fileno(f));
  HrcDumper_ptr dumper = TabriHrcDumperAnonymizer_create(env, f, anonymizer);
  HrcDumper_enable_mod_suffix(dumper, true);
  Hrc_DumpModel(hrc_env_hierarchy(env), dumper);
  // Must come before read_fd, since closing f is what flushes the buffered text to the file.
  TabriHrcDumperAnonymizer_destroy(dumper);  // closes f
  const std::string text = read_fd(fd);
  NodeAnonymizerAtom_destroy(reinterpret_cast<NodeAnonymizerAtom_ptr>(anonymizer));
  EXPECT_NE(text.find("MODULE main\n"), std::string::npos) << text;
  // These are substring searches, so a name surviving inside a longer word fails as well.
  for (const char* name : {"sub", "secret", "hidden", "inst"}) {
    EXPECT_EQ(text.find(name), std::string::npos) << name << "\n" << text;
  }
  // Every other module keeps the suffix rule of the core writer.
  EXPECT_NE(text.find("_hrc"), std::string::npos) << text;
}

}  // namespace
