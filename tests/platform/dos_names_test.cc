/*
 * Checks how a name typed in DOS style becomes a Linux path, or an error number with the reason.
 * Most tests share a fixture whose fake file tree has /work as its working directory, and they
 * pass tables of names through ResolveDosName. They cover the order in which the rules apply: the
 * drive, the characters, the cut to 8.3, the length of the full path, and the match of each part
 * against directory entries. Later tests make single file operations fail and look at the details
 * a failed result carries. The last ones check two small name helpers directly.
 */
#include "platform/dos_names.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "support/fake_files.h"

namespace vornalix {
namespace {

// A name and what it resolves to: a path, or an error number.
struct NameCase {
  std::string name;
  std::string path;
  // A case that leaves this out expects success; one that sets it expects an empty path.
  int errorNumber = 0;
};

class ResolveDosNameTest : public ::testing::Test {
 protected:
  ResolveDosNameTest() {
    files.SetWorkingDirectory("/work");
    files.AddFile("/work/prog.bas", "");
    files.AddFile("/work/Sub/inner/File.txt", "");
    files.AddFile("/etc/hosts", "");
  }

  // Each name is resolved on its own against the same tree, and both the number and the path are
  // compared, so a failure that still returned a path would show.
  void ExpectCases(const std::vector<NameCase>& cases, NameMatch match = NameMatch::kDosForms) {
    for (const NameCase& c : cases) {
      HostPath resolved = ResolveDosName(files, c.name, match);
      EXPECT_EQ(resolved.errorNumber, c.errorNumber) << "name [" << c.name << "]";
      EXPECT_EQ(resolved.path, c.path) << "name [" << c.name << "]";
    }
  }

  FakeFiles files;
};

// The result takes the spelling of the entries found, not the typed one. Both separators are
// accepted, even mixed in one name, and come out as "/".
TEST_F(ResolveDosNameTest, MatchesEachPartIgnoringCase) {
  ExpectCases({
      {"PROG.BAS", "prog.bas"},
      {"Prog.Bas", "prog.bas"},
      {"SUB\\INNER\\FILE.TXT", "Sub/inner/File.txt"},
      {"sub/Inner/file.txt", "Sub/inner/File.txt"},
      {"SUB/INNER\\FILE.TXT", "Sub/inner/File.txt"},
  });
}

TEST_F(ResolveDosNameTest, ExactCaseWinsThenTheFirstInByteOrder) {
  files.AddFile("/work/Case/report.TXT", "");
  files.AddFile("/work/Case/REPORT.txt", "");
  files.AddFile("/work/Case/Report.txt", "");
  // Listing backwards keeps the listing order from deciding the winner. Capitals sort before small
  // letters, so REPORT.txt comes ahead of Report.txt and report.TXT and wins when no entry has the
  // typed case.
  files.ListInReverse(true);
  ExpectCases({
      {"CASE\\Report.txt", "Case/Report.txt"},
      {"CASE\\report.TXT", "Case/report.TXT"},
      {"CASE\\REPORT.TXT", "Case/REPORT.txt"},
      {"CASE\\report.txt", "Case/REPORT.txt"},
  });
}

// Only the last part may be missing, since it can name a file yet to be created. Directory parts
// before it still take the spelling on disk, so "sub" becomes "Sub".
TEST_F(ResolveDosNameTest, AnUnmatchedLastPartKeepsItsTypedSpelling) {
  ExpectCases({
      {"VORNALIX.RPT", "VORNALIX.RPT"},
      {"sub\\New.Txt", "Sub/New.Txt"},
  });
}

// Drive C stands for the Linux root when a separator follows it, and for the working directory
// when none does: "C:\" gives "/", "C:" gives ".", and "C:PROG.BAS" stays relative. A separator at
// the end is kept.
TEST_F(ResolveDosNameTest, LeadingSeparatorAndDriveC) {
  ExpectCases({
      {"\\ETC\\HOSTS", "/etc/hosts"},
      {"/etc/Hosts", "/etc/hosts"},
      {"C:\\ETC\\HOSTS", "/etc/hosts"},
      {"c:/work/PROG.BAS", "/work/prog.bas"},
      {"C:PROG.BAS", "prog.bas"},
      {"c:sub\\inner", "Sub/inner"},
      {"C:", "."},
      {"C:\\", "/"},
      {"SUB\\", "Sub/"},
  });
}

TEST_F(ResolveDosNameTest, OtherDrivesAreNotValid) {
  ExpectCases({
      {"A:PROG.BAS", "", 68},
      {"d:\\work\\prog.bas", "", 68},
      {"Z:", "", 68},
      // A drive is checked before the name's characters.
      {"D:A+B", "", 68},
  });
}

// "." and ".." are copied through rather than matched or folded, so "SUB\..\PROG.BAS" keeps both
// "Sub" and "..".
TEST_F(ResolveDosNameTest, DotPartsPassThrough) {
  ExpectCases({
      {".\\PROG.BAS", "./prog.bas"},
      {"..\\WORK\\PROG.BAS", "../work/prog.bas"},
      {"SUB\\..\\PROG.BAS", "Sub/../prog.bas"},
      {"\\WORK\\.\\SUB", "/work/./Sub"},
  });
}

// A part that must be a directory gives 76 whether it is missing or is a plain file. A separator
// at the end asks for a directory too, which is why "PROG.BAS\" fails.
TEST_F(ResolveDosNameTest, AMissingOrNonDirectoryPathPartGives76) {
  files.AddFile("/work/Sub/plain", "");
  ExpectCases({
      {"NOPE\\PROG.BAS", "", 76},
      {"SUB\\NOPE\\FILE.TXT", "", 76},
      {"PROG.BAS\\X", "", 76},
      {"SUB\\PLAIN\\X", "", 76},
      {"PROG.BAS\\", "", 76},
      {"\\NOPE\\X", "", 76},
  });
}

TEST_F(ResolveDosNameTest, EmptyNameGives52) { ExpectCases({{"", "", 52}}); }

TEST_F(ResolveDosNameTest, BadCharactersGive64) {
  // A colon is allowed only as the second character after a drive letter, so "PRO:G", "AB:",
  // "1:PROG" and the second colon of "C:X:Y" are bad. The literal with \x1f is split in two
  // because the B after it would otherwise be read as another hex digit.
  const std::string bad[] = {"A\"B",
                             "A+B",
                             "A,B",
                             "PRO:G",
                             "AB:",
                             "A;B",
                             "A<B",
                             "A=B",
                             "A>B",
                             "A[B",
                             "A]B",
                             "A|B",
                             "A*.BAS",
                             "PRO?.BAS",
                             "A\x01",
                             "A\x1f"
                             "B",
                             "SUB\\A+B",
                             "1:PROG",
                             "C:X:Y",
                             "\tPROG"};
  for (const std::string& name : bad) {
    EXPECT_EQ(ResolveDosName(files, name).errorNumber, 64) << "name [" << name << "]";
  }
  // Blanks, bytes from 128 up and the characters DOS allows pass.
  ExpectCases({
      {"MY PROG.BAS", "MY PROG.BAS"},
      {"\xe9t\xe9.BAS", "\xe9t\xe9.BAS"},
      {"A_B-C!#$.%&'", "A_B-C!#$.%&'"},
      {"()@^`{}~.X", "()@^`{}~.X"},
  });
}

// Without a period, the characters after the eighth become the extension and at most three of them
// are kept: "ABCDEFGHIJKLM" gives "ABCDEFGH.IJK". When the typed part also has a period of its
// own, that would make two, so "LONGNAME12.BAS" gives 64 instead of being cut.
TEST_F(ResolveDosNameTest, EachPartIsCutToEightThree) {
  files.AddFile("/work/PROGRAM.BAS", "");
  ExpectCases({
      {"PROGRAM.BASIC", "PROGRAM.BAS"},
      {"A.BASIC", "A.BAS"},
      {"LONGNAME12", "LONGNAME.12"},
      {"ABCDEFGHIJKLM", "ABCDEFGH.IJK"},
      {"LONGNAME12.BAS", "", 64},
      {"A.B.C", "", 64},
      {"SUBDIRECTORY.X\\PROG.BAS", "", 64},
      {"...", "", 64},
  });
}

// Entries go through the same cut as typed names: LongDirectoryName is seen as LONGDIRE.CTO. Both
// data.basic and data.basx become DATA.BAS, and the first in byte order wins even though the
// listing is reversed. The entry longname12.bas has no valid form, so LONGNAME.12 counts as a new
// name and keeps its typed spelling.
TEST_F(ResolveDosNameTest, LinuxEntriesAreSeenUnderTheirDosForm) {
  files.AddFile("/work/Forms/verylongname", "");
  files.AddFile("/work/Forms/data.basic", "");
  files.AddFile("/work/Forms/data.basx", "");
  files.AddFile("/work/Forms/longname12.bas", "");
  files.AddFile("/work/Forms/a+b.bas", "");
  files.AddFile("/work/Forms/plain", "");
  files.AddFile("/work/LongDirectoryName/x.txt", "");
  files.ListInReverse(true);
  ExpectCases({
      {"FORMS\\VERYLONG.NAM", "Forms/verylongname"},
      {"forms\\verylongname", "Forms/verylongname"},
      {"FORMS\\DATA.BAS", "Forms/data.basic"},
      {"FORMS\\PLAIN.", "Forms/plain"},
      {"LONGDIRE.CTO\\X.TXT", "LongDirectoryName/x.txt"},
      // An entry whose DOS form is no valid name is not seen.
      {"FORMS\\LONGNAME.12", "Forms/LONGNAME.12"},
  });
}

TEST_F(ResolveDosNameTest, AMatchIgnoringCaseBeatsADosFormMatch) {
  files.AddFile("/work/Forms/data.basic", "");
  files.AddFile("/work/Forms/DATA.bas", "");
  ExpectCases({{"FORMS\\DATA.BAS", "Forms/DATA.bas"}});
}

// The output files' view: a name never stands for an entry through that
// entry's DOS form, while a typed name still does.
TEST_F(ResolveDosNameTest, WholeNamesIgnoreTheDosFormsOfOtherEntries) {
  for (const char* alias : {"VORNALIX.RPT1", "vornalix.rpt~", "STUB.BATCH", "stub.bat~"}) {
    files.AddFile(std::string("/work/Aliases/") + alias, "");
  }
  const std::pair<std::string, std::string> cases[] = {
      {"ALIASES\\VORNALIX.RPT", "Aliases/VORNALIX.RPT"},
      {"ALIASES\\STUB.BAT", "Aliases/STUB.BAT"},
  };
  for (const auto& [name, path] : cases) {
    HostPath whole = ResolveDosName(files, name, NameMatch::kWholeNames);
    EXPECT_EQ(whole.errorNumber, 0) << name;
    EXPECT_EQ(whole.path, path) << name;
    // This shows that the aliases really would be taken under kDosForms; without it the checks
    // above would also pass on entries that never matched.
    EXPECT_NE(ResolveDosName(files, name, NameMatch::kDosForms).path, path)
        << name << " has no alias";
  }
}

TEST_F(ResolveDosNameTest, WholeNamesStillIgnoreCase) {
  files.AddFile("/work/Out/VORNALIX.RPT1", "");
  files.AddFile("/work/Out/vornalix.RPT", "");
  files.AddFile("/work/Out/Vornalix.rpt", "");
  files.AddFile("/work/Out/STUB.BAT", "");
  files.AddFile("/work/Out/stub.bat", "");
  files.ListInReverse(true);
  // VORNALIX.RPT has no entry in its exact case, so the choice falls between Vornalix.rpt and
  // vornalix.RPT, and capital V sorts first. VORNALIX.RPT1 takes no part, as it matches only
  // through its DOS form.
  ExpectCases(
      {
          {"OUT\\VORNALIX.RPT", "Out/Vornalix.rpt"},  // the first in byte order
          {"OUT\\STUB.BAT", "Out/STUB.BAT"},          // exact case first
          {"OUT\\stub.bat", "Out/stub.bat"},
      },
      NameMatch::kWholeNames);
}

// An entry that cannot be a DOS name gives nullopt rather than a guess. A lone period at the end
// is dropped, so "plain." gives "PLAIN".
TEST(DosForm, UpperCasesCutsAndRejectsInvalidNames) {
  const std::pair<std::string, std::optional<std::string>> cases[] = {
      {"prog.bas", "PROG.BAS"}, {"verylongname", "VERYLONG.NAM"}, {"data.basic", "DATA.BAS"},
      {"plain.", "PLAIN"},      {"longname12.bas", std::nullopt}, {"a.b.c", std::nullopt},
      {"a+b", std::nullopt},    {"a\\b", std::nullopt},           {"tab\there", std::nullopt},
  };
  for (const auto& [entry, form] : cases) EXPECT_EQ(DosForm(entry), form) << entry;
}

// Name parts of at most 8 characters joined by "\", length characters in all.
std::string PartsOfLength(std::size_t length) {
  // The loop adds nine characters at a time and stops with at most 10 left. A rest of 9 or 10 is
  // too long for one part, so "ABCD\" takes five of it: for 126 characters, 13 full parts make
  // 117, then 5, then 4. No part is longer than eight, so the 8.3 cut never changes the length.
  std::string parts;
  while (length - parts.size() > 10) parts += "ABCDEFGH\\";
  std::size_t rest = length - parts.size();
  if (rest > 8) parts += "ABCD\\", rest -= 5;
  return parts + std::string(rest, 'X');
}

TEST_F(ResolveDosNameTest, FullPathsUpTo129CharactersPass) {
  // "C:\" and the parts; missing directories on the path, so 76 shows the
  // length rule passed.
  EXPECT_EQ(ResolveDosName(files, "\\" + PartsOfLength(125)).errorNumber, 76);
  // 3 for "C:\" and 126 make 129, the longest path that passes; with 127 the sum is 130. The 64
  // also shows that the length is checked before the directories are looked up.
  EXPECT_EQ(ResolveDosName(files, "\\" + PartsOfLength(126)).errorNumber, 76);
  EXPECT_EQ(ResolveDosName(files, "\\" + PartsOfLength(127)).errorNumber, 64);
  EXPECT_EQ(ResolveDosName(files, "C:\\" + PartsOfLength(127)).errorNumber, 64);
}

TEST_F(ResolveDosNameTest, TheWorkingDirectoryCountsUnderItsDosForm) {
  // "C:\WORK\AVERYLON.GDI" is 20 characters, the Linux path far longer.
  files.AddDirectory("/work/averylongdirectorynameonlinux");
  files.SetWorkingDirectory("/work/averylongdirectorynameonlinux");
  // The full path is 20 + 1 + 108 = 129 characters, the separator after the working directory
  // included; one more gives 130 and 64.
  EXPECT_EQ(ResolveDosName(files, PartsOfLength(108)).errorNumber, 76);
  EXPECT_EQ(ResolveDosName(files, PartsOfLength(109)).errorNumber, 64);
  // ".." takes the working directory's last part out of the count.
  EXPECT_EQ(ResolveDosName(files, "..\\" + PartsOfLength(109)).errorNumber, 76);
  // The 8.3 cut comes before the count.
  EXPECT_EQ(ResolveDosName(files, PartsOfLength(103) + "\\A.BASIC").errorNumber, 64);
  // After the cut "\A.BAS" adds 6 characters, so 102 + 6 = 108 fits and 103 + 6 = 109 does not.
  // Counted uncut, with 8, the shorter name would fail as well.
  EXPECT_EQ(ResolveDosName(files, PartsOfLength(102) + "\\A.BASIC").errorNumber, 76);
}

// A working directory whose DOS path is "C:\\" and 70 characters: it counts
// as 64 of them, so a relative name may have 129 - 3 - 64 - 1 = 61.
class DeepWorkingDirectoryTest : public ResolveDosNameTest {
 protected:
  DeepWorkingDirectoryTest() {
    // Seven parts of eight, one of seven and the seven separators between them make the 70
    // characters after "C:\".
    std::string deep = "/AAAAAAAA/BBBBBBBB/CCCCCCCC/DDDDDDDD/EEEEEEEE/FFFFFFFF/GGGGGGGG/HHHHHHH";
    files.AddDirectory(deep);
    files.SetWorkingDirectory(deep);
  }
};

TEST_F(DeepWorkingDirectoryTest, CountsAsSixtyFourCharacters) {
  EXPECT_EQ(ResolveDosName(files, PartsOfLength(61)).errorNumber, 76);
  EXPECT_EQ(ResolveDosName(files, PartsOfLength(62)).errorNumber, 64);
  // A short name is created in the working directory.
  EXPECT_EQ(ResolveDosName(files, "VORNALIX.RPT", NameMatch::kWholeNames).path, "VORNALIX.RPT");
  // An absolute name is measured whole: 3 + 70 + 1 + 55 characters.
  const std::string absolute =
      "\\AAAAAAAA\\BBBBBBBB\\CCCCCCCC\\DDDDDDDD\\EEEEEEEE\\FFFFFFFF\\GGGGGGGG\\HHHHHHH\\";
  EXPECT_EQ(ResolveDosName(files, absolute + PartsOfLength(55)).errorNumber, 76);
  EXPECT_EQ(ResolveDosName(files, absolute + PartsOfLength(56)).errorNumber, 64);
}

// What is left of the working directory after the ".." parts counts, and
// no more than 64: one step up from 70 characters leaves 62, two leave 53.
TEST_F(DeepWorkingDirectoryTest, ParentPartsShortenWhatIsLeft) {
  // 3 + 62 + 1 + 63 = 129. The ".." parts are taken from the real 70 characters before the cap
  // applies; from a capped 64 they would leave 56, and 64 typed characters would still pass.
  EXPECT_EQ(ResolveDosName(files, "..\\" + PartsOfLength(63)).errorNumber, 76);
  EXPECT_EQ(ResolveDosName(files, "..\\" + PartsOfLength(64)).errorNumber, 64);
  // 3 + 53 + 1 + 72 = 129.
  EXPECT_EQ(ResolveDosName(files, "..\\..\\" + PartsOfLength(72)).errorNumber, 76);
  EXPECT_EQ(ResolveDosName(files, "..\\..\\" + PartsOfLength(73)).errorNumber, 64);
  // A ".." after a typed part takes that part away first.
  EXPECT_EQ(ResolveDosName(files, "X\\..\\" + PartsOfLength(61)).errorNumber, 76);
  // X and ".." cancel out, so the full working directory still counts as 64 and the limit stays at
  // 61.
  EXPECT_EQ(ResolveDosName(files, "X\\..\\" + PartsOfLength(62)).errorNumber, 64);
}

// A working directory too long for the system to give counts as the cap,
// whatever ".." parts follow; one that was removed stays 68.
TEST_F(ResolveDosNameTest, AWorkingDirectoryTooLongToReadCountsAsTheCap) {
  // FailNext covers a single call, so it is set again before each name.
  files.FailNext(FakeOperation::kCurrentDirectory, ENAMETOOLONG);
  EXPECT_EQ(ResolveDosName(files, PartsOfLength(61)).errorNumber, 76);
  files.FailNext(FakeOperation::kCurrentDirectory, ENAMETOOLONG);
  EXPECT_EQ(ResolveDosName(files, PartsOfLength(62)).errorNumber, 64);
  files.FailNext(FakeOperation::kCurrentDirectory, ENAMETOOLONG);
  // With the real length unknown, ".." can take nothing off: the limit of 61 holds, and 62 fails.
  EXPECT_EQ(ResolveDosName(files, "..\\..\\" + PartsOfLength(62)).errorNumber, 64);
  files.FailNext(FakeOperation::kCurrentDirectory, ENAMETOOLONG);
  EXPECT_EQ(ResolveDosName(files, "PROG.BAS").path, "prog.bas");
}

TEST_F(ResolveDosNameTest, AnUnreadableWorkingDirectoryGives68ForRelativeNames) {
  files.FailNext(FakeOperation::kCurrentDirectory, ENOENT);
  EXPECT_EQ(ResolveDosName(files, "PROG.BAS").errorNumber, 68);
  files.FailNext(FakeOperation::kCurrentDirectory, ENOENT);
  // An absolute name does not need the working directory, so it resolves even with the failure
  // set.
  EXPECT_EQ(ResolveDosName(files, "\\WORK\\PROG.BAS").path, "/work/prog.bas");
}

TEST_F(ResolveDosNameTest, ListingFailures) {
  // An unreadable directory is passed through under the typed spelling.
  files.FailNext(FakeOperation::kListDirectory, EACCES);
  // EACCES alone is no error here: the part simply cannot be matched, so it goes on as typed.
  // Other errno values become error numbers, EIO giving 57 and EMFILE giving 67.
  EXPECT_EQ(ResolveDosName(files, "PROG.BAS").path, "PROG.BAS");
  files.FailNext(FakeOperation::kListDirectory, EIO);
  EXPECT_EQ(ResolveDosName(files, "PROG.BAS").errorNumber, 57);
  files.FailNext(FakeOperation::kListDirectory, EMFILE);
  EXPECT_EQ(ResolveDosName(files, "SUB\\INNER").errorNumber, 67);
}

// A name that cannot be used says why and where: the rule it breaks, the
// part of the name as typed, and the Linux place that is missing.
TEST_F(ResolveDosNameTest, AFailureSaysWhichRuleAndWhichPart) {
  struct ProblemCase {
    std::string name;
    NameProblem problem;
    std::string part;   // the name's text between partStart and partEnd
    std::string place;  // for a missing or unlisted directory
  };
  // The part is quoted as typed, the place as found on disk up to the point of failure: for
  // "SUB\NONE\X.BAS" the part is "NONE" and the place "Sub/NONE". For a wrong drive the part is
  // the drive with its colon.
  const ProblemCase cases[] = {
      {"", NameProblem::kEmpty, "", ""},
      {"D:PROG.BAS", NameProblem::kOtherDrive, "D:", ""},
      {"C:\\SUB\\A+B.BAS", NameProblem::kBadCharacter, "A+B.BAS", ""},
      {"SUB\\A\"B\\X.BAS", NameProblem::kBadCharacter, "A\"B", ""},
      {"SUB\\LONGNAME12.BAS", NameProblem::kTwoPeriods, "LONGNAME12.BAS", ""},
      {"MY.BAD.DIR\\X.BAS", NameProblem::kTwoPeriods, "MY.BAD.DIR", ""},
      {"MISSING\\X.BAS", NameProblem::kMissingDirectory, "MISSING", "MISSING"},
      {"SUB\\NONE\\X.BAS", NameProblem::kMissingDirectory, "NONE", "Sub/NONE"},
      {"PROG.BAS\\X.BAS", NameProblem::kNotADirectory, "PROG.BAS", "prog.bas"},
  };
  for (const ProblemCase& c : cases) {
    HostPath resolved = ResolveDosName(files, c.name);
    EXPECT_NE(resolved.errorNumber, 0) << c.name;
    EXPECT_EQ(resolved.problem, c.problem) << c.name;
    // partStart and partEnd are offsets into the typed name, with partEnd one past the last
    // character. They count from the start of the whole name, drive and earlier parts included.
    EXPECT_EQ(c.name.substr(resolved.partStart, resolved.partEnd - resolved.partStart), c.part)
        << c.name;
    EXPECT_EQ(resolved.place, c.place) << c.name;
  }
}

TEST_F(ResolveDosNameTest, AFailedLookSaysTheErrnoAndTheLength) {
  files.FailNext(FakeOperation::kCurrentDirectory, ENOENT);
  HostPath noDirectory = ResolveDosName(files, "PROG.BAS");
  EXPECT_EQ(noDirectory.problem, NameProblem::kNoWorkingDirectory);
  EXPECT_EQ(noDirectory.error, ENOENT);

  files.FailNext(FakeOperation::kListDirectory, EIO);
  HostPath unlisted = ResolveDosName(files, "PROG.BAS");
  EXPECT_EQ(unlisted.problem, NameProblem::kUnlistedDirectory);
  // The working directory itself is reported as "." when its listing fails.
  EXPECT_EQ(unlisted.place, ".");
  EXPECT_EQ(unlisted.error, EIO);

  std::string longName;
  for (int part = 0; part < 15; ++part) longName += "\\ABCDEFGH";
  HostPath tooLong = ResolveDosName(files, longName);
  EXPECT_EQ(tooLong.problem, NameProblem::kPathTooLong);
  // The 15 parts make 135 characters. The leading separator is already in the 3 for "C:\", so it
  // is taken off once: 3 + 135 - 1 = 137, above the limit of 129.
  EXPECT_EQ(tooLong.fullPathLength, 3u + longName.size() - 1);

  EXPECT_EQ(ResolveDosName(files, "PROG.BAS").problem, NameProblem::kNone);
}

TEST(FirstBadNameCharacter, FindsTheFirstCharacterDosNamesCannotHold) {
  EXPECT_EQ(FirstBadNameCharacter("PROG.BAS"), std::string_view::npos);
  EXPECT_EQ(FirstBadNameCharacter("MY PROG~1.BAS"), std::string_view::npos);
  // Positions count from 0, and only the first bad character is given: the plus at 1, not the
  // comma at 3.
  EXPECT_EQ(FirstBadNameCharacter("A+B,C"), 1u);
  EXPECT_EQ(FirstBadNameCharacter("AB\x01"), 2u);
  EXPECT_EQ(FirstBadNameCharacter("X*"), 1u);
}

// The word must be the whole text before the first colon, in any case, and what follows the colon
// does not matter. Without the colon, "KYBD" is an ordinary file name, and "C:KYBD:" fails because
// its first colon ends the drive.
TEST(DeviceNameWord, RecognisesTheNineWordsBeforeAColon) {
  const std::pair<std::string, std::optional<DeviceWord>> cases[] = {
      {"KYBD:", DeviceWord::kKybd},
      {"kybd:anything", DeviceWord::kKybd},
      {"Scrn:", DeviceWord::kScrn},
      {"cOnS:", DeviceWord::kCons},
      {"COM1:.BAS", DeviceWord::kCom1},
      {"com2:", DeviceWord::kCom2},
      {"LPT1:", DeviceWord::kLpt1},
      {"lpt2:", DeviceWord::kLpt2},
      {"LPT3:x:y", DeviceWord::kLpt3},
      {"PIPE:", DeviceWord::kPipe},
      {"KYBD", std::nullopt},
      {"KYBD.BAS", std::nullopt},
      {"KYB:", std::nullopt},
      {"KYBDX:", std::nullopt},
      {"CON:", std::nullopt},
      {"LPT4:", std::nullopt},
      {"COM3:", std::nullopt},
      {"C:KYBD:", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& [name, word] : cases) EXPECT_EQ(DeviceNameWord(name), word) << name;
}

}  // namespace
}  // namespace vornalix
