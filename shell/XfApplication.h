#pragma once
// The process-wide root of the application framework: the strings managers behind every
// text lookup, the notification manager with its two delivery threads, the transaction
// and thread-group managers, the registry base path with the open application key, and
// the file-path converter. It is its notification manager's only observer and passes
// what arrives to its UI plug.
//
// Created and destroyed on the UI thread; the strings list and the registry paths are
// written during start-up only and read afterwards from any thread.

#include <memory>
#include <mutex>
#include <vector>

#include "foundation/XpError.h"
#include "foundation/XpSharedPtr.h"
#include "foundation/XpString.h"
#include "shell/IXfNotificationObserver.h"
#include "shell/XfNotificationManager.h"
#include "shell/XfPriorityThreadGroupManager.h"
#include "shell/XfStringsManager.h"
#include "shell/XfTransactionManager.h"
#include "shell/XfUIPlug.h"

class XpFilePathConverter;
class XpRegistry;

class XfApplication : public IXfNotificationObserver, public XfUIPlug
{
public:
    XfApplication();
    ~XfApplication() override;

    void OnNotification(XpSharedPtr<XfNotification> notification) override;
    // Operations without implementation.
    virtual int Reserved2();
    virtual int Reserved3();
    // Replaces the strings managers by one per file, in order; at the first file that
    // does not load, the list goes back to one empty manager and that code is returned.
    [[nodiscard]] virtual XpError LoadStrings(const std::vector<XpString>& paths);

    // The first strings manager (start-up loads "Strings.xml" into it).
    XfStringsManager* GetStringsManager();
    // A copy of the list, in load order, for lookups from any thread.
    std::vector<XpSharedPtr<XfStringsManager>> GetStringsManagers() const;

    // Stores both paths and opens (creating) HKCU base + "/" + sub-path for reading and
    // writing as the application key; XP_E_GENERIC (and no key) when it cannot be opened.
    XpError SetRegistryKey(const XpString& basePath, const XpString& subPath);
    const XpString& GetRegistryBasePath() const { return registryBasePath_; }
    const XpString& GetProgramSubPath() const { return programSubPath_; }
    // Borrowed; null when there is none.
    XpRegistry* GetApplicationKey() const { return applicationKey_; }

    XfNotificationManager& GetNotificationManager() { return *notificationManager_; }
    XfTransactionManager& GetTransactionManager() { return transactionManager_; }
    XfPriorityThreadGroupManager& GetThreadGroupManager() { return threadGroupManager_; }
    const XpSharedPtr<XpFilePathConverter>& GetFilePathConverter() const
    {
        return filePathConverter_;
    }

private:
    XpString registryBasePath_;
    XpString programSubPath_;
    std::unique_ptr<XfNotificationManager> notificationManager_;
    XfTransactionManager transactionManager_;
    mutable std::mutex stringsMutex_;
    std::vector<XpSharedPtr<XfStringsManager>> stringsManagers_;
    XfStringsManager defaultStringsManager_;
    XpRegistry* applicationKey_ = nullptr;
    XfPriorityThreadGroupManager threadGroupManager_;
    XpSharedPtr<XpFilePathConverter> filePathConverter_;
};

// The framework object; null before start-up has made one and after it is destroyed.
XfApplication* XfGetApplication();
// Makes the object the framework object (owned from now on); a previous one is
// destroyed first.
void XfSetApplication(XfApplication* application);
// Destroys the framework object, when there is one, and clears the global pointer.
void XfDestroyApplication();
// Posts a notification through the framework object's manager; nothing without one.
void XfPostNotification(const XpSharedPtr<XfNotification>& notification);
