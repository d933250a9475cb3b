// A chained hash table of pointer-sized keys and values with caller-chosen
// hash and comparison functions. Entries go at the head of their bin; the
// table grows by its growth factor (to an odd bin count) when the average
// chain reaches the density limit. Neither keys nor values are owned.
#ifndef KORVU_CORE_UTILS_ST_H
#define KORVU_CORE_UTILS_ST_H

// 0 when the keys are equal.
typedef int (*ST_PFICPCP)(const void* a, const void* b);
// A bin index in 0 .. modulus - 1.
typedef int (*ST_PFICPI)(const void* key, int modulus);

enum st_retval { ST_CONTINUE = 0, ST_STOP = 1, ST_DELETE = 2 };
typedef enum st_retval (*ST_PFSR)(void* key, void* value, void* arg);

#define ST_OUT_OF_MEM -10000

#define ST_DEFAULT_MAX_DENSITY 5
#define ST_DEFAULT_INIT_TABLE_SIZE 11
#define ST_DEFAULT_GROW_FACTOR 2.0
#define ST_DEFAULT_REORDER_FLAG 0

typedef struct st_table_entry {
  void* key;
  void* record;
  struct st_table_entry* next;
} st_table_entry;

typedef struct st_table {
  ST_PFICPCP compare;
  ST_PFICPI hash;
  int num_bins;
  int num_entries;
  int max_density;
  int reorder_flag;  // move found entries to the head of their bin
  double grow_factor;
  st_table_entry** bins;  // null until the first entry is added
} st_table;

typedef struct st_generator {
  st_table* table;
  st_table_entry* entry;
  int index;  // next bin to visit
} st_generator;

st_table* st_init_table(ST_PFICPCP compare, ST_PFICPI hash);
// A size below 1 becomes 1.
st_table* st_init_table_with_params(ST_PFICPCP compare, ST_PFICPI hash, int size, int density,
                                    double grow_factor, int reorder_flag);
void st_free_table(st_table* table);

int st_lookup(st_table* table, const void* key, void** value);
int st_lookup_int(st_table* table, const void* key, int* value);
int st_insert(st_table* table, const void* key, const void* value);
int st_add_direct(st_table* table, const void* key, const void* value);
int st_find_or_add(st_table* table, const void* key, void*** slot);
int st_find(st_table* table, const void* key, void*** slot);
st_table* st_copy(const st_table* table);
// On success *keyp receives the table's key.
int st_delete(st_table* table, void** keyp, void** value);
int st_delete_int(st_table* table, void** keyp, int* value);
int st_foreach(st_table* table, ST_PFSR visitor, void* arg);

// The table must not change while a generator is in use.
st_generator* st_init_gen(st_table* table);
int st_gen(st_generator* gen, void** key, void** value);
int st_gen_int(st_generator* gen, void** key, int* value);
void st_free_gen(st_generator* gen);

int st_ptrcmp(const void* a, const void* b);
int st_ptrhash(const void* key, int modulus);
int st_numcmp(const void* a, const void* b);
int st_numhash(const void* key, int modulus);
int st_strhash(const void* key, int modulus);
// The whole pointer value modulo the modulus: the hash of pointer-keyed
// association tables. Named here so the table can compute it inline.
int st_ptrvalhash(const void* key, int modulus);

#endif
