// The safety-layer environment with a model read into a hierarchy (not
// flattened) and a fault-extension library parsed into maps, for the tests
// of the fault-extension package.
#ifndef TESTS_UNIT_FENK_CORE_FE_FE_ENV_H
#define TESTS_UNIT_FENK_CORE_FE_FE_ENV_H

#include <string>

#include "fenk/core/fe/FeCc.h"
#include "fenk/core/fe/FeMaps.h"
#include "fenk/core/fe/FeUtils.h"
#include "fenk/core/fe/fe.h"
#include "fenk/core/sa/saUtils.h"
#include "korvu/core/compile/compileHrc.h"
#include "korvu/core/hrc/HrcNode.h"
#include "korvu/core/utils/UStringMgr.h"
#include "korvu/core/utils/utils_env.h"
#include "tests/unit/fenk/core/sa/sa_env.h"

class FeEnvTest : public SaEnvTest {
 protected:
  void TearDown() override {
    for (FMPredicate_ptr p : preds) FMPredicate_destroy(p);
    fe_utils_clear_master_cc(&master);
    FeMaps_destroy(maps);
    if (root != nullptr) HrcNode_destroy_recur(root);
    SaEnvTest::TearDown();
  }

  UStringMgr_ptr strings() { return utils_env_string_mgr(env); }
  string_ptr s(const char* text) { return UStringMgr_find_string(strings(), text); }

  // The maps of a library text; null when it does not parse.
  FeMaps_ptr library(const std::string& xml) {
    FeLibDoc_ptr doc = FeLibDoc_create(write("lib.xml", xml).c_str());
    if (doc == nullptr) return nullptr;
    FeMaps_destroy(maps);
    maps = FeMaps_create(doc, strings(), node_env_streams(env), opts);
    return maps;
  }

  // Reads the model into `root`; false when it does not parse.
  bool hierarchy(const std::string& smv) {
    int status = 1;
    ErrorMgr_protect(node_env_error_mgr(env), [&] {
      status = Parser_ReadSMVFromFile(env, write("nominal.smv", smv).c_str());
    });
    if (status != 0) return false;
    return ErrorMgr_protect(node_env_error_mgr(env), [&] {
      root = Compile_hrc_from_parse_tree(env, node_env_node_mgr(env),
                                         cdr(get_var_from_string(env, "main")),
                                         Parser_get_parsed_tree(env));
    });
  }

  // Extends the hierarchy with the maps and adds the common causes; false
  // when an error stopped it.
  bool extend() {
    return ErrorMgr_protect(node_env_error_mgr(env), [&] {
      preds = Fe_extend_all_nominal_hrcs(env, root, maps, &extended);
      Fe_construct_master_cc_hrc(env, root, maps, extended, &master, &causes);
      FMPredicates rewritten =
          Fe_construct_fault_mode_preds(env, root, maps, preds, master, causes);
      for (FMPredicate_ptr p : preds) FMPredicate_destroy(p);
      preds = rewritten;
    });
  }

  std::string pred_names() {
    std::string text;
    for (FMPredicate_ptr p : preds)
      text += (text.empty() ? "" : " ") + my_sprint_node(env, FMPredicate_get_pred(p));
    return text;
  }

  FeMaps_ptr maps = nullptr;
  HrcNode_ptr root = nullptr;
  FMPredicates preds;
  FeExtendedInstances extended;
  FeMasterCcTable master;
  FePredCauses causes;
};

#endif
