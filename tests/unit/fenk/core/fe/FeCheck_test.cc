/*
 * Runs fault-extension libraries through the syntactic and semantic checks and compares the issues
 * they report. lib() composes the XML text, check() loads it, collects the issues of both checks
 * in one result and returns them as printed, and messages() reduces that to the bare messages. The
 * semantic check compares the library with the hierarchy held in root, so a suitable model must be
 * loaded beforehand; SetUp loads kModel. The last test goes through Fe_load_doc instead, which
 * also installs the maps in the environment.
 */
#include "fenk/core/fe/FeCheck.h"

#include <gtest/gtest.h>

#include "tests/unit/fenk/core/fe/fe_env.h"

namespace {

// sensor offers one symbol for each binding case: out is a state variable that can be affected, d
// is a define over state and so leads to no input, cmd is a boolean input, and level is an input
// that is not boolean.
const char* const kModel =
    "MODULE sensor(inp)\n"
    "VAR out : boolean; st : boolean;\n"
    "DEFINE d := st;\n"
    "IVAR cmd : boolean; level : 0..3;\n"
    "ASSIGN init(out) := FALSE; next(out) := inp;\n"
    "MODULE main\n"
    "VAR x : boolean; s1 : sensor(x); s2 : sensor(x);\n";

// A library over the sensors with the given fault-model body parts.
std::string lib(const std::string& root_attrs, const std::string& mode_attrs,
                const std::string& mode_body, const std::string& more = "",
                const std::string& causes = "") {
  return "<?xml version=\"1.0\"?>\n<fault_extension name=\"l\"" + root_attrs +
         ">\n<extensions>\n<nominal_component_extensions module=\"sensor\">\n<fault_models>\n"
         "<fault_model name=\"F\">\n<fault_modes>\n<fault_mode name=\"m\"" +
         mode_attrs + ">\n<effects_model name=\"E\">\n" +
         "<values><output binds=\"out\" reads=\"r\" writes=\"w\"/></values>\n"
         "<effect><entering>next(w) = FALSE</entering></effect>\n</effects_model>\n" +
         mode_body + "</fault_mode>\n</fault_modes>\n</fault_model>\n" + more +
         "</fault_models>\n</nominal_component_extensions>\n</extensions>\n<common_causes>" +
         causes + "</common_causes>\n</fault_extension>\n";
}

class FeCheckTest : public FeEnvTest {
 protected:
  void SetUp() override {
    FeEnvTest::SetUp();
    dtd_dir = std::string(TESK_TEST_DATA_DIR) + "/../../fenk/core/fe";
    // The environment gets a raw pointer into dtd_dir, which is a member so that the buffer lasts
    // as long as the fixture.
    KorvuEnv_set_value(env, FE_CHECK_DTD_FILE_PATH, dtd_dir.data());
    ASSERT_TRUE(hierarchy(kModel));
  }
  // Both checks of a library; the issues as the text printer writes them.
  std::string check(const std::string& xml, int type = FE_CHECK_PRINTER_TEXT) {
    FeLibDoc_ptr doc = FeLibDoc_create(write("lib.xml", xml).c_str());
    if (doc == nullptr) return "not well-formed";
    FeCheckResult_ptr r = nullptr;
    const bool ok = ErrorMgr_protect(node_env_error_mgr(env), [&] {
      // The order is fixed: the syntactic check creates the result from the document alone, the
      // maps are then built from that document, and the semantic check adds its issues to the same
      // result by way of the maps. Maps from an earlier call are destroyed before the new ones
      // take their place.
      r = FeCheck_syntactic_check(env, doc, nullptr);
      FeMaps_destroy(maps);
      maps = FeMaps_create(doc, strings(), node_env_streams(env), opts);
      FeCheck_semantic_check(env, root, maps, r);
    });
    if (!ok) {
      // With maps still null, no maps were made from the document, so it is freed here.
      if (maps == nullptr) FeLibDoc_destroy(doc);
      return "failed: " + errors();
    }
    // The printers write to a FILE, so the text goes through a temporary file, which is rewound
    // before it is read back.
    FILE* f = tmpfile();
    FeCheck_print_result_wrapper(nullptr, r, type, f);
    FeCheck_destroy_result(r);
    rewind(f);
    std::string text;
    for (int ch; (ch = fgetc(f)) != EOF;) text.push_back(static_cast<char>(ch));
    fclose(f);
    return text;
  }
  // Only the messages of the issues, one a line.
  std::string messages(const std::string& xml) {
    std::istringstream text(check(xml));
    std::string out;
    for (std::string line; std::getline(text, line);) {
      // Only an issue's first line starts with a bracket; traceback lines are indented. Cutting
      // after the first "] " turns "[ERROR lib.fei:12] In Fault Mode" into "In Fault Mode".
      if (line.rfind("[", 0) == 0) out += line.substr(line.find("] ") + 2) + "\n";
    }
    return out;
  }
  std::string dtd_dir;
};

TEST_F(FeCheckTest, AGoodLibraryHasNoIssues) {
  // The text printer writes nothing at all for a result without issues, not even a header.
  EXPECT_EQ(check(lib("", " probability=\"0.5\"", "")), "");
}

TEST_F(FeCheckTest, IssuesOfLibraries) {
  // The cause names the slice F and mode m that lib() always defines, so the reversed range 3 to 2
  // is the only thing to report.
  const std::string cc_mode =
      "<cause name=\"c\"><cc_module name=\"sensor\"><cc_mode slice=\"F\" mode=\"m\">"
      "<cc_range low=\"3\" high=\"2\"/></cc_mode></cc_module></cause>";
  // Each part breaks one rule: d is no input, level is not boolean, e3 has no binding, nope is no
  // event, ghost is unknown and broken is no state keyword. cmd in the guard is valid and must not
  // be reported.
  const std::string connected =
      "<local_dynamics_model name=\"L\"><events>"
      "<event name=\"e1\" connected=\"yes\" binds=\"d\"/>"
      "<event name=\"e2\" connected=\"yes\" binds=\"level\"/>"
      "<event name=\"e3\" connected=\"yes\"/></events>"
      "<transitions><transition from=\"nominal\" to=\"broken\"><trigger>nope</trigger>"
      "<guard>cmd &amp; ghost</guard></transition></transitions></local_dynamics_model>";
  // A probability must be a number from start to end, so 0.5a fails although it begins like one.
  // The expected text of the connected events does not follow the document: e3 comes last there
  // but is reported first. In the last two cases the counts 11 and 15 are the lengths of the
  // replaced attributes, binds="out" and module="sensor".
  struct Case {
    std::string library;
    std::string expected;
  } cases[] = {
      {lib("", " probability=\"1.5\"", ""), "In Fault Mode 'm' invalid probability value '1.5'\n"},
      {lib("", " probability=\"-0.1\"", ""),
       "In Fault Mode 'm' invalid probability value '-0.1'\n"},
      {lib("", " probability=\"0.5a\"", ""),
       "In Fault Mode 'm' invalid probability value '0.5a'\n"},
      {lib("", "", "", "", cc_mode),
       "In Common Cause 'c', module name 'sensor', slice 'F', mode 'm', interval is invalid "
       "([3,2])\n"},
      {lib("", "", "",
           "<fault_model name=\"F\"><fault_modes><fault_mode name=\"n\"><effects_model/>"
           "</fault_mode></fault_modes></fault_model>"),
       "Redeclation of Fault Model 'F'\n"},
      {lib("", "", connected),
       "Connected event 'e3' has no defined binding\n"
       "Binded symbol 'd' is not riconducible to an input variable\n"
       "Binded symbol 'level' is not boolean\n"
       "Trigger symbol 'nope' not in the bounded events list\n"
       "Guard symbol 'ghost' not in fault mode's valid symbols\n"
       "Invalid transition identificator 'broken'\n"},
      {std::string(lib("", "", ""))
           .replace(lib("", "", "").find("binds=\"out\""), 11, "binds=\"nothing\""),
       "Affected symbol 'nothing' does not exists or is not declared as DEFINE or state VAR in "
       "the Nominal Model\n"},
      {std::string(lib("", "", ""))
           .replace(lib("", "", "").find("module=\"sensor\""), 15, "module=\"pump\""),
       "Nominal Component 'pump' does not exists in the Nominal Model\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(messages(c.library), c.expected) << c.library;
  const std::string dtd = messages(lib("", "", "<bogus/>"));
  // Only the start of the first message and the presence of the second are compared, so whatever
  // the DTD validator adds to its wording does not matter.
  EXPECT_EQ(dtd.rfind("DTD Error: Element fault_mode content does not follow the DTD", 0), 0u);
  EXPECT_NE(dtd.find("\nDTD Error: No declaration for element bogus\n"), std::string::npos);
}

// A binding's type is compatible when every value of it is a declared
// value; ranges are compared by their ends, up to the largest int.
TEST_F(FeCheckTest, BindingTypesAgainstDeclaredTypes) {
  // SetUp has already loaded kModel, so that hierarchy is released and cleared before another
  // takes its place.
  HrcNode_destroy_recur(root);
  root = nullptr;
  ASSERT_TRUE(
      hierarchy("MODULE sensor(inp)\n"
                "VAR out : boolean; top : 2147483646..2147483647; small : 0..3; e : {0, 1, a};\n"
                "MODULE main\n"
                "VAR x : boolean; s1 : sensor(x);\n"));
  // top ends at the largest int, where adding one to an end would overflow; 2147483645 lies just
  // below its range and is refused. {1, 4} fails against 0..3 because of the 4, and 0..2 fails
  // against {0, 1, a} because 2 is not in the set.
  struct Case {
    const char* symbol;
    const char* type;
    bool compatible;
  } cases[] = {
      {"top", "2147483647..2147483647", true},
      {"top", "2147483645..2147483647", false},
      {"small", "1..2", true},
      {"small", "0..2000000000", false},
      {"small", "{1, 3}", true},
      {"small", "{1, 4}", false},
      {"small", "{a}", false},
      {"e", "0..1", true},
      {"e", "0..2", false},
      {"e", "{a, 0}", true},
      {"e", "0..2000000000", false},
  };
  const std::string base = lib("", "", "");
  for (const Case& c : cases) {
    const std::string binding = std::string("binds=\"") + c.symbol + "\" type=\"" + c.type + "\"";
    // The replacement is made in a copy, so base still holds binds="out" for the next case.
    const std::string library = std::string(base).replace(base.find("binds=\"out\""), 11, binding);
    const std::string got = messages(library);
    if (c.compatible) {
      EXPECT_EQ(got, "") << c.symbol << " " << c.type;
    } else {
      const std::string expected =
          std::string("Incompatible binding between nominal model symbol '") + c.symbol + "'";
      EXPECT_EQ(got.rfind(expected, 0), 0u) << c.symbol << " " << c.type << ": " << got;
    }
  }
}

TEST_F(FeCheckTest, LocationsTracebacksAndPrinters) {
  // The value 2 lies outside the probability range, and the lineno attribute supplies the 12 in
  // the expected location. The traceback uses the lines of the XML file itself.
  const std::string bad = " probability=\"2\" lineno=\"12\"";
  // With fei_txt the line refers to that file.
  EXPECT_EQ(check(lib(" fei_txt=\"lib.fei\"", bad, "")),
            "[ERROR lib.fei:12] In Fault Mode 'm' invalid probability value '2'\n"
            "  Complete error traceback:\n"
            "  `- [" +
                path("lib.xml") +
                ":6] fault model 'F'\n"
                "  `- [" +
                path("lib.xml") +
                ":4] extension of 'sensor'\n"
                "  `- [" +
                path("lib.xml") + ":2] fault extension 'l' of '(empty attribute <smv_file>)'\n\n");
  // Without fei_txt the line number has no file to refer to, and the location says so.
  EXPECT_EQ(check(lib("", bad, "")).substr(0, 30), "[ERROR <unknown file>:12] In F");
  // The percent signs in the file name and the value must come out unchanged, which would fail if
  // either were used as a printf format. The XML printer gives no traceback.
  EXPECT_EQ(check(lib(" fei_txt=\"a%b.fei\"", " probability=\"1%\" lineno=\"12\"", ""),
                  FE_CHECK_PRINTER_XML),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<fe_check_result xmlns=\"urn:tesk:fe-check-result\">\n"
            "<error file='a%b.fei' lineno='12'>\n"
            "In Fault Mode 'm' invalid probability value '1%'\n"
            "</error>\n"
            "</fe_check_result>\n");
  EXPECT_EQ(FeCheckResultPrinterType_from_string("xml"), FE_CHECK_PRINTER_XML);
  EXPECT_STREQ(FeCheckResultPrinterType_to_string(FE_CHECK_PRINTER_TEXT), "text");
  // 7 is no printer type, and the answer is null instead of a default printer.
  EXPECT_EQ(FeCheck_create_result_printer(7, stdout, true), nullptr);
}

// A missing or unreadable DTD is no fault of the library's text: the
// message names no input file or line.
TEST_F(FeCheckTest, MissingDtdFailsTheCommand) {
  std::string elsewhere = dir;
  // SetUp has already set this key, so the value is replaced. The new directory exists but holds
  // no DTD yet.
  KorvuEnv_set_or_replace_value(env, FE_CHECK_DTD_FILE_PATH, elsewhere.data());
  EXPECT_EQ(check(lib("", "", "")),
            "failed: Unable to find 'fe.dtd' in path '" + path("fe.dtd") + "'\n");
  // The DTD is now found but breaks off inside a declaration, which leads to the other message.
  write("fe.dtd", "<!ELEMENT");
  EXPECT_EQ(check(lib("", "", "")), "failed: Error reading DTD\n");
}

TEST_F(FeCheckTest, LoadInstallsCheckedLibraries) {
  // Fe_load_doc is not handed a hierarchy, so root is placed in the environment for it. The
  // previous value is kept and put back at the end.
  void* hierarchy = KorvuEnv_set_or_replace_value(env, ENV_HRC_HIERARCHY, root);
  EXPECT_EQ(Fe_load_doc(env, true, write("bad.xml", "<x").c_str(), nullptr), 1);
  FeCheckResult_ptr r = nullptr;
  // The results tell the outcomes apart: 1 for a file that is not well-formed, 2 for a library
  // with issues, 0 for one that was installed. With 2 the issues are handed out through r, and the
  // caller destroys them.
  EXPECT_EQ(Fe_load_doc(env, true, write("l.xml", lib("", " probability=\"3\"", "")).c_str(), &r),
            2);
  ASSERT_NE(r, nullptr);
  EXPECT_TRUE(FeCheck_result_has_errors(r));
  FeCheck_destroy_result(r);
  // A library with issues must not leave its maps behind in the environment.
  EXPECT_FALSE(KorvuEnv_has_value(env, FE_ENV_MAPS));
  EXPECT_EQ(Fe_load_doc(env, true, write("l.xml", lib("", "", "")).c_str(), nullptr), 0);
  ASSERT_TRUE(KorvuEnv_has_value(env, FE_ENV_MAPS));
  EXPECT_EQ(Fe_load_doc(env, false, path("l.xml").c_str(), nullptr), 0);  // replaces them
  KorvuEnv_set_or_replace_value(env, ENV_HRC_HIERARCHY, hierarchy);
}

}  // namespace
