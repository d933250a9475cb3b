// The AIGER package: the option the model-to-AIGER conversion reads and
// the reading of an AIGER file into the environment's flat model.
#ifndef TABRI_CORE_AIG_AIG_H
#define TABRI_CORE_AIG_AIG_H

#include <cstdio>

typedef struct KorvuEnv_TAG* KorvuEnv_ptr;
typedef struct NodeList_TAG* NodeList_ptr;

void Aig_init(KorvuEnv_ptr env);
// Also destroys the environment's converter of the last file read.
void Aig_quit(KorvuEnv_ptr env);

// Reads the AIGER circuit from the open file and loads it as the
// environment's flat model, its properties in the property database; the
// converter stays in the environment (AIG_CONVERTER_KEY). Relational:
// latches as INIT/TRANS constraints; recognition: remove the monitor
// latches some translators add. 0 on success; 1 after a read or conversion
// error, reported on the error stream, with nothing left in the
// environment.
int Aig_read_aig(KorvuEnv_ptr env, FILE* in, const char* file_name, bool relational,
                 bool recognition);

// Writes AIGER files of the environment's Boolean model (see
// Smv2Aig_write_aig): one per property of the list, or, with a name, the
// one property the list must then hold. The paths written (the caller's
// list of new strings), or null when nothing could be tried.
NodeList_ptr Aig_write_aig(KorvuEnv_ptr env, bool binary, const char* name, const char* directory,
                           const char* prefix, NodeList_ptr props);

#endif
