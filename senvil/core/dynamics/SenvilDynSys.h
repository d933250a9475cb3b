// The continuous dynamics of one mode of a hybrid process: differential
// equations der(x) = e, explicit solutions next(x) = e and relational
// constraints on derivatives, over the process's continuous variables and
// one independent variable (the step duration). It classifies itself,
// builds the matrix form x' = A x + b, solves equations whose solutions are
// polynomials in the independent variable, and bounds rates.
//
// Ownership: the creator destroys the system; the encoder (used to compare
// with zero and to normalise) must outlive it; the continuous variables
// are copied. Arrays handed out by the getters stay the system's.
// Expressions belong to the node manager.
#ifndef SENVIL_CORE_DYNAMICS_SENVIL_DYN_SYS_H
#define SENVIL_CORE_DYNAMICS_SENVIL_DYN_SYS_H

#include <cstdio>

#include "korvu/core/node/node.h"
#include "korvu/core/set/Set.h"
#include "korvu/core/utils/assoc.h"
#include "korvu/core/utils/Olist.h"

typedef struct KorvuEnv_TAG* KorvuEnv_ptr;
typedef struct BroxEnc_TAG* BroxEnc_ptr;
typedef struct MasterPrinter_TAG* MasterPrinter_ptr;
typedef struct SenvilDynSys_TAG* SenvilDynSys_ptr;

#define SENVIL_DYN_SYS(x) (reinterpret_cast<SenvilDynSys_ptr>(x))

SenvilDynSys_ptr SenvilDynSys_create(KorvuEnv_ptr env, BroxEnc_ptr enc, node_ptr invariant,
                                     Set_t cont_vars, node_ptr ind_var);
void SenvilDynSys_destroy(SenvilDynSys_ptr self);

// An equality that defines der(x) (next(x) when is_solution) becomes an
// equation (a solution); anything else a relational constraint. A second
// definition of one variable is the internal error "Duplicate assignment
// to derivative in the same location.".
void SenvilDynSys_add_dynamic(SenvilDynSys_ptr self, node_ptr constraint, bool is_solution);
bool SenvilDynSys_has_var(SenvilDynSys_ptr self, node_ptr var);
node_ptr SenvilDynSys_get_invariant(SenvilDynSys_ptr self);
Set_t SenvilDynSys_get_cont_vars(SenvilDynSys_ptr self);
node_ptr SenvilDynSys_get_ind_var(SenvilDynSys_ptr self);

// Constant rates only; linear with rates over the equations' own
// variables; solvable in polynomials. Each rebuilds the matrix form.
bool SenvilDynSys_is_lha(SenvilDynSys_ptr self);
bool SenvilDynSys_is_lhs_with_const(SenvilDynSys_ptr self);
bool SenvilDynSys_is_polynomial(SenvilDynSys_ptr self);

void SenvilDynSys_build_matrix_repr(SenvilDynSys_ptr self);
bool SenvilDynSys_has_matrix_repr(SenvilDynSys_ptr self);
node_ptr* SenvilDynSys_get_x_vector(SenvilDynSys_ptr self);
node_ptr** SenvilDynSys_get_A_matrix(SenvilDynSys_ptr self);
node_ptr* SenvilDynSys_get_b_vector(SenvilDynSys_ptr self);
int SenvilDynSys_get_vect_length(SenvilDynSys_ptr self);
// Normalises the entries and moves the all-zero rows of A to the end.
void SenvilDynSys_order_matrix(SenvilDynSys_ptr self);
void SenvilDynSys_simplify_matrix(SenvilDynSys_ptr self);

// True when every equation has a polynomial solution (no cyclic
// dependency); with store the solutions replace the equations. At
// verbosity 2 a failure names the variable on the error stream.
bool SenvilDynSys_solve_odes(SenvilDynSys_ptr self, bool store);
node_ptr SenvilDynSys_replace_var_with_sol(SenvilDynSys_ptr self, node_ptr expr);
// The bound of der(var) given by the relational constraints (and its
// equation): the least upper one or greatest lower one; null when none.
node_ptr SenvilDynSys_get_rate(SenvilDynSys_ptr self, node_ptr var, bool upper);
void SenvilDynSys_print(SenvilDynSys_ptr self, MasterPrinter_ptr printer, FILE* out);

// Equations and solutions in the order they were added; relational
// constraints likewise. Iterators are values; clear is for an iterator
// left before its end (nothing to release here, kept for symmetry).
typedef struct SenvilDynSysODEIter_TAG {
  Set_t vars;
  hash_ptr table;
  Set_Iterator_t pos;
  node_ptr var;
  node_ptr expr;
  bool valid;
} SenvilDynSysODEIter;
typedef SenvilDynSysODEIter SenvilDynSysSolIter;

SenvilDynSysODEIter SenvilDynSysODEIter_get_first(SenvilDynSys_ptr self);
SenvilDynSysODEIter SenvilDynSysODEIter_get_next(SenvilDynSysODEIter iter);
bool SenvilDynSysODEIter_is_end(SenvilDynSysODEIter iter);
node_ptr SenvilDynSysODEIter_get_var(SenvilDynSysODEIter iter);
node_ptr SenvilDynSysODEIter_get_ode(SenvilDynSysODEIter iter);
void SenvilDynSysODEIter_clear(SenvilDynSysODEIter* iter);
SenvilDynSysSolIter SenvilDynSysSolIter_get_first(SenvilDynSys_ptr self);
SenvilDynSysSolIter SenvilDynSysSolIter_get_next(SenvilDynSysSolIter iter);
bool SenvilDynSysSolIter_is_end(SenvilDynSysSolIter iter);
node_ptr SenvilDynSysSolIter_get_var(SenvilDynSysSolIter iter);
node_ptr SenvilDynSysSolIter_get_sol(SenvilDynSysSolIter iter);
void SenvilDynSysSolIter_clear(SenvilDynSysSolIter* iter);
Oiter SenvilDynSysRelIter_get_first(SenvilDynSys_ptr self);
Oiter SenvilDynSysRelIter_get_next(Oiter iter);
bool SenvilDynSysRelIter_is_end(Oiter iter);
node_ptr SenvilDynSysRelIter_get_rel(Oiter iter);

#endif
