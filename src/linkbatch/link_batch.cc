/*
 * Writes the batch file that links the program with its usable stubs. BuildLinkList turns the
 * scan's flags into the tail of the LINK command, and the caller goes on to WriteLinkBatch only
 * when that tail is not empty. WriteLinkBatch derives the object name from the source name, writes
 * the file through a channel it first frees, and then tells the console.
 */
#include "linkbatch/link_batch.h"

#include "platform/ascii.h"
#include "textio/items.h"

namespace vornalix {

namespace {

constexpr int kBatchChannel = 1;
constexpr std::string_view kEntryMark = "+";
constexpr std::string_view kNameSeparators = "\\/:";
constexpr char kExtensionMark = '.';
constexpr std::string_view kEchoOff = "  @Echo OFF";
constexpr std::string_view kRemarkStart = "  Rem STUB.BAT for ";
constexpr std::string_view kRemarkEnd = ".OBJ screened by VORNALIX.EXE";
constexpr std::string_view kLinkStart = "  LINK /NOE ";
constexpr std::string_view kObjectExtension = ".OBJ";
constexpr std::string_view kLinkEnd = ";";
constexpr std::string_view kAnnouncement = "STUB.BAT will link stubs with ";
constexpr std::string_view kAnnouncementEnd = ".OBJ.";

void WriteBatchLines(OutputDestination& batch, std::string_view baseName,
                     std::string_view linkList) {
  WriteTextItem(batch, kEchoOff);
  WriteLineEnd(batch);
  WriteTextItem(batch, kRemarkStart);
  WriteTextItem(batch, baseName);
  WriteTextItem(batch, kRemarkEnd);
  WriteLineEnd(batch);
  WriteTextItem(batch, kLinkStart);
  WriteTextItem(batch, baseName);
  WriteTextItem(batch, kObjectExtension);
  // The list goes straight after the extension because each entry brings its own leading plus:
  // GAME with two stubs gives "  LINK /NOE GAME.OBJ+NOFLTIN+NOEDIT;".
  WriteTextItem(batch, linkList);
  WriteTextItem(batch, kLinkEnd);
  WriteLineEnd(batch);
}

}  // namespace

// No flag set gives an empty string, by which the caller knows that no batch file is needed.
std::string BuildLinkList(const StubFlags& flags) {
  std::string linkList;
  for (StubKind kind : kStubKinds) {
    if (!flags[kind]) continue;
    linkList += kEntryMark;
    linkList += StubName(kind);
  }
  return linkList;
}

std::string DeriveObjectBaseName(std::string_view completedName) {
  std::string name = UpperCasedAscii(completedName);
  std::size_t separator = name.find_last_of(kNameSeparators);
  // The directory must go before the dot is looked for. In "..\SRC\GAME.BAS" the first dot is at
  // 0, and cutting there would leave nothing; with the path erased up to 6, "GAME.BAS" is cut at 4
  // to "GAME".
  if (separator != std::string::npos) name.erase(0, separator + 1);
  std::size_t extension = name.find(kExtensionMark);
  // The first dot counts, not the last, so "A.B.BAS" becomes "A".
  if (extension != std::string::npos) name.erase(extension);
  return name;
}

void WriteLinkBatch(ChannelTable& channels, OutputDestination& console,
                    std::string_view completedName, std::string_view linkList, ErrorRegion region) {
  std::string baseName = DeriveObjectBaseName(completedName);
  // The channel may still hold the source, so it is released before being opened again for
  // writing.
  CloseChannel(channels, kBatchChannel);
  OpenForWriting(channels, kBatchChannel, std::string(kBatchFileName));
  ChannelDestination batch(channels, kBatchChannel, region);
  WriteBatchLines(batch, baseName, linkList);
  // Closed before the announcement, so that a failure thrown while writing or closing leaves the
  // message unwritten.
  CloseChannel(channels, kBatchChannel);
  WriteTextItem(console, kAnnouncement);
  WriteTextItem(console, baseName);
  WriteTextItem(console, kAnnouncementEnd);
  WriteLineEnd(console);
}

}  // namespace vornalix
