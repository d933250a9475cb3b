// Shorthands for the environment services the contract model uses.
#ifndef TESK_CORE_TESK_INT_H
#define TESK_CORE_TESK_INT_H

#include <vector>

#include "korvu/core/node/node_env.h"
#include "korvu/core/node/normalizers/MasterNormalizer.h"
#include "korvu/core/node/printers/MasterPrinter.h"
#include "korvu/core/set/Set.h"
#include "korvu/core/utils/Olist.h"
#include "korvu/core/utils/assoc.h"
#include "korvu/core/wff/ExprMgr.h"
#include "korvu/core/wff/wff_env.h"

// The environment key of the contract tool's logger ("tesk.log").
#define TESK_LOGGER_KEY "etesklogger"

inline node_ptr tesk_normalize(KorvuEnv_ptr env, node_ptr n) {
  return MasterNormalizer_normalize_node(node_env_normalizer(env), n);
}
// The contract tool's logger ("tesk.log"); in an environment where the
// package has not started (or has quit), the core's.
inline Logger_ptr tesk_logger(KorvuEnv_ptr env) {
  void* own = KorvuEnv_get_value(env, TESK_LOGGER_KEY);
  return own != nullptr ? static_cast<Logger_ptr>(own) : node_env_logger(env);
}
// The keys of a table, so that it can be changed while they are visited.
inline std::vector<node_ptr> tesk_assoc_keys(hash_ptr table) {
  std::vector<node_ptr> keys;
  st_generator* gen = st_init_gen(table);
  void* key = nullptr;
  void* value = nullptr;
  while (st_gen(gen, &key, &value) != 0) keys.push_back(static_cast<node_ptr>(key));
  st_free_gen(gen);
  return keys;
}

// The members of a set and the elements of a list, so that either can
// change while they are visited.
inline std::vector<node_ptr> tesk_set_members(Set_t set) {
  std::vector<node_ptr> members;
  for (Set_Iterator_t it = Set_GetFirstIter(set); !Set_IsEndIter(it); it = Set_GetNextIter(it)) {
    members.push_back(Set_GetMember(set, it));
  }
  return members;
}
template <typename T>
std::vector<T> tesk_olist_items(Olist_ptr list) {
  std::vector<T> items;
  OLIST_FOREACH(list, it) items.push_back(static_cast<T>(Oiter_element(it)));
  return items;
}

// A Boolean option of the contract package; its default where the package
// has not registered its options.
bool tesk_bool_option(KorvuEnv_ptr env, const char* name);

#endif
