echo "== pipeline.kyv in hybrid time with the default engine"
tesk_check_refinement -i pipeline.kyv
reset
echo "== pipeline_weak.kyv in hybrid time with the default engine"
tesk_check_refinement -i pipeline_weak.kyv
quit
