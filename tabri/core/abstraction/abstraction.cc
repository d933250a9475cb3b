/*
 * Routes an abstraction request to one of four engines and keeps the options, the timer and the
 * manager those requests depend on. A caller fills an AbstractionOpts from the defaults, the
 * registered options or an AbsType, and passes it to an over-approximation function, which checks
 * that the engine handles that kind of input before it runs it. Abstraction_init must come first,
 * since the machine functions use its timer and the configuration functions use its manager and
 * options. Abstraction_configure writes to the same options and manager masks that
 * Abstraction_print_config reads back. Refusals and failures leave through the error manager
 * instead of a return value.
 */
#include "tabri/core/abstraction/abstraction.h"

#include <cstring>

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/enc/bdd/BddEnc.h"
#include "korvu/core/enc/enc_env.h"
#include "korvu/core/fsm/FsmBuilder.h"
#include "korvu/core/fsm/fsm_env.h"
#include "korvu/core/trans/bdd/ClusterList.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/opt/OptTable.h"
#include "korvu/core/opt/OptsHandler.h"
#include "korvu/core/utils/StreamMgr.h"
#include "korvu/core/utils/invalid_code.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "tabri/core/abstraction/AbstractionMgr.h"
#include "tabri/core/abstraction/bdd/bdd.h"
#include "tabri/core/abstraction/brox/brox.h"
#include "tabri/core/abstraction/hybrid/hybrid.h"
#include "tabri/core/abstraction/structural/structural.h"
#include "tabri/core/qe/qeOpt.h"
#include "tabri/core/qe/utils/qeTimers.h"
#include "tabri/core/utils/tabriLog.h"

namespace {

// The position of a row must equal its engine code, because refuse indexes this table by code to
// find the name. A new engine goes at the end, with the next value of AbsEngine.
const Opts_EnumRec kEngines[] = {{"brox", ABS_ENGINE_BROX},
                                 {"bdd", ABS_ENGINE_BDD},
                                 {"hybrid", ABS_ENGINE_HYBRID},
                                 {"structural", ABS_ENGINE_STRUCTURAL}};

// clang-format off
#define ABSTRACTION_OPTIONS(X) \
  X(ENUM, kOptEngine, ABSTRACTION_OPT_ENGINE, "brox", true, kEngines, NONE, NONE, NONE, NONE, NONE, NONE) \
  X(BOOL, kOptExprAsName, ABSTRACTION_OPT_EXPR_AS_NAME, false, true, NONE, NONE, NONE, NONE, NONE, NONE, NONE)
// clang-format on

OPT_TABLE_DECLARE(ABSTRACTION_OPTIONS)
const OptRow kRows[] = OPT_TABLE_ROWS(ABSTRACTION_OPTIONS);

// Indexed by AbsType, so the order must follow that enum: "bddarray" at position 3 is
// ABS_TYPE_BDDARRAY. The texts differ from the engine names, as "bool" here selects the engine
// called "bdd".
const char* const kTypeNames[] = {"brox", "bool", "bdd", "bddarray", "structural"};
// Indexed by AbsOutput. Position 0 is null because ABS_OUTPUT_NONE has no text, so a search must
// start at 1.
const char* const kOutputNames[] = {nullptr, "sexp", "boolsexp", "bdd"};

// Does not return: the exit call jumps to the nearest guard of the error manager, so callers need
// no return after it. An engine code outside the table is printed as "?" instead of being used as
// an index.
[[noreturn]] void refuse(KorvuEnv_ptr env, int engine, const char* machine) {
  const char* name = engine >= 0 && engine < OPT_COUNT_OF(kEngines) ? kEngines[engine].v : "?";
  StreamMgr_print_error(node_env_streams(env),
                        "Error: abstraction engine \"%s\" cannot abstract %s machines\n", name,
                        machine);
  ErrorMgr_korvu_exit(node_env_error_mgr(env), 1);
}

// Takes an untyped pointer so that s-expression and BDD machines share the check. It runs before
// the timer is started, so a missing model leaves the timer untouched.
void require_machine(KorvuEnv_ptr env, const void* fsm) {
  if (fsm != nullptr) return;
  StreamMgr_print_error(node_env_streams(env),
                        "Error: the model must be built before it is abstracted\n");
  ErrorMgr_korvu_exit(node_env_error_mgr(env), 1);
}

// The engine's work between a start and a stop of the make timer, which
// stops also when the engine fails.
template <typename Work>
BddFsm_ptr timed(KorvuEnv_ptr env, Work&& work) {
  Qe_utils_start_timer(env, ABSTRACTION_TIMER_MAKE);
  BddFsm_ptr fsm = nullptr;
  // A failing engine leaves by a non-local exit, which would jump past the stop below. The guard
  // catches it, and the failure is raised again with status 1 once the timer has stopped, so an
  // outer guard still sees it.
  const bool ok = ErrorMgr_protect(node_env_error_mgr(env), [&] { fsm = work(); });
  Qe_utils_stop_timer(env, ABSTRACTION_TIMER_MAKE);
  if (!ok) ErrorMgr_korvu_exit(node_env_error_mgr(env), 1);
  return fsm;
}

}  // namespace

BddFsm_ptr Abstraction_overapprox_bddfsm_from_sexpfsm(KorvuEnv_ptr concrete, KorvuEnv_ptr abstract,
                                                      BiMap_ptr predicates, NodeList_ptr mirrors,
                                                      SexpFsm_ptr fsm,
                                                      const AbstractionOpts* opts) {
  // The engine is checked before the machine, so an unsuitable engine is reported even when no
  // model has been built. After this test just three engines remain, which is why the last return
  // can take the SMT engine without asking.
  if (opts->engine != ABS_ENGINE_BROX && opts->engine != ABS_ENGINE_HYBRID &&
      opts->engine != ABS_ENGINE_STRUCTURAL) {
    refuse(concrete, opts->engine, "s-expression");
  }
  require_machine(concrete, fsm);
  if (opts->engine == ABS_ENGINE_HYBRID) {
    return timed(concrete, [&] {
      return Abstraction_Hybrid_overapprox_bddfsm_from_sexpfsm(opts->hybrid, concrete, abstract,
                                                               predicates, mirrors, fsm);
    });
  }
  if (opts->engine == ABS_ENGINE_STRUCTURAL) {
    return timed(concrete, [&] {
      return Abstraction_Structural_overapprox_bddfsm_from_sexpfsm(concrete, abstract, predicates,
                                                                   mirrors, fsm, opts->structural);
    });
  }
  return timed(concrete, [&] {
    return Abstraction_Brox_overapprox_bddfsm_from_sexpfsm(opts->brox, concrete, abstract,
                                                           predicates, mirrors, fsm);
  });
}

BddFsm_ptr Abstraction_overapprox_bddfsm_from_bddfsm(KorvuEnv_ptr concrete, KorvuEnv_ptr abstract,
                                                     BiMap_ptr predicates, NodeList_ptr mirrors,
                                                     BddFsm_ptr fsm, const AbstractionOpts* opts) {
  // Only the BDD engine starts from a BDD machine; the other three are refused here, as the BDD
  // engine is in the s-expression variant.
  if (opts->engine != ABS_ENGINE_BDD) refuse(concrete, opts->engine, "BDD");
  require_machine(concrete, fsm);
  return timed(concrete, [&] {
    return Abstraction_Bdd_bddfsm_from_bddfsm(concrete, abstract, predicates, mirrors, fsm);
  });
}

node_ptr Abstraction_overapprox_expr_from_expr(KorvuEnv_ptr concrete, KorvuEnv_ptr abstract,
                                               BiMap_ptr predicates, NodeList_ptr mirrors,
                                               node_ptr expr, const AbstractionOpts* opts) {
  // The SMT engine works on the expression directly, without building a diagram of it first.
  // Expressions are not counted in the make timer on any path of this function.
  if (opts->engine == ABS_ENGINE_BROX) {
    return Abstraction_Brox_expr_from_expr(opts->brox, concrete, abstract, predicates, mirrors,
                                           expr);
  }
  if (opts->engine == ABS_ENGINE_HYBRID &&
      Abstraction_Hybrid_bdd_from_expr(concrete, abstract, predicates, mirrors, expr) == nullptr) {
    refuse(concrete, opts->engine, "expression");
  }
  if (opts->engine != ABS_ENGINE_BDD) refuse(concrete, opts->engine, "expression");
  BddEnc_ptr enc = enc_env_bdd_encoder(concrete);
  // The BDD engine takes clusters, so the expression is first split into them with the concrete
  // encoder. The list is needed only for the abstraction call and is destroyed right after it.
  ClusterList_ptr clusters = FsmBuilder_clusterize_expr(fsm_env_builder(concrete), enc, expr);
  bdd_ptr b =
      Abstraction_Bdd_bdd_from_clusterlist(concrete, abstract, predicates, mirrors, clusters);
  ClusterList_destroy(clusters);
  // The abstract diagram belongs to the abstract environment's manager, so it must be converted
  // and freed there and not with the concrete encoder. It can be freed once the expression has
  // been built from it.
  BddEnc_ptr abs_enc = enc_env_bdd_encoder(abstract);
  node_ptr result = BddEnc_bdd_to_expr(abs_enc, b);
  bdd_free(BddEnc_get_dd_manager(abs_enc), b);
  return result;
}

void abstraction_init_opts(OptsHandler_ptr opts) {
  OptTable_register(opts, kRows, OPT_COUNT_OF(kRows), nullptr);
  abstraction_brox_init_opts(opts);
  abstraction_hybrid_init_opts(opts);
  abstraction_structural_init_opts(opts);
}

// Undoes abstraction_init_opts in reverse order, the engines' own options first and the package's
// rows last.
void abstraction_quit_opts(OptsHandler_ptr opts) {
  abstraction_structural_quit_opts(opts);
  abstraction_hybrid_quit_opts(opts);
  abstraction_brox_quit_opts(opts);
  OptTable_unregister(opts, kRows, OPT_COUNT_OF(kRows));
}

// The manager is stored in the environment under a fixed key, where Abstraction_get_mgr looks it
// up. The options must be registered before Abstraction_get_opts or Abstraction_configure is
// called, and the make timer must exist before a machine is abstracted.
void Abstraction_init(KorvuEnv_ptr env) {
  tabri_log_verbose(env, "Initializing the Abstraction package...\n");
  KorvuEnv_set_value(env, ABSTRACTION_MGR, AbstractionMgr_create(env));
  abstraction_init_opts(node_env_options(env));
  Qe_utils_init_timer(env, ABSTRACTION_TIMER_MAKE);
  abstraction_brox_init_benchmark(env);
  abstraction_hybrid_init_benchmark(env);
}

void Abstraction_quit(KorvuEnv_ptr env) {
  tabri_log_verbose(env, "Quitting the Abstraction package...\n");
  abstraction_quit_opts(node_env_options(env));
  abstraction_hybrid_quit_benchmark(env);
  abstraction_brox_quit_benchmark(env);
  Qe_utils_quit_timer(env, ABSTRACTION_TIMER_MAKE);
  // Removing the value hands back the stored pointer, which is then destroyed. Abstraction_get_mgr
  // must not be used for this environment afterwards.
  AbstractionMgr_destroy(
      static_cast<AbstractionMgr_ptr>(KorvuEnv_remove_value(env, ABSTRACTION_MGR)));
}

AbstractionMgr_ptr Abstraction_get_mgr(KorvuEnv_ptr env) {
  return static_cast<AbstractionMgr_ptr>(KorvuEnv_get_value(env, ABSTRACTION_MGR));
}

void AbsBmc_init(KorvuEnv_ptr env) {
  tabri_log_verbose(env, "Initializing the AbsBmc package...\n");
}

void AbsBmc_quit(KorvuEnv_ptr env) {
  tabri_log_verbose(env, "Quitting the AbsBmc package...\n");
}

// Reads no registered option for the engine: it is set to the same engine that the option table
// names as its default. The structural settings are filled in place, the other two are returned by
// value.
AbstractionOpts* Abstraction_get_default(AbstractionOpts* out, KorvuEnv_ptr env) {
  out->engine = ABS_ENGINE_BROX;
  out->brox = Abstraction_Brox_get_default(env);
  out->hybrid = Abstraction_Hybrid_get_default(env);
  Abstraction_Structural_get_default(&out->structural, env);
  return out;
}

AbstractionOpts* Abstraction_get_opts(AbstractionOpts* out, OptsHandler_ptr opts) {
  out->engine = OptsHandler_get_enum_option_value(opts, ABSTRACTION_OPT_ENGINE);
  out->brox = Abstraction_Brox_get_opts(opts);
  out->hybrid = Abstraction_Hybrid_get_opts(opts);
  Abstraction_Structural_get_opts(&out->structural, opts);
  return out;
}

void Abstraction_read_opts(AbstractionOpts* opts, int type, bool dagostino, bool threshold,
                           int threshold_value, bool backjumping) {
  switch (type) {
    case ABS_TYPE_BROX:
      opts->engine = ABS_ENGINE_BROX;
      return;
    case ABS_TYPE_BOOL:
      opts->engine = ABS_ENGINE_BDD;
      return;
    // Plain "bdd" clears the four hybrid switches and ignores the arguments. The threshold value
    // is left as it was, since it has no use while the threshold is disabled.
    case ABS_TYPE_BDD:
      opts->engine = ABS_ENGINE_HYBRID;
      opts->hybrid.partitioning = false;
      opts->hybrid.dagostino = false;
      opts->hybrid.threshold_enabled = false;
      opts->hybrid.backjumping = false;
      return;
    // The threshold value is stored even when the threshold is off, so the flag and not the number
    // decides whether it applies.
    case ABS_TYPE_BDDARRAY:
      opts->engine = ABS_ENGINE_HYBRID;
      opts->hybrid.partitioning = true;
      opts->hybrid.dagostino = dagostino;
      opts->hybrid.threshold_enabled = threshold;
      opts->hybrid.threshold_value = threshold_value;
      opts->hybrid.backjumping = backjumping;
      return;
    case ABS_TYPE_STRUCTURAL:
      opts->engine = ABS_ENGINE_STRUCTURAL;
      return;
    default:
      UTIL_REACHED_INVALID_CODE();
  }
}

int Abstraction_configure(KorvuEnv_ptr env, const AbsConfigOpts* config) {
  OptsHandler_ptr opts = node_env_options(env);
  AbstractionMgr_ptr mgr = Abstraction_get_mgr(env);
  if (config->type >= ABS_TYPE_BROX && config->type <= ABS_TYPE_STRUCTURAL) {
    // Maps an AbsType to its engine by position. Types 2 and 3 both give the hybrid engine, and
    // the partitioning option set below tells them apart: type 3 turns it on, type 2 off.
    const int engines[] = {ABS_ENGINE_BROX, ABS_ENGINE_BDD, ABS_ENGINE_HYBRID, ABS_ENGINE_HYBRID,
                           ABS_ENGINE_STRUCTURAL};
    OptTable_set_enum_by_code(opts, ABSTRACTION_OPT_ENGINE, kEngines, OPT_COUNT_OF(kEngines),
                              engines[config->type]);
    if (config->type == ABS_TYPE_BDD || config->type == ABS_TYPE_BDDARRAY) {
      OptsHandler_set_bool_option_value(opts, QE_OPT_HYBRID_PARTITIONING,
                                        config->type == ABS_TYPE_BDDARRAY);
    }
    // The input mask must match what the chosen engine accepts: the BDD engine starts from the BDD
    // machine, the others from the s-expression machine.
    AbstractionMgr_set_input_mask(
        mgr, config->type == ABS_TYPE_BOOL ? ABSTRACTION_MASK_BDD_FSM : ABSTRACTION_MASK_SEXP_FSM);
  }
  if (config->dagostino >= 0) {
    OptsHandler_set_bool_option_value(opts, QE_OPT_HYBRID_DAGOSTINO, config->dagostino == 1);
  }
  // One number carries both the switch and the limit. A request of 500 turns the threshold on with
  // limit 500; 0 turns it off and leaves the stored limit alone.
  if (config->threshold >= 0) {
    OptsHandler_set_bool_option_value(opts, QE_OPT_HYBRID_THRESHOLD, config->threshold > 0);
    if (config->threshold > 0) {
      OptsHandler_set_int_option_value(opts, QE_OPT_HYBRID_THRESHOLD_VALUE, config->threshold);
    }
  }
  if (config->backjumping >= 0) {
    OptsHandler_set_bool_option_value(opts, QE_OPT_HYBRID_BACKJUMPING, config->backjumping == 1);
  }
  unsigned mask = AbstractionMgr_get_output_mask(mgr);
  const struct {
    int field;
    unsigned bit;
  } outputs[] = {{config->bdd_output, ABSTRACTION_MASK_BDD_FSM},
                 {config->sexp_output, ABSTRACTION_MASK_SEXP_FSM},
                 {config->boolsexp_output, ABSTRACTION_MASK_BOOL_FSM}};
  // A field of 1 sets its bit, another non-negative value clears it, and a negative one keeps it.
  // With mask 2, a request of bdd 1 and sexp 0 gives 2 | 1 = 3, then 3 without bit 2 = 1, so only
  // the BDD output remains.
  for (const auto& o : outputs) {
    if (o.field < 0) continue;
    mask = o.field == 1 ? (mask | o.bit) : (mask & ~o.bit);
  }
  AbstractionMgr_set_output_mask(mgr, mask);
  return 0;
}

int Abstraction_print_config(KorvuEnv_ptr env) {
  OptsHandler_ptr opts = node_env_options(env);
  StreamMgr_ptr streams = node_env_streams(env);
  AbstractionMgr_ptr mgr = Abstraction_get_mgr(env);
  const QeHybridOptions hybrid = Qe_Hybrid_get_opts(opts);
  const char* type = nullptr;
  switch (OptsHandler_get_enum_option_value(opts, ABSTRACTION_OPT_ENGINE)) {
    case ABS_ENGINE_BROX:
      type = "brox";
      break;
    case ABS_ENGINE_BDD:
      type = "bool";
      break;
    case ABS_ENGINE_HYBRID:
      // Partitioning is what separates the two hybrid types, so this recovers the type that
      // Abstraction_configure was given.
      type = hybrid.partitioning ? "bddarray" : "bdd";
      break;
    case ABS_ENGINE_STRUCTURAL:
      type = "structural";
      break;
    default:
      UTIL_REACHED_INVALID_CODE();
  }
  const char* input = nullptr;
  // The mask is compared as a whole, so exactly one input bit must be set. Zero or a combination
  // of bits ends in the invalid-code branch.
  switch (AbstractionMgr_get_input_mask(mgr)) {
    case ABSTRACTION_MASK_BOOL_FSM:
      input = "boolsexp";
      break;
    case ABSTRACTION_MASK_SEXP_FSM:
      input = "sexp";
      break;
    case ABSTRACTION_MASK_BDD_FSM:
      input = "bdd";
      break;
    default:
      UTIL_REACHED_INVALID_CODE();
  }
  const unsigned output = AbstractionMgr_get_output_mask(mgr);
  auto on_off = [](bool on) { return on ? "on" : "off"; };
  StreamMgr_print_output(streams, "Type: %s\n", type);
  StreamMgr_print_output(streams, "Input: %s\n", input);
  StreamMgr_print_output(streams, "Output:\n");
  StreamMgr_print_output(streams, "  %s : %s \n", "bdd", on_off(output & ABSTRACTION_MASK_BDD_FSM));
  StreamMgr_print_output(streams, "  %s : %s\n", "sexp",
                         on_off(output & ABSTRACTION_MASK_SEXP_FSM));
  StreamMgr_print_output(streams, "  %s : %s\n", "boolsexp",
                         on_off(output & ABSTRACTION_MASK_BOOL_FSM));
  StreamMgr_print_output(streams, "D'Agostino optimization: %s\n", on_off(hybrid.dagostino));
  if (hybrid.threshold_enabled) {
    StreamMgr_print_output(streams, "Threshold: %s (limit = %d)\n", "on", hybrid.threshold_value);
  } else {
    StreamMgr_print_output(streams, "Threshold: %s\n", "off");
  }
  StreamMgr_print_output(streams, "Backjumping: %s\n", on_off(hybrid.backjumping));
  return 0;
}

// Call this before filling in a request. A request left in this state changes nothing: the options
// are skipped and the output mask is written back with the value it had.
void AbsConfigOpts_invalidate(AbsConfigOpts* opts) {
  *opts = AbsConfigOpts{-1, -1, -1, -1, -1, -1, -1};
}

int AbsType_str_to_enum(const char* text) {
  for (int i = 0; i < OPT_COUNT_OF(kTypeNames); ++i) {
    if (strcmp(text, kTypeNames[i]) == 0) return i;
  }
  return -1;
}

const char* AbsType_enum_to_str(int type) {
  return type >= 0 && type < OPT_COUNT_OF(kTypeNames) ? kTypeNames[type] : nullptr;
}

int AbsOutput_str_to_enum(const char* text) {
  // Starts at 1 because comparing with the null entry at 0 would be undefined. An unknown text
  // falls through to ABS_OUTPUT_NONE.
  for (int i = 1; i < OPT_COUNT_OF(kOutputNames); ++i) {
    if (strcmp(text, kOutputNames[i]) == 0) return i;
  }
  return ABS_OUTPUT_NONE;
}

const char* AbsOutput_enum_to_str(int output) {
  return output > 0 && output < OPT_COUNT_OF(kOutputNames) ? kOutputNames[output] : nullptr;
}

// Reads the timer that Abstraction_init creates and Abstraction_quit removes, so it is valid only
// between the two.
void Abstraction_print_benchmark(KorvuEnv_ptr env, FILE* file) {
  Qe_utils_print_timer(env, ABSTRACTION_TIMER_MAKE, file);
}
