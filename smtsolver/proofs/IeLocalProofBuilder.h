// Rewrites a refutation so that resolutions on mixed pivots (atoms that hold
// symbols of A only and of B only) sit next to the leaves: every chain with
// such a pivot is cut into one-step chains, each mixed resolution is moved
// past the resolutions of its premises (copying premises where needed), and
// the rest of the proof is rebuilt around the rewritten parts. The input
// proof is never changed. Errors are IeLocalProofBuilder::error.
#ifndef SMTSOLVER_PROOFS_IELOCALPROOFBUILDER_H
#define SMTSOLVER_PROOFS_IELOCALPROOFBUILDER_H

#include <string>
#include <vector>

#include "smtsolver/dpll/DpllTypes.h"
#include "smtsolver/foundation/Exception.h"
#include "smtsolver/foundation/Hashtable.h"
#include "smtsolver/proofs/ProofSimplifier.h"

namespace brox {

namespace proof {
class Proof;
}
namespace dpll::proof {
class BooleanResolutionChain;
}

namespace itp {

class AtomClassifier;

class IeLocalProofBuilder {
 public:
  class error : public Exception {
   public:
    explicit error(const std::string& msg) : Exception(msg, true) {}
  };
  using Proof = proof::Proof;
  using Chain = dpll::proof::BooleanResolutionChain;

  // Not owned.
  explicit IeLocalProofBuilder(AtomClassifier* classifier) : classifier(classifier) {}
  ~IeLocalProofBuilder() { reset(); }
  IeLocalProofBuilder(const IeLocalProofBuilder&) = delete;
  IeLocalProofBuilder& operator=(const IeLocalProofBuilder&) = delete;

  // The rewritten proof with one reference for the caller; the root itself
  // (one more reference) when no chain has a mixed pivot; null when the
  // rewritten proof is not a chain.
  Chain* make_ie_local(Chain* root);
  void reset();

  void find_subproofs_to_rewrite(Chain* root, std::vector<Chain*>& out);
  void do_make_ie_local(Chain* chain);
  Proof* make_binary(Proof* p);
  Proof* do_raise(Proof* n);
  Proof* raise_through(Chain* side, dpll::Lit v, Proof* other, bool negative, Proof* n);
  Proof* stitch(Proof* a, dpll::Lit l, Proof* b, Proof* replaced);
  void set_raised(Proof* p, Proof* q);
  Proof* get_raised(Proof* p) const;
  bool must_raise(dpll::Lit l) const;
  void build_lit_set(Proof* p);
  bool lit_set_contained(Proof* x, Proof* a, dpll::Lit l, Proof* b);
  bool has_lit(Proof* p, dpll::Lit l) const;

 private:
  Chain* new_res(Proof* first);
  Proof* rebuild(Proof* root);

  AtomClassifier* classifier;
  hsh::HashMap<Proof*, proof::ProofLitSet> lit_sets;
  hsh::HashMap<Proof*, Proof*> rewritten;
  hsh::HashMap<Proof*, Proof*> raised;
  hsh::HashMap<Proof*, Proof*> bin_map;
  std::vector<Proof*> created;
};

}  // namespace itp
}  // namespace brox

#endif
