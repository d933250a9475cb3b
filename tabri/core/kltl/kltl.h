// The K-LTL package: teaches the environment's printers, flattener and the
// symbol table's type checker the K-LTL problem kinds and the knowledge
// operator K.
#ifndef TABRI_CORE_KLTL_KLTL_H
#define TABRI_CORE_KLTL_KLTL_H

typedef struct KorvuEnv_TAG* KorvuEnv_ptr;

void Kltl_init(KorvuEnv_ptr env);
// Unregisters and destroys "KLTL Flattener", both "KLTL Printer"s and
// "KLTL Type-Checker".
void Kltl_quit(KorvuEnv_ptr env);
void Kltl_reset(KorvuEnv_ptr env);

#endif
