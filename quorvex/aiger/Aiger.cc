/*
 * Builds, reads, checks, renumbers and writes and-inverter circuits held in an aiger record.
 * Reader parses header, body and symbol table in that order, because each stage relies on counts
 * or lists filled by the one before, and ends with aiger_check. The aiger_add functions only
 * append and raise maxvar, so a circuit built by hand is validated by a separate aiger_check.
 * Checking and renumbering share one iterative walk over the gates, which finds a gate through
 * and_of_var. Binary output needs canonical order, so the writer renumbers any other circuit
 * first.
 */
#include "quorvex/aiger/Aiger.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstring>

namespace quorvex {

namespace {

// A sanity bound on variable indices: tables are indexed by variable.
const unsigned kMaxVar = 1u << 26;

// maxvar only grows, and both signs count as the same variable: literals 6 and 7 each raise it to
// at least 3.
void grow_vars(aiger* a, unsigned lit) {
  a->maxvar = std::max(a->maxvar, lit / 2);
}

// A null name leaves the name empty, which the writer and aiger_get_symbol treat as unnamed. The
// next and reset fields stay 0 until the caller sets them.
aiger_symbol make_symbol(unsigned lit, const char* name) {
  aiger_symbol s;
  s.lit = lit;
  if (name) s.name = name;
  return s;
}

// A cursor over the text being read, counting lines for error messages.
class Reader {
 public:
  // Only a reference to the text is kept, so the string must outlive the reader.
  Reader(aiger* a, const std::string& text) : a_(a), t_(text) {}

  // Null on success; otherwise a pointer into the record's error string, valid until that string
  // changes.
  const char* run();

 private:
  // The result is false in every case, so a parsing step can report and leave with one return
  // statement.
  bool fail(const std::string& what) { return fail_at(line_, what); }
  bool fail_at(unsigned line, const std::string& what) {
    if (a_->error.empty()) a_->error = "line " + std::to_string(line) + ": " + what;
    return false;
  }
  bool at_end() const { return pos_ >= t_.size(); }
  // The cast keeps bytes above 127 non-negative, as isdigit requires, and distinct from EOF.
  int peek() const { return at_end() ? EOF : (unsigned char)t_[pos_]; }
  // Reads plain decimal digits only: a sign or a leading blank is an error. The position is left
  // on the first character after the number.
  bool number(unsigned& out, const char* what) {
    if (at_end() || !std::isdigit(peek())) return fail(std::string("expected ") + what);
    unsigned long long v = 0;
    while (!at_end() && std::isdigit(peek())) {
      v = v * 10 + unsigned(t_[pos_++] - '0');
      // Testing after each digit keeps v small enough that the next multiplication by ten cannot
      // overflow 64 bits. With a 32-bit unsigned, 2147483647 is accepted and 2147483648 is
      // refused.
      if (v > UINT_MAX / 2) return fail(std::string(what) + " too large");
    }
    out = unsigned(v);
    return true;
  }
  // At the end of the text peek gives EOF, which matches no byte, so this fails there too. The
  // line counter moves nowhere else, so newlines outside the comment section have to be consumed
  // through here.
  bool expect(char c) {
    if (peek() != (unsigned char)c)
      return fail(c == '\n' ? "expected new line" : std::string("expected '") + c + "'");
    ++pos_;
    if (c == '\n') ++line_;
    return true;
  }
  // The bound is the record's maxvar, which header sets as its last step. With maxvar 3, literal 7
  // passes (7 / 2 is 3) and 8 fails.
  bool literal(unsigned& out, const char* what) {
    if (!number(out, what)) return false;
    if (out / 2 > a_->maxvar)
      return fail(std::string(what) + " " + std::to_string(out) +
                  " exceeds maximum variable index");
    return true;
  }
  bool lit_line(unsigned& out, const char* what) { return literal(out, what) && expect('\n'); }
  bool header();
  bool body();
  bool binary_ands();
  bool symbols();

  aiger* a_;
  const std::string& t_;
  // Index of the next unread byte.
  size_t pos_ = 0;
  unsigned line_ = 1;
  bool binary_ = false;
  // The header counts in file order. The last four stay 0 when the header leaves them out.
  unsigned m_ = 0, i_ = 0, l_ = 0, o_ = 0, n_and_ = 0, b_ = 0, c_ = 0, j_ = 0, f_ = 0;
};

bool Reader::header() {
  if (t_.compare(0, 4, "aag ") == 0) {
    binary_ = false;
  } else if (t_.compare(0, 4, "aig ") == 0) {
    binary_ = true;
  } else {
    return fail("expected 'aag' or 'aig' header");
  }
  pos_ = 4;
  unsigned* fields[] = {&m_, &i_, &l_, &o_, &n_and_};
  static const char* const names[] = {"maximum variable index", "number of inputs",
                                      "number of latches", "number of outputs",
                                      "number of AND gates"};
  for (int k = 0; k < 5; ++k) {
    // Exactly one space separates the fields. The first has none to expect, because pos_ already
    // stands behind the one after the format word.
    if (k && !expect(' ')) return false;
    if (!number(*fields[k], names[k])) return false;
  }
  unsigned* extra[] = {&b_, &c_, &j_, &f_};
  static const char* const extra_names[] = {
      "number of bad state properties", "number of invariant constraints",
      "number of justice properties", "number of fairness constraints"};
  // These counts are optional, and the header may stop after any one of them.
  for (int k = 0; k < 4 && peek() == ' '; ++k) {
    ++pos_;
    if (!number(*extra[k], extra_names[k])) return false;
  }
  if (!expect('\n')) return false;
  // Each count can be close to 2^31, so the sum is taken in 64 bits to keep it from wrapping.
  const unsigned long long defined = (unsigned long long)i_ + l_ + n_and_;
  // The binary form numbers variables by position, so there may be no gaps: 2 inputs, 1 latch and
  // 3 gates need a maximum of exactly 6. The ASCII form may leave indices unused, so 10 would pass
  // there.
  if (binary_ ? defined != m_ : defined > m_)
    return fail_at(1, binary_ ? "maximum variable index does not match I + L + A"
                              : "maximum variable index below I + L + A");
  if (m_ > kMaxVar) return fail_at(1, "maximum variable index too large");
  // Every listed item takes at least two bytes, so a short file cannot make
  // the reader allocate for counts it does not contain.
  unsigned long long items = (unsigned long long)l_ + o_ + b_ + c_ + j_ + f_ + n_and_;
  // ASCII inputs have lines of their own; binary inputs are implied by their count and take no
  // bytes.
  if (!binary_) items += i_;
  if (2 * items > t_.size() - pos_)
    return fail_at(1, "file too short for the counts of the header");
  a_->maxvar = m_;
  return true;
}

// Reads the sections in the order the format fixes. On failure the record keeps the entries read
// so far.
bool Reader::body() {
  unsigned lit, x;
  for (unsigned k = 0; k < i_; ++k) {
    if (binary_) {
      // Inputs take the first variables: k = 0 gives literal 2, k = 1 gives 4.
      a_->inputs.push_back(make_symbol(2 * (k + 1), nullptr));
    } else {
      if (!lit_line(lit, "input literal")) return false;
      a_->inputs.push_back(make_symbol(lit, nullptr));
    }
  }
  for (unsigned k = 0; k < l_; ++k) {
    if (binary_) {
      // Latches follow the inputs: with 2 inputs the first latch is literal 6.
      lit = 2 * (i_ + k + 1);
    } else if (!literal(lit, "latch literal") || !expect(' ')) {
      return false;
    }
    aiger_symbol s = make_symbol(lit, nullptr);
    if (!literal(s.next, "latch next-state literal")) return false;
    // The reset value is optional, and without it the default 0 stands. Only the range is tested
    // here; aiger_check narrows it to 0, 1 or the latch's own literal.
    if (peek() == ' ') {
      ++pos_;
      if (!literal(s.reset, "latch reset value")) return false;
    }
    if (!expect('\n')) return false;
    a_->latches.push_back(s);
  }
  // These three sections share one form, a literal per line, and come in this order.
  std::vector<aiger_symbol>* lists[] = {&a_->outputs, &a_->bad, &a_->constraints};
  const unsigned counts[] = {o_, b_, c_};
  static const char* const what[] = {"output literal", "bad state literal", "constraint literal"};
  for (int k = 0; k < 3; ++k)
    for (unsigned n = 0; n < counts[k]; ++n) {
      if (!lit_line(lit, what[k])) return false;
      lists[k]->push_back(make_symbol(lit, nullptr));
    }
  for (unsigned k = 0; k < j_; ++k) {
    // The sizes of all justice properties come before the first of their literals, so this loop
    // only makes room and the next one fills it.
    if (!number(x, "justice property size")) return false;
    if (x == 0) return fail("empty justice property");
    // A literal takes at least a digit and a newline, so a size the remaining text cannot hold is
    // refused before resize allocates for it.
    if (2ull * x > t_.size() - pos_) return fail("justice property size exceeds the file");
    if (!expect('\n')) return false;
    a_->justice.push_back(aiger_symbol());
    a_->justice.back().lits.resize(x);
  }
  for (aiger_symbol& s : a_->justice)
    for (unsigned& l : s.lits)
      if (!lit_line(l, "justice literal")) return false;
  for (unsigned k = 0; k < f_; ++k) {
    if (!lit_line(lit, "fairness literal")) return false;
    a_->fairness.push_back(make_symbol(lit, nullptr));
  }
  if (binary_) return binary_ands();
  for (unsigned k = 0; k < n_and_; ++k) {
    aiger_and g;
    if (!literal(g.lhs, "AND gate") || !expect(' ') || !literal(g.rhs0, "AND input") ||
        !expect(' ') || !lit_line(g.rhs1, "AND input"))
      return false;
    // Going through aiger_add_and keeps and_of_var in step with the gate list. maxvar does not
    // move, as literal has already held all three values within it.
    aiger_add_and(a_, g.lhs, g.rhs0, g.rhs1);
  }
  return true;
}

// A gate is stored as two differences, output minus first input and first input minus second. The
// output itself is implied by the gate's position.
bool Reader::binary_ands() {
  // Decodes a number from seven bits per byte, lowest group first, where a set top bit means
  // another byte follows. The bytes 0x85 0x01 give 5 + (1 << 7) = 133.
  auto delta = [this](unsigned& out) {
    unsigned long long x = 0;
    for (unsigned shift = 0;; shift += 7) {
      if (at_end()) return fail("unexpected end of file in binary AND gates");
      const unsigned char ch = (unsigned char)t_[pos_++];
      // At most five bytes are allowed (shifts 0 to 28). The fifth can still bring bits beyond 32,
      // which is why x is 64 bits wide and tested against UINT_MAX afterwards.
      if (shift > 28) return fail("invalid binary AND gate encoding");
      x |= (unsigned long long)(ch & 0x7f) << shift;
      if (!(ch & 0x80)) break;
    }
    if (x > UINT_MAX) return fail("invalid binary AND gate encoding");
    out = unsigned(x);
    return true;
  };
  for (unsigned k = 0; k < n_and_; ++k) {
    // Gates follow the latches: with 2 inputs and 1 latch the first gate is literal 8.
    const unsigned lhs = 2 * (i_ + l_ + k + 1);
    unsigned d0 = 0;
    unsigned d1 = 0;
    if (!delta(d0) || !delta(d1)) return false;
    // Tested before the subtractions, which are unsigned and would wrap. A zero d0 would make the
    // gate read its own output. For lhs 8, deltas 2 and 3 give the inputs 6 and 3.
    if (d0 == 0 || d0 > lhs || d1 > lhs - d0)
      return fail("invalid delta in binary AND gate " + std::to_string(lhs));
    aiger_add_and(a_, lhs, lhs - d0, lhs - d0 - d1);
  }
  return true;
}

// Names and comments are both optional, so an empty remainder succeeds at once.
bool Reader::symbols() {
  while (!at_end()) {
    const char kind = t_[pos_];
    // The letter c opens both a constraint's name and the comment section, and the next byte
    // decides: "c0 name" names constraint 0, while a newline right after the c starts the
    // comments.
    if (kind == 'c' && pos_ + 1 < t_.size() && t_[pos_ + 1] == '\n') {
      pos_ += 2;
      while (!at_end()) {
        const size_t nl = t_.find('\n', pos_);
        // A last comment line without a newline is kept as well.
        const size_t end = nl == std::string::npos ? t_.size() : nl;
        a_->comments.push_back(t_.substr(pos_, end - pos_));
        pos_ = nl == std::string::npos ? t_.size() : nl + 1;
      }
      // Everything behind the marker is comment text, so no symbol can follow.
      return true;
    }
    std::vector<aiger_symbol>* list = nullptr;
    switch (kind) {
      case 'i':
        list = &a_->inputs;
        break;
      case 'l':
        list = &a_->latches;
        break;
      case 'o':
        list = &a_->outputs;
        break;
      case 'b':
        list = &a_->bad;
        break;
      case 'c':
        list = &a_->constraints;
        break;
      case 'j':
        list = &a_->justice;
        break;
      case 'f':
        list = &a_->fairness;
        break;
      default:
        return fail("invalid symbol table entry");
    }
    ++pos_;
    unsigned idx;
    if (!number(idx, "symbol index")) return false;
    // The index counts entries within the section named by the letter; it is not a literal.
    if (idx >= list->size()) return fail("symbol index out of range");
    if (!expect(' ')) return false;
    const size_t nl = t_.find('\n', pos_);
    if (nl == std::string::npos) return fail("unterminated symbol name");
    (*list)[idx].name = t_.substr(pos_, nl - pos_);
    // Stopping on the newline instead of behind it lets expect consume it and count the line.
    pos_ = nl;
    if (!expect('\n')) return false;
  }
  return true;
}

const char* Reader::run() {
  // The stages run left to right and stop at the first failure, which has already filled the error
  // text.
  if (!header() || !body() || !symbols()) return a_->error.c_str();
  if (const char* err = aiger_check(a_)) return err;
  return nullptr;
}

// The inverse of the decoder in binary_ands: 133 is written as 0x85 0x01, and 0 as a single zero
// byte.
void put_delta(std::string& out, unsigned x) {
  while (x & ~0x7fu) {
    out += char((x & 0x7f) | 0x80);
    x >>= 7;
  }
  out += char(x);
}

}  // namespace

// The caller owns the record and gives it back through aiger_reset.
aiger* aiger_init() {
  return new aiger();
}

void aiger_reset(aiger* a) {
  delete a;
}

// Nothing is validated here: a negated, constant or repeated literal is stored and reported later
// by aiger_check.
void aiger_add_input(aiger* a, unsigned lit, const char* name) {
  grow_vars(a, lit);
  a->inputs.push_back(make_symbol(lit, name));
}

void aiger_add_latch(aiger* a, unsigned lit, unsigned next, const char* name) {
  grow_vars(a, lit);
  // The next-state literal may belong to a variable defined later, so maxvar has to cover it
  // already.
  grow_vars(a, next);
  aiger_symbol s = make_symbol(lit, name);
  s.next = next;
  a->latches.push_back(s);
}

// Latches are matched by literal, so the latch must have been added before; an unknown literal
// changes nothing. The value itself is judged by aiger_check.
void aiger_add_reset(aiger* a, unsigned lit, unsigned reset) {
  for (aiger_symbol& s : a->latches)
    if (s.lit == lit) s.reset = reset;
}

void aiger_add_output(aiger* a, unsigned lit, const char* name) {
  grow_vars(a, lit);
  a->outputs.push_back(make_symbol(lit, name));
}

void aiger_add_bad(aiger* a, unsigned lit, const char* name) {
  grow_vars(a, lit);
  a->bad.push_back(make_symbol(lit, name));
}

void aiger_add_constraint(aiger* a, unsigned lit, const char* name) {
  grow_vars(a, lit);
  a->constraints.push_back(make_symbol(lit, name));
}

void aiger_add_justice(aiger* a, unsigned size, const unsigned* lits, const char* name) {
  // A justice property has no literal of its own, so lit stays 0 and the list carries the content.
  // A size of 0 is stored but refused by aiger_check.
  aiger_symbol s = make_symbol(0, name);
  s.lits.assign(lits, lits + size);
  for (unsigned l : s.lits) grow_vars(a, l);
  a->justice.push_back(s);
}

void aiger_add_fairness(aiger* a, unsigned lit, const char* name) {
  grow_vars(a, lit);
  a->fairness.push_back(make_symbol(lit, name));
}

void aiger_add_and(aiger* a, unsigned lhs, unsigned rhs0, unsigned rhs1) {
  grow_vars(a, lhs);
  grow_vars(a, rhs0);
  grow_vars(a, rhs1);
  a->ands.push_back(aiger_and{lhs, rhs0, rhs1});
  const unsigned v = lhs / 2;
  // The table grows only as far as the highest gate output, so it can be shorter than maxvar + 1;
  // aiger_is_and tests the length for that reason.
  if (a->and_of_var.size() <= v) a->and_of_var.resize(v + 1, 0);
  // The first definition wins; aiger_check reports the second.
  if (!a->and_of_var[v]) a->and_of_var[v] = unsigned(a->ands.size());
}

// The text must not be null. The writer ends each entry with a newline, so a text that contains
// one comes back from a read as two comments.
void aiger_add_comment(aiger* a, const char* text) {
  a->comments.emplace_back(text);
}

// The sign is ignored: 6 and 7 find the same gate. The pointer refers into the gate vector, so
// adding a gate can invalidate it.
const aiger_and* aiger_is_and(const aiger* a, unsigned lit) {
  const unsigned v = lit / 2;
  if (v >= a->and_of_var.size() || !a->and_of_var[v]) return nullptr;
  return &a->ands[a->and_of_var[v] - 1];
}

// Literals are compared with their sign, so 7 does not find an input with literal 6. The pointer
// lasts as long as the name in the record does.
const char* aiger_get_symbol(const aiger* a, unsigned lit) {
  for (const std::vector<aiger_symbol>* list : {&a->inputs, &a->latches, &a->outputs})
    for (const aiger_symbol& s : *list)
      if (s.lit == lit) return s.name.empty() ? nullptr : s.name.c_str();
  return nullptr;
}

namespace {

enum class GateStep { skip, descend, stop };

// An iterative depth-first walk over the AND gates, from every gate in
// file order that `reached` does not know yet: `enter` runs when a gate is
// pushed, `step` decides for each input variable of a gate (with the depth
// of the walk) whether to go into it, pass it or stop the walk (false),
// and `done` runs for a gate after all it reads.
template <class Reached, class Enter, class Step, class Done>
bool gate_post_order(const aiger* a, Reached reached, Enter enter, Step step, Done done) {
  // Each entry holds a variable and how many of its gate's inputs have been visited, 0 to 2. The
  // depth of a circuit thus costs heap memory and not call stack.
  std::vector<std::pair<unsigned, int>> stack;
  for (const aiger_and& root : a->ands) {
    // The marks belong to the callbacks: a variable must count as reached by the time done has
    // run, or shared gates would be walked again.
    if (reached(root.lhs / 2)) continue;
    stack.emplace_back(root.lhs / 2, 0);
    enter(root.lhs / 2);
    while (!stack.empty()) {
      auto& [v, k] = stack.back();
      if (k == 2) {
        // v refers into the stack entry, so it is copied before the entry is popped.
        const unsigned finished = v;
        stack.pop_back();
        done(finished);
        continue;
      }
      // The gate is used without a null test, so step may answer descend only for variables that a
      // gate defines.
      const aiger_and* g = aiger_is_and(a, 2 * v);
      // k advances before step runs: emplace_back below may move the stack, after which v and k
      // must not be touched.
      const unsigned w = (k++ == 0 ? g->rhs0 : g->rhs1) / 2;
      switch (step(w, stack.size())) {
        case GateStep::skip:
          break;
        case GateStep::descend:
          stack.emplace_back(w, 0);
          enter(w);
          break;
        case GateStep::stop:
          return false;
      }
    }
  }
  return true;
}

}  // namespace

// All definitions are collected before any use is tested, because a latch or gate may read
// something listed later. The result points into the record's error, which success clears.
const char* aiger_check(aiger* a) {
  const unsigned n = a->maxvar + 1;
  // 0 undefined, 1 input, 2 latch, 3 AND gate.
  std::vector<unsigned char> def(n, 0);
  auto bad = [a](const std::string& msg) {
    a->error = msg;
    return a->error.c_str();
  };
  // The range test has to come before def is indexed. A second definition is refused whatever its
  // kind, so a variable cannot be both a latch and a gate.
  auto define = [&](unsigned lit, unsigned char kind, const char* what) -> const char* {
    if (lit & 1) return bad(std::string(what) + " literal " + std::to_string(lit) + " is negated");
    if (lit < 2) return bad(std::string(what) + " literal " + std::to_string(lit) + " is constant");
    if (lit / 2 >= n)
      return bad(std::string(what) + " literal " + std::to_string(lit) +
                 " exceeds maximum variable index");
    if (def[lit / 2]) return bad("literal " + std::to_string(lit) + " defined twice");
    def[lit / 2] = kind;
    return nullptr;
  };
  for (const aiger_symbol& s : a->inputs)
    if (const char* e = define(s.lit, 1, "input")) return e;
  for (const aiger_symbol& s : a->latches)
    if (const char* e = define(s.lit, 2, "latch")) return e;
  for (const aiger_and& g : a->ands)
    if (const char* e = define(g.lhs, 3, "AND gate")) return e;
  auto use = [&](unsigned lit, const char* what) -> const char* {
    // Variable 0 holds the constants 0 and 1, which are valid uses without a definition.
    if (lit / 2 >= n || (lit / 2 != 0 && !def[lit / 2]))
      return bad(std::string(what) + " literal " + std::to_string(lit) + " is undefined");
    return nullptr;
  };
  for (const aiger_symbol& s : a->latches) {
    if (const char* e = use(s.next, "latch next-state")) return e;
    if (s.reset != 0 && s.reset != 1 && s.reset != s.lit)
      return bad("invalid reset value " + std::to_string(s.reset) + " of latch " +
                 std::to_string(s.lit));
  }
  for (const aiger_and& g : a->ands) {
    if (const char* e = use(g.rhs0, "AND input")) return e;
    if (const char* e = use(g.rhs1, "AND input")) return e;
  }
  const std::pair<const std::vector<aiger_symbol>*, const char*> lists[] = {
      {&a->outputs, "output"},
      {&a->bad, "bad state"},
      {&a->constraints, "constraint"},
      {&a->fairness, "fairness"}};
  for (const auto& [list, what] : lists)
    for (const aiger_symbol& s : *list)
      if (const char* e = use(s.lit, what)) return e;
  for (const aiger_symbol& s : a->justice) {
    if (s.lits.empty()) return bad("empty justice property");
    for (unsigned l : s.lits)
      if (const char* e = use(l, "justice")) return e;
  }
  // Gates may come in any order but must not depend on themselves: three
  // colours over the walk (1 while a gate's inputs are walked).
  std::vector<unsigned char> colour(n, 0);
  unsigned cyclic = 0;
  const bool acyclic = gate_post_order(
      a, [&](unsigned v) { return colour[v] != 0; }, [&](unsigned v) { colour[v] = 1; },
      [&](unsigned w, size_t) {
        // Indexing by w is in range because the gate inputs have passed use above. Colour 2 is a
        // finished gate reached again by sharing, which is no cycle.
        if (def[w] != 3 || colour[w] == 2) return GateStep::skip;
        if (colour[w] == 0) return GateStep::descend;
        // Colour 1 means w is still on the path. With gates 6 = 8 & 2 and 8 = 6 & 4, the walk goes
        // from variable 3 to 4, meets 3 again and reports gate 6.
        cyclic = w;
        return GateStep::stop;
      },
      [&](unsigned v) { colour[v] = 2; });
  if (!acyclic) return bad("cyclic definition of AND gate " + std::to_string(2 * cyclic));
  a->error.clear();
  return nullptr;
}

bool aiger_is_reencoded(const aiger* a) {
  const unsigned ni = unsigned(a->inputs.size()), nl = unsigned(a->latches.size());
  // With no spare variables and each position tested below, the numbering has neither gaps nor
  // repeats.
  if (a->maxvar != ni + nl + a->ands.size()) return false;
  for (unsigned k = 0; k < ni; ++k)
    if (a->inputs[k].lit != 2 * (k + 1)) return false;
  for (unsigned k = 0; k < nl; ++k)
    if (a->latches[k].lit != 2 * (ni + k + 1)) return false;
  for (unsigned k = 0; k < a->ands.size(); ++k) {
    const aiger_and& g = a->ands[k];
    // The two inputs may be equal, but the first must lie strictly below the output. The writer
    // takes unsigned differences in this order.
    if (g.lhs != 2 * (ni + nl + k + 1) || g.rhs0 >= g.lhs || g.rhs1 > g.rhs0) return false;
  }
  return true;
}

// The target must not be the source record, since it is cleared before the lists are copied. It is
// touched only after all tests have passed, so on failure it keeps its former content.
bool aiger_reencode(const aiger* a, aiger* out) {
  // New variable numbers: inputs, then latches, then every gate after the
  // gates it reads (an iterative post-order over the definitions).
  std::vector<unsigned> number(a->maxvar + 1, 0);
  // The last number given out. Numbers start at 1, so 0 in the table can mean not numbered yet.
  unsigned next = 0;
  for (const aiger_symbol& s : a->inputs) number[s.lit / 2] = ++next;
  for (const aiger_symbol& s : a->latches) number[s.lit / 2] = ++next;
  std::vector<aiger_and> ands;
  ands.reserve(a->ands.size());
  // No mark is kept for gates on the current path. A cycle is therefore entered repeatedly until
  // the stack is deeper than the number of gates, which an acyclic path cannot reach.
  const bool ordered = gate_post_order(
      a, [&](unsigned v) { return number[v] != 0; }, [](unsigned) {},
      [&](unsigned w, size_t depth) {
        // Has to come first, since w indexes the number table next.
        if (w > a->maxvar) return GateStep::stop;
        if (w == 0 || number[w] != 0) return GateStep::skip;
        // A use of a variable no input, latch or gate defines, or a gate on
        // its own path: no canonical form.
        if (aiger_is_and(a, 2 * w) == nullptr || depth > a->ands.size()) return GateStep::stop;
        return GateStep::descend;
      },
      [&](unsigned v) {
        const aiger_and* g = aiger_is_and(a, 2 * v);
        number[v] = ++next;
        // The output is already the new literal while the inputs are still the old ones; the last
        // loop translates them.
        ands.push_back({2 * number[v], g->rhs0, g->rhs1});
      });
  if (!ordered) return false;
  // Constants map to themselves and the sign is kept: if old variable 7 becomes 3, literal 15
  // becomes 7.
  auto lit = [&number](unsigned l) { return l < 2 ? l : 2 * number[l / 2] + (l & 1); };
  for (const std::vector<aiger_symbol>* list :
       {&a->latches, &a->outputs, &a->bad, &a->constraints, &a->fairness})
    for (const aiger_symbol& s : *list)
      for (unsigned l : {s.lit, s.next})
        if (l / 2 > a->maxvar || (l >= 2 && number[l / 2] == 0)) return false;
  for (const aiger_symbol& s : a->justice)
    for (unsigned l : s.lits)
      if (l / 2 > a->maxvar || (l >= 2 && number[l / 2] == 0)) return false;
  *out = aiger();
  out->maxvar = next;
  out->comments = a->comments;
  // One translation serves all sections, because fields a section does not use are 0 and 0 maps to
  // 0.
  auto copy = [&](const std::vector<aiger_symbol>& from, std::vector<aiger_symbol>& to) {
    for (aiger_symbol s : from) {
      s.lit = lit(s.lit);
      s.next = lit(s.next);
      s.reset = lit(s.reset);
      for (unsigned& l : s.lits) l = lit(l);
      to.push_back(std::move(s));
    }
  };
  copy(a->inputs, out->inputs);
  copy(a->latches, out->latches);
  copy(a->outputs, out->outputs);
  copy(a->bad, out->bad);
  copy(a->constraints, out->constraints);
  copy(a->justice, out->justice);
  copy(a->fairness, out->fairness);
  out->and_of_var.assign(next + 1, 0);
  for (aiger_and g : ands) {
    g.rhs0 = lit(g.rhs0);
    g.rhs1 = lit(g.rhs1);
    // Both inputs were numbered before their gate, so they lie below its output; only their mutual
    // order may need the swap.
    if (g.rhs0 < g.rhs1) std::swap(g.rhs0, g.rhs1);
    out->ands.push_back(g);
    out->and_of_var[g.lhs / 2] = unsigned(out->ands.size());
  }
  return true;
}

std::vector<unsigned char> aiger_coi(const aiger* a) {
  return std::vector<unsigned char>(a->maxvar + 1, 1);
}

// After a parse error the record holds whatever was read before it, so the circuit is usable only
// when the result is null.
const char* aiger_read_from_string(aiger* a, const std::string& text) {
  *a = aiger();
  Reader r(a, text);
  return r.run();
}

// Reads from the stream's current position to its end and leaves closing it to the caller.
const char* aiger_read_from_file(aiger* a, FILE* file) {
  std::string text;
  char buf[65536];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, file)) > 0) text.append(buf, n);
  // fread returns 0 both at the end and on an error; only ferror tells them apart.
  if (std::ferror(file)) {
    *a = aiger();
    a->error = "read error";
    return a->error.c_str();
  }
  return aiger_read_from_string(a, text);
}

const char* aiger_open_and_read_from_file(aiger* a, const char* path) {
  // Binary mode matters for the gate bytes, which a text-mode translation of line ends would
  // alter.
  FILE* f = std::fopen(path, "rb");
  if (!f) {
    *a = aiger();
    a->error = std::string("can not open '") + path + "' for reading";
    return a->error.c_str();
  }
  // The error text lives in the record and not in the stream, so it survives the close.
  const char* err = aiger_read_from_file(a, f);
  std::fclose(f);
  return err;
}

// On failure the string may already hold part of the output, so it is usable only when the result
// is true.
bool aiger_write_to_string(const aiger* a, aiger_mode mode, std::string& out) {
  const bool binary = mode == aiger_binary_mode;
  // The binary form has no literals of its own for inputs, latches and gate
  // outputs: other circuits are written renumbered.
  if (binary && !aiger_is_reencoded(a)) {
    aiger canonical;
    // For a consistent circuit the renumbered copy is canonical, so the recursion goes one level
    // deep.
    return aiger_reencode(a, &canonical) && aiger_write_to_string(&canonical, mode, out);
  }
  auto num = [&out](unsigned x) { out += std::to_string(x); };
  auto line = [&](unsigned x) {
    num(x);
    out += '\n';
  };
  out = binary ? "aig " : "aag ";
  const unsigned head[] = {a->maxvar, unsigned(a->inputs.size()), unsigned(a->latches.size()),
                           unsigned(a->outputs.size()), unsigned(a->ands.size())};
  for (int k = 0; k < 5; ++k) {
    if (k) out += ' ';
    num(head[k]);
  }
  // The four counts are written together or not at all: a single constraint and nothing else gives
  // "0 1 0 0".
  if (!a->bad.empty() || !a->constraints.empty() || !a->justice.empty() || !a->fairness.empty())
    for (size_t x : {a->bad.size(), a->constraints.size(), a->justice.size(), a->fairness.size()}) {
      out += ' ';
      num(unsigned(x));
    }
  out += '\n';
  if (!binary)
    for (const aiger_symbol& s : a->inputs) line(s.lit);
  for (const aiger_symbol& s : a->latches) {
    if (!binary) {
      num(s.lit);
      out += ' ';
    }
    num(s.next);
    // 0 is what the reader assumes for a missing value, so it is left out.
    if (s.reset) {
      out += ' ';
      num(s.reset);
    }
    out += '\n';
  }
  for (const std::vector<aiger_symbol>* list : {&a->outputs, &a->bad, &a->constraints})
    for (const aiger_symbol& s : *list) line(s.lit);
  // All sizes first, then all literals, as Reader::body expects them.
  for (const aiger_symbol& s : a->justice) line(unsigned(s.lits.size()));
  for (const aiger_symbol& s : a->justice)
    for (unsigned l : s.lits) line(l);
  for (const aiger_symbol& s : a->fairness) line(s.lit);
  for (const aiger_and& g : a->ands) {
    if (binary) {
      // Canonical order keeps both differences from wrapping: gate 8 with inputs 6 and 3 is
      // written as 2 and 3.
      put_delta(out, g.lhs - g.rhs0);
      put_delta(out, g.rhs0 - g.rhs1);
    } else {
      num(g.lhs);
      out += ' ';
      num(g.rhs0);
      out += ' ';
      line(g.rhs1);
    }
  }
  const std::pair<const std::vector<aiger_symbol>*, char> named[] = {
      {&a->inputs, 'i'},      {&a->latches, 'l'}, {&a->outputs, 'o'}, {&a->bad, 'b'},
      {&a->constraints, 'c'}, {&a->justice, 'j'}, {&a->fairness, 'f'}};
  for (const auto& [list, kind] : named)
    for (size_t k = 0; k < list->size(); ++k) {
      const std::string& name = (*list)[k].name;
      if (name.empty()) continue;
      // A name runs to the end of its line.
      if (name.find('\n') != std::string::npos) return false;
      out += kind;
      num(unsigned(k));
      out += ' ' + name + '\n';
    }
  if (!a->comments.empty()) {
    out += "c\n";
    for (const std::string& c : a->comments) out += c + '\n';
  }
  return true;
}

bool aiger_write_to_file(const aiger* a, aiger_mode mode, FILE* file) {
  std::string text;
  if (!aiger_write_to_string(a, mode, text)) return false;
  return std::fwrite(text.data(), 1, text.size(), file) == text.size();
}

bool aiger_open_and_write_to_file(const aiger* a, const char* path) {
  const size_t len = std::strlen(path);
  // Only a name ending in exactly ".aag" selects ASCII. The length test keeps the pointer from
  // going before the start of a short path.
  const aiger_mode mode =
      len >= 4 && std::strcmp(path + len - 4, ".aag") == 0 ? aiger_ascii_mode : aiger_binary_mode;
  FILE* f = std::fopen(path, "wb");
  if (!f) return false;
  const bool ok = aiger_write_to_file(a, mode, f);
  // The close comes first so that it happens even after a failed write. It also flushes buffered
  // data, so its own failure counts as a failed write.
  return std::fclose(f) == 0 && ok;
}

}  // namespace quorvex
