#include "foundation/XpCommitGate.h"

#include "foundation/XpAbstractFile.h"

namespace
{
thread_local IXpCommitGate* t_gate = nullptr;
} // namespace

XpScopedCommitGate::XpScopedCommitGate(IXpCommitGate* gate) : previous_(t_gate)
{
    t_gate = gate;
}

XpScopedCommitGate::~XpScopedCommitGate()
{
    t_gate = previous_;
}

XpError XpAwaitCommit(XpAbstractFile& target)
{
    if (t_gate == nullptr)
        return XP_S_OK;
    const XpError flushed = target.Flush();
    if (flushed != XP_S_OK)
        return flushed;
    return t_gate->WaitForCommit() ? XP_S_OK : XP_E_CANCELLED;
}

bool XpClaimLeftoverSweep(const std::string& folder)
{
    return t_gate == nullptr || t_gate->ClaimLeftoverSweep(folder);
}

bool XpDeferFolderFlush(const std::string& folder)
{
    return t_gate != nullptr && t_gate->DeferFolderFlush(folder);
}

void XpReleaseReplaced(std::unique_ptr<XpAbstractFile> replaced)
{
    if (t_gate != nullptr)
        t_gate->ReleaseReplaced(std::move(replaced));
}
