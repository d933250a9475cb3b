// The grown stacks of the generated parsers. A parser frees a stack it grew
// on its own return paths only, and a syntax error in a batch run leaves
// the parser by an exception: the grammars take their stacks from here
// (YYMALLOC and YYFREE), and each reader runs its parse inside a
// ParserStackScope, which frees whatever the parse left when it ends.
#ifndef KORVU_CORE_PARSER_PARSERSTACK_H
#define KORVU_CORE_PARSER_PARSERSTACK_H

#include <cstddef>
#include <vector>

void* parser_stack_alloc(size_t bytes);
void parser_stack_free(void* block);

// Scopes nest (a model's PSL properties are parsed inside its parse); the
// innermost one keeps the stacks allocated while it lives.
class ParserStackScope {
 public:
  ParserStackScope();
  ~ParserStackScope();
  ParserStackScope(const ParserStackScope&) = delete;
  ParserStackScope& operator=(const ParserStackScope&) = delete;

 private:
  friend void* parser_stack_alloc(size_t bytes);
  friend void parser_stack_free(void* block);
  ParserStackScope* outer_;
  std::vector<void*> blocks_;
};

#endif
