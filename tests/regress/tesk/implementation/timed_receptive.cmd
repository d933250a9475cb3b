# A timed leaf's implementation is checked, but its receptiveness is
# refused, as tesk_check_receptiveness refuses timed time.
set on_failure_script_quits 1
tesk_check_composite_impl -i relay_timed.kyv -m early_map.txt -R -S full -C bounded
echo not reached
quit
