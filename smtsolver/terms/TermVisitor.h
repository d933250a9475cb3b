// The one walk over terms: depth-first without recursion, a callback before
// and after each term's arguments, and two mark bits per term identifier so
// that shared subterms are handled once. Clearing touches only the terms the
// walk marked, so one mark vector can serve walk after walk.
#ifndef SMTSOLVER_TERMS_TERMVISITOR_H
#define SMTSOLVER_TERMS_TERMVISITOR_H

#include <algorithm>
#include <cstdint>
#include <vector>

#include "smtsolver/terms/TermBank.h"

namespace brox {

enum VisitResult : uint32_t { STOP = 0, SKIP = 1, PROCEED = 2 };

template <class Callback>
class TermVisitor {
 public:
  TermVisitor(Callback& callback, bool visit_once, std::vector<bool>* external_marks = nullptr)
      : callback(callback),
        visit_once(visit_once),
        marks(external_marks != nullptr ? external_marks : &own_marks) {}
  TermVisitor(const TermVisitor&) = delete;
  TermVisitor& operator=(const TermVisitor&) = delete;

  void visit(const Term_* root, bool clear) {
    try {
      walk(root);
    } catch (...) {
      if (clear) clear_marks();
      throw;
    }
    if (clear) clear_marks();
  }

 private:
  bool bit(uint64_t pos) const { return pos < marks->size() && (*marks)[pos]; }
  bool done(const Term_* t) const { return bit(2 * t->get_id()); }
  bool open(const Term_* t) const { return bit(2 * t->get_id() + 1); }
  void set(uint64_t pos, bool value) {
    if (pos >= marks->size()) {
      if (!value) return;
      marks->resize(std::max<uint64_t>(2 * marks->size(), (pos | 1) + 1), false);
    }
    (*marks)[pos] = value;
  }

  void walk(const Term_* root) {
    std::vector<const Term_*> stack{root};
    while (!stack.empty()) {
      const Term_* t = stack.back();
      if (visit_once && done(t)) {
        stack.pop_back();
        continue;
      }
      if (!open(t)) {
        const VisitResult r = callback.visit(t, true);
        set(2 * t->get_id() + 1, true);
        touched.push_back(t);
        if (r == STOP) return;
        if (r == PROCEED) {
          bool pushed = false;
          const uint64_t arity = t->get_arity();
          for (uint64_t i = 0; i < arity; ++i) {
            const Term_* c = t->get_child(i);
            if (visit_once && done(c)) continue;
            stack.push_back(c);
            pushed = true;
          }
          if (pushed) continue;
        }
      }
      stack.pop_back();
      const VisitResult r = callback.visit(t, false);
      if (visit_once) {
        set(2 * t->get_id(), true);
      } else {
        set(2 * t->get_id() + 1, false);
      }
      if (r == STOP) return;
    }
  }

  void clear_marks() {
    for (const Term_* t : touched) {
      set(2 * t->get_id(), false);
      set(2 * t->get_id() + 1, false);
    }
    touched.clear();
  }

  Callback& callback;
  bool visit_once;
  std::vector<bool> own_marks;
  std::vector<bool>* marks;
  std::vector<const Term_*> touched;
};

// Marks kept from walk to walk for a solver that walks every atom it is told
// or that is retracted: a walk clears only what it marked, while fresh marks
// cost the size of the whole term bank, which grows with the run. A walk
// begun inside another (whose marks are still set) gets marks of its own.
class ReusedTermMarks {
 public:
  template <class Callback>
  void visit(Callback& callback, const Term_* root) {
    TermVisitor<Callback> walker(callback, true, walking ? nullptr : &marks);
    if (walking) {
      walker.visit(root, true);
      return;
    }
    walking = true;
    struct Done {
      bool& walking;
      ~Done() { walking = false; }
    } done{walking};
    walker.visit(root, true);
  }

 private:
  std::vector<bool> marks;
  bool walking = false;
};

}  // namespace brox

#endif
