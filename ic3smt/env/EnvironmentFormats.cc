// Reading and writing the facade's transition system as VMT text and as
// Horn clauses.
#include <sstream>

#include "ic3smt/env/Environment.h"
#include "ic3smt/horn/HornClause.h"
#include "ic3smt/horn/HornManager.h"
#include "ic3smt/horn/HornPrinter.h"
#include "ic3smt/horn/SmtModelParser.h"
#include "smtsolver/terms/SmtLibTermPrinter.h"
#include "smtsolver/terms/TermManager.h"

namespace brox::ic3 {

namespace {

// For bodies without a result: engine errors keep their message and code, other solver errors
// leave with code -1.
template <class F>
void as_prover_error(F f) {
  try {
    f();
  } catch (const Prover::error&) {
    throw;
  } catch (const Exception& e) {
    throw Prover::error(e.what(), -1);
  }
}

std::string toidx(uint64_t i) {
  std::ostringstream out;
  out << i;
  return out.str();
}

// The first variable of t that is not a current-state variable, or null.
const Term_* first_input(TermManager* tm, const Term_* t, const HornTermSet& state) {
  TermList vars;
  collect_constants(tm, t, vars);
  for (const Term_* v : vars) {
    // The set holds current-state variables only, so a next-state variable is reported as an input
    // too.
    if (!state.contains(v)) return v;
  }
  return nullptr;
}

}  // namespace

// Parsing finishes before the old transition system is dropped, so text that cannot be read leaves
// it in place. The new one is built through the facade's own setters, and therefore meets the same
// checks as a system built by hand.
void Environment::from_vmt(std::istream& in) {
  ProverState& s = st();
  as_prover_error([&] {
    s.om.update_options(0);
    SmtModelParser reader(s.logger, s.ts.tm, s.om);
    reader.parse(in);
    s.ts = TransitionSystem(s.ts.tm);
    for (const auto& [cur, next] : reader.statevars) add_state_var(cur, next);
    set_init(reader.init);
    set_trans(reader.trans);
    for (const Property& p : reader.properties) {
      const int kind = p.property_kind == Property::INVARIANT  ? INVARIANT
                       : p.property_kind == Property::LIVENESS ? LIVENESS
                                                               : NO_KIND;
      add_property(p.formula, kind);
    }
    for (const Term_* p : reader.params) add_param(p);
    for (const Term_* p : reader.predicates) add_predicate(p);
    if (reader.time_var != nullptr) set_kzeno_time_var(reader.time_var);
    // Bounds name their property by index, so they follow the properties. The system starts empty,
    // so the indices match the reader's order from 0.
    for (const auto& [bound, idx] : reader.kzeno_bounds) {
      set_kzeno_bound(static_cast<uint64_t>(idx), bound);
    }
  });
}

// Collects the terms to print and, separately, the annotations that tell their roles. The printer
// holds a pointer to the annotations, so they can be filled in after it is built but must be
// complete before print_terms.
void Environment::to_vmt(std::ostream& out) const {
  ProverState& s = st();
  as_prover_error([&] {
    const TransitionSystem& ts = s.ts;
    TermManager* tm = ts.tm;
    SmtLib2TermPrinter::Annotations notes;
    SmtLib2TermPrinter printer(tm, nullptr, "", "", true, &notes);
    TermList listed;
    HornTermSet state;
    auto list = [&](const Term_* t, const char* key, const std::string& value) {
      listed.push_back(t);
      // A term can have several roles, such as property and predicate, so notes are appended and
      // not overwritten.
      notes[t].emplace_back(key, value);
    };
    list(ts.init, "init", "true");
    list(ts.trans, "trans", "true");
    for (const auto& [cur, next] : ts.statevars) {
      state.insert(cur);
      list(cur, "next", printer.to_smtlib(next->get_symbol()));
    }
    for (size_t i = 0; i < ts.properties.size(); ++i) {
      const Property& p = ts.properties[i];
      list(p.formula, p.property_kind == Property::LIVENESS ? "live-property" : "invar-property",
           toidx(i));
    }
    for (const Term_* p : ts.params) list(p, "param", "true");
    for (const Term_* p : ts.predicates) list(p, "predicate", "true");
    if (ts.kzeno_time_var != nullptr)
      notes[ts.kzeno_time_var].emplace_back("kzeno-time-var", "true");
    for (const auto& [idx, bound] : ts.kzeno_bounds)
      notes[bound].emplace_back("kzeno-bound", toidx(idx));
    // The checks come before anything is printed, so a refused system writes nothing to the
    // stream. Inputs are looked for in the initial states and properties but not in the
    // transition, where they are allowed.
    if (first_input(tm, ts.init, state) != nullptr) {
      throw Exception("init formula can't contain inputs");
    }
    for (size_t i = 0; i < ts.properties.size(); ++i) {
      if (first_input(tm, ts.properties[i].formula, state) != nullptr) {
        throw Exception("invar property " + toidx(i) + " can't contain inputs");
      }
    }
    printer.print_terms(out, listed);
  });
}

// Expresses the system as three clauses over one unknown relation on the state variables. Terms
// are built in a private manager, which keeps the new symbol out of the shared one, so each
// formula must be copied over before it is combined with others.
void Environment::to_horn(std::ostream& out) const {
  ProverState& s = st();
  as_prover_error([&] {
    const TransitionSystem& ts = s.ts;
    PrivateTermManager fresh;
    TermManager* tm = fresh.get();
    TypeList sorts, copied;
    // This order fixes the relation's argument positions. The argument lists below walk the state
    // variables in the same order, so types and arguments line up.
    for (const auto& [cur, next] : ts.statevars)
      sorts.push_back(cur->get_symbol()->get_output_type());
    tm->copy_types(ts.tm, sorts, copied);
    const Term_* init = tm->copy_term(ts.tm, ts.init);
    const Term_* trans = tm->copy_term(ts.tm, ts.trans);
    if (ts.properties.size() != 1 || ts.properties[0].property_kind != Property::INVARIANT) {
      throw Exception("Horn conversion supports only 1 invar property");
    }
    const Term_* prop = tm->copy_term(ts.tm, ts.properties[0].formula);
    // Without state variables the relation has no arguments, and its symbol is a plain Boolean.
    const DataType* sort =
        copied.empty() ? tm->bool_type : tm->get_function_type(copied, tm->bool_type);
    const Symbol* inv = tm->make_unique_symbol(".inv", sort);
    TermList cur, next;
    for (const auto& [c, n] : ts.statevars) {
      cur.push_back(tm->copy_term(ts.tm, c));
      next.push_back(tm->copy_term(ts.tm, n));
    }
    const Term_* inv_cur = tm->make_term(inv, cur);
    const Term_* inv_next = tm->make_term(inv, next);
    HornClauseList clauses;
    // For x starting at 0, next value y = x + 1 and property x >= 0, the clauses say: x = 0
    // implies .inv(x); .inv(x) and y = x + 1 imply .inv(y); .inv(x) and not x >= 0 imply false.
    // The null head of the last clause stands for false.
    clauses.push_back({init, inv_cur, {}});
    clauses.push_back({trans, inv_next, {inv_cur}});
    clauses.push_back({tm->make_not(prop), nullptr, {inv_cur}});
    HornPrinter(tm).print(out, clauses);
  });
}

}  // namespace brox::ic3
