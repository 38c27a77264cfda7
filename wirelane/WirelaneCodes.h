#pragma once
// Error codes given to IDownloadEvent::OnError and the downloader's status values.

#include <cstdint>

constexpr int32_t WIRELANE_E_CONNECT = 50;       // the server refused or did not answer
constexpr int32_t WIRELANE_E_HTTP = 66;          // the server answered with an error status
constexpr int32_t WIRELANE_E_ADDRESS = 68;       // unusable address or object path, unknown host
constexpr int32_t WIRELANE_E_TIMEOUT = 69;       // the transfer stalled
constexpr int32_t WIRELANE_E_TRANSFER = 71;      // connection lost, short body, TLS failure
constexpr int32_t WIRELANE_E_LOCAL_FILE = 72;    // the local file could not be written
constexpr int32_t WIRELANE_E_TOO_LARGE = 73;     // the file exceeds WIRELANE_MAX_FILE_BYTES
constexpr int32_t WIRELANE_E_NOT_CONNECTED = 74; // no Connect before the download

constexpr int32_t WIRELANE_STATUS_IDLE = 0;
constexpr int32_t WIRELANE_STATUS_RUNNING = 1;
constexpr int32_t WIRELANE_STATUS_FINISHED = 64;
constexpr int32_t WIRELANE_STATUS_FAILED = 65;
constexpr int32_t WIRELANE_STATUS_CANCELLED = 66;

// No template file comes near this; a server that sends more is not trusted.
constexpr int64_t WIRELANE_MAX_FILE_BYTES = 64ll * 1024 * 1024;
