/*
 * Wraps the C++ prover in a C interface built around quorvex_handle, which owns the options, the
 * loaded model, a working copy and the objects of the latest run. A caller creates a handle, sets
 * options and callbacks, loads a circuit once and then proves one property at a time.
 * quorvex_prove leaves its engine and result code in the handle, and the witness, checking and
 * statistics calls read them from there. The engine runs on the working copy, which may be
 * simplified, so traces are mapped back to the input model before they are returned. Failures come
 * back as -1 or null, in many cases with a text in the handle.
 */
#include "quorvex/quorvex.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "quorvex/IC3.h"
#include "quorvex/LiveConstraintExtractor.h"
#include "quorvex/Model.h"
#include "quorvex/Options.h"
#include "quorvex/ParamIC3.h"
#include "quorvex/ProofChecker.h"
#include "quorvex/Prover.h"
#include "quorvex/SeqSimpl.h"

using namespace quorvex;

namespace {

// Adapts a C function and its user pointer to the prover's callback type. The function is called
// without a null test, so an object is created only for a non-null one.
class CSearchBoundCallback : public Prover::SearchBoundCallback {
 public:
  CSearchBoundCallback(quorvex_search_bound_fn f, void* u) : fn(f), user(u) {}
  bool operator()(int bound) const override { return fn(bound, user) != 0; }

 private:
  quorvex_search_bound_fn fn;
  void* user;
};

// Either function may be null, and a missing one counts as answering true.
class CParamRegionCallback : public Prover::ParamRegionCallback {
 public:
  CParamRegionCallback(quorvex_param_region_fn r, quorvex_param_layer_fn l, void* u)
      : region(r), layer(l), user(u) {}
  // Passes the region as a 0-terminated array of 2 * index + sign, so variable 3 negated is 7. The
  // buffer is reused by the next call, so the C side must copy what it wants to keep.
  bool operator()(const std::vector<literal>& lits) const override {
    if (!region) return true;
    buffer.clear();
    for (literal l : lits) buffer.push_back(2 * aig_var_index(l) + (aig_sign(l) ? 1 : 0));
    buffer.push_back(0);
    return region(buffer.data(), user) != 0;
  }
  bool operator()(int k) const override { return !layer || layer(k, user) != 0; }

 private:
  quorvex_param_region_fn region;
  quorvex_param_layer_fn layer;
  mutable std::vector<int> buffer;
  void* user;
};

// Uses malloc because the caller releases the string with quorvex_free, which calls free. Null
// when memory runs out.
char* copy_string(const std::string& s) {
  char* p = static_cast<char*>(std::malloc(s.size() + 1));
  if (p) std::memcpy(p, s.c_str(), s.size() + 1);
  return p;
}

}  // namespace

struct quorvex_handle {
  Options options;
  // Takes the address of options, so options has to be declared before it, and a handle must stay
  // where it was created.
  Model input{&options};
  Model working{nullptr};
  Prover* prover = nullptr;
  // -1 without a result, 0 proved, 1 counterexample found, 2 undecided.
  int last_result = -1;
  bool initialised = false;
  int prop_index = -1;
  // Backs the pointer returned by quorvex_getopt, which lasts until the next successful call of
  // it.
  std::string opt_text;
  CSearchBoundCallback* search_bound = nullptr;
  CParamRegionCallback* param_region = nullptr;
  SeqSimpl* simplifier = nullptr;
  LiveConstraintExtractor* extractor = nullptr;
  Prover::Rows initial_clauses;
  std::string error;
  ProofChecker* checker = nullptr;

  ~quorvex_handle() {
    // The checker was given the simplifier and extractor pointers, so it goes before them.
    delete checker;
    delete search_bound;
    delete param_region;
    delete prover;
    delete extractor;
    delete simplifier;
  }
};

extern "C" {

// Exceptions must not cross into C callers, so a failed construction becomes null.
quorvex_handle* quorvex_new(void) {
  try {
    return new quorvex_handle();
  } catch (...) {
    return nullptr;
  }
}

// A handle takes one circuit: a second call after a success is refused with -1.
int quorvex_init(quorvex_handle* h, aiger* model) {
  if (!h || !model || h->initialised) return -1;
  try {
    if (!h->input.init_from_aiger(model)) return -1;
  } catch (...) {
    return -1;
  }
  h->initialised = true;
  if (h->options.verbosity > 0)
    std::printf("initialized model with %zu latches, %zu inputs and %zu properties\n",
                h->input.statevars().size(), h->input.inputs().size(),
                h->input.properties().size());
  return 0;
}

int quorvex_setopt(quorvex_handle* h, const char* name, const char* value) {
  if (!h || !name || !value) return -1;
  try {
    h->options.set(name, value);
    return 0;
  } catch (const std::exception& e) {
    h->error = e.what();
    return -1;
  }
}

const char* quorvex_getopt(quorvex_handle* h, const char* name) {
  if (!h || !name) return nullptr;
  try {
    h->opt_text = h->options.get(name);
    return h->opt_text.c_str();
  } catch (const std::exception& e) {
    h->error = e.what();
    return nullptr;
  }
}

// The caller owns the text and releases it with quorvex_free.
char* quorvex_opthelp(quorvex_handle* h) {
  if (!h) return nullptr;
  try {
    std::ostringstream s;
    h->options.print_help(s, "");
    return copy_string(s.str());
  } catch (const std::exception& e) {
    h->error = e.what();
    return nullptr;
  }
}

// A null function removes the callback. It reaches an engine only inside quorvex_prove, so it has
// to be set before that call.
int quorvex_set_search_bound_callback(quorvex_handle* h, quorvex_search_bound_fn fn, void* user) {
  if (!h) return -1;
  delete h->search_bound;
  h->search_bound = fn ? new CSearchBoundCallback(fn, user) : nullptr;
  return 0;
}

int quorvex_set_param_region_callbacks(quorvex_handle* h, quorvex_param_region_fn region,
                                       quorvex_param_layer_fn layer, void* user) {
  if (!h) return -1;
  delete h->param_region;
  // One function is enough to install the adapter; with both null the callbacks are removed.
  h->param_region = region || layer ? new CParamRegionCallback(region, layer, user) : nullptr;
  return 0;
}

// Each clause ends with 0 and one more 0 ends the list. The list 4 7 0 3 0 0 means (variable 2 or
// not variable 3) and (not variable 1).
int quorvex_set_initial_clauses(quorvex_handle* h, const int* list) {
  if (!h || !list) return -1;
  Prover::Rows clauses;
  AigManager& m = *h->input.aigmgr();
  // Two zeros at the start are the empty list, which removes the clauses set before. A single
  // leading 0 followed by something else is an empty clause and fails below.
  if (list[0] != 0 || list[1] != 0) {
    for (size_t i = 0;;) {
      std::vector<literal> clause;
      for (; list[i] != 0; ++i) clause.push_back(m.aig_var(list[i] / 2) ^ literal(list[i] & 1));
      if (clause.empty()) {
        // A rejected list also drops the clauses of an earlier call.
        h->initial_clauses.clear();
        h->error = "empty initial clause";
        return -1;
      }
      clauses.push_back(std::move(clause));
      // Steps over the 0 that ended the clause; another 0 right behind it ends the list.
      if (list[++i] == 0) break;
    }
  }
  h->initial_clauses = std::move(clauses);
  return 0;
}

// Returns the new result code, or -1 on bad arguments or an error.
int quorvex_prove(quorvex_handle* h, unsigned prop_index) {
  if (!h || !h->initialised || prop_index >= h->input.properties().size()) return -1;
  delete h->prover;
  delete h->simplifier;
  delete h->extractor;
  // The pointers and the result are reset before anything can throw, so a failed run cannot leave
  // deleted objects or an old verdict behind.
  h->prover = nullptr;
  h->simplifier = nullptr;
  h->extractor = nullptr;
  h->last_result = -1;
  h->prop_index = int(prop_index);
  const Options& o = h->options;
  const bool liveness = h->input.properties()[prop_index].get_kind() == Property::LIVENESS;
  try {
    const bool simplify = o.simpl != 0 || o.simpl_td > 0 || o.simpl_td_min > 0;
    // full_cex needs the simplifier even when nothing is simplified, because quorvex_witness maps
    // traces through it.
    if (simplify || o.full_cex) h->simplifier = new SeqSimpl(o, &h->input);
    Model* current = &h->input;
    if (simplify) {
      current = h->simplifier->simplify();
      if (h->simplifier->get_td_depth() > 0) {
        if (o.simpl_td_bmc && !liveness) {
          // A violation within the decomposed prefix is found before it
          // disappears into the initial states.
          Options bo(o);
          // Works on a copy of the options, so the bounds for this short search do not reach the
          // main engine or the caller's settings.
          bo.bmc_mindepth = 0;
          bo.maxdepth = h->simplifier->get_td_depth();
          h->prover = Prover::get("bmc", bo, current, prop_index);
          // The engine's 0 stands for a counterexample. It stays in the handle so that
          // quorvex_witness can fetch the trace from it.
          if (h->prover->prove() == 0) {
            current->copy_to(h->working);
            h->last_result = 1;
            return 1;
          }
          delete h->prover;
          // Cleared at once, since a later step may throw and the handle would otherwise keep a
          // deleted engine.
          h->prover = nullptr;
        }
        current = h->simplifier->td();
      }
    }
    current->copy_to(h->working);
    if (liveness && o.simpl_live_extract > 0) {
      // Has to follow the copy, because the extractor is built on the working model.
      h->extractor = new LiveConstraintExtractor(o, &h->working);
      (*h->extractor)(prop_index);
    }
    h->prover = Prover::get(o.algorithm, o, &h->working, prop_index);
    if (!h->prover) throw Prover::error("unknown algorithm `" + o.algorithm + "'");
    // Callbacks and initial clauses have to be in place before prove starts the search.
    if (h->search_bound) h->prover->set_search_bound_callback(h->search_bound);
    if (h->param_region) h->prover->set_param_region_callback(h->param_region);
    h->prover->set_initial_clauses(h->initial_clauses);
    const int r = h->prover->prove();
    // The engine's codes are swapped for the caller: 0 (counterexample) becomes 1, 1 (proved)
    // becomes 0, anything else 2.
    h->last_result = r == 0 ? 1 : r == 1 ? 0 : 2;
    return h->last_result;
  } catch (const ParamIC3::Interrupted&) {
    // The caller stopped the search: undecided, with the regions blocked
    // so far readable as the witness.
    h->last_result = 2;
    return 2;
  } catch (const std::exception& e) {
    h->error = e.what();
    return -1;
  } catch (...) {
    // Not one of the prover's own errors: the caller still gets a reason.
    h->error = "the prover stopped on an internal error";
    return -1;
  }
}

namespace {

// Why a proof comes without its invariant: an engine that keeps none has
// nothing to give, which is no error.
std::string no_invariant(const quorvex_handle* h) {
  if (h->prover && !h->prover->gives_invariant())
    return "the " + h->options.algorithm + " engine keeps no invariant";
  return "error computing witness";
}

}  // namespace

// Returns a malloc'd array for quorvex_free: an invariant's clauses or a trace's steps, each row
// ended by 0 and the whole by another 0.
int* quorvex_witness(quorvex_handle* h) {
  if (!h) return nullptr;
  Prover::Rows rows;
  int loop = -1;
  bool ok = false;
  try {
    // An undecided run may have rows to give as well, so it is asked in the same way.
    if (h->prover && (h->last_result == 0 || h->last_result == 2)) {
      ok = h->prover->get_final_invariant(&rows);
    } else if (h->prover && h->last_result == 1) {
      loop = h->prover->get_counterexample_trace(&rows);
      // -2 means that no trace could be produced; a value of 0 or more is the loop position
      // written ahead of the rows.
      ok = loop != -2;
      if (ok && h->simplifier) {
        Prover::Rows mapped;
        int mapped_loop = loop;
        // The engine's trace is over the working model; this turns it into one over the input
        // model.
        h->simplifier->get_trace(uint64_t(h->prop_index), rows, loop, mapped, mapped_loop);
        rows.swap(mapped);
        loop = mapped_loop;
        ok = loop != -2;
      }
    }
  } catch (...) {
    ok = false;
  }
  if (!ok) {
    h->error = h->last_result == 0 ? no_invariant(h) : "error computing witness";
    return nullptr;
  }
  const int maxvar = h->input.aiger_maxvar();
  // 0 ends a row, so an empty one is written 1: for a trace a row that
  // says nothing, but for an invariant its empty clause (no reachable
  // state) is false, which a latch and its negation, two unit clauses,
  // say instead. Without latches there is no state and true is the
  // invariant.
  int latch = 0;
  for (literal l : h->input.statevars())
    if (aig_var_index(l) <= maxvar) latch = 2 * aig_var_index(l);
  std::vector<int> out;
  // A looping trace starts with the loop position: rows (4) and (7) with loop 1 give 1 4 0 7 0 0.
  // Without a loop the rows start at once.
  if (h->last_result == 1 && loop >= 0) out.push_back(loop);
  for (const std::vector<literal>& row : rows) {
    if (row.empty() && h->last_result != 1 && latch != 0) {
      // With latch literal 6 this writes 6 0 7 0, two unit clauses that contradict each other.
      out.insert(out.end(), {latch, 0, latch + 1, 0});
      continue;
    }
    const size_t start = out.size();
    for (literal l : row)
      if (aig_var_index(l) <= maxvar) out.push_back(2 * aig_var_index(l) + (aig_sign(l) ? 1 : 0));
    // So is a row over variables the file does not have only (the flags
    // that fold a justice property's literals, counter latches): a bare 0
    // would end the array there.
    if (out.size() == start) out.push_back(1);
    out.push_back(0);
  }
  out.push_back(0);
  int* a = static_cast<int*>(std::malloc(out.size() * sizeof(int)));
  if (a) std::memcpy(a, out.data(), out.size() * sizeof(int));
  return a;
}

// A null path checks the proof: 1 when it holds, 0 when the checker finds it invalid. With a path,
// 0 means the file was written. -1 is an error in both modes.
int quorvex_do_check_dump_witness(quorvex_handle* h, const char* path) {
  if (!h) return -1;
  if (h->last_result == 1) {
    h->error = "counterexample checking has not been implemented yet";
    return -1;
  }
  if (h->last_result != 0 || !h->prover) {
    h->error = "invalid prover state";
    return -1;
  }
  Prover::Rows inv;
  try {
    if (!h->prover->get_final_invariant(&inv)) {
      h->error = no_invariant(h);
      return -1;
    }
  } catch (const std::exception& e) {
    h->error = e.what();
    return -1;
  }
  delete h->checker;
  // Cleared because the steps below can return early or throw before a new checker exists.
  h->checker = nullptr;
  AigManager& m = *h->input.aigmgr();
  // Looks each literal up again by index in the input model's manager and puts its sign back,
  // since the checker is run against that model.
  for (std::vector<literal>& clause : inv)
    for (literal& l : clause) l = m.aig_var(aig_var_index(l)) ^ (l & 1);
  const uint64_t idx = uint64_t(h->prop_index);
  const Property& prop = h->input.properties()[idx];
  if (prop.get_kind() == Property::LIVENESS) {
    // The k-liveness counter comes from IC3, so any other engine gives null here and is refused.
    const IC3* ic3 = dynamic_cast<const IC3*>(h->prover);
    if (!ic3 || !prop.fairness() || prop.fairness()->empty()) {
      h->error = "liveness witness checking is available only for k-liveness";
      return -1;
    }
    h->checker = new KLiveProofChecker(ic3->get_klive_counter(), h->extractor, h->simplifier);
  } else {
    h->checker = new InvarProofChecker(h->simplifier);
  }
  try {
    if (!path) {
      h->checker->check(h->options, h->input, idx, inv);
      return 1;
    }
    std::ofstream out(path);
    if (!out) {
      h->error = std::string("cannot open `") + path + "' for writing";
      return -1;
    }
    // An invalid proof does not fail the dump: what was written up to then stays, and the result
    // depends on the stream alone.
    try {
      h->checker->dump_smt2(out, h->options, h->input, idx, inv);
    } catch (const ProofChecker::invalid&) {
    }
    // Closing flushes the remaining text, so the state has to be tested afterwards to notice a
    // failed write.
    out.close();
    if (!out) {
      h->error = std::string("cannot write `") + path + "'";
      return -1;
    }
    return 0;
  } catch (const ProofChecker::invalid& e) {
    h->error = e.what();
    return 0;
  } catch (const std::exception& e) {
    h->error = e.what();
    return -1;
  }
}

int quorvex_check_witness(quorvex_handle* h) {
  return quorvex_do_check_dump_witness(h, nullptr);
}

int quorvex_dump_check_witness(quorvex_handle* h, const char* path) {
  // A null path would select checking instead of dumping, so it is refused here.
  if (!path) return -1;
  return quorvex_do_check_dump_witness(h, path);
}

// Names and values alternate and a null pointer ends the array, so 3 entries take 7 slots. Each
// string is a separate allocation, to be released with quorvex_free like the array itself.
char** quorvex_stats(quorvex_handle* h) {
  if (!h) return nullptr;
  if (!h->prover) {
    h->error = "no prover available";
    return nullptr;
  }
  Stats s = h->prover->get_stats();
  // A checker's figures are appended to the engine's when a witness check has been started.
  if (h->checker) {
    const Stats c = h->checker->get_stats();
    s.insert(s.end(), c.begin(), c.end());
  }
  char** a = static_cast<char**>(std::malloc((2 * s.size() + 1) * sizeof(char*)));
  if (!a) return nullptr;
  size_t k = 0;
  for (const auto& [name, value] : s) {
    a[k++] = copy_string(name);
    a[k++] = copy_string(value);
  }
  a[k] = nullptr;
  return a;
}

// Successful calls do not clear the text, so it is meaningful only right after a failure.
const char* quorvex_last_error_message(quorvex_handle* h) {
  return h ? h->error.c_str() : nullptr;
}

void quorvex_free(void* p) {
  std::free(p);
}

// Also frees what the handle owns. Arrays and strings returned as separate allocations stay valid,
// while pointers into the handle, such as option values and the error text, do not.
void quorvex_delete(quorvex_handle* h) {
  delete h;
}
}
