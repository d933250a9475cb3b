echo "== the document alone, on the output"
tesk_check_refinement -i chain_weak.kyv -f xml_no_text
reset
echo "== text and document, the document in a file"
tesk_check_refinement -i chain_weak.kyv -a bmc -f xml -o res.xml
echo "== a text result ignores the file"
tesk_check_refinement -f text -o res.xml
reset
echo "== the document alone with the summary option: still no text"
tesk_check_refinement -i twice.kyv -s -f xml_no_text
reset
echo "== text and document with the summary option: a failed check shows what it checked"
tesk_check_refinement -i chain_weak.kyv -s -f xml -o sum.xml
quit
