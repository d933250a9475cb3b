/*
 * Creates, drops and resets the memo tables of the PSL translation and serves two translations
 * through them. A static list of init and quit pairs drives start-up and shut-down, while the two
 * wrappers look a node up, translate it on a miss and store the result. Three of the tables free
 * their automata or records when dropped, so a pointer got from them dies at the next quit or
 * reset. The tables live in the environment, so SugarKorvu_Init has to run before a wrapper is
 * called.
 */
#include "tabri/core/sugar/sugarKorvu.h"

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/utils/assoc.h"
#include "tabri/core/automata/Automaton.h"
#include "tabri/core/sugar/SugarAutomatonSmv.h"
#include "tabri/core/sugar/sugarKorvu_date07.h"
#include "tabri/core/sugar/sugarLTLRewrite.h"
#include "tabri/core/sugar/sugarNormalize.h"
#include "tabri/core/sugar/sugarPsl.h"
#include "tabri/core/sugar/sugarUtils.h"

namespace {

const char kSugarAutomata[] = "sugar_automata_memoizing_hash";
const char kAddonAutomata[] = "automata_addon_memoizing_hash";

// The FMCAD encodings store their records under this same string, so the two constants must stay
// equal for those records to be freed here.
const char kRecords[] = "sos_automata_memoizing_hash";

enum st_retval free_record(void*, void* value, void* env) {
  // The record's free function needs the environment, which drop_owning passes as the extra
  // argument of the table walk.
  Sugar_Automaton_SMVFree(static_cast<KorvuEnv_ptr>(env),
                          static_cast<Sugar_Automaton_SMV_ptr>(value));
  // ST_DELETE tells the walk to remove the entry, so no freed pointer stays in the table.
  return ST_DELETE;
}

enum st_retval free_sugar_automaton(void*, void* value, void*) {
  Sugar_AutomatonFree(static_cast<SugarAutomaton_ptr>(value));
  return ST_DELETE;
}

enum st_retval free_addon_automaton(void*, void* value, void*) {
  Automaton_destroy(static_cast<Automaton_ptr>(value));
  return ST_DELETE;
}

// The automaton and record tables own what they cache, so dropping one frees it.
void drop_owning(KorvuEnv_ptr env, const char* name, ST_PFSR free_entry) {
  // The entries are freed while the table can still be found by name, which is why
  // sugar_memoize_quit comes last.
  auto* table = static_cast<hash_ptr>(KorvuEnv_get_value(env, name));
  clear_assoc_and_free_entries_arg(table, free_entry, env);
  sugar_memoize_quit(env, name);
}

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
  sugar_memoize_init(env, kRecords);
}
void sos_automata_memoize_quit(KorvuEnv_ptr env) {
  drop_owning(env, kRecords, free_record);
}
void sugar_automata_memoize_init(KorvuEnv_ptr env) {
  sugar_memoize_init(env, kSugarAutomata);
}
void sugar_automata_memoize_quit(KorvuEnv_ptr env) {
  drop_owning(env, kSugarAutomata, free_sugar_automaton);
}
void sugar_automata_addon_memoize_init(KorvuEnv_ptr env) {
  sugar_memoize_init(env, kAddonAutomata);
}
void sugar_automata_addon_memoize_quit(KorvuEnv_ptr env) {
  drop_owning(env, kAddonAutomata, free_addon_automaton);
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

SugarAutomaton_ptr Sugar_KorvuAutomatonGenerateMemoizing(KorvuEnv_ptr env, node_ptr psl) {
  auto* res = static_cast<SugarAutomaton_ptr>(sugar_memoized(env, psl, kSugarAutomata));
  if (res != nullptr) return res;
  res = Sugar_KorvuAutomatonGenerate(env, psl);
  // A null result is not stored, because a miss is reported as null too; the next call tries the
  // translation again.
  if (res != nullptr) sugar_memoize(env, psl, res, kSugarAutomata);
  return res;
}

Automaton_ptr Sugar_KorvuAutomatonAddonGenerateMemoizing(KorvuEnv_ptr env,
                                                         AutomataManager_ptr manager,
                                                         node_ptr sere) {
  // The key is the SERE node alone, so on a hit manager is not used.
  auto* res = static_cast<Automaton_ptr>(sugar_memoized(env, sere, kAddonAutomata));
  if (res != nullptr) return res;
  res = Automaton_create_from_sere(manager, sere);
  if (res != nullptr) sugar_memoize(env, sere, res, kAddonAutomata);
  return res;
}
