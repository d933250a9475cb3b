#include "korvu/core/utils/UStringMgr.h"

#include <cstdint>
#include <cstring>
#include <string>

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/utils/util.h"

namespace {
// The table starts at 511 buckets and doubles once it holds two records per bucket
// on average: checks create fresh names (tableau variables, instances) by
// the hundred thousand in one run, and fixed buckets made every lookup a
// walk of hundreds of string comparisons.
constexpr size_t kFirstBuckets = 511;
// A block is one link cell followed by the records carved from it.
constexpr int kBlockCells = 1023;
}  // namespace

struct UStringMgr_TAG {
  long records;
  long block_bytes;
  string_ptr blocks;
  string_ptr free_list;
  string_ptr* buckets;
  size_t bucket_count;
};

void init_string(KorvuEnv_ptr env) {
  KorvuEnv_set_value(env, ENV_STRING_MGR, UStringMgr_create());
}

void quit_string(KorvuEnv_ptr env) {
  UStringMgr_destroy(static_cast<UStringMgr_ptr>(KorvuEnv_remove_value(env, ENV_STRING_MGR)));
}

UStringMgr_ptr UStringMgr_create() {
  UStringMgr_ptr self = ALLOC(UStringMgr_TAG, 1);
  self->records = 0;
  self->block_bytes = 0;
  self->blocks = nullptr;
  self->free_list = nullptr;
  self->bucket_count = kFirstBuckets;
  self->buckets = ALLOC(string_ptr, self->bucket_count);
  for (size_t i = 0; i < self->bucket_count; ++i) self->buckets[i] = nullptr;
  return self;
}

void UStringMgr_destroy(UStringMgr_ptr self) {
  for (size_t i = 0; i < self->bucket_count; ++i) {
    for (string_ptr s = self->buckets[i]; s != nullptr; s = s->link) MMfree(s->text);
  }
  MMfree(self->buckets);
  string_ptr block = self->blocks;
  while (block != nullptr) {
    string_ptr previous = block->link;
    MMfree(block);
    block = previous;
  }
  MMfree(self);
}

// FNV-1a: every character counts, however long the text.
static uint32_t string_hash(const char* text) {
  uint32_t h = 2166136261u;
  for (const char* p = text; *p != '\0'; ++p) {
    h = (h ^ static_cast<unsigned char>(*p)) * 16777619u;
  }
  return h;
}

// Relinks every record into twice as many buckets; records stay where they
// are, so interned pointers keep their identity.
static void grow_buckets(UStringMgr_ptr self) {
  const size_t count = 2 * self->bucket_count + 1;
  string_ptr* buckets = ALLOC(string_ptr, count);
  for (size_t i = 0; i < count; ++i) buckets[i] = nullptr;
  for (size_t i = 0; i < self->bucket_count; ++i) {
    string_ptr next;
    for (string_ptr s = self->buckets[i]; s != nullptr; s = next) {
      next = s->link;
      string_ptr* bucket = &buckets[string_hash(s->text) % count];
      s->link = *bucket;
      *bucket = s;
    }
  }
  MMfree(self->buckets);
  self->buckets = buckets;
  self->bucket_count = count;
}

static string_ptr string_alloc(UStringMgr_ptr self) {
  if (self->free_list == nullptr) {
    string_ptr block = ALLOC(string_TAG, kBlockCells);
    self->block_bytes += static_cast<long>(sizeof(string_TAG)) * kBlockCells;
    block->link = self->blocks;
    self->blocks = block;
    for (int i = 1; i < kBlockCells - 1; ++i) block[i].link = &block[i + 1];
    block[kBlockCells - 1].link = nullptr;
    self->free_list = &block[1];
  }
  string_ptr s = self->free_list;
  self->free_list = s->link;
  ++self->records;
  return s;
}

string_ptr UStringMgr_find_string(UStringMgr_ptr self, const char* text) {
  const uint32_t hash = string_hash(text);
  for (string_ptr s = self->buckets[hash % self->bucket_count]; s != nullptr; s = s->link) {
    if (strcmp(s->text, text) == 0) return s;
  }
  if (static_cast<size_t>(self->records) >= 2 * self->bucket_count) grow_buckets(self);
  string_ptr* bucket = &self->buckets[hash % self->bucket_count];
  string_ptr s = string_alloc(self);
  s->text = util_strsav(text);
  s->link = *bucket;
  *bucket = s;
  return s;
}

char* UStringMgr_get_string_text(string_ptr str) {
  return str->text;
}

static bool is_unescaped_quote(const char* text, size_t i) {
  return text[i] == '"' && (i == 0 || text[i - 1] != '\\');
}

string_ptr UStringMgr_escape_string_for_atom(UStringMgr_ptr self, const char* text) {
  size_t len = strlen(text);
  const char* first_quote = strchr(text, '"');
  size_t first = first_quote == nullptr ? len : static_cast<size_t>(first_quote - text);
  size_t last = first;
  for (size_t i = len; i-- > first + 1;) {
    if (is_unescaped_quote(text, i)) {
      last = i;
      break;
    }
  }
  if (first == len || last == first) return UStringMgr_find_string(self, text);

  std::string escaped;
  escaped.reserve(len + 8);
  for (size_t i = 0; i < len; ++i) {
    if (i > first && i < last && is_unescaped_quote(text, i)) escaped.push_back('\\');
    escaped.push_back(text[i]);
  }
  return UStringMgr_find_string(self, escaped.c_str());
}
