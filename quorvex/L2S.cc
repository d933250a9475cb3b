/*
 * Looks for a fair loop as a finite run: shadow latches hold a candidate state, the flag f records
 * a false property literal since that state, and its return is the bad state for a safety engine.
 * prove() builds the extended copy and the inner engine, so statistics and traces exist only after
 * it. The trace code relies on shadows following the order of the model's statevars, and on copied
 * variables keeping their indexes.
 */
#include "quorvex/L2S.h"

#include <unordered_map>

namespace quorvex {

L2S::L2S(const std::string& name, const Options& opts, Model* m, uint64_t idx)
    : inner_name(name),
      options(opts),
      model(m),
      prop_index(idx),
      search_bound_callback(nullptr),
      l2s_model(nullptr),
      inner(nullptr),
      save_input(0) {}

L2S::~L2S() {
  // The inner engine was given a pointer to l2s_model, which is destroyed only after this body has
  // run.
  delete inner;
}

bool L2S::initialize() {
  if (model->properties()[prop_index].get_kind() != Property::LIVENESS) return false;
  const int kind = options.l2s_kind;
  if (kind < 0 || kind > 2) return false;
  model->copy_to(l2s_model);
  shadows.clear();
  save_input = 0;
  Model& c = l2s_model;
  AigManager& m = *c.aigmgr();
  // The copy's counter starts at or above the model's next_var_index(), which is how the trace
  // code recognises added variables.
  auto fresh = [&c, &m]() { return m.aig_var(c.next_var_index()++); };
  // Taken by value, because add_aiger_latch below appends to the copy's statevars and only the
  // original latches get shadows.
  const std::vector<literal> latches = c.statevars();
  const literal p = c.properties()[prop_index].get_literal();
  literal bad = m.aig_true();
  if (kind == 0) {
    save_input = fresh();
    c.add_aiger_input(save_input);
    for (literal l : latches) {
      const literal s = fresh();
      shadows.push_back(s);
      c.add_aiger_latch(
          s, c.init_value(l),
          m.aig_or(m.aig_and(save_input, l), m.aig_and(AigManager::aig_not(save_input), s)));
    }
    // A save drops what f gathered earlier but still counts a false p in the saving step, which
    // belongs to the loop.
    const literal f = fresh();
    c.add_aiger_latch(
        f, m.aig_false(),
        m.aig_or(AigManager::aig_not(p), m.aig_and(AigManager::aig_not(save_input), f)));
    // Comparing next values finds the repeat one step early: with a save at step 1 and state 4
    // equal to state 1, bad holds at step 3 and the trace 0..3 loops back to 1.
    for (size_t i = 0; i < latches.size(); ++i)
      bad = m.aig_and(bad, m.aig_iff(c.next_value(latches[i]), c.next_value(shadows[i])));
    bad = m.aig_and(bad, c.next_value(f));
  } else {
    // Here a shadow is its own reset and next value, so it starts free and never changes: the loop
    // state is guessed at the start.
    for (size_t i = 0; i < latches.size(); ++i) {
      const literal s = fresh();
      shadows.push_back(s);
      c.add_aiger_latch(s, s, s);
    }
    literal eq = m.aig_true();
    for (size_t i = 0; i < latches.size(); ++i)
      eq = m.aig_and(eq, m.aig_iff(latches[i], shadows[i]));
    const literal q = fresh();
    c.add_aiger_latch(q, m.aig_false(), m.aig_or(eq, q));
    const literal f = fresh();
    c.add_aiger_latch(f, m.aig_false(),
                      m.aig_or(m.aig_and(AigManager::aig_not(p), m.aig_or(eq, q)), f));
    if (kind == 1) {
      for (size_t i = 0; i < latches.size(); ++i)
        bad = m.aig_and(bad, m.aig_iff(c.next_value(latches[i]), shadows[i]));
      bad = m.aig_and(bad, c.next_value(f));
    } else {
      // This compares current values, so the last step of the trace is already the repeated state.
      bad = m.aig_and(eq, f);
    }
  }
  c.add_aiger_property(AigManager::aig_not(bad), Property::SAFETY);
  delete inner;
  inner = nullptr;
  inner = Prover::get(inner_name, options, &c, c.properties().size() - 1);
  if (!inner) throw error("unknown algorithm `" + inner_name + "'");
  return true;
}

int L2S::prove() {
  if (!initialize()) return 2;
  return inner->prove();
}

Stats L2S::get_stats() {
  return inner ? inner->get_stats() : Stats();
}

int L2S::get_counterexample_trace(Rows* out) {
  Rows t;
  if (!inner || inner->get_counterexample_trace(&t) != -1 || t.empty()) return -2;
  const std::vector<literal>& latches = model->statevars();
  AigManager& src = *model->aigmgr();
  // The saved state, read off the shadows in the last step.
  std::unordered_map<int, size_t> shadow_of;
  for (size_t j = 0; j < shadows.size(); ++j) shadow_of[aig_var_index(shadows[j])] = j;
  std::vector<literal> saved(shadows.size(), 0);
  for (literal l : t.back()) {
    auto it = shadow_of.find(aig_var_index(l));
    if (it != shadow_of.end())
      saved[it->second] = src.aig_var(aig_var_index(latches[it->second])) ^ (l & 1);
  }
  std::unordered_map<int, size_t> latch_of;
  for (size_t j = 0; j < latches.size(); ++j) latch_of[aig_var_index(latches[j])] = j;
  const int kind = options.l2s_kind;
  const int limit = model->next_var_index();
  int r = -2;
  Rows lasso;
  for (size_t k = 0; k < t.size(); ++k) {
    const std::vector<literal>& step = t[k];
    if (kind == 0) {
      // Later saves overwrite the shadows, so with saves at steps 1 and 3 the loop starts at 3.
      for (literal l : step)
        if (aig_var_index(l) == aig_var_index(save_input) && !aig_sign(l)) r = int(k);
    } else if (r == -2) {
      // The loop starts at the first step whose listed latches all agree with the saved state;
      // latches the step leaves out do not count against it.
      bool match = true;
      for (literal l : step) {
        auto it = latch_of.find(aig_var_index(l));
        if (it == latch_of.end()) continue;
        const literal z = saved[it->second];
        if (z == 0 || aig_var_index(z) != aig_var_index(l) || aig_sign(z) != aig_sign(l))
          match = false;
      }
      if (match) r = int(k);
    }
    lasso.emplace_back();
    for (literal l : step)
      if (aig_var_index(l) < limit) lasso.back().push_back(src.aig_var(aig_var_index(l)) ^ (l & 1));
  }
  // Drop the repeated state, so that the last remaining step leads back to step r.
  if (kind == 2) lasso.pop_back();
  // Without a save step the shadows still hold the initial state: the lasso
  // closes back to step 0.
  if (kind == 0 && r == -2) r = 0;
  if (r == -2) return r;
  // A lifted trace may leave out latches of the loop's first state that the
  // shadows pin down (a latch without a fixed initial value, at step 0):
  // without them the lasso need not close. The shadows of the last step hold
  // that state unless the state is saved in the last step itself.
  if (kind != 0 || size_t(r) + 1 < t.size()) {
    std::vector<bool> given(latches.size(), false);
    for (literal l : lasso[size_t(r)]) {
      auto it = latch_of.find(aig_var_index(l));
      if (it != latch_of.end()) given[it->second] = true;
    }
    for (size_t j = 0; j < latches.size(); ++j)
      if (!given[j] && saved[j] != 0) lasso[size_t(r)].push_back(saved[j]);
  }
  out->insert(out->end(), lasso.begin(), lasso.end());
  return r;
}

}  // namespace quorvex
