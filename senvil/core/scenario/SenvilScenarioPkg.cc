/*
 * Checks whether a network of discrete processes under local time has a run through a scenario, by
 * asking for a violation of an invariant. The scenario is parsed and compiled against the
 * asynchronous network, monitors join that network, and the network is translated first to a
 * synchronous and then to a monolithic model, with the invariant translated along at each stage.
 * The result is either written to a file or searched for a violation, whose trace is mapped back
 * to the first invariant.
 */
#include "senvil/core/scenario/SenvilScenarioPkg.h"

#include <cstdio>

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/enc/bdd/BddEnc.h"
#include "korvu/core/enc/enc_env.h"
#include "korvu/core/fsm/sexp/SexpFsm.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/opt/opt.h"
#include "korvu/core/prob/prob_env.h"
#include "korvu/core/prob/prop/Prop.h"
#include "korvu/core/prob/prop/PropDbAccessor.h"
#include "korvu/core/utils/EnvObject.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/Olist.h"
#include "korvu/core/utils/StreamMgr.h"
#include "korvu/core/utils/array.h"
#include "senvil/core/compile/SenvilCompile.h"
#include "senvil/core/network/SenvilNetwork.h"
#include "senvil/core/scenario/SenvilExtendedMSC.h"
#include "senvil/core/scenario/SenvilScenarioCompile.h"
#include "senvil/core/scenario/SenvilScenarioMonitor.h"
#include "senvil/core/scenario/SenvilScenarioParser.h"
#include "senvil/core/translate/SenvilAsync2Sync.h"
#include "senvil/core/translate/SenvilHyb2Disc.h"
#include "senvil/core/translate/SenvilNet2Mono.h"
#include "senvil/core/translate/SenvilTranslate.h"
#include "senvil/core/translate/SenvilTranslateBase.h"
#include "senvil/core/translate/SenvilTranslateOpt.h"
#include "senvil/core/translate/senvilTraceUtils.h"
#include "senvil/core/utils/SenvilCompileStruct.h"
#include "senvil/core/utils/senvilCmdUtils.h"
#include "senvil/core/utils/senvilExprUtils.h"
#include "tabri/core/quendle/bmc/bmcEncoder.h"
#include "tabri/core/quendle/bmc/bmcInc.h"
#include "tabri/core/quendle/enc/BroxEnc.h"

namespace {

constexpr const char* kInitFlag = "env_senvil_is_scen_init";
// The depth the witness of a scenario is searched to.
constexpr int kFeasibilityBound = 50;

// The intermediate objects of one check, freed together on every way out.
struct Chain {
  // Each pointer is null until its stage has run, so leaving early frees just what was made.
  SenvilExtendedMSC_ptr chart = nullptr;
  SenvilTranslateBase_ptr a2s = nullptr;
  SenvilTranslateBase_ptr n2m = nullptr;

  ~Chain() {
    // The monolithic model reads the synchronous network: it goes first.
    if (n2m != nullptr) SenvilTranslateBase_destroy(n2m);
    if (a2s != nullptr) SenvilTranslateBase_destroy(a2s);
    if (chart != nullptr) SenvilExtendedMSC_destroy(chart);
  }
};

// The monolithic model and its invariant written as a flat model over the
// model's own symbols and the hybrid layer's reserved ones.
int write_monolithic(KorvuEnv_ptr env, KorvuEnv_ptr mono, SexpFsm_ptr fsm, Prop_ptr invariant,
                     const char* file) {
  // Opened first, so a failure returns before the property database is touched. An existing file
  // is emptied.
  FILE* out = fopen(file, "w");
  if (out == nullptr) {
    StreamMgr_print_error(node_env_streams(env), "Unable to open file \"%s\".\n", file);
    return 1;
  }
  // The printer takes its properties from the database, so the invariant must be in it before the
  // call below.
  PropDbAccessor_add(prob_env_prop_db(mono), invariant);
  array_t* layers = array_alloc(const char*, 2);
  array_insert_last(const char*, layers, "model");
  array_insert_last(const char*, layers, "senvil_reserved_symbols_layer");
  sen_vil_utils_print_sexpfsm_with_properties(mono, SexpFsm_get_symb_table(fsm), layers, fsm, out,
                                              prob_env_prop_db(mono));
  // Frees the array alone; the layer names in it are literals.
  array_free(layers);
  fclose(out);
  return 0;
}

// The invariant falsified by incremental SMT bounded model checking on the
// monolithic model; a violation is carried back to the source property,
// its trace mapped through both translations into the source environment.
void check_invariant(KorvuEnv_ptr src, const Chain& chain, Prop_ptr source, Prop_ptr invariant) {
  KorvuEnv_ptr mono = SenvilTranslateBase_get_dst_env(chain.n2m);
  auto* fsm = static_cast<SexpFsm_ptr>(SenvilTranslateBase_get_dst_model(chain.n2m));
  // A failed encoding raises to the caller's recovery point, so nothing below runs without an
  // encoded model.
  if (SenvilTranslate_go_brox(mono, SenvilTranslateBase_get_dst_cmps(chain.n2m), fsm) != 0)
    ErrorMgr_rpterr(node_env_error_mgr(src),
                    "The monolithic model of the scenario's network cannot be encoded\n");
  Prop_set_scalar_sexp_fsm(invariant, fsm);
  // Name and value pairs ended by null. The solver has to produce models, because a violation is
  // read back from one as a trace.
  const char* options[] = {"model_generation", "true", nullptr};
  BroxEnc_ptr enc = brox_bmc_new_encoder_ext(enc_env_bdd_encoder(mono), false, options);
  // The engine's own result lines are not the check's: the caller reports.
  StreamMgr_ptr streams = node_env_streams(mono);
  FILE* saved = StreamMgr_reset_output_stream(streams);
  // Both ways out put the stream back and destroy the encoder; otherwise the environment would
  // stay without its output after an error.
  try {
    BroxBmc_SolveInvar_falsification_incremental(mono, enc, invariant, kFeasibilityBound, 1);
  } catch (...) {
    StreamMgr_set_output_stream(streams, saved);
    BroxEnc_destroy(enc);
    throw;
  }
  StreamMgr_set_output_stream(streams, saved);
  BroxEnc_destroy(enc);
  // Any other status means that no violation was found up to the bound of 50. That does not show
  // the scenario to be infeasible: a witness of 60 steps would end here too.
  if (Prop_get_status(invariant) != Prop_False) return;
  Olist_ptr steps = Olist_create();
  // Listed in the order the translations ran, so that the composed map links the source network to
  // the monolithic model.
  Olist_append(steps, chain.a2s);
  Olist_append(steps, chain.n2m);
  SenvilTranslateComp_ptr both = SenvilTranslateComp_create(steps);
  Olist_destroy(steps);
  sen_vil_trace_utils_env_copy_trace(src, mono,
                                     SenvilTranslateBase_get_map(SENVIL_TRANSLATE_BASE(both)),
                                     source, invariant, false);
  // Frees the composition only; the two translations in it are still held by the chain, which
  // destroys them later.
  SenvilTranslateComp_destroy(both);
}

}  // namespace

void SenvilScenario_init(KorvuEnv_ptr env) {
  KorvuEnv_set_flag(env, kInitFlag, true);
}

void SenvilScenario_quit(KorvuEnv_ptr env) {
  // Makes a call without a matching init, or a second call, harmless.
  if (KorvuEnv_has_flag(env, kInitFlag)) KorvuEnv_remove_flag(env, kInitFlag);
}

node_ptr sen_vil_scenario_pkg_parse_scenario(KorvuEnv_ptr env, const char* file) {
  // The option keeps this name after the read, unlike a read from a string, which restores it.
  set_input_file(node_env_options(env), file);
  if (SenvilScenarioParser_ReadScenarioFromFile(env, file) != 0) return nullptr;
  return SenvilScenarioParser_get_parsed_tree();
}

// Returns 1 if a precondition fails or the output file cannot be opened, -1 if the scenario cannot
// be read, and 0 otherwise. The value 0 says nothing about the verdict: it is returned with or
// without a witness.
int SenvilScenario_check_feasibility_monitor(KorvuEnv_ptr env, bool global, bool avoid_stuttering,
                                             bool step_semantics, const char* scenario_file,
                                             const char* output_file) {
  const unsigned status = SenvilCompileStruct_get_status(SenvilCompile_get_compile_struct(env));
  if ((status & SENVIL_STEP_ASYNC_DISC_NET) == 0) {
    senvil_cmd_utils_missing_step_error(env, SENVIL_STEP_ASYNC_DISC_NET);
    return 1;
  }
  // Local time keeps one clock per process, so a synchronised state is
  // where the clocks agree; a model without a discretisation has none.
  SenvilHyb2Disc_ptr hyb2disc = SenvilTranslate_get_hyb2disc(env);
  // The null test comes first, since the options are read through the translation.
  if (hyb2disc == nullptr ||
      SenvilHyb2DiscOpt_get_untime_mode(SENVIL_HYB2DISC_OPT(
          SenvilTranslateBase_get_opt(SENVIL_TRANSLATE_BASE(hyb2disc)))) != SENVIL_UNTIME_LOCAL) {
    StreamMgr_print_error(node_env_streams(env),
                          "The monitor construction works only when using local time semantic!\n");
    return 1;
  }
  KorvuEnv_ptr disc = SenvilTranslateBase_get_dst_env(SENVIL_TRANSLATE_BASE(hyb2disc));
  SenvilNetworkDiscAsync_ptr net = sen_vil_translate_get_async_disc_net(env);
  node_ptr sync_state = SenvilHyb2Disc_sync_state_symbol(disc);

  node_ptr tree = nullptr;
  // The parser reports through the discrete environment, so the protection uses that environment's
  // error manager. A raised error and a text that does not read both end in -1.
  if (!ErrorMgr_protect(node_env_error_mgr(disc),
                        [&] { tree = sen_vil_scenario_pkg_parse_scenario(disc, scenario_file); }) ||
      tree == nullptr)
    return -1;

  Chain chain;
  chain.chart = senvil_scenario_compile(tree, reinterpret_cast<EnvObject_ptr>(net), true);
  // The monitors are added to net itself, so this has to come before the translation that reads
  // net.
  Prop_ptr monitor = sen_vil_scenario_monitor_compile(disc, SENVIL_NETWORK_ASYNC(net), chain.chart,
                                                      sync_state, global);
  // The database keeps the invariant (and later its witness) for the caller.
  PropDbAccessor_add(prob_env_prop_db(disc), monitor);

  SenvilAsync2SyncOpt_ptr sync_options =
      SenvilAsync2SyncOpt_create(step_semantics, avoid_stuttering);
  chain.a2s = SENVIL_TRANSLATE_BASE(SenvilAsync2Sync_create(disc, net, sync_options));
  SenvilAsync2SyncOpt_destroy(sync_options);
  SenvilTranslateBase_translate(chain.a2s);
  // The property can be carried over only once the translation has run. The same pattern follows
  // for the monolithic model, taking this result as its input.
  Prop_ptr synchronous = SenvilTranslateBase_trans_prop(chain.a2s, monitor);

  SenvilNet2MonoOpt_ptr mono_options = SenvilNet2MonoOpt_create(false);
  chain.n2m = SENVIL_TRANSLATE_BASE(
      SenvilNet2Mono_create(SenvilTranslateBase_get_dst_env(chain.a2s),
                            SENVIL_NETWORK_DISC_SYNC(SenvilTranslateBase_get_dst_model(chain.a2s)),
                            mono_options, nullptr));
  SenvilNet2MonoOpt_destroy(mono_options);
  SenvilTranslateBase_translate(chain.n2m);
  Prop_ptr monolithic = SenvilTranslateBase_trans_prop(chain.n2m, synchronous);
  auto* fsm = static_cast<SexpFsm_ptr>(SenvilTranslateBase_get_dst_model(chain.n2m));
  Prop_set_scalar_sexp_fsm(monolithic, fsm);

  // Writing replaces the check: with an output file no search is made and the invariant's status
  // is left alone.
  if (output_file != nullptr)
    return write_monolithic(env, SenvilTranslateBase_get_dst_env(chain.n2m), fsm, monolithic,
                            output_file);
  // The discrete environment is the target of the trace, since the chart's monitors and the first
  // invariant live there.
  check_invariant(disc, chain, monitor, monolithic);
  return 0;
}
