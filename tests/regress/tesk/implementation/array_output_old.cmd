# With the deprecated format the system implementation's main module is the
# system itself, with z as an array define over the leaves' outputs; the
# monolithic check accepts it as the implementation of z.
set on_failure_script_quits 1
set tesk_old_smv_format
tesk_check_composite_impl -i array_output.kyv -m array_output_old_map.txt -M -s sys.smv -R
!grep "z :=" sys.smv
quit
