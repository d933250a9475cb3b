// Contract models built as compilation files their declarations, for the
// tests of instantiation: component types with parameters, guarded and
// array-sized ports, subcomponents and connections, and an instantiator over
// them.
#ifndef TESTS_UNIT_TESK_CORE_PARAM_PARAM_SPEC_ENV_H
#define TESTS_UNIT_TESK_CORE_PARAM_PARAM_SPEC_ENV_H

#include <string>
#include <vector>

#include "korvu/core/node/node_env.h"
#include "korvu/core/set/Set.h"
#include "tesk/core/TeskSpec.h"
#include "tesk/core/param/TeskInstantiator.h"
#include "tesk/core/param/TeskParamFileHandler.h"
#include "tesk/core/parser/TeskParser.h"
#include "tesk/core/walkers/PrinterTesk.h"
#include "tests/unit/tesk/core/tesk_test_env.h"

class ParamSpecTest : public TeskTest {
 protected:
  // Messages print contract-language nodes (connections, iterative
  // operators) with the contract printer.
  void SetUp() override {
    TeskTest::SetUp();
    MasterNodeWalker_register_walker(MASTER_NODE_WALKER(node_env_wff_printer(env)),
                                     NODE_WALKER(PrinterTesk_create(env)));
  }
  void TearDown() override {
    if (instantiator != nullptr) {
      TeskInstantiator_destroy(instantiator);
    } else if (spec != nullptr) {
      TeskSpec_destroy(spec);
    }
    instantiator = nullptr;
    spec = nullptr;
    TeskTest::TearDown();
  }

  TeskComponent_ptr add_type(const char* name, bool system = false) {
    if (spec == nullptr) spec = TeskSpec_create(env);
    TeskComponent_ptr c = component(name);
    TeskSpec_add_component(spec, c);
    if (system) TeskSpec_set_system(spec, c);
    return c;
  }
  void declare_parameter(TeskComponent_ptr c, const char* name) {
    node_ptr decl = parameter(name, integer());
    TeskComponent_declare_symbol(c, decl);
    TeskComponent_declare_interface_var(c, decl);
  }
  void declare_port(TeskComponent_ptr c, node_ptr directed) {
    TeskComponent_declare_symbol(c, cdr(directed));
    TeskComponent_declare_interface_var(c, directed);
  }
  // A port or parameter that exists where the guard holds, or whose array
  // size is a parameter.
  node_ptr add_param_port(TeskComponent_ptr c, node_ptr decl, node_ptr guard) {
    TeskComponent_declare_symbol(c, node_get_type(decl) == TESK_DIRECTED_PORT ? cdr(decl) : decl);
    node_ptr guarded = node(TESK_PARAM_PORT, decl, guard);
    TeskComponent_add_param_port(c, guarded);
    return guarded;
  }
  void add_sub(TeskComponent_ptr c, const char* instance, const char* type) {
    TeskComponent_declare_sub(c, sub(instance, type));
  }
  void connect(TeskComponent_ptr c, node_ptr target, node_ptr source) {
    TeskComponent_add_connection(c, fresh(TESK_CONNECTION, target, source));
  }
  // array size of element
  node_ptr sized(node_ptr size, node_ptr element) {
    return node(ARRAY_TYPE, node(TWODOTS, num(0), size), element);
  }
  // A formula as the kyv reader builds it; null when it does not parse.
  node_ptr formula(const std::string& text) {
    node_ptr result = nullptr;
    ok([&] {
      node_ptr parsed = nullptr;
      if (TeskParser_ReadKYVFromString(env, text.c_str(), true, &parsed) == 0) result = parsed;
    });
    return result;
  }

  // Instantiates the contract model with the assignments of the text; false
  // when an error unwound (the instantiator is then gone).
  bool instantiate(const std::string& assignments = "") {
    return ok([&] {
      TeskParamFileHandler_ptr handler = nullptr;
      if (assignments.empty()) {
        handler = TeskParamFileHandler_create(env, nullptr);
      } else {
        node_ptr parsed = nullptr;
        ASSERT_EQ(TeskParser_ReadParamAssignmentsFromString(env, assignments.c_str(), &parsed), 0);
        handler = TeskParamFileHandler_create_from_cons(env, parsed);
      }
      instantiator = Tesk_Instantiate(spec, handler);
    });
  }

  // Starts the error stream afresh (the stream manager closes the old one).
  void clear_errors() {
    err = tmpfile();
    StreamMgr_set_error_stream(node_env_streams(env), err);
  }

  // The members of a set, printed, in set order.
  std::vector<std::string> members(Set_t set) {
    std::vector<std::string> texts;
    for (Set_Iterator_t it = Set_GetFirstIter(set); !Set_IsEndIter(it); it = Set_GetNextIter(it)) {
      texts.push_back(print(Set_GetMember(set, it)));
    }
    return texts;
  }

  TeskSpec_ptr spec = nullptr;
  TeskInstantiator_ptr instantiator = nullptr;
};

#endif
