// The synthesis package on an environment: its start and stop hooks, and
// the stores that diagnoser and recovery synthesis keep in the environment.
// The records below fix what the package owns, and so what Synth_quit
// releases; the synthesis algorithms that fill them are not part of it.
#ifndef FENK_CORE_SYNTH_SYNTH_H
#define FENK_CORE_SYNTH_SYNTH_H

#include "korvu/core/utils/Slist.h"
#include "korvu/core/utils/assoc.h"
#include "korvu/core/utils/node_fwd.h"

typedef struct KorvuEnv_TAG* KorvuEnv_ptr;
typedef struct BdpNode* bdd_ptr;
typedef struct SynthAutomaton_TAG* SynthAutomaton_ptr;

// Stores the environment owns until Synth_quit, each record allocated with
// ALLOC.
#define SYNTH_ENV_SPECIFICATION "SYNTH_SPECIFICATION"      // SynthSpecification*
#define SYNTH_ENV_BELIEF_EXPLORER "SYNTH_BELIEF_EXPLORER"  // SynthBeliefExplorer*
#define SYNTH_ENV_DIAGNOSER "SYNTH_DIAGNOSER"              // SynthDiagnoser*
#define SYNTH_ENV_EXT_FSM "SYNTH_EXT_FSM"                  // BddFsm_ptr
// Values the package refers to without owning them: Synth_quit only forgets
// them.
#define SYNTH_ENV_HISTORY_LAYERS_CNT "SYNTH_HISTORY_LAYERS_CNT"
#define SYNTH_ENV_DOUBLE_FSM "SYNTH_DOUBLE_FSM"
#define SYNTH_ENV_FDIR "SYNTH_FDIR"

// Expressions belong to the node manager; every list and sub-record is
// owned (null lists are allowed).
struct SynthSpecificationParts {
  Slist_ptr lists[4];
};
struct SynthSpecification {
  node_ptr name;
  node_ptr context;
  Slist_ptr lists[2];
  SynthSpecificationParts* parts;
};

// The automaton and both tables are owned (their keys and values are not),
// and each non-null BDD holds one reference of the environment's
// decision-diagram manager.
struct SynthBeliefExplorer {
  SynthAutomaton_ptr automaton;
  hash_ptr tables[2];
  bdd_ptr bdds[3];
};

// The table is owned and so is every list it holds as a value.
struct SynthDiagnoser {
  node_ptr name;
  st_table* lists;
};

// Does nothing: the stores are made by their users.
void Synth_init(KorvuEnv_ptr env);
// Releases and forgets every store the environment holds; those it does not
// hold are left alone.
void Synth_quit(KorvuEnv_ptr env);

#endif
