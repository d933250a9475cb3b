# A timed leaf's defines in the XML trace carry their values: outp is
# inp & x < 1, TRUE while the clock is below 1 and FALSE from then on,
# never the comparison of the clock's value left unevaluated.
tesk_check_implementation -i relay_timed.kyv -I early_timed.smv -c Relay -f xml_no_text -o r.xml
!cat r.xml
quit
