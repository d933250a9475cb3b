/*
 * Reports names in a contract model that are keywords of the language the model is to be written
 * in, since such output could not be parsed again. The language follows from the time domain, with
 * the caller choosing the one for hybrid models. The walk covers either the whole component list
 * or one component and the types reachable below it, and hands each to the same check of type
 * name, instance names and symbols. Nothing is renamed: a clash just leads to a message.
 */
#include "tesk/core/utils/TeskKeywordNames.h"

#include <set>
#include <vector>

#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/node/node.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/parser/parser.h"
#include "korvu/core/set/Set.h"
#include "korvu/core/utils/Olist.h"
#include "korvu/core/utils/UStringMgr.h"
#include "senvil/core/hreltl/Hreltl.h"
#include "senvil/core/parser/SenvilParser.h"
#include "tesk/core/TeskMessages.h"
#include "tesk/core/TeskTimeDomain.h"

namespace {

// Holds the settings of one walk, which stay fixed while it visits components; env is borrowed.
struct KeywordWalk {
  KorvuEnv_ptr env;
  TeskModelLanguage language;
  // When false, a component's own type name is not checked, but its instances and symbols still
  // are.
  bool type_names_written;

  bool is_keyword(const char* word) const {
    switch (language) {
      case TeskModelLanguage::SMV:
      case TeskModelLanguage::SMV_TIMED:
        // Both SMV variants share one lookup, and the flag adds the timed dialect.
        return Parser_is_smv_keyword(word, language == TeskModelLanguage::SMV_TIMED);
      case TeskModelLanguage::HRELTL:
        return Hreltl_is_keyword(word);
      case TeskModelLanguage::ZEMO:
        return SenvilParser_is_zemo_keyword(word);
    }
    return false;
  }

  // The first identifier of a (dotted, indexed) name that is a keyword.
  const char* keyword_in(node_ptr name) const {
    if (name == nullptr) return nullptr;
    switch (node_get_type(name)) {
      case ATOM: {
        const char* text = UStringMgr_get_string_text(reinterpret_cast<string_ptr>(car(name)));
        return is_keyword(text) ? text : nullptr;
      }
      case DOT:
      case ARRAY:
      case BIT: {
        const char* left = keyword_in(car(name));
        // Only a dotted name has its right side searched, and only when the left is clean of
        // keywords. If next is a keyword, a.next yields "next" through the right side, while in
        // a[i] the index i is not looked at.
        return left != nullptr || node_get_type(name) != DOT ? left : keyword_in(cdr(name));
      }
      default:
        return nullptr;
    }
  }

  void refuse(const char* word, const char* what, node_ptr name, TeskComponent_ptr owner) const {
    const char* tongue = language == TeskModelLanguage::HRELTL ? "HRELTL"
                         : language == TeskModelLanguage::ZEMO ? "zemo"
                                                               : "SMV";
    // Type names come without an owner, since the component is itself what is being named.
    if (owner == nullptr) {
      Tesk_warning_or_error_message(env, 0,
                                    "Error: %s '%N' is named with the %s keyword '%s': the model "
                                    "written with it could not be read back\n",
                                    what, name, tongue, word);
      return;
    }
    Tesk_warning_or_error_message(env, 0,
                                  "Error: %s '%N' of component '%N' is named with the %s keyword "
                                  "'%s': the model written with it could not be read back\n",
                                  what, name, TeskComponent_get_name(owner), tongue, word);
  }

  // Frozen variables are tested first, so a symbol that also counts as a variable is called a
  // parameter and not a port.
  static const char* kind_of(SymbTable_ptr st, node_ptr symbol) {
    if (SymbTable_is_symbol_frozen_var(st, symbol)) return "parameter";
    if (SymbTable_is_symbol_var(st, symbol)) return "port";
    if (SymbTable_is_symbol_constant(st, symbol)) return "value";
    if (SymbTable_is_symbol_define(st, symbol)) return "define";
    return "symbol";
  }

  // Looks at direct subcomponents only; the types below are left to the caller's walk. If refuse
  // returns, checking goes on, so one component can give several messages.
  void check(TeskComponent_ptr component) const {
    node_ptr name = TeskComponent_get_name(component);
    if (const char* word = type_names_written ? keyword_in(name) : nullptr) {
      refuse(word, "component", name, nullptr);
    }
    OLIST_FOREACH(TeskComponent_get_sub_list(component), it) {
      // List elements are pairs with the instance name at the head.
      node_ptr instance = car(static_cast<node_ptr>(Oiter_element(it)));
      if (const char* word = keyword_in(instance)) {
        refuse(word, "subcomponent", instance, component);
      }
    }
    SymbTable_ptr st = TeskComponent_get_symb_table(component);
    SymbTableIter iter;
    for (SymbTable_gen_iter(st, &iter, STT_ALL); !SymbTable_iter_is_end(st, &iter);
         SymbTable_iter_next(st, &iter)) {
      node_ptr symbol = SymbTable_iter_get_symbol(st, &iter);
      if (const char* word = keyword_in(symbol)) {
        refuse(word, kind_of(st, symbol), symbol, component);
      }
    }
  }
};

}  // namespace

// The hybrid argument matters in the hybrid domain alone; a domain that is neither hybrid nor
// timed gives plain SMV.
TeskModelLanguage Tesk_written_language(KorvuEnv_ptr env, TeskModelLanguage hybrid) {
  switch (TeskTimeDomain_get_time_domain(env)) {
    case TESK_TIME_DOMAIN_HYBRID:
      return hybrid;
    case TESK_TIME_DOMAIN_TIMED:
      return TeskModelLanguage::SMV_TIMED;
    default:
      return TeskModelLanguage::SMV;
  }
}

void Tesk_refuse_keyword_names(TeskSpec_ptr spec, TeskComponent_ptr component,
                               TeskModelLanguage language, bool type_names_written) {
  const KeywordWalk walk{node_env_of(spec), language, type_names_written};
  if (component == nullptr) {
    OLIST_FOREACH(TeskSpec_get_component_list(spec), it) {
      walk.check(static_cast<TeskComponent_ptr>(Oiter_element(it)));
    }
    return;
  }
  // The component and the types below it, each once.
  std::vector<TeskComponent_ptr> pending{component};
  // Types are marked when pushed, not when checked, so none is queued twice. If A uses B and C,
  // and both use D, the first of them to be visited pushes D and the other finds it already seen.
  std::set<TeskComponent_ptr> seen{component};
  while (!pending.empty()) {
    TeskComponent_ptr next = pending.back();
    pending.pop_back();
    walk.check(next);
    Set_t types = TeskComponent_get_sub_component_types(next);
    for (Set_Iterator_t it = Set_GetFirstIter(types); !Set_IsEndIter(it);
         it = Set_GetNextIter(it)) {
      // The set holds type names, which are looked up in spec; a name with no component there is
      // passed over.
      TeskComponent_ptr sub = TeskSpec_get_component(spec, Set_GetMember(types, it));
      if (sub != nullptr && seen.insert(sub).second) pending.push_back(sub);
    }
    // The set is released in each round, once its members have been turned into components.
    Set_ReleaseSet(types);
  }
}
