#pragma once
// Where the connector talks to. The first text names the transport: "https" (also when
// empty) or "http", which the connector accepts only for a loopback address, because
// what it downloads is page script that the map view runs.

#include <cstdint>
#include <string>

struct ConnectSettings
{
    std::wstring scheme;
    std::wstring host;
    int32_t port = 0;
};
