// LTL core extraction: an unsatisfiable formula (or one false on the
// model) is weakened, a satisfiable one (or one true on the model)
// strengthened, by replacing subformulas one at a time by TRUE or FALSE and
// keeping a replacement while the verdict stays. Every test is an LTL check
// by BDDs on the current model.
#ifndef TABRI_CORE_CORES_CORE_EXTRACTOR_H
#define TABRI_CORE_CORES_CORE_EXTRACTOR_H

#include <unordered_map>

#include "korvu/core/prob/prop/Prop.h"
#include "tabri/core/cores/Cnode.h"
#include "tabri/core/cores/PolarityMap.h"
#include "tabri/core/cores/WorkingList.h"

typedef struct Cores_CoreExtractor_TAG* Cores_CoreExtractor_ptr;
struct BdpNode;
typedef BdpNode* bdd_ptr;

// Option bits.
enum CoresOption {
  CORES_OPT_PURE_LITERALS = 1,
  CORES_OPT_CONSTRAINED_CHOICE = 2,
  CORES_OPT_SIMPLIFY = 4,  // with the pure-literal option
  CORES_OPT_AUTO_ALGORITHM = 8,
  CORES_OPT_NO_INITIAL_CHECK = 16,
  CORES_OPT_ENTAILMENT = 32,
  CORES_OPT_MODEL_CHECKING = 64,
};

enum CoresAlgorithm { CORES_STRENGTHEN = 0, CORES_WEAKEN = 1 };

// Codes of the tests.
enum CoresCheck {
  CORES_CHECK_FAILED = 0,
  CORES_SAT = 2,
  CORES_UNSAT = 3,
  CORES_TRUE = 4,
  CORES_FALSE = 5,
};

typedef struct ExtractCoreLtlSpecOpts_TAG {
  int picking_policy;
  int algorithm_type;
  int rewrite_policy;  // 1 none, 2 implications, 3 IFF expansion, 4 both
  int indent_increment;
  int options;
} ExtractCoreLtlSpecOpts;

// Logs at start-up and sets the environment flag "cores_initialized".
void Cores_Init(KorvuEnv_ptr env);
void Cores_Quit(KorvuEnv_ptr env);

// Policy 0 and algorithm 2, which the caller must set before use; no
// rewriting, no indentation, no options.
void ExtractCoreLtlSpecOpts_init(ExtractCoreLtlSpecOpts* opts);
// One property, or every LTL property of the database when prop is null:
// 0 done, 1 an extraction failed.
int Cores_extract_core_ltlspec(KorvuEnv_ptr env, Prop_ptr prop, const ExtractCoreLtlSpecOpts* opts);
// The reduced formula, or null when the property was skipped or the
// extraction failed.
node_ptr Cores_CoreExtractor_ExtractCore(KorvuEnv_ptr env, Prop_ptr prop, int options,
                                         int picking_policy, int algorithm_type, int rewrite_policy,
                                         int indent);

Cores_CoreExtractor_ptr Cores_CoreExtractor_create(KorvuEnv_ptr env);
void Cores_CoreExtractor_destroy(Cores_CoreExtractor_ptr self);
// Frees the tree and the substitutions; ready for the next property.
void Cores_CoreExtractor_reset(Cores_CoreExtractor_ptr self);
void Cores_CoreExtractor_set_pick_policy(Cores_CoreExtractor_ptr self, int policy);
void Cores_CoreExtractor_set_algorithm_type(Cores_CoreExtractor_ptr self, int type);
void Cores_CoreExtractor_set_rewrite_policy(Cores_CoreExtractor_ptr self, int policy);
void Cores_CoreExtractor_set_indent(Cores_CoreExtractor_ptr self, int indent);
void Cores_CoreExtractor_set_indent_increment(Cores_CoreExtractor_ptr self, int increment);
void Cores_CoreExtractor_set_options(Cores_CoreExtractor_ptr self, int options);
// 0 failure, 1 skipped, otherwise the code of the last test.
int Cores_CoreExtractor_extract_core(Cores_CoreExtractor_ptr self, Prop_ptr prop);
node_ptr Cores_CoreExtractor_get_extracted_formula(Cores_CoreExtractor_ptr self);
// The current formula with the replaced subformulas in brackets (a new
// string).
char* Cores_CoreExtractor_get_marked_formula(Cores_CoreExtractor_ptr self);

// 2 when the property holds on the model, 3 when not; with out, a copy of
// the fair initial states of its negation (the caller frees it).
int cores_ltl_utils_check_ltlspec(KorvuEnv_ptr env, Prop_ptr prop, bdd_ptr* out);
// 2 satisfiable, 3 unsatisfiable, 0 when the check could not be made.
int cores_ltl_utils_sat_check(KorvuEnv_ptr env, node_ptr formula, bdd_ptr* out);
// 4 true on the model, 5 false, 0 when the check could not be made.
int cores_ltl_utils_mc_check(KorvuEnv_ptr env, node_ptr formula, bdd_ptr* out);

// Replaces the literals of one polarity only by the constant that weakens
// (TRUE) or the one for negative occurrences (FALSE); the replacements go
// into out. Returns the tree.
Cnode_ptr Cnode_Opt_pure_literal_optimization(KorvuEnv_ptr env, Cnode_ptr tree, PolarityMap_ptr map,
                                              CnodeReplacements* out);
// Constant propagation below the node; returns the node or its replacement.
Cnode_ptr Cnode_Opt_simplify_formula(KorvuEnv_ptr env, Cnode_ptr node, CnodeReplacements* map,
                                     bool* changed);
void Cnode_Opt_constrained_add_nodes(Cnode_ptr node, WorkingList_ptr list, int algorithm_type);

#endif
