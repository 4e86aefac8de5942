/*
 * Classifies listen addresses and lists the names a browser may use for them, working on text and
 * the local interface list without any name lookup. allowedHostNames() ties the rest together:
 * isWildcardAddress() chooses between the one address and the interfaces, and urlHost() puts IPv6
 * into the bracketed form used throughout the list.
 */
#include "host/web/HostNames.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netinet/in.h>

#include <algorithm>

namespace host::web {

bool isLoopbackAddress(std::string_view address) {
    if (address == "localhost" || address == "::1" || address == "[::1]") return true;
    in_addr ipv4{};
    const std::string text(address);
    if (inet_pton(AF_INET, text.c_str(), &ipv4) == 1) {
        return (ntohl(ipv4.s_addr) >> 24) == 127;
    }
    return false;
}

bool isWildcardAddress(std::string_view address) {
    return address == "0.0.0.0" || address == "::" || address == "[::]";
}

std::string urlHost(std::string_view address) {
    // Finding a colon also proves the text is not empty, which front() needs. "::1" becomes
    // "[::1]"; text already in brackets is left alone.
    if (address.find(':') != std::string_view::npos && address.front() != '[') {
        return "[" + std::string(address) + "]";
    }
    return std::string(address);
}

std::vector<std::string> allowedHostNames(std::string_view listenAddress) {
    std::vector<std::string> names{"127.0.0.1", "localhost", "[::1]"};
    auto add = [&names](std::string name) {
        if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(std::move(name));
    };
    if (!isWildcardAddress(listenAddress)) {
        add(urlHost(listenAddress));
        return names;
    }
    ifaddrs* interfaces = nullptr;
    // On failure the loopback names still work. The list is a snapshot: an address gained later is
    // not in it.
    if (getifaddrs(&interfaces) != 0) return names;
    for (ifaddrs* entry = interfaces; entry; entry = entry->ifa_next) {
        // An interface can be listed without an address.
        if (!entry->ifa_addr) continue;
        char text[INET6_ADDRSTRLEN] = {};
        if (entry->ifa_addr->sa_family == AF_INET) {
            const auto* address = reinterpret_cast<const sockaddr_in*>(entry->ifa_addr);
            if (inet_ntop(AF_INET, &address->sin_addr, text, sizeof text)) add(text);
        } else if (entry->ifa_addr->sa_family == AF_INET6) {
            const auto* address = reinterpret_cast<const sockaddr_in6*>(entry->ifa_addr);
            // Link-local addresses need a zone id in a URL, which browsers do not accept.
            if (IN6_IS_ADDR_LINKLOCAL(&address->sin6_addr)) continue;
            if (inet_ntop(AF_INET6, &address->sin6_addr, text, sizeof text)) add(urlHost(text));
        }
    }
    freeifaddrs(interfaces);
    return names;
}

}  // namespace host::web
