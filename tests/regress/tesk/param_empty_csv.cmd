set on_failure_script_quits 1
# A model without parameters has one instance whose written assignments are
# empty; they read back as no assignments, from the file and from -p, and
# give the same instance again.
tesk_instantiate_automatically_arch -i ok.kyv
!wc -c < instantiated_0.csv
reset
tesk_instantiate_parametric_arch -i ok.kyv -I instantiated_0.csv -o from_file.kyv
reset
tesk_instantiate_parametric_arch -i ok.kyv -p "" -o from_string.kyv
reset
!cmp instantiated_0.kyv from_file.kyv && cmp instantiated_0.kyv from_string.kyv && echo same instance
tesk_instantiate_automatically_arch -i ok.kyv -I instantiated_0.csv
!wc -c < instantiated_0.csv
quit
