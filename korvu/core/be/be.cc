// The BE manager over reduced Boolean circuits: formulas, dumps, inlining
// and the literal conversions.
#include "korvu/core/be/be.h"

#include <cstdlib>

#include "korvu/core/node/node.h"
#include "korvu/core/utils/Slist.h"
#include "korvu/core/utils/util.h"
#include "tabri/core/rbc/InlineResult.h"
#include "tabri/core/rbc/rbc.h"

// Ties a circuit manager to the two conversions that stand between it and be_ptr values. Freeing
// this record frees neither spec_manager nor data; Be_RbcManager_Delete frees the circuit manager
// as a separate step.
struct BeManager_TAG {
  KorvuEnv_ptr environment;
  void* spec_manager;
  void* data;
  Be_Spec2Be_fun spec2be;
  Be_Be2Spec_fun be2spec;
};

namespace {

// BE values and circuit references coincide.
void* beRbc_Rbc2Be(Be_Manager_ptr, void* spec_expr) {
  return spec_expr;
}
void* beRbc_Be2Rbc(Be_Manager_ptr, void* be) {
  return be;
}

// The cast is unchecked, so each function that calls this needs a manager whose spec_manager
// really is an Rbc_Manager, whichever conversions it was created with.
inline Rbc_Manager* rbc_mgr(Be_Manager_ptr self) {
  return static_cast<Rbc_Manager*>(self->spec_manager);
}
// Every operand goes through the first conversion, every result through
// the second.
inline Rbc to_rbc(Be_Manager_ptr self, be_ptr f) {
  return static_cast<Rbc>(self->spec2be(self, f));
}
inline be_ptr to_be(Be_Manager_ptr self, Rbc f) {
  return static_cast<be_ptr>(self->be2spec(self, f));
}

}  // namespace

// The circuit manager is allocated here and handed to the new record, so the pair must be released
// with Be_RbcManager_Delete; Be_Manager_Delete alone would leave the circuits allocated. The
// capacity is narrowed to int and must fit one.
Be_Manager_ptr Be_RbcManager_Create(KorvuEnv_ptr env, size_t capacity) {
  return Be_Manager_Create(env, Rbc_ManagerAlloc(env, static_cast<int>(capacity)), beRbc_Rbc2Be,
                           beRbc_Be2Rbc);
}

Be_Manager_ptr Be_Manager_Create(KorvuEnv_ptr env, void* spec_manager, Be_Spec2Be_fun spec2be,
                                 Be_Be2Spec_fun be2spec) {
  Be_Manager_ptr self = ALLOC(BeManager_TAG, 1);
  self->environment = env;
  self->spec_manager = spec_manager;
  self->data = nullptr;
  self->spec2be = spec2be;
  self->be2spec = be2spec;
  return self;
}

// The circuit manager goes first because its address is read from self. Unlike Be_Manager_Delete,
// this function needs a non-null self.
void Be_RbcManager_Delete(Be_Manager_ptr self) {
  Rbc_ManagerFree(rbc_mgr(self));
  Be_Manager_Delete(self);
}

void Be_Manager_Delete(Be_Manager_ptr self) {
  if (self == nullptr) return;
  MMfree(self);
}

void Be_RbcManager_Reserve(Be_Manager_ptr self, size_t size) {
  Rbc_ManagerReserve(rbc_mgr(self), static_cast<int>(size));
}

void Be_RbcManager_Reset(Be_Manager_ptr self) {
  Rbc_ManagerReset(rbc_mgr(self));
}

KorvuEnv_ptr Be_Manager_GetEnvironment(const Be_Manager_ptr self) {
  return self->environment;
}
void* Be_Manager_GetSpecManager(Be_Manager_ptr self) {
  return self->spec_manager;
}
void* Be_Manager_GetData(const Be_Manager_ptr self) {
  return self->data;
}
void Be_Manager_SetData(Be_Manager_ptr self, void* data) {
  self->data = data;
}

be_ptr Be_Manager_Spec2Be(const Be_Manager_ptr self, void* spec_expr) {
  return static_cast<be_ptr>(self->spec2be(self, spec_expr));
}
void* Be_Manager_Be2Spec(const Be_Manager_ptr self, be_ptr be) {
  return self->be2spec(self, be);
}

void Be_Init() {
  Rbc_pkg_init();
}
void Be_Quit() {
  Rbc_pkg_quit();
}
void Be_PrintStats(Be_Manager_ptr manager, int clustSize, FILE* outFile) {
  Rbc_PrintStats(rbc_mgr(manager), clustSize, outFile);
}

be_ptr Be_Truth(Be_Manager_ptr m) {
  return to_be(m, Rbc_GetOne(rbc_mgr(m)));
}
be_ptr Be_Falsity(Be_Manager_ptr m) {
  return to_be(m, Rbc_GetZero(rbc_mgr(m)));
}
// Compares circuit references and evaluates nothing: only a formula already reduced to the
// constant one answers true. A false answer therefore does not prove that some assignment
// falsifies the formula.
bool Be_IsTrue(Be_Manager_ptr m, be_ptr arg) {
  return to_rbc(m, arg) == Rbc_GetOne(rbc_mgr(m));
}
bool Be_IsFalse(Be_Manager_ptr m, be_ptr arg) {
  return to_rbc(m, arg) == Rbc_GetZero(rbc_mgr(m));
}
bool Be_IsConstant(Be_Manager_ptr m, be_ptr arg) {
  return Rbc_IsConstant(rbc_mgr(m), to_rbc(m, arg));
}

be_ptr Be_Not(Be_Manager_ptr m, be_ptr f) {
  return to_be(m, Rbc_MakeNot(rbc_mgr(m), to_rbc(m, f)));
}
be_ptr Be_And(Be_Manager_ptr m, be_ptr f, be_ptr g) {
  return to_be(m, Rbc_MakeAnd(rbc_mgr(m), to_rbc(m, f), to_rbc(m, g), 0));
}
be_ptr Be_Or(Be_Manager_ptr m, be_ptr f, be_ptr g) {
  return to_be(m, Rbc_MakeOr(rbc_mgr(m), to_rbc(m, f), to_rbc(m, g), 0));
}
be_ptr Be_Xor(Be_Manager_ptr m, be_ptr f, be_ptr g) {
  return to_be(m, Rbc_MakeXor(rbc_mgr(m), to_rbc(m, f), to_rbc(m, g), 0));
}
// Builds the implication as NOT f OR g. With f true and g false both operands of the OR are false,
// which is the one case where the result is false.
be_ptr Be_Implies(Be_Manager_ptr m, be_ptr f, be_ptr g) {
  Rbc_Manager* r = rbc_mgr(m);
  return to_be(m, Rbc_MakeOr(r, Rbc_MakeNot(r, to_rbc(m, f)), to_rbc(m, g), 0));
}
be_ptr Be_Iff(Be_Manager_ptr m, be_ptr f, be_ptr g) {
  return to_be(m, Rbc_MakeIff(rbc_mgr(m), to_rbc(m, f), to_rbc(m, g), 0));
}
be_ptr Be_Ite(Be_Manager_ptr m, be_ptr c, be_ptr t, be_ptr e) {
  return to_be(m, Rbc_MakeIte(rbc_mgr(m), to_rbc(m, c), to_rbc(m, t), to_rbc(m, e), 0));
}

be_ptr Be_Index2Var(Be_Manager_ptr m, int varIndex) {
  return to_be(m, Rbc_GetIthVar(rbc_mgr(m), varIndex));
}
int Be_Var2Index(Be_Manager_ptr m, be_ptr var) {
  return Rbc_GetVarIndex(to_rbc(m, var));
}

be_ptr Be_LogicalShiftVar(Be_Manager_ptr m, be_ptr f, int shift, const int* log2phy,
                          const int* phy2log) {
  // A constant has no variables to shift, so it comes back unchanged and neither index map is
  // read.
  if (Be_IsConstant(m, f)) return f;
  return to_be(m, Rbc_LogicalShift(rbc_mgr(m), to_rbc(m, f), shift, log2phy, phy2log));
}

be_ptr Be_LogicalVarSubst(Be_Manager_ptr m, be_ptr f, int* subst, const int* log2phy,
                          const int* phy2log) {
  return to_be(m, Rbc_LogicalSubst(rbc_mgr(m), to_rbc(m, f), subst, log2phy, phy2log));
}

// Constants skip the inliner altogether. For other formulas add_conj picks which of the two
// circuits held by the inlining result is returned.
be_ptr Be_apply_inlining(Be_Manager_ptr m, be_ptr f, bool add_conj) {
  if (Be_IsConstant(m, f)) return f;
  InlineResult_ptr res = RbcInline_apply_inlining(rbc_mgr(m), to_rbc(m, f));
  Rbc result = add_conj ? InlineResult_get_inlined_f_and_c(res) : InlineResult_get_inlined_f(res);
  // The chosen circuit reference has been copied out by now; res cannot be read once it is
  // destroyed.
  InlineResult_destroy(res);
  return to_be(m, result);
}

void Be_DumpDavinci(Be_Manager_ptr m, be_ptr f, FILE* outFile) {
  Rbc_OutputDaVinci(rbc_mgr(m), to_rbc(m, f), outFile);
}
void Be_DumpGdl(Be_Manager_ptr m, be_ptr f, FILE* outFile) {
  Rbc_OutputGdl(rbc_mgr(m), to_rbc(m, f), outFile);
}
void Be_DumpSexpr(Be_Manager_ptr m, be_ptr f, FILE* outFile) {
  Rbc_OutputSexpr(rbc_mgr(m), to_rbc(m, f), outFile);
}

// Looks up the BE index of the CNF variable and puts the sign back on index + 1. If CNF variable 7
// belongs to index 4, literal -7 becomes -(4 + 1) = -5.
int Be_CnfLiteral2BeLiteral(const Be_Manager_ptr self, int cnfLiteral) {
  int index = Rbc_CnfVar2RbcIndex(rbc_mgr(self), abs(cnfLiteral));
  // A CNF variable without a BE variable gives 0. No real BE literal is 0, because the smallest
  // index, 0, is written as 1 or -1, so callers can test for it.
  if (index < 0) return 0;
  return cnfLiteral > 0 ? index + 1 : -(index + 1);
}

// The inverse mapping: literal -5 means index 4, and if that index has CNF variable 7 the result
// is -7. The literal must not be 0, which would look up index -1.
int Be_BeLiteral2CnfLiteral(const Be_Manager_ptr self, int beLiteral) {
  int cnf = Rbc_RbcIndex2CnfVar(rbc_mgr(self), abs(beLiteral) - 1);
  return beLiteral < 0 ? -cnf : cnf;
}

// The sign is lost here: literals 5 and -5 both give index 4. Callers that need the polarity must
// read it from the literal.
int Be_BeLiteral2BeIndex(const Be_Manager_ptr, int beLiteral) {
  return abs(beLiteral) - 1;
}
// Gives the positive literal. The offset of one lets index 0 carry a sign, since 0 and -0 are the
// same integer.
int Be_BeIndex2BeLiteral(const Be_Manager_ptr, int beIndex) {
  return beIndex + 1;
}
// Yields the positive CNF literal, the same answer as converting the BE literal beIndex + 1.
int Be_BeIndex2CnfLiteral(const Be_Manager_ptr self, int beIndex) {
  return Rbc_RbcIndex2CnfVar(rbc_mgr(self), beIndex);
}
bool Be_CnfLiteral_IsSignPositive(const Be_Manager_ptr, int cnfLiteral) {
  return cnfLiteral > 0;
}
int Be_CnfLiteral_Negate(const Be_Manager_ptr, int cnfLiteral) {
  return -cnfLiteral;
}
bool Be_BeLiteral_IsSignPositive(const Be_Manager_ptr, int beLiteral) {
  return beLiteral > 0;
}
int Be_BeLiteral_Negate(const Be_Manager_ptr, int beLiteral) {
  return -beLiteral;
}

// Translates a solver's model literal by literal into a new list, which the caller must destroy;
// cnfModel is left as it was.
Slist_ptr Be_CnfModelToBeModel(Be_Manager_ptr m, const Slist_ptr cnfModel) {
  Slist_ptr be_model = Slist_create();
  for (Siter it = Slist_first(cnfModel); !Siter_is_end(it); it = Siter_next(it)) {
    int be_literal = Be_CnfLiteral2BeLiteral(m, PTR_TO_INT(Siter_element(it)));
    // Literals of CNF variables that stand for no BE variable are dropped, so the result can be
    // shorter than the CNF model. The integers are stored in the list's pointer slots, so no
    // element needs freeing.
    if (be_literal != 0) Slist_push(be_model, PTR_FROM_INT(void*, be_literal));
  }
  return be_model;
}
