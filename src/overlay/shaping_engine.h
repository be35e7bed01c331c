#pragma once
// Arabic shaping and right-to-left line preparation for a renderer that lays
// text out strictly left to right: contextual letter forms, lam-alef
// ligatures, and Arabic stretches reversed into display order.

#include <map>
#include <string>

class ShapingEngine {
public:
    struct Glyph {
        wchar_t initialForm = L' ';
        wchar_t medialForm = L' ';
        wchar_t finalForm = L' ';

        static void init_arabic();
    };

    static std::map<int, Glyph> glyphs;

    // The table entry of a code point, or the all-space default; never inserts.
    static const Glyph& lookup(int codePoint);

    static void shape_glyphs(std::wstring& text);
    static void render_ref(std::wstring& text);
};
