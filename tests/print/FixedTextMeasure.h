#pragma once
// A text measure with round numbers: at 8 pt every character is 1 mm wide
// (bold 1.5 mm) and a line 3 mm high; other sizes scale with the size.

#include "reports/print/PrintLayer.h"

class ClFixedTextMeasure : public ITextMeasure {
public:
    float TextWidth(std::string_view text, const St_PrintFont &font) const override
    {
        size_t characters = 0;
        for (char c : text)
            if ((static_cast<unsigned char>(c) & 0xC0) != 0x80)
                ++characters;
        return static_cast<float>(characters) * (font.Bold ? 1.5f : 1.0f) * font.Size / 8.0f;
    }
    float LineHeight(const St_PrintFont &font) const override { return 3.0f * font.Size / 8.0f; }
};
