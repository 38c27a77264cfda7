#pragma once

#include <vector>

#include "foundation/XpString.h"
#include "model/HResult.h"

class IImportFileNotify;
class ILogContent;
class ILogContentEvent;
class IMatchingMonitor;
struct LogHeader;

// The log list as the shell, the dialogs, the commands and the content manager reach it.
// Positions and ids are those of the list; -1 means none.
class ILogDataProvider
{
public:
    virtual ~ILogDataProvider() = default;

    // A null listener is ignored.
    virtual void AddLogContentEvent(ILogContentEvent* listener) = 0;
    virtual void RemoveLogContentEvent(ILogContentEvent* listener) = 0;
    virtual int GetCount() = 0;
    // The outs may be null.
    virtual ILogContent* GetLogAt(int position, int* id, bool load, bool* ok) = 0;
    virtual ILogContent* GetLog(int id, int* position, bool load, bool* ok) = 0;
    virtual ILogContent* SelectLog(int id) = 0;
    // A path already listed replaces its log, which hands its name and bias on to the new one.
    virtual HRESULT AddLogs(const std::vector<XpString>& paths, int biasMinutes, int flags) = 0;
    virtual int RemoveLogAt(int position, bool deleteFile) = 0;
    virtual int RemoveLog(int id, bool deleteFile) = 0;
    virtual ILogContent* FindLogByPath(const wchar_t* path) = 0;
    virtual ILogContent* ChooseLogForTime(double captureTime, IMatchingMonitor* monitor,
                                          bool* cancelled) = 0;
    // The out (may be null) receives the load argument.
    virtual void AddLogFromRecord(LogHeader* record, bool load, bool* loaded) = 0;
    virtual HRESULT OpenLogDB(const wchar_t* path) = 0;
    virtual void CloseLogDB() = 0;
    virtual int SaveLogDB() = 0;
    virtual int LoadLogDB(unsigned* count) = 0;
    virtual int MergeLogs(int positionA, int positionB) = 0;
    virtual void SetLogData(int position, LogHeader* data, bool flag) = 0;
    virtual ILogContent* SelectNextLog(bool* moved) = 0;
    virtual ILogContent* SelectPreviousLog(bool* moved) = 0;
    virtual ILogContent* GetSelectedLog() = 0;
    virtual int GetSelectedId() = 0;
    virtual int GetSelectedIndex() = 0;
    // The argument is not used.
    virtual void RefreshTracks(int unused) = 0;
    virtual void SortLogs() = 0;
    virtual void SetImportFileNotify(IImportFileNotify* sink) = 0;
    virtual void ClearImportFileNotify() = 0;
    virtual void EnablePointCache() = 0;
    virtual void ReleasePointCaches() = 0;
    // The number of logs whose tracks hold matched pictures.
    virtual int GetMatchedLogCount() = 0;
};
