#include "quorvex/CnfConv.h"

#include "quorvex/AigCnf.h"

namespace quorvex {

void CnfConv::ClauseSink::set_label(literal node) {
  const int v = conv_->sink_->new_var();
  ++conv_->num_vars_;
  if (conv_->frozen_) conv_->sink_->set_frozen(v, true);
  conv_->labels_[aig_id(node)] = v;
}

CnfConv::CnfConv(AigManager* manager, CnfSink* sink, bool simple, bool frozen,
                 AigManager::CnfData shared_scratch)
    : manager_(manager),
      sink_(sink),
      scratch_(shared_scratch ? shared_scratch : manager->new_CnfData()),
      own_scratch_(!shared_scratch),
      simple_(simple),
      frozen_(frozen) {
  // The constant is asserted true; its variable is never frozen.
  const int v = sink_->new_var();
  labels_[aig_id(manager_->aig_true())] = v;
  sink_->clause_buf.assign(1, v);
  sink_->add_clause(sink_->clause_buf);
}

CnfConv::~CnfConv() {
  if (own_scratch_) manager_->delete_CnfData(scratch_);
}

SatLit CnfConv::lookup(literal a) {
  // A look-up does not grow the labels: asking every converter of a run
  // about a late node would size each one's labels to the whole manager.
  const uint64_t id = aig_id(a);
  if (id >= labels_.size()) return 0;
  const SatLit v = labels_[id];
  return aig_sign(a) ? -v : v;
}

SatLit CnfConv::clausify(literal a) {
  if (const SatLit v = lookup(a)) return v;
  ClauseSink adapter(this);
  if (simple_)
    manager_->aig2cnf(a, adapter, scratch_);
  else
    manager_->aig2cnf_ls(a, adapter, scratch_, 0, true);
  return adapter.result();
}

void CnfConv::gc() {
  if (!own_scratch_) return;
  manager_->delete_CnfData(scratch_);
  scratch_ = manager_->new_CnfData();
}

}  // namespace quorvex
