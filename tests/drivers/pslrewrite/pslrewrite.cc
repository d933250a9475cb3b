// Test driver of the LTL and PSL rewritings: for every PSLSPEC of a model,
// applies one rewriting and prints PSL formulas that are valid exactly when
// the rewriting kept the property's meaning, for the core to check.
//
//   pslrewrite RULE model.smv
//
// RULE is one of sb00, equal, extract (the LTL rewritings of the property
// read as LTL), nnf, normalize, suffix, sonf (the PSL rewritings) and sere
// (the property is a SERE {r}: its normal form r' must match where r does;
// the model declares an atom q the SERE does not use). Per property it
// prints "CHECK <formula>" lines, "VAR <name>" for each fresh variable the
// formulas use, or "REFUSED <property>" when the rewriting refused it (the
// message on the error stream; the driver goes on with the next).
//
// The fresh variables of the normalisation are checked both ways: the
// rewritten formula implies the property for every value of the variables,
// and with each variable bound to the formula it names the two agree. The
// SONF variables are checked in the first way, and the extraction of the
// SONF conjuncts must give back the rewritten formula.
//
// Exit status: 0 when every property was rewritten, 1 when one was refused
// or the model does not read, 2 on a bad command line.
#include <cstdio>
#include <cstring>

#include <set>
#include <string>
#include <vector>

#include "korvu/core/compile/compileFlatten.h"
#include "korvu/core/compile/compilePkg.h"
#include "korvu/core/compile/compile_env.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/node/node_kinds.h"
#include "korvu/core/node/printers/MasterPrinter.h"
#include "korvu/core/opt/opt.h"
#include "korvu/core/parser/parser.h"
#include "korvu/core/parser/psl/pslNode.h"
#include "korvu/core/prob/prob_env.h"
#include "korvu/core/prob/prop/Prop.h"
#include "korvu/core/prob/prop/PropDbAccessor.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/NodeList.h"
#include "korvu/core/utils/StreamMgr.h"
#include "korvu/core/utils/util.h"
#include "tabri/core/sugar/sugarKorvu_date07.h"
#include "tabri/core/sugar/sugarLTLRewrite.h"
#include "tabri/core/sugar/sugarNormalize.h"
#include "tests/drivers/tesk_lib_env.h"

namespace {

struct Printer {
  KorvuEnv_ptr env;
  NodeMgr_ptr nm;

  std::string core_text(node_ptr n) {
    char* s = sprint_node(node_env_wff_printer(env), n);
    std::string t = s;
    MMfree(s);
    return t;
  }

  // A SERE operand stands bare: in parentheses it would be read as a
  // Boolean.
  std::string un(const char* op, node_ptr a) {
    if (a != nullptr && psl_node_is_sere(a)) return std::string(op) + " " + sere(a);
    return std::string(op) + " (" + f(a) + ")";
  }
  std::string bin(node_ptr a, const char* op, node_ptr b) {
    return "((" + f(a) + ") " + op + " (" + f(b) + "))";
  }
  std::string next(const char* op, node_ptr e) {
    node_ptr count = node_get_type(e) == X ? nullptr : psl_node_extended_next_get_when(e);
    if (count == nullptr) return un(op, car(e));
    return std::string(op) + "[" + core_text(count) + "] (" + f(car(e)) + ")";
  }

  // A formula in the PSL syntax the core reads.
  std::string f(node_ptr e) {
    if (e == nullptr) return "TRUE";
    const int k = node_get_type(e);
    node_ptr a = car(e);
    node_ptr b = cdr(e);
    switch (k) {
      case CONTEXT:
        return f(b);
      case NOT:
        return un("!", a);
      case AND:
        return bin(a, "&", b);
      case OR:
        return bin(a, "|", b);
      case IMPLIES:
        return bin(a, "->", b);
      case IFF:
        return bin(a, "<->", b);
      case X:
      case PSL_X:
      case PSL_NEXT:
        return next("next", e);
      case PSL_XBANG:
      case PSL_NEXTBANG:
        return next("next!", e);
      case G:
      case PSL_ALWAYS:
        return un("always", a);
      case F:
      case PSL_EVENTUALLYBANG:
        return un("eventually!", a);
      case PSL_NEVER:
        return un("never", a);
      case U:
      case PSL_UNTILBANG:
        return bin(a, "until!", b);
      case PSL_UNTIL:
      case PSL_W:
        return bin(a, "until", b);
      case PSL_UNTILBANG_:
        return bin(a, "until!_", b);
      case PSL_UNTIL_:
        return bin(a, "until_", b);
      case PSL_BEFOREBANG:
        return bin(a, "before!", b);
      case PSL_BEFORE:
        return bin(a, "before", b);
      case V:
        return "!((!(" + f(a) + ")) until! (!(" + f(b) + ")))";
      case PSL_PIPEMINUSGT:
      case PSL_PIPEEQGT: {
        node_ptr p = psl_node_suffix_expression_get_premise(e);
        node_ptr c = psl_node_suffix_expression_get_consequence(e);
        if (k == PSL_PIPEEQGT) {
          p = psl_node_make_sere_concat(
              nm, p, psl_node_make_sere_propositional(nm, psl_node_make_true(nm)));
        }
        if (psl_node_is_sere(c)) return "(" + sere(p) + " |-> " + sere(c) + "!)";
        return "(" + sere(p) + " (" + f(c) + "))";
      }
      case PSL_DIAMONDMINUSGT:
        return "!(" + sere(psl_node_suffix_expression_get_premise(e)) + " (!(" +
               f(psl_node_suffix_expression_get_consequence(e)) + ")))";
      default:
        if (psl_node_is_sere(e)) return sere(e);
        return "(" + core_text(e) + ")";
    }
  }

  std::string count_text(node_ptr count) {
    if (count == nullptr) return "";
    if (psl_node_is_range(count)) {
      return core_text(psl_node_range_get_low(count)) + ":" +
             core_text(psl_node_range_get_high(count));
    }
    return core_text(count);
  }

  std::string sere(node_ptr e) {
    switch (node_get_type(e)) {
      case PSL_SERE:
        return psl_node_is_sere(car(e)) ? sere(car(e)) : "{" + f(car(e)) + "}";
      case PSL_SERECONCAT:
        return "{" + sere(car(e)) + " ; " + sere(cdr(e)) + "}";
      case PSL_SEREFUSION:
        return "{" + sere(car(e)) + " : " + sere(cdr(e)) + "}";
      case PSL_SERECOMPOUND: {
        node_ptr op = car(e);
        const char* text = node_get_type(op) == PSL_AND ? " && "
                           : node_get_type(op) == AND   ? " & "
                                                        : " | ";
        return "{" + sere(car(op)) + text + sere(cdr(op)) + "}";
      }
      case PSL_SEREREPEATED: {
        node_ptr op = car(e);
        const int k = node_get_type(op);
        const char* text = k == PSL_LBSPLAT     ? "[*"
                           : k == PSL_LBEQ      ? "[="
                           : k == PSL_LBMINUSGT ? "[->"
                                                : "[+";
        std::string operand = car(op) == nullptr ? "" : sere(car(op));
        return "{" + operand + text + count_text(cdr(e)) + "]}";
      }
      default:
        return "{" + f(e) + "}";
    }
  }
};

node_ptr conj(NodeMgr_ptr nm, node_ptr a, node_ptr b) {
  if (a == nullptr) return b;
  if (b == nullptr) return a;
  return NodeMgr_find_node(nm, AND, a, b);
}

node_ptr next_to_x(NodeMgr_ptr nm, node_ptr e) {
  if (e == nullptr || psl_node_is_leaf(e) || psl_node_is_id(e)) return e;
  const int k = node_get_type(e) == NEXT ? X : node_get_type(e);
  return NodeMgr_find_node(nm, k, next_to_x(nm, car(e)), next_to_x(nm, cdr(e)));
}

// !(!a U !b) as a V b: PSL has no release, the LTL rules have.
node_ptr with_releases(NodeMgr_ptr nm, node_ptr e) {
  if (e == nullptr || psl_node_is_leaf(e) || psl_node_is_id(e)) return e;
  auto negated = [](node_ptr x) { return x != nullptr && node_get_type(x) == NOT; };
  if (negated(e) && car(e) != nullptr && node_get_type(car(e)) == U && negated(car(car(e))) &&
      negated(cdr(car(e)))) {
    return NodeMgr_find_node(nm, V, with_releases(nm, car(car(car(e)))),
                             with_releases(nm, car(cdr(car(e)))));
  }
  return NodeMgr_find_node(nm, node_get_type(e), with_releases(nm, car(e)),
                           with_releases(nm, cdr(e)));
}

// !({r} (!c)) as {r} <>-> c, so that a property can state suffix
// conjunctions in the syntax the core reads.
node_ptr with_diamonds(NodeMgr_ptr nm, node_ptr e) {
  if (e == nullptr || psl_node_is_leaf(e) || psl_node_is_id(e)) return e;
  if (node_get_type(e) == NOT && psl_node_is_suffix_implication(car(e))) {
    node_ptr c = psl_node_suffix_expression_get_consequence(car(e));
    if (c != nullptr && node_get_type(c) == NOT) {
      return psl_new_node(
          nm, PSL_DIAMONDMINUSGT,
          psl_new_node(nm, COLON, psl_node_suffix_expression_get_premise(car(e)), car(c)),
          psl_new_node(nm, NOT, nullptr, nullptr));
    }
  }
  return psl_new_node(nm, node_get_type(e), with_diamonds(nm, car(e)), with_diamonds(nm, cdr(e)));
}

struct Rewrite {
  KorvuEnv_ptr env;
  NodeMgr_ptr nm;
  SymbTable_ptr st;
  Printer pr;
  std::vector<std::string> checks;
  std::set<std::string> vars;

  void equivalent(node_ptr in, node_ptr out) {
    checks.push_back("(" + pr.f(in) + ") <-> (" + pr.f(out) + ")");
  }
  void implies(node_ptr a, node_ptr b) {
    checks.push_back("(" + pr.f(a) + ") -> (" + pr.f(b) + ")");
  }
  void declare(lsList symbols) {
    lsGen gen = lsStart(symbols);
    lsGeneric v;
    while (lsNext(gen, &v, nullptr) == LS_OK) vars.insert(pr.core_text(static_cast<node_ptr>(v)));
    lsFinish(gen);
  }
  node_ptr conj_list(lsList l, node_ptr acc, bool bind) {
    lsGen gen = lsStart(l);
    lsGeneric v;
    while (lsNext(gen, &v, nullptr) == LS_OK) {
      node_ptr x = static_cast<node_ptr>(v);
      // G (v -> x) / always (v -> x) becomes G (v <-> x) when binding.
      if (bind) {
        node_ptr body = car(x);
        x = NodeMgr_find_node(nm, node_get_type(x),
                              NodeMgr_find_node(nm, IFF, car(body), cdr(body)), nullptr);
      }
      acc = conj(nm, acc, x);
    }
    lsFinish(gen);
    return acc;
  }

  void run(const char* rule, node_ptr e) {
    if (strcmp(rule, "sere") == 0) {
      node_ptr out = PSL_rewrite_sere(env, e);
      checks.push_back("always ((" + pr.sere(e) + " (q)) <-> (" + pr.sere(out) + " (q)))");
      return;
    }
    if (strcmp(rule, "sb00") == 0 || strcmp(rule, "equal") == 0 || strcmp(rule, "extract") == 0) {
      node_ptr in = with_releases(nm, PslNode_pslltl2ltl(env, e, PSL2SMV));
      node_ptr out;
      if (strcmp(rule, "sb00") == 0) {
        out = LTL_rewrite_SB00_EH00(st, in);
      } else if (strcmp(rule, "equal") == 0) {
        out = LTL_simplify_and_equal(st, in);
      } else {
        node_ptr rest = nullptr, init = nullptr, invar = nullptr, trans = nullptr;
        LTL_extract_invar_trans(nm, in, &rest, &init, &invar, &trans);
        out = conj(nm, rest, init);
        if (invar != nullptr) out = conj(nm, out, NodeMgr_find_node(nm, G, invar, nullptr));
        if (trans != nullptr) {
          out = conj(nm, out, NodeMgr_find_node(nm, G, next_to_x(nm, trans), nullptr));
        }
      }
      equivalent(in, out);
      return;
    }
    if (strcmp(rule, "nnf") == 0) {
      equivalent(e, PslNNF(nm, e));
      return;
    }
    if (strcmp(rule, "suffix") == 0) {
      node_ptr s = PslNNF(nm, e);
      char changed;
      do {
        s = PSL_suffix_operators_rewrite_1(env, s, &changed);
      } while (changed);
      equivalent(e, s);
      return;
    }
    if (strcmp(rule, "normalize") == 0) {
      normalized_psl_ptr r = PslNormalize_fmcad(env, PslNNF(nm, e));
      node_ptr out = conj_list(r->psl, conj_list(r->ltls, r->ltl, false), false);
      node_ptr bound = conj_list(r->psl, conj_list(r->ltls, nullptr, true), true);
      implies(out, e);
      if (bound != nullptr) {
        checks.push_back("(" + pr.f(bound) + ") -> ((" + pr.f(e) + ") <-> (" + pr.f(out) + "))");
      }
      declare(r->new_symbols);
      lsDestroy(r->ltls, nullptr);
      lsDestroy(r->psl, nullptr);
      lsDestroy(r->new_symbols, nullptr);
      FREE(r);
      return;
    }
    if (strcmp(rule, "sonf") == 0) {
      node_ptr s = with_diamonds(nm, e);
      // Freed also when the extraction refuses the formula.
      struct Lists {
        lsList symbols = lsCreate(), ltl = lsCreate(), sonf = lsCreate();
        ~Lists() {
          lsDestroy(symbols, nullptr);
          lsDestroy(ltl, nullptr);
          lsDestroy(sonf, nullptr);
        }
      } lists;
      char changed;
      do {
        s = PSL_sonf_rewrite_1(env, s, lists.symbols, &changed);
      } while (changed);
      implies(s, e);
      PSL_sonf_extract_sonf_ltl(env, s, lists.ltl, lists.sonf);
      equivalent(s, conj_list(lists.sonf, conj_list(lists.ltl, nullptr, false), false));
      declare(lists.symbols);
      return;
    }
  }
};

const char* const kRules[] = {"sb00",      "equal",  "extract", "nnf",
                              "normalize", "suffix", "sonf",    "sere"};

int rewrite_all(KorvuEnv_ptr env, const char* rule) {
  StreamMgr_ptr streams = node_env_streams(env);
  PropDbAccessor_ptr dba = prob_env_prop_db(env);
  NodeMgr_ptr nm = node_env_node_mgr(env);
  SymbTable_ptr st = compile_env_symb_table(env);
  NodeList_ptr props = PropDbAccessor_prepare_prop_list(dba, Prop_Psl);
  int status = 0;
  NODE_LIST_FOREACH(props, iter) {
    Prop_ptr prop = PROP(NodeList_get_elem_at(props, iter));
    Rewrite rw{env, nm, st, Printer{env, nm}, {}, {}};
    const bool ok = ErrorMgr_protect(node_env_error_mgr(env), [&] {
      node_ptr e = Prop_get_expr_core_for_coi(prop);
      if (e != nullptr && node_get_type(e) == CONTEXT) e = cdr(e);
      rw.run(rule, e);
    });
    char* text = Prop_get_text(prop);
    if (!ok) {
      StreamMgr_print_output(streams, "REFUSED %s\n", text);
      status = 1;
    } else {
      for (const std::string& v : rw.vars) StreamMgr_print_output(streams, "VAR %s\n", v.c_str());
      for (const std::string& c : rw.checks) {
        StreamMgr_print_output(streams, "CHECK %s\n", c.c_str());
      }
    }
    MMfree(text);
  }
  NodeList_destroy(props);
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  bool known = false;
  for (const char* r : kRules) known = known || (argc == 3 && strcmp(argv[1], r) == 0);
  if (!known) {
    fputs("usage: pslrewrite sb00|equal|extract|nnf|normalize|suffix|sonf|sere model.smv\n",
          stderr);
    return 2;
  }
  KorvuEnv_ptr env = tesk_lib_env_create();
  set_input_file(node_env_options(env), argv[2]);
  int status = 1;
  const bool ok = ErrorMgr_protect(node_env_error_mgr(env), [&] {
    if (Parser_ReadSMVFromFile(env, argv[2]) != 0) return;
    cmp_struct_set_read_model(Compile_get_state(env));
    if (CompileFlatten_flatten_smv(env, false) != 0) return;
    if (Compile_encode_variables(env, nullptr, false) != 0) return;
    status = rewrite_all(env, argv[1]);
  });
  fflush(stdout);
  tesk_lib_env_destroy(env);
  return ok ? status : 1;
}
