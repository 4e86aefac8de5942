/*
 * Gives the scroll, collection and table views their storyboard keys and puts them, with their
 * cells, into the class registry. Binding only stores closures; no storyboard value is read then.
 * When a closure later runs for a view, it reads the value through the build context, checks it
 * where a range or connection matters, and hands it to the view or its layout. Problems are
 * reported through the context under the key concerned.
 */
#include "platform/storyboard/ListClassBindings.h"

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>

#include "platform/storyboard/ClassRegistry.h"
#include "platform/ui/UICollectionView.h"
#include "platform/ui/UITableView.h"

namespace platform {
namespace {

using json = nlohmann::json;
using Context = StoryboardBuildContext;

// "owner" is the only connection target; the owner must implement the interface.
template <class Interface>
Interface* ownerAs(const json& value, Context& context, std::string_view key,
                   const char* interfaceName) {
    if (context.text(value, key) != "owner") {
        context.fail(key, "the only connection target is \"owner\"");
    }
    // The cast starts from the owner's runtime type, so the interface may be a separate base of
    // the owner's class. A null owner gives null here and is reported like an owner without the
    // interface.
    auto* connected = dynamic_cast<Interface*>(context.owner());
    if (!connected) context.fail(key, std::string("the owner does not implement ") + interfaceName);
    return connected;
}

double positive(const json& value, Context& context, std::string_view key) {
    const double number = context.number(value, key);
    // Written as a negated comparison so that NaN fails too: 0, -4 and NaN are refused, 0.5
    // passes.
    if (!(number > 0)) context.fail(key, "must be positive");
    return number;
}

double nonNegative(const json& value, Context& context, std::string_view key) {
    const double number = context.number(value, key);
    // Differs from positive() only at zero, which is a valid spacing.
    if (!(number >= 0)) context.fail(key, "must not be negative");
    return number;
}

// These keys also apply to every view that casts to UIScrollView. The content inset has no sign
// check, unlike the collection view's section inset.
struct ScrollViewBinding {
    static void bind(ClassBinder<UIScrollView>& b) {
        b.property("contentInset", [](UIScrollView& v, const json& j, Context& c) {
            v.setContentInset(c.insets(j, "contentInset"));
        });
        b.property("scrollEnabled", [](UIScrollView& v, const json& j, Context& c) {
            v.setScrollEnabled(c.boolean(j, "scrollEnabled"));
        });
    }
};

struct CollectionViewBinding {
    static void bind(ClassBinder<UICollectionView>& b) {
        b.property("dataSource", [](UICollectionView& v, const json& j, Context& c) {
            v.setDataSource(ownerAs<UICollectionViewDataSource>(j, c, "dataSource",
                                                                "UICollectionViewDataSource"));
        });
        b.property("delegate", [](UICollectionView& v, const json& j, Context& c) {
            v.setDelegate(
                ownerAs<UICollectionViewDelegate>(j, c, "delegate", "UICollectionViewDelegate"));
        });
        b.property("itemSize", [](UICollectionView& v, const json& j, Context& c) {
            const CGSize size = c.size(j, "itemSize");
            // Both sides have to be positive: 80 by 0 is refused although its width is fine.
            if (!(size.width > 0) || !(size.height > 0)) c.fail("itemSize", "must be positive");
            v.collectionViewLayout()->setItemSize(size);
        });
        b.property("minimumInteritemSpacing", [](UICollectionView& v, const json& j, Context& c) {
            v.collectionViewLayout()->setMinimumInteritemSpacing(
                nonNegative(j, c, "minimumInteritemSpacing"));
        });
        b.property("minimumLineSpacing", [](UICollectionView& v, const json& j, Context& c) {
            v.collectionViewLayout()->setMinimumLineSpacing(nonNegative(j, c, "minimumLineSpacing"));
        });
        b.property("sectionInset", [](UICollectionView& v, const json& j, Context& c) {
            const UIEdgeInsets inset = c.insets(j, "sectionInset");
            // One bad edge refuses the whole inset, and the layout is set only after all four have
            // been checked.
            if (!(inset.top >= 0 && inset.left >= 0 && inset.bottom >= 0 && inset.right >= 0)) {
                c.fail("sectionInset", "must not be negative");
            }
            v.collectionViewLayout()->setSectionInset(inset);
        });
    }
};

struct TableViewBinding {
    static void bind(ClassBinder<UITableView>& b) {
        b.property("dataSource", [](UITableView& v, const json& j, Context& c) {
            v.setDataSource(
                ownerAs<UITableViewDataSource>(j, c, "dataSource", "UITableViewDataSource"));
        });
        b.property("delegate", [](UITableView& v, const json& j, Context& c) {
            v.setDelegate(ownerAs<UITableViewDelegate>(j, c, "delegate", "UITableViewDelegate"));
        });
        b.property("rowHeight", [](UITableView& v, const json& j, Context& c) {
            v.setRowHeight(positive(j, c, "rowHeight"));
        });
    }
};

template <class T, class Binding>
void registerWith(const std::string& name) {
    // makeClassInfo fills in the name first, and the binder needs it because property entries are
    // filed under it. The binder refers to this local, so the info is moved into the registry only
    // once binding is done.
    ClassInfo info = detail::makeClassInfo<T>(name, ClassKind::View);
    ClassBinder<T> binder(info);
    Binding::bind(binder);
    registerClass(std::move(info));
}

}  // namespace

void registerListClasses() {
    // The scroll view comes before the more specific views, so if one of them binds a key the
    // scroll view has too, its own applier is found first.
    registerWith<UIScrollView, ScrollViewBinding>("UIScrollView");
    registerWith<UICollectionView, CollectionViewBinding>("UICollectionView");
    registerWith<UITableView, TableViewBinding>("UITableView");
    registerView<UICollectionViewCell>("UICollectionViewCell");
    registerView<UITableViewCell>("UITableViewCell");
}

}  // namespace platform
