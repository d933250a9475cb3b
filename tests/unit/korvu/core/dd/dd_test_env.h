// An environment with the expression services and the decision-diagram
// wrapper. Every test must leave no referenced node in the manager.
#ifndef TESTS_UNIT_KORVU_CORE_DD_DD_TEST_ENV_H
#define TESTS_UNIT_KORVU_CORE_DD_DD_TEST_ENV_H

#include "korvu/core/dd/VarsHandler.h"
#include "korvu/core/dd/dd.h"
#include "korvu/core/dd/dd_env.h"
#include "unit/korvu/core/wff/wff_test_env.h"

class DdTestEnv : public WffTestEnv {
 protected:
  void SetUp() override {
    WffTestEnv::SetUp();
    Dd_init(env);
    dd = dd_env_dd_mgr(env);
    handler = dd_env_vars_handler(env);
  }
  void TearDown() override {
    if (check_refs) {
      EXPECT_EQ(dd_checkzeroref(dd), 0) << "referenced nodes left";
    }
    Dd_quit(env);
    WffTestEnv::TearDown();
  }

  bdd_ptr var(int index) { return bdd_new_var_with_index(dd, index); }

  DDMgr_ptr dd = nullptr;
  VarsHandler_ptr handler = nullptr;
  bool check_refs = true;
};

#endif
