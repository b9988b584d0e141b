// EncrytionUtil: the repeating-key XOR that scrambles stored settings. It
// works in place over an inclusive range of a text; a byte equal to its key
// byte is left unchanged, so no NUL byte ever arises and applying the
// operation twice gives back any text without NUL. Encryt and Decrpt are the
// same operation. It is obfuscation of the player's data, not encryption.
#pragma once

#include <string>

class EncrytionUtil {
 public:
  // Scrambles text[start..end] with key; -1 (text unchanged) when start < 0,
  // end is not below the length (end = -1 included), start > end or the key
  // is empty; 0 otherwise.
  static int XORM(std::string& text, int start, int end, const std::string& key);

  static int Encryt(std::string& text, const std::string& key);
  static int Decrpt(std::string& text, const std::string& key);
  static int Encryt(std::string& text, int start, int end, const std::string& key);
  static int Decrpt(std::string& text, int start, int end, const std::string& key);
};
