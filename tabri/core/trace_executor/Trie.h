// A character tree of words, walked depth first; the generator writes its
// decision trees from it.
#ifndef TABRI_CORE_TRACE_EXECUTOR_TRIE_H
#define TABRI_CORE_TRACE_EXECUTOR_TRIE_H

typedef struct Trie_TAG* Trie_ptr;

// character, depth (0 for the root's children), whether a word ends here,
// that word, and the data given to the walk.
typedef void (*TrieEnterFn)(char c, int depth, bool is_word, const char* word, void* data);
typedef void (*TrieLeaveFn)(char c, int depth, bool is_word, const char* word, void* data);

Trie_ptr Trie_create();
// The trie keeps the word itself (it frees it at destruction).
void Trie_insert(Trie_ptr self, char* word);
bool Trie_contains(const Trie_ptr self, const char* word);
// Every node but the root: enter before its children, leave after them;
// children in character order.
void Trie_callback_iterate(const Trie_ptr self, TrieEnterFn enter, TrieLeaveFn leave, void* data);
void Trie_destroy(Trie_ptr self);

#endif
