// Records, backtrackably, whether each atom of the asserted formulas occurs
// only positively, only negatively or both ways.
#ifndef SMTSOLVER_PREPROCESSING_POLARITYCHECKER_H
#define SMTSOLVER_PREPROCESSING_POLARITYCHECKER_H

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "smtsolver/foundation/Exception.h"
#include "smtsolver/foundation/Hashtable.h"
#include "smtsolver/terms/TermBank.h"

namespace brox {

class TermManager;

enum Polarity { POL_NONE = 0, POL_NEGATIVE = 1, POL_POSITIVE = 2, POL_BOTH = 3 };

class PolarityChecker {
 public:
  class error : public Exception {
   public:
    explicit error(const std::string& msg) : Exception(msg, true) {}
  };

  // Kinds: 0 a backtrack point, 1 a first entry, 2 positive widened to both,
  // 3 negative widened to both.
  struct UndoFrame {
    int32_t kind;
    const Term_* term;
  };

  explicit PolarityChecker(TermManager* mgr) : mgr(mgr) {}

  void set_enabled(bool e) { is_enabled = e; }
  bool enabled() const { return is_enabled; }
  void add_formula(const Term_* f);
  void add_literal(const Term_* atom, bool negated);
  Polarity operator()(const Term_* t) const;
  void push_backtrack_point() { trail.push_back({0, nullptr}); }
  // Undoes the frames back to the newest backtrack point; with none, every
  // frame (the earliest ones included).
  void pop_backtrack_point();

 private:
  Polarity update_polarity(const Term_* t, Polarity p);

  TermManager* mgr;
  hsh::HashMap<const Term_*, Polarity> polarities;
  bool is_enabled = true;
  std::vector<UndoFrame> trail;
  std::vector<std::pair<const Term_*, Polarity>> work;
};

}  // namespace brox

#endif
