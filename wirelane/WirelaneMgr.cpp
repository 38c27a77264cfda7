#include "wirelane/WirelaneMgr.h"

#include <curl/curl.h>

#include <mutex>
#include <new>

#include "wirelane/Connector.h"

IConnector* WirelaneMgr::CreateConnector()
{
    // libcurl's global set-up must happen once, before any handle exists.
    static std::once_flag initialised;
    static bool ready = false;
    std::call_once(initialised, [] { ready = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK; });
    if (!ready)
        return nullptr;
    return new (std::nothrow) Connector();
}
