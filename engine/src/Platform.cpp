/*
 * Keeps the process-wide target platform, tablet flag and language, and converts between language
 * codes and language numbers. Each setting lives in a function-local static atomic, created on
 * first use, so single reads and writes from several threads do not tear. The three are
 * independent, and reset() changes them one after another.
 */
#include "kite/Platform.h"

#include <atomic>
#include <cctype>

#include "kite/Log.h"

namespace kite {
namespace {

constexpr int kLastPlatform = static_cast<int>(TargetPlatform::IPad);
constexpr int kLastLanguage = static_cast<int>(LanguageType::Arabic);

// Indexed by LanguageType.
const char* const kCodes[] = {"en", "zh", "fr", "it", "de", "es", "nl",
                              "ru", "ko", "ja", "hu", "pt", "ar"};
// The lookups below index kCodes up to kLastLanguage, so a count that no longer matches the enum
// must stop the build.
static_assert(sizeof kCodes / sizeof kCodes[0] == kLastLanguage + 1, "one code per language");

std::atomic<int>& platformNumber() {
  static std::atomic<int> value{static_cast<int>(TargetPlatform::Android)};
  return value;
}

std::atomic<bool>& tabletFlag() {
  static std::atomic<bool> value{false};
  return value;
}

std::atomic<int>& languageNumber() {
  static std::atomic<int> value{static_cast<int>(LanguageType::English)};
  return value;
}

}  // namespace

TargetPlatform Platform::targetPlatform() {
  return static_cast<TargetPlatform>(platformNumber().load());
}

void Platform::setTargetPlatform(TargetPlatform platform) {
  platformNumber() = static_cast<int>(platform);
}

// An out-of-range number is logged and the present platform stays; the enum overload stores its
// value without a check.
void Platform::setTargetPlatform(int platform) {
  if (platform < 0 || platform > kLastPlatform) {
    log("platform: unknown platform number %d, keeping %d", platform, platformNumber().load());
    return;
  }
  platformNumber() = platform;
}

bool Platform::isTablet() { return tabletFlag(); }

void Platform::setTablet(bool tablet) { tabletFlag() = tablet; }

LanguageType Platform::currentLanguage() {
  return static_cast<LanguageType>(languageNumber().load());
}

void Platform::setCurrentLanguage(LanguageType language) {
  languageNumber() = static_cast<int>(language);
}

void Platform::setCurrentLanguage(int language) {
  if (language < 0 || language > kLastLanguage) {
    log("platform: unknown language number %d, keeping %d", language, languageNumber().load());
    return;
  }
  languageNumber() = language;
}

// Compares only the part before the first '-' or '_', in lower case: "pt-BR" becomes "pt" and
// gives 11. An unlisted code gives -1, which setCurrentLanguage(int) refuses.
int Platform::languageFromCode(const std::string& code) {
  std::string primary;
  for (const char c : code) {
    if (c == '-' || c == '_') break;
    // tolower is undefined for negative values, which a plain char may hold.
    primary.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
  }
  for (int i = 0; i <= kLastLanguage; ++i)
    if (primary == kCodes[i]) return i;
  return -1;
}

const char* Platform::languageCode(LanguageType language) {
  const int i = static_cast<int>(language);
  return (i >= 0 && i <= kLastLanguage) ? kCodes[i] : "en";
}

void Platform::reset() {
  setTargetPlatform(TargetPlatform::Android);
  setTablet(false);
  setCurrentLanguage(LanguageType::English);
}

}  // namespace kite
