/*
 * Keeps key and value words in linked chains hung from an array of bins, and offers lookup,
 * insertion, deletion, copying and iteration. Searches for a key go through hash_of and find_link,
 * which hands back the link to the entry, so one search serves reading, overwriting and unlinking
 * alike. New entries go through add_entry, which creates the bin array on first use and calls
 * rehash when chains grow long. The array can therefore be null, so lookups and walks test for
 * that first. Iteration goes bin by bin, with a callback or with a generator that remembers its
 * place.
 */
#include "korvu/core/utils/st.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "korvu/core/utils/invalid_code.h"
#include "korvu/core/utils/util.h"

static inline uintptr_t as_word(const void* p) {
  return reinterpret_cast<uintptr_t>(p);
}
static inline void* mut(const void* p) {
  return const_cast<void*>(p);
}

// The built-in hashes and comparisons are computed here instead of through the
// function pointers: pointer-keyed tables are the hottest ones in the system.
static inline int hash_of(const st_table* t, const void* key) {
  const ST_PFICPI h = t->hash;
  const uint64_t bins = static_cast<uint64_t>(t->num_bins);
  // The inlined branches must give the same bin as the functions they stand in for. With 11 bins
  // and the address 4096, this one gives 4096 % 11 = 4, while the st_ptrhash branch gives 512 % 11
  // = 6.
  if (h == st_ptrvalhash) return static_cast<int>(static_cast<uint64_t>(as_word(key)) % bins);
  if (h == st_ptrhash) {
    return static_cast<int>(static_cast<uint32_t>(as_word(key) >> 3) % bins);
  }
  return h(key, t->num_bins);
}

static inline bool keys_equal(const st_table* t, const void* a, const void* b) {
  const ST_PFICPCP c = t->compare;
  // Both built-in comparisons amount to equality of the two words, so the call can be skipped.
  if (c == st_ptrcmp || c == st_numcmp) return a == b;
  return c(a, b) == 0;
}

// Walks the chain of key's bin; returns the link that points at the entry
// (so callers can unlink it), or null when the key is absent. Applies
// move-to-front when the table asks for it.
static st_table_entry** find_link(st_table* t, const void* key) {
  if (t->bins == nullptr) return nullptr;
  st_table_entry** head = &t->bins[hash_of(t, key)];
  st_table_entry** link = head;
  for (st_table_entry* e = *link; e != nullptr; link = &e->next, e = e->next) {
    if (!keys_equal(t, key, e->key)) continue;
    // With the flag set, even a plain lookup relinks the chain, so a lookup counts as a change to
    // the table for a generator in use. An entry already at the head needs no move.
    if (t->reorder_flag && link != head) {
      *link = e->next;
      e->next = *head;
      *head = e;
      return head;
    }
    return link;
  }
  return nullptr;
}

static st_table_entry** new_bins(int count) {
  void* bins = MMalloc(sizeof(st_table_entry*) * static_cast<size_t>(count));
  // The zeroes are the null pointers that end empty chains; walks read bins that no entry has
  // reached yet.
  if (bins != nullptr) memset(bins, 0, sizeof(st_table_entry*) * static_cast<size_t>(count));
  return static_cast<st_table_entry**>(bins);
}

static int rehash(st_table* t) {
  // With the default factor of 2.0, 11 bins become 22 and then 23, and the next growth gives 47.
  int count = static_cast<int>(t->num_bins * t->grow_factor);
  if (count % 2 == 0) ++count;
  // A growth factor that does not enlarge the table would rebuild it on every
  // addition without shortening any chain.
  if (count <= t->num_bins) return 1;
  st_table_entry** bins = new_bins(count);
  // Nothing in the table has changed yet, so a failed allocation leaves the old bins and entries
  // in place.
  if (bins == nullptr) return ST_OUT_OF_MEM;

  st_table_entry** old = t->bins;
  const int old_count = t->num_bins;
  // The new count must be in the table before the loop below, because hash_of reads it from there.
  // The old count is kept apart to bound the walk over the old array.
  t->bins = bins;
  t->num_bins = count;
  int entries = 0;
  for (int i = 0; i < old_count; ++i) {
    st_table_entry* next;
    for (st_table_entry* e = old[i]; e != nullptr; e = next) {
      // Saved first, since relinking the entry overwrites its next pointer. Entries are moved and
      // not reallocated, so pointers to their record fields survive a growth.
      next = e->next;
      st_table_entry** head = &bins[hash_of(t, e->key)];
      e->next = *head;
      *head = e;
      ++entries;
    }
  }
  t->num_entries = entries;
  MMfree(old);
  return 1;
}

// Adds an entry at the head of its bin, growing the table first when the
// density limit is reached. Returns the entry, or null when memory fails.
static st_table_entry* add_entry(st_table* t, const void* key, const void* value) {
  if (t->bins == nullptr) {
    t->bins = new_bins(t->num_bins);
    if (t->bins == nullptr) return nullptr;
  }
  // Integer division: with 11 bins and a density of 5, the table grows when the 56th entry
  // arrives, as 55 / 11 = 5.
  if (t->num_entries / t->num_bins >= t->max_density) {
    if (rehash(t) == ST_OUT_OF_MEM) return nullptr;
  }
  st_table_entry* e = static_cast<st_table_entry*>(MMalloc(sizeof(st_table_entry)));
  if (e == nullptr) return nullptr;
  // Computed after the possible growth, because the bin depends on the current bin count.
  st_table_entry** head = &t->bins[hash_of(t, key)];
  e->key = mut(key);
  e->record = mut(value);
  e->next = *head;
  *head = e;
  ++t->num_entries;
  return e;
}

st_table* st_init_table_with_params(ST_PFICPCP compare, ST_PFICPI hash, int size, int density,
                                    double grow_factor, int reorder_flag) {
  st_table* t = static_cast<st_table*>(MMalloc(sizeof(st_table)));
  if (t == nullptr) return nullptr;
  if (size < 1) size = 1;
  t->compare = compare;
  t->hash = hash;
  t->num_bins = size;
  t->num_entries = 0;
  t->max_density = density;
  t->reorder_flag = reorder_flag;
  t->grow_factor = grow_factor;
  // The bins come with the first entry: a program with many small symbol
  // tables and memos keeps a good share of them empty for good, and each
  // one's bins would otherwise cost a kilobyte.
  t->bins = nullptr;
  return t;
}

st_table* st_init_table(ST_PFICPCP compare, ST_PFICPI hash) {
  return st_init_table_with_params(compare, hash, ST_DEFAULT_INIT_TABLE_SIZE,
                                   ST_DEFAULT_MAX_DENSITY, ST_DEFAULT_GROW_FACTOR,
                                   ST_DEFAULT_REORDER_FLAG);
}

static void free_entries(st_table* t) {
  if (t->bins == nullptr) return;
  for (int i = 0; i < t->num_bins; ++i) {
    st_table_entry* next;
    for (st_table_entry* e = t->bins[i]; e != nullptr; e = next) {
      next = e->next;
      MMfree(e);
    }
  }
}

void st_free_table(st_table* table) {
  free_entries(table);
  // The bins pointer may still be null here, which free accepts. The keys and records are left to
  // their owners.
  MMfree(table->bins);
  MMfree(table);
}

int st_lookup(st_table* table, const void* key, void** value) {
  st_table_entry** link = find_link(table, key);
  if (link == nullptr) return 0;
  if (value != nullptr) *value = (*link)->record;
  return 1;
}

int st_lookup_int(st_table* table, const void* key, int* value) {
  st_table_entry** link = find_link(table, key);
  if (link == nullptr) return 0;
  // The record word itself holds the integer; it is narrowed to int, not dereferenced.
  if (value != nullptr) *value = static_cast<int>(reinterpret_cast<intptr_t>((*link)->record));
  return 1;
}

// Returns 1 when the key was present and its record was replaced, keeping the key pointer already
// stored, and 0 when a new entry was added. ST_OUT_OF_MEM is nonzero too, so a bare truth test
// does not tell it from a replacement.
int st_insert(st_table* table, const void* key, const void* value) {
  st_table_entry** link = find_link(table, key);
  if (link != nullptr) {
    (*link)->record = mut(value);
    return 1;
  }
  return add_entry(table, key, value) != nullptr ? 0 : ST_OUT_OF_MEM;
}

// Skips the search, so the caller must know that the key is absent. Unlike st_insert, it reports a
// successful addition as 1.
int st_add_direct(st_table* table, const void* key, const void* value) {
  return add_entry(table, key, value) != nullptr ? 1 : ST_OUT_OF_MEM;
}

// The slot points at the record field inside the entry, so the caller can fill it in without a
// second search. It stays valid when the table grows, and ends with the deletion of the entry. A
// new entry starts with a null record, and the return value of 0 tells the caller to set it.
int st_find_or_add(st_table* table, const void* key, void*** slot) {
  st_table_entry** link = find_link(table, key);
  if (link != nullptr) {
    if (slot != nullptr) *slot = &(*link)->record;
    return 1;
  }
  st_table_entry* e = add_entry(table, key, nullptr);
  if (e == nullptr) return ST_OUT_OF_MEM;
  if (slot != nullptr) *slot = &e->record;
  return 0;
}

int st_find(st_table* table, const void* key, void*** slot) {
  st_table_entry** link = find_link(table, key);
  if (link == nullptr) return 0;
  if (slot != nullptr) *slot = &(*link)->record;
  return 1;
}

// Copies the entries but shares the keys and records they point to. The bin count and hash are the
// same as in the source, so an entry goes to the same bin index without hashing again.
st_table* st_copy(const st_table* table) {
  st_table* copy = static_cast<st_table*>(MMalloc(sizeof(st_table)));
  if (copy == nullptr) return nullptr;
  *copy = *table;
  copy->bins = nullptr;
  if (table->bins == nullptr) return copy;
  copy->bins = new_bins(table->num_bins);
  if (copy->bins == nullptr) {
    MMfree(copy);
    return nullptr;
  }
  for (int i = 0; i < table->num_bins; ++i) {
    for (const st_table_entry* e = table->bins[i]; e != nullptr; e = e->next) {
      st_table_entry* c = static_cast<st_table_entry*>(MMalloc(sizeof(st_table_entry)));
      if (c == nullptr) {
        // The copy is well formed at this point, because its bins began as null and finished
        // entries are already linked in. The ordinary release therefore handles a half-made copy.
        st_free_table(copy);
        return nullptr;
      }
      c->key = e->key;
      c->record = e->record;
      c->next = copy->bins[i];
      copy->bins[i] = c;
    }
  }
  return copy;
}

// Takes the entry out of its chain and passes its ownership to the caller, which must free it
// after reading the key and record.
static st_table_entry* unlink_key(st_table* table, const void* key) {
  st_table_entry** link = find_link(table, key);
  if (link == nullptr) return nullptr;
  st_table_entry* e = *link;
  *link = e->next;
  --table->num_entries;
  return e;
}

int st_delete(st_table* table, void** keyp, void** value) {
  st_table_entry* e = unlink_key(table, *keyp);
  if (e == nullptr) return 0;
  *keyp = e->key;
  if (value != nullptr) *value = e->record;
  MMfree(e);
  return 1;
}

int st_delete_int(st_table* table, void** keyp, int* value) {
  st_table_entry* e = unlink_key(table, *keyp);
  if (e == nullptr) return 0;
  *keyp = e->key;
  if (value != nullptr) *value = static_cast<int>(reinterpret_cast<intptr_t>(e->record));
  MMfree(e);
  return 1;
}

// Returns 1 after a full walk and 0 when the visitor stopped it. The visitor removes the current
// entry by returning ST_DELETE; it must not add to the table, since a growth frees the array that
// link points into.
int st_foreach(st_table* table, ST_PFSR visitor, void* arg) {
  if (table->bins == nullptr) return 1;
  for (int i = 0; i < table->num_bins; ++i) {
    st_table_entry** link = &table->bins[i];
    while (*link != nullptr) {
      st_table_entry* e = *link;
      switch (visitor(e->key, e->record, arg)) {
        case ST_CONTINUE:
          link = &e->next;
          break;
        case ST_STOP:
          return 0;
        case ST_DELETE:
          *link = e->next;
          --table->num_entries;
          MMfree(e);
          break;
        default:
          UTIL_REACHED_INVALID_CODE();
      }
    }
  }
  return 1;
}

st_generator* st_init_gen(st_table* table) {
  st_generator* gen = static_cast<st_generator*>(MMalloc(sizeof(st_generator)));
  if (gen == nullptr) return nullptr;
  gen->table = table;
  gen->entry = nullptr;
  gen->index = 0;
  return gen;
}

// The generator holds the entry to return next, or null when it must look for the next non-empty
// bin. Once the index reaches the bin count, further calls keep returning null.
static st_table_entry* gen_next(st_generator* gen) {
  if (gen->table->bins == nullptr) return nullptr;
  while (gen->entry == nullptr) {
    if (gen->index >= gen->table->num_bins) return nullptr;
    gen->entry = gen->table->bins[gen->index++];
  }
  st_table_entry* e = gen->entry;
  gen->entry = e->next;
  return e;
}

int st_gen(st_generator* gen, void** key, void** value) {
  st_table_entry* e = gen_next(gen);
  if (e == nullptr) return 0;
  if (key != nullptr) *key = e->key;
  if (value != nullptr) *value = e->record;
  return 1;
}

int st_gen_int(st_generator* gen, void** key, int* value) {
  st_table_entry* e = gen_next(gen);
  if (e == nullptr) return 0;
  if (key != nullptr) *key = e->key;
  if (value != nullptr) *value = static_cast<int>(reinterpret_cast<intptr_t>(e->record));
  return 1;
}

void st_free_gen(st_generator* gen) {
  MMfree(gen);
}

int st_ptrcmp(const void* a, const void* b) {
  return a != b;
}
int st_numcmp(const void* a, const void* b) {
  return a != b;
}

int st_ptrhash(const void* key, int modulus) {
  return static_cast<int>(static_cast<uint32_t>(as_word(key) >> 3) %
                          static_cast<uint32_t>(modulus));
}

int st_numhash(const void* key, int modulus) {
  // The absolute value taken unsigned, so the most negative key has one too.
  const int64_t n = static_cast<int64_t>(reinterpret_cast<intptr_t>(key));
  // For the key -15 and 11 bins the magnitude is 15, which gives bin 4.
  const uint64_t magnitude = n < 0 ? 0 - static_cast<uint64_t>(n) : static_cast<uint64_t>(n);
  return static_cast<int>(magnitude % static_cast<uint64_t>(modulus));
}

int st_strhash(const void* key, int modulus) {
  uint32_t h = 0;
  for (const signed char* s = static_cast<const signed char*>(key); *s != 0; ++s) {
    // Bytes are read as signed, so those above 127 subtract from the hash, and the sum wraps
    // modulo 2^32. The text "ab" gives 97 * 997 + 98 = 96807, which is bin 7 of 11.
    h = h * 997 + static_cast<uint32_t>(static_cast<int32_t>(*s));
  }
  // |INT32_MIN| exists as an unsigned value, so every hash maps to a bin.
  const uint32_t magnitude = static_cast<int32_t>(h) < 0 ? 0 - h : h;
  return static_cast<int>(magnitude % static_cast<uint32_t>(modulus));
}

int st_ptrvalhash(const void* key, int modulus) {
  return static_cast<int>(static_cast<uint64_t>(as_word(key)) % static_cast<uint64_t>(modulus));
}
