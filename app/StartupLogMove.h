#pragma once
// The move of logs left in the data folder's "Log" folder into the user log folder, run
// once at start-up before the main window exists. The UI thread waits, without handling
// window messages, until the move turns out slow (then its progress dialog runs
// modally), ends or stops with an error; the results are reported through the message
// queue. The importer's threads only signal and post to the dialog.
#include <condition_variable>
#include <memory>
#include <mutex>

#include "app/KeptLogNotice.h"
#include "foundation/XpString.h"
#include "model/IImportFileNotify.h"

class DlgProgressImportLog;
class LogImporter;

class StartupLogMove : public IImportFileNotify
{
public:
    StartupLogMove();
    ~StartupLogMove();
    StartupLogMove(const StartupLogMove&) = delete;
    StartupLogMove& operator=(const StartupLogMove&) = delete;

    // Moves the logs and reports; false when the program must end (the log folder cannot
    // be written, or the disk is full).
    bool Run();
    // After Run: each moved log that was kept beside a different log of its name, with its
    // former path and the path it now has.
    std::vector<std::pair<XpString, XpString>> Renamed() const { return kept_.Renamed(); }

    // IImportFileNotify (importer threads).
    void OnImportBegin() override {}
    void OnFileImported(int filesDone, int fileCount) override;
    void OnImportEnd(const std::vector<XpString>& importedPaths, int biasMinutes) override;
    void OnImportProgress(double progress) override;
    void OnFileResult(const ImportFileResult* result) override;
    void OnImportError(const ImportError* error) override;
    void OnImportSlow() override;
    void Reserved7() override {}
    void OnLogsAdded(bool) override {}

private:
    enum class Wake
    {
        None,
        Slow,
        End,
        Error
    };
    Wake WaitForMove();
    void Signal(Wake wake);
    bool RunProgressDialog();
    bool ReportStop();

    std::unique_ptr<DlgProgressImportLog> dialog_;
    std::unique_ptr<LogImporter> importer_;
    std::mutex lock_;
    std::condition_variable changed_;
    bool slow_ = false;
    bool ended_ = false;
    bool failed_ = false;
    int errorCode_ = 0;
    XpString errorText_;
    KeptLogNotice kept_;
};
