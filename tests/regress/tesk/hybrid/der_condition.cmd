# A derivative in the condition of ?: holds within continuous steps, as a
# derivative elsewhere does: "rising" asks for a rise that its second
# conjunct forbids, and "c" is the same flow predicate as the one of t.k.
# A condition without a derivative ("gated") is kept as the truth value it
# is, not scaled by the duration of the step.
tesk_check_consistency -i der_condition.kyv
reset
tesk_check_refinement -i der_condition.kyv -f xml -o der_condition.xml
!python3 -c "import sys, xml.dom.minidom as m; m.parse(sys.argv[1]); print('well formed')" der_condition.xml
# A branch that cannot be rewritten is refused, naming the choice; the
# failed command ends the script and the prompt reads "quit".
reset
tesk_check_consistency -i der_branch_constant.kyv
quit
