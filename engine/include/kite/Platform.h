// Platform: what the games ask about the device: the target OS as the
// engine's platform number, whether it is a tablet, and the current UI
// language as the engine's language number. The host and tests set them;
// defaults are an Android phone in English. It does not detect anything.
#pragma once

#include <string>

namespace kite {

// The numbers are what game logic compares against; do not renumber.
enum class TargetPlatform : int {
  Windows = 0,
  Linux = 1,
  Mac = 2,
  Android = 3,
  IPhone = 4,
  IPad = 5,
};

enum class LanguageType : int {
  English = 0,
  Chinese = 1,
  French = 2,
  Italian = 3,
  German = 4,
  Spanish = 5,
  Dutch = 6,
  Russian = 7,
  Korean = 8,
  Japanese = 9,
  Hungarian = 10,
  Portuguese = 11,
  Arabic = 12,
};

class Platform {
 public:
  static TargetPlatform targetPlatform();
  static void setTargetPlatform(TargetPlatform platform);
  // A number outside the enum is logged and ignored.
  static void setTargetPlatform(int platform);

  static bool isTablet();
  static void setTablet(bool tablet);

  static LanguageType currentLanguage();
  static void setCurrentLanguage(LanguageType language);
  // A number outside the enum is logged and ignored.
  static void setCurrentLanguage(int language);

  // The language number of an ISO 639-1 code, optionally with a region
  // ("zh", "zh-TW", "pt_BR"), in any case; -1 for a code not in the enum
  // (the caller reports it: the host rejects its option).
  static int languageFromCode(const std::string& code);
  // The two-letter code of a language ("en" for English).
  static const char* languageCode(LanguageType language);

  // Back to the defaults: Android, phone, English.
  static void reset();
};

}  // namespace kite
