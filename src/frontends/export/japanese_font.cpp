/*
 * Asks fontconfig for the fonts that cover Japanese and returns the family of the first one
 * listed.
 */
#include "frontends/export/japanese_font.h"

#include <fontconfig/fontconfig.h>

#include <memory>

namespace qz::frontends {
namespace {

struct PatternDeleter {
  void operator()(FcPattern* p) const { FcPatternDestroy(p); }
};
struct ObjectSetDeleter {
  void operator()(FcObjectSet* o) const { FcObjectSetDestroy(o); }
};
struct FontSetDeleter {
  void operator()(FcFontSet* f) const { FcFontSetDestroy(f); }
};

}  // namespace

std::optional<std::string> JapaneseFont() {
  if (FcInit() == FcFalse) return std::nullopt;
  const std::unique_ptr<FcPattern, PatternDeleter> pattern(
      FcNameParse(reinterpret_cast<const FcChar8*>(":lang=ja")));
  const std::unique_ptr<FcObjectSet, ObjectSetDeleter> objects(
      FcObjectSetBuild(FC_FAMILY, nullptr));
  if (!pattern || !objects) return std::nullopt;
  const std::unique_ptr<FcFontSet, FontSetDeleter> fonts(
      FcFontList(nullptr, pattern.get(), objects.get()));
  if (!fonts || fonts->nfont == 0) return std::nullopt;
  FcChar8* family = nullptr;
  // A font without a family name still counts as found: the result holds an empty string, which is
  // not nullopt.
  if (FcPatternGetString(fonts->fonts[0], FC_FAMILY, 0, &family) != FcResultMatch) return "";
  // Copied, because the characters belong to the font set, which is freed on return.
  return std::string(reinterpret_cast<const char*>(family));
}

}  // namespace qz::frontends
