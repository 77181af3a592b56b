#include "reasons/source_notes.h"

#include <algorithm>
#include <array>

#include "linkbatch/link_batch.h"

namespace vornalix {

namespace {

constexpr std::string_view kNotePrefix = "vornalix: ";
constexpr std::string_view kHas = " has ";
constexpr std::string_view kHasAtLeast = " has at least ";
constexpr std::string_view kLineFeed = " line feed";
constexpr std::string_view kLineFeeds = " line feeds";
constexpr std::string_view kReadAsDosText =
    " without a carriage return; it was read as DOS text, so those lines ran together."
    " Convert it first, for example with unix2dos.\n";
constexpr std::string_view kLooksTokenized =
    " looks like a tokenized BASIC file; save it as text (SAVE \"";
constexpr std::string_view kSaveAsText = "\",A) and scan that.\n";
// The SAVE name when the source name leaves no program name (KYBD:, .BAS).
constexpr std::string_view kPlaceholderSaveName = "NAME";

// The first bytes of a BASIC program saved in binary form: tokenized and
// protected files of the GW style, and the fast-load image.
constexpr std::array<unsigned char, 3> kTokenizedFirstBytes = {0xFF, 0xFE, 0xFC};

bool LooksTokenized(std::optional<unsigned char> firstByte) {
  return firstByte && std::find(kTokenizedFirstBytes.begin(), kTokenizedFirstBytes.end(),
                                *firstByte) != kTokenizedFirstBytes.end();
}

}  // namespace

std::string SourceNote(std::string_view sourceFileName, std::uint64_t lineFeedsInLines,
                       std::optional<unsigned char> firstByte, bool scanFinished) {
  std::string note;
  if (LooksTokenized(firstByte)) {
    note.append(kNotePrefix).append(sourceFileName).append(kLooksTokenized);
    // The program's own name, as the object file is named after it.
    std::string saveName = DeriveObjectBaseName(sourceFileName);
    note.append(saveName.empty() ? kPlaceholderSaveName : saveName).append(kSaveAsText);
  } else if (lineFeedsInLines > 0) {
    note.append(kNotePrefix).append(sourceFileName).append(scanFinished ? kHas : kHasAtLeast);
    note.append(std::to_string(lineFeedsInLines));
    note.append(lineFeedsInLines == 1 ? kLineFeed : kLineFeeds).append(kReadAsDosText);
  }
  return note;
}

}  // namespace vornalix
