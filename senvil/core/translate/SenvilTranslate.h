// The hybrid translation pipeline: a compiled zemo model (an asynchronous
// network of hybrid or of discrete processes) made one synchronous,
// monolithic transition system for the engines. Each step runs once, is
// recorded in the compile record's status bits, and its translation is kept
// in the calling environment until SenvilTranslate_quit:
//   2  -> discretize (sets 4)
//   4  -> async2sync (sets 16), or async2stutter (sets nothing)
//   16 -> net2mono (sets 32; installs the machine for the SMT engines)
// A discrete model is compiled with bit 4 set already.
//
// Steps return 0, or 1 with a message printed on the calling environment's
// error stream; a step that fails stores nothing and sets no bit.
#ifndef SENVIL_CORE_TRANSLATE_SENVIL_TRANSLATE_H
#define SENVIL_CORE_TRANSLATE_SENVIL_TRANSLATE_H

typedef struct KorvuEnv_TAG* KorvuEnv_ptr;
typedef struct cmp_struct* cmp_struct_ptr;
typedef struct SexpFsm_TAG* SexpFsm_ptr;
typedef struct PropDbAccessor_TAG* PropDbAccessor_ptr;
typedef struct SenvilTranslateBase_TAG* SenvilTranslateBase_ptr;
typedef struct SenvilTranslateComp_TAG* SenvilTranslateComp_ptr;
typedef struct SenvilHyb2Disc_TAG* SenvilHyb2Disc_ptr;
typedef struct SenvilAsync2Sync_TAG* SenvilAsync2Sync_ptr;
typedef struct SenvilAsync2Stutter_TAG* SenvilAsync2Stutter_ptr;
typedef struct SenvilNet2Mono_TAG* SenvilNet2Mono_ptr;
typedef struct SenvilNetworkDiscAsync_TAG* SenvilNetworkDiscAsync_ptr;

#define SENVIL_TRANSLATE_HYB2DISC "sen_vil_translate_hyb2_disc"
#define SENVIL_TRANSLATE_ASYNC2SYNC "sen_vil_translate_async2_sync"
#define SENVIL_TRANSLATE_ASYNC2STUTTER "sen_vil_translate_async2_stutter"
#define SENVIL_TRANSLATE_NET2MONO "sen_vil_translate_net2_mono"

// Compile-status bits of the pipeline.
enum {
  SENVIL_STEP_HYBRID_NET = 2,
  SENVIL_STEP_ASYNC_DISC_NET = 4,
  SENVIL_STEP_SYNC_DISC_NET = 16,
  SENVIL_STEP_DISC_FSM = 32,
};

void SenvilTranslate_init(KorvuEnv_ptr env);
// Destroys the stored translations, last step first.
void SenvilTranslate_quit(KorvuEnv_ptr env);

bool SenvilTranslate_has_hyb2disc(KorvuEnv_ptr env);
bool SenvilTranslate_has_async2sync(KorvuEnv_ptr env);
bool SenvilTranslate_has_async2stutter(KorvuEnv_ptr env);
bool SenvilTranslate_has_net2mono(KorvuEnv_ptr env);
// The stored translations, the environment's; null when absent.
SenvilHyb2Disc_ptr SenvilTranslate_get_hyb2disc(KorvuEnv_ptr env);
SenvilAsync2Sync_ptr SenvilTranslate_get_async2sync(KorvuEnv_ptr env);
SenvilAsync2Stutter_ptr SenvilTranslate_get_async2stutter(KorvuEnv_ptr env);
SenvilNet2Mono_ptr SenvilTranslate_get_net2mono(KorvuEnv_ptr env);

// The ten values are the discretisation's options, in their order
// (SenvilHyb2DiscOpt_create).
int SenvilTranslate_discretize(KorvuEnv_ptr env, int untime_mode, bool avoid_cons_timed,
                               bool add_time_var, bool merge_time_vars, bool invar_add_lemmas,
                               bool use_rel_abs, int rel_abs_l, int rel_abs_m, int rel_abs_n,
                               bool rel_abs_num_sound);
int SenvilTranslate_async2sync(KorvuEnv_ptr env, bool step_semantics, bool avoid_stuttering);
int SenvilTranslate_async2stutter(KorvuEnv_ptr env);
int SenvilTranslate_net2mono(KorvuEnv_ptr env, bool disj_partitioning);

// Adds to dst the translation of every property of src but the untyped and
// HRELTL ones; a property the translation refuses raises its error.
void SenvilTranslate_trans_prop_db(SenvilTranslateBase_ptr translation, PropDbAccessor_ptr src,
                                   PropDbAccessor_ptr dst);
// Installs the machine as env's model for the SMT engines (env keeps
// nothing of it when it goes: the translation owns it). 0, or 1 when the
// variables could not be encoded.
int SenvilTranslate_go_brox(KorvuEnv_ptr env, cmp_struct_ptr compile_state, SexpFsm_ptr fsm);

// New compositions of the stored steps, the caller's (the steps stay
// stored); null when a step is missing.
SenvilTranslateComp_ptr SenvilTranslate_get_src2mono(KorvuEnv_ptr env);
SenvilTranslateComp_ptr SenvilTranslate_get_src2stutter(KorvuEnv_ptr env);

// The asynchronous discrete network the second step reads, or null.
SenvilNetworkDiscAsync_ptr sen_vil_translate_get_async_disc_net(KorvuEnv_ptr env);

#endif
