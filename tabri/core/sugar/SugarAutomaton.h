// Sugar automata: the alternating automata over finite words that the PSL
// translation builds from formulas and SEREs, with their primitive
// operations, elementary and composite constructions, the simulation
// relation and the pruning steps.
//
// A letter is a valuation of the atoms in `symbols`. A run starts from one
// initial conjunction with all its locations active; on each letter every
// active location takes an out-edge whose label holds, and all targets of
// that edge become active (an edge without targets ends its branch). The
// word is accepted when every location active at its end is accepting.
//
// Ownership: an automaton owns its locations, edges, labels and symbol
// strings; label names point into the automaton's `symbols`. Operations
// that take two automata leave the result in the first (or a new one) and
// consume the second. Array and list arguments that are "read" stay the
// caller's. No operation reports an error.
#ifndef TABRI_CORE_SUGAR_SUGAR_AUTOMATON_H
#define TABRI_CORE_SUGAR_SUGAR_AUTOMATON_H

#include <cstdint>
#include <cstdio>

#include "korvu/core/utils/array.h"
#include "korvu/core/utils/list.h"

typedef struct KorvuEnv_TAG* KorvuEnv_ptr;
typedef struct StreamMgr_TAG* StreamMgr_ptr;
typedef struct SugarAutomatonNode_TAG* SugarAutomatonNode_ptr;
typedef struct SugarAutomatonEdge_TAG* SugarAutomatonEdge_ptr;

// One literal: an atom (name set; negated 1 for "!name") or a constant
// (name null; negated 0 is TRUE, 1 is FALSE).
typedef struct SugarLabel_TAG {
  char* name;
  int32_t negated;
} SugarLabel;
typedef SugarLabel* SugarLabel_ptr;

typedef struct SugarAutomaton_TAG {
  char* name;
  lsList nodes;        // of SugarAutomatonNode_ptr, in creation order
  lsList symbols;      // of char*, owned
  lsList edges;        // of SugarAutomatonEdge_ptr, in creation order
  array_t* initial;    // of array_t* of SugarAutomatonNode_ptr: a disjunction of conjunctions
  array_t* accepting;  // of SugarAutomatonNode_ptr
  int32_t next_id;
} SugarAutomaton;
typedef SugarAutomaton* SugarAutomaton_ptr;

typedef struct SugarAutomatonNode_TAG {
  int32_t id;
  lsList in_edges;   // edges with this location among their targets, once per occurrence
  lsList out_edges;  // edges whose source is this location
  lsHandle handle;   // item in the automaton's nodes
  array_t* aux_array1;
  array_t* aux_array2;
  void* mark;
} SugarAutomatonNode;

typedef struct SugarAutomatonEdge_TAG {
  array_t* label;  // of SugarLabel_ptr, a conjunction, never empty
  SugarAutomatonNode_ptr source;
  lsList targets;   // of SugarAutomatonNode_ptr, a conjunction
  lsHandle handle;  // item in the automaton's edges
} SugarAutomatonEdge;

// One pair of the simulation relation: `simulating` accepts from every
// position at least what `simulated` accepts.
typedef struct SugarSimPair_TAG {
  SugarAutomatonNode_ptr simulating;
  SugarAutomatonNode_ptr simulated;
  lsHandle handle;
} SugarSimPair;
typedef SugarSimPair* SugarSimPair_ptr;

// Diagnostic listings: text on the output stream (level 0 the header, 1
// adds the sizes, 2 the initial conjunctions, edges and accepting
// locations, 3 the locations), and a dot graph (each edge drawn to its
// first target). A null automaton prints nothing.
void Sugar_AutomatonPrint(SugarAutomaton_ptr self, StreamMgr_ptr streams, int level);
void Sugar_AutomatonPrintDot(SugarAutomaton_ptr self, FILE* out);

// Records and primitives.
SugarAutomaton_ptr Sugar_AutomatonCreate();
void Sugar_AutomatonFree(SugarAutomaton_ptr self);
SugarAutomatonNode_ptr SugarAutomatonNewNode(SugarAutomaton_ptr self);
// mode 0: no duplicate test; 1: null when an equal edge exists; 2 or more:
// also drops repeated targets. The two arrays are read.
SugarAutomatonEdge_ptr SugarAutomatonNewEdge(SugarAutomaton_ptr self, SugarAutomatonNode_ptr source,
                                             array_t* targets, array_t* labels, int mode);
// A new label array, the conjunction of a and b (read).
array_t* SugarAutomatonMergeLabelArray(array_t* a, array_t* b);
int SugarCompareNodeID(const void* a, const void* b);
SugarLabel_ptr SugarLabel_create(char* name, int32_t negated);
void SugarLabel_free(SugarLabel_ptr self);

// Removal, orderings and label helpers.
void SugarAutomatonFreeEdge(SugarAutomatonEdge_ptr edge);
void SugarAutomatonFreeNode(SugarAutomatonNode_ptr node);
// 1 when the conjunction of a and b is contradictory; when out is given,
// copies of its named literals (or one TRUE) are appended to it.
int conflictc(array_t* a, array_t* b, array_t* out);
array_t* labelDup(array_t* label);
lsList destinationDup(lsList nodes);
int compareLabelNew(const void* a, const void* b);
int compareLabel(const void* a, const void* b);
int compareVertex(const void* a, const void* b);
int lsCompareVertex(lsGeneric a, lsGeneric b);
int compareEdge(const void* a, const void* b);

// Moves every location, symbol and edge of right into left and frees
// right's record; right's initial and accepting must already be taken.
void SugarAutomatonMoveRightToLeft(SugarAutomaton_ptr left, SugarAutomaton_ptr right);
SugarAutomaton_ptr SugarAutomatonEpsilon();

// Elementary automata and unary constructions (in place unless new).
SugarAutomaton_ptr SugarAutomatonIdentifier(const char* name, int32_t negated, int loop);
SugarAutomaton_ptr SugarAutomatonSelfLoopIdentifier(const char* name, int32_t negated);
SugarAutomatonEdge_ptr SugarAutomatonNewEdgeLoop(SugarAutomaton_ptr self,
                                                 SugarAutomatonNode_ptr node);
SugarAutomaton_ptr SugarAutomatonAlways(SugarAutomaton_ptr self);
SugarAutomaton_ptr SugarAutomatonEventually(SugarAutomaton_ptr self);
void SugarAutomatonPlus(SugarAutomaton_ptr self);
void SugarAutomatonStar(SugarAutomaton_ptr self);
SugarAutomaton_ptr SugarAutomatonGoto(const char* name);

// Two-operand constructions; b is consumed.
void SugarAutomatonAndEq(SugarAutomaton_ptr a, SugarAutomaton_ptr b);
void SugarAutomatonOr(SugarAutomaton_ptr a, SugarAutomaton_ptr b);
SugarAutomaton_ptr SugarAutomatonUntil(SugarAutomaton_ptr a, SugarAutomaton_ptr b, int strong);
// mode 0: concatenation; 1: fusion; 2 and 4: overlapping continuations.
void SugarAutomatonConcat(SugarAutomaton_ptr a, SugarAutomaton_ptr b, int mode);

// The simulation relation, a new list of new pairs the caller frees
// (SugarSimRel_free).
lsList SugarAutomatonComputeSimRel(SugarAutomaton_ptr self);
void SugarSimRel_free(lsList relation);

// Clean-up and pruning, in place.
array_t* SugarAutomatonMinimizeTermArray(array_t* terms);
void SugarAutomatonFlush(SugarAutomaton_ptr self);
void SugarAutomatonPruneLocsOptMethod4(SugarAutomaton_ptr self);
void SugarAutomatonPruneLocsOptMethod5(SugarAutomaton_ptr self);
void SugarAutomatonPruneLocs(SugarAutomaton_ptr self);

// A new nondeterministic Buchi automaton (one target per edge, one location
// per initial alternative) accepting what self accepts; self is only read.
SugarAutomaton_ptr Sugar_AutomatonExpand(SugarAutomaton_ptr self);
// A new deterministic automaton over the subsets of the expansion of self
// (only read); a subset is accepting when it holds an accepting location.
SugarAutomaton_ptr Sugar_AutomatonDeterministic(SugarAutomaton_ptr self);
// Edges from node to target for the letters no out-edge of node reads.
// A universal automaton accepting the words (finite or infinite) none of
// whose prefixes a, read as an NFA (the first target of each edge),
// accepts. Its literals still name a's symbols and its own symbol list is
// empty. a is only read.
SugarAutomaton_ptr SugarAutomatonNegateNFA(KorvuEnv_ptr env, SugarAutomaton_ptr a);
// The suffix implication of the premise a (read as an NFA) and the
// consequence b: wherever a match of a ends, b must hold from that match's
// last letter. mode 1 adds a TRUE self-loop to b's accepting locations, 2
// only to those without out-edges, 3 makes all of b's locations accepting,
// 0 adds nothing. a and b are only read; the result owns its symbols.
SugarAutomaton_ptr SugarAutomatonImplyNFA(KorvuEnv_ptr env, SugarAutomaton_ptr a,
                                          SugarAutomaton_ptr b, int mode);
// An NFA over the sets of a's locations, equivalent on finite words; a's
// initial conjunctions are sorted by number.
SugarAutomaton_ptr Sugar_AutomatonSubsetConstruction(SugarAutomaton_ptr a);
void SugarAutomatonAddAbortEdge(SugarAutomaton_ptr self, SugarAutomatonNode_ptr node,
                                SugarAutomatonNode_ptr target);

#endif
