#include "senvil/core/translate/SenvilTranslateOpt.h"

#include "korvu/core/utils/object_private.h"
#include "korvu/core/utils/util.h"

struct SenvilTranslateOpt_TAG {
  Object_TAG parent;
};

struct SenvilHyb2DiscOpt_TAG {
  SenvilTranslateOpt_TAG parent;
  int untime_mode;
  bool avoid_cons_timed;
  bool add_time_var;
  bool merge_time_vars;
  bool invar_add_lemmas;
  bool use_rel_abs;
  int rel_abs_l;
  int rel_abs_m;
  int rel_abs_n;
  bool rel_abs_num_sound;
};

struct SenvilAsync2SyncOpt_TAG {
  SenvilTranslateOpt_TAG parent;
  bool step_semantics;
  bool avoid_stuttering;
};

struct SenvilNet2MonoOpt_TAG {
  SenvilTranslateOpt_TAG parent;
  bool disj_partitioning;
};

namespace {

void finalize(Object_ptr object, void*) {
  object_deinit(object);
  FREE(object);
}

// Every option class is a record of plain values after the header: a copy
// is the record copied.
template <typename Record>
Object_ptr copy_record(const Object_ptr self) {
  Record* copy = ALLOC(Record, 1);
  *copy = *reinterpret_cast<Record*>(self);
  return OBJECT(copy);
}

template <typename Record>
Record* create_record() {
  Record* self = ALLOC(Record, 1);
  object_init(OBJECT(self));
  OBJECT(self)->finalize = finalize;
  OBJECT(self)->copy = copy_record<Record>;
  return self;
}

}  // namespace

SenvilTranslateOpt_ptr SenvilTranslateOpt_create() {
  return create_record<SenvilTranslateOpt_TAG>();
}

void SenvilTranslateOpt_destroy(SenvilTranslateOpt_ptr self) {
  Object_destroy(OBJECT(self), nullptr);
}

SenvilTranslateOpt_ptr SenvilTranslateOpt_copy(SenvilTranslateOpt_ptr self) {
  return reinterpret_cast<SenvilTranslateOpt_ptr>(Object_copy(OBJECT(self)));
}

SenvilHyb2DiscOpt_ptr SenvilHyb2DiscOpt_create(int untime_mode, bool avoid_cons_timed,
                                               bool add_time_var, bool merge_time_vars,
                                               bool invar_add_lemmas, bool use_rel_abs,
                                               int rel_abs_l, int rel_abs_m, int rel_abs_n,
                                               bool rel_abs_num_sound) {
  auto* self = create_record<SenvilHyb2DiscOpt_TAG>();
  self->untime_mode = untime_mode;
  self->avoid_cons_timed = avoid_cons_timed;
  self->add_time_var = add_time_var;
  self->merge_time_vars = merge_time_vars;
  self->invar_add_lemmas = invar_add_lemmas;
  self->use_rel_abs = use_rel_abs;
  self->rel_abs_l = rel_abs_l;
  self->rel_abs_m = rel_abs_m;
  self->rel_abs_n = rel_abs_n;
  self->rel_abs_num_sound = rel_abs_num_sound;
  return self;
}

void SenvilHyb2DiscOpt_destroy(SenvilHyb2DiscOpt_ptr self) {
  Object_destroy(OBJECT(self), nullptr);
}

void SenvilHyb2DiscOpt_set_untime_mode(SenvilHyb2DiscOpt_ptr self, int mode) {
  self->untime_mode = mode;
}
void SenvilHyb2DiscOpt_set_avoid_cons_timed(SenvilHyb2DiscOpt_ptr self, bool value) {
  self->avoid_cons_timed = value;
}
void SenvilHyb2DiscOpt_set_add_time_var(SenvilHyb2DiscOpt_ptr self, bool value) {
  self->add_time_var = value;
}
void SenvilHyb2DiscOpt_set_merge_time_vars(SenvilHyb2DiscOpt_ptr self, bool value) {
  self->merge_time_vars = value;
}
void SenvilHyb2DiscOpt_set_invar_add_lemmas(SenvilHyb2DiscOpt_ptr self, bool value) {
  self->invar_add_lemmas = value;
}
void SenvilHyb2DiscOpt_set_use_rel_abs(SenvilHyb2DiscOpt_ptr self, bool value) {
  self->use_rel_abs = value;
}
int SenvilHyb2DiscOpt_get_untime_mode(SenvilHyb2DiscOpt_ptr self) {
  return self->untime_mode;
}
bool SenvilHyb2DiscOpt_is_avoid_cons_timed(SenvilHyb2DiscOpt_ptr self) {
  return self->avoid_cons_timed;
}
bool SenvilHyb2DiscOpt_is_add_time_var(SenvilHyb2DiscOpt_ptr self) {
  return self->add_time_var;
}
bool SenvilHyb2DiscOpt_is_merge_time_vars(SenvilHyb2DiscOpt_ptr self) {
  return self->merge_time_vars;
}
bool SenvilHyb2DiscOpt_is_invar_add_lemmas(SenvilHyb2DiscOpt_ptr self) {
  return self->invar_add_lemmas;
}
bool SenvilHyb2DiscOpt_is_use_rel_abs(SenvilHyb2DiscOpt_ptr self) {
  return self->use_rel_abs;
}
int SenvilHyb2DiscOpt_get_rel_abs_l(SenvilHyb2DiscOpt_ptr self) {
  return self->rel_abs_l;
}
int SenvilHyb2DiscOpt_get_rel_abs_m(SenvilHyb2DiscOpt_ptr self) {
  return self->rel_abs_m;
}
int SenvilHyb2DiscOpt_get_rel_abs_n(SenvilHyb2DiscOpt_ptr self) {
  return self->rel_abs_n;
}
bool SenvilHyb2DiscOpt_is_rel_abs_num_sound(SenvilHyb2DiscOpt_ptr self) {
  return self->rel_abs_num_sound;
}

SenvilAsync2SyncOpt_ptr SenvilAsync2SyncOpt_create(bool step_semantics, bool avoid_stuttering) {
  auto* self = create_record<SenvilAsync2SyncOpt_TAG>();
  self->step_semantics = step_semantics;
  self->avoid_stuttering = avoid_stuttering;
  return self;
}
void SenvilAsync2SyncOpt_destroy(SenvilAsync2SyncOpt_ptr self) {
  Object_destroy(OBJECT(self), nullptr);
}
void SenvilAsync2SyncOpt_set_step_semantics(SenvilAsync2SyncOpt_ptr self, bool value) {
  self->step_semantics = value;
}
bool SenvilAsync2SyncOpt_is_step_semantics(SenvilAsync2SyncOpt_ptr self) {
  return self->step_semantics;
}
void SenvilAsync2SyncOpt_set_avoid_stuttering(SenvilAsync2SyncOpt_ptr self, bool value) {
  self->avoid_stuttering = value;
}
bool SenvilAsync2SyncOpt_is_avoid_stuttering(SenvilAsync2SyncOpt_ptr self) {
  return self->avoid_stuttering;
}

SenvilNet2MonoOpt_ptr SenvilNet2MonoOpt_create(bool disj_partitioning) {
  auto* self = create_record<SenvilNet2MonoOpt_TAG>();
  self->disj_partitioning = disj_partitioning;
  return self;
}
void SenvilNet2MonoOpt_destroy(SenvilNet2MonoOpt_ptr self) {
  Object_destroy(OBJECT(self), nullptr);
}
void SenvilNet2MonoOpt_set_disj_partitioning(SenvilNet2MonoOpt_ptr self, bool value) {
  self->disj_partitioning = value;
}
bool SenvilNet2MonoOpt_is_disj_partitioning(SenvilNet2MonoOpt_ptr self) {
  return self->disj_partitioning;
}
