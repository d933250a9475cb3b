// A tabri test environment that reads PSL properties from text.
#ifndef TESTS_UNIT_TABRI_CORE_SUGAR_SUGAR_PSL_ENV_H
#define TESTS_UNIT_TABRI_CORE_SUGAR_SUGAR_PSL_ENV_H

#include "korvu/core/node/node_env.h"
#include "korvu/core/parser/parser.h"
#include "unit/tabri/core/tabri_test_env.h"

class SugarPslEnv : public TabriTest {
 protected:
  // The property read from text, or null when it does not parse.
  node_ptr parse(const char* text) {
    node_ptr tree = nullptr;
    const char* argv[1] = {text};
    int status = 1;
    ErrorMgr_protect(node_env_error_mgr(env),
                     [&] { status = Parser_read_psl_from_string(env, 1, argv, &tree); });
    return status == 0 ? tree : nullptr;
  }
};

#endif
