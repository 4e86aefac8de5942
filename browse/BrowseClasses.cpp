/*
 * Ties the class names that storyboards use to C++ types, two view controllers and one cell view,
 * so each string must match its storyboard name exactly.
 */
#include "browse/BrowseClasses.h"

#include "browse/ProductBrowseViewController.h"
#include "browse/ProductCell.h"
#include "browse/SearchItemDetailViewController.h"
#include "platform/storyboard/ClassRegistry.h"

namespace browse {

void registerBrowseClasses() {
    platform::registerViewController<ProductBrowseViewController>("ProductBrowseViewController");
    platform::registerViewController<SearchItemDetailViewController>("SearchItemDetailViewController");
    platform::registerView<ProductCell>("ProductCell");
}

}  // namespace browse
