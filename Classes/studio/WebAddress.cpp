/*
 * Tests an address in narrowing steps: length and characters of the whole text, then the scheme,
 * then the authority, cut at the first '/', '?' or '#'. What follows the authority only has to
 * pass the length and character checks. pathOf runs the same test first and cuts at the same
 * place.
 */
#include "WebAddress.h"

#include <cctype>

namespace {

// Length of "http://" or "https://" at the start, 0 when neither.
size_t schemeLength(const std::string& text) {
  auto startsWith = [&text](const char* prefix) {
    size_t i = 0;
    // Only the text is lowered, so the prefixes must be written in lower case.
    for (; prefix[i]; ++i)
      if (i >= text.size() || std::tolower(static_cast<unsigned char>(text[i])) != prefix[i])
        return false;
    return true;
  };
  if (startsWith("http://")) return 7;
  if (startsWith("https://")) return 8;
  return 0;
}

bool isHostChar(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '.' || c == '_';
}

bool isIpv6Char(char c) {
  return std::isxdigit(static_cast<unsigned char>(c)) || c == ':' || c == '.';
}

bool isPort(const std::string& digits) {
  // The empty case refuses an address that ends its host with a bare ':'.
  if (digits.empty() || digits.size() > 5) return false;
  for (char c : digits)
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  return true;
}

// host[:port] with a non-empty host.
bool isAuthority(const std::string& authority) {
  size_t hostEnd = 0;
  if (!authority.empty() && authority[0] == '[') {
    const size_t close = authority.find(']');
    // A ']' at index 1 means "[]", an empty literal.
    if (close == std::string::npos || close < 2) return false;
    for (size_t i = 1; i < close; ++i)
      if (!isIpv6Char(authority[i])) return false;
    hostEnd = close + 1;
  } else {
    while (hostEnd < authority.size() && isHostChar(authority[hostEnd])) ++hostEnd;
    if (hostEnd == 0) return false;
  }
  if (hostEnd == authority.size()) return true;
  // The host scan stops at the first foreign character, so "user@host" stops at '@' and fails
  // here, while "a.b:80" stops at 3 and checks "80".
  return authority[hostEnd] == ':' && isPort(authority.substr(hostEnd + 1));
}

bool allPrintable(const std::string& text) {
  for (char c : text) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (u <= 0x20 || u >= 0x7f || c == '\\') return false;
  }
  return true;
}

}  // namespace

bool WebAddress::isWeb(const std::string& text) {
  if (text.size() > kMaxLength || !allPrintable(text)) return false;
  const size_t start = schemeLength(text);
  if (start == 0) return false;
  const size_t end = text.find_first_of("/?#", start);
  const std::string authority =
      text.substr(start, end == std::string::npos ? std::string::npos : end - start);
  return isAuthority(authority);
}

std::string WebAddress::pathOf(const std::string& text) {
  if (!isWeb(text)) return "";
  const size_t end = text.find_first_of("/?#", schemeLength(text));
  return end == std::string::npos ? "" : text.substr(end);
}
