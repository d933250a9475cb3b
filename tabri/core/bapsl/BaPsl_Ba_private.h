// The record of a satisfiability check, shared by the object's
// construction and its search.
#ifndef TABRI_CORE_BAPSL_BAPSL_BA_PRIVATE_H
#define TABRI_CORE_BAPSL_BAPSL_BA_PRIVATE_H

#include <cstdint>

#include "korvu/core/utils/EnvObject_private.h"
#include "tabri/core/bapsl/BaPsl_Ba.h"

typedef struct SymbTable_TAG* SymbTable_ptr;
typedef struct SymbLayer_TAG* SymbLayer_ptr;
typedef struct BoolEnc_TAG* BoolEnc_ptr;
typedef struct BddEnc_TAG* BddEnc_ptr;
typedef struct BeEnc_TAG* BeEnc_ptr;
typedef struct DDMgr_TAG* DDMgr_ptr;

struct BaPsl_Ba_Stat {
  BaPsl_Ba_ptr ba;
  int64_t num_prime_implicants;  // -1 until computed
  int min_literals;
  float avg_literals;
  int max_literals;
  int min_weight;
  float avg_weight;
  int max_weight;
};

struct BaPsl_Ba_TAG {
  EnvObject_TAG parent;
  Prop_ptr psl_prop;
  int path_quantifier;
  node_ptr formula;
  node_ptr ba_formula;
  lsList ba_sat_atoms;
  lsList ba_theory_atoms;
  hash_ptr ba_map_atom_expr;
  hash_ptr ba_map_expr_atom;
  array_t* ba_prime_implicants;
  array_t* psl_prime_implicants;
  SymbLayer_ptr ba_layer;
  BaPsl_Ba_Stat* stat;
  SymbTable_ptr symb_table;
  BoolEnc_ptr bool_enc;
  BddEnc_ptr bdd_enc;
  BeEnc_ptr be_enc;  // null when the model has no BE encoding
  DDMgr_ptr dd_manager;
  int atom_counter;
  unsigned construction_timeout;
  unsigned search_timeout;
  double timer_start;
};

KorvuEnv_ptr bapsl_ba_env(BaPsl_Ba_ptr self);

// Brackets an operation with its entering and exiting trace lines.
struct BaPslTrace {
  KorvuEnv_ptr env;
  const char* name;
  bool is_private;
  BaPslTrace(KorvuEnv_ptr e, const char* n, bool p);
  ~BaPslTrace();
};

#endif
