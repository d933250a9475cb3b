/*
 * Writes each traced call as SMT-LIB 2 commands, preceded by the declarations its terms still
 * need. A call that takes terms first collects their undeclared sorts and symbols, then obtains a
 * text for each term, and only then writes its own command. In global mode that text is a label
 * backed by define-fun commands, and the sets of declared and defined items only grow. In scoped
 * mode it is the whole term, and two stacks with null markers let a pop forget the declarations of
 * its scope, so that they are written again on the next use.
 */
#include "smtsolver/smtlib/SmtLib2ApiTracer.h"

#include <algorithm>
#include <ctime>
#include <sstream>

#include "smtsolver/foundation/Configuration.h"
#include "smtsolver/foundation/System.h"
#include "smtsolver/terms/TermManager.h"

namespace brox {

namespace {

// Removes the entries after the last null one (and that entry) from the
// stack and each removed entry from the set; a stack without a null entry
// is left alone.
template <typename T, typename Set>
void pop_scope(std::vector<const T*>& stack, Set& declared) {
  // For the stack {a, null, b, null, c} the reverse search stops at index 3, so cut is 3: c leaves
  // the set and {a, null, b} remains. What leaves the set is declared again when next used.
  auto null = std::find(stack.rbegin(), stack.rend(), nullptr);
  if (null == stack.rend()) return;
  const size_t cut = static_cast<size_t>(stack.rend() - null) - 1;
  for (size_t i = cut + 1; i < stack.size(); ++i) declared.erase(stack[i]);
  stack.resize(cut);
}

// Cuts the stack at its first null entry (the declarations made before the
// first traced push stay).
template <typename T, typename Set>
void reset_scopes(std::vector<const T*>& stack, Set& declared) {
  // Here {a, null, b, null, c} is cut at index 1 and only a stays. The loop also meets the inner
  // null marker, which is not a declaration, so erasing it changes nothing.
  auto null = std::find(stack.begin(), stack.end(), nullptr);
  if (null == stack.end()) return;
  const size_t cut = static_cast<size_t>(null - stack.begin());
  for (size_t i = cut + 1; i < stack.size(); ++i) declared.erase(stack[i]);
  stack.resize(cut);
}

}  // namespace

SmtLib2ApiTracer::SmtLib2ApiTracer(const Configuration* config, TermManager* mgr, std::ostream* out,
                                   bool global, bool dump_config)
    : ApiTracer(config, mgr, out), printer(mgr, &config->printer, "", "", global), global(global) {
  *out << ";; Quendle API call trace\n";
  const time_t now = std::time(nullptr);
  const tm local = get_local_time(&now);
  char stamp[255];
  // strftime returns 0 when the text does not fit the buffer, whose content is then unspecified;
  // the line is left out in that case.
  if (std::strftime(stamp, sizeof stamp, "%c", &local) > 0) {
    *out << ";; generated on " << stamp << "\n";
  }
  // Has to precede the declarations, since it decides whether they outlive a pop in the replay.
  if (global) *out << "(set-option :global-declarations true)\n";
  if (dump_config) do_print_config(*config);
  flush();
}

// With an empty prefix the term with id 17 is written ".17". The label depends on nothing but
// prefix and id, so a definition and its later uses agree.
std::ostream& SmtLib2ApiTracer::outlabel(const Term_* t, std::ostream* os) {
  std::ostream& o = os != nullptr ? *os : *out;
  const std::string& prefix = configuration->printer.defines_prefix;
  o << (prefix.empty() ? "." : prefix) << t->get_id();
  return o;
}

void SmtLib2ApiTracer::find_symbols_and_types_to_declare(const Term_* t,
                                                         TermPrinter::SymbolSet& symbols,
                                                         TermPrinter::TypeSet& types) {
  symbols.clear();
  types.clear();
  visited.clear();
  work.assign(1, t);
  while (!work.empty()) {
    const Term_* u = work.back();
    work.pop_back();
    // Terms share subterms; without this test a shared one would be walked once for every path
    // leading to it.
    if (!visited.insert(u).second) continue;
    const Symbol* s = u->get_symbol();
    if (!manager->is_interpreted(s) && !declared_symbols.contains(s)) symbols.insert(s);
    // The declared simple sorts of the head's sort, also inside function
    // and array sorts: an array over a declared index sort may have no
    // index term at all.
    sort_work.assign(1, s->get_type());
    // Function sorts are split into arguments and result, array sorts into their two component
    // sorts. A function from Index to an array from Index to Element thus reaches both Index and
    // Element.
    while (!sort_work.empty()) {
      const DataType* sort = sort_work.back();
      sort_work.pop_back();
      TypeList args;
      const DataType* result = nullptr;
      if (manager->is_function_type(sort, &args, &result)) {
        sort_work.insert(sort_work.end(), args.begin(), args.end());
        sort_work.push_back(result);
      } else if (sort->get_num_components() == 3 && sort->get_component(0) == manager->array_type) {
        sort_work.push_back(sort->get_component(1));
        sort_work.push_back(sort->get_component(2));
      } else if (sort->get_id() != 0 && !declared_types.contains(sort) &&
                 manager->get_simple_type(sort->to_str(), true) == sort) {
        types.insert(sort);
      }
    }
    for (uint64_t i = 0; i < u->get_arity(); ++i) work.push_back(u->get_child(i));
  }
}

void SmtLib2ApiTracer::do_print_new_declarations(const Term_* t) {
  find_symbols_and_types_to_declare(t, new_symbols, new_types);
  // Virtual calls, so that a derived tracer's filtering applies; copies,
  // since a derived tracer may write terms of its own (and so use the sets).
  const std::vector<const DataType*> types(new_types.begin(), new_types.end());
  const std::vector<const Symbol*> symbols(new_symbols.begin(), new_symbols.end());
  // Sorts go first because the symbol declarations that follow may name them.
  for (const DataType* sort : types) trace_type_declaration(sort);
  for (const Symbol* s : symbols) trace_symbol_declaration(s);
}

void SmtLib2ApiTracer::do_print_formula(const Term_* t) {
  pending.clear();
  // A subterm below a quantifier may contain variables that are free in it. They become parameters
  // of its define-fun, and its label is applied to them wherever it is used.
  const auto free_vars = manager->get_free_variable_map(t);
  auto vars_of = [&free_vars](const Term_* u) -> const std::vector<const Symbol*>& {
    static const std::vector<const Symbol*> none;
    auto it = free_vars.find(u);
    return it != free_vars.end() ? it->second : none;
  };
  work.assign(1, t);
  // A term stays on the stack until its children are defined, which avoids recursion on deep
  // terms. For and(p, not p) the order is p, not p, and; the second stack entry for p is dropped
  // by the test for defined terms.
  while (!work.empty()) {
    const Term_* u = work.back();
    if (defined.contains(u)) {
      work.pop_back();
      continue;
    }
    bool pushed = false;
    for (uint64_t i = 0; i < u->get_arity(); ++i) {
      if (!defined.contains(u->get_child(i))) {
        work.push_back(u->get_child(i));
        pushed = true;
      }
    }
    if (pushed) continue;
    work.pop_back();
    // The set outlives the call, so a later formula that shares this subterm uses the label
    // without a second definition.
    defined.insert(u);
    const Symbol* s = u->get_symbol();
    std::ostringstream text;
    text << "(define-fun ";
    outlabel(u, &text);
    text << " (";
    printer.print_free_variable_list(text, u, vars_of(u));
    text << ") " << printer.to_smtlib(s->get_output_type()) << " ";
    const DataType* bound_sort = nullptr;
    if (u->get_arity() == 0) {
      text << printer.to_smtlib(s);
    } else if (manager->is_quantifier(s, &bound_sort)) {
      // Child 0 is the bound variable and child 1 the body; the body's label is applied to the
      // body's own free variables, not to those of the quantified term.
      text << "(" << printer.to_smtlib(s) << " (("
           << printer.to_smtlib(u->get_child(0)->get_symbol()) << " "
           << printer.to_smtlib(bound_sort) << ")) ";
      std::ostringstream label;
      outlabel(u->get_child(1), &label);
      printer.print_label_application(text, label.str(), u->get_child(1), vars_of(u->get_child(1)));
      text << ")";
    } else {
      // A congruence is written over the difference of its arguments: for a and b the text is the
      // symbol applied to (- a b).
      const bool congruence = manager->get_tag(s) == SymbolTag::INT_MOD_CONGR;
      text << "(" << printer.to_smtlib(s);
      if (congruence) text << " (-";
      for (uint64_t i = 0; i < u->get_arity(); ++i) {
        std::ostringstream label;
        outlabel(u->get_child(i), &label);
        text << " ";
        printer.print_label_application(text, label.str(), u->get_child(i),
                                        vars_of(u->get_child(i)));
      }
      if (congruence) text << ")";
      text << ")";
    }
    text << ")\n";
    pending.emplace_back(u, text.str());
  }
  // Definitions come out by ascending id, not in the order of the walk. A label is therefore
  // defined before its use only if children have smaller ids than their parents.
  std::sort(pending.begin(), pending.end(),
            [](const auto& a, const auto& b) { return a.first->get_id() < b.first->get_id(); });
  for (const auto& [u, text] : pending) *out << text;
  pending.clear();
}

void SmtLib2ApiTracer::do_print_config(const Configuration& config) {
  write_traced_options(config, *out,
                       [](std::ostream& line, const std::string& name, const std::string& value) {
                         line << "(set-option :config \"" << name << "=" << value << "\")\n";
                       });
  *out << "\n";
  flush();
}

// Declarations and definitions go straight to the trace, while the text of t is only returned.
// Callers must therefore finish this before they open their own command, or those commands would
// land inside it.
std::string SmtLib2ApiTracer::prepare(const Term_* t) {
  do_print_new_declarations(t);
  std::ostringstream text;
  if (global) {
    do_print_formula(t);
    outlabel(t, &text);
  } else {
    printer.print_term(text, t, false);
  }
  return text.str();
}

void SmtLib2ApiTracer::trace_type_declaration(const DataType* sort) {
  // The set makes a repeated declaration write nothing, whether it comes from an explicit call or
  // from the first use in a term.
  if (declared_types.insert(sort).second) {
    printer.print_type_declaration(*out, sort);
    if (!global) type_stack.push_back(sort);
  }
  flush();
}

void SmtLib2ApiTracer::trace_symbol_declaration(const Symbol* symbol) {
  if (declared_symbols.insert(symbol).second) {
    printer.print_symbol_declaration(*out, symbol);
    if (!global) symbol_stack.push_back(symbol);
  }
  flush();
}

void SmtLib2ApiTracer::trace_push_backtrack_point() {
  *out << "(push 1)\n";
  if (!global) {
    // Both stacks get a marker at every push, even if nothing is declared in the scope, so that
    // one pop cuts both at the same level.
    symbol_stack.push_back(nullptr);
    type_stack.push_back(nullptr);
  }
  flush();
}

void SmtLib2ApiTracer::trace_pop_backtrack_point() {
  *out << "(pop 1)\n";
  if (!global) {
    // A pop without a traced push (which the environment then refuses)
    // leaves the stacks as they are.
    pop_scope(symbol_stack, declared_symbols);
    pop_scope(type_stack, declared_types);
  }
  flush();
}

void SmtLib2ApiTracer::trace_assert_formula(const Term_* formula) {
  do_print_new_declarations(formula);
  // A group number of -1 means that none is set. With group 2 and label .17 in global mode the
  // command reads (assert (! .17 :interpolation-group .g2)).
  const std::string group =
      current_group != -1 ? ":interpolation-group .g" + std::to_string(current_group) : "";
  if (global) {
    do_print_formula(formula);
    if (group.empty()) {
      *out << "(assert ";
      outlabel(formula) << ")\n";
    } else {
      *out << "(assert (! ";
      outlabel(formula) << " " << group << "))\n";
    }
  } else {
    // No text is added around this call: the printer receives the group as well.
    printer.apitracer_print_term(*out, formula, group);
  }
  flush();
}

void SmtLib2ApiTracer::trace_check() {
  *out << "(check-sat)\n";
  flush();
}

void SmtLib2ApiTracer::trace_check_allsat(const std::vector<const Term_*>& important) {
  std::vector<std::string> texts;
  // All terms are prepared before the command is opened, since each may still write declarations.
  for (const Term_* t : important) texts.push_back(prepare(t));
  *out << "(check-allsat (";
  for (const std::string& text : texts) *out << text << " ";
  *out << "))\n";
  flush();
}

void SmtLib2ApiTracer::trace_check_with_assumptions(const std::vector<TheoryLit>& assumptions) {
  std::vector<std::string> texts;
  // Only the atom is prepared; the sign is put around its text below, so a negative literal over
  // .17 becomes (not .17).
  for (const TheoryLit& l : assumptions) texts.push_back(prepare(l.atom()));
  *out << "(check-sat-assuming (";
  for (size_t i = 0; i < assumptions.size(); ++i) {
    const bool negative = assumptions[i].negative();
    *out << (negative ? "(not " : "") << texts[i] << (negative ? ")" : "") << " ";
  }
  *out << "))\n";
  flush();
}

void SmtLib2ApiTracer::trace_reset_assertions() {
  if (!global) {
    reset_scopes(symbol_stack, declared_symbols);
    reset_scopes(type_stack, declared_types);
  }
  // Later assertions carry no group until one is set again, and setting it then writes no closing
  // assertion for the group dropped here.
  current_group = -1;
  *out << "(reset-assertions)\n";
  flush();
}

void SmtLib2ApiTracer::trace_set_interpolation_group(int group) {
  // The group being left is closed by an assertion of its own, so that a
  // replay knows it even when it holds no formula.
  if (current_group != -1 && current_group != group) {
    *out << "(assert (! true :interpolation-group .g" << current_group << "))\n";
  }
  // The new number appears in the trace only with the next assertion. Going from group 1 to 2
  // writes the closing assertion for .g1, while setting 1 again writes nothing.
  current_group = group;
}

void SmtLib2ApiTracer::trace_get_interpolant(const std::vector<int>& a_groups) {
  *out << "(get-interpolant (";
  // Groups 1 and 3 give (get-interpolant (.g1 .g3)), the same names that the assertions carry.
  for (size_t i = 0; i < a_groups.size(); ++i) *out << (i > 0 ? " " : "") << ".g" << a_groups[i];
  *out << "))\n";
  flush();
}

void SmtLib2ApiTracer::trace_get_unsat_core() {
  *out << "(get-unsat-core)\n";
  flush();
}

void SmtLib2ApiTracer::trace_get_unsat_assumptions() {
  *out << "(get-unsat-assumptions)\n";
  flush();
}

void SmtLib2ApiTracer::trace_get_model() {
  *out << "(get-model)\n";
  flush();
}

void SmtLib2ApiTracer::trace_get_model_value(const Term_* t) {
  const std::string text = prepare(t);
  *out << "(get-value (" << text << "))\n";
  flush();
}

}  // namespace brox
