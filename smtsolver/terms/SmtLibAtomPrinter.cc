// One term as one SMT-LIB expression, binding with let only the subterms it
// repeats; the text of shared-variable subterms is bound inside the
// quantifier that binds their variables.
#include <algorithm>
#include <cstring>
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

namespace {

// The text of one expression. Its appends are a few characters each, one or
// more per subterm: kept inline, they cost a copy and a bound check instead
// of a library call.
class Text {
 public:
  void put(char c) {
    if (size == data.size()) grow(1);
    data[size++] = c;
  }
  void put(const std::string& s) { put(s.data(), s.size()); }
  void put(const char* p, size_t n) {
    if (n > data.size() - size) grow(n);
    std::memcpy(data.data() + size, p, n);
    size += n;
  }
  void put(const Text& t) { put(t.data.data(), t.size); }
  void append_to(std::string& out) const { out.append(data.data(), size); }

 private:
  void grow(size_t n) { data.resize(std::max(2 * data.size(), size + n + 64)); }

  std::vector<char> data;
  size_t size = 0;
};

}  // namespace

// The explicit stack keeps deep terms off the call stack. The text goes to a
// buffer, one stream write per expression instead of one per token. A
// quantifier's body goes to a buffer of its own first, so that the bindings of
// the subterms over its variable can be written before it.
void SmtLibTermPrinter::do_print_atom(const Term_* root, std::string& root_out, LabelMap& labels) {
  // What a term's head asks of the text is looked up once per expression, and
  // again only when the head differs from the previous one's. A frame
  // without a term writes the closing parenthesis of a to_real wrap. Frames
  // are plain values; the quantifiers' bodies are owned apart.
  struct Frame {
    const Term_* t;
    Text* out;
    const Head* head;
    uint64_t next;
    Text* body;
  };
  Text root_text;
  std::vector<std::unique_ptr<Text>> bodies;
  std::vector<Frame> stack;
  const Symbol* last_symbol = nullptr;
  const Head* last_head = nullptr;
  stack.push_back(Frame{root, &root_text, nullptr, 0, nullptr});
  while (!stack.empty()) {
    Frame& f = stack.back();
    if (f.t == nullptr) {
      f.out->put(')');
      stack.pop_back();
      continue;
    }
    const Term_* t = f.t;
    const Symbol* s = t->get_symbol();
    const uint64_t arity = s->get_arity();
    Text& out = *f.out;
    if (f.next == 0) {
      if (s != last_symbol) {
        last_head = &head_of(s);
        last_symbol = s;
      }
      f.head = last_head;
      const Head& head = *last_head;
      if (arity > 0) out.put('(');
      out.put(head.text);
      if (head.quantifier) {
        out.put(" ((", 3);
        out.put(head_of(t->get_child(0)->get_symbol()).text);
        out.put(' ');
        out.put(to_smtlib(head.bound));
        out.put(")) ", 3);
        bodies.push_back(std::make_unique<Text>());
        f.body = bodies.back().get();
        f.next = 2;
        const Term_* body = t->get_child(1);
        auto label = labels.find(body);
        if (label != labels.end()) {
          f.body->put(label->second);
          continue;
        }
        Text* target = f.body;
        stack.push_back(Frame{body, target, nullptr, 0, nullptr});
        continue;
      }
      if (head.congruence) out.put(" (-", 3);
    }
    const Head& head = *f.head;
    if (head.quantifier) {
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
      out.put(bindings.str());
      out.put(*f.body);
      for (int i = before; i < open_bindings; ++i) out.put(')');
      open_bindings = before;
      out.put(')');
      stack.pop_back();
      continue;
    }
    if (f.next == arity) {
      if (head.congruence) out.put(')');
      if (arity > 0) out.put(')');
      stack.pop_back();
      continue;
    }
    const uint64_t i = f.next++;
    const Term_* arg = t->get_child(i);
    out.put(' ');
    const bool wrap = head.real_arguments && needs_to_real(s, i, arg);
    if (wrap) out.put("(to_real ", 9);
    auto label = labels.find(arg);
    if (label != labels.end() || arg->get_arity() == 0) {
      out.put(label != labels.end() ? label->second : head_of(arg->get_symbol()).text);
      if (wrap) out.put(')');
      continue;
    }
    Text* target = &out;
    if (wrap) {
      // The closing parenthesis follows the argument: a small frame of its
      // own writes it.
      stack.push_back(Frame{nullptr, target, nullptr, 0, nullptr});
    }
    stack.push_back(Frame{arg, target, nullptr, 0, nullptr});
  }
  root_text.append_to(root_out);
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
