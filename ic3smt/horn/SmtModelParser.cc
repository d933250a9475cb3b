/*
 * Loads a transition system from a script into the fields of SmtModelParser. The script is read
 * into a private term manager, and the results are then built or copied in the caller's. A Horn
 * script goes through HornManager, which fills a temporary ModelManager; other scripts describe
 * the model by annotations on terms, which are gathered one by one and then ordered. Annotations
 * are partly checked during reading, where an error can still name its line.
 */
#include "ic3smt/horn/SmtModelParser.h"

#include <algorithm>
#include <climits>
#include <sstream>

#include "ic3smt/horn/HornManager.h"
#include "ic3smt/horn/Smt2HornParser.h"
#include "ic3smt/model/ModelManager.h"
#include "smtsolver/foundation/Logger.h"
#include "smtsolver/terms/Signature.h"
#include "smtsolver/terms/TermManager.h"

namespace brox::ic3 {

namespace {

// Strips the bars of a quoted symbol: |a b| becomes a b, while x stays x. Both || and a single bar
// give the empty name, which annotate_term rejects.
std::string next_name(const std::string& value) {
  if (value.empty() || value[0] != '|') return value;
  return value.size() >= 2 ? value.substr(1, value.size() - 2) : std::string();
}

// Checks each :next where it is written, so that its errors carry the line:
// the name must be a symbol of the annotated term's sort, or a new one. A
// property must be a formula.
class VmtReader : public Smt2HornParser {
 public:
  using Smt2HornParser::Smt2HornParser;
  void annotate_term(const Term_* t, const Attributes& attributes) override {
    for (const auto& [key, value] : attributes) {
      // parse does not look at the annotations of a Horn script, so they are not checked either.
      if (is_horn()) continue;
      if ((key == ":invar-property" || key == ":live-property") &&
          t->get_type() != mgr->bool_type) {
        raise(Exception("non-Boolean term annotated with " + key));
      }
      if (key != ":next") continue;
      const std::string name = next_name(value);
      if (name.empty()) raise(Exception("Empty name for symbol"));
      const Symbol* s = mgr->signature->get_symbol(name.c_str());
      // An unknown name passes, because parse creates the symbol later with the sort of the
      // annotated term.
      if (s != nullptr && (s->get_arity() != 0 || s->get_output_type() != t->get_type())) {
        raise(Exception("next-state variable " + name + " of another sort"));
      }
    }
    Smt2HornParser::annotate_term(t, attributes);
  }
};

// Reads a leading integer and leaves what follows unread. Text without one, or a number outside
// the range of int32_t, throws.
int32_t getidx(const std::string& value) {
  std::istringstream in(value);
  int32_t idx = 0;
  if (!(in >> idx)) throw Exception("bad index value: " + value);
  return idx;
}

}  // namespace

SmtModelParser::SmtModelParser(Logger& logger, TermManager* tm, OptionsManager& om)
    : logger(logger), tm(tm), om(om), init(tm->true_term), trans(tm->true_term) {}

// Writes just the prefix; the caller appends the message and must end it with endlog.
Logger& SmtModelParser::warn() {
  logger("IC3") << loglevel(2) << "WARNING: ";
  return logger;
}

// Flag annotations count only with the exact value "true"; with another value they have no effect
// beyond the warning.
bool SmtModelParser::check_true_val(const std::string& key, const std::string& value) {
  if (value == "true") return true;
  warn() << "ignoring " << key << " annotation with value " << value << endlog;
  return false;
}

void SmtModelParser::parse(std::istream& in) {
  PrivateTermManager ptm;
  TermManager* src = ptm.get();
  VmtReader reader(src);
  reader.parse(in);
  if (reader.is_horn()) {
    // mm is built on tm, while hm.init reads the clauses from src; both src and mm end with this
    // call, so what is kept is taken out below.
    ModelManager mm(tm);
    HornManager hm(logger, mm, om);
    hm.init(src, reader.get_clauses(), reader.get_var_names());
    init = mm.init();
    trans = mm.trans();
    statevars.clear();
    for (size_t i = 0; i < mm.statevars().size(); ++i) {
      statevars.emplace_back(mm.statevars()[i], mm.nextstatevars()[i]);
    }
    params = mm.parameters();
    predicates = mm.initial_predicates();
    properties.clear();
    for (const Property& p : mm.properties()) properties.emplace_back(p.formula, p.property_kind);
    return;
  }
  TermList annotated;
  reader.get_annotated_terms(annotated);
  // Results are gathered in locals and assigned after the loop, so a bad index or a second time
  // variable leaves init, trans, statevars and properties as they were.
  const Term_* new_init = tm->true_term;
  const Term_* new_trans = tm->true_term;
  const Term_* tvar = nullptr;
  std::vector<std::pair<const Term_*, const Term_*>> svars;
  std::vector<std::pair<Property, int32_t>> props;
  TermList new_params, new_preds;
  for (const Term_* t : annotated) {
    // Terms of src cannot be mixed with those of tm, so later steps use the copy; the annotations
    // are still looked up under the original term.
    const Term_* c = tm->copy_term(src, t);
    for (const auto& [key, value] : *reader.get_annotations(t)) {
      if (key == ":init") {
        // Several :init annotations add up to one conjunction, starting from true; :trans works
        // the same way.
        if (check_true_val(key, value)) new_init = tm->make_and(new_init, c);
      } else if (key == ":trans") {
        if (check_true_val(key, value)) new_trans = tm->make_and(new_trans, c);
      } else if (key == ":invar-property") {
        props.emplace_back(Property(c, Property::INVARIANT), getidx(value));
      } else if (key == ":live-property") {
        props.emplace_back(Property(c, Property::LIVENESS), getidx(value));
      } else if (key == ":predicate") {
        if (check_true_val(key, value)) new_preds.push_back(c);
      } else if (key == ":param") {
        if (check_true_val(key, value)) new_params.push_back(c);
      } else if (key == ":next") {
        const std::string name = next_name(value);
        const Symbol* s = src->signature->get_symbol(name.c_str());
        // The symbol is created in src, not in tm, because copy_term takes its argument from
        // there.
        if (s == nullptr) s = src->make_symbol(name, t->get_type());
        svars.emplace_back(c, tm->copy_term(src, src->make_constant(s)));
      } else if (key == ":kzeno-time-var") {
        if (check_true_val(key, value)) {
          if (tvar != nullptr) throw Exception("model can contain at most one time var");
          tvar = c;
        }
      } else if (key == ":kzeno-bound") {
        kzeno_bounds.emplace_back(c, getidx(value));
      } else {
        warn() << "ignoring annotation " << key << " with value " << value << endlog;
      }
    }
  }
  // Orders by the id of the current-state variable, then by that of the next-state one.
  std::sort(svars.begin(), svars.end(), [](const auto& a, const auto& b) {
    if (a.first->get_id() != b.first->get_id()) return a.first->get_id() < b.first->get_id();
    return a.second->get_id() < b.second->get_id();
  });
  // Invariant and liveness properties share one numbering. Indices 2 and 0 end up at positions 1
  // and 0: the index decides the order and is then dropped, so gaps close. Equal indices are
  // ordered by formula id.
  std::stable_sort(props.begin(), props.end(), [](const auto& a, const auto& b) {
    if (a.second != b.second) return a.second < b.second;
    return a.first.formula->get_id() < b.first.formula->get_id();
  });
  init = new_init;
  trans = new_trans;
  time_var = tvar;
  statevars = std::move(svars);
  params = std::move(new_params);
  predicates = std::move(new_preds);
  properties.clear();
  for (auto& [p, idx] : props) properties.push_back(p);
}

}  // namespace brox::ic3
