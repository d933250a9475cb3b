/*
 * Provides the package's set-up and logging hooks, the check of one PSL property through a
 * BaPsl_Ba object, and a node counter for expressions. The check configures the object, runs it
 * with or without a generated automaton, and writes the verdict into the property. Logging is
 * filtered by the environment's verbosity level.
 */
#include "tabri/core/bapsl/BaPsl.h"

#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <unordered_map>

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/node/node.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/node/node_kinds.h"
#include "korvu/core/opt/opt.h"
#include "korvu/core/prob/prop/Prop.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/Logger.h"
#include "tabri/core/bapsl/BaPsl_Ba.h"

namespace {

const char kInitialized[] = "ba_psl_initialized";

void log_package(KorvuEnv_ptr env, const char* text) {
  if (get_verbose_level(node_env_options(env)) > 0) Logger_log(node_env_logger(env), "%s", text);
}

}  // namespace

void BaPsl_Init(KorvuEnv_ptr env) {
  log_package(env, "Initializing the BaPsl package... \n");
  KorvuEnv_set_flag(env, kInitialized, true);
}

void BaPsl_Reset(KorvuEnv_ptr env) {
  log_package(env, "Quitting the BaPsl package... \n");
  BaPsl_Init(env);
}

void BaPsl_Quit(KorvuEnv_ptr env) {
  log_package(env, "Quitting the BaPsl package... \n");
}

void BaPsl_Log(KorvuEnv_ptr env, int level, const char* fmt, ...) {
  const int verbose = get_verbose_level(node_env_options(env));
  // Returns before any formatting when the message's level is above the verbosity.
  if (verbose < level) return;
  char buffer[1002];
  va_list args;
  va_start(args, fmt);
  // Longer messages are cut to 1001 characters plus the terminator.
  vsnprintf(buffer, sizeof buffer, fmt, args);
  va_end(args);
  Logger_ptr logger = node_env_logger(env);
  // The time stamp depends on the verbosity, not on the message: a level 1 message is stamped too
  // once verbosity is 3.
  if (verbose >= 3) {
    char stamp[32];
    const time_t now = time(nullptr);
    struct tm local;
    localtime_r(&now, &local);
    strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S ", &local);
    Logger_log(logger, "%s%s", stamp, buffer);
  } else {
    // The finished text goes through "%s" so that percent signs in it are not read as a format
    // again.
    Logger_log(logger, "%s", buffer);
  }
}

void BaPsl_Log_entryexit(KorvuEnv_ptr env, const char* name, bool exiting, bool is_private) {
  BaPsl_Log(env, 3, "%s %s function %s\n", exiting ? "exiting" : "entering",
            is_private ? "private" : "public", name);
}

// The values are positional, so they must follow the declared order of the option fields when the
// struct changes.
void BaPslCheckPslSpecBaOpts_init(BaPslCheckPslSpecBaOpts* opts) {
  *opts = BaPslCheckPslSpecBaOpts{0, 0, true, false, false, false, false, false, false, false};
}

// Always returns 0; the outcome is found in the property's status.
int BaPsl_check_pslspec_ba(KorvuEnv_ptr env, Prop_ptr prop, const BaPslCheckPslSpecBaOpts* opts) {
  BaPsl_Ba_ptr ba = BaPsl_Ba_create(env);
  // The object goes whether the check ends or fails.
  struct Scope {
    BaPsl_Ba_ptr ba;
    ~Scope() { BaPsl_Ba_destroy(ba); }
  } scope{ba};
  BaPsl_Ba_set_psl_prop(ba, prop);
  // One non-zero timeout is enough to pass on both, including a zero one.
  if (opts->construction_timeout != 0 || opts->search_timeout != 0) {
    BaPsl_Ba_set_timeouts(ba, static_cast<unsigned>(opts->construction_timeout),
                          static_cast<unsigned>(opts->search_timeout));
  }
  if (!opts->universal) BaPsl_Ba_set_path_quantifier(ba, 0);
  int satisfiable;
  if (opts->noba) {
    satisfiable = BaPsl_Ba_check_noba(ba, opts->use_bdd, opts->date07, !opts->monolithic,
                                      opts->ltl_modules, opts->autlib);
  } else {
    BaPsl_Ba_generate_ba(ba);
    satisfiable = BaPsl_Ba_check(ba, opts->use_bdd, opts->feedback, opts->date07, !opts->monolithic,
                                 opts->ltl_modules, opts->autlib);
  }
  // A negative result carries no verdict and leaves the status unchanged. Result 1 gives
  // Prop_False under the universal quantifier and Prop_True under the existential one; result 0
  // gives the reverse.
  if (satisfiable >= 0) {
    // A satisfiable negation is a violation; under the existential
    // quantifier a satisfiable body is a witness.
    const bool holds = opts->universal ? satisfiable == 0 : satisfiable == 1;
    Prop_set_status(prop, holds ? Prop_True : Prop_False);
  }
  return 0;
}

namespace {

// The mode sets what a repeated node adds: nothing in mode 0, one in mode 1, its whole stored
// count in mode 2. For a binary node whose two children are the same two-node expression, the
// results are 3, 4 and 5.
int count_nodes(node_ptr e, int mode, std::unordered_map<node_ptr, int>* seen) {
  if (e == nullptr) return 0;
  auto found = seen->find(e);
  if (found != seen->end()) return mode == 0 ? 0 : mode == 1 ? 1 : found->second;
  const int kind = node_get_type(e);
  int n = 1;
  // Atoms and numbers carry data, not child nodes, in their fields, so they must not be descended
  // into.
  if (kind != ATOM && kind != NUMBER) {
    n += count_nodes(car(e), mode, seen);
    n += count_nodes(cdr(e), mode, seen);
  }
  seen->emplace(e, n);
  return n;
}

}  // namespace

int bapsl_node_count(KorvuEnv_ptr env, node_ptr e, int mode) {
  if (mode < 0 || mode > 2) {
    ErrorMgr_internal_error(node_env_error_mgr(env), "bapsl_node_count: unknown mode %d", mode);
  }
  // The map is fresh for each call, so sharing is noticed only within one expression. A null
  // expression counts 0.
  std::unordered_map<node_ptr, int> seen;
  return count_nodes(e, mode, &seen);
}
