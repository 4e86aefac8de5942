/*
 * Makes the news screen and its table cell available to storyboards by registering both classes
 * with the platform's registry.
 */
#include "news/NewsClasses.h"

#include "news/NewsTableViewCell.h"
#include "news/NewsViewController.h"
#include "platform/storyboard/ClassRegistry.h"

namespace news {

void registerNewsClasses() {
    platform::registerViewController<NewsViewController>("NewsViewController");
    platform::registerView<NewsTableViewCell>("NewsTableViewCell");
}

}  // namespace news
