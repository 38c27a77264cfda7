/*
 * Records an import as a list of text lines, one for each callback that is noted, appended under a
 * mutex so the import may run on another thread. Folders are cut from paths, so expected text does
 * not depend on where a test keeps its files. Progress is only counted, which keeps a varying
 * number of ticks out of the list.
 */
#pragma once

#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include "model/IImportFileNotify.h"

// Writes every call of an import sink down as text; paths are reduced to their names.
class RecordingImportSink : public IImportFileNotify
{
public:
    virtual ~RecordingImportSink() = default;

    void OnImportBegin() override { Note("Begin"); }
    void OnFileImported(int done, int count) override
    {
        Note("Imported " + std::to_string(done) + "/" + std::to_string(count));
    }
    void OnImportEnd(const std::vector<XpString>& paths, int bias) override
    {
        // With bias 540 and two files the line reads "End 540 a.log b.log"; with no files it stops
        // after the bias.
        std::string text = "End " + std::to_string(bias);
        for (const XpString& path : paths)
        {
            text += " " + Name(path);
        }
        Note(text);
    }
    void OnImportProgress(double) override
    {
        std::lock_guard<std::mutex> lock(mutex_);
        ++progressCalls;
    }
    void OnFileResult(const ImportFileResult* result) override
    {
        // The "kept as" part appears only when keptAs is filled, so its absence can be tested too.
        Note("Result " + std::to_string(result->code) + " " + Name(result->fileName) + " " +
             std::to_string(result->flag) +
             (result->keptAs.IsEmpty() ? "" : " kept as " + Name(result->keptAs)));
    }
    void OnImportError(const ImportError* error) override
    {
        char code[16];
        // The cast prints a negative code as its unsigned bit pattern: -1 becomes FFFFFFFF.
        std::snprintf(code, sizeof code, "%X", static_cast<unsigned>(error->code));
        Note("Error " + std::string(code) + " " + Name(error->fileName) + " done " +
             std::to_string(error->imported->size()) + " missing " +
             std::to_string(error->folderMissing));
    }
    void OnImportSlow() override { Note("Slow"); }
    void Reserved7() override {}
    void OnLogsAdded(bool someFailed) override
    {
        Note(std::string("LogsAdded ") + (someFailed ? "1" : "0"));
    }

    std::vector<std::string> Calls()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return calls_;
    }

    int progressCalls = 0;

private:
    static std::string Name(const XpString& path)
    {
        const std::string text = path.ToNarrow().GetString();
        // Cuts after the last slash, so "/l/x.log" becomes "x.log"; a name without a slash is kept
        // whole.
        const std::size_t slash = text.rfind('/');
        return slash == std::string::npos ? text : text.substr(slash + 1);
    }

    void Note(const std::string& text)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        calls_.push_back(text);
    }

    std::mutex mutex_;
    std::vector<std::string> calls_;
};
