/*
 * Implements the id counter, hash table, stack and node set that the SBMC code builds on. The
 * counter lives in the environment under a fixed key, so it is shared by whatever runs in that
 * environment. Table and stack start at the same capacity and double when full; the table relies
 * on at least one slot staying empty, because that is what ends a search. The set is a thin layer
 * over the associative map.
 */
#include "korvu/core/bmc/sbmc/sbmcStructs.h"

#include <algorithm>
#include <cstdlib>

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/opt/opt.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/Logger.h"
#include "korvu/core/utils/util.h"

namespace {

constexpr const char* kUniqueIdKey = "esbmcuid";
constexpr uint32_t kInitialCapacity = 127;

// Growth goes through the checked allocator: running out of memory is
// reported by it, never left as a null table to write through.
template <class T>
T* zeroed(size_t n) {
  T* block = ALLOC(T, n);
  std::fill_n(block, n, T{});
  return block;
}

// Stored two higher than its value, so that a stored value is never null.
void store_id(KorvuEnv_ptr env, int id) {
  KorvuEnv_set_or_replace_value(env, kUniqueIdKey,
                                reinterpret_cast<void*>(static_cast<intptr_t>(id) + 2));
}

// Logs at verbosity levels above 1 and is silent otherwise.
void log_if(KorvuEnv_ptr env, const char* text) {
  auto opts = node_env_options(env);
  if (!opt_verbose_level_gt(opts, 1)) return;
  Logger_log(node_env_logger(env), "%s", text);
}

uint32_t home(node_ptr key, uint32_t capacity) {
  return static_cast<uint32_t>(reinterpret_cast<uint64_t>(key) % capacity);
}

// Linear probing: returns the slot holding the key or, failing that, the empty slot where it
// belongs. The search wraps at the end, so with capacity 127 slot 126 is followed by slot 0. It
// terminates because insertion never fills the last empty slot.
uint32_t probe(const Bmc_Hash_Entry* slots, uint32_t capacity, node_ptr key) {
  uint32_t i = home(key, capacity);
  while (slots[i].key != nullptr && slots[i].key != key) i = (i + 1) % capacity;
  return i;
}

}  // namespace

void SBmc_Init(KorvuEnv_ptr env) {
  log_if(env, "Initializing the SBMC package... \n");
  sbmc_reset_unique_id(env);
  log_if(env, "Done \n");
}

void SBmc_Quit(KorvuEnv_ptr env) {
  log_if(env, "Resetting the SBMC module...\n");
  sbmc_reset_unique_id(env);
  log_if(env, "Done \n");
}

// The value -1 means that no id has been handed out: the first increment yields 0.
void sbmc_reset_unique_id(KorvuEnv_ptr env) {
  store_id(env, -1);
}

void sbmc_increment_unique_id(KorvuEnv_ptr env) {
  store_id(env, sbmc_get_unique_id(env) + 1);
}

int sbmc_get_unique_id(KorvuEnv_ptr env) {
  // A read before any reset installs the starting value, so the counter also works when SBmc_Init
  // has not run.
  if (!KorvuEnv_has_value(env, kUniqueIdKey)) store_id(env, -1);
  return static_cast<int>(reinterpret_cast<intptr_t>(KorvuEnv_get_value(env, kUniqueIdKey))) - 2;
}

Bmc_Hash Bmc_Hash_new_htable(KorvuEnv_ptr env) {
  auto table = ALLOC(Bmc_Hash_TAG, 1);
  table->capacity = kInitialCapacity;
  table->count = 0;
  // The zero fill matters: a null key is what marks a slot as empty.
  table->slots = static_cast<Bmc_Hash_Entry*>(calloc(kInitialCapacity, sizeof(Bmc_Hash_Entry)));
  if (table->slots == nullptr) {
    FREE(table);
    ErrorMgr_internal_error(node_env_error_mgr(env), "Bmc_Hash_new_htable: Out of Memory\n");
  }
  return table;
}

// The first value of a key wins; inserting the key again changes nothing. After growing, the loop
// starts over, because the slot found before belongs to the old table.
void Bmc_Hash_insert(Bmc_Hash table, node_ptr key, int value) {
  for (;;) {
    const uint32_t i = probe(table->slots, table->capacity, key);
    if (table->slots[i].key == key) return;
    // The integer division gives 0 as long as count + 1 is below the capacity. With 127 slots the
    // 126th key still fits (126 / 127 = 0), while the 127th (127 / 127 = 1) makes the table grow
    // to 254.
    if ((table->count + 1) / table->capacity == 0) {
      table->slots[i] = {key, value};
      ++table->count;
      return;
    }
    // The insertion would fill the last empty slot: grow first.
    const uint32_t old_capacity = table->capacity;
    Bmc_Hash_Entry* old = table->slots;
    table->capacity = old_capacity * 2;
    table->slots = zeroed<Bmc_Hash_Entry>(table->capacity);
    for (uint32_t j = old_capacity; j-- > 0;) {
      if (old[j].key == nullptr) continue;
      // Entries are probed afresh, since a home slot depends on the capacity.
      table->slots[probe(table->slots, table->capacity, old[j].key)] = old[j];
    }
    free(old);
  }
}

// As -1 reports absence, it should not be stored as a value; other negative values can be told
// apart from it.
int Bmc_Hash_find(Bmc_Hash table, node_ptr key) {
  const uint32_t i = probe(table->slots, table->capacity, key);
  return table->slots[i].key == key ? table->slots[i].value : -1;
}

unsigned Bmc_Hash_size(Bmc_Hash table) {
  return table->count;
}

void Bmc_Hash_delete_table(Bmc_Hash table) {
  free(table->slots);
  FREE(table);
}

Bmc_Stack Bmc_Stack_new_stack(KorvuEnv_ptr env) {
  auto stack = ALLOC(Bmc_Stack_TAG, 1);
  stack->capacity = kInitialCapacity;
  stack->size = 0;
  stack->items = static_cast<node_ptr*>(calloc(kInitialCapacity, sizeof(node_ptr)));
  if (stack->items == nullptr) {
    FREE(stack);
    ErrorMgr_internal_error(node_env_error_mgr(env), "Bmc_Stack_new_stack: Out of Memory");
  }
  return stack;
}

// Growing moves the items to a new block, so pointers into the old one do not survive a push.
void Bmc_Stack_push(Bmc_Stack stack, node_ptr item) {
  if (stack->size == stack->capacity) {
    node_ptr* items = zeroed<node_ptr>(stack->capacity * 2);
    for (uint32_t i = 0; i < stack->size; ++i) items[i] = stack->items[i];
    free(stack->items);
    stack->items = items;
    stack->capacity *= 2;
  }
  stack->items[stack->size++] = item;
}

// The stack must not be empty: size is unsigned and is decremented without a test. The same
// precondition holds for Bmc_Stack_top.
node_ptr Bmc_Stack_pop(Bmc_Stack stack) {
  return stack->items[--stack->size];
}
node_ptr Bmc_Stack_top(Bmc_Stack stack) {
  return stack->items[stack->size - 1];
}
unsigned Bmc_Stack_size(Bmc_Stack stack) {
  return stack->size;
}

void Bmc_Stack_delete(Bmc_Stack stack) {
  free(stack->items);
  FREE(stack);
}

hash_ptr sbmc_set_create() {
  return new_assoc();
}
void sbmc_set_destroy(hash_ptr set) {
  if (set != nullptr) free_assoc(set);
}
void sbmc_set_insert(hash_ptr set, node_ptr node) {
  // The 1 is just a non-null marker, because the membership test takes null to mean absent.
  insert_assoc(set, node, reinterpret_cast<node_ptr>(1));
}
bool sbmc_set_is_in(hash_ptr set, node_ptr node) {
  return find_assoc(set, node) != nullptr;
}
