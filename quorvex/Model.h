// The sequential circuit the engines work on: inputs, latches with initial
// values and next-state functions, an invariant constraint and properties,
// all literals of one AIG manager owned by the model.
#ifndef QUORVEX_MODEL_H
#define QUORVEX_MODEL_H

#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "quorvex/AigManager.h"
#include "quorvex/Property.h"

namespace quorvex {

struct aiger;
class Options;

// The four lookup containers are keyed by literal exactly as given, with no sign stripping here.
// ModelUnroll therefore passes plain literals to the is_* tests and puts the sign back on the
// result.
class Model {
 public:
  struct Latch {
    literal init_value;  // the latch itself when it has no fixed initial value
    literal next_value;
  };

  explicit Model(const Options* opts);
  ~Model();
  Model(const Model&) = delete;
  Model& operator=(const Model&) = delete;

  AigManager* aigmgr() const { return manager_; }
  const Options* options() const { return options_; }
  const std::vector<literal>& inputs() const { return inputs_; }
  const std::vector<literal>& statevars() const { return statevars_; }
  const std::vector<Property>& properties() const { return properties_; }
  std::vector<Property>& properties() { return properties_; }
  literal constraint() const { return constraint_; }
  // Returned by reference so that callers can draw indices from the model's own counter.
  // ModelUnroll increments it for each new input copy made in the shared manager, which keeps
  // several unrollers from handing out the same variable.
  int32_t& next_var_index() { return next_var_index_; }
  int32_t aiger_maxvar() const { return aiger_maxvar_; }

  // Membership in next_of_ is the whole test, so a latch counts as a state variable only once it
  // has an entry there. The mirror test for next-state variables uses cur_of_.
  bool is_statevar(literal l) const { return next_of_.count(l) != 0; }
  bool is_inputvar(literal l) const { return input_set_.count(l) != 0; }
  bool is_nextstatevar(literal l) const { return cur_of_.count(l) != 0; }
  literal init_value(literal l) const;
  literal next_value(literal l) const;
  literal next(literal l) const;
  literal cur(literal v) const;
  literal init_formula(literal l);

  void add_aiger_input(literal l);
  void add_aiger_latch(literal l, literal init, literal next);
  void add_aiger_property(literal l, Property::kind k);
  void add_aiger_constraint(literal l);
  // Replaces the whole constraint without conjoining anything. ParamBMCIC3 uses it to put back a
  // literal it saved earlier.
  void set_aiger_constraint(literal l) { constraint_ = l; }

  bool init_from_aiger(aiger* a);
  bool init_from_aiger(const std::string& path);
  literal multi_fairness_degeneralisation(std::vector<std::pair<literal, literal>>& pairs,
                                          int mode);

  literal init_relation() const;
  literal trans_relation() const;

  void copy_to(Model& target) const;
  void transfer_to(Model& target);

  void debug_dump(bool brief) const;
  void debug_dump_aiger() const;

 private:
  literal equiv(literal a, literal b) const;
  literal disj(literal a, literal b) const;
  // Uses the counter's current value and then advances it: with next_var_index_ at 10, the result
  // is variable 10 and the next call gets 11.
  literal fresh_var() { return manager_->aig_var(next_var_index_++); }
  void clear_contents();

  AigManager* manager_;
  const Options* options_;
  std::vector<literal> inputs_;
  std::vector<literal> statevars_;
  std::vector<Property> properties_;
  std::unordered_map<literal, Latch> latches_;
  std::unordered_map<literal, literal> next_of_;
  std::unordered_map<literal, literal> cur_of_;
  std::unordered_set<literal> input_set_;
  literal constraint_;
  int32_t next_var_index_;
  int32_t aiger_maxvar_;
};

}  // namespace quorvex

#endif
