// Writing SAT problems to files: DIMACS text with the table from CNF
// variables to model variables, or the problem's BE as a graph.
#ifndef KORVU_CORE_BMC_BMC_DUMP_H
#define KORVU_CORE_BMC_BMC_DUMP_H

#include <cstdio>

#include "korvu/core/be/be.h"

typedef struct BeEnc_TAG* BeEnc_ptr;
typedef struct Prop_TAG* Prop_ptr;

typedef enum Bmc_DumpType {
  BMC_DUMP_NONE = 0,
  BMC_DUMP_DIMACS = 1,
  BMC_DUMP_DA_VINCI = 2,
  BMC_DUMP_GDL = 3,
} Bmc_DumpType;

void Bmc_Dump_WriteProblem(const BeEnc_ptr be_enc, const Be_Cnf_ptr cnf, Prop_ptr prop, const int k,
                           const int loop, const Bmc_DumpType dump_type,
                           const char* dump_fname_template);
int Bmc_Dump_DimacsInvarProblemFilename(const BeEnc_ptr be_enc, const Be_Cnf_ptr cnf,
                                        const char* filename);
int Bmc_Dump_DimacsProblemFilename(const BeEnc_ptr be_enc, const Be_Cnf_ptr cnf,
                                   const char* filename, const int k);
void Bmc_Dump_DimacsInvarProblem(const BeEnc_ptr be_enc, const Be_Cnf_ptr cnf, FILE* dimacsfile);
void Bmc_Dump_DimacsProblem(const BeEnc_ptr be_enc, const Be_Cnf_ptr cnf, const int k,
                            FILE* dimacsfile);

#endif
