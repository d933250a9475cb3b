// Operations named in the interface but not part of this package: each
// stops the program at once, so that no caller goes on with a wrong answer.
#include "bddpkg/BdpInt.h"

// Each function passes its own name, through __func__, to bdpNotProvided in bdpTable.cc, which
// flushes stdout, prints the name on stderr and aborts. That helper is declared [[noreturn]], so
// these bodies need no return statement although they have result types; if it could return,
// callers would receive an undefined value. The parameters stay unnamed because nothing reads
// them, except for the manager in Bdp_bddIntersect. No state is shared between the functions and
// no call order matters.
BdpNode* Bdp_addNewVar(BdpManager*) {
  bdpNotProvided(__func__);
}
BdpNode* Bdp_zddIthVar(BdpManager*, int) {
  bdpNotProvided(__func__);
}
int Bdp_zddVarsFromBddVars(BdpManager*, int) {
  bdpNotProvided(__func__);
}
// The ZDD universe in bdpTable.cc is built through bdpUniqueInterZdd and does not pass through
// here, so a manager with ZDD variables can be created and freed without reaching this function.
BdpNode* bdpZddGetNode(BdpManager*, int, BdpNode*, BdpNode*) {
  bdpNotProvided(__func__);
}
BdpNode* bdpZddGetNodeIVO(BdpManager*, int, BdpNode*, BdpNode*) {
  bdpNotProvided(__func__);
}
BdpNode* Bdp_addIteConstant(BdpManager*, BdpNode*, BdpNode*, BdpNode*) {
  bdpNotProvided(__func__);
}
BdpNode* Bdp_addEvalConst(BdpManager*, BdpNode*, BdpNode*) {
  bdpNotProvided(__func__);
}
int Bdp_addLeq(BdpManager*, BdpNode*, BdpNode*) {
  bdpNotProvided(__func__);
}
BdpNode* Bdp_bddXorExistAbstract(BdpManager*, BdpNode*, BdpNode*, BdpNode*) {
  bdpNotProvided(__func__);
}
// Bdp_bddXorExistAbstract above aborts before it calls anything else, so a message with this name
// comes from a direct call of the recursive step, not from the public operation.
BdpNode* bdpBddXorExistAbstractRecur(BdpManager*, BdpNode*, BdpNode*, BdpNode*) {
  bdpNotProvided(__func__);
}
BdpNode* Bdp_bddVarIsDependent(BdpManager*, BdpNode*, BdpNode*) {
  bdpNotProvided(__func__);
}
BdpNode* Bdp_bddIteConstant(BdpManager*, BdpNode*, BdpNode*, BdpNode*) {
  bdpNotProvided(__func__);
}
BdpNode* bdpBddIntersectRecur(BdpManager*, BdpNode*, BdpNode*) {
  bdpNotProvided(__func__);
}
BdpNode* Bdp_addBddThreshold(BdpManager*, BdpNode*, node_ptr) {
  bdpNotProvided(__func__);
}
BdpNode* Bdp_addBddStrictThreshold(BdpManager*, BdpNode*, node_ptr) {
  bdpNotProvided(__func__);
}
BdpNode* Bdp_addBddInterval(BdpManager*, BdpNode*, node_ptr, node_ptr) {
  bdpNotProvided(__func__);
}
BdpNode* Bdp_addBddIthBit(BdpManager*, BdpNode*, int) {
  bdpNotProvided(__func__);
}
BdpNode* Bdp_addBddPattern(BdpManager*, BdpNode*) {
  bdpNotProvided(__func__);
}
BdpNode* Bdp_bddTransfer(BdpManager*, BdpManager*, BdpNode*) {
  bdpNotProvided(__func__);
}
BdpNode* bdpBddTransfer(BdpManager*, BdpManager*, BdpNode*) {
  bdpNotProvided(__func__);
}
BdpNode* bdpAddBddDoPattern(BdpManager*, BdpNode*) {
  bdpNotProvided(__func__);
}
// Stops before a generator exists or the int** is written, so a loop that starts here ends at its
// first step and Bdp_NextPrime gets no generator from it.
BdpGen* Bdp_FirstPrime(BdpManager*, BdpNode*, BdpNode*, int**) {
  bdpNotProvided(__func__);
}
int Bdp_NextPrime(BdpGen*, int**) {
  bdpNotProvided(__func__);
}
BdpNode* Bdp_bddComputeCube(BdpManager*, BdpNode**, int*, int) {
  bdpNotProvided(__func__);
}
BdpNode* Bdp_addComputeCube(BdpManager*, BdpNode**, int*, int) {
  bdpNotProvided(__func__);
}
BdpNode* Bdp_CubeArrayToBdd(BdpManager*, int*) {
  bdpNotProvided(__func__);
}
int Bdp_BddToCubeArray(BdpManager*, BdpNode*, int*) {
  bdpNotProvided(__func__);
}
BdpNode** Bdp_bddPickArbitraryMinterms(BdpManager*, BdpNode*, BdpNode**, int, int) {
  bdpNotProvided(__func__);
}
BdpNode* Bdp_SubsetWithMaskVars(BdpManager*, BdpNode*, BdpNode**, int, BdpNode**, int) {
  bdpNotProvided(__func__);
}
double Bdp_CountPathsToNonZero(BdpNode*) {
  bdpNotProvided(__func__);
}
int Bdp_PrintMintermString(BdpManager*, BdpNode*) {
  bdpNotProvided(__func__);
}
int Bdp_bddPrintCover(BdpManager*, BdpNode*, BdpNode*) {
  bdpNotProvided(__func__);
}
// The message goes to stderr even where a manager is passed: bdpNotProvided receives just the
// name, so a stream set in dd->err is not used.
int Bdp_PrintDebug(BdpManager*, BdpNode*, int, int) {
  bdpNotProvided(__func__);
}
BdpNode* Bdp_Cofactor(BdpManager*, BdpNode*, BdpNode*) {
  bdpNotProvided(__func__);
}
BdpNode* Bdp_bddNPAnd(BdpManager*, BdpNode*, BdpNode*) {
  bdpNotProvided(__func__);
}
BdpNode* bdpBddNPAndRecur(BdpManager*, BdpNode*, BdpNode*) {
  bdpNotProvided(__func__);
}
BdpNode* Bdp_addConstrain(BdpManager*, BdpNode*, BdpNode*) {
  bdpNotProvided(__func__);
}
BdpNode* bdpAddConstrainRecur(BdpManager*, BdpNode*, BdpNode*) {
  bdpNotProvided(__func__);
}
BdpNode* Bdp_bddCharToVect(BdpManager*, BdpNode*) {
  bdpNotProvided(__func__);
}
BdpNode* Bdp_bddLICompaction(BdpManager*, BdpNode*, BdpNode*) {
  bdpNotProvided(__func__);
}
BdpNode* bdpBddLICompaction(BdpManager*, BdpNode*, BdpNode*) {
  bdpNotProvided(__func__);
}
BdpNode* Bdp_bddMinimize(BdpManager*, BdpNode*, BdpNode*) {
  bdpNotProvided(__func__);
}
BdpNode* Bdp_SubsetCompress(BdpManager*, BdpNode*, int, int) {
  bdpNotProvided(__func__);
}
BdpNode* Bdp_SupersetCompress(BdpManager*, BdpNode*, int, int) {
  bdpNotProvided(__func__);
}
BdpTlcInfo* Bdp_FindTwoLiteralClauses(BdpManager*, BdpNode*) {
  bdpNotProvided(__func__);
}
// Nothing is written to the given FILE*. The helper flushes stdout alone, and abort need not flush
// other streams, so text that a caller still has buffered there may be lost.
int Bdp_PrintTwoLiteralClauses(BdpManager*, BdpNode*, char**, FILE*) {
  bdpNotProvided(__func__);
}
double Bdp_Eval(BdpManager*, BdpNode*, int*) {
  bdpNotProvided(__func__);
}
BdpNode* Bdp_ShortestPath(BdpManager*, BdpNode*, int*, int*, int*) {
  bdpNotProvided(__func__);
}
int Bdp_ShortestLength(BdpManager*, BdpNode*, int*) {
  bdpNotProvided(__func__);
}
BdpNode* Bdp_Increasing(BdpManager*, BdpNode*, int) {
  bdpNotProvided(__func__);
}
int Bdp_EquivDC(BdpManager*, BdpNode*, BdpNode*, BdpNode*) {
  bdpNotProvided(__func__);
}
int Bdp_bddLeqUnless(BdpManager*, BdpNode*, BdpNode*, BdpNode*) {
  bdpNotProvided(__func__);
}
int Bdp_EstimateCofactor(BdpManager*, BdpNode*, int, int) {
  bdpNotProvided(__func__);
}
int Bdp_EstimateCofactorSimple(BdpNode*, int) {
  bdpNotProvided(__func__);
}
int Bdp_SharingSize(BdpNode**, int) {
  bdpNotProvided(__func__);
}
double Bdp_CountPath(BdpNode*) {
  bdpNotProvided(__func__);
}
int* Bdp_SupportIndex(BdpManager*, BdpNode*) {
  bdpNotProvided(__func__);
}
int Bdp_SupportSize(BdpManager*, BdpNode*) {
  bdpNotProvided(__func__);
}
int* Bdp_VectorSupportIndex(BdpManager*, BdpNode**, int) {
  bdpNotProvided(__func__);
}
int Bdp_VectorSupportSize(BdpManager*, BdpNode**, int) {
  bdpNotProvided(__func__);
}
int Bdp_CountLeaves(BdpNode*) {
  bdpNotProvided(__func__);
}
BdpNode* Bdp_bddIntersect(BdpManager* dd, BdpNode*, BdpNode*) {
  // This store runs before the stop, so dd must point to a manager: with a null one the program
  // would fault here and the operation's name would not be printed.
  dd->reordered = 0;
  bdpNotProvided(__func__);
}
