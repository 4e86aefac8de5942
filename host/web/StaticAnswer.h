#pragma once

// How a file the host holds in memory is answered: its validator and its caching, and the
// gzipped copy when the browser takes gzip (the same bytes once decoded).

#include "host/web/ClientFiles.h"
#include "host/web/HttpServer.h"

namespace host::web {

// A file whose address carries its content's hash is kept for a year and never asked again;
// any other is kept but asked after each time ("no-cache"), and its validator lets the answer
// be an empty 304 while the browser's copy is current.
void answerStaticFile(const HttpRequest& request, HttpResponse& response, const StaticFile& file);

// The tag of the gzipped copy: a different representation needs a different strong tag.
std::string gzippedEntityTag(const std::string& etag);

}  // namespace host::web
