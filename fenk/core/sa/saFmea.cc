/*
 * Turns a failure condition and a fault configuration into property text. The public generators
 * differ in the prefix they pass and in the function that supplies a variable's value, either from
 * a minterm or from an implicant. The shared helpers then write the assignments in the order of
 * the given variables.
 */
#include "fenk/core/sa/saFmea.h"

#include <functional>

#include "fenk/core/sa/saUtils.h"
#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/enc/base/BaseEnc.h"
#include "korvu/core/enc/bdd/BddEnc.h"
#include "korvu/core/utils/EnvObject.h"
#include "korvu/core/wff/ExprMgr.h"
#include "korvu/core/wff/wff_env.h"

namespace {

KorvuEnv_ptr fmea_env(BddEnc_ptr enc) {
  return EnvObject_get_environment(ENV_OBJECT(BaseEnc_get_symb_table(BASE_ENC(enc))));
}

typedef std::function<node_ptr(node_ptr)> ValueOf;

// With a TRUE and b FALSE, all_values gives "a = TRUE & b = FALSE", otherwise only "a = TRUE". The
// separator depends on the text so far, so a skipped first variable leaves no leading " & ".
std::string assignments(KorvuEnv_ptr env, const std::vector<node_ptr>& vars, const ValueOf& value,
                        bool all_values) {
  std::string out;
  for (node_ptr v : vars) {
    const std::string text = my_sprint_node(env, value(v));
    if (!all_values && text == "FALSE") continue;
    if (!out.empty()) out += " & ";
    out += my_sprint_node(env, v) + " = " + text;
  }
  return out;
}

std::string property(BddEnc_ptr enc, const char* head, node_ptr expr,
                     const std::vector<node_ptr>& vars, const ValueOf& value) {
  KorvuEnv_ptr env = fmea_env(enc);
  // The condition gets brackets of its own so that its operators cannot bind to the assignments.
  // The outer bracket opened here is closed on return, also when there are no variables: "AG !
  // ((c))".
  std::string out = std::string(head) + "((" + my_sprint_node(env, expr) + ")";
  if (!vars.empty()) out += " & " + assignments(env, vars, value, true);
  return out + ")";
}

ValueOf of_minterm(BddEnc_ptr enc, bdd_ptr minterm) {
  // The function keeps the bare minterm pointer without taking a reference, so it must not outlive
  // the caller's minterm.
  return [enc, minterm](node_ptr v) { return value_under_minterm(enc, v, minterm); };
}

}  // namespace

node_ptr value_under_minterm(BddEnc_ptr enc, node_ptr var, bdd_ptr minterm) {
  DDMgr_ptr dd = BddEnc_get_dd_manager(enc);
  add_ptr a = BddEnc_expr_to_add(enc, var, nullptr);
  add_ptr n = a;
  while (!add_isleaf(n)) {
    bdd_ptr bit = bdd_new_var_with_index(dd, add_index(dd, n));
    // The then branch is taken when the minterm allows the bit to be 1. A bit that the minterm
    // leaves open therefore reads as 1, so the minterm should fix the variable's bits to give a
    // definite value.
    const bool high = bdd_intersected(dd, minterm, bit);
    bdd_free(dd, bit);
    n = high ? add_then(dd, n) : add_else(dd, n);
  }
  node_ptr value = add_get_leaf(dd, n);
  // Only the root was acquired here, as n merely walks inside it. The leaf is read before the
  // release for that reason.
  add_free(dd, a);
  return value;
}

std::string GenerateFmeaString(BddEnc_ptr enc, node_ptr expr, bdd_ptr minterm,
                               const std::vector<node_ptr>& vars) {
  return property(enc, "AG ! ", expr, vars, of_minterm(enc, minterm));
}

std::string GenerateFmeaStringBmc(BddEnc_ptr enc, node_ptr expr, bdd_ptr minterm,
                                  const std::vector<node_ptr>& vars) {
  return property(enc, "G ! ", expr, vars, of_minterm(enc, minterm));
}

std::string GenerateFmeaStringProp(BddEnc_ptr enc, node_ptr expr, bdd_ptr minterm,
                                   const std::vector<node_ptr>& vars) {
  return property(enc, "", expr, vars, of_minterm(enc, minterm));
}

std::string GenerateNmFmeaString(BddEnc_ptr enc, node_ptr expr, node_ptr implicant,
                                 const std::vector<node_ptr>& vars, bool linear_time) {
  KorvuEnv_ptr env = fmea_env(enc);
  node_ptr false_value = ExprMgr_false(wff_env_expr_mgr(env));
  // Captures by reference are enough because the function is used only while property runs, within
  // this call.
  const ValueOf value = [&](node_ptr v) {
    node_ptr x = retrieve_var_value(v, implicant);
    return x != nullptr ? x : false_value;
  };
  return property(enc, linear_time ? "G ! " : "AG ! ", expr, vars, value);
}

std::string bdd2string(BddEnc_ptr enc, bdd_ptr minterm, const std::vector<node_ptr>& vars,
                       bool all_values) {
  return assignments(fmea_env(enc), vars, of_minterm(enc, minterm), all_values);
}
