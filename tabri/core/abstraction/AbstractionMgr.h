// The precision of a predicate abstraction (its predicates and mirrors)
// and the abstract environment in which the abstract model is declared.
//
// Each predicate, a Boolean expression of the concrete environment, stands
// for a fresh Boolean state (or input) variable of the abstract
// environment; each mirror (a Boolean variable or one bit of a
// finite-domain variable) for the same variable, or the same bit, there.
// New variables go into the current abstract layer: model00, model01, ...
// of the class "Model Class".
//
// The manager owns the abstract environment and everything in it; it
// shares the concrete environment's error manager, streams and logger.
// Expressions passed in stay the caller's (they are hash-consed nodes);
// lists returned belong to the manager. Errors of the declarations come
// back through the shared error manager.
#ifndef TABRI_CORE_ABSTRACTION_ABSTRACTION_MGR_H
#define TABRI_CORE_ABSTRACTION_ABSTRACTION_MGR_H

#include "korvu/core/utils/node_fwd.h"

typedef struct KorvuEnv_TAG* KorvuEnv_ptr;
typedef struct NodeList_TAG* NodeList_ptr;
typedef struct AbstractionMgr_TAG* AbstractionMgr_ptr;
typedef struct SexpFsm_TAG* SexpFsm_ptr;
typedef struct BddFsm_TAG* BddFsm_ptr;
struct AbstractionOpts;

// Input mask: the kind of concrete model abstracted. Output mask: a bit set
// of the abstract models built.
#define ABSTRACTION_MASK_BDD_FSM 1u
#define ABSTRACTION_MASK_SEXP_FSM 2u
#define ABSTRACTION_MASK_BOOL_FSM 4u

#define ABSTRACTION_PREDICATE_PREFIX "_____a_p_"

AbstractionMgr_ptr AbstractionMgr_create(KorvuEnv_ptr concrete);
void AbstractionMgr_destroy(AbstractionMgr_ptr self);

unsigned AbstractionMgr_get_input_mask(AbstractionMgr_ptr self);
void AbstractionMgr_set_input_mask(AbstractionMgr_ptr self, unsigned mask);
unsigned AbstractionMgr_get_output_mask(AbstractionMgr_ptr self);
void AbstractionMgr_set_output_mask(AbstractionMgr_ptr self, unsigned mask);
KorvuEnv_ptr AbstractionMgr_get_abstract_environment(AbstractionMgr_ptr self);
KorvuEnv_ptr AbstractionMgr_get_concrete_environment(AbstractionMgr_ptr self);
// The concrete predicates and mirrors in insertion order.
NodeList_ptr abstractionmgr_get_predicates(AbstractionMgr_ptr self);
NodeList_ptr abstractionmgr_get_mirrors(AbstractionMgr_ptr self);
// The name of the layer that receives new variables (null while made).
const char* abstractionmgr_get_current_layer_name(AbstractionMgr_ptr self);

// p: a flattened, normalised concrete predicate.
bool AbstractionMgr_has_predicate(AbstractionMgr_ptr self, node_ptr p);
void AbstractionMgr_add_predicate(AbstractionMgr_ptr self, node_ptr p);
void AbstractionMgr_add_predicate_with_name(AbstractionMgr_ptr self, node_ptr p, const char* name);
void AbstractionMgr_add_input_predicate(AbstractionMgr_ptr self, node_ptr p);
void AbstractionMgr_add_input_predicate_with_name(AbstractionMgr_ptr self, node_ptr p,
                                                  const char* name);
// The concrete predicate of an abstract variable, or null.
node_ptr AbstractionMgr_get_predicate(AbstractionMgr_ptr self, node_ptr var);

// x: an abstract mirror variable or a concrete mirror.
bool AbstractionMgr_has_mirror(AbstractionMgr_ptr self, node_ptr x);
// m: a concrete Boolean variable or a bit of a finite-domain variable.
void AbstractionMgr_add_mirror(AbstractionMgr_ptr self, node_ptr m);
// The abstract variable of a predicate or mirror, or null.
node_ptr AbstractionMgr_get_abstract_variable(AbstractionMgr_ptr self, node_ptr x);

// Making the abstraction: the current layer is committed to the abstract
// encodings and the configured engine abstracts the concrete machine of
// the input mask (the environment's own ones for AbstractionMgr_make). The
// abstract machines of the output mask are installed in the abstract
// environment: its BDD machine, and a flat hierarchy with its s-expression
// and Boolean s-expression machines. Predicates and mirrors added while
// made first unmake the abstraction. 0; an engine's refusal or failure
// comes back through the error manager with nothing made.
int AbstractionMgr_make(AbstractionMgr_ptr self, const AbstractionOpts* opts);
int AbstractionMgr_make_from_fsm(AbstractionMgr_ptr self, SexpFsm_ptr sexp, BddFsm_ptr bdd,
                                 const AbstractionOpts* opts);
// Removes the abstract machines and opens the next abstract layer; 0.
int AbstractionMgr_unmake(AbstractionMgr_ptr self);
bool AbstractionMgr_has_been_made(AbstractionMgr_ptr self);

// The abstraction of a concrete expression by the engine of opts (Boolean
// SMT or BDD engine), computed once per expression until a predicate or
// mirror is added; the node belongs to the abstract environment.
node_ptr AbstractionMgr_get_abstract_expression(AbstractionMgr_ptr self, node_ptr expr,
                                                const AbstractionOpts* opts);
// A new manager (the caller's) of the same concrete environment with the
// same predicates, under fresh names, and mirrors; nothing else is copied.
AbstractionMgr_ptr abstractionmgr_copy(AbstractionMgr_ptr self);

#endif
