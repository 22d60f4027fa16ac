// The device's typeface: one clean sans-serif (found with fontconfig,
// DejaVu Sans preferred and the fallback), regular and bold, at any pixel
// size, rendered by FreeType into anti-aliased grey coverage.
//
// GetFont() gives a font that lives until the process ends; its glyphs are
// cached on first use. Safe to call from any thread.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

namespace tivvel::gdi {

enum class Weight { Regular, Bold };

// One rendered character. The coverage map (width x height bytes, rows
// top to bottom) has its top-left at (pen x + left, baseline - top).
struct Glyph {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  int advance = 0;  // whole pixels, so measured widths are exact sums
  std::vector<uint8_t> coverage;
};

class Font {
 public:
  ~Font();
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  int pixelSize() const { return pixelSize_; }
  Weight weight() const { return weight_; }
  int ascent() const { return ascent_; }    // pixels above the baseline
  int descent() const { return descent_; }  // pixels below it
  int height() const { return ascent_ + descent_; }  // one line

  // The glyph of a code point. A character the typeface lacks gives a
  // hollow box; C0 controls give an empty glyph of no width (a tab that of
  // a space).
  const Glyph& GlyphOf(char32_t codePoint) const;
  int Advance(char32_t codePoint) const { return GlyphOf(codePoint).advance; }

 private:
  struct Face;
  struct Key {
    explicit Key() = default;
  };
  friend const Font* GetFont(Weight, int);

 public:
  // Only GetFont() can name a Key.
  Font(Key, std::unique_ptr<Face> face, Weight weight, int pixelSize);

 private:

  std::unique_ptr<Face> face_;
  Weight weight_;
  int pixelSize_;
  int ascent_ = 0;
  int descent_ = 0;
};

// The sans-serif at a pixel size (held to 6..96). nullptr only when no
// font file at all can be loaded.
const Font* GetFont(Weight weight, int pixelSize);

}  // namespace tivvel::gdi
