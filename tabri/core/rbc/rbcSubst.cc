// Rebuilding visits: variables renamed by index, shifted in time, or
// replaced by circuits. Gates are rebuilt through the constructors, so the
// results are simplified and hash-consed.
#include <array>
#include <deque>

#include "korvu/core/utils/Slist.h"
#include "tabri/core/rbc/rbcInt.h"

namespace {

enum SubstMode { SUBST, LOGICAL_SUBST, SHIFT, LOGICAL_SHIFT, SUBST_RBC, LOGICAL_SUBST_RBC };

// Indexed by SubstMode, so both lists must keep the same order.
const char* const kLastNames[] = {"SubstLast",        "LogicalSubstLast", "ShiftLast",
                                  "LogicalShiftLast", "SubstRbcLast",     "LogicalSubstRbcLast"};

struct SubstData {
  Rbc_Manager* m;
  SubstMode mode;
  const int* subst;
  const int* log2phy;
  const int* phy2log;
  int shift;
  Rbc* rbc_subst;
  // The result of the edge visited last, sign included. It carries a child's rebuilt circuit up to
  // subst_back and, at the end, the root's to rebuild.
  Rbc current;
  // Rebuilt children of the gates in progress: three entries and a count.
  std::deque<std::array<Rbc, 4>> children;
};

inline SubstData* sd_of(char* data) {
  return reinterpret_cast<SubstData*>(data);
}

int subst_set(Rbc f, char* data, int sign) {
  SubstData* sd = sd_of(data);
  // For a node met again, vptr holds its rebuilt circuit, and this is how the parent gets it
  // without a second rebuild. On a first visit the value means nothing yet and subst_last replaces
  // it.
  sd->current = rbc_set_sign(static_cast<Rbc>(rbc_data(f)->vptr), sign);
  return 0;
}

void subst_first(Rbc f, char* data, int) {
  if (Rbc_is_var(f)) return;
  SubstData* sd = sd_of(data);
  // The record keeps the address of this entry while deeper gates add their own, which works
  // because a deque does not move its elements when it grows at the end.
  sd->children.push_back({nullptr, nullptr, nullptr, nullptr});
  RbcNodeData* d = rbc_data(f);
  d->vptr = &sd->children.back();
  d->vint = 0;
}

// Runs after each child and files its result under the next position, so the children keep their
// order: condition, then, else for an ITE.
void subst_back(Rbc f, char* data, int) {
  SubstData* sd = sd_of(data);
  RbcNodeData* d = rbc_data(f);
  (*static_cast<std::array<Rbc, 4>*>(d->vptr))[static_cast<size_t>(d->vint++)] = sd->current;
}

int checked_index(SubstData* sd, int value) {
  if (value == RBC_INVALID_SUBST_VALUE) {
    rbc_internal_error(sd->m->environment, "%s: Tried to substitute an invalid index",
                       kLastNames[sd->mode]);
  }
  return value;
}

Rbc map_variable(SubstData* sd, int i) {
  Rbc_Manager* m = sd->m;
  switch (sd->mode) {
    case SUBST:
      return Rbc_GetIthVar(m, checked_index(sd, sd->subst[i]));
    case LOGICAL_SUBST:
      // The index goes from physical to logical, through subst, and back. With phy2log[5] = 2,
      // subst[2] = 3 and log2phy[3] = 7, variable 5 becomes 7. The check comes before log2phy is
      // read, so the invalid marker is not used as an index.
      return Rbc_GetIthVar(m, sd->log2phy[checked_index(sd, sd->subst[sd->phy2log[i]])]);
    case SHIFT:
      return Rbc_GetIthVar(m, i + sd->shift);
    case LOGICAL_SHIFT:
      // The shift is made on the logical index. With phy2log[5] = 2 and a shift of 4, variable 5
      // becomes log2phy[6].
      return Rbc_GetIthVar(m, sd->log2phy[sd->phy2log[i] + sd->shift]);
    case SUBST_RBC:
      // The circuit is put in as it is and not visited in turn, so variables inside it are not
      // replaced again.
      return sd->rbc_subst[i];
    case LOGICAL_SUBST_RBC:
      return sd->rbc_subst[sd->phy2log[i]];
  }
  return nullptr;
}

void subst_last(Rbc f, char* data, int sign) {
  SubstData* sd = sd_of(data);
  Rbc_Manager* m = sd->m;
  RbcNodeData* d = rbc_data(f);
  Rbc rebuilt;
  switch (rbc_kind(f)) {
    case RBCVAR:
      rebuilt = map_variable(sd, rbc_var_index(f));
      break;
    case RBCITE: {
      auto& c = *static_cast<std::array<Rbc, 4>*>(d->vptr);
      rebuilt = Rbc_MakeIte(m, c[0], c[1], c[2], 0);
      break;
    }
    case RBCIFF: {
      auto& c = *static_cast<std::array<Rbc, 4>*>(d->vptr);
      rebuilt = Rbc_MakeIff(m, c[0], c[1], 0);
      break;
    }
    case RBCAND: {
      auto& c = *static_cast<std::array<Rbc, 4>*>(d->vptr);
      rebuilt = Rbc_MakeAnd(m, c[0], c[1], 0);
      break;
    }
    default:
      rbc_internal_error(m->environment, "%s: unknown RBC symbol", kLastNames[sd->mode]);
  }
  // From here vptr no longer points to the children but to the rebuilt circuit. It is stored
  // without the sign of this edge, since another edge may reach the node with the other sign.
  d->vptr = rebuilt;
  sd->current = rbc_set_sign(rebuilt, sign);
}

Rbc rebuild(SubstData& sd, Rbc f) {
  // Visitor slots left by an earlier visit would be read as rebuilt circuits.
  Rbc_Dfs_clean(f, sd.m);
  sd.current = nullptr;
  Rbc_DfsFunctions_t fns = {subst_set, subst_first, subst_back, subst_last};
  Rbc_Dfs(f, &fns, reinterpret_cast<char*>(&sd), sd.m);
  return sd.current;
}

SubstData make_data(Rbc_Manager* m, SubstMode mode) {
  SubstData sd;
  sd.m = m;
  sd.mode = mode;
  sd.subst = nullptr;
  sd.log2phy = nullptr;
  sd.phy2log = nullptr;
  sd.shift = 0;
  sd.rbc_subst = nullptr;
  sd.current = nullptr;
  return sd;
}

}  // namespace

Rbc Rbc_Subst(Rbc_Manager* m, Rbc f, int* subst) {
  SubstData sd = make_data(m, SUBST);
  sd.subst = subst;
  return rebuild(sd, f);
}

Rbc Rbc_LogicalSubst(Rbc_Manager* m, Rbc f, int* subst, const int* log2phy, const int* phy2log) {
  SubstData sd = make_data(m, LOGICAL_SUBST);
  sd.subst = subst;
  sd.log2phy = log2phy;
  sd.phy2log = phy2log;
  return rebuild(sd, f);
}

Rbc Rbc_Shift(Rbc_Manager* m, Rbc f, int shift) {
  SubstData sd = make_data(m, SHIFT);
  sd.shift = shift;
  return rebuild(sd, f);
}

Rbc Rbc_LogicalShift(Rbc_Manager* m, Rbc f, int shift, const int* log2phy, const int* phy2log) {
  SubstData sd = make_data(m, LOGICAL_SHIFT);
  sd.shift = shift;
  sd.log2phy = log2phy;
  sd.phy2log = phy2log;
  return rebuild(sd, f);
}

Rbc Rbc_SubstRbc(Rbc_Manager* m, Rbc f, Rbc* subst) {
  // A constant has no variables to replace, and subst_last has no case for one.
  if (Rbc_IsConstant(m, f)) return f;
  SubstData sd = make_data(m, SUBST_RBC);
  sd.rbc_subst = subst;
  return rebuild(sd, f);
}

Rbc Rbc_LogicalSubstRbc(Rbc_Manager* m, Rbc f, Rbc* subst, int* phy2log) {
  SubstData sd = make_data(m, LOGICAL_SUBST_RBC);
  sd.rbc_subst = subst;
  sd.phy2log = phy2log;
  return rebuild(sd, f);
}

namespace {

void collect_var(Rbc f, char* data, int) {
  // The sign is dropped, so the list holds the plain variable even where the circuit uses its
  // negation.
  if (Rbc_is_var(f)) Slist_push(reinterpret_cast<Slist_ptr>(data), rbc_regular(f));
}

int no_set(Rbc, char*, int) {
  return 0;
}
void subst_no_op(Rbc, char*, int) {}

}  // namespace

Slist_ptr RbcUtils_get_dependencies(Rbc_Manager* m, Rbc f, bool reset_dfs) {
  Slist_ptr deps = Slist_create();
  if (Rbc_IsConstant(m, f)) return deps;
  // Without the reset, marks left by an earlier visit stay in force, which lets a caller continue
  // that visit over another circuit.
  if (reset_dfs) Rbc_Dfs_clean(f, m);
  Rbc_DfsFunctions_t fns = {no_set, subst_no_op, subst_no_op, collect_var};
  Rbc_Dfs_do_only_last(f, &fns, reinterpret_cast<char*>(deps), m);
  return deps;
}
