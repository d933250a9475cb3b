// The definition of a component instance: parametric ports, subcomponents,
// connections, contracts and refinements turned into plain ones where the
// values of the architecture parameters decide them.
#include <string>
#include <vector>

#include "korvu/core/utils/Olist.h"
#include "tesk/core/TeskContract.h"
#include "tesk/core/param/IterationBound.h"
#include "tesk/core/param/ParamTeskConnection.h"
#include "tesk/core/param/ParamTeskContract.h"
#include "tesk/core/param/TeskParamCompDefiner.h"
#include "tests/unit/tesk/core/param/param_spec_env.h"

namespace {

// Builds a parametric system component by hand, instantiates it with values for its architecture
// parameters and compares the plain connections, contracts, refinements, ports and subcomponents
// that result. SetUp declares C with N, M and a set of ports; the helpers then add parametric
// items to c before instantiate() is called. Results are read through system(), since
// instantiation replaces the type that c points to. The tests that call instantiate() give no
// value to M, so a guard or range that depends on M stays undecided. Errors and warnings are
// compared as whole texts, line numbers included.
class DefinerTest : public ParamSpecTest {
 protected:
  // The system C with the architecture parameters N and M, and the ports
  // the connections and contracts below use.
  void SetUp() override {
    ParamSpecTest::SetUp();
    c = add_type("C", true);
    declare_parameter(c, "N");
    declare_parameter(c, "M");
    for (const char* name : {"x", "y"}) {
      declare_port(c, port(TESK_DIRECTION_OUTPUT, name, sized(num(2), sized(num(2), boolean()))));
    }
    for (const char* name : {"z", "w", "v", "p"}) {
      declare_port(c, port(TESK_DIRECTION_OUTPUT, name, sized(num(2), boolean())));
    }
    for (const char* name : {"a", "q"})
      declare_port(c, port(TESK_DIRECTION_INPUT, name, boolean()));
  }
  TeskComponent_ptr system() { return TeskSpec_get_system(spec); }
  // lo <= i < hi, the lower relation at the line.
  node_ptr range(node_ptr lo, const char* i, node_ptr hi, int line = 1) {
    // The range is half open: lo 0 and hi 3 give 0, 1 and 2. The line goes on the lower relation
    // because the warning about an empty range reports that one.
    return node(CONS, fresh(LE, lo, atom(i), line), node(LT, atom(i), hi));
  }
  void param_connection(node_ptr left, node_ptr right, node_ptr guard,
                        std::vector<node_ptr> ranges) {
    // The order of the ranges matters: the first one is the outer loop and the last one runs
    // fastest. The list is handed to the connection and not destroyed here.
    Olist_ptr list = Olist_create();
    for (node_ptr r : ranges) Olist_append(list, r);
    TeskComponent_add_param_connection(c,
                                       ParamTeskConnection_create(env, left, right, guard, list));
  }
  ParamTeskContract_ptr param_contract(const char* name, const char* index, node_ptr guarantee,
                                       node_ptr guard, node_ptr range) {
    ParamTeskContract_ptr k = ParamTeskContract_create(
        env, name_at(name, 9), index != nullptr ? atom(index) : nullptr, formula("TRUE"), guarantee,
        guard, range != nullptr ? IterationBound_create(env, range) : nullptr);
    TeskComponent_add_param_contract(c, k);
    return k;
  }
  std::vector<std::string> connections(TeskComponent_ptr comp) {
    std::vector<std::string> texts;
    OLIST_FOREACH(TeskComponent_get_connection_list(comp), it) {
      auto* conn = static_cast<node_ptr>(Oiter_element(it));
      texts.push_back(print(car(conn)) + " := " + print(cdr(conn)));
    }
    return texts;
  }
  std::vector<std::string> param_connections(TeskComponent_ptr comp) {
    std::vector<std::string> texts;
    OLIST_FOREACH(TeskComponent_get_param_connections(comp), it) {
      auto* conn = PARAM_TESK_CONNECTION(Oiter_element(it));
      // Connections that were already turned into plain ones remain in this list and are only
      // marked as instantiated. Skipping them leaves those still waiting for a value.
      if (TeskComponent_is_param_connection_instantiated(comp, conn)) continue;
      texts.push_back(print(ParamTeskConnection_get_left_side(conn)) + " if " +
                      print(ParamTeskConnection_get_guard(conn)));
    }
    return texts;
  }

  TeskComponent_ptr c = nullptr;
};

TEST_F(DefinerTest, RangesExpandWithTheLastRangeFastestAndEmptyRangesGiveNothing) {
  // With N = 2, i takes 0 and 1 while j takes 0, 1 and 2, so six connections come out with j
  // changing fastest. The right side swaps the indices, which would expose a mix-up between the
  // two iterators.
  param_connection(formula("x[i][j]"), formula("y[j][i]"), nullptr,
                   {range(num(0), "i", atom("N")), range(num(0), "j", num(3))});
  // With N = 2 this range reads 2 <= i < 2 and is empty. It adds no connection and draws a
  // warning, yet the connection counts as instantiated, so param_connections() does not list it.
  param_connection(formula("z[i]"), formula("TRUE"), nullptr, {range(atom("N"), "i", num(2), 7)});
  ASSERT_TRUE(instantiate("N = 2")) << errors();
  EXPECT_EQ(
      connections(system()),
      (std::vector<std::string>{"x[0][0] := y[0][0]", "x[0][1] := y[1][0]", "x[0][2] := y[2][0]",
                                "x[1][0] := y[0][1]", "x[1][1] := y[1][1]", "x[1][2] := y[2][1]"}));
  EXPECT_TRUE(param_connections(system()).empty());
  EXPECT_EQ(errors(),
            "Warning at line 7:\niterator 'i' has lower bound equal 2, which is equal to the upper "
            "bound.\n");
}

TEST_F(DefinerTest, FirstUndecidedGuardKeepsEveryLaterCombinationParametric) {
  // For i = 0 the guard reduces to M > 0, which cannot be decided. For i = 1 it is true, but w[1]
  // still stays parametric because an earlier combination was left open.
  param_connection(formula("w[i]"), formula("TRUE"), formula("i = 1 | M > 0"),
                   {range(num(0), "i", atom("N"))});
  // Here each guard can be decided: i = 0 gives false and is dropped, i = 1 gives true and becomes
  // a plain connection.
  param_connection(formula("v[i]"), formula("TRUE"), formula("i = 1"),
                   {range(num(0), "i", atom("N"))});
  ASSERT_TRUE(instantiate("N = 2")) << errors();
  EXPECT_EQ(connections(system()), std::vector<std::string>{"v[1] := TRUE"});
  EXPECT_EQ(param_connections(system()),
            (std::vector<std::string>{"w[0] if M > 0", "w[1] if TRUE"}));
}

TEST_F(DefinerTest, ContractsAreReplicatedOverTheirRangeAndDroppedByFalseGuards) {
  // With N = 2, k becomes k[0] and k[1], g is dropped since 2 > 5 is false, and h is kept since 2
  // < 5 holds. The range of u ends at M, which has no value, so u stays parametric.
  param_contract("k", "i", formula("p[i]"), nullptr, range(num(0), "i", atom("N")));
  param_contract("g", nullptr, formula("q"), formula("N > 5"), nullptr);
  param_contract("h", nullptr, formula("q"), formula("N < 5"), nullptr);
  param_contract("u", "i", formula("p[i]"), nullptr, range(num(0), "i", atom("M")));
  ASSERT_TRUE(instantiate("N = 2")) << errors();
  std::vector<std::string> plain;
  OLIST_FOREACH(TeskComponent_get_contract_list(system()), it) {
    auto* k = TESK_CONTRACT(Oiter_element(it));
    plain.push_back(print(TeskContract_get_id(k)) + ": " + print(TeskContract_get_guarantee(k)));
  }
  EXPECT_EQ(plain, (std::vector<std::string>{"k[0]: p[0]", "k[1]: p[1]", "h: q"}));
  // g counts as instantiated although it produced no contract: the mark means that the guard and
  // range were decided, not that something came out.
  for (const char* name : {"k", "g", "h"}) {
    EXPECT_TRUE(TeskComponent_is_param_contract_instantiated(system(), atom(name))) << name;
  }
  EXPECT_FALSE(TeskComponent_is_param_contract_instantiated(system(), atom("u")));
}

TEST_F(DefinerTest, ContractInstanceNamedLikeAContractIsADuplicate) {
  TeskContract_ptr k1 = TeskContract_create(env);
  // This plain contract already has the name the replicated k gives its second instance. The range
  // 0 <= i < 3 needs no parameter, so k[0], k[1] and k[2] are due even though instantiate() gets
  // no values, and k[1] collides.
  TeskContract_set_id(k1, node(ARRAY, atom("k"), num(1)));
  TeskContract_set_assumption(k1, formula("TRUE"));
  TeskContract_set_guarantee(k1, formula("TRUE"));
  TeskComponent_add_contract(c, k1);
  param_contract("k", "i", formula("p[i]"), nullptr, range(num(0), "i", num(3)));
  EXPECT_FALSE(instantiate());
  EXPECT_EQ(errors(), "Error at line 9: duplicated declaration of k[1]\n");
}

TEST_F(DefinerTest, RefinementsFollowTheirGuardsAndRanges) {
  auto head = [&](ParamTeskContract_ptr k) { return ParamTeskContract_get_header_node(k); };
  auto refiners = [&](std::vector<node_ptr> items) {
    Set_t set = Set_MakeEmpty();
    for (node_ptr i : items) set = Set_AddMember(set, tesk_normalize(env, i));
    return set;
  };
  // This guard belongs to a single refining element and is separate from the guard of the contract
  // being refined. A false one drops the element, a true one leaves the element without its guard.
  auto guarded = [&](const char* ref, const char* guard) {
    return node(TESK_PARAM_REFINEDBY_BODY, node(CONS, formula(ref), formula(guard)), nullptr);
  };
  // The refined-by elements name real instances: the declaration check run
  // on each instantiated level refuses an element over an unknown instance.
  TeskComponent_ptr t = add_type("T");
  TeskContract_ptr tc = TeskContract_create(env);
  TeskContract_set_id(tc, atom("c"));
  TeskContract_set_assumption(tc, formula("TRUE"));
  TeskContract_set_guarantee(tc, formula("TRUE"));
  TeskComponent_add_contract(t, tc);
  // The pair names the array s and its element type T, and the size comes from N. With N = 2 the
  // subcomponents are s[0] and s[1], which the refinement of r needs.
  node_ptr array_decl =
      fresh(TESK_SUB_ARRAY, node(CONS, atom("s"), atom("T")), sized(atom("N"), boolean()));
  node_ptr entry = fresh(TESK_PARAM_SUB, array_decl, nullptr);
  // The same entry node goes into both the ordered list and the map by name, so that the two
  // describe one declaration.
  Olist_append(TeskComponent_get_param_sub_list(c), entry);
  insert_assoc(TeskComponent_get_param_sub_assoc(c), atom("s"), entry);
  add_sub(c, "ua", "T");
  add_sub(c, "ub", "T");
  ParamTeskContract_ptr r =
      param_contract("r", "i", formula("p[i]"), nullptr, range(num(0), "i", atom("N")));
  ParamTeskContract_ptr g = param_contract("g", nullptr, formula("q"), formula("N > 5"), nullptr);
  ParamTeskContract_ptr h =
      param_contract("h", "i", formula("p[i]"), nullptr, range(num(0), "i", atom("M")));
  ParamTeskContract_ptr m =
      param_contract("m", "i", formula("p[i]"), nullptr, range(num(0), "i", atom("M")));
  // Four cases at N = 2: r is replicated and each instance refers to its own s[i]; g falls with
  // its false guard; h and m stay open over M, where the guard of h's only element is false and
  // that of m's is true.
  TeskComponent_add_param_refinedby(c, head(r), refiners({formula("s[i].c")}));
  TeskComponent_add_param_refinedby(c, head(g), refiners({formula("ua.c")}));
  TeskComponent_add_param_refinedby(c, head(h), refiners({guarded("ua.c", "N > 5")}));
  TeskComponent_add_param_refinedby(c, head(m), refiners({guarded("ub.c", "N < 5")}));
  node_ptr g_head = head(g);  // the contracts go with the type instantiation replaces
  ASSERT_TRUE(instantiate("N = 2")) << errors();

  TeskComponent_ptr s = system();
  auto plain = [&](node_ptr name) {
    return members(static_cast<Set_t>(
        find_assoc(TeskComponent_get_refine_assoc(s), tesk_normalize(env, name))));
  };
  EXPECT_EQ(plain(formula("r[0]")), std::vector<std::string>{"s[0].c"});
  EXPECT_EQ(plain(formula("r[1]")), std::vector<std::string>{"s[1].c"});
  EXPECT_TRUE(plain(atom("g")).empty());
  EXPECT_TRUE(TeskComponent_is_param_refinedby_instantiated(s, g_head));
  // h keeps no element and disappears; m keeps its decided element.
  std::vector<std::string> open;
  for (node_ptr key : tesk_assoc_keys(TeskComponent_get_param_refine_assoc(s))) {
    if (TeskComponent_is_param_refinedby_instantiated(s, key)) continue;
    // Reading member 0 requires at least one element in an open refinement. That holds here
    // because h, whose only element is dropped, is not among the open ones.
    open.push_back(
        print(car(key)) + " by " +
        members(static_cast<Set_t>(find_assoc(TeskComponent_get_param_refine_assoc(s), key)))[0]);
  }
  EXPECT_EQ(open, std::vector<std::string>{"m by ub.c"});
}

TEST_F(DefinerTest, PortsExistWhereSizeAndGuardSay) {
  add_param_port(c, port(TESK_DIRECTION_OUTPUT, "e", sized(atom("N"), boolean()), 3), nullptr);
  add_param_port(c, port(TESK_DIRECTION_OUTPUT, "f", boolean()), formula("N > 1"));
  add_param_port(c, port(TESK_DIRECTION_INPUT, "g", boolean()), formula("N = 0"));
  ASSERT_TRUE(instantiate("N = 0")) << errors();
  EXPECT_EQ(errors(), "Warning at line 3:\nparam port array 'e' has size 0, it will be removed\n");
  TeskComponent_ptr s = system();
  EXPECT_FALSE(TeskComponent_is_symbol_declared(s, atom("e")));
  EXPECT_FALSE(TeskComponent_is_symbol_declared(s, atom("f")));
  EXPECT_TRUE(TeskComponent_is_input_symbol(s, atom("g")));
  // All three count as instantiated, including the two that left no port behind, because their
  // size or guard was decided.
  for (node_ptr port : {formula("e"), formula("f"), formula("g")}) {
    EXPECT_TRUE(TeskComponent_is_param_port_instantiated(s, TeskComponent_get_param_port(s, port)));
  }
}

TEST_F(DefinerTest, NegativePortSizeIsAnError) {
  add_param_port(c, port(TESK_DIRECTION_OUTPUT, "e", sized(formula("N - 3"), boolean()), 4),
                 nullptr);
  // N - 3 is -2 for N = 1. A negative size fails the instantiation, while a size of zero only
  // removes the port with a warning.
  EXPECT_FALSE(instantiate("N = 1"));
  EXPECT_EQ(errors(),
            "Error at line 4: cannot instantiate port array 'e' with size=-2, that is < 0\n");
}

TEST_F(DefinerTest, BrokenParameterAssumptionIsAnError) {
  // The assumption gets its own line, 6, because the error quotes it. N = 1 breaks N > 3, and the
  // whole instantiation fails.
  node_ptr assumption = fresh(GT, atom("N"), num(3), 6);
  TeskComponent_add_parameter_assumption(c, assumption);
  EXPECT_FALSE(instantiate("N = 1"));
  EXPECT_EQ(errors(),
            "Error: component instantiation does not respect parameter assumption 'N > 3' at line "
            "6\n");
}

TEST_F(DefinerTest, SubcomponentArraysOfKnownSizeAreDeclaredElementByElement) {
  add_type("T");
  node_ptr array_decl =
      fresh(TESK_SUB_ARRAY, node(CONS, atom("s"), atom("T")), sized(atom("N"), boolean()));
  node_ptr entry = fresh(TESK_PARAM_SUB, array_decl, nullptr);
  Olist_append(TeskComponent_get_param_sub_list(c), entry);
  insert_assoc(TeskComponent_get_param_sub_assoc(c), atom("s"), entry);
  ASSERT_TRUE(instantiate("N = 3")) << errors();
  std::vector<std::string> subs;
  OLIST_FOREACH(TeskComponent_get_sub_list(system()), it) {
    subs.push_back(print(car(static_cast<node_ptr>(Oiter_element(it)))));
  }
  EXPECT_EQ(subs, (std::vector<std::string>{"s[0]", "s[1]", "s[2]"}));
}

TEST_F(DefinerTest, DefinitionsAreCachedPerTypeAndValues) {
  add_param_port(c, port(TESK_DIRECTION_OUTPUT, "e", sized(atom("N"), boolean())), nullptr);
  add_param_port(c, port(TESK_DIRECTION_OUTPUT, "h", sized(atom("M"), boolean())), nullptr);
  // define_component is called directly here so that the returned pointers can be compared. The
  // instantiator is therefore set up by hand, and its file handler gets no assignments since the
  // values are passed with each call.
  instantiator = TeskInstantiator_create(spec, TeskParamFileHandler_create(env, nullptr));
  TeskInstantiator_preprocess_arch_parameters(instantiator);
  auto values = [&](int n, int m, bool n_first) {
    node_ptr a = node(EQDEF, atom("N"), num(n));
    node_ptr b = node(EQDEF, atom("M"), num(m));
    return n_first ? node(CONS, a, node(CONS, b, nullptr)) : node(CONS, b, node(CONS, a, nullptr));
  };
  TeskComponent_ptr first = nullptr;
  TeskComponent_ptr again = nullptr;
  TeskComponent_ptr other = nullptr;
  ASSERT_TRUE(ok([&] {
    first = TeskParamCompDefiner_define_component(instantiator, c, values(2, 3, true));
    again = TeskParamCompDefiner_define_component(instantiator, c, values(2, 3, false));
    other = TeskParamCompDefiner_define_component(instantiator, c, values(2, 4, true));
  })) << errors();
  // The same pointer must come back for N = 2, M = 3 whichever value is listed first, so the cache
  // cannot depend on list order. Changing M to 4 gives another component, whose h runs from 0 to
  // 3.
  EXPECT_EQ(first, again);
  EXPECT_NE(first, other);
  EXPECT_EQ(TeskComponent_get_array_var_upper_bound(other, atom("h")), 3);
}

}  // namespace
