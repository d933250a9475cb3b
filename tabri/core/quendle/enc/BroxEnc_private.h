// The BroxEnc record and what subclasses chain to.
#ifndef TABRI_CORE_QUENDLE_ENC_BROX_ENC_PRIVATE_H
#define TABRI_CORE_QUENDLE_ENC_BROX_ENC_PRIVATE_H

#include <cstddef>
#include <unordered_map>
#include <vector>

#include "korvu/core/enc/base/BoolEncClient_private.h"
#include "korvu/core/utils/assoc.h"
#include "tabri/core/quendle/enc/BroxEnc.h"

typedef struct BddEnc_TAG* BddEnc_ptr;
typedef struct SymbLayer_TAG* SymbLayer_ptr;
typedef struct SymbType_TAG* SymbType_ptr;

// Memo key of one translation step.
struct BroxTransKey {
  node_ptr expr;
  int time;
  bool numeric;
  bool operator==(const BroxTransKey& o) const {
    return expr == o.expr && time == o.time && numeric == o.numeric;
  }
};
struct BroxTransKeyHash {
  size_t operator()(const BroxTransKey& k) const {
    return std::hash<const void*>()(k.expr) * 31 + static_cast<size_t>(k.time) * 2 +
           (k.numeric ? 1 : 0);
  }
};

struct BroxEnc_TAG {
  BoolEncClient_TAG parent;
  brox_env solver_env;        // owned
  brox_config solver_config;  // owned, destroyed after the environment
  BddEnc_ptr bdd_enc;         // not owned
  BoolEnc_ptr bool_enc;       // the BoolEncClient's
  // ATTIME(var, NUMBER t) -> position + 1 in timed_terms / timed_vars.
  std::unordered_map<node_ptr, int> timed_var_index;
  // Declaration id of a timed constant -> the same position + 1.
  std::unordered_map<size_t, int> term_id_index;
  std::vector<brox_term> timed_terms;
  std::vector<node_ptr> timed_vars;
  int max_time;
  int backtrack_depth;
  NodeList_ptr encodable_vars;
  bool native_word_support;
  SymbLayer_ptr det_layer;  // created on demand, not yet committed
  std::vector<SymbLayer_ptr> committed_det_layers;
  std::unordered_map<BroxTransKey, brox_term, BroxTransKeyHash> expr_term_cache;
  size_t expr_term_cache_hits = 0;  // lookups answered by the cache
  // (term, signed) -> decoded expression.
  std::unordered_map<BroxTransKey, node_ptr, BroxTransKeyHash> term_expr_cache;
  std::unordered_map<node_ptr, brox_decl> function_decls;
  std::unordered_map<void*, node_ptr> decl_functions;
  hash_ptr uf_norm_cache;
  // The LTL tableau memo of the environment (not owned), found on first use.
  hash_ptr tableau_ltl_memo = nullptr;
  bool frozen_var_optimization;
};

// False when the solver environment could not be created: the record is
// then left as allocated (nothing to de-initialise) for the creator to free.
bool brox_enc_init(BroxEnc_ptr self, BddEnc_ptr enc, bool interpolation,
                   bool frozen_var_optimization, const char** options);
void brox_enc_deinit(BroxEnc_ptr self);
void brox_enc_commit_layer(BaseEnc_ptr self, const char* layer_name);
void brox_enc_remove_layer(BaseEnc_ptr self, const char* layer_name);

void brox_enc_declare_var_at_time(BroxEnc_ptr self, node_ptr var, int time);
SymbLayer_ptr brox_enc_setup_det_layer(BroxEnc_ptr self);
brox_term brox_enc_expr_to_term_recur(BroxEnc_ptr self, node_ptr expr, int time, bool numeric);

// Solver types and constants.
brox_type brox_enc_get_brox_type(BroxEnc_ptr self, SymbType_ptr type);
brox_type brox_enc_get_brox_type_from_node(BroxEnc_ptr self, node_ptr type_node);
brox_term brox_enc_number_to_term(BroxEnc_ptr self, node_ptr constant, bool numeric);
node_ptr brox_enc_cast_number_to_word_number(node_ptr value_leaf, node_ptr width_leaf,
                                             KorvuEnv_ptr env);
// Rebuilds the applications of uninterpreted functions of expr over
// resolved, flattened function names; memoised in the cache.
node_ptr brox_enc_normalize_uninterpreted_functions(SymbTable_ptr st, node_ptr expr,
                                                    hash_ptr cache);

// Shared by the encoder's files.
KorvuEnv_ptr brox_enc_env(const BroxEnc_ptr self);
SymbTable_ptr brox_enc_st(const BroxEnc_ptr self);
[[noreturn]] void brox_enc_internal_error(const BroxEnc_ptr self, const char* fmt, ...);

#endif
