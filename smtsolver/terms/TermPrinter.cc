/*
 * Turns a term into a document by walking it bottom-up and keeping, for each finished subterm, the
 * text that stands for it. print_formula first collects symbols and sorts, then writes
 * declarations, definitions, the formula's text and the end. The walk writes definitions straight
 * to the output while it runs, so they precede the text do_print_term returns. Subclasses decide
 * through get_define_label which terms get a definition.
 */
#include "smtsolver/terms/TermPrinter.h"

#include "smtsolver/terms/TermManager.h"
#include "smtsolver/terms/TermVisitor.h"

namespace brox {

// Orders by identifiers and structure, not by address, so the order of declarations does not
// depend on where objects lie in memory. The first differing component decides: simple sorts 2 and
// 3 put <2, 2> before <2, 3>, and both before any list of three.
bool TermPrinter::sym_ty_lt::operator()(const DataType* a, const DataType* b) const {
  if (a == b) return false;
  if (a->is_simple() != b->is_simple()) return a->is_simple();
  if (a->is_simple()) return a->get_id() < b->get_id();
  const size_t na = a->get_num_components();
  const size_t nb = b->get_num_components();
  if (na != nb) return na < nb;
  for (size_t i = 0; i < na; ++i) {
    const DataType* ca = a->get_component(i);
    const DataType* cb = b->get_component(i);
    if (ca == cb) continue;
    return (*this)(ca, cb);
  }
  return false;
}

TermPrinter::TermPrinter(TermManager* manager, const Configuration::Printer* options)
    : manager(manager), options(options) {}

namespace {

class CollectCallback {
 public:
  CollectCallback(TermManager* mgr, TermPrinter::SymbolSet& symbols, TermPrinter::TypeSet& types)
      : mgr(mgr), symbols(symbols), types(types) {}

  VisitResult visit(const Term_* t, bool preorder) {
    if (!preorder) return PROCEED;
    const Symbol* s = t->get_symbol();
    symbols.insert(s);
    work.assign({s->get_output_type()});
    while (!work.empty()) {
      const DataType* sort = work.back();
      work.pop_back();
      // A sort seen before has had its parts queued already, so a failed insertion ends that
      // branch.
      if (!types.insert(sort).second) continue;
      TypeList args;
      const DataType* result = nullptr;
      if (mgr->is_function_type(sort, &args, &result)) {
        for (const DataType* a : args) work.push_back(a);
        work.push_back(result);
      } else if (sort->get_num_components() == 3 && sort->get_component(0) == mgr->array_type) {
        work.push_back(sort->get_component(1));
        work.push_back(sort->get_component(2));
      }
    }
    return PROCEED;
  }

 private:
  TermManager* mgr;
  TermPrinter::SymbolSet& symbols;
  TermPrinter::TypeSet& types;
  TypeList work;
};

}  // namespace

void TermPrinter::collect_symbols_and_types(TermManager* mgr, const Term_* t, SymbolSet& symbols,
                                            TypeSet& types) {
  CollectCallback callback(mgr, symbols, types);
  TermVisitor<CollectCallback> visitor(callback, true);
  // The marks belong to this visitor and die with it, so clearing them would be wasted work.
  visitor.visit(t, false);
}

void TermPrinter::print_formula(std::ostream& out, const Term_* t) {
  SymbolSet symbols;
  TypeSet types;
  collect_symbols_and_types(manager, t, symbols, types);
  print_start(out);
  for (const DataType* sort : types) print_type_declaration(out, sort);
  for (const Symbol* s : symbols) print_symbol_declaration(out, s);
  print_define_section_start(out);
  TextCache cache;
  const std::string text = do_print_term(out, t, cache);
  print_define_section_end(out);
  print_formula_term(out, text, t);
  print_end(out);
}

std::string TermPrinter::do_print_term(std::ostream& out, const Term_* t, TextCache& cache) {
  // Set before the walk, because the callback asks for the free variables of each labelled term it
  // meets.
  free_vars = manager->get_free_variable_map(t);
  VisitorCallback callback(this, out, cache);
  TermVisitor<VisitorCallback> visitor(callback, true, &marks);
  visitor.visit(t, true);
  return cache[t];
}

const std::vector<const Symbol*>& TermPrinter::free_variables_of(const Term_* t) const {
  static const std::vector<const Symbol*> none;
  auto it = free_vars.find(t);
  return it == free_vars.end() ? none : it->second;
}

VisitResult TermPrinter::VisitorCallback::visit(const Term_* t, bool preorder) {
  // A cached term was finished in this walk or an earlier one with the same cache, so its
  // definition, if it has one, is already written. The walker calls again after a SKIP, and that
  // call ends here too.
  if (cache.contains(t)) return SKIP;
  if (preorder) return PROCEED;
  const uint64_t arity = t->get_arity();
  child_texts.resize(arity);
  for (uint64_t i = 0; i < arity; ++i) child_texts[i] = cache[t->get_child(i)];
  printer->get_define_label(t, label);
  buffer.str("");
  if (!label.empty()) {
    printer->print_label_application(buffer, label, t, printer->free_variables_of(t));
    // The cache gets the short reference while the full text goes out once. Unlabelled text is
    // copied into each parent instead: with t1 = f(t0, t0), t2 = f(t1, t1) and t3 = f(t2, t2), t3
    // would spell out t0 eight times.
    cache[t] = buffer.str();
    printer->print_define_start(out, label, t);
    printer->print_term_and_children(out, t, child_texts);
    printer->print_define_end(out, t);
  } else {
    printer->print_term_and_children(buffer, t, child_texts);
    cache[t] = buffer.str();
  }
  return PROCEED;
}

}  // namespace brox
