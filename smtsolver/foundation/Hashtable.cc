/*
 * Lists the bucket counts that the hash tables grow through, from 31 upwards.
 */
#include "smtsolver/foundation/Hashtable.h"

namespace brox::hsh {

// The ascending order matters: growth takes the first entry not below the size asked for, so 32
// gives 73.
const uint64_t primes[28] = {31ULL,         73ULL,         151ULL,       313ULL,       643ULL,
                             1291ULL,       2593ULL,       5233ULL,      10501ULL,     21013ULL,
                             42073ULL,      84181ULL,      168451ULL,    337219ULL,    674701ULL,
                             1349473ULL,    2699299ULL,    5398891ULL,   10798093ULL,  21596719ULL,
                             43193641ULL,   86387383ULL,   172775299ULL, 345550609ULL, 691101253ULL,
                             1382202559ULL, 2764405229ULL, 4294867387ULL};

}  // namespace brox::hsh
