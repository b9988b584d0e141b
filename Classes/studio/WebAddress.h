// WebAddress: the one test of whether a text from a downloaded document or
// the configuration may be fetched or opened as a web address. It parses the
// address (scheme, authority, the rest) rather than looking at a prefix, so
// "httpx:", "http:/x", "http://user@host" or an address with spaces or
// control characters is refused. It does not resolve or normalise anything.
#pragma once

#include <string>

class WebAddress {
 public:
  // Longer addresses are refused outright.
  static constexpr size_t kMaxLength = 2048;

  WebAddress() = delete;

  // "http://" or "https://" (scheme in any case), a host of letters, digits,
  // '-', '.', '_' or a bracketed IPv6 literal, an optional port of 1 to 5
  // digits, then nothing or a part starting with '/', '?' or '#'. Every
  // character is printable ASCII other than space and '\'.
  static bool isWeb(const std::string& text);
  // The part after the authority ("/a/b.png?x"), "" when there is none or
  // the text is no web address.
  static std::string pathOf(const std::string& text);
};
