// Start-up and shut-down of the hybrid layer on an environment, the
// reading of a zemo model into it, and the multi-valued package's hooks.
#ifndef SENVIL_CORE_SENVIL_H
#define SENVIL_CORE_SENVIL_H

typedef struct KorvuEnv_TAG* KorvuEnv_ptr;
typedef struct SenvilCompileStruct_TAG* SenvilCompileStruct_ptr;

// The parse tree of the last zemo model read (the reader's MODULE list).
#define SENVIL_PARSE_TREE "SENVIL_PARSE_TREE"

// Switches the static BDD order heuristic off, starts the layer's packages
// and registers its options.
void Senvil_init(KorvuEnv_ptr env);
// Stops the packages in reverse order; the options stay, and so does the
// order heuristic.
void Senvil_quit(KorvuEnv_ptr env);
void Senvil_reset(KorvuEnv_ptr env);

// Reads the zemo model at path into the environment (SENVIL_PARSE_TREE)
// and marks the record read. 0 when read; 1 when the record says a model
// was read already (nothing is done) or the file does not parse (the
// reader has reported why, and no tree is left stored).
int SenvilParseFile(KorvuEnv_ptr env, SenvilCompileStruct_ptr record, const char* path);

void Mv_init(KorvuEnv_ptr env);
void Mv_reset(KorvuEnv_ptr env);
void Mv_quit(KorvuEnv_ptr env);

#endif
