echo "== pipeline.kyv with the BDD engine"
tesk_check_refinement -i pipeline.kyv -a bdd
reset
echo "== pipeline.kyv with bounded model checking up to 10 steps"
tesk_check_refinement -i pipeline.kyv -a bmc -k 10
reset
echo "== pipeline_weak.kyv with the BDD engine"
tesk_check_refinement -i pipeline_weak.kyv -a bdd
reset
echo "== pipeline_weak.kyv with bounded model checking up to 10 steps"
tesk_check_refinement -i pipeline_weak.kyv -a bmc -k 10
quit
