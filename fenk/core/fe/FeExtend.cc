/*
 * Extends a model hierarchy in place with the fault models of a library. For an instance whose
 * name a fault model's patterns accept, an affected symbol B is renamed to B_#nominal, a generated
 * fault-model child reads it and computes B_#fault, and a new define B takes that result, so
 * expressions of the instance that read B now see the possibly faulty value. The child holds one
 * mode variable and one event variable, and per fault mode a submodule for its triggers with an
 * effects submodule inside. Renaming has to come before generation, which looks up the type under
 * the new name. Formal parameters are declared in one function and their actuals appended in
 * another, so both must keep the same order. Predicates start out local to the fault model and are
 * then prefixed with the path of the instance.
 */
#include "fenk/core/fe/FeExtend.h"

#include <unistd.h>

#include <cstdlib>
#include <string>

#include "fenk/core/fe/FeUtils.h"
#include "fenk/core/sa/saUtils.h"
#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/compile/compileHrc.h"
#include "korvu/core/hrc/HrcNode.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/opt/opt.h"
#include "korvu/core/parser/parser.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/StreamMgr.h"
#include "korvu/core/utils/UStringMgr.h"

namespace {

// Node-building shorthand passed through the generation. It holds borrowed pointers and frees
// nothing, so it can be made cheaply wherever an environment and a document are at hand.
struct Gen {
  KorvuEnv_ptr env;
  NodeMgr_ptr nm;
  FeLibDoc_ptr doc;

  explicit Gen(KorvuEnv_ptr e, FeLibDoc_ptr d) : env(e), nm(node_env_node_mgr(e)), doc(d) {}

  // Nodes from NodeMgr_find_node are shared: equal kind and children give the same node. The
  // pointer comparisons of literals and mode values further down rest on this.
  node_ptr n(int kind, node_ptr a, node_ptr b = nullptr) const {
    return NodeMgr_find_node(nm, kind, a, b);
  }
  node_ptr atom(const std::string& text) const { return fe_atom(env, text); }
  node_ptr atom(string_ptr s) const { return fe_atom(env, fe_str(s)); }
  node_ptr pair(node_ptr a, node_ptr b) const { return Fe_node_hrc_pair(nm, a, b); }
  node_ptr eq(node_ptr a, node_ptr b) const { return n(EQUAL, a, b); }
  node_ptr next(node_ptr a) const { return n(NEXT, a); }
  node_ptr ite(node_ptr c, node_ptr t, node_ptr e) const {
    return n(IFTHENELSE, n(COLON, c, t), e);
  }
  // A cons list printed in the given order by the hierarchy dumper, which
  // writes enumerations last element first, as the parser keeps them.
  node_ptr scalar(const std::vector<node_ptr>& written) const {
    // Each value is put in front of the list, so {b#FAULT, a#FAULT, NOMINAL} is stored as NOMINAL,
    // a#FAULT, b#FAULT.
    node_ptr l = nullptr;
    for (node_ptr v : written) l = NodeMgr_cons(nm, v, l);
    return n(SCALAR, l);
  }

  // A library text parsed by the reader; a text that does not parse fails
  // the extension (an expression silently lost would change the model).
  node_ptr parse(node_ptr (*reader)(KorvuEnv_ptr, const char*), const std::string& text,
                 const char* what) const {
    node_ptr res = reader(env, text.c_str());
    if (res == nullptr)
      fe_error(env, "Fault extension: cannot parse %s \"%s\"", what, text.c_str());
    return res;
  }
  // The text of a child element, "" when absent.
  std::string child_text(FeLibElem_ptr e, const char* xpath) const {
    return fe_elem_text(doc, FeLibDoc_query_element(doc, e, xpath));
  }
};

// Depth-first search below the node, which is itself not tested. A child is compared before its
// own subtree is entered, and the first match wins; null when no instance has the name.
HrcNode_ptr find_by_instance_name(KorvuEnv_ptr env, HrcNode_ptr node, const std::string& name) {
  for (HrcNode_ptr c : fe_children(node)) {
    node_ptr inst = HrcNode_get_instance_name(c);
    if (inst != nullptr && my_sprint_node(env, inst) == name) return c;
    if (HrcNode_ptr found = find_by_instance_name(env, c, name)) return found;
  }
  return nullptr;
}

// Names as the parser left them are not always shared nodes.
bool same_name(NodeMgr_ptr nm, node_ptr a, node_ptr b) {
  return a == b ||
         (a != nullptr && b != nullptr && NodeMgr_find_atom(nm, a) == NodeMgr_find_atom(nm, b));
}

// Gives every declaration, DEFINE and assignment of `old_name` in the node
// the new name.
void rename_symbol(HrcNode_ptr node, NodeMgr_ptr nm, node_ptr old_name, node_ptr new_name) {
  // Variables and defines are pairs with the name in the car, so the name is overwritten in place
  // and the type or body in the cdr stays. Expressions that read the old name are left alone on
  // purpose: they are to resolve to the define that fe_extend_instance adds under that name.
  for (Oiter (*iter)(const HrcNode_ptr) :
       {HrcNode_get_state_variables_iter, HrcNode_get_input_variables_iter,
        HrcNode_get_frozen_variables_iter, HrcNode_get_defines_iter}) {
    for (Oiter it = iter(node); !Oiter_is_end(it); it = Oiter_next(it)) {
      node_ptr p = static_cast<node_ptr>(Oiter_element(it));
      if (same_name(nm, car(p), old_name)) setcar(p, new_name);
    }
  }
  struct AssignList {
    Oiter (*iter)(const HrcNode_ptr);
    void (*replace)(HrcNode_ptr, Olist_ptr);
  };
  // Assignment lists are rebuilt instead of edited. The first loop only finds out whether the name
  // is assigned here, so a list without it is not replaced.
  for (const AssignList& l :
       {AssignList{HrcNode_get_init_assign_exprs_iter, HrcNode_replace_init_assign_exprs},
        AssignList{HrcNode_get_invar_assign_exprs_iter, HrcNode_replace_invar_assign_exprs},
        AssignList{HrcNode_get_next_assign_exprs_iter, HrcNode_replace_next_assign_exprs}}) {
    bool changed = false;
    for (Oiter it = l.iter(node); !Oiter_is_end(it) && !changed; it = Oiter_next(it))
      changed = same_name(nm, car(static_cast<node_ptr>(Oiter_element(it))), old_name);
    if (!changed) continue;
    // Replacing a list frees each of its assignments: every one is copied,
    // not only the renamed one.
    Olist_ptr renamed = Olist_create();
    for (Oiter it = l.iter(node); !Oiter_is_end(it); it = Oiter_next(it)) {
      node_ptr a = static_cast<node_ptr>(Oiter_element(it));
      node_ptr name = same_name(nm, car(a), old_name) ? new_name : car(a);
      Olist_append(renamed, NodeMgr_new_node(nm, node_get_type(a), name, cdr(a)));
    }
    l.replace(node, renamed);
  }
}

// Linear search of a list of (name, value) pairs; gives the pair itself, so a caller can tell a
// missing name (null) from a name whose cdr is null.
node_ptr find_pair(NodeMgr_ptr nm, Oiter it, node_ptr name) {
  for (; !Oiter_is_end(it); it = Oiter_next(it)) {
    node_ptr p = static_cast<node_ptr>(Oiter_element(it));
    if (same_name(nm, car(p), name)) return p;
  }
  return nullptr;
}

// The type of the faulty value of an output: its `type` text, else the
// declared type of the renamed nominal variable of the instance itself.
node_ptr write_type(const Gen& g, HrcNode_ptr nominal, const FeOutputBinding& b) {
  // A library type text wins over the declaration. A symbol bound in a sub-instance, such as
  // "a.x", needs one, because the lookup below searches the nominal instance's own lists and not
  // those of the child where x was renamed.
  if (!b.type.empty()) return g.parse(FeUtils_string_to_type, b.type, "type");
  node_ptr name = g.atom(std::string(fe_str(b.binds)) + "_#nominal");
  for (Oiter (*iter)(const HrcNode_ptr) :
       {HrcNode_get_state_variables_iter, HrcNode_get_input_variables_iter,
        HrcNode_get_frozen_variables_iter}) {
    if (node_ptr p = find_pair(g.nm, iter(nominal), name)) return cdr(p);
  }
  StreamMgr_ptr streams = node_env_streams(g.env);
  if (find_pair(g.nm, HrcNode_get_defines_iter(nominal), name) != nullptr) {
    StreamMgr_print_error(streams, "Invalid AF: %s\n", my_sprint_node(g.env, name).c_str());
    fe_error(g.env, "AF as define not supported at the moment");
  }
  if (node_ptr p = find_pair(g.nm, HrcNode_get_formal_parameters_iter(nominal), name)) {
    if (cdr(p) != nullptr) return cdr(p);
    fe_error(g.env, "AF as untyped formal parameter not supported at the moment");
  }
  StreamMgr_print_error(streams, "Invalid AF: %s\n", my_sprint_node(g.env, name).c_str());
  fe_error(g.env, "AF not found");
}

// Turns a keyword into a value of the mode variable: for the fault mode stuck, "fault" gives
// stuck#FAULT and "nominal" gives NOMINAL, which all modes share. Other spellings, different case
// included, end in an error.
node_ptr mode_value(const Gen& g, const FeFmEntry& fm, const std::string& keyword) {
  if (keyword == "nominal") return g.atom("NOMINAL");
  if (keyword == "fault") return g.atom(std::string(fe_str(fm.name)) + "#FAULT");
  fe_error(g.env, "invalid state keyword value '%s'", keyword.c_str());
}

// A transition in node form. A null trigger or guard means that the library gave no text for it;
// from and to are values of the mode variable.
struct Transition {
  node_ptr from = nullptr;
  node_ptr to = nullptr;
  node_ptr trigger = nullptr;
  node_ptr guard = nullptr;
};

// Reads a transition: local ones (with a fault mode) name "nominal" or
// "fault", global ones "mode.nominal" or "mode.fault".
Transition fe_trans_get_data(const Gen& g, FMinfo_ptr fm, const FeFmEntry* mode,
                             FeLibElem_ptr trans) {
  // With "stuck.fault" and no given mode, the dot is at 5, "stuck" selects the mode and "fault"
  // the value, giving stuck#FAULT. A text without a dot or with an unknown mode leaves target null
  // and stops with an error, so the dereference after the check relies on fe_error not returning.
  auto state = [&](const char* attr) {
    const std::string text = fe_attr(g.doc, trans, attr);
    if (mode != nullptr) return mode_value(g, *mode, text);
    const size_t dot = text.find('.');
    const FeFmEntry* target = nullptr;
    if (dot != std::string::npos) {
      const std::string name = text.substr(0, dot);
      for (const FeFmEntry& e : fm->modes) {
        if (name == fe_str(e.name)) target = &e;
      }
    }
    if (target == nullptr) fe_error(g.env, "invalid state keyword value '%s'", text.c_str());
    return mode_value(g, *target, text.substr(dot + 1));
  };
  Transition t;
  t.from = state("from");
  t.to = state("to");
  // Trigger and guard go through the reader for next expressions, so they may speak of the state
  // after the step as well as the one before.
  const std::string trigger = g.child_text(trans, "./trigger");
  const std::string guard = g.child_text(trans, "./guard");
  if (!trigger.empty()) t.trigger = g.parse(FeUtils_string_to_next_expr, trigger, "trigger");
  if (!guard.empty()) t.guard = g.parse(FeUtils_string_to_next_expr, guard, "guard");
  return t;
}

// A transition without a trigger, or with the constant TRUE, is bound to NoEvent instead of being
// left open. It can then fire only in a step where no event occurs. Both the fault-model module
// and its fault-mode modules define the name NoEvent, so the atom resolves in either.
node_ptr trigger_or_no_event(const Gen& g, node_ptr trigger) {
  return trigger == nullptr || node_get_type(trigger) == TRUE ? g.atom("NoEvent") : trigger;
}

void add_raw_or_fail(const Gen& g, HrcNode_ptr node, FeLibElem_ptr raw) {
  const char* url = g.doc->URL != nullptr ? reinterpret_cast<const char*>(g.doc->URL) : "";
  // The scope object has to stay alive until the raw text has been parsed, so that an error raised
  // meanwhile is reported with the section, its document and its line.
  const ErrorMgrSubjectScope subject(
      fe_section_subject("the raw section", url, static_cast<int>(xmlGetLineNo(raw))));
  if (!fe_hrc_add_raw_code(g.env, node, fe_elem_text(g.doc, raw).c_str()))
    fe_error(g.env, "Fault extension: raw code does not parse");
}

// A new node filled by the work; destroyed with what it holds when the
// work fails.
template <typename Work>
HrcNode_ptr new_module(KorvuEnv_ptr env, Work&& work) {
  // The work attaches children to their parent before filling them. The recursive destroy
  // therefore also reaches a child that was only half built when the error came.
  HrcNode_ptr node = HrcNode_create(env);
  try {
    work(node);
  } catch (...) {
    HrcNode_destroy_recur(node);
    throw;
  }
  return node;
}

// The fault-mode module of X (with its effects module) and its instance's
// actual parameters.
void fill_fault_mode_module(const Gen& g, HrcNode_ptr fm_node, FMinfo_ptr fm, const FeFmEntry& x,
                            const FeLocalEvents& events, HrcNode_ptr node) {
  const std::string X = fe_str(x.name);
  // Named after its fault model too: fault modes of one name in two fault
  // models have different bodies, and a model keeps only one module of a
  // name.
  const std::string module = std::string(fe_str(fm->name)) + "#" + X;
  HrcNode_set_name(node, g.atom(module + "_fm_Mod"));
  HrcNode_set_symbol_table(node, HrcNode_get_symbol_table(fm_node));
  // Formals and actuals are matched by position, so each push to one list needs its partner in the
  // other. The formals name things inside the fault-mode module; the actuals are expressions of
  // the fault-model module around it. The two lists start with the pairs is_nominal with mode =
  // NOMINAL and is_fault with mode_is_X.
  std::vector<node_ptr> formals = {g.atom("is_nominal"), g.atom("is_fault")};
  std::vector<node_ptr> actuals = {g.eq(g.atom("mode"), g.atom("NOMINAL")),
                                   Fe_get_fm_mode_predicate(x, g.env, nullptr)};
  // An input may be read under several names by this mode, and each of these becomes a formal with
  // the same actual. The uses of the local dynamics count only when the effects model has none for
  // this mode.
  for (const FeInputBinding& b : fm->inputs) {
    std::vector<node_ptr> reads;
    for (const FeInputUse& u : b.em_uses) {
      if (u.fm.name == x.name) reads.push_back(g.atom(u.reads));
    }
    if (reads.empty()) {
      for (const FeInputUse& u : b.ldm_uses) {
        if (u.fm.name == x.name) reads.push_back(g.atom(u.reads));
      }
    }
    for (node_ptr r : reads) {
      formals.push_back(r);
      actuals.push_back(g.atom(b.name));
    }
  }
  std::vector<node_ptr> writes;
  // An output used by this mode adds two parameters, the nominal value to read and the variable to
  // write. The break keeps it to the first use of the output, so one output adds one such pair at
  // most.
  for (const FeOutputBinding& b : fm->outputs) {
    for (const FeOutputUse& u : b.uses) {
      if (u.fm.name != x.name) continue;
      formals.push_back(g.atom(u.reads));
      formals.push_back(g.atom(u.writes));
      actuals.push_back(g.atom(b.read_name));
      actuals.push_back(g.atom(b.write_name));
      writes.push_back(g.atom(u.writes));
      break;
    }
  }
  // Copied before the event parameters are added: the effects module gets the mode flags, inputs
  // and outputs, but no events.
  const std::vector<node_ptr> em_formals = formals;
  // A local event becomes a Boolean under its library name. For mode stuck and event jam the
  // formal is _jam, the actual is event = stuck#jam, and the define jam := _jam lets triggers and
  // raw code of the module write plain jam.
  for (FeLibElem_ptr ev : events.events) {
    const std::string name = fe_attr(g.doc, ev, "name");
    formals.push_back(g.atom("_" + name));
    actuals.push_back(g.eq(g.atom("event"), fe_get_event_lit(&x, ev, g.env, nullptr, g.doc)));
    HrcNode_add_define(node, g.pair(g.atom(name), g.atom("_" + name)));
  }
  formals.push_back(g.atom("ev_#NoEvent"));
  actuals.push_back(
      g.eq(g.atom("event"), fe_get_event_lit(nullptr, nullptr, g.env, nullptr, g.doc)));
  HrcNode_add_define(node, g.pair(g.atom("NoEvent"), g.atom("ev_#NoEvent")));
  for (node_ptr f : formals) HrcNode_add_formal_parameter(node, g.pair(f, nullptr));
  for (node_ptr a : actuals) HrcNode_add_actual_parameter(node, g.pair(a, nullptr));

  // Trigger and guard are put in a define here because their names belong to the scope of this
  // module. The fault-model module reads them as X.trans_trig_guard_#0, _#1 and so on, running the
  // same query again, so query and numbering must stay equal in both places.
  int i = 0;
  for (FeLibElem_ptr t : fe_query(g.doc, x.elem, "./local_dynamics_model/transitions/transition")) {
    const Transition tr = fe_trans_get_data(g, fm, &x, t);
    node_ptr body = trigger_or_no_event(g, tr.trigger);
    if (tr.guard != nullptr) body = g.n(AND, body, tr.guard);
    HrcNode_add_define(node, g.pair(g.atom("trans_trig_guard_#" + std::to_string(i++)), body));
  }
  FeLibElem_ptr ldm = FeLibDoc_query_element(g.doc, x.elem, "./local_dynamics_model/raw");
  if (ldm != nullptr) add_raw_or_fail(g, node, ldm);

  // Attached to its parent before it is filled, so that a text that fails to parse below does not
  // leave it without an owner. Its actuals repeat the formals by name, which hands the parent's
  // parameters straight through.
  HrcNode_ptr em = HrcNode_create(g.env);
  HrcNode_set_name(em, g.atom(module + "_fm_EM_Mod"));
  HrcNode_set_instance_name(em, g.atom(X + "EM"));
  HrcNode_set_symbol_table(em, HrcNode_get_symbol_table(fm_node));
  HrcNode_set_parent(em, node);
  HrcNode_add_child_hrc_node(node, em);
  for (node_ptr f : em_formals) {
    HrcNode_add_formal_parameter(em, g.pair(f, nullptr));
    HrcNode_add_actual_parameter(em, g.pair(f, nullptr));
  }
  node_ptr is_fault = g.atom("is_fault");
  node_ptr is_nominal = g.atom("is_nominal");
  const std::string entering = g.child_text(x.elem, "./effects_model/effect/entering");
  const std::string during = g.child_text(x.elem, "./effects_model/effect/during");
  // An empty section constrains nothing.
  if (!entering.empty()) {
    // Constrains the step that enters the fault: !is_fault & next(is_fault) -> entering.
    HrcNode_add_trans_expr(em,
                           g.n(IMPLIES, g.n(AND, g.n(NOT, is_fault), g.next(is_fault)),
                               g.parse(FeUtils_string_to_next_expr, entering, "entering section")));
  }
  if (!during.empty()) {
    // Constrains the steps that stay in the fault. The step that leaves it satisfies neither this
    // premise nor the one of entering.
    HrcNode_add_trans_expr(em, g.n(IMPLIES, g.n(AND, is_fault, g.next(is_fault)),
                                   g.parse(FeUtils_string_to_next_expr, during, "during section")));
  }
  // While the whole fault model stays nominal the written variable keeps its value, so it does not
  // change freely between faults. The premise uses is_nominal and not !is_fault: when another mode
  // of the same fault model is active, that mode must be able to write a shared variable.
  for (node_ptr w : writes) {
    HrcNode_add_trans_expr(
        em, g.n(IMPLIES, g.n(AND, is_nominal, g.next(is_nominal)), g.eq(g.next(w), w)));
  }
  FeLibElem_ptr em_raw = FeLibDoc_query_element(g.doc, x.elem, "./effects_model/raw");
  if (em_raw != nullptr) add_raw_or_fail(g, em, em_raw);

  HrcNode_set_instance_name(node, g.atom(X));
}

// Fault models and modes name instances of the extended model: a name
// that does not read as one (a keyword such as F or count) would give a
// model that does not read back.
void check_name(const Gen& g, const std::string& name, const char* what, const char* owner) {
  // The name is parsed and printed again, and must come back unchanged. This also rejects a text
  // that parses as an identifier but prints differently.
  node_ptr id = FeUtils_string_to_id_node(g.env, name.c_str());
  if (id == nullptr || my_sprint_node(g.env, id) != name)
    fe_error(g.env, "Fault extension: the %s name '%s' of '%s' is no identifier", what,
             name.c_str(), owner);
}

}  // namespace

node_ptr Fe_get_FM_instance_name(KorvuEnv_ptr env, FMinfo_ptr fm, FeLibDoc_ptr) {
  const std::string name = fe_str(fm->name);
  return name.empty() ? nullptr : FeUtils_string_to_id_node(env, name.c_str());
}

node_ptr Fe_get_fm_mode_predicate(const FeFmEntry& fm, KorvuEnv_ptr env, UStringMgr_ptr) {
  return fe_atom(env, std::string("mode_is_") + fe_str(fm.name));
}

node_ptr Fe_get_fm_fault_cando_predicate(const FeFmEntry& fm, KorvuEnv_ptr env, UStringMgr_ptr) {
  return fe_atom(env, std::string("cando_") + fe_str(fm.name) + "#FAULT");
}

// The mode prefix keeps events of equal name in two modes apart: jam of stuck is stuck#jam, a
// global jam is _#jam. Dots in the event name turn into "#", so a.b of stuck gives stuck#a#b. The
// document is read only when an event is given.
node_ptr fe_get_event_lit(const FeFmEntry* fm, FeLibElem_ptr event, KorvuEnv_ptr env,
                          UStringMgr_ptr, FeLibDoc_ptr doc) {
  const std::string mode = fm == nullptr ? "_" : fe_str(fm->name);
  const std::string name = event == nullptr ? "NoEvent" : fe_attr(doc, event, "name");
  return fe_atom(env, mode + "#" + dots_to_hash(name));
}

bool fe_hrc_add_raw_code(KorvuEnv_ptr env, HrcNode_ptr node, const char* text) {
  if (text == nullptr) return true;
  // Success takes three things: no error escaped, the parser reported status 0, and a module body
  // was really taken over. The starting values make the answer false if the callback does not run.
  bool filled = false;
  int status = 1;
  const bool completed = ErrorMgr_protect(node_env_error_mgr(env), [&] {
    // The text is a bare module body, so a MODULE line is put before it to make it parse.
    status = fe_parse_raw_module(env, "MODULE Fe_RawCode\n", text, [&](node_ptr modules) {
      // Stops after the first MODULE; further modules written in the raw text add nothing to the
      // node.
      for (node_ptr l = modules; l != nullptr && !filled; l = cdr(l)) {
        node_ptr m = car(l);
        if (m == nullptr || node_get_type(m) != MODULE) continue;
        Compile_fill_hrc_from_mod_body(env, node_env_node_mgr(env), cdr(m), node, nullptr);
        filled = true;
      }
    });
  });
  return completed && status == 0 && filled;
}

static void fill_fm_module(KorvuEnv_ptr env, HrcNode_ptr nominal, FMinfo_ptr fm, CEinfo_ptr ce,
                           FeLibDoc_ptr doc, FMPredicates* preds, HrcNode_ptr node);

HrcNode_ptr Fe_generate_FM(KorvuEnv_ptr env, UStringMgr_ptr, HrcNode_ptr nominal, FMinfo_ptr fm,
                           CEinfo_ptr ce, FeLibDoc_ptr doc, FMPredicates* preds) {
  return new_module(
      env, [&](HrcNode_ptr node) { fill_fm_module(env, nominal, fm, ce, doc, preds, node); });
}

static void fill_fm_module(KorvuEnv_ptr env, HrcNode_ptr nominal, FMinfo_ptr fm, CEinfo_ptr ce,
                           FeLibDoc_ptr doc, FMPredicates* preds, HrcNode_ptr node) {
  const Gen g(env, doc);
  const std::string F = fe_str(fm->name);
  HrcNode_set_name(node, g.atom(F + "_FM_Mod"));
  HrcNode_set_symbol_table(node,
                           static_cast<SymbTable_ptr>(KorvuEnv_has_value(env, ENV_SYMB_TABLE)
                                                          ? KorvuEnv_get_value(env, ENV_SYMB_TABLE)
                                                          : nullptr));
  node_ptr mode = g.atom("mode");
  node_ptr event = g.atom("event");
  node_ptr no_event_lit = fe_get_event_lit(nullptr, nullptr, env, nullptr, doc);

  // Parameter order is nominal values of the outputs, then inputs, then connected events.
  // fe_extend_instance appends the actuals in this same order, and a change here has to be made
  // there too.
  for (const FeOutputBinding& b : fm->outputs)
    HrcNode_add_formal_parameter(node, g.pair(g.atom(b.read_name), nullptr));
  for (const FeInputBinding& b : fm->inputs)
    HrcNode_add_formal_parameter(node, g.pair(g.atom(b.name), nullptr));
  // Picks the connected events that concern this fault model. The filter and the nesting of the
  // loops equal those used for the actuals, which keeps the two sides aligned.
  std::vector<const FeCeEntry*> ce_entries;
  if (ce != nullptr) {
    for (const FeCeBinding& b : ce->bindings) {
      for (const FeCeEntry& e : b.entries) {
        if (e.fm == fm) ce_entries.push_back(&e);
      }
    }
  }
  for (const FeCeEntry* e : ce_entries)
    HrcNode_add_formal_parameter(node, g.pair(g.atom(e->event_var), nullptr));

  // Collected backwards with NOMINAL last, because the list is stored reversed: for modes a and b
  // the stored order is NOMINAL, a#FAULT, b#FAULT.
  std::vector<node_ptr> modes;
  for (auto it = fm->modes.rbegin(); it != fm->modes.rend(); ++it)
    modes.push_back(g.atom(std::string(fe_str(it->name)) + "#FAULT"));
  modes.push_back(g.atom("NOMINAL"));
  HrcNode_add_state_variable(node, g.pair(mode, g.scalar(modes)));
  HrcNode_add_init_expr(node, g.eq(mode, g.atom("NOMINAL")));

  std::vector<node_ptr> lits;
  // Keeps the first of equal literals, so that the enumeration has no value twice. Comparing
  // pointers is enough for shared atoms.
  auto collect = [&](node_ptr lit) {
    for (node_ptr l : lits) {
      if (l == lit) return;
    }
    lits.push_back(lit);
  };
  for (const FeLocalEvents& set : fm->local_events) {
    for (FeLibElem_ptr ev : set.events) collect(fe_get_event_lit(&set.fm, ev, env, nullptr, doc));
  }
  for (FeLibElem_ptr ev : fm->global_events)
    collect(fe_get_event_lit(nullptr, ev, env, nullptr, doc));
  std::vector<node_ptr> event_values(lits.rbegin(), lits.rend());
  event_values.push_back(no_event_lit);
  HrcNode_add_input_variable(node, g.pair(event, g.scalar(event_values)));

  // Ties a connected event of the nominal model to the events of this fault model: for the
  // literals stuck#jam and _#reset the constraint is (event in (stuck#jam union _#reset)) <->
  // event_var. It works both ways: one side cannot happen without the other. It is a TRANS
  // constraint because event is an input variable.
  for (const FeCeEntry* e : ce_entries) {
    node_ptr set = nullptr;
    auto add = [&](node_ptr lit) { set = set == nullptr ? lit : g.n(UNION, set, lit); };
    for (const auto& [mode_entry, ev] : e->local_events)
      add(fe_get_event_lit(&mode_entry, ev, env, nullptr, doc));
    for (FeLibElem_ptr ev : e->global_events) add(fe_get_event_lit(nullptr, ev, env, nullptr, doc));
    HrcNode_add_trans_expr(node, g.n(IFF, g.n(SETIN, event, set), g.atom(e->event_var)));
  }

  // The faulty value is a state variable, so it can carry over from step to step. No initial value
  // is set here; the effects modules constrain how it changes.
  for (const FeOutputBinding& b : fm->outputs)
    HrcNode_add_state_variable(node, g.pair(g.atom(b.write_name), write_type(g, nominal, b)));

  // modes and local_events are parallel: entry i of one belongs to entry i of the other.
  for (size_t i = 0; i < fm->modes.size(); ++i) {
    HrcNode_ptr child = HrcNode_create(env);
    HrcNode_set_parent(child, node);
    HrcNode_add_child_hrc_node(node, child);
    fill_fault_mode_module(g, node, fm, fm->modes[i], fm->local_events[i], child);
  }

  for (FeLibElem_ptr ev : fm->global_events) {
    HrcNode_add_define(node, g.pair(g.atom(fe_attr(doc, ev, "name")),
                                    g.eq(event, fe_get_event_lit(nullptr, ev, env, nullptr, doc))));
  }
  HrcNode_add_define(node, g.pair(g.atom("NoEvent"), g.eq(event, no_event_lit)));

  // The mode transition: the last transition wrapped is tested first.
  node_ptr trans = g.n(AND, g.eq(g.next(mode), mode), g.atom("NoEvent"));
  // The starting relation, next(mode) = mode & NoEvent, stays the innermost else branch. In a step
  // where no transition condition holds, the mode keeps its value and no event may occur, so an
  // event that nothing reacts to is ruled out.
  std::vector<std::pair<node_ptr, node_ptr>> target_conditions;
  // Gives a reference into the vector, which the next call may invalidate by growing it; use it
  // before calling again. A new target starts with a null condition.
  auto condition_of = [&](node_ptr target) -> node_ptr& {
    for (auto& [t, c] : target_conditions) {
      if (t == target) return c;
    }
    target_conditions.emplace_back(target, nullptr);
    return target_conditions.back().second;
  };
  // Global transitions are wrapped first and local ones after them, so when conditions overlap a
  // local transition wins over a global one, and a later mode wins over an earlier one. Changing
  // the order of the two loops changes the model.
  for (FeLibElem_ptr t :
       fe_query(doc, fm->elem, "./global_dynamics_model/transitions/transition")) {
    const Transition tr = fe_trans_get_data(g, fm, nullptr, t);
    node_ptr c = g.n(AND, g.eq(mode, tr.from), trigger_or_no_event(g, tr.trigger));
    if (tr.guard != nullptr) c = g.n(AND, c, tr.guard);
    trans = g.ite(c, g.eq(g.next(mode), tr.to), trans);
    node_ptr& cond = condition_of(tr.to);
    cond = cond == nullptr ? c : g.n(AND, cond, c);
  }
  std::vector<std::pair<node_ptr, node_ptr>> candos;  // target, name
  for (const FeFmEntry& x : fm->modes) {
    int i = 0;
    for (FeLibElem_ptr t : fe_query(doc, x.elem, "./local_dynamics_model/transitions/transition")) {
      const Transition tr = fe_trans_get_data(g, fm, &x, t);
      // The source mode is tested here and not in the define of the submodule, which knows only
      // trigger and guard. The counter starts at 0 for each mode, as it does there.
      node_ptr c =
          g.n(AND, g.eq(mode, tr.from),
              g.n(DOT, g.atom(x.name), g.atom("trans_trig_guard_#" + std::to_string(i++))));
      trans = g.ite(c, g.eq(g.next(mode), tr.to), trans);
      node_ptr& cond = condition_of(tr.to);
      cond = cond == nullptr ? c : g.n(OR, cond, c);
      // A local transition leads to NOMINAL or to the fault value of its own mode, so what passes
      // here has the target X#FAULT. It is named once however many transitions reach it; a mode
      // without a local transition into its fault gets no cando define.
      if (tr.to == g.atom("NOMINAL")) continue;
      bool named = false;
      for (const auto& [target, name] : candos) named = named || target == tr.to;
      if (!named) candos.emplace_back(tr.to, Fe_get_fm_fault_cando_predicate(x, env, nullptr));
    }
  }
  HrcNode_add_trans_expr(node, trans);
  for (const auto& [target, name] : candos)
    HrcNode_add_define(node, g.pair(name, condition_of(target)));

  // Builds the value that replaces the affected symbol: the nominal value in mode NOMINAL, the
  // written variable in a mode that uses this output, else the nominal value again. A fault mode
  // that does not touch the output thus leaves it as it was.
  for (const FeOutputBinding& b : fm->outputs) {
    node_ptr value = g.atom(b.read_name);
    for (const FeOutputUse& u : b.uses)
      value = g.ite(Fe_get_fm_mode_predicate(u.fm, env, nullptr), g.atom(b.write_name), value);
    value = g.ite(g.eq(mode, g.atom("NOMINAL")), g.atom(b.read_name), value);
    HrcNode_add_define(
        node, g.pair(g.parse(FeUtils_string_to_id_node, std::string(fe_str(b.binds)) + "_#fault",
                             "affected symbol"),
                     value));
  }
  // The predicate is the bare name mode_is_X, valid inside this module. The caller has to prefix
  // it with the path of the instance before using it from elsewhere.
  for (const FeFmEntry& x : fm->modes) {
    node_ptr pred = Fe_get_fm_mode_predicate(x, env, nullptr);
    HrcNode_add_define(node,
                       g.pair(pred, g.eq(mode, g.atom(std::string(fe_str(x.name)) + "#FAULT"))));
    FMPredicate_ptr p = FMPredicate_create(pred, x.probability.c_str(), nullptr, &x);
    if (preds != nullptr) {
      preds->push_back(p);
    } else {
      FMPredicate_destroy(p);
    }
  }
}

static void fe_extend_instance(KorvuEnv_ptr env, HrcNode_ptr instance, UStringMgr_ptr strings,
                               NCinfo_ptr nc, CEinfo_ptr ce, FeLibDoc_ptr doc,
                               std::vector<HrcNode_ptr>* extended, FMPredicates* out);

// Clears the list as well, so the destroyed pointers cannot be reached through it.
static void destroy_all(FMPredicates* preds) {
  for (FMPredicate_ptr p : *preds) FMPredicate_destroy(p);
  preds->clear();
}

// Runs the work filling res; on an error the predicates already made are
// destroyed before the error goes on.
template <typename Work>
static FMPredicates collecting(Work&& work) {
  FMPredicates res;
  try {
    work(&res);
  } catch (...) {
    destroy_all(&res);
    throw;
  }
  return res;
}

FMPredicates Fe_extend_nominal_hrc(KorvuEnv_ptr env, HrcNode_ptr instance, UStringMgr_ptr strings,
                                   NCinfo_ptr nc, CEinfo_ptr ce, FeLibDoc_ptr doc,
                                   std::vector<HrcNode_ptr>* extended) {
  return collecting([&](FMPredicates* out) {
    fe_extend_instance(env, instance, strings, nc, ce, doc, extended, out);
  });
}

// Works through the fault models of one instance and appends their predicates to out. On an error
// collecting destroys the predicates, but changes already made to the hierarchy stay.
static void fe_extend_instance(KorvuEnv_ptr env, HrcNode_ptr instance, UStringMgr_ptr strings,
                               NCinfo_ptr nc, CEinfo_ptr ce, FeLibDoc_ptr doc,
                               std::vector<HrcNode_ptr>* extended, FMPredicates* out) {
  const Gen g(env, doc);
  const std::string full_name = fe_instance_name(env, instance);
  bool applied = false;
  for (FMinfo_ptr fm : nc->fms) {
    node_ptr inst_name = Fe_get_FM_instance_name(env, fm, doc);
    if (inst_name == nullptr && fe_str(fm->name)[0] == '\0') {
      fe_error(g.env, "Fault extension: a fault model of '%s' has no name", fe_str(nc->module));
    }
    // Names are checked before the patterns, so a bad name stops the command even when the fault
    // model does not apply to this instance.
    check_name(g, fe_str(fm->name), "fault model", fe_str(nc->module));
    for (const FeFmEntry& x : fm->modes)
      check_name(g, fe_str(x.name), "fault mode", fe_str(fm->name));
    if (!fe_matches_patterns(fm->patterns, fm->has_patterns, full_name)) continue;
    applied = true;
    const std::string F = fe_str(fm->name);
    std::vector<node_ptr> nominal_names;
    for (const FeOutputBinding& b : fm->outputs) {
      const std::string B = fe_str(b.binds);
      const std::string N = B + "_#nominal";
      nominal_names.push_back(g.parse(FeUtils_string_to_id_node, N, "affected symbol"));
      HrcNode_ptr target = instance;
      std::string old_local = B;
      std::string new_local = N;
      // For B = "a.x" the dot is at 1: the instance a is looked up, x is renamed there to
      // x_#nominal, and the full "a.x_#nominal" is what the child gets as its actual. A name
      // without a dot is renamed in the instance itself.
      const size_t dot = B.rfind('.');
      if (dot != std::string::npos) {
        target = find_by_instance_name(env, instance, B.substr(0, dot));
        if (target == nullptr) {
          fe_error(g.env, "Fault extension: '%s' names no instance below '%s'", B.c_str(),
                   full_name.c_str());
        }
        old_local = B.substr(dot + 1);
        new_local = N.substr(dot + 1);
      }
      rename_symbol(target, g.nm, g.atom(old_local), g.atom(new_local));
      // Puts the old name back as a define, x := F.x_#fault. This must follow the renaming, which
      // would otherwise rename the new define too.
      HrcNode_add_define(instance, g.pair(g.parse(FeUtils_string_to_id_node, B, "affected symbol"),
                                          g.parse(FeUtils_string_to_id_node,
                                                  F + "." + B + "_#fault", "affected symbol")));
    }
    // Marks where the predicates of this fault model start. Those before it come from earlier
    // fault models or instances and already have their prefix; adding it twice would give a wrong
    // path.
    const size_t first = out->size();
    HrcNode_ptr child = Fe_generate_FM(env, strings, instance, fm, ce, doc, out);
    HrcNode_set_parent(child, instance);
    HrcNode_set_instance_name(child, inst_name);
    // The actuals are appended in three groups, nominal outputs, inputs and connected events, to
    // match the formals that fill_fm_module declared.
    for (node_ptr n : nominal_names) HrcNode_add_actual_parameter(child, g.pair(n, nullptr));
    for (const FeInputBinding& b : fm->inputs) {
      HrcNode_add_actual_parameter(
          child, g.pair(g.parse(FeUtils_string_to_simp_expr, b.value, "input value"), nullptr));
    }
    if (ce != nullptr) {
      for (const FeCeBinding& b : ce->bindings) {
        for (const FeCeEntry& e : b.entries) {
          if (e.fm != fm) continue;
          HrcNode_add_actual_parameter(
              child, g.pair(g.parse(FeUtils_string_to_id_node, fe_str(b.binds), "event binding"),
                            nullptr));
        }
      }
    }
    HrcNode_add_child_hrc_node(instance, child);
    // For instance top.v and fault model F the predicate mode_is_X becomes top.v.F.mode_is_X. For
    // the root, whose full name is empty, the prefix is F alone.
    node_ptr context = get_var_from_string(env, full_name.empty() ? F : full_name + "." + F);
    for (size_t i = first; i < out->size(); ++i) {
      FMPredicate_ptr p = (*out)[i];
      FMPredicate_set_pred(p, FeUtils_concat_id_nodes(env, context, FMPredicate_get_pred(p), "."));
    }
  }
  // The root keeps its name: it is the model's main module, no instance.
  if (applied && HrcNode_get_parent(instance) != nullptr) {
    // The extended body gets a module name of its own, since instances that no pattern matched
    // still use the unextended module under the old name.
    const std::string old_name = fe_module_name(env, instance);
    const std::string new_name = old_name + "_#Extended";
    HrcNode_set_name(instance, g.atom(new_name));
    if (get_verbose_level(node_env_options(env)) > 1) {
      StreamMgr_print_error(node_env_streams(env), "FE: Extended Model '%s' renamed to '%s'\n",
                            old_name.c_str(), new_name.c_str());
    }
  }
  // An instance to which no fault model applied is neither renamed nor listed.
  if (applied && extended != nullptr) extended->push_back(instance);
}

FMPredicates Fe_extend_all_nominal_hrcs(KorvuEnv_ptr env, HrcNode_ptr root, FeMaps_ptr maps,
                                        FeExtendedInstances* extended) {
  return collecting([&](FMPredicates* out) {
    for (string_ptr m : FeMaps_get_ncs(maps)) {
      // All instances are gathered before the first is changed, because extending renames modules
      // and adds children to the hierarchy being searched.
      const std::vector<HrcNode_ptr> instances = fe_find_module_instances(env, root, fe_str(m));
      // Indexing the map makes an entry for each module name of the library, left empty when no
      // instance is extended.
      std::vector<HrcNode_ptr>* list = extended == nullptr ? nullptr : &(*extended)[m];
      for (HrcNode_ptr inst : instances) {
        fe_extend_instance(env, inst, FeMaps_get_ustring_mgr(maps),
                           FeMaps_get_nc_info(maps, fe_str(m)), FeMaps_get_ce_info(maps, fe_str(m)),
                           FeMaps_get_doc(maps), list, out);
      }
    }
  });
}
