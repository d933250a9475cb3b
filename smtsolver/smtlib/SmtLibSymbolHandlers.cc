// The handlers of the built-in operators: Boolean connectives, equality,
// arithmetic, transcendental functions, quantifiers and arrays. Each checks
// its counts and builds through the term manager, often as a small expansion.
#include <functional>

#include "smtsolver/smtlib/SmtLibTermParser.h"
#include "smtsolver/terms/TermManager.h"

namespace brox {

namespace {

using Handler = SmtLibTermParser::SymbolHandler;
using Indices = SmtLibTermParser::Indices;
using Binary = std::function<const Term_*(TermManager*, const Term_*, const Term_*)>;

// A numeral has no arguments and its symbol has an entry in number_values, so a caller that gets
// true may dereference the result of find without testing for the end. A compound term fails the
// arity test even where its value is constant.
bool is_numeral(const TermManager* mgr, const Term_* t) {
  return t->get_arity() == 0 && mgr->number_values.contains(t->get_symbol());
}

// Builds the product (-1) * x. Subtraction, negation of non-numerals, abs and the integer division
// expansions all go through here, so they share one form.
const Term_* minus_one_times(TermManager* mgr, const Term_* x) {
  return mgr->make_times(mgr->make_number(-1), x);
}

const Term_* negate(TermManager* mgr, const Term_* x) {
  // A numeral folds to its negated value, so (- 2) is the numeral -2 and not the product (-1) * 2.
  // As a divisor it is then still seen as a numeral by unless_zero, which can drop the zero case.
  if (is_numeral(mgr, x))
    return mgr->make_number(mgr->number_values.find(x->get_symbol())->second.neg());
  return minus_one_times(mgr, x);
}

// The value of an integer quotient or remainder by zero: an unspecified
// function of the dividend, one for div and another for mod, neither tied to
// the other nor to the real quotient by zero.
const Term_* by_zero(TermManager* mgr, const char* name, const Term_* m) {
  // The name picks the function and the dividend is its only argument: x and y divided by zero may
  // give different values, but must give the same one when x = y.
  const Symbol* f = mgr->make_symbol(name, mgr->get_function_type({mgr->int_type}, mgr->int_type));
  return mgr->make_uninterpreted_function(f, {m});
}

// ite(0 <= n, floor(m / n), -floor(m / -n)): integer division rounding down
// for a non-negative divisor and up for a negative one.
const Term_* int_div_nonzero(TermManager* mgr, const Term_* m, const Term_* n) {
  const Term_* zero = mgr->make_number(0);
  // The divisions are exact and only floor rounds. For m = -7, n = 2 the result is floor(-3.5) =
  // -4; for m = -7, n = -2 it is -floor(-3.5) = 4. The test 0 <= n also lets 0 into the first
  // branch, so the caller has to deal with a zero divisor first.
  return mgr->make_term_ite(
      mgr->make_leq(zero, n), mgr->make_floor(mgr->make_divide(m, n)),
      minus_one_times(mgr, mgr->make_floor(mgr->make_divide(m, minus_one_times(mgr, n)))));
}

// m - n * (div m n) for n other than 0.
const Term_* int_mod_nonzero(TermManager* mgr, const Term_* m, const Term_* n) {
  // With the rounding of int_div_nonzero the remainder is never negative and stays below the
  // absolute value of n: -7 by 2 gives -7 - 2 * (-4) = 1, and -7 by -2 gives -7 - (-2) * 4 = 1.
  return mgr->make_plus(m, minus_one_times(mgr, mgr->make_times(n, int_div_nonzero(mgr, m, n))));
}

// op(m, n) where n is not 0 and by_zero(name, m) where it is; a numeral
// divisor other than 0 gives op(m, n) alone.
const Term_* unless_zero(TermManager* mgr, const char* name, const Term_* m, const Term_* n,
                         const Term_* (*op)(TermManager*, const Term_*, const Term_*)) {
  // A divisor whose value is not known here needs both cases in the term. op is built with n as it
  // stands, and the ite keeps its value from mattering where n is 0.
  if (!is_numeral(mgr, n)) {
    return mgr->make_term_ite(mgr->make_equal(n, mgr->make_number(0)), by_zero(mgr, name, m),
                              op(mgr, m, n));
  }
  // The divisor is a numeral from here on, so the lookup finds an entry and the choice is made
  // now, without an ite.
  if (mgr->number_values.find(n->get_symbol())->second.is_zero()) return by_zero(mgr, name, m);
  return op(mgr, m, n);
}

// Its signature fits Binary, so the left fold of div can call it once per divisor: (div 100 7 2)
// is 100 div 7 = 14, then 14 div 2 = 7. Each step gets its own zero case, with the quotient so far
// as dividend.
const Term_* int_div(TermManager* mgr, const Term_* m, const Term_* n) {
  return unless_zero(mgr, ".uf.div0", m, n, int_div_nonzero);
}

// The zero case must be split off before m - n * q is used: with n = 0 that formula would force
// the result to be m instead of leaving it open.
const Term_* int_mod(TermManager* mgr, const Term_* m, const Term_* n) {
  return unless_zero(mgr, ".uf.mod0", m, n, int_mod_nonzero);
}

// An operator given by its shape: a fold, chain or exact application of a
// binary or unary maker.
class ShapeHandler : public Handler {
 public:
  // LEFT_FOLD builds op(op(a, b), c); CHAIN joins op(a, b) and op(b, c) by and; RIGHT_FOLD_IMPLIES
  // builds its own terms and ignores op; EXACT1 and EXACT2 call op once.
  enum Shape { LEFT_FOLD, RIGHT_FOLD_IMPLIES, CHAIN, EXACT1, EXACT2 };
  // message_name is what count errors report and may differ from the registered symbol: implies
  // reports =>, and IsInt reports is_int.
  ShapeHandler(const char* message_name, Shape shape, size_t min_args, Binary op)
      : message_name(message_name), shape(shape), min_args(min_args), op(std::move(op)) {}

  const Term_* operator()(TermManager* mgr, const std::string&, const DataType*,
                          const TermList& args) const override {
    switch (shape) {
      case LEFT_FOLD: {
        // The count is checked before args[0] is read. With a minimum of 1, as for and and or, a
        // single argument is returned unchanged and op is not called.
        check_arity(message_name, min_args, args, false);
        const Term_* acc = args[0];
        for (size_t i = 1; i < args.size(); ++i) acc = op(mgr, acc, args[i]);
        return acc;
      }
      case RIGHT_FOLD_IMPLIES: {
        check_arity(message_name, 2, args, false);
        const Term_* acc = args.back();
        // Implication groups to the right, so the fold starts from the last argument. The index is
        // unsigned, hence the test and decrement in one: for a, b, c it takes 1 and then 0, giving
        // not a or (not b or c).
        for (size_t i = args.size() - 1; i-- > 0;) acc = mgr->make_or(mgr->make_not(args[i]), acc);
        return acc;
      }
      case CHAIN: {
        check_arity(message_name, 2, args, false);
        const Term_* acc = op(mgr, args[0], args[1]);
        // Neighbours are compared, not all pairs: (< a b c) becomes a < b and b < c. An inner
        // argument appears in two comparisons.
        for (size_t i = 2; i < args.size(); ++i)
          acc = mgr->make_and(acc, op(mgr, args[i - 1], args[i]));
        return acc;
      }
      case EXACT1:
        check_arity(message_name, 1, args, true);
        // The second operand is a null placeholder, so an op used with EXACT1 must ignore it, as
        // the wrapper made by unary does.
        return op(mgr, args[0], nullptr);
      case EXACT2:
        check_arity(message_name, 2, args, true);
        return op(mgr, args[0], args[1]);
    }
    return nullptr;
  }

 private:
  std::string message_name;
  Shape shape;
  // Read by LEFT_FOLD alone; the other shapes have their counts fixed in the switch.
  size_t min_args;
  // May be empty for RIGHT_FOLD_IMPLIES only, since calling an empty std::function throws.
  Binary op;
};

// Builds a conditional either as a term ite or, for Boolean branches, out of connectives.
class IteHandler : public Handler {
 public:
  // SMT-LIB 2 decides by the branches' sort; the other two forms are fixed.
  enum Kind { BY_SORT, BOOL_FORM, TERM_FORM };
  IteHandler(const char* message_name, Kind kind) : message_name(message_name), kind(kind) {}
  const Term_* operator()(TermManager* mgr, const std::string&, const DataType*,
                          const TermList& args) const override {
    check_arity(message_name, 3, args, true);
    const Term_* c = args[0];
    const Term_* t = args[1];
    const Term_* e = args[2];
    // BY_SORT looks at the then branch alone and takes the else branch to have the same sort. The
    // fixed kinds look at no sort.
    const bool boolean = kind == BOOL_FORM || (kind == BY_SORT && t->get_type() == mgr->bool_type);
    if (!boolean) return mgr->make_term_ite(c, t, e);
    // When c holds, the second clause is true and the first reduces to t; when c fails, the first
    // is true and the second reduces to e.
    return mgr->make_and(mgr->make_or(mgr->make_not(c), t), mgr->make_or(c, e));
  }

 private:
  std::string message_name;
  Kind kind;
};

// Distinctness is not transitive, so a chain of neighbours would not do: each pair gets its own
// negated equality, n * (n - 1) / 2 of them, or 6 for four arguments.
class DistinctHandler : public Handler {
 public:
  const Term_* operator()(TermManager* mgr, const std::string&, const DataType*,
                          const TermList& args) const override {
    // The sort of the first argument decides for all pairs whether they are compared by iff or by
    // equality.
    const bool boolean = args[0]->get_type() == mgr->bool_type;
    const Term_* acc = nullptr;
    for (size_t i = 0; i < args.size(); ++i) {
      for (size_t j = i + 1; j < args.size(); ++j) {
        const Term_* r =
            boolean ? mgr->make_iff(args[i], args[j]) : mgr->make_equal(args[i], args[j]);
        const Term_* d = mgr->make_not(r);
        // A null acc marks the first pair, which starts the conjunction by itself.
        acc = acc == nullptr ? d : mgr->make_and(acc, d);
      }
    }
    return acc;
  }
};

class MinusNegateHandler : public Handler {
 public:
  const Term_* operator()(TermManager* mgr, const std::string&, const DataType*,
                          const TermList& args) const override {
    // One argument means negation, which folds numerals; two or more mean subtraction.
    if (args.size() == 1) return negate(mgr, args[0]);
    const Term_* acc = args[0];
    // Subtracts from the left: (- 10 3 2) becomes 10 + (-1) * 3 + (-1) * 2, which is 5.
    for (size_t i = 1; i < args.size(); ++i)
      acc = mgr->make_plus(acc, minus_one_times(mgr, args[i]));
    return acc;
  }
};

class DivisibleHandler : public Handler {
 public:
  const Term_* operator()(TermManager* mgr, const std::string&, const DataType*,
                          const Indices& indices, const TermList& args) const override {
    check_arity("divisible", 1, args, true);
    check_idx_arity("divisible", 1, indices);
    // Divisibility by k is congruence to 0 modulo k. The index is handed on as it stands, without
    // the conversion to int that check_idx_int makes.
    return mgr->make_int_modular_congruence(indices[0], args[0], mgr->make_number(0));
  }
};

class QuantifierHandler : public Handler {
 public:
  QuantifierHandler(const char* message_name, SymbolTag::tag tag)
      : message_name(message_name), tag(tag) {}
  const Term_* operator()(TermManager* mgr, const std::string&, const DataType*,
                          const TermList& args) const override {
    check_arity(message_name, 2, args, true);
    // Any tag other than FORALL builds an existential.
    return tag == SymbolTag::FORALL ? mgr->make_forall(args[0], args[1])
                                    : mgr->make_exists(args[0], args[1]);
  }

 private:
  std::string message_name;
  SymbolTag::tag tag;
};

class ArrayReadHandler : public Handler {
 public:
  const Term_* operator()(TermManager* mgr, const std::string&, const DataType*,
                          const TermList& args) const override {
    check_arity("select", 2, args, true);
    return mgr->make_array_read(args[0], args[1]);
  }
};

class ArrayWriteHandler : public Handler {
 public:
  const Term_* operator()(TermManager* mgr, const std::string&, const DataType*,
                          const TermList& args) const override {
    check_arity("store", 3, args, true);
    return mgr->make_array_write(args[0], args[1], args[2]);
  }
};

class ArrayConstHandler : public Handler {
 public:
  const Term_* operator()(TermManager* mgr, const std::string&, const DataType* sort,
                          const TermList& args) const override {
    check_arity("const", 1, args, true);
    // The argument gives only the element; the index sort can come only from the qualifier, so
    // const without one cannot be built.
    if (sort == nullptr) {
      SmtLibTermParser::raise_error("unqualified const identifier, please use (as const sort)");
    }
    // An array sort has three components, the first being the array constructor itself. The count
    // is tested before that component is read.
    if (!(sort->get_num_components() == 3 && sort->get_component(0) == mgr->array_type)) {
      SmtLibTermParser::raise_error("qualifier for const identifier must be an Array sort");
    }
    return mgr->make_array_const(sort, args[0]);
  }
};

// SMT-LIB 1 has no sort qualifier, so the constant array is spelled by its
// sorts as the writer spells it: const over Int to Int, const[m:n] over
// bit-vectors of widths m to n. Reading it back keeps the round trip of a
// formula with a constant array instead of failing on an unknown symbol.
class ArrayConst1Handler : public Handler {
 public:
  const Term_* operator()(TermManager* mgr, const std::string&, const DataType*,
                          const TermList& args) const override {
    check_arity("const", 1, args, true);
    return mgr->make_array_const(mgr->get_array_type(mgr->int_type, mgr->int_type), args[0]);
  }
  // The indexed form, const[m:n]; the overload above serves the form without indices.
  const Term_* operator()(TermManager* mgr, const std::string&, const DataType*,
                          const Indices& indices, const TermList& args) const override {
    check_arity("const", 1, args, true);
    check_idx_arity("const", 2, indices);
    const int index_width = check_idx_int("const", indices, 0);
    const int element_width = check_idx_int("const", indices, 1);
    // This must come before the casts to uint64_t, where a negative width would wrap to a huge
    // one.
    if (index_width <= 0 || element_width <= 0) {
      SmtLibTermParser::raise_error("ERROR: const widths must be positive");
    }
    const DataType* sort =
        mgr->get_array_type(mgr->get_bv_type(static_cast<uint64_t>(index_width)),
                            mgr->get_bv_type(static_cast<uint64_t>(element_width)));
    return mgr->make_array_const(sort, args[0]);
  }
};

Handler* shape(const char* name, ShapeHandler::Shape s, size_t n, Binary op) {
  return new ShapeHandler(name, s, n, std::move(op));
}

// Adapts a maker of one operand to Binary: the lambda keeps a copy of f and drops the null second
// operand that EXACT1 passes.
Handler* unary(const char* name, std::function<const Term_*(TermManager*, const Term_*)> f) {
  return new ShapeHandler(name, ShapeHandler::EXACT1, 1,
                          [f](TermManager* m, const Term_* a, const Term_*) { return f(m, a); });
}

}  // namespace

// Fills the symbol table for one dialect. The branch on smtlib1 registers the symbols that exist
// in one dialect only or mean different things in the two; those after it are shared.
void SmtLibTermParser::init_symbol_handlers(bool smtlib1) {
  using S = ShapeHandler;
  auto mk_and = [](TermManager* m, const Term_* a, const Term_* b) { return m->make_and(a, b); };
  auto mk_or = [](TermManager* m, const Term_* a, const Term_* b) { return m->make_or(a, b); };
  // Folded from the left, this holds when an odd number of the arguments are true.
  auto mk_xor = [](TermManager* m, const Term_* a, const Term_* b) {
    return m->make_not(m->make_iff(a, b));
  };
  auto mk_eq = [](TermManager* m, const Term_* a, const Term_* b) { return m->make_equal(a, b); };
  // SMT-LIB 2 writes = for Booleans too, so the sort of the left operand picks iff or equality for
  // each link of the chain. SMT-LIB 1 has a separate iff and uses mk_eq.
  auto mk_eq_iff = [](TermManager* m, const Term_* a, const Term_* b) {
    return a->get_type() == m->bool_type ? m->make_iff(a, b) : m->make_equal(a, b);
  };
  auto mk_plus = [](TermManager* m, const Term_* a, const Term_* b) { return m->make_plus(a, b); };
  auto mk_minus = [](TermManager* m, const Term_* a, const Term_* b) {
    return m->make_plus(a, minus_one_times(m, b));
  };
  auto mk_times = [](TermManager* m, const Term_* a, const Term_* b) {
    return m->make_times(a, b);
  };
  auto mk_div = [](TermManager* m, const Term_* a, const Term_* b) { return m->make_divide(a, b); };
  // The order is total, so a < b is the negation of b <= a. All four comparisons are built from
  // make_leq this way.
  auto mk_lt = [](TermManager* m, const Term_* a, const Term_* b) {
    return m->make_not(m->make_leq(b, a));
  };
  auto mk_leq = [](TermManager* m, const Term_* a, const Term_* b) { return m->make_leq(a, b); };
  auto mk_gt = [](TermManager* m, const Term_* a, const Term_* b) {
    return m->make_not(m->make_leq(a, b));
  };
  auto mk_geq = [](TermManager* m, const Term_* a, const Term_* b) { return m->make_leq(b, a); };

  add_handler("and", shape("and", S::LEFT_FOLD, 1, mk_and));
  add_handler("or", shape("or", S::LEFT_FOLD, 1, mk_or));
  add_handler("not", unary("not", [](TermManager* m, const Term_* a) { return m->make_not(a); }));
  if (smtlib1) {
    add_handler("implies", shape("=>", S::RIGHT_FOLD_IMPLIES, 2, nullptr));
    add_handler("iff",
                shape("iff", S::EXACT2, 2, [](TermManager* m, const Term_* a, const Term_* b) {
                  return m->make_iff(a, b);
                }));
    add_handler("if_then_else", new IteHandler("if_then_else", IteHandler::BOOL_FORM));
    add_handler("ite", new IteHandler("ite", IteHandler::TERM_FORM));
    add_handler("=", shape("=", S::CHAIN, 2, mk_eq));
    // Needs two arguments at least, as negation is spelled ~ here.
    add_handler("-", shape("-", S::LEFT_FOLD, 2, mk_minus));
    add_handler("IsInt", unary("is_int", [](TermManager* m, const Term_* x) {
                  return m->make_equal(x, m->make_floor(x));
                }));
    add_handler("const", new ArrayConst1Handler());
  } else {
    add_handler("=>", shape("=>", S::RIGHT_FOLD_IMPLIES, 2, nullptr));
    add_handler("ite", new IteHandler("ite", IteHandler::BY_SORT));
    add_handler("=", shape("=", S::CHAIN, 2, mk_eq_iff));
    add_handler("-", new MinusNegateHandler());
    add_handler("abs", unary("abs", [](TermManager* m, const Term_* x) {
                  return m->make_term_ite(m->make_leq(m->make_number(0), x), x,
                                          minus_one_times(m, x));
                }));
    add_handler("div", shape("div", S::LEFT_FOLD, 2, int_div));
    // Takes exactly two arguments, while div folds over any number from two up.
    add_handler("mod", shape("mod", S::EXACT2, 2, int_mod));
    add_handler("const", new ArrayConstHandler());
    // The floating-point symbols are registered for SMT-LIB 2 only.
    init_fp_handlers();
  }
  add_handler("xor", shape("xor", S::LEFT_FOLD, 2, mk_xor));
  // Not a fold, because nand is not associative: nesting it over three arguments would not give
  // the negation of their conjunction.
  add_handler("nand",
              shape("nand", S::EXACT2, 2, [](TermManager* m, const Term_* a, const Term_* b) {
                return m->make_not(m->make_and(a, b));
              }));
  add_handler("distinct", new DistinctHandler());
  add_handler("+", shape("+", S::LEFT_FOLD, 2, mk_plus));
  add_handler("*", shape("*", S::LEFT_FOLD, 2, mk_times));
  add_handler("~", unary("~", negate));
  add_handler("/", shape("/", S::LEFT_FOLD, 2, mk_div));
  add_handler("<", shape("<", S::CHAIN, 2, mk_lt));
  add_handler("<=", shape("<=", S::CHAIN, 2, mk_leq));
  add_handler(">", shape(">", S::CHAIN, 2, mk_gt));
  add_handler(">=", shape(">=", S::CHAIN, 2, mk_geq));
  // The term is returned unchanged, so an integer term stands for the real of the same value.
  add_handler("to_real", unary("to_real", [](TermManager*, const Term_* x) { return x; }));
  // Rounds down, not toward zero: -1.5 gives -2.
  add_handler("to_int",
              unary("to_int", [](TermManager* m, const Term_* x) { return m->make_floor(x); }));
  // A number is an integer when floor leaves it unchanged: 2.5 fails, as its floor is 2.
  add_handler("is_int", unary("is_int", [](TermManager* m, const Term_* x) {
                return m->make_equal(x, m->make_floor(x));
              }));
  add_handler("divisible", new DivisibleHandler());
  add_handler("exp", unary("exp", [](TermManager* m, const Term_* x) { return m->make_exp(x); }));
  add_handler("sin", unary("sin", [](TermManager* m, const Term_* x) { return m->make_sin(x); }));
  add_handler("log", unary("log", [](TermManager* m, const Term_* x) { return m->make_log(x); }));
  add_handler("pow", shape("pow", S::EXACT2, 2, [](TermManager* m, const Term_* a, const Term_* b) {
                return m->make_pow(a, b);
              }));
  add_handler("asin",
              unary("asin", [](TermManager* m, const Term_* x) { return m->make_asin(x); }));
  add_handler("forall", new QuantifierHandler("forall", SymbolTag::FORALL));
  add_handler("exists", new QuantifierHandler("exists", SymbolTag::EXISTS));
  add_handler("select", new ArrayReadHandler());
  add_handler("store", new ArrayWriteHandler());
  // Bit-vector symbols are registered for both dialects, and the flag is passed on.
  init_bv_handlers(smtlib1);
}

}  // namespace brox
