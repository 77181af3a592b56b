// The DOS name rules: a typed name resolved against an in-memory directory
// tree that the input also builds, and the 8.3 cut, the DOS form and the
// device words on the name and on every entry name.

#include <fuzzer/FuzzedDataProvider.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/require.h"
#include "platform/dos_names.h"
#include "support/fake_files.h"

namespace vornalix {
namespace {

constexpr std::string_view kBadNameCharacters = "\"+,:;<=>[]|*?";
constexpr std::array<const char*, 4> kWorkingDirectories = {
    "/work", "/", "/work/Sub", "/home/averylongdirectorynameonlinux/and/more/parts/below/it"};
constexpr int kMostEntries = 24;
constexpr std::size_t kLongestEntryName = 24;

bool IsLowerCase(char c) { return c >= 'a' && c <= 'z'; }

char UpperCase(char c) { return IsLowerCase(c) ? static_cast<char>(c - 'a' + 'A') : c; }

// A name part cut to 8.3 has at most 8 characters before its one period
// and at most 3 after it, and cutting it again changes nothing.
void CheckCut(std::string_view part) {
  std::optional<std::string> cut = CutToEightThree(part);
  if (!cut) {
    Require(part.find('.') != std::string_view::npos, "only a period makes a part uncuttable");
    return;
  }
  std::size_t period = cut->find('.');
  if (period == std::string::npos) {
    Require(cut->size() <= 8, "a cut part without a period has at most 8 characters");
  } else {
    Require(period <= 8, "at most 8 characters stand before the period");
    Require(cut->size() - period - 1 <= 3, "at most 3 characters stand after the period");
    Require(cut->find('.', period + 1) == std::string::npos, "a cut part has one period");
  }
  if (part.size() <= 8 && part.find('.') == std::string_view::npos) {
    Require(*cut == part, "a short part without a period stays as it is");
  }
  Require(CutToEightThree(*cut) == cut, "cutting a cut part changes nothing");
}

void CheckDosForm(std::string_view entryName) {
  std::optional<std::string> form = DosForm(entryName);
  if (!form) return;
  for (char c : *form) {
    Require(!IsLowerCase(c), "a DOS form has no lower-case letter");
    Require(static_cast<unsigned char>(c) >= 32 &&
                kBadNameCharacters.find(c) == std::string::npos && c != '\\' && c != '/',
            "a DOS form holds no character that DOS names cannot hold");
  }
  Require(form->size() <= 12, "a DOS form has at most 12 characters");
  Require(form->empty() || form->back() != '.', "a DOS form does not end in a period");
  Require(DosForm(*form) == form, "the DOS form of a DOS form is itself");
}

void CheckDeviceWord(std::string_view name) {
  std::optional<DeviceWord> word = DeviceNameWord(name);
  if (!word) return;
  Require(name.size() >= 5 && name[4] == ':', "a device name has a colon as its fifth character");
  std::string_view expected = kDeviceWords[static_cast<std::size_t>(*word)];
  for (std::size_t i = 0; i < 4; ++i) {
    Require(UpperCase(name[i]) == expected[i], "a device name begins with its device word");
  }
}

void CheckParts(std::string_view name) {
  std::size_t start = 0;
  while (start <= name.size()) {
    std::size_t end = name.find_first_of("\\/", start);
    if (end == std::string_view::npos) end = name.size();
    CheckCut(name.substr(start, end - start));
    start = end + 1;
  }
}

// The parts of a name or a path, without a drive and without empty parts.
std::vector<std::string> PartsOf(std::string_view name) {
  if (name.size() >= 2 && name[1] == ':') name.remove_prefix(2);
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (start < name.size()) {
    std::size_t end = name.find_first_of("\\/", start);
    if (end == std::string_view::npos) end = name.size();
    if (end > start) parts.emplace_back(name.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

bool EqualIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (UpperCase(a[i]) != UpperCase(b[i])) return false;
  }
  return true;
}

// Found by whole names only, as an output file is, every part of the path
// is the typed part after the 8.3 cut, at most in another case.
void CheckWholeNames(FakeFiles& files, const std::string& name) {
  HostPath whole = ResolveDosName(files, name, NameMatch::kWholeNames);
  if (whole.errorNumber != 0 || whole.path == "." || whole.path == "/") return;
  std::vector<std::string> typed = PartsOf(name);
  std::vector<std::string> found = PartsOf(whole.path);
  Require(typed.size() == found.size(), "a whole-name path has the typed parts");
  for (std::size_t i = 0; i < typed.size() && i < found.size(); ++i) {
    std::string cut =
        typed[i] == "." || typed[i] == ".." ? typed[i] : CutToEightThree(typed[i]).value_or("");
    Require(EqualIgnoringCase(found[i], cut),
            "a whole-name part differs from the typed one only in case");
  }
}

// A Linux entry name: any bytes but "/" and NUL, and not "." or "..".
std::optional<std::string> EntryName(FuzzedDataProvider& provider) {
  std::string name = provider.ConsumeRandomLengthString(kLongestEntryName);
  if (name.empty() || name == "." || name == ".." ||
      name.find_first_of(std::string_view("/\0", 2)) != std::string::npos) {
    return std::nullopt;
  }
  return name;
}

void BuildTree(FuzzedDataProvider& provider, FakeFiles& files,
               const std::string& workingDirectory) {
  std::vector<std::string> directories = {"/", "/work", workingDirectory};
  int entries = provider.ConsumeIntegralInRange(0, kMostEntries);
  for (int i = 0; i < entries && provider.remaining_bytes() > 0; ++i) {
    bool directory = provider.ConsumeBool();
    const std::string& parent =
        directories[provider.ConsumeIntegralInRange<std::size_t>(0, directories.size() - 1)];
    std::optional<std::string> name = EntryName(provider);
    if (!name) continue;
    CheckCut(*name);
    CheckDosForm(*name);
    std::string path = (parent == "/" ? "" : parent) + "/" + *name;
    if (files.Exists(path)) continue;
    if (directory) {
      files.AddDirectory(path);
      directories.push_back(path);
    } else {
      files.AddFile(path, "");
    }
  }
}

}  // namespace
}  // namespace vornalix

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vornalix;
  FuzzedDataProvider provider(data, size);
  std::string name = provider.ConsumeRandomLengthString(300);
  std::string workingDirectory = kWorkingDirectories[provider.ConsumeIntegralInRange<std::size_t>(
      0, kWorkingDirectories.size() - 1)];

  CheckParts(name);
  // Linux entry names, which DOS forms are made of, never hold a "/".
  if (name.find('/') == std::string::npos) CheckDosForm(name);
  CheckDeviceWord(name);

  FakeFiles files;
  files.AddDirectory("/work");
  files.AddDirectory(workingDirectory);
  files.SetWorkingDirectory(workingDirectory);
  files.ListInReverse(provider.ConsumeBool());
  BuildTree(provider, files, workingDirectory);

  CheckWholeNames(files, name);
  HostPath resolved = ResolveDosName(files, name);
  Require((resolved.errorNumber == 0) == !resolved.path.empty(),
          "a resolved name has a path exactly when it has no error");
  Require(resolved.errorNumber == 0 || resolved.errorNumber == 52 || resolved.errorNumber == 64 ||
              resolved.errorNumber == 68 || resolved.errorNumber == 76,
          "a name fails only as empty, bad, on another drive or on a missing path");
  Require((resolved.errorNumber == 52) == name.empty(), "only the empty name fails with 52");
  if (resolved.errorNumber != 0) return 0;

  // The path found names the same entry when it is typed in its turn.
  HostPath again = ResolveDosName(files, resolved.path);
  if (again.errorNumber == 0) {
    Require(again.path == resolved.path, "a resolved path resolves to itself");
  }
  return 0;
}
