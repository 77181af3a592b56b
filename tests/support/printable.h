#pragma once
// Bytes shown in test names and messages: control and high bytes as \xNN.

#include <cstdio>
#include <string>
#include <string_view>

namespace vornalix {

inline std::string Printable(std::string_view bytes) {
  std::string text;
  for (char c : bytes) {
    unsigned char byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte < 0x7F) {
      text += c;
    } else {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
      text += escaped;
    }
  }
  return text;
}

}  // namespace vornalix
