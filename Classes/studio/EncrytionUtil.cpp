#include "EncrytionUtil.h"

int EncrytionUtil::XORM(std::string& text, int start, int end, const std::string& key) {
  // end is compared unsigned, so end = -1 fails the range test too.
  if (start < 0 || static_cast<size_t>(static_cast<unsigned>(end)) >= text.size() || start > end ||
      key.empty())
    return -1;
  size_t k = 0;
  for (int i = start; i <= end; ++i) {
    if (k >= key.size()) k = 0;
    char scrambled = static_cast<char>(text[i] ^ key[k]);
    // A byte equal to its key byte stays as it is rather than becoming NUL.
    text[i] = scrambled == 0 ? key[k] : scrambled;
    ++k;
  }
  return 0;
}

int EncrytionUtil::Encryt(std::string& text, const std::string& key) {
  return XORM(text, 0, static_cast<int>(text.size()) - 1, key);
}

int EncrytionUtil::Decrpt(std::string& text, const std::string& key) {
  return XORM(text, 0, static_cast<int>(text.size()) - 1, key);
}

int EncrytionUtil::Encryt(std::string& text, int start, int end, const std::string& key) {
  return XORM(text, start, end, key);
}

int EncrytionUtil::Decrpt(std::string& text, int start, int end, const std::string& key) {
  return XORM(text, start, end, key);
}
