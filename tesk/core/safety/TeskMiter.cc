#include "tesk/core/safety/TeskMiter.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <unordered_map>
#include <vector>

#include "fenk/core/sa/saUtils.h"
#include "korvu/core/compile/compile.h"
#include "korvu/core/compile/compile_env.h"
#include "korvu/core/compile/flattening/MasterCompileFlattener.h"
#include "korvu/core/enc/bdd/BddEnc.h"
#include "korvu/core/enc/enc_env.h"
#include "korvu/core/fsm/sexp/SexpFsm.h"
#include "korvu/core/hrc/HrcNode.h"
#include "korvu/core/node/node_kind_classes.h"
#include "korvu/core/utils/array.h"
#include "korvu/core/utils/utils_env.h"
#include "korvu/core/wff/wff_env.h"
#include "tabri/core/qe/qe.h"
#include "tabri/core/qe/structural/structuralElim.h"
#include "korvu/core/compile/compileUtil.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/StreamMgr.h"
#include "korvu/core/utils/UStringMgr.h"
#include "korvu/core/wff/ExprMgr.h"
#include "tesk/core/TeskAsync.h"
#include "tesk/core/TeskImplementation.h"
#include "tesk/core/TeskMessages.h"
#include "tesk/core/TeskValidationProp.h"
#include "tesk/core/parser/tesk_node_kinds.h"
#include "tesk/core/teskInt.h"
#include "tesk/core/utils/TeskCompSymbIter.h"
#include "tesk/core/utils/TeskUtils.h"
#include "tesk/core/utils/TeskEnvUtils.h"
#include "tesk/core/utils/TeskNode.h"
#include "tesk/core/utils/TeskSymbTable.h"
#include "tesk/core/utils/TeskKeywordNames.h"

namespace {

struct Miter {
  KorvuEnv_ptr env;
  TeskSpec_ptr copy;
  hash_ptr map;                                     // component name -> string_ptr
  std::map<node_ptr, node_ptr> visited;             // type name -> first instance
  std::map<node_ptr, std::vector<node_ptr>> lists;  // component name -> variables
  std::vector<node_ptr> running;                    // the list of the last component

  NodeMgr_ptr nodes() const { return node_env_node_mgr(env); }
  node_ptr mk(int kind, node_ptr a, node_ptr b = nullptr) const {
    return NodeMgr_find_node(nodes(), kind, a, b);
  }
  node_ptr atom(const std::string& text) const { return sym_intern(env, text.c_str()); }
  std::string text(node_ptr n) const {
    return my_sprint_node(env, TeskNode_remove_nil_context_from_expr(env, n));
  }
  [[noreturn]] void fail(const char* fmt, const std::string& a) const {
    Tesk_warning_or_error_message(env, 0, fmt, a.c_str());
    ErrorMgr_korvu_exit(node_env_error_mgr(env), 1);  // not reached: the message fails
  }
  std::string file_of(node_ptr component) const {
    auto* file = reinterpret_cast<string_ptr>(find_assoc(map, component));
    return file != nullptr ? UStringMgr_get_string_text(file) : "";
  }
  void set_file(node_ptr component, const std::string& file) const {
    auto* strings = utils_env_string_mgr(env);
    insert_assoc(map, component,
                 reinterpret_cast<node_ptr>(UStringMgr_find_string(strings, file.c_str())));
  }
  void connect(TeskComponent_ptr c, node_ptr target, node_ptr source) const {
    TeskComponent_add_connection(c, NodeMgr_new_node(nodes(), TESK_CONNECTION, target, source));
  }
};

// The stutter ports of an asynchronous refinement are left out: they have
// no declared type to copy, and reading the written miter back declares
// them again. A port of the user's named like the stutter variable is
// copied as any other.
std::vector<node_ptr> symbols_of(const Miter& m, TeskComponent_ptr c, uint32_t layers,
                                 uint32_t kinds) {
  std::vector<node_ptr> symbols;
  for (node_ptr symbol : TeskCompSymbIter_symbols(c, layers, kinds)) {
    if (!TeskAsync_is_declared_stutter_symbol(m.copy, c, symbol)) symbols.push_back(symbol);
  }
  return symbols;
}

// An array port is declared whole, with the array's type, and connected
// element by element: its elements have no declared type of their own (nor
// a direction: the array has it), and the connections and comparisons of
// the miter read single values.
struct PortShape {
  node_ptr name;   // the port without its empty context
  node_ptr whole;  // the port, or the array it is an element of
  bool declared;   // not an array element
  bool connected;  // not an array
};

PortShape port_shape(KorvuEnv_ptr env, TeskComponent_ptr c, node_ptr port) {
  SymbTable_ptr st = TeskComponent_get_symb_table(c);
  PortShape shape{TeskNode_remove_nil_context_from_expr(env, port), nullptr, true, true};
  shape.whole = shape.name;
  if (SymbTable_is_symbol_array_var_element(st, port)) {
    shape.declared = false;
    while (node_get_type(shape.whole) == ARRAY) shape.whole = car(shape.whole);
  }
  if (SymbTable_is_symbol_variable_array(st, port)) shape.connected = false;
  return shape;
}

// The name with the suffix on its last part: x gives x_REF, s.x s.x_REF.
node_ptr get_extended_symbol(const Miter& m, node_ptr name, const char* suffix) {
  if (name == nullptr) return nullptr;
  switch (node_get_type(name)) {
    case DOT:
      return m.mk(DOT, car(name), get_extended_symbol(m, cdr(name), suffix));
    case ARRAY:
      return m.mk(ARRAY, get_extended_symbol(m, car(name), suffix), cdr(name));
    default:
      return m.atom(m.text(name) + suffix);
  }
}

// Every name of the expression, read in the component, extended with
// "_REF"; constants stay, the values of an enumeration among them (both
// copies read the same value: idle_REF names nothing). An expression is a
// graph (nested min, max and ?: repeat their operands), so each shared node
// is extended once per component: walking its tree is exponential in the
// nesting.
using Extended = std::unordered_map<node_ptr, node_ptr>;

bool is_constant_index(node_ptr index) {
  long long value = 0;
  return Node_is_signed_number(index, &value);
}

node_ptr get_extended_expression(const Miter& m, TeskComponent_ptr c, node_ptr e, Extended& done) {
  if (e == nullptr) return nullptr;
  switch (node_get_type(e)) {
    case ATOM:
      if (TeskComponent_is_symbol_constant(c, e)) return e;
      return get_extended_symbol(m, e, "_REF");
    case DOT:
      return get_extended_symbol(m, e, "_REF");
    case ARRAY: {
      // The reference copy chooses its element by its own index.
      if (is_constant_index(cdr(e))) return get_extended_symbol(m, e, "_REF");
      return m.mk(ARRAY, get_extended_expression(m, c, car(e), done),
                  get_extended_expression(m, c, cdr(e), done));
    }
    default: {
      if (node_is_leaf(e)) return e;
      if (auto it = done.find(e); it != done.end()) return it->second;
      node_ptr result = m.mk(node_get_type(e), get_extended_expression(m, c, car(e), done),
                             get_extended_expression(m, c, cdr(e), done));
      done.emplace(e, result);
      return result;
    }
  }
}

std::string directory_of(const std::string& file) {
  const size_t slash = file.rfind('/');
  return slash == std::string::npos ? "" : file.substr(0, slash + 1);
}

void make_directory(const std::string& dir) {
  if (!dir.empty()) mkdir(dir.c_str(), 0777);  // an existing one is fine
}

// Writes the whole text or nothing: a partial file is removed.
void write_file(const Miter& m, const std::string& file, const std::string& text) {
  FILE* f = fopen(file.c_str(), "w");
  if (f == nullptr) m.fail("Unable to create file %s\n", file);
  const bool written = fwrite(text.data(), 1, text.size(), f) == text.size();
  if (fclose(f) != 0 || !written) {
    remove(file.c_str());
    m.fail("Unable to create file %s\n", file);
  }
}

// The mapped implementation of the component copied into "tmp_modules/"
// with its module "__CIL__" named after the component; the map then names
// the copy.
void create_new_implementation_file(const Miter& m, node_ptr component, bool abstract) {
  const std::string file = m.file_of(component);
  std::string dir = directory_of(file);
  if (abstract) {
    const size_t cache = dir.find("cache_modules/");
    if (cache != std::string::npos) dir = dir.substr(0, cache);
  }
  const std::string name = m.text(component);
  const std::string target = dir + "tmp_modules/" + name + (abstract ? "_abs" : "_con") + ".smv";
  std::ifstream in(file);
  if (!in) m.fail("\nERROR: File \"%s\" not found!\n", file);
  std::stringstream whole;
  whole << in.rdbuf();
  std::string text = whole.str();
  if (text.empty()) m.fail("\nERROR: File \"%s\" corrupted!\n", file);
  bool renamed = false;
  for (size_t at = text.find("__CIL__"); at != std::string::npos;
       at = text.find("__CIL__", at + name.size())) {
    text.replace(at, 7, name);
    renamed = true;
  }
  if (!renamed) m.fail("\nERROR: File \"%s\" corrupted!\n", file);
  make_directory(dir + "tmp_modules");
  write_file(m, target, text);
  m.set_file(component, target);
}

// The variables of the component's implementation below its module
// instance (the part of each name after the first "."), under the context
// when one is given, in the order of the implementation's symbol table.
std::vector<node_ptr> get_varlist_from_component(const Miter& m, node_ptr component,
                                                 node_ptr context) {
  const std::string file = m.file_of(component);
  std::vector<std::string> names;
  KorvuEnv_ptr sub = TeskEnvUtils_create_and_setup_env_for_impl(m.env);
  int status = 1;
  ErrorMgr_protect(node_env_error_mgr(sub), [&] {
    status = TeskImplementation_compile_flatten_input_model(sub, file.c_str(), nullptr);
    if (status != 0) return;
    auto* st = compile_env_symb_table(sub);
    SymbTableIter iter;
    for (SymbTable_gen_iter(st, &iter, STT_VAR); !SymbTable_iter_is_end(st, &iter);
         SymbTable_iter_next(st, &iter)) {
      names.push_back(my_sprint_node(sub, SymbTable_iter_get_symbol(st, &iter)));
    }
  });
  TeskEnvUtils_destroy_env_for_impl(sub);
  if (status != 0) m.fail("Error: unable to read smv file %s\n", file);
  std::vector<node_ptr> vars;
  for (const std::string& name : names) {
    const size_t dot = name.find('.');
    if (dot == std::string::npos) continue;
    node_ptr var = m.atom(name.substr(dot + 1));
    vars.push_back(context != nullptr ? TeskNode_concat_contexts(m.env, context, var) : var);
  }
  return vars;
}

TeskComponent_ptr miter_leaf(Miter& m, TeskComponent_ptr c) {
  KorvuEnv_ptr env = m.env;
  node_ptr name = TeskComponent_get_name(c);
  node_ptr container = m.atom(m.text(name) + "_CONTAINER");
  TeskComponent_ptr k = TeskSpec_get_component(m.copy, container);
  if (k == nullptr) {
    // Added at once, so that the copy owns it whatever fails below.
    k = TeskComponent_create(env);
    TeskComponent_set_name(k, container);
    TeskSpec_add_component(m.copy, k);
  }
  node_ptr red = m.atom("RED_module");
  node_ptr ref = m.atom("REF_module");
  for (node_ptr port : symbols_of(m, c, TESK_ITER_LAYER_INTERFACE, TESK_ITER_PORTS)) {
    const PortShape shape = port_shape(env, c, port);
    node_ptr x = shape.name;
    const int direction = TeskComponent_get_var_direction(c, shape.whole);
    node_ptr x_ref = get_extended_symbol(m, x, "_REF");
    if (shape.declared) {
      node_ptr type = TeskComponent_get_var_type(c, x);
      TeskComponent_add_port(k, x, direction, type);
      TeskComponent_add_port(k, x_ref, direction, type);
    }
    if (!shape.connected) continue;
    if (direction == TESK_DIRECTION_OUTPUT) {
      m.connect(k, x, m.mk(DOT, red, x));
      m.connect(k, x_ref, m.mk(DOT, ref, x));
    } else if (direction == TESK_DIRECTION_INPUT) {
      m.connect(k, m.mk(DOT, red, x), x);
      m.connect(k, m.mk(DOT, ref, x), x_ref);
    }
  }
  TeskComponent_add_sub(k, c, red);
  TeskComponent_add_sub(k, c, ref);  // the reference copy is the same type
  ExprMgr_ptr exprs = wff_env_expr_mgr(env);
  for (node_ptr param : symbols_of(m, c, TESK_ITER_LAYER_INTERFACE, TESK_ITER_PARAMETERS)) {
    node_ptr p = TeskNode_remove_nil_context_from_expr(env, param);
    const std::string text = m.text(p);
    if (text == "can_fail") {
      m.connect(k, m.mk(DOT, red, p), ExprMgr_true(exprs));
      m.connect(k, m.mk(DOT, ref, p), ExprMgr_false(exprs));
    } else if (text == "nominal_behavior") {
      TeskComponent_add_port(k, p, TESK_DIRECTION_INPUT, TeskComponent_get_var_type(c, p));
      m.connect(k, m.mk(DOT, red, p), p);
      m.connect(k, m.mk(DOT, ref, p), p);
    }
  }
  if (find_assoc(m.map, name) != nullptr) {
    create_new_implementation_file(m, name, false);
    m.lists[name] = get_varlist_from_component(m, name, red);
  }
  if (auto it = m.lists.find(name); it != m.lists.end()) m.running = it->second;
  return k;
}

// A connection into a port the instance's type no longer has (a leaf's
// can_fail, which its container now drives) would make the written miter
// unreadable: it is dropped.
void drop_dangling_connections(const Miter& m, TeskComponent_ptr c) {
  for (auto* connection : tesk_olist_items<node_ptr>(TeskComponent_get_connection_list(c))) {
    node_ptr target = TeskNode_remove_nil_context_from_expr(m.env, car(connection));
    if (target == nullptr || node_get_type(target) != DOT) continue;
    TeskComponent_ptr type = TeskSpec_get_component(
        m.copy, TeskComponent_get_sub_type_name(c, TeskNode_pop_context(m.env, target)));
    if (type == nullptr ||
        TeskComponent_is_symbol_declared(type, TeskNode_uncontextualize_symbol(m.env, target))) {
      continue;
    }
    TeskComponent_remove_connection(c, connection);
  }
}

// A refinement naming a contract of a leaf that is now a container (which
// has none) would make the written miter unreadable: it is dropped.
void drop_dangling_refinements(const Miter& m, TeskComponent_ptr c) {
  hash_ptr refinements = TeskComponent_get_refine_assoc(c);
  for (node_ptr contract : tesk_assoc_keys(refinements)) {
    auto* refiners = static_cast<Set_t>(find_assoc(refinements, contract));
    bool dangling = false;
    for (node_ptr member : tesk_set_members(refiners)) {
      node_ptr path = TeskNode_pop_context(m.env, member);
      TeskComponent_ptr type =
          TeskSpec_get_component(m.copy, TeskComponent_get_sub_type_name(c, path));
      dangling = dangling || type == nullptr ||
                 TeskComponent_get_contract(type, TeskNode_uncontextualize_symbol(m.env, member)) ==
                     nullptr;
    }
    if (!dangling) continue;
    remove_assoc(refinements, contract);
    Set_ReleaseSet(refiners);
  }
}

TeskComponent_ptr generate_miter_int(Miter& m, TeskComponent_ptr c, node_ptr instance, bool top) {
  KorvuEnv_ptr env = m.env;
  node_ptr name = TeskComponent_get_name(c);
  if (m.visited.count(name) != 0) {
    if (auto it = m.lists.find(name); it != m.lists.end()) m.running = it->second;
    return nullptr;
  }
  m.visited[name] = instance;
  if (TeskComponent_is_leaf(c)) return miter_leaf(m, c);

  for (node_ptr port : symbols_of(m, c, TESK_ITER_LAYER_INTERFACE, TESK_ITER_PORTS)) {
    const PortShape shape = port_shape(env, c, port);
    if (!shape.declared) continue;
    node_ptr x = shape.name;
    if (TeskComponent_is_symbol_declared(c, get_extended_symbol(m, x, "_REF"))) continue;
    TeskComponent_add_port(c, get_extended_symbol(m, x, "_REF"),
                           TeskComponent_get_var_direction(c, x), TeskComponent_get_var_type(c, x));
  }
  SymbTable_ptr st = TeskComponent_get_symb_table(c);
  for (node_ptr port : symbols_of(m, c, TESK_ITER_LAYER_SUB_COMPONENTS, TESK_ITER_PORTS)) {
    SymbLayer_ptr layer = SymbTable_symbol_get_layer(st, port);
    node_ptr extended = get_extended_symbol(m, port, "_REF");
    if (layer == nullptr || SymbTable_is_symbol_declared(st, extended)) continue;
    SymbLayer_declare_state_var(layer, extended, SymbType_copy(SymbTable_get_var_type(st, port)));
  }
  Extended done;
  // A connection's "_REF" copy names the "_REF" copies of the defines it
  // reads: each define gets one, over the "_REF" copies of what it reads,
  // in its own layer, or the written miter would not read back.
  const std::pair<uint32_t, void (*)(TeskComponent_ptr, node_ptr)> define_layers[] = {
      {TESK_ITER_LAYER_INTERFACE, TeskComponent_declare_interface_define},
      {TESK_ITER_LAYER_REFINEMENT, TeskComponent_declare_refinement_define}};
  for (const auto& [layer, declare] : define_layers) {
    for (node_ptr define : symbols_of(m, c, layer, TESK_ITER_DEFINES)) {
      node_ptr x = TeskNode_remove_nil_context_from_expr(env, define);
      node_ptr extended = get_extended_symbol(m, x, "_REF");
      if (TeskComponent_is_symbol_declared(c, extended)) continue;
      declare(c, m.mk(EQDEF, extended,
                      get_extended_expression(m, c, TeskComponent_get_define_body(c, x), done)));
    }
  }
  for (auto* connection : tesk_olist_items<node_ptr>(TeskComponent_get_connection_list(c))) {
    m.connect(c, get_extended_expression(m, c, car(connection), done),
              get_extended_expression(m, c, cdr(connection), done));
  }
  std::vector<node_ptr> list;
  for (auto* sub : tesk_olist_items<node_ptr>(TeskComponent_get_sub_list(c))) {
    node_ptr child = car(sub);
    TeskComponent_ptr type = TeskSpec_get_component(m.copy, cdr(sub));
    if (type == nullptr) m.fail("Error: component type not defined: %s\n", m.text(cdr(sub)));
    TeskComponent_remove_sub(c, type, child);
    m.running.clear();
    TeskComponent_ptr replaced = generate_miter_int(m, type, child, false);
    if (replaced == nullptr) {
      replaced = TeskSpec_get_component(m.copy, m.atom(m.text(cdr(sub)) + "_CONTAINER"));
      if (replaced == nullptr) replaced = type;
    }
    for (node_ptr var : m.running) {
      node_ptr under = TeskNode_concat_contexts(env, child, var);
      list.push_back(top ? TeskNode_concat_contexts(env, instance, under) : under);
    }
    TeskComponent_add_sub(c, replaced, child);
  }
  drop_dangling_refinements(m, c);
  drop_dangling_connections(m, c);
  m.lists[name] = list;
  m.running = list;
  return c;
}

void print_faults_list_xml(const Miter& m, const std::string& file) {
  std::string text = "<?xml version=\"1.0\" ?>\n<travine>\n<fmlist>\n";
  for (node_ptr var : m.running) {
    const std::string name = m.text(var);
    if (name.find("hist_") == std::string::npos) continue;
    text +=
        "<fm name=\"\" nominal_value=\"FALSE\" probability=\"1E-7\" history=\"" + name + "\"/>\n";
  }
  text += "</fmlist>\n</travine>\n";
  write_file(m, file, text);
  StreamMgr_print_output(node_env_streams(m.env), "Fault XML file %s has been generated.\n",
                         file.c_str());
}

// The new map beside the given one: its base name cut at its first "."
// followed by the suffix and ".txt".
std::string write_map_file(const Miter& m, const std::string& map_file, const char* suffix) {
  const size_t base = map_file.rfind('/') == std::string::npos ? 0 : map_file.rfind('/') + 1;
  const std::string name = map_file.substr(0, map_file.find('.', base)) + suffix + ".txt";
  std::string text;
  for (node_ptr component : Tesk_component_impl_map_keys(m.copy, m.map))
    text += m.text(component) + " " + m.file_of(component) + "\n";
  write_file(m, name, text);
  StreamMgr_print_output(node_env_streams(m.env), "Map file %s has been generated.\n",
                         name.c_str());
  return name;
}

// ---------------------------------------------------------------------------
// Modular abstraction

// A model as text, as the implementation files are written: declarations
// (name, type or body) and the conjuncts of its sections.
struct ModelText {
  std::vector<std::pair<std::string, std::string>> vars, ivars, frozen, funs, defines;
  std::vector<std::string> init, invar, trans;
  std::vector<std::string> preds, mirrors;
  // The leaf's input ports as the abstract module's main declares them and
  // passes them on: an array whole, of Boolean elements.
  std::vector<std::pair<std::string, std::string>> inputs;
  // The leaf's output ports, each with its type with Boolean values: main
  // defines an array whole from the module's instance, as the component's
  // implementation must, and the module from an array of the elements'
  // predicates, with the array's own bounds.
  std::vector<std::pair<std::string, std::string>> outputs;
};

// The conjuncts of an AND tree, left to right; constants are left out.
void expr_to_andlist(node_ptr e, std::vector<node_ptr>* out) {
  if (e == nullptr) return;
  if (node_get_type(e) == AND) {
    expr_to_andlist(car(e), out);
    expr_to_andlist(cdr(e), out);
    return;
  }
  if (node_get_type(e) == TRUE || node_get_type(e) == FALSE || node_get_type(e) == NUMBER) {
    if (node_get_type(e) != FALSE) return;
  }
  out->push_back(e);
}

// Every name of the expression put under the context; the values of an
// enumeration the table declares are constants, the same in every copy
// (ref.idle names nothing).
node_ptr CompileFlatten_expr_concat_context(KorvuEnv_ptr env, SymbTable_ptr st, node_ptr context,
                                            node_ptr e) {
  if (e == nullptr || context == nullptr) return e;
  NodeMgr_ptr nm = node_env_node_mgr(env);
  auto under = [&](node_ptr x) { return CompileFlatten_expr_concat_context(env, st, context, x); };
  switch (node_get_type(e)) {
    case ATOM:
      if (SymbTable_is_symbol_constant(st, e)) return e;
      return CompileFlatten_concat_contexts(env, context, e);
    case DOT:
      return CompileFlatten_concat_contexts(env, context, e);
    case ARRAY:
      return NodeMgr_find_node(nm, ARRAY, under(car(e)), under(cdr(e)));
    case BIT:
      return NodeMgr_find_node(nm, BIT, under(car(e)), cdr(e));
    default:
      if (node_is_leaf(e)) return e;
      return NodeMgr_find_node(nm, node_get_type(e), under(car(e)), under(cdr(e)));
  }
}

// Writes an SMV model; with a module name, as the abstract module of a
// leaf: main instantiates it over the inputs whose agreement predicates
// it reads and defines the outputs from its output predicates.
std::string print_module_sexp(const ModelText& model, const char* module) {
  std::string t = "MODULE main\n\n";
  auto starts = [](const std::string& s, const char* prefix) {
    return s.compare(0, strlen(prefix), prefix) == 0;
  };
  if (module != nullptr) {
    const std::string mu = module;
    std::vector<std::string> inputs;
    for (const auto& [name, type] : model.vars) {
      if (starts(name, "pred_in_")) inputs.push_back(name.substr(8));
    }
    // The predicates of an array's elements read the array's elements:
    // the array itself is declared and passed.
    std::string section, actuals;
    for (const auto& [x, type] : model.inputs) {
      section += x + " : " + type + ";\n";
      actuals += (actuals.empty() ? "" : ", ") + x;
    }
    if (!model.vars.empty()) t += "VAR\n" + section;
    t += "\nVAR\n" + mu + "_inst : " + mu + "(" + actuals + ");\n";
    t += "\nDEFINE\n";
    for (const auto& [y, type] : model.outputs) t += y + " := " + mu + "_inst." + y + ";\n";
    t += "\nMODULE " + mu + "(" + actuals + ")\n";
    t += "\nDEFINE\n";
    for (const std::string& x : inputs) t += "pred_in_" + x + " := " + x + ";\n";
    t += "\nDEFINE\n";
    for (const auto& [y, type] : model.outputs) t += y + " := pred_out_" + y + ";\n";
  }
  // In the abstract module the output predicates are declared as the
  // outputs are, where the first of them stood.
  auto declarations = [&](const char* header,
                          const std::vector<std::pair<std::string, std::string>>& list,
                          const char* separator, bool abstract) {
    std::string body;
    bool outputs_declared = false;
    for (const auto& [name, type] : list) {
      if (abstract && starts(name, "pred_in_")) continue;
      if (abstract && starts(name, "pred_out_")) {
        if (outputs_declared) continue;
        for (const auto& [y, boolean] : model.outputs)
          body += "pred_out_" + y + separator + boolean + ";\n";
        outputs_declared = true;
        continue;
      }
      body += name + separator + type + ";\n";
    }
    if (!list.empty()) t += std::string("\n") + header + "\n" + body;
  };
  declarations("VAR", model.vars, " : ", module != nullptr);
  declarations("IVAR", model.ivars, " : ", false);
  declarations("FROZENVAR", model.frozen, " : ", false);
  declarations("FUN", model.funs, " : ", false);
  declarations("DEFINE", model.defines, " := ", false);
  if (!model.preds.empty()) {
    t += "\n-- PREDICATES SECTION --\n\n";
    for (const std::string& p : model.preds) t += "PRED " + p + ";\n";
  }
  for (const std::string& h : model.mirrors) t += "MIRROR " + h + ";\n";
  auto section = [&](const char* header, const char* keyword,
                     const std::vector<std::string>& conjuncts) {
    t += header;
    std::string assigns;
    for (const std::string& c : conjuncts) {
      if (c.find(":=") != std::string::npos) {
        assigns += c + ";\n";
      } else {
        t += std::string(keyword) + " " + c + ";\n";
      }
    }
    if (!assigns.empty()) t += "\nASSIGN\n" + assigns;
  };
  section("\n-- INIT SECTION --\n\n", "INIT", model.init);
  section("\n-- INVAR SECTION --\n\n", "INVAR", model.invar);
  section("\n-- TRANS SECTION --\n\n", "TRANS", model.trans);
  return t;
}

// Runs body in a new environment for implementations in which the file is
// read, flattened and built with BDDs; the command fails when it does not
// read.
template <typename Body>
void with_model(const Miter& m, const std::string& file, Body&& body) {
  KorvuEnv_ptr sub = TeskEnvUtils_create_and_setup_env_for_impl(m.env);
  int status = 1;
  ErrorMgr_protect(node_env_error_mgr(sub), [&] {
    status = TeskImplementation_compile_flatten_input_model(sub, file.c_str(), nullptr);
    if (status == 0) status = TeskImplementation_build_smv_model(sub, nullptr, TESK_ALGO_BDD);
    if (status == 0) body(sub);
  });
  TeskEnvUtils_destroy_env_for_impl(sub);
  if (status != 0) m.fail("Error: unable to read smv file %s\n", file);
}

std::vector<std::string> conjuncts_text(KorvuEnv_ptr env, node_ptr e) {
  std::vector<node_ptr> list;
  expr_to_andlist(e, &list);
  std::vector<std::string> texts;
  for (node_ptr c : list) texts.push_back(my_sprint_node(env, c));
  return texts;
}

// The SMV text of a type.
std::string type_text(SymbType_ptr type, MasterPrinter_ptr printer) {
  char* text = SymbType_sprint(type, printer);
  std::string result = text;
  free(text);
  return result;
}

// A define's body that names a whole variable array, as main defines an
// array output from the module's instance: the literal of its elements,
// since the copies declare each element on its own and no array of them.
node_ptr elements_literal(KorvuEnv_ptr env, SymbTable_ptr st, node_ptr body) {
  if (!SymbTable_is_symbol_variable_array(st, body)) return body;
  SymbType_ptr type = SymbTable_get_variable_array_type(st, body);
  NodeMgr_ptr nm = node_env_node_mgr(env);
  ExprMgr_ptr exprs = wff_env_expr_mgr(env);
  node_ptr elements = nullptr;
  for (int i = SymbType_get_array_upper_bound(type); i >= SymbType_get_array_lower_bound(type);
       --i) {
    node_ptr element = NodeMgr_find_node(nm, ARRAY, body, ExprMgr_number(exprs, i));
    elements = NodeMgr_find_node(nm, CONS, elements_literal(env, st, element), elements);
  }
  return NodeMgr_find_node(nm, ARRAY_DEF, elements, nullptr);
}

// The faulty ("fal") and reference ("ref") copies of the implementation
// side by side, with a predicate per port saying whether they agree.
ModelText double_model(KorvuEnv_ptr sub, const std::vector<std::string>& inputs,
                       const std::vector<std::string>& outputs, bool* trans_true) {
  ModelText d;
  auto* st = compile_env_symb_table(sub);
  SexpFsm_ptr fsm = TeskImplementation_get_sexp_fsm(sub);
  MasterPrinter_ptr printer = node_env_wff_printer(sub);
  node_ptr ref = sym_intern(sub, "ref");
  node_ptr fal = sym_intern(sub, "fal");
  auto under = [&](node_ptr ctx, node_ptr e) {
    return my_sprint_node(sub, CompileFlatten_expr_concat_context(sub, st, ctx, e));
  };
  SymbTableIter iter;
  for (SymbTable_gen_iter(st, &iter, STT_ALL & ~STT_CONSTANT); !SymbTable_iter_is_end(st, &iter);
       SymbTable_iter_next(st, &iter)) {
    node_ptr sym = SymbTable_iter_get_symbol(st, &iter);
    const std::string name = my_sprint_node(sub, sym);
    if (SymbTable_is_symbol_state_var(st, sym)) {
      const std::string type = type_text(SymbTable_get_var_type(st, sym), printer);
      d.vars.emplace_back(under(ref, sym), type);
      d.vars.emplace_back(under(fal, sym), type);
      if (name.find("hist_") != std::string::npos) d.mirrors.push_back(under(fal, sym));
    } else if (SymbTable_is_symbol_input_var(st, sym)) {
      const std::string type = type_text(SymbTable_get_var_type(st, sym), printer);
      d.ivars.emplace_back(under(ref, sym), type);
      d.ivars.emplace_back(under(fal, sym), type);
    } else if (SymbTable_is_symbol_frozen_var(st, sym)) {
      if (name.find("can_fail") != std::string::npos) {
        d.defines.emplace_back(under(ref, sym), "FALSE");
        d.defines.emplace_back(under(fal, sym), "TRUE");
        continue;
      }
      const std::string type = type_text(SymbTable_get_var_type(st, sym), printer);
      d.frozen.emplace_back(under(ref, sym), type);
      d.frozen.emplace_back(under(fal, sym), type);
    } else if (SymbTable_is_symbol_function(st, sym)) {
      const std::string type = type_text(SymbTable_get_function_type(st, sym), printer);
      if (name.find("nominal_behavior") != std::string::npos) {
        d.funs.emplace_back(name, type);
        d.defines.emplace_back(under(ref, sym), name);
        d.defines.emplace_back(under(fal, sym), name);
        continue;
      }
      d.funs.emplace_back(under(ref, sym), type);
      d.funs.emplace_back(under(fal, sym), type);
    } else if (SymbTable_is_symbol_define(st, sym)) {
      node_ptr body = elements_literal(sub, st, SymbTable_get_define_flatten_body(st, sym));
      d.defines.emplace_back(under(ref, sym), under(ref, body));
      d.defines.emplace_back(under(fal, sym), under(fal, body));
    }
  }
  std::vector<std::string> agree;
  auto predicates = [&](const std::vector<std::string>& ports, const char* prefix) {
    for (const std::string& x : ports) {
      const std::string p = prefix + x;
      d.vars.emplace_back(p, "boolean");
      d.preds.push_back(p);
      agree.push_back("(" + p + " <-> (ref." + x + " = fal." + x + "))");
    }
  };
  predicates(inputs, "pred_in_");
  predicates(outputs, "pred_out_");
  auto both = [&](node_ptr e, std::vector<std::string>* out) {
    for (node_ptr ctx : {ref, fal}) {
      for (const std::string& c :
           conjuncts_text(sub, CompileFlatten_expr_concat_context(sub, st, ctx, e)))
        out->push_back(c);
    }
  };
  both(SexpFsm_get_init(fsm), &d.init);
  both(SexpFsm_get_invar(fsm), &d.invar);
  both(SexpFsm_get_trans(fsm), &d.trans);
  *trans_true = d.trans.empty();
  for (const std::string& a : agree) {
    d.init.push_back(a);
    d.invar.push_back(a);
  }
  return d;
}

// The projection of the stage model's init and invariant onto the
// predicates and history variables, computed in env.
ModelText abstract_model(KorvuEnv_ptr sub, const ModelText& d) {
  ModelText a;
  auto* st = compile_env_symb_table(sub);
  SexpFsm_ptr fsm = TeskImplementation_get_sexp_fsm(sub);
  auto keep = [&](const std::string& name) {
    return name.compare(0, 5, "pred_") == 0 ||
           std::find(d.mirrors.begin(), d.mirrors.end(), name) != d.mirrors.end();
  };
  for (const auto& [name, type] : d.vars) {
    if (keep(name)) a.vars.emplace_back(name, type);
  }
  Set_t kept = Set_MakeEmpty();
  SymbTableIter iter;
  for (SymbTable_gen_iter(st, &iter, STT_VAR); !SymbTable_iter_is_end(st, &iter);
       SymbTable_iter_next(st, &iter)) {
    node_ptr var = SymbTable_iter_get_symbol(st, &iter);
    if (keep(my_sprint_node(sub, var))) kept = Set_AddMember(kept, var);
  }
  array_t* layers = SymbTable_get_class_layer_names(st, nullptr);
  for (int i = 0; i < array_n(layers); ++i)
    SymbTable_layer_add_to_class(st, array_fetch(const char*, layers, i), QE_LAYER_CLASS);
  QeStructuralOptions opts;
  Qe_Structural_get_default(&opts, node_env_options(sub));
  ExprMgr_ptr exprs = wff_env_expr_mgr(sub);
  BddEnc_ptr enc = enc_env_bdd_encoder(sub);
  auto project = [&](node_ptr formula) {
    node_ptr flat = Compile_FlattenSexpExpandDefine(st, formula, nullptr);
    bdd_ptr b = Qe_Structural_allsmt(sub, kept, flat, opts);
    node_ptr e = BddEnc_bdd_to_expr(enc, b);
    bdd_free(BddEnc_get_dd_manager(enc), b);
    return conjuncts_text(sub, e);
  };
  try {
    a.init = project(ExprMgr_and(exprs, SexpFsm_get_init(fsm), SexpFsm_get_invar(fsm)));
    a.invar = project(SexpFsm_get_invar(fsm));
  } catch (...) {
    Set_ReleaseSet(kept);
    throw;
  }
  Set_ReleaseSet(kept);
  return a;
}

// A port's type with Boolean values: the agreement of each value (each
// element of an array) of the two copies.
node_ptr boolean_type(const Miter& m, node_ptr type) {
  if (type != nullptr && node_get_type(type) == ARRAY_TYPE)
    return m.mk(ARRAY_TYPE, car(type), boolean_type(m, cdr(type)));
  return m.mk(BOOLEAN, nullptr);
}

SymbType_ptr boolean_symb_type(KorvuEnv_ptr env, SymbType_ptr type) {
  if (type != nullptr && SymbType_is_array(type)) {
    return SymbType_create_array(boolean_symb_type(env, SymbType_get_array_subtype(type)),
                                 SymbType_get_array_lower_bound(type),
                                 SymbType_get_array_upper_bound(type));
  }
  return SymbType_create(env, SYMB_TYPE_BOOLEAN, nullptr);
}

// The SMV text of a type with Boolean values in the shape of the given one.
std::string boolean_type_text(KorvuEnv_ptr env, SymbType_ptr type) {
  SymbType_ptr boolean = boolean_symb_type(env, type);
  std::string result = type_text(boolean, node_env_wff_printer(env));
  SymbType_destroy(boolean);
  return result;
}

TeskComponent_ptr change_abs_component_ports(const Miter& m, TeskComponent_ptr c) {
  // Whether an array is a port is read from its elements, before they go:
  // an array port declared again declares its elements again.
  struct Port {
    PortShape shape;
    bool port;
  };
  std::vector<Port> ports;
  for (node_ptr symbol :
       symbols_of(m, c, TESK_ITER_LAYER_INTERFACE, TESK_ITER_PORTS_AND_PARAMETERS)) {
    const PortShape shape = port_shape(m.env, c, symbol);
    ports.push_back({shape, TeskComponent_is_symbol_port(c, shape.whole)});
  }
  for (const Port& p : ports) {
    if (!p.shape.declared && p.port) TeskComponent_remove_symbol(c, p.shape.name);
  }
  for (const Port& p : ports) {
    node_ptr x = p.shape.name;
    const std::string name = m.text(x);
    if (name.find("nominal_behavior") != std::string::npos ||
        name.find("can_fail") != std::string::npos) {
      TeskComponent_remove_symbol(c, x);
      continue;
    }
    if (!p.shape.declared || !p.port) continue;
    TeskComponent_add_port(c, x, TeskComponent_get_var_direction(c, x),
                           boolean_type(m, TeskComponent_get_var_type(c, x)));
  }
  SymbTable_ptr st = TeskComponent_get_symb_table(c);
  for (node_ptr port :
       symbols_of(m, c, TESK_ITER_LAYER_SUB_COMPONENTS, TESK_ITER_PORTS_AND_PARAMETERS)) {
    SymbLayer_ptr layer = SymbTable_symbol_get_layer(st, port);
    if (layer == nullptr) continue;
    SymbType_ptr array = SymbTable_is_symbol_variable_array(st, port)
                             ? SymbTable_get_variable_array_type(st, port)
                             : nullptr;
    if (array != nullptr) array = boolean_symb_type(m.env, array);
    SymbLayer_remove_symbol(layer, port);
    if (m.text(port).find("can_fail") != std::string::npos ||
        m.text(port).find("nominal_behavior") != std::string::npos) {
      continue;
    }
    if (array != nullptr) {
      SymbLayer_declare_variable_array(layer, port, array);
    } else {
      SymbLayer_declare_state_var(layer, port, SymbType_create(m.env, SYMB_TYPE_BOOLEAN, nullptr));
    }
  }
  return c;
}

// The first line of every abstract module this generator writes. A cached
// module without it was written in an earlier form (an array output
// defined element by element, say) that no longer composes, so it is
// generated again. Change the form number whenever what is written
// changes in a way an old file would not compose with.
constexpr const char* kAbstractModuleStamp = "-- tesk abstract miter module, form 2";

// Whether the cached abstract module exists and was written in the
// current form.
bool is_current_abstract_module(const std::string& file) {
  std::ifstream in(file);
  std::string first;
  return in && std::getline(in, first) && first == kAbstractModuleStamp;
}

void abstract_leaf(Miter& m, TeskComponent_ptr c, const std::string& dir) {
  node_ptr name = TeskComponent_get_name(c);
  const std::string file = m.file_of(name);
  // A predicate per value: an array's elements have one each, the array
  // none (its copies are not compared whole).
  std::vector<std::string> inputs, outputs;
  std::vector<std::pair<std::string, std::string>> declared_inputs, declared_outputs;
  SymbTable_ptr st = TeskComponent_get_symb_table(c);
  for (node_ptr port : symbols_of(m, c, TESK_ITER_LAYER_INTERFACE, TESK_ITER_PORTS)) {
    const PortShape shape = port_shape(m.env, c, port);
    const int direction = TeskComponent_get_var_direction(c, shape.whole);
    if (shape.declared &&
        (direction == TESK_DIRECTION_INPUT || direction == TESK_DIRECTION_OUTPUT)) {
      SymbType_ptr array = SymbTable_is_symbol_variable_array(st, port)
                               ? SymbTable_get_variable_array_type(st, port)
                               : nullptr;
      (direction == TESK_DIRECTION_INPUT ? declared_inputs : declared_outputs)
          .emplace_back(m.text(shape.name), boolean_type_text(m.env, array));
    }
    if (!shape.connected) continue;
    if (direction == TESK_DIRECTION_INPUT) inputs.push_back(m.text(shape.name));
    if (direction == TESK_DIRECTION_OUTPUT) outputs.push_back(m.text(shape.name));
  }
  const size_t slash = file.rfind('/');
  const std::string base = slash == std::string::npos ? file : file.substr(slash + 1);
  const std::string cache = dir + "cache_modules/";
  const std::string stage = cache + "stage_" + base;
  const std::string abstract = cache + "astage_" + base;
  StreamMgr_ptr streams = node_env_streams(m.env);
  if (is_current_abstract_module(abstract)) {
    StreamMgr_print_output(streams, "OK  --> Abstract module \"%s\" loaded from cache <--\n",
                           m.text(name).c_str());
  } else {
    StreamMgr_print_output(streams, "NEW --> Generation of abstract module \"%s\" <--\n",
                           m.text(name).c_str());
    ModelText d;
    bool trans_true = false;
    with_model(m, file,
               [&](KorvuEnv_ptr sub) { d = double_model(sub, inputs, outputs, &trans_true); });
    make_directory(cache);
    write_file(m, stage, print_module_sexp(d, nullptr));
    ModelText a = d;
    a.preds.clear();
    a.mirrors.clear();
    if (trans_true) {
      // The reader takes predicates and mirrors for declarations: the
      // projection reads the model without them.
      const std::string plain = stage + ".plain";
      write_file(m, plain, print_module_sexp(a, nullptr));
      try {
        with_model(m, plain, [&](KorvuEnv_ptr sub) { a = abstract_model(sub, d); });
      } catch (...) {
        remove(plain.c_str());
        throw;
      }
      remove(plain.c_str());
    } else {
      Tesk_warning_or_error_message(
          m.env, 1, "TESK Miter:\nsystem with (TRANS != TRUE) are not supported.\n");
    }
    a.inputs = declared_inputs;
    a.outputs = declared_outputs;
    write_file(m, abstract,
               std::string(kAbstractModuleStamp) + "\n" + print_module_sexp(a, "__CIL__"));
  }
  m.set_file(name, abstract);
  create_new_implementation_file(m, name, true);
  m.lists[name] = get_varlist_from_component(m, name, nullptr);
  m.running = m.lists[name];
}

bool names_removed_input(const Miter& m, node_ptr e, const std::set<node_ptr>& inputs) {
  if (inputs.empty()) return false;
  node_ptr base = e;
  while (node_get_type(base) == ARRAY) base = car(base);
  // Assertions keep the names as read: they are compared normalized.
  auto names = [&](node_ptr n) {
    return inputs.count(tesk_normalize(m.env, TeskNode_remove_nil_context_from_expr(m.env, n))) !=
           0;
  };
  return names(e) || names(base);
}

// Operators that compute or compare numbers and words (a maximum is a
// choice over a comparison): TRUE, the agreement of an operand, is no
// operand of theirs.
constexpr NodeKindSet kTermOperators =
    NodeKindSet::of(node_kind_is_arithmetic) | NodeKindSet::of(node_kind_is_word_shift) |
    NodeKindSet{LT, GT, LE, GE} | NodeKindSet{CAST_WORD1, CAST_SIGNED, CAST_UNSIGNED, CAST_TOINT} |
    NodeKindSet{CASE, IFTHENELSE, UMINUS, MINU, MAXU, COUNT, FLOOR} |
    NodeKindSet{BIT_SELECTION, CONCATENATION, EXTEND, WRESIZE};

// How a component of the abstract miter reads its values: every port
// stands for the agreement of the faulty and the reference copy on it, and
// the removed top inputs, which both copies share, agree.
struct AgreementReader {
  AgreementReader(const Miter& miter, TeskComponent_ptr component,
                  const std::set<node_ptr>& removed)
      : m(miter), c(component), inputs(removed) {
    for (node_ptr define : symbols_of(m, c, TESK_ITER_LAYER_INTERFACE | TESK_ITER_LAYER_REFINEMENT,
                                      TESK_ITER_DEFINES)) {
      define_list.push_back(define);
      defines.emplace(key(define), define);
      written_bodies.emplace(define, TeskComponent_get_define_body(c, define));
    }
  }

  const Miter& m;
  TeskComponent_ptr c;
  const std::set<node_ptr>& inputs;
  Extended formulas, terms;                // rewritten nodes, by reading
  std::map<node_ptr, bool> input_readers;  // whether a node reads a removed input
  std::vector<node_ptr> define_list;       // the component's defines
  std::map<node_ptr, node_ptr> defines;    // the same by key
  std::map<node_ptr, node_ptr> written_bodies;  // each define's body before it is read

  // Names compare as the table resolves them.
  node_ptr key(node_ptr name) const {
    return tesk_normalize(m.env, TeskNode_remove_nil_context_from_expr(m.env, name));
  }

  // An element indexed by a value other than a constant is no name: it is
  // chosen by what the index reads.
  bool is_name(node_ptr e) const {
    const int kind = node_get_type(e);
    if (kind == ATOM) return !TeskComponent_is_symbol_constant(c, e);
    if (kind == ARRAY) return is_name(car(e)) && is_constant_index(cdr(e));
    return kind == DOT || kind == BIT;
  }

  bool is_selection(node_ptr e) const { return node_get_type(e) == ARRAY && !is_name(e); }

  // The define the name is, or null.
  node_ptr define_of(node_ptr e) const {
    if (defines.empty() || !is_name(e)) return nullptr;
    auto it = defines.find(key(e));
    return it != defines.end() ? it->second : nullptr;
  }

  // The body of the define the name is, as read so far, or null.
  node_ptr define_body(node_ptr e) const {
    node_ptr define = define_of(e);
    return define != nullptr ? TeskComponent_get_define_body(c, define) : nullptr;
  }

  // A number, a word or a value of an enumeration: what it is compared
  // with is no Boolean.
  bool is_value_constant(node_ptr e) const {
    if (e == nullptr) return false;
    const int kind = node_get_type(e);
    if (kind == ATOM) return TeskComponent_is_symbol_constant(c, e);
    return node_is_leaf(e) && kind != TRUE && kind != FALSE;
  }

  // A comparison with such a constant compares values: the Boolean
  // agreements the ports stand for are no operands of it.
  bool is_value_comparison(node_ptr e) const {
    const int kind = node_get_type(e);
    return (kind == EQUAL || kind == NOTEQUAL) &&
           (is_value_constant(car(e)) || is_value_constant(cdr(e)));
  }

  // The elements the name may be, each index that is no constant taking
  // every value of its array's range.
  void selected_elements(node_ptr e, std::vector<node_ptr>& out) const {
    if (node_get_type(e) != ARRAY) {
      out.push_back(e);
      return;
    }
    std::vector<node_ptr> arrays;
    selected_elements(car(e), arrays);
    SymbTable_ptr st = TeskComponent_get_symb_table(c);
    for (node_ptr array : arrays) {
      if (is_constant_index(cdr(e))) {
        out.push_back(m.mk(ARRAY, array, cdr(e)));
        continue;
      }
      node_ptr resolved = TeskSymbTable_resolve_symbol(st, array, nullptr);
      if (!SymbTable_is_symbol_variable_array(st, resolved)) {
        out.push_back(m.mk(ARRAY, array, cdr(e)));  // left as read
        continue;
      }
      SymbType_ptr type = SymbTable_get_variable_array_type(st, resolved);
      ExprMgr_ptr exprs = wff_env_expr_mgr(m.env);
      for (int i = SymbType_get_array_lower_bound(type); i <= SymbType_get_array_upper_bound(type);
           ++i) {
        out.push_back(m.mk(ARRAY, array, ExprMgr_number(exprs, i)));
      }
    }
  }

  bool reads_input(node_ptr e) {
    if (e == nullptr || node_is_leaf(e)) return false;
    // A define's body reads removed inputs as TRUE once it is read.
    if (node_ptr define = define_of(e)) return reads_input(written_bodies.at(define));
    if (is_name(e)) return names_removed_input(m, e, inputs);
    if (node_get_type(e) == ATOM) return false;
    // Shared operands are walked once.
    if (auto it = input_readers.find(e); it != input_readers.end()) return it->second;
    const bool reads = reads_input(car(e)) || reads_input(cdr(e));
    input_readers.emplace(e, reads);
    return reads;
  }

  // What a value reads: the names other than removed inputs, each once, in
  // the order first read, each at the steps it is read (next(w) + k reads
  // next(w), (F w) ? 1 : 0 reads G w). Shared operands are walked once at
  // each step.
  struct Reads {
    std::set<std::pair<node_ptr, node_ptr>> walked;
    std::set<node_ptr> keys;
    std::vector<node_ptr> names;
  };

  // The operators that read their operand at another step: a name read
  // under them agrees there.
  static bool is_step_shift(int kind) {
    return kind == NEXT || kind == X || kind == Y || kind == X_TILDE || kind == Y_TILDE;
  }

  // The operators that read their operands at steps they choose: what is
  // read under them is known to agree where it agrees at every step from
  // the current one on (G) or up to it (H); where it agrees only now, the
  // copies' values of the operator may differ. 0 for any other kind.
  static int every_step(int kind) {
    constexpr NodeKindSet past = {Z, H, O, S, T, BOUNDED_S, AT_LAST, TIME_SINCE};
    constexpr NodeKindSet future =
        NodeKindSet::of(node_kind_is_model_temporal) | NodeKindSet{BOUNDED_U, AT_NEXT, TIME_UNTIL};
    if (past.has(kind)) return H;
    return future.has(kind) ? G : 0;
  }

  // The name read under the shifts (a chain of shift nodes and of G and H,
  // the innermost first; null for the current step).
  node_ptr at_step(node_ptr name, node_ptr shifts) const {
    for (node_ptr s = shifts; s != nullptr; s = car(s)) {
      name =
          NodeMgr_new_lined_node(m.nodes(), node_get_type(s), name, nullptr, node_get_lineno(name));
    }
    return name;
  }

  void add_read(node_ptr name, node_ptr shifts, Reads& reads) const {
    node_ptr read = at_step(name, shifts);
    if (reads.keys.insert(key(read)).second) reads.names.push_back(read);
  }

  void collect_names(node_ptr e, node_ptr shifts, Reads& reads) const {
    if (e == nullptr || node_is_leaf(e) || !reads.walked.emplace(e, shifts).second) return;
    // A define's value is computed from what its body reads.
    if (node_ptr body = define_body(e)) {
      collect_names(body, shifts, reads);
      return;
    }
    if (is_name(e)) {
      if (!names_removed_input(m, e, inputs)) add_read(e, shifts, reads);
      return;
    }
    if (is_selection(e)) {
      // Any element may be the one chosen (the copies' indices may
      // differ); the elements of a removed input agree.
      if (!names_removed_input(m, e, inputs)) {
        std::vector<node_ptr> elements;
        selected_elements(e, elements);
        for (node_ptr element : elements) add_read(element, shifts, reads);
      }
      for (node_ptr n = e; node_get_type(n) == ARRAY; n = car(n)) {
        collect_names(cdr(n), shifts, reads);
      }
      return;
    }
    const int kind = node_get_type(e);
    if (kind == ATOM) return;
    if (is_step_shift(kind)) {
      collect_names(car(e), m.mk(kind, shifts), reads);
      return;
    }
    if (const int every = every_step(kind)) {
      // A bounded operator's range reads no name.
      node_ptr steps =
          shifts != nullptr && node_get_type(shifts) == every ? shifts : m.mk(every, shifts);
      collect_names(car(e), steps, reads);
      collect_names(cdr(e), steps, reads);
      return;
    }
    // A function's name is no value of the copies: its arguments are.
    if (kind != NFUNCTION) collect_names(car(e), shifts, reads);
    collect_names(cdr(e), shifts, reads);
  }

  // The agreement of a value computed from others. The copies compute it
  // alike from operands they agree on; where one of them differs, the two
  // values may differ or not, and the agreements say nothing more: the
  // value agrees where all it reads agree. Claiming more would hide a
  // fault, so the conjunction is the sound reading. Reading nothing but
  // constants and removed inputs, it is TRUE.
  node_ptr conjunction(node_ptr e) const {
    Reads reads;
    collect_names(e, nullptr, reads);
    if (reads.names.empty()) return ExprMgr_true(wff_env_expr_mgr(m.env));
    node_ptr result = reads.names.front();
    for (size_t i = 1; i < reads.names.size(); ++i) {
      result = NodeMgr_new_lined_node(m.nodes(), AND, result, reads.names[i], node_get_lineno(e));
    }
    return result;
  }

  // A formula over the agreements: removed inputs read TRUE and a number
  // or word term reads as its agreement. A define is a value: every term
  // in it does. In the top's contracts and other formulas only the terms
  // that read a removed input do (TRUE is no operand of theirs); a term
  // over ports alone stays a comparison of values there, as in every
  // other component.
  node_ptr formula(node_ptr e, bool every_term) {
    if (e == nullptr || node_is_leaf(e)) return e;
    if (is_name(e))
      return names_removed_input(m, e, inputs) ? ExprMgr_true(wff_env_expr_mgr(m.env)) : e;
    const int kind = node_get_type(e);
    if (kind == ATOM) return e;
    Extended& done = every_term ? terms : formulas;
    if (auto it = done.find(e); it != done.end()) return it->second;
    node_ptr result = nullptr;
    if ((kTermOperators.has(kind) || is_selection(e) || is_value_comparison(e)) &&
        (every_term || reads_input(e))) {
      result = conjunction(e);
    } else {
      node_ptr left = formula(car(e), every_term);
      node_ptr right = formula(cdr(e), every_term);
      result = left == car(e) && right == cdr(e)
                   ? e
                   : NodeMgr_new_lined_node(m.nodes(), kind, left, right, node_get_lineno(e));
    }
    done.emplace(e, result);
    return result;
  }

  bool is_conjunction_of_names(node_ptr e) const {
    if (e == nullptr) return false;
    if (node_ptr body = define_body(e)) return is_conjunction_of_names(body);
    if (node_get_type(e) == TRUE || is_name(e)) return true;
    return node_get_type(e) == AND && is_conjunction_of_names(car(e)) &&
           is_conjunction_of_names(cdr(e));
  }

  // The agreement a connection feeds its port. A name, or a conjunction of
  // names, already says it; any other source (a term, a negation, a
  // disjunction, a comparison, a constant) read piecewise would say
  // something else, or be no Boolean at all.
  node_ptr source(node_ptr e) {
    if (is_conjunction_of_names(e)) return formula(e, true);
    return conjunction(e);
  }

  // Defines and connections, the values of a composite component. A
  // connection reads a define as it reads the define's body written in its
  // place, once the body is read: a define that reads as a conjunction of
  // names is kept by name.
  void read_values() {
    for (node_ptr define : define_list) {
      node_ptr body = TeskComponent_get_define_body(c, define);
      node_ptr changed = formula(body, true);
      if (changed != body) TeskComponent_set_define_body(c, define, changed);
    }
    for (auto* connection : tesk_olist_items<node_ptr>(TeskComponent_get_connection_list(c))) {
      node_ptr changed = source(cdr(connection));
      if (changed != cdr(connection)) TeskComponent_update_connection(c, car(connection), changed);
    }
  }
};

TeskComponent_ptr generate_abs_miter_int(Miter& m, TeskComponent_ptr c, node_ptr instance, bool top,
                                         const std::string& dir) {
  node_ptr name = TeskComponent_get_name(c);
  if (m.visited.count(name) != 0) {
    if (auto it = m.lists.find(name); it != m.lists.end()) m.running = it->second;
    return nullptr;
  }
  m.visited[name] = instance;
  if (TeskComponent_is_leaf(c)) {
    if (find_assoc(m.map, name) != nullptr) abstract_leaf(m, c, dir);
    return change_abs_component_ports(m, c);
  }
  // The top's values are read once its removed inputs are known.
  const std::set<node_ptr> none;
  if (!top) AgreementReader(m, c, none).read_values();
  change_abs_component_ports(m, c);
  std::vector<node_ptr> list;
  for (auto* sub : tesk_olist_items<node_ptr>(TeskComponent_get_sub_list(c))) {
    node_ptr child = car(sub);
    TeskComponent_ptr type = TeskSpec_get_component(m.copy, cdr(sub));
    if (type == nullptr) m.fail("Error: component type not defined: %s\n", m.text(cdr(sub)));
    m.running.clear();
    TeskComponent_ptr replaced = generate_abs_miter_int(m, type, child, false, dir);
    for (node_ptr var : m.running) {
      node_ptr under = TeskNode_concat_contexts(m.env, child, var);
      list.push_back(top ? TeskNode_concat_contexts(m.env, instance, under) : under);
    }
    if (replaced != nullptr) m.lists[TeskComponent_get_name(replaced)] = m.running;
  }
  drop_dangling_connections(m, c);
  m.lists[name] = list;
  m.running = list;
  return c;
}

// The directory of the first mapped implementation outside a cache.
std::optional<std::string> implementation_directory(const Miter& m) {
  for (node_ptr component : Tesk_component_impl_map_keys(m.copy, m.map)) {
    const std::string file = m.file_of(component);
    if (file.find("cache_modules/") == std::string::npos) return directory_of(file);
  }
  return std::nullopt;
}

// The miter feeds the faulty and the reference copy the same top inputs:
// their agreement, which the abstract ports stand for, is TRUE. Whatever
// the top component still says about a removed input (a connection's
// source that is or names it, its contracts, defines, assertions,
// constraint, behaviour, validation formulas) reads TRUE too: a written
// miter naming an input it no longer declares would not read back.
void read_inputs_as_agreeing(const Miter& m, TeskComponent_ptr c,
                             const std::set<node_ptr>& inputs) {
  AgreementReader reader(m, c, inputs);
  reader.read_values();
  auto as_true = [&](node_ptr e) { return reader.formula(e, false); };
  OLIST_FOREACH(TeskComponent_get_contract_list(c), it) {
    auto* contract = TESK_CONTRACT(Oiter_element(it));
    // A formula given by an assertion's name changes with the assertion.
    if (!TeskContract_is_assumption_assertion(contract))
      TeskContract_set_assumption(contract, as_true(TeskContract_get_assumption(contract)));
    if (!TeskContract_is_guarantee_assertion(contract))
      TeskContract_set_guarantee(contract, as_true(TeskContract_get_guarantee(contract)));
  }
  for (const bool interface : {true, false}) {
    Olist_ptr list =
        interface ? TeskComponent_get_ltlspec_list(c) : TeskComponent_get_ltlspec_ref_list(c);
    for (Oiter it = Olist_first(list); !Oiter_is_end(it); it = Oiter_next(it)) {
      auto* assertion = static_cast<node_ptr>(Oiter_element(it));
      node_ptr definition = car(assertion);
      node_ptr body = as_true(cdr(definition));
      if (body == cdr(definition)) continue;
      node_ptr changed = NodeMgr_new_lined_node(
          m.nodes(), node_get_type(assertion),
          NodeMgr_new_lined_node(m.nodes(), node_get_type(definition), car(definition), body,
                                 node_get_lineno(definition)),
          cdr(assertion), node_get_lineno(assertion));
      Oiter_set_element(it, changed);
      TeskComponent_set_assertion(c, car(definition), changed, interface);
    }
  }
  TeskComponent_set_constraint(c, as_true(TeskComponent_get_constraint(c)));
  if (TeskComponent_has_behaviour(c))
    TeskUtils_map_behaviour_exprs(TeskComponent_get_behaviour(c), as_true);
  // The records are shared with the specification copied: new ones
  // replace them.
  std::vector<TeskValidationProp_ptr> props;
  for (node_ptr key : TeskComponent_get_validation_prop_keys(c)) {
    auto* v = static_cast<TeskValidationProp_ptr>(
        find_assoc(TeskComponent_get_validation_props_assoc(c), key));
    props.push_back(TeskValidationProp_create(
        m.env, TeskValidationProp_get_prop_id(v), TeskValidationProp_get_comp_id(v),
        Olist_copy(TeskValidationProp_get_props(v)), as_true(TeskValidationProp_get_assertion(v)),
        TeskValidationProp_get_validation_type(v)));
  }
  TeskComponent_clear_validation_props(c);
  for (TeskValidationProp_ptr v : props) TeskComponent_add_validation_prop(c, v);
}

void abstract_miter(Miter& m, TeskComponent_ptr system, const std::string& prefix) {
  const std::optional<std::string> found = implementation_directory(m);
  if (!found) {
    Tesk_warning_or_error_message(
        m.env, 0, "Error: the map names no implementation outside \"cache_modules/\"\n");
  }
  const std::string dir = *found;
  node_ptr name = TeskComponent_get_name(system);
  TeskComponent_ptr miter =
      generate_abs_miter_int(m, system, m.atom(m.text(name) + "_inst"), true, dir);
  // An input array goes with its elements, which have no direction of their
  // own: a connection from the array or from one of them reads TRUE.
  std::vector<node_ptr> removed;
  for (node_ptr port : symbols_of(m, miter, TESK_ITER_LAYER_INTERFACE, TESK_ITER_PORTS)) {
    const PortShape shape = port_shape(m.env, miter, port);
    if (TeskComponent_get_var_direction(miter, shape.whole) != TESK_DIRECTION_INPUT) continue;
    removed.push_back(shape.name);
  }
  read_inputs_as_agreeing(m, miter, std::set<node_ptr>(removed.begin(), removed.end()));
  for (node_ptr x : removed) TeskComponent_remove_symbol(miter, x);
  print_faults_list_xml(m, prefix + "faults_def_abs.xml");
  std::string order;
  for (node_ptr var : m.running) order += m.text(var) + "\n";
  write_file(m, prefix + "var_list.ord", order);
  StreamMgr_print_output(node_env_streams(m.env), "Ordering %s has been generated.\n",
                         (prefix + "var_list.ord").c_str());
}

// A system component named by the keyword "system" can be written neither as
// the type of the miter's subcomponent nor beside the miter's own system
// (it would read back as a second system): it takes a free name, "SYSTEM"
// followed by as many "_" as needed, its map entry with it.
void rename_keyword_system(Miter& m, TeskComponent_ptr system) {
  node_ptr keyword = m.atom("system");
  if (TeskComponent_get_name(system) != keyword) return;
  std::string text = "SYSTEM";
  auto taken = [&](const std::string& name) {
    for (const char* suffix : {"", "_MITER", "_CONTAINER"}) {
      if (TeskSpec_get_component(m.copy, m.atom(name + suffix)) != nullptr) return true;
    }
    return false;
  };
  while (taken(text)) text += "_";
  node_ptr name = m.atom(text);
  hash_ptr components = TeskSpec_get_component_assoc(m.copy);
  remove_assoc(components, keyword);
  TeskComponent_set_name(system, name);
  insert_assoc(components, name, system);
  void* file = find_assoc(m.map, keyword);
  if (file != nullptr) {
    remove_assoc(m.map, keyword);
    insert_assoc(m.map, name, file);
  }
}

void concrete_miter(Miter& m, TeskComponent_ptr system, const std::string& prefix) {
  rename_keyword_system(m, system);
  const std::string s = m.text(TeskComponent_get_name(system));
  node_ptr top = m.mk(DOT, m.atom(s + "_MITER_inst"), m.atom(s + "_SYSTEM"));
  TeskComponent_ptr miter_system = generate_miter_int(m, system, top, true);
  print_faults_list_xml(m, prefix + "faults_def_con.xml");
  const std::string name = m.text(TeskComponent_get_name(miter_system));
  TeskComponent_ptr miter = TeskComponent_create(m.env);
  TeskComponent_set_name(miter, m.atom(name + "_MITER"));
  TeskSpec_add_component(m.copy, miter);
  node_ptr y = m.atom(name + "_SYSTEM");
  TeskComponent_add_sub(miter, miter_system, y);
  ExprMgr_ptr exprs = wff_env_expr_mgr(m.env);
  for (node_ptr port : symbols_of(m, miter_system, TESK_ITER_LAYER_INTERFACE, TESK_ITER_PORTS)) {
    const PortShape shape = port_shape(m.env, miter_system, port);
    node_ptr x = shape.name;
    if (m.text(x).find("_REF") != std::string::npos) continue;
    const int direction = TeskComponent_get_var_direction(miter_system, shape.whole);
    // An output of the miter says whether the two copies agree: it is
    // Boolean (element by element for an array) whatever the copies give.
    if (shape.declared) {
      node_ptr type = TeskComponent_get_var_type(miter_system, x);
      TeskComponent_add_port(miter, x, direction,
                             direction == TESK_DIRECTION_OUTPUT ? boolean_type(m, type) : type);
    }
    if (!shape.connected) continue;
    node_ptr y_x = m.mk(DOT, y, x);
    node_ptr y_x_ref = m.mk(DOT, y, get_extended_symbol(m, x, "_REF"));
    if (direction == TESK_DIRECTION_OUTPUT) {
      m.connect(miter, x, ExprMgr_equal(exprs, y_x, y_x_ref, nullptr));
    } else if (direction == TESK_DIRECTION_INPUT) {
      m.connect(miter, y_x, x);
      m.connect(miter, y_x_ref, x);
    }
  }
  TeskSpec_set_system(m.copy, miter);
}

}  // namespace

int TeskMiter_generate_miter(TeskSpec_ptr spec, const char* directory, bool abstraction, FILE* out,
                             const char* map_file) {
  KorvuEnv_ptr env = node_env_of(spec);
  StreamMgr_print_error(node_env_streams(env), abstraction ? "\nTESK MITER (MODULAR ABSTRACTION):\n"
                                                           : "\nTESK MITER (CONCRETE):\n");
  const std::string base = map_file;
  const size_t slash = base.rfind('/');
  if (base.find('.', slash == std::string::npos ? 0 : slash + 1) == std::string::npos) {
    Tesk_warning_or_error_message(
        env, 0, "Error: the map file name %s has no \".\" to name the new map after\n", map_file);
  }
  Miter m{
      env,
      nullptr,
      Tesk_read_component_impl_file_named(spec, map_file, "Mapping file %s could not be opened\n"),
      {},
      {},
      {}};
  const std::string prefix = strcmp(directory, ".") == 0 ? "" : directory;
  m.copy = TeskSpec_copy(spec);
  auto release = [&] {
    TeskSpec_destroy(m.copy);
    free_assoc(m.map);
  };
  try {
    // The leaves' names go into the SMV modules written for them.
    OLIST_FOREACH(TeskSpec_get_component_list(spec), it) {
      auto* leaf = static_cast<TeskComponent_ptr>(Oiter_element(it));
      if (find_assoc(m.map, TeskComponent_get_name(leaf)) != nullptr) {
        Tesk_refuse_keyword_names(spec, leaf, TeskModelLanguage::SMV);
      }
    }
    TeskComponent_ptr system = TeskSpec_get_system_component(m.copy);
    node_ptr result = nullptr;
    if (abstraction) {
      abstract_miter(m, system, prefix);
      write_map_file(m, map_file, "_abs");
      result = TeskComponent_get_name(system);
    } else {
      concrete_miter(m, system, prefix);
      write_map_file(m, map_file, "_con");
      result = TeskComponent_get_name(TeskSpec_get_system(m.copy));
    }
    if (out != nullptr) TeskSpec_print(m.copy, out);
    StreamMgr_print_output(
        node_env_streams(env),
        abstraction ? "Component %s, (abstract) miter composition has been generated.\n\n"
                    : "Component %s, (concrete) miter composition has been generated.\n\n",
        m.text(result).c_str());
  } catch (...) {
    release();
    throw;
  }
  release();
  return 0;
}
