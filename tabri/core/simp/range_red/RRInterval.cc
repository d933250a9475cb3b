/*
 * Orders, joins and measures intervals whose bounds are integer or word constant nodes. The order
 * tests go through RRInterval_compare, which compares words of one kind at full width and turns
 * other pairs into 64-bit values first. The counts widen their arithmetic where a full range would
 * wrap. An interval holds just two node pointers, so copying or changing one leaves the bound
 * nodes untouched. Nothing here checks that low is not above high, which the measuring functions
 * take for granted.
 */
#include "tabri/core/simp/range_red/RRInterval.h"

#include <cstdint>

#include "korvu/core/node/node_env.h"
#include "korvu/core/utils/EnvObject_private.h"
#include "korvu/core/utils/WordNumberMgr.h"
#include "korvu/core/utils/invalid_code.h"
#include "korvu/core/utils/util.h"
#include "korvu/core/utils/utils_env.h"

struct RRInterval_TAG {
  EnvObject_TAG parent;
  node_ptr low;
  node_ptr high;
};

namespace {

bool is_uword(node_ptr b) {
  return node_get_type(b) == NUMBER_UNSIGNED_WORD;
}
bool is_sword(node_ptr b) {
  return node_get_type(b) == NUMBER_SIGNED_WORD;
}
WordNumber_ptr word_of(node_ptr b) {
  return WORD_NUMBER(car(b));
}

// The value a bound denotes, from -2^63 to 2^64 - 1 (words wider than 64
// bits saturate, which only matters when an integer meets such a word).
// Kept as a signed value or, above the signed range, an unsigned one: no
// 128-bit integers, which the 32-bit build lacks.
struct Value {
  bool above_signed;  // the value is u, above INT64_MAX; otherwise it is s
  int64_t s;
  uint64_t u;
};

Value value_of(node_ptr b) {
  switch (node_get_type(b)) {
    case NUMBER:
      return {false, node_get_int(b), 0};
    case NUMBER_UNSIGNED_WORD: {
      const uint64_t u = WordNumber_get_unsigned_value(word_of(b));
      // Each value has one representation, so compare_values can decide on the flag first: the
      // 64-bit word 2^63 gives {true, 0, 2^63}, whereas 5 gives {false, 5, 0}.
      if (u > static_cast<uint64_t>(INT64_MAX)) return {true, 0, u};
      return {false, static_cast<int64_t>(u), 0};
    }
    case NUMBER_SIGNED_WORD:
      return {false, WordNumber_get_signed_value(word_of(b)), 0};
    default:
      UTIL_REACHED_INVALID_CODE();
  }
}

int compare_values(const Value& x, const Value& y) {
  if (x.above_signed != y.above_signed) return x.above_signed ? 1 : -1;
  if (x.above_signed) return x.u < y.u ? -1 : (x.u > y.u ? 1 : 0);
  return x.s < y.s ? -1 : (x.s > y.s ? 1 : 0);
}

// x - y for x above y, when it fits in 64 bits; UINT64_MAX otherwise.
uint64_t difference_above(const Value& x, const Value& y) {
  // With x above y, a signed x means a signed y as well. Subtracting after the casts avoids signed
  // overflow: INT64_MAX minus INT64_MIN comes out as 2^64 - 1.
  if (!x.above_signed) return static_cast<uint64_t>(x.s) - static_cast<uint64_t>(y.s);
  if (y.above_signed) return x.u - y.u;
  // x is at least 2^63 here and y is negative, so the distance is far beyond the limit of 2 that
  // RRInterval_is_mergeable tests, and the saturated answer decides the same way.
  if (y.s < 0) return UINT64_MAX;
  return x.u - static_cast<uint64_t>(y.s);
}

node_ptr word_node(KorvuEnv_ptr env, int kind, WordNumber_ptr w) {
  return NodeMgr_find_node(node_env_node_mgr(env), kind, reinterpret_cast<node_ptr>(w), nullptr);
}

void rr_interval_finalize(Object_ptr object, void*);
Object_ptr rr_interval_copy(const Object_ptr object);

void rr_interval_init(RRInterval_ptr self, KorvuEnv_ptr env, node_ptr low, node_ptr high) {
  env_object_init(ENV_OBJECT(self), env);
  OBJECT(self)->finalize = rr_interval_finalize;
  OBJECT(self)->copy = rr_interval_copy;
  self->low = low;
  self->high = high;
}

void rr_interval_deinit(RRInterval_ptr self) {
  env_object_deinit(ENV_OBJECT(self));
}

// Frees the interval alone. The bounds belong to the node manager and may be shared with other
// intervals.
void rr_interval_finalize(Object_ptr object, void*) {
  RRInterval_ptr self = RR_INTERVAL(object);
  rr_interval_deinit(self);
  MMfree(self);
}

Object_ptr rr_interval_copy(const Object_ptr object) {
  RRInterval_ptr self = RR_INTERVAL(object);
  return OBJECT(RRInterval_create(node_env_of(self), self->low, self->high));
}

}  // namespace

RRInterval_ptr RRInterval_create(KorvuEnv_ptr env, node_ptr low, node_ptr high) {
  RRInterval_ptr self = ALLOC(RRInterval_TAG, 1);
  rr_interval_init(self, env, low, high);
  return self;
}

void RRInterval_destroy(RRInterval_ptr self) {
  Object_destroy(OBJECT(self), nullptr);
}

RRInterval_ptr RRInterval_copy(const RRInterval_ptr self) {
  return RR_INTERVAL(Object_copy(OBJECT(self)));
}

void RRInterval_set_values(RRInterval_ptr self, node_ptr low, node_ptr high) {
  self->low = low;
  self->high = high;
}

node_ptr RRInterval_get_low_bound(const RRInterval_ptr self) {
  return self->low;
}
node_ptr RRInterval_get_high_bound(const RRInterval_ptr self) {
  return self->high;
}
void RRInterval_set_low_bound(RRInterval_ptr self, node_ptr low) {
  self->low = low;
}
void RRInterval_set_high_bound(RRInterval_ptr self, node_ptr high) {
  self->high = high;
}

bool RRInterval_is_bound(node_ptr b) {
  if (b == nullptr) return false;
  const int kind = node_get_type(b);
  return kind == NUMBER || kind == NUMBER_UNSIGNED_WORD || kind == NUMBER_SIGNED_WORD;
}

int RRInterval_compare(node_ptr a, node_ptr b) {
  if (!RRInterval_is_bound(a) || !RRInterval_is_bound(b)) UTIL_REACHED_INVALID_CODE();
  // Shared nodes make pointer equality a quick answer. Distinct nodes can still be equal in value,
  // such as the integer 5 and an unsigned word 5, so the tests below are needed.
  if (a == b) return 0;
  // Words of one kind skip value_of, which could make two different words wider than 64 bits look
  // equal once both saturate.
  if (is_uword(a) && is_uword(b)) {
    if (WordNumber_equal(word_of(a), word_of(b))) return 0;
    return WordNumber_unsigned_less(word_of(a), word_of(b)) ? -1 : 1;
  }
  if (is_sword(a) && is_sword(b)) {
    if (WordNumber_equal(word_of(a), word_of(b))) return 0;
    return WordNumber_signed_less(word_of(a), word_of(b)) ? -1 : 1;
  }
  // Two integers or mixed kinds meet as values: the 8-bit signed word with all bits set counts as
  // -1 and lies below integer 0, while the unsigned one counts as 255 and lies above it.
  return compare_values(value_of(a), value_of(b));
}

bool RRInterval_is_point(const RRInterval_ptr p) {
  return RRInterval_compare(p->low, p->high) == 0;
}
bool RRInterval_is_taking_place_before(const RRInterval_ptr p, const RRInterval_ptr q) {
  return RRInterval_compare(p->high, q->low) < 0;
}
bool RRInterval_is_low_bound_le(const RRInterval_ptr p, const RRInterval_ptr q) {
  return RRInterval_compare(p->low, q->low) <= 0;
}
bool RRInterval_is_low_bound_le_high_bound(const RRInterval_ptr p, const RRInterval_ptr q) {
  return RRInterval_compare(p->low, q->high) <= 0;
}
bool RRInterval_is_low_bound_lt(const RRInterval_ptr p, const RRInterval_ptr q) {
  return RRInterval_compare(p->low, q->low) < 0;
}
bool RRInterval_is_high_bound_le(const RRInterval_ptr p, const RRInterval_ptr q) {
  return RRInterval_compare(p->high, q->high) <= 0;
}
bool RRInterval_is_high_bound_lt(const RRInterval_ptr p, const RRInterval_ptr q) {
  return RRInterval_compare(p->high, q->high) < 0;
}
bool RRInterval_is_during(const RRInterval_ptr p, const RRInterval_ptr q) {
  return RRInterval_compare(q->low, p->low) <= 0 && RRInterval_compare(p->high, q->high) <= 0;
}
bool RRInterval_is_equal_to(const RRInterval_ptr p, const RRInterval_ptr q) {
  return RRInterval_compare(p->low, q->low) == 0 && RRInterval_compare(p->high, q->high) == 0;
}

bool RRInterval_is_mergeable(const RRInterval_ptr p, const RRInterval_ptr q) {
  // This holds for overlap, but also when p lies wholly before q, so the answer means "joinable"
  // only if q starts no later than p. With q = 0..4, p = 5..9 joins because 5 - 4 = 1, and p =
  // 6..9 does not, because the value 5 is left out.
  if (RRInterval_compare(p->low, q->high) <= 0) return true;
  const bool words_of_one_kind =
      node_get_type(p->low) == node_get_type(q->high) && node_get_type(p->low) != NUMBER;
  if (!words_of_one_kind) return difference_above(value_of(p->low), value_of(q->high)) < 2;
  // p.low is above q.high, so their difference is positive and exact in the
  // width's unsigned arithmetic.
  WordNumber_ptr d = WordNumberMgr_minus(utils_env_word_number_mgr(node_env_of(p)), word_of(p->low),
                                         word_of(q->high));
  return WordNumber_get_unsigned_value(d) < 2;
}

node_ptr RRInterval_increment_bound_by_2(KorvuEnv_ptr env, node_ptr bound) {
  switch (node_get_type(bound)) {
    case NUMBER:
      return NodeMgr_find_node(node_env_node_mgr(env), NUMBER,
                               NODE_FROM_INT(node_get_int(bound) + 2), nullptr);
    case NUMBER_UNSIGNED_WORD:
    case NUMBER_SIGNED_WORD: {
      WordNumber_ptr w = word_of(bound);
      // The constant 2 needs two bits; in one-bit arithmetic it equals 0, so such a word keeps its
      // value. With 3 bits, 7 plus 2 wraps to 1.
      WordNumber_ptr two = WordNumberMgr_integer_to_word_number(utils_env_word_number_mgr(env),
                                                                WordNumber_get_width(w) > 1 ? 2 : 0,
                                                                WordNumber_get_width(w));
      return word_node(env, node_get_type(bound),
                       WordNumberMgr_plus(utils_env_word_number_mgr(env), w, two));
    }
    default:
      UTIL_REACHED_INVALID_CODE();
  }
}

node_ptr RRInterval_compute_width(const RRInterval_ptr p) {
  KorvuEnv_ptr env = node_env_of(p);
  WordNumberMgr_ptr wm = utils_env_word_number_mgr(env);
  switch (node_get_type(p->low)) {
    case NUMBER: {
      // Done in 64 bits because the full int range has 2^32 values. Counts up to INT32_MAX stay
      // integer nodes, so 3..7 gives 5; larger ones become a 64-bit unsigned word, so the result's
      // kind can differ from that of the bounds.
      const int64_t n = static_cast<int64_t>(node_get_int(p->high)) - node_get_int(p->low) + 1;
      if (n <= INT32_MAX) {
        return NodeMgr_find_node(node_env_node_mgr(env), NUMBER, NODE_FROM_INT(static_cast<int>(n)),
                                 nullptr);
      }
      return word_node(env, NUMBER_UNSIGNED_WORD,
                       WordNumberMgr_integer_to_word_number(wm, static_cast<uint64_t>(n), 64));
    }
    case NUMBER_UNSIGNED_WORD: {
      WordNumber_ptr low = word_of(p->low);
      const int width = WordNumber_get_width(low);
      WordNumber_ptr d = WordNumberMgr_minus(wm, word_of(p->high), low);
      // Adding 1 wraps only when the bounds span the whole width. For 3 bits, 0..7 gives d = 7 and
      // the count becomes the 4-bit word 8, whereas 2..5 stays in 3 bits as 4. The test compares
      // pointers and relies on the word manager sharing equal words.
      if (d != WordNumberMgr_max_unsigned_value(wm, width)) {
        WordNumber_ptr one = WordNumberMgr_integer_to_word_number(wm, 1, width);
        return word_node(env, NUMBER_UNSIGNED_WORD, WordNumberMgr_plus(wm, d, one));
      }
      WordNumber_ptr wide = WordNumberMgr_unsigned_extend(wm, d, 1);
      WordNumber_ptr one = WordNumberMgr_integer_to_word_number(wm, 1, width + 1);
      return word_node(env, NUMBER_UNSIGNED_WORD, WordNumberMgr_plus(wm, wide, one));
    }
    case NUMBER_SIGNED_WORD: {
      // Two extra bits keep the count positive as a signed word: -4..3 in 3 bits holds 8 values,
      // one more than a signed 4-bit word can show, while 5 bits reach 15.
      const int width = WordNumber_get_width(word_of(p->low)) + 2;
      WordNumber_ptr low = WordNumberMgr_signed_extend(wm, word_of(p->low), 2);
      WordNumber_ptr high = WordNumberMgr_signed_extend(wm, word_of(p->high), 2);
      WordNumber_ptr one = WordNumberMgr_integer_to_word_number(wm, 1, width);
      return word_node(env, NUMBER_SIGNED_WORD,
                       WordNumberMgr_plus(wm, WordNumberMgr_minus(wm, high, low), one));
    }
    default:
      UTIL_REACHED_INVALID_CODE();
  }
}

uint64_t RRInterval_get_count(const RRInterval_ptr p) {
  if (node_get_type(p->low) == NUMBER) {
    return static_cast<uint64_t>(static_cast<int64_t>(node_get_int(p->high)) -
                                 node_get_int(p->low) + 1);
  }
  node_ptr width = RRInterval_compute_width(p);
  WordNumber_ptr w = word_of(width);
  if (node_get_type(width) == NUMBER_SIGNED_WORD) {
    if (WordNumber_get_width(w) % 64 == 0 && !WordNumber_get_sign(w)) return UINT64_MAX;
    return static_cast<uint64_t>(WordNumber_get_signed_value(w));
  }
  return WordNumber_get_unsigned_value(w);  // saturates at UINT64_MAX
}
