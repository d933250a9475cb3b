/*
 * Copies an AIG literal into a given time frame with an explicit stack instead of recursion, so
 * deep graphs cannot exhaust the call stack. A key stays on the stack until the copies it depends
 * on are cached, then it is built and popped. The cache holds plain literals only, and signs are
 * applied on use.
 */
#include "quorvex/ModelUnroll.h"

#include <vector>

#include "quorvex/Model.h"

namespace quorvex {

ModelUnroll::ModelUnroll(Model* model, bool use_own_manager)
    : model_(model), use_own_(use_own_manager), next_fresh_(model->next_var_index()) {
  cache_.max_load_factor(1.0);
}

AigManager* ModelUnroll::target() const {
  return use_own_ ? &own_ : model_->aigmgr();
}

literal ModelUnroll::unroll(literal a, int frame) {
  AigManager& to = *target();
  const literal constant = model_->aigmgr()->aig_true();
  std::vector<Key> stack{Key{aig_plain(a), frame}};
  while (!stack.empty()) {
    // Taken by value because the push_back calls below may reallocate the stack.
    const Key key = stack.back();
    if (cache_.count(key)) {
      stack.pop_back();
      continue;
    }
    const literal n = key.lit;
    const int f = key.frame;
    if (model_->is_statevar(n)) {
      if (f == 0) {
        cache_[key] = to.aig_var(aig_var_index(n));
        stack.pop_back();
        continue;
      }
      const literal x = model_->next_value(n);
      auto it = cache_.find(Key{aig_plain(x), f - 1});
      if (it != cache_.end()) {
        // The cached copy is of the plain literal, so a next state of ~y becomes the copy of y in
        // frame f - 1 with its sign flipped.
        cache_[key] = it->second ^ (x & 1);
        stack.pop_back();
      } else {
        stack.push_back(Key{aig_plain(x), f - 1});
      }
      continue;
    }
    if (model_->is_inputvar(n)) {
      stack.pop_back();
      // Frame 0 keeps the model's variable index, so frame-0 copies match the original variables.
      if (f == 0)
        cache_[key] = to.aig_var(aig_var_index(n));
      else if (use_own_)
        cache_[key] = to.aig_var(next_fresh_++);
      else  // every unroller on the model's manager draws from its counter
        cache_[key] = to.aig_var(model_->next_var_index()++);
      continue;
    }
    if (n == constant) {
      stack.pop_back();
      cache_[key] = to.aig_true();
      continue;
    }
    const Aig_* rec = aig_node(n);
    const Key l{aig_plain(rec->left), f}, r{aig_plain(rec->right), f};
    auto rit = cache_.find(r);
    if (rit == cache_.end()) stack.push_back(r);
    auto lit = cache_.find(l);
    if (lit != cache_.end() && rit != cache_.end()) {
      const literal x = lit->second ^ (rec->left & 1), y = rit->second ^ (rec->right & 1);
      stack.pop_back();
      cache_[key] = to.aig_and(x, y);
    } else if (lit == cache_.end()) {
      stack.push_back(l);
    }
  }
  return cache_[Key{aig_plain(a), frame}] ^ (a & 1);
}

}  // namespace quorvex
