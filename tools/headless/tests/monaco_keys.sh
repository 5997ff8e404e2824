# Key walks shared by the Monaco scripts (sourced).
# Go To, Address: MONACO, FONTVIEILLE, AVENUE ALBERT II, number 11 typed, up to its details page.
albert_ii_details='8000 hold enter
9500 hold enter
10200 hold enter
10800 hold 2
11200 hold enter
12000 hold enter
13000 hold options
14000 hold enter
15500 hold enter
16500 hold options
17500 hold enter
19000 hold enter
20200 type 1
21200 type 1
22000 hold options
23000 hold enter'
