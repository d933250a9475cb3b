// The incremental SBMC tableau: an LTL formula with past operators (NNF)
// becomes constraints that a solver receives bound by bound. Every
// subformula reads its operands through state vectors, per time index
// (0 the loop state L, 1 the end state E, model time i at i + 2) and past
// depth; subformulas with translation variables take them as their values
// and are defined by the constraints. Constraints fall into the base ones
// at L and E (once), the per-time ones of each new model time, the loop
// and simple-path constraints per model time, and the constraints of the
// current bound, which the caller drops before the next bound.
#ifndef KORVU_CORE_BMC_SBMC_SBMC_TABLEAU_INC_H
#define KORVU_CORE_BMC_SBMC_SBMC_TABLEAU_INC_H

#include <algorithm>
#include <vector>

#include "korvu/core/be/be.h"
#include "korvu/core/bmc/sbmc/sbmcStateVars.h"
#include "korvu/core/node/node.h"
#include "korvu/core/node/node_kinds.h"
#include "korvu/core/utils/array.h"
#include "korvu/core/utils/assoc.h"
#include "korvu/core/utils/list.h"

typedef struct KorvuEnv_TAG* KorvuEnv_ptr;
typedef struct SymbLayer_TAG* SymbLayer_ptr;
typedef struct BeEnc_TAG* BeEnc_ptr;

// The node-info map of the formula: past depths (all 0 without virtual
// unrolling) and the translation and auxiliary variables, declared in the
// layer, their names put in front of the three lists.
hash_ptr sbmc_init_LTL_info(KorvuEnv_ptr env, SymbLayer_ptr layer, node_ptr ltlspec,
                            lsList state_vars_formula_pd0, lsList state_vars_formula_pdx,
                            lsList state_vars_formula_aux, bool opt_force_state_vars,
                            bool do_virtual_unrolling);

// Fills the state vectors of every subformula at time index t. With a
// LastState name, input variables read at t are masked by
// (not LastState(t) or LoopExists).
void sbmc_init_state_vector(BeEnc_ptr be_enc, node_ptr ltlspec, hash_ptr info_map, unsigned i_real,
                            node_ptr LastState_var, be_ptr be_LoopExists);

// The conjunction of (v at i <=> v at j) over the names of the list.
be_ptr sbmc_equal_vectors_formula(BeEnc_ptr be_enc, lsList vars, unsigned i, unsigned j);

// Builds InLoop(i) once; the constraint (InLoop(i-1) => not l(i)) for
// i > 0, null for i = 0.
be_ptr sbmc_build_InLoop_i(BeEnc_ptr be_enc, state_vars_struct_ptr state_vars,
                           array_t* InLoop_array, unsigned i_model);

// The simple-path constraints between model time k and each earlier time.
lsList sbmc_SimplePaths(BeEnc_ptr be_enc, state_vars_struct_ptr state_vars, array_t* InLoop_array,
                        unsigned k);

lsList sbmc_unroll_base(BeEnc_ptr be_enc, node_ptr ltlspec, hash_ptr info_map, be_ptr be_LoopExists,
                        bool do_optimization);

lsList sbmc_dependent(BeEnc_ptr be_enc, node_ptr ltlspec, unsigned k,
                      state_vars_struct_ptr state_vars, array_t* InLoop_array, be_ptr be_LoopExists,
                      hash_ptr info_map);

lsList sbmc_formula_dependent(BeEnc_ptr be_enc, node_ptr ltlspec, unsigned k, hash_ptr info_map);

// The per-time constraints of the model times max(p+1, 0)..k: for each, the
// future part followed by the past part.
lsList sbmc_unroll_invariant(BeEnc_ptr be_enc, node_ptr ltlspec, int previous_k, int new_k,
                             state_vars_struct_ptr state_vars, array_t* InLoop_array,
                             hash_ptr info_map, be_ptr be_LoopExists, bool opt_do_optimization);

lsList sbmc_unroll_invariant_f(BeEnc_ptr be_enc, node_ptr ltlspec, unsigned i_model,
                               hash_ptr info_map, be_ptr InLoop_i, be_ptr l_i, be_ptr LastState_i,
                               be_ptr LoopExists, bool opt_do_optimization);

lsList sbmc_unroll_invariant_p(BeEnc_ptr be_enc, node_ptr ltlspec, unsigned i_model,
                               hash_ptr info_map, be_ptr InLoop_i, be_ptr l_i,
                               bool opt_do_optimization);

// Shared by the builders of the tableau.

// The subformulas, each once, operands before the node and the right
// operand before the left one.
std::vector<node_ptr> sbmc_tableau_subformulas(node_ptr ltlspec);
bool sbmc_tableau_is_variable(node_ptr node);
// The record of a subformula: the internal error "Should not happen" when
// it has none.
sbmc_node_info* sbmc_tableau_info(BeEnc_ptr be_enc, hash_ptr info_map, node_ptr node);
// x(node, t, d): the state-vector entry at time index t and depth d.
be_ptr sbmc_tableau_x(BeEnc_ptr be_enc, hash_ptr info_map, node_ptr node, unsigned t, unsigned d);
// Appends the constraint; at verbose level 2 and above logs the message,
// at level 6 and above followed by ": " and the dump of the BE.
void sbmc_tableau_add(BeEnc_ptr be_enc, lsList list, be_ptr constraint, const char* fmt, ...);
// The internal errors of a kind the builders reject.
[[noreturn]] void sbmc_tableau_not_nnf(BeEnc_ptr be_enc, const char* file, int line);
[[noreturn]] void sbmc_tableau_unexpected(BeEnc_ptr be_enc, node_ptr node, const char* message,
                                          const char* file, int line);
// Rejects IMPLIES, IFF, XOR and XNOR ("Formula not in NNF") and any kind
// outside the tableau's (the node printed, then the error of the format
// unknown, which takes the source position); the list of the constraints
// built so far is destroyed first.
void sbmc_tableau_check_kind(BeEnc_ptr be_enc, node_ptr node, lsList built, const char* unknown);
bool sbmc_tableau_is_past(node_ptr node);

// The past depth of an operator of the tableau from its operands', read
// through depth_of(operand): Y, Z, H, O, S and T reach one step further
// back. Propositional connectives take translation variables only where the
// caller forces them; temporal operators always do. False on any other kind:
// the leaves are each tableau's own, as they accept different atoms.
struct sbmc_operator_depth {
  unsigned past_depth;
  bool temporal;
};
template <class DepthOf>
bool sbmc_operator_past_depth(node_ptr n, DepthOf depth_of, sbmc_operator_depth* out) {
  switch (node_get_type(n)) {
    case AND:
    case OR:
    case IMPLIES:
    case IFF:
    case XOR:
    case XNOR:
      *out = {std::max(depth_of(car(n)), depth_of(cdr(n))), false};
      return true;
    case NOT:
      *out = {depth_of(car(n)), false};
      return true;
    case X:
    case F:
    case G:
      *out = {depth_of(car(n)), true};
      return true;
    case U:
    case V:
      *out = {std::max(depth_of(car(n)), depth_of(cdr(n))), true};
      return true;
    case Y:
    case Z:
    case H:
    case O:
      *out = {depth_of(car(n)) + 1, true};
      return true;
    case S:
    case T:
      *out = {std::max(depth_of(car(n)), depth_of(cdr(n))) + 1, true};
      return true;
    default:
      return false;
  }
}

// The walk that makes the subformulas' records, shared by the Boolean and
// the SMT encoders (the subformulas in sbmc_tableau_subformulas's order):
// each record's past depth from its operands' (0 without virtual
// unrolling), translation variables where forced or temporal, auxiliary
// variables for the operand of F and G and the right operand of U and V,
// and translation variables for the operand of X, Y and Z. The adapter
// gives:
//   is_leaf(n)                 a subformula of past depth 0 by itself
//   past_depth(n), has_vars(n) from a record already made
//   fail()                     [[noreturn]] the error of a kind of unknown depth
//   add_info(n, pd)            makes n's record
//   give_vars(n)               n's translation variables, one per depth
//   aux_F(n), aux_G(n)         n's auxiliary variables, null if none
//   give_aux_F(n), give_aux_G(n)
template <class Info>
void sbmc_init_LTL_info_walk(Info& e, const std::vector<node_ptr>& subformulas, bool force_vars,
                             bool virtual_unrolling) {
  auto depth = [&](node_ptr m) { return e.past_depth(m); };
  for (node_ptr n : subformulas) {
    unsigned pd = 0;
    bool vars = force_vars;
    if (!e.is_leaf(n)) {
      sbmc_operator_depth op;
      if (!sbmc_operator_past_depth(n, depth, &op)) e.fail();
      pd = op.past_depth;
      vars = vars || op.temporal;
    }
    e.add_info(n, virtual_unrolling ? pd : 0);
    if (vars) e.give_vars(n);
    const int kind = node_get_type(n);
    switch (kind) {
      case U:
      case F: {
        node_ptr operand = kind == U ? cdr(n) : car(n);
        if (e.aux_F(operand) == nullptr) e.give_aux_F(operand);
        break;
      }
      case V:
      case G: {
        node_ptr operand = kind == V ? cdr(n) : car(n);
        if (e.aux_G(operand) == nullptr) e.give_aux_G(operand);
        break;
      }
      case X:
      case Y:
      case Z:
        if (!e.has_vars(car(n))) e.give_vars(car(n));
        break;
      default:
        break;
    }
  }
}

// The builders shared by the Boolean and the SMT encoders, over an adapter
// each encoder fills in (constraints are Enc::Value, BEs or expressions):
//   check(n)                    rejects a kind outside the tableau
//   past_depth(n), has_vars(n)  from the subformula's record
//   x(n, t, d)                  the state-vector entry, d capped at n's depth
//   is_atom(n)                  a leaf read from the model
//   is_input(n)                 an input variable (false on other nodes)
//   at(v, t)                    the variable or atom v at time index t
//   constant(n)                 TRUE or FALSE as a value
//   aux_F(n), aux_G(n)          the auxiliary variables of n, null if none
//   and_, or_, not_, iff, implies
//   add(c)                      puts c into the list being built
// The subformulas come in sbmc_tableau_subformulas's order.
constexpr unsigned sbmc_tableau_L = 0;  // time index of the loop state
constexpr unsigned sbmc_tableau_E = 1;  // time index of the end state

// The state vectors of every subformula at time index t: a subformula with
// translation variables reads them at t, any other is built from its
// operands' vectors. With a LastState name, an input read at t (a variable,
// or the negation of one) is masked by (not LastState(t) or LoopExists).
// Besides the members above, the adapter gives:
//   vector(n, t)          n's vector at t, past depth + 1 entries
//   set(v, d, value)      entry d of such a vector
//   trans_var(n, d)       n's translation variable of depth d
//   reject_in_vector(n)   [[noreturn]] the error of a kind no vector is built of
template <class Enc>
void sbmc_init_state_vector_entries(Enc& e, const std::vector<node_ptr>& subformulas, unsigned t,
                                    node_ptr LastState_var, typename Enc::Value LoopExists) {
  using Value = typename Enc::Value;
  auto masked = [&](Value value) {
    return e.and_(value, e.or_(e.not_(e.at(LastState_var, t)), LoopExists));
  };
  auto x = [&](node_ptr f, unsigned d) { return e.x(f, t, d); };
  for (node_ptr n : subformulas) {
    const unsigned pd = e.past_depth(n);
    auto v = e.vector(n, t);
    if (e.has_vars(n)) {
      for (unsigned d = 0; d <= pd; ++d) e.set(v, d, e.at(e.trans_var(n, d), t));
      continue;
    }
    if (e.is_atom(n)) {
      Value value = e.at(n, t);
      e.set(v, 0, LastState_var != nullptr && e.is_input(n) ? masked(value) : value);
      continue;
    }
    const int kind = node_get_type(n);
    switch (kind) {
      case TRUE:
      case FALSE:
        e.set(v, 0, e.constant(n));
        break;
      case AND:
      case OR:
        for (unsigned d = 0; d <= pd; ++d) {
          Value a = x(car(n), d), b = x(cdr(n), d);
          e.set(v, d, kind == AND ? e.and_(a, b) : e.or_(a, b));
        }
        break;
      case NOT:
        for (unsigned d = 0; d <= pd; ++d) {
          Value value = e.not_(x(car(n), d));
          e.set(v, d, LastState_var != nullptr && e.is_input(car(n)) ? masked(value) : value);
        }
        break;
      default:
        e.reject_in_vector(n);
    }
  }
}

// The base constraints at L and E: the loop-selection rules of the
// eventualities, and with do_optimization the translation at E.
template <class Enc>
void sbmc_unroll_base_constraints(Enc& e, const std::vector<node_ptr>& subformulas,
                                  typename Enc::Value loop_exists, bool do_optimization) {
  constexpr unsigned kL = sbmc_tableau_L, kE = sbmc_tableau_E;
  for (node_ptr n : subformulas) {
    e.check(n);
    const unsigned pd = e.past_depth(n);
    const bool has_vars = e.has_vars(n);
    node_ptr f = car(n), g = cdr(n);
    auto x = [&](node_ptr m, unsigned t, unsigned d) { return e.x(m, t, d); };
    auto iff = [&](auto a, auto b) { e.add(e.iff(a, b)); };
    auto implies = [&](auto a, auto b) { e.add(e.implies(a, b)); };
    // The value at L one copy later, the last copy standing for all later ones.
    auto at_L_next = [&](unsigned d) { return x(n, kL, std::min(d + 1, pd)); };
    auto aux_F = [&](node_ptr m) { return e.at(e.aux_F(m), kE); };
    auto aux_G = [&](node_ptr m) { return e.at(e.aux_G(m), kE); };
    const int kind = node_get_type(n);
    if (e.is_atom(n)) {
      if (has_vars && do_optimization && !e.is_input(n)) iff(x(n, kE, 0), e.at(n, kE));
    } else {
      switch (kind) {
        case TRUE:
        case FALSE:
          if (has_vars && do_optimization) iff(x(n, kE, 0), e.constant(n));
          break;
        case AND:
        case OR:
          if (has_vars && do_optimization) {
            for (unsigned d = 0; d <= pd; ++d) {
              iff(x(n, kE, d),
                  kind == AND ? e.and_(x(f, kE, d), x(g, kE, d)) : e.or_(x(f, kE, d), x(g, kE, d)));
            }
          }
          break;
        case NOT:
          if (has_vars && do_optimization && !e.is_input(f)) {
            for (unsigned d = 0; d <= pd; ++d) iff(x(n, kE, d), e.not_(x(f, kE, d)));
          }
          break;
        case X:
          if (do_optimization) {
            for (unsigned d = 0; d <= pd; ++d) iff(x(n, kE, d), x(f, kL, std::min(d + 1, pd)));
          }
          break;
        case F:
          implies(loop_exists, e.implies(x(n, kE, pd), aux_F(f)));
          if (do_optimization) {
            for (unsigned d = 0; d <= pd; ++d) iff(x(n, kE, d), e.or_(x(f, kE, d), at_L_next(d)));
            for (unsigned d = 0; d < pd; ++d) implies(x(n, kE, d + 1), x(n, kE, d));
            implies(aux_F(f), x(n, kE, pd));
          }
          break;
        case G:
          implies(loop_exists, e.implies(aux_G(f), x(n, kE, pd)));
          if (do_optimization) {
            for (unsigned d = 0; d <= pd; ++d) iff(x(n, kE, d), e.and_(x(f, kE, d), at_L_next(d)));
            for (unsigned d = 0; d < pd; ++d) implies(x(n, kE, d), x(n, kE, d + 1));
            implies(x(n, kE, pd), aux_G(f));
          }
          break;
        case U:
          implies(loop_exists, e.implies(x(n, kE, pd), aux_F(g)));
          if (do_optimization) {
            for (unsigned d = 0; d <= pd; ++d) {
              iff(x(n, kE, d), e.or_(x(g, kE, d), e.and_(x(f, kE, d), at_L_next(d))));
            }
          }
          break;
        case V:
          implies(loop_exists, e.implies(aux_G(g), x(n, kE, pd)));
          if (do_optimization) {
            for (unsigned d = 0; d <= pd; ++d) {
              iff(x(n, kE, d), e.and_(x(g, kE, d), e.or_(x(f, kE, d), at_L_next(d))));
            }
          }
          break;
        case H:
          if (do_optimization) {
            for (unsigned d = 0; d < pd; ++d) implies(x(n, kE, d + 1), x(n, kE, d));
          }
          break;
        case O:
          if (do_optimization) {
            for (unsigned d = 0; d < pd; ++d) implies(x(n, kE, d), x(n, kE, d + 1));
          }
          break;
        default:
          break;
      }
    }
    if (has_vars) {
      for (unsigned d = 0; d <= pd; ++d) implies(e.not_(loop_exists), e.not_(x(n, kL, d)));
    }
  }
}

// The formula-specific constraints of bound k (tk its time index): E
// equals step k and step k + 1 equals L one copy later, for translation
// and auxiliary variables.
template <class Enc>
void sbmc_formula_dependent_constraints(Enc& e, const std::vector<node_ptr>& subformulas,
                                        unsigned tk) {
  constexpr unsigned kL = sbmc_tableau_L, kE = sbmc_tableau_E;
  for (node_ptr n : subformulas) {
    e.check(n);
    const unsigned pd = e.past_depth(n);
    if (e.has_vars(n)) {
      for (unsigned d = 0; d <= pd; ++d) e.add(e.iff(e.x(n, kE, d), e.x(n, tk, d)));
      for (unsigned d = 0; d <= pd; ++d) {
        e.add(e.iff(e.x(n, tk + 1, d), e.x(n, kL, std::min(d + 1, pd))));
      }
    }
    for (node_ptr aux : {e.aux_F(n), e.aux_G(n)}) {
      if (aux != nullptr) e.add(e.iff(e.at(aux, kE), e.at(aux, tk)));
    }
  }
}

// The per-time builders take, besides the members above:
//   visit(n, i)      called on each subformula translated at model time i
//   set_depth(d)     the depth of the constraints added next
//   ite(c, a, b), false_(), true_()

// The future part of model time i (ti its time index): the translation of
// the propositional and future subformulas at ti, the auxiliary variables'
// update and the binding of L to the chosen loop time.
template <class Enc>
void sbmc_unroll_invariant_f_constraints(Enc& e, const std::vector<node_ptr>& subformulas,
                                         unsigned i, unsigned ti, typename Enc::Value InLoop_i,
                                         typename Enc::Value l_i, typename Enc::Value LastState_i,
                                         typename Enc::Value LoopExists, bool do_optimization) {
  using Value = typename Enc::Value;
  constexpr unsigned kL = sbmc_tableau_L, kE = sbmc_tableau_E;
  auto x = [&](node_ptr m, unsigned t, unsigned d) { return e.x(m, t, d); };
  auto iff = [&](Value a, Value b) { e.add(e.iff(a, b)); };
  auto implies = [&](Value a, Value b) { e.add(e.implies(a, b)); };
  // Inputs read at the last time of a path without loop count as false.
  auto masked = [&](Value v) { return e.and_(v, e.or_(e.not_(LastState_i), LoopExists)); };
  for (node_ptr n : subformulas) {
    e.check(n);
    e.visit(n, i);
    const unsigned pd = e.past_depth(n);
    const bool has_vars = e.has_vars(n);
    const int kind = node_get_type(n);
    node_ptr f = car(n), g = cdr(n);
    if (e.is_atom(n)) {
      if (has_vars) {
        Value value = e.at(n, ti);
        iff(x(n, ti, 0), e.is_input(n) ? masked(value) : value);
      }
    } else {
      switch (kind) {
        case TRUE:
        case FALSE:
          if (has_vars) iff(x(n, ti, 0), e.constant(n));
          break;
        case AND:
        case OR:
          if (has_vars) {
            for (unsigned d = 0; d <= pd; ++d) {
              iff(x(n, ti, d),
                  kind == AND ? e.and_(x(f, ti, d), x(g, ti, d)) : e.or_(x(f, ti, d), x(g, ti, d)));
            }
          }
          break;
        case NOT:
          if (has_vars) {
            for (unsigned d = 0; d <= pd; ++d) {
              Value value = e.not_(x(f, ti, d));
              iff(x(n, ti, d), e.is_input(f) ? masked(value) : value);
            }
          }
          break;
        case X:
          for (unsigned d = 0; d <= pd; ++d) iff(x(n, ti, d), x(f, ti + 1, d));
          break;
        case F:
          for (unsigned d = 0; d <= pd; ++d) iff(x(n, ti, d), e.or_(x(f, ti, d), x(n, ti + 1, d)));
          if (do_optimization) {
            implies(e.at(e.aux_F(f), ti), x(n, ti, pd));
            for (unsigned d = 0; d < pd; ++d) {
              implies(InLoop_i, e.implies(x(n, ti, d + 1), x(n, ti, d)));
              implies(x(n, kE, d), x(n, ti, d));
            }
          }
          break;
        case G:
          for (unsigned d = 0; d <= pd; ++d) iff(x(n, ti, d), e.and_(x(f, ti, d), x(n, ti + 1, d)));
          if (do_optimization) {
            implies(x(n, ti, pd), e.at(e.aux_G(f), ti));
            for (unsigned d = 0; d < pd; ++d) {
              implies(InLoop_i, e.implies(x(n, ti, d), x(n, ti, d + 1)));
              implies(x(n, ti, d), x(n, kE, d));
            }
          }
          break;
        case U:
          for (unsigned d = 0; d <= pd; ++d) {
            iff(x(n, ti, d), e.or_(x(g, ti, d), e.and_(x(f, ti, d), x(n, ti + 1, d))));
          }
          break;
        case V:
          for (unsigned d = 0; d <= pd; ++d) {
            iff(x(n, ti, d), e.and_(x(g, ti, d), e.or_(x(f, ti, d), x(n, ti + 1, d))));
          }
          break;
        default:  // past operators: the past part
          break;
      }
    }
    // <<F n>>: n held at its deepest copy at some loop time up to i;
    // <<G n>>: at every one.
    if (node_ptr aux = e.aux_F(n); aux != nullptr) {
      if (i == 0) {
        iff(e.at(aux, ti), e.false_());
      } else {
        iff(e.at(aux, ti), e.or_(e.at(aux, ti - 1), e.and_(InLoop_i, x(n, ti, pd))));
      }
      if (do_optimization) implies(e.at(aux, ti), e.at(aux, kE));
    }
    if (node_ptr aux = e.aux_G(n); aux != nullptr) {
      if (i == 0) {
        iff(e.at(aux, ti), e.true_());
      } else {
        iff(e.at(aux, ti), e.and_(e.at(aux, ti - 1), e.or_(e.not_(InLoop_i), x(n, ti, pd))));
      }
      if (do_optimization) implies(e.at(aux, kE), e.at(aux, ti));
    }
    if (has_vars) {
      for (unsigned d = 0; d <= pd; ++d) implies(l_i, e.iff(x(n, kL, d), x(n, ti, d)));
    }
  }
}

// The past part of model time i: each past operator from its value at the
// time before, or on entering the loop from the end state of the copy
// before.
template <class Enc>
void sbmc_unroll_invariant_p_constraints(Enc& e, const std::vector<node_ptr>& subformulas,
                                         unsigned i, unsigned ti, typename Enc::Value InLoop_i,
                                         typename Enc::Value l_i, bool do_optimization) {
  using Value = typename Enc::Value;
  constexpr unsigned kE = sbmc_tableau_E;
  auto x = [&](node_ptr m, unsigned t, unsigned d) { return e.x(m, t, d); };
  auto iff = [&](Value a, Value b) { e.add(e.iff(a, b)); };
  auto implies = [&](Value a, Value b) { e.add(e.implies(a, b)); };
  for (node_ptr n : subformulas) {
    e.check(n);
    if (!sbmc_tableau_is_past(n)) continue;
    const int kind = node_get_type(n);
    e.visit(n, i);
    const unsigned pd = e.past_depth(n);
    node_ptr f = car(n), g = cdr(n);
    // The value of n given the value it builds on at the time before.
    auto step = [&](unsigned d, Value before) -> Value {
      switch (kind) {
        case S:
          return e.or_(x(g, ti, d), e.and_(x(f, ti, d), before));
        case T:
          return e.and_(x(g, ti, d), e.or_(x(f, ti, d), before));
        case H:
          return e.and_(x(f, ti, d), before);
        case O:
          return e.or_(x(f, ti, d), before);
        default:  // Y and Z: the operand's value at the time before
          return before;
      }
    };
    node_ptr source = kind == Y || kind == Z ? f : n;
    for (unsigned d = 0; d <= pd; ++d) {
      Value value;
      if (i == 0) {
        if (kind == Y) {
          value = e.false_();
        } else if (kind == Z) {
          value = e.true_();
        } else {
          value = x(kind == S || kind == T ? g : f, ti, 0);
        }
      } else if (d == 0) {
        value = step(0, x(source, ti - 1, 0));
      } else {
        // Entering the loop, copy d sees the end of copy d - 1 before it.
        value = step(d, e.ite(l_i, x(source, kE, d - 1), x(source, ti - 1, d)));
      }
      e.set_depth(d);
      iff(x(n, ti, d), value);
    }
    if (i > 0) {
      // The last copy stands for all later ones: it sees itself at E.
      e.set_depth(pd);
      iff(x(n, ti, pd), step(pd, e.ite(l_i, x(source, kE, pd), x(source, ti - 1, pd))));
    }
    if (do_optimization && (kind == H || kind == O)) {
      for (unsigned d = 0; d < pd; ++d) {
        e.set_depth(d);
        if (kind == H) {
          implies(InLoop_i, e.implies(x(n, ti, d + 1), x(n, ti, d)));
          implies(InLoop_i, e.implies(x(n, kE, d), x(n, ti, d)));
        } else {
          implies(InLoop_i, e.implies(x(n, ti, d), x(n, ti, d + 1)));
          implies(InLoop_i, e.implies(x(n, ti, d), x(n, kE, d)));
        }
      }
    }
  }
}

#endif
