/*
 * Gives a filtered view of a problem database: a borrowed database pointer plus a fixed mask.
 * Lookups, counts and listings go to the database with that mask, so a removed or hidden problem
 * appears as absent instead of raising an error. Indices remain those of the database and may have
 * gaps. Several accessors can share one database, and a change made through one shows in the
 * others.
 */
#include "korvu/core/prob/ProblemDbAccessor.h"

#include "korvu/core/prob/ProblemDbAccessor_private.h"
#include "korvu/core/utils/IntVector.h"
#include "korvu/core/utils/OStream.h"
#include "korvu/core/utils/util.h"

static void problem_db_accessor_finalize(Object_ptr object, void*) {
  ProblemDbAccessor_ptr self = PROBLEM_DB_ACCESSOR(object);
  problem_db_accessor_deinit(self);
  FREE(self);
}

static void problem_db_accessor_print(const ProblemDbAccessor_ptr self, OStream_ptr stream,
                                      ProblemDb_TagSet mask) {
  ProblemDbIter it;
  // The caller's mask can only narrow the accessor's: 3 against 6 leaves 2. Untagged problems are
  // printed even if no bit is left.
  for (ProblemDb_iter_begin(self->db, mask & self->mask, &it);
       !ProblemDb_iter_is_end(self->db, &it); ProblemDb_iter_next(self->db, &it)) {
    OStream_printf(stream, "%03d: ", it.index);
    Problem_print(ProblemDb_iter_get_problem(self->db, &it), stream);
    OStream_printf(stream, "\n");
  }
}

ProblemDbAccessor_ptr ProblemDbAccessor_create(ProblemDb_ptr db, ProblemDb_TagSet mask) {
  ProblemDbAccessor_ptr self = ALLOC(ProblemDbAccessor_TAG, 1);
  problem_db_accessor_init(self, db, mask);
  return self;
}

void ProblemDbAccessor_destroy(ProblemDbAccessor_ptr self) {
  Object_destroy(OBJECT(self), nullptr);
}

void problem_db_accessor_init(ProblemDbAccessor_ptr self, ProblemDb_ptr db, ProblemDb_TagSet mask) {
  env_object_init(ENV_OBJECT(self), EnvObject_get_environment(ENV_OBJECT(db)));
  self->db = db;
  self->mask = mask;
  self->print = problem_db_accessor_print;
  OBJECT(self)->finalize = problem_db_accessor_finalize;
  OBJECT(self)->copy = nullptr;
}

void problem_db_accessor_deinit(ProblemDbAccessor_ptr self) {
  // The database is not destroyed here; it must outlive the accessor.
  env_object_deinit(ENV_OBJECT(self));
}

ProblemDb_ptr ProblemDbAccessor_get_db(const ProblemDbAccessor_ptr self) {
  return self->db;
}

ProblemDb_TagSet ProblemDbAccessor_get_tags_mask(const ProblemDbAccessor_ptr self) {
  return self->mask;
}

int ProblemDbAccessor_add(ProblemDbAccessor_ptr self, Problem_ptr problem) {
  // The accessor's mask is not applied as a tag. Until it is tagged separately, a new problem is
  // visible through any accessor on this database.
  return ProblemDb_add_problem(self->db, problem);
}

int ProblemDbAccessor_clean(ProblemDbAccessor_ptr self) {
  // Removal needs a shared bit, so untagged problems stay in place unless the mask is
  // PROBLEM_DB_ALL_TAGS, even though this accessor lists them.
  return ProblemDb_remove_problems(self->db, self->mask);
}

Problem_ptr ProblemDbAccessor_get_problem_at_index(const ProblemDbAccessor_ptr self, int index) {
  // Checked first because ProblemDb_get_problem_at reports an error for a bad index, while this
  // function answers null. A finished iterator, with index -1, also ends here.
  if (!ProblemDb_is_index_valid(self->db, index)) return nullptr;
  Problem_ptr p = ProblemDb_get_problem_at(self->db, index);
  if (p == nullptr || !ProblemDb_is_problem_visible(self->db, p, self->mask)) return nullptr;
  return p;
}

bool ProblemDbAccessor_is_index_valid(const ProblemDbAccessor_ptr self, int index) {
  // Stricter than ProblemDb_is_index_valid: the slot must also hold a problem visible under the
  // mask.
  return ProblemDbAccessor_get_problem_at_index(self, index) != nullptr;
}

bool ProblemDbAccessor_is_iter_valid(const ProblemDbAccessor_ptr self, const ProblemDbIter* iter) {
  return ProblemDbAccessor_is_index_valid(self, iter->index);
}

Problem_ptr ProblemDbAccessor_get_problem_at_iter(const ProblemDbAccessor_ptr self,
                                                  const ProblemDbIter* iter) {
  return ProblemDbAccessor_get_problem_at_index(self, iter->index);
}

Problem_ptr ProblemDbAccessor_get_first_problem(const ProblemDbAccessor_ptr self, int* index) {
  ProblemDbIter it;
  ProblemDb_iter_begin(self->db, self->mask, &it);
  // Receives -1 when nothing is visible.
  if (index != nullptr) *index = it.index;
  return it.index < 0 ? nullptr : ProblemDb_get_problem_at(self->db, it.index);
}

Problem_ptr ProblemDbAccessor_get_last_problem(const ProblemDbAccessor_ptr self, int* index) {
  // Iterators only run forward, so this walks the slots backward and stops at the first visible
  // one.
  for (int i = ProblemDb_get_size(self->db) - 1; i >= 0; --i) {
    Problem_ptr p = ProblemDbAccessor_get_problem_at_index(self, i);
    if (p != nullptr) {
      if (index != nullptr) *index = i;
      return p;
    }
  }
  if (index != nullptr) *index = -1;
  return nullptr;
}

void ProblemDbAccessor_get_indices_range(const ProblemDbAccessor_ptr self, int* first, int* last) {
  // Both ends become -1 when nothing is visible, and either pointer may be null. The range can
  // include indices that are not visible themselves.
  ProblemDbAccessor_get_first_problem(self, first);
  ProblemDbAccessor_get_last_problem(self, last);
}

int ProblemDbAccessor_count_problems(const ProblemDbAccessor_ptr self) {
  return ProblemDb_count_problems(self->db, self->mask);
}

IntVector_ptr ProblemDbAccessor_get_problem_indices(const ProblemDbAccessor_ptr self) {
  // A new vector, left to the caller to destroy. If slots 1 and 3 of five are empty or hidden, it
  // holds 0, 2, 4.
  IntVector_ptr v = IntVector_create();
  ProblemDbIter it;
  for (ProblemDb_iter_begin(self->db, self->mask, &it); !ProblemDb_iter_is_end(self->db, &it);
       ProblemDb_iter_next(self->db, &it)) {
    IntVector_push(v, it.index);
  }
  return v;
}

void ProblemDbAccessor_print(const ProblemDbAccessor_ptr self, OStream_ptr stream,
                             ProblemDb_TagSet mask) {
  self->print(self, stream, mask);
}
