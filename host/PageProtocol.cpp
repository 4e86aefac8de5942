/*
 * Turns a rendered screen, and the answers sent around it, into the JSON text a web page reads.
 * treeJson writes the screen size and stack, the window through the recursive appendNode, then
 * whichever of alert, drop-down, picker and notifications apply. snapshotJson wraps that text with
 * a version and limits, and eventAnswerJson wraps a snapshot in turn; both copy the inner JSON
 * unchanged, so it must already be well formed. Nested writers share one string and put their
 * closing brace when destroyed, so the C++ scopes decide where an object ends.
 */
#include "host/PageProtocol.h"

#include <algorithm>

#include "host/JsonWriter.h"
#include "host/RenderTree.h"
#include "platform/ui/UIAlertController.h"
#include "platform/graphics/UIImage.h"
#include "platform/ui/UIImagePickerController.h"

namespace host::page {
namespace {

using platform::CGRect;
using platform::RenderNode;
using platform::ViewKind;

// The switch has no default, so a compiler that warns about unhandled enumerators can point here
// when a kind is added. Until it gets a case, such a kind goes out as "view".
std::string_view kindName(ViewKind kind) {
    switch (kind) {
        case ViewKind::view: return "view";
        case ViewKind::window: return "window";
        case ViewKind::label: return "label";
        case ViewKind::button: return "button";
        case ViewKind::control: return "control";
        case ViewKind::textField: return "textField";
        case ViewKind::searchBar: return "searchBar";
        case ViewKind::image: return "image";
        case ViewKind::segmentedControl: return "segmentedControl";
        case ViewKind::navigationBar: return "navigationBar";
        case ViewKind::scrollView: return "scrollView";
        case ViewKind::collectionView: return "collectionView";
        case ViewKind::tableView: return "tableView";
        case ViewKind::cell: return "cell";
    }
    return "view";
}

// Any number other than the action sheet's, an unknown one included, is sent as "alert".
std::string_view alertStyleName(int style) {
    return style == platform::UIAlertControllerStyleActionSheet ? "actionSheet" : "alert";
}

std::string_view actionStyleName(int style) {
    switch (style) {
        case platform::UIAlertActionStyleCancel: return "cancel";
        case platform::UIAlertActionStyleDestructive: return "destructive";
        default: return "default";
    }
}

// The browser's own words (Notification.permission), and ours for a device without them.
std::string_view permissionName(platform::UNAuthorizationStatus status) {
    // notDetermined breaks out to the shared return, which also catches a value outside the
    // enumerators. treeJson leaves the member out for notDetermined instead of calling this.
    switch (status) {
        case platform::UNAuthorizationStatus::authorized: return "granted";
        case platform::UNAuthorizationStatus::denied: return "denied";
        case platform::UNAuthorizationStatus::unsupported: return "unsupported";
        case platform::UNAuthorizationStatus::notDetermined: break;
    }
    return "default";
}

// An unknown source type is told to the page as the photo library.
std::string_view pickerSourceName(int sourceType) {
    switch (sourceType) {
        case platform::UIImagePickerControllerSourceTypeCamera: return "camera";
        case platform::UIImagePickerControllerSourceTypeSavedPhotosAlbum: return "savedPhotosAlbum";
        default: return "photoLibrary";
    }
}

// box appends to the same string as o, and its brace closes when the function returns, so the
// caller can start its next member straight away.
void rect(JsonObjectWriter& o, std::string_view name, const CGRect& r) {
    JsonObjectWriter box(o.key(name));
    box.number("x", r.origin.x);
    box.number("y", r.origin.y);
    box.number("width", r.size.width);
    box.number("height", r.size.height);
}

void scrollState(JsonObjectWriter& o, const platform::ScrollState& scroll) {
    JsonObjectWriter state(o.key("scroll"));
    {
        // The block ends this writer, and so puts its brace, before state starts another member.
        // Without it, contentSize would land inside offset.
        JsonObjectWriter offset(state.key("offset"));
        offset.number("x", scroll.offset.x);
        offset.number("y", scroll.offset.y);
    }
    {
        JsonObjectWriter size(state.key("contentSize"));
        size.number("width", scroll.contentSize.width);
        size.number("height", scroll.contentSize.height);
    }
    // The last member needs no block: inset is destroyed before state, so the inner brace closes
    // first.
    JsonObjectWriter inset(state.key("inset"));
    inset.number("top", scroll.inset.top);
    inset.number("left", scroll.inset.left);
    inset.number("bottom", scroll.inset.bottom);
    inset.number("right", scroll.inset.right);
}

// Writes a node and, by calling itself, its whole subtree, parents before children. Most members
// are left out when they hold their default, so the reader must take a missing one as that
// default: a visible, opaque, enabled, one-line label carries no hidden, alpha, enabled or
// numberOfLines.
void appendNode(std::string& out, const RenderNode& node) {
    JsonObjectWriter o(out);
    o.whole("id", node.id);
    o.text("kind", kindName(node.kind));
    o.text("class", node.className);
    o.textIfSet("screen", node.screen);
    o.textIfSet("outlet", node.outlet);
    // A negative index means none, while 0 is a real position and has to be written; row below
    // follows the same rule.
    if (node.outletIndex >= 0) o.number("outletIndex", node.outletIndex);
    rect(o, "frame", node.frame);
    if (node.hidden) o.boolean("hidden", true);
    if (node.alpha != 1.0) o.number("alpha", node.alpha);
    if (node.clipsToBounds) o.boolean("clipsToBounds", true);
    if (node.cornerRadius != 0) o.number("cornerRadius", node.cornerRadius);
    if (node.borderWidth != 0) o.number("borderWidth", node.borderWidth);
    o.textIfSet("borderColor", node.borderColor);
    o.textIfSet("backgroundColor", node.backgroundColor);
    o.textIfSet("accessibilityLabel", node.accessibilityLabel);
    if (node.tab) o.boolean("tab", true);
    if (node.announced) o.boolean("announced", true);
    o.textIfSet("text", node.text);
    o.textIfSet("placeholder", node.placeholder);
    o.textIfSet("textColor", node.textColor);
    o.textIfSet("fontName", node.fontName);
    if (node.fontSize != 0) o.number("fontSize", node.fontSize);
    o.textIfSet("textAlignment", node.textAlignment);
    // The value left out is 1, so 0, which means unlimited lines in UIKit, still goes out.
    if (node.numberOfLines != 1) o.number("numberOfLines", node.numberOfLines);
    if (node.secure) o.boolean("secure", true);
    o.textIfSet("keyboardType", node.keyboardType);
    if (node.focused) o.boolean("focused", true);
    if (!node.imageId.empty()) {
        JsonObjectWriter image(o.key("image"));
        // id is the plain id, while url carries it percent-escaped. photo is true for the same ids
        // that get the JPEG format in pictureUrl, since both ask isPixelImageId.
        image.text("id", node.imageId);
        image.text("url", pictureUrl(node.imageId));
        image.boolean("photo", platform::UIImage::isPixelImageId(node.imageId));
    }
    o.textIfSet("imageName", node.imageName);
    o.textIfSet("contentMode", node.contentMode);
    o.textIfSet("action", node.action);
    if (node.selected) o.boolean("selected", true);
    // The reverse of the other flags: enabled appears only as false, and a missing member means
    // true.
    if (!node.enabled) o.boolean("enabled", false);
    if (!node.segments.empty()) {
        o.texts("segments", node.segments);
        // Written whatever its value once there are segments, a negative one included.
        o.number("selectedSegment", node.selectedSegment);
    }
    o.textIfSet("reuseIdentifier", node.reuseIdentifier);
    if (node.row >= 0) o.number("row", node.row);
    if (node.scroll) scrollState(o, *node.scroll);
    if (!node.children.empty()) {
        // This is the same string as out, so each child appends itself in place. Arrays have no
        // writer class, so the brackets and commas are put by hand.
        std::string& children = o.key("children");
        children += '[';
        for (std::size_t i = 0; i < node.children.size(); ++i) {
            if (i) children += ',';
            appendNode(children, node.children[i]);
        }
        children += ']';
    }
}

// Spelled out as ranges, unlike isalnum, so the locale cannot change which bytes are escaped.
bool isUnreserved(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || c == '~';
}

}  // namespace

// The loop header adds one unit for each sequence, and the four-byte branch adds a second. "a",
// "é" and an emoji take 1 + 2 + 4 = 7 bytes and count 1 + 1 + 2 = 4 units. Only the lead byte is
// examined; the bytes after it are skipped unchecked.
std::size_t textLength(std::string_view utf8) {
    std::size_t units = 0;
    for (std::size_t i = 0; i < utf8.size(); ++units) {
        const auto byte = static_cast<unsigned char>(utf8[i]);
        // Four-byte sequences are the characters UTF-16 writes as two units.
        if (byte >= 0xF0 && byte <= 0xF4 && i + 3 < utf8.size()) {
            // continue still runs the loop's own ++units, which makes two in all.
            ++units;
            i += 4;
            continue;
        }
        // Leads E0 to EF take three bytes and C2 to DF two. Everything else steps one byte and
        // counts one: ASCII, stray continuation bytes, and a four-byte lead whose sequence is cut
        // off by the end of the text.
        const std::size_t length = byte >= 0xE0 && byte < 0xF0 ? 3 : byte >= 0xC2 && byte < 0xE0 ? 2 : 1;
        // The clamp keeps i from passing the end: with E2 as the last byte, min(3, 1) moves it by
        // one.
        i += std::min(length, utf8.size() - i);
    }
    return units;
}

std::string treeJson(const RenderTree& tree) {
    std::string out;
    out.reserve(4096);
    JsonObjectWriter o(out);
    {
        JsonObjectWriter screen(o.key("screen"));
        screen.number("width", tree.screen.width);
        screen.number("height", tree.screen.height);
    }
    {
        JsonObjectWriter stack(o.key("stack"));
        stack.whole("presented", tree.stack.presented);
        stack.whole("pushed", tree.stack.pushed);
    }
    o.boolean("canGoBack", tree.canGoBack);
    // appendNode opens its own object, so the value of "window" is the root node itself.
    appendNode(o.key("window"), tree.window);
    // alert, dropDown and picker are written only when the tree holds them, so a missing member
    // tells the page there is none.
    if (tree.alert) {
        JsonObjectWriter alert(o.key("alert"));
        alert.text("title", tree.alert->title);
        alert.text("message", tree.alert->message);
        alert.text("style", alertStyleName(tree.alert->style));
        std::string& actions = alert.key("actions");
        actions += '[';
        for (std::size_t i = 0; i < tree.alert->actions.size(); ++i) {
            if (i) actions += ',';
            // action lives for one pass of the loop, so its brace is in place before the next
            // comma.
            JsonObjectWriter action(actions);
            action.text("title", tree.alert->actions[i].title);
            action.text("style", actionStyleName(tree.alert->actions[i].style));
            action.boolean("enabled", tree.alert->actions[i].enabled);
        }
        actions += ']';
    }
    if (tree.dropDown) {
        JsonObjectWriter list(o.key("dropDown"));
        rect(list, "frame", tree.dropDown->frame);
        list.texts("rows", tree.dropDown->rows);
        list.number("rowHeight", tree.dropDown->rowHeight);
        list.textIfSet("textColor", tree.dropDown->textColor);
        list.textIfSet("backgroundColor", tree.dropDown->backgroundColor);
        list.textIfSet("fontName", tree.dropDown->fontName);
        if (tree.dropDown->fontSize != 0) list.number("fontSize", tree.dropDown->fontSize);
    }
    if (tree.picker) {
        JsonObjectWriter picker(o.key("picker"));
        picker.text("source", pickerSourceName(tree.picker->sourceType));
        picker.boolean("allowsEditing", tree.picker->allowsEditing);
    }
    // With the status not determined, nobody being asked and nothing pending, the whole
    // notifications member is left out. One pending request in that same state gives an object
    // with pending alone, without asking or permission.
    const bool permissionKnown = tree.notifications.status != platform::UNAuthorizationStatus::notDetermined;
    if (tree.notifications.asking || !tree.notifications.pending.empty() || permissionKnown) {
        JsonObjectWriter notifications(o.key("notifications"));
        if (tree.notifications.asking) notifications.boolean("asking", true);
        if (permissionKnown) notifications.text("permission", permissionName(tree.notifications.status));
        if (!tree.notifications.pending.empty()) {
            std::string& pending = notifications.key("pending");
            pending += '[';
            for (std::size_t i = 0; i < tree.notifications.pending.size(); ++i) {
                if (i) pending += ',';
                const auto& request = tree.notifications.pending[i];
                JsonObjectWriter one(pending);
                one.text("id", request.identifier);
                one.text("title", request.title);
                one.text("body", request.body);
            }
            pending += ']';
        }
    }
    return out;
}

std::string snapshotJson(std::uint64_t version, std::string_view treeJson) {
    std::string out;
    // The wrapper comes to 91 bytes even with a 20-digit version, so this one reservation is
    // enough.
    out.reserve(treeJson.size() + 128);
    {
        // The block destroys o before the return, so the closing brace is already in the string
        // handed back.
        JsonObjectWriter o(out);
        o.whole("version", version);
        {
            JsonObjectWriter limits(o.key("limits"));
            limits.whole("textLength", kTextLengthLimit);
            limits.whole("photoBytes", kPhotoByteLimit);
        }
        o.raw("tree", treeJson);
    }
    return out;
}

// error is ignored when ok is true. snapshot must not be empty, as "render" would then have no
// value and the answer would not parse.
std::string eventAnswerJson(bool ok, std::uint64_t sequence, std::string_view error, std::string_view snapshot) {
    std::string out;
    // The error text is not counted here; a long one only makes the string grow.
    out.reserve(snapshot.size() + 128);
    {
        JsonObjectWriter o(out);
        o.boolean("ok", ok);
        o.whole("sequence", sequence);
        if (!ok) o.text("error", error);
        o.raw("render", snapshot);
    }
    return out;
}

// Unlike eventAnswerJson, this carries neither a sequence nor a render, so the page gets no new
// screen from it.
std::string errorJson(std::string_view message, std::string_view reason) {
    std::string out;
    {
        JsonObjectWriter o(out);
        o.boolean("ok", false);
        o.text("error", message);
        if (!reason.empty()) o.text("reason", reason);
    }
    return out;
}

// An empty list still gives {"photos":[]}, so the member can be relied on.
std::string samplePhotosJson(const std::vector<std::string>& names) {
    std::string out;
    {
        JsonObjectWriter o(out);
        o.texts("photos", names);
    }
    return out;
}

// Escapes byte by byte, so a UTF-8 character becomes several escapes: the id "a/é" gives
// a%2F%C3%A9.
std::string pictureUrl(std::string_view imageId) {
    static const char* hex = "0123456789ABCDEF";
    std::string url = "/image?id=";
    for (const char c : imageId) {
        // Where char is signed, a byte above 7F would be negative, and shifting it would index
        // outside hex.
        const auto byte = static_cast<unsigned char>(c);
        if (isUnreserved(byte)) {
            url += c;
        } else {
            url += '%';
            url += hex[byte >> 4];
            url += hex[byte & 0xF];
        }
    }
    // Photos are sent as JPEG: a fraction of the PNG's size for a camera picture.
    if (platform::UIImage::isPixelImageId(imageId)) url += "&format=jpeg";
    return url;
}

}  // namespace host::page
