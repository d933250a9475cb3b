// Synchronisation nodes and vectors for the tests of the process networks
// and their matrix.
#ifndef TESTS_UNIT_SENVIL_CORE_NETWORK_NETWORK_ENV_H
#define TESTS_UNIT_SENVIL_CORE_NETWORK_NETWORK_ENV_H

#include <map>
#include <set>
#include <string>
#include <vector>

#include "korvu/core/compile/compile.h"
#include "korvu/core/compile/compileUtil.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/node/printers/MasterPrinter.h"
#include "korvu/core/utils/Olist.h"
#include "korvu/core/utils/Tuples.h"
#include "korvu/core/utils/util.h"
#include "korvu/core/wff/ExprMgr.h"
#include "korvu/core/wff/wff_env.h"
#include "senvil/core/utils/SenvilExpr.h"
#include "senvil/core/utils/senvilFlagsUtils.h"
#include "senvil/core/utils/senvilUtils.h"
#include "tests/unit/senvil/core/parser/zemo_env.h"

// Builds the inputs that network tests need and turns synchronisation vectors back into values
// that can be compared. Tests write processes and events as plain strings, and the helpers intern
// them through the environment that the base fixture creates, so nothing here works before SetUp
// has run. Synchronisations are made from bare atoms, while proc and dot give the flattened names.
// On the way back, read_vectors copies a list of vectors into standard maps and sets and then
// frees the list.
class NetworkEnvTest : public ZemoEnvTest {
 protected:
  // A vector as process -> the conjuncts of its condition.
  using Vector = std::map<node_ptr, std::set<node_ptr>>;

  void SetUp() override {
    ZemoEnvTest::SetUp();
    // The manager is fetched from the environment, so this has to come after the base fixture has
    // created it.
    em = wff_env_expr_mgr(env);
  }
  node_ptr atom(const std::string& text) { return sym_intern(env, text.c_str()); }
  // A process (a top-level instance) and one of its variables, as the
  // flattener names them.
  node_ptr proc(const std::string& name) {
    return CompileFlatten_concat_contexts(env, nullptr, atom(name));
  }
  node_ptr dot(const std::string& process, const std::string& name) {
    return CompileFlatten_concat_contexts(env, proc(process), atom(name));
  }
  node_ptr pair(node_ptr a, node_ptr b) {
    return NodeMgr_find_node(node_env_node_mgr(env), CONS, a, b);
  }
  node_ptr strong(const std::string& p, const std::string& e1, const std::string& q,
                  const std::string& e2, node_ptr condition = nullptr) {
    // Callers write process, event, process, event, but the expression takes both processes first
    // and then both events.
    return senvil_expr_sync(env, atom(p), atom(q), atom(e1), atom(e2), condition);
  }
  node_ptr weak(const std::string& p, const std::string& e1, node_ptr g1, const std::string& q,
                const std::string& e2, node_ptr g2) {
    node_ptr can_do = senvil_expr_can_do_elem(env, atom(e1), atom(e2), g1, g2);
    return senvil_expr_weak_sync(env, atom(p), atom(q), can_do, nullptr);
  }
  std::string printed(node_ptr n) {
    char* text = sprint_node(node_env_wff_printer(env), n);
    std::string s = text;
    // The printer hands over an allocated string, so it is copied before being freed.
    FREE(text);
    return s;
  }
  node_ptr event_is(node_ptr process, node_ptr value) {
    return ExprMgr_equal(em, sen_vil_utils_get_event_var(env, process), value, nullptr);
  }

  // Consumes the vectors.
  std::vector<Vector> read_vectors(Olist_ptr vectors) {
    std::vector<Vector> out;
    for (Oiter v = Olist_first(vectors); !Oiter_is_end(v); v = Oiter_next(v)) {
      Vector vector;
      auto* list = static_cast<Olist_ptr>(Oiter_element(v));
      for (Oiter p = Olist_first(list); !Oiter_is_end(p); p = Oiter_next(p)) {
        auto* entry = static_cast<Pair_ptr>(Oiter_element(p));
        // Indexing creates the entry, so a process whose condition yields no conjuncts still
        // appears, with an empty set.
        std::set<node_ptr>& conjuncts = vector[static_cast<node_ptr>(Pair_get_first(entry))];
        SenvilExprIter_ptr it =
            SenvilExprIter_create(static_cast<node_ptr>(Pair_get_second(entry)));
        for (; !SenvilExprIter_is_empty(it); SenvilExprIter_next(it))
          conjuncts.insert(SenvilExprIter_get_expr(it));
        SenvilExprIter_destroy(it);
      }
      out.push_back(vector);
    }
    // The lists can go now because the result has its own containers holding the node pointers.
    sen_vil_utils_destroy_sync_vector(vectors);
    return out;
  }

  ExprMgr_ptr em = nullptr;
};

#endif
