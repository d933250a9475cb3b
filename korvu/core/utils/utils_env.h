// Typed access to the string and word-number managers of the utilities in the environment. Each
// accessor returns what is stored under its key, nullptr when nothing is.
#ifndef KORVU_CORE_UTILS_UTILS_ENV_H
#define KORVU_CORE_UTILS_UTILS_ENV_H

#include "korvu/core/cinit/KorvuEnv.h"

typedef struct UStringMgr_TAG* UStringMgr_ptr;
typedef struct WordNumberMgr_TAG* WordNumberMgr_ptr;

inline UStringMgr_ptr utils_env_string_mgr(KorvuEnv_ptr env) {
  return static_cast<UStringMgr_ptr>(KorvuEnv_get_value(env, ENV_STRING_MGR));
}
inline WordNumberMgr_ptr utils_env_word_number_mgr(KorvuEnv_ptr env) {
  return static_cast<WordNumberMgr_ptr>(KorvuEnv_get_value(env, ENV_WORD_NUMBER_MGR));
}

#endif
