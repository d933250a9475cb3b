// Compiling and running the rule texts of the generated rewrite rules.
#include "smtsolver/operations/GeneratedRewriteRule.h"

#include <array>
#include <cctype>
#include <optional>

#include "smtsolver/foundation/BVNumber.h"
#include "smtsolver/foundation/Exception.h"
#include "smtsolver/foundation/QNumber.h"
#include "smtsolver/operations/TermSimplifications.h"
#include "smtsolver/terms/TermManager.h"

namespace brox::genrule {

namespace {

// Operator codes of the rule language.
enum Op {
  OP_EQ = 1,
  OP_AND,
  OP_NOT,
  OP_TRUE,
  OP_FALSE,
  OP_ITE,
  OP_SEXT,
  OP_ZEXT,
  OP_ROL,
  OP_ROR,
  OP_EXTRACT,
  OP_CONCAT,
  OP_BVNOT,
  OP_BVNEG,
  OP_BVAND,
  OP_BVOR,
  OP_BVXOR,
  OP_BVADD,
  OP_BVSUB,
  OP_BVMUL,
  OP_UDIV,
  OP_SDIV,
  OP_UREM,
  OP_SREM,
  OP_LSHL,
  OP_LSHR,
  OP_ASHR,
  OP_ULT,
  OP_SLT,
  OP_ULE,
  OP_SLE,
};

// One row serves both directions: the parser looks rows up by name, the matcher by code. indices
// counts the leading arguments that are plain numbers rather than terms, so "extract(7, 0, t_0)"
// has two indices and one operand.
struct OpInfo {
  const char* name;
  Op code;
  SymbolTag::tag tag;
  int indices;
};

// Only operators written as name(...) or as a bare word have a row here. The symbols "~", "&" and
// "==" are recognised directly by Parser::term().
constexpr OpInfo kOps[] = {
    {"ite", OP_ITE, SymbolTag::ITE, 0},
    {"sext", OP_SEXT, SymbolTag::BV_SEXT, 1},
    {"zext", OP_ZEXT, SymbolTag::BV_ZEXT, 1},
    {"bvrol", OP_ROL, SymbolTag::BV_ROL, 1},
    {"bvror", OP_ROR, SymbolTag::BV_ROR, 1},
    {"extract", OP_EXTRACT, SymbolTag::BV_EXTRACT, 2},
    {"concat", OP_CONCAT, SymbolTag::BV_CONCAT, 0},
    {"bvnot", OP_BVNOT, SymbolTag::BV_NOT, 0},
    {"bvneg", OP_BVNEG, SymbolTag::BV_NEG, 0},
    {"bvand", OP_BVAND, SymbolTag::BV_AND, 0},
    {"bvor", OP_BVOR, SymbolTag::BV_OR, 0},
    {"bvxor", OP_BVXOR, SymbolTag::BV_XOR, 0},
    {"bvadd", OP_BVADD, SymbolTag::BV_ADD, 0},
    {"bvsub", OP_BVSUB, SymbolTag::BV_SUB, 0},
    {"bvmul", OP_BVMUL, SymbolTag::BV_MUL, 0},
    {"bvudiv", OP_UDIV, SymbolTag::BV_UDIV, 0},
    {"bvsdiv", OP_SDIV, SymbolTag::BV_SDIV, 0},
    {"bvurem", OP_UREM, SymbolTag::BV_UREM, 0},
    {"bvsrem", OP_SREM, SymbolTag::BV_SREM, 0},
    {"bvlshl", OP_LSHL, SymbolTag::BV_LSHL, 0},
    {"bvlshr", OP_LSHR, SymbolTag::BV_LSHR, 0},
    {"bvashr", OP_ASHR, SymbolTag::BV_ASHR, 0},
    {"bvult", OP_ULT, SymbolTag::BV_ULT, 0},
    {"bvslt", OP_SLT, SymbolTag::BV_SLT, 0},
    {"bvule", OP_ULE, SymbolTag::BV_ULE, 0},
    {"bvsle", OP_SLE, SymbolTag::BV_SLE, 0},
    {"true", OP_TRUE, SymbolTag::TRUE, 0},
    {"false", OP_FALSE, SymbolTag::FALSE, 0},
};

const OpInfo* find_op(std::string_view name) {
  for (const OpInfo& op : kOps) {
    if (name == op.name) return &op;
  }
  return nullptr;
}

const OpInfo& op_info(int code) {
  for (const OpInfo& op : kOps) {
    if (op.code == code) return op;
  }
  static const OpInfo eq{"==", OP_EQ, SymbolTag::EQ, 0};
  return eq;
}

// Term names begin with t or c; every other name is an index.
bool is_term_name(std::string_view name) {
  // The test looks at the first letter alone, so "true" and "concat" would pass it too. The parser
  // therefore asks find_op() about a word before it treats the word as a name.
  return !name.empty() && (name[0] == 't' || name[0] == 'c');
}

}  // namespace

// Recursive descent parser that fills a Program while it reads. Any mismatch throws, and since
// parsing happens inside the Program constructor, no half-filled Program is left behind. It keeps
// views into the caller's text, which has to outlive the parser.
class Parser {
 public:
  Parser(Program& prog, std::string_view text) : prog(prog), text(text) {}

  // Guard items have the same syntax as the conditions inside the signature and share its slots.
  // They are appended, so they are checked last and may use indices that earlier conditions set.
  // An empty item is an error here, whereas run() skips it.
  void add_guard(std::string_view guard) {
    for (std::string_view item : split(guard)) prog.conditions_.push_back(condition(item));
  }

  // Expects "rewrite(pattern, condition, ...) >> result". For "rewrite(bvneg(bvneg(t_0)), ) >>
  // t_0" the first item is the pattern, the empty second item is skipped and t_0 is the result.
  void run() {
    constexpr std::string_view head = "rewrite(";
    // Searching from the end picks the last arrow, so the result is whatever follows it. The five
    // characters of the arrow include the parenthesis that closes "rewrite(", which keeps that
    // parenthesis out of the body.
    const size_t arrow = text.rfind(") >> ");
    if (text.substr(0, head.size()) != head || arrow == std::string_view::npos) fail("shape");
    const std::string_view body = text.substr(head.size(), arrow - head.size());
    const std::vector<std::string_view> items = split(body);
    prog.pattern_ = parse_whole(items[0], &Parser::term);
    for (size_t i = 1; i < items.size(); ++i) {
      if (!items[i].empty()) prog.conditions_.push_back(condition(items[i]));
    }
    prog.result_ = parse_whole(text.substr(arrow + 5), &Parser::term);
    const Node& p = *prog.pattern_;
    // A bare name or number has no operator tag to register the rule under, so the pattern has to
    // be an operator application.
    if (p.kind != Node::OP) fail("pattern head");
    prog.applicant_ = op_info(p.code).tag;
  }

 private:
  Program& prog;
  // text is the whole rule and is kept for error messages and the outer split. s is the piece
  // being parsed now and pos the cursor in it, which never passes the end of s.
  std::string_view text;
  std::string_view s;
  size_t pos = 0;

  [[noreturn]] void fail(const char* what) const {
    throw Exception(std::string("bad rewrite rule text (") + what + "): " + std::string(text));
  }

  // The comma-separated items at parenthesis depth 0.
  static std::vector<std::string_view> split(std::string_view body) {
    std::vector<std::string_view> out;
    int depth = 0;
    size_t start = 0;
    for (size_t i = 0; i < body.size(); ++i) {
      if (body[i] == '(') ++depth;
      if (body[i] == ')') --depth;
      if (depth == 0 && body.compare(i, 2, ", ") == 0) {
        out.push_back(body.substr(start, i - start));
        start = i + 2;
        // Together with the loop's own increment this steps over both characters of the separator.
        ++i;
      }
    }
    out.push_back(body.substr(start));
    return out;
  }

  // Points the cursor at a new piece and demands that f consumes all of it; without the check,
  // text after a complete term would be dropped silently.
  std::unique_ptr<Node> parse_whole(std::string_view part, std::unique_ptr<Node> (Parser::*f)()) {
    s = part;
    pos = 0;
    auto n = (this->*f)();
    if (pos != s.size()) fail("trailing text");
    return n;
  }

  // Leaves the cursor where it was on a mismatch, so alternatives can be tried one after the
  // other.
  bool eat(std::string_view tok) {
    if (s.compare(pos, tok.size(), tok) != 0) return false;
    pos += tok.size();
    return true;
  }
  void expect(std::string_view tok) {
    if (!eat(tok)) fail("expected token");
  }
  bool peek_number() const {
    return pos < s.size() && (std::isdigit(static_cast<unsigned char>(s[pos])) ||
                              (s[pos] == '-' && pos + 1 < s.size() && std::isdigit(s[pos + 1])));
  }

  // Letters and digits, then optionally "_" and digits (t_0, n_1).
  std::string identifier() {
    const size_t start = pos;
    while (pos < s.size() && std::isalnum(static_cast<unsigned char>(s[pos]))) ++pos;
    if (pos + 1 < s.size() && s[pos] == '_' &&
        std::isdigit(static_cast<unsigned char>(s[pos + 1]))) {
      ++pos;
      while (pos < s.size() && std::isdigit(static_cast<unsigned char>(s[pos]))) ++pos;
    }
    if (pos == start) fail("name");
    return std::string(s.substr(start, pos - start));
  }

  // Gives a name its index in slot_names_, adding it on first sight. Pattern, conditions and
  // result share one numbering, which is how a value bound by the pattern reaches the result and
  // how a repeated name demands a repeated value.
  int slot(const std::string& name) {
    for (size_t i = 0; i < prog.slot_names_.size(); ++i) {
      if (prog.slot_names_[i] == name) return static_cast<int>(i);
    }
    prog.slot_names_.push_back(name);
    return static_cast<int>(prog.slot_names_.size() - 1);
  }

  std::unique_ptr<Node> name_node(const std::string& name) {
    auto n = std::make_unique<Node>();
    n->kind = is_term_name(name) ? Node::TERM_NAME : Node::INDEX_NAME;
    n->name = name;
    n->slot = slot(name);
    return n;
  }

  std::unique_ptr<Node> literal() {
    const size_t start = pos;
    if (s[pos] == '-') ++pos;
    while (pos < s.size() && std::isdigit(static_cast<unsigned char>(s[pos]))) ++pos;
    auto n = std::make_unique<Node>();
    n->kind = Node::LITERAL;
    n->literal = std::stoll(std::string(s.substr(start, pos - start)));
    return n;
  }

  std::unique_ptr<Node> op_node(int code, const std::string& name) {
    auto n = std::make_unique<Node>();
    n->kind = Node::OP;
    n->code = code;
    n->name = name;
    return n;
  }

  // Negation and the two infix operators are always written with parentheses, as in "~(x)" or "(a
  // == b)", so no operator precedence is needed. Anything else is a number, a name or
  // name(arguments).
  std::unique_ptr<Node> term() {
    if (eat("~(")) {
      auto n = op_node(OP_NOT, "~");
      n->args.push_back(term());
      expect(")");
      return n;
    }
    if (eat("(")) {
      auto left = term();
      const bool is_eq = eat(" == ");
      if (!is_eq) expect(" & ");
      auto n = op_node(is_eq ? OP_EQ : OP_AND, is_eq ? "==" : "&");
      n->args.push_back(std::move(left));
      n->args.push_back(term());
      expect(")");
      return n;
    }
    if (peek_number()) return literal();
    const std::string name = identifier();
    const OpInfo* op = find_op(name);
    // true and false take no argument list, so they have to be caught before the test for "(",
    // which would turn them into ordinary names.
    if (op != nullptr && (op->code == OP_TRUE || op->code == OP_FALSE))
      return op_node(op->code, name);
    // Without an argument list the word is a variable, even if it also names an operator.
    if (!eat("(")) return name_node(name);
    if (op == nullptr) fail("operator");
    auto n = op_node(op->code, name);
    n->indices = op->indices;
    for (int i = 0;; ++i) {
      // The index arguments come first and may be numbers or index names. They sit in args
      // together with the operands, so later code finds operand i at position indices + i.
      if (i < op->indices) {
        n->args.push_back(peek_number() ? literal() : name_node(identifier()));
        if (n->args.back()->kind == Node::TERM_NAME) fail("index name");
      } else {
        n->args.push_back(term());
      }
      if (!eat(", ")) break;
    }
    expect(")");
    return n;
  }

  // Values of conditions: numbers, names, size(x) and _a + b_ groups.
  std::unique_ptr<Node> value() {
    if (eat("_")) {
      auto left = value();
      while (true) {
        const bool plus = eat(" + ");
        if (!plus && !eat(" - ")) break;
        auto sum = std::make_unique<Node>();
        sum->kind = Node::SUM;
        sum->subtract = !plus;
        sum->args.push_back(std::move(left));
        sum->args.push_back(value());
        left = std::move(sum);
      }
      expect("_");
      return left;
    }
    if (peek_number()) return literal();
    if (eat("size(")) {
      auto n = std::make_unique<Node>();
      n->kind = Node::SIZE;
      n->args.push_back(name_node(identifier()));
      expect(")");
      return n;
    }
    return name_node(identifier());
  }

  // Chooses the kind of condition by its prefix; text with no known prefix is read as a definition
  // "name=value". It resets s and pos, so it must not be called while another piece is still being
  // parsed.
  Condition condition(std::string_view item) {
    s = item;
    pos = 0;
    Condition c;
    auto two_names = [&](Condition::Kind kind) {
      c.kind = kind;
      c.left = name_node(identifier());
      expect(", ");
      c.right = name_node(identifier());
    };
    if (eat("const(")) {
      c.kind = Condition::IS_CONST;
      c.left = name_node(identifier());
    } else if (eat("~const(")) {
      c.kind = Condition::NOT_CONST;
      c.left = name_node(identifier());
    } else if (eat("identity(")) {
      two_names(Condition::IDENTITY);
    } else if (eat("prec(")) {
      two_names(Condition::PREC);
    } else if (eat("pow2(")) {
      two_names(Condition::POW2);
      // The second name is an output: check() stores the exponent in its slot, and later
      // conditions and the result read it as an index.
      c.slot = c.right->slot;
    } else if (eat("negpow2(")) {
      two_names(Condition::NEG_POW2);
      c.slot = c.right->slot;
    } else if (eat("varvalue(")) {
      // varvalue(x, 5) is stored exactly as (x == 5) would be, so checking needs no separate case.
      c.kind = Condition::COMPARE;
      c.op = "==";
      c.left = name_node(identifier());
      expect(", ");
      c.right = literal();
    } else if (eat("fits(")) {
      c.kind = Condition::FITS;
      c.left = value();
      expect(", ");
      c.right = value();
    } else if (eat("(") || (eat("~(") && (c.negated = true))) {
      c.kind = Condition::COMPARE;
      c.left = value();
      for (const char* op : {" == ", " <= ", " < ", " > "}) {
        if (eat(op)) {
          // Strips the surrounding spaces, so " <= " is stored as "<=", the form compare() tests.
          c.op = std::string(op).substr(1, std::string(op).size() - 2);
          break;
        }
      }
      if (c.op.empty()) fail("comparison");
      c.right = value();
    } else {
      c.kind = Condition::DEFINE;
      const std::string name = identifier();
      expect("=");
      c.slot = slot(name);
      c.left = value();
      // A definition has no closing parenthesis, so it has to return before the shared check for
      // one.
      if (pos == s.size()) return c;
    }
    expect(")");
    if (pos != s.size()) fail("condition");
    return c;
  }
};

// The signature is parsed before the guard, so the guard's names resolve to the slots the pattern
// already created.
Program::Program(std::string_view signature, std::string_view guard) {
  Parser parser(*this, signature);
  parser.run();
  if (!guard.empty()) parser.add_guard(guard);
}

namespace {

// Size of the fixed slot array in Run. Program::apply() refuses a program with more names, so a
// slot number is always inside the array.
constexpr size_t kMaxSlots = 24;

// Value of one name during a run. Term names use term, index names use index and modulus. bound
// tells an index that was set to 0 from one that was never set.
struct Binding {
  const Term_* term = nullptr;
  uint64_t index = 0;
  uint64_t modulus = 0;  // a rotation amount: equivalent modulo this width
  bool bound = false;
};

// State of a single attempt to apply a program: match() binds the slots, check() tests conditions
// and may bind more, and build() reads them. A failed match leaves some slots bound, so each
// attempt needs a new Run.
class Run {
 public:
  Run(TermManager* mgr) : mgr(mgr) {}

  bool match(const Node& p, const Term_* t) {
    switch (p.kind) {
      case Node::TERM_NAME: {
        Binding& b = slots[p.slot];
        // A repeated name compares pointers, not structure, so the second occurrence has to be the
        // very same term object.
        if (b.bound) return b.term == t;
        b.term = t;
        b.bound = true;
        return true;
      }
      case Node::LITERAL:
        return literal_matches(p.literal, t);
      case Node::OP:
        return match_op(p, t);
      default:
        return false;
    }
  }

  bool check(const Condition& c) {
    switch (c.kind) {
      case Condition::IS_CONST:
        return termsimpl::is_numeral(mgr, term(*c.left));
      case Condition::NOT_CONST:
        return !termsimpl::is_numeral(mgr, term(*c.left));
      case Condition::IDENTITY:
        return term(*c.left) == term(*c.right);
      case Condition::PREC:
        // The comparison is strict, so of a pair and its swapped form at most one passes. A rule
        // that swaps operands under this condition cannot swap them straight back.
        return term(*c.left)->get_id() < term(*c.right)->get_id();
      case Condition::POW2:
        return pow2(term(*c.left), slots[c.slot]);
      case Condition::NEG_POW2:
        return neg_pow2(term(*c.left), slots[c.slot]);
      // Holds when the right value is below 2 to the power of the left one. With a left value of 4
      // the limit is 16, so 15 passes and 16 does not.
      case Condition::FITS: {
        const auto w = value(*c.left);
        const auto v = value(*c.right);
        if (!w || !v) return false;
        QNumber limit;
        BVNumber::pow2(static_cast<unsigned long>(to_u64(*w)), limit);
        return *v < limit;
      }
      case Condition::COMPARE:
        return compare(c);
      case Condition::DEFINE: {
        const auto v = value(*c.left);
        if (!v) return false;
        Binding& b = slots[c.slot];
        b.index = to_u64(*v);
        // The defined value is a plain number, so a modulus left from an earlier binding must not
        // be applied to it.
        b.modulus = 0;
        b.bound = true;
        return true;
      }
    }
    return false;
  }

  // width: the width a numeral at this position takes (0: none known).
  const Term_* build(const Node& n, uint64_t width) {
    switch (n.kind) {
      case Node::TERM_NAME:
        return slots[n.slot].term;
      case Node::LITERAL:
      case Node::INDEX_NAME: {
        if (width == 0) return nullptr;
        QNumber v;
        if (n.kind == Node::LITERAL) {
          BVNumber::twos_complement(QNumber(n.literal), static_cast<unsigned long>(width), v);
        } else {
          v = QNumber(static_cast<int64_t>(slots[n.slot].index));
        }
        return mgr->make_bv_number(v, width);
      }
      case Node::OP:
        return build_op(n, width);
      default:
        return nullptr;
    }
  }

  // Returns 0 for null and for terms that are not bit vectors. Callers can thus pass on the result
  // of a failed build() without testing it first.
  uint64_t width_of(const Term_* t) const {
    if (t == nullptr || !termsimpl::is_bv_sort(mgr, t->get_type())) return 0;
    return mgr->get_width_from_type(t->get_type()->get_component(1));
  }

 private:
  TermManager* mgr;
  std::array<Binding, kMaxSlots> slots{};

  // Does not look at bound. Only match() sets term, so a term name used in a condition or in the
  // result has to occur in the pattern.
  const Term_* term(const Node& n) const { return slots[n.slot].term; }

  static uint64_t to_u64(const QNumber& q) {
    return static_cast<uint64_t>(z_get_i64(q.to_mpq().get_num().get_mpz_t()));
  }

  // A negative literal stands for its two's complement at the width of t, so -1 matches 255 in 8
  // bits and 15 in 4 bits. Non-negative literals are compared by value at any width.
  bool literal_matches(int64_t lit, const Term_* t) const {
    if (!termsimpl::is_numeral(mgr, t)) return false;
    const QNumber& v = termsimpl::numeral_value(mgr, t);
    if (lit >= 0) return v == QNumber(lit);
    const uint64_t w = width_of(t);
    if (w == 0) return false;
    QNumber ones;
    BVNumber::twos_complement(QNumber(lit), static_cast<unsigned long>(w), ones);
    return v == ones;
  }

  // Compares the operator first, then its indices, then the operands in the order written. Swapped
  // operands of a commutative operator are not tried.
  bool match_op(const Node& p, const Term_* t) {
    // Indexed operators carry their numbers in the symbol, so the manager's test for each one also
    // extracts them into idx. All others need only a comparison of tags.
    const Symbol* s = t->get_symbol();
    uint64_t idx[2] = {0, 0};
    uint64_t width = 0;
    bool ok = false;
    switch (p.code) {
      case OP_SEXT:
        ok = mgr->is_bv_sign_extend(s, &idx[0], &width);
        break;
      case OP_ZEXT:
        ok = mgr->is_bv_zero_extend(s, &idx[0], &width);
        break;
      case OP_ROL:
        ok = mgr->is_bv_rotate_left(s, &idx[0], &width);
        break;
      case OP_ROR:
        ok = mgr->is_bv_rotate_right(s, &idx[0], &width);
        break;
      case OP_EXTRACT:
        ok = mgr->is_bv_extract(s, &idx[0], &idx[1], &width);
        break;
      default:
        ok = mgr->get_tag(s) == op_info(p.code).tag;
        break;
    }
    if (!ok) return false;
    for (int i = 0; i < p.indices; ++i) {
      const Node& a = *p.args[i];
      if (a.kind == Node::LITERAL) {
        if (idx[i] != static_cast<uint64_t>(a.literal)) return false;
        continue;
      }
      Binding& b = slots[a.slot];
      // An index name that is already bound must meet the same number again.
      if (b.bound && b.index != idx[i]) return false;
      b.index = idx[i];
      // Only rotation amounts are periodic. Keeping the width lets sum_operand() read a rotation
      // by 10 in 8 bits as 2.
      b.modulus = (p.code == OP_ROL || p.code == OP_ROR) ? width : 0;
      b.bound = true;
    }
    // args also counts the indices, so they are taken off first: an extract has three args, two of
    // them indices, and needs a term with one child.
    if (p.args.size() - p.indices != t->get_arity()) return false;
    for (size_t i = p.indices; i < p.args.size(); ++i) {
      if (!match(*p.args[i], t->get_child(i - p.indices))) return false;
    }
    return true;
  }

  bool pow2(const Term_* t, Binding& out) const {
    if (!termsimpl::is_numeral(mgr, t)) return false;
    const QNumber& v = termsimpl::numeral_value(mgr, t);
    if (!v.is_integer() || v.sign() <= 0) return false;
    const mpz_class z = v.to_mpq().get_num();
    // A positive integer with a single set bit is a power of two, and the position of that bit is
    // the exponent: 8 gives 3 and 1 gives 0.
    if (mpz_popcount(z.get_mpz_t()) != 1) return false;
    out.index = mpz_scan1(z.get_mpz_t(), 0);
    out.modulus = 0;
    out.bound = true;
    return true;
  }

  // Zero is left out (its negation 2^w would shift every bit out), and so
  // is all ones: a product by -1 keeps its form, as the interpolants built
  // from such products print it, rather than becoming a shift by 0.
  bool neg_pow2(const Term_* t, Binding& out) const {
    if (!termsimpl::is_numeral(mgr, t)) return false;
    const QNumber& v = termsimpl::numeral_value(mgr, t);
    if (!v.is_integer() || v.sign() <= 0) return false;
    const uint64_t w = mgr->get_width_from_type(t->get_type()->get_component(1));
    mpz_class neg;
    // Computes 2^w - v and looks for a single set bit. In 4 bits, 12 gives 16 - 12 = 4 and so
    // index 2, while 15 gives 1 and is turned down.
    mpz_setbit(neg.get_mpz_t(), w);
    neg -= v.to_mpq().get_num();
    if (neg <= 1 || mpz_popcount(neg.get_mpz_t()) != 1) return false;
    out.index = mpz_scan1(neg.get_mpz_t(), 0);
    out.modulus = 0;
    out.bound = true;
    return true;
  }

  // Evaluates a condition operand to a number. An empty result means the value is unknown, for
  // example a term that is not a numeral, and the condition then fails.
  std::optional<QNumber> value(const Node& n) const {
    switch (n.kind) {
      case Node::LITERAL:
        return QNumber(n.literal);
      case Node::TERM_NAME: {
        const Term_* t = term(n);
        if (!termsimpl::is_numeral(mgr, t)) return std::nullopt;
        return termsimpl::numeral_value(mgr, t);
      }
      case Node::INDEX_NAME:
        return QNumber(static_cast<int64_t>(slots[n.slot].index));
      case Node::SIZE: {
        const uint64_t w = width_of(term(*n.args[0]));
        if (w == 0) return std::nullopt;
        return QNumber(static_cast<int64_t>(w));
      }
      case Node::SUM: {
        const auto a = sum_operand(*n.args[0], !n.subtract);
        const auto b = sum_operand(*n.args[1], !n.subtract);
        if (!a || !b) return std::nullopt;
        const uint64_t r = n.subtract ? *a - *b : *a + *b;
        // The arithmetic is unsigned, so a negative difference wraps to a huge number: 3 - 5 gives
        // 2^64 - 2. Anything above INT64_MAX counts as having no value.
        if (r > static_cast<uint64_t>(INT64_MAX)) return std::nullopt;
        return QNumber(static_cast<int64_t>(r));
      }
      default:
        return std::nullopt;
    }
  }

  // Rotation amounts only matter modulo the rotated width; reducing them
  // before a sum keeps the sum from wrapping around 2^64.
  std::optional<uint64_t> sum_operand(const Node& n, bool adding) const {
    if (adding && n.kind == Node::INDEX_NAME && slots[n.slot].modulus != 0) {
      return slots[n.slot].index % slots[n.slot].modulus;
    }
    // Reads the slot directly, since value() would take the index through a signed 64-bit integer.
    if (n.kind == Node::INDEX_NAME) return slots[n.slot].index;
    const auto v = value(n);
    if (!v) return std::nullopt;
    return to_u64(*v);
  }

  bool compare(const Condition& c) const {
    const Node& l = *c.left;
    const Node& r = *c.right;
    // A literal repeated on both sides records a literal of the pattern,
    // which the match has already tested.
    if (l.kind == Node::LITERAL && r.kind == Node::LITERAL) return true;
    std::optional<QNumber> a;
    std::optional<QNumber> b;
    // A negative literal has no fixed value until a width is known, so it takes the width of the
    // term on the left.
    if (r.kind == Node::LITERAL && r.literal < 0 && l.kind == Node::TERM_NAME) {
      if (!literal_matches_value(r.literal, term(l), a, b)) return false;
    } else {
      a = value(l);
      b = value(r);
    }
    // Unknown operands fail before the negation is applied, so ~(x == 3) does not hold for an x
    // that is not a numeral.
    if (!a || !b) return false;
    bool holds = false;
    if (c.op == "==")
      holds = *a == *b;
    else if (c.op == "<")
      holds = *a < *b;
    else if (c.op == "<=")
      holds = !(*b < *a);
    else
      holds = *b < *a;
    return holds != c.negated;
  }

  // (x == -1): x's value and the all-ones value of x's own width.
  bool literal_matches_value(int64_t lit, const Term_* t, std::optional<QNumber>& a,
                             std::optional<QNumber>& b) const {
    const uint64_t w = width_of(t);
    if (w == 0 || !termsimpl::is_numeral(mgr, t)) return false;
    a = termsimpl::numeral_value(mgr, t);
    QNumber ones;
    BVNumber::twos_complement(QNumber(lit), static_cast<unsigned long>(w), ones);
    b = ones;
    return true;
  }

  uint64_t index(const Node& n) const {
    if (n.kind == Node::LITERAL) return static_cast<uint64_t>(n.literal);
    // An index written only in the result (n_3) is 0.
    return slots[n.slot].bound ? slots[n.slot].index : 0;
  }

  static bool needs_width(const Node& n) {
    return n.kind == Node::LITERAL || n.kind == Node::INDEX_NAME;
  }

  // Two operands whose numerals take the width of the other one.
  bool build_pair(const Node& n, uint64_t width, const Term_*& a, const Term_*& b) {
    const Node& l = *n.args[n.indices];
    const Node& r = *n.args[n.indices + 1];
    if (needs_width(l) && !needs_width(r)) {
      b = build(r, 0);
      a = build(l, width_of(b));
    } else {
      a = build(l, needs_width(r) ? width : 0);
      b = build(r, needs_width(r) ? width_of(a) : 0);
    }
    return a != nullptr && b != nullptr;
  }

  const Term_* build_op(const Node& n, uint64_t width) {
    switch (n.code) {
      case OP_TRUE:
        return mgr->true_term;
      case OP_FALSE:
        return mgr->false_term;
      case OP_NOT: {
        // The operand of a negation is Boolean, so there is no width to hand down.
        const Term_* a = build(*n.args[0], 0);
        return a == nullptr ? nullptr : mgr->make_not(a);
      }
      case OP_BVNOT:
      case OP_BVNEG: {
        const Term_* a = build(*n.args[0], width);
        if (a == nullptr) return nullptr;
        return n.code == OP_BVNOT ? mgr->make_bv_not(a) : mgr->make_bv_neg(a);
      }
      case OP_SEXT:
      case OP_ZEXT:
      case OP_ROL:
      case OP_ROR: {
        const uint64_t k = index(*n.args[0]);
        const Term_* a = build(*n.args[1], 0);
        if (a == nullptr) return nullptr;
        switch (n.code) {
          case OP_SEXT:
            return mgr->make_bv_sign_extend(k, a);
          case OP_ZEXT:
            return mgr->make_bv_zero_extend(k, a);
          case OP_ROL:
            return mgr->make_bv_rotate_left(k, a);
          default:
            return mgr->make_bv_rotate_right(k, a);
        }
      }
      case OP_EXTRACT: {
        // The width asked for is that of the extracted slice, not of the operand, so it is not
        // passed down.
        const Term_* a = build(*n.args[2], 0);
        if (a == nullptr) return nullptr;
        return mgr->make_bv_extract(index(*n.args[0]), index(*n.args[1]), a);
      }
      case OP_ITE: {
        const Term_* c = build(*n.args[0], 0);
        const Term_* a = nullptr;
        const Term_* b = nullptr;
        if (c == nullptr) return nullptr;
        if (!build_branches(n, width, a, b)) return nullptr;
        return mgr->make_term_ite(c, a, b);
      }
      default:
        break;
    }
    const Term_* a = nullptr;
    const Term_* b = nullptr;
    if (!build_pair(n, width, a, b)) return nullptr;
    switch (n.code) {
      case OP_EQ:
        return mgr->make_equal(a, b);
      case OP_AND:
        return mgr->make_and(a, b);
      case OP_CONCAT:
        return mgr->make_bv_concat(a, b);
      case OP_BVAND:
        return mgr->make_bv_and(a, b);
      case OP_BVOR:
        return mgr->make_bv_or(a, b);
      case OP_BVXOR:
        return mgr->make_bv_xor(a, b);
      case OP_BVADD:
        return mgr->make_bv_add(a, b);
      case OP_BVSUB:
        return mgr->make_bv_sub(a, b);
      case OP_BVMUL:
        return mgr->make_bv_mul(a, b);
      case OP_UDIV:
        return mgr->make_bv_udiv(a, b);
      case OP_SDIV:
        return mgr->make_bv_sdiv(a, b);
      case OP_UREM:
        return mgr->make_bv_urem(a, b);
      case OP_SREM:
        return mgr->make_bv_srem(a, b);
      case OP_LSHL:
        return mgr->make_bv_lshl(a, b);
      case OP_LSHR:
        return mgr->make_bv_lshr(a, b);
      case OP_ASHR:
        return mgr->make_bv_ashr(a, b);
      case OP_ULT:
        return mgr->make_bv_ult(a, b);
      case OP_SLT:
        return mgr->make_bv_slt(a, b);
      default:
        return nullptr;
    }
  }

  // Works like build_pair() on the second and third arguments, since the first is the condition.
  // In an 8-bit ite(c, 0, 1) both numerals get width 8: the 0 from the caller and the 1 from the
  // 0.
  bool build_branches(const Node& n, uint64_t width, const Term_*& a, const Term_*& b) {
    const Node& l = *n.args[1];
    const Node& r = *n.args[2];
    if (needs_width(l) && !needs_width(r)) {
      b = build(r, 0);
      a = build(l, width_of(b));
    } else {
      a = build(l, width);
      b = build(r, needs_width(r) ? (width_of(a) != 0 ? width_of(a) : width) : 0);
    }
    return a != nullptr && b != nullptr;
  }
};

}  // namespace

// Tries the rule at the root of t only. All changing state lives in the local Run, so one compiled
// program can be applied again and again, and *out is written only on success.
bool Program::apply(TermManager* mgr, const Term_* t, const Term_** out) const {
  if (slot_names_.size() > kMaxSlots) return false;
  Run run(mgr);
  if (!run.match(*pattern_, t)) return false;
  // The order matters: a condition may read an index that an earlier one set, as when pow2 binds n
  // and a later comparison uses it.
  for (const Condition& c : conditions_) {
    if (!run.check(c)) return false;
  }
  // The width of t is handed to the root of the result, so a result that is just a numeral gets
  // the width of the term it replaces.
  const Term_* r = run.build(*result_, run.width_of(t));
  if (r == nullptr) return false;
  *out = r;
  return true;
}

}  // namespace brox::genrule

namespace brox {

// The tag comes from the head operator of the compiled pattern, so it always agrees with what the
// rule can match.
SymbolTag::tag GeneratedRule::get_applicant() {
  return program_().applicant();
}

// Returns false and leaves *result untouched when the pattern, a condition or the construction of
// the new term fails.
bool GeneratedRule::operator()(TermManager* mgr, const Term_* t, const Term_** result) const {
  return program_().apply(mgr, t, result);
}

std::string GeneratedRule::get_signature() {
  return signature_;
}

TermNormalizer::norm_group GeneratedRule::get_group() const {
  return TermNormalizer::NORM_GROUP_BV;
}

}  // namespace brox
