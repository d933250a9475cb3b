/*
 * Keeps problems in numbered slots and gives them sets of tag bits by which they are filtered.
 * Removing a problem empties its slot without closing the gap, so the indices of the others stay
 * valid and code that walks the slots has to skip nulls. Tag sets live in one table of entries,
 * and both names and problems refer to them by entry number plus one. The database holds an owner
 * count on its problems and gives it up on removal or when it is itself finalized. Iterators store
 * just an index and a mask, and index lists given as text are resolved to a vector of problems.
 */
#include "korvu/core/prob/ProblemDb.h"

#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/prob/Problem_private.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/Vector.h"
#include "korvu/core/utils/util.h"
#include "korvu/core/utils/utils.h"

// Tag names are interned by the standard containers: the database owns its
// strings and the interning is private to it.
struct ProblemDb_TAG {
  // Must stay the first member, because PROBLEM_DB and the object macros reinterpret one pointer
  // as both types.
  EnvObject_TAG parent;
  std::vector<Problem_ptr> problems;
  std::unordered_map<Problem_ptr, int> problem_tags;  // entry + 1
  std::unordered_map<std::string, int> tag_names;     // entry + 1
  // Points at the keys of tag_names. An unordered_map keeps its elements in place when it
  // rehashes, so the pointers hold as long as no name is erased.
  std::vector<const std::string*> tag_set_names;      // null: made for a problem
  std::vector<ProblemDb_TagSet> tag_sets;
  // Only 32 bits wide although a tag set has 64, so generated tags stay within bits 0 to 31.
  uint32_t next_tag;
};

static ErrorMgr_ptr errmgr_of(const ProblemDb_ptr self) {
  KorvuEnv_ptr env = EnvObject_get_environment(ENV_OBJECT(self));
  return node_env_error_mgr(env);
}

static void problem_db_finalize(Object_ptr object, void*) {
  ProblemDb_ptr self = PROBLEM_DB(object);
  // Gives up the database's own claim; a problem that another owner still holds lives on.
  for (Problem_ptr p : self->problems) {
    if (p != nullptr) problem_release(p);
  }
  env_object_deinit(ENV_OBJECT(self));
  // Matches the new in ProblemDb_create. The containers need their constructors and destructors
  // run, which raw allocation would not do.
  delete self;
}

static int append_entry(ProblemDb_ptr self, ProblemDb_TagSet set, const std::string* name) {
  self->tag_sets.push_back(set);
  self->tag_set_names.push_back(name);
  return static_cast<int>(self->tag_sets.size()) - 1;
}

// Returns the first match, so equal sets normally share one entry, and -1 when the set is not in
// the table yet.
static int find_entry(const ProblemDb_ptr self, ProblemDb_TagSet set) {
  for (size_t i = 0; i < self->tag_sets.size(); ++i) {
    if (self->tag_sets[i] == set) return static_cast<int>(i);
  }
  return -1;
}

// Binds a name to a set (see ProblemDb_set_tags); returns the old set.
static ProblemDb_TagSet bind_name(ProblemDb_ptr self, const char* name, ProblemDb_TagSet set) {
  auto it = self->tag_names.find(name);
  if (it != self->tag_names.end()) {
    ProblemDb_TagSet old = self->tag_sets[it->second - 1];
    // Rewrites the entry and not the name, so other names and problems that refer to the same
    // entry take on the new set too.
    self->tag_sets[it->second - 1] = set;
    return old;
  }
  int entry = find_entry(self, set);
  // The name goes in with a placeholder 0 first, because append_entry needs the address of the
  // stored key; the real entry number plus one follows below.
  auto inserted = self->tag_names.emplace(name, 0).first;
  if (entry < 0) entry = append_entry(self, set, &inserted->first);
  inserted->second = entry + 1;
  return PROBLEM_DB_NO_TAG;
}

ProblemDb_ptr ProblemDb_create(KorvuEnv_ptr env) {
  ProblemDb_ptr self = new ProblemDb_TAG();
  env_object_init(ENV_OBJECT(self), env);
  OBJECT(self)->finalize = problem_db_finalize;
  OBJECT(self)->copy = nullptr;
  self->next_tag = 1;
  // Takes entry 0, so a problem whose last bit is removed finds the empty set already in the
  // table.
  bind_name(self, "no-tag", PROBLEM_DB_NO_TAG);
  bind_name(self, "all-tags", PROBLEM_DB_ALL_TAGS);
  return self;
}

void ProblemDb_destroy(ProblemDb_ptr self) {
  Object_destroy(OBJECT(self), nullptr);
}

int ProblemDb_get_size(const ProblemDb_ptr self) {
  return static_cast<int>(self->problems.size());
}

int ProblemDb_add_problem(ProblemDb_ptr self, Problem_ptr problem) {
  // There is no check for duplicates: adding a problem twice uses two slots and counts two owners.
  self->problems.push_back(problem);
  problem_acquire(problem);
  return static_cast<int>(self->problems.size()) - 1;
}

int ProblemDb_find_problem(const ProblemDb_ptr self, Problem_ptr problem) {
  for (size_t i = 0; i < self->problems.size(); ++i) {
    if (self->problems[i] == problem) return static_cast<int>(i);
  }
  return -1;
}

int ProblemDb_remove_problem(ProblemDb_ptr self, Problem_ptr problem) {
  int index = ProblemDb_find_problem(self, problem);
  // A null argument would match the first emptied slot, so it is turned away after the search.
  if (index < 0 || problem == nullptr) return -1;
  self->problems[index] = nullptr;
  // The tags are keyed by address. Left behind, they would pass to a later problem that happened
  // to be allocated at the same place.
  self->problem_tags.erase(problem);
  problem_release(problem);
  return index;
}

int ProblemDb_remove_problems(ProblemDb_ptr self, ProblemDb_TagSet mask) {
  // Removed where it stands: a search for each from the front made clearing
  // tens of thousands of problems quadratic.
  int removed = 0;
  for (Problem_ptr& p : self->problems) {
    if (p == nullptr) continue;
    // The explicit test for all tags is needed because an untagged problem has no bit to match,
    // even against a full mask. Under any other mask untagged problems are kept, although
    // ProblemDb_is_problem_visible reports them as visible.
    if (mask == PROBLEM_DB_ALL_TAGS || (ProblemDb_get_problem_tags(self, p) & mask) != 0) {
      Problem_ptr gone = p;
      p = nullptr;
      self->problem_tags.erase(gone);
      problem_release(gone);
      ++removed;
    }
  }
  return removed;
}

Problem_ptr ProblemDb_get_problem_at(const ProblemDb_ptr self, int index) {
  if (!ProblemDb_is_index_valid(self, index)) {
    // An invalid index must not get past this call, which is expected to leave by an exception. A
    // valid index may still yield null if its slot was emptied.
    ErrorMgr_rpterr(errmgr_of(self), "ProblemDB %lx: invalid problem index %d",
                    static_cast<unsigned long>(reinterpret_cast<uintptr_t>(self)), index);
  }
  return self->problems[index];
}

bool ProblemDb_is_index_valid(const ProblemDb_ptr self, int index) {
  return index >= 0 && index < ProblemDb_get_size(self);
}

Problem_ptr ProblemDb_get_last_problem(const ProblemDb_ptr self) {
  // Looks at the last slot only, so it returns null if that problem was removed, even when earlier
  // ones remain.
  return self->problems.empty() ? nullptr : self->problems.back();
}

ProblemDb_TagSet ProblemDb_get_problem_tags(const ProblemDb_ptr self, Problem_ptr problem) {
  auto it = self->problem_tags.find(problem);
  return it == self->problem_tags.end() ? PROBLEM_DB_NO_TAG : self->tag_sets[it->second - 1];
}

void ProblemDb_set_problem_tags(ProblemDb_ptr self, Problem_ptr problem, ProblemDb_TagSet set) {
  // Looking for an equal set first keeps the table from growing with each tagged problem.
  int entry = find_entry(self, set);
  if (entry < 0) entry = append_entry(self, set, nullptr);
  self->problem_tags[problem] = entry + 1;
}

void ProblemDb_add_problem_tags(ProblemDb_ptr self, Problem_ptr problem, ProblemDb_TagSet bits) {
  ProblemDb_set_problem_tags(self, problem, ProblemDb_get_problem_tags(self, problem) | bits);
}

void ProblemDb_remove_problem_tags(ProblemDb_ptr self, Problem_ptr problem, ProblemDb_TagSet bits) {
  ProblemDb_set_problem_tags(self, problem, ProblemDb_get_problem_tags(self, problem) & ~bits);
}

// Past bit 31 the counter would wrap to 0 and hand out the empty set, which
// makes a problem visible everywhere; it stays on the last bit instead.
ProblemDb_TagSet ProblemDb_new_tag(ProblemDb_ptr self) {
  // The 32nd call returns 0x80000000, and so does each later one.
  ProblemDb_TagSet tag = self->next_tag;
  if (self->next_tag < 0x80000000u) self->next_tag <<= 1;
  return tag;
}

// Not a pure lookup: an unknown name is given a fresh tag. Use ProblemDb_tag_name_exists to ask
// without creating one.
ProblemDb_TagSet ProblemDb_get_tags(ProblemDb_ptr self, const char* name) {
  auto it = self->tag_names.find(name);
  if (it != self->tag_names.end()) return self->tag_sets[it->second - 1];
  ProblemDb_TagSet tag = ProblemDb_new_tag(self);
  bind_name(self, name, tag);
  return tag;
}

bool ProblemDb_tag_name_exists(const ProblemDb_ptr self, const char* name) {
  return self->tag_names.count(name) != 0;
}

ProblemDb_TagSet ProblemDb_set_tags(ProblemDb_ptr self, const char* name, ProblemDb_TagSet set) {
  return bind_name(self, name, set);
}

const char* ProblemDb_tags_to_name(const ProblemDb_ptr self, ProblemDb_TagSet set) {
  int entry = find_entry(self, set);
  if (entry < 0 || self->tag_set_names[entry] == nullptr) return nullptr;
  return self->tag_set_names[entry]->c_str();
}

static int parse_index(ErrorMgr_ptr errmgr, const char* text) {
  int value = 0;
  if (util_str2int(text, &value) != 0) {
    ErrorMgr_error_invalid_number(errmgr, text);
    ErrorMgr_rpterr(errmgr, "");
  }
  return value;
}

Vector_ptr ProblemDb_get_problems_at_indices(const ProblemDb_ptr self, const char* text,
                                             ProblemDb_TagSet mask) {
  ErrorMgr_ptr errmgr = errmgr_of(self);
  std::vector<std::string> items;
  std::string item;
  for (const char* p = text;; ++p) {
    if (*p == ',' || *p == ':' || *p == '\0') {
      // Empty items are dropped, so "0,,2" reads like "0,2" and an empty text gives an empty
      // result. "0,2-3:5" splits into 0, 2-3 and 5 and selects indices 0, 2, 3 and 5.
      if (!item.empty()) items.push_back(item);
      item.clear();
      if (*p == '\0') break;
    } else {
      item.push_back(*p);
    }
  }

  Vector_ptr result = Vector_create();
  try {
    for (const std::string& it : items) {
      int a, b;
      // The search starts at 1 so that a leading minus belongs to the number: "-1" is parsed as
      // one index and then rejected as out of range, not split as a range.
      size_t dash = it.find('-', 1);
      if (dash != std::string::npos) {
        a = parse_index(errmgr, it.substr(0, dash).c_str());
        b = parse_index(errmgr, it.substr(dash + 1).c_str());
        if (a > b) ErrorMgr_rpterr(errmgr, "Range error: %d-%d", a, b);
      } else {
        a = b = parse_index(errmgr, it.c_str());
      }
      for (int i = a; i <= b; ++i) {
        Problem_ptr p = nullptr;
        // Catches the general index error here so that the message below can state the allowed
        // range.
        bool ok = ErrorMgr_protect(errmgr, [&] { p = ProblemDb_get_problem_at(self, i); });
        if (!ok) {
          ErrorMgr_rpterr(errmgr, "Problem index %d is not valid (must be in the range [0,%d])", i,
                          ProblemDb_get_size(self) - 1);
        }
        if (p == nullptr) continue;
        if (mask == PROBLEM_DB_ALL_TAGS || (ProblemDb_get_problem_tags(self, p) & mask) != 0) {
          Vector_push(result, p);
        }
        if (i == b) break;  // i + 1 would overflow at INT_MAX
      }
    }
  } catch (...) {
    // The vector is a raw pointer, so it has to be freed by hand before the error travels on.
    Vector_destroy(result);
    throw;
  }
  return result;
}

bool ProblemDb_is_problem_visible(const ProblemDb_ptr self, Problem_ptr problem,
                                  ProblemDb_TagSet mask) {
  ProblemDb_TagSet tags = ProblemDb_get_problem_tags(self, problem);
  // Tags 5 are visible under mask 4 and tags 2 are not; an untagged problem is visible even under
  // mask 0.
  return tags == PROBLEM_DB_NO_TAG || (tags & mask) != 0;
}

static int next_visible(const ProblemDb_ptr self, int start, ProblemDb_TagSet mask) {
  if (start < 0) return -1;
  // The size is read again on each call, so problems appended during an iteration are visited too,
  // and removing the current one does not disturb the position.
  for (int i = start; i < ProblemDb_get_size(self); ++i) {
    Problem_ptr p = self->problems[i];
    if (p != nullptr && ProblemDb_is_problem_visible(self, p, mask)) return i;
  }
  return -1;
}

void ProblemDb_iter_begin(const ProblemDb_ptr self, ProblemDb_TagSet mask, ProblemDbIter* iter) {
  ProblemDb_iter_begin_at(self, 0, mask, iter);
}

void ProblemDb_iter_begin_at(const ProblemDb_ptr self, int start, ProblemDb_TagSet mask,
                             ProblemDbIter* iter) {
  iter->mask = mask;
  iter->index = next_visible(self, start, mask);
}

void ProblemDb_iter_next(const ProblemDb_ptr self, ProblemDbIter* iter) {
  // Without this, advancing a finished iterator would search from -1 + 1 = 0 and start over.
  if (iter->index < 0) return;
  iter->index = next_visible(self, iter->index + 1, iter->mask);
}

bool ProblemDb_iter_is_end(const ProblemDb_ptr, const ProblemDbIter* iter) {
  return iter->index < 0;
}

Problem_ptr ProblemDb_iter_get_problem(const ProblemDb_ptr self, const ProblemDbIter* iter) {
  // At the end the index is -1, which raises the invalid index error, so test
  // ProblemDb_iter_is_end first.
  return ProblemDb_get_problem_at(self, iter->index);
}

int ProblemDb_count_problems(const ProblemDb_ptr self, ProblemDb_TagSet mask) {
  int count = 0;
  ProblemDbIter it;
  for (ProblemDb_iter_begin(self, mask, &it); !ProblemDb_iter_is_end(self, &it);
       ProblemDb_iter_next(self, &it)) {
    ++count;
  }
  return count;
}
