/*
 * Searches for how far the contracts of a refinement can be tightened, prints each result and can
 * write the changed models and scripts that check them. Weakening or strengthening plants Boolean
 * selectors in a formula; with all of them true its meaning is unchanged. The tightening command
 * puts such formulas in temporary subcontracts and a copy of the parent contract, builds
 * obligations from them, gives each obligation its own variables and computes which selector
 * choices are allowed. Each minimal choice is then put back into the formulas. One selector list
 * serves the whole run, so it must outlive the last instantiation.
 */
#include "tesk/core/safety/TeskTightenContractRefinem.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "korvu/core/compile/compileUtil.h"
#include "korvu/core/compile/symb_table/SymbLayer.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/node/node_kind_classes.h"
#include "korvu/core/node/printers/MasterPrinter.h"
#include "korvu/core/node/printers/PrinterWffCore.h"
#include "korvu/core/set/Set.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/Logger.h"
#include "korvu/core/utils/NodeList.h"
#include "korvu/core/utils/StreamMgr.h"
#include "korvu/core/utils/assoc.h"
#include "korvu/core/utils/invalid_code.h"
#include "korvu/core/utils/util.h"
#include "korvu/core/wff/ExprMgr.h"
#include "korvu/core/wff/wff_env.h"
#include "tesk/core/TeskAsync.h"
#include "tesk/core/TeskComponent.h"
#include "tesk/core/TeskContract.h"
#include "tesk/core/TeskMessages.h"
#include "tesk/core/TeskSpec.h"
#include "tesk/core/dumpers/TightenContractRefinemDumper.h"
#include "tesk/core/param/TeskParamUtil.h"
#include "tesk/core/teskInt.h"
#include "tesk/core/teskSat.h"
#include "tesk/core/teskRefinement.h"
#include "tesk/core/utils/TeskNode.h"
#include "tesk/core/utils/TeskSymbTable.h"

namespace {

// Large formulas are rewritten only in part.
constexpr int kMaxParams = 350;

// Weakening and strengthening call each other whenever they pass a negation, so a selector turned
// false moves the whole formula in one direction only: weaker for weaken, stronger for strengthen.
// With all selectors true both results are equivalent to the input.
struct Tightener {
  KorvuEnv_ptr env;
  SymbTable_ptr st;
  // The caller's list, which may still be null before the first selector. When one list serves
  // several formulas, the limit counts their selectors together.
  NodeList_ptr* params;

  node_ptr make(int kind, node_ptr l, node_ptr r = nullptr) {
    return NodeMgr_find_node(node_env_node_mgr(env), kind, l, r);
  }
  node_ptr implies(node_ptr a, node_ptr b) { return make(IMPLIES, a, b); }
  node_ptr neg(node_ptr a) { return make(NOT, a); }
  // The test comes before a node takes its selectors, and a node takes at most two, so the list
  // can end at kMaxParams + 2: with 350 entries an AND still adds two, and from 352 on no selector
  // is added.
  bool full() const { return *params != nullptr && NodeList_get_length(*params) > kMaxParams; }
  node_ptr param() { return TeskParamUtil_create_parameter(st, params); }

  // Turns a -> b into !a | b, and a <-> b into (a -> b) & (b -> a). The equivalence yields each
  // operand twice, once under each polarity, so the two copies get selectors of their own.
  node_ptr unfold(node_ptr f) {
    if (node_get_type(f) == IMPLIES) return make(OR, neg(car(f)), cdr(f));
    return make(AND, implies(car(f), cdr(f)), implies(cdr(f), car(f)));
  }

  // Returns f with parts that can be dropped or relaxed by setting selectors to false. OR and U
  // take no selector themselves, since weakening an operand already weakens them. The cases before
  // the limit test still run when the list is full, which may change the shape of the formula but
  // not its meaning.
  node_ptr weaken(node_ptr f) {
    const int kind = node_get_type(f);
    switch (kind) {
      case IMPLIES:
      case IFF:
        return weaken(unfold(f));
      case OR:
      case U: {
        // Computed in its own statement because C++ does not fix the order in which arguments are
        // evaluated, and that order decides which selectors are created first.
        node_ptr left = weaken(car(f));
        return make(kind, left, weaken(cdr(f)));
      }
      case NOT:
        return neg(strengthen(car(f)));
      default:
        break;
    }
    if (node_kind_is_constant_leaf(kind) || full()) return f;
    switch (kind) {
      case AND: {
        // Each conjunct hangs on its own selector: for a & b, p1 false and p2 true leaves only b,
        // and both false leaves TRUE. The selectors are taken before the operands are rewritten,
        // so the outer ones come first in the list.
        node_ptr p1 = param();
        node_ptr p2 = param();
        node_ptr left = weaken(car(f));
        return make(AND, implies(p1, left), implies(p2, weaken(cdr(f))));
      }
      // A conjunct a & b beside the release, true with the release's own
      // selector, would be stronger than a V b: the release is guarded
      // as a whole instead.
      case V:
      case G:
      case F: {
        node_ptr p = param();
        if (kind == V) {
          node_ptr a = weaken(car(f));
          return implies(p, make(V, a, weaken(cdr(f))));
        }
        // p false makes the whole formula TRUE; p true keeps the operator and leaves any
        // relaxation to the selectors inside its operand.
        return implies(p, make(kind, weaken(car(f))));
      }
      case LT:
      case GT: {
        // A strict comparison has three levels. For x < 5, p1 true gives x < 5, p1 false with p2
        // true gives x <= 5, and both false gives TRUE.
        node_ptr p1 = param();
        node_ptr p2 = param();
        return make(AND, implies(p2, make(kind == LT ? LE : GE, car(f), cdr(f))), implies(p1, f));
      }
      default:
        // Any other kind, such as a port or an equality, is kept or dropped as a whole.
        return implies(param(), f);
    }
  }

  // The dual of weaken: a false selector replaces a part by something that implies it. AND and V
  // leave the work to their operands, as both get stronger when an operand does.
  node_ptr strengthen(node_ptr f) {
    const int kind = node_get_type(f);
    switch (kind) {
      case IMPLIES:
      case IFF:
        return strengthen(unfold(f));
      case AND:
      case V: {
        node_ptr left = strengthen(car(f));
        return make(kind, left, strengthen(cdr(f)));
      }
      case NOT:
        return neg(weaken(car(f)));
      case G:
        // G a is handled as !F !a, so it reaches the F case of weaken under a negation. The result
        // amounts to p & G a', where a' is the strengthened operand: a true selector keeps it and
        // a false one gives FALSE.
        return strengthen(neg(make(F, neg(car(f)))));
      default:
        break;
    }
    if (node_kind_is_constant_leaf(kind) || full()) return f;
    switch (kind) {
      case OR: {
        // For a | b, p1 false demands a, p2 false demands b, and both false demand a & b; the last
        // implication gives the plain disjunction when both are true. Each operand appears twice
        // in the result, so it is rewritten once and reused, or its two copies would get different
        // selectors.
        node_ptr p1 = param();
        node_ptr p2 = param();
        node_ptr a = strengthen(car(f));
        node_ptr b = strengthen(cdr(f));
        return make(AND, make(AND, implies(neg(p1), a), implies(neg(p2), b)),
                    implies(make(AND, p1, p2), make(OR, a, b)));
      }
      case U: {
        // p false replaces a U b by b alone, which already satisfies the until at the current
        // step.
        node_ptr p = param();
        node_ptr a = strengthen(car(f));
        node_ptr b = strengthen(cdr(f));
        return make(AND, implies(neg(p), b), implies(p, make(U, a, b)));
      }
      case F: {
        // p false asks for a now instead of at some later point, which is stronger because F a
        // holds as soon as a does.
        node_ptr p = param();
        node_ptr a = strengthen(car(f));
        return make(AND, implies(neg(p), a), implies(p, make(F, a)));
      }
      case LE:
      case GE: {
        // For x <= 5, p1 false asks for x < 5 and p2 false for x = 5. Both false is a
        // contradiction, the strongest result there is.
        node_ptr p1 = param();
        node_ptr p2 = param();
        return make(AND,
                    make(AND, implies(neg(p1), make(kind == LE ? LT : GT, car(f), cdr(f))),
                         implies(neg(p2), make(EQUAL, car(f), cdr(f)))),
                    implies(make(AND, p1, p2), f));
      }
      // Dropping the formula (a selector that reads !p -> f) would weaken
      // it, and a weakened part under a negation would strengthen what
      // fweaken builds: the selector can only make it FALSE.
      default:
        return make(AND, implies(neg(param()), ExprMgr_false(wff_env_expr_mgr(env))), f);
    }
  }
};

// One member of the refinement, with its tightened formula (the weakened
// guarantee or the strengthened assumption) and the temporary subcontract
// the obligations are built from.
struct Member {
  node_ptr reference;  // instance.contract
  node_ptr contract_name;
  TeskComponent_ptr type;
  // Under the instance's names, with the selectors but without stuttering. This is the formula
  // that is instantiated and printed.
  node_ptr tightened;
  // Not freed by the struct, which is copied into a vector: whoever holds the members destroys it.
  TeskContract_ptr temporary;
};

// Only the two known modes get past this call, so later code can test for one mode and let the
// else branch stand for the other.
const char* approach_text(int mode) {
  if (mode == TESK_TIGHTEN_TOP_DOWN) return "Top-down";
  if (mode == TESK_TIGHTEN_BOTTOM_UP) return "Bottom-up";
  UTIL_REACHED_INVALID_CODE();
}

TeskComponent_ptr member_type(TeskSpec_ptr spec, TeskComponent_ptr component, node_ptr instance) {
  KorvuEnv_ptr env = node_env_of(spec);
  node_ptr type_name = TeskComponent_get_sub_type_name(component, instance);
  if (type_name == nullptr) {
    Tesk_warning_or_error_message(env, 0, "Error: sub component not defined: %N\n", instance);
  }
  TeskComponent_ptr type = TeskSpec_get_subsubcomponent_by_symbol(spec, component, instance);
  if (type == nullptr) {
    Tesk_warning_or_error_message(env, 0, "Error: component type not defined: %N\n", type_name);
  }
  return type;
}

// Names are compared whole and never entered, so a selector counts only where it stands by itself
// and not as part of a dotted name.
bool has_param(node_ptr f, NodeList_ptr params) {
  if (f == nullptr || node_is_leaf(f)) return false;
  if (NodeList_belongs_to(params, f)) return true;
  if (node_get_type(f) == ATOM || node_get_type(f) == DOT) return false;
  return has_param(car(f), params) || has_param(cdr(f), params);
}

// A formula of a subcontract as the parent sees it: stuttered when asked
// and the parent is asynchronous, its names under the instance. The
// selectors PARAMS of a tightened formula, the parent's own names, only
// guard parts of it that the stuttering rewrites as a whole: the parts
// free of them are lifted one by one.
node_ptr lifted(TeskSpec_ptr spec, TeskComponent_ptr parent, TeskComponent_ptr type,
                node_ptr instance, node_ptr formula, NodeList_ptr params, bool stuttered) {
  if (params != nullptr && has_param(formula, params)) {
    if (NodeList_belongs_to(params, formula)) return formula;
    // For (p1 -> a) & (p2 -> b) the walk rebuilds the AND and both implications, returns p1 and p2
    // untouched, and hands a and b, which hold no selector, to the steps below. Prefixing p1 would
    // turn the parent's name into one of the instance.
    return NodeMgr_find_node(node_env_node_mgr(node_env_of(spec)), node_get_type(formula),
                             lifted(spec, parent, type, instance, car(formula), params, stuttered),
                             lifted(spec, parent, type, instance, cdr(formula), params, stuttered));
  }
  if (stuttered && TeskComponent_is_async(parent)) {
    formula = TeskAsync_rewrite_with_stuttering(type, formula);
  }
  return TeskComponent_prefix_comp_vars(formula, type, instance,
                                        TeskComponent_get_symb_table(parent));
}

void log_stuttered(KorvuEnv_ptr env, TeskComponent_ptr parent, const char* what, node_ptr f) {
  if (!TeskComponent_is_async(parent) || !opt_verbose_level_ge(node_env_options(env), 3)) return;
  Logger_ptr logger = tesk_logger(env);
  Logger_log(logger, "%s: ", "weaken_strengthen_contracts");
  Logger_nlog(logger, node_env_wff_printer(env), what, f);
}

// Builds one Member for each instance.contract pair that refines the contract. Bottom-up
// strengthens the assumption and keeps the guarantee, top-down weakens the guarantee and keeps the
// assumption; either change can only make the obligations harder to meet. The members share the
// list in t, so in a large refinement the earlier ones use up the selectors first.
std::vector<Member> tightened_members(TeskSpec_ptr spec, TeskComponent_ptr parent,
                                      TeskContract_ptr contract, int mode, Tightener& t) {
  KorvuEnv_ptr env = node_env_of(spec);
  std::vector<Member> members;
  try {
    for (node_ptr reference :
         tesk_set_members(TeskComponent_get_contract_refinement(parent, contract))) {
      node_ptr instance = TeskNode_pop_context(env, reference);
      node_ptr name = TeskNode_uncontextualize_symbol(env, reference);
      TeskComponent_ptr type = member_type(spec, parent, instance);
      TeskContract_ptr sub = TeskComponent_get_contract(type, name);
      // The selectors guard the subcontract's own formula, which an
      // asynchronous parent stutters only once it is tightened: the
      // printed formula is then the one the obligations hold, without the
      // stutter variable.
      const bool bottom_up = mode == TESK_TIGHTEN_BOTTOM_UP;
      node_ptr kept =
          bottom_up ? TeskContract_get_guarantee(sub) : TeskContract_get_assumption(sub);
      // Has to run before lifted is given the list: selectors missing from it would be taken for
      // names of the subcomponent and prefixed.
      node_ptr own = bottom_up ? t.strengthen(TeskContract_get_assumption(sub))
                               : t.weaken(TeskContract_get_guarantee(sub));
      kept = lifted(spec, parent, type, instance, kept, nullptr, true);
      node_ptr tightened = lifted(spec, parent, type, instance, own, *t.params, false);
      // Holds the same selectors as the unstuttered version, so a choice found on the obligations
      // can be applied to the formula that is printed.
      node_ptr stuttered = lifted(spec, parent, type, instance, own, *t.params, true);
      log_stuttered(env, parent, "Stuttered A->G:\n%N\n", bottom_up ? kept : stuttered);
      log_stuttered(env, parent, "Stuttered A:\n%N\n", bottom_up ? stuttered : kept);
      TeskContract_ptr temporary = TeskContract_create(env);
      TeskContract_set_id(temporary, reference);
      if (bottom_up) {
        TeskContract_set_assumption(temporary, stuttered);
        // In the form G | !A the guarantee binds only while the assumption holds. As the
        // assumption here is the strengthened one, making it stronger also makes this guarantee
        // weaker.
        TeskContract_set_guarantee(temporary, t.make(OR, kept, t.neg(stuttered)));
      } else {
        TeskContract_set_assumption(temporary, kept);
        TeskContract_set_guarantee(temporary, t.make(OR, stuttered, t.neg(kept)));
      }
      members.push_back({reference, name, type, tightened, temporary});
    }
  } catch (...) {
    // The caller's vector is still empty when an exception leaves this function, so its cleanup
    // would not find the temporaries made so far.
    for (Member& m : members) TeskContract_destroy(m.temporary);
    throw;
  }
  return members;
}

// Per obligation, every variable of the refinement's table to a fresh name
// of its own, so that the obligations do not constrain each other.
hash_ptr fresh_copies(KorvuEnv_ptr env, SymbTable_ptr st) {
  hash_ptr table = new_assoc();
  MasterPrinter_ptr printer = node_env_wff_printer(env);
  NodeList_ptr layers = SymbTable_get_layers(st);
  NODE_LIST_FOREACH(layers, l) {
    SymbLayer_ptr layer = SYMB_LAYER(NodeList_get_elem_at(layers, l));
    SymbLayerIter iter;
    for (SymbLayer_gen_iter(layer, &iter, STT_VAR); !SymbLayer_iter_is_end(layer, &iter);
         SymbLayer_iter_next(layer, &iter)) {
      node_ptr var =
          TeskNode_remove_nil_context_from_expr(env, SymbLayer_iter_get_symbol(layer, &iter));
      char* printed = sprint_node(printer, var);
      // The key has no nil context, which is the form the renaming looks up. A key in another form
      // would leave the variable shared between obligations.
      insert_assoc(table, var, SymbTable_get_fresh_symbol_name(st, printed));
      FREE(printed);
    }
  }
  return table;
}

// The defines of the refinement's table, by name, to their bodies over the
// ports. An obligation's copies of the variables would leave a define
// reading the variables it was declared over, shared by every obligation
// and tied to none: its body is put in its place before the renaming.
hash_ptr define_bodies(KorvuEnv_ptr env, SymbTable_ptr st) {
  hash_ptr table = new_assoc();
  SymbTableIter iter;
  for (SymbTable_gen_iter(st, &iter, STT_DEFINE); !SymbTable_iter_is_end(st, &iter);
       SymbTable_iter_next(st, &iter)) {
    node_ptr define = SymbTable_iter_get_symbol(st, &iter);
    insert_assoc(
        table, TeskNode_remove_nil_context_from_expr(env, define),
        TeskNode_remove_nil_context_from_expr(env, SymbTable_get_define_flatten_body(st, define)));
  }
  return table;
}

// Obligations share subterms (a connection read by several formulas, nested
// max and min repeating an operand): each node is expanded once, or the walk
// follows every path through the shared nodes.
node_ptr expand_defines(KorvuEnv_ptr env, node_ptr f, hash_ptr defines,
                        std::unordered_map<node_ptr, node_ptr>& done) {
  if (f == nullptr || node_is_leaf(f)) return f;
  auto found = done.find(f);
  if (found != done.end()) return found->second;
  node_ptr out = f;
  if (Node_is_symbol(f)) {
    auto* body =
        static_cast<node_ptr>(find_assoc(defines, TeskNode_remove_nil_context_from_expr(env, f)));
    // A body can name further defines, so it is expanded in turn. The name is looked up whole,
    // before the walk could split a dotted one.
    if (body != nullptr) out = expand_defines(env, body, defines, done);
  } else {
    node_ptr left = expand_defines(env, car(f), defines, done);
    out = NodeMgr_find_node(node_env_node_mgr(env), node_get_type(f), left,
                            expand_defines(env, cdr(f), defines, done));
  }
  done.emplace(f, out);
  return out;
}

node_ptr expand_defines(KorvuEnv_ptr env, node_ptr f, hash_ptr defines) {
  // The results hold for one table of defines only, so each outer call starts with an empty memo.
  std::unordered_map<node_ptr, node_ptr> done;
  return expand_defines(env, f, defines, done);
}

// Compares the printed names as sets, so order and repeats do not count: p1, p2 equals p2, p1.
bool same_names(KorvuEnv_ptr env, NodeList_ptr a, NodeList_ptr b) {
  auto names = [&](NodeList_ptr list) {
    std::set<std::string> out;
    MasterPrinter_ptr printer = node_env_wff_printer(env);
    NODE_LIST_FOREACH(list, it) {
      char* text = sprint_node(printer, NodeList_get_elem_at(list, it));
      out.insert(text);
      FREE(text);
    }
    return out;
  };
  return names(a) == names(b);
}

bool is_stutter(KorvuEnv_ptr env, node_ptr n) {
  if (n == nullptr || !Node_is_symbol(n)) return false;
  char* text = sprint_node(node_env_wff_printer(env), n);
  // Takes the part after the last dot, so stutter and a.b.stutter match while a.nostutter does
  // not. The text is freed after the comparison because dot points into it.
  const char* dot = strrchr(text, '.');
  const bool stutter = strcmp(dot == nullptr ? text : dot + 1, "stutter") == 0;
  FREE(text);
  return stutter;
}

bool is_not_stutter(KorvuEnv_ptr env, node_ptr n) {
  return n != nullptr && node_get_type(n) == NOT && is_stutter(env, car(n));
}

// The instantiated formula, TRUE when nothing of it remains.
node_ptr instantiated(KorvuEnv_ptr env, node_ptr formula, NodeList_ptr chosen, NodeList_ptr all,
                      SymbTable_ptr st) {
  node_ptr kept = TeskParamUtil_instantiate_parameters(env, formula, chosen, all, st);
  return kept == nullptr ? ExprMgr_true(wff_env_expr_mgr(env)) : kept;
}

}  // namespace

// Entry point for a single formula. The caller keeps the selector list, which is needed later to
// instantiate the result.
node_ptr fweaken(KorvuEnv_ptr env, SymbTable_ptr st, node_ptr formula, NodeList_ptr* params) {
  Tightener t{env, st, params};
  return t.weaken(formula);
}

node_ptr fstrengthen(KorvuEnv_ptr env, SymbTable_ptr st, node_ptr formula, NodeList_ptr* params) {
  Tightener t{env, st, params};
  return t.strengthen(formula);
}

// Gives the implementation obligation first, then one environment obligation for each subcontract
// whose assumption is not TRUE. Three subcontracts, one of them assuming TRUE, give 1 + 2 = 3
// entries; an empty list gives none. The caller destroys the returned list.
Olist_ptr construct_POs(KorvuEnv_ptr env, TeskSpec_ptr spec, TeskComponent_ptr component,
                        TeskContract_ptr contract, Olist_ptr subcontracts) {
  ExprMgr_ptr exprs = wff_env_expr_mgr(env);
  Olist_ptr obligations = Olist_create();
  if (Olist_is_empty(subcontracts)) return obligations;
  Olist_append(obligations, TeskRefinement_build_PO_implementation(spec, component, contract,
                                                                   nullptr, subcontracts));
  OLIST_FOREACH(subcontracts, it) {
    auto* sub = TESK_CONTRACT(Oiter_element(it));
    // A subcontract that assumes nothing needs no environment.
    node_ptr assumption = TeskContract_get_assumption(sub);
    if (ExprMgr_is_true(exprs, assumption)) continue;
    Olist_append(obligations, TeskRefinement_build_PO_environment(spec, component, contract, sub,
                                                                  nullptr, subcontracts));
  }
  return obligations;
}

// Finds the other contracts of the component whose refinement uses at least one of the same
// instance.contract pairs, since tightening such a subcontract affects their proofs too. The
// result holds the specification's own contracts: the caller frees the list, not its elements.
Olist_ptr get_contracts_with_share_sub_contracts(TeskSpec_ptr spec, TeskContract_ptr contract,
                                                 TeskComponent_ptr component) {
  KorvuEnv_ptr env = node_env_of(spec);
  Olist_ptr result = Olist_create();
  Olist_ptr contracts = TeskComponent_get_contract_list(component);
  if (Olist_get_size(contracts) <= 1) return result;
  std::vector<node_ptr> own =
      tesk_set_members(TeskComponent_get_contract_refinement(component, contract));
  std::set<node_ptr> seen;
  OLIST_FOREACH(contracts, it) {
    auto* other = TESK_CONTRACT(Oiter_element(it));
    node_ptr name = TeskContract_get_id(other);
    if (sym_names_are_equal(env, name, TeskContract_get_id(contract)) || !seen.insert(name).second)
      continue;
    Set_t refiners = TeskComponent_get_contract_refinement(component, other);
    if (refiners == nullptr) continue;
    bool shares = false;
    for (node_ptr m : tesk_set_members(refiners)) {
      for (node_ptr o : own) shares = shares || sym_names_are_equal(env, m, o);
    }
    if (shares) Olist_append(result, other);
  }
  return result;
}

namespace {

void write_tightened_spec(KorvuEnv_ptr env, TeskSpec_ptr spec, const std::string& name) {
  FILE* out = fopen(name.c_str(), "w");
  if (out == nullptr) {
    Tesk_warning_or_error_message(env, 0, "Error: cannot write the tightened model '%s': %s\n",
                                  name.c_str(), strerror(errno));
  }
  TeskSpec_print(spec, out);
  // Buffered output may fail only when it is flushed, so the result of closing is tested as well.
  if (fclose(out) != 0) {
    Tesk_warning_or_error_message(env, 0, "Error: cannot write the tightened model '%s': %s\n",
                                  name.c_str(), strerror(errno));
  }
}

}  // namespace

// Returns 0 also when there is nothing to tighten or no choice of selectors is found. The
// contracts of spec keep their formulas: the tightened ones go to the dumper and, when
// tightened_prefix is given, into copies of spec written as the prefix, a number and ".kyv".
int TeskTightenContractRefinem_tighten_contract(TeskSpec_ptr spec, TeskContract_ptr contract,
                                                TeskComponent_ptr component, int mode, bool shared,
                                                TightenContractRefinemDumper_ptr dumper,
                                                const char* tightened_prefix) {
  KorvuEnv_ptr env = node_env_of(spec);
  StreamMgr_ptr streams = node_env_streams(env);
  MasterPrinter_ptr printer = node_env_wff_printer(env);
  ExprMgr_ptr exprs = wff_env_expr_mgr(env);
  const char* approach = approach_text(mode);
  const bool async = TeskComponent_is_async(component);
  StreamMgr_reset_indent_size(streams);
  NodeList_ptr params = NodeList_create();
  Tightener t{env, TeskComponent_get_symb_table(component), &params};
  std::vector<Member> members;
  TeskContract_ptr parent = nullptr;
  Olist_ptr shared_lists = Olist_create();  // the lists of the sharing contracts
  Olist_ptr obligations = nullptr;
  SymbTable_ptr refinement_st = nullptr;
  SymbTable_ptr st = nullptr;
  Olist_ptr maps = Olist_create();
  // Runs once on each way out: the early return, the exception path and the normal end. It
  // captures by reference and tests for null, so it can run at any stage of the construction.
  auto cleanup = [&] {
    for (Member& m : members) TeskContract_destroy(m.temporary);
    if (parent != nullptr) TeskContract_destroy(parent);
    OLIST_FOREACH(shared_lists, it) {
      auto* list = static_cast<Olist_ptr>(Oiter_element(it));
      OLIST_FOREACH(list, c) {
        auto* sub = TESK_CONTRACT(Oiter_element(c));
        bool temporary = false;
        // The first list holds only the temporaries, while later ones mix them with subcontracts
        // made for the sharing contracts. The temporaries belong to members, so destroying them
        // here as well would free them twice.
        for (Member& m : members) temporary = temporary || m.temporary == sub;
        if (!temporary) TeskContract_destroy(sub);
      }
      Olist_destroy(list);
    }
    Olist_destroy(shared_lists);
    if (obligations != nullptr) Olist_destroy(obligations);
    OLIST_FOREACH(maps, it) free_assoc(static_cast<hash_ptr>(Oiter_element(it)));
    Olist_destroy(maps);
    if (st != nullptr) SymbTable_destroy(st);
    if (refinement_st != nullptr) TeskSymbTable_destroy(refinement_st);
    NodeList_destroy(params);
  };
  try {
    members = tightened_members(spec, component, contract, mode, t);
    // The parent contract takes part too, through a copy: top-down weakens its assumption and
    // bottom-up strengthens its guarantee. Less to rely on, or more to prove, again makes the
    // obligations harder.
    parent = TeskContract_copy(contract);
    if (mode == TESK_TIGHTEN_BOTTOM_UP) {
      TeskContract_set_guarantee(parent, t.strengthen(TeskContract_get_guarantee(contract)));
    } else {
      TeskContract_set_assumption(parent, t.weaken(TeskContract_get_assumption(contract)));
    }
    node_ptr contract_name = TeskContract_get_id(contract);
    node_ptr component_name = TeskComponent_get_name(component);
    // An empty list means that every formula looked at was a constant, such as a guarantee that is
    // just TRUE.
    if (NodeList_get_length(params) == 0) {
      StreamMgr_nprint_output(
          streams, printer,
          "\nThere is nothing to tighten for the contract refinement of '%N' defined in '%N'\n",
          contract_name, component_name);
      // The refinement as it stands is the tightened one: the scripts
      // check it all the same.
      if (tightened_prefix != nullptr)
        write_tightened_spec(env, spec, std::string(tightened_prefix) + "1.kyv");
      cleanup();
      return 0;
    }
    StreamMgr_nprint_output(streams, printer,
                            "\n%s tightening contract refinement of '%N' defined in component "
                            "'%N'\n\n",
                            approach, contract_name, component_name);
    Olist_ptr temporaries = Olist_create();
    for (Member& m : members) Olist_append(temporaries, m.temporary);
    Olist_append(shared_lists, temporaries);
    obligations = construct_POs(env, spec, component, parent, temporaries);
    if (shared) {
      // The sharing contracts keep their own formulas, but their obligations join the same list.
      Olist_ptr others = get_contracts_with_share_sub_contracts(spec, contract, component);
      OLIST_FOREACH(others, it) {
        auto* other = TESK_CONTRACT(Oiter_element(it));
        Olist_ptr list = TeskRefinement_get_subcontracts_contextualized(spec, component, other);
        Olist_ptr subs = Olist_create();
        OLIST_FOREACH(list, c) {
          auto* sub = TESK_CONTRACT(Oiter_element(c));
          TeskContract_ptr kept = sub;
          // A shared member is recognised by its instance.contract name, and its temporary brings
          // the selectors into this contract's obligations. The plain subcontract it replaces is
          // destroyed at once, since no list will hold it any more.
          for (Member& m : members) {
            if (sym_names_are_equal(env, m.reference, TeskContract_get_id(sub))) kept = m.temporary;
          }
          if (kept != sub) TeskContract_destroy(sub);
          Olist_append(subs, kept);
        }
        Olist_destroy(list);
        Olist_append(shared_lists, subs);
        Olist_ptr more = construct_POs(env, spec, component, other, subs);
        OLIST_FOREACH(more, o) Olist_append(obligations, Oiter_element(o));
        Olist_destroy(more);
      }
      Olist_destroy(others);
    }
    refinement_st = Tesk_Refinement_compute_symb_table(component);
    hash_ptr defines = define_bodies(env, refinement_st);
    node_ptr validity = nullptr;
    OLIST_FOREACH(obligations, it) {
      auto* obligation = static_cast<node_ptr>(Oiter_element(it));
      // A constant obligation has no variables, so it needs no copies and adds no map.
      if (!ExprMgr_is_true(exprs, obligation) && !ExprMgr_is_false(exprs, obligation)) {
        hash_ptr map = fresh_copies(env, refinement_st);
        // Kept because the declaration of the copies after the loop needs every map, and so that
        // cleanup can free them.
        Olist_append(maps, map);
        obligation = rename_formula_with_fresh_symbols_rec(
            env, expand_defines(env, obligation, defines), map);
      }
      node_ptr negated = t.neg(obligation);
      validity = validity == nullptr ? negated : t.make(AND, validity, negated);
    }
    free_assoc(defines);
    st = TeskParamUtil_declare_params_and_fresh_vars(env, refinement_st, params, maps);
    node_ptr region = nullptr;
    {
      const TeskCheckSubject subject(component);
      region = TeskParamUtil_compute_param_region(env, spec, validity, params, st);
    }
    StreamMgr_reset_indent_size(streams);
    TightenContractRefinemDumper_print_input_contract(dumper, contract_name, component_name,
                                                      approach);
    // A constant region has no selector to choose: TRUE keeps every
    // selector, FALSE (the refinement fails as it stands) has no solution.
    std::vector<NodeList_ptr> solutions;
    if (ExprMgr_is_true(exprs, region)) {
      solutions.push_back(NodeList_copy(params));
    } else if (!ExprMgr_is_false(exprs, region)) {
      Set_t sets =
          TeskParamUtil_generate_minimal_params_set(env, region, SymbTable_copy(st, nullptr));
      for (node_ptr set : tesk_set_members(sets)) {
        // A null list is replaced by an empty one, which chooses no selector at all.
        NodeList_ptr chosen = nullptr;
        TeskParamUtil_min_params_formula_to_list(env, set, &chosen);
        solutions.push_back(chosen == nullptr ? NodeList_create() : chosen);
      }
      Set_ReleaseSet(sets);
    }
    std::vector<NodeList_ptr> handled;
    // Declared outside the loop so that the handler below can destroy a copy that an exception
    // left behind.
    TeskSpec_ptr tightened = nullptr;
    int written = 0;
    try {
      for (NodeList_ptr chosen : solutions) {
        bool seen = false;
        for (NodeList_ptr h : handled) seen = seen || same_names(env, h, chosen);
        // This vector only borrows the lists; solutions owns them. A repeated choice is skipped
        // before a number is used, so the written files are numbered without gaps.
        handled.push_back(chosen);
        if (seen) continue;
        // The specification with this result, for the scripts that check
        // the tightened refinement.
        if (tightened_prefix != nullptr) tightened = TeskSpec_copy(spec);
        // Puts f into the copied specification. The owner is looked up by name because the
        // component and the member types at hand belong to the original. Without a prefix there is
        // no copy and the call does nothing.
        auto tighten = [&](node_ptr type_name, node_ptr name, bool assumption, node_ptr f) {
          if (tightened == nullptr) return;
          TeskComponent_ptr owner = TeskSpec_get_component(tightened, type_name);
          TeskContract_ptr c = owner != nullptr ? TeskComponent_get_contract(owner, name) : nullptr;
          if (c == nullptr) {
            ErrorMgr_internal_error(node_env_error_mgr(env),
                                    "a tightened contract missing from the copied specification");
          }
          if (assumption) {
            TeskContract_set_assumption(c, f);
          } else {
            TeskContract_set_guarantee(c, f);
          }
        };
        TightenContractRefinemDumper_start_tighten_contracts(dumper);
        node_ptr formula =
            instantiated(env,
                         mode == TESK_TIGHTEN_BOTTOM_UP ? TeskContract_get_guarantee(parent)
                                                        : TeskContract_get_assumption(parent),
                         chosen, params, st);
        if (async) formula = remove_internal_symbols(env, formula);
        formula = PrinterWffCore_choices_as_calls(node_env_node_mgr(env),
                                                  ExprMgr_simplify(exprs, st, formula));
        TightenContractRefinemDumper_print_tighten_contract(dumper, contract_name, nullptr, formula,
                                                            false, mode == TESK_TIGHTEN_TOP_DOWN);
        tighten(component_name, contract_name, mode == TESK_TIGHTEN_TOP_DOWN, formula);
        // One formula per component type and contract: the type's
        // instances in the refinement may each be tightened differently,
        // and the type can take only one formula that keeps every
        // instance's obligations. Guarantees weakened top-down are
        // conjoined (each instance still gives at least what it was found
        // to need); assumptions strengthened bottom-up are disjoined (each
        // instance's environment still provides what was found for it).
        std::set<std::pair<node_ptr, node_ptr>> printed;
        // Say members a.C and b.C both have type T. At i = 0 the inner loop collects both
        // formulas; at i = 1 the insert fails, so the contract is printed once. If top-down a
        // needs x <= 5 and b needs x < 5, T gets their conjunction, which amounts to x < 5.
        for (size_t i = 0; i < members.size(); ++i) {
          Member& m = members[i];
          node_ptr type_name = TeskComponent_get_name(m.type);
          if (!printed.insert({type_name, m.contract_name}).second) continue;
          SymbTable_ptr type_st = TeskComponent_get_symb_table(m.type);
          node_ptr sub = nullptr;
          std::set<node_ptr> parts;
          for (size_t j = i; j < members.size(); ++j) {
            Member& o = members[j];
            if (o.type != m.type || !sym_names_are_equal(env, o.contract_name, m.contract_name)) {
              continue;
            }
            node_ptr part = instantiated(env, o.tightened, chosen, params, st);
            // Without the instance prefix, the parts of different instances can be simplified
            // against the type's own table, and equal parts become the same node, which parts then
            // admits once.
            part = remove_prefix_comp_vars(env, part);
            if (part == nullptr) part = ExprMgr_true(exprs);
            part = ExprMgr_simplify(exprs, type_st, part);
            if (!parts.insert(part).second) continue;
            if (sub == nullptr) {
              sub = part;
            } else {
              sub = mode == TESK_TIGHTEN_BOTTOM_UP ? ExprMgr_or(exprs, sub, part)
                                                   : ExprMgr_and(exprs, sub, part);
            }
          }
          sub = PrinterWffCore_choices_as_calls(node_env_node_mgr(env),
                                                ExprMgr_simplify(exprs, type_st, sub));
          TightenContractRefinemDumper_print_tighten_contract(
              dumper, m.contract_name, type_name, sub, true, mode == TESK_TIGHTEN_BOTTOM_UP);
          // The flag is the reverse of the one used for the parent: top-down changes a guarantee
          // here and an assumption there.
          tighten(type_name, m.contract_name, mode == TESK_TIGHTEN_BOTTOM_UP, sub);
        }
        TightenContractRefinemDumper_end_tighten_contracts(dumper);
        if (tightened != nullptr) {
          // The number is raised before use, so the first result ends in "1.kyv", the name the
          // generated scripts read.
          write_tightened_spec(env, tightened,
                               std::string(tightened_prefix) + std::to_string(++written) + ".kyv");
          TeskSpec_destroy(tightened);
          // Cleared so that the handler cannot destroy the copy a second time.
          tightened = nullptr;
        }
      }
    } catch (...) {
      if (tightened != nullptr) TeskSpec_destroy(tightened);
      for (NodeList_ptr s : solutions) NodeList_destroy(s);
      throw;
    }
    for (NodeList_ptr s : solutions) NodeList_destroy(s);
  } catch (...) {
    cleanup();
    throw;
  }
  cleanup();
  return 0;
}

// Takes the stutter guard out of a formula and returns null when nothing is left. The guard shapes
// are tested first, since the general step at the end would rebuild them with the stutter variable
// still inside.
node_ptr remove_internal_symbols(KorvuEnv_ptr env, node_ptr f) {
  if (f == nullptr || node_is_leaf(f) || Node_is_symbol(f)) return f;
  NodeMgr_ptr nodes = node_env_node_mgr(env);
  const int kind = node_get_type(f);
  if (kind == AND && is_not_stutter(env, car(f))) {
    return cdr(f) == nullptr ? nullptr : remove_internal_symbols(env, car(cdr(f)));
  }
  if (kind == NOT) {
    node_ptr inner = car(f);
    // For !(stutter U (!stutter & !x)) the right side of the until is an AND, whose own visit
    // finds !stutter on the left and returns the operand of !x. The result is x: the two negations
    // cancel, so none is put back.
    if (inner != nullptr && node_get_type(inner) == U && is_stutter(env, car(inner))) {
      node_ptr rest = cdr(inner);
      if (rest != nullptr && node_get_type(rest) == AND) return remove_internal_symbols(env, rest);
      if (rest != nullptr && node_get_type(rest) == NOT)
        return remove_internal_symbols(env, car(rest));
      return nullptr;
    }
    if (inner != nullptr && node_get_type(inner) == AND && is_not_stutter(env, car(inner))) {
      return cdr(inner) == nullptr ? nullptr : remove_internal_symbols(env, car(cdr(inner)));
    }
    node_ptr kept = remove_internal_symbols(env, inner);
    return kept == nullptr ? nullptr : NodeMgr_find_node(nodes, NOT, kept, nullptr);
  }
  node_ptr left = remove_internal_symbols(env, car(f));
  // A left operand that vanished takes the whole node with it. The second test sets apart a node
  // that had no left operand to begin with.
  if (left == nullptr && car(f) != nullptr) return nullptr;
  return NodeMgr_find_node(nodes, kind, left, remove_internal_symbols(env, cdr(f)));
}

namespace {

// Each shared node once, as expand_defines.
node_ptr remove_prefix_comp_vars(KorvuEnv_ptr env, node_ptr f,
                                 std::unordered_map<node_ptr, node_ptr>& done) {
  if (f == nullptr || node_is_leaf(f)) return f;
  const int kind = node_get_type(f);
  if (kind == ATOM) return f;
  // The cdr of a DOT is the name and its car the context, so a.x becomes x.
  if (kind == DOT) return cdr(f);
  auto found = done.find(f);
  if (found != done.end()) return found->second;
  node_ptr out = nullptr;
  // An element of an array port (or a bit of a word) is still the
  // instance's: its array loses the instance context like any other
  // port, its index (a number or a name of the instance) is kept or
  // stripped the same way.
  if (kind == BIT) {
    out = NodeMgr_find_node(node_env_node_mgr(env), kind,
                            remove_prefix_comp_vars(env, car(f), done), cdr(f));
  } else {
    // Both children are visited, so an array element a.v[a.i] becomes v[i].
    node_ptr left = remove_prefix_comp_vars(env, car(f), done);
    out = NodeMgr_find_node(node_env_node_mgr(env), kind, left,
                            remove_prefix_comp_vars(env, cdr(f), done));
  }
  done.emplace(f, out);
  return out;
}

// Replaces whole names by their entry in the table. A name without one is returned unchanged, so
// constants and other symbols that are not variables stay as they were.
node_ptr rename_formula_with_fresh_symbols_rec(KorvuEnv_ptr env, node_ptr f, hash_ptr table,
                                               std::unordered_map<node_ptr, node_ptr>& done) {
  if (f == nullptr || node_is_leaf(f)) return f;
  if (Node_is_symbol(f)) {
    auto* fresh =
        static_cast<node_ptr>(find_assoc(table, TeskNode_remove_nil_context_from_expr(env, f)));
    return fresh != nullptr ? fresh : f;
  }
  auto found = done.find(f);
  if (found != done.end()) return found->second;
  node_ptr left = rename_formula_with_fresh_symbols_rec(env, car(f), table, done);
  node_ptr out = NodeMgr_find_node(node_env_node_mgr(env), node_get_type(f), left,
                                   rename_formula_with_fresh_symbols_rec(env, cdr(f), table, done));
  done.emplace(f, out);
  return out;
}

}  // namespace

node_ptr remove_prefix_comp_vars(KorvuEnv_ptr env, node_ptr f) {
  std::unordered_map<node_ptr, node_ptr> done;
  return remove_prefix_comp_vars(env, f, done);
}

node_ptr rename_formula_with_fresh_symbols_rec(KorvuEnv_ptr env, node_ptr f, hash_ptr table) {
  std::unordered_map<node_ptr, node_ptr> done;
  return rename_formula_with_fresh_symbols_rec(env, f, table, done);
}

namespace {

// Writes a command script that checks the refinement as given, tightens it and checks the result.
// With prefix sys.kyv, contract C and component P, the top-down script is
// test_sys.kyv_top_down_C_at_P.cmd. The prefix is also the input of the first check, so it has to
// name a model file.
void write_script(TeskSpec_ptr spec, TeskContract_ptr contract, TeskComponent_ptr component,
                  const char* prefix, bool bottom_up, bool shared) {
  KorvuEnv_ptr env = node_env_of(spec);
  MasterPrinter_ptr printer = node_env_wff_printer(env);
  auto text = [&](node_ptr n) {
    char* s = sprint_node(printer, n);
    std::string out(s);
    FREE(s);
    return out;
  };
  const std::string d = bottom_up ? "_bottom_up_" : "_top_down_";
  const std::string c = text(TeskContract_get_id(contract));
  const std::string p = text(TeskComponent_get_name(component));
  const std::string tightened = std::string(prefix) + d + c + "_at_" + p;
  const std::string name = "test_" + tightened + ".cmd";
  FILE* out = fopen(name.c_str(), "w");
  // A file that cannot be written is no parse error: the message carries
  // no input location (the scanner's line counter rests at 1 between
  // parses and would print as "file stdin: line 1:").
  if (out == nullptr) {
    Tesk_warning_or_error_message(env, 0, "Error: cannot write the script '%s': %s\n", name.c_str(),
                                  strerror(errno));
  }
  std::string script = "set tesk_discrete_time\nset on_failure_script_quits 1\n";
  // Both commands take the component with -c (-O is no option of theirs).
  auto check = [&](const std::string& checked, const std::string& input) {
    script +=
        "reset\ntesk_check_refinement -C " + checked + " -c " + p + " -i " + input + " -a ic3 \n";
  };
  check(c, prefix);
  // There is no reset before this command: it works on the model that the check has just read. The
  // output name ends in _T, and the checks that follow read the first result, _T1.kyv.
  script += "tesk_tighten_contract_refinement -C " + c + " -c " + p + (bottom_up ? " -g s " : "") +
            " -o " + tightened + (shared ? "_T -s\n" : "_T \n");
  check(c, tightened + "_T1.kyv");
  // These contracts rest on the changed subcontracts too, so their refinements are checked on the
  // same tightened model.
  if (shared) {
    Olist_ptr others = get_contracts_with_share_sub_contracts(spec, contract, component);
    OLIST_FOREACH(others, it)
    check(text(TeskContract_get_id(TESK_CONTRACT(Oiter_element(it)))), tightened + "_T1.kyv");
    Olist_destroy(others);
  }
  script += "tesk_check_validation_prop \nquit\n";
  const bool written = fputs(script.c_str(), out) >= 0;
  // Closing comes first in the condition so that the stream is closed even when the write failed.
  if (fclose(out) != 0 || !written) {
    Tesk_warning_or_error_message(env, 0, "Error: cannot write the script '%s': %s\n", name.c_str(),
                                  strerror(errno));
  }
  StreamMgr_print_output(node_env_streams(env),
                         "\nA script called '%s' was generated successfully\n", name.c_str());
}

// Writes a top-down and a bottom-up script for each refined contract, then goes down into the
// types of the subcomponents that are themselves refined. A type used by several instances is
// visited once for each and writes the same files again with the same content.
void write_component_scripts(TeskSpec_ptr spec, TeskComponent_ptr component, const char* prefix,
                             bool shared) {
  OLIST_FOREACH(TeskComponent_get_contract_list(component), it) {
    auto* contract = TESK_CONTRACT(Oiter_element(it));
    if (!TeskComponent_is_contract_refined(component, contract)) continue;
    write_script(spec, contract, component, prefix, false, shared);
    write_script(spec, contract, component, prefix, true, shared);
  }
  if (!TeskComponent_is_refined(component)) return;
  KorvuEnv_ptr env = node_env_of(spec);
  OLIST_FOREACH(TeskComponent_get_sub_list(component), it) {
    auto* sub = static_cast<node_ptr>(Oiter_element(it));  // SUB(instance, type)
    TeskComponent_ptr type = TeskSpec_get_component(spec, tesk_normalize(env, cdr(sub)));
    if (type != nullptr && TeskComponent_is_refined(type))
      write_component_scripts(spec, type, prefix, shared);
  }
}

}  // namespace

// Starts at the system component, so a component that no chain of subcomponents reaches gets no
// script.
void TeskTightenContractRefinem_generate_script(TeskSpec_ptr spec, const char* prefix,
                                                bool shared) {
  write_component_scripts(spec, TeskSpec_get_system_component(spec), prefix, shared);
}
