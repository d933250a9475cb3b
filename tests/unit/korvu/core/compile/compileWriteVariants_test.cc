// The restricted and obfuscated flat writers.
#include <gtest/gtest.h>

#include <string>

#include "korvu/core/compile/compileWrite.h"
#include "korvu/core/node/anonymizers/NodeAnonymizerAtom.h"
#include "unit/korvu/core/compile/compile_test_env.h"

namespace {

class WriteVariantsTest : public CompileTest {
 protected:
  std::string obfuscated(bool print_map) {
    NodeAnonymizerAtom_ptr anonymizer = NodeAnonymizerAtom_create(env, "y", 1000);
    FILE* f = tmpfile();
    array_t* layers = SymbTable_get_class_layer_names(st(), nullptr);
    Compile_WriteObfuscatedFlattenModel(env, f, st(), layers, "MODULE main", fh(), print_map, true,
                                        NODE_ANONYMIZER_BASE(anonymizer));
    std::string text = read_all(f);
    fclose(f);
    NodeAnonymizerAtom_destroy(anonymizer);
    return text;
  }
};

// flag depends on counter only through high: next(flag) reads high, and high reads counter.
// Leaving counter out therefore concerns a declaration, an assignment and a define, and bounded
// adds a property that names it.
const char* const kModel =
    "MODULE main\n"
    "VAR counter : 0..3; flag : boolean;\n"
    "DEFINE high := counter > 1;\n"
    "ASSIGN next(counter) := (counter + 1) mod 4; next(flag) := high;\n"
    "INVARSPEC NAME bounded := counter < 4\n";

TEST_F(WriteVariantsTest, ObfuscatedTextHidesEveryIdentifierButPropertyNames) {
  ASSERT_TRUE(load(kModel)) << errors();
  const std::string text = obfuscated(false);
  for (const char* hidden : {"counter", "flag", "high"}) {
    EXPECT_EQ(text.find(hidden), std::string::npos) << hidden << "\n" << text;
  }
  EXPECT_NE(text.find("INVARSPEC\n NAME bounded := "), std::string::npos) << text;
  // If the name is absent, find gives npos, and a search starting there gives npos too, so the
  // assertion below stops the test before line_end is used as an index.
  const size_t line_end = text.find('\n', text.find("NAME bounded"));
  ASSERT_NE(line_end, std::string::npos);
  EXPECT_NE(text[line_end - 1], ';') << text;  // no ";" after a property
  // The map goes to the output stream only when asked for.
  EXPECT_EQ(read_all(out), "");
  obfuscated(true);
  const std::string map = read_all(out);
  EXPECT_NE(map.find("counter:y"), std::string::npos) << map;
}

// A model file is named after what it models: the plain writer names its
// source, the obfuscated one, handed out without names, does not.
TEST_F(WriteVariantsTest, ObfuscatedTextDoesNotNameItsSourceFile) {
  ASSERT_TRUE(load(kModel)) << errors();
  set_input_file(node_env_options(env), "brake_controller.smv");
  EXPECT_NE(write_flat().find("generated from brake_controller.smv\n"), std::string::npos);
  const std::string text = obfuscated(false);
  EXPECT_EQ(text.find("brake_controller"), std::string::npos) << text;
  // With a start position of 0, rfind can match only at the beginning, so this is a prefix test.
  EXPECT_EQ(text.rfind("-- Obfuscated and flattened FSM model\n-- Dumped layers are: ", 0), 0u)
      << text;
}

TEST_F(WriteVariantsTest, RestrictedTextKeepsWhatDependsOnTheKeptVariablesOnly) {
  ASSERT_TRUE(load(kModel)) << errors();
  // The variable is removed from a copy, so fh() keeps counter and the test has a second hierarchy
  // to destroy.
  FlatHierarchy_ptr copy = FlatHierarchy_copy(fh());
  FlatHierarchy_remove_var(copy, name("counter"));
  FILE* f = tmpfile();
  array_t* layers = SymbTable_get_class_layer_names(st(), nullptr);
  Compile_WriteRestrictedFlattenModel(env, f, st(), layers, "MODULE main", copy, false);
  const std::string text = read_all(f);
  fclose(f);
  FlatHierarchy_destroy(copy);
  EXPECT_NE(text.find("flag : boolean;"), std::string::npos) << text;
  EXPECT_NE(text.find("next(flag) := "), std::string::npos) << text;
  EXPECT_EQ(text.find("counter :"), std::string::npos) << text;
  EXPECT_EQ(text.find("next(counter)"), std::string::npos) << text;
  EXPECT_EQ(text.find("high :="), std::string::npos) << text;
  EXPECT_NE(text.find("INVARSPEC"), std::string::npos) << text;
}

}  // namespace
