/*
 * Wraps the C++ engine in a C interface of opaque handles. A handle owns one engine, the text of
 * the last failure and the callback adapters. Most calls go through guard, directly or by way of
 * status and term, which runs a lambda on the engine and turns exceptions into a failure value
 * plus that text. Reading and writing of models goes through format_stream instead. Results that
 * outlive a call, such as texts and term arrays, are copied to the C heap.
 */
#include "ic3smt/ic3smt.h"

#include "ic3smt/api/ic3smt_testing.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <new>
#include <sstream>
#include <memory>
#include <string>
#include <type_traits>

#include "ic3smt/env/Environment.h"
#include "smtsolver/api/Environment.h"
#include "smtsolver/foundation/FileStream.h"

namespace {

using brox::Term_;
using brox::ic3::Prover;

// Calls f without a null test, so it is created just for a callback that is not null.
class CSearchBoundCallback : public Prover::SearchBoundCallback {
 public:
  CSearchBoundCallback(brox_ic3_search_bound_callback f, void* user) : f(f), user(user) {}
  void operator()(int bound) const override { f(bound, user); }

 private:
  brox_ic3_search_bound_callback f;
  void* user;
};

// Joins two independent C callbacks in one engine object. A missing one answers true, so a caller
// may supply either alone; a supplied one answers true with any nonzero result.
class CParamRegionCallback : public Prover::ParamRegionCallback {
 public:
  CParamRegionCallback(brox_ic3_param_region_callback region, brox_ic3_param_layer_callback layer,
                       void* user)
      : region(region), layer(layer), user(user) {}
  bool operator()(const Term_* t) override {
    return region == nullptr || region(brox_term{const_cast<Term_*>(t)}, user) != 0;
  }
  bool operator()(int bound) override { return layer == nullptr || layer(bound, user) != 0; }

 private:
  brox_ic3_param_region_callback region;
  brox_ic3_param_layer_callback layer;
  void* user;
};

// The adapters live here because the engine is handed raw pointers to them; they have to stay
// alive while it may call them.
struct CIC3Handle {
  std::unique_ptr<brox::ic3::Environment> env;
  std::string last_error;
  std::unique_ptr<CSearchBoundCallback> search_bound_cb;
  std::unique_ptr<CParamRegionCallback> param_region_cb;
};

CIC3Handle* H(brox_ic3 h) {
  return static_cast<CIC3Handle*>(h.repr);
}
const Term_* T(brox_term t) {
  return static_cast<const Term_*>(t.repr);
}
// The C handle carries a plain pointer, hence the const_cast; T puts the const back when a term
// comes in.
brox_term mk(const Term_* t) {
  return brox_term{const_cast<Term_*>(t)};
}

void keep_error(CIC3Handle* h, const char* msg) {
  try {
    h->last_error = msg;
  } catch (...) {
    // Not even the message fits: the previous one stays.
  }
}

// Runs f on the handle's engine; every exception, allocation failures
// included, becomes the kept message and the failure value. For the prove
// call the engine's error code is the failure value.
template <class R, class F>
R guard(brox_ic3 ic3, R failure, F f, bool use_code = false) {
  CIC3Handle* h = H(ic3);
  // Without a handle there is no place for a message, so the failure value is the sole sign.
  if (h == nullptr) return failure;
  try {
    return f(*h->env);
  } catch (const Prover::error& e) {
    keep_error(h, e.what());
    // Decided at compile time: for a pointer or term result, returning the integer code would not
    // compile. With use_code, an error of code -5 makes the call return -5; without it, the
    // caller's failure value.
    if constexpr (std::is_same_v<R, int>) {
      if (use_code) return e.code();
    }
    return failure;
  } catch (const brox::Exception& e) {
    keep_error(h, e.what());
  } catch (const std::bad_alloc&) {
    keep_error(h, "out of memory");
  } catch (const std::exception& e) {
    keep_error(h, e.what());
  } catch (...) {
    keep_error(h, "unknown error");
  }
  return failure;
}

// For calls with nothing to return: 0 on success, -1 on failure.
template <class F>
int status(brox_ic3 ic3, F f) {
  return guard(ic3, -1, [&](brox::ic3::Environment& e) {
    f(e);
    return 0;
  });
}

// For calls that return a term: a null term means failure, with the reason kept in the handle.
template <class F>
brox_term term(brox_ic3 ic3, F f) {
  return guard(ic3, brox_term{nullptr}, [&](brox::ic3::Environment& e) { return mk(f(e)); });
}

// A C-heap copy; an allocation failure is the caller's boundary's to catch.
char* copy_text(const std::string& s) {
  char* p = static_cast<char*>(std::malloc(s.size() + 1));
  if (p == nullptr) throw std::bad_alloc();
  std::memcpy(p, s.c_str(), s.size() + 1);
  return p;
}

brox_term* copy_terms(const brox::TermList& terms) {
  auto* out =
      static_cast<brox_term*>(std::malloc(sizeof(brox_term) * std::max<size_t>(terms.size(), 1)));
  if (out == nullptr) throw std::bad_alloc();
  for (size_t i = 0; i < terms.size(); ++i) out[i] = mk(terms[i]);
  return out;
}

// Indices are widened with sign extension, so a negative one is out of range.
size_t index(int i) {
  // On a 64-bit platform -1 becomes 2^64 - 1, larger than the size of any list.
  return static_cast<size_t>(static_cast<int64_t>(i));
}

// The stream forms of the format functions: the engine reports every
// failure of reading and writing as a Prover::error.
template <class F>
bool format_stream(CIC3Handle* h, F f) {
  try {
    f(*h->env);
    return true;
  } catch (const Prover::error& e) {
    keep_error(h, e.what());
    return false;
  }
}

bool brox_ic3_from_smtlib2_stream(CIC3Handle* h, std::istream& in) {
  return format_stream(h, [&](brox::ic3::Environment& e) { e.from_vmt(in); });
}

bool brox_ic3_to_smtlib2_stream(CIC3Handle* h, std::ostream& out) {
  return format_stream(h, [&](brox::ic3::Environment& e) { e.to_vmt(out); });
}

bool brox_ic3_to_smtlib2_horn_stream(CIC3Handle* h, std::ostream& out) {
  return format_stream(h, [&](brox::ic3::Environment& e) { e.to_horn(out); });
}

}  // namespace

extern "C" {

brox_ic3 brox_create_ic3(brox_env env) {
  if (env.repr == nullptr) return brox_ic3{nullptr};
  try {
    // The solver's handle designates a record whose first field is its
    // environment.
    brox::Environment* solver_env = *static_cast<brox::Environment**>(env.repr);
    // Held by a unique_ptr until the engine is built, so a throwing constructor does not leak the
    // handle. The reason for a failure is lost, as there is no handle to keep it.
    auto h = std::make_unique<CIC3Handle>();
    h->env = std::make_unique<brox::ic3::Environment>(*solver_env);
    return brox_ic3{h.release()};
  } catch (...) {
    return brox_ic3{nullptr};
  }
}

// A null handle is accepted and ignored. Deleting the handle also ends the life of the text that
// brox_ic3_last_error_message returned.
void brox_destroy_ic3(brox_ic3 ic3) {
  CIC3Handle* h = H(ic3);
  if (h == nullptr) return;
  h->param_region_cb.reset();
  h->search_bound_cb.reset();
  delete h;
}

// The pointer refers to the handle's own string: the caller must not free it, and should copy it
// before a later failing call replaces the text. Success does not clear the message, so it is
// meaningful just after a call has reported failure.
const char* brox_ic3_last_error_message(brox_ic3 ic3) {
  CIC3Handle* h = H(ic3);
  return h == nullptr ? nullptr : h->last_error.c_str();
}

int brox_ic3_set_verbosity(brox_ic3 ic3, int level) {
  // A negative level would turn into a huge unsigned number; it is mapped to 3 instead.
  return status(ic3,
                [&](auto& e) { e.set_verbosity(level < 0 ? 3u : static_cast<unsigned>(level)); });
}

int brox_ic3_set_timing(brox_ic3 ic3, int on) {
  return status(ic3, [&](auto& e) { e.set_timing(on != 0); });
}

int brox_ic3_setopt(brox_ic3 ic3, const char* name, const char* value) {
  return status(ic3, [&](auto& e) {
    // Thrown inside the guarded lambda, so a null argument is reported like an engine error, with
    // a message and -1. The test must precede the std::string, which cannot be built from null.
    if (name == nullptr || value == nullptr) throw Prover::error("invalid option", -1);
    const std::string full = name;
    // Splits at the first dot: "ic3abs.refinement_mode" becomes "ic3abs" and "refinement_mode",
    // and further dots stay in the second part. A name without a dot goes in with an empty first
    // part.
    const size_t dot = full.find('.');
    if (dot == std::string::npos) {
      e.set_option("", full, value);
    } else {
      e.set_option(full.substr(0, dot), full.substr(dot + 1), value);
    }
  });
}

int brox_ic3_parse_opts(brox_ic3 ic3, const char* text) {
  return status(ic3, [&](auto& e) {
    if (text == nullptr) throw Prover::error("Error reading configuration", -1);
    e.parse_options(text);
  });
}

// The text is allocated with malloc and belongs to the caller, who releases it with free; null
// means failure.
char* brox_ic3_opthelp(brox_ic3 ic3) {
  return guard(ic3, static_cast<char*>(nullptr),
               [&](auto& e) { return copy_text(e.options_help()); });
}

int brox_ic3_add_state_var(brox_ic3 ic3, brox_term cur, brox_term next) {
  return status(ic3, [&](auto& e) { e.add_state_var(T(cur), T(next)); });
}

int brox_ic3_set_init(brox_ic3 ic3, brox_term f) {
  return status(ic3, [&](auto& e) { e.set_init(T(f)); });
}

int brox_ic3_set_trans(brox_ic3 ic3, brox_term f) {
  return status(ic3, [&](auto& e) { e.set_trans(T(f)); });
}

// Forwards with kind 1, and so returns what the engine's add_property yields rather than the 0 of
// the other setters.
int brox_ic3_add_invar_property(brox_ic3 ic3, brox_term f) {
  return brox_ic3_add_property(ic3, f, 1);
}

int brox_ic3_add_property(brox_ic3 ic3, brox_term f, int kind) {
  return guard(ic3, -1, [&](auto& e) { return static_cast<int>(e.add_property(T(f), kind)); });
}

int brox_ic3_add_init_constraint(brox_ic3 ic3, brox_term f) {
  return status(ic3, [&](auto& e) { e.add_init_constraint(T(f)); });
}

int brox_ic3_add_trans_constraint(brox_ic3 ic3, brox_term f) {
  return status(ic3, [&](auto& e) { e.add_trans_constraint(T(f)); });
}

int brox_ic3_add_param(brox_ic3 ic3, brox_term p) {
  return status(ic3, [&](auto& e) { e.add_param(T(p)); });
}

int brox_ic3_add_predicate(brox_ic3 ic3, brox_term p) {
  return status(ic3, [&](auto& e) { e.add_predicate(T(p)); });
}

int brox_ic3_set_kzeno_time_var(brox_ic3 ic3, brox_term v) {
  return status(ic3, [&](auto& e) { e.set_kzeno_time_var(T(v)); });
}

int brox_ic3_set_kzeno_bound(brox_ic3 ic3, int prop_idx, brox_term bound) {
  return status(ic3, [&](auto& e) { e.set_kzeno_bound(index(prop_idx), T(bound)); });
}

int brox_ic3_add_diverging_var(brox_ic3 ic3, brox_term var, unsigned n, brox_term* preds) {
  return status(ic3, [&](auto& e) {
    // One engine call per predicate: with n = 0 none is made and preds is not read. If one throws,
    // the calls for the predicates before it have already been made.
    for (unsigned i = 0; i < n; ++i) e.add_diverging_var_predicate(T(var), T(preds[i]));
  });
}

// The count is not negative, so -1 is left to mean failure; the other counting functions follow
// the same rule.
int brox_ic3_num_state_vars(brox_ic3 ic3) {
  return guard(ic3, -1, [&](auto& e) { return static_cast<int>(e.num_state_vars()); });
}

int brox_ic3_get_state_var(brox_ic3 ic3, int idx, brox_term* out_cur, brox_term* out_next) {
  return status(ic3, [&](auto& e) {
    // Both terms are fetched before either output is written, so a bad index leaves the outputs
    // untouched. An output the caller does not want may be null.
    const auto [cur, next] = e.get_state_var(index(idx));
    if (out_cur != nullptr) *out_cur = mk(cur);
    if (out_next != nullptr) *out_next = mk(next);
  });
}

brox_term brox_ic3_get_init(brox_ic3 ic3) {
  return term(ic3, [&](auto& e) { return e.get_init(); });
}

brox_term brox_ic3_get_trans(brox_ic3 ic3) {
  return term(ic3, [&](auto& e) { return e.get_trans(); });
}

int brox_ic3_num_properties(brox_ic3 ic3) {
  return guard(ic3, -1, [&](auto& e) { return static_cast<int>(e.num_properties()); });
}

brox_term brox_ic3_get_property(brox_ic3 ic3, int idx) {
  return term(ic3, [&](auto& e) { return e.get_property(index(idx)); });
}

int brox_ic3_get_property_kind(brox_ic3 ic3, int idx) {
  // The failure value is 0 here, not the -1 of the other integer queries.
  return guard(ic3, 0, [&](auto& e) { return e.get_property_kind(index(idx)); });
}

int brox_ic3_num_params(brox_ic3 ic3) {
  return guard(ic3, -1, [&](auto& e) { return static_cast<int>(e.num_params()); });
}

brox_term brox_ic3_get_param(brox_ic3 ic3, int idx) {
  return term(ic3, [&](auto& e) { return e.get_param(index(idx)); });
}

int brox_ic3_num_predicates(brox_ic3 ic3) {
  return guard(ic3, -1, [&](auto& e) { return static_cast<int>(e.num_predicates()); });
}

brox_term brox_ic3_get_predicate(brox_ic3 ic3, int idx) {
  return term(ic3, [&](auto& e) { return e.get_predicate(index(idx)); });
}

int brox_ic3_init(brox_ic3 ic3, int mode) {
  return status(ic3, [&](auto& e) { e.initialize(mode); });
}

int brox_ic3_set_search_bound_callback(brox_ic3 ic3, brox_ic3_search_bound_callback cb,
                                       void* user_data) {
  return status(ic3, [&](auto& e) {
    CIC3Handle* h = H(ic3);
    h->search_bound_cb.reset();
    if (cb != nullptr) h->search_bound_cb = std::make_unique<CSearchBoundCallback>(cb, user_data);
    // With a null cb no adapter is made and the engine receives a null pointer, which is how a
    // callback is taken away.
    e.set_search_bound_callback(h->search_bound_cb.get());
  });
}

int brox_ic3_set_param_region_callbacks(brox_ic3 ic3, brox_ic3_param_region_callback region,
                                        brox_ic3_param_layer_callback layer, void* user_data) {
  return status(ic3, [&](auto& e) {
    CIC3Handle* h = H(ic3);
    h->param_region_cb.reset();
    // One callback is enough for an adapter; with both null the engine receives a null pointer.
    if (region != nullptr || layer != nullptr) {
      h->param_region_cb = std::make_unique<CParamRegionCallback>(region, layer, user_data);
    }
    e.set_param_region_callback(h->param_region_cb.get());
  });
}

// Returns 0 when the engine's prove yields true and 1 when it yields false. A Prover::error
// returns its own code, and any other exception -1, so callers should compare with 0 and 1 rather
// than test for nonzero.
int brox_ic3_prove(brox_ic3 ic3, int prop_idx) {
  return guard(
      ic3, -1, [&](auto& e) { return e.prove(index(prop_idx)) ? 0 : 1; }, true);
}

// Copies the engine's list as it stands and adds no terminator. The array is the caller's to free;
// the terms in it are not copied.
brox_term* brox_ic3_witness(brox_ic3 ic3) {
  return guard(ic3, static_cast<brox_term*>(nullptr),
               [&](auto& e) { return copy_terms(e.witness()); });
}

int brox_ic3_witness_loopback(brox_ic3 ic3) {
  return guard(ic3, -1, [&](auto& e) { return e.witness_loopback(); });
}

brox_term* brox_ic3_witness_diverging_vars(brox_ic3 ic3) {
  return guard(ic3, static_cast<brox_term*>(nullptr), [&](auto& e) {
    brox::TermList vars = e.witness_diverging_vars();
    // The null term marks the end of the array, as no count is returned. With no variables the
    // array is just this terminator, which differs from the null pointer of a failure.
    vars.push_back(nullptr);
    return copy_terms(vars);
  });
}

char** brox_ic3_stats(brox_ic3 ic3) {
  return guard(ic3, static_cast<char**>(nullptr), [&](auto& e) {
    const brox::ic3::StatList stats = e.stats();
    // Names and values alternate, followed by a null pointer: 3 statistics take 7 slots. calloc
    // matters beyond the terminator, because the cleanup below relies on unfilled slots being
    // null.
    auto** out = static_cast<char**>(std::calloc(2 * stats.size() + 1, sizeof(char*)));
    if (out == nullptr) throw std::bad_alloc();
    try {
      for (size_t i = 0; i < stats.size(); ++i) {
        out[2 * i] = copy_text(stats[i].first);
        out[2 * i + 1] = copy_text(stats[i].second);
      }
    } catch (...) {
      // Slots are filled in order, so the first null one ends the part to release. If the copy for
      // slot 3 fails, slots 0 to 2 are freed, and the rethrown exception reaches guard, which
      // keeps the message.
      for (size_t i = 0; out[i] != nullptr; ++i) std::free(out[i]);
      std::free(out);
      throw;
    }
    return out;
  });
}

int brox_ic3_from_smtlib2(brox_ic3 ic3, const char* text) {
  CIC3Handle* h = H(ic3);
  // A null text is refused before the stream is built, and like a null handle it leaves no
  // message.
  if (h == nullptr || text == nullptr) return -1;
  std::istringstream in(text);
  return brox_ic3_from_smtlib2_stream(h, in) ? 0 : -1;
}

int brox_ic3_from_smtlib2_file(brox_ic3 ic3, FILE* f) {
  CIC3Handle* h = H(ic3);
  if (h == nullptr || f == nullptr) return -1;
  brox::file_istream in(f);
  return brox_ic3_from_smtlib2_stream(h, in) ? 0 : -1;
}

char* brox_ic3_to_smtlib2(brox_ic3 ic3) {
  CIC3Handle* h = H(ic3);
  if (h == nullptr) return nullptr;
  std::ostringstream out;
  // On a failed write the partial text in the stream is dropped and nothing is handed out.
  if (!brox_ic3_to_smtlib2_stream(h, out)) return nullptr;
  return copy_text(out.str());
}

int brox_ic3_to_smtlib2_file(brox_ic3 ic3, FILE* f) {
  CIC3Handle* h = H(ic3);
  if (h == nullptr || f == nullptr) return -1;
  brox::file_ostream out(f);
  const bool ok = brox_ic3_to_smtlib2_stream(h, out);
  // Pushes out what the stream still buffers before returning, also after a failed write, so f may
  // hold partial output when the result is -1.
  out.flush();
  return ok ? 0 : -1;
}

char* brox_ic3_to_smtlib2_horn(brox_ic3 ic3) {
  CIC3Handle* h = H(ic3);
  if (h == nullptr) return nullptr;
  std::ostringstream out;
  if (!brox_ic3_to_smtlib2_horn_stream(h, out)) return nullptr;
  return copy_text(out.str());
}

int brox_ic3_to_smtlib2_horn_file(brox_ic3 ic3, FILE* f) {
  CIC3Handle* h = H(ic3);
  if (h == nullptr || f == nullptr) return -1;
  brox::file_ostream out(f);
  const bool ok = brox_ic3_to_smtlib2_horn_stream(h, out);
  out.flush();
  return ok ? 0 : -1;
}

}  // extern "C"

// Lends the engine behind a handle to C++ callers. The handle keeps ownership, so the pointer ends
// with brox_destroy_ic3, and exceptions from calls made through it are not turned into messages.
brox::ic3::Environment* brox_ic3_environment(brox_ic3 ic3) {
  return ic3.repr == nullptr ? nullptr : H(ic3)->env.get();
}
