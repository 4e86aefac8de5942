#pragma once

// Registration of the list classes (scroll, collection and table views and their cells) with
// their storyboard keys. registerPlatformClasses() calls it.
//
// Keys: UIScrollView "contentInset" [t, l, b, r], "scrollEnabled"; UICollectionView and
// UITableView "dataSource" and "delegate" ("owner": the scene's owner, which must implement the
// interface); UICollectionView "itemSize" [w, h], "minimumInteritemSpacing",
// "minimumLineSpacing", "sectionInset" [t, l, b, r] (set on its flow layout); UITableView
// "rowHeight".

namespace platform {

void registerListClasses();

}  // namespace platform
