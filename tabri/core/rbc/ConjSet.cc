// Conjunct sets: assignments of variables to circuits, flattened so that
// no assigned circuit mentions another assigned variable (cycles are cut).
#include "tabri/core/rbc/ConjSet_private.h"

#include <vector>

#include "korvu/core/utils/Slist.h"
#include "tabri/core/rbc/rbcInt.h"

namespace {

int deps_count(const RbcVarAssign& a) {
  return static_cast<int>(Slist_get_size(a.deps));
}

// Takes ownership of deps on every path: the list is either stored or destroyed. A replaced entry
// keeps its place in vars and loses its flattened circuit.
void conj_set_put(ConjSet_ptr self, Rbc var, Rbc expr, Slist_ptr deps) {
  auto found = self->assigns.find(var);
  if (found == self->assigns.end()) {
    self->assigns.emplace(var, RbcVarAssign{expr, nullptr, deps});
    self->vars.push_back(var);
    return;
  }
  RbcVarAssign& old = found->second;
  // The comparison is strict: against an old entry with 2 dependencies, a new one with 3 is
  // dropped, while one with 2 or fewer replaces it.
  if (deps_count(old) < static_cast<int>(Slist_get_size(deps))) {
    Slist_destroy(deps);
    return;
  }
  Slist_destroy(old.deps);
  old = RbcVarAssign{expr, nullptr, deps};
}

}  // namespace

ConjSet_ptr ConjSet_create(Rbc_Manager* m) {
  ConjSet_ptr self = new ConjSet_TAG();
  self->manager = m;
  return self;
}

void ConjSet_destroy(ConjSet_ptr self) {
  // The set owns its dependency lists only; the circuits belong to the manager.
  for (auto& entry : self->assigns) Slist_destroy(entry.second.deps);
  delete self;
}

ConjSet_ptr ConjSet_copy(const ConjSet_ptr self) {
  ConjSet_ptr copy = new ConjSet_TAG(*self);
  // The record copy shares the list pointers, and each set destroys its own lists, so without this
  // duplication they would be destroyed twice.
  for (auto& entry : copy->assigns) entry.second.deps = Slist_copy(entry.second.deps);
  return copy;
}

void ConjSet_add_var_assign(ConjSet_ptr self, Rbc var, Rbc expr) {
  conj_set_put(self, var, expr, RbcUtils_get_dependencies(self->manager, expr, false));
}

void ConjSet_inherit_from(ConjSet_ptr self, const ConjSet_ptr other) {
  for (Rbc var : other->vars) {
    const RbcVarAssign& a = other->assigns.at(var);
    // conj_set_put keeps or destroys the list it is given, so other must not hand over its own.
    conj_set_put(self, var, a.assigned, Slist_copy(a.deps));
  }
}

void ConjSet_flattenize(ConjSet_ptr self) {
  Rbc_Manager* m = self->manager;
  const int capacity = Rbc_ManagerCapacity(m);
  self->flattened.resize(static_cast<size_t>(capacity));
  // Each variable starts out standing for itself, so substitution leaves unassigned variables as
  // they are.
  for (int i = 0; i < capacity; ++i) self->flattened[static_cast<size_t>(i)] = Rbc_GetIthVar(m, i);

  // Depth-first over the dependencies, iteratively: definitions may chain
  // through many variables.
  struct Frame {
    Rbc var;
    RbcVarAssign* assign;
    std::vector<Rbc> pending;  // dependencies still to flatten, last first
  };
  std::vector<bool> visited(static_cast<size_t>(capacity), false);
  std::vector<Frame> stack;
  auto enter = [&](Rbc var) {
    size_t index = static_cast<size_t>(Rbc_GetVarIndex(var));
    if (visited[index]) return;
    // Marking on entry, not on completion, is what cuts cycles. With x := y and y := x, started
    // from x, y finds x already marked and flattens to x; x then flattens to x too.
    visited[index] = true;
    auto found = self->assigns.find(var);
    if (found == self->assigns.end()) return;
    Frame fr{var, &found->second, {}};
    for (Siter it = Slist_first(fr.assign->deps); !Siter_is_end(it); it = Siter_next(it)) {
      fr.pending.push_back(static_cast<Rbc>(Siter_element(it)));
    }
    std::vector<Rbc> reversed(fr.pending.rbegin(), fr.pending.rend());
    fr.pending.swap(reversed);
    stack.push_back(std::move(fr));
  };
  for (Rbc var : self->vars) {
    enter(var);
    while (!stack.empty()) {
      Frame& fr = stack.back();
      if (!fr.pending.empty()) {
        Rbc dep = fr.pending.back();
        fr.pending.pop_back();
        // enter may grow the stack and so invalidate fr, hence the loop starts over without
        // touching fr again.
        enter(dep);
        continue;
      }
      RbcVarAssign* a = fr.assign;
      bool has_deps = Slist_get_size(a->deps) != 0;
      a->flattened = has_deps ? Rbc_SubstRbc(m, a->assigned, self->flattened.data()) : a->assigned;
      // Dependencies are finished before the variable that needs them. With a := b AND c and b :=
      // d, the entry of b becomes d first, and a then flattens to d AND c.
      self->flattened[static_cast<size_t>(Rbc_GetVarIndex(fr.var))] = a->flattened;
      stack.pop_back();
    }
  }
}

// Requires an earlier ConjSet_flattenize, since the table is empty until then.
Rbc ConjSet_substitute(ConjSet_ptr self, Rbc f) {
  return Rbc_SubstRbc(self->manager, f, self->flattened.data());
}

Rbc ConjSet_conjoin(ConjSet_ptr self, Rbc f) {
  Rbc_Manager* m = self->manager;
  for (Rbc var : self->vars) {
    const RbcVarAssign& a = self->assigns.at(var);
    Rbc value = a.flattened != nullptr ? a.flattened : a.assigned;
    // A complemented value is passed as its plain node plus a complemented result, because x <->
    // !g equals !(x <-> g).
    f = Rbc_MakeAnd(m, f, Rbc_MakeIff(m, var, rbc_regular(value), rbc_sign(value)), 0);
  }
  return f;
}

void ConjSet_print(const ConjSet_ptr self, FILE* file) {
  Rbc_Manager* m = self->manager;
  fputs("ConjSet:\n", file);
  for (Rbc var : self->vars) {
    const RbcVarAssign& a = self->assigns.at(var);
    Rbc_OutputSexpr(m, var, file);
    fputs(" := ", file);
    Rbc_OutputSexpr(m, a.assigned, file);
    fputs("\n", file);
    if (a.flattened != nullptr) {
      fputs("(flat) := ", file);
      Rbc_OutputSexpr(m, a.flattened, file);
      fputs("\n", file);
    }
  }
}
