// The model inspection printers and the Boolean model writer.
#include <gtest/gtest.h>

#include <string>

#include "korvu/core/compile/compileInspect.h"
#include "korvu/core/compile/compileWrite.h"
#include "korvu/core/enc/enc_env.h"
#include "korvu/core/utils/OStream.h"
#include "unit/korvu/core/compile/compile_test_env.h"
#include "korvu/core/node/node_env.h"

namespace {

// Captures what the type printer, the variable listing and the Boolean model writers print, and
// compares the text. The type and listing tests need only a loaded model and share the stream
// behind out, which must be emptied between prints. The Boolean tests call build_bool_model after
// loading, since the writers work on the encoded model, and they write to temporary files of their
// own. They also check that the layer a writer adds for its temporaries is gone afterwards.
class InspectTest : public CompileTest {
 protected:
  OStream_ptr ostream() { return StreamMgr_get_output_ostream(streams()); }

  // A width of 0 means no limit. The output file is left empty, so successive calls do not see
  // each other's text.
  std::string type_text(const char* var, int width) {
    node_ptr t = Compile_get_var_type(env, SymbTable_get_var_type(st(), name(var)));
    Compile_print_type(env, ostream(), t, width);
    std::string text = read_all(out);
    clear(out);
    return text;
  }
  static void clear(FILE* f) {
    // Flushing first keeps buffered text from reaching the file after the cut; without the rewind,
    // the next print would start at the old offset and leave a gap of zero bytes.
    fflush(f);
    if (ftruncate(fileno(f), 0) != 0) return;
    rewind(f);
  }

  bool build_bool_model() {
    // The order is fixed: variables get their bits first, then the flat model is built, then the
    // Boolean one. The first failure stops the chain.
    return Compile_encode_variables(env, nullptr, false) == 0 &&
           Compile_create_flat_model(env) == 0 && Compile_create_boolean_model(env) == 0;
  }
  std::string bool_model(int* status) {
    FILE* f = tmpfile();
    *status = Compile_write_model_flat_bool(env, "model.bool", f);
    std::string text = read_all(f);
    fclose(f);
    return text;
  }
};

// The hundred names have both one and two digits, so the width of an entry changes within the
// list.
std::string many_values_model() {
  std::string m = "MODULE main\nVAR big : {";
  for (int i = 0; i < 100; ++i) m += (i == 0 ? "v" : ", v") + std::to_string(i);
  m += "};\n  small : {a, b, c};\n  w : unsigned word[3];\n  i : integer;\n";
  m += "IVAR go : boolean;\nDEFINE d := w + 0ud3_1;\n";
  return m;
}

TEST_F(InspectTest, EnumerationsAreCutToTheWidthWithACountOfTheHiddenValues) {
  ASSERT_TRUE(load(many_values_model())) << errors();
  EXPECT_EQ(type_text("small", 71), "{a, b, c}\n");
  EXPECT_EQ(type_text("w", 71), "unsigned word[3]\n");
  EXPECT_EQ(type_text("i", 0), "integer\n");
  // v0..v9 take 4 columns each, v10.. take 5: v0..v12 fill 55 columns of 71,
  // v13..v15 reach 70, v16 exceeds it; values are taken back to 52 = 71 - 19.
  const std::string cut = type_text("big", 71);
  // Up to v11 the values take 40 + 10 = 50 columns, within 52, while v12 would reach 55. Twelve
  // are shown, so 100 - 12 = 88 are hidden.
  EXPECT_EQ(cut,
            "{v0, v1, v2, v3, v4, v5, v6, v7, v8, v9, v10, v11, "
            "(other 88 values)}\n");
  const std::string whole = type_text("big", 0);
  EXPECT_NE(whole.find("v98, v99}\n"), std::string::npos) << whole;
  // A limit below the room of the note takes back exactly one value.
  EXPECT_EQ(type_text("small", 5), "{a, (other 2 values)}\n");
  // Equal types give the identical node.
  EXPECT_EQ(Compile_get_var_type(env, SymbTable_get_var_type(st(), name("small"))),
            Compile_get_var_type(env, SymbTable_get_var_type(st(), name("small"))));
}

TEST_F(InspectTest, ListingSummarisesEveryKindAndCountsBits) {
  ASSERT_TRUE(
      load("MODULE main\nVAR s : {a, b, c}; f : boolean;\nIVAR go : boolean;\n"
           "DEFINE d := s = a;\n"))
      << errors();
  Compile_show_vars(env, false, false, false, true, true, true, ostream(), false);
  const std::string text = read_all(out);
  EXPECT_NE(text.find("Number of Input Variables: 1\n    1: boolean\n"), std::string::npos) << text;
  EXPECT_NE(text.find("Number of State Variables: 2\n"), std::string::npos) << text;
  EXPECT_NE(text.find("Number of Frozen Variables: 0\n"), std::string::npos) << text;
  // The three values of s need 2 bits and f needs 1, which makes 3 state bits; go adds 1 input
  // bit. The define d has none.
  EXPECT_NE(text.find("Number of bits: 4 (0 frozen, 1 input, 3 state)\n"), std::string::npos)
      << text;
  EXPECT_NE(text.find("s : {a, b, c}\n"), std::string::npos) << text;
  // The first listing contains "Number of", so it has to go before the second is checked for not
  // having it.
  clear(out);
  Compile_show_vars(env, false, true, false, true, true, true, ostream(), false);
  const std::string defs = read_all(out);
  EXPECT_NE(defs.find("d : boolean\n"), std::string::npos) << defs;
  EXPECT_EQ(defs.find("Number of"), std::string::npos) << defs;
}

TEST_F(InspectTest, BooleanModelDefinesScalarsByTheirBitsAndDropsItsTemporaryLayer) {
  ASSERT_TRUE(
      load("MODULE main\nVAR s : {idle, busy, done}; b : boolean;\n"
           "w : unsigned word[2];\nINVAR s != done | b\n"
           "TRANS next(w) = w + 0ud2_1\nINVARSPEC s in {idle, busy}\n"))
      << errors();
  ASSERT_TRUE(build_bool_model()) << errors();
  // Counted before writing, so that a layer left behind would show up in the comparison below.
  const int layers_before = array_n(SymbTable_get_class_layer_names(st(), nullptr));
  int status = -1;
  const std::string text = bool_model(&status);
  EXPECT_EQ(status, 0) << errors();
  EXPECT_NE(text.find("__TempLayer_0 \n\nMODULE main\n"), std::string::npos) << text;
  EXPECT_NE(text.find("DEFINE\ns := "), std::string::npos) << text;
  // The word is put together from its bits with the highest, w.1, first.
  EXPECT_NE(text.find("w := word1(w.1) :: word1(w.0);\n"), std::string::npos) << text;
  EXPECT_NE(text.find("CONSTANTS\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\nINVARSPEC\n"), std::string::npos) << text;
  EXPECT_EQ(text.find("Determinization variables"), std::string::npos) << text;
  // The layer's name is in the written text, but the symbol table no longer knows it.
  EXPECT_EQ(SymbTable_get_layer(st(), "__TempLayer_0"), nullptr);
  EXPECT_EQ(array_n(SymbTable_get_class_layer_names(st(), nullptr)), layers_before);

  // With backward compatibility scalar variables and constants are left out.
  set_backward_comp(opts);
  // The option takes effect on the model already built; nothing is encoded again.
  const std::string old = bool_model(&status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(old.find("DEFINE\n"), std::string::npos) << old;
  EXPECT_EQ(old.find("CONSTANTS"), std::string::npos) << old;
  // The heading is expected even though this model declares no input variables.
  EXPECT_NE(old.find("-- Input variables from layer 'model'\n"), std::string::npos) << old;
}

// A property whose Boolean form is not deterministic gets determinization
// variables, written after the properties and gone with the call.
TEST_F(InspectTest, BooleanPropertiesDeclareTheirDeterminizationVariablesLast) {
  ASSERT_TRUE(load("MODULE main\nVAR s : {idle, busy, done};\n")) << errors();
  ASSERT_TRUE(build_bool_model()) << errors();
  // The property is built by hand from nodes: the variable s is a full name, while the constants
  // are bare atoms, hence the cdr around their names.
  auto* nmgr = node_env_node_mgr(env);
  // (s = idle) union (s = busy): either of two truth values.
  node_ptr set =
      NodeMgr_find_node(nmgr, UNION, NodeMgr_find_node(nmgr, EQUAL, name("s"), cdr(name("idle"))),
                        NodeMgr_find_node(nmgr, EQUAL, name("s"), cdr(name("busy"))));
  node_ptr prop = NodeMgr_find_node(nmgr, INVARSPEC, set, nullptr);
  // A separate hierarchy holds just this property, so the loaded model's own stays as it is.
  FlatHierarchy_ptr props = FlatHierarchy_create(st());
  FlatHierarchy_set_invarspec(props, NodeMgr_cons(nmgr, prop, nullptr));
  FILE* f = tmpfile();
  int status = 1;
  const bool ok = ErrorMgr_protect(
      errmgr(), [&] { status = Compile_WriteBoolSpecs(env, f, enc_env_bdd_encoder(env), props); });
  const std::string text = read_all(f);
  fclose(f);
  // Released before the assertions, which would leave the test early on failure.
  FlatHierarchy_destroy(props);
  ASSERT_TRUE(ok) << errors();
  EXPECT_EQ(status, 0);
  const size_t spec = text.find("\nINVARSPEC\n");
  const size_t det =
      text.find("-- Determinization variables of specifications:\nVAR\n__det_0 : boolean;\n");
  ASSERT_NE(spec, std::string::npos) << text;
  ASSERT_NE(det, std::string::npos) << text;
  // The declaration of __det_0 must follow the property, because the variable comes into being
  // while the property is turned into Boolean form.
  EXPECT_LT(spec, det) << text;
  EXPECT_EQ(SymbTable_get_layer(st(), "__TempLayer_0"), nullptr);
}

}  // namespace
