# Only the input that nothing reads is listed as not connected.
tesk_check_refinement -i define_reads_port.kyv
quit
