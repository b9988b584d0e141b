/*
 * Keeps each entry under a scrambled name: a write scrambles name and value separately with one
 * key, and a read scrambles the name again to find the entry before it descrambles the value.
 * Lookup therefore needs the key used for the write. Integers go through the string pair as
 * decimal text.
 */
#include "UserEncrytionUtil.h"

#include <climits>
#include <cstdio>
#include <cstdlib>

#include "EncrytionUtil.h"
#include "kite/Settings.h"

namespace {

// Takes the text by value because Encryt rewrites its argument in place; the caller's string stays
// as it was.
std::string scrambled(std::string text, const std::string& key) {
  EncrytionUtil::Encryt(text, key);
  return text;
}

// The leading decimal number as the C library's atoi reads it, clamped to
// the int range instead of overflowing.
int leadingInteger(const std::string& text) {
  // "3000000000" gives INT_MAX whether long has 32 bits (strtol saturates) or 64 (the test below
  // clamps). Text without a leading number gives 0.
  long value = std::strtol(text.c_str(), nullptr, 10);
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return static_cast<int>(value);
}

}  // namespace

void UserEncrytionUtil::setStringForKey(kite::Settings* store, const std::string& name,
                                        const std::string& value, const std::string& key) {
  if (!store) return;
  store->setStringForKey(scrambled(name, key), scrambled(value, key));
  store->flush();
}

void UserEncrytionUtil::setIntegerForKey(kite::Settings* store, const std::string& name, int value,
                                         const std::string& key) {
  char text[64] = {};
  std::snprintf(text, sizeof text, "%d", value);
  setStringForKey(store, name, text, key);
}

std::string UserEncrytionUtil::getStringForKey(kite::Settings* store, const std::string& name,
                                               const std::string& key) {
  if (!store) return "";
  std::string value = store->getStringForKey(scrambled(name, key), "");
  EncrytionUtil::Decrpt(value, key);
  return value;
}

int UserEncrytionUtil::getIntegerForKey(kite::Settings* store, const std::string& name,
                                        const std::string& key) {
  return leadingInteger(getStringForKey(store, name, key));
}
