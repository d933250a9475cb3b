// Free-variable analysis and the log texts of terms.
#include "smtsolver/terms/TermManager.h"

namespace brox {

// The callback gathers the sets while the visitor walks the term, so the map is read after the
// visit is complete. The visit marks are kept in the member free_var_bits, which the calls share.
FreeVariableVisitorCallback::Map TermManager::get_free_variable_set_map(const Term_* t) {
  FreeVariableVisitorCallback callback(this);
  TermVisitor<FreeVariableVisitorCallback> visitor(callback, true, &free_var_bits);
  visitor.visit(t, true);
  return callback.free_vars;
}

hsh::HashMap<const Term_*, std::vector<const Symbol*>> TermManager::get_free_variable_map(
    const Term_* t) {
  hsh::HashMap<const Term_*, std::vector<const Symbol*>> result;
  for (const auto& [term, vars] : get_free_variable_set_map(t)) {
    // The entry is created before the inner loop, so a term with an empty set still appears, with
    // an empty list. The order within a list is the iteration order of the set.
    std::vector<const Symbol*>& list = result[term];
    for (const Symbol* v : vars) list.push_back(v);
  }
  return result;
}

// Connectives stay shallow so that a literal's label stays short; negations
// are opened so that a negated atom shows its atom.
void TermManager::write_literal(std::ostream& out, const Term_* t, int depth) const {
  const Symbol* head = t->get_symbol();
  if (head == and_symbol || head == or_symbol || head == iff_symbol) {
    out << t->to_shallow_str();
    return;
  }
  if (head->get_arity() == 0) {
    out << t->to_str();
    return;
  }
  // Counts nesting from 0 at the root, so an atom's text cannot grow without limit. Connectives
  // and leaves are handled above and print the same at this depth.
  if (depth == 10) {
    out << t->to_shallow_str();
    return;
  }
  out << '(' << head->get_name();
  if (is_term_ite(head)) {
    // The three children are left out, and the identifier tells one ite from another: the result
    // looks like the symbol name followed by <42> _ _ _ for term 42.
    out << '<' << t->get_id() << "> _ _ _";
  } else {
    for (uint64_t i = 0; i < head->get_arity(); ++i) {
      out << ' ';
      write_literal(out, t->get_child(i), depth + 1);
    }
  }
  out << ')';
}

std::string TermManager::to_shallow_str_literal(const Term_* t) const {
  std::ostringstream out;
  write_literal(out, t, 0);
  return out.str();
}

// Scans the whole term bank, so the cost grows with the number of terms. An unknown identifier
// gives null.
const Term_* TermManager::debug_get_term(uint64_t id) const {
  for (const Term_* t : *term_bank) {
    if (t->get_id() == id) return t;
  }
  return nullptr;
}

}  // namespace brox
