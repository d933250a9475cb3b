// Conversion of AIG literals into CNF clauses for a clause receiver; every
// node gets at most one variable, remembered across calls.
#ifndef QUORVEX_CNFCONV_H
#define QUORVEX_CNFCONV_H

#include <vector>

#include "quorvex/AigManager.h"
#include "quorvex/CnfSink.h"
#include "quorvex/SatTypes.h"

namespace quorvex {

class CnfConv {
 public:
  // The adapter the conversion passes of AigManager write through.
  class ClauseSink {
   public:
    explicit ClauseSink(CnfConv* conv) : conv_(conv), result_(0) {}
    int get_label(literal node) { return conv_->labels_[aig_id(node)]; }
    void set_label(literal node);
    void set_label(literal node, int) { set_label(node); }
    void begin_clause() { conv_->clause_.clear(); }
    void add_literal(literal node, bool negate) {
      const SatLit v = get_label(node);
      conv_->clause_.push_back(negate ? -v : v);
    }
    void end_clause() { conv_->sink_->add_clause(conv_->clause_); }
    void toplevel_literal(literal node, bool negate) {
      const SatLit v = get_label(node);
      result_ = negate ? -v : v;
    }
    SatLit result() const { return result_; }

   private:
    CnfConv* conv_;
    SatLit result_;
  };

  // simple selects the collapsing encoding; frozen freezes every node
  // variable in the sink. The conversion's scratch area is the caller's
  // when one is given (converters used one at a time may share one: it
  // holds an entry per node id of the manager), else the converter's own.
  CnfConv(AigManager* manager, CnfSink* sink, bool simple, bool frozen,
          AigManager::CnfData shared_scratch = nullptr);
  ~CnfConv();
  CnfConv(const CnfConv&) = delete;
  CnfConv& operator=(const CnfConv&) = delete;

  SatLit clausify(literal a);
  SatLit lookup(literal a);
  void set_label(literal a, int var) { labels_[aig_id(a)] = var; }
  // Releases the scratch memory (an own scratch area only); labels stay.
  void gc();
  // The node variables made so far, the constant's left out.
  size_t num_vars() const { return num_vars_; }

 private:
  AigManager* manager_;
  CnfSink* sink_;
  AigManager::CnfData scratch_;
  bool own_scratch_;
  bool simple_;
  bool frozen_;
  AigIdMap<int> labels_;
  std::vector<SatLit> clause_;
  size_t num_vars_ = 0;
};

}  // namespace quorvex

#endif
