# The specification built by an earlier check: the generator, without -i
# and with an -i that it ignores, writes scripts that read the file the
# specification came from (relay.kyv), and the top-down one runs through.
tesk_check_refinement -i relay.kyv
_tesk_generate_tighten_script
_tesk_generate_tighten_script -i shared.kyv
source test_relay.kyv_top_down_c_at_system.cmd
