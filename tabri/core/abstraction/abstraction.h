// The abstraction package: the settings that select and tune an
// abstraction engine, the options it registers, and its start-up and
// shut-down with the extended layer.
//
// AbstractionOpts is a value: callers fill it with Abstraction_get_default
// or Abstraction_get_opts and pass it down; nothing keeps it.
#ifndef TABRI_CORE_ABSTRACTION_ABSTRACTION_H
#define TABRI_CORE_ABSTRACTION_ABSTRACTION_H

#include "korvu/core/utils/node_fwd.h"
#include "tabri/core/qe/brox/qeBrox.h"
#include "tabri/core/qe/hybrid/qeHybrid.h"
#include "tabri/core/qe/structural/structuralElim.h"

typedef struct KorvuEnv_TAG* KorvuEnv_ptr;
typedef struct OptsHandler_TAG* OptsHandler_ptr;

#define ABSTRACTION_OPT_ENGINE "abstraction.engine"
#define ABSTRACTION_OPT_EXPR_AS_NAME "abstraction_use_expression_as_predicate_name"
#define ABSTRACTION_MGR "abstraction_mgr"
#define ABSTRACTION_TIMER_MAKE "abstraction_timer_make"

// The values of "abstraction.engine".
enum AbsEngine {
  ABS_ENGINE_BROX = 0,
  ABS_ENGINE_BDD = 1,
  ABS_ENGINE_HYBRID = 2,
  ABS_ENGINE_STRUCTURAL = 3
};

// The abstraction types of configuration requests: "bool" is the BDD
// engine, "bdd" and "bddarray" the hybrid engine without and with
// partitioning.
enum AbsType {
  ABS_TYPE_BROX = 0,
  ABS_TYPE_BOOL = 1,
  ABS_TYPE_BDD = 2,
  ABS_TYPE_BDDARRAY = 3,
  ABS_TYPE_STRUCTURAL = 4
};

// Kinds of abstract model; 0 stands for any other text.
enum AbsOutput {
  ABS_OUTPUT_NONE = 0,
  ABS_OUTPUT_SEXP = 1,
  ABS_OUTPUT_BOOLSEXP = 2,
  ABS_OUTPUT_BDD = 3
};

struct AbstractionOpts {
  int engine;  // AbsEngine
  QeBroxOptions brox;
  QeHybridOptions hybrid;
  QeStructuralOptions structural;
};

// A configuration request; -1 in a field means "not given".
struct AbsConfigOpts {
  int type;  // AbsType
  int dagostino;
  int threshold;
  int backjumping;
  int bdd_output;
  int sexp_output;
  int boolsexp_output;
};

void Abstraction_init(KorvuEnv_ptr env);
void Abstraction_quit(KorvuEnv_ptr env);
void abstraction_init_opts(OptsHandler_ptr opts);
void abstraction_quit_opts(OptsHandler_ptr opts);
void AbsBmc_init(KorvuEnv_ptr env);
void AbsBmc_quit(KorvuEnv_ptr env);

// The defaults: the SMT engine with the elimination settings all off (so
// elimination by "fm", not the quantifier-elimination package's own
// default), the hybrid and structural defaults.
AbstractionOpts* Abstraction_get_default(AbstractionOpts* out, KorvuEnv_ptr env);
AbstractionOpts* Abstraction_get_opts(AbstractionOpts* out, OptsHandler_ptr opts);
// Sets the engine (and for the hybrid types its switches) from an AbsType;
// other fields stay. A type outside the table is unreachable code.
void Abstraction_read_opts(AbstractionOpts* opts, int type, bool dagostino, bool threshold,
                           int threshold_value, bool backjumping);

typedef struct AbstractionMgr_TAG* AbstractionMgr_ptr;
// The environment's manager, kept from Abstraction_init to Abstraction_quit.
AbstractionMgr_ptr Abstraction_get_mgr(KorvuEnv_ptr env);

// Changes the engine options and the manager's masks as the request says:
// a type outside the table leaves the engine and the input mask; each
// other field acts only when not negative, and the output mask is stored
// back in any case. Returns 0.
int Abstraction_configure(KorvuEnv_ptr env, const AbsConfigOpts* config);
// The configuration summary on the output stream; 0.
int Abstraction_print_config(KorvuEnv_ptr env);

void AbsConfigOpts_invalidate(AbsConfigOpts* opts);

// -1 (AbsType) or 0 (AbsOutput) for an unknown text; null for an unknown
// code. Texts are compared exactly.
int AbsType_str_to_enum(const char* text);
const char* AbsType_enum_to_str(int type);
int AbsOutput_str_to_enum(const char* text);
const char* AbsOutput_enum_to_str(int output);

typedef struct BiMap_TAG* BiMap_ptr;
typedef struct NodeList_TAG* NodeList_ptr;
typedef struct SexpFsm_TAG* SexpFsm_ptr;
typedef struct BddFsm_TAG* BddFsm_ptr;

// An abstract machine of the abstract environment (the caller's) that
// over-approximates the concrete one, by the engine of opts, under the
// make timer. An engine with no abstraction of that kind of machine is
// refused with a message naming it, through the error manager.
BddFsm_ptr Abstraction_overapprox_bddfsm_from_sexpfsm(KorvuEnv_ptr concrete, KorvuEnv_ptr abstract,
                                                      BiMap_ptr predicates, NodeList_ptr mirrors,
                                                      SexpFsm_ptr fsm, const AbstractionOpts* opts);
BddFsm_ptr Abstraction_overapprox_bddfsm_from_bddfsm(KorvuEnv_ptr concrete, KorvuEnv_ptr abstract,
                                                     BiMap_ptr predicates, NodeList_ptr mirrors,
                                                     BddFsm_ptr fsm, const AbstractionOpts* opts);

// An abstract expression that over-approximates a concrete one, by the SMT
// engine or, over the expression's clusters, by the BDD engine; the other
// engines have none and are refused naming the engine.
node_ptr Abstraction_overapprox_expr_from_expr(KorvuEnv_ptr concrete, KorvuEnv_ptr abstract,
                                               BiMap_ptr predicates, NodeList_ptr mirrors,
                                               node_ptr expr, const AbstractionOpts* opts);

// "<model file base name> # <milliseconds>" of the make timer.
void Abstraction_print_benchmark(KorvuEnv_ptr env, FILE* file);

#endif
