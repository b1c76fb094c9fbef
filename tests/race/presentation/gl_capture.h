// Records the GL calls of the HUD and the overlays: the texts printed through
// the font layer (font, glyph set, position, characters) and the pictures
// drawn (texture name, colour, blend function, rotation).
#pragma once

#include <string>
#include <vector>

namespace capture {

struct Text {
    int font;  // 1: PrintText, 2: PrintText2
    int set;   // glyph set 0 or 1
    int x, y;
    std::string text;
    bool operator==(const Text& o) const {
        return font == o.font && set == o.set && x == o.x && y == o.y && text == o.text;
    }
};

struct Picture {
    unsigned texture;
    float alpha;
    unsigned blendSrc, blendDst;
    float rotation;  // the last glRotatef angle (0 when none)
};

void Clear();
const std::vector<Text>& Texts();
const std::vector<Picture>& Pictures();

}  // namespace capture
