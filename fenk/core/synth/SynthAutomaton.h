// The automaton of diagnoser and recovery synthesis: an automata-library
// automaton whose locations are SynthAutomatonLoc and whose labels are
// SynthAutomatonLabel, with a sink location of its own beside the base's.
//
// Ownership: as for every automaton of the library, the automaton owns the
// locations added to it (AbstractAutomaton_add_location); the sink location
// is borrowed and is meant to be one of them.
#ifndef FENK_CORE_SYNTH_SYNTH_AUTOMATON_H
#define FENK_CORE_SYNTH_SYNTH_AUTOMATON_H

typedef struct KorvuEnv_TAG* KorvuEnv_ptr;
typedef struct SynthAutomaton_TAG* SynthAutomaton_ptr;
typedef struct SynthAutomatonLoc_TAG* SynthAutomatonLoc_ptr;

#define SYNTH_AUTOMATON(x) (reinterpret_cast<SynthAutomaton_ptr>(x))

// An automaton without locations and without a sink location.
SynthAutomaton_ptr SynthAutomaton_create();
void SynthAutomaton_destroy(SynthAutomaton_ptr self);

SynthAutomatonLoc_ptr SynthAutomaton_get_sink_location(SynthAutomaton_ptr self);
void SynthAutomaton_set_sink_location(SynthAutomaton_ptr self, SynthAutomatonLoc_ptr loc);

// Moves the next-state observation of every labelled transition into the
// invariant of the location it enters (conjoined, in the order met, to what
// that location already holds) and clears it from the label. Transitions
// without a label, and labels without a next-state observation, change
// nothing. Every location must be a SynthAutomatonLoc and every label a
// SynthAutomatonLabel. Returns true.
bool SynthAutomaton_convert_next_obs_to_invariant(KorvuEnv_ptr env, SynthAutomaton_ptr self);

#endif
