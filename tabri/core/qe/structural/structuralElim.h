// Structural quantifier elimination: the formula's syntax is simplified
// first, quantifiers are narrowed to clusters of conjuncts that share
// quantified variables, and a core engine (the hybrid engine or the SMT
// solver) eliminates only what remains.
//
// Results are expressions of the environment's managers, or new BDD
// references of its BDD encoder that the caller releases. Sets stay the
// caller's.
#ifndef TABRI_CORE_QE_STRUCTURAL_STRUCTURAL_ELIM_H
#define TABRI_CORE_QE_STRUCTURAL_STRUCTURAL_ELIM_H

#include "korvu/core/dd/dd.h"
#include "korvu/core/set/Set.h"
#include "korvu/core/utils/node_fwd.h"
#include "tabri/core/qe/brox/qeBrox.h"
#include "tabri/core/qe/hybrid/qeHybrid.h"

typedef struct KorvuEnv_TAG* KorvuEnv_ptr;
typedef struct OptsHandler_TAG* OptsHandler_ptr;

enum QeStructuralCore { QE_STRUCTURAL_HYBRID = 0, QE_STRUCTURAL_BROX = 1 };

struct QeStructuralOptions {
  int core_engine;  // QeStructuralCore
  QeHybridOptions hybrid;
  QeBroxOptions brox;
  bool low_level;
  bool analyze_conjuncts;
  bool preassert_conjuncts;
  bool incrementality;
  bool inlining;
  int inlining_value;
  bool generate_bdds;
  bool variable_sampling;
  bool dnf;
  bool dagostino;
  bool assert_conjuncts;
};

node_ptr Qe_Structural_quantifier_elimination(KorvuEnv_ptr env, node_ptr formula,
                                              QeStructuralOptions opts);
bdd_ptr Qe_Structural_allsmt(KorvuEnv_ptr env, Set_t kept, node_ptr formula,
                             QeStructuralOptions opts);

QeStructuralOptions* Qe_Structural_get_default(QeStructuralOptions* out, OptsHandler_ptr opts);
QeStructuralOptions* Qe_Structural_get_opts(QeStructuralOptions* out, OptsHandler_ptr opts);
// Sets the switches that the letters name (see the option table).
void Qe_Structural_read_opts(QeStructuralOptions* opts, const char* letters);

#endif
