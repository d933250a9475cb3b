# The old SMV format names a component's module "main" itself, with no
# instance in an environment: the hybrid checks flatten their formulas over
# that module's own names, so the verdicts are those of the current format
# (chain_ok refines, chain_weak's implementation obligation fails).
set on_failure_script_quits 1
set tesk_old_smv_format 1
tesk_check_refinement -i chain_ok.kyv -s
tesk_show_property -r
reset
tesk_check_refinement -i chain_weak.kyv -s
tesk_show_property -r
quit
