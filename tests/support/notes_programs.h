#pragma once
// Programs in the style of old BASIC sources whose lines the rules'
// patterns misread: keywords in REM lines, PRINT strings, DATA and longer
// names; statements written without the blank a pattern holds; $INCLUDE
// metacommands in comment lines. The tests of the notes after a run use
// them end to end and through the parallel pass.

#include <string>
#include <vector>

namespace vornalix::notes_programs {

using Lines = std::vector<std::string>;

// An inventory report whose printer and keyboard stubs only false alarms
// rule out: the printer's LPRINT inside the array STEELPRINT, INPUT in a
// REM line, a PRINT string and the INPUT # of a file; READ inside SPREAD
// and a quoted DATA item; the one INPUT that reads a number is a use.
inline const Lines kInventory = {
    "10 REM ***********************************",
    "20 REM * STEEL INVENTORY, PRINTED WEEKLY  *",
    "30 REM * INPUT FILE IS STEEL.DAT          *",
    "40 REM ***********************************",
    "50 DIM STEELPRINT(50), NAME$(50), WEIGHT(50)",
    "60 PRINT \"INPUT FILE IS NULL.\"",
    "70 OPEN \"STEEL.DAT\" FOR INPUT AS #1",
    "80 INPUT #1, N",
    "90 FOR I = 1 TO N",
    "100 INPUT #1, NAME$(I)",
    "110 STEELPRINT(I) = WEIGHT(I) * 2",
    "120 NEXT I",
    "130 CLOSE #1",
    "140 X = SPREAD * 2",
    "150 DATA \"READ ME FIRST\", 12, 40",
    "160 PRINT \"DONE\"",
    "170 END",
};

// An auto-dialer that reads the keyboard, converts, prints and traps the
// serial port in forms the patterns do not see, so that the summary offers
// every stub.
inline const Lines kDialer = {
    "10 REM AUTO DIALER FOR THE HAYES MODEM",
    "20 CLS",
    "30 INPUT;\"Date\";DAT$",
    "40 INPUT\"Number to dial\";N$",
    "50 INPUT\"Times to try\";T",
    "60 C$ = \"COM\" + P$ + \":1200,N,8,1\"",
    "70 OPEN C$ AS #2",
    "80 ON COM(1) GOSUB 500",
    "90 COM(1) ON",
    "100 X = VAL (N$)",
    "110 OPEN \"LPT1:\" FOR OUTPUT AS #3",
    "120 WIDTH \"lpt1:\", 80",
    "130 PRINT #3, \"DIALED \"; N$",
    "140 OPEN F$ FOR INPUT AS #1: INPUT #1, LIMIT",
    "150 END",
    "500 REM THE MODEM ANSWERED",
    "510 RETURN",
};

// A label printer whose printer and keyboard stubs only false alarms rule
// out, which uses both in forms the patterns miss: the printer opened as
// "LPT1:" before the quoted LPRINT rules NOLPT out, the keyboard read
// with INPUT" after the REM line has ruled NOEDIT out. Only NOFLTIN, which
// INPUT" does not concern when it reads a string, is worth a note.
inline const Lines kLabels = {
    "10 REM LABELS: INPUT COMES FROM THE KEYBOARD",
    "20 OPEN \"LPT1:\" FOR OUTPUT AS #2",
    "30 PRINT #2, \"LPRINT LABELS\"",
    "40 INPUT\"NAME\";N$",
    "50 PRINT #2, N$",
    "60 END",
};

// A program in the later style without line numbers that includes two
// files with metacommands in comment lines, which the pre-filter drops.
inline const Lines kGraph = {
    "'$INCLUDE: 'GRAFQBS.INC'",
    "  REM $INCLUDE: 'colors.bi'",
    "' $INCLUDE: 'NOTREAD.BI' is no metacommand: a blank follows the quote",
    "DECLARE SUB DrawAxis ()",
    "SCREEN 9",
    "CALL DrawAxis",
    "END",
};

// The lines as a DOS text file: CR LF after each, Ctrl-Z at the end.
inline std::string DosText(const Lines& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text + '\x1A';
}

// The same lines over and over, without the end mark, for a source of at
// least size bytes.
inline std::string Repeated(const Lines& lines, std::size_t size) {
  std::string text;
  while (text.size() < size) {
    for (const std::string& line : lines) text += line + "\r\n";
  }
  return text;
}

}  // namespace vornalix::notes_programs
