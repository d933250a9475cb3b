// Instantiation of parametric architectures: one instance type per distinct
// set of parameter values, values from connections and from assignments,
// and the connections they consume.
#include <string>
#include <vector>

#include "korvu/core/utils/Olist.h"
#include "korvu/core/utils/assoc.h"
#include "tesk/core/TeskSpec.h"
#include "tesk/core/param/TeskArchParamHandler.h"
#include "tesk/core/param/TeskInstantiator.h"
#include "tesk/core/param/TeskParamFileHandler.h"
#include "tesk/core/param/TeskParamUtil.h"
#include "tesk/core/parser/TeskParser.h"
#include "tests/unit/tesk/core/param/param_spec_env.h"

namespace {

// Checks how parameter values turn one parametric type into several instance types and which
// connections and assignments are used up on the way. Tests build T with sized_type(), whose port
// size makes N an architecture parameter, and place instances of it in a system S with
// system_with(). Values reach N through connections, through the assignment text given to
// instantiate(), or through a parameter of S. After instantiation the components are looked up in
// the spec again, and type_of() and component_names() show which types the instances ended up
// with.
class InstantiatorTest : public ParamSpecTest {
 protected:
  // T: PARAMETER N : integer; OUTPUT p : array N of boolean (N sizes the
  // port, so it is an architecture parameter).
  TeskComponent_ptr sized_type(const char* name) {
    TeskComponent_ptr t = add_type(name);
    declare_parameter(t, "N");
    add_param_port(t, port(TESK_DIRECTION_OUTPUT, "p", sized(atom("N"), boolean())), nullptr);
    return t;
  }
  // A system S with instances a, b, ... of T, each connected N := value.
  TeskComponent_ptr system_with(const std::vector<std::pair<const char*, node_ptr>>& instances) {
    TeskComponent_ptr s = add_type("S", true);
    for (const auto& [instance, value] : instances) {
      add_sub(s, instance, "T");
      // A null value leaves the instance without a connection for N, so its value has to come from
      // the assignments. The type T must be added by the test itself.
      if (value != nullptr) connect(s, dot(atom(instance), atom("N")), value);
    }
    return s;
  }
  std::string type_of(TeskComponent_ptr c, const char* instance) {
    return print(TeskComponent_get_sub_type_name(c, atom(instance)));
  }
  std::vector<std::string> component_names() {
    std::vector<std::string> names;
    OLIST_FOREACH(TeskSpec_get_component_list(spec), it) {
      names.push_back(print(TeskComponent_get_name(TESK_COMPONENT(Oiter_element(it)))));
    }
    return names;
  }
};

TEST_F(InstantiatorTest, DistinctValuesGiveNumberedTypesAndEqualValuesShareOne) {
  sized_type("T");
  // a comes first and keeps the name T for N = 1; b and c bring new values and get T_1 and T_2. d
  // repeats the value 2 and shares T_1, so four instances need three types.
  system_with({{"a", num(1)}, {"b", num(2)}, {"c", num(3)}, {"d", num(2)}});
  ASSERT_TRUE(instantiate()) << errors();

  TeskComponent_ptr s = TeskSpec_get_system(spec);
  EXPECT_EQ(print(TeskComponent_get_name(s)), "S");
  EXPECT_EQ(type_of(s, "a"), "T");
  EXPECT_EQ(type_of(s, "b"), "T_1");
  EXPECT_EQ(type_of(s, "c"), "T_2");
  EXPECT_EQ(type_of(s, "d"), "T_1");
  EXPECT_EQ(component_names(), (std::vector<std::string>{"S", "T", "T_1", "T_2"}));
  const std::pair<const char*, int> sizes[] = {{"T", 1}, {"T_1", 2}, {"T_2", 3}};
  for (const auto& [name, n] : sizes) {
    TeskComponent_ptr t = TeskSpec_get_component(spec, atom(name));
    ASSERT_NE(t, nullptr) << name;
    EXPECT_EQ(TeskComponent_get_arch_parameter_value(t, atom("N")), num(n)) << name;
    // The port's indices start at 0, so N = 3 gives an upper bound of 2.
    EXPECT_EQ(TeskComponent_get_array_var_upper_bound(t, atom("p")), n - 1) << name;
    EXPECT_EQ(TeskComponent_get_original_name(t), atom("T")) << name;
  }
  // The constants were consumed as values.
  EXPECT_EQ(Olist_get_size(TeskComponent_get_connection_list(s)), 0);
}

TEST_F(InstantiatorTest, SpecificationWithoutArchitectureParametersKeepsItsTypesAndConnections) {
  TeskComponent_ptr t = add_type("T");
  declare_parameter(t, "M");  // sizes nothing: not an architecture parameter
  TeskComponent_ptr s = add_type("S", true);
  add_sub(s, "a", "T");
  add_sub(s, "b", "T");
  // Since M sizes nothing, a and b can share T although only a has a value for it. The connection
  // stays as an ordinary one, and b.M is not reported as lacking a value.
  connect(s, dot(atom("a"), atom("M")), num(5));
  ASSERT_TRUE(instantiate()) << errors();

  EXPECT_EQ(component_names(), (std::vector<std::string>{"S", "T"}));
  s = TeskSpec_get_system(spec);
  EXPECT_EQ(type_of(s, "a"), "T");
  EXPECT_EQ(type_of(s, "b"), "T");
  ASSERT_EQ(Olist_get_size(TeskComponent_get_connection_list(s)), 1);
  Set_t missing = TeskArchParamHandler_get_non_instantiated_parameters(instantiator);
  EXPECT_TRUE(Set_IsEmpty(missing));
  Set_ReleaseSet(missing);
}

TEST_F(InstantiatorTest, ParentParameterFeedingAnArchitectureParameterStaysUnresolvedWithoutValue) {
  sized_type("T");
  TeskComponent_ptr s = system_with({{"a", atom("K")}});
  declare_parameter(s, "K");
  ASSERT_TRUE(instantiate()) << errors();

  // K sizes nothing in S itself; it becomes an architecture parameter because it feeds a.N.
  EXPECT_TRUE(TeskArchParamHandler_is_an_arch_parameter(instantiator, TeskSpec_get_system(spec),
                                                        atom("K")));
  // The connection is kept and a.N is not required from the assignments.
  EXPECT_EQ(Olist_get_size(TeskComponent_get_connection_list(TeskSpec_get_system(spec))), 1);
  EXPECT_EQ(members(TeskParamFileHandler_get_not_required_parameters(
                TeskInstantiator_get_param_file_handler(instantiator))),
            std::vector<std::string>{"a.N"});
  Set_t missing = TeskArchParamHandler_get_non_instantiated_parameters(instantiator);
  // Without a value for K neither parameter can be settled, and both are listed by type name: T.N,
  // not a.N. The caller releases the returned set.
  EXPECT_EQ(members(missing), (std::vector<std::string>{"S.K", "T.N"}));
  Set_ReleaseSet(missing);
}

TEST_F(InstantiatorTest, AssignmentsGiveValuesDownTheInstanceTree) {
  sized_type("T");
  TeskComponent_ptr s = system_with({{"a", atom("K")}, {"b", nullptr}});
  declare_parameter(s, "K");
  // K = 4 reaches a.N through the connection, while b.N = 2 is given directly. a is settled first
  // and keeps T, b gets T_1, and no assignment is left unused.
  ASSERT_TRUE(instantiate("K = 4, b.N = 2")) << errors();

  s = TeskSpec_get_system(spec);
  EXPECT_EQ(TeskComponent_get_arch_parameter_value(s, atom("K")), num(4));
  EXPECT_EQ(type_of(s, "a"), "T");
  EXPECT_EQ(type_of(s, "b"), "T_1");
  EXPECT_EQ(
      TeskComponent_get_arch_parameter_value(TeskSpec_get_component(spec, atom("T")), atom("N")),
      num(4));
  Set_t unused =
      TeskParamFileHandler_get_unused_params(TeskInstantiator_get_param_file_handler(instantiator));
  EXPECT_TRUE(Set_IsEmpty(unused));
  Set_ReleaseSet(unused);
}

TEST_F(InstantiatorTest, ParameterGivenByAssignmentAndConnectionIsAnError) {
  sized_type("T");
  system_with({{"a", num(1)}});
  EXPECT_FALSE(instantiate("a.N = 2"));
  EXPECT_EQ(errors(), "Error: parameter 'a.N' already assigned with connections\n");
  // A failed run leaves no instantiator in the fixture, so nothing may be read from it after this
  // point.
  EXPECT_EQ(instantiator, nullptr);
  // The contract model is left to the caller, untouched at its root.
  EXPECT_EQ(print(TeskComponent_get_name(TeskSpec_get_system(spec))), "S");
}

TEST_F(InstantiatorTest, UniqueAssignmentIgnoresOrderEmptyContextsAndOtherParameters) {
  TeskComponent_ptr t = sized_type("T");
  declare_parameter(t, "W");
  add_param_port(t, port(TESK_DIRECTION_INPUT, "q", sized(atom("W"), boolean())), nullptr);
  declare_parameter(t, "M");
  system_with({});
  ASSERT_TRUE(instantiate()) << errors();
  auto eq = [&](node_ptr name, int value) { return node(EQDEF, name, num(value)); };
  auto list = [&](std::vector<node_ptr> items) {
    node_ptr l = nullptr;
    // Each step puts an item in front of the list, so the items are walked backwards to keep their
    // given order.
    for (auto it = items.rbegin(); it != items.rend(); ++it) l = node(CONS, *it, l);
    return l;
  };
  t = TeskSpec_get_component(spec, atom("T"));
  // M sizes nothing and is dropped, and a W with a null context counts as plain W. Both calls
  // therefore return the very same node, with W before N whatever the input order. With M alone
  // nothing remains and the result is null.
  node_ptr a = TeskParamUtil_get_unique_assignment(
      instantiator, t, list({eq(atom("N"), 1), eq(atom("W"), 2), eq(atom("M"), 3)}));
  node_ptr b = TeskParamUtil_get_unique_assignment(
      instantiator, t, list({eq(atom("M"), 3), eq(dot(nullptr, atom("W")), 2), eq(atom("N"), 1)}));
  EXPECT_EQ(a, b);
  EXPECT_EQ(a, list({eq(atom("W"), 2), eq(atom("N"), 1)}));
  EXPECT_EQ(TeskParamUtil_get_unique_assignment(instantiator, t, list({eq(atom("M"), 3)})),
            nullptr);
  EXPECT_EQ(TeskParamUtil_get_unique_assignment(instantiator, t, nullptr), nullptr);
}

}  // namespace
