/*
 * Loads a font file into HarfBuzz as a blob, a face and a font that all read the kept byte string,
 * and reports how that font gives Arabic letters their joined forms. load drops any earlier font
 * through release, checks the bytes, then builds blob, face and font in that order. release
 * destroys them and zeroes the counters, so loaded() is false after any failed load. arabicShaping
 * looks in the face's GSUB table for the script and language system HarfBuzz would pick, then
 * falls back to the character map.
 */
#include "overlay/shaping_font.h"

#include <hb-ot.h>
#include <hb.h>

#include <utility>

#include "overlay/font_file_check.h"

ShapingFont::~ShapingFont() { release(); }

// Called from the destructor and at the start of load, so the pointers may already be null. The
// font is destroyed before its face and the face before its blob, the reverse of how load builds
// them.
void ShapingFont::release() {
    hb_font_destroy(font_);
    hb_face_destroy(face_);
    hb_blob_destroy(blob_);
    font_ = nullptr;
    face_ = nullptr;
    blob_ = nullptr;
    bytes_.clear();
    unitsPerEm_ = 0;
    glyphCount_ = 0;
}

bool ShapingFont::load(std::string bytes, std::string& problem) {
    release();
    problem = fontFileProblem(bytes);
    if (!problem.empty()) return false;
    bytes_ = std::move(bytes);
    // The blob points into bytes_ without a copy (read-only mode, no release callback), so bytes_
    // must stay unchanged until release destroys the blob.
    blob_ = hb_blob_create(bytes_.data(), static_cast<unsigned>(bytes_.size()), HB_MEMORY_MODE_READONLY,
                           nullptr, nullptr);
    face_ = hb_face_create(blob_, 0);
    unitsPerEm_ = static_cast<int>(hb_face_get_upem(face_));
    glyphCount_ = hb_face_get_glyph_count(face_);
    font_ = hb_font_create(face_);
    hb_font_set_scale(font_, unitsPerEm_, unitsPerEm_);
    hb_font_make_immutable(font_);
    // The objects are built before this check so that glyphCount_ can be read; on zero, release
    // undoes all of them, and `problem` is set afterwards because release does not touch it.
    if (glyphCount_ == 0) {
        release();
        problem = "HarfBuzz finds no glyphs in it";
        return false;
    }
    return true;
}

ArabicShaping ShapingFont::arabicShaping(std::string_view language) const {
    if (font_ == nullptr) return ArabicShaping::None;
    // An empty tag becomes HB_LANGUAGE_INVALID, so the tag lookup below falls back to the script's
    // default language system.
    const hb_language_t hbLanguage =
        language.empty() ? HB_LANGUAGE_INVALID
                         : hb_language_from_string(language.data(), static_cast<int>(language.size()));

    // The script and language system HarfBuzz's plan picks for Arabic, and
    // whether it has any of the joining features; without one HarfBuzz
    // shapes through the presentation forms.
    hb_tag_t scriptTags[HB_OT_MAX_TAGS_PER_SCRIPT];
    hb_tag_t languageTags[HB_OT_MAX_TAGS_PER_LANGUAGE];
    unsigned scriptCount = HB_OT_MAX_TAGS_PER_SCRIPT, languageCount = HB_OT_MAX_TAGS_PER_LANGUAGE;
    // Both counts go in as the arrays' capacities and come back as the number of tags written.
    hb_ot_tags_from_script_and_language(HB_SCRIPT_ARABIC, hbLanguage, &scriptCount, scriptTags,
                                        &languageCount, languageTags);
    unsigned scriptIndex = HB_OT_LAYOUT_NO_SCRIPT_INDEX, languageIndex = HB_OT_LAYOUT_DEFAULT_LANGUAGE_INDEX;
    hb_tag_t chosenScript = HB_TAG_NONE;
    hb_ot_layout_table_select_script(face_, HB_OT_TAG_GSUB, scriptCount, scriptTags, &scriptIndex,
                                     &chosenScript);
    // With no usable Arabic script in GSUB, the feature search is skipped and only the character
    // map is asked.
    if (scriptIndex != HB_OT_LAYOUT_NO_SCRIPT_INDEX) {
        hb_ot_layout_script_select_language(face_, HB_OT_TAG_GSUB, scriptIndex, languageCount, languageTags,
                                            &languageIndex);
        // Any one of the four joining features is enough for OpenType shaping.
        for (const hb_tag_t feature : {HB_TAG('i', 's', 'o', 'l'), HB_TAG('f', 'i', 'n', 'a'),
                                       HB_TAG('m', 'e', 'd', 'i'), HB_TAG('i', 'n', 'i', 't')}) {
            if (hb_ot_layout_language_find_feature(face_, HB_OT_TAG_GSUB, scriptIndex, languageIndex, feature,
                                                   nullptr))
                return ArabicShaping::OpenType;
        }
    }
    // BEH's initial form stands for the presentation forms.
    hb_codepoint_t glyph = 0;
    return hb_font_get_nominal_glyph(font_, 0xFE91, &glyph) ? ArabicShaping::PresentationForms
                                                            : ArabicShaping::None;
}

const char* arabicShapingName(ArabicShaping shaping) {
    switch (shaping) {
        case ArabicShaping::OpenType:
            return "OpenType Arabic tables";
        case ArabicShaping::PresentationForms:
            return "presentation forms (HarfBuzz's fallback)";
        case ArabicShaping::None:
            break;
    }
    return "no Arabic shaping";
}
