10 REM ******************************
20 REM * INVOICE.BAS                *
30 REM * prints an invoice from the *
40 REM * DATA lines on the printer  *
50 REM ******************************
60 TOTAL = 0
70 LPRINT "INVOICE"
80 LPRINT STRING$(40, "-")
90 READ ITEM$, QTY, PRICE
100 IF ITEM$ = "END" THEN 150
110 AMOUNT = QTY * PRICE
120 LPRINT USING "\          \ ### @ ###.## = ####.##"; ITEM$; QTY; PRICE; AMOUNT
130 TOTAL = TOTAL + AMOUNT
140 GOTO 90
150 LPRINT STRING$(40, "-")
160 LPRINT USING "TOTAL                        #####.##"; TOTAL
170 PRINT "INVOICE PRINTED"
180 END
190 DATA "PAPER, A4", 10, 4.5
200 DATA "TONER", 2, 39.9
210 DATA "END", 0, 0
