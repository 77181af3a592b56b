#include "reasons/line_end_advice.h"

#include <array>

namespace vornalix {

namespace {

constexpr std::string_view kConvertInPlace = "unix2dos ";
constexpr std::string_view kRemoveTheLink = "rm ";
constexpr std::string_view kThen = " && ";
constexpr std::string_view kConvertToNewFile = "unix2dos -n ";
// As much of a file as is read to see its line ends.
constexpr std::size_t kLineEndSample = 4096;

// Where a link's target lies, for a command given in the working
// directory: beside the link unless it is absolute.
std::string TargetBesideLink(std::string_view link, const std::string& target) {
  if (!target.empty() && target.front() == '/') return target;
  std::size_t slash = link.rfind('/');
  if (slash == std::string_view::npos) return target;
  return std::string(link.substr(0, slash + 1)) + target;
}

}  // namespace

std::string ShortCopyCommand(std::string_view from, std::string_view to) {
  return std::string(kConvertToNewFile) + ShellWord(from) + " " + ShellWord(to);
}

LineEndAdvice AdviceForLinuxLineEnds(std::string_view path, ReasonLook& look) {
  LineEndAdvice advice{Sentence::kLinuxLineEnds, Sentence::kLongLineOfLinuxText, ""};
  if (path.empty()) return advice;
  std::string shown = ShellWord(path);
  std::optional<std::string> target =
      look.facts != nullptr ? look.facts->LinkTarget(std::string(path)) : std::nullopt;
  if (target) {
    advice.note = Sentence::kConvertLinkNote;
    advice.reason = Sentence::kConvertLink;
    advice.command = std::string(kRemoveTheLink) + shown + std::string(kThen) +
                     ShortCopyCommand(TargetBesideLink(path, *target), path);
  } else {
    advice.note = Sentence::kConvertInPlaceNote;
    advice.reason = Sentence::kConvertInPlace;
    advice.command = std::string(kConvertInPlace) + shown;
  }
  return advice;
}

bool HasLinuxLineEnds(ReasonLook& look, const std::string& path) {
  int handle = look.files.OpenForReading(path);
  if (handle < 0) return false;
  std::array<char, kLineEndSample> sample{};
  long length = look.files.Read(handle, sample.data(), sample.size());
  look.files.Close(handle);
  for (long at = 0; at < length; ++at) {
    if (sample[at] == '\n' && (at == 0 || sample[at - 1] != '\r')) return true;
  }
  return false;
}

}  // namespace vornalix
