/*
 * Records each malloc'ed parser stack in the thread's innermost scope, if there is one, so that
 * ending the scope frees what the parser did not. Scopes link through outer_ and must end in
 * reverse order of creation.
 */
#include "korvu/core/parser/ParserStack.h"

#include <algorithm>
#include <cstdlib>

namespace {
// The parsers themselves are global, one parse of each at a time.
thread_local ParserStackScope* innermost = nullptr;
}  // namespace

ParserStackScope::ParserStackScope() : outer_(innermost) {
  innermost = this;
}

ParserStackScope::~ParserStackScope() {
  for (void* block : blocks_) std::free(block);
  innermost = outer_;
}

void* parser_stack_alloc(size_t bytes) {
  void* block = std::malloc(bytes);
  if (block != nullptr && innermost != nullptr) innermost->blocks_.push_back(block);
  return block;
}

void parser_stack_free(void* block) {
  if (block == nullptr) return;
  for (ParserStackScope* scope = innermost; scope != nullptr; scope = scope->outer_) {
    std::vector<void*>& blocks = scope->blocks_;
    auto it = std::find(blocks.begin(), blocks.end(), block);
    if (it == blocks.end()) continue;
    // Forgotten here, so that the scope's destructor does not free it a second time.
    blocks.erase(it);
    break;
  }
  std::free(block);
}
