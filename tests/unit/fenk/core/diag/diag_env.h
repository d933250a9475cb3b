// The safety-layer environment with a model read and, on request, its twin
// plant built, for the tests of the diagnosability package.
#ifndef TESTS_UNIT_FENK_CORE_DIAG_DIAG_ENV_H
#define TESTS_UNIT_FENK_CORE_DIAG_DIAG_ENV_H

#include <string>

#include "fenk/core/diag/DiagCondition.h"
#include "fenk/core/diag/DiagObservable.h"
#include "fenk/core/diag/diag.h"
#include "fenk/core/diag/diagConditionsFile.h"
#include "fenk/core/diag/diagTwinPlant.h"
#include "fenk/core/diag/diagUtils.h"
#include "fenk/core/sa/saUtils.h"
#include "korvu/core/compile/compileUtil.h"
#include "korvu/core/node/node_kinds.h"
#include "tests/unit/fenk/core/sa/sa_env.h"

// A latching fault f raises the observable alarm one step later.
inline const char* const kLatchModel =
    "MODULE main\n"
    "IVAR fail : boolean;\n"
    "VAR f : boolean; alarm : boolean; n : 0..3;\n"
    "FROZENVAR k : boolean;\n"
    "DEFINE d := alarm; di := fail;\n"
    "ASSIGN init(f) := FALSE; next(f) := f | fail;\n"
    "  init(alarm) := FALSE; next(alarm) := f;\n";

class DiagEnvTest : public SaEnvTest {
 protected:
  NodeMgr_ptr nodes() { return node_env_node_mgr(env); }
  node_ptr atom(const char* text) { return sym_intern(env, text); }
  // The dotted name of a text built node by node.
  node_ptr name(const std::string& text) {
    node_ptr n = nullptr;
    size_t start = 0;
    while (true) {
      const size_t dot = text.find('.', start);
      n = NodeMgr_find_node(
          nodes(), DOT, n,
          atom(text.substr(start, dot == std::string::npos ? dot : dot - start).c_str()));
      if (dot == std::string::npos) return n;
      start = dot + 1;
    }
  }
  std::string str(node_ptr n) { return n == nullptr ? "<none>" : my_sprint_node(env, n); }

  // Reads the model; false when it does not parse.
  bool read(const std::string& smv) {
    set_input_file(opts, write("model.smv", smv).c_str());
    int status = 1;
    return ErrorMgr_protect(node_env_error_mgr(env),
                            [&] { status = Parser_read_model(env, nullptr); }) &&
           status == 0;
  }
  DiagTwinPlantParams* params() { return Diag_get_twin_plant_params(env); }
  // Sets the observables from a file text; false when it is refused.
  bool observe(const std::string& text) {
    Slist_ptr list = Diag_parseObservablesFile(env, write("obs.txt", text).c_str(), false);
    if (list == nullptr) return false;
    Diag_Observable_destroy_list(params()->observables);
    params()->observables = list;
    return true;
  }
  // Builds the twin plant as the driver does, recording the outcome.
  int build() {
    if (!preconditions_for_BTP_are_met(env)) return 1;
    const int status = Diag_build_twin_plant(env);
    DiagProgress* progress = Diag_get_progress(env);
    if (status == 0) {
      progress->twin_plant_built = true;
    } else if (cmp_struct_get_flatten_hrc(Compile_get_state(env))) {
      progress->twin_plant_failed = true;
    }
    return status;
  }
};

#endif
