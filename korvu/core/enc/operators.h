// Operators on constant leaves of the decision diagrams: one function per
// operator of the modelling language, applied by the decision-diagram
// package to every pair of leaves. Each takes (left, right, environment)
// and returns a hash-consed leaf; the unary ones ignore the right operand.
// A FAILURE operand is returned unchanged (the left one first), so failures
// travel to the root of a computation; operands of the wrong kind are a
// type error through the error manager.
#ifndef KORVU_CORE_ENC_OPERATORS_H
#define KORVU_CORE_ENC_OPERATORS_H

#include "korvu/core/node/node.h"

// The signature of every leaf operator.
typedef node_ptr (*NPFNNE)(node_ptr, node_ptr, KorvuEnv_ptr);

node_ptr node_and(node_ptr n1, node_ptr n2, KorvuEnv_ptr env);
node_ptr node_or(node_ptr n1, node_ptr n2, KorvuEnv_ptr env);
node_ptr node_not(node_ptr n, node_ptr unused, KorvuEnv_ptr env);
node_ptr node_iff(node_ptr n1, node_ptr n2, KorvuEnv_ptr env);
node_ptr node_xor(node_ptr n1, node_ptr n2, KorvuEnv_ptr env);
node_ptr node_implies(node_ptr n1, node_ptr n2, KorvuEnv_ptr env);
node_ptr node_equal(node_ptr n1, node_ptr n2, KorvuEnv_ptr env);
node_ptr node_not_equal(node_ptr n1, node_ptr n2, KorvuEnv_ptr env);
node_ptr node_lt(node_ptr n1, node_ptr n2, KorvuEnv_ptr env);
node_ptr node_gt(node_ptr n1, node_ptr n2, KorvuEnv_ptr env);
node_ptr node_le(node_ptr n1, node_ptr n2, KorvuEnv_ptr env);
node_ptr node_ge(node_ptr n1, node_ptr n2, KorvuEnv_ptr env);
node_ptr node_unary_minus(node_ptr n, node_ptr unused, KorvuEnv_ptr env);
node_ptr node_plus(node_ptr n1, node_ptr n2, KorvuEnv_ptr env);
node_ptr node_minus(node_ptr n1, node_ptr n2, KorvuEnv_ptr env);
node_ptr node_times(node_ptr n1, node_ptr n2, KorvuEnv_ptr env);
node_ptr node_divide(node_ptr n1, node_ptr n2, KorvuEnv_ptr env);
node_ptr node_mod(node_ptr n1, node_ptr n2, KorvuEnv_ptr env);
node_ptr node_bit_range(node_ptr n1, node_ptr n2, KorvuEnv_ptr env);

// Set union of two constants or CONS lists of constants kept sorted in
// node order, so that equal sets built by union are the same node; a null
// operand gives the other one.
node_ptr node_union(node_ptr n1, node_ptr n2, KorvuEnv_ptr env);

// TRUE when every element of a (a CONS list, or one element) is identical
// to an element of b, else FALSE; a FAILURE operand is returned as it is.
node_ptr node_setin(node_ptr n1, node_ptr n2, KorvuEnv_ptr env);

#endif
