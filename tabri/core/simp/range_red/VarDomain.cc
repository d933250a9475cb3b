/*
 * Keeps the set of values a variable may take, as ordered intervals of integer or word bounds plus
 * a set of literals, or as undefined, which stands for no known restriction. Additions, directly
 * or through a union, end in one merging routine that keeps the intervals disjoint, and the
 * containment test relies on this. Undefined absorbs additions and unions, and only an
 * intersection with a defined domain lifts it. The size of the set gives a bit width or an
 * enumeration type. The iterator walks the intervals first and then the literals, computing each
 * value on demand, so the domain must not change during a walk.
 */
#include "tabri/core/simp/range_red/VarDomain.h"

#include "korvu/core/compile/compileTypes.h"
#include "korvu/core/compile/symb_table/SymbType.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/node/printers/MasterPrinter.h"
#include "korvu/core/utils/EnvObject_private.h"
#include "korvu/core/utils/WordNumberMgr.h"
#include "korvu/core/utils/invalid_code.h"
#include "korvu/core/utils/util.h"
#include "korvu/core/utils/utils_env.h"

struct VarDomain_TAG {
  EnvObject_TAG parent;
  // The key has to equal the low bound stored in the interval itself. Intervals are disjoint and
  // do not touch: 1..3 and 4..5 are held as 1..5.
  Sset_ptr intervals;  // low bound -> RRInterval, owned
  // Values that RRInterval_is_bound rejects, such as symbols and truth values; they have no order
  // and are never merged into an interval.
  Set_t literals;
  // When true, both collections are empty, and additions are ignored until an intersection clears
  // it.
  bool undefined;
};

namespace {

// Gives the ordered set its numeric order on bounds; the nearest-neighbour searches used for
// merging depend on it.
int compare_bounds(const void* a, const void* b) {
  return RRInterval_compare(static_cast<node_ptr>(const_cast<void*>(a)),
                            static_cast<node_ptr>(const_cast<void*>(b)));
}

KorvuEnv_ptr env_of(const VarDomain_ptr self) {
  return node_env_of(self);
}

node_ptr domain_word_node(KorvuEnv_ptr env, int kind, WordNumber_ptr w) {
  return NodeMgr_find_node(node_env_node_mgr(env), kind, reinterpret_cast<node_ptr>(w), nullptr);
}

RRInterval_ptr interval_at(Ssiter it) {
  return RR_INTERVAL(Ssiter_element(it));
}

// Leaves both collections empty but usable, so the object can be filled again. The intervals are
// destroyed one by one before the set that holds them. The undefined flag is left to the caller.
void drop_contents(VarDomain_ptr self) {
  SSET_FOREACH(self->intervals, it) RRInterval_destroy(interval_at(it));
  Sset_destroy(self->intervals);
  self->intervals = Sset_create_with_param(compare_bounds);
  Set_ReleaseSet(self->literals);
  self->literals = Set_MakeEmpty();
}

// Returns one of its arguments by reference, which may be bound to a temporary of the call: copy
// the node within the same expression, as the callers here do. On a tie the first argument wins.
const node_ptr& min_bound(const node_ptr& a, const node_ptr& b) {
  return RRInterval_compare(a, b) <= 0 ? a : b;
}
const node_ptr& max_bound(const node_ptr& a, const node_ptr& b) {
  return RRInterval_compare(a, b) >= 0 ? a : b;
}

// Adds [l, h] (l <= h, bounds of one kind): the intervals it covers or
// touches are merged into it.
bool add_interval_aux(VarDomain_ptr self, node_ptr l, node_ptr h) {
  KorvuEnv_ptr env = env_of(self);
  // Made before it is known to be needed, because the merge test works on interval objects; the
  // covered case below has to destroy it again.
  RRInterval_ptr fresh = RRInterval_create(env, l, h);
  node_ptr low = l;
  node_ptr high = h;
  // Intervals are disjoint, so only the nearest one starting at or below l can cover the new range
  // or reach it from the left.
  Ssiter p = Sset_find_le(self->intervals, l);
  if (Ssiter_is_valid(p)) {
    RRInterval_ptr prev = interval_at(p);
    if (RRInterval_compare(h, RRInterval_get_high_bound(prev)) <= 0) {
      RRInterval_destroy(fresh);
      return false;  // already covered
    }
    if (RRInterval_is_mergeable(fresh, prev)) {
      // Only the low bound is taken over: the test above has shown that h lies beyond the high
      // bound of prev.
      low = RRInterval_get_low_bound(prev);
      RRInterval_destroy(prev);
      Sset_delete_iter(self->intervals, p);
    }
  }
  // The loop tests its neighbours against fresh, so fresh must already have the widened bounds
  // here and after each merge.
  RRInterval_set_values(fresh, low, high);
  // Each merge deletes an element, so the search starts again from low instead of stepping a dead
  // iterator. With 1..3 and 6..8 stored, adding 4..5 first takes in 1..3 to give 1..5, then 6..8
  // to give 1..8. The first interval that cannot be merged ends the loop, as later ones lie
  // further right.
  for (Ssiter q = Sset_find_ge(self->intervals, low); Ssiter_is_valid(q);
       q = Sset_find_ge(self->intervals, low)) {
    RRInterval_ptr next = interval_at(q);
    if (!RRInterval_is_mergeable(next, fresh)) break;
    high = max_bound(high, RRInterval_get_high_bound(next));
    RRInterval_set_values(fresh, low, high);
    RRInterval_destroy(next);
    Sset_delete_iter(self->intervals, q);
  }
  if (opt_verbose_level_gt(node_env_options(env), 10)) {
    node_ptr range = NodeMgr_find_node(node_env_node_mgr(env), TWODOTS, low, high);
    Logger_nlog(node_env_logger(env), node_env_wff_printer(env),
                "VarDomain: adding interval '%N'\n", range);
  }
  // Inserted last, since low is the key and may have moved down; the intervals that could hold the
  // same key have been removed by now.
  Sset_insert(self->intervals, low, fresh);
  return true;
}

// A bound of one kind as the same value in the kind of another (an integer
// and a word meet in an intersection). The value lies in an interval of
// each, so it fits both.
node_ptr in_kind_of(KorvuEnv_ptr env, node_ptr bound, node_ptr model) {
  const int kind = node_get_type(model);
  if (node_get_type(bound) == kind) return bound;
  if (kind == NUMBER) {
    const int64_t v =
        node_get_type(bound) == NUMBER_SIGNED_WORD
            ? WordNumber_get_signed_value(WORD_NUMBER(car(bound)))
            : static_cast<int64_t>(WordNumber_get_unsigned_value(WORD_NUMBER(car(bound))));
    return NodeMgr_find_node(node_env_node_mgr(env), NUMBER, NODE_FROM_INT(static_cast<int>(v)),
                             nullptr);
  }
  int64_t v = node_get_type(bound) == NUMBER ? node_get_int(bound) : 0;
  if (node_get_type(bound) == NUMBER_SIGNED_WORD) {
    v = WordNumber_get_signed_value(WORD_NUMBER(car(bound)));
  } else if (node_get_type(bound) == NUMBER_UNSIGNED_WORD) {
    v = static_cast<int64_t>(WordNumber_get_unsigned_value(WORD_NUMBER(car(bound))));
  }
  // A word result takes its width from the model, not from the bound being converted.
  const int width = WordNumber_get_width(WORD_NUMBER(car(model)));
  return domain_word_node(
      env, kind,
      WordNumberMgr_signed_integer_to_word_number(utils_env_word_number_mgr(env), v, width));
}

// Moves k steps up from a bound and keeps its kind; for words the step is first made a word of the
// same width, as the addition needs equal widths. Callers keep k below the count of the interval,
// so the result stays inside it.
node_ptr bound_plus(KorvuEnv_ptr env, node_ptr bound, int64_t k) {
  if (node_get_type(bound) == NUMBER) {
    return NodeMgr_find_node(node_env_node_mgr(env), NUMBER,
                             NODE_FROM_INT(static_cast<int>(node_get_int(bound) + k)), nullptr);
  }
  WordNumber_ptr w = WORD_NUMBER(car(bound));
  WordNumber_ptr inc = WordNumberMgr_signed_integer_to_word_number(utils_env_word_number_mgr(env),
                                                                   k, WordNumber_get_width(w));
  return domain_word_node(env, node_get_type(bound),
                          WordNumberMgr_plus(utils_env_word_number_mgr(env), w, inc));
}

void var_domain_finalize(Object_ptr object, void*);
Object_ptr var_domain_copy(const Object_ptr object);

void var_domain_init(VarDomain_ptr self, KorvuEnv_ptr env) {
  env_object_init(ENV_OBJECT(self), env);
  // Installs the handlers that Object_destroy and Object_copy dispatch to, so both public
  // functions work only after this has run.
  OBJECT(self)->finalize = var_domain_finalize;
  OBJECT(self)->copy = var_domain_copy;
  self->intervals = Sset_create_with_param(compare_bounds);
  self->literals = Set_MakeEmpty();
  self->undefined = false;
}

void var_domain_deinit(VarDomain_ptr self) {
  SSET_FOREACH(self->intervals, it) RRInterval_destroy(interval_at(it));
  Sset_destroy(self->intervals);
  Set_ReleaseSet(self->literals);
  env_object_deinit(ENV_OBJECT(self));
}

void var_domain_finalize(Object_ptr object, void*) {
  VarDomain_ptr self = VAR_DOMAIN(object);
  var_domain_deinit(self);
  MMfree(self);
}

// The intervals are duplicated, so neither domain frees the other's. They are inserted directly,
// without the merging routine, because the source already holds them disjoint.
Object_ptr var_domain_copy(const Object_ptr object) {
  VarDomain_ptr self = VAR_DOMAIN(object);
  VarDomain_ptr copy = VarDomain_create(env_of(self));
  SSET_FOREACH(self->intervals, it) {
    RRInterval_ptr p = interval_at(it);
    Sset_insert(copy->intervals, RRInterval_get_low_bound(p), RRInterval_copy(p));
  }
  // The copy was created with an empty set of its own, which is released before the handle is
  // replaced.
  Set_ReleaseSet(copy->literals);
  copy->literals = Set_Copy(self->literals);
  copy->undefined = self->undefined;
  return OBJECT(copy);
}

}  // namespace

VarDomain_ptr VarDomain_create(KorvuEnv_ptr env) {
  VarDomain_ptr self = ALLOC(VarDomain_TAG, 1);
  var_domain_init(self, env);
  return self;
}

void VarDomain_destroy(VarDomain_ptr self) {
  Object_destroy(OBJECT(self), nullptr);
}

VarDomain_ptr VarDomain_copy(const VarDomain_ptr self) {
  return VAR_DOMAIN(Object_copy(OBJECT(self)));
}

// Undefined also has no contents, yet it means the opposite of empty, so the flag has to be tested
// as well.
bool VarDomain_is_empty(const VarDomain_ptr self) {
  return !self->undefined && Sset_is_empty(self->intervals) && Set_IsEmpty(self->literals);
}

bool VarDomain_is_undef(const VarDomain_ptr self) {
  return self->undefined;
}

bool VarDomain_is_singleton(const VarDomain_ptr self) {
  if (self->undefined) return false;
  const uint64_t n = Sset_get_size(self->intervals);
  const int k = Set_GiveCardinality(self->literals);
  if (n == 1 && k == 0) return RRInterval_is_point(interval_at(Sset_first(self->intervals)));
  return n == 0 && k == 1;
}

// Returns whether the domain changed, which is true only on the step from defined to undefined; a
// repeated call returns false.
bool VarDomain_set_undef(VarDomain_ptr self) {
  drop_contents(self);
  const bool was_defined = !self->undefined;
  self->undefined = true;
  return was_defined;
}

bool VarDomain_add_value(VarDomain_ptr self, node_ptr value) {
  if (node_get_type(value) == TWODOTS) return VarDomain_add_interval(self, car(value), cdr(value));
  return VarDomain_add_interval(self, value, value);
}

bool VarDomain_add_values(VarDomain_ptr self, Set_t values) {
  bool changed = false;
  for (Set_Iterator_t it = Set_GetFirstIter(values); !Set_IsEndIter(it); it = Set_GetNextIter(it)) {
    // The addition stands left of the || so that it runs for each value; the other way round, the
    // first change would stop further additions.
    changed = VarDomain_add_value(self, Set_GetMember(values, it)) || changed;
  }
  return changed;
}

// Returns whether the domain grew, and false at once when it is undefined. If low is not a bound
// it is stored as a literal and high is ignored, so high may then be null.
bool VarDomain_add_interval(VarDomain_ptr self, node_ptr low, node_ptr high) {
  if (self->undefined) return false;
  KorvuEnv_ptr env = env_of(self);
  const int kind = node_get_type(low);
  if (!RRInterval_is_bound(low)) {
    if (opt_verbose_level_gt(node_env_options(env), 10)) {
      Logger_nlog(node_env_logger(env), node_env_wff_printer(env),
                  "VarDomain: adding literal '%N'\n", low);
    }
    // The set does not report whether the member was new, so the cardinality before and after
    // tells: adding a duplicate leaves it equal.
    const int before = Set_GiveCardinality(self->literals);
    self->literals = Set_AddMember(self->literals, low);
    return Set_GiveCardinality(self->literals) != before;
  }
  if (RRInterval_compare(low, high) <= 0) return add_interval_aux(self, low, high);
  if (kind == NUMBER) return false;  // an empty integer range
  // A word interval running past the end of its width wraps around.
  WordNumber_ptr w = WORD_NUMBER(car(low));
  // The range is split at the ends of the word type. For 3-bit unsigned words 6..1 becomes 6..7
  // and 0..1; for signed ones 2..-3 becomes 2..3 and -4..-3.
  const int width = WordNumber_get_width(w);
  WordNumberMgr_ptr wm = utils_env_word_number_mgr(env);
  const bool is_signed = kind == NUMBER_SIGNED_WORD;
  node_ptr top = domain_word_node(env, kind,
                                  is_signed ? WordNumberMgr_max_signed_value(wm, width)
                                            : WordNumberMgr_max_unsigned_value(wm, width));
  node_ptr bottom =
      domain_word_node(env, kind,
                       is_signed ? WordNumberMgr_min_signed_value(wm, width)
                                 : WordNumberMgr_integer_to_word_number(wm, 0, width));
  // Both results are stored before they are combined, so that the second half is added even when
  // the first one changed the domain.
  const bool a = add_interval_aux(self, low, top);
  const bool b = add_interval_aux(self, bottom, high);
  return a || b;
}

// Changes self only and returns whether it grew. The identity test also keeps the loop from
// walking a set that the merging would be modifying.
bool VarDomain_union(VarDomain_ptr self, const VarDomain_ptr other) {
  if (self == other) return false;
  if (other->undefined) return VarDomain_set_undef(self);
  if (self->undefined) return false;
  bool changed = false;
  SSET_FOREACH(other->intervals, it) {
    RRInterval_ptr p = interval_at(it);
    changed = add_interval_aux(self, RRInterval_get_low_bound(p), RRInterval_get_high_bound(p)) ||
              changed;
  }
  for (Set_Iterator_t it = Set_GetFirstIter(other->literals); !Set_IsEndIter(it);
       it = Set_GetNextIter(it)) {
    changed = VarDomain_add_interval(self, Set_GetMember(other->literals, it), nullptr) || changed;
  }
  return changed;
}

void VarDomain_intersection(VarDomain_ptr self, const VarDomain_ptr other) {
  if (other->undefined || self == other) return;
  if (self->undefined) {
    // The flag must be cleared first, or the union would return at once. Self has no contents
    // while undefined, so the union makes it equal to other.
    self->undefined = false;
    VarDomain_union(self, other);
    return;
  }
  Set_t common = Set_Copy(self->literals);
  common = Set_Intersection(common, other->literals);
  KorvuEnv_ptr env = env_of(self);
  Sset_ptr mine = self->intervals;
  // The old intervals are set aside and the results are collected in a new set, since inserting
  // into the set being walked would disturb the loop. Each pair contributes the range from the
  // larger low bound to the smaller high bound: 0..10 against 3..5 and 8..20 leaves 3..5 and
  // 8..10.
  self->intervals = Sset_create_with_param(compare_bounds);
  SSET_FOREACH(mine, i) {
    RRInterval_ptr p = interval_at(i);
    SSET_FOREACH(other->intervals, j) {
      RRInterval_ptr q = interval_at(j);
      node_ptr model = RRInterval_get_low_bound(p);
      node_ptr low = in_kind_of(env, max_bound(model, RRInterval_get_low_bound(q)), model);
      node_ptr high = in_kind_of(
          env, min_bound(RRInterval_get_high_bound(p), RRInterval_get_high_bound(q)), model);
      if (RRInterval_compare(low, high) <= 0) add_interval_aux(self, low, high);
    }
    RRInterval_destroy(p);
  }
  Sset_destroy(mine);
  Set_ReleaseSet(self->literals);
  self->literals = common;
}

// Whether each value of other is also in self. An undefined self contains everything, an undefined
// other fits only in an undefined self, and an empty other fits in any domain.
bool VarDomain_contains(const VarDomain_ptr self, const VarDomain_ptr other) {
  if (self == other || self->undefined) return true;
  if (other->undefined) return false;
  for (Set_Iterator_t it = Set_GetFirstIter(other->literals); !Set_IsEndIter(it);
       it = Set_GetNextIter(it)) {
    if (!Set_IsMember(self->literals, Set_GetMember(other->literals, it))) return false;
  }
  // Both sets are in ascending order, so one forward pass is enough. The position in self is kept
  // after a match, as the same interval may hold the next one too: 0..9 holds both 1..2 and 5..6.
  // Because touching intervals are merged, a range of other has to fit in a single interval of
  // self; 2..7 does not fit in 0..3 and 6..9.
  Ssiter mine = Sset_first(self->intervals);
  SSET_FOREACH(other->intervals, it) {
    RRInterval_ptr q = interval_at(it);
    while (Ssiter_is_valid(mine) && RRInterval_is_taking_place_before(interval_at(mine), q)) {
      mine = Ssiter_next(mine);
    }
    if (!Ssiter_is_valid(mine) || !RRInterval_is_during(q, interval_at(mine))) return false;
  }
  return true;
}

// The number of bits needed to number the values from 0, with -1 for undefined and 0 for empty. It
// is not a plain query: a domain with too many values to count in 64 bits is turned into undefined
// here and loses its contents.
int VarDomain_compute_width(VarDomain_ptr self) {
  if (self->undefined) return -1;
  uint64_t n = static_cast<uint64_t>(Set_GiveCardinality(self->literals));
  SSET_FOREACH(self->intervals, it) {
    const uint64_t c = RRInterval_get_count(interval_at(it));
    // The sum wraps on overflow and is then smaller than n, which is how it is detected.
    if (c == UINT64_MAX || n + c < n) {
      VarDomain_set_undef(self);
      return -1;
    }
    n += c;
  }
  if (n == 0) return 0;
  // Counts the bits of the largest index, n - 1, with a minimum of one. For 5 values top goes 4,
  // 2, 1 and gives 3 bits; 4 values give 2 bits, and a single value still gives 1.
  int bits = 1;
  for (uint64_t top = n - 1; top > 1; top >>= 1) ++bits;
  return bits;
}

// Returns null where no type can be built: undefined, word intervals, or truth values mixed with
// integers. Integer intervals are expanded to one list cell per value, so the cost grows with the
// size of the range.
SymbType_ptr VarDomain_get_symb_type(const VarDomain_ptr self) {
  if (self->undefined) return nullptr;
  KorvuEnv_ptr env = env_of(self);
  NodeMgr_ptr nodes = node_env_node_mgr(env);
  node_ptr values = nullptr;
  SSET_FOREACH(self->intervals, it) {
    RRInterval_ptr p = interval_at(it);
    if (node_get_type(RRInterval_get_low_bound(p)) != NUMBER) {
      free_list(nodes, values);
      return nullptr;
    }
    node_ptr part = CompileFlatten_expand_range(env, node_get_int(RRInterval_get_low_bound(p)),
                                                node_get_int(RRInterval_get_high_bound(p)));
    // The expanded cells are copied to the front of values, which reverses them; the list is
    // turned round again below.
    for (node_ptr l = part; l != nullptr; l = cdr(l)) values = NodeMgr_cons(nodes, car(l), values);
    free_list(nodes, part);
  }
  node_ptr literals = nullptr;
  bool truth_values = false;
  for (Set_Iterator_t it = Set_GetFirstIter(self->literals); !Set_IsEndIter(it);
       it = Set_GetNextIter(it)) {
    node_ptr l = Set_GetMember(self->literals, it);
    truth_values = truth_values || node_get_type(l) == TRUE || node_get_type(l) == FALSE;
    literals = NodeMgr_cons(nodes, l, literals);
  }
  // Truth values make no enumeration: alone they are the Boolean type.
  if (truth_values) {
    const bool alone = values == nullptr;
    free_list(nodes, literals);
    free_list(nodes, values);
    return alone ? SymbType_create(env, SYMB_TYPE_BOOLEAN, nullptr) : nullptr;
  }
  // Every value is put in front of the literals, in ascending order: the
  // type lists the last value first and the literals last.
  node_ptr all = reverse(literals);
  values = reverse(values);
  while (values != nullptr) {
    node_ptr rest = cdr(values);
    // Relinks the existing cells instead of making new ones, so rest must be read before the link
    // is overwritten. The values 1, 2, 3 with literal a end up as 3, 2, 1, a.
    setcdr(values, all);
    all = values;
    values = rest;
  }
  return SymbType_create(env, SYMB_TYPE_ENUM, all);
}

void VarDomain_print(VarDomain_ptr self, FILE* file) {
  KorvuEnv_ptr env = env_of(self);
  auto* printer = node_env_wff_printer(env);
  // The width is printed by a separate call before the flag is read, because computing it can make
  // the domain undefined; the second call then shows the new state.
  fprintf(file, "VarDomain (width:%i", VarDomain_compute_width(self));
  fprintf(file, "%s): { ", self->undefined ? ", UNDEF" : "");
  const char* sep = "";
  SSET_FOREACH(self->intervals, it) {
    RRInterval_ptr p = interval_at(it);
    fputs(sep, file);
    print_node(printer, file, RRInterval_get_low_bound(p));
    if (RRInterval_get_low_bound(p) != RRInterval_get_high_bound(p)) {
      fputs("..", file);
      print_node(printer, file, RRInterval_get_high_bound(p));
    }
    sep = ", ";
  }
  for (Set_Iterator_t it = Set_GetFirstIter(self->literals); !Set_IsEndIter(it);
       it = Set_GetNextIter(it)) {
    fputs(sep, file);
    print_node(printer, file, Set_GetMember(self->literals, it));
    sep = ", ";
  }
  fputs(" }", file);
}

// Phase 0 walks the intervals and phase 1 the literals; without intervals the walk starts in phase
// 1. The iterator borrows the domain's collections and owns nothing.
void VarDomain_first(const VarDomain_ptr self, VDIter* iter) {
  iter->domain = self;
  iter->literals = self->literals;
  iter->interval = Sset_first(self->intervals);
  iter->literal = Set_GetFirstIter(self->literals);
  iter->phase = Ssiter_is_valid(iter->interval) ? 0 : 1;
  iter->value_index = 0;
}

bool VDIter_is_valid_interval(const VDIter* iter) {
  if (iter->phase == 0) return Ssiter_is_valid(iter->interval);
  return !Set_IsEndIter(iter->literal);
}

void VDIter_next_interval(VDIter* iter) {
  iter->value_index = 0;
  if (iter->phase == 0) {
    iter->interval = Ssiter_next(iter->interval);
    // The literal position was set when the walk began, so changing the phase is enough to
    // continue with the first literal.
    if (!Ssiter_is_valid(iter->interval)) iter->phase = 1;
  } else {
    iter->literal = Set_GetNextIter(iter->literal);
  }
}

// Sets exactly one of the two outputs and makes the other null, which tells the caller what kind
// of item it has. The iterator must be valid.
void VDIter_interval(const VDIter* iter, RRInterval_ptr* interval, node_ptr* literal) {
  if (iter->phase == 0) {
    *interval = interval_at(iter->interval);
    *literal = nullptr;
  } else {
    *interval = nullptr;
    *literal = Set_GetMember(iter->literals, iter->literal);
  }
}

uint64_t VDIter_interval_size(const VDIter* iter) {
  if (iter->phase == 1) return 1;
  return RRInterval_get_count(interval_at(iter->interval));
}

void VDIter_restart_value(VDIter* iter) {
  iter->value_index = 0;
}

bool VDIter_is_valid_value(const VDIter* iter) {
  // The index -1 marks the values as used up. A literal has no count to compare with, so this mark
  // is the only thing that ends its single value.
  if (!VDIter_is_valid_interval(iter) || iter->value_index == -1) return false;
  return iter->phase == 1 || static_cast<uint64_t>(iter->value_index) < VDIter_interval_size(iter);
}

// Call it only while the value is valid, since it steps on from the current index. For 10..12 the
// index goes 0, 1, 2 and then -1; a literal goes straight from 0 to -1.
void VDIter_next_value(VDIter* iter) {
  if (iter->phase == 1 ||
      static_cast<uint64_t>(iter->value_index) + 1 >= VDIter_interval_size(iter)) {
    iter->value_index = -1;
  } else {
    ++iter->value_index;
  }
}

// The value is the low bound plus the index, so 10..12 at index 2 gives 12 without the range ever
// being expanded; index 0 returns the stored bound itself.
node_ptr VDIter_interval_value(const VDIter* iter) {
  if (iter->phase == 1) return Set_GetMember(iter->literals, iter->literal);
  RRInterval_ptr p = interval_at(iter->interval);
  if (iter->value_index == 0 || RRInterval_is_point(p)) return RRInterval_get_low_bound(p);
  return bound_plus(env_of(iter->domain), RRInterval_get_low_bound(p), iter->value_index);
}
