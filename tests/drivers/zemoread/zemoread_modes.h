// The modes of zemoread besides reading and writing a model, each in its
// own file. Each returns the exit status.
#ifndef TESTS_DRIVERS_ZEMOREAD_ZEMOREAD_MODES_H
#define TESTS_DRIVERS_ZEMOREAD_ZEMOREAD_MODES_H

typedef struct KorvuEnv_TAG* KorvuEnv_ptr;

// --algebra FILE: matrices of integers ("rows cols" then the entries, in
// rows), each printed in row echelon form with its kernel (when square)
// and its product with the next matrix (when their shapes agree), exactly.
int zemoread_algebra(KorvuEnv_ptr env, const char* path);
// --dynamics FILE: every module's flows through the dynamics handler: the
// kinds found, whether the module is a linear hybrid automaton, its modes
// and each mode's polynomial solution.
int zemoread_dynamics(KorvuEnv_ptr env, const char* path);

#endif
