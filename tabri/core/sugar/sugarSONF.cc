/*
 * Prints a PSL property as SMV text: variable declarations, LTL tableaux or one LTL formula, a
 * specification, and the automata of the PSL parts. psl_print_SONF_internal() drives this. The
 * property may first be negated and normalised, which splits it into a main LTL formula, further
 * LTL formulas and PSL parts linked by new symbols. Sections are printed without module headers,
 * so they belong to the MODULE line before them; the observer module opens its own and must
 * therefore come last.
 */
#include "tabri/core/sugar/sugarSONF.h"

#include <string>
#include <vector>

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/compile/compile_env.h"
#include "korvu/core/compile/symb_table/SymbLayer.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/compile/symb_table/SymbType.h"
#include "korvu/core/compile/symb_table/symb_table.h"
#include "korvu/core/enc/bool/BoolEnc.h"
#include "korvu/core/enc/enc_env.h"
#include "korvu/core/ltl/ltl2smv.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/node/node_kinds.h"
#include "korvu/core/node/printers/MasterPrinter.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/NodeList.h"
#include "korvu/core/utils/StreamMgr.h"
#include "korvu/core/utils/UStringMgr.h"
#include "korvu/core/utils/util.h"
#include "tabri/core/sugar/SugarAutomatonSmv.h"
#include "tabri/core/sugar/SugarAutomaton_private.h"
#include "tabri/core/sugar/sugarKorvu_FMCAD.h"
#include "tabri/core/sugar/sugarLTLRewrite.h"
#include "tabri/core/sugar/sugarNormalize.h"

namespace {

// Key of the environment's counter that numbers the LTL modules, so that tableaux printed one
// after another get different numbers.
const char kLtlModuleCount[] = "sonf_ltl_module_count";

node_ptr without_context(node_ptr f) {
  return f != nullptr && node_get_type(f) == CONTEXT ? cdr(f) : f;
}

// The head of a module node holds its name and the tail its sections; the name must be an atom,
// whose left field is a string.
const char* module_name(node_ptr module) {
  return UStringMgr_get_string_text(reinterpret_cast<string_ptr>(car(car(car(module)))));
}

// The observer of every record with an R-empty symbol latches that symbol;
// all latches clear together once all are set, and one justice constraint
// over all of them replaces the modules' own. Conditions and values are
// Boolean constants: the type checker takes no integers there.
void print_observers(StreamMgr_ptr streams, MasterPrinter_ptr printer,
                     const std::vector<Sugar_Automaton_SMV_ptr>& records, const char* kind) {
  StreamMgr_print_output(streams, "\n\n-- OBSERVERS FOR %s FAIRNESSES", kind);
  StreamMgr_print_output(streams, "\n");
  std::vector<std::string> symbols;
  for (Sugar_Automaton_SMV_ptr r : records) {
    // Records without an automaton or without an R-empty symbol get no latch and do not take part
    // in RFAll.
    if (r == nullptr || r->Rempty_symbol == nullptr) continue;
    char* text = sprint_node(printer, r->Rempty_symbol);
    symbols.emplace_back(text);
    FREE(text);
  }
  for (const std::string& s : symbols)
    StreamMgr_print_output(streams, "\nVAR MR%s : MR__Rempty__(%s, RFAll);\n", s.c_str(),
                           s.c_str());
  // The leading TRUE lets each latch be appended with " & " and keeps the definition valid when
  // there are none. For symbols a and b it reads TRUE & MRa.RF & MRb.RF.
  StreamMgr_print_output(streams, "\nDEFINE RFAll := TRUE ");
  for (const std::string& s : symbols) StreamMgr_print_output(streams, " & MR%s.RF", s.c_str());
  StreamMgr_print_output(streams, ";\n");
  if (symbols.empty()) return;
  // JUSTICE still belongs to the enclosing module; from the MODULE line on, the text describes the
  // latch. In its case the reset stands before the set, so when RFAll holds the latch clears even
  // if its symbol is true in that step.
  for (const char* line :
       {"\nJUSTICE RFAll\n", "\nMODULE MR__Rempty__(__Rempty__i, RFAll)\n", "    VAR\n",
        "      RF : boolean;\n", "    ASSIGN\n", "      init(RF) := __Rempty__i;\n",
        "    next(RF) := case\n", "      RFAll     : FALSE;\n", "    __Rempty__i : TRUE;\n",
        "    TRUE        : RF;\n", "    esac;\n"})
    StreamMgr_print_output(streams, "%s", line);
}

}  // namespace

// Opens MODULE main, to which the sections printed afterwards belong, and declares each atom as a
// Boolean. The set is consumed: it is released here once its list has been walked.
void psl_SONF_print_model_atoms(KorvuEnv_ptr env, Set_t atoms) {
  StreamMgr_ptr streams = node_env_streams(env);
  auto* printer = node_env_wff_printer(env);
  StreamMgr_print_output(streams, "\nMODULE main\n\n");
  StreamMgr_print_output(streams, "--variables for model symbols: \n");
  NodeList_ptr list = Set_Set2List(atoms);
  NODE_LIST_FOREACH(list, it)
  StreamMgr_nprint_output(streams, printer, "VAR %N : boolean;\n", NodeList_get_elem_at(list, it));
  Set_ReleaseSet(atoms);
}

void psl_SONF_print_automata(KorvuEnv_ptr env, lsList records, int observers, const char* kind) {
  StreamMgr_ptr streams = node_env_streams(env);
  auto* printer = node_env_wff_printer(env);
  FILE* out = StreamMgr_get_output_stream(streams);
  const auto list = sugar_items<Sugar_Automaton_SMV_ptr>(records);
  for (Sugar_Automaton_SMV_ptr rec : list) {
    // observers is passed on so that the record's module can be built to match; a record that
    // yields no module is skipped. The latches refer to the symbols of several records, so they
    // are printed once, after the loop.
    node_ptr m = Sugar_Automaton_SMVGetLTLModule(env, rec, observers);
    if (m == nullptr) continue;
    StreamMgr_print_output(streams, "\n-- MODULE for %s property\n", kind);
    psl_SONF_print_module(out, printer, m, 0);
  }
  if (observers == 1 && !list.empty()) print_observers(streams, printer, list, kind);
  // The stream manager and the direct FILE writes share this stream, so one flush covers both.
  fflush(out);
}

void psl_SONF_print_module(FILE* file, MasterPrinter_ptr printer, node_ptr module, int with_name) {
  if (with_name == 1) fprintf(file, "MODULE %s\n", module_name(module));
  // The tail of the module is a list of sections, each with its kind as node type and its content
  // on the left. They are printed in list order.
  for (node_ptr l = cdr(module); l != nullptr; l = cdr(l)) {
    node_ptr section = car(l);
    node_ptr body = car(section);
    switch (node_get_type(section)) {
      case TRANS:
        fprintf(file, "TRANS\n   ");
        print_node(printer, file, body);
        fprintf(file, "\n");
        break;
      case INIT:
        fprintf(file, "INIT\n   ");
        print_node(printer, file, body);
        fprintf(file, "\n");
        break;
      case JUSTICE:
        fprintf(file, "JUSTICE\n   ");
        print_node(printer, file, body);
        fprintf(file, "\n");
        break;
      case DEFINE:
        // An empty list is skipped, since the keyword would otherwise stand alone without a
        // definition.
        if (body == nullptr) break;
        fprintf(file, "DEFINE\n");
        for (node_ptr d = body; d != nullptr; d = cdr(d)) {
          fprintf(file, "   ");
          print_node(printer, file, car(d));
          fprintf(file, ";\n");
        }
        break;
      case VAR:
        if (body == nullptr) break;
        fprintf(file, "VAR\n");
        for (node_ptr d = body; d != nullptr; d = cdr(d)) {
          // A declaration's left child is the name. The declared type is not looked at: each
          // variable is printed as boolean.
          char* name = sprint_node(printer, car(car(d)));
          fprintf(file, "   %s : boolean;\n", name);
          FREE(name);
        }
        break;
      default:
        ErrorMgr_internal_error(nullptr, "psl_SONF_print_module: unexpected section %d",
                                node_get_type(section));
    }
  }
}

// Collects the identifiers as SMV names by walking both children of each node. The returned set is
// the caller's to release.
Set_t psl_SONFextract_atoms(KorvuEnv_ptr env, PslNode_ptr psl) {
  if (psl == nullptr) return Set_MakeEmpty();
  const int k = node_get_type(psl);
  if (k == ATOM || k == ARRAY) return Set_MakeSingleton(PslNode_convert_id(env, psl, PSL2SMV));
  // Constants must stop the walk: the left field of a NUMBER holds an integer, not a node, and
  // must not be followed.
  if (k == NUMBER || k == TRUE || k == FALSE) return Set_MakeEmpty();
  Set_t left = psl_SONFextract_atoms(env, car(psl));
  Set_t right = psl_SONFextract_atoms(env, cdr(psl));
  // The union is kept in left, so right can be released at once.
  left = Set_Union(left, right);
  Set_ReleaseSet(right);
  return left;
}

// Builds the tableau of one formula under a fresh number and appends the module's name node to
// names. A CONTEXT wrapper is stripped first, so the tableau is built from the bare formula.
node_ptr Psl_SONFBuildLTLModule_fmcad(KorvuEnv_ptr env, node_ptr ltl, NodeList_ptr names) {
  const auto k = static_cast<unsigned>(KorvuEnv_next_count(env, kLtlModuleCount));
  auto* st = compile_env_symb_table(env);
  node_ptr module = ltl2smv(st, k, without_context(ltl));
  NodeList_append(names, car(car(module)));
  return module;
}

// Returns 1, with nothing printed on the output stream, for an OBE formula, and 0 once the text is
// complete. negate takes effect only together with normalize.
int psl_print_SONF_internal(KorvuEnv_ptr env, PslNode_ptr psl, int negate, int with_main,
                            int observers, int option, int normalize, int ltl_modules, int addon) {
  StreamMgr_ptr streams = node_env_streams(env);
  auto* printer = node_env_wff_printer(env);
  // A propositional formula is let through even if the OBE test would also accept it.
  if (!PslNode_is_propositional(psl) && PslNode_is_obe(psl)) {
    StreamMgr_print_error(streams, "PSL_CommandPrintSONFSMV_fmcad: formula cannot be OBE\n");
    return 1;
  }
  NodeMgr_ptr nm = node_env_node_mgr(env);
  auto* st = compile_env_symb_table(env);
  PslNode_ptr p = PslNode_remove_forall_replicators(env, psl);
  // Freed however the printing ends: a refusal of a rewriting or of an
  // automaton construction unwinds through here.
  struct Owned {
    normalized_psl_ptr r = nullptr;
    NodeList_ptr names = nullptr;
    lsList records = nullptr;
    ~Owned() {
      if (records != nullptr) lsDestroy(records, nullptr);
      if (names != nullptr) NodeList_destroy(names);
      if (r != nullptr) normalized_psl_destroy(r);
    }
  } owned;
  // A reference, so that assigning r below also hands the result to the guard.
  normalized_psl_ptr& r = owned.r;
  node_ptr spec = nullptr;
  if (normalize != 0) {
    if (negate == 1) {
      // The negation goes below the CONTEXT node, which has to stay outermost: a context c over f
      // becomes c over NOT f.
      p = node_get_type(p) == CONTEXT
              ? psl_new_node(nm, CONTEXT, car(p), psl_new_node(nm, NOT, cdr(p), nullptr))
              : psl_new_node(nm, NOT, p, nullptr);
    }
    // The negation must already be in place here, because the negation normal form pushes it down
    // to the operands before the property is split.
    p = PslNNF(nm, LTL_simplify_and_equal(st, p));
    r = PslNormalize_fmcad(env, p);
    r->ltl = LTL_rewrite_SB00_EH00(st, ltl_pop_globally(nm, r->ltl));
    if (ltl_modules == 0) {
      node_ptr conj = without_context(r->ltl);
      // Without separate LTL modules, the main formula and the further ones are joined into one
      // conjunction, which becomes the specification. A missing main formula is replaced by the
      // first of the others.
      for (node_ptr f : sugar_items<node_ptr>(r->ltls))
        conj = conj == nullptr ? f : NodeMgr_find_node(nm, AND, conj, f);
      spec = LTL_rewrite_SB00_EH00(st, conj);
    }
  } else {
    // Without normalisation the whole property is entered as a PSL part and is left to the
    // automata; spec stays null.
    r = normalized_psl_create();
    normalized_psl_add_psl(r, p);
  }

  // The atoms are taken from p as it stands now, after a possible negation and normalisation.
  if (with_main == 1) psl_SONF_print_model_atoms(env, psl_SONFextract_atoms(env, p));
  StreamMgr_print_output(streams, "--variables for normalization symbols: \n");
  for (node_ptr v : sugar_items<node_ptr>(r->new_symbols))
    StreamMgr_nprint_output(streams, printer, "VAR %N: boolean;\n", v);

  FILE* out = StreamMgr_get_output_stream(streams);
  NodeList_ptr names = owned.names = NodeList_create();
  if (ltl_modules != 0) {
    // The tableaux are built in the model's symbol table, where the
    // normalisation symbols they mention are declared only while they are
    // built.
    struct Symbols {
      SymbTable_ptr st;
      SymbLayer_ptr layer;
      // Removing the layer takes the temporary symbols out of the table at the end of this block,
      // also when a construction unwinds.
      ~Symbols() { SymbTable_remove_layer(st, layer); }
    } symbols{st, SymbTable_create_layer(st, nullptr, SYMB_LAYER_POS_DEFAULT)};
    for (node_ptr v : sugar_items<node_ptr>(r->new_symbols)) {
      // A plain atom is looked up and declared as a DOT with an empty left side. Names that the
      // table already knows are left alone.
      node_ptr name = node_get_type(v) == ATOM ? NodeMgr_find_node(nm, DOT, nullptr, v) : v;
      if (!SymbTable_is_symbol_declared(st, name)) {
        SymbLayer_declare_state_var(symbols.layer, name,
                                    SymbType_copy(SymbTablePkg_boolean_type(env)));
      }
    }
    node_ptr m = Psl_SONFBuildLTLModule_fmcad(env, r->ltl, names);
    StreamMgr_print_output(streams, "\n-- MODULE for LTL structure\n");
    psl_SONF_print_module(out, printer, m, 0);
    // The processed list replaces the old one inside r, so that destroying r later releases the
    // new list and not the one already destroyed.
    lsList merged = ltl_process_properties(nm, r->ltls);
    lsDestroy(r->ltls, nullptr);
    r->ltls = merged;
    for (node_ptr f : sugar_items<node_ptr>(r->ltls)) {
      m = Psl_SONFBuildLTLModule_fmcad(env, LTL_rewrite_SB00_EH00(st, f), names);
      StreamMgr_print_output(streams, "\n-- MODULE for LTL property\n");
      psl_SONF_print_module(out, printer, m, 0);
    }
  }

  auto* enc = enc_env_bool_encoder(env);
  lsList records = owned.records = addon == 1
                                       ? psl_automata_list_fmcad_automata_addon(enc, r->psl, option)
                                       : psl_automata_list_fmcad(enc, r->psl, option);
  if (ltl_modules != 0) {
    // F FALSE fails on every path, so a counterexample is any fair path that the printed modules
    // allow. The properties themselves are carried by those modules.
    StreamMgr_print_output(streams, "\nLTLSPEC F FALSE\n");
  } else if (spec != nullptr) {
    // The negation turns a counterexample into a path that satisfies spec together with the
    // automata's constraints.
    StreamMgr_nprint_output(streams, printer, "\nLTLSPEC \n\t!(%N);\n", spec);
  } else {
    StreamMgr_print_output(streams, "LTLSPEC \n\tF FALSE;\n");
  }
  // Printed last, because the observers may open a new module.
  psl_SONF_print_automata(env, records, observers, "PSL");
  return 0;
}

// Uses the plain automata list. The status is not returned, so a refused OBE formula shows only as
// the message on the error stream.
void psl_print_SONF(KorvuEnv_ptr env, PslNode_ptr psl, int negate, int with_main, int observers,
                    int option, int normalize, int ltl_modules) {
  psl_print_SONF_internal(env, psl, negate, with_main, observers, option, normalize, ltl_modules,
                          0);
}

// Differs from psl_print_SONF() in the final 1, which selects the addon construction of the
// automata list; the steps before it are the same.
void psl_print_SONF_automata_addon(KorvuEnv_ptr env, PslNode_ptr psl, int negate, int with_main,
                                   int observers, int option, int normalize, int ltl_modules) {
  psl_print_SONF_internal(env, psl, negate, with_main, observers, option, normalize, ltl_modules,
                          1);
}
