// The walkers of the quantifier-elimination node kinds: type checking,
// printing, normalisation and flattening of exists-formulas and of the
// structural engine's marks and BDD leaves.
#ifndef TABRI_CORE_QE_UTILS_APROB_WALKERS_H
#define TABRI_CORE_QE_UTILS_APROB_WALKERS_H

typedef struct KorvuEnv_TAG* KorvuEnv_ptr;
typedef struct DDMgr_TAG* DDMgr_ptr;
typedef struct CheckerAprob_TAG* CheckerAprob_ptr;
typedef struct PrinterAprob_TAG* PrinterAprob_ptr;
typedef struct NormalizerAprob_TAG* NormalizerAprob_ptr;
typedef struct FlattenerAprob_TAG* FlattenerAprob_ptr;

// New walkers, destroyed through NodeWalker_destroy by whoever unregisters
// them. The printer prints BDD leaves with the nodes of dd.
CheckerAprob_ptr CheckerAprob_create(KorvuEnv_ptr env, const char* name);
PrinterAprob_ptr PrinterAprob_create(KorvuEnv_ptr env, DDMgr_ptr dd, const char* name);
NormalizerAprob_ptr NormalizerAprob_create(KorvuEnv_ptr env, const char* name);
FlattenerAprob_ptr FlattenerAprob_create(KorvuEnv_ptr env, const char* name);

// Reports a node kind that a quantifier-elimination walk cannot handle as
// the failure of the current command (status 1 at its recovery point): a
// user's formula may hold any kind, and none of them is worth the process.
[[noreturn]] void qe_error_unsupported(KorvuEnv_ptr env, const char* where, int kind);

#endif
