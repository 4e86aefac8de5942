/*
 * Declares a view that stores a query and a placeholder and reports editing to a delegate. Its
 * editing state is simply being first responder, so the focus rules of UIResponder decide when
 * editing starts and ends, and the two overridden hooks pass that on.
 */
#pragma once

// A search field. Editing ends as for a text field; the search key calls
// searchBarSearchButtonClicked (which usually ends editing itself).

#include <string>

#include "platform/ui/UIView.h"

namespace platform {

class UISearchBar;

// The callbacks have empty bodies, so a delegate overrides just those it needs.
class UISearchBarDelegate {
public:
    virtual ~UISearchBarDelegate() = default;
    virtual void searchBarTextDidBeginEditing(UISearchBar* searchBar) { (void)searchBar; }
    virtual void searchBarTextDidChange(UISearchBar* searchBar, const std::string& text) {
        (void)searchBar;
        (void)text;
    }
    virtual void searchBarSearchButtonClicked(UISearchBar* searchBar) { (void)searchBar; }
    virtual void searchBarTextDidEndEditing(UISearchBar* searchBar) { (void)searchBar; }
};

class UISearchBar : public UIView {
public:
    UISearchBar();
    explicit UISearchBar(CGRect frame);
    std::string className() const override { return "UISearchBar"; }

    const std::string& text() const { return text_; }
    // Stores the text without telling the delegate, unlike userTyped.
    void setText(std::string text) { text_ = std::move(text); }
    const std::string& placeholder() const { return placeholder_; }
    void setPlaceholder(std::string placeholder) { placeholder_ = std::move(placeholder); }
    UISearchBarDelegate* delegate() const { return delegate_; }
    void setDelegate(UISearchBarDelegate* delegate) { delegate_ = delegate; }
    bool isEditing() const { return isFirstResponder(); }

    bool canBecomeFirstResponder() const override;
    bool userTapped() override;
    // The argument replaces the whole text rather than being appended to it.
    bool userTyped(const std::string& text);
    // False when the bar is not editing. The bar stays first responder unless the delegate resigns
    // it.
    bool userPressedSearch();

    void fillRenderNode(RenderNode& node) const override;

protected:
    void didBecomeFirstResponder() override;
    void didResignFirstResponder() override;

private:
    std::string text_;
    std::string placeholder_;
    // Non-owning: clear it with setDelegate(nullptr) before the delegate is destroyed.
    UISearchBarDelegate* delegate_ = nullptr;
};

}  // namespace platform
