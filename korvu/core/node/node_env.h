// Shorthands for the environment services the node package uses.
#ifndef KORVU_CORE_NODE_NODE_ENV_H
#define KORVU_CORE_NODE_NODE_ENV_H

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/node/node.h"
#include "korvu/core/opt/opt.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/Logger.h"
#include "korvu/core/utils/StreamMgr.h"
#include "korvu/core/utils/node_fwd.h"

// Fetches the services of the node package from an environment, so callers need neither the keys
// nor the casts. An accessor looks its service up anew on each call and keeps no copy. The values
// come back as untyped pointers and the casts check nothing, so what is registered under a key
// must have the type named here.
typedef struct MasterNormalizer_TAG* MasterNormalizer_ptr;

inline ErrorMgr_ptr node_env_error_mgr(KorvuEnv_ptr env) {
  return static_cast<ErrorMgr_ptr>(KorvuEnv_get_value(env, ENV_ERROR_MANAGER));
}
inline OptsHandler_ptr node_env_options(KorvuEnv_ptr env) {
  return static_cast<OptsHandler_ptr>(KorvuEnv_get_value(env, ENV_OPTS_HANDLER));
}
inline Logger_ptr node_env_logger(KorvuEnv_ptr env) {
  return static_cast<Logger_ptr>(KorvuEnv_get_value(env, ENV_LOGGER));
}
inline StreamMgr_ptr node_env_streams(KorvuEnv_ptr env) {
  return static_cast<StreamMgr_ptr>(KorvuEnv_get_value(env, ENV_STREAM_MANAGER));
}
inline NodeMgr_ptr node_env_node_mgr(KorvuEnv_ptr env) {
  return static_cast<NodeMgr_ptr>(KorvuEnv_get_value(env, ENV_NODE_MGR));
}
inline MasterPrinter_ptr node_env_wff_printer(KorvuEnv_ptr env) {
  return static_cast<MasterPrinter_ptr>(KorvuEnv_get_value(env, ENV_WFF_PRINTER));
}
inline MasterPrinter_ptr node_env_iwff_printer(KorvuEnv_ptr env) {
  return static_cast<MasterPrinter_ptr>(KorvuEnv_get_value(env, ENV_IWFF_PRINTER));
}
inline MasterPrinter_ptr node_env_sexp_printer(KorvuEnv_ptr env) {
  return static_cast<MasterPrinter_ptr>(KorvuEnv_get_value(env, ENV_SEXP_PRINTER));
}
inline MasterNormalizer_ptr node_env_normalizer(KorvuEnv_ptr env) {
  return static_cast<MasterNormalizer_ptr>(KorvuEnv_get_value(env, ENV_NORMALIZER));
}
// Leads from an object to its environment, so calls chain as in
// node_env_error_mgr(node_env_of(self)). The cast is unchecked: the argument must point to a
// record that begins with an EnvObject.
inline KorvuEnv_ptr node_env_of(const void* env_object) {
  return EnvObject_get_environment(reinterpret_cast<EnvObject_ptr>(const_cast<void*>(env_object)));
}

#endif
