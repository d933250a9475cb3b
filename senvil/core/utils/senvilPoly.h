// Polynomials in one variable x, in a normal form built from expressions:
//   0 (NUMBER 0), a monomial COEF_TIMES(c, POWER(x, k)) meaning c * x^k
//   with k a NUMBER, or a PLUS or MINUS of normal forms.
// Terms are not collected. Coefficients are expressions and are combined
// with the simplifying constructors, so constant ones fold.
//
// Nodes belong to the node manager. A node outside the normal form is the
// internal error "Expression is not a normalized polynomial!" (message,
// then the innermost recovery point).
#ifndef SENVIL_CORE_UTILS_SENVIL_POLY_H
#define SENVIL_CORE_UTILS_SENVIL_POLY_H

#include "korvu/core/node/node.h"

typedef struct KorvuEnv_TAG* KorvuEnv_ptr;

node_ptr senvil_poly_normalize(KorvuEnv_ptr env, node_ptr expr, node_ptr var);
node_ptr senvil_poly_negate(KorvuEnv_ptr env, node_ptr poly);
node_ptr senvil_poly_product(KorvuEnv_ptr env, node_ptr p, node_ptr q);
node_ptr senvil_poly_to_expr(KorvuEnv_ptr env, node_ptr poly);
// Boolean connectives over relations between polynomials, back to
// ordinary expressions.
node_ptr senvil_poly_be_to_expr(KorvuEnv_ptr env, node_ptr formula);
node_ptr senvil_poly_derive(KorvuEnv_ptr env, node_ptr poly);
// The antiderivative plus the constant (the constant alone for 0).
node_ptr senvil_poly_integrate(KorvuEnv_ptr env, node_ptr poly, node_ptr constant);
node_ptr senvil_poly_evaluate(KorvuEnv_ptr env, node_ptr poly, node_ptr value);
// The variable of the first monomial; null for 0.
node_ptr senvil_poly_get_var(KorvuEnv_ptr env, node_ptr poly);
// The highest exponent; 0 for the constant 0.
int senvil_poly_get_order(KorvuEnv_ptr env, node_ptr poly);
// The highest exponent; the constant 0 anywhere is not accepted.
int senvil_poly_get_max_degree(KorvuEnv_ptr env, node_ptr poly);

// Formulas over the polynomial and its derivatives (relations against 0,
// to be converted by senvil_poly_be_to_expr) saying that it keeps the
// relation over a step: the monotonicity lemmas, the recursive encoding
// (exponential in the degree) and the flat one.
node_ptr senvil_poly_build_lemmas(KorvuEnv_ptr env, node_ptr poly);
node_ptr senvil_poly_invariant_encoding(KorvuEnv_ptr env, node_ptr poly, int relation, bool lemmas);
node_ptr senvil_poly_invariant_linear_encoding(KorvuEnv_ptr env, node_ptr poly, int relation,
                                               bool lemmas);

// Prints a self-check of the operations on the error stream.
void senvil_poly_unit_test(KorvuEnv_ptr env);

#endif
