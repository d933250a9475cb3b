// The add-ons that run first in a program's start-up table.
#ifndef KORVU_ADDONS_CORE_ADDONS_CORE_H
#define KORVU_ADDONS_CORE_ADDONS_CORE_H

typedef struct KorvuEnv_TAG* KorvuEnv_ptr;

void AddonsCore_Init(KorvuEnv_ptr env);
void AddonsCore_Quit(KorvuEnv_ptr env);
void AddonsCore_Reset(KorvuEnv_ptr env);

#endif
