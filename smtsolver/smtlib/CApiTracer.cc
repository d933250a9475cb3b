/*
 * Writes the traced calls as the source of a C program that makes them again through the flat
 * interface. The header opens main, each operation appends statements to it, and the footer,
 * written by the destructor, closes it. Terms, sorts and symbols become the C variables tN, tpN
 * and dN. The records built, type_names and declared outlive the single call, so that a variable
 * is declared once and can be used by later calls. While a call's text is being made, the
 * declarations it needs gather in pending_types, which must be written before the statements that
 * use them.
 */
#include "smtsolver/smtlib/CApiTracer.h"

#include <algorithm>
#include <ctime>
#include <sstream>

#include "smtsolver/foundation/Configuration.h"
#include "smtsolver/foundation/System.h"
#include "smtsolver/terms/TermManager.h"

namespace brox {

// Named apart: the unity build joins this file with the SMT-LIB 2 tracer's.
namespace c_trace {
namespace {

// A symbol's name as a C string literal's contents.
std::string c_escaped(const char* name) {
  std::string text;
  for (const char* c = name; *c != '\0'; ++c) {
    // A quote would end the literal and a backslash would start an escape, so both get a backslash
    // in front: a"b becomes a\"b.
    if (*c == '"' || *c == '\\') text += '\\';
    text += *c;
  }
  return text;
}

// Operators whose flat-interface constructor takes the environment and the
// arguments' terms and nothing else.
struct Opening {
  SymbolTag::tag tag;
  const char* text;
};
// Entries without arguments are whole calls, closed by their bracket. The others stop before the
// first argument, and do_print_formula goes on from there: "brox_make_and(env" with the arguments
// t3 and t4 becomes brox_make_and(env, t3, t4);. An entry with the wrong form gives C that does
// not compile.
constexpr Opening plain_openings[] = {
    {SymbolTag::TRUE, "brox_make_true(env)"},
    {SymbolTag::FALSE, "brox_make_false(env)"},
    {SymbolTag::AND, "brox_make_and(env"},
    {SymbolTag::OR, "brox_make_or(env"},
    {SymbolTag::NOT, "brox_make_not(env"},
    {SymbolTag::IFF, "brox_make_iff(env"},
    {SymbolTag::PLUS, "brox_make_plus(env"},
    {SymbolTag::TIMES, "brox_make_times(env"},
    {SymbolTag::DIVIDE, "brox_make_divide(env"},
    {SymbolTag::FLOOR, "brox_make_floor(env"},
    {SymbolTag::LEQ, "brox_make_leq(env"},
    {SymbolTag::EQ, "brox_make_equal(env"},
    {SymbolTag::ITE, "brox_make_term_ite(env"},
    {SymbolTag::BV_CONCAT, "brox_make_bv_concat(env"},
    {SymbolTag::BV_NOT, "brox_make_bv_not(env"},
    {SymbolTag::BV_AND, "brox_make_bv_and(env"},
    {SymbolTag::BV_OR, "brox_make_bv_or(env"},
    {SymbolTag::BV_XOR, "brox_make_bv_xor(env"},
    {SymbolTag::BV_ULT, "brox_make_bv_ult(env"},
    {SymbolTag::BV_SLT, "brox_make_bv_slt(env"},
    {SymbolTag::BV_ULE, "brox_make_bv_uleq(env"},
    {SymbolTag::BV_SLE, "brox_make_bv_sleq(env"},
    {SymbolTag::BV_COMP, "brox_make_bv_comp(env"},
    {SymbolTag::BV_NEG, "brox_make_bv_neg(env"},
    {SymbolTag::BV_ADD, "brox_make_bv_plus(env"},
    {SymbolTag::BV_SUB, "brox_make_bv_minus(env"},
    {SymbolTag::BV_MUL, "brox_make_bv_times(env"},
    {SymbolTag::BV_UDIV, "brox_make_bv_udiv(env"},
    {SymbolTag::BV_SDIV, "brox_make_bv_sdiv(env"},
    {SymbolTag::BV_UREM, "brox_make_bv_urem(env"},
    {SymbolTag::BV_SREM, "brox_make_bv_srem(env"},
    {SymbolTag::BV_LSHL, "brox_make_bv_lshl(env"},
    {SymbolTag::BV_LSHR, "brox_make_bv_lshr(env"},
    {SymbolTag::BV_ASHR, "brox_make_bv_ashr(env"},
    {SymbolTag::ARRAY_READ, "brox_make_array_read(env"},
    {SymbolTag::ARRAY_WRITE, "brox_make_array_write(env"},
    {SymbolTag::FP_EQ, "brox_make_fp_equal(env"},
    {SymbolTag::FP_LT, "brox_make_fp_lt(env"},
    {SymbolTag::FP_LE, "brox_make_fp_leq(env"},
    {SymbolTag::FP_NEG, "brox_make_fp_neg(env"},
    {SymbolTag::FP_ADD, "brox_make_fp_plus(env"},
    {SymbolTag::FP_SUB, "brox_make_fp_minus(env"},
    {SymbolTag::FP_MUL, "brox_make_fp_times(env"},
    {SymbolTag::FP_DIV, "brox_make_fp_div(env"},
    {SymbolTag::FP_SQRT, "brox_make_fp_sqrt(env"},
    {SymbolTag::FP_ABS, "brox_make_fp_abs(env"},
    {SymbolTag::FP_MIN, "brox_make_fp_min(env"},
    {SymbolTag::FP_MAX, "brox_make_fp_max(env"},
    {SymbolTag::FP_ROUND_TO_INT, "brox_make_fp_round_to_int(env"},
    {SymbolTag::FP_AS_IEEEBV, "brox_make_fp_as_ieeebv(env"},
    {SymbolTag::FP_ISNAN, "brox_make_fp_isnan(env"},
    {SymbolTag::FP_ISINF, "brox_make_fp_isinf(env"},
    {SymbolTag::FP_ISZERO, "brox_make_fp_iszero(env"},
    {SymbolTag::FP_ISSUBNORMAL, "brox_make_fp_issubnormal(env"},
    {SymbolTag::FP_ISNORMAL, "brox_make_fp_isnormal(env"},
    {SymbolTag::FP_ISNEG, "brox_make_fp_isneg(env"},
    {SymbolTag::FP_ISPOS, "brox_make_fp_ispos(env"},
    {SymbolTag::INT_FROM_UBV, "brox_make_int_from_ubv(env"},
    {SymbolTag::INT_FROM_SBV, "brox_make_int_from_sbv(env"},
    {SymbolTag::PI, "brox_make_pi(env)"},
    {SymbolTag::EXP, "brox_make_exp(env"},
    {SymbolTag::SIN, "brox_make_sin(env"},
    {SymbolTag::LOG, "brox_make_log(env"},
    {SymbolTag::POW, "brox_make_pow(env"},
    {SymbolTag::ASIN, "brox_make_asin(env"},
    {SymbolTag::FORALL, "brox_make_forall(env"},
    {SymbolTag::EXISTS, "brox_make_exists(env"},
};

// Null means that the operator is not in the table, because it needs parameters besides its terms
// or is no built-in operator at all; do_get_str then goes on to its other cases.
const char* plain_opening(SymbolTag::tag tag) {
  for (const Opening& o : plain_openings) {
    if (o.tag == tag) return o.text;
  }
  return nullptr;
}

}  // namespace
}  // namespace c_trace

// Without dump_config the header gets a null configuration and leaves a placeholder comment in the
// body of set_config.
CApiTracer::CApiTracer(const Configuration* config, TermManager* mgr, std::ostream* out,
                       bool dump_config)
    : ApiTracer(config, mgr, out) {
  print_header(dump_config ? config : nullptr);
}

// Writes nothing. print_header has to run before the first traced call, or that call's statements
// land outside main; the destructor writes the footer in either case.
CApiTracer::CApiTracer(const Configuration* config, TermManager* mgr, std::ostream* out,
                       DeferredHeader)
    : ApiTracer(config, mgr, out) {}

CApiTracer::~CApiTracer() {
  print_footer();
}

std::string CApiTracer::do_get_quendle_include() {
  return "#include \"quendle.h\"\n";
}

// print_header has already written the indent, so the text is a single statement with its own line
// end. It must assign env and may read cfg, which is destroyed right after it.
std::string CApiTracer::do_get_make_env() {
  return "env = brox_create_env(cfg);\n";
}

void CApiTracer::print_header(const Configuration* config) {
  std::ostream& o = *out;
  o << "/* C API trace generated by Quendle */\n";
  const time_t now = std::time(nullptr);
  const tm local = get_local_time(&now);
  char stamp[255];
  // strftime returns 0 when the text does not fit the buffer, whose contents are then unspecified,
  // so the line is left out.
  if (std::strftime(stamp, sizeof stamp, "%c", &local) > 0) o << "/* on " << stamp << " */\n";
  o << "#include <stdio.h>\n"
       "#include <stdlib.h>\n"
       "#include <assert.h>\n"
       "#include <gmp.h>\n"
    << do_get_quendle_include()
    << "\n"
       "static int allsat_callback(brox_term *model, int size, void *user_data)\n"
       "{\n"
       "    static int numcalls = 0;\n"
       "    int i;\n"
       "    FILE *out = (FILE *)user_data;\n"
       "    fprintf(out, \"allsat_callback(%d): \", ++numcalls);\n"
       "    for (i = 0; i < size; ++i) {\n"
       "        fprintf(out, \"%lu \", (unsigned long)brox_term_id(model[i]));\n"
       "    }\n"
       "    fprintf(out, \"\\n\");\n"
       "    fflush(out);\n"
       "    return 1;\n"
       "}\n"
       "\n"
       "static void set_config(brox_config cfg)\n"
       "{\n";
  // Each option becomes one brox_set_option line inside set_config, which main calls before it
  // creates the environment. The values arrive with their quotes already escaped, so they can
  // stand in a C literal as they are.
  if (config != nullptr) {
    write_traced_options(
        *config, o, [](std::ostream& line, const std::string& name, const std::string& value) {
          line << "    brox_set_option(cfg, \"" << name << "\", \"" << value << "\");\n";
        });
  } else {
    o << "    /* set config settings here */\n";
  }
  // The rest of the header holds the helpers that later calls refer to by name (get_model,
  // print_result) and the variables of main they share: res, status, formula, val, num and the
  // three arrays. The arrays start as NULL because each use first frees the former one if there is
  // any. Renaming one of these here means renaming it in the trace operations too.
  o << "}\n"
       "\n"
       "static void get_model(brox_env env)\n"
       "{\n"
       "    brox_model_iterator it = brox_create_model_iterator(env);\n"
       "    assert(!BROX_ERROR_MODEL_ITERATOR(it));\n"
       "    while (brox_model_iterator_has_next(it)) {\n"
       "        brox_term t, v;\n"
       "        int res;\n"
       "        res = brox_model_iterator_next(it, &t, &v);\n"
       "        assert(res == 0);\n"
       "    }\n"
       "    brox_destroy_model_iterator(it);\n"
       "}\n"
       "\n"
       "static void print_result(FILE *out, brox_result res)\n"
       "{\n"
       "    switch (res) {\n"
       "    case BROX_SAT: fprintf(out, \"sat\\n\"); break;\n"
       "    case BROX_UNSAT: fprintf(out, \"unsat\\n\"); break;\n"
       "    default: fprintf(out, \"unknown\\n\"); break;\n"
       "    }\n"
       "    fflush(out);\n"
       "}\n"
       "\n"
       "int main(int argc, const char **argv)\n"
       "{\n"
       "    int res;\n"
       "    brox_result status;\n"
       "    FILE *out;\n"
       "    mpz_t num;\n"
       "    brox_type *tps;\n"
       "    brox_term *args;\n"
       "    brox_term *important;\n"
       "    brox_config cfg;\n"
       "    brox_env env;\n"
       "    brox_term formula;\n"
       "    brox_term val;\n"
       "\n"
       "    out = stdout;\n"
       "    mpz_init(num);\n"
       "    tps = NULL;\n"
       "    args = NULL;\n"
       "    important = NULL;\n"
       "\n"
       "    cfg = brox_create_config();\n"
       "    set_config(cfg);\n"
       "    "
    << do_get_make_env()
    << "    brox_destroy_config(cfg);\n"
       "\n";
  flush();
}

// Releases the last array left in each of tps, args and important, since earlier ones were freed
// when they were replaced, and closes main. Until this is written the trace is not a complete C
// program.
void CApiTracer::print_footer() {
  *out << "    if (tps) { free(tps); }\n"
          "    if (args) { free(args); }\n"
          "    if (important) { free(important); }\n"
          "    brox_destroy_env(env);\n"
          "    mpz_clear(num);\n"
          "    return 0;\n"
          "}\n";
  flush();
}

// Only looks the sort up: an empty text means that it has no variable yet, and unlike do_get_type
// this neither names it nor queues a declaration.
std::string CApiTracer::name_of_ready_type(const DataType* sort) const {
  auto it = type_names.find(sort);
  return it == type_names.end() ? std::string() : it->second;
}

// Gives the C lines that define the sort under the given name, the last of them declaring the
// variable. An empty result means that some components have no name yet: they have been pushed on
// type_work, and do_get_type must ask again once they are named. The built-in sorts and those with
// widths come first, as they need no other sort's variable.
std::vector<std::string> CApiTracer::type_statements(const DataType* s, const std::string& name) {
  const std::string head = "brox_type " + name + " = ";
  if (s == manager->bool_type) return {head + "brox_get_bool_type(env);"};
  if (s == manager->rat_type) return {head + "brox_get_rational_type(env);"};
  if (s == manager->int_type) return {head + "brox_get_integer_type(env);"};
  if (s == manager->get_fprounding_type()) return {head + "brox_get_fp_roundingmode_type(env);"};
  if (const TermManager::Format* f = manager->get_fp_format(s)) {
    return {head + "brox_get_fp_type(env, " + std::to_string(f->exp_width) + ", " +
            std::to_string(f->mant_width) + ");"};
  }
  // A bit-vector sort has two components, bv_type and a second one from which the width is read.
  // do_get_str recognises bit-vector numbers by the same shape.
  if (s->get_num_components() == 2 && s->get_component(0) == manager->bv_type) {
    return {head + "brox_get_bv_type(env, " +
            std::to_string(manager->get_width_from_type(s->get_component(1))) + ");"};
  }
  // Compound sorts wait until every component has a name.
  TypeList parts;
  const DataType* result = nullptr;
  const bool array = s->get_num_components() == 3 && s->get_component(0) == manager->array_type;
  const bool function = !array && manager->is_function_type(s, &parts, &result);
  if (array) parts = {s->get_component(1), s->get_component(2)};
  // The result goes last in parts, so that it is waited for like the arguments and found again at
  // index k below.
  if (function) parts.push_back(result);
  // Whatever is neither an array nor a function is declared by its name.
  if (!array && !function) {
    return {head + "brox_get_simple_type(env, \"" + s->get_name() + "\");"};
  }
  // An unnamed component goes on top even when it already waits lower
  // down (a sibling of s may need it too): s is visited again only after
  // everything above it is named. Sorts are acyclic, so this ends, and a
  // stale lower copy is popped once named.
  bool ready = true;
  for (const DataType* p : parts) {
    if (type_names.contains(p)) continue;
    ready = false;
    type_work.push_back(p);
  }
  if (!ready) return {};
  if (array) {
    return {head + "brox_get_array_type(env, " + type_names[parts[0]] + ", " +
            type_names[parts[1]] + ");"};
  }
  // k counts the arguments without the result. For a function from A and B to C, parts is A, B, C
  // and k is 2: tps gets the variables of A and B, and parts[2] is passed as the result.
  const size_t k = parts.size() - 1;
  std::vector<std::string> lines = {
      "if (tps) { free(tps); }",
      "tps = (brox_type *)malloc(sizeof(brox_type) * " + std::to_string(k) + ");"};
  for (size_t i = 0; i < k; ++i) {
    lines.push_back("tps[" + std::to_string(i) + "] = " + type_names[parts[i]] + ";");
  }
  lines.push_back(head + "brox_get_function_type(env, tps, " + std::to_string(k) + ", " +
                  type_names[parts[k]] + ");");
  return lines;
}

// Returns the C variable of the sort, first queueing in pending_types the declarations of this
// sort and of every component not named before. The caller has to write them out ahead of any use
// of the name. An explicit stack takes the place of recursion, so deeply nested sorts do not use
// up the call stack.
std::string CApiTracer::do_get_type(const DataType* sort) {
  if (auto it = type_names.find(sort); it != type_names.end()) return it->second;
  type_work.assign(1, sort);
  while (!type_work.empty()) {
    const DataType* s = type_work.back();
    // The same sort can be on the stack twice, for instance as both index and element of one
    // array; the second copy finds it named and is dropped.
    if (type_names.contains(s)) {
      type_work.pop_back();
      continue;
    }
    const std::string name = "tp" + std::to_string(type_counter);
    std::vector<std::string> lines = type_statements(s, name);
    if (lines.empty()) continue;  // components pushed; s is visited again after them
    ++type_counter;
    for (const std::string& l : lines) pending_types.push_back("    " + l + "\n");
    type_names[s] = name;
    type_work.pop_back();
  }
  return type_names[sort];
}

// Making the text can queue type declarations in pending_types. Callers therefore write or queue
// the returned text only afterwards, so that the sort's variable comes before the declaration that
// uses it.
std::string CApiTracer::declaration(const Symbol* s) {
  const std::string sort = do_get_type(s->get_type());
  return "brox_decl d" + std::to_string(s->get_id()) + " = brox_declare_function(env, \"" +
         c_trace::c_escaped(s->get_name()) + "\", " + sort + ");";
}

// Gives the start of the C call that builds a term with this symbol. For a symbol without
// arguments it is the whole call; otherwise the bracket is left open for do_print_formula to add
// the arguments. On the way it may queue declarations in pending_types and lines for just this
// statement in aux_lines.
std::string CApiTracer::do_get_str(const Symbol* s) {
  const DataType* output = s->get_output_type();
  // Numbers are found by the symbol itself and written by their sort: the value 5 of width 8 gives
  // brox_make_bv_number(env, "5", 8, 10). Floating-point values are written as bits with both
  // widths, and the remaining ones as plain numbers.
  if (auto it = manager->number_values.find(s); it != manager->number_values.end()) {
    const std::string value = it->second.to_str();
    if (!output->is_simple() && output->get_num_components() == 2 &&
        output->get_component(0) == manager->bv_type) {
      return "brox_make_bv_number(env, \"" + value + "\", " +
             std::to_string(manager->get_width_from_type(output->get_component(1))) + ", 10)";
    }
    if (const TermManager::Format* f = manager->get_fp_format(output)) {
      return "brox_make_fp_bits_number(env, \"" + value + "\", " + std::to_string(f->exp_width) +
             ", " + std::to_string(f->mant_width) + ")";
    }
    return "brox_make_number(env, \"" + value + "\")";
  }
  if (manager->is_fprounding_even(s)) return "brox_make_fp_roundingmode_nearest_even(env)";
  if (manager->is_fprounding_zero(s)) return "brox_make_fp_roundingmode_zero(env)";
  if (manager->is_fprounding_plus_inf(s)) return "brox_make_fp_roundingmode_plus_inf(env)";
  if (manager->is_fprounding_minus_inf(s)) return "brox_make_fp_roundingmode_minus_inf(env)";
  const SymbolTag::tag tag = manager->get_tag(s);
  if (const char* text = c_trace::plain_opening(tag)) return text;
  uint64_t a = 0, b = 0;
  // Null unless the result is a floating-point sort; the widths are used only in the cases below
  // whose result is one.
  const TermManager::Format* fp = manager->get_fp_format(output);
  const std::string fp_widths =
      fp != nullptr ? std::to_string(fp->exp_width) + ", " + std::to_string(fp->mant_width) : "";
  switch (tag) {
    case SymbolTag::INT_MOD_CONGR: {
      QNumber modulus;
      manager->is_int_modular_congruence(s, &modulus);
      // The modulus is passed through the shared variable num, so it has to be set right before
      // this call. As an aux line it becomes part of the term's own statement and stays with it
      // when the statements are sorted.
      aux_lines.push_back("    mpz_set_str(num, \"" + modulus.to_str() + "\", 10);\n");
      return "brox_make_int_modular_congruence(env, num";
    }
    // The query fills in the parameters, which stand before the term: with a = 7 and b = 4 the
    // call starts as brox_make_bv_extract(env, 7, 4 and the argument follows. The rotations and
    // extensions below work alike with one parameter.
    case SymbolTag::BV_EXTRACT:
      manager->is_bv_extract(s, &a, &b);
      return "brox_make_bv_extract(env, " + std::to_string(a) + ", " + std::to_string(b);
    case SymbolTag::BV_ROL:
      manager->is_bv_rotate_left(s, &a);
      return "brox_make_bv_rol(env, " + std::to_string(a);
    case SymbolTag::BV_ROR:
      manager->is_bv_rotate_right(s, &a);
      return "brox_make_bv_ror(env, " + std::to_string(a);
    case SymbolTag::BV_ZEXT:
      manager->is_bv_zero_extend(s, &a);
      return "brox_make_bv_zext(env, " + std::to_string(a);
    case SymbolTag::BV_SEXT:
      manager->is_bv_sign_extend(s, &a);
      return "brox_make_bv_sext(env, " + std::to_string(a);
    case SymbolTag::ARRAY_CONST:
      // The array sort may not have been named yet; its declaration is then queued and comes out
      // before all statements of the call.
      return "brox_make_array_const(env, " + do_get_type(output);
    case SymbolTag::FP_CAST:
      return "brox_make_fp_cast(env, " + fp_widths;
    case SymbolTag::FP_FROM_SBV:
      return "brox_make_fp_from_sbv(env, " + fp_widths;
    case SymbolTag::FP_FROM_UBV:
      return "brox_make_fp_from_ubv(env, " + fp_widths;
    case SymbolTag::FP_FROM_IEEEBV:
      return "brox_make_fp_from_ieeebv(env, " + fp_widths;
    case SymbolTag::FP_TO_BV:
    case SymbolTag::INT_TO_BV:
      // Both conversions take the width of the result, read from the second component of its
      // bit-vector sort.
      return std::string(tag == SymbolTag::FP_TO_BV ? "brox_make_fp_to_bv(env, "
                                                    : "brox_make_int_to_bv(env, ") +
             std::to_string(manager->get_width_from_type(output->get_component(1)));
    default:
      break;
  }
  // Variables are made in place from name and sort. They must be told apart before the code below,
  // which would declare them as constants.
  if (manager->is_variable(s)) {
    return "brox_make_variable(env, \"" + c_trace::c_escaped(s->get_name()) + "\", " +
           do_get_type(output) + ")";
  }
  // Declared before every statement of the call: the statements are
  // written in term order, and a term of a smaller id may use s too.
  if (declared.insert(s).second) pending_types.push_back("    " + declaration(s) + "\n");
  const std::string d = "d" + std::to_string(s->get_id());
  // For a function the text stops after its declaration variable, and do_print_formula adds the
  // args array; a constant is complete.
  return s->get_arity() > 0 ? "brox_make_uf(env, " + d : "brox_make_constant(env, " + d + ")";
}

void CApiTracer::write_pending_types() {
  for (const std::string& l : pending_types) *out << l;
  pending_types.clear();
}

// Writes the statements for t and for those of its subterms that no earlier call has built; a term
// built before writes nothing. The walk uses a stack, with a term's statement made only when all
// its arguments are built, so shared subterms are written once and deep formulas need no
// recursion.
void CApiTracer::do_print_formula(const Term_* t) {
  statements.clear();
  aux_lines.clear();
  pending_types.clear();
  work.assign(1, t);
  while (!work.empty()) {
    const Term_* u = work.back();
    // A subterm shared by several terms may have been pushed more than once; the later copies are
    // dropped here.
    if (built.contains(u)) {
      work.pop_back();
      continue;
    }
    const size_t before = work.size();
    for (uint64_t i = 0; i < u->get_arity(); ++i) {
      if (!built.contains(u->get_child(i))) work.push_back(u->get_child(i));
    }
    // Some argument was pushed, so u stays below it and is looked at again when everything above
    // it is built.
    if (work.size() > before) continue;
    work.pop_back();
    built.insert(u);
    aux_lines.clear();
    const Symbol* s = u->get_symbol();
    const std::string opening = do_get_str(s);
    std::string text;
    for (const std::string& l : aux_lines) text += l;
    const std::string var = "brox_term t" + std::to_string(u->get_id()) + " = ";
    // An uninterpreted function takes its arguments through the array args, filled in the same
    // text as the call. With symbol 4 and arguments t3 and t5, term 9 sets args[0] = t3 and
    // args[1] = t5 and then writes brox_term t9 = brox_make_uf(env, d4, args);.
    if (s->get_arity() > 0 && manager->is_uninterpreted_function(s)) {
      text += "    if (args) { free(args); }\n";
      text += "    args = (brox_term *)malloc(sizeof(brox_term) * " +
              std::to_string(s->get_arity()) + ");\n";
      for (uint64_t i = 0; i < u->get_arity(); ++i) {
        text += "    args[" + std::to_string(i) + "] = t" +
                std::to_string(u->get_child(i)->get_id()) + ";\n";
      }
      text += "    " + var + opening + ", args);\n";
    } else if (s->get_arity() > 0) {
      text += "    " + var + opening;
      for (uint64_t i = 0; i < u->get_arity(); ++i) {
        text += ", t" + std::to_string(u->get_child(i)->get_id());
      }
      text += ");\n";
    } else {
      text += "    " + var + opening + ";\n";
    }
    statements.emplace_back(u, std::move(text));
  }
  // The sorts and symbols go first, because any of the statements may refer to them and C needs a
  // declaration before its use.
  write_pending_types();
  // Sorting by id keeps arguments ahead of the terms that use them only as long as an argument has
  // the smaller id. Each entry holds its aux lines and its filling of args, so num and args are
  // set just before the call that reads them, whatever the order.
  std::sort(statements.begin(), statements.end(),
            [](const auto& a, const auto& b) { return a.first->get_id() < b.first->get_id(); });
  for (const auto& [u, text] : statements) *out << text;
  statements.clear();
}

// A sort that already has a variable, perhaps because a formula needed it, queues nothing and so
// writes nothing.
void CApiTracer::trace_type_declaration(const DataType* sort) {
  pending_types.clear();
  do_get_type(sort);
  write_pending_types();
}

void CApiTracer::trace_symbol_declaration(const Symbol* symbol) {
  pending_types.clear();
  // A symbol may have been declared already, by this operation or by a formula that used it; a
  // second dN in main would not compile.
  if (!declared.insert(symbol).second) return;
  const std::string text = declaration(symbol);
  // The sort's declarations were queued while the text was made and have to precede it.
  write_pending_types();
  line(text);
}

void CApiTracer::trace_push_backtrack_point() {
  line("res = brox_push_backtrack_point(env);");
  line("assert(res == 0);");
  *out << "\n";
  flush();
}

// The tracer's records are not rolled back with the environment: the C variables made since the
// push are still in scope in main, so declaring them again would be an error.
void CApiTracer::trace_pop_backtrack_point() {
  line("res = brox_pop_backtrack_point(env);");
  line("assert(res == 0);");
  *out << "\n";
  flush();
}

// The formula's statements come first, so that its variable exists when it is assigned; for a
// formula traced before, only the lines below are written.
void CApiTracer::trace_assert_formula(const Term_* formula) {
  do_print_formula(formula);
  line("formula = t" + std::to_string(formula->get_id()) + ";");
  line("assert(!BROX_ERROR_TERM(formula));");
  line("res = brox_assert_formula(env, formula);");
  line("assert(res == 0);");
  *out << "\n";
  flush();
}

void CApiTracer::trace_check() {
  line("status = brox_solve(env);");
  line("print_result(out, status);");
  *out << "\n";
  flush();
}

// All terms are built before the array is filled, since their statements are declarations and
// array entries can only name finished variables. The replay takes -1 as an error, 0 as unsat and
// any other result as sat, while allsat_callback prints each model it is given.
void CApiTracer::trace_check_allsat(const std::vector<const Term_*>& important) {
  for (const Term_* t : important) do_print_formula(t);
  const std::string n = std::to_string(important.size());
  line("if (important) { free(important); }");
  line("important = (brox_term *)malloc(sizeof(brox_term) * " + n + ");");
  for (size_t i = 0; i < important.size(); ++i) {
    line("important[" + std::to_string(i) + "] = t" + std::to_string(important[i]->get_id()) + ";");
  }
  line("res = brox_all_sat(env, important, " + n +
       ", (brox_all_sat_model_callback)allsat_callback, out);");
  line("assert(res != -1);");
  line("if (res == 0) {");
  line("    fprintf(out, \"unsat\\n\");");
  line("} else {");
  line("    fprintf(out, \"sat\\n\");");
  line("}");
  line("fflush(out);");
  *out << "\n";
  flush();
}

// Only the atoms are built as variables. A negative literal gets its negation inside the array
// entry, so no term for it is needed here: atom 12, negated, at index 1 gives important[1] =
// brox_make_not(env, t12);.
void CApiTracer::trace_check_with_assumptions(const std::vector<TheoryLit>& assumptions) {
  for (const TheoryLit& l : assumptions) do_print_formula(l.atom());
  const std::string n = std::to_string(assumptions.size());
  line("if (important) { free(important); }");
  line("important = (brox_term *)malloc(sizeof(brox_term) * " + n + ");");
  for (size_t i = 0; i < assumptions.size(); ++i) {
    const std::string atom = "t" + std::to_string(assumptions[i].atom()->get_id());
    line("important[" + std::to_string(i) +
         "] = " + (assumptions[i].negative() ? "brox_make_not(env, " + atom + ")" : atom) + ";");
  }
  line("status = brox_solve_with_assumptions(env, important, " + n + ");");
  line("print_result(out, status);");
  *out << "\n";
  flush();
}

// As with a pop, built, type_names and declared stay as they are, and later calls go on using the
// variables already in main.
void CApiTracer::trace_reset_assertions() {
  line("res = brox_reset_env(env);");
  line("assert(res == 0);");
  *out << "\n";
  flush();
}

// The replay only checks that the result is not negative and does not keep it.
// trace_set_interpolation_group writes group numbers as literals, so they fit only if the replay
// hands out the same numbers in the same order.
void CApiTracer::trace_new_interpolation_group() {
  line("res = brox_create_itp_group(env);");
  line("assert(res >= 0);");
  *out << "\n";
  flush();
}

void CApiTracer::trace_set_interpolation_group(int group) {
  line("res = brox_set_itp_group(env, " + std::to_string(group) + ");");
  line("assert(res == 0);");
  *out << "\n";
  flush();
}

void CApiTracer::trace_get_interpolant(const std::vector<int>& a_groups) {
  const std::string n = std::to_string(a_groups.size());
  // The braces give each request its own scope, so groups_of_a and itp can be declared again by
  // the next one.
  line("{");
  line("    int groups_of_a[" + n + "] = {");
  for (size_t i = 0; i < a_groups.size(); ++i) {
    // A comma follows each group but the last: groups 1 and 3 give the lines "1," and "3".
    line("        " + std::to_string(a_groups[i]) + (i + 1 < a_groups.size() ? "," : ""));
  }
  line("    };");
  line("    brox_term itp = brox_get_interpolant(env, groups_of_a, " + n + ");");
  line("    assert(!BROX_ERROR_TERM(itp));");
  line("}");
  *out << "\n";
  flush();
}

// The names live in a block of their own, so several requests in one trace do not clash. The
// replay checks that there is a core and frees the array at once, without printing it.
void CApiTracer::trace_get_unsat_core() {
  line("{");
  line("    brox_term *unsatcore;");
  line("    size_t core_size;");
  line("    unsatcore = brox_get_unsat_core(env, &core_size);");
  line("    assert(unsatcore != NULL);");
  line("    brox_free(unsatcore);");
  line("}");
  *out << "\n";
  flush();
}

void CApiTracer::trace_get_unsat_assumptions() {
  line("{");
  line("    brox_term *unsat_assumptions;");
  line("    size_t assumps_size;");
  line("    unsat_assumptions = brox_get_unsat_assumptions(env, &assumps_size);");
  line("    assert(unsat_assumptions != NULL);");
  line("    brox_free(unsat_assumptions);");
  line("}");
  *out << "\n";
  flush();
}

// Calls the helper from the header, which steps through the whole model and checks each step but
// prints nothing.
void CApiTracer::trace_get_model() {
  line("get_model(env);");
  *out << "\n";
  flush();
}

// The term need not occur in any asserted formula, so it is built first if it has no variable yet.
void CApiTracer::trace_get_model_value(const Term_* t) {
  do_print_formula(t);
  line("val = brox_get_model_value(env, t" + std::to_string(t->get_id()) + ");");
  line("assert(!BROX_ERROR_TERM(val));");
  *out << "\n";
  flush();
}

}  // namespace brox
