/*
 * Pins the names SuggestShortName offers for long or non-ASCII directory entries, and the ASCII
 * spelling given to letters outside ASCII. The table's rows run through one loop, in which an
 * entry competes with its neighbours for a free name. The smaller tests cover a directory's name
 * and AsciiSpelling by itself.
 */
#include "reasons/short_names.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vornalix {
namespace {

struct ShortNameCase {
  const char* label;
  std::string entry;
  std::vector<std::string> others;  // the other entries of the directory
  // No value when nothing is left to build a name from, as with "___.BAS".
  std::optional<std::string> name;
};

TEST(SuggestShortName, KeepsTheProgramsNameAndIsFreeInTheDirectory) {
  const ShortNameCase cases[] = {
      {"OwnersPrefixDropped", "Zannick__CHESS.BAS", {}, "CHESS.BAS"},
      {"NameWithAHyphenKept", "kevinbyrom__CNTR-ACT.BAS", {}, "CNTR-ACT.BAS"},
      {"LongNameGivesItsLastWord", "my_long_program_name.bas", {}, "NAME.BAS"},
      {"TakenByAFile", "Zannick__CHESS.BAS", {"chess.bas"}, "CHESS2.BAS"},
      {"TakenByAnotherDosForm", "Zannick__CHESS.BAS", {"CHESS.BASIC"}, "CHESS2.BAS"},
      // The first in byte order takes the name; the next one a variant.
      {"FirstOfTwoLongNames", "Zannick__CHESS.BAS", {"mdonahoe__CHESS.BAS"}, "CHESS.BAS"},
      {"SecondOfTwoLongNames", "mdonahoe__CHESS.BAS", {"Zannick__CHESS.BAS"}, "CHESS2.BAS"},
      {"ThirdOfThree",
       "zz__CHESS.BAS",
       {"Zannick__CHESS.BAS", "mdonahoe__CHESS.BAS"},
       "CHESS3.BAS"},
      {"VariantCutToEight", "someone__ABCDEFGH.BAS", {"ABCDEFGH.BAS"}, "ABCDEFG2.BAS"},
      {"UmlautInUtf8", "MEN\xC3\x9C.BAS", {"MEN.BAS"}, "MENU.BAS"},
      {"UmlautInLatinOne", "HJ\xC4RTA.BAS", {}, "HJARTA.BAS"},
      {"SharpS",
       "Stra\xC3\x9F"
       "e.bas",
       {},
       "STRASSE.BAS"},
      {"OtherUtf8LeftOut", "\xE6\x97\xA5prog.bas", {}, "PROG.BAS"},
      {"LongExtensionCut", "Zannick__CHESS.basic", {}, "CHESS.BAS"},
      {"NoLetters", "___.BAS", {}, std::nullopt},
  };
  for (const ShortNameCase& c : cases) {
    SCOPED_TRACE(c.label);
    // The entry itself is added last, so its rank comes from byte order and not from its position:
    // "zz__CHESS.BAS" sorts after "Zannick" and "mdonahoe" and gets CHESS3.BAS.
    std::vector<std::string> names = c.others;
    names.push_back(c.entry);
    EXPECT_EQ(SuggestShortName(c.entry, names), c.name);
  }
}

TEST(SuggestShortName, ADirectoryKeepsItsDots) {
  EXPECT_EQ(SuggestShortName("basic.programs", {"basic.programs"}, false), "PROGRAMS");
}

TEST(AsciiSpelling, GivesTheNearestAsciiLetters) {
  EXPECT_EQ(AsciiSpelling("\xC3\x80\xC3\x86\xC3\x87\xC3\x9E\xC3\xBF"), "AAECTHy");
  EXPECT_EQ(AsciiSpelling("a\xC3\x97"
                          "b\xC3\xB7"),
            "ab")
      << "the two signs are left out";
  EXPECT_EQ(AsciiSpelling("\xE2\x82\xAC"
                          "5"),
            "5");
  // 0xDC followed by b is not valid UTF-8, so the byte is read as Latin-1. The literal is split
  // because b would otherwise extend the hex escape.
  EXPECT_EQ(AsciiSpelling("\xDC"
                          "ber"),
            "Uber");
}

}  // namespace
}  // namespace vornalix
