// Exact linear algebra over numeric expressions: vectors and matrices of
// expressions, complex numbers as pairs (real part, imaginary part), the
// row echelon form and kernel of complex matrices, eigenvectors for a
// given eigenvalue. Arithmetic that must be exact (complex products and
// differences, zero tests) goes through the SMT encoder's normalisation;
// sums start from the zero fraction.
//
// Ownership: arrays and matrices returned are new and the caller's (rows
// and arrays with FREE, complex matrices with sen_vil_lin_alg_free_comp_matrix);
// expressions belong to the node manager. Lists returned are new Olists of
// new arrays (kernel: arrays of n complex pairs; eigenvectors: pairs of two
// arrays of n expressions), all the caller's.
//
// No eigen system can be computed here: SenvilEigenSystem_create frees
// what it built and fails the command with an internal error.
#ifndef SENVIL_CORE_UTILS_SENVIL_LIN_ALG_H
#define SENVIL_CORE_UTILS_SENVIL_LIN_ALG_H

#include <cstdio>

#include "korvu/core/node/node.h"
#include "korvu/core/utils/Olist.h"
#include "korvu/core/utils/Tuples.h"

typedef struct KorvuEnv_TAG* KorvuEnv_ptr;
typedef struct ExprMgr_TAG* ExprMgr_ptr;
typedef struct BroxEnc_TAG* BroxEnc_ptr;
typedef struct SenvilEigenSystem_TAG* SenvilEigenSystem_ptr;
typedef struct SenvilEigenpair_TAG* SenvilEigenpair_ptr;

// "f'0/1" + the sum of u[i] * v[i].
node_ptr sen_vil_lin_alg_dot_product(ExprMgr_ptr em, node_ptr* u, node_ptr* v, int n);
// w[i] = "f'0/1" + the sum over k < n of v[k] * M[k][offset + i], i < m.
node_ptr* sen_vil_lin_alg_dot_product_matrix(ExprMgr_ptr em, node_ptr* v, node_ptr** matrix, int n,
                                             int m, int offset);
node_ptr* sen_vil_lin_alg_scalar_product(ExprMgr_ptr em, node_ptr* v, node_ptr s, int n);
// u[i] becomes u[i] + v[i].
void sen_vil_lin_alg_sum(ExprMgr_ptr em, node_ptr* u, node_ptr* v, int n);
void sen_vil_lin_alg_print_matrix(KorvuEnv_ptr env, FILE* out, const char* title, node_ptr** matrix,
                                  int n);
void sen_vil_lin_alg_print_vector(KorvuEnv_ptr env, FILE* out, const char* title, node_ptr* v,
                                  int n);

Pair_ptr** sen_vil_lin_alg_alloc_comp_matrix(int rows, int cols);
void sen_vil_lin_alg_free_comp_matrix(Pair_ptr** matrix, int rows, int cols);
// A new cols x rows matrix of copied entries.
Pair_ptr** sen_vil_lin_alg_transpose(Pair_ptr** matrix, int rows, int cols);
// a becomes a * b, respectively a - b.
void sen_vil_lin_alg_complex_prod(BroxEnc_ptr enc, Pair_ptr a, Pair_ptr b);
void sen_vil_lin_alg_complex_diff(BroxEnc_ptr enc, Pair_ptr a, Pair_ptr b);
// In place; pivots are sought in the first pivot_cols columns only and
// made 1; rows above a pivot are not reduced.
void sen_vil_lin_alg_row_echelon_form(BroxEnc_ptr enc, Pair_ptr** matrix, int rows, int pivot_cols,
                                      int cols);
// The non-zero vectors of a basis of the kernel of the n x n matrix.
Olist_ptr sen_vil_lin_alg_kernel(BroxEnc_ptr enc, Pair_ptr** matrix, int n);
// The kernel of matrix - eigenvalue * I (of its transpose with the flag).
Olist_ptr sen_vil_lin_alg_compute_eigenvectors(BroxEnc_ptr enc, node_ptr** matrix,
                                               Pair_ptr eigenvalue, int n, bool transpose);

SenvilEigenSystem_ptr SenvilEigenSystem_create(KorvuEnv_ptr env, BroxEnc_ptr enc, node_ptr** matrix,
                                               int n);
void SenvilEigenSystem_destroy(SenvilEigenSystem_ptr self);
// 0 for a zero eigenvalue, 1 for a real one with a real eigenvector, else 2.
int SenvilEigenSystem_get_type(SenvilEigenSystem_ptr self, Pair_ptr eigenvalue,
                               Pair_ptr eigenvector);
SenvilEigenpair_ptr SenvilEigenSystem_get_first(SenvilEigenSystem_ptr self);
bool SenvilEigenpair_is_end(SenvilEigenpair_ptr self);
void SenvilEigenpair_next(SenvilEigenpair_ptr self);
void SenvilEigenpair_elements(SenvilEigenpair_ptr self, Pair_ptr* eigenvalue,
                              Pair_ptr* eigenvector);
void SenvilEigenpair_destroy(SenvilEigenpair_ptr self);

#endif
