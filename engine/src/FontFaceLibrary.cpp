/*
 * Finds font files through fontconfig and opens them with FreeType, keeping one FontFace per file
 * and face index. Family lookups and the fallback search both end in face(), whose map owns the
 * objects; the family map and the fallback list hold plain pointers into it. resolve() is the
 * per-character entry: it tries the given face first and starts the fallback search only when that
 * face lacks the character.
 */
#include <fontconfig/fontconfig.h>

#include <cstring>
#include <tuple>

#include "FontFace.h"
#include "kite/Log.h"

namespace kite {

namespace {

constexpr const char* kPreferredCjkFamily = "WenQuanYi Micro Hei";
constexpr const char* kDefaultFamily = "sans-serif";

// A font can carry several family names, for example one per language, so the index runs until
// fontconfig reports no further value.
bool hasFamily(FcPattern* font, const char* family) {
  FcChar8* name = nullptr;
  for (int i = 0; FcPatternGetString(font, FC_FAMILY, i, &name) == FcResultMatch; ++i)
    if (std::strcmp(reinterpret_cast<const char*>(name), family) == 0) return true;
  return false;
}

}  // namespace

FontLibrary& FontLibrary::shared() {
  static FontLibrary library;
  return library;
}

FontLibrary::FontLibrary() {
  if (FT_Init_FreeType(&library_) != 0) {
    log("kite: FreeType cannot be started; labels will not be created");
    library_ = nullptr;
  }
}

FontLibrary::~FontLibrary() {
  // The faces must go first: FT_Done_FreeType destroys faces still open in the library, which
  // would leave the FontFace objects holding dead handles.
  faces_.clear();
  if (library_) FT_Done_FreeType(library_);
  // Every fontconfig call goes through this library, so nothing of it is
  // in use any more; releasing its configuration also frees what it keeps
  // behind encoded offsets, which leak checkers cannot follow.
  FcFini();
}

FontFace* FontLibrary::face(const std::string& fullPath, int index) {
  const auto key = std::make_pair(fullPath, index);
  auto it = faces_.find(key);
  if (it != faces_.end()) return it->second.get();
  if (!library_) {
    log("kite: font %s not opened: FreeType is unavailable", fullPath.c_str());
    return nullptr;
  }
  FT_Face ftFace = nullptr;
  const FT_Error error = FT_New_Face(library_, fullPath.c_str(), index, &ftFace);
  if (error != 0) {
    log("kite: font %s (face %d) cannot be opened: FreeType error %d", fullPath.c_str(), index,
        error);
    return nullptr;
  }
  if (!FT_IS_SCALABLE(ftFace)) {
    log("kite: font %s has no outlines; bitmap-only fonts are not supported", fullPath.c_str());
    // No FontFace owns the handle yet, so it has to be released here.
    FT_Done_Face(ftFace);
    return nullptr;
  }
  auto face = std::make_unique<FontFace>(library_, ftFace, fullPath, index);
  // The map stores unique_ptrs, so the raw pointers handed out stay valid while entries are added;
  // entries are removed only in the destructor.
  return faces_.emplace(key, std::move(face)).first->second.get();
}

bool FontLibrary::matchFamily(const std::string& family, std::string& path, int& index) {
  FcPattern* pattern = FcPatternCreate();
  if (!pattern) return false;
  // An empty family name asks for the default sans font.
  const std::string wanted = family.empty() ? kDefaultFamily : family;
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(wanted.c_str()));
  FcPatternAddBool(pattern, FC_OUTLINE, FcTrue);
  // FcFontMatch expects both substitutions to have run: first the configured aliases, then
  // defaults for properties still unset.
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  bool found = false;
  FcChar8* file = nullptr;
  if (match && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
    // Copied now because the string belongs to `match`, which is destroyed below.
    path = reinterpret_cast<const char*>(file);
    if (FcPatternGetInteger(match, FC_INDEX, 0, &index) != FcResultMatch) index = 0;
    found = true;
  }
  if (match) FcPatternDestroy(match);
  FcPatternDestroy(pattern);
  return found;
}

bool FontLibrary::findCjkFont(std::string& path, int& index) {
  FcPattern* pattern = FcPatternCreate();
  FcLangSet* languages = FcLangSetCreate();
  // Only the properties named here come back in the listed patterns, so anything the loop reads
  // must be in this set. The language filters the list but is not returned.
  FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, FC_FILE, FC_INDEX, FC_OUTLINE, nullptr);
  bool found = false;
  if (pattern && languages && objects) {
    FcLangSetAdd(languages, reinterpret_cast<const FcChar8*>("zh-cn"));
    FcPatternAddLangSet(pattern, FC_LANG, languages);
    FcFontSet* fonts = FcFontList(nullptr, pattern, objects);
    // The preferred family wins; otherwise the first by (file, index), so
    // the choice does not depend on fontconfig's listing order.
    bool preferred = false;
    for (int i = 0; fonts && i < fonts->nfont; ++i) {
      FcPattern* font = fonts->fonts[i];
      FcChar8* file = nullptr;
      // A font that does not state whether it has outlines is taken to have them; face() checks
      // again with FreeType.
      FcBool outline = FcTrue;
      int faceIndex = 0;
      if (FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch) continue;
      FcPatternGetBool(font, FC_OUTLINE, 0, &outline);
      if (!outline) continue;
      FcPatternGetInteger(font, FC_INDEX, 0, &faceIndex);
      const std::string filePath = reinterpret_cast<const char*>(file);
      const bool isPreferred = hasFamily(font, kPreferredCjkFamily);
      // Preference outranks path. Between equals, the path decides and then the face index:
      // ("/a.ttc", 1) beats ("/b.ttc", 0), and ("/a.ttc", 0) beats both.
      const bool better =
          !found || (isPreferred && !preferred) ||
          (isPreferred == preferred && std::tie(filePath, faceIndex) < std::tie(path, index));
      if (better) {
        path = filePath;
        index = faceIndex;
        preferred = isPreferred;
        found = true;
      }
    }
    if (fonts) FcFontSetDestroy(fonts);
  }
  if (objects) FcObjectSetDestroy(objects);
  if (languages) FcLangSetDestroy(languages);
  if (pattern) FcPatternDestroy(pattern);
  return found;
}

FontFace* FontLibrary::systemFace(const std::string& family) {
  auto it = families_.find(family);
  if (it != families_.end()) return it->second;
  std::string path;
  int index = 0;
  if (!matchFamily(family, path, index)) {
    log("kite: no installed font matches the system font \"%s\"", family.c_str());
    return nullptr;
  }
  FontFace* found = face(path, index);
  // Only successes are remembered, so a family that failed is looked up again on the next call.
  if (found) families_.emplace(family, found);
  return found;
}

const std::vector<FontFace*>& FontLibrary::fallbackFaces() {
  if (fallbacksSearched_) return fallbacks_;
  // Set before searching, so an empty result is final too and is not searched for again.
  fallbacksSearched_ = true;
  std::string path;
  int index = 0;
  if (findCjkFont(path, index))
    if (FontFace* cjk = face(path, index)) fallbacks_.push_back(cjk);
  if (matchFamily(kDefaultFamily, path, index))
    if (FontFace* sans = face(path, index))
      if (fallbacks_.empty() || fallbacks_.front() != sans) fallbacks_.push_back(sans);
  return fallbacks_;
}

// `primary` must not be null. Glyph 0 counts as missing, so the loop returns only a fallback with
// a real glyph.
FontLibrary::Resolved FontLibrary::resolve(FontFace* primary, char32_t codePoint) {
  if (const unsigned glyph = primary->glyphIndex(codePoint)) return {primary, glyph};
  for (FontFace* fallback : fallbackFaces()) {
    if (fallback == primary) continue;
    if (const unsigned glyph = fallback->glyphIndex(codePoint)) return {fallback, glyph};
  }
  return {primary, 0};
}

}  // namespace kite
