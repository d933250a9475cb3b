// Strongly connected components of a Sugar automaton's edge graph (from a
// location to every target of each of its out-edges), split into three
// lists by how the encodings treat them.
//
// Ownership: the partition record and its lists belong to the caller
// (SugarSccPartition_free); the listed locations stay the automaton's.
#ifndef TABRI_CORE_SUGAR_SUGAR_SCC_H
#define TABRI_CORE_SUGAR_SUGAR_SCC_H

#include "tabri/core/sugar/SugarAutomaton.h"

typedef struct SugarSccPartition_TAG {
  lsList first;   // alone, not accepting, with a self-loop
  lsList second;  // alone, accepting or without a self-loop
  lsList third;   // in components of two or more locations
} SugarSccPartition;
typedef SugarSccPartition* SugarSccPartition_ptr;

SugarSccPartition_ptr SugarAutomatonFindSCCs(SugarAutomaton_ptr self);
void SugarSccPartition_free(SugarSccPartition_ptr self);
// 1, 2 or 3 for the list holding the location, 0 for none.
int SugarAutomatonDetermineVertexSCCMode(SugarSccPartition_ptr partition,
                                         SugarAutomatonNode_ptr node);
int SugarAutomatonDetermineVertexSCCModeByID(SugarSccPartition_ptr partition, int id);
void SugarAutomatonFindSCCs_1stPass(SugarAutomatonNode_ptr node, lsList finished, void* token);
void SugarAutomatonFindSCCs_2ndPass(SugarAutomatonNode_ptr node, lsList component);

#endif
