// The engine's working copy of the model under verification, loaded once
// from a transition system: which terms are current-state, next-state and
// input variables, how formulas move between the current and the next state,
// which theories the model uses (its feature bits) and its properties. Every
// term belongs to the term manager and is never freed here. Failures are
// exceptions: ModelManager::error for bad models and formulas, a plain
// brox::Exception for name clashes of new variables.
#ifndef IC3SMT_MODEL_MODELMANAGER_H
#define IC3SMT_MODEL_MODELMANAGER_H

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "ic3smt/model/Property.h"
#include "smtsolver/foundation/Exception.h"
#include "smtsolver/foundation/Hashtable.h"
#include "smtsolver/terms/TermBank.h"

namespace brox {
class DataType;
class TermManager;
}  // namespace brox

namespace brox::ic3 {

class TransitionSystem;

enum ModelFeature : uint32_t {
  FEAT_BOOL = 0x001,
  FEAT_LA = 0x002,
  FEAT_UF = 0x004,
  FEAT_BV = 0x008,
  FEAT_ARR = 0x010,
  FEAT_FUNCTIONAL = 0x020,
  FEAT_INT = 0x040,
  FEAT_REAL = 0x080,
  FEAT_NA = 0x100,
  FEAT_TRAN = 0x200,
};

class ModelManager {
 public:
  class error : public Exception {
   public:
    explicit error(const std::string& msg) : Exception(msg, true) {}
  };

  struct KLiveData {
    const Term_* counter = nullptr;
    const Term_* time_copy = nullptr;
    const Term_* bound_var = nullptr;
    const Term_* kzeno_bound = nullptr;
    const Term_* sample_var = nullptr;
    const Term_* time_set = nullptr;
    bool initialized = false;
  };

  using TermSet = hsh::HashSet<const Term_*>;

  explicit ModelManager(TermManager* tm);
  ~ModelManager();
  ModelManager(const ModelManager&) = delete;
  ModelManager& operator=(const ModelManager&) = delete;

  void init(const TransitionSystem& ts);

  TermManager* get_term_manager() const { return tm; }
  const Term_* init() const { return init_formula; }
  const Term_* trans() const { return trans_formula; }
  const TermList& statevars() const { return state_vars; }
  const TermList& nextstatevars() const { return next_state_vars; }
  const TermList& inputs() const { return input_vars; }
  const std::vector<Property>& properties() const { return props; }
  std::vector<Property>& properties() { return props; }
  // The system as it was loaded, before any transformation (functional form,
  // initial reset, ite removal): what a translated witness is a witness of.
  const Term_* loaded_init() const { return loaded.init; }
  const Term_* loaded_trans() const { return loaded.trans; }
  const Term_* loaded_property(size_t i) const {
    return i < loaded.props.size() ? loaded.props[i] : props[i].formula;
  }
  const TermList& loaded_statevars() const { return loaded.statevars; }
  const TermList& parameters() const { return params; }
  const TermList& initial_predicates() const { return predicates; }
  const Term_* get_kzeno_time_var() const { return kzeno_time_var; }
  const hsh::HashMap<const Term_*, TermSet>& diverging_var_predicates() const {
    return diverging_var_preds;
  }
  uint32_t get_features() const { return features; }
  bool is_functional() const { return functional; }
  // Every variable of the loaded model is Boolean.
  bool is_all_bool() const { return all_bool; }

  bool is_statevar(const Term_* t) const { return statevar_set.contains(t); }
  bool is_nextstatevar(const Term_* t) const { return cur_of.contains(t); }
  bool is_inputvar(const Term_* t) const { return inputvar_set.contains(t); }
  bool has_var(const Term_* t) const {
    return is_statevar(t) || is_nextstatevar(t) || is_inputvar(t);
  }
  bool has_var(const std::string& name) const;
  // The partner of a state variable; null for any other term.
  const Term_* next_var(const Term_* v) const;
  const Term_* cur_var(const Term_* v) const;
  // The term over the other copy of the state variables; memoised until the
  // variable tables change.
  const Term_* next(const Term_* t);
  const Term_* cur(const Term_* t);
  bool is_state_predicate(const Term_* t, bool inputs_allowed);
  bool is_input_predicate(const Term_* t);
  void check_good(const Term_* t, bool state_allowed, bool inputs_allowed, bool next_allowed);
  const Term_* get_property_premise() const;
  KLiveData get_klive_data(size_t prop_idx) const;
  uint32_t extract_features(const Term_* t);
  void get_init_uninterpreted_functions(TermList& out);
  void get_trans_uninterpreted_functions(TermList& out, bool with_properties);
  bool is_transcendental(const Symbol* s);
  const Symbol* get_sin_symbol() const;
  const Symbol* get_exp_symbol() const;
  const Symbol* get_ln_symbol() const;
  const Symbol* get_pi_symbol() const;
  const Symbol* get_cos_symbol() { return get_transcendental_sym("cos"); }
  const Symbol* get_tan_symbol() { return get_transcendental_sym("tan"); }
  // The term with every application of the declared cos and tan written
  // with the solver's own sine and pi; the term itself when the model has
  // no transcendental function.
  const Term_* with_solver_functions(const Term_* t);

  void add_state_var(const Term_* cur, const Term_* next);
  const Term_* new_state_var(const DataType* sort, const std::string& name);
  const Term_* new_state_var(const std::string& name);
  const Term_* new_state_var(const std::string& prefix, const Term_* t);
  const Term_* aux_var(const std::string& name, const DataType* sort);
  const Term_* aux_var(const std::string& prefix, const Term_* t);
  void add_input_var(const Term_* t);
  void add_init_constraint(const Term_* c);
  void add_trans_constraint(const Term_* c);
  void add_property(const Property& p);
  void set_kzeno_time_var(const Term_* t);
  void set_kzeno_bound(size_t prop_idx, const Term_* bound);

  // Transformations that reshape the model in place; each that adds
  // variables registers the builder that takes witnesses back.
  // Next-state-function form: every next-state variable equal to an input.
  void make_functional();
  // Term-level if-then-else replaced by fresh state variables.
  void remove_ites();
  // An artificial first step when the initial formula uses a theory.
  void add_initial_reset();
  // The property becomes a single Boolean state variable.
  void make_simple_property(size_t prop_idx);
  // The k-liveness encoding of a liveness property, once per property: a
  // real counter of the steps from a violating state; with kzeno, counted
  // are the samples of the time once it has passed a recorded time plus the
  // property's bound (a fresh bound variable unless fixed_bound). Throws
  // ModelManager::error on a bad index, a missing or ill-formed bound and a
  // second set-up.
  void setup_klive(size_t prop_idx, bool kzeno, bool fixed_bound);

  // Takes ownership; the newest builder runs first.
  void add_witness_builder(PropertyWitnessBuilder* b);
  void set_witness(size_t prop_idx, Property::status s, CubeList& witness, int32_t& loopback);

  std::string stats_str() const;
  // The current model as an annotated SMT-LIB 2 script into the named file
  // ("-": standard output); false when the file cannot be opened. Needs a
  // property.
  bool dump_smt2(const std::string& name) const;

 private:
  struct PredKey {
    const Term_* t;
    bool inputs;
    bool operator==(const PredKey&) const = default;
    uint64_t hash() const { return t->get_id() * 2 + (inputs ? 1 : 0); }
  };
  struct PredKeyHash {
    uint64_t operator()(const PredKey& k) const { return k.hash(); }
  };

  void collect_vars(const Term_* t, TermList& out);
  bool vars_in_sets(const Term_* t, const TermSet& a, const TermSet* b);
  const Term_* to_next(const Term_* t);
  const Term_* free_name_var(std::string& buffer, size_t end, const DataType* sort);
  const Symbol* get_transcendental_sym(const char* name);
  void collect_ufs(const Term_* t, TermList& out, std::vector<bool>& marks);

  TermManager* tm;
  struct {
    const Term_* init = nullptr;
    const Term_* trans = nullptr;
    TermList props;
    TermList statevars;
  } loaded;
  const Term_* init_formula = nullptr;
  const Term_* trans_formula = nullptr;
  bool functional = false;
  PropertyWitnessBuilder* witness_builders = nullptr;
  TermList state_vars;
  TermList next_state_vars;
  TermList input_vars;
  TermSet statevar_set;
  TermSet inputvar_set;
  TermSet nextvar_set;
  hsh::HashMap<const Term_*, const Term_*> next_of;
  hsh::HashMap<const Term_*, const Term_*> cur_of;
  std::vector<Property> props;
  bool all_bool = true;
  uint32_t features = FEAT_BOOL;
  hsh::HashMap<PredKey, bool, PredKeyHash> state_pred_cache;
  hsh::HashMap<const Term_*, const Term_*> next_cache;
  hsh::HashMap<const Term_*, const Term_*> cur_cache;
  uint64_t name_counter = 1;
  const Term_* reset_var = nullptr;
  const Term_* property_premise = nullptr;
  TermList params;
  TermList predicates;
  const Term_* kzeno_time_var = nullptr;
  std::vector<KLiveData> klive_data;
  hsh::HashMap<const Term_*, TermSet> diverging_var_preds;
  std::vector<bool> marks;
};

}  // namespace brox::ic3

#endif
