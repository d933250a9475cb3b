/*
 * Runs a model on the values 0, 1 and X with all inputs at X, and keeps the list of abstract
 * states it passes through. simulate() must come first: it resets and fills the state list and a
 * per-latch summary, which the query methods then read. The run ends when a state repeats, when
 * every latch is X, or when the model has no latches. Widening can shorten a long run at the cost
 * of precision. get_reached() turns the collected states into a formula in the model's own AIG
 * manager.
 */
#include "quorvex/TernarySim.h"

#include <cstdio>
#include <unordered_set>

namespace quorvex {

namespace {

// Keys are positions in the list of states; hashing and equality look at the
// states themselves, so no state is copied into the index.
struct StateIdx_hash_eq {
  // Points at the live list, so positions stay valid when the vector reallocates, but a state must
  // not change once its position is indexed.
  const std::vector<TSim::State>* states;

  size_t operator()(size_t pos) const {
    uint64_t h = 0;
    // Base 5 keeps latch order significant: (T, X) hashes to 1 * 5 + 2 = 7, (X, T) to 11.
    for (xbool::value v : (*states)[pos]) h = h * 5 + v;
    return size_t(h);
  }
  bool operator()(size_t a, size_t b) const { return (*states)[a] == (*states)[b]; }
};

typedef std::unordered_set<size_t, StateIdx_hash_eq, StateIdx_hash_eq> StateIndex;

}  // namespace

TSim::TSim(Model* m, int verb) : model(m), verbosity(verb), cycle_start(-1) {}

void TSim::print_state(size_t pos) const {
  std::printf("tsim: reached state %zu: %s\n", pos,
              GenModelSim<xbool::ValueMgr>::state2str(states[pos]).c_str());
}

void TSim::simulate(int widening) {
  states.clear();
  latch_info.clear();
  const std::vector<literal>& sv = model->statevars();
  const AigManager& mgr = *model->aigmgr();
  const std::vector<xbool::value> inputs(model->inputs().size(), xbool::X);

  State init;
  for (literal s : sv) {
    // An initial value that is not a constant literal starts as X.
    const literal iv = model->init_value(s);
    const xbool::value v = iv == mgr.aig_true()    ? xbool::T
                           : iv == mgr.aig_false() ? xbool::F
                                                   : xbool::X;
    init.push_back(v);
    latch_info[s] = ValInfo{uint8_t(v), uint8_t(v == xbool::X)};
  }
  states.push_back(init);
  StateIndex index(16, StateIdx_hash_eq{&states}, StateIdx_hash_eq{&states});
  index.max_load_factor(1.0);
  index.insert(0);
  GenModelSim<xbool::ValueMgr> sim(model, xbool::ValueMgr());
  sim.init(states[0]);
  if (verbosity >= 3) print_state(0);

  cycle_start = -1;
  bool widened = false;
  bool all_x = false;
  for (int d = 1;; ++d) {
    states.emplace_back();
    sim.step(inputs);
    if (sv.empty()) {
      all_x = true;
      break;
    }
    const size_t pos = states.size() - 1;
    // This reference holds for the whole iteration because the list grows only at the top of the
    // loop.
    State& s = states.back();
    bool every_x = true;
    for (size_t i = 0; i < sv.size(); ++i) {
      const xbool::value v = sim.state[i];
      s.push_back(v);
      every_x = every_x && v == xbool::X;
      // val X with x_seen 0 means the latch took both 0 and 1 but was not seen as X: values 0, 0,
      // 1 leave val at F, F, X.
      ValInfo& info = latch_info[sv[i]];
      if (info.x_seen) continue;
      if (v == xbool::X) {
        info.val = xbool::X;
        info.x_seen = 1;
      } else if (v != info.val) {
        info.val = xbool::X;
      }
    }
    if (every_x) {
      all_x = true;
      break;
    }
    if (verbosity >= 3) print_state(pos);
    auto it = index.find(pos);
    if (it != index.end()) {
      // After widening, a repeat ends the run but leaves cycle_start at -1.
      if (!widened) cycle_start = int(*it);
      break;
    }
    // With widening 25 the first attempt is at step 30; 0 turns it off.
    if (widening >= 1 && d > widening && d % 10 == 0 &&
        abstract_cur_state(s, states[pos - 1]) > 0) {
      widened = true;
      // The simulator must continue from the widened state, which may itself already be listed,
      // hence the second lookup before inserting.
      sim.init(s);
      if (index.find(pos) != index.end()) break;
    }
    index.insert(pos);
  }
  if (all_x && verbosity) std::printf("tsim: reached all X state\n");
  if (verbosity) {
    std::printf("tsim: performed %zu steps\n", states.size());
    if (cycle_start >= 0) std::printf("tsim: found cycle from %d\n", cycle_start);
  }
}

// For example, 01x against 00x becomes 0xx and returns 1.
int TSim::abstract_cur_state(State& state, const State& prev) const {
  int changed = 0;
  for (size_t i = 0; i < model->statevars().size(); ++i) {
    if (state[i] == prev[i]) continue;
    state[i] = xbool::X;
    ++changed;
  }
  return changed;
}

literal TSim::is_const(literal latch) const {
  auto it = latch_info.find(latch);
  if (it == latch_info.end() || it->second.x_seen) return 0;
  if (it->second.val == xbool::T) return model->aigmgr()->aig_true();
  if (it->second.val == xbool::F) return model->aigmgr()->aig_false();
  return 0;
}

bool TSim::is_concrete(literal latch) const {
  auto it = latch_info.find(latch);
  return it != latch_info.end() && !it->second.x_seen;
}

void TSim::extract_concrete_states(std::vector<std::vector<bool>>* out) const {
  out->clear();
  for (literal s : model->statevars()) {
    // Added before the filter, so entry i belongs to state variable i even when it stays empty.
    out->emplace_back();
    auto it = latch_info.find(s);
    if (it == latch_info.end() || it->second.x_seen || it->second.val != xbool::X) continue;
    const size_t i = out->size() - 1;
    for (const State& st : states) out->back().push_back(st[i] != xbool::F);
  }
}

literal TSim::get_reached(const AigMap* subst) const {
  AigManager& m = *model->aigmgr();
  const std::vector<literal>& sv = model->statevars();
  std::vector<bool> fixed(sv.size());
  literal fixed_formula = m.aig_true();
  bool any_free = false;
  for (size_t i = 0; i < sv.size(); ++i) {
    literal to = is_const(sv[i]);
    // A constant found by simulation takes precedence over an entry in subst.
    if (!to && subst) {
      auto it = subst->find(sv[i]);
      if (it != subst->end()) to = it->second;
    }
    fixed[i] = to != 0;
    any_free = any_free || !to;
    if (to) fixed_formula = m.aig_and(fixed_formula, m.aig_iff(sv[i], to));
  }
  // With no states the disjunction below would be false, so only the ties are returned.
  if (!any_free || states.empty()) return fixed_formula;
  literal reached = m.aig_false();
  for (const State& st : states) {
    literal cube = m.aig_true();
    for (size_t i = 0; i < sv.size(); ++i) {
      // X adds no constraint: 1x0 gives s0 and not s2, and an all-X state makes the disjunction
      // true.
      if (fixed[i] || st[i] == xbool::X) continue;
      cube = m.aig_and(cube, st[i] == xbool::T ? sv[i] : AigManager::aig_not(sv[i]));
    }
    reached = m.aig_or(reached, cube);
  }
  return m.aig_and(fixed_formula, reached);
}

}  // namespace quorvex
