// SMT-LIB documents, single terms, tracer assertions and lists of terms.
#include "smtsolver/terms/SmtLibTermPrinter.h"

#include "smtsolver/terms/TermManager.h"

namespace brox {

namespace {

// Restores a flag (or two) however a call ends.
template <class T>
class Restore {
 public:
  // The saved copy is taken in the initialiser list, before the body overwrites the referenced
  // object, so the destructor writes back the value that stood there on entry, also when an
  // exception unwinds the call.
  Restore(T& ref, T value) : ref(ref), saved(ref) { ref = value; }
  ~Restore() { ref = saved; }
  // A copied guard would write the saved value back a second time, at the end of another scope.
  Restore(const Restore&) = delete;
  Restore& operator=(const Restore&) = delete;

 private:
  T& ref;
  T saved;
};

}  // namespace

void SmtLibTermPrinter::print_type_declaration(std::ostream& out, const DataType* t) {
  // Single terms and tracer assertions set term_only and so declare nothing; built-in sorts need
  // no declaration in any mode.
  if (term_only || !is_uninterpreted_sort(t)) return;
  if (smtlib1) {
    // SMT-LIB 1 sorts are numbered U0, U1 and so on. The counter belongs to the printer and
    // print_start does not reset it, so a second document continues the numbering.
    const std::string name = "U" + std::to_string(next_sort_index++);
    sort_names[t] = name;
    out << ":extrasorts (" << name << ")\n";
    return;
  }
  const std::string name = "|" + t->to_str() + "|";
  sort_names[t] = name;
  out << "(declare-sort " << name << " 0)\n";
}

void SmtLibTermPrinter::print_symbol_declaration(std::ostream& out, const Symbol* s) {
  if (term_only || manager->is_interpreted(s) || manager->is_variable(s)) return;
  const std::string name = user_symbol_name(s);
  const DataType* sort = s->get_type();
  if (smtlib1) {
    out << (s->get_output_type() == manager->bool_type ? ":extrapreds ((" : ":extrafuns ((")
        << name;
    // A propositional constant has no sort to write: p gives ":extrapreds ((p))".
    if (sort != manager->bool_type) out << " " << to_smtlib(sort);
    out << "))\n";
    return;
  }
  TypeList args;
  const DataType* result = nullptr;
  out << "(declare-fun " << name << " (";
  // A function from two Int arguments to Bool gives "(declare-fun f (Int Int) Bool)"; a plain
  // constant keeps the empty list, as in "(declare-fun c () Int)".
  if (manager->is_function_type(sort, &args, &result)) {
    for (size_t i = 0; i < args.size(); ++i) out << (i == 0 ? "" : " ") << to_smtlib(args[i]);
    out << ") " << to_smtlib(result) << ")\n";
  } else {
    out << ") " << to_smtlib(sort) << ")\n";
  }
}

// With term_only set, the header, the declarations and the closing of a document are suppressed
// while the bindings are still written. Both members get their former values back on return.
void SmtLibTermPrinter::print_single_term(std::ostream& out, const Term_* t, bool nl) {
  Restore<bool> only(term_only, true);
  Restore<bool> lines(newlines, nl);
  print_formula(out, t);
}

// A let binding would stand outside the quantifier that binds the
// variables of its term, so such terms are written in place.
void SmtLibTermPrinter::get_define_label(const Term_* t, std::string& label) {
  // An empty label tells the caller to write the term in place. Constants take this path too,
  // since a binding would be no shorter than their name.
  label.clear();
  if (t->get_arity() > 0 && free_variables_of(t).empty()) build_label(t, label);
}

// For a term with identifier 12 and no prefix configured, SMT-LIB 2 gives ".def_12". SMT-LIB 1
// requires "$" before formula variables and "?" before term variables, so it gives "$12" or "?12"
// when options are present. Underscores are appended until no symbol of the signature has the same
// name, otherwise the binding would capture that symbol.
void SmtLibTermPrinter::build_label(const Term_* t, std::string& label) {
  label.clear();
  if (smtlib1) label = t->get_type() == manager->bool_type ? "$" : "?";
  if (options != nullptr && !options->defines_prefix.empty()) {
    label += options->defines_prefix;
  } else if (options == nullptr || !smtlib1) {
    label += ".def_";
  }
  label += std::to_string(t->get_id());
  while (manager->signature->get_symbol(label.c_str()) != nullptr) label += '_';
}

void SmtLibTermPrinter::print_label_application(std::ostream& out, const std::string& label,
                                                const Term_*, const std::vector<const Symbol*>&) {
  out << label;
}

bool SmtLibTermPrinter::needs_to_real(const Symbol* s, uint64_t i, const Term_* arg) const {
  if (smtlib1) return false;
  const DataType* sort = s->get_type();
  // Argument i is component i + 1 of the head's sort, and the size test comes first so that a
  // constant's sort is not read out of range. An Int argument in a Real position is the one case
  // that needs the conversion.
  return sort->get_num_components() > i + 1 && sort->get_component(i + 1) == manager->rat_type &&
         arg->get_type() == manager->int_type;
}

void SmtLibTermPrinter::print_term_and_children(std::ostream& out, const Term_* t,
                                                const std::vector<std::string>& children) {
  const Symbol* s = t->get_symbol();
  const std::string name = to_smtlib(s);
  const uint64_t arity = s->get_arity();
  if (arity > 0) out << "(";
  out << name;
  const DataType* bound = nullptr;
  // The first child is the bound variable and the second the body, giving "(forall ((x Int))
  // body)"; the general loop would write the variable as an ordinary argument.
  if (manager->is_quantifier(s, &bound)) {
    out << " ((" << children[0] << " " << to_smtlib(bound) << ")) " << children[1] << ")";
    return;
  }
  // Two integers are congruent when the modulus divides their difference, so the operator is
  // applied to that difference: children a and b become "(name (- a b))".
  const bool congruence = manager->get_tag(s) == SymbolTag::INT_MOD_CONGR;
  if (congruence) out << " (-";
  for (uint64_t i = 0; i < arity; ++i) {
    if (needs_to_real(s, i, t->get_child(i))) {
      out << " (to_real " << children[i] << ")";
    } else {
      out << " " << children[i];
    }
  }
  if (congruence) out << ")";
  if (arity > 0) out << ")";
}

void SmtLibTermPrinter::print_define_section_start(std::ostream& out) {
  if (smtlib1 && !term_only) out << "\n:formula\n";
}

// A large expression has thousands of bindings: each one's opening and
// closing text is one stream write.
void SmtLibTermPrinter::print_define_start(std::ostream& out, const std::string& label,
                                           const Term_* t) {
  // SMT-LIB 1 binds formulas with flet and terms with let, one parenthesis before the label;
  // SMT-LIB 2 has a single let with a list of bindings, hence two.
  const bool flet = smtlib1 && t->get_type() == manager->bool_type;
  std::string text = flet ? "(flet (" : smtlib1 ? "(let (" : "(let ((";
  text += label;
  text += ' ';
  out << text;
  // The binding's scope is everything written after it, so its last parenthesis stays owed until
  // print_end.
  ++open_bindings;
}

void SmtLibTermPrinter::print_define_end(std::ostream& out, const Term_*) {
  // Closes only what follows the let keyword, one parenthesis in SMT-LIB 1 and two in SMT-LIB 2.
  // The let itself stays open for its body.
  out << (smtlib1 ? (newlines ? ")\n" : ") ") : (newlines ? "))\n" : ")) "));
}

void SmtLibTermPrinter::print_start(std::ostream& out) {
  // Reset ahead of the early return, because single terms count their bindings as well.
  open_bindings = 0;
  if (term_only) return;
  if (smtlib1) {
    out << "(benchmark unnamed\n";
    if (!status.empty()) out << ":status " << status << "\n";
    if (!logic.empty()) out << ":logic " << logic << "\n";
    out << ":source { printed by Quendle }\n";
    return;
  }
  if (!logic.empty()) out << "(set-logic " << logic << ")\n";
  if (!status.empty()) out << "(set-info :status " << status << ")\n";
  out << "(set-info :source |printed by Quendle|)\n";
}

void SmtLibTermPrinter::print_end(std::ostream& out) {
  for (int i = 0; i < open_bindings; ++i) out << ")";
  open_bindings = 0;
  if (smtlib1 && !term_only) out << "\n)\n";
}

void SmtLibTermPrinter::print_formula_term(std::ostream& out, const std::string& text,
                                           const Term_*) {
  if (newlines) {
    out << "\n" << text << "\n";
  } else {
    out << text;
  }
}

SmtLib2TermPrinter::SmtLib2TermPrinter(TermManager* manager, const Configuration::Printer* options,
                                       const std::string& logic, const std::string& status,
                                       bool use_defines, const Annotations* annotations)
    : SmtLibTermPrinter(false, manager, options, logic, status),
      use_defines(use_defines),
      annotations(annotations) {}

void SmtLib2TermPrinter::print_free_variable_list(std::ostream& out, const Term_*,
                                                  const std::vector<const Symbol*>& vars) {
  // The caller writes the parentheses around the whole list; two variables give "(x Int) (y Int)".
  for (size_t i = 0; i < vars.size(); ++i) {
    out << (i == 0 ? "(" : " (") << to_smtlib(vars[i]) << " " << to_smtlib(vars[i]->get_type())
        << ")";
  }
}

void SmtLib2TermPrinter::get_define_label(const Term_* t, std::string& label) {
  label.clear();
  // Constants are written inline unless they carry attributes.
  if (t->get_arity() == 0 && (annotations == nullptr || !annotations->contains(t))) return;
  // Outside a framed document every definition is a let binding: terms over
  // quantified variables are then written in place.
  if (!framed() && !free_variables_of(t).empty()) return;
  // In a framed document a term over quantified variables does get a label, and print_define_start
  // turns these variables into the parameters of a define-fun.
  build_label(t, label);
}

void SmtLib2TermPrinter::print_label_application(std::ostream& out, const std::string& label,
                                                 const Term_*,
                                                 const std::vector<const Symbol*>& vars) {
  // SMT-LIB 2 does not allow "(f)" for a function without parameters, so the bare label is
  // written. With variables the result is "(label x y)", in the order in which the definition
  // lists its parameters.
  if (vars.empty()) {
    out << label;
    return;
  }
  out << "(" << label;
  for (const Symbol* v : vars) out << " " << to_smtlib(v);
  out << ")";
}

void SmtLib2TermPrinter::print_term_and_children(std::ostream& out, const Term_* t,
                                                 const std::vector<std::string>& children) {
  if (annotations != nullptr) {
    auto attrs = annotations->find(t);
    if (attrs != annotations->end()) {
      out << "(! ";
      SmtLibTermPrinter::print_term_and_children(out, t, children);
      for (const auto& [keyword, value] : attrs->second) out << " :" << keyword << " " << value;
      out << ")";
      return;
    }
  }
  SmtLibTermPrinter::print_term_and_children(out, t, children);
}

void SmtLib2TermPrinter::print_define_section_start(std::ostream& out) {
  // Let bindings belong inside the assertion, so it is opened before them. A define-fun is a
  // command of its own and cannot stand there; in that mode print_formula_term opens the assertion
  // after the definitions.
  if (use_defines || !framed()) return;
  out << (assertion_annotation.empty() ? "(assert " : "(assert (! ");
}

void SmtLib2TermPrinter::print_define_start(std::ostream& out, const std::string& label,
                                            const Term_* t) {
  const auto& vars = free_variables_of(t);
  if (use_defines && framed()) {
    out << "(define-fun " << label << " (";
    print_free_variable_list(out, t, vars);
    out << ") " << to_smtlib(t->get_type()) << " ";
    return;
  }
  // A let would stand outside the quantifier and leave its variables unbound, so printing stops
  // with an error.
  if (!use_defines && !vars.empty()) {
    throw error("printing without use-defines is not supported for quantified formulas");
  }
  SmtLibTermPrinter::print_define_start(out, label, t);
}

void SmtLib2TermPrinter::print_define_end(std::ostream& out, const Term_* t) {
  if (use_defines && framed()) {
    out << ")\n";
    return;
  }
  SmtLibTermPrinter::print_define_end(out, t);
}

void SmtLib2TermPrinter::print_end(std::ostream& out) {
  // The parentheses close from the inside out: the lets, then the annotation with its "(!", then
  // the assert. One binding annotated ":named a" ends in ") :named a))". With define-fun commands
  // open_bindings stays zero.
  for (int i = 0; i < open_bindings; ++i) out << ")";
  open_bindings = 0;
  if (framed()) {
    if (!assertion_annotation.empty()) out << " " << assertion_annotation << ")";
    out << ")";
  }
  if (newlines) out << "\n";
}

void SmtLib2TermPrinter::print_formula_term(std::ostream& out, const std::string& text,
                                            const Term_*) {
  if (use_defines && framed()) out << (assertion_annotation.empty() ? "(assert " : "(assert (! ");
  out << text;
}

// Writes one assertion without header or declarations: term_only suppresses those, while
// tracer_mode keeps framed() true so that the assert is still written.
void SmtLib2TermPrinter::apitracer_print_term(std::ostream& out, const Term_* t,
                                              const std::string& annotation) {
  Restore<bool> only(term_only, true);
  Restore<bool> tracer(tracer_mode, true);
  Restore<std::string> ann(assertion_annotation, annotation);
  // Let labels go out of scope with their assertion and must not be reused in the next one. Labels
  // from define-fun commands stay valid, so that cache is kept across calls.
  if (!use_defines) tracer_cache.clear();
  print_define_section_start(out);
  const std::string text = do_print_term(out, t, tracer_cache);
  print_formula_term(out, text, t);
  print_end(out);
}

void SmtLib2TermPrinter::print_terms(std::ostream& out, const TermList& terms) {
  SymbolSet symbols;
  TypeSet types;
  // Collecting over all terms before printing declares a symbol shared by several of them only
  // once.
  for (const Term_* t : terms) collect_symbols_and_types(manager, t, symbols, types);
  print_start(out);
  // Sorts come before symbols, whose declarations mention them.
  for (const DataType* sort : types) print_type_declaration(out, sort);
  for (const Symbol* s : symbols) print_symbol_declaration(out, s);
  print_define_section_start(out);
  TextCache cache;
  std::string label;
  for (const Term_* t : terms) {
    const std::string text = do_print_term(out, t, cache);
    get_define_label(t, label);
    // Nothing is left to define when the term gets no label, or when its text is already the label
    // from an earlier definition, as for a term listed twice.
    if (label.empty() || label == text) continue;
    print_define_start(out, label, t);
    out << text;
    print_define_end(out, t);
    // Later terms that contain this one can then refer to its label instead of repeating the text.
    cache[t] = label;
  }
  // The listed terms are defined but not asserted; asserting "true" completes the document and,
  // with let bindings, gives them a body.
  print_formula_term(out, "true", manager->true_term);
  print_define_section_end(out);
  print_end(out);
}

}  // namespace brox
