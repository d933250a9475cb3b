// Three-valued logic, a cycle-based simulator of a model over any value
// domain, and ternary simulation from the initial states with all inputs
// undetermined, which finds constant latches and a cycle of abstract states.
#ifndef QUORVEX_TERNARYSIM_H
#define QUORVEX_TERNARYSIM_H

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "quorvex/AigManager.h"
#include "quorvex/Model.h"

namespace quorvex {

namespace xbool {

// The numbers are fixed: ValInfo packs them into 7 bits.
enum value : uint32_t { F = 0, T = 1, X = 2 };

class ValueMgr {
 public:
  typedef value value_type;
  value_type initial() const { return X; }
  value_type true_value() const { return T; }
  void mk_not(value_type& out, const value_type& a) const { out = a == X ? X : value(1 - a); }
  void mk_and(value_type& out, const value_type& a, const value_type& b) const {
    if (a == F || b == F)
      out = F;
    else if (a == T && b == T)
      out = T;
    else
      out = X;
  }
};

}  // namespace xbool

// Simulates a model cycle by cycle, evaluating its AND nodes in id order
// (a topological order) over the values of the manager M. The model's AIG
// must not gain AND nodes afterwards: those would never be evaluated.
template <class M>
class GenModelSim {
 public:
  typedef typename M::value_type value_type;

  GenModelSim(Model* m, const M& value_mgr)
      : model(m), ands(m->aigmgr()->and_nodes()), mgr(value_mgr) {
    values.assign(size_t(m->aigmgr()->next_id()), mgr.initial());
  }

  // Latch values as given, inputs at the manager's initial value.
  void init(const std::vector<value_type>& latches) {
    init(latches, std::vector<value_type>(model->inputs().size(), mgr.initial()), false);
  }

  // With use_init every latch then takes the value of its initial-value
  // literal, evaluated over the seeded values.
  void init(const std::vector<value_type>& latches, const std::vector<value_type>& inputs,
            bool use_init) {
    state.clear();
    at(aig_id(model->aigmgr()->aig_true())) = mgr.true_value();
    const std::vector<literal>& sv = model->statevars();
    for (size_t i = 0; i < latches.size(); ++i) {
      at(aig_id(sv[i])) = latches[i];
      state.push_back(latches[i]);
    }
    write_inputs(inputs);
    for (literal a : ands) eval_and(a);
    if (!use_init) return;
    for (size_t i = 0; i < sv.size(); ++i) lit_value(model->init_value(sv[i]), state[i]);
    write_state();
  }

  void step(const std::vector<value_type>& inputs) {
    at(aig_id(model->aigmgr()->aig_true())) = mgr.true_value();
    write_state();
    write_inputs(inputs);
    for (literal a : ands) eval_and(a);
    // All next values first, so that a next-state function reading another
    // latch directly sees its old value.
    const std::vector<literal>& sv = model->statevars();
    for (size_t i = 0; i < sv.size(); ++i) lit_value(model->next_value(sv[i]), state[i]);
    write_state();
  }

  void eval_and(literal a) {
    const Aig_* n = aig_node(a);
    lit_value(n->left, lhs_val);
    lit_value(n->right, rhs_val);
    mgr.mk_and(at(n->id), lhs_val, rhs_val);
  }

  static std::string state2str(const std::vector<xbool::value>& s) {
    std::string r;
    r.reserve(s.size());
    for (xbool::value v : s) r += v == xbool::F ? '0' : v == xbool::T ? '1' : 'x';
    return r;
  }

  Model* model;
  std::vector<value_type> state;
  std::vector<value_type> values;
  std::vector<literal> ands;
  M mgr;
  value_type lhs_val;
  value_type rhs_val;

 private:
  // Nodes created after construction read as the default value.
  value_type& at(uint64_t id) {
    if (id >= values.size()) values.resize(size_t(id + 1), value_type());
    return values[size_t(id)];
  }
  void lit_value(literal l, value_type& out) {
    const value_type& v = at(aig_id(l));
    if (aig_sign(l))
      mgr.mk_not(out, v);
    else
      out = v;
  }
  void write_state() {
    const std::vector<literal>& sv = model->statevars();
    for (size_t i = 0; i < state.size(); ++i) at(aig_id(sv[i])) = state[i];
  }
  void write_inputs(const std::vector<value_type>& inputs) {
    const std::vector<literal>& in = model->inputs();
    for (size_t i = 0; i < inputs.size(); ++i) at(aig_id(in[i])) = inputs[i];
  }
};

class TSim {
 public:
  struct ValInfo {
    uint8_t val : 7;
    uint8_t x_seen : 1;
  };
  typedef std::vector<xbool::value> State;

  TSim(Model* m, int verbosity);

  void simulate(int widening);
  int get_cycle_start() const { return cycle_start; }
  // Sets to X every position where state and prev differ; returns how many.
  int abstract_cur_state(State& state, const State& prev) const;
  // The constant a latch always had (never X), else 0.
  literal is_const(literal latch) const;
  bool is_concrete(literal latch) const;
  // Per latch, its value in every state when it changed but was never X;
  // an empty list for every other latch.
  void extract_concrete_states(std::vector<std::vector<bool>>* out) const;
  // An over-approximation of the reached states over the model's latches,
  // with constant latches and those of subst tied to their literals.
  literal get_reached(const AigMap* subst) const;

  const std::vector<State>& get_states() const { return states; }

 private:
  void print_state(size_t pos) const;

  Model* model;
  int verbosity;
  std::vector<State> states;
  std::unordered_map<literal, ValInfo> latch_info;
  int cycle_start;
};

}  // namespace quorvex

#endif
