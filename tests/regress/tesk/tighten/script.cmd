# The scripts of every refined contract, then the top-down one run: it
# checks the refinement, tightens it (writing the tightened specification
# relay.kyv_top_down_c_at_system_T1.kyv) and checks the tightened
# specification, which holds.
_tesk_generate_tighten_script -i relay.kyv
source test_relay.kyv_top_down_c_at_system.cmd
