#include "reasons/reason_look.h"

#include <cstring>
#include <vector>

namespace vornalix {

namespace {

constexpr std::string_view kPermissionLetters = "rwxrwxrwx";
constexpr std::string_view kThisUser = "this user";
constexpr std::string_view kUser = "user ";
constexpr std::string_view kShellPlainCharacters =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789._/+-";

}  // namespace

std::string ShownPath(ReasonLook& look, std::string_view path) {
  std::string full;
  if (path.empty() || path.front() != '/') {
    if (look.files.CurrentDirectory(full) < 0) return std::string(path);
    full += '/';
  }
  full += path;
  std::vector<std::string_view> parts;
  std::string_view rest = full;
  while (!rest.empty()) {
    std::size_t slash = rest.find('/');
    std::string_view part = rest.substr(0, slash);
    rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
      continue;
    }
    parts.push_back(part);
  }
  std::string shown;
  for (std::string_view part : parts) shown.append("/").append(part);
  return shown.empty() ? "/" : shown;
}

std::string ShownDirectoryOf(ReasonLook& look, std::string_view path) {
  std::string shown = ShownPath(look, path);
  std::size_t slash = shown.rfind('/');
  return slash == 0 ? "/" : shown.substr(0, slash);
}

std::string SystemText(int error) { return std::strerror(error); }

std::string ShellQuoted(std::string_view text) {
  std::string quoted = "'";
  for (char c : text) {
    if (c == '\'') {
      quoted += "'\\''";
    } else {
      quoted += c;
    }
  }
  return quoted + "'";
}

std::string ShellWord(std::string_view text) {
  bool plain = !text.empty() && text.find_first_not_of(kShellPlainCharacters) == std::string::npos;
  return plain ? std::string(text) : ShellQuoted(text);
}

std::string OwnerAndMode(ReasonLook& look, const EntryStatus& status) {
  std::string mode(kPermissionLetters);
  for (std::size_t bit = 0; bit < mode.size(); ++bit) {
    if ((status.permissions & (0400u >> bit)) == 0) mode[bit] = '-';
  }
  std::string owner =
      look.facts != nullptr ? look.facts->UserName(status.owner) : std::to_string(status.owner);
  return owner + " (" + mode + ")";
}

std::string CurrentUser(ReasonLook& look) {
  if (look.facts == nullptr) return std::string(kThisUser);
  return std::string(kUser) + look.facts->UserName(look.facts->UserId());
}

}  // namespace vornalix
