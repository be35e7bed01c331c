#pragma once
// A font file as HarfBuzz shapes with it: the file's bytes, HarfBuzz's face
// and font at a scale of one unit per font unit, so that every shaped advance
// and offset is in font units (scaled to pixels by the em when drawn).

#include <cstdint>
#include <string>
#include <string_view>

struct hb_blob_t;
struct hb_face_t;
struct hb_font_t;

// How a font gives Arabic letters their joined forms.
enum class ArabicShaping {
    OpenType,           // its own OpenType tables (GSUB init/medi/fina...)
    PresentationForms,  // HarfBuzz's fallback, through the presentation forms its character map holds
    None,               // neither: the letters stay in their isolated forms, or are missing
};

class ShapingFont {
public:
    ShapingFont() = default;
    ~ShapingFont();
    ShapingFont(const ShapingFont&) = delete;
    ShapingFont& operator=(const ShapingFont&) = delete;

    // Takes the font file's bytes; false with a reason when they are not a
    // font the subtitle window can draw with (font_file_check.h). A font
    // loaded before is dropped.
    bool load(std::string bytes, std::string& problem);
    bool loaded() const { return font_ != nullptr; }

    hb_font_t* hbFont() const { return font_; }
    const std::string& bytes() const { return bytes_; }
    int unitsPerEm() const { return unitsPerEm_; }
    std::uint32_t glyphCount() const { return glyphCount_; }

    // Which of the two ways HarfBuzz takes for Arabic text in `language` (a
    // BCP 47 tag, empty for none) with this font.
    ArabicShaping arabicShaping(std::string_view language) const;

private:
    void release();

    std::string bytes_;  // HarfBuzz reads the font from here
    hb_blob_t* blob_ = nullptr;
    hb_face_t* face_ = nullptr;
    hb_font_t* font_ = nullptr;
    int unitsPerEm_ = 0;
    std::uint32_t glyphCount_ = 0;
};

// "OpenType Arabic tables", "presentation forms (HarfBuzz's fallback)" or
// "no Arabic shaping", for messages.
const char* arabicShapingName(ArabicShaping shaping);
