/*
 * Keeps the framework object behind one atomic global pointer and runs its services. Notifications
 * posted through XfPostNotification go to the manager, come back to OnNotification as observer and
 * are passed on by Deliver. String lookups share the list of managers under a mutex, which
 * LoadStrings replaces as a whole. The functions at the end own the object: setting another or
 * destroying it deletes the previous one.
 */
#include "shell/XfApplication.h"

#include <atomic>

#include "foundation/XpFilePathConverter.h"
#include "foundation/XpPath.h"
#include "foundation/XpRegistry.h"

namespace
{

std::atomic<XfApplication*> theApplication{nullptr};

} // namespace

XfApplication::XfApplication()
    : notificationManager_(std::make_unique<XfNotificationManager>()),
      filePathConverter_(new XpFilePathConverter())
{
    notificationManager_->AddObserver(this);
    // An empty manager stands in until LoadStrings succeeds, so lookups during start-up find one.
    stringsManagers_.push_back(XpSharedPtr<XfStringsManager>(new XfStringsManager()));
}

XfApplication::~XfApplication()
{
    XpRegistry::Release(applicationKey_);
    applicationKey_ = nullptr;
    notificationManager_->RemoveObserver(this);
    // The delivery threads end before anything they might reach goes.
    notificationManager_.reset();
    filePathConverter_.Reset();
}

void XfApplication::OnNotification(XpSharedPtr<XfNotification> notification)
{
    if (!notification)
        return;
    const int kind = notification->GetKind();
    // Internal notifications are delivered even when already handled, kinds 1 to 6 just while
    // unhandled. Other kinds are not delivered, yet are marked handled below.
    if (kind == kXfNotificationInternal || (kind >= 1 && kind <= 6 && !notification->IsHandled()))
        Deliver(notification);
    notification->SetHandled();
}

int XfApplication::Reserved2()
{
    return XP_E_GENERIC;
}

int XfApplication::Reserved3()
{
    return XP_E_GENERIC;
}

XpError XfApplication::LoadStrings(const std::vector<XpString>& paths)
{
    // Files are loaded into a local list without the lock, so lookups from other threads wait only
    // for the exchange, and never see a half-filled list.
    std::vector<XpSharedPtr<XfStringsManager>> loaded;
    for (const XpString& path : paths)
    {
        XpSharedPtr<XfStringsManager> manager(new XfStringsManager());
        const int result = manager->Load(path);
        if (result != XP_S_OK)
        {
            std::lock_guard<std::mutex> lock(stringsMutex_);
            stringsManagers_.clear();
            stringsManagers_.push_back(XpSharedPtr<XfStringsManager>(new XfStringsManager()));
            return result;
        }
        loaded.push_back(manager);
    }
    std::lock_guard<std::mutex> lock(stringsMutex_);
    // The old managers leave with the local list, after the lock, declared later, has been
    // released.
    stringsManagers_.swap(loaded);
    return XP_S_OK;
}

XfStringsManager* XfApplication::GetStringsManager()
{
    std::lock_guard<std::mutex> lock(stringsMutex_);
    // The list is empty after LoadStrings was given no paths. The pointer is borrowed and does not
    // keep the manager alive when the list is replaced.
    return stringsManagers_.empty() ? nullptr : stringsManagers_.front().Get();
}

std::vector<XpSharedPtr<XfStringsManager>> XfApplication::GetStringsManagers() const
{
    std::lock_guard<std::mutex> lock(stringsMutex_);
    return stringsManagers_;
}

XpError XfApplication::SetRegistryKey(const XpString& basePath, const XpString& subPath)
{
    registryBasePath_ = basePath;
    programSubPath_ = subPath;
    // The paths are stored and the old key is given up before the new one is tried, so a failure
    // leaves the new paths with no key.
    XpRegistry::Release(applicationKey_);
    applicationKey_ = XpRegistry::OpenKey(XpPathCombine(basePath, subPath), XP_REG_ROOT_USER,
                                          XP_REG_ACCESS_READ | XP_REG_ACCESS_WRITE);
    return applicationKey_ != nullptr ? XP_S_OK : XP_E_GENERIC;
}

XfApplication* XfGetApplication()
{
    return theApplication.load();
}

void XfSetApplication(XfApplication* application)
{
    // The new object is in place before the old one is deleted, so lookups made during that
    // destruction already find the new one.
    delete theApplication.exchange(application);
}

void XfDestroyApplication()
{
    // Cleared first, so lookups from other threads find no half-destroyed object.
    delete theApplication.exchange(nullptr);
}

void XfPostNotification(const XpSharedPtr<XfNotification>& notification)
{
    if (XfApplication* application = XfGetApplication())
        application->GetNotificationManager().Post(notification);
}
