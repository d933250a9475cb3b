# A leaf with frozen parameters, a parameter-synthesis problem, a K-LTL
# problem and a property pattern compiles and is checked like any other.
tesk_check_implementation -i relay.kyv -c Relay -I leaf_sections.smv
quit
