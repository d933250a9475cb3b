/* The shapes of the optimizing environment's calls that its C traces make,
   so that such a trace can be checked for compiling; nothing implements
   them. */
#ifndef VARQUENDLE_H
#define VARQUENDLE_H

#include "quendle.h"

typedef struct brox_objective {
  void *repr;
} brox_objective;
#define BROX_ERROR_OBJECTIVE(o) ((o).repr == NULL)

brox_env brox_create_opt_env(brox_config cfg);
brox_objective brox_make_minimize(brox_env env, brox_term t);
brox_objective brox_make_minimize_signed(brox_env env, brox_term t);
brox_objective brox_make_maximize(brox_env env, brox_term t);
brox_objective brox_make_maximize_signed(brox_env env, brox_term t);
brox_objective brox_make_minmax(brox_env env, size_t n, brox_term *terms);
brox_objective brox_make_minmax_signed(brox_env env, size_t n, brox_term *terms);
brox_objective brox_make_maxmin(brox_env env, size_t n, brox_term *terms);
brox_objective brox_make_maxmin_signed(brox_env env, size_t n, brox_term *terms);
void brox_assert_objective(brox_env env, brox_objective o);
void brox_destroy_objective(brox_env env, brox_objective o);
int brox_assert_soft_formula(brox_env env, brox_term formula, brox_term weight, const char *id);
int brox_load_objective_model(brox_env env, brox_objective o);

#endif
