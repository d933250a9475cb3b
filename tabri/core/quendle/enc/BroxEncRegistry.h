// The environment's global SMT encoder, shared by the commands, the
// evaluator and the trace executors. The environment owns it under the key
// "+<_brox_enc" from its creation until Brox_quit_encodings.
#ifndef TABRI_CORE_QUENDLE_ENC_BROX_ENC_REGISTRY_H
#define TABRI_CORE_QUENDLE_ENC_BROX_ENC_REGISTRY_H

typedef struct KorvuEnv_TAG* KorvuEnv_ptr;
typedef struct BroxEnc_TAG* BroxEnc_ptr;

// Over the global BDD encoding, which must exist.
void Brox_init_brox_encoding(KorvuEnv_ptr env);
// Replaces the global encoder by one with interpolation, models and proofs.
BroxEnc_ptr Brox_init_brox_encoding_with_itp_modelgen_proofgen(KorvuEnv_ptr env);
void Brox_quit_encodings(KorvuEnv_ptr env);
// The global encoder, or null.
BroxEnc_ptr Brox_get_brox_encoding(KorvuEnv_ptr env);

#endif
