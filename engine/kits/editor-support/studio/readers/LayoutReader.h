#pragma once
// The reader of panels in every studio file form: background colour or
// gradient, background image, nine-slice insets and clipping.
#include <cstdint>
#include <string>

#include "editor-support/studio/csb_generated.h"
#include "editor-support/studio/readers/ReaderBase.h"
#include "editor-support/studio/readers/WidgetReader.h"

namespace cairn {
namespace ui {
class Layout;
}
}  // namespace cairn

namespace studio {

class LayoutReader : public ReaderBase<LayoutReader, cairn::CSBPanelOptionsTable, WidgetReader> {
public:
    void applyJsonProperties(cairn::ui::Widget* widget, const rapidjson::Value& options) override;
    void applyBinaryProperties(cairn::ui::Widget* widget, CompactLoader* loader, stExpCompactNode* node) override;
    flatbuffers::Offset<flatbuffers::Table> buildOptionsFromCsd(const tinyxml2::XMLElement* objectData,
                                                                flatbuffers::FlatBufferBuilder* builder) override;
    // Does nothing unless the node is a layout.
    void applyOptions(cairn::Node* node, const flatbuffers::Table* options) override;
    cairn::Node* createNodeFromOptions(const flatbuffers::Table* options) override;

protected:
    friend struct ReaderMaker;
    LayoutReader() = default;
    ~LayoutReader() override = default;

    // The panel part of a .csd element, shared by the readers whose tables
    // start with the panel's twelve fields.
    struct PanelCsd {
        std::string path, plist;
        int resourceType = 0, colorType = 0;
        cairn::CSBColor solid{255, 0, 0, 0}, start{255, 0, 0, 0}, end{255, 0, 0, 0};
        cairn::CSBCapInsets insets{0, 0, 0, 0};
        cairn::CSBSize scale9Size{0, 0};
        cairn::CSBVec2 vector{0, -0.5f};
        bool clip = false, scale9 = false;
        uint8_t opacity = 255;
        // False for an attribute or element that is not the panel's.
        bool readAttribute(const char* name, const char* value);
        bool readChild(const tinyxml2::XMLElement* element, flatbuffers::FlatBufferBuilder* builder);
        // The background image as the tables store it.
        flatbuffers::Offset<cairn::CSBResourceData> writeImage(flatbuffers::FlatBufferBuilder* builder) const;
        // The panel's fields go into a table in two runs around the table's
        // own fields, in the order the converter has always written them:
        // sizes, colours, image and common options; then the three flags.
        template <class TableBuilder>
        void addFields(TableBuilder& table, flatbuffers::Offset<cairn::CSBResourceData> image,
                       flatbuffers::Offset<flatbuffers::Table> widgetOptions) const {
            table.add_scale9Size(&scale9Size);
            table.add_capInsets(&insets);
            table.add_colorVector(&vector);
            table.add_colorType(colorType);
            table.add_bgEndColor(&end);
            table.add_bgStartColor(&start);
            table.add_bgColor(&solid);
            table.add_backGroundImageData(image);
            table.add_widgetOptions(flatbuffers::Offset<cairn::CSBNodeOptionsTable>(widgetOptions.o));
        }
        template <class TableBuilder>
        void addFlags(TableBuilder& table) const {
            table.add_backGroundScale9Enabled(scale9);
            table.add_bgColorOpacity(opacity);
            table.add_clipEnabled(clip);
        }
    };
    // The background steps of a table whose fields 0 to 11 are the panel's,
    // then the common options; returns those options (start values for a
    // table without them).
    const cairn::CSBNodeOptionsTable* applyPanelOptions(cairn::ui::Layout* layout,
                                                        const cairn::CSBPanelOptionsTable* options);
    // The size step: the nine-slice size and insets, or the common size.
    static void applyPanelSize(cairn::ui::Layout* layout, const cairn::CSBPanelOptionsTable* options,
                               const cairn::CSBNodeOptionsTable* widgetOptions);
};

}  // namespace studio
