// The PSL translation package: the memo tables its rewritings and
// translations keep in the environment, created at the extended layer's
// start-up and dropped at its shut-down. A quit followed by an init empties
// them.
#ifndef TABRI_CORE_SUGAR_SUGAR_KORVU_H
#define TABRI_CORE_SUGAR_SUGAR_KORVU_H

typedef struct KorvuEnv_TAG* KorvuEnv_ptr;

void SugarKorvu_Init(KorvuEnv_ptr env);
void SugarKorvu_Quit(KorvuEnv_ptr env);
void SugarKorvu_Reset(KorvuEnv_ptr env);

void sos_automata_memoize_init(KorvuEnv_ptr env);
void sos_automata_memoize_quit(KorvuEnv_ptr env);
void sugar_automata_memoize_init(KorvuEnv_ptr env);
void sugar_automata_memoize_quit(KorvuEnv_ptr env);
void sugar_automata_addon_memoize_init(KorvuEnv_ptr env);
void sugar_automata_addon_memoize_quit(KorvuEnv_ptr env);

#endif
