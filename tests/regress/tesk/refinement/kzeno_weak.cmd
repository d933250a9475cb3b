tesk_check_refinement -i time_port_weak.kyv -a kzeno -t t
quit
