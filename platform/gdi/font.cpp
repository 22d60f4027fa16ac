/*
 * Turns a weight and pixel size into a cached font, and a code point into a cached glyph. GetFont
 * looks in a process-wide registry; on a miss it finds the font files once, opens a FreeType face
 * and stores the new Font, which takes its line metrics from that face. GlyphOf then renders each
 * character at its first request. One mutex guards the registry, and another in each font guards
 * its face and glyph map, so drawing with one font does not hold up another.
 */
#include "gdi/font.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <map>
#include <mutex>
#include <string>
#include <unordered_map>

namespace tivvel::gdi {

namespace {

struct LibraryDeleter {
  void operator()(FT_Library library) const { FT_Done_FreeType(library); }
};
struct FaceDeleter {
  void operator()(FT_Face face) const { FT_Done_Face(face); }
};
struct PatternDeleter {
  void operator()(FcPattern* pattern) const { FcPatternDestroy(pattern); }
};
using FacePtr = std::unique_ptr<FT_FaceRec_, FaceDeleter>;
using PatternPtr = std::unique_ptr<FcPattern, PatternDeleter>;

// Debian always has these (fonts-dejavu-core).
constexpr const char* kFallbackRegular = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char* kFallbackBold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

struct FontFile {
  std::string path;
  int index = 0;
};

struct ConfigDeleter {
  void operator()(FcConfig* config) const { FcConfigDestroy(config); }
};

// Asks fontconfig for DejaVu Sans, or the closest sans-serif it has, in
// both weights at once. A configuration of our own, released afterwards,
// leaves nothing of fontconfig alive once the files are known.
std::map<Weight, FontFile> FindFontFiles() {
  // Both weights start with the fallback paths, so a failed configuration, pattern or match still
  // leaves a path to try. The map is thus never empty, which GetFont relies on to tell that the
  // search has been done.
  std::map<Weight, FontFile> found{{Weight::Regular, FontFile{kFallbackRegular, 0}},
                                   {Weight::Bold, FontFile{kFallbackBold, 0}}};
  std::unique_ptr<FcConfig, ConfigDeleter> config(FcInitLoadConfigAndFonts());
  if (!config) return found;
  for (auto& [weight, file] : found) {
    PatternPtr pattern(FcNameParse(reinterpret_cast<const FcChar8*>("DejaVu Sans,sans-serif")));
    if (!pattern) continue;
    FcPatternAddInteger(pattern.get(), FC_WEIGHT, weight == Weight::Bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern.get(), FC_SLANT, FC_SLANT_ROMAN);
    FcPatternAddBool(pattern.get(), FC_SCALABLE, FcTrue);
    // Fontconfig expects the configuration's rules and then its defaults to be applied before
    // matching. Weight and slant are set earlier, so the defaults fill in only what is still open.
    FcConfigSubstitute(config.get(), pattern.get(), FcMatchPattern);
    FcDefaultSubstitute(pattern.get());
    FcResult result = FcResultNoMatch;
    PatternPtr match(FcFontMatch(config.get(), pattern.get(), &result));
    FcChar8* path = nullptr;
    int index = 0;
    // The string belongs to the match, so it is copied into file.path before the match is
    // destroyed at the end of this pass.
    if (match && FcPatternGetString(match.get(), FC_FILE, 0, &path) == FcResultMatch) {
      file.path = reinterpret_cast<const char*>(path);
      file.index = FcPatternGetInteger(match.get(), FC_INDEX, 0, &index) == FcResultMatch ? index : 0;
    }
  }
  return found;
}

FacePtr OpenFace(FT_Library library, const FontFile& file) {
  FT_Face face = nullptr;
  if (FT_New_Face(library, file.path.c_str(), file.index, &face) != 0) return nullptr;
  // Owned before the next test, so that refusing a bitmap-only face also closes it.
  FacePtr owned(face);
  if (!FT_IS_SCALABLE(face)) return nullptr;
  return owned;
}

// A hollow box for characters the typeface lacks.
Glyph MissingGlyph(int pixelSize, int ascent) {
  Glyph g;
  // For size 12 and ascent 12 the box is 6 x 9 with advance 8: one blank column on each side,
  // standing on the baseline because top equals height. The minimum of 3 keeps at least one empty
  // pixel inside the outline.
  g.width = std::max(3, pixelSize / 2);
  g.height = std::max(3, ascent * 3 / 4);
  g.left = 1;
  g.top = g.height;
  g.advance = g.width + 2;
  g.coverage.assign(static_cast<size_t>(g.width) * g.height, 0);
  for (int y = 0; y < g.height; ++y)
    for (int x = 0; x < g.width; ++x)
      if (y == 0 || x == 0 || y == g.height - 1 || x == g.width - 1) g.coverage[y * g.width + x] = 255;
  return g;
}

}  // namespace

struct Font::Face {
  FacePtr face;
  std::mutex mutex;
  std::unordered_map<char32_t, Glyph> glyphs;  // nodes never move, so references stay valid
};

Font::Font(Key, std::unique_ptr<Face> face, Weight weight, int pixelSize)
    : face_(std::move(face)), weight_(weight), pixelSize_(pixelSize) {
  // Width 0 tells FreeType to use the height for both. This must come before the metrics are read,
  // as they depend on the size.
  FT_Set_Pixel_Sizes(face_->face.get(), 0, static_cast<FT_UInt>(pixelSize));
  const FT_Size_Metrics& m = face_->face->size->metrics;
  // FreeType metrics are in 1/64 pixel. Adding 63 rounds up, so that a line has room for partly
  // covered rows: 705 (just over 11 pixels) gives 12. The descender is negative below the
  // baseline, hence the change of sign.
  ascent_ = static_cast<int>((m.ascender + 63) >> 6);
  descent_ = static_cast<int>((-m.descender + 63) >> 6);
}

Font::~Font() = default;

namespace {

// The caller must hold the face's mutex: loading a glyph overwrites the face's single glyph slot,
// so everything needed is copied out before returning.
Glyph RenderGlyph(FT_Face face, char32_t codePoint, int pixelSize, int ascent) {
  Glyph g;
  // Tab falls in this range too, so GlyphOf deals with it before calling here.
  if (codePoint < 0x20 || codePoint == 0x7f) return g;
  const FT_UInt index = FT_Get_Char_Index(face, codePoint);
  if (index == 0) return MissingGlyph(pixelSize, ascent);
  if (FT_Load_Glyph(face, index, FT_LOAD_DEFAULT) != 0 ||
      FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) != 0)
    return MissingGlyph(pixelSize, ascent);
  const FT_GlyphSlot slot = face->glyph;
  const FT_Bitmap& bitmap = slot->bitmap;
  // Rounded to the nearest whole pixel: 420/64 (about 6.6) becomes 7.
  g.advance = static_cast<int>((slot->advance.x + 32) >> 6);
  g.left = slot->bitmap_left;
  g.top = slot->bitmap_top;
  // Without grey pixels to copy, the glyph keeps its advance and has a size of 0 x 0, so the pen
  // still moves on.
  if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY || bitmap.buffer == nullptr) return g;
  g.width = static_cast<int>(bitmap.width);
  g.height = static_cast<int>(bitmap.rows);
  g.coverage.resize(static_cast<size_t>(g.width) * g.height);
  for (int y = 0; y < g.height; ++y) {
    // Rows may be padded, so the source steps by pitch while coverage is packed to width. A
    // negative pitch means the bottom row is stored first: with 10 rows and pitch -8, row 0 is
    // read from offset 72.
    const unsigned char* src = bitmap.pitch >= 0
                                   ? bitmap.buffer + static_cast<ptrdiff_t>(y) * bitmap.pitch
                                   : bitmap.buffer + static_cast<ptrdiff_t>(g.height - 1 - y) * -bitmap.pitch;
    std::copy_n(src, g.width, g.coverage.data() + static_cast<size_t>(y) * g.width);
  }
  return g;
}

}  // namespace

const Glyph& Font::GlyphOf(char32_t codePoint) const {
  std::lock_guard lock(face_->mutex);
  if (auto it = face_->glyphs.find(codePoint); it != face_->glyphs.end()) return it->second;
  Glyph g;
  // A tab takes only the advance of a space. It uses RenderGlyph because calling GlyphOf here
  // would lock the same mutex again.
  if (codePoint == U'\t')
    g.advance = RenderGlyph(face_->face.get(), U' ', pixelSize_, ascent_).advance;
  else
    g = RenderGlyph(face_->face.get(), codePoint, pixelSize_, ascent_);
  return face_->glyphs.emplace(codePoint, std::move(g)).first->second;
}

namespace {

// Members go in reverse order: the faces before the library they came from.
struct Registry {
  // If FreeType fails to start, library stays null and GetFont returns nullptr.
  Registry() {
    FT_Library lib = nullptr;
    if (FT_Init_FreeType(&lib) == 0) library.reset(lib);
  }
  std::mutex mutex;
  std::unique_ptr<FT_LibraryRec_, LibraryDeleter> library;
  std::map<Weight, FontFile> files;
  std::map<std::pair<Weight, int>, std::unique_ptr<Font>> fonts;
};

}  // namespace

const Font* GetFont(Weight weight, int pixelSize) {
  static Registry registry;
  // Clamped before the key is made, so sizes 2 and 6 share one font.
  pixelSize = std::clamp(pixelSize, 6, 96);
  std::lock_guard lock(registry.mutex);
  const auto key = std::make_pair(weight, pixelSize);
  if (auto it = registry.fonts.find(key); it != registry.fonts.end()) return it->second.get();
  FT_Library library = registry.library.get();
  if (!library) return nullptr;
  if (registry.files.empty()) registry.files = FindFontFiles();
  FacePtr face = OpenFace(library, registry.files[weight]);
  // A face that cannot be opened is replaced by the fallback of its weight, then bold by regular.
  // If all fail, nothing is stored and the next call tries again.
  if (!face) face = OpenFace(library, FontFile{weight == Weight::Bold ? kFallbackBold : kFallbackRegular, 0});
  if (!face && weight == Weight::Bold) face = OpenFace(library, FontFile{kFallbackRegular, 0});
  if (!face) return nullptr;
  auto holder = std::make_unique<Font::Face>();
  holder->face = std::move(face);
  auto font = std::make_unique<Font>(Font::Key{}, std::move(holder), weight, pixelSize);
  return registry.fonts.emplace(key, std::move(font)).first->second.get();
}

}  // namespace tivvel::gdi
