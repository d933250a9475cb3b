// Sub-environments: full environments started with the core add-ons, the
// hybrid layer and the extended checker layer (in that order) and the
// options of their parent, in which hybrid translations build and check
// their models; and the moving of properties and synchronisation vectors
// into them.
//
// Each environment keeps its own compile state: the creator receives the
// sub-environment's and passes it back at destruction.
#ifndef SENVIL_CORE_UTILS_SENVIL_ENV_UTILS_H
#define SENVIL_CORE_UTILS_SENVIL_ENV_UTILS_H

#include "korvu/core/prob/prop/Prop.h"
#include "korvu/core/utils/Olist.h"

typedef struct KorvuEnv_TAG* KorvuEnv_ptr;
typedef struct cmp_struct* cmp_struct_ptr;
typedef struct ErrorMgr_TAG* ErrorMgr_ptr;

// The caller's, with *compile_state its compile state.
KorvuEnv_ptr sen_vil_env_utils_create(KorvuEnv_ptr env, cmp_struct_ptr* compile_state);
void sen_vil_env_utils_destroy(KorvuEnv_ptr sub, cmp_struct_ptr compile_state);
// Replaces the sub-environment stored in env under env_key (its compile
// state under state_key) by a fresh one.
void sen_vil_env_utils_reset(KorvuEnv_ptr env, const char* env_key, const char* state_key);

// A new property of to (in no database): the ported formula, type and name.
Prop_ptr sen_vil_env_utils_copy_prop(KorvuEnv_ptr from, KorvuEnv_ptr to, Prop_ptr prop);
// New vectors (an Olist of Olists of new Pairs of process name and
// condition), in the same order, every node ported into to; the caller's.
Olist_ptr sen_vil_env_utils_sync_vec_change_env(KorvuEnv_ptr from, KorvuEnv_ptr to,
                                                Olist_ptr vectors);

// A recovery point of a sub-environment's error manager, held for the
// object's life: an error reported in the sub-environment (a type error met
// while a translated model is compiled or checked there) then unwinds to the
// caller's recovery point and fails the command, where with no point of its
// own it would end the program.
class SenvilHeldPoint {
 public:
  explicit SenvilHeldPoint(KorvuEnv_ptr sub);
  ~SenvilHeldPoint();
  SenvilHeldPoint(const SenvilHeldPoint&) = delete;
  SenvilHeldPoint& operator=(const SenvilHeldPoint&) = delete;

 private:
  ErrorMgr_ptr errors_;
  int slot_;
};

#endif
