// Certificates of proved properties checked against the model as loaded,
// before any simplification: an inductive invariant (safety) or a k-liveness
// invariant (liveness), with the simplifier's own invariants where the
// prover ran on a simplified model. Each can instead be written as an
// SMT-LIB 2 script in which every check-sat-assuming must answer unsat.
#ifndef QUORVEX_PROOFCHECKER_H
#define QUORVEX_PROOFCHECKER_H

#include <exception>
#include <iosfwd>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "quorvex/AigManager.h"
#include "quorvex/IC3.h"
#include "quorvex/Options.h"
#include "quorvex/Property.h"
#include "quorvex/Prover.h"

namespace quorvex {

class LiveConstraintExtractor;
class Model;
class SeqSimpl;

class ProofChecker {
 public:
  // Names the obligation that fails, as its progress line does.
  class invalid : public std::exception {
   public:
    explicit invalid(std::string why = "invalid certificate") : why_(std::move(why)) {}
    const char* what() const noexcept override { return why_.c_str(); }

   private:
    std::string why_;
  };
  typedef Prover::Rows Certificate;

  virtual ~ProofChecker() = default;
  // Returns when every obligation holds; throws invalid at the first that
  // fails.
  virtual void check(const Options& opts, Model& model, uint64_t prop_index,
                     const Certificate& inv) = 0;
  virtual void dump_smt2(std::ostream& out, const Options& opts, Model& model, uint64_t prop_index,
                         const Certificate& inv) = 0;
  virtual Stats get_stats() = 0;
};

class InvarProofChecker : public ProofChecker {
 public:
  // The simplifier is borrowed (null when the prover ran on the model).
  explicit InvarProofChecker(SeqSimpl* simplifier) : simplifier(simplifier), check_time(0) {}

  void check(const Options& opts, Model& model, uint64_t prop_index,
             const Certificate& inv) override;
  void dump_smt2(std::ostream& out, const Options& opts, Model& model, uint64_t prop_index,
                 const Certificate& inv) override;
  Stats get_stats() override;

 private:
  SeqSimpl* simplifier;
  double check_time;
};

class KLiveProofChecker : public ProofChecker {
 public:
  // The extractor and the simplifier are borrowed and may be null.
  KLiveProofChecker(const KLivenessCounter& counter, LiveConstraintExtractor* extractor,
                    SeqSimpl* simplifier)
      : counter(counter),
        extractor(extractor),
        simplifier(simplifier),
        gate(0),
        check_time(-1),
        dump_time(-1) {}
  ~KLiveProofChecker() override;

  void check(const Options& opts, Model& model, uint64_t prop_index,
             const Certificate& inv) override;
  void dump_smt2(std::ostream& out, const Options& opts, Model& model, uint64_t prop_index,
                 const Certificate& inv) override;
  Stats get_stats() override;

  // The counter after i events and the first j fairness conditions seen.
  void getsubst(Model& model, unsigned i, unsigned j, AigMap& map);
  literal instantiate(Model& model, unsigned i, unsigned j, literal l);
  // The invariant where the proved model starts: no event counted, the
  // flags of the checked model as its runs leave them at the end of a
  // decomposed prefix, and the others (the extractor's, born there) clear.
  literal initial(Model& model, literal l);

 private:
  // The model the certificate speaks of: the given one, or a copy with the
  // extractor's monitor or fairness flags, which the certificate's clauses
  // mention, as the prover saw it; encoding is the model's
  // live_single_fairness_encoding.
  Model& prepare(Model& model, uint64_t prop_index, int encoding);

  KLivenessCounter counter;
  Property::Fairness fairness;
  LiveConstraintExtractor* extractor;
  SeqSimpl* simplifier;
  std::unique_ptr<Model> monitored;
  // The steps the proved property counts at the end of a round of the
  // fairness conditions (true: all of them).
  literal gate;
  // The proved model's own flags in the copy, at their initial values.
  AigMap late;
  AigMap subst;
  double check_time;
  double dump_time;
};

}  // namespace quorvex

#endif
