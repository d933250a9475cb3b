// The decision-diagram package: BDDs with complement edges and ADDs whose
// leaves are expression nodes, over one manager per environment.
//
// Ownership, for every function below unless its section or its own comment
// says otherwise:
// - Nodes passed in stay the caller's; a node returned is owned by the
//   manager and carries no reference for the caller: the caller references
//   (Bdp_Ref) every diagram it keeps and releases it with Bdp_RecursiveDeref.
// - Arrays passed in (variables, permutations, names, cubes) are read during
//   the call only and stay the caller's.
// - Leaf values (node_ptr) belong to the expression layer that made them; the
//   package keeps them, never frees them.
// Errors: a null node (or, for int results, 0 where 1 means success) means
// failure and Bdp_ReadErrorCode tells why (memory out, too many nodes, the
// memory limit, an invalid argument); the manager stays usable. Only the
// fatal-error callback given to Bdp_Init, the "not provided" operations at the
// end, and a broken reference count found by the debug checks end the process.
#ifndef BDDPKG_BDP_H
#define BDDPKG_BDP_H

#include <cstdint>
#include <cstdio>

#include "bddpkg/Gtr.h"
#include "korvu/core/utils/node_fwd.h"

struct BdpNode;
struct BdpManager;
typedef struct KorvuEnv_TAG* KorvuEnv_ptr;
struct BdpGen;

typedef enum {
  BdpNoError = 0,
  BdpMemoryOut = 1,
  BdpTooManyNodes = 2,
  BdpMaxMemExceeded = 3,
  BdpInvalidArg = 4,
  BdpInternalError = 5
} BdpErrorCode;

typedef enum {
  BDP_REORDER_SAME = 0,
  BDP_REORDER_NONE,
  BDP_REORDER_RANDOM,
  BDP_REORDER_RANDOM_PIVOT,
  BDP_REORDER_SIFT,
  BDP_REORDER_SIFT_CONVERGE,
  BDP_REORDER_SYMM_SIFT,
  BDP_REORDER_SYMM_SIFT_CONV,
  BDP_REORDER_WINDOW2,
  BDP_REORDER_WINDOW3,
  BDP_REORDER_WINDOW4,
  BDP_REORDER_WINDOW2_CONV,
  BDP_REORDER_WINDOW3_CONV,
  BDP_REORDER_WINDOW4_CONV,
  BDP_REORDER_GROUP_SIFT,
  BDP_REORDER_GROUP_SIFT_CONV,
  BDP_REORDER_ANNEALING,
  BDP_REORDER_GENETIC,
  BDP_REORDER_LINEAR,
  BDP_REORDER_LINEAR_CONVERGE,
  BDP_REORDER_LAZY_SIFT,
  BDP_REORDER_EXACT
} BdpReorderMethod;

typedef enum {
  BDP_PRE_GC_HOOK = 0,
  BDP_POST_GC_HOOK = 1,
  BDP_PRE_REORDERING_HOOK = 2,
  BDP_POST_REORDERING_HOOK = 3
} BdpHookKind;

typedef int (*BdpHookFun)(BdpManager* dd, const char* text, void* data);
typedef int (*BdpPrintNodeFun)(BdpManager* dd, FILE* fp, node_ptr value, void* env);
typedef char* (*BdpSprintNodeFun)(BdpManager* dd, node_ptr value, void* env);
typedef void (*BdpTypeErrorFun)(BdpManager* dd, FILE* fp, node_ptr value, void* env);
typedef void (*BdpFatalErrorFun)(BdpManager* dd, FILE* fp, const char* message, void* env);
// Leaf operation of apply and abstraction, called with the environment
// given to the operation, passed through untouched; null signals failure.
// The parameter has the expression operators' own type: called through a
// pointer of another type, they would be undefined behaviour.
typedef node_ptr (*BdpLeafOp)(node_ptr a, node_ptr b, KorvuEnv_ptr env);
typedef void (*BdpLeafWalkFun)(void* data, node_ptr value);
// Tells a failure leaf (an evaluation failure that passes through the
// Boolean operations unchanged).
typedef int (*BdpIsFailureFun)(node_ptr value);

// ---- Manager, nodes and leaves
// Bdp_Init returns a manager owned by the caller until Bdp_Quit (NULL when
// memory runs out); the callbacks and env are kept, not owned. The constants
// read here are the manager's, always valid while it lives.
BdpManager* Bdp_Init(unsigned numVars, unsigned numVarsZ, unsigned numSlots, unsigned cacheSize,
                     unsigned long maxMemory, node_ptr zero, node_ptr one, node_ptr falseValue,
                     node_ptr trueValue, BdpPrintNodeFun printNodeFun,
                     BdpSprintNodeFun sprintNodeFun, BdpTypeErrorFun typeErrorFun,
                     BdpFatalErrorFun fatalErrorFun, void* env);
void Bdp_Quit(BdpManager* dd);
void Bdp_SetIsFailureFun(BdpManager* dd, BdpIsFailureFun fun);
BdpNode* Bdp_addConst(BdpManager* dd, node_ptr value);
BdpNode* Bdp_ReadOne(BdpManager* dd);
BdpNode* Bdp_ReadZero(BdpManager* dd);
BdpNode* Bdp_ReadTrue(BdpManager* dd);
BdpNode* Bdp_ReadFalse(BdpManager* dd);
BdpNode* Bdp_ReadLogicFalse(BdpManager* dd);
BdpNode* Bdp_ReadLogicZero(BdpManager* dd);
BdpNode* Bdp_ReadPlusInfinity(BdpManager* dd);
BdpNode* Bdp_ReadMinusInfinity(BdpManager* dd);
BdpNode* Bdp_ReadBackground(BdpManager* dd);
void Bdp_SetBackground(BdpManager* dd, BdpNode* bck);
BdpNode* Bdp_ReadZddTrue(BdpManager* dd, int i);
int Bdp_IsNonConstant(BdpNode* f);
node_ptr Bdp_V(BdpNode* f);
// The node of the variable with the index over the children, from the unique
// table or new (not referenced); T must be regular. A lookup interrupted by a
// reordering is retried here; NULL only when the node could not be made
// (memory or the live-node limit: Bdp_ReadErrorCode says which).
BdpNode* Bdp_UniqueInter(BdpManager* dd, int index, BdpNode* T, BdpNode* E);
BdpNode* Bdp_T(BdpNode* f);
BdpNode* Bdp_E(BdpNode* f);
int Bdp_IsConstant(BdpNode* f);
BdpNode* Bdp_Regular(BdpNode* f);
BdpNode* Bdp_Not(BdpNode* f);
int Bdp_IsComplement(BdpNode* f);

// ---- References and garbage collection
// Reference counts of nodes owned by the manager; a node whose count drops to
// zero may be collected at the next operation. Bdp_CheckZeroRef answers the
// number of nodes still referenced beyond the manager's own (0 when the
// caller released everything).
void Bdp_Ref(BdpNode* n);
void Bdp_Deref(BdpNode* n);
void Bdp_RecursiveDeref(BdpManager* dd, BdpNode* n);
void Bdp_IterDerefBdd(BdpManager* dd, BdpNode* n);
void Bdp_DelayedDerefBdd(BdpManager* dd, BdpNode* n);
void Bdp_RecursiveDerefZdd(BdpManager* dd, BdpNode* n);
int Bdp_CheckZeroRef(BdpManager* dd);
void Bdp_OutOfMem(size_t size);
int Bdp_Prime(int p);

// ---- Variables
// The projection functions, owned by the manager and referenced by it: the
// caller need not reference them. NULL when memory runs out.
BdpNode* Bdp_bddNewVar(BdpManager* dd);
BdpNode* Bdp_bddIthVar(BdpManager* dd, int i);
BdpNode* Bdp_bddNewVarAtLevel(BdpManager* dd, int level);
BdpNode* Bdp_addIthVar(BdpManager* dd, int i);
BdpNode* Bdp_addNewVarAtLevel(BdpManager* dd, int level);
BdpNode* Bdp_addNewVar(BdpManager* dd);
BdpNode* Bdp_zddIthVar(BdpManager* dd, int i);
int Bdp_zddVarsFromBddVars(BdpManager* dd, int multiplicity);

// ---- Parameters, statistics, hooks and flags
// Plain reads and writes of manager state; none fails. The variable tree set
// with Bdp_SetTree becomes the manager's (freed by Bdp_FreeTree or Bdp_Quit).
// Hooks are kept, not owned; Bdp_AddHook answers 1 when added, 2 when
// already there, 0 when memory runs out. The per-variable flag setters answer
// 0 for an index out of range. The streams set are kept, not owned.
void Bdp_AutodynEnable(BdpManager* dd, BdpReorderMethod method);
void Bdp_AutodynDisable(BdpManager* dd);
int Bdp_ReorderingStatus(BdpManager* dd, BdpReorderMethod* method);
void Bdp_AutodynEnableZdd(BdpManager* dd, BdpReorderMethod method);
void Bdp_AutodynDisableZdd(BdpManager* dd);
int Bdp_ReorderingStatusZdd(BdpManager* dd, BdpReorderMethod* method);
int Bdp_zddRealignmentEnabled(BdpManager* dd);
void Bdp_zddRealignEnable(BdpManager* dd);
void Bdp_zddRealignDisable(BdpManager* dd);
int Bdp_bddRealignmentEnabled(BdpManager* dd);
void Bdp_bddRealignEnable(BdpManager* dd);
void Bdp_bddRealignDisable(BdpManager* dd);
unsigned Bdp_ReadNextReordering(BdpManager* dd);
void Bdp_SetNextReordering(BdpManager* dd, unsigned next);
// Drops the longer wait that automatic reorderings which shrank nothing
// earned: the next one comes when twice the live nodes after the last
// reordering would have brought it. For a caller that lifts a constraint
// those reorderings worked under (a block of variables held fixed), so
// that their gain says nothing about the order sifting can reach now.
void Bdp_ForgetFruitlessReorderings(BdpManager* dd);
int Bdp_DeadAreCounted(BdpManager* dd);
void Bdp_TurnOnCountDead(BdpManager* dd);
void Bdp_TurnOffCountDead(BdpManager* dd);
unsigned Bdp_ReadMinHit(BdpManager* dd);
void Bdp_SetMinHit(BdpManager* dd, unsigned hr);
unsigned Bdp_ReadLooseUpTo(BdpManager* dd);
void Bdp_SetLooseUpTo(BdpManager* dd, unsigned lut);
unsigned Bdp_ReadMaxCacheHard(BdpManager* dd);
void Bdp_SetMaxCacheHard(BdpManager* dd, unsigned mc);
unsigned Bdp_ReadMaxCache(BdpManager* dd);
unsigned Bdp_ReadMaxLive(BdpManager* dd);
void Bdp_SetMaxLive(BdpManager* dd, unsigned maxLive);
unsigned long Bdp_ReadMaxMemory(BdpManager* dd);
void Bdp_SetMaxMemory(BdpManager* dd, unsigned long maxMemory);
int Bdp_GarbageCollectionEnabled(BdpManager* dd);
void Bdp_EnableGarbageCollection(BdpManager* dd);
void Bdp_DisableGarbageCollection(BdpManager* dd);
node_ptr Bdp_ReadEpsilon(BdpManager* dd);
void Bdp_SetEpsilon(BdpManager* dd, node_ptr ep);
int Bdp_ReadSiftMaxVar(BdpManager* dd);
void Bdp_SetSiftMaxVar(BdpManager* dd, int smv);
int Bdp_ReadSiftMaxSwap(BdpManager* dd);
void Bdp_SetSiftMaxSwap(BdpManager* dd, int sms);
double Bdp_ReadMaxGrowth(BdpManager* dd);
void Bdp_SetMaxGrowth(BdpManager* dd, double mg);
double Bdp_ReadMaxGrowthAlternate(BdpManager* dd);
void Bdp_SetMaxGrowthAlternate(BdpManager* dd, double mg);
int Bdp_ReadReorderingCycle(BdpManager* dd);
void Bdp_SetReorderingCycle(BdpManager* dd, int cycle);
int Bdp_ReadGroupcheck(BdpManager* dd);
void Bdp_SetGroupcheck(BdpManager* dd, int gc);
int Bdp_ReadRecomb(BdpManager* dd);
void Bdp_SetRecomb(BdpManager* dd, int recomb);
int Bdp_ReadSymmviolation(BdpManager* dd);
void Bdp_SetSymmviolation(BdpManager* dd, int v);
int Bdp_ReadArcviolation(BdpManager* dd);
void Bdp_SetArcviolation(BdpManager* dd, int v);
int Bdp_ReadPopulationSize(BdpManager* dd);
void Bdp_SetPopulationSize(BdpManager* dd, int v);
int Bdp_ReadNumberXovers(BdpManager* dd);
void Bdp_SetNumberXovers(BdpManager* dd, int v);
int Bdp_ReadSize(BdpManager* dd);
int Bdp_ReadZddSize(BdpManager* dd);
unsigned Bdp_ReadSlots(BdpManager* dd);
double Bdp_ReadUsedSlots(BdpManager* dd);
double Bdp_ExpectedUsedSlots(BdpManager* dd);
unsigned Bdp_ReadKeys(BdpManager* dd);
unsigned Bdp_ReadDead(BdpManager* dd);
unsigned Bdp_ReadMinDead(BdpManager* dd);
unsigned Bdp_ReadCacheSlots(BdpManager* dd);
double Bdp_ReadCacheUsedSlots(BdpManager* dd);
double Bdp_ReadCacheLookUps(BdpManager* dd);
double Bdp_ReadCacheHits(BdpManager* dd);
int Bdp_ReadReorderings(BdpManager* dd);
long Bdp_ReadReorderingTime(BdpManager* dd);
int Bdp_ReadGarbageCollections(BdpManager* dd);
long Bdp_ReadGarbageCollectionTime(BdpManager* dd);
unsigned long Bdp_ReadMemoryInUse(BdpManager* dd);
long Bdp_ReadPeakNodeCount(BdpManager* dd);
int Bdp_ReadPeakLiveNodeCount(BdpManager* dd);
long Bdp_ReadNodeCount(BdpManager* dd);
long Bdp_zddReadNodeCount(BdpManager* dd);
double Bdp_ReadRecursiveCalls(BdpManager* dd);
double Bdp_ReadNodesFreed(BdpManager* dd);
double Bdp_ReadNodesDropped(BdpManager* dd);
double Bdp_ReadUniqueLookUps(BdpManager* dd);
double Bdp_ReadUniqueLinks(BdpManager* dd);
double Bdp_ReadSwapSteps(BdpManager* dd);
unsigned Bdp_NodeReadIndex(BdpNode* node);
// The reference count of the node (of its regular form).
unsigned Bdp_NodeReadRef(BdpNode* node);
int Bdp_ReadPerm(BdpManager* dd, int i);
int Bdp_ReadPermZdd(BdpManager* dd, int i);
int Bdp_ReadInvPerm(BdpManager* dd, int i);
int Bdp_ReadInvPermZdd(BdpManager* dd, int i);
BdpNode* Bdp_ReadVars(BdpManager* dd, int i);
GtrNode* Bdp_ReadTree(BdpManager* dd);
void Bdp_SetTree(BdpManager* dd, GtrNode* tree);
void Bdp_FreeTree(BdpManager* dd);
GtrNode* Bdp_ReadZddTree(BdpManager* dd);
void Bdp_SetZddTree(BdpManager* dd, GtrNode* tree);
void Bdp_FreeZddTree(BdpManager* dd);
int Bdp_AddHook(BdpManager* dd, BdpHookFun f, BdpHookKind where);
int Bdp_RemoveHook(BdpManager* dd, BdpHookFun f, BdpHookKind where);
int Bdp_IsInHook(BdpManager* dd, BdpHookFun f, BdpHookKind where);
int Bdp_StdPreReordHook(BdpManager* dd, const char* str, void* data);
int Bdp_StdPostReordHook(BdpManager* dd, const char* str, void* data);
int Bdp_EnableReorderingReporting(BdpManager* dd);
int Bdp_DisableReorderingReporting(BdpManager* dd);
int Bdp_ReorderingReporting(BdpManager* dd);
BdpErrorCode Bdp_ReadErrorCode(BdpManager* dd);
void Bdp_ClearErrorCode(BdpManager* dd);
FILE* Bdp_ReadStdout(BdpManager* dd);
void Bdp_SetStdout(BdpManager* dd, FILE* fp);
FILE* Bdp_ReadStderr(BdpManager* dd);
void Bdp_SetStderr(BdpManager* dd, FILE* fp);
int Bdp_bddBindVar(BdpManager* dd, int index);
int Bdp_bddUnbindVar(BdpManager* dd, int index);
int Bdp_bddVarIsBound(BdpManager* dd, int index);
int Bdp_bddSetPiVar(BdpManager* dd, int index);
int Bdp_bddSetPsVar(BdpManager* dd, int index);
int Bdp_bddSetNsVar(BdpManager* dd, int index);
int Bdp_bddIsPiVar(BdpManager* dd, int index);
int Bdp_bddIsPsVar(BdpManager* dd, int index);
int Bdp_bddIsNsVar(BdpManager* dd, int index);
int Bdp_bddSetPairIndex(BdpManager* dd, int index, int pairIndex);
int Bdp_bddReadPairIndex(BdpManager* dd, int index);
int Bdp_bddSetVarToBeGrouped(BdpManager* dd, int index);
int Bdp_bddSetVarHardGroup(BdpManager* dd, int index);
int Bdp_bddResetVarToBeGrouped(BdpManager* dd, int index);
int Bdp_bddIsVarToBeGrouped(BdpManager* dd, int index);
int Bdp_bddSetVarToBeUngrouped(BdpManager* dd, int index);
int Bdp_bddIsVarToBeUngrouped(BdpManager* dd, int index);
int Bdp_bddIsVarHardGroup(BdpManager* dd, int index);

// ---- Reordering
// 1 on success, 0 on failure (error code set, the order unchanged or valid).
// Tree nodes made here belong to the manager's tree.
int Bdp_ReduceHeap(BdpManager* dd, BdpReorderMethod heuristic, int minsize);
int Bdp_ShuffleHeap(BdpManager* dd, int* permutation);
// The linear transformations of linear sifting: row x tells which variables,
// in their meaning before any transformation, variable x now combines.
int Bdp_PrintLinear(BdpManager* dd);
int Bdp_ReadLinear(BdpManager* dd, int x, int y);
GtrNode* Bdp_MakeTreeNode(BdpManager* dd, unsigned int low, unsigned int size, unsigned int type);
int Bdp_zddReduceHeap(BdpManager* dd, BdpReorderMethod heuristic, int minsize);
GtrNode* Bdp_MakeZddTreeNode(BdpManager* dd, unsigned int low, unsigned int size,
                             unsigned int type);
void Bdp_zddSymmProfile(BdpManager* dd, int lower, int upper);
// Prints the symmetry groups that the last symmetric sifting left on
// levels lower..upper.
void Bdp_SymmProfile(BdpManager* dd, int lower, int upper);

// ---- ADD operations over expression leaves
// Results follow the general rule; leaf operations return leaves owned by
// the expression layer, or null to make the whole operation fail.
// Bdp_addAccumulateAnd replaces *f (released) by the conjunction (referenced).
BdpNode* Bdp_addApply(BdpManager* dd, BdpLeafOp op, BdpNode* f, BdpNode* g, KorvuEnv_ptr env);
BdpNode* Bdp_addAnd(BdpManager* dd, BdpNode* f, BdpNode* g);
BdpNode* Bdp_addOr(BdpManager* dd, BdpNode* f, BdpNode* g);
BdpNode* Bdp_addXor(BdpManager* dd, BdpNode* f, BdpNode* g);
BdpNode* Bdp_addNot(BdpManager* dd, BdpNode* f);
void Bdp_addAccumulateAnd(BdpManager* dd, BdpNode** f, BdpNode* g);
BdpNode* Bdp_addIfThen(BdpManager* dd, BdpNode* f, BdpNode* g);
BdpNode* Bdp_addElse(BdpManager* dd, BdpNode* f, BdpNode* g);
BdpNode* Bdp_addIfThenElse(BdpManager* dd, BdpNode* f, BdpNode* g);
BdpNode* Bdp_addAbstract(BdpManager* dd, BdpLeafOp op, BdpNode* f, BdpNode* cube, KorvuEnv_ptr env);
// Calls op once per distinct leaf of f. 1 on success; 0 (error code
// BdpMemoryOut) when the table of visited nodes could not grow.
int Bdp_addWalkLeaves(BdpManager* dd, BdpLeafWalkFun op, BdpNode* f, void* data);
node_ptr Bdp_add_value(BdpNode* f);
BdpNode* Bdp_addIte(BdpManager* dd, BdpNode* f, BdpNode* g, BdpNode* h);
BdpNode* Bdp_addCubeDiff(BdpManager* dd, BdpNode* a, BdpNode* b);
// The leaf value that marks "undefined" in the partial if-then.
node_ptr Bdp_addUndefinedValue();

// ---- BDD operations
BdpNode* Bdp_bddIte(BdpManager* dd, BdpNode* f, BdpNode* g, BdpNode* h);
BdpNode* Bdp_bddAnd(BdpManager* dd, BdpNode* f, BdpNode* g);
BdpNode* Bdp_bddAndLimit(BdpManager* dd, BdpNode* f, BdpNode* g, unsigned limit);
BdpNode* Bdp_bddOr(BdpManager* dd, BdpNode* f, BdpNode* g);
BdpNode* Bdp_bddNand(BdpManager* dd, BdpNode* f, BdpNode* g);
BdpNode* Bdp_bddNor(BdpManager* dd, BdpNode* f, BdpNode* g);
BdpNode* Bdp_bddXor(BdpManager* dd, BdpNode* f, BdpNode* g);
BdpNode* Bdp_bddXnor(BdpManager* dd, BdpNode* f, BdpNode* g);
int Bdp_bddLeq(BdpManager* dd, BdpNode* f, BdpNode* g);
BdpNode* Bdp_bddExistAbstract(BdpManager* dd, BdpNode* f, BdpNode* cube);
BdpNode* Bdp_bddUnivAbstract(BdpManager* dd, BdpNode* f, BdpNode* cube);
BdpNode* Bdp_bddAndAbstract(BdpManager* dd, BdpNode* f, BdpNode* g, BdpNode* cube);
BdpNode* Bdp_bddAndAbstractLimit(BdpManager* dd, BdpNode* f, BdpNode* g, BdpNode* cube,
                                 unsigned limit);
BdpNode* Bdp_bddBooleanDiff(BdpManager* dd, BdpNode* f, int x);
BdpNode* Bdp_bddCubeDiff(BdpManager* dd, BdpNode* a, BdpNode* b);
int Bdp_BddGetLowestVar(BdpManager* dd, BdpNode* f);

// ---- Conversions
BdpNode* Bdp_addBddBooleanMap(BdpManager* dd, BdpNode* f);
BdpNode* Bdp_BddToAdd(BdpManager* dd, BdpNode* f);
BdpNode* Bdp_BddTo01Add(BdpManager* dd, BdpNode* f);

// ---- Composition, permutation and variable maps
BdpNode* Bdp_bddCompose(BdpManager* dd, BdpNode* f, BdpNode* g, int v);
BdpNode* Bdp_addCompose(BdpManager* dd, BdpNode* f, BdpNode* g, int v);
BdpNode* Bdp_bddVectorCompose(BdpManager* dd, BdpNode* f, BdpNode** vector);
BdpNode* Bdp_bddPermute(BdpManager* dd, BdpNode* f, int* permut);
BdpNode* Bdp_addPermute(BdpManager* dd, BdpNode* f, int* permut);
BdpNode* Bdp_bddSwapVariables(BdpManager* dd, BdpNode* f, BdpNode** x, BdpNode** y, int n);
BdpNode* Bdp_addSwapVariables(BdpManager* dd, BdpNode* f, BdpNode** x, BdpNode** y, int n);
BdpNode* Bdp_bddAdjPermuteX(BdpManager* dd, BdpNode* f, BdpNode** x, int n);
int Bdp_SetVarMap(BdpManager* dd, BdpNode** x, BdpNode** y, int n);
BdpNode* Bdp_bddVarMap(BdpManager* dd, BdpNode* f);

// ---- Cubes, minterms and generators
// A generator is the caller's until Bdp_GenFree; the cube array and value it
// hands out stay the generator's and change at each step. Picking functions
// write into the caller's string or result array and answer 1 on success,
// 0 on failure.
int Bdp_IsGenEmpty(BdpGen* gen);
BdpGen* Bdp_FirstCube(BdpManager* dd, BdpNode* f, int** cube, node_ptr* value);
int Bdp_NextCube(BdpGen* gen, int** cube, node_ptr* value);
BdpGen* Bdp_FirstNode(BdpManager* dd, BdpNode* f, BdpNode** node);
int Bdp_NextNode(BdpGen* gen, BdpNode** node);
int Bdp_GenFree(BdpGen* gen);
// resultSize is the capacity of result: enumeration fails (1) rather than
// write past it.
int Bdp_PickAllTerms(BdpManager* dd, BdpNode* f, BdpNode** vars, int n, BdpNode** result,
                     long resultSize);
int Bdp_bddPickOneCube(BdpManager* dd, BdpNode* f, char* string);
int Bdp_bddPickOneCubeNR(BdpManager* dd, BdpNode* f, char* string);
BdpNode* Bdp_bddPickOneMinterm(BdpManager* dd, BdpNode* f, BdpNode** vars, int n);
BdpNode* Bdp_bddPickOneMintermNR(BdpManager* dd, BdpNode* f, BdpNode** vars, int n);
BdpNode* Bdp_IndicesToCube(BdpManager* dd, int* array, int n);
int Bdp_PrintMinterm(BdpManager* dd, BdpNode* f);
long Bdp_Random();
void Bdp_Srandom(long seed);

// ---- Generalized cofactors
struct BdpTlcInfo {
  unsigned* vars;
  uint64_t* phases;
  unsigned cnt;
};
BdpNode* Bdp_bddConstrain(BdpManager* dd, BdpNode* f, BdpNode* c);
BdpNode* Bdp_bddRestrict(BdpManager* dd, BdpNode* f, BdpNode* c);
BdpNode* Bdp_addRestrict(BdpManager* dd, BdpNode* f, BdpNode* c);
// An array (the caller's, freed with MMfree) of one referenced node per
// variable; the caller releases each node. NULL on failure.
BdpNode** Bdp_bddConstrainDecomp(BdpManager* dd, BdpNode* f);
BdpNode* Bdp_FindEssential(BdpManager* dd, BdpNode* f);
int Bdp_bddIsVarEssential(BdpManager* dd, BdpNode* f, int id, int phase);
BdpNode* Bdp_bddLiteralSetIntersection(BdpManager* dd, BdpNode* f, BdpNode* g);
int Bdp_ReadIthClause(BdpTlcInfo* tlc, int i, unsigned* var1, unsigned* var2, int* phase1,
                      int* phase2);
// Frees a two-literal clause record and its arrays.
void Bdp_tlcInfoFree(BdpTlcInfo* t);
BdpNode* Bdp_bddSqueeze(BdpManager* dd, BdpNode* l, BdpNode* u);

// ---- Sizes, supports, paths
// Counts never fail (Bdp_CountMinterm answers a negative number when memory
// runs out); supports and cubes follow the general rule, also the three
// nodes Bdp_ClassifySupport writes into the caller's out arguments (it
// answers 1, or 0 on failure).
int Bdp_DagSize(BdpNode* node);
double Bdp_CountMinterm(BdpManager* dd, BdpNode* node, int nvars);
double Bdp_Density(BdpManager* dd, BdpNode* f, int nvars);
BdpNode* Bdp_Support(BdpManager* dd, BdpNode* f);
BdpNode* Bdp_VectorSupport(BdpManager* dd, BdpNode** F, int n);
int Bdp_ClassifySupport(BdpManager* dd, BdpNode* f, BdpNode* g, BdpNode** common, BdpNode** onlyF,
                        BdpNode** onlyG);
BdpNode* Bdp_LargestCube(BdpManager* dd, BdpNode* f, int* length);
BdpNode* Bdp_Decreasing(BdpManager* dd, BdpNode* f, int i);
BdpNode* Bdp_bddMakePrime(BdpManager* dd, BdpNode* cube, BdpNode* f);
double Bdp_AverageDistance(BdpManager* dd);
int Bdp_PrintVersion(FILE* fp);

// ---- Dumps (1 on success, 0 on failure; inames by variable index, onames by output)
int Bdp_DumpBlif(BdpManager* dd, int n, BdpNode** f, char const* const* inames,
                 char const* const* onames, const char* mname, FILE* fp);
int Bdp_DumpBlifBody(BdpManager* dd, int n, BdpNode** f, char const* const* inames,
                     char const* const* onames, FILE* fp);
int Bdp_DumpDot(BdpManager* dd, int n, BdpNode** f, char const* const* inames,
                char const* const* onames, FILE* fp);
int Bdp_DumpDaVinci(BdpManager* dd, int n, BdpNode** f, char const* const* inames,
                    char const* const* onames, FILE* fp);
int Bdp_DumpDDcal(BdpManager* dd, int n, BdpNode** f, char const* const* inames,
                  char const* const* onames, FILE* fp);
int Bdp_DumpFactoredForm(BdpManager* dd, int n, BdpNode** f, char const* const* inames,
                         char const* const* onames, FILE* fp);

// ---- Checks and statistics
// 0 when the manager is sound, nonzero otherwise (the checks print what
// they find on the manager's error stream); Bdp_PrintInfo answers 1 on
// success.
int Bdp_DebugCheck(BdpManager* dd);
int Bdp_CheckKeys(BdpManager* dd);
int Bdp_PrintInfo(BdpManager* dd, FILE* fp);

// ---- Named in the interface but not provided: each prints its name on the
// standard error and stops the program, so no caller goes on with a wrong
// answer.
BdpNode* Bdp_addNewVar(BdpManager*);
BdpNode* Bdp_zddIthVar(BdpManager*, int);
int Bdp_zddVarsFromBddVars(BdpManager*, int);
int Bdp_zddShuffleHeap(BdpManager*, int*);
BdpNode* Bdp_addIteConstant(BdpManager*, BdpNode*, BdpNode*, BdpNode*);
BdpNode* Bdp_addEvalConst(BdpManager*, BdpNode*, BdpNode*);
int Bdp_addLeq(BdpManager*, BdpNode*, BdpNode*);
BdpNode* Bdp_bddXorExistAbstract(BdpManager*, BdpNode*, BdpNode*, BdpNode*);
BdpNode* Bdp_bddVarIsDependent(BdpManager*, BdpNode*, BdpNode*);
BdpNode* Bdp_bddIteConstant(BdpManager*, BdpNode*, BdpNode*, BdpNode*);
BdpNode* Bdp_addBddThreshold(BdpManager*, BdpNode*, node_ptr);
BdpNode* Bdp_addBddStrictThreshold(BdpManager*, BdpNode*, node_ptr);
BdpNode* Bdp_addBddInterval(BdpManager*, BdpNode*, node_ptr, node_ptr);
BdpNode* Bdp_addBddIthBit(BdpManager*, BdpNode*, int);
BdpNode* Bdp_addBddPattern(BdpManager*, BdpNode*);
BdpNode* Bdp_bddTransfer(BdpManager*, BdpManager*, BdpNode*);
BdpGen* Bdp_FirstPrime(BdpManager*, BdpNode*, BdpNode*, int**);
int Bdp_NextPrime(BdpGen*, int**);
BdpNode* Bdp_bddComputeCube(BdpManager*, BdpNode**, int*, int);
BdpNode* Bdp_addComputeCube(BdpManager*, BdpNode**, int*, int);
BdpNode* Bdp_CubeArrayToBdd(BdpManager*, int*);
int Bdp_BddToCubeArray(BdpManager*, BdpNode*, int*);
BdpNode** Bdp_bddPickArbitraryMinterms(BdpManager*, BdpNode*, BdpNode**, int, int);
BdpNode* Bdp_SubsetWithMaskVars(BdpManager*, BdpNode*, BdpNode**, int, BdpNode**, int);
double Bdp_CountPathsToNonZero(BdpNode*);
int Bdp_PrintMintermString(BdpManager*, BdpNode*);
int Bdp_bddPrintCover(BdpManager*, BdpNode*, BdpNode*);
int Bdp_PrintDebug(BdpManager*, BdpNode*, int, int);
BdpNode* Bdp_Cofactor(BdpManager*, BdpNode*, BdpNode*);
BdpNode* Bdp_bddNPAnd(BdpManager*, BdpNode*, BdpNode*);
BdpNode* Bdp_addConstrain(BdpManager*, BdpNode*, BdpNode*);
BdpNode* Bdp_bddCharToVect(BdpManager*, BdpNode*);
BdpNode* Bdp_bddLICompaction(BdpManager*, BdpNode*, BdpNode*);
BdpNode* Bdp_bddMinimize(BdpManager*, BdpNode*, BdpNode*);
BdpNode* Bdp_SubsetCompress(BdpManager*, BdpNode*, int, int);
BdpNode* Bdp_SupersetCompress(BdpManager*, BdpNode*, int, int);
BdpTlcInfo* Bdp_FindTwoLiteralClauses(BdpManager*, BdpNode*);
int Bdp_PrintTwoLiteralClauses(BdpManager*, BdpNode*, char**, FILE*);
double Bdp_Eval(BdpManager*, BdpNode*, int*);
BdpNode* Bdp_ShortestPath(BdpManager*, BdpNode*, int*, int*, int*);
int Bdp_ShortestLength(BdpManager*, BdpNode*, int*);
BdpNode* Bdp_Increasing(BdpManager*, BdpNode*, int);
int Bdp_EquivDC(BdpManager*, BdpNode*, BdpNode*, BdpNode*);
int Bdp_bddLeqUnless(BdpManager*, BdpNode*, BdpNode*, BdpNode*);
int Bdp_EstimateCofactor(BdpManager*, BdpNode*, int, int);
int Bdp_EstimateCofactorSimple(BdpNode*, int);
int Bdp_SharingSize(BdpNode**, int);
double Bdp_CountPath(BdpNode*);
int* Bdp_SupportIndex(BdpManager*, BdpNode*);
int Bdp_SupportSize(BdpManager*, BdpNode*);
int* Bdp_VectorSupportIndex(BdpManager*, BdpNode**, int);
int Bdp_VectorSupportSize(BdpManager*, BdpNode**, int);
int Bdp_CountLeaves(BdpNode*);
BdpNode* Bdp_bddIntersect(BdpManager* dd, BdpNode* f, BdpNode* g);
BdpNode* Bdp_addCmpl(BdpManager* dd, BdpNode* f);

#endif
