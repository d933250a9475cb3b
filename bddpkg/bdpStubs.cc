// Operations named in the interface but not part of this package: each
// stops the program at once, so that no caller goes on with a wrong answer.
#include "bddpkg/BdpInt.h"

BdpNode* Bdp_addNewVar(BdpManager*) {
  bdpNotProvided();
}
BdpNode* Bdp_zddIthVar(BdpManager*, int) {
  bdpNotProvided();
}
int Bdp_zddVarsFromBddVars(BdpManager*, int) {
  bdpNotProvided();
}
BdpNode* bdpZddGetNode(BdpManager*, int, BdpNode*, BdpNode*) {
  bdpNotProvided();
}
BdpNode* bdpZddGetNodeIVO(BdpManager*, int, BdpNode*, BdpNode*) {
  bdpNotProvided();
}
BdpNode* Bdp_addIteConstant(BdpManager*, BdpNode*, BdpNode*, BdpNode*) {
  bdpNotProvided();
}
BdpNode* Bdp_addEvalConst(BdpManager*, BdpNode*, BdpNode*) {
  bdpNotProvided();
}
int Bdp_addLeq(BdpManager*, BdpNode*, BdpNode*) {
  bdpNotProvided();
}
BdpNode* Bdp_bddXorExistAbstract(BdpManager*, BdpNode*, BdpNode*, BdpNode*) {
  bdpNotProvided();
}
BdpNode* bdpBddXorExistAbstractRecur(BdpManager*, BdpNode*, BdpNode*, BdpNode*) {
  bdpNotProvided();
}
BdpNode* Bdp_bddVarIsDependent(BdpManager*, BdpNode*, BdpNode*) {
  bdpNotProvided();
}
BdpNode* Bdp_bddIteConstant(BdpManager*, BdpNode*, BdpNode*, BdpNode*) {
  bdpNotProvided();
}
BdpNode* bdpBddIntersectRecur(BdpManager*, BdpNode*, BdpNode*) {
  bdpNotProvided();
}
BdpNode* Bdp_addBddThreshold(BdpManager*, BdpNode*, node_ptr) {
  bdpNotProvided();
}
BdpNode* Bdp_addBddStrictThreshold(BdpManager*, BdpNode*, node_ptr) {
  bdpNotProvided();
}
BdpNode* Bdp_addBddInterval(BdpManager*, BdpNode*, node_ptr, node_ptr) {
  bdpNotProvided();
}
BdpNode* Bdp_addBddIthBit(BdpManager*, BdpNode*, int) {
  bdpNotProvided();
}
BdpNode* Bdp_addBddPattern(BdpManager*, BdpNode*) {
  bdpNotProvided();
}
BdpNode* Bdp_bddTransfer(BdpManager*, BdpManager*, BdpNode*) {
  bdpNotProvided();
}
BdpNode* bdpBddTransfer(BdpManager*, BdpManager*, BdpNode*) {
  bdpNotProvided();
}
BdpNode* bdpAddBddDoPattern(BdpManager*, BdpNode*) {
  bdpNotProvided();
}
BdpGen* Bdp_FirstPrime(BdpManager*, BdpNode*, BdpNode*, int**) {
  bdpNotProvided();
}
int Bdp_NextPrime(BdpGen*, int**) {
  bdpNotProvided();
}
BdpNode* Bdp_bddComputeCube(BdpManager*, BdpNode**, int*, int) {
  bdpNotProvided();
}
BdpNode* Bdp_addComputeCube(BdpManager*, BdpNode**, int*, int) {
  bdpNotProvided();
}
BdpNode* Bdp_CubeArrayToBdd(BdpManager*, int*) {
  bdpNotProvided();
}
int Bdp_BddToCubeArray(BdpManager*, BdpNode*, int*) {
  bdpNotProvided();
}
BdpNode** Bdp_bddPickArbitraryMinterms(BdpManager*, BdpNode*, BdpNode**, int, int) {
  bdpNotProvided();
}
BdpNode* Bdp_SubsetWithMaskVars(BdpManager*, BdpNode*, BdpNode**, int, BdpNode**, int) {
  bdpNotProvided();
}
double Bdp_CountPathsToNonZero(BdpNode*) {
  bdpNotProvided();
}
int Bdp_PrintMintermString(BdpManager*, BdpNode*) {
  bdpNotProvided();
}
int Bdp_bddPrintCover(BdpManager*, BdpNode*, BdpNode*) {
  bdpNotProvided();
}
int Bdp_PrintDebug(BdpManager*, BdpNode*, int, int) {
  bdpNotProvided();
}
BdpNode* Bdp_Cofactor(BdpManager*, BdpNode*, BdpNode*) {
  bdpNotProvided();
}
BdpNode* Bdp_bddNPAnd(BdpManager*, BdpNode*, BdpNode*) {
  bdpNotProvided();
}
BdpNode* bdpBddNPAndRecur(BdpManager*, BdpNode*, BdpNode*) {
  bdpNotProvided();
}
BdpNode* Bdp_addConstrain(BdpManager*, BdpNode*, BdpNode*) {
  bdpNotProvided();
}
BdpNode* bdpAddConstrainRecur(BdpManager*, BdpNode*, BdpNode*) {
  bdpNotProvided();
}
BdpNode* Bdp_bddCharToVect(BdpManager*, BdpNode*) {
  bdpNotProvided();
}
BdpNode* Bdp_bddLICompaction(BdpManager*, BdpNode*, BdpNode*) {
  bdpNotProvided();
}
BdpNode* bdpBddLICompaction(BdpManager*, BdpNode*, BdpNode*) {
  bdpNotProvided();
}
BdpNode* Bdp_bddMinimize(BdpManager*, BdpNode*, BdpNode*) {
  bdpNotProvided();
}
BdpNode* Bdp_SubsetCompress(BdpManager*, BdpNode*, int, int) {
  bdpNotProvided();
}
BdpNode* Bdp_SupersetCompress(BdpManager*, BdpNode*, int, int) {
  bdpNotProvided();
}
BdpTlcInfo* Bdp_FindTwoLiteralClauses(BdpManager*, BdpNode*) {
  bdpNotProvided();
}
int Bdp_PrintTwoLiteralClauses(BdpManager*, BdpNode*, char**, FILE*) {
  bdpNotProvided();
}
double Bdp_Eval(BdpManager*, BdpNode*, int*) {
  bdpNotProvided();
}
BdpNode* Bdp_ShortestPath(BdpManager*, BdpNode*, int*, int*, int*) {
  bdpNotProvided();
}
int Bdp_ShortestLength(BdpManager*, BdpNode*, int*) {
  bdpNotProvided();
}
BdpNode* Bdp_Increasing(BdpManager*, BdpNode*, int) {
  bdpNotProvided();
}
int Bdp_EquivDC(BdpManager*, BdpNode*, BdpNode*, BdpNode*) {
  bdpNotProvided();
}
int Bdp_bddLeqUnless(BdpManager*, BdpNode*, BdpNode*, BdpNode*) {
  bdpNotProvided();
}
int Bdp_EstimateCofactor(BdpManager*, BdpNode*, int, int) {
  bdpNotProvided();
}
int Bdp_EstimateCofactorSimple(BdpNode*, int) {
  bdpNotProvided();
}
int Bdp_SharingSize(BdpNode**, int) {
  bdpNotProvided();
}
double Bdp_CountPath(BdpNode*) {
  bdpNotProvided();
}
int* Bdp_SupportIndex(BdpManager*, BdpNode*) {
  bdpNotProvided();
}
int Bdp_SupportSize(BdpManager*, BdpNode*) {
  bdpNotProvided();
}
int* Bdp_VectorSupportIndex(BdpManager*, BdpNode**, int) {
  bdpNotProvided();
}
int Bdp_VectorSupportSize(BdpManager*, BdpNode**, int) {
  bdpNotProvided();
}
int Bdp_CountLeaves(BdpNode*) {
  bdpNotProvided();
}
BdpNode* Bdp_bddIntersect(BdpManager* dd, BdpNode*, BdpNode*) {
  dd->reordered = 0;
  bdpNotProvided();
}
