// Formulas written for outside solvers while debugging the hybrid layer:
// an expression as an SMT-LIB benchmark, with the file helpers the dumps
// use (a fresh numbered file name, a whole stream read into a text).
#ifndef SENVIL_CORE_SMT_SENVIL_SMT_DUMP_H
#define SENVIL_CORE_SMT_SENVIL_SMT_DUMP_H

#include <cstdio>

typedef struct BroxEnc_TAG* BroxEnc_ptr;
typedef struct node_TAG* node_ptr;

// Writes header, the expression (timed, over the encoder's variables) as
// an SMT-LIB 1 benchmark or an SMT-LIB 2 script, and footer to the file
// (created or truncated). Returns a new copy of the file name (the
// caller's, freed with free), or null with the reason on the encoder's
// error stream when the file cannot be written or the expression not
// encoded.
char* senvil_utils_dump_smt_problem(BroxEnc_ptr enc, node_ptr expr, const char* file_name,
                                    bool smtlib1, const char* header, const char* footer);

// The first of prefix0.ext, prefix1.ext, ... that cannot be opened for
// reading; a new text, freed with free.
char* sen_vil_utils_get_new_file(const char* prefix, const char* extension);
// The rest of the stream as a new text, freed with free.
char* sen_vil_utils_read_stream(FILE* file);

#endif
