// The flat interface over environments. Every entry catches the solver's
// errors at its boundary and turns them into error values.
#include "smtsolver/api/quendle.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "smtsolver/api/Environment.h"
#include "smtsolver/api/TCCEnvironment.h"
#include "smtsolver/foundation/FileStream.h"
#include "smtsolver/api/ModelFoundHook.h"
#include "smtsolver/proofs/ProofManager.h"
#include "smtsolver/proofs/UnsatCoreStore.h"
#include "smtsolver/dpll/AllSatModelFoundHook.h"
#include "smtsolver/dpll/ExternalDpllInterface.h"
#include "smtsolver/existelim/BoolSimplifier.h"
#include "smtsolver/existelim/ExistElim.h"
#include "smtsolver/existelim/FormulaSimplifier.h"
#include "smtsolver/foundation/Subprocess.h"
#include "smtsolver/preprocessing/NNFGenerator.h"
#include "smtsolver/foundation/ConfigurationSetter.h"
#include "smtsolver/foundation/QNumber.h"
#include "smtsolver/foundation/TerminationTest.h"
#include "smtsolver/preprocessing/ModelStore.h"
#include "smtsolver/smtlib/SmtLib1Parser.h"
#include "smtsolver/smtlib/SmtLib2Parser.h"
#include "smtsolver/smtlib/SmtLibTermParser.h"
#include "smtsolver/terms/SmtLibTermPrinter.h"
#include "smtsolver/terms/Signature.h"
#include "smtsolver/terms/SubstitutionCallback.h"
#include "smtsolver/terms/TermManager.h"
#include "smtsolver/terms/TermVisitor.h"
#include "smtsolver/terms/TypeUniverse.h"

#ifndef TESK_SOURCE_REVISION
#define TESK_SOURCE_REVISION "000000000000"
#endif

namespace {

using brox::DataType;
using brox::Symbol;
using brox::Term_;

class CConfigurationSetter : public brox::ConfigurationSetter {
 public:
  ~CConfigurationSetter() override = default;
};

// The object behind a brox_config handle. The setter collects options and the configuration
// receives them when make_env calls update_config, so an option set through brox_set_option
// changes the setter first. initialize_options runs in the constructor, before any function of the
// interface can set or load an option on the new object.
struct CConfig {
  CConfig() { setter.initialize_options(); }
  brox::Configuration configuration;
  CConfigurationSetter setter;
};

// Bridges the caller's termination callback to the solver. A request to stop travels as an
// exception and not as a return value: the operator either throws or returns false. With no
// callback installed it returns false at once, so installing a null callback switches the test
// off.
class CTerminationTest : public brox::TerminationTest {
 public:
  bool operator()() const override {
    if (callback != nullptr && callback(user_data) != 0) throw terminated();
    return false;
  }
  brox_termination_callback callback = nullptr;
  // Handed back to the callback unchanged; nothing here reads or frees it.
  void* user_data = nullptr;
};

// The environment's side of a caller's SAT engine: solver calls become
// calls of the caller's functions, nonzero results become errors.
class CExternalDpllInterface : public brox::dpll::ExternalDpllInterface {
 public:
  // What a brox_dpll_callback handle points to. The sink receives the engine's events, and reply
  // holds the literals of an answer. The engine gets a bare pointer into reply, so such a pointer
  // holds only until the next callback that refills the vector.
  struct CallbackRecord {
    brox::dpll::DpllCallbackEvents* sink = nullptr;
    std::vector<int32_t> reply;
  };

  bool add_clause(const int32_t* clause, bool flag, bool in_callback) override {
    engine->add_clause(engine, clause, flag ? 1 : 0, in_callback ? 1 : 0);
    return true;
  }
  // Translates the engine's answer: 1 is satisfiable, -1 becomes an exception, and 0 is
  // unsatisfiable with an optional conflict that is read up to its 0 terminator. If out points to
  // 3, -5, 0, then 3 and -5 are appended to conflict. Null means that no conflict is given, and
  // out is preset to null so that an engine which leaves it alone is read that way. The array is
  // only read here, not freed.
  bool solve(const int32_t* assumptions, std::vector<int32_t>& conflict) override {
    int* out = nullptr;
    const int r = engine->solve(engine, assumptions, &out);
    if (r == 1) return true;
    if (r == -1) throw brox::Exception("external SAT solver returned unknown");
    if (r == 0 && out != nullptr) {
      for (const int* p = out; *p != 0; ++p) conflict.push_back(*p);
    }
    return false;
  }
  // Moves the engine's scale to the solver's: 1 (true) stays 1, 0 (false) becomes -1, and every
  // other result becomes 0. The engine's 0 and the 0 returned here therefore mean different
  // things.
  int model_value(int32_t var) override {
    const int r = engine->model_value(engine, var);
    return r == 1 ? 1 : r == 0 ? -1 : 0;
  }
  void set_decision_var(int32_t var, bool yes) override {
    check(engine->set_decision_var(engine, var, yes ? 1 : 0), "set_decision_var");
  }
  void set_frozen(int32_t var, bool yes) override {
    check(engine->set_frozen(engine, var, yes ? 1 : 0), "set_frozen");
  }
  int new_var(bool decision, bool frozen) override {
    return engine->new_var(engine, decision ? 1 : 0, frozen ? 1 : 0);
  }
  void enqueue_assignment(int32_t lit) override {
    check(engine->enqueue_assignment(engine, lit), "enqueue_assignment");
  }
  void remove_clauses_containing(int32_t var) override {
    check(engine->remove_clauses_containing(engine, var), "remove_clauses_containing");
  }
  void reset_interface() override { check(engine->reset(engine), "reset"); }
  // The sink is stored before the record is handed to the engine, so an engine that calls back
  // from within set_callback already finds it. The engine keeps the address of the callback
  // member, which stays put because this object is itself a member of CEnv, and that lives on the
  // heap.
  void set_callback_sink(brox::dpll::DpllCallbackEvents* sink) override {
    callback.sink = sink;
    check(engine->set_callback(engine, brox_dpll_callback{&callback}), "set_callback");
  }

  // Borrowed from the caller and not deleted here. It must be set before the solver uses this
  // object, since the methods call through it directly; brox_set_external_dpll_engine keeps that
  // order.
  brox_external_dpll_interface* engine = nullptr;
  CallbackRecord callback;

 private:
  // Turns the C convention of zero for success into an exception that names the failed operation.
  // When the solver was entered through guard, that message ends up as the environment's last
  // error.
  static void check(int r, const char* what) {
    if (r != 0) {
      throw brox::Exception(std::string("error reported by the external SAT solver on ") + what);
    }
  }
};

// The object behind a brox_env handle; it owns the environment. The environment is given pointers
// to external_dpll and termination_test, and deleting it in the destructor body ends it while both
// still exist, because members are destroyed only after the body has run.
struct CEnv {
  brox::Environment* environment = nullptr;
  CExternalDpllInterface external_dpll;
  std::string last_error;
  CTerminationTest termination_test;
  // Visit marks kept between term walks so that each walk need not allocate its own. ScratchMarks
  // lends them out, and scratch_free is false while a walk holds them.
  std::vector<bool> scratch_marks;
  bool scratch_free = true;
  ~CEnv() { delete environment; }
  brox::TermManager* tm() const { return environment->get_term_manager(); }
};

// The one-letter helpers here turn handles back into pointers by a plain cast, with no test for
// null or for the owning environment. Constructors go through arg, sort_arg and decl_arg instead,
// which make those tests.
CEnv* E(brox_env e) {
  return static_cast<CEnv*>(e.repr);
}
CConfig* C(brox_config c) {
  return static_cast<CConfig*>(c.repr);
}
const Term_* T(brox_term t) {
  return static_cast<const Term_*>(t.repr);
}
const DataType* Y(brox_type t) {
  return static_cast<const DataType*>(t.repr);
}
const Symbol* D(brox_decl d) {
  return static_cast<const Symbol*>(d.repr);
}
// Handles carry a pointer to non-const, so const is cast away here and restored by T, Y and D;
// terms, types and symbols are treated as immutable throughout. A null pointer becomes a null
// handle, which callers use as "none", for example when a TCC check blames no assumption.
brox_term mk(const Term_* t) {
  return brox_term{const_cast<Term_*>(t)};
}
brox_type mk(const DataType* t) {
  return brox_type{const_cast<DataType*>(t)};
}
brox_decl mk(const Symbol* s) {
  return brox_decl{const_cast<Symbol*>(s)};
}

// A fresh C copy of a text; an allocation failure raises the interface's own
// error, which the caller's boundary catches.
char* copy_text(const std::string& s) {
  // One extra byte holds the terminator, so "abc" takes four bytes. The memory comes from malloc
  // because the caller releases it with brox_free, which calls free.
  char* p = static_cast<char*>(std::malloc(s.size() + 1));
  if (p == nullptr) throw brox::Exception("malloc() failed");
  std::memcpy(p, s.c_str(), s.size() + 1);
  return p;
}

// Runs f; an error becomes the environment's last error and the given
// failure value.
template <class R, class F>
R guard(brox_env env, R failure, F f) {
  // A null environment has no last error to record the message in; its
  // message is the fixed one brox_last_error_message gives for it.
  if (env.repr == nullptr) return failure;
  // last_error is written on failure only and is not cleared by a later success. Its text
  // therefore belongs to the most recent failed call, and a caller should read it only after
  // seeing a failure value.
  try {
    return f(E(env));
  } catch (const brox::Exception& e) {
    E(env)->last_error = e.what();
    return failure;
  }
}

// Shared body of the functions that build a term: f gets the environment's term manager and
// returns a term, which is wrapped in a handle. A solver error inside f, such as one thrown by
// arg, gives the null handle and sets the last error.
template <class F>
brox_term term(brox_env env, F f) {
  return guard(env, brox_term{nullptr}, [&](CEnv* e) { return mk(f(e->tm())); });
}

// The counterpart of term for functions that return a type. The result of f selects the mk
// overload, so f must return a DataType pointer.
template <class F>
brox_type type(brox_env env, F f) {
  return guard(env, brox_type{nullptr}, [&](CEnv* e) { return mk(f(e->tm())); });
}

// For operations that have no result of their own: 0 when f returns, -1 when it throws a solver
// error.
int status(brox_env env, const std::function<void(CEnv*)>& f) {
  return guard(env, -1, [&](CEnv* e) {
    f(e);
    return 0;
  });
}

// Null is refused by an exception, so that a constructor given a null text fails with a message in
// last_error rather than reading through the pointer.
brox::QNumber parse_number(const char* text) {
  if (text == nullptr) throw brox::Exception("null text");
  brox::QNumber q;
  q.from_str(text);
  return q;
}

// Converts by way of decimal text, so the size of the integer is not limited by a machine word.
// For -42, GMP allocates "-42" and the block is released with its full size of 4, terminator
// included.
brox::QNumber from_mpz(mpz_t v) {
  char* s = mpz_get_str(nullptr, 10, v);
  brox::QNumber q = parse_number(s);
  void (*release)(void*, size_t);
  // GMP allocates the string with whatever allocation functions are installed, and a program may
  // replace them. The matching release function has to be asked for; calling free directly would
  // be right only for the default allocator.
  mp_get_memory_functions(nullptr, nullptr, &release);
  release(s, std::strlen(s) + 1);
  return q;
}

// Takes the handles as they are. The overload that also receives a term manager tests each one for
// null and ownership; with this one the caller must pass n valid handles of the right environment.
brox::TermList term_list(brox_term* args, size_t n) {
  brox::TermList out;
  out.reserve(n);
  for (size_t i = 0; i < n; ++i) out.push_back(T(args[i]));
  return out;
}

// The arguments of constructors: a null handle, or one made by another
// environment's term manager, is refused with a message instead of being
// followed.
const Term_* arg(const brox::TermManager* m, brox_term t) {
  // The null test comes first so that a null handle gets its own message and the term bank is
  // asked only about a real pointer.
  if (t.repr == nullptr) throw brox::Exception("null term handle");
  if (!m->term_bank->owns(T(t))) throw brox::Exception("term handle of another environment");
  return T(t);
}

const DataType* sort_arg(const brox::TermManager* m, brox_type t) {
  if (t.repr == nullptr) throw brox::Exception("null type handle");
  if (!m->universe->owns(Y(t))) throw brox::Exception("type handle of another environment");
  return Y(t);
}

const Symbol* decl_arg(const brox::TermManager* m, brox_decl d) {
  if (d.repr == nullptr) throw brox::Exception("null declaration handle");
  // Ownership is settled by looking the name up in this manager's signature and comparing
  // addresses. If two environments each declare "x", the names agree but the symbols are different
  // objects, so the handle of one is refused by the other. The handle must still point to a live
  // symbol, because its name is read first.
  if (m->signature->get_symbol(D(d)->get_name()) != D(d)) {
    throw brox::Exception("declaration handle of another environment");
  }
  return D(d);
}

// A null array is accepted when n is 0, which lets a declaration without parameters be applied
// without an array. The first bad handle throws, so the caller gets either a complete list or
// none.
brox::TermList term_list(const brox::TermManager* m, brox_term* args, size_t n) {
  if (n > 0 && args == nullptr) throw brox::Exception("null argument array");
  brox::TermList out;
  out.reserve(n);
  for (size_t i = 0; i < n; ++i) out.push_back(arg(m, args[i]));
  return out;
}

// Turns each model of an all-SAT enumeration into term handles for a plain
// callback; it never adds clauses of its own.
class CAllSatModelFoundHook : public brox::AllSatModelFoundHook {
 public:
  CAllSatModelFoundHook(brox_env env, brox_all_sat_model_callback cb, void* user_data)
      : env(env), callback(cb), user_data(user_data) {}
  // A negative literal is handed over as a negation term: for a model with a true and b false the
  // callback sees a and (not b). A nonzero callback result is returned to the enumeration as true.
  bool operator()(const std::vector<brox::TheoryLit>& model) const override {
    brox::TermManager* m = E(env)->tm();
    terms.clear();
    for (const brox::TheoryLit& l : model) {
      terms.push_back(mk(l.negative() ? m->make_not(l.atom()) : l.atom()));
    }
    return callback(terms.data(), static_cast<int>(terms.size()), user_data) != 0;
  }

 private:
  brox_env env;
  brox_all_sat_model_callback callback;
  void* user_data;
  // Refilled for each model and lent to the callback, so the array is good only during that call.
  // It is mutable because the hook's operator is const, and it is a member so that its storage is
  // reused from model to model.
  mutable std::vector<brox_term> terms;
};

// The current and the end position of a walk over a model's pairs.
struct CModelIterator {
  brox::ModelStore::ModelIterator current;
  brox::ModelStore::ModelIterator end;
};

CModelIterator* I(brox_model_iterator it) {
  return static_cast<CModelIterator*>(it.repr);
}

brox_model_iterator make_iterator(brox::ModelStore::ModelIterator begin,
                                  brox::ModelStore::ModelIterator end) {
  auto* it = new CModelIterator{begin, end};
  // Values are made when first asked for: a model that cannot give one fails
  // here rather than in the middle of the walk.
  try {
    // An empty range is left alone, since its begin position has nothing to read. If making the
    // first value throws, the record is deleted and the same exception goes on to the caller's
    // boundary.
    if (!(it->current == it->end)) *it->current;
  } catch (...) {
    delete it;
    throw;
  }
  return brox_model_iterator{it};
}

// Common body of the two ways to create an environment; a non-null shared manager makes the new
// environment work on the terms of an existing one. Failure gives a null handle, and the message
// is dropped because there is no environment to keep it in.
brox_env make_env(brox_config cfg, brox::TermManager* shared) {
  CEnv* e = nullptr;
  try {
    CConfig* c = C(cfg);
    // Options collected by the setter reach the configuration here, before the environment is
    // built from it. One config can serve several environments, and each creation applies the
    // setter's current options again.
    c->setter.update_config(c->configuration);
    // Declared outside the try block and assigned before the environment is built, so that a
    // throwing Environment constructor leaves a CEnv with a null environment, which the handler
    // can delete.
    e = new CEnv();
    e->environment = shared != nullptr ? new brox::Environment(c->configuration, shared, true)
                                       : new brox::Environment(c->configuration, true);
    return brox_env{e};
  } catch (const brox::Exception&) {
    delete e;
    return brox_env{nullptr};
  }
}

// Creates a config and lets fill load it. If either step throws a solver error, the half-filled
// object is deleted and the null handle returned, so a caller does not see a partly loaded config.
brox_config make_config(const std::function<void(CConfig*)>& fill) {
  CConfig* c = nullptr;
  try {
    c = new CConfig();
    fill(c);
    return brox_config{c};
  } catch (const brox::Exception&) {
    delete c;
    return brox_config{nullptr};
  }
}

// Prints through the file output stream and flushes both it and the C file;
// a failed write or flush fails the call instead of reporting success.
template <class F>
void print_to_file(FILE* file, F print) {
  brox::file_ostream out(file);
  print(out);
  out.flush();
  // The stream is flushed into the C file first and the C file to the system second; in the other
  // order the last text could stay in the C buffer. The ferror flag is sticky, so an error left on
  // the file by an earlier operation also fails this call.
  if (!out || std::fflush(file) != 0 || std::ferror(file) != 0) {
    throw brox::Exception("failure writing to the file");
  }
}

// Collects the whole output in memory before making the C copy, so an error while printing yields
// no partial text.
template <class F>
char* print_to_text(F print) {
  std::ostringstream out;
  print(out);
  return copy_text(out.str());
}

// A C array of n elements, at least one byte even when empty.
template <class X>
X* c_array(size_t n) {
  // malloc(0) may return null, which the next line would take for an allocation failure. Asking
  // for one byte keeps an empty result distinct from an error.
  auto* p = static_cast<X*>(std::malloc(n == 0 ? 1 : n * sizeof(X)));
  if (p == nullptr) throw brox::Exception("malloc() failed");
  return p;
}

void print_smtlib1(CEnv* e, const Term_* formula, std::ostream& out) {
  brox::SmtLib1TermPrinter printer(e->tm(), &e->environment->get_configuration().printer, "", "");
  printer.print_formula(out, formula);
}

// A null logic stands for "not given" and is replaced by a real string before it reaches the
// printer. The environment does the printing; this only packs the request.
void print_smtlib2(CEnv* e, const Term_* formula, const char* logic, int use_defines,
                   std::ostream& out) {
  out << brox::Environment::outsmt2script{e->environment, formula, logic == nullptr ? "" : logic,
                                          use_defines != 0};
}

// The annotation strings come in (keyword, value) pairs, one per term.
void print_annotated(CEnv* e, size_t n, const char* const* strings, const brox_term* terms,
                     std::ostream& out) {
  // strings must hold 2n entries, with those at 2i and 2i + 1 belonging to terms[i]. For n = 2,
  // entries 0 and 1 go with the first term and 2 and 3 with the second. A term with two
  // annotations has to be listed twice.
  std::vector<const Term_*> list;
  std::vector<std::pair<std::string, std::string>> pairs;
  for (size_t i = 0; i < n; ++i) {
    list.push_back(T(terms[i]));
    pairs.emplace_back(strings[2 * i], strings[2 * i + 1]);
  }
  e->environment->to_smt2_script(out, list, pairs);
}

void print_named(CEnv* e, size_t n, const char* const* names, const brox_term* terms,
                 std::ostream& out) {
  // Reduces naming to annotating by putting the keyword before each name: names a, b become named,
  // a, named, b. The keyword is given without a colon. Only pointers are gathered here;
  // print_annotated makes the string copies.
  std::vector<const char*> strings;
  for (size_t i = 0; i < n; ++i) {
    strings.push_back("named");
    strings.push_back(names[i]);
  }
  print_annotated(e, n, strings.data(), terms, out);
}

void read_named(CEnv* e, std::istream& in, size_t* out_n, char*** out_names,
                brox_term** out_terms) {
  // The parser stays alive to the end of the function because named is bound by reference to what
  // it returns, and that may be storage inside the parser.
  brox::SmtLib2Parser parser(e->tm(), true);
  const auto& named = parser.parse_named(in);
  *out_n = named.size();
  *out_names = c_array<char*>(named.size());
  *out_terms = c_array<brox_term>(named.size());
  // Each name is its own allocation. The caller frees every name, then the name array and the term
  // array, all with brox_free. The arrays are allocated even when nothing is named, so they are
  // non-null on success.
  for (size_t i = 0; i < named.size(); ++i) {
    (*out_names)[i] = copy_text(named[i].name);
    (*out_terms)[i] = mk(named[i].term);
  }
}

void read_annotated(CEnv* e, std::istream& in, size_t* out_n, char*** out_strings,
                    brox_term** out_terms) {
  // pairs runs parallel to terms. The output has the layout that print_annotated reads, two
  // strings per term, so its three results can be passed back unchanged to
  // brox_annotated_list_to_smtlib2.
  std::vector<const Term_*> terms;
  std::vector<std::pair<std::string, std::string>> pairs;
  e->environment->from_smt2_script(in, terms, pairs);
  *out_n = terms.size();
  *out_strings = c_array<char*>(2 * terms.size());
  *out_terms = c_array<brox_term>(terms.size());
  for (size_t i = 0; i < terms.size(); ++i) {
    (*out_strings)[2 * i] = copy_text(pairs[i].first);
    (*out_strings)[2 * i + 1] = copy_text(pairs[i].second);
    (*out_terms)[i] = mk(terms[i]);
  }
}

// Hands each model of a diversification to a plain callback as an iterator
// record that lives only during the call.
class CModelFoundHook : public brox::ModelFoundHook {
 public:
  CModelFoundHook(brox_diversify_model_callback cb, void* user_data)
      : callback(cb), user_data(user_data) {}
  bool operator()(brox::ModelStore::ModelIterator begin,
                  brox::ModelStore::ModelIterator end) const override {
    CModelIterator record{begin, end};
    // Has the first value made before the callback is entered, as make_iterator does. A model that
    // cannot give it then throws from here, inside the solver's own call, rather than showing up
    // as a failed step in the callback's walk.
    if (!(record.current == record.end)) *record.current;
    brox_model_iterator it{&record};
    return callback(&it, user_data) != 0;
  }

 private:
  brox_diversify_model_callback callback;
  void* user_data;
};

// Gives the core store's clauses to a plain callback in DIMACS form, each
// clause ended by 0, with one group number per clause; the callback
// overwrites the groups with those of its core and sets their number.
class CBooleanUnsatCoreExtractor : public brox::BooleanUnsatCoreExtractor {
 public:
  CBooleanUnsatCoreExtractor(brox_unsat_core_extractor cb, void* user_data)
      : callback(cb), user_data(user_data) {}
  // For the clauses {1, -2} and {3} the callback gets 1, -2, 0, 3, 0, two group numbers and a size
  // of 2. The group array is both input and output: the callback writes its core groups over the
  // front and sets size to their number. A nonzero callback result means failure and gives false.
  bool operator()(const std::vector<std::vector<int>>& clauses, const std::vector<int>& groups,
                  std::vector<int>& core_groups) override {
    std::vector<int> flat;
    for (const auto& c : clauses) {
      flat.insert(flat.end(), c.begin(), c.end());
      flat.push_back(0);
    }
    core_groups = groups;
    size_t size = clauses.size();
    // Both arrays must be addressable even without clauses.
    if (flat.empty()) flat.push_back(0);
    // An empty vector may have a null data pointer. Reserving room for one element gives the
    // callback a real address while the vector still counts no groups.
    if (core_groups.empty()) core_groups.reserve(1);
    if (callback(flat.data(), core_groups.data(), &size, user_data) != 0) return false;
    // A core cannot have more entries than there were clauses. Without this test the resize below
    // would grow the vector and add groups numbered 0 that the callback did not choose.
    if (size > clauses.size()) return false;
    core_groups.resize(size);
    return true;
  }

 private:
  brox_unsat_core_extractor callback;
  void* user_data;
};

// Returns an array that the caller releases with brox_free. Only the array belongs to the caller;
// the terms stay with the term manager. An empty list still gives a non-null array, so null is
// left to mean failure.
brox_term* term_array(const std::vector<const Term_*>& terms, size_t* out_n) {
  *out_n = terms.size();
  brox_term* out = c_array<brox_term>(terms.size());
  for (size_t i = 0; i < terms.size(); ++i) out[i] = mk(terms[i]);
  return out;
}

}  // namespace

extern "C" {

// Releases what the interface allocated with malloc: texts and arrays. It frees one block only, so
// the strings in an array of names must be freed before the array. Handles with their own destroy
// function must not be passed here.
void brox_free(void* p) {
  std::free(p);
}

char* brox_get_version(void) {
  try {
    std::ostringstream v;
    v << "Quendle5 version " << TESK_SOURCE_REVISION << " (" << __DATE__ << " " << __TIME__
      << ", gmp " << __GNU_MP_VERSION << "." << __GNU_MP_VERSION_MINOR << "."
      << __GNU_MP_VERSION_PATCHLEVEL << ", gcc " << __GNUC__ << "."
      << __GNUC_MINOR__
      // Choice: the word size of the build, so a 32-bit build says so.
      << ", " << sizeof(void*) * 8 << "-bit)";
    return copy_text(v.str());
  } catch (const brox::Exception&) {
    return nullptr;
  }
}

// The pointer leads into the environment's own string. It must not be freed, and it holds only
// until the next failing call on this environment or its destruction; copy the text to keep it
// longer.
const char* brox_last_error_message(brox_env env) {
  if (env.repr == nullptr) return "null environment handle";
  return E(env)->last_error.c_str();
}

brox_config brox_create_config(void) {
  return make_config([](CConfig*) {});
}

// The defaults are loaded before the configuration for the logic is selected. An error in either
// step gives the null config without a message, since configs keep no last error.
brox_config brox_create_default_config(const char* logic) {
  if (logic == nullptr) return brox_config{nullptr};
  return make_config([&](CConfig* c) {
    c->setter.load_default();
    c->setter.set_active_config(logic);
  });
}

brox_config brox_parse_config(const char* text) {
  if (text == nullptr) return brox_config{nullptr};
  return make_config([&](CConfig* c) {
    std::istringstream in(text);
    c->setter.load(in, 2);
  });
}

brox_config brox_parse_config_file(FILE* f) {
  if (f == nullptr) return brox_config{nullptr};
  return make_config([&](CConfig* c) {
    brox::file_istream in(f);
    c->setter.load(in, 2);
  });
}

// A setter that answers false and one that throws both give -1. The new value goes into the
// setter, and environments receive it when they are created from this config.
int brox_set_option(brox_config cfg, const char* name, const char* value) {
  try {
    return C(cfg)->setter.set_option(name, value, 0) ? 0 : -1;
  } catch (const brox::Exception&) {
    return -1;
  }
}

void brox_destroy_config(brox_config cfg) {
  delete C(cfg);
}

brox_env brox_create_env(brox_config cfg) {
  return make_env(cfg, nullptr);
}

// Both environments work on the sibling's term manager. A handle made in one therefore passes the
// ownership test in the other, and brox_make_copy_from between them returns the term itself.
brox_env brox_create_shared_env(brox_config cfg, brox_env sibling) {
  return make_env(cfg, E(sibling)->tm());
}

void brox_destroy_env(brox_env env) {
  delete E(env);
}

// The handles in keep become the roots of the collection; putting them into a set makes repeated
// handles harmless. A term held only by the caller is unknown to the environment, so it has to be
// listed here if it is to be used afterwards.
int brox_gc_env(brox_env env, brox_term* keep, size_t n) {
  return status(env, [&](CEnv* e) {
    brox::hsh::HashSet<const Term_*> roots;
    for (size_t i = 0; i < n; ++i) roots.insert(T(keep[i]));
    e->environment->gc(roots);
  });
}

// The test object is a member of the CEnv, so the pointer given to the environment stays valid as
// long as the environment does. Calling again replaces the callback and its data in place.
// user_data must remain valid while the callback is installed.
int brox_set_termination_test(brox_env env, brox_termination_callback cb, void* user_data) {
  try {
    CEnv* e = E(env);
    e->termination_test.callback = cb;
    e->termination_test.user_data = user_data;
    e->environment->set_termination_test(&e->termination_test);
    return 0;
  } catch (const brox::Exception&) {
    return -1;
  }
}

// ---- external SAT engine ---------------------------------------------

int brox_set_external_dpll_engine(brox_env env, brox_external_dpll_interface* engine) {
  // The engine pointer is stored before the interface is given to the environment, so a solver
  // that calls the engine during set_external_solver finds it. The table is not copied: the caller
  // keeps it alive while the environment may use it.
  return status(env, [&](CEnv* e) {
    e->external_dpll.engine = engine;
    e->environment->set_external_solver(&e->external_dpll);
  });
}

extern "C++" {
namespace {

using CallbackRecord = CExternalDpllInterface::CallbackRecord;

CallbackRecord* R(brox_dpll_callback cb) {
  return static_cast<CallbackRecord*>(cb.repr);
}

// Runs f on the callback record; no exception leaves a callback function.
template <class F>
int callback_guard(brox_dpll_callback cb, F f) {
  try {
    f(*R(cb));
    return 0;
  } catch (...) {
    return -1;
  }
}

// The two checking callbacks: the sink's 0, 1, 2 become 0, -1, 1.
template <class F>
int checking_callback(brox_dpll_callback cb, int* status_out, int** lits, F ask) {
  // Shared by the two callbacks that may hand clauses back to the engine. If ask answers 0 and
  // leaves -4, 7 in reply, the engine sees status 0 and the literals -4, 7, 0. If it answers 2,
  // the status is 1 and the list holds just the terminator.
  if (status_out == nullptr || lits == nullptr) return -1;
  return callback_guard(cb, [&](CallbackRecord& r) {
    r.reply.clear();
    const int answer = ask(r);
    // The literals count only with answer 0. For other answers they are dropped, so an engine that
    // reads the list anyway finds it empty.
    if (answer != 0) r.reply.clear();
    // The terminator also ensures that the vector has an element, so data() gives an address the
    // engine can read.
    r.reply.push_back(0);
    *status_out = answer == 0 ? 0 : answer == 2 ? 1 : -1;
    *lits = r.reply.data();
  });
}

}  // namespace
}  // extern "C++"

// The three notify functions carry no answer and leave reply alone themselves. Their result tells
// only whether the sink threw: 0 if not, -1 if so.
int brox_dpll_callback_notify_assignment(brox_dpll_callback cb, int lit) {
  return callback_guard(cb, [&](CallbackRecord& r) { r.sink->inform_hook_of_assignment(lit); });
}

int brox_dpll_callback_notify_new_level(brox_dpll_callback cb) {
  return callback_guard(cb, [](CallbackRecord& r) { r.sink->inform_hook_of_new_level(); });
}

int brox_dpll_callback_notify_backtrack(brox_dpll_callback cb, int level) {
  return callback_guard(cb, [&](CallbackRecord& r) { r.sink->inform_hook_of_backtrack(level); });
}

int brox_dpll_callback_no_conflict_after_bcp(brox_dpll_callback cb, int* status_out, int** lits) {
  return checking_callback(cb, status_out, lits,
                           [](CallbackRecord& r) { return r.sink->no_conflict_ater_bcp(r.reply); });
}

int brox_dpll_callback_model_found(brox_dpll_callback cb, int* status_out, int** lits) {
  return checking_callback(cb, status_out, lits,
                           [](CallbackRecord& r) { return r.sink->model_found(r.reply); });
}

// The reason comes back as a 0-terminated list with no status beside it. It uses the same reply
// vector as the checking callbacks, so an engine must copy a list it got earlier before asking for
// a reason.
int brox_dpll_callback_ask_theory_reason(brox_dpll_callback cb, int lit, int** lits) {
  if (lits == nullptr) return -1;
  return callback_guard(cb, [&](CallbackRecord& r) {
    r.reply.clear();
    r.sink->ask_hook_for_theory_reason(lit, r.reply);
    r.reply.push_back(0);
    *lits = r.reply.data();
  });
}

// ---- types and declarations ------------------------------------------

brox_type brox_get_bool_type(brox_env env) {
  // Types belong to the term manager; the handle is not to be freed.
  return type(env, [](brox::TermManager* m) { return m->bool_type; });
}
brox_type brox_get_rational_type(brox_env env) {
  return type(env, [](brox::TermManager* m) { return m->rat_type; });
}
brox_type brox_get_integer_type(brox_env env) {
  return type(env, [](brox::TermManager* m) { return m->int_type; });
}
brox_type brox_get_fp_roundingmode_type(brox_env env) {
  return type(env, [](brox::TermManager* m) { return m->get_fprounding_type(); });
}

brox_type brox_get_bv_type(brox_env env, size_t width) {
  return type(env, [&](brox::TermManager* m) { return m->get_bv_type(width); });
}

brox_type brox_get_array_type(brox_env env, brox_type index, brox_type element) {
  return type(env, [&](brox::TermManager* m) {
    return m->get_array_type(sort_arg(m, index), sort_arg(m, element));
  });
}

brox_type brox_get_fp_type(brox_env env, size_t exp_width, size_t mant_width) {
  return type(env, [&](brox::TermManager* m) { return m->get_fp_type(exp_width, mant_width); });
}

brox_type brox_get_simple_type(brox_env env, const char* name) {
  return type(env, [&](brox::TermManager* m) { return m->get_simple_type(name, false); });
}

// An empty parameter list is refused before guard is entered, so this failure sets no last error.
// A declaration without parameters is made by giving brox_declare_function the plain value type
// instead.
brox_type brox_get_function_type(brox_env env, brox_type* params, size_t n, brox_type result) {
  if (n == 0) return brox_type{nullptr};
  return type(env, [&](brox::TermManager* m) {
    brox::TypeList args;
    for (size_t i = 0; i < n; ++i) args.push_back(sort_arg(m, params[i]));
    return m->get_function_type(args, sort_arg(m, result));
  });
}

// The four tests for basic types compare addresses, which relies on the manager keeping a single
// object for each of these types.
int brox_is_bool_type(brox_env env, brox_type t) {
  return Y(t) == E(env)->tm()->bool_type;
}
int brox_is_rational_type(brox_env env, brox_type t) {
  return Y(t) == E(env)->tm()->rat_type;
}
int brox_is_integer_type(brox_env env, brox_type t) {
  return Y(t) == E(env)->tm()->int_type;
}
int brox_is_fp_roundingmode_type(brox_env env, brox_type t) {
  return Y(t) == E(env)->tm()->get_fprounding_type();
}

// A bit-vector type has two components: the common head and a second one from which the manager
// reads the width. out_width may be null, and it is left untouched when the answer is 0.
int brox_is_bv_type(brox_env env, brox_type t, size_t* out_width) {
  const DataType* s = Y(t);
  brox::TermManager* m = E(env)->tm();
  if (s->get_num_components() != 2 || s->get_component(0) != m->bv_type) return 0;
  if (out_width != nullptr) *out_width = m->get_width_from_type(s->get_component(1));
  return 1;
}

// An array type has three components: the head, the index type and the element type. Either output
// may be null, so a caller can ask only whether the type is an array.
int brox_is_array_type(brox_env env, brox_type t, brox_type* out_index, brox_type* out_element) {
  const DataType* s = Y(t);
  if (s->get_num_components() != 3 || s->get_component(0) != E(env)->tm()->array_type) return 0;
  if (out_index != nullptr) *out_index = mk(s->get_component(1));
  if (out_element != nullptr) *out_element = mk(s->get_component(2));
  return 1;
}

// Two components, as for bit-vectors, but the widths come from a table keyed by the second one.
// The head alone decides the answer; the widths are written only when the table has an entry, so
// initialize them before the call.
int brox_is_fp_type(brox_env env, brox_type t, size_t* out_exp_width, size_t* out_mant_width) {
  const DataType* s = Y(t);
  brox::TermManager* m = E(env)->tm();
  if (s->get_num_components() != 2 || s->get_component(0) != m->fp_type) return 0;
  if (out_exp_width == nullptr && out_mant_width == nullptr) return 1;
  auto it = m->type_formats.find(s->get_component(1));
  if (it == m->type_formats.end()) return 1;
  if (out_exp_width != nullptr) *out_exp_width = it->second.exp_width;
  if (out_mant_width != nullptr) *out_mant_width = it->second.mant_width;
  return 1;
}

// Comparing addresses is enough because a manager shares one object among equal types. For the
// same reason types of environments with separate managers are not comparable this way.
int brox_type_equals(brox_type a, brox_type b) {
  return a.repr == b.repr;
}

char* brox_type_repr(brox_type t) {
  try {
    return copy_text(Y(t)->to_str());
  } catch (const brox::Exception&) {
    return nullptr;
  }
}

brox_decl brox_declare_function(brox_env env, const char* name, brox_type t) {
  return guard(env, brox_decl{nullptr}, [&](CEnv* e) {
    if (name == nullptr) throw brox::Exception("null name");
    return mk(e->environment->declare_function(name, sort_arg(e->tm(), t)));
  });
}

brox_decl brox_find_decl(brox_env env, const char* name) {
  return mk(E(env)->tm()->signature->get_symbol(name));
}

brox_decl brox_term_get_decl(brox_term t) {
  return mk(T(t)->get_symbol());
}
size_t brox_decl_id(brox_decl d) {
  return D(d)->get_id();
}

// Looks the symbol up in the table of interpreted symbols. A symbol that is not there, such as one
// declared by the caller, gives 0.
int brox_decl_get_tag(brox_env env, brox_decl d) {
  brox::TermManager* m = E(env)->tm();
  auto it = m->interpreted_tags.find(D(d));
  return it == m->interpreted_tags.end() ? 0 : static_cast<int>(it->second);
}

// A symbol without parameters has its value type directly, while a function's type lists a head,
// the parameters and the result, in that order. For f from (Int, Bool) to Real there are four
// components and the result is number 3, the last one.
brox_type brox_decl_get_return_type(brox_decl d) {
  const Symbol* s = D(d);
  if (s->get_arity() == 0) return mk(s->get_type());
  const DataType* f = s->get_type();
  return mk(f->get_component(f->get_num_components() - 1));
}

size_t brox_decl_get_arity(brox_decl d) {
  return D(d)->get_arity();
}

// The head of the function type takes component 0, hence the shift by one: parameter 0 is
// component 1. The bound is the arity, so the result type, which follows the last parameter,
// cannot be reached by an index.
brox_type brox_decl_get_arg_type(brox_decl d, size_t index) {
  const Symbol* s = D(d);
  if (index >= s->get_arity()) return brox_type{nullptr};
  return mk(s->get_type()->get_component(index + 1));
}

char* brox_decl_get_name(brox_decl d) {
  try {
    return copy_text(D(d)->get_name());
  } catch (const brox::Exception&) {
    return nullptr;
  }
}

char* brox_decl_repr(brox_decl d) {
  try {
    return copy_text(std::string(D(d)->get_name()) + ":" + D(d)->get_type()->to_str());
  } catch (const brox::Exception&) {
    return nullptr;
  }
}

// ---- term constructors ------------------------------------------------

#define BROX_UNARY(fn, op)                                                    \
  brox_term fn(brox_env env, brox_term t) {                                   \
    return term(env, [&](brox::TermManager* m) { return m->op(arg(m, t)); }); \
  }
// The handles are tested inside the lambda, under guard, so that a bad one sets the last error.
// C++ leaves the order of evaluating arguments open; when both are bad, either message may be the
// one recorded.
#define BROX_BINARY(fn, op)                                                              \
  brox_term fn(brox_env env, brox_term a, brox_term b) {                                 \
    return term(env, [&](brox::TermManager* m) { return m->op(arg(m, a), arg(m, b)); }); \
  }
// For operators with a number beside the term, such as a rotation or extension amount. The number
// goes to the manager as given; only the term is tested here.
#define BROX_SIZED(fn, op)                                                       \
  brox_term fn(brox_env env, size_t n, brox_term t) {                            \
    return term(env, [&](brox::TermManager* m) { return m->op(n, arg(m, t)); }); \
  }

brox_term brox_make_true(brox_env env) {
  return term(env, [](brox::TermManager* m) { return m->true_term; });
}
brox_term brox_make_false(brox_env env) {
  return term(env, [](brox::TermManager* m) { return m->false_term; });
}
// Each of these lines defines one exported function. The macros end in a function body, so no
// semicolon follows.
BROX_UNARY(brox_make_not, make_not)
BROX_BINARY(brox_make_and, make_and)
BROX_BINARY(brox_make_or, make_or)
BROX_BINARY(brox_make_iff, make_iff)
BROX_BINARY(brox_make_equal, make_equal)

brox_term brox_make_eq(brox_env env, brox_term a, brox_term b) {
  // Picks the operator by the type of a: Boolean terms are joined by iff, all others by equal. The
  // type of b is not looked at here. Callers who do not know the type use this instead of choosing
  // between brox_make_iff and brox_make_equal.
  return term(env, [&](brox::TermManager* m) {
    return arg(m, a)->get_type() == m->bool_type ? m->make_iff(arg(m, a), arg(m, b))
                                                 : m->make_equal(arg(m, a), arg(m, b));
  });
}

brox_term brox_make_term_ite(brox_env env, brox_term c, brox_term t, brox_term e) {
  return term(
      env, [&](brox::TermManager* m) { return m->make_term_ite(arg(m, c), arg(m, t), arg(m, e)); });
}

BROX_BINARY(brox_make_leq, make_leq)
BROX_BINARY(brox_make_plus, make_plus)
BROX_BINARY(brox_make_times, make_times)
BROX_BINARY(brox_make_divide, make_divide)
BROX_UNARY(brox_make_floor, make_floor)

brox_term brox_make_int_modular_congruence(brox_env env, mpz_t modulus, brox_term a, brox_term b) {
  // The modulus is converted by from_mpz and so may be larger than a machine word; the caller's
  // mpz_t is only read.
  return term(env, [&](brox::TermManager* m) {
    return m->make_int_modular_congruence(from_mpz(modulus), arg(m, a), arg(m, b));
  });
}

brox_term brox_make_pi(brox_env env) {
  return term(env, [&](brox::TermManager* m) { return m->make_pi(); });
}
BROX_UNARY(brox_make_exp, make_exp)
BROX_UNARY(brox_make_sin, make_sin)
BROX_UNARY(brox_make_log, make_log)
BROX_UNARY(brox_make_asin, make_asin)
BROX_BINARY(brox_make_pow, make_pow)

brox_term brox_make_number(brox_env env, const char* text) {
  return term(env, [&](brox::TermManager* m) { return m->make_number(parse_number(text)); });
}

brox_term brox_make_int_number(brox_env env, int value) {
  return term(env, [&](brox::TermManager* m) { return m->make_number(value); });
}

// Goes through text such as "3/4". The text is copied into a std::string and GMP's block released
// before parsing, so an exception from the parser cannot lose the block. The size given to release
// is the length plus the terminator, 4 in this example.
brox_term brox_make_mpq_number(brox_env env, mpq_t value) {
  return term(env, [&](brox::TermManager* m) {
    char* s = mpq_get_str(nullptr, 10, value);
    const std::string text = s;
    void (*release)(void*, size_t);
    mp_get_memory_functions(nullptr, nullptr, &release);
    release(s, text.size() + 1);
    return m->make_number(parse_number(text.c_str()));
  });
}

BROX_BINARY(brox_make_array_read, make_array_read)

brox_term brox_make_array_write(brox_env env, brox_term arr, brox_term index, brox_term value) {
  return term(env, [&](brox::TermManager* m) {
    return m->make_array_write(arg(m, arr), arg(m, index), arg(m, value));
  });
}

brox_term brox_make_array_const(brox_env env, brox_type array_type, brox_term value) {
  return term(env, [&](brox::TermManager* m) {
    return m->make_array_const(sort_arg(m, array_type), arg(m, value));
  });
}

brox_term brox_make_constant(brox_env env, brox_decl d) {
  return term(env, [&](brox::TermManager* m) { return m->make_constant(decl_arg(m, d)); });
}

brox_term brox_make_uf(brox_env env, brox_decl d, brox_term* args) {
  // No length is passed for args: the number of handles read is the arity of the declaration, so
  // the array must hold at least that many. The declaration is tested before its arity is read.
  // With arity 0, args may be null.
  return term(env, [&](brox::TermManager* m) {
    return m->make_uninterpreted_function(decl_arg(m, d),
                                          term_list(m, args, decl_arg(m, d)->get_arity()));
  });
}

// Like brox_make_uf it takes the argument count from the declaration, but it goes through the
// manager's general make_term, so the symbol need not be an uninterpreted function.
brox_term brox_make_term(brox_env env, brox_decl d, brox_term* args) {
  return term(env, [&](brox::TermManager* m) {
    return m->make_term(decl_arg(m, d), term_list(m, args, decl_arg(m, d)->get_arity()));
  });
}

brox_term brox_make_bv_number(brox_env env, const char* text, size_t width, size_t base) {
  return term(env, [&](brox::TermManager* m) {
    // Decimal text is parsed as a number and given its width by the manager. Other bases go
    // through the SMT-LIB term builder, which reads the digits itself.
    if (base == 10) return m->make_bv_number(parse_number(text), width);
    brox::SmtLibTermParser builder(m, false);
    return builder.make_number_term(text, width, static_cast<unsigned>(base));
  });
}

brox_term brox_make_bv_int_number(brox_env env, int value, size_t width) {
  return term(env, [&](brox::TermManager* m) { return m->make_bv_number(value, width); });
}

brox_term brox_make_bv_mpz_number(brox_env env, mpz_t value, size_t width) {
  return term(env, [&](brox::TermManager* m) { return m->make_bv_number(from_mpz(value), width); });
}

BROX_BINARY(brox_make_bv_concat, make_bv_concat)

brox_term brox_make_bv_extract(brox_env env, size_t msb, size_t lsb, brox_term t) {
  // Both positions are inclusive and the high one comes first: msb 7 and lsb 4 select four bits.
  return term(env, [&](brox::TermManager* m) { return m->make_bv_extract(msb, lsb, arg(m, t)); });
}

// Some exported names differ from the manager's: plus, minus and times map to add, sub and mul,
// and uleq and sleq to ule and sle. The second macro argument is the one that decides the
// operation.
BROX_UNARY(brox_make_bv_not, make_bv_not)
BROX_UNARY(brox_make_bv_neg, make_bv_neg)
BROX_BINARY(brox_make_bv_and, make_bv_and)
BROX_BINARY(brox_make_bv_or, make_bv_or)
BROX_BINARY(brox_make_bv_xor, make_bv_xor)
BROX_BINARY(brox_make_bv_plus, make_bv_add)
BROX_BINARY(brox_make_bv_minus, make_bv_sub)
BROX_BINARY(brox_make_bv_times, make_bv_mul)
BROX_BINARY(brox_make_bv_udiv, make_bv_udiv)
BROX_BINARY(brox_make_bv_urem, make_bv_urem)
BROX_BINARY(brox_make_bv_sdiv, make_bv_sdiv)
BROX_BINARY(brox_make_bv_srem, make_bv_srem)
BROX_BINARY(brox_make_bv_lshl, make_bv_lshl)
BROX_BINARY(brox_make_bv_lshr, make_bv_lshr)
BROX_BINARY(brox_make_bv_ashr, make_bv_ashr)
BROX_BINARY(brox_make_bv_ult, make_bv_ult)
BROX_BINARY(brox_make_bv_uleq, make_bv_ule)
BROX_BINARY(brox_make_bv_slt, make_bv_slt)
BROX_BINARY(brox_make_bv_sleq, make_bv_sle)
BROX_BINARY(brox_make_bv_comp, make_bv_comp)
BROX_SIZED(brox_make_bv_rol, make_bv_rotate_left)
BROX_SIZED(brox_make_bv_ror, make_bv_rotate_right)
BROX_SIZED(brox_make_bv_zext, make_bv_zero_extend)
BROX_SIZED(brox_make_bv_sext, make_bv_sign_extend)
BROX_SIZED(brox_make_int_to_bv, make_int_to_bv)
BROX_UNARY(brox_make_int_from_ubv, make_int_from_ubv)
BROX_UNARY(brox_make_int_from_sbv, make_int_from_sbv)

brox_term brox_make_fp_roundingmode_nearest_even(brox_env env) {
  return term(env, [](brox::TermManager* m) { return m->make_fprounding_even(); });
}
brox_term brox_make_fp_roundingmode_zero(brox_env env) {
  return term(env, [](brox::TermManager* m) { return m->make_fprounding_zero(); });
}
brox_term brox_make_fp_roundingmode_plus_inf(brox_env env) {
  return term(env, [](brox::TermManager* m) { return m->make_fprounding_plus_inf(); });
}
brox_term brox_make_fp_roundingmode_minus_inf(brox_env env) {
  return term(env, [](brox::TermManager* m) { return m->make_fprounding_minus_inf(); });
}
BROX_BINARY(brox_make_fp_equal, make_fp_equal)
BROX_BINARY(brox_make_fp_lt, make_fp_lt)
BROX_BINARY(brox_make_fp_leq, make_fp_le)
BROX_BINARY(brox_make_fp_min, make_fp_min)
BROX_BINARY(brox_make_fp_max, make_fp_max)
BROX_UNARY(brox_make_fp_neg, make_fp_neg)
BROX_UNARY(brox_make_fp_abs, make_fp_abs)
#define BROX_ROUNDED(fn, op)                                                                    \
  brox_term fn(brox_env env, brox_term rm, brox_term a, brox_term b) {                          \
    return term(env,                                                                            \
                [&](brox::TermManager* m) { return m->op(arg(m, rm), arg(m, a), arg(m, b)); }); \
  }
BROX_ROUNDED(brox_make_fp_plus, make_fp_add)
BROX_ROUNDED(brox_make_fp_minus, make_fp_sub)
BROX_ROUNDED(brox_make_fp_times, make_fp_mul)
BROX_ROUNDED(brox_make_fp_div, make_fp_div)
BROX_BINARY(brox_make_fp_sqrt, make_fp_sqrt)
BROX_BINARY(brox_make_fp_round_to_int, make_fp_round_to_int)
#define BROX_FORMAT_ROUNDED(fn, op)                                                              \
  brox_term fn(brox_env env, size_t e, size_t mw, brox_term rm, brox_term t) {                   \
    return term(env, [&](brox::TermManager* m) { return m->op(e, mw, arg(m, rm), arg(m, t)); }); \
  }
BROX_FORMAT_ROUNDED(brox_make_fp_cast, make_fp_cast)
BROX_FORMAT_ROUNDED(brox_make_fp_from_sbv, make_fp_from_sbv)
BROX_FORMAT_ROUNDED(brox_make_fp_from_ubv, make_fp_from_ubv)

brox_term brox_make_fp_to_bv(brox_env env, size_t width, brox_term rm, brox_term t) {
  return term(env,
              [&](brox::TermManager* m) { return m->make_fp_to_bv(width, arg(m, rm), arg(m, t)); });
}

BROX_UNARY(brox_make_fp_as_ieeebv, make_fp_as_ieeebv)

brox_term brox_make_fp_from_ieeebv(brox_env env, size_t e, size_t mw, brox_term t) {
  return term(env, [&](brox::TermManager* m) { return m->make_fp_from_ieeebv(e, mw, arg(m, t)); });
}

BROX_UNARY(brox_make_fp_isnan, make_fp_isnan)
BROX_UNARY(brox_make_fp_isinf, make_fp_isinf)
BROX_UNARY(brox_make_fp_iszero, make_fp_iszero)
BROX_UNARY(brox_make_fp_issubnormal, make_fp_issubnormal)
BROX_UNARY(brox_make_fp_isnormal, make_fp_isnormal)
BROX_UNARY(brox_make_fp_isneg, make_fp_isneg)
BROX_UNARY(brox_make_fp_ispos, make_fp_ispos)
#define BROX_FORMAT(fn, op)                                               \
  brox_term fn(brox_env env, size_t e, size_t mw) {                       \
    return term(env, [&](brox::TermManager* m) { return m->op(e, mw); }); \
  }
BROX_FORMAT(brox_make_fp_plus_inf, make_fp_plus_inf)
BROX_FORMAT(brox_make_fp_minus_inf, make_fp_minus_inf)
BROX_FORMAT(brox_make_fp_nan, make_fp_nan)

brox_term brox_make_fp_rat_number(brox_env env, const char* text, size_t e, size_t mw,
                                  brox_term rm) {
  // The text is a numeric value that has to be fitted to the format, which is why a rounding mode
  // is needed. brox_make_fp_bits_number takes none, since its number gives the bits themselves.
  return term(env, [&](brox::TermManager* m) {
    return m->make_fp_rat_number(parse_number(text), e, mw, arg(m, rm));
  });
}

brox_term brox_make_fp_bits_number(brox_env env, const char* text, size_t e, size_t mw) {
  return term(
      env, [&](brox::TermManager* m) { return m->make_fp_bits_number(parse_number(text), e, mw); });
}

brox_term brox_make_variable(brox_env env, const char* name, brox_type t) {
  return term(env,
              [&](brox::TermManager* m) { return m->make_named_variable(name, sort_arg(m, t)); });
}

BROX_BINARY(brox_make_forall, make_forall)
BROX_BINARY(brox_make_exists, make_exists)

brox_term brox_existentially_quantify(brox_env env, brox_term f, brox_term* constants, size_t n) {
  return term(env, [&](brox::TermManager* m) {
    return m->existentially_quantify(arg(m, f), term_list(m, constants, n));
  });
}

brox_term brox_exist_elim(brox_env env, brox_term f, brox_term* vars, size_t n_vars, int algorithm,
                          brox_exist_elim_options options) {
  // The number is cast to an enumeration below, so other values are turned away first. This
  // happens outside guard: the null result then comes without a new last error.
  if (algorithm != 0 && algorithm != 1) return brox_term{nullptr};
  return guard(env, brox_term{nullptr}, [&](CEnv* e) {
    brox::existelim::ExistElimOptions o;
    o.toplevel_propagation = options.toplevel_propagation != 0;
    o.boolean_simplifications = options.boolean_simplifications != 0;
    o.remove_redundant_constraints = options.remove_redundant_constraints != 0;
    o.allsat_minimize_model = true;
    o.max_models = -1;
    return mk(brox::existelim::exist_elim(
        e->tm(), &e->environment->get_logger(), arg(e->tm(), f), term_list(e->tm(), vars, n_vars),
        static_cast<brox::existelim::ExistElimAlgorithm>(algorithm), o));
  });
}

brox_term brox_exist_elim_model(brox_env env, brox_term f, brox_term* vars, size_t n_vars,
                                brox_term* model_terms, brox_term* model_values,
                                size_t model_size) {
  return guard(env, brox_term{nullptr}, [&](CEnv* e) {
    brox::TermManager* m = e->tm();
    brox::existelim::Model model;
    for (size_t i = 0; i < model_size; ++i) {
      // The two arrays are parallel, model_values[i] being the value of model_terms[i]. If a term
      // is listed twice, the later value replaces the earlier one.
      model[arg(m, model_terms[i])] = arg(m, model_values[i]);
    }
    return mk(brox::existelim::exist_elim_model(m, &e->environment->get_logger(), arg(m, f),
                                                term_list(m, vars, n_vars), model));
  });
}

brox_term brox_aig_simplify(brox_env env, brox_term f) {
  return term(
      env, [&](brox::TermManager* m) { return brox::existelim::AigBoolSimplifier(m)(arg(m, f)); });
}

brox_term brox_to_nnf(brox_env env, brox_term f) {
  return term(env, [&](brox::TermManager* m) { return brox::NNFGenerator(m)(arg(m, f)); });
}

brox_term brox_lra_simplify(brox_env env, brox_term f) {
  return guard(env, brox_term{nullptr}, [&](CEnv* e) {
    // The formula simplifier is given a pointer to this object, so it is a named local that lives
    // until the result has been computed.
    brox::existelim::AigBoolSimplifier simplifier(e->tm());
    return mk(brox::existelim::FormulaSimplifier(e->tm(), &e->environment->get_logger(),
                                                 &simplifier)(arg(e->tm(), f)));
  });
}

FILE* brox_open_fd(int fd, const char* mode) {
  return brox::os::open_fd(fd, mode);
}
int brox_get_fd(FILE* f) {
  return brox::os::get_fd(f);
}
int brox_close_fd(int fd) {
  return brox::os::close_fd(fd);
}

namespace {

// The caller's communicate function behind the foundation's interface.
class CSubprocessCommunicateFunc : public brox::os::SubprocessCommunicateFunc {
 public:
  CSubprocessCommunicateFunc(brox_subprocess_communicate cb, void* user_data)
      : cb(cb), user_data(user_data) {}
  int32_t operator()(int in_fd, int out_fd, int err_fd) override {
    return cb(in_fd, out_fd, err_fd, user_data);
  }

 private:
  brox_subprocess_communicate cb;
  void* user_data;
};

}  // namespace

int brox_subprocess_popen(const char* path, char* const* argv, brox_subprocess_communicate cb,
                          void* user_data, int flags, char* const* envp) {
  // The adapter is a local object passed by reference, so the caller's function is used only while
  // subprocess_popen runs. Its result is passed back to the foundation unchanged.
  CSubprocessCommunicateFunc comm(cb, user_data);
  brox::os::SubprocessOpts opts;
  opts.pipes = flags;
  opts.envp = envp;
  opts.search_path = false;
  return brox::os::subprocess_popen(path, argv, comm, opts);
}

// The term is deliberately taken without the ownership test of arg, which would refuse it: here it
// normally belongs to the source environment. When both environments share one manager there is
// nothing to copy, and the same term comes back.
brox_term brox_make_copy_from(brox_env env, brox_term t, brox_env source) {
  return term(env, [&](brox::TermManager* m) {
    brox::TermManager* from = E(source)->tm();
    return from == m ? T(t) : m->copy_term(from, T(t));
  });
}

// ---- backtracking, solving and models ---------------------------------

int brox_push_backtrack_point(brox_env env) {
  return status(env, [](CEnv* e) { e->environment->push_backtrack_point(); });
}

int brox_pop_backtrack_point(brox_env env) {
  return status(env, [](CEnv* e) { e->environment->pop_backtrack_point(); });
}

size_t brox_num_backtrack_points(brox_env env) {
  return E(env)->environment->num_backtrack_points();
}

int brox_reset_env(brox_env env) {
  return status(env, [](CEnv* e) { e->environment->reset_assertions(); });
}

int brox_assert_formula(brox_env env, brox_term formula) {
  return status(env, [&](CEnv* e) { e->environment->assert_formula(arg(e->tm(), formula)); });
}

// The value 1 prefers true and 0 prefers false. Any other number leaves the phase undefined, so
// the constant is preferred for branching without a preferred value.
int brox_add_preferred_for_branching(brox_env env, brox_term constant, int value) {
  return status(env, [&](CEnv* e) {
    const brox::lbool phase = value == 1   ? brox::l_True
                              : value == 0 ? brox::l_False
                                           : brox::l_Undef;
    e->environment->add_preferred_for_branching(T(constant), phase);
  });
}

int brox_clear_preferred_for_branching(brox_env env) {
  return status(env, [](CEnv* e) { e->environment->clear_preferred_for_branching(); });
}

brox_result brox_solve(brox_env env) {
  return guard(env, -1, [](CEnv* e) {
    const int r = e->environment->check();
    // Only 0 and 1 are passed on as unsatisfiable and satisfiable. Every other answer becomes -1,
    // which is also the value for an error, so -1 means "no answer" and does not by itself mean
    // that last_error is fresh.
    return r == 0 || r == 1 ? r : -1;
  });
}

brox_result brox_solve_with_assumptions(brox_env env, brox_term* lits, size_t n) {
  return guard(env, -1, [&](CEnv* e) {
    brox::TermManager* m = e->tm();
    std::vector<brox::TheoryLit> assumptions;
    for (size_t i = 0; i < n; ++i) {
      const Term_* t = T(lits[i]);
      // An assumption is an atom with a sign, so an outer negation is taken off and recorded as
      // the flag: (not a) becomes a with true, and a becomes a with false. Only the outermost
      // negation is removed.
      if (t->get_symbol() == m->not_symbol) {
        assumptions.emplace_back(t->get_child(0), true);
      } else {
        assumptions.emplace_back(t, false);
      }
    }
    const int r = e->environment->check_with_assumptions(assumptions);
    return r == 0 || r == 1 ? r : -1;
  });
}

brox_term* brox_get_asserted_formulas(brox_env env, size_t* out_n) {
  return guard(env, static_cast<brox_term*>(nullptr), [&](CEnv* e) {
    std::vector<const Term_*> formulas;
    e->environment->get_asserted_formulas(formulas);
    *out_n = formulas.size();
    // Requests at least one byte, because malloc may answer null for zero bytes and an empty list
    // would then look like a failure. The caller frees the array with brox_free.
    auto* out = static_cast<brox_term*>(
        std::malloc(std::max<size_t>(1, formulas.size() * sizeof(brox_term))));
    if (out == nullptr) throw brox::Exception("malloc() failed");
    for (size_t i = 0; i < formulas.size(); ++i) out[i] = mk(formulas[i]);
    return out;
  });
}

brox_term brox_get_model_value(brox_env env, brox_term t) {
  return guard(env, brox_term{nullptr},
               [&](CEnv* e) { return mk(e->environment->get_model_value(T(t))); });
}

char* brox_get_search_stats(brox_env env) {
  return guard(env, static_cast<char*>(nullptr), [](CEnv* e) {
    std::ostringstream out;
    e->environment->print_stats(out, "");
    return copy_text(out.str());
  });
}

// ---- SMT-LIB text in and out ----

brox_term brox_from_string(brox_env env, const char* text) {
  // Parsing goes through the environment rather than the bare term manager, which is why the
  // manager parameter is unnamed. The shared helper still supplies the error handling and the
  // handle.
  return term(env, [&](brox::TermManager*) { return E(env)->environment->from_smt2(text); });
}

brox_term brox_from_smtlib1(brox_env env, const char* text) {
  return term(env, [&](brox::TermManager* m) {
    std::istringstream in(text);
    return brox::SmtLib1Parser(m).parse(in);
  });
}

brox_term brox_from_smtlib1_file(brox_env env, FILE* file) {
  return term(env, [&](brox::TermManager* m) {
    brox::file_istream in(file);
    return brox::SmtLib1Parser(m).parse(in);
  });
}

brox_term brox_from_smtlib2(brox_env env, const char* text) {
  return term(env, [&](brox::TermManager*) {
    std::istringstream in(text);
    return E(env)->environment->from_smt2_script(in);
  });
}

brox_term brox_from_smtlib2_file(brox_env env, FILE* file) {
  return term(env, [&](brox::TermManager*) {
    brox::file_istream in(file);
    return E(env)->environment->from_smt2_script(in);
  });
}

char* brox_to_smtlib1(brox_env env, brox_term formula) {
  return guard(env, static_cast<char*>(nullptr), [&](CEnv* e) {
    return print_to_text([&](std::ostream& out) { print_smtlib1(e, T(formula), out); });
  });
}

// Failure is 1 here, while the SMT-LIB 2 writers return -1. Testing the result against zero works
// for all of them.
int brox_to_smtlib1_file(brox_env env, brox_term formula, FILE* file) {
  return guard(env, 1, [&](CEnv* e) {
    print_to_file(file, [&](std::ostream& out) { print_smtlib1(e, T(formula), out); });
    return 0;
  });
}

char* brox_to_smtlib2(brox_env env, brox_term formula) {
  return brox_to_smtlib2_ext(env, formula, nullptr, 0);
}

char* brox_to_smtlib2_ext(brox_env env, brox_term formula, const char* logic, int use_defines) {
  return guard(env, static_cast<char*>(nullptr), [&](CEnv* e) {
    return print_to_text(
        [&](std::ostream& out) { print_smtlib2(e, T(formula), logic, use_defines, out); });
  });
}

int brox_to_smtlib2_file(brox_env env, brox_term formula, FILE* file) {
  return brox_to_smtlib2_ext_file(env, formula, nullptr, 0, file);
}

int brox_to_smtlib2_ext_file(brox_env env, brox_term formula, const char* logic, int use_defines,
                             FILE* file) {
  return guard(env, -1, [&](CEnv* e) {
    print_to_file(
        file, [&](std::ostream& out) { print_smtlib2(e, T(formula), logic, use_defines, out); });
    return 0;
  });
}

char* brox_to_smtlib2_term(brox_env env, brox_term t) {
  return guard(env, static_cast<char*>(nullptr),
               [&](CEnv* e) { return copy_text(e->environment->to_smt2_string(T(t))); });
}

// The outputs are meaningful only when the result is 0. On success the caller owns both arrays and
// each name in the first.
int brox_named_list_from_smtlib2(brox_env env, const char* text, size_t* out_n, char*** out_names,
                                 brox_term** out_terms) {
  return guard(env, -1, [&](CEnv* e) {
    std::istringstream in(text);
    read_named(e, in, out_n, out_names, out_terms);
    return 0;
  });
}

int brox_named_list_from_smtlib2_file(brox_env env, FILE* file, size_t* out_n, char*** out_names,
                                      brox_term** out_terms) {
  return guard(env, -1, [&](CEnv* e) {
    brox::file_istream in(file);
    read_named(e, in, out_n, out_names, out_terms);
    return 0;
  });
}

char* brox_named_list_to_smtlib2(brox_env env, size_t n, char** names, brox_term* terms) {
  return guard(env, static_cast<char*>(nullptr), [&](CEnv* e) {
    return print_to_text([&](std::ostream& out) { print_named(e, n, names, terms, out); });
  });
}

int brox_named_list_to_smtlib2_file(brox_env env, size_t n, char** names, brox_term* terms,
                                    FILE* file) {
  return guard(env, -1, [&](CEnv* e) {
    print_to_file(file, [&](std::ostream& out) { print_named(e, n, names, terms, out); });
    return 0;
  });
}

// out_annotations receives twice as many strings as out_terms has terms, while out_n counts the
// terms. A caller that frees the strings must run over 2n entries.
int brox_annotated_list_from_smtlib2(brox_env env, const char* text, size_t* out_n,
                                     char*** out_annotations, brox_term** out_terms) {
  return guard(env, -1, [&](CEnv* e) {
    std::istringstream in(text);
    read_annotated(e, in, out_n, out_annotations, out_terms);
    return 0;
  });
}

int brox_annotated_list_from_smtlib2_file(brox_env env, FILE* file, size_t* out_n,
                                          char*** out_annotations, brox_term** out_terms) {
  return guard(env, -1, [&](CEnv* e) {
    brox::file_istream in(file);
    read_annotated(e, in, out_n, out_annotations, out_terms);
    return 0;
  });
}

char* brox_annotated_list_to_smtlib2(brox_env env, size_t n, char** annotations, brox_term* terms) {
  return guard(env, static_cast<char*>(nullptr), [&](CEnv* e) {
    return print_to_text(
        [&](std::ostream& out) { print_annotated(e, n, annotations, terms, out); });
  });
}

int brox_annotated_list_to_smtlib2_file(brox_env env, size_t n, char** annotations,
                                        brox_term* terms, FILE* file) {
  return guard(env, -1, [&](CEnv* e) {
    print_to_file(file, [&](std::ostream& out) { print_annotated(e, n, annotations, terms, out); });
    return 0;
  });
}

brox_term brox_simplify(brox_env env, brox_term formula, brox_term* protected_terms, size_t n) {
  return guard(env, brox_term{nullptr}, [&](CEnv* e) {
    return mk(e->environment->simplify(T(formula), term_list(protected_terms, n)));
  });
}

brox_model_iterator brox_create_model_iterator(brox_env env) {
  return guard(env, brox_model_iterator{nullptr}, [](CEnv* e) {
    brox::Environment* x = e->environment;
    return make_iterator(x->model_begin(), x->model_end());
  });
}

int brox_model_iterator_has_next(brox_model_iterator it) {
  CModelIterator* i = I(it);
  return i->current == i->end ? 0 : 1;
}

// Both the end of the model and a value that cannot be made give -1; brox_model_iterator_has_next
// tells them apart. The position advances only after both outputs are written, so after a failed
// value the iterator still stands on the same pair.
int brox_model_iterator_next(brox_model_iterator it, brox_term* out_term, brox_term* out_value) {
  CModelIterator* i = I(it);
  if (i->current == i->end) return -1;
  try {
    const auto& pair = *i->current;
    *out_term = mk(pair.first);
    *out_value = mk(pair.second);
    ++i->current;
    return 0;
  } catch (const brox::Exception&) {
    return -1;
  }
}

void brox_destroy_model_iterator(brox_model_iterator it) {
  delete I(it);
}

// The hook lives on the stack for the length of the enumeration, and the callback runs inside this
// call. The result is what the environment's enumeration returns, or -1 on a solver error.
int brox_all_sat(brox_env env, brox_term* important, size_t n, brox_all_sat_model_callback cb,
                 void* user_data) {
  return guard(env, -1, [&](CEnv* e) {
    CAllSatModelFoundHook hook(env, cb, user_data);
    return e->environment->allsat(&hook, term_list(important, n));
  });
}

int brox_solve_diversify(brox_env env, brox_term* terms, size_t n, brox_diversify_model_callback cb,
                         void* user_data) {
  return guard(env, -1, [&](CEnv* e) {
    CModelFoundHook hook(cb, user_data);
    return e->environment->diversify(&hook, term_list(terms, n));
  });
}

int brox_create_itp_group(brox_env env) {
  return guard(env, -1, [](CEnv* e) { return e->environment->new_interpolation_group(); });
}

int brox_set_itp_group(brox_env env, int group) {
  return status(env, [&](CEnv* e) { e->environment->set_interpolation_group(group); });
}

// The group numbers are those returned by brox_create_itp_group; the listed ones form the A side.
// They are copied into a vector, so the caller's array is needed only during the call.
brox_term brox_get_interpolant(brox_env env, int* groups_of_a, size_t n) {
  return guard(env, brox_term{nullptr}, [&](CEnv* e) {
    return mk(e->environment->get_interpolant(std::vector<int>(groups_of_a, groups_of_a + n)));
  });
}

// Gives null when there is no unsatisfiability proof, without setting a last error. The manager is
// owned by the caller and works with pointers to parts of the environment, so destroy it before
// the environment.
brox_proof_manager brox_get_proof_manager(brox_env env) {
  try {
    brox::Environment* e = E(env)->environment;
    brox::proof::Proof* root = e->get_dpll()->get_unsat_proof();
    if (root == nullptr) return brox_proof_manager{nullptr};
    return brox_proof_manager{new brox::ProofManager(e->get_term_manager(), e->get_dpll(),
                                                     e->get_theory_manager(), root)};
  } catch (...) {
    return brox_proof_manager{nullptr};
  }
}

void brox_destroy_proof_manager(brox_proof_manager pm) {
  delete static_cast<brox::ProofManager*>(pm.repr);
}

// Exporting a proof can fail (a node the export does not know): the flat
// answer is then the null node.
brox_proof brox_get_proof(brox_proof_manager pm) {
  if (pm.repr == nullptr) return brox_proof{nullptr};
  try {
    return brox_proof{static_cast<brox::ProofManager*>(pm.repr)->get()};
  } catch (...) {
    return brox_proof{nullptr};
  }
}

namespace {
// A null node is an accepted input for the accessors below: they answer with 0 or null instead of
// following it. The result of a failed brox_get_proof can thus be passed on without a test.
const brox::ExternalProof* P(brox_proof p) {
  return static_cast<const brox::ExternalProof*>(p.repr);
}
}  // namespace

size_t brox_proof_id(brox_proof p) {
  return P(p) == nullptr ? 0 : P(p)->get_id();
}

int brox_proof_is_term(brox_proof p) {
  return P(p) != nullptr && P(p)->is_term() ? 1 : 0;
}

brox_term brox_proof_get_term(brox_proof p) {
  // The conditional takes its type from get_term(), and that selects the mk overload for terms. A
  // bare mk(nullptr) would be ambiguous between terms, types and declarations.
  return mk(P(p) == nullptr ? nullptr : P(p)->get_term());
}

const char* brox_proof_get_name(brox_proof p) {
  return P(p) == nullptr ? nullptr : P(p)->get_name();
}

size_t brox_proof_get_arity(brox_proof p) {
  return P(p) == nullptr ? 0 : P(p)->get_arity();
}

brox_proof brox_proof_get_child(brox_proof p, size_t i) {
  return brox_proof{P(p) == nullptr ? nullptr : P(p)->get_child(i)};
}

brox_term* brox_get_unsat_core(brox_env env, size_t* out_n) {
  return guard(env, static_cast<brox_term*>(nullptr),
               [&](CEnv* e) { return term_array(e->environment->get_unsat_core(), out_n); });
}

brox_term* brox_get_unsat_core_ext(brox_env env, size_t* out_n, brox_unsat_core_extractor cb,
                                   void* user_data) {
  return guard(env, static_cast<brox_term*>(nullptr), [&](CEnv* e) {
    // Declared before the guard object below and therefore destroyed after it: the environment has
    // dropped its pointer by the time the adapter goes. The core is computed within the return
    // statement, while the extractor is still installed.
    CBooleanUnsatCoreExtractor extractor(cb, user_data);
    brox::Environment* x = e->environment;
    x->set_external_core_extractor(&extractor);
    // Uninstalled however the computation ends: the adapter dies here.
    struct Uninstall {
      brox::Environment* x;
      ~Uninstall() { x->set_external_core_extractor(nullptr); }
    } uninstall{x};
    return term_array(x->get_unsat_core(), out_n);
  });
}

brox_term* brox_get_unsat_assumptions(brox_env env, size_t* out_n) {
  return guard(env, static_cast<brox_term*>(nullptr), [&](CEnv* e) {
    std::vector<const Term_*> terms;
    // The reverse of brox_solve_with_assumptions: a negative literal becomes a negation term
    // again, so the caller gets back terms of the shape it passed in.
    for (const brox::TheoryLit& l : e->environment->get_unsat_assumptions()) {
      terms.push_back(l.negative() ? e->tm()->make_not(l.atom()) : l.atom());
    }
    return term_array(terms, out_n);
  });
}

brox_term* brox_get_theory_lemmas(brox_env env, size_t* out_n) {
  return guard(env, static_cast<brox_term*>(nullptr), [&](CEnv* e) {
    brox::Environment* x = e->environment;
    std::vector<const Term_*> lemmas;
    // The lemmas are gathered first because term_array needs their number before it can allocate.
    for (auto it = x->theory_lemmas_begin(); it != x->theory_lemmas_end(); ++it) {
      lemmas.push_back(*it);
    }
    return term_array(lemmas, out_n);
  });
}

// State 0 is a store whose model has not been computed yet, so that work is done on the first
// request. The count goes up only after the computation has succeeded; an exception leaves it as
// it was. Each returned handle holds one reference and needs one brox_destroy_model.
brox_model brox_get_model(brox_env env) {
  return guard(env, brox_model{nullptr}, [](CEnv* e) {
    brox::ModelStore* store = e->environment->get_model_store();
    if (store == nullptr) throw brox::Exception("no model available");
    if (store->get_state() == 0) e->environment->compute_model();
    ++store->refcount;
    return brox_model{store};
  });
}

// Drops one reference and deletes the store when it was the last. The handle must be a real one,
// since the count is read through it.
void brox_destroy_model(brox_model model) {
  auto* store = static_cast<brox::ModelStore*>(model.repr);
  if (--store->refcount == 0) delete store;
}

brox_term brox_model_eval(brox_model model, brox_term t) {
  try {
    return mk(static_cast<brox::ModelStore*>(model.repr)->get_value(T(t)));
  } catch (const brox::Exception&) {
    return brox_term{nullptr};
  }
}

// ---- TCC environments ----

static brox::TCCEnvironment* TCC(brox_tcc_env t) {
  return static_cast<brox::TCCEnvironment*>(t.repr);
}

// TCC handles lead to no CEnv, so a solver error has nowhere to leave its message and only -1
// remains. For the checking calls -1 is thus distinct from 0, inconsistent, and 1, consistent.
static int tcc_guard(const std::function<int()>& f) {
  try {
    return f();
  } catch (const brox::Exception&) {
    return -1;
  }
}

// The new object shares the terms of env and must be destroyed before it. The unnamed integer
// parameter has no effect.
brox_tcc_env brox_create_tcc_env(brox_env env, int) {
  return brox_tcc_env{new brox::TCCEnvironment(E(env)->environment)};
}

void brox_destroy_tcc_env(brox_tcc_env tcc) {
  delete TCC(tcc);
}

// Registers the atom of t, with any negations stripped, and gives it a variable. This has to come
// before brox_tcc_assume on the same atom, which otherwise fails with -1.
int brox_tcc_add_constraint(brox_tcc_env tcc, brox_term t) {
  return tcc_guard([&] {
    TCC(tcc)->add_constraint(T(t));
    return 0;
  });
}

int brox_tcc_assert_formula(brox_tcc_env tcc, brox_term formula) {
  return tcc_guard([&] {
    TCC(tcc)->assert_formula(T(formula));
    return 0;
  });
}

// Adds one literal to the trail without checking it; consistency is asked separately. Negations in
// t flip the polarity, so assuming (not a) with polarity 0 is the same as assuming a with polarity
// 1.
int brox_tcc_assume(brox_tcc_env tcc, brox_term t, int polarity) {
  return tcc_guard([&] {
    TCC(tcc)->assume(T(t), polarity != 0);
    return 0;
  });
}

// Removes the assumption on t and every one made after it: after assuming a, b and c, undoing b
// leaves only a. Assumptions are therefore to be undone in the reverse of the order in which they
// were made.
int brox_tcc_undo(brox_tcc_env tcc, brox_term t) {
  TCC(tcc)->undo(T(t));
  return 0;
}

int brox_tcc_undo_all(brox_tcc_env tcc) {
  TCC(tcc)->undo_all();
  return 0;
}

// Runs with branching off, so 1 means that propagation and the theory checks found no conflict,
// which is weaker than having a model. On 0 the blamed term is the first assumption added since
// the last consistent answer: with a known consistent and b, c added, b is named. The handle is
// null when no assumption is to blame. The unnamed integer is ignored.
int brox_tcc_check(brox_tcc_env tcc, int, brox_term* culprit) {
  return tcc_guard([&] {
    const Term_* blamed = nullptr;
    const int r = TCC(tcc)->check(blamed);
    if (r == 0 && culprit != nullptr) *culprit = mk(blamed);
    return r;
  });
}

// A negated term gives the flipped value, so (not a) is 0 when a is true. Both an atom without a
// value and a solver error give -1.
int brox_tcc_get_value(brox_tcc_env tcc, brox_term t) {
  return tcc_guard([&] { return TCC(tcc)->get_value(T(t)); });
}

// The complete counterpart of brox_tcc_check: branching is switched on for this one search and off
// again afterwards, also when it throws. On 0 the blame comes from the final conflict and falls on
// the latest assumption taking part in it, not on the first new one. culprit may be null if the
// caller does not want it, and it is written only on 0.
int brox_tcc_solve(brox_tcc_env tcc, brox_term* culprit) {
  return tcc_guard([&] {
    const Term_* blamed = nullptr;
    const int r = TCC(tcc)->solve(blamed);
    if (r == 0 && culprit != nullptr) *culprit = mk(blamed);
    return r;
  });
}

// The iterator takes no reference of its own on the model store, so keep the model handle until
// the iterator has been destroyed.
brox_model_iterator brox_model_create_iterator(brox_model model) {
  try {
    auto* store = static_cast<brox::ModelStore*>(model.repr);
    return make_iterator(store->begin(), store->end());
  } catch (const brox::Exception&) {
    return brox_model_iterator{nullptr};
  }
}

// ---- term inspection ---------------------------------------------------

size_t brox_term_id(brox_term t) {
  return static_cast<size_t>(T(t)->get_id());
}

size_t brox_term_arity(brox_term t) {
  return static_cast<size_t>(T(t)->get_arity());
}

// An index at or beyond the arity gives the null handle, so a constant, which has arity 0, has no
// argument to return.
brox_term brox_term_get_arg(brox_term t, size_t index) {
  if (index >= T(t)->get_arity()) return brox_term{nullptr};
  return mk(T(t)->get_child(index));
}

brox_type brox_term_get_type(brox_term t) {
  return mk(T(t)->get_type());
}

char* brox_term_repr(brox_term t) {
  try {
    return copy_text(T(t)->to_str());
  } catch (const std::exception&) {
    return nullptr;
  }
}

// Recognizers look only at the head declaration.
#define BROX_IS_SYMBOL(fn, field)                     \
  int fn(brox_env env, brox_term t) {                 \
    return T(t)->get_symbol() == E(env)->tm()->field; \
  }
BROX_IS_SYMBOL(brox_term_is_true, true_symbol)
BROX_IS_SYMBOL(brox_term_is_false, false_symbol)
BROX_IS_SYMBOL(brox_term_is_and, and_symbol)
BROX_IS_SYMBOL(brox_term_is_or, or_symbol)
BROX_IS_SYMBOL(brox_term_is_not, not_symbol)
BROX_IS_SYMBOL(brox_term_is_iff, iff_symbol)
BROX_IS_SYMBOL(brox_term_is_divide, rat_divide_symbol)
BROX_IS_SYMBOL(brox_term_is_floor, floor_symbol)
BROX_IS_SYMBOL(brox_term_is_pi, pi_symbol)
BROX_IS_SYMBOL(brox_term_is_exp, exp_symbol)
BROX_IS_SYMBOL(brox_term_is_sin, sin_symbol)
BROX_IS_SYMBOL(brox_term_is_log, log_symbol)
BROX_IS_SYMBOL(brox_term_is_pow, pow_symbol)
BROX_IS_SYMBOL(brox_term_is_asin, asin_symbol)
#undef BROX_IS_SYMBOL

#define BROX_IS_REAL_OR_INT(fn, real, integer) \
  int fn(brox_env env, brox_term t) {          \
    const brox::TermManager* m = E(env)->tm(); \
    const Symbol* s = T(t)->get_symbol();      \
    return s == m->real || s == m->integer;    \
  }
BROX_IS_REAL_OR_INT(brox_term_is_leq, rat_leq_symbol, int_leq_symbol)
BROX_IS_REAL_OR_INT(brox_term_is_plus, rat_plus_symbol, int_plus_symbol)
BROX_IS_REAL_OR_INT(brox_term_is_times, rat_times_symbol, int_times_symbol)
#undef BROX_IS_REAL_OR_INT

int brox_term_is_number(brox_env env, brox_term t) {
  // A number is known by its symbol: the manager keeps a table from number symbols to their
  // values, and brox_term_to_number reads the value from the same table.
  return E(env)->tm()->number_values.contains(T(t)->get_symbol());
}

int brox_term_is_equal(brox_env env, brox_term t) {
  // Equality is not one symbol but a set of them, so membership is tested instead of comparing
  // with a single field.
  return E(env)->tm()->equality_symbol_set.contains(T(t)->get_symbol());
}

int brox_term_is_boolean_constant(brox_env env, brox_term t) {
  const brox::TermManager* m = E(env)->tm();
  // The symbol test alone would also accept constants of other types, so the type is tested as
  // well.
  return m->is_constant(T(t)->get_symbol()) && T(t)->get_type() == m->bool_type;
}

// Defined by exclusion: a Boolean term whose head is neither a connective from the list nor true
// or false. So x <= 3 is an atom and (not (x <= 3)) is not, while a Boolean constant counts as
// one.
int brox_term_is_atom(brox_env env, brox_term t) {
  const brox::TermManager* m = E(env)->tm();
  const Symbol* s = T(t)->get_symbol();
  if (T(t)->get_type() != m->bool_type) return 0;
  return s != m->and_symbol && s != m->or_symbol && s != m->not_symbol && s != m->iff_symbol &&
         s != m->true_symbol && s != m->false_symbol;
}

// Tests the manager answers from the head declaration alone.
#define BROX_IS(fn, test)                          \
  int fn(brox_env env, brox_term t) {              \
    return E(env)->tm()->test(T(t)->get_symbol()); \
  }
BROX_IS(brox_term_is_constant, is_constant)
BROX_IS(brox_term_is_uf, is_uninterpreted_function)
BROX_IS(brox_term_is_term_ite, is_term_ite)
BROX_IS(brox_term_is_variable, is_variable)
BROX_IS(brox_term_is_quantifier, is_quantifier)
BROX_IS(brox_term_is_forall, is_forall)
BROX_IS(brox_term_is_exists, is_exists)
BROX_IS(brox_term_is_array_read, is_array_read)
BROX_IS(brox_term_is_array_write, is_array_write)
BROX_IS(brox_term_is_array_const, is_array_const)
BROX_IS(brox_term_is_bv_concat, is_bv_concat)
BROX_IS(brox_term_is_bv_not, is_bv_not)
BROX_IS(brox_term_is_bv_and, is_bv_and)
BROX_IS(brox_term_is_bv_or, is_bv_or)
BROX_IS(brox_term_is_bv_xor, is_bv_xor)
BROX_IS(brox_term_is_bv_neg, is_bv_neg)
BROX_IS(brox_term_is_bv_plus, is_bv_add)
BROX_IS(brox_term_is_bv_minus, is_bv_sub)
BROX_IS(brox_term_is_bv_times, is_bv_mul)
BROX_IS(brox_term_is_bv_udiv, is_bv_udiv)
BROX_IS(brox_term_is_bv_urem, is_bv_urem)
BROX_IS(brox_term_is_bv_sdiv, is_bv_sdiv)
BROX_IS(brox_term_is_bv_srem, is_bv_srem)
BROX_IS(brox_term_is_bv_ult, is_bv_ult)
BROX_IS(brox_term_is_bv_uleq, is_bv_ule)
BROX_IS(brox_term_is_bv_slt, is_bv_slt)
BROX_IS(brox_term_is_bv_sleq, is_bv_sle)
BROX_IS(brox_term_is_bv_lshl, is_bv_lshl)
BROX_IS(brox_term_is_bv_lshr, is_bv_lshr)
BROX_IS(brox_term_is_bv_ashr, is_bv_ashr)
BROX_IS(brox_term_is_bv_comp, is_bv_comp)
BROX_IS(brox_term_is_fp_roundingmode_nearest_even, is_fprounding_even)
BROX_IS(brox_term_is_fp_roundingmode_zero, is_fprounding_zero)
BROX_IS(brox_term_is_fp_roundingmode_plus_inf, is_fprounding_plus_inf)
BROX_IS(brox_term_is_fp_roundingmode_minus_inf, is_fprounding_minus_inf)
BROX_IS(brox_term_is_fp_equal, is_fp_equal)
BROX_IS(brox_term_is_fp_lt, is_fp_lt)
BROX_IS(brox_term_is_fp_leq, is_fp_le)
BROX_IS(brox_term_is_fp_neg, is_fp_neg)
BROX_IS(brox_term_is_fp_plus, is_fp_add)
BROX_IS(brox_term_is_fp_minus, is_fp_sub)
BROX_IS(brox_term_is_fp_times, is_fp_mul)
BROX_IS(brox_term_is_fp_div, is_fp_div)
BROX_IS(brox_term_is_fp_sqrt, is_fp_sqrt)
BROX_IS(brox_term_is_fp_abs, is_fp_abs)
BROX_IS(brox_term_is_fp_min, is_fp_min)
BROX_IS(brox_term_is_fp_max, is_fp_max)
BROX_IS(brox_term_is_fp_round_to_int, is_fp_round_to_int)
BROX_IS(brox_term_is_fp_cast, is_fp_cast)
BROX_IS(brox_term_is_fp_to_bv, is_fp_to_bv)
BROX_IS(brox_term_is_fp_from_sbv, is_fp_from_sbv)
BROX_IS(brox_term_is_fp_from_ubv, is_fp_from_ubv)
BROX_IS(brox_term_is_fp_as_ieeebv, is_fp_as_ieeebv)
BROX_IS(brox_term_is_fp_from_ieeebv, is_fp_from_ieeebv)
BROX_IS(brox_term_is_fp_isnan, is_fp_isnan)
BROX_IS(brox_term_is_fp_isinf, is_fp_isinf)
BROX_IS(brox_term_is_fp_iszero, is_fp_iszero)
BROX_IS(brox_term_is_fp_issubnormal, is_fp_issubnormal)
BROX_IS(brox_term_is_fp_isnormal, is_fp_isnormal)
BROX_IS(brox_term_is_fp_isneg, is_fp_isneg)
BROX_IS(brox_term_is_fp_ispos, is_fp_ispos)
BROX_IS(brox_term_is_int_to_bv, is_int_to_bv)
BROX_IS(brox_term_is_int_from_ubv, is_int_from_ubv)
BROX_IS(brox_term_is_int_from_sbv, is_int_from_sbv)
#undef BROX_IS

int brox_term_is_bv_extract(brox_env env, brox_term t, size_t* out_msb, size_t* out_lsb) {
  // The manager writes 64-bit numbers, whereas size_t may be narrower, so locals take them and are
  // converted afterwards. For bits 7 down to 4 the outputs are 7 and 4. Either pointer may be
  // null, and neither is written when the term is not an extraction.
  uint64_t hi = 0;
  uint64_t lo = 0;
  if (!E(env)->tm()->is_bv_extract(T(t)->get_symbol(), &hi, &lo)) return 0;
  if (out_msb != nullptr) *out_msb = static_cast<size_t>(hi);
  if (out_lsb != nullptr) *out_lsb = static_cast<size_t>(lo);
  return 1;
}

// Like brox_term_is_bv_extract, for operators that carry one number in their symbol, such as the
// count of added bits or of rotated positions.
#define BROX_IS_AMOUNT(fn, test)                                          \
  int fn(brox_env env, brox_term t, size_t* out_amount) {                 \
    uint64_t amount = 0;                                                  \
    if (!E(env)->tm()->test(T(t)->get_symbol(), &amount)) return 0;       \
    if (out_amount != nullptr) *out_amount = static_cast<size_t>(amount); \
    return 1;                                                             \
  }
BROX_IS_AMOUNT(brox_term_is_bv_zext, is_bv_zero_extend)
BROX_IS_AMOUNT(brox_term_is_bv_sext, is_bv_sign_extend)
BROX_IS_AMOUNT(brox_term_is_bv_rol, is_bv_rotate_left)
BROX_IS_AMOUNT(brox_term_is_bv_ror, is_bv_rotate_right)
#undef BROX_IS_AMOUNT

int brox_term_is_int_modular_congruence(brox_env env, brox_term t, mpz_t out_modulus) {
  // Three answers: 1 with the modulus, 0 for another kind of term, -1 for a solver error, so the
  // result must not be used as a plain truth value.
  return guard(env, -1, [&](CEnv* e) {
    brox::QNumber modulus;
    if (!e->tm()->is_int_modular_congruence(T(t)->get_symbol(), &modulus)) return 0;
    // The modulus is an integer, so its numerator is the whole value. mpz_set needs a target that
    // the caller has already initialized.
    if (out_modulus != nullptr) mpz_set(out_modulus, modulus.to_mpq().get_num_mpz_t());
    return 1;
  });
}

// Returns 0 on success and -1 when the term is not a number, the opposite sense of the recognizers
// above. out_value must have been initialized with mpq_init and is left unchanged if the term is
// not a number.
int brox_term_to_number(brox_env env, brox_term t, mpq_t out_value) {
  try {
    const brox::TermManager* m = E(env)->tm();
    auto it = m->number_values.find(T(t)->get_symbol());
    if (it == m->number_values.end()) return -1;
    mpq_set(out_value, it->second.to_mpq().get_mpq_t());
    return 0;
  } catch (const std::exception&) {
    return -1;
  }
}

}  // extern "C"

namespace {

// Hands each term of a visit to the caller's function; its status decides
// whether the arguments are visited, and any status beyond skip stops all.
struct CTermVisitorCallback {
  brox_env environment_handle;
  brox_visit_term_callback callback;
  void* user_data;

  brox::VisitResult visit(const Term_* t, bool preorder) {
    const int r = callback(environment_handle, mk(t), preorder ? 1 : 0, user_data);
    if (r == BROX_VISIT_PROCESS) return brox::PROCEED;
    // Skipping makes sense only before the arguments have been visited. On the way back up they
    // are already done, so the same status simply continues the walk.
    if (r == BROX_VISIT_SKIP) return preorder ? brox::SKIP : brox::PROCEED;
    return brox::STOP;
  }
};

// Lends the environment's mark vector to one walk at a time; a walk started
// from inside another gets storage of its own.
class ScratchMarks {
 public:
  // Whether the marks are free is remembered before they are claimed. If a brox_visit_term
  // callback calls brox_apply_substitution on the same environment, the outer walk holds the
  // shared vector and the inner one uses own; sharing it would mix the marks of two unfinished
  // walks.
  explicit ScratchMarks(CEnv* e) : env(e), borrowed(e->scratch_free) {
    if (borrowed) env->scratch_free = false;
  }
  // Only the walk that claimed the shared marks gives them back. If a nested walk did so too, a
  // third could claim them while the outer one was still running. Being in the destructor, this
  // also happens when a walk ends by an exception.
  ~ScratchMarks() {
    if (borrowed) env->scratch_free = true;
  }
  // A copy would carry the borrowed flag along and release the marks a second time, so copying is
  // ruled out.
  ScratchMarks(const ScratchMarks&) = delete;
  ScratchMarks& operator=(const ScratchMarks&) = delete;
  std::vector<bool>& marks() { return borrowed ? env->scratch_marks : own; }

 private:
  CEnv* env;
  bool borrowed;
  std::vector<bool> own;
};

}  // namespace

extern "C" {

int brox_visit_term(brox_env env, brox_term t, brox_visit_term_callback cb, void* user_data) {
  return status(env, [&](CEnv* e) {
    ScratchMarks scratch(e);
    // The adapter keeps the handle and not the CEnv, because the caller's function expects the
    // environment in that form and may use it for further calls.
    CTermVisitorCallback adapter{env, cb, user_data};
    brox::TermVisitor<CTermVisitorCallback> visitor(adapter, true, &scratch.marks());
    // A callback that stops the walk is not an error: the visitor's outcome is not passed on and
    // the function returns 0. Callers that need to know about an early stop record it through
    // user_data.
    visitor.visit(T(t), true);
  });
}

brox_term brox_apply_substitution(brox_env env, brox_term t, size_t n, brox_term* from,
                                  brox_term* to) {
  return term(env, [&](brox::TermManager* m) {
    ScratchMarks scratch(E(env));
    // The map starts empty for each call, so results of one substitution do not carry over to the
    // next, whose replacement pairs may differ. from and to are parallel arrays of n handles,
    // from[i] being replaced by to[i].
    brox::SubstitutionCallback::Map subst;
    return m->substitute(T(t), term_list(from, n), term_list(to, n), subst, scratch.marks());
  });
}

}  // extern "C"
