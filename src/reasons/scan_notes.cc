#include "reasons/scan_notes.h"

#include <string_view>

#include "platform/dos_names.h"
#include "reasons/program_lines.h"

namespace vornalix {

namespace {

// After a text that was cut to the room kept for it.
constexpr std::string_view kCutMark = "...";
constexpr char kDrive = ':';
constexpr std::string_view kSeparators = "\\/";

template <std::size_t kBytes>
std::string Shown(const KeptText<kBytes>& text) {
  std::string shown(text.View());
  if (text.cut) shown += kCutMark;
  return shown;
}

// "line 12", "lines 12 and 40", "lines 12, 40 and 55", "lines 12, 40, 55
// and 3 more".
std::string LinesPhrase(const NoteLines& lines) {
  Holes holes;
  holes.line = std::to_string(lines.first[0]);
  Sentence phrase = Sentence::kNamedLine;
  if (lines.Named() == 2) {
    phrase = Sentence::kTwoNamedLines;
    holes.lastLine = std::to_string(lines.first[1]);
  } else if (lines.Named() == kNamedLines) {
    holes.secondLine = std::to_string(lines.first[1]);
    holes.lastLine = std::to_string(lines.first[2]);
    phrase = Sentence::kThreeNamedLines;
    if (lines.count > kNamedLines) {
      phrase = Sentence::kNamedLinesAndMore;
      holes.count = std::to_string(lines.count - kNamedLines);
    }
  }
  std::string text;
  AppendSentence(text, phrase, holes);
  return text;
}

// A pattern as a word: without the blank it may end in.
std::string_view Keyword(std::string_view pattern) {
  while (!pattern.empty() && pattern.back() == ' ') pattern.remove_suffix(1);
  return pattern;
}

Sentence ClauseOf(FalseAlarmKind kind) {
  switch (kind) {
    case FalseAlarmKind::kQuoted: return Sentence::kMatchInQuotedText;
    case FalseAlarmKind::kComment: return Sentence::kMatchInComment;
    case FalseAlarmKind::kData: return Sentence::kMatchInData;
    case FalseAlarmKind::kLongerName: return Sentence::kMatchInLongerName;
    case FalseAlarmKind::kReadsFile: return Sentence::kInputReadsAFile;
    case FalseAlarmKind::kReadsOnlyStrings: return Sentence::kInputReadsOnlyStrings;
  }
  return Sentence::kMatchInQuotedText;
}

// The stubs that a line uses by a form the patterns miss, before or after
// they were ruled out.
StubSet UsedByForms(const NoteTally& notes) {
  StubSet used = notes.formUses;
  for (std::size_t f = 0; f < kMissedForms.size(); ++f) {
    for (std::size_t own = 1; own <= kFormListStarts[f + 1] - kFormListStarts[f]; ++own) {
      if (notes.formLines[FormListOf(f, own)].count != 0) used |= kFormStubSets[f][own];
    }
  }
  return used;
}

// A stub ruled out only by false alarms that a form shows in use gets no
// note: the program needs it.
void AppendFalseAlarmNotes(std::string& out, const RunFacts& run) {
  const StubSet used = run.notes->uses | UsedByForms(*run.notes);
  for (StubKind stub : kStubKinds) {
    const FalseAlarmLines& alarms = run.notes->falseAlarms[static_cast<std::size_t>(stub)];
    if (run.usable[stub] || (used & StubBit(stub)) != 0 || alarms.lines.count == 0) continue;
    Holes clause;
    clause.match = Keyword(kSearchTexts[alarms.pattern]);
    clause.name = Shown(alarms.name);
    Said said;
    said.sentence = alarms.lines.count == 1 ? Sentence::kRuledOutByOneFalseAlarm
                                            : Sentence::kRuledOutByFalseAlarms;
    said.holes.stub = StubName(stub);
    said.holes.lines = LinesPhrase(alarms.lines);
    said.holes.line = std::to_string(alarms.lines.first[0]);
    AppendSentence(said.holes.clause, ClauseOf(alarms.kind), clause);
    AppendProgramLine(out, said);
  }
}

// The lines of the form that concern a stub the summary offers, and the
// set of those stubs, of the form's own.
struct OfferedUse {
  NoteLines lines;
  std::size_t stubs = 0;
};

OfferedUse OfferedUseOf(const RunFacts& run, std::size_t f) {
  std::size_t offered = OwnStubsOf(f, UsableStubs(run.usable));
  OfferedUse use;
  for (std::size_t own = 1; own <= kFormListStarts[f + 1] - kFormListStarts[f]; ++own) {
    const NoteLines& lines = run.notes->formLines[FormListOf(f, own)];
    if ((own & offered) == 0 || lines.count == 0) continue;
    use.lines = MergedLines(use.lines, lines);
    use.stubs |= own & offered;
  }
  return use;
}

void AppendFormNotes(std::string& out, const RunFacts& run) {
  for (std::size_t f = 0; f < kMissedForms.size(); ++f) {
    OfferedUse use = OfferedUseOf(run, f);
    if (use.lines.count == 0) continue;
    const MissedForm& form = kMissedForms[f];
    Said said;
    said.holes.lines = LinesPhrase(use.lines);
    said.holes.use = form.use;
    said.holes.form = form.name;
    said.holes.qualifier = form.qualifier;
    bool oneLine = use.lines.count == 1;
    if (use.stubs == 0b11) {
      said.sentence = oneLine ? Sentence::kFormOnLineForStubs : Sentence::kFormOnLinesForStubs;
      said.holes.stub = form.stubs[0];
      said.holes.otherStub = form.stubs[1];
    } else {
      said.sentence = oneLine ? Sentence::kFormOnLineForStub : Sentence::kFormOnLinesForStub;
      said.holes.stub = form.stubs[use.stubs == 0b01 ? 0 : 1];
    }
    AppendProgramLine(out, said);
  }
}

bool IsAbsolute(std::string_view name) {
  return (name.size() >= 2 && name[1] == kDrive) ||
         (!name.empty() && kSeparators.find(name.front()) != std::string_view::npos);
}

// The part of the source's DOS name up to its last separator, or its
// drive; empty for a name in the working directory.
std::string_view DirectoryPart(std::string_view sourceName) {
  std::size_t separator = sourceName.find_last_of(kSeparators);
  if (separator != std::string_view::npos) return sourceName.substr(0, separator + 1);
  if (sourceName.size() >= 2 && sourceName[1] == kDrive) return sourceName.substr(0, 2);
  return {};
}

// Whether the file is there, as the DOS name rules find it from the
// source's directory, and the row that says so.
Sentence IncludeSentence(const RunFacts& run, ReasonLook& look, const IncludeLine& include,
                         Holes& holes) {
  std::string_view file = include.file.View();
  bool absolute = IsAbsolute(file);
  bool fromKeyboard = run.sourcePath.empty() || DeviceNameWord(run.sourceName).has_value();
  if (include.file.cut || (!absolute && fromKeyboard)) return Sentence::kIncludeNotLookedFor;
  std::string name =
      absolute ? std::string(file) : std::string(DirectoryPart(run.sourceName)) + std::string(file);
  HostPath host = ResolveDosName(look.files, name);
  if (host.errorNumber == 0 && look.files.Status(host.path).kind == EntryKind::kFile) {
    holes.path = ShownPath(look, host.path);
    return absolute ? Sentence::kIncludeAtPath : Sentence::kIncludeBesideSource;
  }
  if (absolute) return Sentence::kIncludeNotAtPath;
  holes.directory = ShownDirectoryOf(look, run.sourcePath);
  return Sentence::kIncludeNotBesideSource;
}

void AppendIncludeNotes(std::string& out, const RunFacts& run, ReasonLook& look) {
  const NoteTally& notes = *run.notes;
  std::size_t kept = std::min<std::size_t>(notes.includeCount, kKeptIncludes);
  for (std::size_t i = 0; i < kept; ++i) {
    Said said;
    said.holes.line = std::to_string(notes.includes[i].line);
    said.holes.file = Shown(notes.includes[i].file);
    said.sentence = IncludeSentence(run, look, notes.includes[i], said.holes);
    AppendProgramLine(out, said);
  }
  if (notes.includeCount <= kKeptIncludes) return;
  Holes holes;
  std::uint32_t more = notes.includeCount - static_cast<std::uint32_t>(kKeptIncludes);
  holes.count = std::to_string(more);
  AppendProgramLine(out, more == 1 ? Sentence::kOneMoreInclude : Sentence::kMoreIncludes, holes);
}

}  // namespace

std::string ScanNotes(const RunFacts& run, ReasonLook& look) {
  std::string notes;
  if (run.notes == nullptr) return notes;
  AppendFalseAlarmNotes(notes, run);
  AppendFormNotes(notes, run);
  AppendIncludeNotes(notes, run, look);
  return notes;
}

}  // namespace vornalix
