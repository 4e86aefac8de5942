#pragma once

namespace browse {

// Right after a save of the document (a borrow), while the person reads the alert: the check
// that the file still holds the store's text, made once the file's timestamp can be trusted.
// The first such check after a save compares the whole file with the text (385 MB at a million
// items, some 30 ms), and the grid's reload after the alert's "Ok" would otherwise make it:
// made ahead, it settles the file, and that reload asks the file's identity only. It reads and
// changes nothing else; a file changed behind the app's back meanwhile is found as before.
void checkDocumentAhead();

}  // namespace browse
