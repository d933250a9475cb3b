/*
 * Stores words one character per level and walks them depth first. A path from the root spells a
 * prefix, and a node holds the word that ends there or null. Words belong to the trie once
 * inserted and are released with MMfree, while the nodes are released through their unique_ptr
 * links.
 */
#include "tabri/core/trace_executor/Trie.h"

#include <cstring>
#include <map>
#include <memory>

#include "korvu/core/utils/util.h"

struct Trie_TAG {
  std::map<char, std::unique_ptr<Trie_TAG>> children;
  char* word = nullptr;  // the word ending here
};

namespace {

// The flag and the word passed to the callbacks are those of the child, so they describe the
// prefix that c completes. With "a" and "ab" inserted, the calls are enter a at depth 0, enter b
// at depth 1, leave b, leave a. Either callback may be null.
void walk(const Trie_TAG* node, int depth, TrieEnterFn enter, TrieLeaveFn leave, void* data) {
  for (const auto& [c, child] : node->children) {
    if (enter != nullptr) enter(c, depth, child->word != nullptr, child->word, data);
    walk(child.get(), depth + 1, enter, leave, data);
    if (leave != nullptr) leave(c, depth, child->word != nullptr, child->word, data);
  }
}

// Frees only the words. It has to run before the root is deleted, since the nodes hold plain
// pointers that their destructor does not release.
void free_words(Trie_TAG* node) {
  if (node->word != nullptr) MMfree(node->word);
  for (auto& entry : node->children) free_words(entry.second.get());
}

}  // namespace

Trie_ptr Trie_create() {
  return new Trie_TAG;
}

// The word must be memory that MMfree can release, and the caller must not free it afterwards. An
// empty word runs no step of the loop and is kept at the root.
void Trie_insert(Trie_ptr self, char* word) {
  Trie_TAG* node = self;
  for (const char* p = word; *p != '\0'; ++p) {
    auto& child = node->children[*p];
    if (child == nullptr) child = std::make_unique<Trie_TAG>();
    node = child.get();
  }
  // An equal word inserted earlier is freed and the new pointer takes its place. Inserting the
  // very same pointer again must not free it, hence the second test.
  if (node->word != nullptr && node->word != word) MMfree(node->word);
  node->word = word;
}

bool Trie_contains(const Trie_ptr self, const char* word) {
  const Trie_TAG* node = self;
  for (const char* p = word; *p != '\0'; ++p) {
    auto it = node->children.find(*p);
    if (it == node->children.end()) return false;
    node = it->second.get();
  }
  // A path that exists only as the prefix of a longer word has a null word and does not count. The
  // root does not count either, so the empty word is reported as absent.
  return node != self && node->word != nullptr;
}

void Trie_callback_iterate(const Trie_ptr self, TrieEnterFn enter, TrieLeaveFn leave, void* data) {
  walk(self, 0, enter, leave, data);
}

void Trie_destroy(Trie_ptr self) {
  free_words(self);
  delete self;
}
