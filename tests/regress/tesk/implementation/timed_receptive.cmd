# A timed leaf's implementation is checked and its receptiveness skipped,
# as receptiveness is checked only in discrete time.
set on_failure_script_quits 1
tesk_check_composite_impl -i relay_timed.kyv -m early_map.txt -R -S full -C bounded
echo reached
quit
