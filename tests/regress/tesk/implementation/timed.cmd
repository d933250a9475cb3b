# Timed leaves: the default engine proves what bmc bounds; a relay that
# never answers, or answers only while a clock is low, is refuted by both,
# the clock's values shown, also when the composite check reaches it
# through a contract's refinement; bdd is refused in timed time.
set on_failure_script_quits 1
tesk_check_implementation -i relay_timed.kyv -I relay_timed.smv -c Relay
tesk_check_implementation -I relay_timed.smv -c Relay -a bmc
tesk_check_implementation -I late_timed.smv -c Relay
tesk_check_implementation -I late_timed.smv -c Relay -a bmc
tesk_check_implementation -I early_timed.smv -c Relay
tesk_check_implementation -I early_timed.smv -c Relay -a bmc
tesk_check_composite_impl -m early_map.txt -R -S implementation -C bounded
tesk_check_implementation -I relay_timed.smv -c Relay -a bdd
echo not reached
quit
