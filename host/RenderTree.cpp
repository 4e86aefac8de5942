#include "host/RenderTree.h"

#include <charconv>
#include <cmath>

#include "platform/DropDown.h"
#include "platform/UIAlertController.h"
#include "platform/UIImageView.h"
#include "platform/UIImagePickerController.h"
#include "platform/UIWindow.h"

namespace host {
namespace {

using platform::CGPoint;
using platform::CGRect;
using platform::RenderNode;
using platform::UIView;

void renderView(const UIView& view, CGPoint superviewOrigin, CGPoint superviewBoundsOrigin,
                RenderNode& node, RenderTree& tree) {
    view.fillRenderNode(node);
    const CGRect frame = view.frame();
    const CGPoint origin{superviewOrigin.x + frame.origin.x - superviewBoundsOrigin.x,
                         superviewOrigin.y + frame.origin.y - superviewBoundsOrigin.y};
    node.frame = CGRect{origin, frame.size};
    if (node.imageId.rfind("px:", 0) == 0) {
        if (const auto* imageView = dynamic_cast<const platform::UIImageView*>(&view)) {
            tree.pixelImages.emplace(node.imageId, imageView->image());
        }
    }
    const auto& subviews = view.subviews();
    node.children.resize(subviews.size());
    for (std::size_t i = 0; i < subviews.size(); ++i) {
        renderView(*subviews[i], origin, view.bounds().origin, node.children[i], tree);
    }
}

std::optional<AlertOverlay> alertOverlay(const platform::UIWindow& window) {
    auto* alert = dynamic_cast<platform::UIAlertController*>(window.topmostPresentedViewController());
    if (!alert) return std::nullopt;
    AlertOverlay overlay;
    overlay.title = alert->alertTitle();
    overlay.message = alert->message();
    overlay.style = alert->preferredStyle();
    for (const auto& action : alert->actions()) {
        overlay.actions.push_back({action->title(), action->style(), action->isEnabled()});
    }
    return overlay;
}

std::optional<PickerOverlay> pickerOverlay(const platform::UIWindow& window) {
    const auto chain = window.presentationChain();
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        if (auto* picker = dynamic_cast<platform::UIImagePickerController*>(*it)) {
            return PickerOverlay{picker->sourceType(), picker->allowsEditing()};
        }
    }
    return std::nullopt;
}

std::optional<DropDownOverlay> dropDownOverlay(const platform::UIWindow& window) {
    const platform::DropDown* list = platform::DropDown::visible();
    if (!list || !list->anchorView() || list->anchorView()->window() != &window) return std::nullopt;
    auto frame = list->frameInWindow();
    if (!frame) return std::nullopt;
    const auto& appearance = platform::DropDown::appearance();
    DropDownOverlay overlay;
    overlay.frame = *frame;
    overlay.rows = list->dataSource();
    overlay.rowHeight = appearance.cellHeight;
    if (appearance.textColor) overlay.textColor = appearance.textColor->cssText();
    if (appearance.backgroundColor) overlay.backgroundColor = appearance.backgroundColor->cssText();
    if (appearance.textFont) {
        overlay.fontName = appearance.textFont->fontName();
        overlay.fontSize = appearance.textFont->pointSize();
    }
    return overlay;
}

// --- JSON writing ---------------------------------------------------------------------------

void appendEscaped(std::string& out, std::string_view text) {
    static const char* hex = "0123456789abcdef";
    auto escapeUnit = [&out](unsigned unit) {
        out += "\\u";
        for (int shift = 12; shift >= 0; shift -= 4) out += hex[(unit >> shift) & 0xF];
    };
    out += '"';
    std::size_t i = 0;
    while (i < text.size()) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte < 0x80) {
            switch (byte) {
                case '"': out += "\\\""; break;
                case '\\': out += "\\\\"; break;
                case '\n': out += "\\n"; break;
                case '\r': out += "\\r"; break;
                case '\t': out += "\\t"; break;
                case '<': case '>': case '&': escapeUnit(byte); break;
                default:
                    if (byte < 0x20 || byte == 0x7F) escapeUnit(byte);
                    else out += static_cast<char>(byte);
            }
            ++i;
            continue;
        }
        // A well-formed UTF-8 sequence is copied; anything else becomes U+FFFD.
        std::size_t length = 0;
        unsigned codePoint = 0;
        if (byte >= 0xC2 && byte <= 0xDF) { length = 2; codePoint = byte & 0x1F; }
        else if (byte >= 0xE0 && byte <= 0xEF) { length = 3; codePoint = byte & 0x0F; }
        else if (byte >= 0xF0 && byte <= 0xF4) { length = 4; codePoint = byte & 0x07; }
        bool valid = length != 0 && i + length <= text.size();
        for (std::size_t k = 1; valid && k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) valid = false;
            codePoint = (codePoint << 6) | (next & 0x3F);
        }
        if (valid) {
            const unsigned minimum = length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
            valid = codePoint >= minimum && codePoint <= 0x10FFFF &&
                    !(codePoint >= 0xD800 && codePoint <= 0xDFFF);
        }
        if (!valid) {
            out += "\\ufffd";
            ++i;
            continue;
        }
        if (codePoint == 0x2028 || codePoint == 0x2029) {
            escapeUnit(codePoint);
        } else {
            out.append(text.substr(i, length));
        }
        i += length;
    }
    out += '"';
}

void appendNumber(std::string& out, double value) {
    if (!std::isfinite(value)) {
        out += "null";
        return;
    }
    if (value == 0) value = 0;  // no "-0"
    char buffer[32];
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    if (error != std::errc{}) {
        out += "null";
        return;
    }
    out.append(buffer, end);
}

// Writes the members of one object, with commas, keeping the output compact.
class ObjectWriter {
public:
    explicit ObjectWriter(std::string& out) : out_(out) { out_ += '{'; }
    ~ObjectWriter() { out_ += '}'; }
    ObjectWriter(const ObjectWriter&) = delete;
    ObjectWriter& operator=(const ObjectWriter&) = delete;

    std::string& key(std::string_view name) {
        if (!first_) out_ += ',';
        first_ = false;
        appendEscaped(out_, name);
        out_ += ':';
        return out_;
    }
    void text(std::string_view name, std::string_view value) { appendEscaped(key(name), value); }
    void textIfSet(std::string_view name, std::string_view value) {
        if (!value.empty()) text(name, value);
    }
    void number(std::string_view name, double value) { appendNumber(key(name), value); }
    void boolean(std::string_view name, bool value) { key(name) += value ? "true" : "false"; }
    void rect(std::string_view name, const CGRect& r) {
        std::string& out = key(name);
        out += '[';
        appendNumber(out, r.origin.x);
        out += ',';
        appendNumber(out, r.origin.y);
        out += ',';
        appendNumber(out, r.size.width);
        out += ',';
        appendNumber(out, r.size.height);
        out += ']';
    }
    void texts(std::string_view name, const std::vector<std::string>& values) {
        std::string& out = key(name);
        out += '[';
        for (std::size_t i = 0; i < values.size(); ++i) {
            if (i) out += ',';
            appendEscaped(out, values[i]);
        }
        out += ']';
    }

private:
    std::string& out_;
    bool first_ = true;
};

void appendNode(std::string& out, const RenderNode& node) {
    ObjectWriter o(out);
    o.key("id") += std::to_string(node.id);
    o.text("class", node.className);
    o.textIfSet("outlet", node.outlet);
    if (node.outletIndex >= 0) o.number("outletIndex", node.outletIndex);
    o.rect("frame", node.frame);
    if (node.hidden) o.boolean("hidden", true);
    if (node.alpha != 1.0) o.number("alpha", node.alpha);
    if (node.clipsToBounds) o.boolean("clipsToBounds", true);
    if (node.cornerRadius != 0) o.number("cornerRadius", node.cornerRadius);
    if (node.borderWidth != 0) o.number("borderWidth", node.borderWidth);
    o.textIfSet("borderColor", node.borderColor);
    o.textIfSet("backgroundColor", node.backgroundColor);
    o.textIfSet("text", node.text);
    o.textIfSet("placeholder", node.placeholder);
    o.textIfSet("textColor", node.textColor);
    o.textIfSet("fontName", node.fontName);
    if (node.fontSize != 0) o.number("fontSize", node.fontSize);
    o.textIfSet("textAlignment", node.textAlignment);
    if (node.secure) o.boolean("secure", true);
    if (node.focused) o.boolean("focused", true);
    o.textIfSet("imageId", node.imageId);
    o.textIfSet("imageName", node.imageName);
    o.textIfSet("contentMode", node.contentMode);
    o.textIfSet("action", node.action);
    if (node.selected) o.boolean("selected", true);
    if (!node.enabled) o.boolean("enabled", false);
    if (!node.segments.empty()) {
        o.texts("segments", node.segments);
        o.number("selectedSegment", node.selectedSegment);
    }
    o.textIfSet("reuseIdentifier", node.reuseIdentifier);
    if (node.row >= 0) o.number("row", node.row);
    if (!node.children.empty()) {
        std::string& children = o.key("children");
        children += '[';
        for (std::size_t i = 0; i < node.children.size(); ++i) {
            if (i) children += ',';
            appendNode(children, node.children[i]);
        }
        children += ']';
    }
}

void appendTree(std::string& out, const RenderTree& tree);

}  // namespace

RenderTree renderWindow(const platform::UIWindow& window) {
    RenderTree tree;
    tree.screen = window.bounds().size;
    renderView(window, {0, 0}, {0, 0}, tree.window, tree);
    tree.alert = alertOverlay(window);
    tree.dropDown = dropDownOverlay(window);
    tree.picker = pickerOverlay(window);
    return tree;
}

std::string jsonQuoted(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 2);
    appendEscaped(out, text);
    return out;
}

std::string toJson(const RenderNode& node) {
    std::string out;
    appendNode(out, node);
    return out;
}

std::string toJson(const RenderTree& tree) {
    std::string out;
    out.reserve(4096);
    appendTree(out, tree);
    return out;
}

namespace {

void appendTree(std::string& out, const RenderTree& tree) {
    ObjectWriter o(out);
    {
        std::string& screen = o.key("screen");
        ObjectWriter size(screen);
        size.number("width", tree.screen.width);
        size.number("height", tree.screen.height);
    }
    appendNode(o.key("window"), tree.window);
    if (tree.alert) {
        ObjectWriter alert(o.key("alert"));
        alert.text("title", tree.alert->title);
        alert.text("message", tree.alert->message);
        alert.number("style", tree.alert->style);
        std::string& actions = alert.key("actions");
        actions += '[';
        for (std::size_t i = 0; i < tree.alert->actions.size(); ++i) {
            if (i) actions += ',';
            ObjectWriter action(actions);
            action.text("title", tree.alert->actions[i].title);
            action.number("style", tree.alert->actions[i].style);
            action.boolean("enabled", tree.alert->actions[i].enabled);
        }
        actions += ']';
    }
    if (tree.dropDown) {
        ObjectWriter list(o.key("dropDown"));
        list.rect("frame", tree.dropDown->frame);
        list.texts("rows", tree.dropDown->rows);
        list.number("rowHeight", tree.dropDown->rowHeight);
        list.textIfSet("textColor", tree.dropDown->textColor);
        list.textIfSet("backgroundColor", tree.dropDown->backgroundColor);
        list.textIfSet("fontName", tree.dropDown->fontName);
        if (tree.dropDown->fontSize != 0) list.number("fontSize", tree.dropDown->fontSize);
    }
    if (tree.picker) {
        ObjectWriter picker(o.key("picker"));
        picker.number("sourceType", tree.picker->sourceType);
        picker.boolean("allowsEditing", tree.picker->allowsEditing);
    }
}

}  // namespace

}  // namespace host
