#include "tabri/core/sugar/sugarKorvu.h"

#include "tabri/core/sugar/sugarKorvu_date07.h"
#include "tabri/core/sugar/sugarLTLRewrite.h"
#include "tabri/core/sugar/sugarNormalize.h"
#include "tabri/core/sugar/sugarUtils.h"

namespace {

struct Table {
  void (*init)(KorvuEnv_ptr env);
  void (*quit)(KorvuEnv_ptr env);
};

// Both created and dropped in this order.
const Table kTables[] = {
    {sb00_eh00_memoize_init, sb00_eh00_memoize_quit},
    {suffix_operator_memoize_init, suffix_operator_memoize_quit},
    {sere_memoize_init, sere_memoize_quit},
    {sos_automata_memoize_init, sos_automata_memoize_quit},
    {sugar_automata_memoize_init, sugar_automata_memoize_quit},
    {sugar_automata_addon_memoize_init, sugar_automata_addon_memoize_quit},
    {replace_var_normalize_memoize_init, replace_var_normalize_memoize_quit},
    {sonf_replace_var_normalize_memoize_init, sonf_replace_var_normalize_memoize_quit},
};

}  // namespace

void sos_automata_memoize_init(KorvuEnv_ptr env) {
  sugar_memoize_init(env, "sos_automata_memoizing_hash");
}
void sos_automata_memoize_quit(KorvuEnv_ptr env) {
  sugar_memoize_quit(env, "sos_automata_memoizing_hash");
}
void sugar_automata_memoize_init(KorvuEnv_ptr env) {
  sugar_memoize_init(env, "sugar_automata_memoizing_hash");
}
void sugar_automata_memoize_quit(KorvuEnv_ptr env) {
  sugar_memoize_quit(env, "sugar_automata_memoizing_hash");
}
void sugar_automata_addon_memoize_init(KorvuEnv_ptr env) {
  sugar_memoize_init(env, "automata_addon_memoizing_hash");
}
void sugar_automata_addon_memoize_quit(KorvuEnv_ptr env) {
  sugar_memoize_quit(env, "automata_addon_memoizing_hash");
}

void SugarKorvu_Init(KorvuEnv_ptr env) {
  for (const Table& t : kTables) t.init(env);
}

void SugarKorvu_Quit(KorvuEnv_ptr env) {
  for (const Table& t : kTables) t.quit(env);
}

void SugarKorvu_Reset(KorvuEnv_ptr env) {
  SugarKorvu_Quit(env);
  SugarKorvu_Init(env);
}
