echo $input_file $sexp_inlining $rbc_inlining
quit
