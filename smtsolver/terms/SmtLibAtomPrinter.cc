// One term as one SMT-LIB expression, binding with let only the subterms it
// repeats; the text of shared-variable subterms is bound inside the
// quantifier that binds their variables.
#include <algorithm>
#include <memory>
#include <sstream>

#include "smtsolver/foundation/Sort.h"
#include "smtsolver/terms/SmtLibTermPrinter.h"
#include "smtsolver/terms/TermManager.h"

namespace brox {

namespace {

// Operators whose terms are bound only from four references on.
bool is_cheap(SymbolTag::tag tag) {
  return (tag >= SymbolTag::PLUS && tag <= SymbolTag::FLOOR) ||
         (tag >= SymbolTag::BV_NEG && tag <= SymbolTag::BV_SEXT) ||
         (tag >= SymbolTag::FP_NEG && tag <= SymbolTag::FP_AS_IEEEBV);
}

// Counts the references to every subterm and notes whether a variable occurs:
// without one no subterm has free variables, and their analysis, a second
// walk over the whole term, is not needed. A first reference only sets the
// subterm's bit, and that reference is the one that walks below it; the map
// holds the subterms referenced twice or more, far fewer than all, so that
// counting a large term stays within the cache.
class ReferenceCount {
 public:
  ReferenceCount(const TermManager* manager, std::vector<bool>& referenced,
                 hsh::HashMap<const Term_*, uint32_t>& counts)
      : manager(manager), referenced(referenced), counts(counts) {}
  ReferenceCount(const ReferenceCount&) = delete;
  ReferenceCount& operator=(const ReferenceCount&) = delete;
  ~ReferenceCount() {
    for (const Term_* u : once) referenced[u->get_id()] = false;
  }

  void walk(const Term_* root) {
    std::vector<const Term_*> stack{root};
    while (!stack.empty()) {
      const Term_* t = stack.back();
      stack.pop_back();
      const uint64_t arity = t->get_arity();
      if (arity == 0 && manager->is_variable(t->get_symbol())) has_variables = true;
      for (uint64_t i = 0; i < arity; ++i) {
        const Term_* u = t->get_child(i);
        if (first_reference(u)) stack.push_back(u);
      }
    }
  }

  bool has_variables = false;

 private:
  bool first_reference(const Term_* u) {
    const uint64_t id = u->get_id();
    if (id >= referenced.size())
      referenced.resize(std::max<uint64_t>(2 * referenced.size(), id + 1));
    if (!referenced[id]) {
      referenced[id] = true;
      once.push_back(u);
      return true;
    }
    uint32_t& n = counts[u];
    n = n == 0 ? 2 : n + 1;
    return false;
  }

  const TermManager* manager;
  std::vector<bool>& referenced;
  hsh::HashMap<const Term_*, uint32_t>& counts;
  TermList once;
};

bool id_lt(const Term_* a, const Term_* b) {
  return a->get_id() < b->get_id();
}

}  // namespace

void SmtLibTermPrinter::write_binding(std::ostream& out, const Term_* t, LabelMap& labels) {
  print_define_start(out, labels[t], t);
  std::string text;
  do_print_atom(t, text, labels);
  out << text;
  print_define_end(out, t);
}

void SmtLibTermPrinter::print_atom(std::ostream& out, const Term_* t, bool share) {
  struct Flags {
    SmtLibTermPrinter* p;
    bool saved_newlines;
    ~Flags() {
      p->newlines = saved_newlines;
      p->term_only = false;
      p->free_var_sets.clear();
      p->expression_heads.clear();
    }
  } restore{this, newlines};
  newlines = false;
  term_only = true;
  open_bindings = 0;
  free_vars.clear();
  LabelMap labels;
  if (share) {
    hsh::HashMap<const Term_*, uint32_t> counts;
    ReferenceCount references(manager, referenced, counts);
    references.walk(t);
    TermList candidates;
    for (const auto& [u, n] : counts) {
      if (u->get_arity() == 0) continue;
      if (n < 4 && is_cheap(manager->get_tag(u->get_symbol()))) continue;
      candidates.push_back(u);
    }
    sortimpl::sort(candidates.data(), candidates.size(), id_lt);
    if (!candidates.empty() && references.has_variables) {
      free_var_sets = manager->get_free_variable_set_map(t);
    }
    std::string label;
    for (const Term_* c : candidates) {
      get_define_label(c, label);
      labels[c] = label;
    }
    for (const Term_* c : candidates) {
      if (!free_var_sets.contains(c)) write_binding(out, c, labels);
    }
  }
  std::string text;
  do_print_atom(t, text, labels);
  out << text;
  print_end(out);
}

// The explicit stack keeps deep terms off the call stack. The text goes to a
// string, one stream write per expression instead of one per token. A
// quantifier's body goes to a buffer first, so that the bindings of the
// subterms over its variable can be written before it.
void SmtLibTermPrinter::do_print_atom(const Term_* root, std::string& root_out, LabelMap& labels) {
  // What a term's head asks of the text is looked up once per symbol and
  // expression, not once per argument.
  struct Frame {
    Frame(const Term_* t, std::string* out) : t(t), out(out) {}
    const Term_* t;
    std::string* out;
    uint64_t next = 0;
    bool quantifier = false;
    bool congruence = false;
    bool real_arguments = false;
    std::unique_ptr<std::string> body;
  };
  std::vector<Frame> stack;
  stack.emplace_back(root, &root_out);
  while (!stack.empty()) {
    Frame& f = stack.back();
    if (f.t == nullptr) {
      *f.out += ')';
      stack.pop_back();
      continue;
    }
    const Term_* t = f.t;
    const Symbol* s = t->get_symbol();
    const uint64_t arity = s->get_arity();
    std::string& out = *f.out;
    if (f.next == 0) {
      const Head& head = head_of(s);
      f.quantifier = head.quantifier;
      f.congruence = head.congruence;
      f.real_arguments = head.real_arguments;
      if (arity > 0) out += '(';
      out += head.text;
      if (f.quantifier) {
        out += " ((";
        out += head_of(t->get_child(0)->get_symbol()).text;
        out += ' ';
        out += to_smtlib(head.bound);
        out += ")) ";
        f.body = std::make_unique<std::string>();
        f.next = 2;
        const Term_* body = t->get_child(1);
        auto label = labels.find(body);
        if (label != labels.end()) {
          *f.body += label->second;
          continue;
        }
        std::string* target = f.body.get();
        stack.emplace_back(body, target);
        continue;
      }
      if (f.congruence) out += " (-";
    }
    if (f.quantifier) {
      // The body is written; now the bindings over the bound variable.
      const Symbol* var = t->get_child(0)->get_symbol();
      TermList inner;
      for (const auto& [u, label] : labels) {
        auto vars = free_var_sets.find(u);
        if (vars != free_var_sets.end() && vars->second.contains(var)) inner.push_back(u);
      }
      sortimpl::sort(inner.data(), inner.size(), id_lt);
      const int before = open_bindings;
      std::ostringstream bindings;
      for (const Term_* u : inner) write_binding(bindings, u, labels);
      for (const Term_* u : inner) labels.erase(u);
      out += bindings.str();
      out += *f.body;
      for (int i = before; i < open_bindings; ++i) out += ')';
      open_bindings = before;
      out += ')';
      stack.pop_back();
      continue;
    }
    if (f.next == arity) {
      if (f.congruence) out += ')';
      if (arity > 0) out += ')';
      stack.pop_back();
      continue;
    }
    const uint64_t i = f.next++;
    const Term_* arg = t->get_child(i);
    out += ' ';
    const bool wrap = f.real_arguments && needs_to_real(s, i, arg);
    if (wrap) out += "(to_real ";
    auto label = labels.find(arg);
    if (label != labels.end() || arg->get_arity() == 0) {
      out += label != labels.end() ? label->second : head_of(arg->get_symbol()).text;
      if (wrap) out += ')';
      continue;
    }
    std::string* target = &out;
    if (wrap) {
      // The closing parenthesis follows the argument: a small frame of its
      // own writes it.
      stack.emplace_back(nullptr, target);
    }
    stack.emplace_back(arg, target);
  }
}

const SmtLibTermPrinter::Head& SmtLibTermPrinter::head_of(const Symbol* s) {
  auto known = expression_heads.find(s);
  if (known != expression_heads.end()) return known->second;
  Head head;
  head.text = to_smtlib(s);
  if (s->get_arity() > 0) {
    head.quantifier = manager->is_quantifier(s, &head.bound);
    head.congruence = manager->get_tag(s) == SymbolTag::INT_MOD_CONGR;
  }
  if (!smtlib1) {
    const DataType* sort = s->get_type();
    for (uint64_t i = 1; i < sort->get_num_components() && !head.real_arguments; ++i) {
      head.real_arguments = sort->get_component(i) == manager->rat_type;
    }
  }
  return expression_heads[s] = std::move(head);
}

}  // namespace brox
