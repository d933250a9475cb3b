// Small records of two, three and five word-sized values, used as composite
// keys of the chained hash tables (Pair_compare/Pair_hash and friends have
// the shapes of st_table's comparison and hash functions). The frozen flag is
// only reported; the setters do not consult it.
#ifndef KORVU_CORE_UTILS_TUPLES_H
#define KORVU_CORE_UTILS_TUPLES_H

// The components are untyped words: either pointers or integers cast to pointers. The record does
// not own what they point to.
typedef struct Pair_TAG {
  void* first;
  void* second;
  // Not part of the key. Together with the padding after it, this is why records should be
  // compared with Pair_compare and not byte by byte.
  bool frozen;
} Pair;
typedef Pair* Pair_ptr;

typedef struct Triple_TAG {
  void* first;
  void* second;
  void* third;
  bool frozen;
} Triple;
typedef Triple* Triple_ptr;

// Same layout idea as Pair with five components; a new field would have to be added to set_values,
// compare and hash together.
typedef struct Tuple5_TAG {
  void* first;
  void* second;
  void* third;
  void* fourth;
  void* fifth;
  bool frozen;
} Tuple5;
typedef Tuple5* Tuple5_ptr;

// Unchecked casts: nothing in a record tells its kind, so the caller must know which one the
// pointer refers to. They do not remove const, so a pointer to const is rejected by the compiler.
#define PAIR(x) (reinterpret_cast<Pair_ptr>(x))
#define TRIPLE(x) (reinterpret_cast<Triple_ptr>(x))
#define TUPLE_5(x) (reinterpret_cast<Tuple5_ptr>(x))

// The caller owns the new record and releases it with Pair_destroy.
Pair_ptr Pair_create(const void* first, const void* second);
// For storage the caller provides; such a record needs no destroy call.
void Pair_init(Pair_ptr self, const void* first, const void* second);
void Pair_set_values(Pair_ptr self, const void* first, const void* second);
void Pair_destroy(Pair_ptr self);
// There is no call to unfreeze; only initialising the record again clears the flag.
void Pair_freeze(Pair_ptr self);
bool Pair_is_freezed(const Pair* self);
void* Pair_get_first(const Pair* self);
void* Pair_get_second(const Pair* self);
void Pair_set_first(Pair_ptr self, const void* first);
void Pair_set_second(Pair_ptr self, const void* second);
// 0 when the same record or all components are equal words.
int Pair_compare(const void* a, const void* b);
// Returns a bin from 0 to size - 1, for a positive size. Pairs that Pair_compare finds equal get
// the same bin.
int Pair_hash(const void* p, int size);

Triple_ptr Triple_create(const void* first, const void* second, const void* third);
void Triple_init(Triple_ptr self, const void* first, const void* second, const void* third);
void Triple_set_values(Triple_ptr self, const void* first, const void* second, const void* third);
void Triple_destroy(Triple_ptr self);
void Triple_freeze(Triple_ptr self);
bool Triple_is_freezed(const Triple* self);
void* Triple_get_first(const Triple* self);
void* Triple_get_second(const Triple* self);
void* Triple_get_third(const Triple* self);
void Triple_set_first(Triple_ptr self, const void* first);
void Triple_set_second(Triple_ptr self, const void* second);
void Triple_set_third(Triple_ptr self, const void* third);
// Like Pair_compare, returns 0 for equal and nonzero otherwise, without saying which is greater.
int Triple_compare(const void* a, const void* b);
int Triple_hash(const void* t, int size);

Tuple5_ptr Tuple5_create(const void* first, const void* second, const void* third,
                         const void* fourth, const void* fifth);
void Tuple5_init(Tuple5_ptr self, const void* first, const void* second, const void* third,
                 const void* fourth, const void* fifth);
void Tuple5_set_values(Tuple5_ptr self, const void* first, const void* second, const void* third,
                       const void* fourth, const void* fifth);
void Tuple5_destroy(Tuple5_ptr self);
void Tuple5_freeze(Tuple5_ptr self);
bool Tuple5_is_freezed(const Tuple5* self);
void* Tuple5_get_first(const Tuple5* self);
void* Tuple5_get_second(const Tuple5* self);
void* Tuple5_get_third(const Tuple5* self);
// Reads the field named fourth; the accessor pair spells it differently from the field.
void* Tuple5_get_forth(const Tuple5* self);
void* Tuple5_get_fifth(const Tuple5* self);
void Tuple5_set_first(Tuple5_ptr self, const void* first);
void Tuple5_set_second(Tuple5_ptr self, const void* second);
void Tuple5_set_third(Tuple5_ptr self, const void* third);
void Tuple5_set_forth(Tuple5_ptr self, const void* fourth);
void Tuple5_set_fifth(Tuple5_ptr self, const void* fifth);
int Tuple5_compare(const void* a, const void* b);
int Tuple5_hash(const void* t, int size);

#endif
