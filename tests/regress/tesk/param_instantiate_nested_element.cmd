set on_failure_script_quits 1
# The automatic instantiation names the parameters of elements of an array
# below another instance as a[1].s[0].q; the assignment it writes must read
# back. Each B gets the q given it, which its array of Leaf shows.
tesk_instantiate_parametric_arch -i param_instantiate_nested_element.kyv -p "a[0].b.q = 1, a[0].s[0].q = 2, a[0].s[1].q = 3, a[1].b.q = 3, a[1].s[0].q = 1, a[1].s[1].q = 2" -o nested_element.kyv
reset
tesk_check_syntax -i nested_element.kyv
!grep -E "^COMPONENT|SUB" nested_element.kyv
quit
