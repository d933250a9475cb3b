/*
 * Owns heap copies of the pushed steps: a pop undoes and destroys them back to the newest null
 * marker, while the destructor destroys without undoing.
 */
#include "smtsolver/preprocessing/RewriteStack.h"

namespace brox {

RewriteStack::~RewriteStack() {
  for (RewriteStep* s : entries) {
    if (s != nullptr) s->destroy();
  }
}

void RewriteStack::push_rewrite(const RewriteStep& step) {
  entries.reserve(entries.size() + 1);
  entries.push_back(step.new_copy());
}

void RewriteStack::pop_backtrack_point() {
  while (!entries.empty()) {
    RewriteStep* s = entries.back();
    entries.pop_back();
    if (s == nullptr) return;
    s->undo();
    s->destroy();
  }
}

}  // namespace brox
