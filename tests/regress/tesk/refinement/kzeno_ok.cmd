tesk_check_refinement -i time_port.kyv -a kzeno -t t
quit
