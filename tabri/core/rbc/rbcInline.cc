// Circuit inlining: the inlining visit over a formula's top-level
// conjunction, the results and their per-manager cache.
#include <array>
#include <deque>
#include <utility>

#include "korvu/core/utils/LRUCache.h"
#include "tabri/core/rbc/ConjSet_private.h"
#include "tabri/core/rbc/InlineResult_private.h"
#include "tabri/core/rbc/rbcInt.h"

namespace {

// Finds variable assignments implied by the top-level conjunction of a formula and substitutes
// them into it. The visit descends through uncomplemented conjunctions, records literals and
// equivalences with a variable in a ConjSet, and rebuilds the conjunction from what the children
// leave in current. The ConjSet is then flattened and applied to the rebuilt formula. Results are
// reference counted and shared between the callers and a bounded cache in the manager.
enum { RBC_INLINING_CACHE_SIZE = 1031 };

// Gives up just the cache's own reference, so a result still held by a caller survives eviction.
void cache_free_entry(void*, void* value, void*) {
  InlineResult_destroy(static_cast<InlineResult_ptr>(value));
}

struct InlineData {
  Rbc_Manager* m;
  InlineResult_ptr result;
  Rbc current;
  // A deque keeps the slot pairs in place while nodes point to them through vptr.
  std::deque<std::array<Rbc, 2>> children;
};

inline InlineData* id_of(char* data) {
  return reinterpret_cast<InlineData*>(data);
}

int inline_set(Rbc f, char* data, int sign) {
  InlineData* id = id_of(data);
  Rbc edge = rbc_set_sign(f, sign);
  // The key includes the complement bit, so f and ¬f have separate entries. On a hit the known
  // assignments are merged and the subformula is not walked.
  if (InlineResult_ptr cached = rbc_inlining_cache_lookup_result(id->m, edge)) {
    ConjSet_inherit_from(id->result->conj, cached->conj);
    id->current = cached->conj_f;
    return 1;
  }
  switch (rbc_kind(f)) {
    case RBCITE:
      id->current = edge;
      return 1;
    case RBCIFF: {
      Rbc c = rbc_left(f), d = rbc_right(f);
      if (!Rbc_is_var(c) && Rbc_is_var(d)) std::swap(c, d);
      // Equivalences have uncomplemented children, so the edge's sign can move to the other side:
      // ¬(c ↔ d) assigns ¬d to c.
      if (Rbc_is_var(c)) ConjSet_add_var_assign(id->result->conj, c, rbc_set_sign(d, sign));
      id->current = edge;
      return 1;
    }
    case RBCAND:
      // A complemented conjunction is a disjunction and implies no single operand, so it is kept
      // whole.
      if (sign) {
        id->current = edge;
        return 1;
      }
      return -1;
    case RBCVAR:
    case RBCTOP:
      return -1;
    default:
      UTIL_REACHED_INVALID_CODE();
  }
}

void inline_first(Rbc f, char* data, int) {
  if (rbc_kind(f) != RBCAND) return;
  InlineData* id = id_of(data);
  // Being forced by -1, a shared conjunction may be walked again; each visit gets a fresh pair and
  // restarts the index at 0.
  id->children.push_back({nullptr, nullptr});
  RbcNodeData* d = rbc_data(f);
  d->vptr = &id->children.back();
  d->vint = 0;
}

// Runs once after each of the two children, so vint fills slot 0 and then slot 1.
void inline_back(Rbc f, char* data, int) {
  if (rbc_kind(f) != RBCAND) return;
  RbcNodeData* d = rbc_data(f);
  (*static_cast<std::array<Rbc, 2>*>(d->vptr))[static_cast<size_t>(d->vint++)] =
      id_of(data)->current;
}

void inline_last(Rbc f, char* data, int sign) {
  InlineData* id = id_of(data);
  switch (rbc_kind(f)) {
    case RBCAND: {
      auto& c = *static_cast<std::array<Rbc, 2>*>(rbc_data(f)->vptr);
      // Rebuilt rather than reused, because a child answered from the cache may return a formula
      // other than the original.
      id->current = Rbc_MakeAnd(id->m, c[0], c[1], sign);
      // The pair lives only as long as the InlineData, so the node must not keep pointing to it.
      rbc_data(f)->vptr = nullptr;
      break;
    }
    case RBCVAR:
      // A literal at the top level fixes its variable: x gives true, ¬x gives false.
      ConjSet_add_var_assign(id->result->conj, f, sign ? id->m->zero : id->m->one);
      id->current = rbc_set_sign(f, sign);
      break;
    default:
      UTIL_REACHED_INVALID_CODE();
  }
}

}  // namespace

void rbc_inlining_cache_init(Rbc_Manager* m) {
  m->inlining_cache = LRUCache_create(RBC_INLINING_CACHE_SIZE, OAHash_pointer_eq_fun,
                                      OAHash_pointer_hash_fun, cache_free_entry, nullptr);
}

void rbc_inlining_cache_quit(Rbc_Manager* m) {
  LRUCache_destroy(m->inlining_cache);
  m->inlining_cache = nullptr;
}

InlineResult_ptr rbc_inlining_cache_lookup_result(Rbc_Manager* m, Rbc f) {
  return static_cast<InlineResult_ptr>(LRUCache_lookup(m->inlining_cache, f));
}

// The caller receives a reference of its own, on a hit as well as on a miss, and must release it
// with InlineResult_destroy.
InlineResult_ptr RbcInline_apply_inlining(Rbc_Manager* m, Rbc f) {
  if (InlineResult_ptr cached = rbc_inlining_cache_lookup_result(m, f)) {
    return InlineResult_ref(cached);
  }
  const bool verbose = rbc_verbose_gt(m->environment, 2);
  if (verbose) rbc_log(m->environment, "Rbc: starting inlining ... \n");
  InlineResult_ptr res = InlineResult_create(m, f);
  // The count is now 2, one for the cache and one for the caller.
  LRUCache_insert(m->inlining_cache, f, InlineResult_ref(res));
  if (verbose) rbc_log(m->environment, "RBC: end of inlining\n");
  return res;
}

// Does not enter the result into the cache; the count of 1 belongs to the caller.
InlineResult_ptr InlineResult_create(Rbc_Manager* m, Rbc f) {
  InlineResult_ptr self = new InlineResult_TAG();
  self->manager = m;
  self->conj = ConjSet_create(m);
  self->f = f;
  self->ref_count = 1;

  InlineData id;
  id.m = m;
  id.result = self;
  id.current = nullptr;
  Rbc_Dfs_clean(f, m);
  Rbc_DfsFunctions_t fns = {inline_set, inline_first, inline_back, inline_last};
  Rbc_Dfs(f, &fns, reinterpret_cast<char*>(&id), m);

  // Flattening waits until the walk has gathered all assignments, and precedes their use in the
  // substitution.
  ConjSet_flattenize(self->conj);
  self->conj_f = id.current;
  self->inlined_f = ConjSet_substitute(self->conj, self->conj_f);
  return self;
}

InlineResult_ptr InlineResult_ref(InlineResult_ptr self) {
  ++self->ref_count;
  return self;
}

// The ConjSet belongs to the result alone and goes with the last reference.
void InlineResult_destroy(InlineResult_ptr self) {
  if (--self->ref_count > 0) return;
  ConjSet_destroy(self->conj);
  delete self;
}

InlineResult_ptr InlineResult_copy(const InlineResult_ptr self) {
  InlineResult_ptr copy = new InlineResult_TAG(*self);
  // The memberwise copy shares the ConjSet pointer for a moment; without its own copy, both
  // results would destroy the same set.
  copy->conj = ConjSet_copy(self->conj);
  copy->ref_count = 1;
  return copy;
}

Rbc InlineResult_get_original_f(InlineResult_ptr self) {
  return self->f;
}
Rbc InlineResult_get_inlined_f(InlineResult_ptr self) {
  return self->inlined_f;
}

Rbc InlineResult_get_c(InlineResult_ptr self) {
  // Computed on first request and then kept; null means not yet built.
  if (self->c == nullptr) self->c = ConjSet_conjoin(self->conj, Rbc_GetOne(self->manager));
  return self->c;
}

Rbc InlineResult_get_inlined_f_and_c(InlineResult_ptr self) {
  if (self->inlined_f_and_c == nullptr) {
    self->inlined_f_and_c =
        Rbc_MakeAnd(self->manager, InlineResult_get_c(self), self->inlined_f, 0);
  }
  return self->inlined_f_and_c;
}
