#pragma once
// Menu items: nodes a menu selects while a finger is on them and activates
// when it lifts over them. Each kind owns its look in the normal, selected
// and disabled states.
#include <functional>
#include <string>

#include "base/Types.h"
#include "base/WeakPtr.h"
#include "base/Vector.h"
#include "scene2d/Node.h"
#include "base/RefPtr.h"

namespace cairn {

class SpriteFrame;

typedef std::function<void(Ref*)> ccMenuCallback;

class MenuItem : public Node {
public:
    static MenuItem* create();
    static MenuItem* create(const ccMenuCallback& callback);

    bool initWithCallback(const ccMenuCallback& callback);

    std::string getDescription() const override;

    // Runs the callback, then the script tap handler; nothing when disabled.
    virtual void activate();
    virtual void selected();
    virtual void unselected();
    virtual bool isEnabled() const { return _enabled; }
    virtual void setEnabled(bool enabled) { _enabled = enabled; }
    virtual bool isSelected() const { return _selected; }

    // In the parent's space: position minus the anchored content size.
    Rect rect() const;
    void setCallback(const ccMenuCallback& callback) { _callback = callback; }
    bool hasCallback() const { return static_cast<bool>(_callback); }

protected:
public:
    MenuItem() { declareDrawnRect<MenuItem>(DrawnRect::NOTHING); }

protected:
public:
    ~MenuItem() override = default;

protected:
    bool _selected = false;
    bool _enabled = false;
    ccMenuCallback _callback;
};

class MenuItemLabel : public MenuItem {
public:
    // The zoom that a press runs; `activate` stops it by this tag.
    static constexpr int kZoomActionTag = static_cast<int>(0xc0c05002);

    static MenuItemLabel* create(Node* label);
    static MenuItemLabel* create(Node* label, const ccMenuCallback& callback);
    bool initWithLabel(Node* label, const ccMenuCallback& callback);

    // `label` must be a LabelProtocol for the string accessors to reach it.
    void setString(const std::string& text);
    std::string getString() const;
    Node* getLabel() const { return _label; }
    void setLabel(Node* label);
    const Color3B& getDisabledColor() const { return _disabledColor; }
    void setDisabledColor(const Color3B& color) { _disabledColor = color; }

    void activate() override;
    void selected() override;
    void unselected() override;
    void setEnabled(bool enabled) override;

protected:
public:
    MenuItemLabel() { declareDrawnRect<MenuItemLabel>(DrawnRect::NOTHING); }

protected:
    Color3B _colorBackup = Color3B::WHITE;
    float _originalScale = 1.0f;
    Color3B _disabledColor = Color3B(126, 126, 126);
    RefPtr<Node> _label;
};

class MenuItemAtlasFont : public MenuItemLabel {
public:
    static MenuItemAtlasFont* create(const std::string& value, const std::string& charMapFile, int itemWidth,
                                     int itemHeight, char startCharMap);
    static MenuItemAtlasFont* create(const std::string& value, const std::string& charMapFile, int itemWidth,
                                     int itemHeight, char startCharMap, const ccMenuCallback& callback);
    bool initWithString(const std::string& value, const std::string& charMapFile, int itemWidth, int itemHeight,
                        char startCharMap, const ccMenuCallback& callback);

protected:
public:
    MenuItemAtlasFont() { declareDrawnRect<MenuItemAtlasFont>(DrawnRect::NOTHING); }

protected:
};

class MenuItemFont : public MenuItemLabel {
public:
    // Defaults for items made after the change: 32 and "Marker Felt".
    static void setFontSize(int size);
    static int getFontSize();
    static void setFontName(const std::string& name);
    static const std::string& getFontName();

    static MenuItemFont* create();
    static MenuItemFont* create(const std::string& value);
    static MenuItemFont* create(const std::string& value, const ccMenuCallback& callback);
    bool initWithString(const std::string& value, const ccMenuCallback& callback);

    void setFontSizeObj(int size);
    int getFontSizeObj() const { return _fontSize; }
    void setFontNameObj(const std::string& name);
    const std::string& getFontNameObj() const { return _fontName; }

protected:
public:
    MenuItemFont() { declareDrawnRect<MenuItemFont>(DrawnRect::NOTHING); }

protected:
    int _fontSize = 0;
    std::string _fontName;
};

class MenuItemSprite : public MenuItem {
public:
    static MenuItemSprite* create(Node* normal, Node* selected, Node* disabled = nullptr);
    static MenuItemSprite* create(Node* normal, Node* selected, const ccMenuCallback& callback);
    static MenuItemSprite* create(Node* normal, Node* selected, Node* disabled, const ccMenuCallback& callback);
    bool initWithNormalSprite(Node* normal, Node* selected, Node* disabled, const ccMenuCallback& callback);

    Node* getNormalImage() const { return _normalImage; }
    void setNormalImage(Node* image);
    Node* getSelectedImage() const { return _selectedImage; }
    void setSelectedImage(Node* image);
    Node* getDisabledImage() const { return _disabledImage; }
    void setDisabledImage(Node* image);

    void selected() override;
    void unselected() override;
    void setEnabled(bool enabled) override;

protected:
public:
    MenuItemSprite() { declareDrawnRect<MenuItemSprite>(DrawnRect::NOTHING); }

protected:
    virtual void updateImagesVisibility();
    // The shared steps of the selected and disabled image setters.
    void replaceImage(RefPtr<Node>& field, Node* image);

    RefPtr<Node> _normalImage;
    RefPtr<Node> _selectedImage;
    RefPtr<Node> _disabledImage;
};

class MenuItemImage : public MenuItemSprite {
public:
    static MenuItemImage* create();
    static MenuItemImage* create(const std::string& normal, const std::string& selected);
    static MenuItemImage* create(const std::string& normal, const std::string& selected, const std::string& disabled);
    static MenuItemImage* create(const std::string& normal, const std::string& selected,
                                 const ccMenuCallback& callback);
    static MenuItemImage* create(const std::string& normal, const std::string& selected, const std::string& disabled,
                                 const ccMenuCallback& callback);

    bool init() override;
    bool initWithNormalImage(const std::string& normal, const std::string& selected, const std::string& disabled,
                             const ccMenuCallback& callback);

    void setNormalSpriteFrame(SpriteFrame* frame);
    void setSelectedSpriteFrame(SpriteFrame* frame);
    void setDisabledSpriteFrame(SpriteFrame* frame);

protected:
public:
    MenuItemImage() { declareDrawnRect<MenuItemImage>(DrawnRect::NOTHING); }

protected:
};

class MenuItemToggle : public MenuItem {
public:
    static MenuItemToggle* create();
    static MenuItemToggle* create(MenuItem* item);
    static MenuItemToggle* createWithCallback(const ccMenuCallback& callback, const Vector<MenuItem*>& items);
    bool initWithItem(MenuItem* item);

    void addSubItem(MenuItem* item);
    void setSubItems(const Vector<MenuItem*>& items);
    const Vector<MenuItem*>& getSubItems() const { return _subItems; }
    Vector<MenuItem*>& getSubItems() { return _subItems; }

    // An index not below the sub-item count is refused (logged).
    void setSelectedIndex(unsigned int index);
    unsigned int getSelectedIndex() const { return _selectedIndex; }
    MenuItem* getSelectedItem() const;

    void cleanup() override;
    void activate() override;
    void selected() override;
    void unselected() override;
    void setEnabled(bool enabled) override;

protected:
public:
    MenuItemToggle() { declareDrawnRect<MenuItemToggle>(DrawnRect::NOTHING); }

protected:
public:
    ~MenuItemToggle() override;

protected:
    // Logs and answers false for null, this toggle or an ancestor.
    bool takesSubItem(const MenuItem* item) const;

    unsigned int _selectedIndex = 0;
    // Weak: replacing the sub-items and removing the children lets it go.
    WeakPtr<MenuItem> _selectedItem;
    Vector<MenuItem*> _subItems;
    bool _forwarding = false;
};

}  // namespace cairn
