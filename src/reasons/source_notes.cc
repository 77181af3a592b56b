#include "reasons/source_notes.h"

#include <array>

#include "linkbatch/link_batch.h"
#include "reasons/line_end_advice.h"
#include "reasons/program_lines.h"

namespace vornalix {

namespace {

// The SAVE name when the source name leaves no program name (KYBD:, .BAS).
constexpr std::string_view kPlaceholderSaveName = "NAME";

// The first bytes of a BASIC program saved in binary form, and what is
// said of each: a tokenized file can be saved as text, a protected one
// cannot, and a binary image only where it was made.
struct BinaryForm {
  unsigned char firstByte;
  Sentence note;
};
constexpr std::array<BinaryForm, 3> kBinaryForms = {{
    {0xFF, Sentence::kTokenizedSource},
    {0xFE, Sentence::kProtectedSource},
    {0xFC, Sentence::kBinaryImageSource},
}};

std::optional<Sentence> BinaryFormNote(std::optional<unsigned char> firstByte) {
  if (!firstByte) return std::nullopt;
  for (const BinaryForm& form : kBinaryForms) {
    if (form.firstByte == *firstByte) return form.note;
  }
  return std::nullopt;
}

}  // namespace

std::string SourceNote(const RunFacts& run, ReasonLook& look) {
  std::string note;
  Said said;
  said.holes.source = std::string(run.sourceName);
  if (std::optional<Sentence> binary = BinaryFormNote(run.firstByte)) {
    said.sentence = *binary;
    // The program's own name, as the object file is named after it.
    said.holes.saveName = DeriveObjectBaseName(run.sourceName);
    if (said.holes.saveName.empty()) said.holes.saveName = kPlaceholderSaveName;
    AppendProgramLine(note, said);
  } else if (run.lineFeeds > 0) {
    LineEndAdvice advice = AdviceForLinuxLineEnds(run.sourcePath, look);
    said.sentence = Sentence::kLinuxLineEnds;
    said.hintFrom = advice.note;
    said.holes.lineFeeds = LineFeedsPhrase(run.lineFeeds, run.scanFinished);
    said.holes.command = advice.command;
    AppendProgramLine(note, said);
  }
  return note;
}

}  // namespace vornalix
