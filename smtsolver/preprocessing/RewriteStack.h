// The record of every term preprocessing removed from the asserted formulas:
// one step per removal, backtrack markers between the levels. A pop undoes
// the steps of the newest level in the components that made them; the model
// store replays the steps to give removed terms their values.
#ifndef SMTSOLVER_PREPROCESSING_REWRITESTACK_H
#define SMTSOLVER_PREPROCESSING_REWRITESTACK_H

#include <cstddef>
#include <vector>

#include "smtsolver/terms/TermBank.h"

namespace brox {

class RewriteStep {
 public:
  virtual ~RewriteStep() = default;
  // Reverses, in the component that made the step, what went with the
  // removal; called once, right before destroy(), when a pop removes it.
  virtual void undo() = 0;
  virtual const Term_* src() const = 0;
  virtual const Term_* dst() const = 0;
  // A heap copy, owned by whoever asked for it.
  virtual RewriteStep* new_copy() const = 0;
  virtual void destroy() { delete this; }
  virtual bool is_adhoc() const = 0;
  virtual bool is_active() const { return true; }
};

class RewriteStack {
 public:
  using Entries = std::vector<RewriteStep*>;  // null entries are markers

  class iterator {
   public:
    iterator(const Entries* entries, size_t index) : entries(entries), index(index) {
      adjust();
      set_cur();
    }
    void adjust() {
      while (index < entries->size() && (*entries)[index] == nullptr) ++index;
    }
    void set_cur() { cur = index < entries->size() ? (*entries)[index] : nullptr; }
    iterator& operator++() {
      ++index;
      adjust();
      set_cur();
      return *this;
    }
    iterator operator++(int) {
      iterator before = *this;
      ++*this;
      return before;
    }
    RewriteStep* operator*() const { return cur; }
    bool operator==(const iterator& other) const {
      return entries == other.entries && index == other.index;
    }

   private:
    const Entries* entries;
    size_t index;
    RewriteStep* cur = nullptr;
  };

  RewriteStack() = default;
  ~RewriteStack();
  RewriteStack(const RewriteStack&) = delete;
  RewriteStack& operator=(const RewriteStack&) = delete;

  // Stores a copy of the step; the caller keeps its own object.
  void push_rewrite(const RewriteStep& step);
  void push_backtrack_point() { entries.push_back(nullptr); }
  // Undoes and destroys the steps after the newest marker, newest first, and
  // removes the marker; without one, empties the stack.
  void pop_backtrack_point();

  iterator begin() const { return iterator(&entries, 0); }
  iterator end() const { return iterator(&entries, entries.size()); }
  size_t size() const { return entries.size(); }

 private:
  Entries entries;
};

}  // namespace brox

#endif
