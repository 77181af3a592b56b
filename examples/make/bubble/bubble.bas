10 REM ****************************************
20 REM *  BUBBLE.BAS - sorts the numbers typed  *
30 REM *  at the keyboard, smallest first       *
40 REM ****************************************
50 DEFINT I-N
60 DIM A(100)
70 CLS
80 PRINT "BUBBLE SORT"
90 PRINT
100 INPUT "HOW MANY NUMBERS (1-100)"; N
110 IF N < 1 OR N > 100 THEN PRINT "OUT OF RANGE": GOTO 100
120 FOR I = 1 TO N
130   PRINT "NUMBER"; I;
140   INPUT A(I)
150 NEXT I
160 REM -- one pass after another until nothing moves
170 SWAPPED = 0
180 FOR I = 1 TO N - 1
190   IF A(I) > A(I + 1) THEN SWAP A(I), A(I + 1): SWAPPED = -1
200 NEXT I
210 IF SWAPPED THEN 170
220 PRINT
230 PRINT "SORTED:"
240 FOR I = 1 TO N: PRINT A(I);: NEXT I
250 PRINT
260 END
