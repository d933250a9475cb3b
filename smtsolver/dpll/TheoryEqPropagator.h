// Carries the equalities one theory solver derives to the other solvers.
// While held (the manager holds it while the solvers backtrack) or while
// earlier equalities still wait, new ones queue as copies, so every solver
// receives them in arrival order and only after all have backtracked.
#ifndef SMTSOLVER_DPLL_THEORYEQPROPAGATOR_H
#define SMTSOLVER_DPLL_THEORYEQPROPAGATOR_H

#include <utility>
#include <vector>

namespace brox {

class TheoryEq;
class TheorySolver;

class TheoryEqPropagator {
 public:
  TheoryEqPropagator() = default;
  TheoryEqPropagator(const TheoryEqPropagator&) = delete;
  TheoryEqPropagator& operator=(const TheoryEqPropagator&) = delete;
  ~TheoryEqPropagator();

  void subscribe(TheorySolver* s) { subscribers.push_back(s); }
  void unsubscribe(TheorySolver* s);
  // Delivers (or queues a copy of) an equality to every subscriber but its
  // origin; the caller keeps `eq`. False when a subscriber refused it.
  bool propagate(TheorySolver* origin, TheoryEq* eq);
  void hold() { held = true; }
  // Delivers the queue; false when any subscriber refused an equality.
  bool flush();

  const std::vector<TheorySolver*>& get_subscribers() const { return subscribers; }
  bool is_held() const { return held; }
  size_t queued() const { return queue.size(); }

 private:
  std::vector<TheorySolver*> subscribers;
  std::vector<std::pair<TheorySolver*, TheoryEq*>> queue;
  bool held = false;
};

}  // namespace brox

#endif
