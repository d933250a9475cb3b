/*
 * Turns the declaration tree into linked objects in one pass per kind: sequences first, then
 * abstractions, charts and the extended chart. Each pass finds the results of earlier ones in
 * tables keyed by normalised name, so declarations of different kinds may come in any order in the
 * file. Created sequences and charts are also recorded in vectors, and charts given to the
 * extended chart are marked as reached. The compiler's destructor uses these records to free what
 * the result does not hold, including after an early stop that unwinds.
 */
#include "senvil/core/scenario/SenvilScenarioCompile.h"

#include <vector>

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/compile/compile.h"
#include "korvu/core/compile/compile_env.h"
#include "korvu/core/compile/flattening/MasterCompileFlattener.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/node/normalizers/MasterNormalizer.h"
#include "korvu/core/node/printers/MasterPrinter.h"
#include "korvu/core/utils/EnvObject.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/StreamMgr.h"
#include "korvu/core/utils/assoc.h"
#include "korvu/core/utils/st.h"
#include "senvil/core/scenario/SenvilMSC_private.h"
#include "senvil/core/scenario/scenarioKinds.h"

namespace {

// The lists are linked with the last item read at the head, so inserting at the front restores the
// order of the text: the list c, b, a gives a, b, c. A null list gives an empty vector.
std::vector<node_ptr> in_text_order(node_ptr list) {
  std::vector<node_ptr> out;
  for (node_ptr l = list; l != nullptr; l = cdr(l)) out.insert(out.begin(), car(l));
  return out;
}

template <typename Visit>
void each_key(hash_ptr table, Visit&& visit) {
  st_generator* gen = st_init_gen(table);
  void* key = nullptr;
  void* value = nullptr;
  while (st_gen(gen, &key, &value) != 0) visit(key);
  st_free_gen(gen);
}

class ScenarioCompiler {
 public:
  ScenarioCompiler(KorvuEnv_ptr env, bool flatten)
      : env_(env),
        flatten_(flatten),
        normalizer_(node_env_normalizer(env)),
        printer_(node_env_wff_printer(env)),
        symbols_(compile_env_symb_table(env)) {}

  ~ScenarioCompiler() {
    // What the extended chart does not reach: charts first (their records
    // only), then every sequence no reached chart holds.
    hash_ptr kept = new_assoc();
    // Charts may share a sequence, so ownership is decided per sequence and not per chart. If
    // charts A and B both hold s and only A is reached, B loses its record and s stays alive for
    // A. With nothing reached, kept stays empty and every chart record and sequence is freed.
    each_key(reached_, [&](void* msc) {
      each_key(static_cast<SenvilMSC_ptr>(msc)->proc_by_ms,
               [&](void* ms) { insert_assoc(kept, ms, ms); });
    });
    for (SenvilMSC_ptr msc : charts_) {
      if (find_assoc(reached_, msc) == nullptr) senvil_msc_free_record(msc);
    }
    for (SenvilMessageSequence_ptr ms : sequences_) {
      if (find_assoc(kept, ms) == nullptr) SenvilMessageSequence_destroy(ms);
    }
    free_assoc(kept);
    free_assoc(ms_by_name_);
    free_assoc(msc_by_name_);
    free_assoc(abs_by_name_);
    free_assoc(reached_);
  }

  SenvilExtendedMSC_ptr compile(node_ptr declarations) {
    node_ptr esmc = nullptr;
    std::vector<node_ptr> ms_decls, msc_decls, abs_decls;
    for (node_ptr d : in_text_order(declarations)) {
      switch (node_get_type(d)) {
        case SCEN_MS_DECL:
          ms_decls.push_back(d);
          break;
        case SCEN_MSC_DECL:
          msc_decls.push_back(d);
          break;
        case SCEN_ABSTRACTION:
          abs_decls.push_back(d);
          break;
        case SCEN_ESMC_DECL:
          if (esmc != nullptr) {
            ErrorMgr_internal_error(node_env_error_mgr(env_),
                                    "The scenario contains more than one EXTENDED MSC\n");
          }
          esmc = d;
          break;
        default:
          ErrorMgr_internal_error(node_env_error_mgr(env_), "Unkwnow type of scenario %d\n",
                                  node_get_type(d));
      }
    }
    // The order matters: an abstraction needs the context of its sequence, and a chart looks up
    // both its sequences and their abstractions by name.
    for (node_ptr d : ms_decls) add_sequence(d);
    for (node_ptr d : abs_decls) add_abstraction(d);
    for (node_ptr d : msc_decls) add_chart(d);
    if (esmc == nullptr) fail("No EMSC defined in the scenario!\n", nullptr);
    return extended_chart(esmc);
  }

 private:
  node_ptr normalise(node_ptr n) { return MasterNormalizer_normalize_node(normalizer_, n); }
  // The context as read names the process; its variables live under the
  // process's instance context (DOT over no context), as the flattener
  // names them.
  node_ptr expression(node_ptr e, node_ptr context) {
    // Without flattening the context plays no part.
    if (!flatten_) return normalise(e);
    node_ptr instance = CompileFlatten_concat_contexts(env_, nullptr, context);
    return normalise(Compile_FlattenSexp(symbols_, e, instance));
  }

  // Prints the message, naming the nodes in order at each %N, and ends the
  // command with status 1.
  [[noreturn]] void fail(const char* fmt, node_ptr a, node_ptr b = nullptr) {
    StreamMgr_nprint_error(node_env_streams(env_), printer_, fmt, a, b);
    ErrorMgr_korvu_exit(node_env_error_mgr(env_), 1);
  }

  void add_sequence(node_ptr d) {
    node_ptr context = cdr(car(d));
    SenvilMessageSequence_ptr ms = SenvilMessageSequence_create(env_, car(car(d)), context);
    // Recorded before the body is compiled, so the destructor can find the sequence if compiling
    // an expression stops the command.
    sequences_.push_back(ms);
    // Invariant, event item, next-event condition, invariant, ...
    const std::vector<node_ptr> body = in_text_order(cdr(d));
    size_t i = 0;
    // The body holds 3n + 1 items for n events. With 7 items the loop runs at i = 0 and i = 3 and
    // leaves i = 6, the closing invariant; with 1 item it does not run and item 0 is the closing
    // invariant.
    for (; i + 3 < body.size(); i += 3) {
      node_ptr item = body[i + 1];
      // The event itself is only normalised, while the invariant and both conditions go through
      // expression() and may be flattened.
      SenvilMessageSequence_append_event(
          ms, expression(car(body[i]), context), normalise(car(car(item))),
          expression(car(cdr(item)), context), expression(car(body[i + 2]), context));
    }
    SenvilMessageSequence_append_last_invariant(ms, expression(car(body[i]), context));
    insert_assoc(ms_by_name_, SenvilMessageSequence_get_name(ms), ms);
  }

  void add_abstraction(node_ptr d) {
    node_ptr name = normalise(car(d));
    auto* ms = SENVIL_MESSAGE_SEQUENCE(find_assoc(ms_by_name_, name));
    if (ms == nullptr) fail("The MS %N needed by an ABSTRACTION was not declared!\n", car(d));
    NodeMgr_ptr nodes = node_env_node_mgr(env_);
    node_ptr context = SenvilMessageSequence_get_context(ms);
    // Builds new nodes so that the tree read from the file stays unchanged. Consing in text order
    // puts the last item at the head again, the same order as in the list read. An abstraction
    // without items yields null, which add_chart treats as no abstraction.
    node_ptr items = nullptr;
    for (node_ptr item : in_text_order(cdr(d))) {
      node_ptr copy =
          NodeMgr_new_node(nodes, node_get_type(item), car(item), expression(cdr(item), context));
      items = NodeMgr_cons(nodes, copy, items);
    }
    insert_assoc(abs_by_name_, name, items);
  }

  void add_chart(node_ptr d) {
    SenvilMSC_ptr msc = SenvilMSC_create(node_env_node_mgr(env_), car(d));
    charts_.push_back(msc);
    for (node_ptr ms_name : in_text_order(cdr(d))) {
      node_ptr name = normalise(ms_name);
      auto* ms = SENVIL_MESSAGE_SEQUENCE(find_assoc(ms_by_name_, name));
      if (ms == nullptr)
        fail("The MS %N needed by the MSC %N was not declared!\n", ms_name, car(d));
      // The sequence's context serves as the process key, so two sequences of one chart with the
      // same context compete for that key.
      SenvilMSC_add_ms(msc, ms, SenvilMessageSequence_get_context(ms));
      node_ptr abs = static_cast<node_ptr>(find_assoc(abs_by_name_, name));
      if (abs != nullptr) SenvilMSC_add_abs(msc, ms, abs);
    }
    insert_assoc(msc_by_name_, normalise(car(d)), msc);
  }

  // Condition, chart, condition, ..., condition.
  SenvilExtendedMSC_ptr extended_chart(node_ptr d) {
    const std::vector<node_ptr> body = in_text_order(cdr(d));
    // Checks the chart names, at the odd positions, before the extended chart exists, so an
    // undeclared chart cannot stop the command with a half-built result.
    for (size_t i = 1; i + 1 < body.size(); i += 2) {
      auto* msc = static_cast<SenvilMSC_ptr>(find_assoc(msc_by_name_, normalise(body[i])));
      if (msc == nullptr)
        fail("The MSC %N needed by the EMSC %N was not declared!\n", body[i], car(d));
    }
    SenvilExtendedMSC_ptr x = SenvilExtendedMSC_create(car(d));
    size_t i = 0;
    // Takes a condition and the chart after it. With 5 items the pairs are 0 and 1, then 2 and 3,
    // and item 4 is left as the final condition.
    for (; i + 1 < body.size(); i += 2) {
      auto* msc = static_cast<SenvilMSC_ptr>(find_assoc(msc_by_name_, normalise(body[i + 1])));
      SenvilExtendedMSC_append_msc(x, normalise(body[i]), msc);
      insert_assoc(reached_, msc, msc);
    }
    SenvilExtendedMSC_append_final_condition(x, body[i]);
    return x;
  }

  KorvuEnv_ptr env_;
  bool flatten_;
  MasterNormalizer_ptr normalizer_;
  MasterPrinter_ptr printer_;
  SymbTable_ptr symbols_;
  hash_ptr ms_by_name_ = new_assoc();
  hash_ptr msc_by_name_ = new_assoc();
  hash_ptr abs_by_name_ = new_assoc();
  // Charts handed to the extended chart, with the chart as both key and value; the destructor must
  // not free these.
  hash_ptr reached_ = new_assoc();
  std::vector<SenvilMessageSequence_ptr> sequences_;
  std::vector<SenvilMSC_ptr> charts_;
};

}  // namespace

SenvilExtendedMSC_ptr senvil_scenario_compile(node_ptr declarations, EnvObject_ptr model,
                                              bool flatten) {
  // A local on purpose: its destructor runs once the result is built and clears the leftovers
  // before the caller gets it.
  ScenarioCompiler compiler(EnvObject_get_environment(model), flatten);
  return compiler.compile(declarations);
}
