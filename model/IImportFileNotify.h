#pragma once

#include <vector>

#include "foundation/XpString.h"
#include "model/ImportError.h"
#include "model/ImportFileResult.h"

// Sink of a log import. Implementers are deleted through their own class, never through
// this interface. The records are the importer's and valid only during the call.
class IImportFileNotify
{
public:
    virtual void OnImportBegin() = 0;
    virtual void OnFileImported(int filesDone, int fileCount) = 0;
    // biasMinutes: the bias given with the file list, 0 for the move at start-up.
    virtual void OnImportEnd(const std::vector<XpString>& importedPaths, int biasMinutes) = 0;
    // The fraction of bytes copied so far, times 50.
    virtual void OnImportProgress(double progress) = 0;
    virtual void OnFileResult(const ImportFileResult* result) = 0;
    virtual void OnImportError(const ImportError* error) = 0;
    virtual void OnImportSlow() = 0;
    // Never called.
    virtual void Reserved7() = 0;
    // someFailed: at least one of the files could not be added.
    virtual void OnLogsAdded(bool someFailed) = 0;

protected:
    ~IImportFileNotify() = default;
};
