// Clause graphs: a set of clauses denoted without writing it out. Leaves are
// literals, conjunction vertices unite their operands' clause sets and
// disjunction vertices stand for every union of one clause of each operand.
// All vertices live in one process-wide store released together by
// Clg_Free.
#ifndef TABRI_CORE_RBC_CLG_CLG_H
#define TABRI_CORE_RBC_CLG_CLG_H

#include "korvu/core/utils/EnvObject.h"

typedef struct Clg_Vertex_TAG* clause_graph;

// Labels of inner vertices.
enum { CLG_CONJ = 10, CLG_DISJ = 11 };

// Extraction types: signed literals (20, 22) or the 2l / 2|l|+1 coding (21).
enum { CLG_EXTRACT_SIGNED = 20, CLG_EXTRACT_PACKED = 21, CLG_EXTRACT_DEFINITIONS = 22 };

typedef void (*Clg_Commit)(void* data, int* clause, int len);

clause_graph Clg_Lit(int literal);
clause_graph Clg_Conj(clause_graph left, clause_graph right);
clause_graph Clg_Disj(clause_graph left, clause_graph right);
// The number of clauses denoted; 0 for the empty graph.
int Clg_Size(clause_graph graph);
// Frees every vertex of the store; the argument is ignored.
void Clg_Free(clause_graph graph);
void Clg_Extract(KorvuEnv_ptr env, clause_graph graph, int type, Clg_Commit commit, void* data);

#endif
