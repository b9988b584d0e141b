// UserEncrytionUtil: string and integer entries of the settings store whose
// name and value are both scrambled with EncrytionUtil. Writes flush at once.
// With no store, writes do nothing and reads give "" (hence 0).
#pragma once

#include <string>

namespace kite {
class Settings;
}

class UserEncrytionUtil {
 public:
  static void setStringForKey(kite::Settings* store, const std::string& name,
                              const std::string& value, const std::string& key);
  static void setIntegerForKey(kite::Settings* store, const std::string& name, int value,
                               const std::string& key);
  static std::string getStringForKey(kite::Settings* store, const std::string& name,
                                     const std::string& key);
  // The leading decimal number of the descrambled text, as atoi reads it.
  static int getIntegerForKey(kite::Settings* store, const std::string& name,
                              const std::string& key);
};
