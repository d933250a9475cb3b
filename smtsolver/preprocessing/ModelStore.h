// Every model value the solver reports after a satisfiable check. The search
// yields truth values of the atoms it saw and theory values of their terms;
// the asserted formulas were rewritten before the search, so the store loads
// those values as constraints into a congruence-closure engine of its own,
// replays the rewrite stack backwards to give removed terms values, evaluates
// terms bottom-up under that engine, and gives concrete or abstract values to
// whatever is still open. Values are computed on demand and cached.
#ifndef SMTSOLVER_PREPROCESSING_MODELSTORE_H
#define SMTSOLVER_PREPROCESSING_MODELSTORE_H

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "smtsolver/foundation/Exception.h"
#include "smtsolver/foundation/Hashtable.h"
#include "smtsolver/foundation/QNumber.h"
#include "smtsolver/operations/StdTermSimplifier.h"
#include "smtsolver/preprocessing/AdHocCalculators.h"
#include "smtsolver/terms/SymbolTag.h"
#include "smtsolver/terms/TermBank.h"

namespace brox {

class DpllSolver;
class FreeCoder;
class Logger;
class PolarityChecker;
class RewriteStack;
class TermManager;
class TermNormalizer;
class TerminationTest;
class TheoryManager;
namespace euf {
class Solver;
}
namespace modelimpl {
class ModelRootSelector;
}

// The order of an array value's writes. Printed models put the write at the
// index whose symbol has the smallest id outermost. The store keeps the
// opposite order: a chain of writes at ever newer indices then grows one
// write at the top, each array's value a suffix of the next one's, where
// the printed order would rebuild the whole chain for every array.
enum class ArrayOrder { printed, store };

// An array value (writes at value indices over a constant array of a value)
// in its one canonical form for `order`: one write per index, none of the
// constant's own element; elements that are arrays in theirs.
// Two equal array values are then one term, as other values are, which the
// congruence over the function tables of the model relies on.
// With `canonical`, the canonical array values met are recorded there and
// known ones returned at once; the set holds values of one order only.
const Term_* canonical_array_value(TermManager* mgr, const Term_* value,
                                   hsh::HashSet<const Term_*>* canonical = nullptr,
                                   ArrayOrder order = ArrayOrder::printed);

struct ArrayChainEnd {
  const Term_* bottom;
  size_t writes;
};

class ModelStore {
 public:
  class error : public Exception {
   public:
    explicit error(const std::string& msg) : Exception(msg, true) {}
  };

  struct ModelData {
    const Term_* first;
    const Term_* second;  // may be null
    bool flag;
  };

  class ModelIterator {
   public:
    ModelIterator(ModelStore* store, size_t pos) : store(store), pos(pos) {}
    ModelIterator& operator++() {
      ++pos;
      return *this;
    }
    bool operator==(const ModelIterator& o) const { return pos == o.pos; }
    const std::pair<const Term_*, const Term_*>& operator*();

   private:
    ModelStore* store;
    size_t pos;
    std::pair<const Term_*, const Term_*> current{nullptr, nullptr};
  };

  // None of the services is owned; the theory manager is null for a store
  // that only answers the atoms the search saw.
  ModelStore(TermManager* mgr, RewriteStack* rewrites, FreeCoder* free_coder, DpllSolver* dpll,
             TheoryManager* theory, PolarityChecker* polarity, TermNormalizer* normalizer);
  ModelStore(const ModelStore&) = delete;
  ModelStore& operator=(const ModelStore&) = delete;
  ~ModelStore();

  size_t refcount = 1;

  void set_termination_test(const TerminationTest* t) { termination_test = t; }
  void set_logger(Logger* l);
  Logger& log(int32_t level);

  void add_formula(const Term_* f) { formulas.push_back(f); }
  void compute();
  void compute_full();
  // Gives the sources of the recorded rewrite steps their values, last step
  // first, each after the steps whose sources its replacement holds.
  void apply_rewrite_records(int32_t& counter);
  void apply_rewrite_record(const ModelData& rec, int32_t& counter);
  void apply_adhoc_record(const Term_* proxy, const Term_* d, int32_t& counter);
  const Term_* get_value(const Term_* t);
  ModelIterator begin();
  ModelIterator end();
  bool debug_check();
  void test_init_aux_structures();
  void init_aux_structures();
  void register_ad_hoc_rules();
  // The store owns the calculator; a tag takes one calculator only.
  void register_ad_hoc_rule(SymbolTag::tag tag,
                            std::unique_ptr<adhoccalculator::AdHocCalculator> calc);
  // A debugging hook with nothing to print: the engine's classes stay
  // internal to the store.
  void dump_congruence_classes() const {}
  void dump_congruence_classes(std::ostream&) const {}
  void find_terminals();
  void init_iter_terminals();
  int32_t get_state() const { return state; }

  // ---- evaluation and value assignment ----
  const Term_* get_normalized(const Term_* t, bool normalize);
  bool add_model_constraint(const Term_* atom, bool positive);
  bool unmergeable_terms(const Term_* a, const Term_* b);
  // Whether the model constraints so far leave atom free to take polarity
  // positive; the engine is left as it was.
  bool admits(const Term_* atom, bool positive);
  bool is_good_model_value(const Term_* t) const;
  const Term_* assign_free_constants(const Term_* t, int32_t* counter);
  int32_t set_abstract_model_value(const Term_* t, int32_t counter, bool distinct);
  const Term_* get_abstract_model_value(const Term_* t);
  const Term_* make_number(const QNumber& q, const DataType* sort);

  // Value calculators record the values of Boolean witnesses here.
  void set_model_value(const Term_* t, const Term_* v) { set_value(t, v); }

  TermManager* get_manager() const { return manager; }
  euf::Solver* get_engine() const { return engine; }

 private:
  // While the array values wait on their cells: whether t's class holds a
  // waiting array, and whether t reads an array of such a class.
  bool in_waiting_class(const Term_* t);
  bool reads_waiting_array(const Term_* t);
  // Appends the terminals of the roots that out does not hold yet, in
  // first-visit order. With `with_reads`, array reads of non-array elements
  // count as terminals too.
  void collect_terminals(const TermList& roots, bool with_ite, bool non_bool_only, TermList& out,
                         bool with_reads = false);
  bool is_terminal(const Term_* t, bool with_ite) const;
  const Term_* anchor(const Term_* u);
  // The value of a Boolean constant is read by the evaluation: setting one
  // voids the values it found.
  void set_value(const Term_* t, const Term_* v) {
    values[t] = v;
    if (is_bool_constant(t)) norm_cache_valid = false;
  }
  // Runs the engine over what was told to it, which may merge classes.
  void check_engine();
  void anchor_cells(const Term_* array_value);
  // Gives the cells of `value` (the value of `array`) that read `array` at
  // their own index values of their own, unless a step in `steps` (the
  // replacements by source, null for an ad-hoc one) values their class;
  // whether there was one.
  bool value_self_reads(const Term_* array, const Term_* value,
                        const hsh::HashMap<const Term_*, TermList>& steps, int32_t& counter);
  const Term_* normalized_array_value(const Term_* array_value);
  // A value as handed out: an array value in the printed order.
  const Term_* printed_value(const Term_* v);
  // The classes of `reps` whose values the rewrite steps or the array
  // values give: every member is the source of a step, the source
  // evaluated, an application of an uninterpreted function over an array,
  // or an application over such a class or over a Boolean source (through
  // Boolean connectives), which congruence joins to its value once the
  // steps are replayed and the arrays valued. Valued before, such a class
  // takes an abstract value that a step's value or an equal application's
  // then contradicts.
  hsh::HashSet<const Term_*> step_valued_classes(const TermList& reps,
                                                 const hsh::HashSet<const Term_*>& sources) const;
  // Whether `m`, a member of the class of `applied_sources` (the sources
  // there that are applications), is one of them evaluated.
  bool is_source_image(const Term_* m, const TermList& applied_sources) const;
  bool is_over_array(const Term_* m) const;
  const Term_* normalized_cells(const Term_* array_value);
  const Term_* default_value(const DataType* sort);
  bool is_bool_constant(const Term_* t) const;

  TermManager* manager;
  FreeCoder* free_coder;
  RewriteStack* rewrites;
  DpllSolver* dpll;
  TheoryManager* theory;
  PolarityChecker* polarity;
  TermNormalizer* normalizer;
  const TerminationTest* termination_test = nullptr;
  Logger* logger;
  bool owns_logger = true;
  euf::Solver* engine = nullptr;
  modelimpl::ModelRootSelector* root_selector = nullptr;
  int32_t state = 0;
  // Made by the first value query: most answers are never asked for one,
  // and building the rule tables costs more than a small check.
  std::unique_ptr<StdTermSimplifier> simplifier;
  TermList formulas;
  TermList formula_terminals;
  TermList theory_terminals;
  std::vector<int32_t> atom_vars;
  TermList iter_terms;
  hsh::HashMap<const Term_*, const Term_*> values;
  hsh::HashMap<const DataType*, const Term_*> abstract_values;
  std::vector<ModelData> model_data;
  std::vector<ModelData> rewrite_records;
  // While the theory's array values wait on cells, the array steps whose
  // source holds such a value and whose replacement has none yet wait too.
  const hsh::HashSet<const Term_*>* waiting_arrays = nullptr;
  std::vector<ModelData> deferred_steps;
  TermList worklist;
  TermList args;
  // Values found by `get_normalized`, by class representative, kept across
  // calls while valid; made under this simplifier and switch.
  hsh::HashMap<const Term_*, const Term_*> norm_cache;
  bool norm_cache_valid = false;
  bool normalizing = false;
  const TermSimplifier* norm_simplifier = nullptr;
  bool norm_simplify_enabled = false;
  // Array values already in canonical form, so that a write over one is
  // placed into its chain instead of the whole chain being rebuilt.
  hsh::HashSet<const Term_*> canonical_arrays;
  // Per write chain met while placing a write into a canonical chain: the
  // constant array at its bottom and its number of writes. A property of
  // the term alone, so kept for the store's life: one evaluation per class
  // walks the chains again, and walked afresh each time the values of a
  // long chain's arrays cost the square of its length.
  hsh::HashMap<const Term_*, ArrayChainEnd> chain_ends;
  // The printed form of the array values handed out, by their store form.
  hsh::HashMap<const Term_*, const Term_*> printed_arrays;
  // Free coding's value calculators, by the operator of the replaced term.
  std::vector<std::pair<SymbolTag::tag, std::unique_ptr<adhoccalculator::AdHocCalculator>>>
      calculators;
};

}  // namespace brox

#endif
