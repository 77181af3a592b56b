#include "reasons/sentences.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "reasons/program_lines.h"

namespace vornalix {
namespace {

std::string Line(Sentence sentence, const Holes& holes) {
  std::string text;
  AppendSentence(text, sentence, holes);
  return text;
}

Holes LockHoles(std::string pid, std::string process) {
  Holes holes;
  holes.subject = "STUB.BAT";
  holes.path = "/w/STUB.BAT";
  holes.pid = std::move(pid);
  holes.process = std::move(process);
  return holes;
}

// A part in [[ ]] goes with its words when a hole of its own is empty; a
// part inside it goes or stays on its own.
TEST(SentenceParts, GoWithTheirWordsWhenAHoleOfTheirOwnIsEmpty) {
  const std::string start = "STUB.BAT: /w/STUB.BAT is locked by another process";
  const std::string hint = "; wait for it to end, or run in another directory";
  EXPECT_EQ(Line(Sentence::kOutputLocked, LockHoles("", "")), start + hint);
  EXPECT_EQ(Line(Sentence::kOutputLocked, LockHoles("42", "")), start + " (process 42)" + hint);
  EXPECT_EQ(Line(Sentence::kOutputLocked, LockHoles("42", "make")),
            start + " (process 42, make)" + hint);
  // The inner part is no reason to drop the outer one, nor the other way.
  EXPECT_EQ(Line(Sentence::kOutputLocked, LockHoles("", "make")), start + hint);
}

// A hint whose every part went takes its joint with it; a hint of its own
// sentence follows after a blank, one after a colon after ": ".
TEST(SentenceHints, FollowTheirJointOrGoWithIt) {
  Holes handles;
  handles.subject = "PROG.BAS";
  handles.doing = "open";
  handles.path = "/w/PROG.BAS";
  handles.system = "Too many open files";
  const std::string reason =
      "PROG.BAS: no file handle is free to open /w/PROG.BAS (Too many open files)";
  EXPECT_EQ(Line(Sentence::kNoFreeHandle, handles), reason);
  handles.limit = "20";
  EXPECT_EQ(Line(Sentence::kNoFreeHandle, handles),
            reason + "; the open-files limit (ulimit -n) is 20: raise it");

  Holes note;
  note.source = "P.BAS";
  note.lineFeeds = "2 line feeds";
  EXPECT_EQ(Line(Sentence::kLinuxLineEnds, note),
            "P.BAS has 2 line feeds without a carriage return; it was read as DOS text, so "
            "those lines ran together. Convert it first, for example with unix2dos (in the "
            "Debian package dos2unix).");

  Holes rofs;
  rofs.subject = "VORNALIX.RPT";
  rofs.path = "/ro/VORNALIX.RPT";
  EXPECT_EQ(Line(Sentence::kReadOnlyFileSystem, rofs),
            "VORNALIX.RPT: /ro/VORNALIX.RPT lies on a read-only file system: run vornalix in a "
            "directory on a writable one");
}

// Another row's hint in place of the row's own, after that row's joint.
TEST(SentenceHints, AnotherRowsHintTakesThePlaceOfTheOwn) {
  Said said{Sentence::kNoFile};
  said.holes.name = "PROG.BAS";
  said.holes.path = "/w/PROG.BAS";
  said.holes.entry = "prog";
  said.holes.base = "PROG";
  said.hintFrom = Sentence::kNoFileButOneWithoutExtension;
  std::string text;
  AppendSaid(text, said);
  EXPECT_EQ(text,
            "PROG.BAS: there is no file /w/PROG.BAS, under any case of its letters or as a DOS "
            "8.3 name; there is a file prog without an extension: type PROG. (with the final "
            "dot) to open it");
}

// Every hole of every row filled with its own name: nothing of the
// table's marks is left in any line, and each hole's value shows.
TEST(SentenceTable, EveryRowFillsWithoutMarks) {
  Holes holes;
  for (std::string* field :
       {&holes.number,     &holes.reason,     &holes.secondNumber, &holes.secondReason,
        &holes.meaning,    &holes.phase,      &holes.source,       &holes.line,
        &holes.bytes,      &holes.longest,    &holes.lineFeeds,    &holes.count,
        &holes.most,       &holes.saveName,   &holes.input,        &holes.typed,
        &holes.refused,    &holes.rule,       &holes.example,      &holes.word,
        &holes.subject,    &holes.name,       &holes.path,         &holes.directory,
        &holes.part,       &holes.character,  &holes.cut,          &holes.length,
        &holes.drive,      &holes.device,     &holes.entry,        &holes.link,
        &holes.quoted,     &holes.shortName,  &holes.base,         &holes.target,
        &holes.kind,       &holes.fileSystem, &holes.owner,        &holes.user,
        &holes.verb,       &holes.access,     &holes.doing,        &holes.system,
        &holes.limit,      &holes.kept,       &holes.reserve,      &holes.pid,
        &holes.process,    &holes.command,    &holes.earlier,      &holes.argument,
        &holes.byte,       &holes.place,      &holes.others,       &holes.stream,
        &holes.output,     &holes.stub,       &holes.otherStub,    &holes.lines,
        &holes.secondLine, &holes.lastLine,   &holes.match,        &holes.clause,
        &holes.use,        &holes.form,       &holes.qualifier,    &holes.file}) {
    *field = "<hole>";
  }
  for (int i = 0; i < static_cast<int>(Sentence::kCount); ++i) {
    auto sentence = static_cast<Sentence>(i);
    std::string text = Line(sentence, holes);
    SCOPED_TRACE(text);
    EXPECT_FALSE(text.empty());
    EXPECT_EQ(text.find("[["), std::string::npos);
    EXPECT_EQ(text.find("]]"), std::string::npos);
    EXPECT_EQ(text.find('{'), std::string::npos);
    std::size_t holesIn = 0;
    for (std::string_view row : {RowOf(sentence).reason, RowOf(sentence).hint}) {
      for (char c : row) holesIn += c == '{' ? 1 : 0;
    }
    std::size_t shown = 0;
    for (std::size_t at = text.find("<hole>"); at != std::string::npos;
         at = text.find("<hole>", at + 1)) {
      ++shown;
    }
    EXPECT_EQ(shown, holesIn);
  }
}

// The line built where nothing may be allocated is the line built in a
// string, cut at the end of the buffer with no byte written past it.
TEST(ProgramLineInto, IsTheSameLineCutAtTheBuffersEnd) {
  Holes holes;
  holes.number = "7";
  holes.reserve = "64";
  std::string whole;
  AppendProgramLine(whole, Sentence::kCannotStart, holes);
  EXPECT_EQ(whole,
            "vornalix: error 7: out of memory before the start: not even the 64 KiB the program "
            "keeps in reserve could be had; raise the address-space limit (ulimit -v)\n");
  char buffer[512];
  ASSERT_EQ(ProgramLineInto(buffer, sizeof buffer, Sentence::kCannotStart, holes), whole.size());
  EXPECT_EQ(std::string(buffer, whole.size()), whole);
  char small[40];
  std::memset(small, 'x', sizeof small);
  std::size_t length = ProgramLineInto(small, 30, Sentence::kCannotStart, holes);
  EXPECT_EQ(length, 30u);
  EXPECT_EQ(std::string(small, 29), whole.substr(0, 29));
  EXPECT_EQ(small[29], '\n') << "the line end is kept";
  EXPECT_EQ(small[30], 'x') << "nothing is written past the size given";
}

}  // namespace
}  // namespace vornalix
