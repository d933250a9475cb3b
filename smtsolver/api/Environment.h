// One instance of the SMT solver: a copy of the configuration, a term manager
// (owned or shared), the preprocessing passes and the DPLL(T) engine. Formulas
// and backtrack points are recorded lazily and reach the engine at the next
// check. Every failure is an Environment::error; exceptions of the term
// manager, the engine and the termination test pass through unchanged.
// Terms, symbols and sorts handed out belong to the term manager.
#ifndef SMTSOLVER_API_ENVIRONMENT_H
#define SMTSOLVER_API_ENVIRONMENT_H

#include <cstdint>
#include <istream>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "smtsolver/dpll/CNFGenerator.h"
#include "smtsolver/dpll/DpllSolver.h"
#include "smtsolver/dpll/DpllTypes.h"
#include "smtsolver/dpll/TheoryLit.h"
#include "smtsolver/foundation/Configuration.h"
#include "smtsolver/foundation/Exception.h"
#include "smtsolver/foundation/Logger.h"
#include "smtsolver/preprocessing/ModelStore.h"
#include "smtsolver/terms/TermBank.h"

namespace brox {

class AllSatModelFoundHook;
class ModelFoundHook;
class ApiTracer;
class ConstraintEncoder;
class DataType;
class PolarityChecker;
class RewriteStack;
class StdTermSimplifier;
class Symbol;
class TermManager;
class TermNormalizer;
class NNFGenerator;
class FreeCoder;
class TerminationTest;
class TheoryManager;
class ToplevelPropagator;
class UnsatCoreStore;
class BooleanUnsatCoreExtractor;
namespace itp {
class AtomClassifier;
class AtomClassifierSink;
}  // namespace itp
namespace proof {
class Proof;
}
namespace dpll {
class ExternalDpllInterface;
}

class Environment {
 public:
  class error : public Exception {
   public:
    explicit error(const std::string& msg) : Exception(msg, true) {}
  };

  // Lets the caller of gc add roots (terms, symbols, sorts) to the ones the
  // environment keeps.
  class gc_hook {
   public:
    virtual ~gc_hook() = default;
    virtual void operator()(std::vector<const Term_*>&, std::vector<const Symbol*>&,
                            std::vector<const DataType*>&) {}
  };

  // The CNF converter's sink when interpolation or unsat cores are on: the
  // clause operations go to the interpolation-group sink when there is one,
  // else to the DPLL clause sink, and every clause of a user's formula is
  // also given to the unsat-core store when there is one. Owns only the
  // group sink.
  class ClassifierSink {
   public:
    ClassifierSink(DpllClauseSink* clause_sink, itp::AtomClassifierSink* group_sink,
                   UnsatCoreStore* core_store)
        : clause_sink(clause_sink), group_sink(group_sink), core_store(core_store) {}
    ~ClassifierSink();
    ClassifierSink(const ClassifierSink&) = delete;
    ClassifierSink& operator=(const ClassifierSink&) = delete;

    void begin_clause(bool b);
    void add_literal(const Term_* t, bool negated);
    int32_t create_label(const Term_* t);
    dpll::Clause* end_clause();

   private:
    DpllClauseSink* clause_sink;
    itp::AtomClassifierSink* group_sink;
    UnsatCoreStore* core_store;
  };

  // What the search has done so far: the CNF sink's counters, the engine's
  // and the theories' sections.
  struct stats {
    uint32_t cnf_variables = 0;
    uint32_t cnf_literals = 0;
    uint32_t cnf_clauses = 0;
    DpllStats dpll;
    std::vector<std::pair<std::string, std::vector<std::pair<std::string, std::string>>>> theory;
  };
  using StatList = std::vector<std::pair<std::string, std::string>>;

  // The configuration is copied. A shared term manager is never destroyed.
  Environment(const Configuration& config, TermManager* mgr, bool tracing);
  Environment(const Configuration& config, bool tracing);
  virtual ~Environment();
  Environment(const Environment&) = delete;
  Environment& operator=(const Environment&) = delete;

  virtual void assert_formula(const Term_* formula);
  // 1 sat, 0 unsat, -1 undetermined (solver disabled).
  virtual int check();
  // Every assignment of the important Boolean constants (of all Boolean
  // atoms when the list is empty) that extends to a model goes to the hook.
  // The number of models, -2 when nothing can be enumerated, -1 with the
  // solver disabled. The problem then answers unsat until the current
  // backtrack point is popped.
  virtual int allsat(const AllSatModelFoundHook* hook, const std::vector<const Term_*>& important);
  virtual void init();
  virtual void do_reset();
  // Whether gc may free terms: not while a tracer or another environment
  // (a shared term manager) may still point at them.
  virtual bool may_collect_terms() const { return owns_term_manager && tracer == nullptr; }
  // Models one check at a time, each handed to the hook and then excluded
  // by asserting that one of the terms differs from its value (a Boolean
  // term flips); until the hook declines or no model is left. The number of
  // models handed over. Needs "model_generation"; a non-Boolean term whose
  // value is not a built-in constant raises "bad model value for
  // diversifier: ".
  int diversify(const ModelFoundHook* hook, const std::vector<const Term_*>& terms);
  virtual void reset_model();
  virtual void reset_after_interrupted();

  void reset_assertions();
  // Not owned; may be null.
  void set_termination_test(const TerminationTest* t);
  // Lets an external SAT engine do the Boolean search from now on (not
  // owned; it must outlive the environment). Only with nothing asserted:
  // else "can't set external solver, assertion stack is not empty". The
  // engine is reset whenever the solver is rebuilt. A failure (such as proof
  // generation being on) leaves the internal engine in place.
  void set_external_solver(dpll::ExternalDpllInterface* engine);

  void declare_simple_type(const std::string& name);
  const DataType* get_simple_type(const std::string& name);
  const DataType* get_compound_type(const std::vector<const DataType*>& sorts);
  const Symbol* declare_function(const std::string& name, const DataType* sort);
  const Symbol* get_symbol(const std::string& name);

  void push_backtrack_point();
  void pop_backtrack_point();
  size_t num_backtrack_points() const;
  void get_asserted_formulas(std::vector<const Term_*>& out) const;
  // The formula after the normalisation and top-level propagation an
  // assertion would get, with the protected terms never substituted away.
  // Neither the assertion stack nor the engine is touched.
  const Term_* simplify(const Term_* formula, const std::vector<const Term_*>& protected_terms);

  // Rebuilds the solver from the recorded assertions; an owned term manager
  // without a tracer also frees every term that neither the assertions nor
  // `keep` (nor the hook's additions) need.
  virtual void gc(const hsh::HashSet<const Term_*>& keep, gc_hook& hook);
  void gc(const hsh::HashSet<const Term_*>& keep);

  stats get_raw_stats() const;
  static StatList get_stats(const stats& raw);
  StatList get_stats() const { return get_stats(get_raw_stats()); }
  static void print_stats(const StatList& list, std::ostream& out, const std::string& prefix);
  void print_stats(std::ostream& out, const std::string& prefix) const;

  int check_with_assumptions(const std::vector<TheoryLit>& assumptions);
  // The assumptions the last unsatisfiable check under assumptions needed,
  // as the caller gave them.
  std::vector<TheoryLit> get_unsat_assumptions();

  // The asserted formulas an unsatisfiable check needed, each once; raises
  // "unsat core generation not enabled" without "unsat_core_generation".
  // The store's failures come back as errors, never as an empty core.
  std::vector<const Term_*> get_unsat_core();
  // The same core walked in place: begin computes it on first use (and
  // tells the tracer), end only checks that cores are on.
  using unsat_core_iterator = hsh::HashSet<const Term_*>::const_iterator;
  unsat_core_iterator unsat_core_begin();
  unsat_core_iterator unsat_core_end();
  // Not owned; null removes it.
  void set_external_core_extractor(BooleanUnsatCoreExtractor* e);

  // Interpolation groups, with "interpolation" on (else "Interpolation not
  // enabled in this environment"). Every assertion goes to the group current
  // when it is asserted.
  int new_interpolation_group();
  // Raises "Invalid interpolation group" for an index that names no group.
  void set_interpolation_group(int group);
  // An interpolant of A = the formulas of the listed groups and B = the rest,
  // after an unsatisfiable check (else "the environment status is not
  // UNSAT"). The term belongs to the term manager.
  const Term_* get_interpolant(const std::vector<int>& a_groups);
  // Walks the theory lemmas the engine stored ("dpll.store_tlemmas"); each
  // reads as the disjunction, from false, of its literals' terms (literals
  // without a term are skipped).
  class theory_lemmas_iterator {
   public:
    theory_lemmas_iterator(Environment* env, size_t pos) : env(env), pos(pos) {}
    const Term_* operator*();
    theory_lemmas_iterator& operator++() {
      ++pos;
      cached = nullptr;
      return *this;
    }
    theory_lemmas_iterator operator++(int) {
      theory_lemmas_iterator old = *this;
      ++*this;
      return old;
    }
    bool operator==(const theory_lemmas_iterator& o) const { return pos == o.pos; }

   private:
    Environment* env;
    size_t pos;
    const Term_* cached = nullptr;
  };
  theory_lemmas_iterator theory_lemmas_begin() { return {this, 0}; }
  theory_lemmas_iterator theory_lemmas_end() { return {this, dpll->stored_theory_lemmas().size()}; }

  // The value of a term in the model of the last satisfiable check; raises
  // "model generation not enabled" when there is no model.
  const Term_* get_model_value(const Term_* t);
  // Computes the current model (raises like get_model_value without one).
  void compute_model();
  // The (term, value) pairs of the current model, computed on first use.
  ModelStore::ModelIterator model_begin();
  ModelStore::ModelIterator model_end();
  // The current model store or null; callers that keep it take a reference.
  ModelStore* get_model_store() const { return model_store; }

  // SMT-LIB 2 text in and out; the assertion stack is not touched. Reader
  // errors come back as Exception with the reader's text; symbols declared
  // before an error stay in the term manager.
  //
  // The one term of the text, true for none, the left-folded conjunction
  // (from true) of several.
  const Term_* from_smt2(std::istream& in);
  const Term_* from_smt2(const char* text);
  const Term_* from_smt2(const std::string& text);
  // The conjunction of a script's assertions (the one assertion itself).
  const Term_* from_smt2_script(std::istream& in);
  // Every annotated term of a script, once per (attribute without its
  // colon, value) pair, in increasing term id order.
  void from_smt2_script(std::istream& in, std::vector<const Term_*>& terms,
                        std::vector<std::pair<std::string, std::string>>& annotations);
  std::string to_smt2_string(const Term_* t);
  // Each term defined with its annotations; both lists have one entry per
  // pair, else "terms and annotations must have the same size".
  void to_smt2_script(std::ostream& out, const std::vector<const Term_*>& terms,
                      const std::vector<std::pair<std::string, std::string>>& annotations);
  void dump_assertion_stack(std::ostream& out);
  void dump_assertion_stack();
  // The conjunction of the asserted formulas as a script, into the file
  // (standard output for null); a file that cannot be opened gets nothing.
  void dump_assertion_stack_smtlib(const char* filename);

  // Written to a stream: the term as one SMT-LIB 2 expression.
  struct outsmt2term {
    const Environment* env;
    const Term_* term;
  };
  // Written to a stream: a whole script asserting the formula.
  struct outsmt2script {
    const Environment* env;
    const Term_* formula;
    std::string logic;
    bool use_defines;
  };
  friend std::ostream& operator<<(std::ostream& out, const outsmt2term& t);
  friend std::ostream& operator<<(std::ostream& out, const outsmt2script& s);

  void add_preferred_for_branching(const Term_* constant, lbool phase);
  void clear_preferred_for_branching();

  TermManager* get_term_manager() const { return term_manager; }
  DpllSolver* get_dpll() const { return dpll; }
  TheoryManager* get_theory_manager() const { return theory_manager; }
  Configuration& get_configuration() { return configuration; }
  Logger& get_logger() { return logger; }
  int get_status() const { return status; }
  bool was_interrupted() const { return interrupted; }

 protected:
  void construct(const Configuration& config, bool tracing);
  // The trace's stream and the tracer the options ask for.
  void open_trace_stream();
  void setup_tracer();
  void do_assert_stack();
  void forget_popped_feed_failure();
  void do_assert_formula(const Term_* formula, bool encode);
  void record_shared_atoms(const Term_* formula);
  void do_push_backtrack_point();
  void do_pop_backtrack_point();
  int32_t do_push_shallow_backtrack_point();
  int32_t do_pop_shallow_backtrack_point();
  const Term_* do_get_interpolant(const std::vector<int>& a_groups);
  // The interpolant of the engine's refutation, refusals under shallow
  // points included.
  const Term_* interpolant_of_refutation(const std::vector<int>& a_groups);
  // Repeats the last check in `refound`, over the fed assertions in their
  // groups; raises `refusal` when that check cannot be repeated or does not
  // answer unsat.
  void refind_refutation(const std::string& refusal);
  int32_t backtrack_level() const;
  int32_t assumption_restore_substituted(const Term_* t);
  // Feeds (x = substitute), or (x iff substitute), when top-level
  // propagation replaced x; the second form for every subterm of t.
  void restore_substituted(const Term_* x);
  void restore_substituted_subterms(const Term_* t);
  // The DPLL literal of an assumed atom (made when new, frozen, kept in the
  // model); appends the definitions that give it its asserted meaning.
  dpll::Lit assumption_literal(const Term_* atom, bool negative, TermList& definitions);
  // Appends the definitions that give an assumed atom its asserted meaning.
  void encode_assumption(const Term_* atom, TermList& definitions);
  void feed_definition(const Term_* def);
  // Gives an encoded formula to the polarity checker and the clausifier.
  void feed_encoded(const Term_* f);
  int run_check(const std::vector<dpll::Lit>& assumptions);
  // The model of the satisfiable search just ended, when models are asked for.
  void make_model_store();
  // Puts `sink` (owned from now on) in place of the clause sink, and the CNF
  // conversion over it; only before anything is encoded.
  void replace_clause_sink(DpllClauseSink* sink);
  void release_itp_proof();
  // Frees all the environment owns; the destructor's work, also run when a
  // constructor throws.
  void release();
  void make_preprocessing_normalizer();
  void restore_free_inputs(const Term_* t);
  // The number of interpolation groups and the current one, kept over a
  // rebuild of the engine.
  std::pair<int, int> save_groups() const;
  void restore_groups(std::pair<int, int> groups);
  // What every search assumes: the labels of open shallow points (false)
  // and the core store's labels.
  std::vector<dpll::Lit> check_assumptions() const;
  int do_check();

  Configuration configuration;
  Logger logger;
  TermManager* term_manager = nullptr;
  bool owns_term_manager = false;
  StdTermSimplifier* term_simplifier = nullptr;
  DpllSolver* dpll = nullptr;
  // Not owned; when set, `dpll` is the hook that drives it.
  dpll::ExternalDpllInterface* external_dpll = nullptr;
  TheoryManager* theory_manager = nullptr;
  int unsat_level = -1;
  const TerminationTest* termination_test = nullptr;
  RewriteStack* rewrite_stack = nullptr;
  ToplevelPropagator* toplevel_propagator = nullptr;
  TermNormalizer* preprocessing_normalizer = nullptr;
  NNFGenerator* nnf_generator = nullptr;
  FreeCoder* free_coder = nullptr;
  ConstraintEncoder* constraint_encoder = nullptr;
  PolarityChecker* polarity_checker = nullptr;
  DpllClauseSink* clause_sink = nullptr;
  CNFGenerator* cnf_converter = nullptr;
  // With "interpolation": the groups of clauses and atoms, the sink that
  // records them, the group of each assertion_stack entry (-1 for markers),
  // the group whose formula was false, and the refutation kept for the
  // interpolants of one unsatisfiable check (one reference).
  itp::AtomClassifier* atom_classifier = nullptr;
  ClassifierSink* classifier_sink = nullptr;
  std::vector<int> assertion_groups;
  int unsat_group = -1;
  proof::Proof* itp_proof = nullptr;
  // How the last check can be repeated: 0 not at all (enumerations), 1 as a
  // check, 2 as a check under `last_assumptions`.
  int last_check_form = 0;
  std::vector<TheoryLit> last_assumptions;
  // A solver of its own (sharing the term manager) that found the last
  // check's refutation again, because the engine's named what a pop had
  // retracted since; it gives the interpolants until the next check.
  Environment* refound = nullptr;
  ModelStore* model_store = nullptr;
  UnsatCoreStore* unsat_core_store = nullptr;
  std::vector<const Term_*> assertion_stack;
  size_t pushed_count = 0;
  // A formula that failed to feed leaves part of its encoding in the engine
  // and counts as fed: until a pop takes the stack below it (the entry at
  // `feed_failure_index`), every check fails with its message rather than
  // answer for a problem the engine does not hold. npos when none.
  size_t feed_failure_index = static_cast<size_t>(-1);
  std::string feed_failure;
  std::vector<const Term_*> shallow_labels;
  size_t next_label_index = 1;
  // The assumed atoms whose definitions were fed since the last pop.
  hsh::HashSet<const Term_*> encoded_assumptions;
  int status = -1;
  bool interrupted = false;
  // Owned; null when calls are not traced.
  ApiTracer* tracer = nullptr;
  // The trace's stream: owned unless it is the standard output.
  std::ostream* trace_stream = nullptr;
};

std::ostream& operator<<(std::ostream& out, const Environment::outsmt2term& t);
std::ostream& operator<<(std::ostream& out, const Environment::outsmt2script& s);

}  // namespace brox

#endif
