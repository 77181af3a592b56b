10 REM ------------------------------------------
20 REM  DIALER.BAS - dials a number on the modem
30 REM  at COM1: and hangs up when a key is hit
40 REM ------------------------------------------
50 CLS
60 LINE INPUT "NUMBER TO DIAL: "; NUM$
70 IF NUM$ = "" THEN END
80 OPEN "COM1:1200,N,8,1" AS #1
90 PRINT #1, "ATDT" + NUM$
100 PRINT "DIALING "; NUM$; " - PRESS A KEY TO HANG UP"
110 IF INKEY$ = "" THEN 110
120 PRINT #1, "+++";
130 FOR T = 1 TO 2000: NEXT T
140 PRINT #1, "ATH0"
150 CLOSE #1
160 END
