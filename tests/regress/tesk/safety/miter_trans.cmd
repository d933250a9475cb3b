# A leaf implementation with a transition relation is not abstracted: a
# warning, and its abstract module is the faulty and reference copies side
# by side.
_tesk_generate_miter -a mod_abs -i miter.kyv -m miter.map
!cat miter_impl/cache_modules/astage_relay.smv
quit
