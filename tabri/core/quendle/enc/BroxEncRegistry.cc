/*
 * Keeps at most one SMT encoder per environment, stored under ENV_BROX_ENCODER. Both ways of
 * creating it build on the environment's BDD encoder. Quitting takes the entry out and destroys
 * it, or does nothing when there is none.
 */
#include "tabri/core/quendle/enc/BroxEncRegistry.h"

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/enc/enc_env.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/opt/opt.h"
#include "korvu/core/utils/Logger.h"
#include "tabri/core/quendle/bmc/bmcEncoder.h"
#include "tabri/core/quendle/enc/BroxEnc.h"
#include "tabri/core/quendle/quendle_env.h"

void Brox_init_brox_encoding(KorvuEnv_ptr env) {
  const bool verbose = opt_verbose_level_gt(node_env_options(env), 1);
  if (verbose) Logger_log(node_env_logger(env), "\nInitializing global quendle encoding...\n");
  KorvuEnv_set_value(env, ENV_BROX_ENCODER, brox_bmc_new_encoder(enc_env_bdd_encoder(env)));
  if (verbose) Logger_log(node_env_logger(env), "Global quendle encoding initialized.\n");
}

BroxEnc_ptr Brox_init_brox_encoding_with_itp_modelgen_proofgen(KorvuEnv_ptr env) {
  // Destroys the encoder in place, if there is one, before the key gets the new one; pointers
  // callers still hold to it are invalid from here on.
  Brox_quit_encodings(env);
  // Names and values alternate and a null ends the list.
  const char* options[] = {"model_generation", "true", "interpolation", "true",
                           "proof_generation", "true", nullptr};
  BroxEnc_ptr enc = brox_bmc_new_encoder_ext(enc_env_bdd_encoder(env), true, options);
  KorvuEnv_set_value(env, ENV_BROX_ENCODER, enc);
  return enc;
}

void Brox_quit_encodings(KorvuEnv_ptr env) {
  if (!KorvuEnv_has_value(env, ENV_BROX_ENCODER)) return;
  BroxEnc_destroy(static_cast<BroxEnc_ptr>(KorvuEnv_remove_value(env, ENV_BROX_ENCODER)));
}

BroxEnc_ptr Brox_get_brox_encoding(KorvuEnv_ptr env) {
  if (!KorvuEnv_has_value(env, ENV_BROX_ENCODER)) return nullptr;
  return quendle_env_brox_encoder(env);
}
