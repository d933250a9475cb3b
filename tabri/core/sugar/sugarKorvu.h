// The PSL translation package: the memo tables its rewritings and
// translations keep in the environment, created at the extended layer's
// start-up and dropped at its shut-down. A quit followed by an init empties
// them.
//
// Ownership: the automata the two memoising wrappers return (and the SMV
// records of the suffix-operator encodings) belong to their
// table and are destroyed when it is dropped (quit or reset); callers never
// destroy them. Failure: what the wrapped translation reports passes
// through, and a failed translation stores nothing.
#ifndef TABRI_CORE_SUGAR_SUGAR_KORVU_H
#define TABRI_CORE_SUGAR_SUGAR_KORVU_H

#include "korvu/core/node/node.h"
#include "tabri/core/sugar/SugarAutomaton.h"

typedef struct KorvuEnv_TAG* KorvuEnv_ptr;
typedef struct Automaton_TAG* Automaton_ptr;
typedef struct AutomataManager_TAG* AutomataManager_ptr;

void SugarKorvu_Init(KorvuEnv_ptr env);
void SugarKorvu_Quit(KorvuEnv_ptr env);
void SugarKorvu_Reset(KorvuEnv_ptr env);

// The Sugar automaton of psl, built once per formula node.
SugarAutomaton_ptr Sugar_KorvuAutomatonGenerateMemoizing(KorvuEnv_ptr env, node_ptr psl);
// The automata-library automaton of sere over manager, built once per SERE
// node.
Automaton_ptr Sugar_KorvuAutomatonAddonGenerateMemoizing(KorvuEnv_ptr env,
                                                         AutomataManager_ptr manager,
                                                         node_ptr sere);

void sos_automata_memoize_init(KorvuEnv_ptr env);
void sos_automata_memoize_quit(KorvuEnv_ptr env);
void sugar_automata_memoize_init(KorvuEnv_ptr env);
void sugar_automata_memoize_quit(KorvuEnv_ptr env);
void sugar_automata_addon_memoize_init(KorvuEnv_ptr env);
void sugar_automata_addon_memoize_quit(KorvuEnv_ptr env);

#endif
