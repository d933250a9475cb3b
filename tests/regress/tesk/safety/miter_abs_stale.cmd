# An abstract module cached by an earlier form of the generator (the array
# output defined element by element, which does not compose) is generated
# again rather than loaded, and the abstract miter composes: by
# construction agree holds and differ does not, as without the cache.
!mkdir -p miter_impl/cache_modules && cp miter_abs_stale.smv miter_impl/cache_modules/astage_pair.smv
_tesk_generate_miter -a mod_abs -i miter_abs_array.kyv -m miter_abs_array.map -o abs_array.kyv
reset
go_tesk -i abs_array.kyv
tesk_print_system_implementation -m miter_abs_array_abs.txt -o sys_array.smv
tesk_check_implementation -I sys_array.smv -c system
quit
