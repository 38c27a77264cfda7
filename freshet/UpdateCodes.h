#pragma once
// The values the update engine reports to its listeners.

#include <cstdint>

// The outcome of one run (IUpdateEvent::OnUpdateEnd).
enum UpdateResult : int32_t
{
    UPDATE_RESULT_UPDATED = 32, // ended without failure (also after a cancel)
    UPDATE_RESULT_UP_TO_DATE = 33,
    UPDATE_RESULT_DOWNLOAD_FAILED = 34,
    UPDATE_RESULT_BAD_SERVER_URL = 35,
    UPDATE_RESULT_LIST_UNREADABLE = 40,
    UPDATE_RESULT_BACKUP_FAILED = 42,  // the run went on and installed the new files
    UPDATE_RESULT_REPLACE_FAILED = 43, // the earlier templates are back in place
    UPDATE_RESULT_RESTORE_FAILED = 44,
    UPDATE_RESULT_RESTORE_FAILED_NO_BACKUP = 45,
    UPDATE_RESULT_CONNECT_FAILED = 50,
};

// The phase a run is in (first argument of IUpdateEvent::OnUpdateProgress).
enum UpdatePhase : int32_t
{
    UPDATE_PHASE_DOWNLOAD_LIST = 16,
    UPDATE_PHASE_ANALYSE_LIST = 17,
    UPDATE_PHASE_DOWNLOAD_FILES = 18,
    UPDATE_PHASE_TRANSFER = 19, // progress of one file, from the network library
    UPDATE_PHASE_REPLACE_FILES = 20,
};

// Error categories (IUpdateEvent::OnUpdateError).
enum UpdateErrorCategory : int32_t
{
    UPDATE_ERROR_OTHER = 0,
    UPDATE_ERROR_BAD_SERVER_URL = 35,
    UPDATE_ERROR_SERVER_COMMUNICATION = 38,
    UPDATE_ERROR_LIST = 39,
    UPDATE_ERROR_TEMPLATE_FILES = 41,
    UPDATE_ERROR_CONNECTION = 50,
};
