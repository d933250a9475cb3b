# Mid's contract refines both contracts of Top: across levels it is checked
# once, and its verdict names the trace just printed.
tesk_check_refinement -i twice_weak.kyv -C c -w -a bdd
quit
