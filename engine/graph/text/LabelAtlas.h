#pragma once
// The fixed-width label on the atlas node: one quad per byte of its text,
// cut from a character-map image whose cells start at a start character.
// Bytes below the start character wrap around modulo 256. Item sizes are
// points here (pixels in a property list, divided by the content scale).
#include <string>

#include "core/Protocols.h"
#include "scene2d/AtlasNode.h"

namespace cairn {

class LabelAtlas : public AtlasNode, public LabelProtocol {
public:
    LabelAtlas() = default;
    // Empty and not initialised: it shows nothing until an initWithString.
    static LabelAtlas* create();
    static LabelAtlas* create(const std::string& string, const std::string& charMapFile, int itemWidth, int itemHeight,
                              int startCharMap);
    // Null when the property list's image cannot be used.
    static LabelAtlas* create(const std::string& string, const std::string& fntFile);

    bool initWithString(const std::string& string, Texture2D* texture, int itemWidth, int itemHeight, int startCharMap);
    bool initWithString(const std::string& string, const std::string& charMapFile, int itemWidth, int itemHeight,
                        int startCharMap);
    bool initWithString(const std::string& string, const std::string& fntFile);

    // A text longer than the atlas grows it; when it cannot grow, the old
    // text stays (logged).
    void setString(const std::string& label) override;
    const std::string& getString() const override { return _string; }

    void updateAtlasValues() override;
    void updateColor() override;
    std::string getDescription() const override;

protected:
    ~LabelAtlas() override = default;

    std::string _string;
    int _mapStartChar = 0;
};

}  // namespace cairn
