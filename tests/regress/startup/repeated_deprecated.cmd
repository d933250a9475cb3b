echo $verbose_level $conj_part_threshold $partition_method
quit
