// The per-time constraints of the incremental SBMC tableau: at each new
// model time the translation variables are defined from the operands at
// that time, from the node itself one step later (future operators) or one
// step earlier and at the end state (past operators); the auxiliary
// variables are updated and the loop state is bound to the chosen time.
#include <algorithm>

#include "korvu/core/bmc/sbmc/sbmcTableauInc.h"
#include "korvu/core/bmc/sbmc/sbmcUtils.h"
#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/enc/base/BaseEnc.h"
#include "korvu/core/enc/be/BeEnc.h"
#include "korvu/core/node/node_kinds.h"
#include "korvu/core/node/printers/MasterPrinter.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/opt/opt.h"
#include "korvu/core/utils/EnvObject.h"
#include "korvu/core/utils/Logger.h"

namespace {

constexpr unsigned kL = 0;
constexpr unsigned kE = 1;

KorvuEnv_ptr env_of(BeEnc_ptr be_enc) {
  return EnvObject_get_environment(ENV_OBJECT(BaseEnc_get_symb_table(BASE_ENC(be_enc))));
}

bool verbose(KorvuEnv_ptr env, int level) {
  return opt_verbose_level_ge(node_env_options(env), level);
}

void log_node(BeEnc_ptr be_enc, node_ptr n, unsigned i) {
  KorvuEnv_ptr env = env_of(be_enc);
  if (!verbose(env, 6)) return;
  Logger_nlog(node_env_logger(env), node_env_wff_printer(env),
              " Translating formula %N at timestep %u\n", n, i);
}

bool is_input_var(BeEnc_ptr be_enc, node_ptr n) {
  return sbmc_tableau_is_variable(n) &&
         SymbTable_is_symbol_input_var(BaseEnc_get_symb_table(BASE_ENC(be_enc)), n);
}

// The operations of one builder call: x(f, t, d) with d clamped to the
// past depth of f, and the constraints appended to one list.
struct Builder {
  BeEnc_ptr enc;
  Be_Manager_ptr be;
  hash_ptr map;
  lsList out;
  const char* shape;  // logged at verbose level 6 and above, with the depth
  unsigned depth = 0;

  unsigned pd(node_ptr n) const {
    return sbmc_node_info_get_past_depth(sbmc_tableau_info(enc, map, n));
  }
  be_ptr x(node_ptr n, unsigned t, unsigned d) const {
    return sbmc_tableau_x(enc, map, n, t, std::min(d, pd(n)));
  }
  be_ptr timed(node_ptr var, unsigned t) const {
    return BeEnc_name_to_timed(enc, var, static_cast<int>(t));
  }
  void add(be_ptr c) const {
    sbmc_tableau_add(enc, out, c, verbose(env_of(enc), 6) ? shape : nullptr, depth);
  }
  void iff(be_ptr a, be_ptr b) const { add(Be_Iff(be, a, b)); }
  void implies(be_ptr a, be_ptr b) const { add(Be_Implies(be, a, b)); }
};

}  // namespace

lsList sbmc_unroll_invariant_f(BeEnc_ptr be_enc, node_ptr ltlspec, unsigned i_model,
                               hash_ptr info_map, be_ptr InLoop_i, be_ptr l_i, be_ptr LastState_i,
                               be_ptr LoopExists, bool opt_do_optimization) {
  KorvuEnv_ptr env = env_of(be_enc);
  if (verbose(env, 2)) {
    Logger_log(node_env_logger(env), "Unrolling k-invariant future stuff at time %u\n", i_model);
  }
  Builder b{be_enc, BeEnc_get_be_manager(be_enc), info_map, lsCreate(), "  constraint"};
  Be_Manager_ptr be = b.be;
  const unsigned ti = sbmc_real_k(static_cast<int>(i_model));
  auto mask = [&](be_ptr v) {
    return Be_And(be, v, Be_Or(be, Be_Not(be, LastState_i), LoopExists));
  };
  for (node_ptr n : sbmc_tableau_subformulas(ltlspec)) {
    sbmc_tableau_check_kind(be_enc, n, b.out, "%s:%d: Something not yet implemented\n");
    log_node(be_enc, n, i_model);
    sbmc_node_info* info = sbmc_tableau_info(be_enc, info_map, n);
    const unsigned pd = b.pd(n);
    const bool has_vars = sbmc_node_info_get_trans_vars(info) != nullptr;
    node_ptr f = car(n), g = cdr(n);
    switch (node_get_type(n)) {
      case ARRAY:
      case ATOM:
      case DOT:
      case BIT:
        if (has_vars) {
          be_ptr value = b.timed(n, ti);
          b.iff(b.x(n, ti, 0), is_input_var(be_enc, n) ? mask(value) : value);
        }
        break;
      case TRUE:
      case FALSE:
        if (has_vars) {
          b.iff(b.x(n, ti, 0), node_get_type(n) == TRUE ? Be_Truth(be) : Be_Falsity(be));
        }
        break;
      case OR:
      case AND:
        if (has_vars) {
          for (unsigned d = 0; d <= pd; ++d) {
            be_ptr l = b.x(f, ti, d), r = b.x(g, ti, d);
            b.iff(b.x(n, ti, d), node_get_type(n) == OR ? Be_Or(be, l, r) : Be_And(be, l, r));
          }
        }
        break;
      case NOT:
        if (has_vars) {
          for (unsigned d = 0; d <= pd; ++d) {
            be_ptr value = Be_Not(be, b.x(f, ti, d));
            b.iff(b.x(n, ti, d), is_input_var(be_enc, f) ? mask(value) : value);
          }
        }
        break;
      case U:
        for (unsigned d = 0; d <= pd; ++d) {
          b.iff(b.x(n, ti, d),
                Be_Or(be, b.x(g, ti, d), Be_And(be, b.x(f, ti, d), b.x(n, ti + 1, d))));
        }
        break;
      case V:
        for (unsigned d = 0; d <= pd; ++d) {
          b.iff(b.x(n, ti, d),
                Be_And(be, b.x(g, ti, d), Be_Or(be, b.x(f, ti, d), b.x(n, ti + 1, d))));
        }
        break;
      case X:
        for (unsigned d = 0; d <= pd; ++d) b.iff(b.x(n, ti, d), b.x(f, ti + 1, d));
        break;
      case G:
        for (unsigned d = 0; d <= pd; ++d) {
          b.iff(b.x(n, ti, d), Be_And(be, b.x(f, ti, d), b.x(n, ti + 1, d)));
        }
        if (opt_do_optimization) {
          b.implies(
              b.x(n, ti, pd),
              b.timed(sbmc_node_info_get_aux_G_node(sbmc_tableau_info(be_enc, info_map, f)), ti));
          for (unsigned d = 0; d < pd; ++d) {
            b.implies(InLoop_i, Be_Implies(be, b.x(n, ti, d), b.x(n, ti, d + 1)));
            b.implies(b.x(n, ti, d), b.x(n, kE, d));
          }
        }
        break;
      case F:
        for (unsigned d = 0; d <= pd; ++d) {
          b.iff(b.x(n, ti, d), Be_Or(be, b.x(f, ti, d), b.x(n, ti + 1, d)));
        }
        if (opt_do_optimization) {
          b.implies(
              b.timed(sbmc_node_info_get_aux_F_node(sbmc_tableau_info(be_enc, info_map, f)), ti),
              b.x(n, ti, pd));
          for (unsigned d = 0; d < pd; ++d) {
            b.implies(InLoop_i, Be_Implies(be, b.x(n, ti, d + 1), b.x(n, ti, d)));
            b.implies(b.x(n, kE, d), b.x(n, ti, d));
          }
        }
        break;
      default:  // past operators: the past part
        break;
    }

    // auxF(n): n held at some loop time up to i; auxG(n): at every one.
    if (node_ptr aux = sbmc_node_info_get_aux_F_node(info); aux != nullptr) {
      if (i_model == 0) {
        b.iff(b.timed(aux, ti), Be_Falsity(be));
      } else {
        b.iff(b.timed(aux, ti),
              Be_Or(be, b.timed(aux, ti - 1), Be_And(be, InLoop_i, b.x(n, ti, pd))));
      }
      if (opt_do_optimization) b.implies(b.timed(aux, ti), b.timed(aux, kE));
    }
    if (node_ptr aux = sbmc_node_info_get_aux_G_node(info); aux != nullptr) {
      if (i_model == 0) {
        b.iff(b.timed(aux, ti), Be_Truth(be));
      } else {
        b.iff(b.timed(aux, ti),
              Be_And(be, b.timed(aux, ti - 1), Be_Or(be, Be_Not(be, InLoop_i), b.x(n, ti, pd))));
      }
      if (opt_do_optimization) b.implies(b.timed(aux, kE), b.timed(aux, ti));
    }
    if (has_vars) {
      for (unsigned d = 0; d <= pd; ++d) {
        b.implies(l_i, Be_Iff(be, b.x(n, kL, d), b.x(n, ti, d)));
      }
    }
  }
  return b.out;
}

lsList sbmc_unroll_invariant_p(BeEnc_ptr be_enc, node_ptr ltlspec, unsigned i_model,
                               hash_ptr info_map, be_ptr InLoop_i, be_ptr l_i,
                               bool opt_do_optimization) {
  KorvuEnv_ptr env = env_of(be_enc);
  if (verbose(env, 2)) {
    Logger_log(node_env_logger(env), "Unrolling k-invariant past stuff at time %u\n", i_model);
  }
  Builder b{be_enc, BeEnc_get_be_manager(be_enc), info_map, lsCreate(),
            "  Adding constraint at depth %u"};
  Be_Manager_ptr be = b.be;
  const unsigned ti = sbmc_real_k(static_cast<int>(i_model));
  for (node_ptr n : sbmc_tableau_subformulas(ltlspec)) {
    sbmc_tableau_check_kind(be_enc, n, b.out, "%s:%d: Something not yet implemented\n");
    if (!sbmc_tableau_is_past(n)) continue;
    const int kind = node_get_type(n);
    log_node(be_enc, n, i_model);
    const unsigned pd = b.pd(n);
    node_ptr f = car(n), g = cdr(n);
    // The value of n given its value at the previous time: the rule of
    // each past operator.
    auto step = [&](unsigned d, be_ptr before) -> be_ptr {
      switch (kind) {
        case S:
          return Be_Or(be, b.x(g, ti, d), Be_And(be, b.x(f, ti, d), before));
        case T:
          return Be_And(be, b.x(g, ti, d), Be_Or(be, b.x(f, ti, d), before));
        case H:
          return Be_And(be, b.x(f, ti, d), before);
        case O:
          return Be_Or(be, b.x(f, ti, d), before);
        default:  // Y and Z: the operand's previous value
          return before;
      }
    };
    const bool previous = kind == Y || kind == Z;
    for (unsigned d = 0; d <= pd; ++d) {
      be_ptr value;
      if (i_model == 0) {
        if (kind == Y) {
          value = Be_Falsity(be);
        } else if (kind == Z) {
          value = Be_Truth(be);
        } else {
          value = b.x(kind == S || kind == T ? g : f, ti, 0);
        }
      } else if (d == 0) {
        value = step(0, b.x(previous ? f : n, ti - 1, 0));
      } else {
        // After the loop the predecessor of the loop time is the end state
        // of the previous copy.
        value = step(
            d, Be_Ite(be, l_i, b.x(previous ? f : n, kE, d - 1), b.x(previous ? f : n, ti - 1, d)));
      }
      b.depth = d;
      b.iff(b.x(n, ti, d), value);
    }
    if (i_model > 0) {
      // The last copy stands for all later ones: its loop-back value is
      // taken at the same depth.
      b.depth = pd;
      b.iff(b.x(n, ti, pd), step(pd, Be_Ite(be, l_i, b.x(previous ? f : n, kE, pd),
                                            b.x(previous ? f : n, ti - 1, pd))));
    }
    if (opt_do_optimization && (kind == H || kind == O)) {
      for (unsigned d = 0; d < pd; ++d) {
        b.depth = d;
        if (kind == H) {
          b.implies(InLoop_i, Be_Implies(be, b.x(n, ti, d + 1), b.x(n, ti, d)));
          b.implies(InLoop_i, Be_Implies(be, b.x(n, kE, d), b.x(n, ti, d)));
        } else {
          b.implies(InLoop_i, Be_Implies(be, b.x(n, ti, d), b.x(n, ti, d + 1)));
          b.implies(InLoop_i, Be_Implies(be, b.x(n, ti, d), b.x(n, kE, d)));
        }
      }
    }
  }
  return b.out;
}

lsList sbmc_unroll_invariant(BeEnc_ptr be_enc, node_ptr ltlspec, int previous_k, int new_k,
                             state_vars_struct_ptr state_vars, array_t* InLoop_array,
                             hash_ptr info_map, be_ptr be_LoopExists, bool opt_do_optimization) {
  lsList result = lsCreate();
  auto append = [&](lsList part) {
    lsGen gen = lsStart(part);
    for (lsGeneric c; lsNext(gen, &c, nullptr) == LS_OK;) lsNewEnd(result, c, nullptr);
    lsFinish(gen);
    lsDestroy(part, nullptr);
  };
  for (int i = std::max(previous_k + 1, 0); i <= new_k; ++i) {
    const int ti = sbmc_real_k(i);
    be_ptr in_loop = array_fetch(be_ptr, InLoop_array, i);
    be_ptr l_i = BeEnc_name_to_timed(be_enc, sbmc_state_vars_get_l_var(state_vars), ti);
    be_ptr last = BeEnc_name_to_timed(be_enc, sbmc_state_vars_get_LastState_var(state_vars), ti);
    const unsigned model_i = static_cast<unsigned>(i);
    append(sbmc_unroll_invariant_f(be_enc, ltlspec, model_i, info_map, in_loop, l_i, last,
                                   be_LoopExists, opt_do_optimization));
    append(sbmc_unroll_invariant_p(be_enc, ltlspec, model_i, info_map, in_loop, l_i,
                                   opt_do_optimization));
  }
  return result;
}
