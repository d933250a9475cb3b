// Classes of core node kinds that the expression walkers treat alike. A
// walker that handles a whole class one way asks these instead of listing
// the kinds again; a walker whose handling differs inside a class keeps its
// own cases.
#ifndef KORVU_CORE_NODE_NODE_KIND_CLASSES_H
#define KORVU_CORE_NODE_NODE_KIND_CLASSES_H

#include <cstdint>
#include <initializer_list>

#include "korvu/core/node/node_kinds.h"

// A set of core kinds, a bit a kind: a walker that treats several classes
// and a few kinds of its own alike tests their union once.
class NodeKindSet {
 public:
  constexpr NodeKindSet() = default;
  constexpr NodeKindSet(std::initializer_list<int> kinds) {
    for (int kind : kinds) add(kind);
  }
  // The core kinds a class function holds for.
  static constexpr NodeKindSet of(bool (*in_class)(int)) {
    NodeKindSet set;
    for (int kind = 0; kind <= NODE_KIND_CORE_EXT_LAST; ++kind) {
      if (in_class(kind)) set.add(kind);
    }
    return set;
  }
  constexpr NodeKindSet operator|(const NodeKindSet& other) const {
    NodeKindSet set = *this;
    for (int i = 0; i < kWords; ++i) set.words_[i] |= other.words_[i];
    return set;
  }
  constexpr bool has(int kind) const {
    return kind >= 0 && kind <= NODE_KIND_CORE_EXT_LAST &&
           ((words_[kind / 64] >> (kind % 64)) & 1) != 0;
  }

 private:
  static constexpr int kWords = NODE_KIND_CORE_EXT_LAST / 64 + 1;
  // A kind beyond the core's is refused where a set is built at compile
  // time.
  constexpr void add(int kind) { words_[kind / 64] |= uint64_t{1} << (kind % 64); }
  uint64_t words_[kWords] = {};
};

// The constant leaves: truth values, FAILURE and every kind of number and
// word constant. They mention no symbol and stand for themselves.
inline constexpr NodeKindSet node_kinds_constant_leaf = {
    FAILURE,     FALSE,      TRUE,    NUMBER, NUMBER_UNSIGNED_WORD, NUMBER_SIGNED_WORD, NUMBER_FRAC,
    NUMBER_REAL, NUMBER_EXP, UWCONST, SWCONST};

constexpr bool node_kind_is_constant_leaf(int kind) {
  return node_kinds_constant_leaf.has(kind);
}

// The names: identifiers, their qualified (DOT) and indexed (ARRAY)
// forms, self and the bits of a booleanised word.
inline constexpr NodeKindSet node_kinds_name = {ATOM, DOT, ARRAY, SELF, BIT};

// The CTL operators over one formula, the car; the bounded ones keep their
// range in the cdr.
constexpr bool node_kind_is_ctl_unary(int kind) {
  return kind == EBU || kind == ABU || (kind >= EX && kind <= AG) || (kind >= EBF && kind <= ABG);
}

// The bounded CTL operators: their range stays in the cdr untouched.
constexpr bool node_kind_is_bounded_ctl(int kind) {
  return kind == EBU || kind == ABU || (kind >= EBF && kind <= ABG);
}

// The LTL operators over one formula, future and past: X G F Y Z H O.
constexpr bool node_kind_is_ltl_unary(int kind) {
  return kind >= X && kind <= O;
}

// Temporal operators over one formula, the car; the bounded ones keep their
// range in the cdr (the bounded since and until their operands' pair in the
// car).
constexpr bool node_kind_is_unary_temporal(int kind) {
  return node_kind_is_ctl_unary(kind) || node_kind_is_ltl_unary(kind) || kind == BOUNDED_S ||
         kind == BOUNDED_U;
}

// Temporal operators over two formulas, car and cdr: the untils, releases
// and their past forms.
constexpr bool node_kind_is_binary_temporal(int kind) {
  return kind == EU || kind == AU || kind == S || kind == U || kind == T || kind == V;
}

// The temporal operators of the model language, CTL and LTL, unary and
// binary (not the bounded since and until of the timed layer): what an
// encoder of one step of a transition system cannot translate.
constexpr bool node_kind_is_model_temporal(int kind) {
  return node_kind_is_ctl_unary(kind) || node_kind_is_ltl_unary(kind) ||
         node_kind_is_binary_temporal(kind);
}

// The propositional connectives of two operands.
constexpr bool node_kind_is_binary_boolean(int kind) {
  return kind >= IMPLIES && kind <= AND;
}

// The comparisons: =, !=, <, >, <=, >=.
constexpr bool node_kind_is_relational(int kind) {
  return kind >= EQUAL && kind <= GE;
}

// The binary arithmetic operators: mod, +, -, *, /.
constexpr bool node_kind_is_arithmetic(int kind) {
  return kind >= MOD && kind <= DIVIDE;
}

// The shifts and rotations of a word.
constexpr bool node_kind_is_word_shift(int kind) {
  return kind >= LSHIFT && kind <= RROTATE;
}

// The casts to boolean, word[1], signed and unsigned words.
constexpr bool node_kind_is_word_cast(int kind) {
  return kind >= CAST_BOOL && kind <= CAST_UNSIGNED;
}

// The operators over one operand, the car: negation, unary minus, next,
// the casts and the word size.
inline constexpr NodeKindSet node_kinds_unary_operator =
    NodeKindSet::of(node_kind_is_word_cast) | NodeKindSet{NOT, UMINUS, NEXT, WSIZEOF, CAST_TOINT};

// The operators over two operands, car and cdr: the binary connectives
// and untils, definitions, comparisons, sets, arithmetic and the word
// operators (a word resize's width is its cdr).
inline constexpr NodeKindSet node_kinds_binary_operator =
    NodeKindSet::of(node_kind_is_binary_boolean) | NodeKindSet::of(node_kind_is_relational) |
    NodeKindSet::of(node_kind_is_arithmetic) | NodeKindSet::of(node_kind_is_word_shift) |
    NodeKindSet{EU, AU, S, U, EQDEF, UNION, SETIN, CONCATENATION, EXTEND, WAREAD, WAWRITE, WRESIZE};

// The operators a term is built of whose operands are terms in the same
// position: sets, arithmetic, the shifts, the word operators and word
// constants, unary minus, the casts and the word size. The rotations are
// not among them: the formula checks that read terms through this class
// refuse them.
inline constexpr NodeKindSet node_kinds_term_operator =
    NodeKindSet::of(node_kind_is_arithmetic) | NodeKindSet::of(node_kind_is_word_cast) |
    NodeKindSet{LSHIFT,  RSHIFT,  UNION,   SETIN,   CONCATENATION, EXTEND,  WAREAD,
                WAWRITE, UWCONST, SWCONST, WRESIZE, UMINUS,        WSIZEOF, CAST_TOINT};

static_assert(AX == EX + 1 && EF == AX + 1 && AF == EF + 1 && EG == AF + 1 && AG == EG + 1);
static_assert(EBG == EBF + 1 && ABF == EBG + 1 && ABG == ABF + 1);
static_assert(G == X + 1 && F == G + 1 && Y == F + 1 && Z == Y + 1 && H == Z + 1 && O == H + 1);
static_assert(IFF == IMPLIES + 1 && OR == IFF + 1 && XOR == OR + 1 && XNOR == XOR + 1 &&
              AND == XNOR + 1);
static_assert(NOTEQUAL == EQUAL + 1 && LT == NOTEQUAL + 1 && GT == LT + 1 && LE == GT + 1 &&
              GE == LE + 1);
static_assert(PLUS == MOD + 1 && MINUS == PLUS + 1 && TIMES == MINUS + 1 && DIVIDE == TIMES + 1);
static_assert(RSHIFT == LSHIFT + 1 && LROTATE == RSHIFT + 1 && RROTATE == LROTATE + 1);
static_assert(CAST_WORD1 == CAST_BOOL + 1 && CAST_SIGNED == CAST_WORD1 + 1 &&
              CAST_UNSIGNED == CAST_SIGNED + 1);

#endif
