/*
 * Writes a C program in which objective and soft-formula calls become statements on the trace
 * stream. The make calls go through single or list, which print the terms first, then the creating
 * call, and tie the search's address to a fresh C variable. Later calls on that search find the
 * variable through the same map from address to label, so its creation has to be traced before
 * them. Null inputs are noted in a C comment and passed as NULL.
 */
#include "smtsolver/opt/OptCApiTracer.h"

#include <sstream>

#include "smtsolver/foundation/Configuration.h"
#include "smtsolver/terms/TermBank.h"

namespace brox {

OptCApiTracer::OptCApiTracer(const Configuration* config, TermManager* mgr, std::ostream* out,
                             bool dump_config)
    : SilencedTracer(config, mgr, out, DeferredHeader{}) {
  // The base is told to defer the header because virtual calls made during its own construction
  // would not reach this class. Printed from here, the header picks up the include lines and the
  // creator overridden below.
  print_header(dump_config ? config : nullptr);
  *out << "    brox_term *terms;\n\n";
  flush();
}

std::string OptCApiTracer::do_get_quendle_include() {
  return "#include \"quendle.h\"\n#include \"varquendle.h\"\n";
}

std::string OptCApiTracer::do_get_make_env() {
  return "env = brox_create_opt_env(cfg);\n";
}

// Named by the order of creation: a name taken from the cost variable's
// text is empty or clashes for a constant (the cost variable is then the
// term itself, "x"), and two objectives over one term would share it. A new
// objective always gets a new name: one made where a freed one lived must not
// declare that one's variable again. A destroyed objective keeps its name,
// as an asserted one lives on in the environment (its model can be loaded).
std::string OptCApiTracer::new_label(const opt::OptSearch* search) {
  // The counter rises before use, so the first objective is obj1, and destroying an objective does
  // not lower it.
  const std::string label = "obj" + std::to_string(++num_labels);
  // Overwrites the entry a destroyed search may have left at the same address, so later lookups
  // find the new objective's variable.
  labels[search] = label;
  return label;
}

std::string OptCApiTracer::get_label(const opt::OptSearch* search) {
  auto it = labels.find(search);
  return it != labels.end() ? it->second : new_label(search);
}

void OptCApiTracer::null_comment(const char* operation, const char* what) {
  *out << "// " << operation << ": input " << what << " is null\n";
  flush();
}

// The statement declares the variable as well as setting it, which is why the make calls take a
// fresh label instead of looking one up.
void OptCApiTracer::objective_result(const std::string& label, const std::string& call) {
  *out << "    brox_objective " << label << " = " << call << ";\n";
  *out << "    assert(!BROX_ERROR_OBJECTIVE(" << label << "));\n";
}

void OptCApiTracer::single(const char* operation, const char* maker, opt::OptSearch* search,
                           const Term_* term, bool is_signed) {
  if (term == nullptr) null_comment(operation, "term");
  if (search == nullptr) null_comment(operation, "objective");
  // The formula is printed before the call because the call refers to it by name: a term with id 7
  // is passed as t7.
  if (term != nullptr) do_print_formula(term);
  const std::string name = term != nullptr ? "t" + std::to_string(term->get_id()) : "NULL";
  const std::string label = search != nullptr ? new_label(search) : "NULL";
  // A signed minimization of term 7, traced as the first objective, assigns
  // brox_make_minimize_signed(env, t7) to obj1.
  objective_result(label,
                   std::string(maker) + (is_signed ? "_signed" : "") + "(env, " + name + ")");
  flush();
}

void OptCApiTracer::list(const char* operation, const char* maker, opt::OptSearch* search,
                         const std::vector<const Term_*>& terms, bool is_signed) {
  // One comment covers the whole list however many entries are null, so the loop stops at the
  // first.
  for (const Term_* t : terms) {
    if (t != nullptr) continue;
    null_comment(operation, "term");
    break;
  }
  if (search == nullptr) null_comment(operation, "objective");
  // The count includes null entries, which are stored as NULL below, so positions in the C array
  // match the caller's list.
  const std::string n = std::to_string(terms.size());
  *out << "    terms = (brox_term*) malloc(sizeof(brox_term) * " << n << ");\n";
  *out << "    assert(terms);\n";
  for (size_t i = 0; i < terms.size(); ++i) {
    std::string name = "NULL";
    if (terms[i] != nullptr) {
      // Printed inside the loop but ahead of the assignment that uses the name, since nothing may
      // split that statement.
      do_print_formula(terms[i]);
      name = "t" + std::to_string(terms[i]->get_id());
    }
    *out << "    terms[" << i << "] = " << name << ";\n";
  }
  const std::string label = search != nullptr ? new_label(search) : "NULL";
  objective_result(label,
                   std::string(maker) + (is_signed ? "_signed" : "") + "(env, " + n + ", terms)");
  *out << "    free(terms);\n";
  flush();
}

// The C call takes no identifier, so it is dropped here and in the other make calls.
void OptCApiTracer::trace_make_minimize(opt::OptSearch* search, const Term_* term,
                                        const std::string&, bool is_signed) {
  single("trace_make_minimize", "brox_make_minimize", search, term, is_signed);
}

void OptCApiTracer::trace_make_maximize(opt::OptSearch* search, const Term_* term,
                                        const std::string&, bool is_signed) {
  single("trace_make_maximize", "brox_make_maximize", search, term, is_signed);
}

void OptCApiTracer::trace_make_minmax(opt::OptSearch* search,
                                      const std::vector<const Term_*>& terms, const std::string&,
                                      bool is_signed) {
  list("trace_make_minmax", "brox_make_minmax", search, terms, is_signed);
}

void OptCApiTracer::trace_make_maxmin(opt::OptSearch* search,
                                      const std::vector<const Term_*>& terms, const std::string&,
                                      bool is_signed) {
  list("trace_make_maxmin", "brox_make_maxmin", search, terms, is_signed);
}

void OptCApiTracer::trace_assert_optsearch(opt::OptSearch* search) {
  if (search == nullptr) null_comment("trace_assert_optsearch", "objective");
  *out << "    brox_assert_objective(env, " << (search != nullptr ? get_label(search) : "NULL")
       << ");\n";
  flush();
}

void OptCApiTracer::trace_destroy_optsearch(opt::OptSearch* search) {
  if (search == nullptr) null_comment("trace_destroy_optsearch", "objective");
  *out << "    brox_destroy_objective(env, " << (search != nullptr ? get_label(search) : "NULL")
       << ");\n";
  flush();
}

void OptCApiTracer::trace_assert_soft_formula(const Term_* formula, const Term_* weight,
                                              const std::string& id) {
  if (formula == nullptr) null_comment("trace_assert_soft_formula", "term");
  if (weight == nullptr) null_comment("trace_assert_soft_formula", "weight");
  // Both terms are printed before the call is begun; their output would otherwise land in the
  // middle of its argument list.
  if (formula != nullptr) do_print_formula(formula);
  if (weight != nullptr) do_print_formula(weight);
  *out << "    res = brox_assert_soft_formula(env, "
       << (formula != nullptr ? "t" + std::to_string(formula->get_id()) : "NULL") << ", "
       << (weight != nullptr ? "t" + std::to_string(weight->get_id()) : "NULL") << ", "
       << (id.empty() ? "NULL" : "\"" + id + "\"") << ");\n";
  *out << "    assert(res == 0);\n";
  flush();
}

void OptCApiTracer::trace_load_objective_model(opt::OptSearch* search) {
  if (search == nullptr) null_comment("trace_load_objective_model", "objective");
  *out << "    res = brox_load_objective_model(env, "
       << (search != nullptr ? get_label(search) : "NULL") << ");\n";
  *out << "    assert(res == 0);\n";
  flush();
}

}  // namespace brox
