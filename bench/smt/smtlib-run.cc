// Runs an SMT-LIB 2 script on one solver environment and prints the answers:
// "sat", "unsat" or "unknown" per check-sat. Test and benchmark tooling.
//
//   smtlib-run [-o name=value]... [--config FILE] [--check-models] [--values-apart]
//              [--check-proofs] [--check-itp] [--check-itp-replace true|negation] [--flat] [--dl]
//              [--stats] [--timeout S] [--write-cnf FILE] [--allsat-limit N]
//              [--opt] [--opt-set field=value]... FILE
//
// With --check-models, every assertion in scope and every assumption must
// be true in the model of each sat answer; terms over arrays are evaluated
// from the model's array values (ModelCheckEvaluator), not read off the
// solver's classes. Each check runs in a forked copy of the process, so that
// the searches after it are those of the run without --check-models.
// With --values-apart, get-value and get-model answer from such a copy too:
// a run with them added searches as the run without them did, so the values
// printed are those of the model the plain run found.
// With --check-proofs, proofs are logged and every refutation the engine
// finds is checked by the resolution checker; a theory lemma of a proof must
// be valid on its own (a point fact of the transcendental solver certified
// true at the true values, a tangent or secant of exp, sin or a product, or
// a sign of sin between multiples of pi, confirmed by its shape and
// certified enclosures, any other checked by a
// separate environment), or be an extensionality lemma whose witness index
// is fresh; a lemma over the sine's shift (.{sin.shift}) is checked with the
// definition of the reduction it stands for, and the problem must not hold
// the symbol. A failed check ends the run with status 1, the refused
// lemma's negation in the message. get-unsat-core prints the names
// (`:named`) of the asserted formulas in the core (under "unsat_core_generation" 2 found
// by a Boolean core extractor of the driver's own), get-unsat-assumptions
// the assumptions of the last check-sat-assuming that the refutation needed
// (an error when the last check did not answer unsat). get-model
// prints the model's assignments as a list, or with
// "printer.model_as_formula" as the conjunction of their equalities.
//
// Assertions annotated (! F :interpolation-group g) go to the interpolation
// group named g (made on first use; "interpolation" must be on), as do the
// assertions after it without the annotation, up to the next that names a
// group; (get-interpolant (g ...)) prints an interpolant of those groups against
// the other formulas in scope. With --check-itp every interpolant I is
// checked in separate environments: A implies I, I and B are unsatisfiable
// together, and every uninterpreted symbol of I occurs in both A and B;
// after check-sat-assuming each assumption joins the side the refutation
// colours its atom with (see assumption_with_A).
// --check-itp-replace true (or negation) checks true (or the negation of I)
// in place of the printed I: a wrong interpolant, which the check must
// refuse.
// check-allsat prints one line per model (the literals of the projection)
// and then the number of models; with --allsat-limit the enumeration is
// stopped after N models, which ends the run with the solver's error.
//
// With --stats, the solver's statistics go to the standard error at the end
// (with --flat, the flat environment's after the direct one's).
// With --dl, the linear arithmetic solver runs a difference-logic solver
// beside its simplex core (no configuration attaches one); it is attached
// again whenever set-logic or a reset builds new theory solvers.
// With --write-cnf, no search is made: at the first check-sat the clauses
// the solver built for the assertions (its eager encodings included) are
// written to FILE as DIMACS, and the run stops with "clauses written to
// FILE", so that a SAT driver (bench/sat/dpll-dimacs, cdclsat-dimacs, an
// oracle) can be timed on exactly those clauses.
// With --flat, every assertion is rebuilt with the flat interface's
// constructors in an environment of its own, which answers the checks,
// get-value and get-model; an operator or command it does not mirror stops
// the run with "not mirrored: NAME".
//
// (set-option :config NAME=VALUE) sets a configuration option as -o does;
// :produce-models, :produce-proofs and :produce-unsat-cores set
// "model_generation", "proof_generation" and "unsat_core_generation" (mode
// 1 unless -o chose one), before the first assertion only;
// :produce-unsat-assumptions is always on and :print-success always off.
// Every other option, and every command whose answer the driver cannot give
// (get-info, get-option, get-assertions, get-assignment, get-proof, ...),
// stops the script at its line with its name. (push) and (pop) mean one
// level. Declarations, definitions and :named names made inside a push end
// with its pop: the name is unknown afterwards and may be declared again,
// with any sort (only sorts declared in a scope outlive it).
// get-value, get-model, get-unsat-core, get-unsat-assumptions and
// get-interpolant answer the last check only while its assertions stand:
// after an assert, push, pop, reset-assertions or check-allsat they stop
// the script at their line ("get-value: the assertions changed after the
// last check"). Declarations and definitions leave the answer standing: a
// new symbol is unconstrained, and the API-call traces declare and define
// the terms of a get-value just before it.
//
// With --opt the script runs on an optimizing environment: minimize,
// maximize, minmax and maxmin (with ":id" and ":signed") assert objectives,
// which check-sat optimizes and get-objectives reports; assert-soft F
// :weight W :id I adds F to the soft formulas whose violated weight the
// Real constant I sums (weight 1 when none is given); load-objective-model
// N makes objective N's best model (N modulo their number) the current
// one. --opt-set sets a field of the optimization settings, which have no
// option names (opt_priority, opt_lex_engine, opt_pareto_engine,
// opt_maxsat_engine, opt_pb_sum_kind and the engines' switches). Maximum
// resolution (opt_maxsat_engine=1) takes the cores of its checks as
// get-unsat-core does, so under "unsat_core_generation" 2 from the same
// extractor.
//
// A malformed script prints the file's name and the reader's message with
// its line ("h.smt2: unknown symbol: y (line: 3)") on the standard error and
// exits with status 1, with nothing printed after it; so does a logic whose
// theories the
// solver does not have yet ("unsupported logic").
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <memory>
#include <sstream>
#include <string>
#include <unordered_set>
#include <vector>

#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "ModelCheckEvaluator.h"
#include "smtsolver/api/Environment.h"
#include "smtsolver/api/quendle.h"
#include "smtsolver/dpll/AllSatModelFoundHook.h"
#include "smtsolver/dpll/DpllProof.h"
#include "smtsolver/dpll/DpllSolver.h"
#include "smtsolver/dpll/ExternalDpllInterface.h"
#include "smtsolver/dpll/TheoryManager.h"
#include "smtsolver/existelim/ExistElim.h"
#include "smtsolver/foundation/ConfigurationSetter.h"
#include "smtsolver/foundation/TerminationTest.h"
#include "smtsolver/la/LaSolverInterface.h"
#include "smtsolver/na/LemmaCertificates.h"
#include "smtsolver/na/NaProof.h"
#include "smtsolver/na/NaSolverInterface.h"
#include "smtsolver/opt/OptEnvironment.h"
#include "smtsolver/opt/OptSearch.h"
#include "smtsolver/preprocessing/ModelStore.h"
#include "smtsolver/proofs/ResolutionChecker.h"
#include "smtsolver/proofs/UnsatCoreStore.h"
#include "smtsolver/proofs/WitnessLemmas.h"
#include "smtsolver/smtlib/SmtLib2Parser.h"
#include "smtsolver/smtlib/SmtLibTermParser.h"
#include "smtsolver/terms/Signature.h"
#include "smtsolver/terms/SmtLibTermPrinter.h"
#include "smtsolver/terms/SymbolTag.h"
#include "smtsolver/terms/TermManager.h"
#include "smtsolver/terms/TypeUniverse.h"

namespace {

using brox::Term_;

class Deadline : public brox::TerminationTest {
 public:
  explicit Deadline(double seconds)
      : end(std::chrono::steady_clock::now() +
            std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                std::chrono::duration<double>(seconds))) {}
  bool operator()() const override {
    if (passed()) throw terminated();
    return false;
  }
  bool passed() const { return std::chrono::steady_clock::now() > end; }

 private:
  std::chrono::steady_clock::time_point end;
};

// Takes the place of the SAT engine to write out, at the first check, the
// clauses the solver built (the Boolean structure and the eager encodings)
// as DIMACS, each assumption a unit clause; that check then fails with
// "clauses written to FILE", since no search is made.
class CnfWriter : public brox::dpll::ExternalDpllInterface {
 public:
  explicit CnfWriter(std::string path) : path(std::move(path)) {}
  bool add_clause(const int32_t* clause, bool, bool) override {
    for (; *clause != 0; ++clause) {
      lits.push_back(*clause);
      vars = std::max(vars, std::abs(*clause));
    }
    lits.push_back(0);
    ++clauses;
    return true;
  }
  bool solve(const int32_t* assumptions, std::vector<int32_t>&) override {
    std::vector<int32_t> units;
    for (; *assumptions != 0; ++assumptions) units.push_back(*assumptions);
    std::ofstream out(path);
    out << "p cnf " << vars << " " << clauses + units.size() << "\n";
    for (const int32_t l : lits) out << l << (l == 0 ? "\n" : " ");
    for (const int32_t l : units) out << l << " 0\n";
    if (!out.flush()) throw brox::Exception("cannot write " + path);
    throw brox::Exception("clauses written to " + path);
  }
  int model_value(int32_t) override { return 0; }
  void set_decision_var(int32_t, bool) override {}
  void set_frozen(int32_t, bool) override {}
  int new_var(bool, bool) override { return ++vars; }
  void enqueue_assignment(int32_t) override {}
  void remove_clauses_containing(int32_t) override {}
  void reset_interface() override {
    lits.clear();
    clauses = 0;
    vars = 0;
  }
  void set_callback_sink(brox::dpll::DpllCallbackEvents*) override {}

 private:
  std::string path;
  std::vector<int32_t> lits;
  size_t clauses = 0;
  int32_t vars = 0;
};

// Logics whose theories the solver has. Integer difference logic runs in
// the integer solver like any linear integer problem.
// Difference logic with uninterpreted functions runs in the integer solver
// beside EUF, as QF_UFLIA does.
// Logics with products of unknowns, decided by incremental linearisation;
// QF_NRAT adds exp, sin and pi, refined by their enclosures.
bool transcendental_logic(const std::string& name) {
  return name == "QF_NRAT";
}
bool nonlinear_logic(const std::string& name) {
  return name == "QF_NRA" || name == "QF_NIA" || transcendental_logic(name);
}

// LRA and LIA scripts have their quantifiers eliminated before each
// assertion reaches the solver.
bool supported_logic(const std::string& name) {
  return name == "LRA" || name == "LIA" || name == "QF_UF" || name == "QF_LRA" ||
         name == "QF_RDL" || name == "QF_UFLRA" || name == "QF_LIA" || name == "QF_IDL" ||
         name == "QF_BV" || name == "QF_UFBV" || name == "QF_AX" || name == "QF_ALIA" ||
         name == "QF_AUFLIA" || name == "QF_ABV" || name == "QF_UFLIA" || name == "QF_AUF" ||
         name == "QF_AUFBV" || name == "QF_UFIDL" || name == "QF_FP" || name == "QF_BVFP" ||
         name == "QF_LIRA" || nonlinear_logic(name);
}

// Logics with arrays; the others run without the array solver.
bool with_arrays(const std::string& name) {
  return name == "QF_AX" || name == "QF_ALIA" || name == "QF_AUFLIA" || name == "QF_ABV" ||
         name == "QF_AUF" || name == "QF_AUFBV";
}

// Bit-vector logics: bit-vector atoms and equalities belong to the
// bit-vector solver alone; with uninterpreted functions EUF shares them.
bool with_bit_vectors(const std::string& name) {
  return name == "QF_BV" || name == "QF_FP" || name == "QF_BVFP" || name == "QF_UFBV" ||
         name == "QF_ABV" || name == "QF_AUFBV";
}

// The standard options the driver takes, each as the configuration option
// it sets (the driver's -o name) with its value for true and for false, and
// whether that option is on. A null value is one the driver does not
// support; an empty name sets nothing (unsat assumptions are always
// available, and the driver never prints "success").
struct StandardOption {
  const char* key;
  const char* config;
  const char* on;
  const char* off;
  bool (*is_on)(const brox::Configuration&);
};
constexpr StandardOption kStandardOptions[] = {
    {":produce-models", "model_generation", "true", "false",
     [](const brox::Configuration& c) { return c.model_generation; }},
    {":produce-proofs", "proof_generation", "true", "false",
     [](const brox::Configuration& c) { return c.proof_generation; }},
    // A core mode chosen with -o stays.
    {":produce-unsat-cores", "unsat_core_generation", "1", "0",
     [](const brox::Configuration& c) { return c.unsat_core_generation != 0; }},
    {":produce-unsat-assumptions", "", "", "", nullptr},
    {":print-success", "", nullptr, "", nullptr},
};

// Logics without uninterpreted functions run without the EUF solver, whose
// model would otherwise answer for arithmetic terms; the equality fragment
// of the arithmetic solver leaves equalities to EUF, so it keeps it. The
// non-linear logics keep it too: a quotient by a divisor that may be zero is
// an unspecified function of the dividend, whose congruence EUF keeps. So
// does interpolation, for the same congruence between quotients by zero of
// different groups, which EUF interpolates over the shared terms.
bool arithmetic_only(const std::string& name) {
  return name == "LRA" || name == "LIA" || name == "QF_LRA" || name == "QF_RDL" ||
         name == "QF_LIA" || name == "QF_IDL" || name == "QF_LIRA";
}

// Unsat-core mode 2 (lemma lifting) takes its core from a Boolean extractor
// that the caller installs, over the clauses of the asserted formulas and
// the theory lemmas the search kept; with none there is no core to give.
// This one guards each group's clauses with a selector of its own, solves
// its own DPLL engine with every selector assumed, and answers the groups
// whose selectors the refutation needed. The literals the environment's
// last refutation assumed (check-sat-assuming, shallow points) are units
// beside the lemmas: without them the formulas need not be unsatisfiable.
// They are read when the core is asked for, since the optimizer asks for
// cores of checks of its own.
class SelectorCoreExtractor : public brox::BooleanUnsatCoreExtractor {
 public:
  explicit SelectorCoreExtractor(const brox::DpllSolver* env_dpll) : env_dpll(env_dpll) {}
  bool operator()(const std::vector<std::vector<int>>& clauses, const std::vector<int>& groups,
                  std::vector<int>& core_groups) override {
    std::vector<int> assumed;
    // A search unsatisfiable by itself rests on no assumption; otherwise the
    // final conflict holds the negations of those it rested on.
    if (env_dpll->get_unsat_level() < 0) {
      for (brox::dpll::Lit l : env_dpll->get_final_conflict()) {
        const int d = brox::dpll::lit_var(l) + 1;
        assumed.push_back(brox::dpll::lit_sign(l) ? d : -d);
      }
    }
    brox::Configuration cfg;
    brox::DpllSolver solver(&cfg.dpll, nullptr);
    auto lit = [&](int d) {
      const int32_t v = std::abs(d) - 1;
      while (solver.next_var() <= v) solver.new_var();
      return brox::dpll::mk_lit(v, d < 0);
    };
    // Every DIMACS variable first, so that selectors take fresh ones.
    for (const auto& c : clauses) {
      for (int d : c) lit(d);
    }
    for (int d : assumed) lit(d);
    std::map<int, brox::dpll::Lit> selectors;
    brox::DpllSolver::LitVec lits;
    for (size_t i = 0; i < clauses.size(); ++i) {
      lits.clear();
      for (int d : clauses[i]) lits.push_back(lit(d));
      if (groups[i] != 0) {
        auto [it, fresh] = selectors.emplace(groups[i], brox::dpll::lit_Undef);
        if (fresh) it->second = brox::dpll::mk_lit(solver.new_var());
        lits.push_back(brox::dpll::lit_neg(it->second));
      }
      solver.add_clause_inplace(lits, false, true);
    }
    for (int d : assumed) {
      lits.assign(1, lit(d));
      solver.add_clause_inplace(lits, false, true);
    }
    brox::DpllSolver::LitVec all;
    for (const auto& [group, selector] : selectors) all.push_back(selector);
    if (solver.solve(all)) return false;
    const brox::DpllSolver::LitVec& conflict = solver.get_final_conflict();
    for (const auto& [group, selector] : selectors) {
      if (std::find(conflict.begin(), conflict.end(), brox::dpll::lit_neg(selector)) !=
          conflict.end()) {
        core_groups.push_back(group);
      }
    }
    return true;
  }

 private:
  const brox::DpllSolver* env_dpll;
};

// Rebuilds the script's terms with the flat constructors in an environment
// of its own and answers through the flat interface. The environment is made
// when the first term is mirrored, so that the options the script sets
// before (set-logic, :config) reach it as they reach the direct one.
class FlatMirror {
 public:
  using Options = std::vector<std::pair<std::string, std::string>>;
  explicit FlatMirror(const Options& options) {
    cfg = brox_create_config();
    brox_set_option(cfg, "model_generation", "true");
    for (const auto& [name, value] : options) set_option(name, value);
  }
  ~FlatMirror() {
    if (made) brox_destroy_env(flat_env);
    brox_destroy_config(cfg);
  }
  FlatMirror(const FlatMirror&) = delete;
  FlatMirror& operator=(const FlatMirror&) = delete;

  // An option set once terms exist would not reach the environment's
  // components, which read the configuration when they are built.
  void set_option(const std::string& name, const std::string& value) {
    if (brox_set_option(cfg, name.c_str(), value.c_str()) != 0) {
      throw brox::Exception("unknown option: " + name);
    }
    if (made && terms.empty()) {
      brox_destroy_env(flat_env);
      made = false;
    }
  }

  brox_env env() {
    if (!made) {
      flat_env = brox_create_env(cfg);
      if (BROX_ERROR_ENV(flat_env)) throw brox::Exception("cannot create the flat environment");
      made = true;
      // The run's --timeout holds for the flat environment's checks too.
      if (deadline != nullptr) {
        brox_set_termination_test(
            flat_env, [](void* d) { return static_cast<const Deadline*>(d)->passed() ? 1 : 0; },
            const_cast<Deadline*>(deadline));
      }
    }
    return flat_env;
  }

  const Deadline* deadline = nullptr;

  brox_term term(brox::TermManager* m, const Term_* t) {
    auto it = terms.find(t);
    if (it != terms.end()) return it->second;
    // Children first, without recursion: a deep term must not exhaust the
    // stack.
    std::vector<std::pair<const Term_*, bool>> todo{{t, false}};
    while (!todo.empty()) {
      auto [u, expanded] = todo.back();
      todo.pop_back();
      if (terms.count(u) != 0) continue;
      if (!expanded) {
        todo.emplace_back(u, true);
        for (uint64_t i = u->get_arity(); i-- > 0;) {
          if (terms.count(u->get_child(i)) == 0) todo.emplace_back(u->get_child(i), false);
        }
        continue;
      }
      std::vector<brox_term> args;
      for (uint64_t i = 0; i < u->get_arity(); ++i) args.push_back(terms.at(u->get_child(i)));
      terms.emplace(u, checked(build(m, u, args)));
    }
    return terms.at(t);
  }

  // A term of the mirrored environment as SMT-LIB 2 text.
  std::string text(brox_term t) {
    char* s = brox_to_smtlib2_term(env(), t);
    if (s == nullptr) throw brox::Exception(brox_last_error_message(env()));
    std::string out(s);
    brox_free(s);
    return out;
  }

  static brox::Exception not_mirrored(const std::string& name) {
    return brox::Exception("not mirrored: " + name);
  }

 private:
  using Binary = brox_term (*)(brox_env, brox_term, brox_term);
  using Unary = brox_term (*)(brox_env, brox_term);
  using Sized = brox_term (*)(brox_env, size_t, brox_term);

  brox_term checked(brox_term r) {
    if (BROX_ERROR_TERM(r)) throw brox::Exception(brox_last_error_message(env()));
    return r;
  }
  brox_type checked(brox_type r) {
    if (BROX_ERROR_TYPE(r)) throw brox::Exception(brox_last_error_message(env()));
    return r;
  }

  static Binary binary(brox::SymbolTag::tag tag) {
    using brox::SymbolTag;
    switch (tag) {
      case SymbolTag::AND:
        return brox_make_and;
      case SymbolTag::OR:
        return brox_make_or;
      case SymbolTag::IFF:
        return brox_make_iff;
      case SymbolTag::EQ:
        return brox_make_equal;
      case SymbolTag::PLUS:
        return brox_make_plus;
      case SymbolTag::TIMES:
        return brox_make_times;
      case SymbolTag::DIVIDE:
        return brox_make_divide;
      case SymbolTag::LEQ:
        return brox_make_leq;
      case SymbolTag::BV_CONCAT:
        return brox_make_bv_concat;
      case SymbolTag::BV_AND:
        return brox_make_bv_and;
      case SymbolTag::BV_OR:
        return brox_make_bv_or;
      case SymbolTag::BV_XOR:
        return brox_make_bv_xor;
      case SymbolTag::BV_ULT:
        return brox_make_bv_ult;
      case SymbolTag::BV_SLT:
        return brox_make_bv_slt;
      case SymbolTag::BV_ULE:
        return brox_make_bv_uleq;
      case SymbolTag::BV_SLE:
        return brox_make_bv_sleq;
      case SymbolTag::BV_COMP:
        return brox_make_bv_comp;
      case SymbolTag::BV_ADD:
        return brox_make_bv_plus;
      case SymbolTag::BV_SUB:
        return brox_make_bv_minus;
      case SymbolTag::BV_MUL:
        return brox_make_bv_times;
      case SymbolTag::BV_UDIV:
        return brox_make_bv_udiv;
      case SymbolTag::BV_SDIV:
        return brox_make_bv_sdiv;
      case SymbolTag::BV_UREM:
        return brox_make_bv_urem;
      case SymbolTag::BV_SREM:
        return brox_make_bv_srem;
      case SymbolTag::BV_LSHL:
        return brox_make_bv_lshl;
      case SymbolTag::BV_LSHR:
        return brox_make_bv_lshr;
      case SymbolTag::BV_ASHR:
        return brox_make_bv_ashr;
      case SymbolTag::ARRAY_READ:
        return brox_make_array_read;
      default:
        return nullptr;
    }
  }

  static Unary unary(brox::SymbolTag::tag tag) {
    using brox::SymbolTag;
    switch (tag) {
      case SymbolTag::NOT:
        return brox_make_not;
      case SymbolTag::FLOOR:
        return brox_make_floor;
      case SymbolTag::BV_NOT:
        return brox_make_bv_not;
      case SymbolTag::BV_NEG:
        return brox_make_bv_neg;
      case SymbolTag::INT_FROM_UBV:
        return brox_make_int_from_ubv;
      case SymbolTag::INT_FROM_SBV:
        return brox_make_int_from_sbv;
      default:
        return nullptr;
    }
  }

  // The amount (or width) of an operator with one size index.
  static Sized sized(brox::TermManager* m, const brox::Symbol* s, uint64_t* amount) {
    if (m->is_bv_rotate_left(s, amount)) return brox_make_bv_rol;
    if (m->is_bv_rotate_right(s, amount)) return brox_make_bv_ror;
    if (m->is_bv_zero_extend(s, amount)) return brox_make_bv_zext;
    if (m->is_bv_sign_extend(s, amount)) return brox_make_bv_sext;
    if (m->is_int_to_bv(s, amount)) return brox_make_int_to_bv;
    return nullptr;
  }

  // A numeral; bit-vector numerals go through bases 2, 10 and 16 in turn, so
  // that each reader of the constructor is used.
  brox_term number(brox::TermManager* m, const Term_* t, const brox::QNumber& value) {
    const brox::DataType* sort = t->get_type();
    if (sort->is_simple()) return brox_make_number(env(), value.to_str().c_str());
    static constexpr int bases[] = {2, 10, 16};
    const int base = bases[t->get_id() % 3];
    const mpz_class v = value.to_mpq().get_num();
    return brox_make_bv_number(env(), v.get_str(base).c_str(),
                               m->get_width_from_type(sort->get_component(1)),
                               static_cast<size_t>(base));
  }

  brox_term build(brox::TermManager* m, const Term_* t, std::vector<brox_term>& args) {
    using brox::SymbolTag;
    const brox::Symbol* s = t->get_symbol();
    auto value = m->number_values.find(s);
    if (value != m->number_values.end()) return number(m, t, value->second);
    const SymbolTag::tag tag = m->get_tag(s);
    uint64_t hi = 0;
    uint64_t lo = 0;
    if (tag == SymbolTag::TRUE) return brox_make_true(env());
    if (tag == SymbolTag::FALSE) return brox_make_false(env());
    if (tag == SymbolTag::ITE) return brox_make_term_ite(env(), args[0], args[1], args[2]);
    if (tag == SymbolTag::ARRAY_WRITE) {
      return brox_make_array_write(env(), args[0], args[1], args[2]);
    }
    if (tag == SymbolTag::ARRAY_CONST) {
      return brox_make_array_const(env(), type(m, t->get_type()), args[0]);
    }
    if (m->is_bv_extract(s, &hi, &lo)) return brox_make_bv_extract(env(), hi, lo, args[0]);
    if (args.size() == 2) {
      if (Binary f = binary(tag)) return f(env(), args[0], args[1]);
    }
    if (args.size() == 1) {
      if (Unary f = unary(tag)) return f(env(), args[0]);
      if (Sized f = sized(m, s, &hi)) return f(env(), hi, args[0]);
    }
    if (m->is_interpreted(s)) throw not_mirrored(s->get_name());
    auto d = decls.find(s);
    if (d == decls.end()) {
      const brox_decl decl = brox_declare_function(env(), s->get_name(), type(m, s->get_type()));
      if (BROX_ERROR_DECL(decl)) throw brox::Exception(brox_last_error_message(env()));
      d = decls.emplace(s, decl).first;
    }
    return args.empty() ? brox_make_constant(env(), d->second)
                        : brox_make_uf(env(), d->second, args.data());
  }

  brox_type type(brox::TermManager* m, const brox::DataType* t) {
    if (t == m->bool_type) return checked(brox_get_bool_type(env()));
    if (t == m->int_type) return checked(brox_get_integer_type(env()));
    if (t == m->rat_type) return checked(brox_get_rational_type(env()));
    if (t->is_simple()) return checked(brox_get_simple_type(env(), t->get_name().c_str()));
    const brox::DataType* head = t->get_component(0);
    if (head == m->bv_type && t->get_num_components() == 2) {
      return checked(brox_get_bv_type(env(), m->get_width_from_type(t->get_component(1))));
    }
    if (head == m->array_type && t->get_num_components() == 3) {
      return checked(
          brox_get_array_type(env(), type(m, t->get_component(1)), type(m, t->get_component(2))));
    }
    brox::TypeList args;
    const brox::DataType* result = nullptr;
    if (!m->is_function_type(t, &args, &result)) throw not_mirrored("sort " + t->to_str());
    std::vector<brox_type> params;
    for (const brox::DataType* a : args) params.push_back(type(m, a));
    return checked(brox_get_function_type(env(), params.data(), params.size(), type(m, result)));
  }

  brox_config cfg;
  brox_env flat_env{nullptr};
  bool made = false;
  std::map<const Term_*, brox_term> terms;
  std::map<const brox::Symbol*, brox_decl> decls;
};

class Runner : public brox::SmtLib2Parser {
 public:
  Runner(brox::Environment* env, brox::ConfigurationSetter* setter)
      : SmtLib2Parser(env->get_term_manager()), env(env), setter(setter) {}

  // The term builder's errors (an unknown symbol, a sort mismatch) carry no
  // line of their own; the user needs it to find the fault.
  const Term_* make_term(const std::string& name, const brox::DataType* sort,
                         const Indices& indices, const brox::TermList& args) override {
    const Term_* t = nullptr;
    try {
      t = SmtLib2Parser::make_term(name, sort, indices, args);
    } catch (const brox::Exception& e) {
      raise(e);
    }
    refuse_nonlinear(t, args);
    return t;
  }
  const Term_* make_number_term(const std::string& text) override {
    try {
      return SmtLib2Parser::make_number_term(text);
    } catch (const brox::Exception& e) {
      raise(e);
    }
  }
  using SmtLib2Parser::make_term;
  // So are the term manager's refusals of sorts it does not support (Bool
  // array indices, Bool function arguments).
  const brox::DataType* make_parametric_sort(const std::string& name,
                                             const brox::TypeList& args) override {
    try {
      return SmtLib2Parser::make_parametric_sort(name, args);
    } catch (const brox::TermManager::error& e) {
      raise(e);
    }
  }
  const brox::DataType* make_function_sort(const brox::TypeList& sorts) override {
    try {
      return SmtLib2Parser::make_function_sort(sorts);
    } catch (const brox::TermManager::error& e) {
      raise(e);
    }
  }

  // Under a linear logic (and without set-logic) the arithmetic solver
  // would take a product of two unknowns as one opaque variable and could
  // answer sat where the script is unsat, so such a script is refused
  // instead. exp, sin and pi are refused in every other logic, and
  // wherever the transcendental solver is off: as free symbols they would
  // answer sat wrongly.
  void refuse_nonlinear(const Term_* t, const brox::TermList& args) {
    brox::TermManager* m = tm();
    const brox::Symbol* s = t->get_symbol();
    const brox::SymbolTag::tag tag = m->get_tag(s);
    // pi is a binding, never built here: it is caught as an argument.
    bool transcendental = tag == brox::SymbolTag::EXP || tag == brox::SymbolTag::SIN;
    for (const Term_* a : args) {
      if (a->get_symbol() == m->pi_symbol) transcendental = true;
    }
    if (transcendental) {
      const auto& na = env->get_configuration().theory.na;
      if (!transcendentals || !na.enabled || !na.nta_enabled) {
        raise(brox::ParserInterface::error("non-linear term in a linear logic"));
      }
      transcendental_seen = true;
    }
    if (nonlinear) return;
    if (s != m->rat_times_symbol && s != m->int_times_symbol && s != m->rat_divide_symbol) return;
    for (size_t i = s == m->rat_divide_symbol ? 1 : 0; i < 2; ++i) {
      if (m->number_values.find(t->get_child(i)->get_symbol()) != m->number_values.end()) return;
    }
    raise(brox::ParserInterface::error("non-linear term in a linear logic"));
  }

  void set_logic(const std::string& name) override {
    SmtLib2Parser::set_logic(name);
    quantifier_free = name.rfind("QF_", 0) == 0;
    if (!supported_logic(name)) raise(brox::ParserInterface::error("unsupported logic"));
    nonlinear = nonlinear_logic(name);
    transcendentals = transcendental_logic(name);
    // A linear logic refuses products of unknowns, so the non-linear solver
    // would only walk every atom it is told for nothing: quadratic on deep
    // terms such as long if-then-else chains.
    if (!nonlinear) set_option(":config", "theory.na.enabled=false");
    const brox::Configuration& config = env->get_configuration();
    if (arithmetic_only(name) && !config.theory.la.detect_euf_fragment && !config.interpolation) {
      set_option(":config", "theory.euf.enabled=false");
    }
    if (with_bit_vectors(name)) set_option(":config", "theory.la.enabled=false");
    // Division by zero as an unspecified function of the dividend needs EUF
    // for that function.
    if (name == "QF_BV" && env->get_configuration().theory.bv.div_by_zero_mode != 1) {
      set_option(":config", "theory.euf.enabled=false");
    }
    if (!with_arrays(name)) set_option(":config", "theory.arr.enabled=false");
    attach_dl_solver();
  }

  void set_option(const std::string& key, const std::string& value) override {
    if (key != ":config" && key != "config") {
      if (standard_option(key) != nullptr) {
        raise(brox::ParserInterface::error("invalid value for option " + key + ": " + value));
      }
      raise(brox::ParserInterface::error("unsupported option: " + key));
    }
    const size_t eq = value.find('=');
    if (eq == std::string::npos) {
      raise(brox::ParserInterface::error("invalid :config value: " + value));
    }
    configure(value.substr(0, eq), value.substr(eq + 1));
  }

  // The grammar passes true and false as 1 and 0.
  void set_option(const std::string& key, int value) override {
    // Declarations and definitions that outlive their scope (the solver's
    // own traces use it).
    if (key == ":global-declarations" && (value == 0 || value == 1)) {
      global_declarations = value == 1;
      return;
    }
    const StandardOption* option = standard_option(key);
    if (option == nullptr) raise(brox::ParserInterface::error("unsupported option: " + key));
    const char* setting = value == 1 ? option->on : value == 0 ? option->off : nullptr;
    if (setting == nullptr) {
      const std::string text = value == 1 ? "true" : value == 0 ? "false" : std::to_string(value);
      raise(brox::ParserInterface::error("unsupported value for option " + key + ": " + text));
    }
    if (option->is_on == nullptr || option->is_on(env->get_configuration()) == (value == 1)) {
      return;
    }
    // The solver's components are built with the configuration: set after
    // an assertion, the option would not reach them.
    if (!nothing_asserted()) {
      raise(brox::ParserInterface::error("option " + key +
                                         " must be set before the first assertion"));
    }
    configure(option->config, setting);
  }

  void set_option(const std::string& key, double) override {
    raise(brox::ParserInterface::error("unsupported option: " + key));
  }

  // Commands whose answer the driver cannot give fail rather than print
  // nothing; set-info only records what a script says of itself.
  void get_assertions() override { unsupported("get-assertions"); }
  void get_proof() override { unsupported("get-proof"); }
  void get_assignment() override { unsupported("get-assignment"); }
  void get_info(const std::string&) override { unsupported("get-info"); }

  // SMT-LIB scoping: what a scope declares or defines goes with its pop.
  // The term manager's symbols are global, so a popped declaration leaves
  // the signature (terms over it stay valid) and its name may be declared
  // again with any sort; a popped definition or :named name is undefined.
  void declare_function(const std::string& name, const brox::DataType* sort) override {
    const bool fresh = tm()->signature->get_symbol(name.c_str()) == nullptr;
    SmtLib2Parser::declare_function(name, sort);
    if (fresh && scoped_declarations()) scoped_names.emplace_back(name, false);
  }
  void define_function(const std::string& name, const brox::DataType* sort,
                       const Term_* body) override {
    SmtLib2Parser::define_function(name, sort, body);
    if (scoped_declarations()) scoped_names.emplace_back(name, true);
  }
  // Without parameters the reader defines through the form above.
  void define_function(const std::string& name, const brox::TermList& params,
                       const brox::DataType* sort, const Term_* body) override {
    SmtLib2Parser::define_function(name, params, sort, body);
    if (!params.empty() && scoped_declarations()) scoped_names.emplace_back(name, true);
  }
  bool scoped_declarations() const { return !global_declarations && !scope_marks.empty(); }
  void push(int n) override {
    assertions_changed();
    for (int i = 0; i < n; ++i) {
      scope_marks.push_back(scoped.size());
      by_zero_marks.emplace_back(by_zero.size(), ties_between_groups);
      named_marks.push_back(named.size());
      name_marks.push_back(scoped_names.size());
      if (opt != nullptr) opt->push_obj_backtrack_point();
      if (flat != nullptr) {
        brox_push_backtrack_point(flat->env());
      } else {
        env->push_backtrack_point();
      }
    }
  }

  void pop(int n) override {
    assertions_changed();
    try {
      for (int i = 0; i < n; ++i) {
        if (!scope_marks.empty()) {
          scoped.resize(scope_marks.back());
          scope_marks.pop_back();
          by_zero.resize(by_zero_marks.back().first);
          ties_between_groups = by_zero_marks.back().second;
          by_zero_marks.pop_back();
          named.resize(named_marks.back());
          named_marks.pop_back();
          forget_names(name_marks.back());
          name_marks.pop_back();
        }
        if (flat != nullptr && brox_pop_backtrack_point(flat->env()) != 0) {
          throw brox::Environment::error(brox_last_error_message(flat->env()));
        }
        if (opt != nullptr) opt->pop_obj_backtrack_point();
        if (flat == nullptr) env->pop_backtrack_point();
      }
    } catch (const brox::Environment::error& e) {
      raise(e);
    }
  }

  // The reader keeps every annotation a term ever got; the name this
  // assertion gives is the one its own annotation just added.
  void annotate_term(const Term_* t, const Attributes& attributes) override {
    SmtLib2Parser::annotate_term(t, attributes);
    for (const auto& [key, value] : attributes) {
      if (key == ":named") latest_name[t] = value;
    }
  }

  // Quantifiers are eliminated innermost first; under a quantifier-free
  // logic they reach the solver, which refuses them.
  const Term_* without_quantifiers(const Term_* t) {
    if (quantifier_free || !has_quantifier(t)) return t;
    try {
      return brox::existelim::eliminate_quantifiers(tm(), &env->get_logger(), t,
                                                    brox::existelim::VIRTUAL_TERM_SUBSTITUTION,
                                                    brox::existelim::ExistElimOptions());
    } catch (const brox::Exception& e) {
      raise(e);
    }
  }

  // Visits every term below t once (t first), until visit answers true;
  // answers whether it did.
  template <typename Visit>
  static bool any_subterm(const Term_* t, Visit visit) {
    std::vector<const Term_*> stack{t};
    std::unordered_set<const Term_*> seen;
    while (!stack.empty()) {
      const Term_* u = stack.back();
      stack.pop_back();
      if (!seen.insert(u).second) continue;
      if (visit(u)) return true;
      for (uint64_t i = 0; i < u->get_arity(); ++i) stack.push_back(u->get_child(i));
    }
    return false;
  }

  bool has_quantifier(const Term_* t) {
    return any_subterm(t, [&](const Term_* u) { return tm()->is_quantifier(u->get_symbol()); });
  }

  void assert_formula(const Term_* written) override {
    assertions_changed();
    const Term_* t = without_quantifiers(written);
    // An assertion without a group goes to the group the last one named.
    std::string group = current_group;
    if (const Attributes* attrs = get_annotations(written)) {
      for (const auto& [key, value] : *attrs) {
        if (key == ":interpolation-group") group = value;
      }
    }
    if (auto it = latest_name.find(written); it != latest_name.end()) {
      named.emplace_back(t, it->second);
      latest_name.erase(it);
    }
    if (!group.empty() && flat == nullptr) {
      try {
        auto it = group_index.find(group);
        if (it == group_index.end()) {
          it = group_index.emplace(group, env->new_interpolation_group()).first;
        }
        env->set_interpolation_group(it->second);
        current_group = group;
      } catch (const brox::Environment::error& e) {
        raise(e);
      }
    }
    scoped.emplace_back(t, group);
    solver_assert(t);
    tie_by_zero(t);
  }

  void solver_assert(const Term_* t) {
    if (flat != nullptr) {
      if (brox_assert_formula(flat->env(), mirrored(t)) != 0) {
        raise(brox::Exception(brox_last_error_message(flat->env())));
      }
    } else {
      env->assert_formula(t);
    }
  }

  // The function a quotient or remainder by zero applies to its dividend
  // (its first child): the reader's unspecified functions for div and mod,
  // and the real quotient by the numeral 0 for /; null for other terms.
  const brox::Symbol* by_zero_function(const Term_* t) {
    brox::TermManager* m = tm();
    const brox::Symbol* s = t->get_symbol();
    if (t->get_arity() == 1 &&
        (s == m->signature->get_symbol(".uf.div0") || s == m->signature->get_symbol(".uf.mod0"))) {
      return s;
    }
    if (s != m->rat_divide_symbol) return nullptr;
    auto it = m->number_values.find(t->get_child(1)->get_symbol());
    return it != m->number_values.end() && it->second.is_zero() ? s : nullptr;
  }

  // Without EUF each quotient by zero is an arithmetic unknown of its own,
  // so two whose dividends are equal only through the arithmetic could
  // differ. Each one t brings is tied to every one in scope of the same
  // function by (m1 = m2) -> (f(m1) = f(m2)), asserted as a formula of
  // the script's in the scope where it came, so that it goes through the
  // same preprocessing and leaves with the later of the two. It goes to the
  // current interpolation group too, where it would give that group the
  // other one's symbols: a refutation's interpolants are refused while such
  // a tie between groups is in scope.
  void tie_by_zero(const Term_* t) {
    if (env->get_configuration().theory.euf.enabled) return;
    brox::TermManager* m = tm();
    any_subterm(t, [&](const Term_* u) {
      const brox::Symbol* f = by_zero_function(u);
      if (f == nullptr || std::find_if(by_zero.begin(), by_zero.end(), [u](const auto& e) {
                            return e.first == u;
                          }) != by_zero.end()) {
        return false;
      }
      for (const auto& [v, group] : by_zero) {
        if (v->get_symbol() != f) continue;
        const Term_* lemma = m->make_or(
            m->make_not(m->make_equal(v->get_child(0), u->get_child(0))), m->make_equal(v, u));
        if (lemma == m->true_term) continue;
        solver_assert(lemma);
        if (group != current_group) ++ties_between_groups;
      }
      by_zero.emplace_back(u, current_group);
      return false;
    });
  }

  // The optimization commands, with --opt; the base refuses them.
  template <class F>
  void optimizing(const char* command, F f) {
    if (opt == nullptr) unsupported(command);
    try {
      f();
    } catch (const brox::Exception& e) {
      raise(e);
    }
  }
  void assert_objective(brox::opt::OptSearch* s) {
    assertions_changed();
    if (s == nullptr) return;
    opt->assert_optsearch(s);
    opt->destroy_optsearch(s);
  }
  void push_minimize(const Term_* t, const brox::opt::OptAttributes& a) override {
    optimizing("minimize",
               [&] { assert_objective(opt->make_minimize(t, a.get_id(), a.get_signed())); });
  }
  void push_maximize(const Term_* t, const brox::opt::OptAttributes& a) override {
    optimizing("maximize",
               [&] { assert_objective(opt->make_maximize(t, a.get_id(), a.get_signed())); });
  }
  void push_minmax(const brox::TermList& ts, const brox::opt::OptAttributes& a) override {
    optimizing("minmax",
               [&] { assert_objective(opt->make_minmax(ts, a.get_id(), a.get_signed())); });
  }
  void push_maxmin(const brox::TermList& ts, const brox::opt::OptAttributes& a) override {
    optimizing("maxmin",
               [&] { assert_objective(opt->make_maxmin(ts, a.get_id(), a.get_signed())); });
  }
  void assert_soft_formula(const Term_* t, const brox::opt::OptAttributes& a) override {
    optimizing("assert-soft", [&] {
      assertions_changed();
      opt->assert_soft_formula(t, a.get_weight(), a.get_id());
    });
  }
  void get_objectives() override {
    optimizing("get-objectives", [&] { opt->get_objectives(std::cout); });
  }
  void load_objective_model(const std::string& value) override {
    optimizing("load-objective-model", [&] {
      size_t used = 0;
      int index = 0;
      try {
        index = std::stoi(value, &used);
      } catch (const std::exception&) {
        used = 0;
      }
      if (used == 0 || used != value.size()) {
        throw brox::ParserInterface::error("invalid objective index: " + value);
      }
      opt->load_objective_model(index);
    });
  }

  void check_sat() override {
    check_answer = CheckAnswer::current;
    itp_assumptions.clear();
    if (opt != nullptr) {
      answer([&] {
        try {
          // Maximum resolution asks for the cores of its own checks.
          return with_core_extractor([&] { return env->check(); });
        } catch (const brox::TerminationTest::terminated&) {
          throw;
        } catch (const brox::Exception& e) {
          raise(e);
        }
      });
      return;
    }
    if (flat != nullptr) {
      flat_answer(flat_solve([&] { return brox_solve(flat->env()); }));
      return;
    }
    answer([&] { return env->check(); });
  }

  void check_sat_assumptions(const brox::TermList& written) override {
    check_answer = CheckAnswer::current;
    brox::TermList terms;
    for (const Term_* t : written) terms.push_back(assumable(t));
    for (const Term_* t : written) tie_by_zero(t);
    std::vector<brox::TheoryLit> lits;
    for (const Term_* t : terms) {
      bool negated = false;
      while (t->get_symbol() == tm()->not_symbol) {
        t = t->get_child(0);
        negated = !negated;
      }
      lits.emplace_back(t, negated);
    }
    if (flat != nullptr) {
      std::vector<brox_term> flits;
      for (const Term_* t : terms) flits.push_back(mirrored(t));
      flat_answer(flat_solve([&] {
                    return brox_solve_with_assumptions(flat->env(), flits.data(), flits.size());
                  }),
                  flits);
      return;
    }
    assumed = written;
    itp_assumptions.clear();
    for (size_t i = 0; i < written.size(); ++i) {
      itp_assumptions.push_back({written[i], terms[i]});
    }
    answer([&] { return env->check_with_assumptions(lits); });
    assumed.clear();
  }

  void reset_assertions() override {
    refuse_flat("reset-assertions");
    assertions_changed();
    reset_environment();
    forget_names(0);
    name_marks.clear();
    scoped.clear();
    scope_marks.clear();
    by_zero.clear();
    ties_between_groups = 0;
    by_zero_marks.clear();
    named.clear();
    named_marks.clear();
    latest_name.clear();
    group_index.clear();
    current_group.clear();
  }

  void get_interpolant(const Texts& groups) override {
    refuse_flat("get-interpolant");
    require_current_answer("get-interpolant");
    // Only a refutation has an interpolant to refuse: after any other
    // answer the environment's own error is the one every script gets.
    if (ties_between_groups != 0 && env->get_status() == 0) {
      raise(brox::Environment::error(
          "no interpolant: quotients by zero of different groups are tied without "
          "theory.euf.enabled"));
    }
    std::vector<int> a_groups;
    for (const std::string& g : groups) {
      auto it = group_index.find(g);
      if (it == group_index.end()) raise(brox::Environment::error("Invalid interpolation group"));
      a_groups.push_back(it->second);
    }
    const Term_* itp = nullptr;
    try {
      itp = env->get_interpolant(a_groups);
    } catch (const brox::Environment::error& e) {
      raise(e);
    }
    // An interpolant is a DAG that shares its sub-terms; written out as a
    // tree it can be exponentially larger.
    std::cout << text(itp, true) << std::endl;
    if (check_itp) check_interpolant(groups, replaced(itp));
  }

  // One line per model, its literals in the order of the projection, then
  // the number the enumeration returned.
  void check_allsat(const brox::TermList& terms) override {
    refuse_flat("check-allsat");
    // The enumeration blocks the models it finds: what it leaves behind
    // answers no check of the assertions.
    assertions_changed();
    ModelPrinter hook(this);
    int n = 0;
    try {
      n = env->allsat(&hook, terms);
    } catch (const brox::Environment::error& e) {
      raise(e);
    }
    // -2: the enumeration ended on a model it could not block, as a
    // projection without atoms has: that model is the only one.
    if (n == -2) {
      if (hook.count == 0) print_list({});
      n = 1;
    }
    std::cout << n << std::endl;
  }

  // The names of the core's formulas; a formula without a name in scope has
  // nothing to print, and a formula asserted twice is one member of the core,
  // printed under the first of its names still in scope.
  void get_unsat_core() override {
    refuse_flat("get-unsat-core");
    require_current_answer("get-unsat-core");
    std::vector<const Term_*> core;
    try {
      core = with_core_extractor([&] { return env->get_unsat_core(); });
    } catch (const brox::Exception& e) {
      raise(e);
    }
    std::map<const Term_*, std::string> names;
    for (const auto& [f, name] : named) names.emplace(f, name);
    std::vector<std::string> out;
    for (const Term_* f : core) {
      auto it = names.find(f);
      if (it != names.end()) out.push_back(it->second);
    }
    std::sort(out.begin(), out.end());
    print_list(out);
  }

  // Runs f with the driver's extractor installed when mode 2 (lemma lifting)
  // needs one for its cores, and removes it again however f ends.
  template <class F>
  auto with_core_extractor(F f) -> decltype(f()) {
    if (env->get_configuration().unsat_core_generation != 2) return f();
    SelectorCoreExtractor extractor(env->get_dpll());
    env->set_external_core_extractor(&extractor);
    struct Uninstall {
      brox::Environment* env;
      ~Uninstall() { env->set_external_core_extractor(nullptr); }
    } uninstall{env};
    return f();
  }

  void get_unsat_assumptions() override {
    refuse_flat("get-unsat-assumptions");
    require_current_answer("get-unsat-assumptions");
    // Only a refutation names assumptions: after a sat or unknown answer, or
    // before any check, an empty list would read as "the assertions alone
    // are unsatisfiable".
    if (env->get_status() != 0) {
      raise(brox::Environment::error("get-unsat-assumptions: the last check did not answer unsat"));
    }
    std::vector<std::string> out;
    for (const brox::TheoryLit& l : env->get_unsat_assumptions()) {
      auto label = labels.find(l.atom());
      const std::string atom = text(label != labels.end() ? label->second : l.atom());
      out.push_back(l.negative() ? "(not " + atom + ")" : atom);
    }
    print_list(out);
  }

  void get_value(const Texts& items) override {
    require_current_answer("get-value");
    if (values_apart) return check_apart([&] { print_values(items); });
    print_values(items);
  }

  void print_values(const Texts& items) {
    brox::SmtLib2Parser reader(tm());
    reader.copy_scope(*this);
    std::ostringstream out;
    out << "(";
    for (size_t i = 0; i < items.size(); ++i) {
      std::istringstream in("(.internal-parse-terms (" + items[i] + "))");
      const Term_* t = nullptr;
      try {
        t = reader.parse_list(in).back();
      } catch (const brox::Exception& e) {
        raise(e);
      }
      out << (i > 0 ? "\n " : "") << "(" << items[i] << " " << value_text(t) << ")";
    }
    std::cout << out.str() << ")" << std::endl;
  }

  void get_model() override {
    require_current_answer("get-model");
    if (values_apart) return check_apart([this] { print_current_model(); });
    print_current_model();
  }

  void print_current_model() {
    if (flat != nullptr) {
      flat_model();
      return;
    }
    brox::ModelStore* store = model();
    Assignments model;
    for (auto it = store->begin(); it != store->end(); ++it) {
      const auto& [term, value] = *it;
      // The labels of folded assumptions are the driver's, not the script's.
      if (labels.count(term) != 0) continue;
      model.emplace_back(text(term), text(value));
    }
    print_model(model);
  }

  using Assignments = std::vector<std::pair<std::string, std::string>>;

  // A model as the list of its assignments or, with "printer.model_as_formula",
  // as the conjunction of the equalities they make.
  void print_model(const Assignments& model) const {
    std::ostringstream out;
    if (env->get_configuration().printer.model_as_formula) {
      if (model.empty()) out << "true";
      if (model.size() > 1) out << "(and ";
      for (size_t i = 0; i < model.size(); ++i) {
        out << (i > 0 ? "\n     " : "") << "(= " << model[i].first << " " << model[i].second << ")";
      }
      if (model.size() > 1) out << ")";
    } else {
      out << "(";
      for (size_t i = 0; i < model.size(); ++i) {
        out << (i > 0 ? "\n " : "") << "(" << model[i].first << " " << model[i].second << ")";
      }
      out << ")";
    }
    std::cout << out.str() << std::endl;
  }

  // The flat mirror of a term; what it cannot mirror is refused at the line.
  brox_term mirrored(const Term_* t) {
    try {
      return flat->term(tm(), t);
    } catch (const brox::Exception& e) {
      raise(e);
    }
  }

  // Commands that would read the direct environment's state.
  void refuse_flat(const char* command) const {
    if (flat != nullptr) raise(FlatMirror::not_mirrored(command));
  }

  std::string value_text(const Term_* t) {
    if (flat == nullptr) return text(value_of(t));
    const brox_term v = brox_get_model_value(flat->env(), mirrored(t));
    if (BROX_ERROR_TERM(v)) raise(brox::Exception(brox_last_error_message(flat->env())));
    return flat->text(v);
  }

  void flat_model() {
    const brox_model_iterator it = brox_create_model_iterator(flat->env());
    if (BROX_ERROR_MODEL_ITERATOR(it)) raise(brox::Exception(brox_last_error_message(flat->env())));
    Assignments model;
    brox_term term{};
    brox_term value{};
    while (brox_model_iterator_has_next(it)) {
      if (brox_model_iterator_next(it, &term, &value) != 0) {
        brox_destroy_model_iterator(it);
        raise(brox::Exception(brox_last_error_message(flat->env())));
      }
      model.emplace_back(flat->text(term), flat->text(value));
    }
    brox_destroy_model_iterator(it);
    print_model(model);
  }

  // A model, a core, the failed assumptions and an interpolant answer the
  // assertion set the last check decided. The solver keeps them until it
  // is told the next assertion (which may be pending until the next check),
  // so after any change of the assertions they would answer for a set the
  // script no longer has: a stale value, or a core of popped formulas.
  enum class CheckAnswer { none, current, stale };
  void assertions_changed() {
    if (check_answer == CheckAnswer::current) check_answer = CheckAnswer::stale;
  }
  void require_current_answer(const char* command) const {
    if (check_answer == CheckAnswer::stale) {
      raise(brox::ParserInterface::error(std::string(command) +
                                         ": the assertions changed after the last check"));
    }
  }

  bool done() const { return exit_flag; }
  // A reset builds new theory solvers: the difference-logic solver is
  // attached again to each.
  void reset_environment() {
    env->reset_assertions();
    attach_dl_solver();
  }
  void attach_dl_solver() {
    if (!dl) return;
    for (brox::TheorySolver* s : env->get_theory_manager()->get_solvers()) {
      if (auto* la = dynamic_cast<brox::LaSolverInterface*>(s)) la->attach_dl_solver();
    }
  }
  bool dl = false;
  bool global_declarations = false;
  bool check_models = false;
  // get-value and get-model answer from a copy of the process (check_apart):
  // the terms they read and the values they make take ids, which would
  // steer the searches after them away from those of the run without them.
  bool values_apart = false;
  // check-allsat stops the enumeration after this many models (0: never).
  long allsat_limit = 0;
  bool check_proofs = false;
  // The --timeout deadline, or null: the checks of proof lemmas and of
  // interpolants in separate environments keep to it too.
  const brox::TerminationTest* deadline = nullptr;
  bool check_itp = false;
  // What --check-itp checks in place of the interpolant: "", "true" or
  // "negation".
  std::string itp_replacement;
  FlatMirror* flat = nullptr;
  // The environment itself, when it optimizes (--opt).
  brox::opt::OptEnvironment* opt = nullptr;

 private:
  brox::TermManager* tm() const { return env->get_term_manager(); }

  // Undoes the declarations and definitions of scoped_names[from...].
  void forget_names(size_t from) {
    while (scoped_names.size() > from) {
      const auto& [name, defined] = scoped_names.back();
      if (defined) {
        get_term_parser()->undefine_binding(name);
      } else {
        tm()->signature->remove_symbol(name.c_str());
      }
      scoped_names.pop_back();
    }
  }

  static const StandardOption* standard_option(const std::string& key) {
    for (const StandardOption& option : kStandardOptions) {
      if (key == option.key) return &option;
    }
    return nullptr;
  }

  bool nothing_asserted() {
    std::vector<const Term_*> asserted;
    env->get_asserted_formulas(asserted);
    return asserted.empty() && env->num_backtrack_points() == 0;
  }

  // Sets a configuration option as -o does; before any assertion the
  // environment is rebuilt, since its components read the configuration
  // when they are built.
  void configure(const std::string& name, const std::string& value) {
    if (!setter->set_option(name, value, 1)) {
      raise(brox::ParserInterface::error("unknown option: " + name));
    }
    setter->update_config(env->get_configuration());
    if (nothing_asserted()) reset_environment();
    if (flat != nullptr) {
      try {
        flat->set_option(name, value);
      } catch (const brox::Exception& e) {
        raise(e);
      }
    }
  }

  // The reader folds the terms it builds: an assumption written as an atom
  // can come out as a constant or a connective, which the solver does not
  // take as an assumption. Such a term is assumed through a fresh Boolean
  // constant asserted equivalent to it in the current scope, and reported
  // as written.
  const Term_* assumable(const Term_* t) {
    brox::TermManager* m = tm();
    const Term_* atom = t;
    while (atom->get_symbol() == m->not_symbol) atom = atom->get_child(0);
    const brox::Symbol* s = atom->get_symbol();
    if (s != m->true_symbol && s != m->false_symbol && s != m->and_symbol && s != m->or_symbol &&
        s != m->iff_symbol) {
      return t;
    }
    const std::string name = ".assumed" + std::to_string(labels.size() + 1);
    const Term_* label = m->make_constant(m->make_symbol(name, m->bool_type));
    labels[label] = t;
    const Term_* definition = m->make_iff(label, t);
    if (flat != nullptr) {
      brox_assert_formula(flat->env(), mirrored(definition));
    } else {
      // It goes to the group current at the check, whose side an
      // interpolant then takes it with.
      env->assert_formula(definition);
      scoped.emplace_back(definition, current_group);
    }
    return label;
  }

  class ModelPrinter : public brox::AllSatModelFoundHook {
   public:
    explicit ModelPrinter(Runner* runner) : runner(runner) {}
    bool operator()(const std::vector<brox::TheoryLit>& model) const override {
      std::vector<std::string> lits;
      for (const brox::TheoryLit& l : model) {
        const std::string atom = runner->text(l.atom());
        lits.push_back(l.negative() ? "(not " + atom + ")" : atom);
      }
      print_list(lits);
      return runner->allsat_limit == 0 || ++count < runner->allsat_limit;
    }

    mutable long count = 0;

   private:
    Runner* runner;
  };

  static void print_list(const std::vector<std::string>& items) {
    std::cout << "(";
    for (size_t i = 0; i < items.size(); ++i) std::cout << (i > 0 ? " " : "") << items[i];
    std::cout << ")" << std::endl;
  }

  // A theory lemma must hold in every interpretation: its negation, in an
  // environment of its own without proofs, is unsatisfiable.
  // A lemma learnt inside a backtrack point carries the point's activation
  // literal, which has no term: the lemma without it is checked, which is
  // the stronger claim. An extensionality lemma is not valid but defines its
  // witness; the witnesses are judged fresh once the whole refutation is
  // read. So does a lemma over the sine's shift (see with_shift_definitions),
  // whose symbol is judged free of the problem likewise (`shifted` is set).
  // The negation of the last lemma valid_lemma refused, for the message.
  std::string refused_lemma;

  bool valid_lemma(const brox::dpll::Clause& c, brox::proof::WitnessLemmas& witnesses,
                   bool& shifted, brox::na::CurveLemmaChecker& curves) {
    brox::DpllSolver* dpll = env->get_dpll();
    brox::TermManager* m = tm();
    std::vector<int32_t> points;
    dpll->get_backtrack_points(points);
    std::vector<brox::TheoryLit> lits;
    for (uint32_t i = 0; i < c.size(); ++i) {
      const int32_t var = brox::dpll::lit_var(c[i]);
      if (std::find(points.begin(), points.end(), var) != points.end()) continue;
      const Term_* atom = dpll->proxy_term(var);
      if (atom == nullptr) return false;
      lits.emplace_back(atom, brox::dpll::lit_sign(c[i]));
    }
    if (witnesses.add(lits)) return true;
    // A fact of the transcendental solver is read again at the true values,
    // by certified enclosures alone, before a search looks for a point that
    // falsifies it.
    if (brox::na::point_fact_holds(m, lits)) return true;
    const Term_* negation = m->true_term;
    for (brox::TheoryLit l : lits) {
      negation = m->make_and(negation, l.negative() ? l.atom() : m->make_not(l.atom()));
    }
    if (holds_shift(negation)) shifted = true;
    // Tangents and secants, whose counter-models a search refines towards
    // for ever, are decided by their shape and certified enclosures, the
    // shift read as the reduction it stands for.
    if (brox::na::product_lemma_holds(m, lits) || curves.holds(m, lits, shift_symbol())) {
      return true;
    }
    const Term_* defined = with_shift_definitions(negation);
    if (refuted(negation) || (defined != negation && refuted(defined))) return true;
    refused_lemma = text(negation, true);
    return false;
  }

  // Whether a separate environment without proofs finds the formula
  // unsatisfiable.
  bool refuted(const Term_* formula) {
    brox::Configuration plain;
    env->get_configuration().copy_to(plain);
    plain.proof_generation = false;
    plain.unsat_core_generation = 0;
    plain.interpolation = false;
    brox::Environment checker(plain, tm(), false);
    // A nonlinear lemma's check need not end: it keeps the run's deadline.
    checker.set_termination_test(deadline);
    checker.assert_formula(formula);
    return checker.check() == 0;
  }

  const brox::Symbol* shift_symbol() {
    auto* na = dynamic_cast<brox::NaSolverInterface*>(env->get_theory_manager()->get_tsolver("na"));
    return na == nullptr ? nullptr : na->transcendental().get_shift_symbol();
  }

  bool holds_shift(const Term_* t) {
    const brox::Symbol* shift = shift_symbol();
    return shift != nullptr &&
           any_subterm(t, [shift](const Term_* u) { return u->get_symbol() == shift; });
  }

  // The solver reduces the argument t of a sine into [-pi, pi) through its
  // own function .{sin.shift}, and its lemmas define that function: -pi <=
  // .{sin.shift}(t) < pi, pi <= t < 3pi implies .{sin.shift}(t) = t - 2pi,
  // and so on. A separate environment takes the symbol for a function like any
  // other, so such a lemma is not valid there. Here every application s =
  // .{sin.shift}(t) is replaced by a fresh constant v with the reduction's
  // definition: -pi <= v < pi, v = t - 2k*pi for a fresh integer k, and
  // sin(t) = sin(v). A lemma refuted so holds where the symbol is read as
  // the reduction, which a problem without the symbol allows. The formula
  // itself when it holds no application.
  const Term_* with_shift_definitions(const Term_* formula) {
    brox::TermManager* m = tm();
    const brox::Symbol* shift = shift_symbol();
    if (shift == nullptr) return formula;
    std::vector<const Term_*> applications;
    any_subterm(formula, [&](const Term_* u) {
      if (u->get_symbol() == shift) applications.push_back(u);
      return false;
    });
    if (applications.empty()) return formula;
    brox::hsh::HashMap<const Term_*, const Term_*> substitution;
    const Term_* pi = m->make_pi();
    const Term_* definitions = m->true_term;
    for (const Term_* s : applications) {
      const std::string id = std::to_string(s->get_id());
      const Term_* v =
          m->make_constant(m->make_symbol((".{check.shifted}" + id).c_str(), m->rat_type));
      const Term_* k =
          m->make_constant(m->make_symbol((".{check.period}" + id).c_str(), m->int_type));
      // Named so that no problem's constant is taken: where one is, the
      // lemma goes without the definition.
      if (any_subterm(formula, [v, k](const Term_* u) { return u == v || u == k; })) {
        return formula;
      }
      const Term_* t = s->get_child(0);
      substitution[s] = v;
      const Term_* two_k_pi = m->make_times(m->make_number(2), m->make_times(k, pi));
      for (const Term_* fact :
           {m->make_leq(m->make_times(m->make_number(-1), pi), v), m->make_not(m->make_leq(pi, v)),
            m->make_equal(v, m->make_plus(t, m->make_times(m->make_number(-1), two_k_pi))),
            m->make_equal(m->make_sin(t), m->make_sin(v))}) {
        definitions = m->make_and(definitions, fact);
      }
    }
    std::vector<bool> marks;
    return m->make_and(definitions, m->substitute(formula, substitution, marks, false));
  }

  // The answer of a separate environment without interpolation on one
  // formula; with EUF where the driver ties quotients by zero, which the
  // formula does not hold. Bit-vectors and floating point are decided by
  // eager bit-blasting, whatever engine the run put under test: an
  // interpolant of a lazy engine can be hundreds of kilobytes, which
  // bit-blasting decides in seconds and the lazy engines in many minutes.
  int check_alone(const Term_* formula) {
    brox::Configuration plain;
    env->get_configuration().copy_to(plain);
    plain.proof_generation = false;
    plain.unsat_core_generation = 0;
    plain.interpolation = false;
    const brox::Configuration defaults;
    plain.theory.bv.eager = defaults.theory.bv.eager;
    plain.theory.fp.mode = defaults.theory.fp.mode;
    plain.theory.fp.bv_combination_enabled = defaults.theory.fp.bv_combination_enabled;
    if (!by_zero.empty()) plain.theory.euf.enabled = true;
    brox::Environment checker(plain, tm(), false);
    checker.set_termination_test(deadline);
    checker.assert_formula(formula);
    return checker.check();
  }

  // The uninterpreted symbols of a term, added to out.
  void collect_symbols(const Term_* t, std::set<const brox::Symbol*>& out) {
    std::set<const Term_*> seen;
    std::vector<const Term_*> todo{t};
    while (!todo.empty()) {
      const Term_* u = todo.back();
      todo.pop_back();
      if (!seen.insert(u).second) continue;
      if (!tm()->is_interpreted(u->get_symbol())) out.insert(u->get_symbol());
      for (uint64_t i = 0; i < u->get_arity(); ++i) todo.push_back(u->get_child(i));
    }
  }

  const Term_* replaced(const Term_* itp) {
    if (itp_replacement == "true") return tm()->true_term;
    if (itp_replacement == "negation") return tm()->make_not(itp);
    return itp;
  }

  // An assumption of the last check: as written, and as assumed (a folded
  // one through its constant, whose definition went to the group current at
  // the check).
  struct ItpAssumption {
    const Term_* written;
    const Term_* assumed;
  };

  // Whether the assumption goes with A when the interpolant is checked. The
  // refutation takes an assumed literal as a unit of the side its variable
  // is coloured: in McMillan's system (mode 0, and any value but 1 and 2) B
  // when the atom occurs in a formula of B, else A; in the inverse one (2) A
  // when it occurs in a formula of A, else B; in the symmetric one (1) A
  // when it occurs in formulas of A alone, else B. An atom that no formula
  // in scope holds goes on B, the side not named, as the solver puts it:
  // neither the definitions the encoding gives an assumption nor a theory
  // lemma that placed the atom in a group by its symbols make it of A.
  bool assumption_with_A(const Texts& groups, const ItpAssumption& assumption) {
    const Term_* atom = assumption.assumed;
    while (atom->get_symbol() == tm()->not_symbol) atom = atom->get_child(0);
    auto in_A = [&](const std::string& g) {
      return std::find(groups.begin(), groups.end(), g) != groups.end();
    };
    bool of_A = false;
    bool of_B = false;
    for (const auto& [f, g] : scoped) {
      bool& side = in_A(g) ? of_A : of_B;
      if (!side) side = any_subterm(f, [&](const Term_* u) { return u == atom; });
    }
    if (!of_A && !of_B) of_B = true;
    const int mode = env->get_configuration().dpll.interpolation_mode;
    if (mode == 1) return of_A && !of_B;
    return mode == 2 ? of_A : !of_B;
  }

  // A implies I, I and B are unsatisfiable, I speaks only of shared symbols,
  // each side with the assumptions of the last check that go with it.
  // A side's symbols are those of its assertions, taken one by one: their
  // conjunction may simplify a symbol away (to false, when two of them
  // contradict each other), which does not take it out of the side.
  // The interpolant is built with type checking off, and written out it
  // reads back well typed (an integer sum over rational terms prints as a
  // sum), so each of its applications is checked against its symbol here.
  void check_well_typed(const Term_* itp) {
    brox::TermManager* m = tm();
    const bool saved = m->typecheck_enabled;
    m->typecheck_enabled = true;
    std::set<const Term_*> seen;
    std::vector<const Term_*> todo{itp};
    try {
      while (!todo.empty()) {
        const Term_* u = todo.back();
        todo.pop_back();
        if (!seen.insert(u).second || u->get_arity() == 0) continue;
        brox::TermList args;
        for (uint64_t i = 0; i < u->get_arity(); ++i) args.push_back(u->get_child(i));
        m->typecheck(u->get_symbol(), args);
        for (const Term_* c : args) todo.push_back(c);
      }
    } catch (const brox::Exception& e) {
      m->typecheck_enabled = saved;
      throw brox::Exception(std::string("interpolant check failed: ") + e.what());
    }
    m->typecheck_enabled = saved;
  }

  void check_interpolant(const Texts& groups, const Term_* itp) {
    brox::TermManager* m = tm();
    const Term_* a = m->true_term;
    const Term_* b = m->true_term;
    std::set<const brox::Symbol*> in_a;
    std::set<const brox::Symbol*> in_b;
    for (const auto& [f, g] : scoped) {
      const bool in_A = std::find(groups.begin(), groups.end(), g) != groups.end();
      (in_A ? a : b) = m->make_and(in_A ? a : b, f);
      collect_symbols(f, in_A ? in_a : in_b);
    }
    for (const ItpAssumption& assumption : itp_assumptions) {
      const bool in_A = assumption_with_A(groups, assumption);
      (in_A ? a : b) = m->make_and(in_A ? a : b, assumption.written);
      collect_symbols(assumption.written, in_A ? in_a : in_b);
    }
    check_well_typed(itp);
    if (check_alone(m->make_and(a, m->make_not(itp))) != 0) {
      throw brox::Exception("interpolant check failed: A does not imply " + text(itp, true));
    }
    if (check_alone(m->make_and(itp, b)) != 0) {
      throw brox::Exception("interpolant check failed: " + text(itp, true) +
                            " and B are satisfiable");
    }
    std::set<const brox::Symbol*> in_itp;
    collect_symbols(itp, in_itp);
    for (const brox::Symbol* s : in_itp) {
      if (in_a.count(s) == 0 || in_b.count(s) == 0) {
        throw brox::Exception(std::string("interpolant check failed: ") + s->get_name() +
                              " is not shared by A and B");
      }
    }
  }

  // The engine's refutation of the last unsatisfiable answer; one found
  // while preprocessing has none to check.
  void check_proof() {
    refused_lemma.clear();
    brox::DpllSolver* dpll = env->get_dpll();
    const brox::proof::Proof* root = dpll->get_unsat_proof();
    if (root == nullptr) return;
    brox::proof::WitnessLemmas witnesses(tm());
    bool shifted = false;
    brox::na::CurveLemmaChecker curves;
    brox::proof::ResolutionChecker checker(
        [dpll](brox::dpll::Lit l) { return dpll->is_assumed_literal(l); },
        [this, &witnesses, &shifted, &curves](const brox::dpll::Clause& c) {
          return valid_lemma(c, witnesses, shifted, curves);
        });
    std::string fault = checker.check_refutation(root);
    if (fault.empty()) {
      std::vector<const Term_*> atoms;
      for (const brox::dpll::Clause* c : checker.problem_leaves()) {
        for (uint32_t i = 0; i < c->size(); ++i) {
          const Term_* atom = dpll->proxy_term(brox::dpll::lit_var((*c)[i]));
          if (atom != nullptr) atoms.push_back(atom);
        }
      }
      fault = witnesses.fault(atoms);
      const bool in_problem =
          shifted && std::any_of(atoms.begin(), atoms.end(),
                                 [this](const Term_* atom) { return holds_shift(atom); });
      if (fault.empty() && in_problem) {
        fault = std::string("the sine's shift ") + shift_symbol()->get_name() +
                " occurs in the problem";
      }
    }
    if (!fault.empty() && !refused_lemma.empty()) fault += "; its negation: " + refused_lemma;
    if (!fault.empty()) throw brox::Exception("proof check failed: " + fault);
  }

  std::string text(const Term_* t, bool share = false) {
    brox::SmtLib2TermPrinter printer(tm(), nullptr, "", "", false);
    std::ostringstream out;
    printer.print_atom(out, t, share);
    return out.str();
  }

  brox::ModelStore* model() {
    try {
      env->get_model_value(tm()->true_term);
    } catch (const brox::Environment::error& e) {
      raise(e);
    }
    return env->get_model_store();
  }

  const Term_* value_of(const Term_* t) {
    try {
      return env->get_model_value(t);
    } catch (const brox::Environment::error& e) {
      raise(e);
    }
  }

  // The flat interface answers -1 both for unknown and for an error, whose
  // message it keeps as the environment's last error: a message that changed
  // over the call is an error, reported at the command's line as the other
  // interface does, not an unknown. A stop by the time limit stays unknown.
  template <class F>
  int flat_solve(F solve) {
    const std::string before = brox_last_error_message(flat->env());
    const int r = solve();
    if (r != -1) return r;
    const std::string after = brox_last_error_message(flat->env());
    if (!after.empty() && after != before && after != brox::TerminationTest::terminated().what())
      raise(brox::Exception(after));
    return r;
  }

  void flat_answer(int r, const std::vector<brox_term>& assumptions = {}) {
    std::cout << (r == 1 ? "sat" : r == 0 ? "unsat" : "unknown") << std::endl;
    if (r != 1 || !check_models) return;
    check_apart([&] { check_flat_model(assumptions); });
  }

  void check_flat_model(const std::vector<brox_term>& assumptions) {
    size_t n = 0;
    brox_term* asserted = brox_get_asserted_formulas(flat->env(), &n);
    std::vector<brox_term> must_hold(asserted, asserted + n);
    brox_free(asserted);
    must_hold.insert(must_hold.end(), assumptions.begin(), assumptions.end());
    for (const brox_term f : must_hold) {
      const brox_term v = brox_get_model_value(flat->env(), f);
      if (v.repr != brox_make_true(flat->env()).repr) {
        throw brox::Exception("model check failed (flat)");
      }
    }
  }

  // Runs a model check in a copy of the process, which reports a failure
  // through a pipe. Computing the model and evaluating the assertions make
  // terms, and the ids they take reorder the solver's tables keyed by terms:
  // checked here, the searches after the check went elsewhere, on some
  // scripts for minutes where the run without the check took seconds. The
  // copy leaves this process as the run without the check would be. Without
  // a copy (no pipe or fork) the check runs here.
  template <class F>
  void check_apart(F check) {
    std::cout.flush();
    std::cerr.flush();
    int fds[2];
    if (pipe(fds) != 0) return check();
    const pid_t parent = getpid();
    const pid_t child = fork();
    if (child < 0) {
      close(fds[0]);
      close(fds[1]);
      return check();
    }
    if (child == 0) {
      // A run killed at its time limit takes the check with it.
      prctl(PR_SET_PDEATHSIG, SIGKILL);
      if (getppid() != parent) _exit(1);
      close(fds[0]);
      std::string report;
      try {
        check();
      } catch (const brox::TerminationTest::terminated& e) {
        report = std::string("T") + e.what();
      } catch (const brox::ParserInterface::error& e) {
        report = std::string("P") + e.what();
      } catch (const std::exception& e) {
        report = std::string("E") + e.what();
      } catch (...) {
        report = "Emodel check failed: unknown exception";
      }
      for (size_t done = 0; done < report.size();) {
        const ssize_t k = write(fds[1], report.data() + done, report.size() - done);
        if (k <= 0) break;
        done += static_cast<size_t>(k);
      }
      // No destructors, no exit handlers: the copy's objects are this
      // process's.
      _exit(0);
    }
    close(fds[1]);
    std::string report;
    char buffer[4096];
    for (;;) {
      const ssize_t k = read(fds[0], buffer, sizeof buffer);
      if (k > 0) {
        report.append(buffer, static_cast<size_t>(k));
      } else if (k == 0 || errno != EINTR) {
        break;
      }
    }
    close(fds[0]);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (!report.empty()) {
      const std::string message = report.substr(1);
      if (report[0] == 'T') throw brox::TerminationTest::terminated();
      if (report[0] == 'P') throw brox::ParserInterface::error(message);
      throw brox::Exception(message);
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      throw brox::Exception("model check failed: the checking process ended abnormally");
    }
  }

  // Every assertion in scope and every assumption of the check must be true
  // in the model; array terms are evaluated over the model's array values.
  void check_model() {
    std::vector<const Term_*> asserted;
    env->get_asserted_formulas(asserted);
    asserted.insert(asserted.end(), assumed.begin(), assumed.end());
    brox::ModelCheckEvaluator evaluator(tm(), [this](const Term_* t) { return value_of(t); });
    for (const Term_* f : asserted) {
      if (evaluator.eval(f) != tm()->true_term) {
        throw brox::Exception("model check failed: " + text(f));
      }
    }
  }

  template <class F>
  void answer(F run) {
    int r = -1;
    try {
      r = run();
    } catch (const brox::TerminationTest::terminated&) {
      r = -1;
    } catch (const brox::ParserInterface::error&) {
      throw;  // already placed at its line
    } catch (const brox::Exception& e) {
      // Whatever the check refuses (an environment error, a format the
      // encoder cannot build) is reported at the command's line.
      raise(e);
    }
    std::cout << (r == 1 ? "sat" : r == 0 ? "unsat" : "unknown") << std::endl;
    // No model holds the true values of exp and sin: a sat answer over them
    // is the transcendental solver's proof that one exists.
    if (r == 1 && check_models && !transcendental_seen) check_apart([this] { check_model(); });
    if (r == 0 && check_proofs) check_proof();
  }

  brox::Environment* env;
  // Under QF_NRA, QF_NIA or QF_NRAT: products of unknowns are the solver's;
  // under QF_NRAT exp, sin and pi too, and whether the script used them.
  bool nonlinear = false;
  bool transcendentals = false;
  bool transcendental_seen = false;
  brox::ConfigurationSetter* setter;
  // The assumptions of the check being answered, as written; and the terms
  // that assumable() gave constants of their own.
  brox::TermList assumed;
  std::map<const Term_*, const Term_*> labels;
  // The assumptions of the last check, which an interpolant after it is
  // relative to.
  std::vector<ItpAssumption> itp_assumptions;
  // The formulas asserted with a :named annotation that are still in scope,
  // with that assertion's name, in assertion order; its length at each open
  // push; and the name the reader gave a term last, not yet asserted.
  std::vector<std::pair<const Term_*, std::string>> named;
  std::vector<size_t> named_marks;
  std::map<const Term_*, std::string> latest_name;
  // The formulas in scope with their interpolation group names ("" before
  // any group), and the length of that list at each open push.
  std::vector<std::pair<const Term_*, std::string>> scoped;
  std::vector<size_t> scope_marks;
  // The quotients and remainders by zero in the formulas in scope with the
  // group of the assertion that brought each, the number of ties between
  // two of different groups, and both lengths at each open push.
  std::vector<std::pair<const Term_*, std::string>> by_zero;
  size_t ties_between_groups = 0;
  std::vector<std::pair<size_t, size_t>> by_zero_marks;
  // The names declared (false) or defined (true) inside open scopes, in
  // order, and the length of that list at each open push.
  std::vector<std::pair<std::string, bool>> scoped_names;
  std::vector<size_t> name_marks;
  // Interpolation group names to the environment's indices, and the group
  // the last annotated assertion named ("" before any).
  std::map<std::string, int> group_index;
  std::string current_group;
  bool quantifier_free = false;
  CheckAnswer check_answer = CheckAnswer::none;
};

int usage() {
  std::cerr
      << "usage: smtlib-run [-o name=value]... [--config FILE] [--check-models] "
         "[--values-apart] [--check-proofs] [--check-itp] [--check-itp-replace true|negation] "
         "[--flat] [--dl] "
         "[--stats] [--timeout S] [--write-cnf FILE] "
         "[--allsat-limit N] [--opt] [--opt-set field=value]... FILE\n";
  return 2;
}

// The optimization settings --opt-set may write: integer fields, and
// switches written 0/1 or false/true.
using Optimization = brox::Configuration::Optimization;
struct OptField {
  const char* name;
  int Optimization::*number;
  bool Optimization::*flag;
};
const OptField kOptFields[] = {
    {"opt_priority", &Optimization::priority, nullptr},
    {"opt_lex_engine", &Optimization::opt_lex_engine, nullptr},
    {"opt_pareto_engine", &Optimization::opt_pareto_engine, nullptr},
    {"opt_pareto_mode", &Optimization::opt_pareto_mode, nullptr},
    {"opt_box_engine", &Optimization::opt_box_engine, nullptr},
    {"opt_box_shuffle", nullptr, &Optimization::opt_box_shuffle},
    {"opt_box_guards", nullptr, &Optimization::opt_box_guards},
    {"opt_bv_engine", &Optimization::opt_bv_engine, nullptr},
    {"opt_bv_polarity", nullptr, &Optimization::opt_bv_polarity},
    {"opt_bv_branching", nullptr, &Optimization::opt_bv_branching},
    {"opt_fp_engine", &Optimization::opt_fp_engine, nullptr},
    {"opt_fp_polarity", nullptr, &Optimization::opt_fp_polarity},
    {"opt_fp_branching", nullptr, &Optimization::opt_fp_branching},
    {"opt_fp_leading_bits", nullptr, &Optimization::opt_fp_leading_bits},
    {"opt_maxsat_engine", &Optimization::opt_maxsat_engine, nullptr},
    {"opt_maxsat_learnt_clauses", nullptr, &Optimization::opt_maxsat_learnt_clauses},
    {"opt_pb_sum_kind", &Optimization::opt_pb_sum_kind, nullptr},
    {"opt_pb_circuit_limit", &Optimization::opt_pb_circuit_limit, nullptr},
    {"opt_trace_pb_encoding", nullptr, &Optimization::opt_trace_pb_encoding},
};

// Sets one field from "field=value"; false for an unknown field or a value
// of the wrong kind.
bool set_opt_field(Optimization& o, const std::string& kv) {
  const size_t eq = kv.find('=');
  if (eq == std::string::npos) return false;
  const std::string name = kv.substr(0, eq), value = kv.substr(eq + 1);
  for (const OptField& f : kOptFields) {
    if (name != f.name) continue;
    if (f.flag != nullptr) {
      if (value != "0" && value != "1" && value != "false" && value != "true") return false;
      o.*f.flag = value == "1" || value == "true";
      return true;
    }
    size_t used = 0;
    try {
      o.*f.number = std::stoi(value, &used);
    } catch (const std::exception&) {
      return false;
    }
    return used == value.size();
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  brox::ConfigurationSetter setter;
  setter.initialize_options();
  // Models are always kept, so that get-value and model checks can answer;
  // an -o given later overrides this.
  setter.set_option("model_generation", "true", 1);
  std::string file;
  bool check_models = false;
  bool values_apart = false;
  bool check_proofs = false;
  bool check_itp = false;
  std::string itp_replacement;
  bool flat = false;
  bool dl = false;
  bool stats = false;
  double timeout = 0;
  long allsat_limit = 0;
  std::string cnf_file;
  bool optimize = false;
  std::vector<std::string> opt_fields;
  FlatMirror::Options flat_options;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "-o" && i + 1 < argc) {
      const std::string kv = argv[++i];
      const size_t eq = kv.find('=');
      // An unknown name raises instead of answering false.
      bool known = false;
      try {
        known =
            eq != std::string::npos && setter.set_option(kv.substr(0, eq), kv.substr(eq + 1), 1);
      } catch (const brox::Exception&) {
        known = false;
      }
      if (!known) {
        std::cerr << "invalid option: " << kv << "\n";
        return 2;
      }
      flat_options.emplace_back(kv.substr(0, eq), kv.substr(eq + 1));
    } else if (arg == "--config" && i + 1 < argc) {
      std::ifstream in(argv[++i]);
      if (!in) {
        std::cerr << "cannot open " << argv[i] << "\n";
        return 2;
      }
      setter.load(in, 1);
    } else if (arg == "--check-models") {
      check_models = true;
    } else if (arg == "--values-apart") {
      values_apart = true;
    } else if (arg == "--check-proofs") {
      // Without proofs there would be nothing to check, and every check
      // would pass.
      check_proofs = true;
      setter.set_option("proof_generation", "true", 1);
    } else if (arg == "--check-itp") {
      check_itp = true;
      setter.set_option("proof_generation", "true", 1);
    } else if (arg == "--check-itp-replace" && i + 1 < argc &&
               (std::string(argv[i + 1]) == "true" || std::string(argv[i + 1]) == "negation")) {
      itp_replacement = argv[++i];
    } else if (arg == "--flat") {
      flat = true;
    } else if (arg == "--dl") {
      dl = true;
    } else if (arg == "--stats") {
      stats = true;
    } else if (arg == "--opt") {
      optimize = true;
    } else if (arg == "--opt-set" && i + 1 < argc) {
      opt_fields.emplace_back(argv[++i]);
    } else if (arg == "--timeout" && i + 1 < argc) {
      timeout = std::stod(argv[++i]);
    } else if (arg == "--write-cnf" && i + 1 < argc) {
      cnf_file = argv[++i];
    } else if (arg == "--allsat-limit" && i + 1 < argc) {
      allsat_limit = std::stol(argv[++i]);
    } else if (!arg.empty() && arg[0] != '-' && file.empty()) {
      file = arg;
    } else {
      return usage();
    }
  }
  if (file.empty()) return usage();
  // A directory is refused before it is opened, in the words every file
  // reader of the tool uses for one.
  if (std::filesystem::is_directory(file)) {
    std::cerr << "cannot read '" << file << "': is a directory\n";
    return 1;
  }
  std::ifstream in(file);
  if (!in) {
    std::cerr << "cannot open " << file << "\n";
    return 2;
  }
  try {
    brox::Configuration config;
    setter.update_config(config);
    for (const std::string& kv : opt_fields) {
      if (!set_opt_field(config.optimization, kv)) {
        std::cerr << "unknown optimization setting: " << kv << "\n";
        return 1;
      }
    }
    // Declared first, so that it outlives the environment that calls it.
    std::unique_ptr<CnfWriter> cnf_writer;
    std::unique_ptr<brox::Environment> owned =
        optimize ? std::make_unique<brox::opt::OptEnvironment>(config, true)
                 : std::make_unique<brox::Environment>(config, true);
    brox::Environment& env = *owned;
    if (!cnf_file.empty()) {
      cnf_writer = std::make_unique<CnfWriter>(cnf_file);
      env.set_external_solver(cnf_writer.get());
    }
    std::unique_ptr<Deadline> deadline;
    if (timeout > 0) {
      deadline = std::make_unique<Deadline>(timeout);
      env.set_termination_test(deadline.get());
    }
    Runner runner(&env, &setter);
    runner.dl = dl;
    runner.attach_dl_solver();
    runner.check_models = check_models;
    runner.values_apart = values_apart;
    runner.check_proofs = check_proofs;
    runner.deadline = deadline.get();
    runner.check_itp = check_itp;
    runner.itp_replacement = itp_replacement;
    runner.allsat_limit = allsat_limit;
    runner.opt = dynamic_cast<brox::opt::OptEnvironment*>(&env);
    std::unique_ptr<FlatMirror> mirror;
    if (flat) {
      mirror = std::make_unique<FlatMirror>(flat_options);
      mirror->deadline = deadline.get();
      runner.flat = mirror.get();
    }
    runner.parse_list(in);
    if (stats) env.print_stats(std::cerr, "");
    // Under --flat the searches are the mirror's: its figures follow.
    if (stats && mirror != nullptr) {
      char* figures = brox_get_search_stats(mirror->env());
      if (figures != nullptr) std::cerr << figures;
      brox_free(figures);
    }
  } catch (const brox::Exception& e) {
    std::cout.flush();
    std::cerr << file << ": " << e.what() << "\n";
    return 1;
  }
  return 0;
}
