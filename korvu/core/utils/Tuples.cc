/*
 * Builds, compares and hashes records of two, three or five pointer-sized words. The three
 * families follow one pattern: create allocates and calls init, init stores the words through
 * set_values and clears the frozen flag. Comparison and hashing look at the words themselves and
 * never follow them, so two records match only if their components are identical addresses or
 * values. A record that serves as a table key must keep its components unchanged, because its hash
 * is computed from them.
 */
#include "korvu/core/utils/Tuples.h"

#include <cstdint>

#include "korvu/core/utils/util.h"

// Drops const so that callers can store pointers to constant data; the getters hand them back as
// plain void pointers, and it is up to the caller not to write through those.
static inline void* W(const void* p) {
  return const_cast<void*>(p);
}
// Widens the address to an unsigned 64-bit number, so the sums in the hash functions wrap on
// overflow instead of being undefined.
static inline uint64_t U(const void* p) {
  return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(p));
}
// The size must be positive. The remainder lies between 0 and size - 1, so it fits an int again.
static inline int bin_of(uint64_t sum, int size) {
  return static_cast<int>(sum % static_cast<uint64_t>(size));
}

// Pair

Pair_ptr Pair_create(const void* first, const void* second) {
  Pair_ptr self = ALLOC(Pair, 1);
  Pair_init(self, first, second);
  return self;
}

// Also serves records that Pair_create did not allocate, such as locals used for a lookup; it sets
// every field, so the memory may be uninitialised.
void Pair_init(Pair_ptr self, const void* first, const void* second) {
  Pair_set_values(self, first, second);
  self->frozen = false;
}

// Leaves the frozen flag as it is, unlike Pair_init.
void Pair_set_values(Pair_ptr self, const void* first, const void* second) {
  self->first = W(first);
  self->second = W(second);
}

// Frees the record alone: whatever the components point to remains the caller's. Use it for
// records from Pair_create, not for ones merely initialised in place.
void Pair_destroy(Pair_ptr self) {
  MMfree(self);
}
void Pair_freeze(Pair_ptr self) {
  self->frozen = true;
}
bool Pair_is_freezed(const Pair* self) {
  return self->frozen;
}
void* Pair_get_first(const Pair* self) {
  return self->first;
}
void* Pair_get_second(const Pair* self) {
  return self->second;
}
void Pair_set_first(Pair_ptr self, const void* first) {
  self->first = W(first);
}
void Pair_set_second(Pair_ptr self, const void* second) {
  self->second = W(second);
}

// Gives 0 for equal and 1 for different, with no ordering, so it cannot drive a sort. The frozen
// flag takes no part, and a frozen key still matches an unfrozen one.
int Pair_compare(const void* a, const void* b) {
  const Pair* x = static_cast<const Pair*>(a);
  const Pair* y = static_cast<const Pair*>(b);
  if (x == y) return 0;
  return !(x->first == y->first && x->second == y->second);
}

// The weight on the second word makes order count: with size 11, the pair (8, 16) gives 8 + 32 +
// 31 = 71 and bin 5, while (16, 8) gives 63 and bin 8.
int Pair_hash(const void* p, int size) {
  const Pair* x = static_cast<const Pair*>(p);
  return bin_of(U(x->first) + 2 * U(x->second) + 31, size);
}

// Triple

Triple_ptr Triple_create(const void* first, const void* second, const void* third) {
  Triple_ptr self = ALLOC(Triple, 1);
  Triple_init(self, first, second, third);
  return self;
}

void Triple_init(Triple_ptr self, const void* first, const void* second, const void* third) {
  Triple_set_values(self, first, second, third);
  self->frozen = false;
}

void Triple_set_values(Triple_ptr self, const void* first, const void* second, const void* third) {
  self->first = W(first);
  self->second = W(second);
  self->third = W(third);
}

void Triple_destroy(Triple_ptr self) {
  MMfree(self);
}
void Triple_freeze(Triple_ptr self) {
  self->frozen = true;
}
bool Triple_is_freezed(const Triple* self) {
  return self->frozen;
}
void* Triple_get_first(const Triple* self) {
  return self->first;
}
void* Triple_get_second(const Triple* self) {
  return self->second;
}
void* Triple_get_third(const Triple* self) {
  return self->third;
}
void Triple_set_first(Triple_ptr self, const void* first) {
  self->first = W(first);
}
void Triple_set_second(Triple_ptr self, const void* second) {
  self->second = W(second);
}
void Triple_set_third(Triple_ptr self, const void* third) {
  self->third = W(third);
}

int Triple_compare(const void* a, const void* b) {
  const Triple* x = static_cast<const Triple*>(a);
  const Triple* y = static_cast<const Triple*>(b);
  if (x == y) return 0;
  return !(x->first == y->first && x->second == y->second && x->third == y->third);
}

// Must use only fields that Triple_compare checks, or equal keys could land in different bins. The
// words 8, 16 and 24 with size 11 give 8 + 32 + 96 + 31 = 167, bin 2.
int Triple_hash(const void* t, int size) {
  const Triple* x = static_cast<const Triple*>(t);
  return bin_of(U(x->first) + 2 * U(x->second) + 4 * U(x->third) + 31, size);
}

// Tuple5

Tuple5_ptr Tuple5_create(const void* first, const void* second, const void* third,
                         const void* fourth, const void* fifth) {
  Tuple5_ptr self = ALLOC(Tuple5, 1);
  Tuple5_init(self, first, second, third, fourth, fifth);
  return self;
}

void Tuple5_init(Tuple5_ptr self, const void* first, const void* second, const void* third,
                 const void* fourth, const void* fifth) {
  Tuple5_set_values(self, first, second, third, fourth, fifth);
  self->frozen = false;
}

void Tuple5_set_values(Tuple5_ptr self, const void* first, const void* second, const void* third,
                       const void* fourth, const void* fifth) {
  self->first = W(first);
  self->second = W(second);
  self->third = W(third);
  self->fourth = W(fourth);
  self->fifth = W(fifth);
}

void Tuple5_destroy(Tuple5_ptr self) {
  MMfree(self);
}
void Tuple5_freeze(Tuple5_ptr self) {
  self->frozen = true;
}
bool Tuple5_is_freezed(const Tuple5* self) {
  return self->frozen;
}
void* Tuple5_get_first(const Tuple5* self) {
  return self->first;
}
void* Tuple5_get_second(const Tuple5* self) {
  return self->second;
}
void* Tuple5_get_third(const Tuple5* self) {
  return self->third;
}
void* Tuple5_get_forth(const Tuple5* self) {
  return self->fourth;
}
void* Tuple5_get_fifth(const Tuple5* self) {
  return self->fifth;
}
void Tuple5_set_first(Tuple5_ptr self, const void* first) {
  self->first = W(first);
}
void Tuple5_set_second(Tuple5_ptr self, const void* second) {
  self->second = W(second);
}
void Tuple5_set_third(Tuple5_ptr self, const void* third) {
  self->third = W(third);
}
void Tuple5_set_forth(Tuple5_ptr self, const void* fourth) {
  self->fourth = W(fourth);
}
void Tuple5_set_fifth(Tuple5_ptr self, const void* fifth) {
  self->fifth = W(fifth);
}

int Tuple5_compare(const void* a, const void* b) {
  const Tuple5* x = static_cast<const Tuple5*>(a);
  const Tuple5* y = static_cast<const Tuple5*>(b);
  if (x == y) return 0;
  return !(x->first == y->first && x->second == y->second && x->third == y->third &&
           x->fourth == y->fourth && x->fifth == y->fifth);
}

// Weights double from 1 to 16 along the record. The words 1 to 5 with size 11 give 1 + 4 + 12 + 32
// + 80 + 31 = 160, bin 6.
int Tuple5_hash(const void* t, int size) {
  const Tuple5* x = static_cast<const Tuple5*>(t);
  return bin_of(
      U(x->first) + 2 * U(x->second) + 4 * U(x->third) + 8 * U(x->fourth) + 16 * U(x->fifth) + 31,
      size);
}
