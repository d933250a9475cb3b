// Hybrid quantifier elimination: the theory atoms of a formula are
// abstracted by fresh Boolean variables, the abstracted formula becomes a
// BDD, and a walk over it keeps the kept variables, eliminates the others
// and prunes the paths whose theory atoms the SMT solver's incremental
// checker finds inconsistent.
//
// BDDs passed in stay the caller's; results are new references under the
// given (or the environment's) BDD encoder, released by the caller. Sets
// stay the caller's.
#ifndef TABRI_CORE_QE_HYBRID_QE_HYBRID_H
#define TABRI_CORE_QE_HYBRID_QE_HYBRID_H

#include "korvu/core/dd/dd.h"
#include "korvu/core/set/Set.h"
#include "korvu/core/utils/node_fwd.h"

typedef struct KorvuEnv_TAG* KorvuEnv_ptr;
typedef struct OptsHandler_TAG* OptsHandler_ptr;
typedef struct BddEnc_TAG* BddEnc_ptr;
typedef struct TCCBroxEnc_TAG* TCCBroxEnc_ptr;
typedef struct BddArray_TAG* BddArray_ptr;

struct QeHybridOptions {
  bool partitioning;
  bool dagostino;
  bool threshold_enabled;
  int threshold_value;
  bool backjumping;
};

// The projection of formula onto the kept variables (names, possibly under
// NEXT), as a BDD of the environment's BDD encoder.
bdd_ptr Qe_Hybrid_allsmt(QeHybridOptions opts, KorvuEnv_ptr env, Set_t kept, node_ptr formula);

QeHybridOptions Qe_Hybrid_get_default();
QeHybridOptions Qe_Hybrid_get_opts(OptsHandler_ptr opts);

// The walks. is_important: the variable is kept; is_bool_atom: a genuine
// Boolean variable (not one standing for a theory atom); atom: the
// expression whose solver term stands for the variable.
typedef bool (*QeHybridVarTest)(node_ptr var, void* data);
typedef node_ptr (*QeHybridAtom)(node_ptr var, void* data);

bdd_ptr Qe_Hybrid_BddThAbstract(bdd_ptr f, BddEnc_ptr bdd_enc, TCCBroxEnc_ptr tcc,
                                QeHybridVarTest is_important, QeHybridVarTest is_bool_atom,
                                QeHybridAtom atom, void* data);
bdd_ptr Qe_Hybrid_BddListThAbstract(BddArray_ptr f, BddEnc_ptr bdd_enc, TCCBroxEnc_ptr tcc,
                                    QeHybridVarTest is_important, QeHybridVarTest is_bool_atom,
                                    QeHybridAtom atom, bool dagostino, void* data);
// The backjumping walks: the formula is asserted in the checker and the
// values it implies prune branches.
bdd_ptr Qe_Hybrid_BddListThAbstract_backjumping(BddArray_ptr f, BddEnc_ptr bdd_enc,
                                                TCCBroxEnc_ptr tcc, QeHybridVarTest is_important,
                                                QeHybridVarTest is_bool_atom, QeHybridAtom atom,
                                                bool dagostino, void* data);
bdd_ptr Qe_Hybrid_BddThAbstract_backjumping(bdd_ptr f, BddEnc_ptr bdd_enc, TCCBroxEnc_ptr tcc,
                                            QeHybridVarTest is_important,
                                            QeHybridVarTest is_bool_atom, QeHybridAtom atom,
                                            bool dagostino, void* data);

// The rewriting of a formula over theory atoms into one over Boolean
// atoms, and back. The callback receives each predicate (in the normal
// form EQUAL or LE of normalised terms) or Boolean atom and returns what
// stands for it in the target environment.
typedef struct ExprMgr_TAG* ExprMgr_ptr;
typedef struct SymbTable_TAG* SymbTable_ptr;
typedef node_ptr (*QeHybridAtomCallback)(node_ptr atom, void* data);
node_ptr Qe_Hybrid_boolean_abstraction(node_ptr formula, ExprMgr_ptr src_exprs,
                                       SymbTable_ptr src_st, ExprMgr_ptr dst_exprs,
                                       SymbTable_ptr dst_st, QeHybridAtomCallback atom, void* data);
node_ptr Qe_Hybrid_refinement(node_ptr formula, ExprMgr_ptr src_exprs, SymbTable_ptr src_st,
                              ExprMgr_ptr dst_exprs, SymbTable_ptr dst_st,
                              QeHybridAtomCallback atom, void* data);

#endif
