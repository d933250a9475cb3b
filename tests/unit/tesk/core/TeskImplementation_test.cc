// The implementations of leaf components: the mapping file from leaves to
// implementation files, line by line, and the compatibility of an
// implementation with its leaf, rule by rule.
#include <map>
#include <string>

#include "korvu/core/compile/compileUtil.h"
#include "korvu/core/utils/UStringMgr.h"
#include "korvu/core/hrc/HrcNode.h"
#include "tesk/core/Tesk2Hrc.h"
#include "tesk/core/TeskImplementation.h"
#include "tesk/core/TeskMessages.h"
#include "tesk_compile_env.h"

namespace {

// The refined system and the two leaves give the mapping tests their three kinds of name: A and B
// are leaves and may be mapped, system is in the model but is not a leaf, and a name such as C is
// not in the model at all.
const char* const kSpec =
    "COMPONENT system\nINTERFACE INPUT PORT i : boolean;\n"
    "REFINEMENT SUB a : A; SUB b : B; CONNECTION a.x := i; CONNECTION b.x := i;\n"
    "COMPONENT A INTERFACE INPUT PORT x : boolean;\n"
    "COMPONENT B INTERFACE INPUT PORT x : boolean;\n";

// The tests compile a spec before they use read(), which depends on the fixture's spec and env;
// the fatal ASSERT on compile() keeps read() from running when no spec was built.
class TeskImplementationTest : public TeskCompileTest {
 protected:
  // Reads the mapping text; the map as component -> file, or the failure.
  bool read(const std::string& text, bool warn, std::map<std::string, std::string>* result) {
    // The reader takes a stream, so the text goes through a temporary file that vanishes when it
    // is closed. The rewind is needed because writing leaves the position at the end, where the
    // reader would find nothing.
    FILE* file = tmpfile();
    fputs(text.c_str(), file);
    rewind(file);
    hash_ptr map = nullptr;
    // ok() turns a failure inside the reader into false. The stream is closed before the result is
    // looked at, so both outcomes release it, and on failure *result is left as the caller passed
    // it.
    const bool done = ok([&] { map = Tesk_read_component_impl_file(spec, file, warn); });
    fclose(file);
    if (!done) return false;
    // Just these four names are looked up: the two leaves, which may have entries, and C and
    // system, which must not. An entry under another name would not show in *result.
    for (const char* leaf : {"A", "B", "C", "system"}) {
      auto* impl = reinterpret_cast<string_ptr>(find_assoc(map, sym_intern(env, leaf)));
      if (impl != nullptr) (*result)[leaf] = UStringMgr_get_string_text(impl);
    }
    // The texts have been copied into std::string by now, so *result outlives the map.
    free_assoc(map);
    return true;
  }
};

TEST_F(TeskImplementationTest, MappingFileLines) {
  ASSERT_NE(compile(kSpec), nullptr) << errors();
  // The doubled backslash makes the message show a backslash and an n as text, not a line break;
  // the other breaks in it are real ones.
  const std::string format =
      "Error: the format of the mapping file is wrong.\nThe correct format is:\n"
      "(<KYV component name> +<SMV filename>\\n)+\n";
  // Repeating a mapping is accepted when both lines agree (A a.smv twice) and refused when they
  // differ (a.smv, then c.smv). Two components sharing a file give merely a warning, so the map is
  // still returned.
  struct Case {
    const char* text;
    // Passed on to the reader: with the same text, which maps A alone, true gives a warning about
    // B and a map, false gives an error and no map.
    bool warn;
    bool read;
    std::map<std::string, std::string> map;
    std::string messages;
  } cases[] = {
      {"A a.smv\nB b.smv\n", false, true, {{"A", "a.smv"}, {"B", "b.smv"}}, ""},
      // Blanks around the fields, blank lines and carriage returns.
      {"\n  A   a.smv  \r\nB b.smv", false, true, {{"A", "a.smv"}, {"B", "b.smv"}}, ""},
      {"A \"my a.smv\"\nB 'b b.smv'  \n", false, true, {{"A", "my a.smv"}, {"B", "b b.smv"}}, ""},
      // An unclosed quote runs to the end of the line.
      {"A 'a.smv\nB b.smv\n", false, true, {{"A", "a.smv"}, {"B", "b.smv"}}, ""},
      {"A a.smv\nA a.smv\nB b.smv\n", false, true, {{"A", "a.smv"}, {"B", "b.smv"}}, ""},
      {"A a.smv\nB a.smv\n",
       false,
       true,
       {{"A", "a.smv"}, {"B", "a.smv"}},
       "Warning: multiple components are mapped to the same file a.smv\n"},
      {"A a.smv\n", true, true, {{"A", "a.smv"}}, "Warning: the mapping file misses component B\n"},
      {"A a.smv\n", false, false, {}, "Error: the mapping file misses component B\n"},
      {"A a.smv extra\n", false, false, {}, format},
      {"A 'a.smv' extra\n", false, false, {}, format},
      {"A\n", false, false, {}, format},
      {"A   \n", false, false, {}, format},
      {"A ''\n", false, false, {}, format},
      // A tab belongs to the name.
      {"A\ta.smv\n", false, false, {}, format},
      {"A a.smv\nA c.smv\n", false, false, {}, "Error: component A mapped twice\n"},
      {"C c.smv\n", false, false, {}, "Error: component C does not belong to the kyv model\n"},
      {"system s.smv\n",
       false,
       false,
       {},
       "Error: component system is not a leaf as it should be\n"},
  };
  for (const Case& c : cases) {
    // Fresh for each case, because read() only adds entries and a leftover one would be compared
    // with the next case's map.
    std::map<std::string, std::string> map;
    EXPECT_EQ(read(c.text, c.warn, &map), c.read) << c.text;
    EXPECT_EQ(map, c.map) << c.text;
    EXPECT_EQ(errors(), c.messages) << c.text;
  }
}

TEST_F(TeskImplementationTest, WarningsFollowTheWarningOptions) {
  ASSERT_NE(compile(kSpec), nullptr) << errors();
  std::map<std::string, std::string> map;
  set(TESK_IGNORE_WARNINGS, true);
  EXPECT_TRUE(read("A a.smv\nB a.smv\n", false, &map));
  EXPECT_EQ(errors(), "");
  set(TESK_MAKE_WARNINGS_ERRORS, true);
  // TESK_IGNORE_WARNINGS is still set here, so this shows which option wins: the warning is
  // printed again, keeps its Warning prefix, and makes the read fail.
  EXPECT_FALSE(read("A a.smv\nB a.smv\n", false, &map));
  EXPECT_EQ(errors(), "Warning: multiple components are mapped to the same file a.smv\n");
}

// A line longer than the reading buffer is read in pieces, each taken as a
// line of its own.
TEST_F(TeskImplementationTest, LongLinesAreReadInPieces) {
  ASSERT_NE(compile(kSpec), nullptr) << errors();
  std::map<std::string, std::string> map;
  // The first 1024 characters end inside the file name: the rest is a line.
  const std::string name(1022, 'f');
  // The letter A and the blank take 2 characters and the name 1022, so the first piece is exactly
  // 1024 long and B starts the second. Read as one line, the text would have a third field, b.smv,
  // and would fail like the case with an extra word.
  EXPECT_TRUE(read("A " + name + "B b.smv\n", false, &map)) << errors();
  EXPECT_EQ(map, (std::map<std::string, std::string>{{"A", name}, {"B", "b.smv"}}));
}

TEST_F(TeskImplementationTest, ModuleInstanceNames) {
  ASSERT_NE(compile(kSpec), nullptr) << errors();
  for (const char* name : {"A", "system"}) {
    // The name is the component's name plus _inst, for a leaf and for the refined system alike.
    // Comparing nodes works because sym_intern gives one node for one text.
    EXPECT_EQ(TeskImplementation_get_module_instance_name(
                  env, TeskSpec_get_component(spec, sym_intern(env, name))),
              sym_intern(env, (std::string(name) + "_inst").c_str()));
  }
}

// A system made of one leaf L, whose implementation is read from L.smv.
const char* const kLeafSpec =
    "COMPONENT system\nINTERFACE INPUT PORT i : boolean; OUTPUT PORT o : boolean;\n"
    "REFINEMENT SUB l : L; CONNECTION l.x := i; CONNECTION o := l.y;\n"
    "COMPONENT L INTERFACE INPUT PORT x : boolean; OUTPUT PORT y : boolean;\n";

// The file's "main" of the current format, around the given modules.
std::string current(const std::string& modules, const std::string& main_body) {
  // main_body lands inside main, after its declaration of x, and has to supply the instance of the
  // component's module and the definition of the output when a case needs them.
  return modules + "MODULE main\nVAR x : boolean;\n" + main_body;
}

TEST_F(TeskImplementationTest, ImplementationsMustMatchTheirLeaf) {
  ASSERT_NE(compile(kLeafSpec), nullptr) << errors();
  const std::string advice =
      "\nIf the model in file L.smv\nis written according to the deprecated format of tesk "
      "version <= 1.2.0,\nyou need to issue 'set tesk_old_smv_format' or update the model.\n";
  const std::string template_module = "MODULE L(x)\nVAR y : boolean;\nASSIGN next(y) := x;\n";
  const std::string in_main = "VAR L_inst : L(x);\nDEFINE y := L_inst.y;\n";
  // Errors about single ports accumulate: with x declared as 0..3, the variable of main and the
  // parameter of the module are each reported against boolean. A wrong structure, such as a second
  // instance, ends the checks with one error.
  struct Case {
    const char* what;
    // Selects the format for the case. Both mismatches are refused: a file in the deprecated
    // format with this false, and one in the current format with it true.
    bool old;
    std::string smv;
    bool ok;
    std::string messages;
  } cases[] = {
      {"the template", false, current(template_module, in_main), true, ""},
      {"an output defined on the state", false,
       current("MODULE L(x)\nVAR s : boolean;\nDEFINE y := s;\n", in_main), true, ""},
      {"the deprecated format", true,
       "MODULE main\nVAR x : boolean;\nVAR y : boolean;\nASSIGN next(y) := x;\n", true, ""},
      // The stutter event need not be implemented; nothing else may be missing.
      // A port missing in main and in the module is reported once.
      {"a missing output", false,
       current("MODULE L(x)\nVAR s : boolean;\n", "VAR L_inst : L(x);\n"), false,
       "Error: the port y of component L is not declared in the\nimplementation in file L.smv\n"
       "Error: the following symbols of the main module of the implementation in file L.smv are "
       "not declared in\ncomponent L:\n"},
      {"an output missing in the module only", false,
       current("MODULE L(x)\nVAR s : boolean;\n", "VAR L_inst : L(x);\nDEFINE y := L_inst.s;\n"),
       false,
       "Error: the port y of component L is not declared in the\nimplementation in file L.smv\n"},
      {"two instances in main", false,
       current(template_module, "VAR L_inst : L(x);\nVAR L2 : L(x);\nDEFINE y := L_inst.y;\n"),
       false, "Error: main module must have exactly one module instance." + advice},
      {"no module of the component", false,
       current("MODULE M(x)\nVAR y : boolean;\n", "VAR L_inst : M(x);\nDEFINE y := L_inst.y;\n"),
       false, "Error: there is no module named as the component." + advice},
      {"the module deeper than main", false,
       current(template_module + "MODULE W(x)\nVAR L_inst : L(x);\nDEFINE y := L_inst.y;\n",
               "VAR w : W(x);\nDEFINE y := w.y;\n"),
       false,
       "Error: the module corresponding to the component must be instantiated in main." + advice},
      // Without the instance nothing else of main is checked.
      {"the deprecated format left unset", false,
       "MODULE main\nVAR x : boolean;\nVAR y : boolean;\n", false,
       "Error: main module must have exactly one module instance." + advice},
      // In the current format an output is a define of "main"; when the
      // types agree the error names the kind of symbol.
      {"an output as a variable of main", false,
       current(template_module, "VAR L_inst : L(x);\nVAR y : boolean;\n"), false,
       "Error: the output port y of component L has type boolean, as has the\nstate variable "
       "with the same name in the implementation,\nbut the main module must define it from the "
       "component's instance:\nDEFINE y := L_inst.y;\n"},
      {"the current format with the deprecated one set", true, current(template_module, in_main),
       false,
       "Error: the implementation in file L.smv\nis written according to format of tesk version > "
       "1.2.0,\nbut tesk_old_smv_format has been set.\n"},
      {"an input of another type", false,
       "MODULE L(x)\nVAR y : boolean;\nMODULE main\nVAR x : 0..3;\nVAR L_inst : L(x);\n"
       "DEFINE y := L_inst.y;\n",
       false,
       "Error: the input port x of component L has type boolean while the\nimplementation has a "
       "state variable with the same name with type {0, 1, 2, 3}\n"
       "Error: the input port x of component L has type boolean while the\nimplementation has a "
       "parameter with the same name with type {0, 1, 2, 3}\n"},
      // In the module an input must be a formal parameter.
      {"an input that is not a parameter", false,
       current("MODULE L()\nVAR x : boolean;\nVAR y : boolean;\n",
               "VAR L_inst : L();\nDEFINE y := L_inst.y;\n"),
       false,
       "Error: the input port x of component L has type boolean, as has the\nstate variable "
       "with the same name in the implementation,\nbut it must be a formal parameter of the "
       "component's module\n"
       "Error: the following inputs of component L are not formal parameters of the L module\n"
       "of the implementation in file L.smv:\nx\n"},
      {"an extra symbol in main", false, current(template_module, in_main + "VAR z : boolean;\n"),
       false,
       "Error: the following symbols of the main module of the implementation in file L.smv are "
       "not declared in\ncomponent L:\nz\n"},
      {"a deprecated implementation without the input", true, "MODULE main\nVAR y : boolean;\n",
       false,
       "Error: the port x of component L is not declared in the\nimplementation in file L.smv\n"},
  };
  for (const Case& c : cases) {
    set(TESK_OLD_SMV_FORMAT, c.old);
    // The file has to be there before the translation, not before the mapping is read: the mapping
    // tests name files that they never write.
    write_file("L.smv", c.smv);
    FILE* map_file = tmpfile();
    fputs("L L.smv\n", map_file);
    rewind(map_file);
    hash_ptr map = nullptr;
    ASSERT_TRUE(ok([&] { map = Tesk_read_component_impl_file(spec, map_file, false); }));
    fclose(map_file);
    Tesk2Hrc_ptr translator = Tesk2Hrc_create(spec, TESK2HRC_SYSTEM_COMPONENT);
    Tesk2Hrc_set_component2impl_file(translator, map);
    // Stays null unless Tesk2Hrc_do returns a tree, so the checks of the tree and its destruction
    // are skipped for refused implementations.
    HrcNode_ptr root = nullptr;
    EXPECT_EQ(ok([&] { root = Tesk2Hrc_do(translator); }), c.ok) << c.what;
    EXPECT_EQ(errors(), c.messages) << c.what;
    if (root != nullptr) {
      // The implementation's module stands for the leaf, its input a parameter.
      HrcNode_ptr leaf = HrcNode_find_hrc_node_by_instance_name(root, sym_intern(env, "l"));
      ASSERT_NE(leaf, nullptr) << c.what;
      // This holds for the deprecated format too: there x is a plain variable of main, yet the
      // leaf ends up with x as its formal parameter.
      EXPECT_EQ(HrcNode_get_formal_parameters_length(leaf), 1) << c.what;
      EXPECT_EQ(HrcNode_find_formal_parameter(leaf, sym_intern(env, "x")) != nullptr, true)
          << c.what;
      // The tree is the caller's to destroy, separately from the translator that built it.
      HrcNode_destroy_recur(root);
    }
    Tesk2Hrc_destroy(translator);
  }
}

}  // namespace
