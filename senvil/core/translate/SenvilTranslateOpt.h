// Options of the hybrid translations: small objects of plain values, copied
// by every translation that takes them (Object_copy).
#ifndef SENVIL_CORE_TRANSLATE_SENVIL_TRANSLATE_OPT_H
#define SENVIL_CORE_TRANSLATE_SENVIL_TRANSLATE_OPT_H

// All four option types are opaque here: callers hold pointers and work through the functions
// below, so a struct's layout can change without any caller being edited.
typedef struct SenvilTranslateOpt_TAG* SenvilTranslateOpt_ptr;
typedef struct SenvilHyb2DiscOpt_TAG* SenvilHyb2DiscOpt_ptr;
typedef struct SenvilAsync2SyncOpt_TAG* SenvilAsync2SyncOpt_ptr;
typedef struct SenvilNet2MonoOpt_TAG* SenvilNet2MonoOpt_ptr;

// These casts check nothing at run time. The argument must already point to an object of the named
// kind, since a pointer of another kind compiles just as well.
#define SENVIL_TRANSLATE_OPT(x) (reinterpret_cast<SenvilTranslateOpt_ptr>(x))
#define SENVIL_HYB2DISC_OPT(x) (reinterpret_cast<SenvilHyb2DiscOpt_ptr>(x))
#define SENVIL_ASYNC2SYNC_OPT(x) (reinterpret_cast<SenvilAsync2SyncOpt_ptr>(x))
#define SENVIL_NET2MONO_OPT(x) (reinterpret_cast<SenvilNet2MonoOpt_ptr>(x))

// Time semantics of the discretisation.
enum { SENVIL_UNTIME_GLOBAL = 1, SENVIL_UNTIME_LOCAL = 2 };

// The base type offers no setting of its own in this interface, and it is the one type here with a
// copy function declared for it.
SenvilTranslateOpt_ptr SenvilTranslateOpt_create();
void SenvilTranslateOpt_destroy(SenvilTranslateOpt_ptr self);
SenvilTranslateOpt_ptr SenvilTranslateOpt_copy(SenvilTranslateOpt_ptr self);

// The arguments are positional, with five bools in a row that the compiler cannot tell apart, and
// int and bool convert silently into each other. Check the order against this declaration when
// adding or moving an argument. untime_mode takes one of the SENVIL_UNTIME_ values.
SenvilHyb2DiscOpt_ptr SenvilHyb2DiscOpt_create(int untime_mode, bool avoid_cons_timed,
                                               bool add_time_var, bool merge_time_vars,
                                               bool invar_add_lemmas, bool use_rel_abs,
                                               int rel_abs_l, int rel_abs_m, int rel_abs_n,
                                               bool rel_abs_num_sound);
void SenvilHyb2DiscOpt_destroy(SenvilHyb2DiscOpt_ptr self);
void SenvilHyb2DiscOpt_set_untime_mode(SenvilHyb2DiscOpt_ptr self, int mode);
void SenvilHyb2DiscOpt_set_avoid_cons_timed(SenvilHyb2DiscOpt_ptr self, bool value);
void SenvilHyb2DiscOpt_set_add_time_var(SenvilHyb2DiscOpt_ptr self, bool value);
void SenvilHyb2DiscOpt_set_merge_time_vars(SenvilHyb2DiscOpt_ptr self, bool value);
void SenvilHyb2DiscOpt_set_invar_add_lemmas(SenvilHyb2DiscOpt_ptr self, bool value);
void SenvilHyb2DiscOpt_set_use_rel_abs(SenvilHyb2DiscOpt_ptr self, bool value);
int SenvilHyb2DiscOpt_get_untime_mode(SenvilHyb2DiscOpt_ptr self);
bool SenvilHyb2DiscOpt_is_avoid_cons_timed(SenvilHyb2DiscOpt_ptr self);
bool SenvilHyb2DiscOpt_is_add_time_var(SenvilHyb2DiscOpt_ptr self);
bool SenvilHyb2DiscOpt_is_merge_time_vars(SenvilHyb2DiscOpt_ptr self);
bool SenvilHyb2DiscOpt_is_invar_add_lemmas(SenvilHyb2DiscOpt_ptr self);
bool SenvilHyb2DiscOpt_is_use_rel_abs(SenvilHyb2DiscOpt_ptr self);
// The three rel_abs numbers and the num_sound flag have getters but no setters, so through this
// interface they are fixed at creation. use_rel_abs, by contrast, can still be switched later.
int SenvilHyb2DiscOpt_get_rel_abs_l(SenvilHyb2DiscOpt_ptr self);
int SenvilHyb2DiscOpt_get_rel_abs_m(SenvilHyb2DiscOpt_ptr self);
int SenvilHyb2DiscOpt_get_rel_abs_n(SenvilHyb2DiscOpt_ptr self);
bool SenvilHyb2DiscOpt_is_rel_abs_num_sound(SenvilHyb2DiscOpt_ptr self);

// Two adjacent bools again: step semantics comes first, stuttering avoidance second. Both can be
// changed after creation.
SenvilAsync2SyncOpt_ptr SenvilAsync2SyncOpt_create(bool step_semantics, bool avoid_stuttering);
void SenvilAsync2SyncOpt_destroy(SenvilAsync2SyncOpt_ptr self);
void SenvilAsync2SyncOpt_set_step_semantics(SenvilAsync2SyncOpt_ptr self, bool value);
bool SenvilAsync2SyncOpt_is_step_semantics(SenvilAsync2SyncOpt_ptr self);
void SenvilAsync2SyncOpt_set_avoid_stuttering(SenvilAsync2SyncOpt_ptr self, bool value);
bool SenvilAsync2SyncOpt_is_avoid_stuttering(SenvilAsync2SyncOpt_ptr self);

SenvilNet2MonoOpt_ptr SenvilNet2MonoOpt_create(bool disj_partitioning);
void SenvilNet2MonoOpt_destroy(SenvilNet2MonoOpt_ptr self);
void SenvilNet2MonoOpt_set_disj_partitioning(SenvilNet2MonoOpt_ptr self, bool value);
bool SenvilNet2MonoOpt_is_disj_partitioning(SenvilNet2MonoOpt_ptr self);

#endif
