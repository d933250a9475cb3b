/*
 * Rewrites one PSL property step by step and writes the resulting SMV sections to the
 * environment's output stream. The property is negated on request, put in negation normal form,
 * rewritten until its suffix operators settle and then normalised into a record of an LTL formula,
 * LTL side conditions, PSL parts and new symbols. Rewriting the PSL parts may add to that same
 * record, which fixes the order: first the parts, then the declarations of the symbols, then the
 * LTL sections and last the automata. Both public printers share one routine and differ just in
 * the automaton builder it picks.
 */
#include "tabri/core/sugar/sugarSONF_date07.h"

#include <vector>

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/enc/base/BaseEnc.h"
#include "korvu/core/enc/bool/BoolEnc.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/node/node_kinds.h"
#include "korvu/core/node/printers/MasterPrinter.h"
#include "korvu/core/set/Set.h"
#include "korvu/core/utils/EnvObject.h"
#include "korvu/core/utils/NodeList.h"
#include "korvu/core/utils/StreamMgr.h"
#include "korvu/core/utils/util.h"
#include "tabri/core/sugar/SugarAutomatonSmv.h"
#include "tabri/core/sugar/SugarAutomaton_private.h"
#include "tabri/core/sugar/sugarKorvu_FMCAD.h"
#include "tabri/core/sugar/sugarKorvu_date07.h"
#include "tabri/core/sugar/sugarLTLRewrite.h"
#include "tabri/core/sugar/sugarNormalize.h"
#include "tabri/core/sugar/sugarSONF.h"

namespace {

// The LTL specification: the normalised LTL part with G pulled outward,
// conjoined with the merged side conditions.
node_ptr specification(NodeMgr_ptr nm, SymbTable_ptr st, normalized_psl_ptr r) {
  node_ptr m = ltl_pop_globally(nm, r->ltl);
  // A CONTEXT on top is dropped, since the formula becomes an operand of the conjunctions below. A
  // missing LTL part counts as TRUE, so the side conditions alone remain.
  if (m != nullptr && node_get_type(m) == CONTEXT) m = cdr(m);
  if (m == nullptr) m = NodeMgr_find_node(nm, TRUE, nullptr, nullptr);
  lsList merged = ltl_process_properties(nm, r->ltls);
  for (node_ptr x : sugar_items<node_ptr>(merged)) m = NodeMgr_find_node(nm, AND, x, m);
  lsDestroy(merged, nullptr);
  return LTL_rewrite_SB00_EH00(st, m);
}

}  // namespace

int psl_print_SONF_DATE_internal(BoolEnc_ptr enc, PslNode_ptr psl, int negate, int with_main,
                                 int observers, int option, int addon) {
  KorvuEnv_ptr env = EnvObject_get_environment(ENV_OBJECT(enc));
  StreamMgr_ptr streams = node_env_streams(env);
  auto* printer = node_env_wff_printer(env);
  if (!PslNode_is_propositional(psl) && PslNode_is_obe(psl)) {
    StreamMgr_print_error(streams, "%s: formula cannot be OBE\n", "psl_print_SONF_DATE_internal");
    return 1;
  }
  NodeMgr_ptr nm = node_env_node_mgr(env);
  SymbTable_ptr st = BaseEnc_get_symb_table(BASE_ENC(enc));
  PslNode_ptr p = PslNode_remove_forall_replicators(env, psl);
  if (negate == 1) {
    // The negation goes beneath the CONTEXT: CONTEXT(c, f) turns into CONTEXT(c, !f), and the
    // context stays outermost.
    p = node_get_type(p) == CONTEXT ? psl_new_node(nm, CONTEXT, car(p), Psl_make_not(nm, cdr(p)))
                                    : Psl_make_not(nm, p);
  }
  PslNode_ptr n = PslNNF(nm, LTL_simplify_and_equal(st, p));
  PslNode_ptr s = n;
  char changed = 0;
  do {
    s = PSL_suffix_operators_rewrite_1(env, s, &changed);
  } while (changed != 0);
  // Waits for the loop to settle, so that n is paired with the final rewriting and not with an
  // intermediate one.
  suffix_operator_memoize(env, n, s);
  // Freed however the printing ends: a refusal of a rewriting or of an
  // automaton construction unwinds through here.
  struct Owned {
    normalized_psl_ptr r;
    lsList sonf = nullptr;
    lsList records = nullptr;
    ~Owned() {
      if (records != nullptr) lsDestroy(records, nullptr);
      if (sonf != nullptr) lsDestroy(sonf, nullptr);
      normalized_psl_destroy(r);
    }
  } owned{PslNormalize_fmcad(env, s)};
  normalized_psl_ptr r = owned.r;

  if (with_main == 1) psl_SONF_print_model_atoms(env, psl_SONFextract_atoms_date07(env, s));
  lsList sonf = owned.sonf = lsCreate();
  // Must finish before the VAR lines and specification(): the rewriting is handed r->new_symbols
  // and the extraction r->ltls, and both lists are read further down.
  for (node_ptr f : sugar_items<node_ptr>(r->psl)) {
    do {
      f = PSL_sonf_rewrite_1(env, f, r->new_symbols, &changed);
    } while (changed != 0);
    PSL_sonf_extract_sonf_ltl(env, f, r->ltls, sonf);
  }
  lsDestroy(r->psl, nullptr);
  r->psl = sonf;
  // From here on r holds the list, so the guard has to forget it or it would be destroyed twice.
  owned.sonf = nullptr;
  StreamMgr_print_output(streams, "--variables for normalization symbols: \n");
  for (node_ptr v : sugar_items<node_ptr>(r->new_symbols))
    StreamMgr_nprint_output(streams, printer, "VAR %N: boolean;\n", v);

  node_ptr rest = nullptr, init = nullptr, invar = nullptr, trans = nullptr;
  LTL_extract_invar_trans(nm, specification(nm, st, r), &rest, &init, &invar, &trans);
  if (init != nullptr)
    StreamMgr_nprint_output(streams, printer, "-- Init component\nINIT\n\t%N\n\n", init);
  if (invar != nullptr)
    StreamMgr_nprint_output(streams, printer, "-- Invariant component\nINVAR\n\t%N\n\n", invar);
  if (trans != nullptr) {
    StreamMgr_nprint_output(streams, printer, "-- transition relation component\nTRANS\n\t%N\n\n",
                            trans);
  }
  // The specification is the negation of the formula, so a counterexample is a path that satisfies
  // rest. With nothing left, rest amounts to TRUE, and F FALSE, which no path satisfies, takes the
  // place of !(TRUE).
  if (rest != nullptr) {
    StreamMgr_nprint_output(streams, printer, "LTLSPEC \n\t!(%N);\n\n", rest);
  } else {
    StreamMgr_print_output(streams, "LTLSPEC \n\tF FALSE;\n");
  }

  owned.records = addon == 1 ? psl_automata_list_fmcad_automata_addon(enc, r->psl, option)
                             : psl_automata_list_fmcad(enc, r->psl, option);
  psl_SONF_print_automata(env, owned.records, observers, "SOS");
  return 0;
}

void psl_print_SONF_DATE(BoolEnc_ptr enc, PslNode_ptr psl, int negate, int with_main, int observers,
                         int option) {
  psl_print_SONF_DATE_internal(enc, psl, negate, with_main, observers, option, 0);
}

void psl_print_SONF_DATE_automata_addon(BoolEnc_ptr enc, PslNode_ptr psl, int negate, int with_main,
                                        int observers, int option) {
  psl_print_SONF_DATE_internal(enc, psl, negate, with_main, observers, option, 1);
}
