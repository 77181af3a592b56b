#include "reasons/source_notes.h"

#include <algorithm>
#include <array>

#include "linkbatch/link_batch.h"
#include "reasons/program_lines.h"

namespace vornalix {

namespace {

// The SAVE name when the source name leaves no program name (KYBD:, .BAS).
constexpr std::string_view kPlaceholderSaveName = "NAME";

// The first bytes of a BASIC program saved in binary form: tokenized and
// protected files, and the fast-load image.
constexpr std::array<unsigned char, 3> kTokenizedFirstBytes = {0xFF, 0xFE, 0xFC};

bool LooksTokenized(std::optional<unsigned char> firstByte) {
  return firstByte && std::find(kTokenizedFirstBytes.begin(), kTokenizedFirstBytes.end(),
                                *firstByte) != kTokenizedFirstBytes.end();
}

}  // namespace

std::string SourceNote(std::string_view sourceFileName, std::uint64_t lineFeedsInLines,
                       std::optional<unsigned char> firstByte, bool scanFinished) {
  std::string note;
  Holes holes;
  holes.source = std::string(sourceFileName);
  if (LooksTokenized(firstByte)) {
    // The program's own name, as the object file is named after it.
    holes.saveName = DeriveObjectBaseName(sourceFileName);
    if (holes.saveName.empty()) holes.saveName = kPlaceholderSaveName;
    AppendProgramLine(note, Sentence::kTokenizedSource, holes);
  } else if (lineFeedsInLines > 0) {
    holes.lineFeeds = LineFeedsPhrase(lineFeedsInLines, scanFinished);
    AppendProgramLine(note, Sentence::kLinuxLineEnds, holes);
  }
  return note;
}

}  // namespace vornalix
