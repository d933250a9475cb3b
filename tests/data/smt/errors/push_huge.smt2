; Each scope costs memory: a count above 1,000,000 is refused.
(set-logic QF_UF)
(push 1)
(push 99999999999)
