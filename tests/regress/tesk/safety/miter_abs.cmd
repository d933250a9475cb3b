# The modular abstraction of two relays whose implementation has no
# transition relation: one abstract module over the agreement predicates,
# generated once and then read from the cache.
_tesk_generate_miter -a mod_abs -i miter.kyv -m miter_abs.map -o abs.kyv
_tesk_generate_miter -a mod_abs -i miter.kyv -m miter_abs.map
!cat abs.kyv faults_def_abs.xml var_list.ord miter_abs_abs.txt
!cat miter_impl/cache_modules/astage_stuck.smv miter_impl/tmp_modules/Relay_abs.smv
quit
