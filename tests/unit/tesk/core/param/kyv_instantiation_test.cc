// Parametric kyv contract models compiled and instantiated end to end: the
// instance types their values give, the connections they consume, values
// from assignments, and the parameters left without a value.
#include <string>

#include "korvu/core/compile/compileUtil.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/utils/util.h"
#include "tesk/core/param/TeskInstantiator.h"
#include "tesk/core/param/TeskParamFileHandler.h"
#include "tests/unit/tesk/core/tesk_compile_env.h"

namespace {

// Runs whole kyv texts through compilation and instantiation and checks the instance types, the
// connections that remain and the messages. Tests take one of two ways: compile() for a model that
// carries its own values, or instantiate() for a partial compilation followed by values from an
// assignment text. Both leave their result in spec, which type_of() and connections() read. The
// texts come from system_with(), which puts the refinement given by the test into a fixed system
// and appends Cell.
class KyvInstantiationTest : public TeskCompileTest {
 protected:
  node_ptr atom(const char* text) { return sym_intern(env, text); }
  std::string print(node_ptr n) {
    char* text = sprint_node(node_env_wff_printer(env), n);
    std::string result = text != nullptr ? text : "";
    MMfree(text);
    return result;
  }
  std::string type_of(const char* instance) {
    return print(TeskComponent_get_sub_type_name(TeskSpec_get_system(spec), atom(instance)));
  }
  std::string connections() {
    std::string text;
    OLIST_FOREACH(TeskComponent_get_connection_list(TeskSpec_get_system(spec)), it) {
      auto* c = static_cast<node_ptr>(Oiter_element(it));
      text += print(car(c)) + " := " + print(cdr(c)) + "; ";
    }
    return text;
  }
  // Partial compilation, then instantiation with the assignments of the
  // text, as the instantiating commands do.
  bool instantiate(const std::string& kyv, const std::string& assignments) {
    TeskSpec_destroy(spec);
    // Cleared at once, because the steps below can stop before a new spec is stored, and the next
    // call starts by destroying whatever spec holds.
    spec = nullptr;
    return ok([&] {
      node_ptr parsed = nullptr;
      // A failed ASSERT inside the lambda leaves only the lambda, not the test, but it is still
      // recorded as a failure.
      ASSERT_EQ(TeskParser_ReadKYVFromString(env, kyv.c_str(), false, &parsed), 0);
      TeskSpec_ptr partial = TeskCompile_compile_partial(TeskSpec_create(env), parsed);
      ASSERT_NE(partial, nullptr);
      // Stored before instantiation, so that the spec still has an owner when an error cuts the
      // next steps short.
      spec = partial;
      ASSERT_EQ(TeskParser_ReadParamAssignmentsFromString(env, assignments.c_str(), &parsed), 0);
      TeskInstantiator_ptr inst =
          Tesk_Instantiate(spec, TeskParamFileHandler_create_from_cons(env, parsed));
      // The spec is detached before the instantiator is destroyed, since the fixture keeps it and
      // the tests read it afterwards.
      TeskInstantiator_set_tesk_spec(inst, nullptr);
      TeskInstantiator_destroy(inst);
    });
  }
};

// Cell's port array is sized by its parameter N.
const char* const kSized =
    "COMPONENT Cell\nINTERFACE\n  PARAMETER N : integer;\n  OUTPUT PORT p : array N of boolean;\n"
    "  CONTRACT kt assume: TRUE; guarantee: always p[0];\n";

std::string system_with(const std::string& refinement) {
  return "COMPONENT system\nINTERFACE\n  OUTPUT PORT o : boolean;\n"
         "  CONTRACT k assume: TRUE; guarantee: always o;\nREFINEMENT\n" +
         refinement + kSized;
}

TEST_F(KyvInstantiationTest, ValuesGiveOneInstanceTypeEachAndConstantsAreConsumed) {
  ASSERT_NE(compile(system_with("  SUB a : Cell; SUB b : Cell; SUB c : Cell; SUB d : Cell;\n"
                                "  CONNECTION a.N := 1; CONNECTION b.N := 2;\n"
                                "  CONNECTION c.N := 3; CONNECTION d.N := 2;\n"
                                "  CONNECTION o := a.p[0] & b.p[1] & c.p[2] & d.p[0];\n"
                                "  CONTRACT k REFINEDBY a.kt, b.kt, c.kt, d.kt;\n")),
            nullptr)
      << errors();
  EXPECT_EQ(type_of("a"), "Cell");
  EXPECT_EQ(type_of("b"), "Cell_1");
  EXPECT_EQ(type_of("c"), "Cell_2");
  EXPECT_EQ(type_of("d"), "Cell_1");
  // The four constant connections to N are used up, and only the one for o remains.
  EXPECT_EQ(connections(), "o := (((a.p[0] & b.p[1]) & c.p[2]) & d.p[0]); ");
  EXPECT_EQ(TeskComponent_get_array_var_upper_bound(TeskSpec_get_component(spec, atom("Cell_2")),
                                                    atom("p")),
            2);
}

TEST_F(KyvInstantiationTest, ParametersWithoutValueAreReported) {
  // Nothing gives a.N a value. Full compilation rejects that and returns null, naming the
  // parameter and its type rather than the instance.
  EXPECT_EQ(compile(system_with("  SUB a : Cell;\n  CONNECTION o := a.p[0];\n"
                                "  CONTRACT k REFINEDBY a.kt;\n")),
            nullptr);
  EXPECT_EQ(errors(),
            "Error: the following parameter were not instantiated:\nparameter: 'N', comptype: "
            "'Cell'\n");
}

TEST_F(KyvInstantiationTest, AssignmentsAndConnectionsMustNotBothGiveAValue) {
  const std::string kyv = system_with(
      "  SUB a : Cell; SUB b : Cell;\n  CONNECTION a.N := 1;\n"
      "  CONNECTION o := a.p[0] & b.p[1];\n  CONTRACT k REFINEDBY a.kt, b.kt;\n");
  ASSERT_TRUE(instantiate(kyv, "b.N = 2")) << errors();
  EXPECT_EQ(type_of("b"), "Cell_1");
  // Both sources give a.N the value 1, and it is still an error: having two sources is refused,
  // not only a conflict between them.
  EXPECT_FALSE(instantiate(kyv, "b.N = 2, a.N = 1"));
  EXPECT_EQ(errors(), "Error: parameter 'a.N' already assigned with connections\n");
}

}  // namespace
