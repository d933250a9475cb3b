// Exact rational constants inside expressions. A fraction is a NUMBER_FRAC
// node whose text is "f'" numerator "/" denominator, never signed (a
// negative one is the UMINUS of a positive one) and never reduced; zero is
// "f'0/1". Nodes belong to the node manager; texts returned through out
// parameters and by sen_vil_utils_int2str are the caller's (FREE).
//
// Errors leave through the innermost recovery point with their message,
// so the command in progress fails.
#ifndef SENVIL_CORE_UTILS_SENVIL_NUMBERS_H
#define SENVIL_CORE_UTILS_SENVIL_NUMBERS_H

#include "korvu/core/node/node.h"
#include "korvu/core/utils/Tuples.h"

typedef struct KorvuEnv_TAG* KorvuEnv_ptr;
typedef struct ExprMgr_TAG* ExprMgr_ptr;
typedef struct BroxEnc_TAG* BroxEnc_ptr;

// A numerator starting with "0" gives zero; one "-" on either text makes
// the result negative, on both positive.
node_ptr sen_vil_utils_num_frac(ExprMgr_ptr em, const char* num, const char* den);
node_ptr sen_vil_utils_num_frac_from_node(ExprMgr_ptr em, node_ptr number);
// Integers, decimal reals (with or without an exponent), fractions and
// their negations; the constant is first normalised when an encoder is
// given. 12.50 gives 1250 and 100, zero gives 0 and 1.
void sen_vil_utils_get_num_den_from_node(KorvuEnv_ptr env, BroxEnc_ptr enc, node_ptr number,
                                         char** num, char** den);
char* sen_vil_utils_int2str(int value);
double sen_vil_utils_node_to_double(KorvuEnv_ptr env, BroxEnc_ptr enc, node_ptr number);
// Magnitudes below 1e-10 give the zero fraction; others a real of six
// significant digits.
node_ptr sen_vil_utils_double_to_node(KorvuEnv_ptr env, double value);
// 0 when the encoder proves the expression zero, -1 when it proves it
// negative, 1 otherwise (undecided included).
int sen_vil_utils_compare_node_num_zero(BroxEnc_ptr enc, node_ptr expr);
node_ptr sen_vil_utils_divide(ExprMgr_ptr em, node_ptr dividend, node_ptr divisor);

// Every relation of the expression rewritten as (numerator relation 0), its
// constant denominator multiplied out (a negative one negates the
// numerator, so the relation keeps its sense). A denominator that is not a
// constant fails the command with "Variable in the denominator!" and the
// relation. The flag asks for variable denominators, which are not
// handled (an internal error).
node_ptr senvil_utils_normalize_denominator(KorvuEnv_ptr env, BroxEnc_ptr enc, node_ptr expr,
                                            bool vars_in_den);
node_ptr senvil_utils_normalize_pred_den(KorvuEnv_ptr env, BroxEnc_ptr enc, node_ptr pred,
                                         bool vars_in_den);
// A new pair (the caller destroys it) of expressions (numerator,
// denominator) whose quotient is the arithmetic expression.
Pair_ptr senvil_utils_normalize_pred_den_rec(KorvuEnv_ptr env, node_ptr expr, bool vars_in_den);

#endif
