# In timed time the leaf checks skip receptiveness, said once per command,
# and check every contract of every leaf. Relay's outp is inp & x < 1 with
# x never set back: "only_asked" (outp -> inp) holds and "pass" fails;
# Echo's outp is inp, so its "pass" holds. The implementation-only run is
# the twin: the full run gives the same verdicts.
set on_failure_script_quits 1
set counter_examples 0
tesk_check_composite_impl -i relays_timed.kyv -m relays_timed_map.txt -R -S full
tesk_check_composite_impl -m relays_timed_map.txt -R -S implementation
tesk_check_composite_impl -m relays_timed_map.txt -R -S full -C bounded
# Nothing is left to check.
tesk_check_composite_impl -m relays_timed_map.txt -R -S receptiveness
# A warning that fails the command stops it before any leaf.
set tesk_make_warnings_errors
tesk_check_composite_impl -m relays_timed_map.txt -R -S full
echo not reached
quit
