# The monolithic check reads back the system implementation it wrote, where
# z is an array define over the leaves' outputs: that implements the output
# port z, so system.same holds and system.differ fails.
set on_failure_script_quits 1
tesk_check_composite_impl -i array_output.kyv -m array_output_zemo_map.txt -M -s sys.zemo -R
!grep -A1 MDEFINE sys.zemo
quit
